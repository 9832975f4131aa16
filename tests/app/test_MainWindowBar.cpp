// The main window's bar layout (Model/Bars/frmMain.json): the bands and tools
// that the command dispatcher and the page rules find by name, and a window
// with that bar and a map whose map tools switch the map tool controller.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "map/core/MoShowControl.h"
#include "platform/bar/ActiveBar.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/PopupPick.h"

using bar::ActiveBar;
using bar::Band;
using bar::BandKind;
using bar::Tool;
using bar::ToolKind;

namespace {

// Checks the stored bar layout first as data, against a table of bands and tools, and then at
// work, with mouse clicks on a map toolbar. Both fixtures load the same JSON into an ActiveBar,
// which has to happen before a band is looked up. The second also puts a map in the client area
// and joins bar and controller in a loop: a click raises ToolClick, Dispatch sets the checks and
// calls SetControl, and ControlTypeChange may lead back into Dispatch.
QString LayoutPath() { return vb::App::Path() + QStringLiteral("/Model/Bars/frmMain.json"); }

// A band's tools as text: names separated by spaces, "|" for a separator,
// a sub-band button as name>band.
QString ToolsOf(const Band *band) {
  QStringList parts;
  for (const Tool *t : band->Tools()) {
    if (t->Kind() == ToolKind::Separator)
      parts << QStringLiteral("|");
    else if (t->Kind() == ToolKind::SubBand)
      parts << t->Name() + QLatin1Char('>') + t->SubBand();
    else
      parts << t->Name();
  }
  // A band without tools gives an empty text, which is what the table holds for 最近工程 and 导航栏.
  return parts.join(QLatin1Char(' '));
}

// One expected band. The tools are written as ToolsOf writes them, so their order and the places
// of the separators count too.
struct BandCase {
  const char *name;
  BandKind kind;
  const char *tools;
};

// The number of rows is also the expected number of bands that are not pages, so a band added to
// the layout needs a row here. The order of the rows is free, as bands are looked up by name.
// Where a list runs over several literals, the space at the end of a piece keeps two names from
// joining into one.
const BandCase kBands[] = {
    {"地图工具栏", BandKind::Toolbar,
     "刷新列表 | 添加 | 选择 信息 漫游 放大 缩小 变大 变小 | 全屏 林区全屏 林带全屏 | 测量距离 测量面积"},
    {"状态栏", BandKind::StatusBar, "登录用户 坐标"},
    {"申请栏", BandKind::Toolbar, "申请材料 提交"},
    {"菜单栏", BandKind::MenuBar,
     "文件>文件 工程>工程 数据>数据 查询>查询 输出>输出 工具>工具 设置>设置 帮助>帮助"},
    {"设置", BandKind::Popup, "词典管理 地区管理 系统坐标系统 输出坐标格式 用户管理"},
    {"工具", BandKind::Popup,
     "坐标定位 坐标系统转换 文件坐标系统 工程坐标系统 | GPX阅读器 KML阅读器 CAD阅读器 | 三维浏览 | "
     "工程版本转换"},
    {"文件", BandKind::Popup, "新建工程 打开工程 最近工程>最近工程 | 关闭工程 | 修改密码 | 退出"},
    {"最近工程", BandKind::Popup, ""},
    {"帮助", BandKind::Popup, "联机帮助 在线帮助 | 关于"},
    {"工程", BandKind::Popup,
     "导入工程 导出工程 删除工程 | 导入打印记录 导出打印记录 | 上传林权证 管理林权证"},
    {"添加小班", BandKind::Popup, "林区 林带"},
    {"导航栏", BandKind::Navigation, ""},
    {"待审批栏", BandKind::Toolbar, "申请材料 | 审批 不审批"},
    {"待打印栏", BandKind::Toolbar, "打印林权证 重新审批"},
    {"正常栏", BandKind::Toolbar, "变更 流转 评估 抵押 注销 重新打印 重新申请"},
    {"注销栏", BandKind::Toolbar, "回复正常 删除记录"},
    {"林户栏", BandKind::Toolbar,
     "添加小班>添加小班 | 添加林户 修改林户 删除林户 | 小班管理 合同管理 林权证管理 附件信息"},
    {"输出", BandKind::Popup,
     "受理林权登记申请登记表 林地使用权公示表 | 林权证发放登记表 林权登记台帐表 苏木镇林权数据统计表 "
     "旗县林权数据统计表 | 输出林权勘查登记表 输出林权登记申请表 输出小班调查卡 输出承包合同 | "
     "公益林明细表 公益林管护合同 | 打印地图 导出三维数据 | 产权档案"},
    {"右键菜单小班", BandKind::Popup,
     "属性信息 图形信息 删除小班 | 林权勘查登记表 林权登记申请表 小班调查卡"},
    {"数据", BandKind::Popup,
     "导入图层 导入档案 | 关联字段 设置属性>设置属性 | 检查属性 检查重复合同字号 检查重复林权证字号 | "
     "同步属性 拓扑处理>拓扑处理 编辑图斑>编辑图斑 | 生成产权档案 管理产权档案"},
    {"查询", BandKind::Popup,
     "查询图斑 没有林户的小班 没有小班号的小班 没有小班面积的小班 没有合同字号的小班 没有林权证字号的小班"},
    {"设置属性", BandKind::Popup,
     "设置小班号 设置合同字号 设置小班面积 设置小班四至 设置图斑编号 | 设置组社 设置小地名 设置林种 "
     "设置优势树种 设置树种组成 设置使用期限 设置注记 设置调查时间 设置调查人"},
    {"拓扑处理", BandKind::Popup,
     "要素顺序 重叠要素 一个要素的重叠坐标 一个图层的重叠坐标 全部处理 | 最近拐点距离"},
    // The editing engine's tools, beside the twenty-three bands of the layout.
    {"编辑图斑", BandKind::Popup,
     "选择图斑 选择林带 编辑拐点 | 绘制多边形 绘制矩形 绘制圆 分割图斑 补全图斑 | 合并图斑 相交图斑 相减图斑 "
     "异或图斑 拆分图斑 | 剪断林带 延长林带 反转林带 连接林带 拆分林带 | 结束编辑"},
};

class MainBar : public ::testing::Test {
protected:
  // A fatal failure here makes googletest skip the test body, so the tests can count on a loaded
  // layout.
  void SetUp() override { ASSERT_TRUE(activeBar->LoadLayout(LayoutPath())) << LayoutPath().toStdString(); }
  // Stands before activeBar, whose initialiser takes its address: members are built in the order
  // they are declared.
  QMainWindow window;
  ActiveBar *activeBar = new ActiveBar(&window);
};

TEST_F(MainBar, HoldsTheTwentyThreeBandsAndTheEditingMenuWithTheirToolsInOrder) {
  QList<Band *> top;
  for (Band *b : activeBar->AllBands())
    if (b->Kind() != BandKind::Page)
      top << b;
  // The count finds a band that the table lacks; the lookups by name below find one that is gone
  // or renamed.
  ASSERT_EQ(top.size(), int(std::size(kBands)));
  for (const BandCase &c : kBands) {
    SCOPED_TRACE(c.name);
    Band *band = activeBar->Bands(QString::fromUtf8(c.name));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Kind(), c.kind);
    EXPECT_EQ(band->Caption(), band->Name());
    EXPECT_EQ(ToolsOf(band), QString::fromUtf8(c.tools));
    for (const Tool *t : band->Tools())
      if (t->Kind() == ToolKind::SubBand) {
        // The button holds its band only as a name, so this finds a name that no band answers to.
        EXPECT_NE(activeBar->Bands(t->SubBand()), nullptr) << t->SubBand().toStdString();
      }
  }
}

TEST_F(MainBar, PagesHostOneWindowEach) {
  Band *nav = activeBar->Bands(QStringLiteral("导航栏"));
  const QStringList pages{"林户列表", "申请", "待审批", "待打印", "正常", "注销", "图层控制"};
  // Runs parallel to pages: index 3 pairs 待打印 with TreeView4.
  const QStringList hosted{"TreeView1", "TreeView2", "TreeView3", "TreeView4",
                           "TreeView5", "TreeView6", "Legend1"};
  ASSERT_EQ(nav->ChildBands().size(), pages.size());
  for (int i = 0; i < pages.size(); ++i) {
    Band *page = nav->ChildBands().at(i);
    EXPECT_EQ(page->Name(), pages[i]);
    // A page is a child of 导航栏, yet a lookup on the whole bar by its name must give the same
    // object.
    EXPECT_EQ(activeBar->Bands(pages[i]), page);
    ASSERT_EQ(page->Tools().size(), 1);
    EXPECT_EQ(page->Tools().first()->Name(), hosted[i]);
    EXPECT_EQ(page->Tools().first()->Kind(), ToolKind::Custom);
  }
}

TEST_F(MainBar, StoredStates) {
  // Only 选择 is checked; the page bands wait for a project.
  for (Band *b : activeBar->AllBands())
    for (Tool *t : b->Tools())
      EXPECT_EQ(t->Checked(), t->Name() == QStringLiteral("选择")) << t->Name().toStdString();
  for (const char *page : {"申请栏", "待审批栏", "待打印栏", "正常栏", "注销栏", "林户栏"})
    EXPECT_FALSE(activeBar->Bands(QString::fromUtf8(page))->Visible()) << page;

  Tool *distance = activeBar->Bands(QStringLiteral("拓扑处理"))->Tools(QStringLiteral("最近拐点距离"));
  EXPECT_EQ(distance->Kind(), ToolKind::Edit);
  // The name is the key for lookups and the caption may differ from it, here by the unit.
  EXPECT_EQ(distance->Caption(), QStringLiteral("最近拐点距离(M)"));
  EXPECT_EQ(distance->Text(), QStringLiteral("1"));
  Band *menus = activeBar->Bands(QStringLiteral("菜单栏"));
  // The & marks the letter that opens the menu from the keyboard.
  EXPECT_EQ(menus->Tools(QStringLiteral("文件"))->Caption(), QStringLiteral("文件(&F)"));
  EXPECT_EQ(menus->Tools(QStringLiteral("查询"))->Caption(), QStringLiteral("查询(&U)"));
  Tool *report = activeBar->Bands(QStringLiteral("输出"))->Tools(QStringLiteral("输出小班调查卡"));
  // This caption is also the name of a tool in 右键菜单小班, so only the name with 输出 tells the two
  // apart.
  EXPECT_EQ(report->Caption(), QStringLiteral("小班调查卡"));
  EXPECT_EQ(activeBar->Bands(QStringLiteral("状态栏"))->Tools(QStringLiteral("坐标"))->Caption(), QString());

  // Every button of the toolbars and page bands, and of the patch menu, has
  // an image that loads.
  for (const char *name : {"地图工具栏", "申请栏", "待审批栏", "待打印栏", "正常栏", "注销栏",
                           "右键菜单小班"})
    for (Tool *t : activeBar->Bands(QString::fromUtf8(name))->Tools())
      if (t->Kind() == ToolKind::Button) {
        EXPECT_FALSE(t->Image().pixmap(16, 16).isNull()) << name << " " << t->Name().toStdString();
      }
}

// The map tools of the main bar drive a map through its tool controller: the
// window checks the clicked mode tool and unchecks the others, one-shot zooms
// keep the check, and the controller's fall-back to selecting checks 选择.
class BarAndMap : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    opener_test::MakeShapefile(dir.path() + "/", "patches", mo::moShapeTypePolygon, 0, 0);
    ASSERT_TRUE(activeBar->LoadLayout(LayoutPath()));
    map = new mo::Map;
    activeBar->SetClientAreaControl(map);
    ASSERT_TRUE(map->Layers().Add(opener_test::LayerOf(dir.path() + "/", "patches")));
    controller.Ini(map, &window, nullptr, nullptr, false);
    QObject::connect(activeBar, &ActiveBar::ToolClick, [this](Tool *t) { Dispatch(t); });
    // Dispatch checks 选择 before it calls SetControl, so a change to 0 that comes from Dispatch
    // finds it checked and stops here. Without that test the two could call each other again and
    // again.
    QObject::connect(&controller, &MoShowControl::ControlTypeChange, [this](int &type) {
      if (type == 0 && !MapTool("选择")->Checked())
        Dispatch(MapTool("选择"));
    });
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    map->SetExtent(map->FullExtent());
  }

  Tool *MapTool(const char *name) {
    return activeBar->Bands(QStringLiteral("地图工具栏"))->Tools(QString::fromUtf8(name));
  }

  void Dispatch(Tool *t) {
    // Recorded before the tables are consulted, so tools in neither of them, such as those of the
    // patch menu, are logged too.
    clicks << t->Name();
    static const QHash<QString, int> modes{{"选择", 0}, {"放大", 1}, {"缩小", 2}, {"漫游", 3},
                                           {"信息", 4}, {"测量距离", 5}, {"测量面积", 6}};
    static const QHash<QString, int> oneShot{{"变大", 7}, {"变小", 8}, {"全屏", 10}};
    if (modes.contains(t->Name())) {
      // Clearing all seven modes first leaves exactly one checked, whichever was checked before.
      for (auto it = modes.begin(); it != modes.end(); ++it)
        MapTool(it.key().toUtf8().constData())->SetChecked(false);
      // Has to precede SetControl, because the ControlTypeChange handler reads this check.
      t->SetChecked(true);
      controller.SetControl(modes.value(t->Name()), -1);
    } else if (oneShot.contains(t->Name())) {
      // No check is touched: 变大 sends 7 while 漫游, say, stays checked.
      controller.SetControl(oneShot.value(t->Name()), -1);
    }
  }

  void Click(const char *name) {
    auto *tb = qobject_cast<QToolBar *>(activeBar->Bands(QStringLiteral("地图工具栏"))->Widget());
    ASSERT_NE(tb, nullptr);
    // Goes through the button on the toolbar, so the click takes the way from widget to action to
    // ToolClick instead of calling Dispatch directly.
    auto *button = qobject_cast<QToolButton *>(tb->widgetForAction(MapTool(name)->Actions().first()));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Counts a tool if either it or its action is checked, so a disagreement shows as an extra name:
  // an action of 选择 left checked after 放大 would give both names, in toolbar order.
  QStringList Checked() {
    QStringList names;
    for (Tool *t : activeBar->Bands(QStringLiteral("地图工具栏"))->Tools())
      if (t->Checked() || (!t->Actions().isEmpty() && t->Actions().first()->isChecked()))
        names << t->Name();
    return names;
  }

  // Declared first and so destroyed last: the folder with the shapefile outlives the window and
  // the controller.
  QTemporaryDir dir;
  QMainWindow window;
  ActiveBar *activeBar = new ActiveBar(&window);
  mo::Map *map = nullptr;
  MoShowControl controller;
  QStringList clicks;
};

TEST_F(BarAndMap, ClickingMapToolsSwitchesTheControllerWithOneToolChecked) {
  struct Step {
    const char *tool;
    int controlType;
    const char *checked;
  };
  // 变大 follows 缩小 and expects type 2 with 缩小 still checked, since a one-shot zoom must not replace
  // the mode. The last step returns to 选择, which the pointer check after the loop relies on.
  const Step steps[] = {{"放大", 1, "放大"}, {"漫游", 3, "漫游"}, {"缩小", 2, "缩小"},
                        {"变大", 2, "缩小"}, {"选择", 0, "选择"}};
  for (const Step &s : steps) {
    SCOPED_TRACE(s.tool);
    Click(s.tool);
    EXPECT_EQ(controller.ControlType(), s.controlType);
    EXPECT_EQ(Checked(), QStringList{QString::fromUtf8(s.checked)});
  }
  // One entry for each click also shows that the final 选择 was not dispatched a second time by the
  // ControlTypeChange handler.
  EXPECT_EQ(clicks, (QStringList{"放大", "漫游", "缩小", "变大", "选择"}));
  EXPECT_EQ(map->MousePointer(), mo::moDefault);
}

TEST_F(BarAndMap, AOneShotZoomKeepsTheToolAndHalvesTheExtent) {
  Click("漫游");
  const double before = map->Extent().Width();
  Click("变大");
  // The tolerance scales with the extent: a width of 1000 must become 500, give or take 0.001.
  EXPECT_NEAR(map->Extent().Width(), before * 0.5, before * 1e-6);
  EXPECT_EQ(Checked(), QStringList{"漫游"});
}

TEST_F(BarAndMap, TheControllersFallBackToSelectingChecksSelect) {
  Click("测量距离");
  ASSERT_EQ(Checked(), QStringList{"测量距离"});
  // A measuring window that closes switches the map back to tool 0.
  controller.SetControl(0, -1);
  // SetControl was called without a click, so the check can only have moved through the handler,
  // which dispatched 选择 and thereby cleared 测量距离.
  EXPECT_EQ(Checked(), QStringList{"选择"});
  EXPECT_EQ(controller.ControlType(), 0);
  EXPECT_EQ(clicks.count("选择"), 1) << "the second switch finds 选择 checked";
}

TEST_F(BarAndMap, ThePatchMenuPopsUpAtTheCursorOverTheMap) {
  Band *popup = activeBar->Bands(QStringLiteral("右键菜单小班"));
  const QPoint cursor = map->mapToGlobal(map->rect().center());
  // PopupMenu is given no position below, so the cursor is what places the menu.
  QCursor::setPos(cursor);
  QMenu *shown = nullptr;
  // Arranged before PopupMenu because the pick has to happen while the menu is open; shown and
  // clicks are read as soon as that call returns.
  testing_support::PickFromPopupSoon(
      popup->Tools(QStringLiteral("小班调查卡"))->Actions().first(), &shown);
  activeBar->PopupMenu(popup);
  ASSERT_EQ(shown, popup->Menu());
  // Adds the horizontal and vertical distance: an offset of 1 and 1 passes with 2, one of 2 and 1
  // fails with 3.
  EXPECT_LE((shown->pos() - cursor).manhattanLength(), 2);
  EXPECT_EQ(clicks, QStringList{"小班调查卡"});
}

}  // namespace
