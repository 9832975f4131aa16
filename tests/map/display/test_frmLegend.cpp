// The layer-list window: its context menu's commands on the bound map, the
// layers it refuses to remove, and the map redraw after a check box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include "map/display/frmLegend.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Each test gets its own temporary folder with five shapefiles, a shown map and a window bound to
// that map. Indexes count from the top: 0 wells, 1 roads, 2 lines, 3 polygons, 4 the county layer,
// and -1 means no row. The window is declared after the map, so it is destroyed first.
class LegendWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path() + "/";
    // Bottom to top: county, polygons, lines, roads, wells.
    const struct {
      const char *name;
      int type;
      // The layers start 100 units apart, so a zoom to one of them is easy to tell from the full
      // extent.
      double x;
    } layers[] = {{"注册旗县", mo::moShapeTypePolygon, 0},
                  {"polygons", mo::moShapeTypePolygon, 100},
                  {"lines", mo::moShapeTypeLine, 200},
                  {"roads", mo::moShapeTypeLine, 300},
                  {"wells", mo::moShapeTypePoint, 400}};
    map = opener_test::ShownMap();
    for (const auto &l : layers)
      opener_test::MakeShapefile(folder, l.name, l.type, l.x, 0);
    form.IniControl(map.get());
    LoadLayers();
  }

  // Clears the map first, so a test can call it again to bring back removed layers. Each Add puts
  // its layer on top, which leaves the last name, wells, at index 0. A failed ASSERT leaves this
  // function, not the calling test.
  void LoadLayers() {
    map->Layers().Clear();
    for (const char *name : {"注册旗县", "polygons", "lines", "roads", "wells"})
      ASSERT_TRUE(map->Layers().Add(LayerOf(QString::fromUtf8(name))));
    form.LegendRefresh();
  }

  mo::MapLayer LayerOf(const QString &name) { return opener_test::LayerOf(folder, name); }

  QStringList Names() const {
    QStringList names;
    for (int i = 0; i < map->Layers().Count(); ++i)
      names << map->Layers().Item(i).Name();
    return names;
  }

  // Sets the selection by hand and passes the tool straight to the click handler, so no menu has
  // to open. An unknown tool name stops here, before a null pointer reaches the handler.
  void Run(const char *tool, int selected) {
    form.SelectIndex = selected;
    bar::Tool *t = form.ActiveBar31->Bands(QStringLiteral("右键菜单"))->Tools(QString::fromUtf8(tool));
    ASSERT_NE(t, nullptr) << tool;
    form.ActiveBar31_ToolClick(t);
  }

  // The three entries the main window sets: the county layer and the
  // project's polygon and line layers ("" while not loaded).
  void ProtectProject(bool projectOpen) {
    form.NotDeleteLayer = {folder + "注册旗县.shp", projectOpen ? folder + "polygons.shp" : "",
                           projectOpen ? folder + "lines.shp" : ""};
  }

  QTemporaryDir dir;
  QString folder;
  std::unique_ptr<mo::Map> map;
  frmLegend form;
};

TEST_F(LegendWindow, TheContextMenuHasItsFourGroups) {
  QStringList tools;
  for (bar::Tool *t : form.ActiveBar31->Bands(QStringLiteral("右键菜单"))->Tools())
    tools << (t->Kind() == bar::ToolKind::Separator ? QStringLiteral("|") : t->Caption());
  EXPECT_EQ(tools.join(' '),
            QStringLiteral("全屏 样式 表格 删除 | 显示所有 隐藏所有 | 移动到顶 移动到底 | 全部删除"));
  EXPECT_EQ(form.ActiveBar31->ClientAreaControl(), form.Legend1);
}

TEST_F(LegendWindow, RemoveAllKeepsTheProtectedLayersInTheirOrder) {
  struct Case {
    bool protect;
    bool projectOpen;
    QStringList left;
  };
  // Names() reads from the top, the reverse of loading: 注册旗县, polygons and lines were added in
  // that order and come back as lines, polygons, 注册旗县.
  const Case cases[] = {{true, true, {"lines", "polygons", "注册旗县"}},
                        {true, false, {"注册旗县"}},
                        {false, false, {}}};
  for (const Case &c : cases) {
    LoadLayers();
    if (c.protect)
      ProtectProject(c.projectOpen);
    else
      form.NotDeleteLayer.clear();
    Run("全部删除", -1);
    EXPECT_EQ(Names(), c.left);
    EXPECT_EQ(form.SelectIndex, -1);
  }
}

TEST_F(LegendWindow, AProtectedLayerIsRefusedWithAMessage) {
  ProtectProject(true);
  {
    // The responder lives for the refused removal alone; the allowed removal after the block has
    // no scripted answer.
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbOK, QStringLiteral("该图层不能删除！"));
    Run("删除", 3);  // polygons
  }
  EXPECT_EQ(Names().size(), 5);
  EXPECT_EQ(form.SelectIndex, 3) << "a refusal reloads nothing";

  Run("删除", 0);  // wells
  EXPECT_EQ(Names(), (QStringList{"roads", "lines", "polygons", "注册旗县"}));
  EXPECT_EQ(form.SelectIndex, -1);
}

TEST_F(LegendWindow, ProtectionComparesFolderAndNameWithLetterCase) {
  form.NotDeleteLayer = {folder + "POLYGONS.shp"};
  EXPECT_FALSE(form.IsProtected(map->Layers().Item(3)));
  form.NotDeleteLayer = {folder + "polygons.shp"};
  EXPECT_TRUE(form.IsProtected(map->Layers().Item(3)));
  form.NotDeleteLayer.clear();
  EXPECT_FALSE(form.IsProtected(map->Layers().Item(3)));
}

TEST_F(LegendWindow, ARightClickEnablesRemovalByTheLayersProtection) {
  ProtectProject(true);
  bar::Tool *remove = form.ActiveBar31->Bands(QStringLiteral("右键菜单"))->Tools(QStringLiteral("删除"));
  int popups = 0;
  // Must be armed before the press: the menu runs its events inside Legend1_MouseDown, and this
  // timer fires there to close it. Without it the call would wait for a user. The count proves
  // that a menu really opened.
  auto closeSoon = [&] {
    QTimer::singleShot(30, [&] {
      if (auto *m = QApplication::activePopupWidget()) {
        ++popups;
        m->close();
      }
    });
  };
  closeSoon();
  form.Legend1_MouseDown(4, 2);  // the county layer
  EXPECT_FALSE(remove->Enabled());
  closeSoon();
  form.Legend1_MouseDown(0, 2);
  EXPECT_TRUE(remove->Enabled());
  EXPECT_EQ(popups, 2);

  // A press outside the rows, or with the left button, shows no menu.
  form.Legend1_MouseDown(-1, 2);
  // No closing timer is armed for these two presses, yet the selection still follows them: -1
  // outside the rows, then row 1.
  EXPECT_EQ(form.SelectIndex, -1);
  form.Legend1_MouseDown(1, 1);
  EXPECT_EQ(form.SelectIndex, 1);
  EXPECT_EQ(popups, 2);
}

TEST_F(LegendWindow, MovingAndShowingReloadTheList) {
  Run("移动到底", 0);
  EXPECT_EQ(Names(), (QStringList{"roads", "lines", "polygons", "注册旗县", "wells"}));
  EXPECT_EQ(form.SelectIndex, -1);
  // Row 3 is now 注册旗县, because moving wells to the bottom shifted the other layers up by one.
  Run("移动到顶", 3);
  EXPECT_EQ(Names(), (QStringList{"注册旗县", "roads", "lines", "polygons", "wells"}));
  Run("移动到顶", 0);  // already on top
  EXPECT_EQ(Names().first(), QStringLiteral("注册旗县"));
  Run("移动到底", -1);  // needs a row
  EXPECT_EQ(Names().last(), QStringLiteral("wells"));

  Run("隐藏所有", -1);
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(map->Layers().Item(i).Visible());
  EXPECT_FALSE(form.Legend1->LayerVisible(2));
  Run("显示所有", -1);
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(map->Layers().Item(i).Visible());
}

TEST_F(LegendWindow, FullExtentZoomsToTheSelectedLayerAlone) {
  Run("全屏", 0);  // the well near (400, 0)
  const mo::Rectangle e = map->Extent();
  const mo::Rectangle well = map->Layers().Item(0).Extent();
  EXPECT_LE(e.Left(), well.Left());
  EXPECT_GE(e.Right(), well.Right());
  // The layers spread over about 400 units, so a view of all of them would break this limit. The
  // checks above allow a view wider than the layer.
  EXPECT_LT(e.Width(), 50) << "not the full extent";
  EXPECT_EQ(form.SelectIndex, 0) << "no reload";
}

TEST_F(LegendWindow, TheTableOpensANewWindowEachTimeOnceThereIsOne) {
  Run("表格", 1);  // no table window in the program yet: nothing happens
  QStringList opened;
  // The opener belongs to the class, not to this window, and captures a local list. It has to be
  // cleared before the test ends, or later windows would call into a dead variable.
  frmLegend::SetTableOpener(
      [&](mo::Map *m, const mo::Layer &layer, QWidget *) {
        EXPECT_EQ(m, map.get());
        opened << layer.Name();
      });
  Run("表格", 1);
  Run("表格", 1);
  Run("表格", -1);
  frmLegend::SetTableOpener({});
  EXPECT_EQ(opened, (QStringList{"roads", "roads"}));
}

TEST_F(LegendWindow, ACheckBoxRedrawsTheMap) {
  int redraws = 0;
  QObject::connect(map.get(), &mo::Map::AfterTrackingLayerDraw, [&](QPainter *) { ++redraws; });
  form.Legend1->SetLayerVisible(1, false);
  opener_test::Settle();
  EXPECT_FALSE(map->Layers().Item(1).Visible());
  EXPECT_GT(redraws, 0);
}

}  // namespace
