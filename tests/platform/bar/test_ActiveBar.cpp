/*
 * Drives ActiveBar in real Qt windows: a JSON layout becomes bands and tools, and the tests click,
 * trigger or change these and check the Qt menus, toolbars, labels and pages built from them. The
 * fixture loads the layout, sets the client widget and records the names carried by ToolClick and
 * ChildBandChange, so that a test can compare a list of names with what the user did. A tool may
 * stand in several bands, with one QAction for each place. The tests outside the fixture build
 * their own hosts, for failed loads, plain widget hosts and the lifetime of hosted widgets.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "platform/bar/ActiveBar.h"
#include "platform/vb/Interaction.h"
#include "tests/support/PopupPick.h"

using bar::ActiveBar;
using bar::Band;
using bar::Tool;

namespace {

// The layout is UTF-8 bytes while lookups take a QString, so names must be decoded as UTF-8 to
// match.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// A small main-window layout: menus with a sub-band, a toolbar whose tool also
// stands in a popup, a status bar, two navigation pages and an edit and combo.
const char *kLayout = R"json({"bands": [
  {"name": "菜单栏", "kind": "menubar", "tools": [
    {"name": "文件", "caption": "文件(&F)", "band": "文件"}]},
  {"name": "文件", "kind": "popup", "tools": [
    {"name": "新建工程"}, {"name": "最近工程", "band": "最近工程"}, {"kind": "separator"},
    {"name": "退出"}]},
  {"name": "最近工程", "kind": "popup"},
  {"name": "地图工具栏", "kind": "toolbar", "tools": [
    {"name": "选择", "checked": true}, {"name": "放大", "checkable": true}, {"kind": "separator"},
    {"name": "小班管理"}, {"name": "添加小班", "band": "拓扑处理"}]},
  {"name": "右键菜单小班", "kind": "popup", "tools": [
    {"name": "属性信息"}, {"kind": "separator"}, {"name": "小班管理"}]},
  {"name": "拓扑处理", "kind": "popup", "tools": [
    {"name": "全部处理"},
    {"name": "最近拐点距离", "kind": "edit", "caption": "最近拐点距离(M)", "text": "1"}]},
  {"name": "浏览", "kind": "toolbar", "tools": [
    {"name": "地名", "kind": "combo", "items": ["甲", "乙"]}]},
  {"name": "状态栏", "kind": "statusbar", "tools": [
    {"name": "登录用户", "kind": "label"}, {"name": "坐标", "kind": "label", "caption": ""}]},
  {"name": "导航栏", "kind": "navigation", "pages": [
    {"name": "林户列表", "tools": [{"name": "TreeView1", "kind": "custom"}]},
    {"name": "图层控制", "tools": [{"name": "Legend1", "kind": "custom"}]}]}
]})json";

class BarWindow : public ::testing::Test {
protected:
  void SetUp() override {
    window.resize(800, 600);
    ASSERT_TRUE(activeBar->LoadLayoutData(QByteArray(kLayout)));
    activeBar->SetClientAreaControl(map);
    // Both recorders are connected after the load, so a signal raised while the bar is being built
    // is not counted as the user's.
    QObject::connect(activeBar, &ActiveBar::ToolClick,
                     [this](Tool *t) { clicks << t->Name(); });
    QObject::connect(activeBar, &ActiveBar::ChildBandChange,
                     [this](Band *b) { pages << b->Name(); });
    window.show();
    // The simulated mouse clicks and the isVisible checks need a window that is really on the
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Finds the real button behind a tool: the tool's first action is looked up in the toolbar that
  // shows it. The band must be a toolbar, and the first action must be the one standing there,
  // because widgetForAction gives null for an action of another band. 小班管理 also stands in a popup,
  // but the toolbar comes earlier in the layout and holds its first action.
  QToolButton *ButtonOf(const char *band, const char *tool) {
    auto *tb = qobject_cast<QToolBar *>(activeBar->Bands(S(band))->Widget());
    return qobject_cast<QToolButton *>(tb->widgetForAction(
        activeBar->Bands(S(band))->Tools(S(tool))->Actions().first()));
  }

  QMainWindow window;
  // Built on the address of window, so window must stay declared above it.
  ActiveBar *activeBar = new ActiveBar(&window);
  // SetUp hands it to the bar, which makes it the central widget; the main window then owns and
  // deletes it.
  QWidget *map = new QWidget;
  QStringList clicks;
  QStringList pages;
};

TEST_F(BarWindow, ClickingAToolFiresToolClickWithItsName) {
  QTest::mouseClick(ButtonOf("地图工具栏", "放大"), Qt::LeftButton);
  // Triggered through its action, because the popup that holds it is not open and has nothing to
  // click.
  activeBar->Bands(S("文件"))
      ->Tools(S("新建工程"))
      ->Actions()
      .first()
      ->trigger();
  QTest::mouseClick(ButtonOf("地图工具栏", "小班管理"), Qt::LeftButton);
  EXPECT_EQ(clicks, (QStringList{S("放大"), S("新建工程"), S("小班管理")}));
}

TEST_F(BarWindow, AClickLeavesCheckedToTheHandler) {
  Tool *zoom = activeBar->Tools(S("放大"));
  Tool *select = activeBar->Tools(S("选择"));
  EXPECT_TRUE(select->Checked());
  // The layout gives this tool checked but not checkable. A QAction reports itself checked only
  // when it is checkable, so checked alone has to make it so.
  EXPECT_TRUE(select->Actions().first()->isChecked());
  // The handler checks exactly the tool clicked, as the map tool controller
  // does.
  QObject::connect(activeBar, &ActiveBar::ToolClick, [&](Tool *t) {
    select->SetChecked(t == select);
    zoom->SetChecked(t == zoom);
  });
  QTest::mouseClick(ButtonOf("地图工具栏", "放大"), Qt::LeftButton);
  EXPECT_TRUE(zoom->Actions().first()->isChecked());
  EXPECT_FALSE(select->Actions().first()->isChecked());
  // A checkable action toggles itself on a click, which would switch it off this time. The handler
  // calls SetChecked(true) on a tool that is already checked, and that call must still reach the
  // action.
  QTest::mouseClick(ButtonOf("地图工具栏", "放大"), Qt::LeftButton);
  EXPECT_TRUE(zoom->Actions().first()->isChecked())
      << "a second click keeps it checked";
}

TEST_F(BarWindow, StatesReachEveryCopyOfATool) {
  Tool *manage = activeBar->Bands(S("地图工具栏"))->Tools(S("小班管理"));
  // The two bands name the same tool and must give one object, not two that happen to be equal;
  // its two actions are the toolbar's and the popup's.
  ASSERT_EQ(manage, activeBar->Bands(S("右键菜单小班"))->Tools(S("小班管理")));
  ASSERT_EQ(manage->Actions().size(), 2);

  manage->SetEnabled(false);
  manage->SetChecked(true);
  manage->SetCaption(S("管理(&M)"));
  for (QAction *a : manage->Actions()) {
    EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(a->text(), S("管理(&M)"));
  }
  EXPECT_FALSE(ButtonOf("地图工具栏", "小班管理")->isEnabled());

  manage->SetVisible(false);
  QApplication::processEvents(); // the toolbar lays out its buttons on the next
                                 // pass
  for (QAction *a : manage->Actions())
    EXPECT_FALSE(a->isVisible());
  EXPECT_FALSE(ButtonOf("地图工具栏", "小班管理")->isVisible());
  manage->SetVisible(true);
  QApplication::processEvents();
  EXPECT_TRUE(ButtonOf("地图工具栏", "小班管理")->isVisible());
}

TEST_F(BarWindow, BandsAreWhereTheirKindSays) {
  auto *menuBar =
      qobject_cast<QMenuBar *>(activeBar->Bands(S("菜单栏"))->Widget());
  ASSERT_EQ(window.menuBar(), menuBar);
  ASSERT_EQ(menuBar->actions().size(), 1);
  EXPECT_EQ(menuBar->actions().first()->text(), S("文件(&F)"));
  // The menu bar entry opens the very QMenu that the popup band holds, not a copy, so a change to
  // the band shows here too.
  EXPECT_EQ(menuBar->actions().first()->menu(),
            activeBar->Bands(S("文件"))->Menu());
  // The sub-band inside a popup, and the separator.
  const QList<QAction *> file = activeBar->Bands(S("文件"))->Menu()->actions();
  // The separator is an action as well: 新建工程 is 0, 最近工程 1, the separator 2 and 退出 3.
  ASSERT_EQ(file.size(), 4);
  EXPECT_EQ(file[1]->menu(), activeBar->Bands(S("最近工程"))->Menu());
  EXPECT_TRUE(file[2]->isSeparator());
  // A toolbar button that drops its band down, and raises no click itself.
  QToolButton *add = ButtonOf("地图工具栏", "添加小班");
  // In this mode Qt opens the menu on the press and does not trigger the button's own action,
  // hence no ToolClick.
  EXPECT_EQ(add->popupMode(), QToolButton::InstantPopup);
  EXPECT_EQ(add->defaultAction()->menu(),
            activeBar->Bands(S("拓扑处理"))->Menu());

  EXPECT_EQ(window.statusBar(), activeBar->Bands(S("状态栏"))->Widget());
  EXPECT_EQ(window.centralWidget(), map);
  Tool *coords = activeBar->Bands(S("状态栏"))->Tools(S("坐标"));
  coords->SetCaption(QStringLiteral("X: 1 Y: 2"));
  // A label tool is shown by a QLabel in the status bar, which must follow a caption set long
  // after it was built.
  auto *pane = qobject_cast<QLabel *>(coords->Widgets().first());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->text(), QStringLiteral("X: 1 Y: 2"));
  EXPECT_TRUE(window.statusBar()->isAncestorOf(pane));
}

TEST_F(BarWindow, APopupBandPopsAtTheCursorAndReportsThePick) {
  Band *popup = activeBar->Bands(S("右键菜单小班"));
  QMenu *shown = nullptr;
  // Scheduled first, since the pick has to happen while PopupMenu runs: both results are read as
  // soon as it returns.
  testing_support::PickFromPopupSoon(
      popup->Tools(S("属性信息"))->Actions().first(), &shown);
  activeBar->PopupMenu(S("右键菜单小班"));
  EXPECT_EQ(shown, popup->Menu());
  EXPECT_EQ(clicks, QStringList{S("属性信息")});
}

// A click handler that takes its own tool out of the band, at once or in
// events it lets run (vb::DoEvents), keeps the clicked action until it
// returns; the action goes afterwards. Clicked as the user does: picked in
// the popup, the toolbar's button and a page's button pressed.
TEST_F(BarWindow, AClickedActionLivesUntilItsHandlerReturns) {
  Band *page = activeBar->Bands(S("林户列表"));
  // The layout gives this page only a custom tool, so the page cases need a button to press.
  page->AddTool(0, S("刷新"), bar::ToolKind::Button);
  struct Case {
    const char *what;
    const char *band, *tool;
    bool inEvents; // the band changed by a timer while the handler lets events run
  };
  const Case cases[] = {
      {"popup", "右键菜单小班", "属性信息", false},
      {"popup, in events", "右键菜单小班", "属性信息", true},
      {"toolbar", "地图工具栏", "放大", false},
      {"toolbar, in events", "地图工具栏", "放大", true},
      {"page", "林户列表", "刷新", false},
      {"page, in events", "林户列表", "刷新", true},
  };
  // Looked up before the loop, while each tool still stands in a band. A case takes its tool out,
  // and the next one needs the pointer to put it back.
  QHash<QString, Tool *> tools;
  for (const Case &c : cases)
    if (!tools.contains(S(c.tool)))
      tools.insert(S(c.tool), activeBar->Tools(S(c.tool)));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Band *band = activeBar->Bands(S(c.band));
    Tool *tool = tools.value(S(c.tool));
    ASSERT_NE(tool, nullptr);
    if (!band->Tools().contains(tool))
      band->AddTool(tool); // taken out by the case before
    ASSERT_EQ(tool->Actions().size(), 1);
    // Turns null when the action is deleted, so its life can be checked without touching freed
    // memory.
    QPointer<QAction> clicked = tool->Actions().first();
    bool alive = false, ran = false;
    const QMetaObject::Connection handler =
        QObject::connect(activeBar, &ActiveBar::ToolClick, [&](Tool *t) {
          // Acts once and for this case's tool only, because the handler lets events run and
          // another click could arrive inside it.
          if (t != tool || ran)
            return;
          ran = true;
          if (c.inEvents)
            QTimer::singleShot(0, [band, tool] { band->RemoveTool(tool); });
          else
            band->RemoveTool(tool);
          // The first call lets the timer remove the tool; the second gives whatever that removal
          // posted a chance to run while the handler is still active. A plain deferred delete that
          // ran here would leave alive false.
          vb::DoEvents();
          vb::DoEvents();
          alive = !clicked.isNull();
        });
    if (band->Kind() == bar::BandKind::Popup) {
      QMenu *shown = nullptr;
      testing_support::PickFromPopupSoon(clicked, &shown);
      activeBar->PopupMenu(band);
    } else {
      QToolButton *button = nullptr;
      // A toolbar maps the action to its button. A page band has no QToolBar, and there the button
      // is the parent of the action.
      if (auto *tb = qobject_cast<QToolBar *>(band->Widget()))
        button = qobject_cast<QToolButton *>(tb->widgetForAction(clicked));
      else
        button = qobject_cast<QToolButton *>(clicked->parent());
      ASSERT_NE(button, nullptr);
      QTest::mouseClick(button, Qt::LeftButton);
    }
    // The handler refers to locals of this round and must be gone before they are.
    QObject::disconnect(handler);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(alive) << "the action was freed while its handler ran";
    // Deferred deletes wait for control to return to the event loop, which does not happen inside
    // a test body, so they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clicked.isNull()) << "the action outlives its band";
    EXPECT_FALSE(band->Tools().contains(tool));
    // The tool outlives its place in the band, merely without an action, which is what lets the
    // next case add it again.
    EXPECT_TRUE(tool->Actions().isEmpty());
  }
}

TEST_F(BarWindow, PagesChangeSilentlyFromCodeAndAudiblyByTheUser) {
  Band *nav = activeBar->Bands(S("导航栏"));
  Band *households = activeBar->Bands(S("林户列表"));
  Band *layers = activeBar->Bands(S("图层控制"));
  ASSERT_EQ(nav->ChildBands().size(), 2);
  EXPECT_EQ(nav->CurrentPage(), households);

  nav->SetCurrentPage(layers);
  EXPECT_EQ(nav->CurrentPage(), layers);
  EXPECT_TRUE(pages.isEmpty());

  // The headers are found in the order of the pages, so the first belongs to 林户列表; the text check
  // below guards that assumption.
  auto *header = nav->Widget()->findChildren<QToolButton *>().first();
  ASSERT_EQ(header->text(), S("林户列表"));
  QTest::mouseClick(header, Qt::LeftButton);
  EXPECT_EQ(nav->CurrentPage(), households);
  EXPECT_EQ(pages, QStringList{S("林户列表")});
  QTest::mouseClick(header, Qt::LeftButton);
  EXPECT_EQ(pages.size(), 1) << "clicking the page shown changes nothing";

  // Only the header text follows the caption; the name stays as it was, so lookups by name go on
  // working.
  households->SetCaption(S("林户列表[3]"));
  EXPECT_EQ(header->text(), S("林户列表[3]"));
  EXPECT_EQ(households->Name(), S("林户列表"));
  layers->SetVisible(false);
  EXPECT_FALSE(nav->Widget()->findChildren<QToolButton *>()[1]->isVisible());
}

TEST_F(BarWindow, CustomToolsHostTheirWidgetThroughRebuilds) {
  auto *tree = new QTreeView;
  Tool *treeTool = activeBar->Tools(QStringLiteral("TreeView1"));
  treeTool->SetCustom(tree);
  QWidget *page = activeBar->Bands(S("林户列表"))->Widget();
  EXPECT_TRUE(page->isAncestorOf(tree));
  activeBar->RecalcLayout();
  // Rebuilding must put the same tree back under the page and not delete it with the parts it
  // replaces.
  activeBar->Bands(S("林户列表"))->Rebuild();
  EXPECT_TRUE(page->isAncestorOf(tree));
  // Qt hides a widget when it gets a new parent, so the tree must have been shown again.
  // isVisibleTo asks this relative to the page, whether or not the page itself is on the screen.
  EXPECT_TRUE(tree->isVisibleTo(page));
}

TEST(ActiveBarLayout, HostedWidgetsGoWithTheWindow) {
  QPointer<QTreeView> tree = new QTreeView;
  {
    QMainWindow window;
    auto *activeBar = new ActiveBar(&window);
    ASSERT_TRUE(activeBar->LoadLayoutData(QByteArray(kLayout)));
    // The tree was created without a parent; hosting has to bring it under the window, or it would
    // survive the end of this scope.
    activeBar->Tools(QStringLiteral("TreeView1"))->SetCustom(tree);
  }
  EXPECT_TRUE(tree.isNull());
}

TEST_F(BarWindow, ToolsAddedAtRunTimeWithAnIdCanShareAName) {
  Band *recent = activeBar->Bands(S("最近工程"));
  // The ids 1000 to 1002 keep the three tools apart although they share a name; with the name
  // alone they would be one tool, as 小班管理 is.
  for (int i = 0; i < 3; ++i)
    recent->AddTool(1000 + i, S("工程列表"))
        ->SetCaption(QStringLiteral("p%1.fpj").arg(i));
  EXPECT_EQ(recent->ToolsNamed(S("工程列表")).size(), 3);
  ASSERT_EQ(recent->Menu()->actions().size(), 3);
  EXPECT_EQ(recent->Menu()->actions()[2]->text(), QStringLiteral("p2.fpj"));
  // The signal carries the tool itself, so a handler can still tell p1.fpj from its namesakes.
  recent->Menu()->actions()[1]->trigger();
  EXPECT_EQ(clicks, QStringList{S("工程列表")});

  recent->RemoveAllTools();
  EXPECT_TRUE(recent->Menu()->actions().isEmpty());
  // The same id is the same tool again.
  EXPECT_EQ(recent->AddTool(1000, S("工程列表"))->Caption(),
            QStringLiteral("p0.fpj"));
  // The removal took the old action away and the second AddTool made one, so the count is 1 and
  // not 2.
  EXPECT_EQ(activeBar->ToolByID(1000)->Actions().size(), 1);
}

TEST_F(BarWindow, EditAndComboToolsKeepTheirText) {
  Tool *distance = activeBar->Tools(S("最近拐点距离"));
  EXPECT_EQ(distance->Text(), QStringLiteral("1"));
  auto edits = distance->Widgets();
  QLineEdit *edit = nullptr;
  // Picked by type, so the test does not depend on which other widgets the tool has or on their
  // order.
  for (QWidget *w : edits)
    if (auto *e = qobject_cast<QLineEdit *>(w))
      edit = e;
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  // Without this the keys would be appended to the 1 already there and give 12.5.
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("2.5"));
  EXPECT_EQ(distance->Text(), QStringLiteral("2.5"));
  distance->SetText(QStringLiteral("3"));
  EXPECT_EQ(edit->text(), QStringLiteral("3"));

  Tool *place = activeBar->Tools(S("地名"));
  // A tool also serves as a ctl::ComboTool, so code written for a combo can be handed the tool
  // directly.
  ctl::ComboTool *combo = place;
  // Drops 甲 and 乙 from the layout, which is why the box holds 2 entries below and not 4.
  combo->CBClear();
  combo->CBAddItem(S("丙"));
  combo->CBAddItem(S("丁"));
  combo->SetText(S("丁"));
  QComboBox *box = nullptr;
  for (QWidget *w : place->Widgets())
    if (auto *c = qobject_cast<QComboBox *>(w))
      box = c;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 2);
  EXPECT_EQ(box->currentText(), S("丁"));
  // The other direction: a choice made in the box must come back through Text.
  box->setCurrentIndex(0);
  EXPECT_EQ(combo->Text(), S("丙"));
}

TEST(ActiveBarLayout, BadLayoutsLeaveAnEmptyBar) {
  const struct {
    const char *what;
    const char *json;
  } cases[] = {
      {"not JSON", "{bands"},
      {"no band list", R"({"tools": []})"},
      {"unknown band kind", R"({"bands": [{"name": "a", "kind": "ribbon"}]})"},
      {"unknown tool kind",
       R"({"bands": [{"name": "a", "tools": [{"name": "t", "kind": "x"}]}]})"},
      {"band without a name", R"({"bands": [{"kind": "toolbar"}]})"},
      {"tool without a name",
       R"({"bands": [{"name": "a", "tools": [{"kind": "button"}]}]})"},
  };
  for (const auto &c : cases) {
    QMainWindow window;
    ActiveBar activeBar(&window);
    EXPECT_FALSE(activeBar.LoadLayoutData(QByteArray(c.json))) << c.what;
    // A load is all or nothing: where only a tool is bad, its band a must not remain either.
    EXPECT_TRUE(activeBar.AllBands().isEmpty()) << c.what;
  }
  QWidget host;
  ActiveBar activeBar(&host);
  EXPECT_FALSE(
      activeBar.LoadLayout(QStringLiteral("/nonexistent/layout.json")));
}

TEST(ActiveBarLayout, APlainWidgetHostIsLaidOutByTheBar) {
  QWidget host;
  // Declared after host, on which it is built, so it is destroyed first. A plain QWidget has no
  // menu bar, toolbar areas or central widget, so the bar must place the bands and the client
  // widget itself.
  ActiveBar activeBar(&host);
  ASSERT_TRUE(activeBar.LoadLayoutData(QByteArray(kLayout)));
  auto *grid = new QWidget;
  activeBar.SetClientAreaControl(grid);
  host.resize(640, 480);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  EXPECT_TRUE(host.isAncestorOf(grid));
  EXPECT_TRUE(host.isAncestorOf(activeBar.Bands(S("地图工具栏"))->Widget()));
  EXPECT_TRUE(activeBar.Bands(S("地图工具栏"))->Widget()->isVisible());
  EXPECT_GT(grid->width(), 0);
}

} // namespace
