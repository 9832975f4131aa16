/*
 * Checks the progress window: how counted steps become a percentage, how groups of work move an
 * overall and a child bar, and how other windows are kept from taking clicks while it is open.
 * SetProgressBar opens the window and must come first, SetProgressBarChild begins a group,
 * AddProgressBar counts one unit, and closing or destroying the object ends the run. The bars
 * belong to one object, but IsBusy answers for the whole class, so a window left open would show
 * in other tests too.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "foundation/VBProgressBar.h"

TEST(VBProgressBar, CaptionShowsTheTruncatedPercentage) {
  VBProgressBar p;
  // The first two arguments are the number of groups and whether the child bar is shown; 0 and
  // false give a plain run of 3 units.
  p.SetProgressBar(0, false, 3, QStringLiteral("正在保存..."));
  ASSERT_NE(p.Window(), nullptr);
  EXPECT_EQ(p.Window()->windowTitle(), QStringLiteral("正在保存..."));
  QStringList seen;
  // One step more than the maximum: 1/3 gives 33 and 2/3 gives 66, cut off and not rounded to 67;
  // the third step gives 100 and the fourth starts again at 0.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(p.AddProgressBar(true));
    // Refresh brings the window up to date, so the title read next does not depend on when a step
    // does so by itself.
    p.Refresh();
    seen << p.Window()->windowTitle();
  }
  EXPECT_EQ(seen, (QStringList{"正在保存...(33%)", "正在保存...(66%)", "正在保存...(100%)",
                               "正在保存...(0%)"}));
  p.CloseProgressBar();
}

TEST(VBProgressBar, ZeroMaximumCountsAsOne) {
  VBProgressBar p;
  p.SetProgressBar(0, false, 0, QStringLiteral("导出"));
  p.AddProgressBar(false);
  EXPECT_EQ(p.CurrentCaption(), QStringLiteral("导出(100%)"));
  // The final step of a run is on the window at once.
  EXPECT_EQ(p.Window()->windowTitle(), QStringLiteral("导出(100%)"));
  EXPECT_EQ(p.Window()->ProgressBar1->Value(), 1);
}

TEST(VBProgressBar, GroupsMoveTheOverallBarByTheCurrentGroupSize) {
  VBProgressBar p;
  p.SetProgressBar(4, true, 100, QStringLiteral("总"));
  for (int g = 0; g < 2; ++g) {
    ASSERT_TRUE(p.SetProgressBarChild(50, QStringLiteral("组")));
    for (int i = 0; i < 50; ++i) p.AddProgressBar(false);
  }
  ASSERT_TRUE(p.SetProgressBarChild(50, QStringLiteral("第三组")));
  EXPECT_EQ(p.OverallValue(), 100);
  // The overall maximum follows the group size and not the 100 given at the start: 4 groups * 50
  // units = 200. The value is 100 because two groups of 50 are done and starting a third adds
  // nothing.
  EXPECT_EQ(p.OverallMax(), 200);
  // The percentage is missing until the first step of the group.
  EXPECT_EQ(p.CurrentCaption(), QStringLiteral("第三组"));
  for (int i = 0; i < 50; ++i) p.AddProgressBar(false);
  EXPECT_EQ(p.OverallValue(), 150);
  EXPECT_EQ(p.ChildValue(), 50);
  // 150 of 200 units are done, which is 75%.
  EXPECT_EQ(p.CurrentCaption(), QStringLiteral("第三组(75%)"));
  // An empty group runs as one unit.
  ASSERT_TRUE(p.SetProgressBarChild(0, QStringLiteral("空")));
  EXPECT_EQ(p.ChildMax(), 1);
  p.CloseProgressBar();
}

TEST(VBProgressBar, PastTheMaximumOneGroupStartsAgainSeveralStayFull) {
  // One group of 2 units has an overall maximum of 2; two groups of 4.
  struct Case { int groups; qint64 after; };
  // One group makes 2 * 1 + 1 = 3 steps on a maximum of 2 and starts again at 0. Two groups make 5
  // steps on a maximum of 4 and stay at 4.
  for (const Case c : {Case{1, 0}, Case{2, 4}}) {
    VBProgressBar p;
    p.SetProgressBar(c.groups, true, 2, QStringLiteral("x"));
    ASSERT_TRUE(p.SetProgressBarChild(2, QStringLiteral("x")));
    // All steps fall into the single group begun above, so with two groups the child bar is also
    // stepped past its own 2 units.
    for (int i = 0; i < 2 * c.groups + 1; ++i) p.AddProgressBar(false);
    EXPECT_EQ(p.OverallValue(), c.after) << c.groups << " groups";
    p.CloseProgressBar();
  }
}

TEST(VBProgressBar, StepsWithoutAWindowFailAndAfterCloseChangeNothing) {
  VBProgressBar p;
  EXPECT_FALSE(p.AddProgressBar(true));
  EXPECT_FALSE(p.SetProgressBarChild(5, QStringLiteral("x")));
  p.CloseProgressBar();  // nothing to close
  p.SetProgressBar(0, false, 5, QStringLiteral("x"));
  // Groups need a group count.
  EXPECT_FALSE(p.SetProgressBarChild(5, QStringLiteral("x")));
  p.CloseProgressBar();
  // A second close has nothing left to do and is allowed.
  p.CloseProgressBar();
  EXPECT_EQ(p.Window(), nullptr);
  // This call returned false before the first SetProgressBar. After a close it returns true
  // without a window, so a loop that tests the result can go on.
  EXPECT_TRUE(p.AddProgressBar(true));
  EXPECT_FALSE(VBProgressBar::IsBusy());
}

TEST(VBProgressBar, HeightAndChildBarFollowShowTwoAndOwnerDecidesTopmost) {
  QWidget owner;
  owner.show();
  VBProgressBar one, two;
  one.SetProgressBar(0, false, 10, QStringLiteral("一"));
  EXPECT_EQ(one.Window()->HeightTwips(), 850);
  EXPECT_FALSE(one.Window()->ProgressBar2->isVisible());
  EXPECT_FALSE(one.Window()->Label2->isVisible());
  // Without an owner the window asks to stay on top; with one, as below, it becomes a child of
  // that window and goes without the hint.
  EXPECT_TRUE(one.Window()->windowFlags() & Qt::WindowStaysOnTopHint);
  two.SetProgressBar(3, true, 10, QStringLiteral("二"), &owner);
  EXPECT_EQ(two.Window()->HeightTwips(), 1200);
  EXPECT_TRUE(two.Window()->ProgressBar2->isVisible());
  EXPECT_EQ(two.Window()->parentWidget(), &owner);
  EXPECT_FALSE(two.Window()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(two.Window()->windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(VBProgressBar, WhileOpenTheWindowsBehindTakeNoClicks) {
  QWidget main;
  auto* button = new QPushButton(QStringLiteral("命令"), &main);
  main.resize(200, 100);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QSignalSpy clicked(button, &QPushButton::clicked);
  {
    VBProgressBar p;
    p.SetProgressBar(0, false, 100000, QStringLiteral("正在处理..."));
    EXPECT_TRUE(VBProgressBar::IsBusy());
    // QTest sends the click to the button itself, so a count of 0 shows the hold at work and not
    // just a window lying in front.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    // A long loop runs through (no time limit here: it must simply work).
    for (int i = 0; i < 100000; ++i) p.AddProgressBar(true);
    EXPECT_EQ(p.CurrentCaption(), QStringLiteral("正在处理...(100%)"));
  }  // the object closes its window
  EXPECT_FALSE(VBProgressBar::IsBusy());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
}

// Which windows take clicks while a progress window is up: those that can
// start other work do not, the loop's own message boxes do.
TEST(VBProgressBar, OnlyWindowsThatCanStartOtherWorkAreHeldWhileOpen) {
  enum class Kind { Modeless, Modal, MessageBox };
  const struct {
    const char* name;
    Kind kind;
    bool openedBefore;  // else opened while the loop runs
    bool takesClicks;
  } cases[] = {
      {"a modeless window open before", Kind::Modeless, true, false},
      {"a modeless window opened meanwhile", Kind::Modeless, false, false},
      {"the modal dialog that started the loop", Kind::Modal, true, false},
      {"a message box the loop raises", Kind::MessageBox, false, true},
      {"a modal dialog the loop raises", Kind::Modal, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> window;
    QAbstractButton* target = nullptr;
    // Creates the window, keeps its button in target and shows it. The window owns the button, so
    // target is valid only as long as the window exists.
    auto open = [&] {
      if (c.kind == Kind::MessageBox) {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"),
                                    QStringLiteral("已完成"), QMessageBox::Ok);
        target = box->button(QMessageBox::Ok);
        window.reset(box);
      } else {
        window = std::make_unique<QDialog>();
        target = new QPushButton(QStringLiteral("确定"), window.get());
      }
      window->setWindowModality(c.kind == Kind::Modeless ? Qt::NonModal : Qt::ApplicationModal);
      // show() returns at once even for a modal window, where exec() would wait here for an
      // answer.
      window->show();
    };
    // Declared after window and therefore destroyed before it, so the progress object never
    // outlives a dialog that it was given as owner.
    VBProgressBar p;
    if (c.openedBefore) open();
    // Only the dialog that started the loop is passed as owner; the other cases run without one.
    p.SetProgressBar(0, false, 10, QStringLiteral("正在处理..."),
                     c.kind == Kind::Modal && c.openedBefore ? window.get() : nullptr);
    if (!c.openedBefore) open();
    ASSERT_TRUE(target);
    QSignalSpy clicked(target, &QAbstractButton::clicked);
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), c.takesClicks ? 1 : 0);
    p.CloseProgressBar();
    clicked.clear();
    QTest::mouseClick(target, Qt::LeftButton);
    // Shows that the button does work, so a count of 0 above came from the hold.
    EXPECT_EQ(clicked.count(), 1) << "after closing";
  }
}

// However the window goes away, the windows behind take input again: the
// hold follows the window, not the caller's CloseProgressBar.
TEST(VBProgressBar, TheHoldEndsWithTheWindowWhateverTheCallerDoes) {
  QWidget main;
  auto* button = new QPushButton(QStringLiteral("命令"), &main);
  main.show();
  QSignalSpy clicked(button, &QPushButton::clicked);
  const struct {
    const char* name;
    // The pointer is passed by reference so that a case can destroy the object itself.
    std::function<void(std::unique_ptr<VBProgressBar>&)> end;
  } cases[] = {
      {"the object destroyed without closing", [](auto& p) { p.reset(); }},
      {"the window closed by hand", [](auto& p) { p->Window()->close(); }},
      {"the window destroyed", [](auto& p) { delete p->Window(); }},
      {"the window hidden", [](auto& p) { p->Window()->hide(); }},
      // The window opened first stays on the screen, but only the last holds.
      {"a second window opened and closed",
       [](auto& p) {
         p->SetProgressBar(0, false, 10, QStringLiteral("二"));
         p->CloseProgressBar();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = std::make_unique<VBProgressBar>();
    p->SetProgressBar(0, false, 10, QStringLiteral("一"));
    // Without this check a hold that never began would pass as one that ended.
    ASSERT_TRUE(VBProgressBar::IsBusy());
    c.end(p);
    EXPECT_FALSE(VBProgressBar::IsBusy());
    clicked.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // p is empty after the case that resets it, so it is tested before its window is asked for.
    if (p && p->Window()) p->CloseProgressBar();
  }
  // Two windows of two objects: the hold lasts until both are gone.
  VBProgressBar a, b;
  a.SetProgressBar(0, false, 10, QStringLiteral("甲"));
  b.SetProgressBar(0, false, 10, QStringLiteral("乙"));
  // The window opened last is still up, so closing the first one does not end the hold.
  a.CloseProgressBar();
  EXPECT_TRUE(VBProgressBar::IsBusy());
  b.Window()->close();
  EXPECT_FALSE(VBProgressBar::IsBusy());
}

TEST(VBProgressBar, ScreenshotShowsTheChineseLabels) {
  VBProgressBar p;
  p.SetProgressBar(2, true, 100, QStringLiteral("正在保存..."));
  p.SetProgressBarChild(3, QStringLiteral("正在保存..."));
  p.AddProgressBar(true);
  p.Refresh();
  frmProgressBar* w = p.Window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // The maximum is 2 groups * 3 units = 6, and one step gives 1/6, cut off to 16%.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("正在保存...(16%)"));
  const QImage shot = w->grab().toImage();
  const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
  // QImage::save does not create directories, so the folder must exist first.
  QDir().mkpath(dir);
  ASSERT_TRUE(shot.save(dir + QStringLiteral("/progress.png")));
  // Dark pixels where the label "总进度：" is drawn: the text is there.
  const QRect label = w->Label1->geometry();
  int dark = 0;
  // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
  // both loops.
  for (int y = label.top(); y <= label.bottom(); ++y)
    for (int x = label.left(); x <= label.right(); ++x)
      dark += qGray(shot.pixel(x, y)) < 100;
  // The exact count depends on the font, so only a lower bound is tested.
  EXPECT_GT(dark, 30);
  EXPECT_EQ(w->Label1->text(), QStringLiteral("总进度："));
  p.CloseProgressBar();
}
