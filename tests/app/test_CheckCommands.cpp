// The main window's commands of the attribute check and the batch windows
// (menu 数据) open their windows, the map windows on the main map; a patch
// located from a batch window is let go when the project closes, and a
// double click after that locates nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "checks/PatchHighlight.h"
#include "checks/frmCheckRong.h"
#include "checks/frmCheckRongBatch.h"
#include "tests/app/ProjectMainWindow.h"

namespace {

using testing_support::ProjectFixture;

// Only a visible window with exactly this title counts, so one that was closed earlier but still
// exists is not taken for a newly opened one. Null when there is none.
QWidget* ShownTitled(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

class CheckCommands : public ProjectMainWindow {
 protected:
  void SetUp() override {
    // A fatal failure inside a called function returns from that function alone; the wrapper makes
    // SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("9901010101"), QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), QStringLiteral("9901010101"), QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P1"), 1, QStringLiteral("9901010101"),
                                         QStringLiteral("国有"), QStringLiteral("集体")));
    // The feature bears the same number as the patch row, P1, which ties the square on the map to
    // the row in the database.
    ASSERT_TRUE(project->AddPolygonFeature(QStringLiteral("P1"), 0, 0, 100, 100));
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 200, 200));
  }
};

// Runs each command by its name and looks its window up by title. The window is closed before the
// next command, so each round starts without the one before.
TEST_F(CheckCommands, EachCommandOpensItsWindow) {
  const struct {
    const char* command;
    const char* title;
  } commands[] = {{"检查属性", "属性检查"},
                  {"设置注记", "批量设置=>注记"},
                  {"设置调查人", "批量设置=>调查人"},
                  {"设置调查时间", "批量设置=>调查时间"},
                  {"设置林种", "批量设置=>林种"},
                  {"设置树种组成", "批量设置=>树种组成"},
                  {"设置优势树种", "批量设置=>优势树种"},
                  {"设置组社", "批量设置=>组社"},
                  {"设置小地名", "批量设置=>小地名"},
                  {"设置使用期限", "批量设置=>使用期限"},
                  {"检查重复合同字号", "检查重复合同字号"},
                  {"检查重复林权证字号", "检查重复林权证字号"},
                  {"管理产权档案", "产权档案"}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.command);
    main->RunCommand(QString::fromUtf8(c.command));
    Settle();
    QWidget* w = ShownTitled(QString::fromUtf8(c.title));
    // Has to be fatal, since the next line uses the pointer.
    ASSERT_NE(w, nullptr);
    w->close();
  }
  // The loop has closed this window, so it is opened again to look at its highlight, which must
  // draw on the main window's own map.
  main->RunCommand(QStringLiteral("检查属性"));
  Settle();
  ASSERT_TRUE(frmCheckRong::Instance());
  EXPECT_EQ(frmCheckRong::Instance()->Highlight->Map(), main->Map1());
  frmCheckRong::Instance()->close();
}

TEST_F(CheckCommands, APatchLocatedFromABatchWindowGoesWithTheProject) {
  main->RunCommand(QStringLiteral("设置注记"));
  Settle();
  frmCheckRongBatch* w = frmCheckRongBatch::Instance(QStringLiteral("frmCheckRong2"));
  ASSERT_TRUE(w);
  w->loadInfo();
  ASSERT_EQ(w->ListView1->ListItems().Count(), 1);
  // Item counts from 1, so this is the single patch of the fixture. The double click handler is
  // called directly, without a mouse event, and so needs a row selected beforehand.
  w->ListView1->ListItems().Item(1).SetSelected(true);
  w->ListView1_DblClick();
  EXPECT_TRUE(w->Highlight->Held());
  // The batch window stays open while the project closes, so its highlight has to be let go
  // without the window's own closing.
  main->CloseProject();
  Settle();
  EXPECT_FALSE(w->Highlight->Held());
  w->ListView1_DblClick();
  EXPECT_FALSE(w->Highlight->Held());
  w->close();
}

}  // namespace
