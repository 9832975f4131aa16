// The selection of the main window: a patch picked on the main map selects
// its household or certificate in the tree of the current page, a household
// or certificate clicked in a tree selects and zooms to its patches, both
// are drawn in red, check boxes spread through the certificate trees, and
// the cursor position goes to the status bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QStyle>
#include <memory>
#include <utility>
#include <vector>

#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "data/ParameterStores.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Screen.h"
#include "platform/win/SingleInstance.h"
#include "standards/MoLayerStandard.h"
#include "registry/Deletion.h"
#include "tests/app/FakeWindow.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

const QString kVillage = QStringLiteral("9901010101");

// Patch ids of every feature the recordset walks, from its first record.
QStringList PatchIds(const std::shared_ptr<mo::Recordset>& rs) {
  QStringList ids;
  if (!rs) return ids;
  rs->MoveFirst();
  for (; !rs->Eof(); rs->MoveNext())
    ids << rs->Fields(QStringLiteral("图斑编号")).Value().toString();
  rs->MoveFirst();
  return ids;
}
QString PickedId(const std::shared_ptr<mo::Recordset>& rs) {
  return rs && !rs->Eof() ? rs->Fields(QStringLiteral("图斑编号")).Value().toString() : QString();
}

// The project: household H1 (张三) holds the polygons P1 and P2 and the
// line L1 lying across P1; P1 and L1 make certificate C1 and P2 makes C2,
// both applied for. Household H2 (李四) holds the polygon P3 with the
// issued certificate C3. P4 belongs to no household; H3 has a patch row
// whose feature is gone.
//
//   y 200..300   P3
//   y   0..100   P1 (x 0..100, L1 along y = 50)   P2 (x 200..300)   P4 (x 400..500)
class MainSelection : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold("H1", kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddHousehold("H2", kVillage, QStringLiteral("李四")));
    ASSERT_TRUE(ProjectFixture::AddHousehold("H3", kVillage, QStringLiteral("王五")));
    for (const char* c : {"C1", "C2"}) ASSERT_TRUE(ProjectFixture::AddCertificate(c, QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::AddCertificate("C3", QStringLiteral("正常")));
    ASSERT_TRUE(ProjectFixture::AddCertificate("C4", QStringLiteral("申请")));
    const struct {
      const char *household, *patch, *type, *certificate;
    } links[] = {{"H1", "P1", "面", "C1"}, {"H1", "L1", "线", "C1"}, {"H1", "P2", "面", "C2"},
                 {"H2", "P3", "面", "C3"}, {"H3", "P9", "面", "C4"}};
    int number = 0;
    for (const auto& l : links) {
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,林地权属,林木权属) "
                         "values ('%1','%2','%3','集体','个人')")
              .arg(QString::fromUtf8(l.patch), QString::fromUtf8(l.type), kVillage)));
      ASSERT_TRUE(ProjectFixture::Link(QString::fromUtf8(l.household), QString::fromUtf8(l.patch),
                                       ++number, QString::fromUtf8(l.certificate)));
    }
    ASSERT_TRUE(project->AddPolygonFeature("P1", 0, 0, 100, 100));
    ASSERT_TRUE(project->AddPolygonFeature("P2", 200, 0, 100, 100));
    ASSERT_TRUE(project->AddPolygonFeature("P3", 0, 200, 100, 100));
    ASSERT_TRUE(project->AddPolygonFeature("P4", 400, 0, 100, 100));
    ASSERT_TRUE(project->AddLineFeature("L1", 0, 50, 100, 50));
    // The whole project in view: x -100..600, y -100..400 at least.
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 600, 400));
  }
  bar::Tool* Tool(const char* band, const char* tool) {
    return main->ActiveBar31->Bands(QString::fromUtf8(band))->Tools(QString::fromUtf8(tool));
  }
  void SetPage(const char* page) {
    bar::Band* nav = main->ActiveBar31->Bands(QStringLiteral("导航栏"));
    nav->SetCurrentPage(nav->ChildBands(QString::fromUtf8(page)));
    Settle();
  }
  // The node of a tree with that tag (the first).
  static ctl::Node NodeOf(ctl::TreeView* tree, const QString& tag) {
    const QList<ctl::Node> found = tree->Nodes().ItemsByTag(tag);
    return found.isEmpty() ? ctl::Node() : found.front();
  }
  // The model index of a node the view shows.
  static QModelIndex IndexOf(ctl::TreeView* tree, const ctl::Node& node) {
    tree->Refresh();
    QList<int> rows;
    for (ctl::Node n = node; n; n = n.Parent()) {
      int row = 0;
      for (ctl::Node s = n.Previous(); s; s = s.Previous()) ++row;
      rows.prepend(row);
    }
    QAbstractItemModel* model = tree->View()->model();
    QModelIndex index;
    for (int row : rows) index = model->index(row, 0, index);
    return index;
  }
  // Red pixels of the map as shown, inside the rectangle of map points
  // (x0, y0) - (x1, y1).
  int RedPixels(const QImage& shot, double x0, double y0, double x1, double y1) {
    const QRect r =
        QRect(Pixel(x0, y1), Pixel(x1, y0)).normalized().adjusted(1, 1, -1, -1) & shot.rect();
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      }
    return red;
  }
  QImage Shot() {
    Settle();
    return Map().grab().toImage();
  }
  bool HouseholdToolsEnabled() {
    bool all = true;
    for (const char* t : {"修改林户", "删除林户", "小班管理", "合同管理", "林权证管理", "附件信息"})
      all = all && Tool("林户栏", t)->Enabled();
    return all;
  }

};

// Closes the popup menu that a press opens and tells whether one came up.
class PopupWatch {
 public:
  PopupWatch() {
    QTimer::singleShot(300, [this] {
      if (QWidget* w = QApplication::activePopupWidget()) {
        shown = qobject_cast<QMenu*>(w) != nullptr;
        w->close();
      }
    });
  }
  bool shown = false;
};

TEST_F(MainSelection, APickOnTheMapSelectsTheNodeOfTheCurrentPage) {
  ASSERT_TRUE(Tool("地图工具栏", "选择")->Checked());
  const struct {
    const char* page;
    double x, y;
    const char* picked;
    int tree;           // 1 TreeView1 … 6 TreeView6, 0 none
    const char* node;   // the tag of the selected node
  } cases[] = {
      // Inside a polygon, away from the line: the polygon.
      {"林户列表", 50, 85, "P1", 1, "H1"},
      {"申请", 250, 50, "P2", 2, "C2"},
      // Within 3 pixels of the line on the polygon: the line wins.
      {"申请", 50, 51, "L1", 2, "C1"},
      {"正常", 50, 250, "P3", 5, "C3"},
      // A certificate of another status than the page's: no node.
      {"待打印", 50, 250, "P3", 0, nullptr},
      // A patch of no household: highlighted, no node.
      {"林户列表", 450, 50, "P4", 0, nullptr},
      {"图层控制", 250, 50, "P2", 0, nullptr},
  };
  ctl::TreeView* const trees[] = {main->TreeView1, main->TreeView2, main->TreeView3,
                                  main->TreeView4, main->TreeView5, main->TreeView6};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.picked);
    for (ctl::TreeView* t : trees) t->SetSelectedItem(ctl::Node());
    SetPage(c.page);
    Press(c.x, c.y);
    EXPECT_EQ(PickedId(main->SelectRecordset), QString::fromUtf8(c.picked));
    for (int i = 0; i < 6; ++i) {
      const ctl::Node selected = trees[i]->SelectedItem();
      if (i + 1 == c.tree)
        EXPECT_EQ(selected.Tag().toString(), QString::fromUtf8(c.node));
      else
        EXPECT_TRUE(selected.IsNothing()) << "tree " << i + 1;
    }
  }
  // The pick does not run the tree's click: no household selection.
  EXPECT_TRUE(main->CurrentHouseholdNode.IsNothing());
  EXPECT_FALSE(main->SelectPolygonRecordset);
}

TEST_F(MainSelection, OnlyToolSelectPicksAndAMissPicksNothing) {
  SetPage("林户列表");
  Press(50, 85);
  ASSERT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P1"));
  // Another map tool: the pick stays as it was.
  main->CheckMapTool(QStringLiteral("放大"));
  Press(250, 50);
  EXPECT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P1"));
  main->CheckMapTool(QStringLiteral("选择"));

  // Empty map: nothing picked, no menu even with the right button, and
  // the old highlight goes at once.
  PopupWatch watch;
  Press(150, 150, Qt::RightButton);
  EXPECT_FALSE(main->SelectRecordset);
  QTest::qWait(400);
  EXPECT_FALSE(watch.shown);
  EXPECT_EQ(RedPixels(Shot(), 0, 0, 100, 100), 0);
}

TEST_F(MainSelection, ARightPressOnAPatchPicksItAndOpensThePatchMenu) {
  SetPage("林户列表");
  PopupWatch watch;
  Press(250, 50, Qt::RightButton);
  EXPECT_TRUE(watch.shown);
  EXPECT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P2"));
  EXPECT_EQ(main->TreeView1->SelectedItem().Tag().toString(), QStringLiteral("H1"));
}

TEST_F(MainSelection, AHouseholdClickedInTheTreeSelectsZoomsToAndHighlightsItsPatches) {
  ASSERT_FALSE(HouseholdToolsEnabled());
  Press(450, 50);  // P4 picked first: the household's selection replaces it
  ASSERT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P4"));
  const ctl::Node h1 = NodeOf(main->TreeView1, QStringLiteral("H1"));
  ASSERT_FALSE(h1.IsNothing());
  Q_EMIT main->TreeView1->NodeClick(h1);
  Settle();
  EXPECT_FALSE(main->SelectRecordset);
  EXPECT_EQ(PatchIds(main->SelectPolygonRecordset), (QStringList{"P1", "P2"}));
  EXPECT_EQ(PatchIds(main->SelectLineRecordset), (QStringList{"L1"}));
  EXPECT_EQ(main->CurrentHouseholdNode, h1);
  EXPECT_TRUE(HouseholdToolsEnabled());
  EXPECT_TRUE(Tool("林户栏", "添加林户")->Enabled());
  // The polygons' extent (0,0)-(300,100) doubled about its centre, widened
  // by the map to its window's shape.
  const mo::Rectangle view = Map().Extent();
  EXPECT_NEAR(view.Center().X(), 150, 1e-6);
  EXPECT_NEAR(view.Center().Y(), 50, 1e-6);
  EXPECT_GE(view.Width(), 600 - 1e-6);
  EXPECT_GE(view.Height(), 200 - 1e-6);
  EXPECT_TRUE(std::abs(view.Width() - 600) < 1e-6 || std::abs(view.Height() - 200) < 1e-6);

  // As the user sees it: the household selected in its tree.
  h1.EnsureVisible();
  main->TreeView1->SetSelectedItem(h1);
  const QImage shot = Shot();
  EXPECT_GT(RedPixels(shot, 0, 0, 100, 100), 100);
  EXPECT_GT(RedPixels(shot, 200, 0, 300, 100), 100);
  EXPECT_EQ(RedPixels(shot, 400, 0, 500, 100), 0);  // P4 no longer picked
  shot.save(QDir::tempPath() + QStringLiteral("/tarvokin-selection-map.png"));
  main->grab().save(QDir::tempPath() + QStringLiteral("/tarvokin-selection-main.png"));

  // A village: no household, no patches, no highlight.
  Q_EMIT main->TreeView1->NodeClick(NodeOf(main->TreeView1, kVillage));
  EXPECT_FALSE(main->SelectPolygonRecordset);
  EXPECT_FALSE(main->SelectLineRecordset);
  EXPECT_TRUE(main->CurrentHouseholdNode.IsNothing());
  EXPECT_FALSE(HouseholdToolsEnabled());
  EXPECT_EQ(RedPixels(Shot(), 200, 0, 300, 100), 0);
}

TEST_F(MainSelection, HouseholdsWithoutFeaturesAndLinePatchesAlone) {
  // H3's patch has no feature: tools on, nothing selected, extent kept.
  const mo::Rectangle before = Map().Extent();
  Q_EMIT main->TreeView1->NodeClick(NodeOf(main->TreeView1, QStringLiteral("H3")));
  EXPECT_TRUE(HouseholdToolsEnabled());
  EXPECT_FALSE(main->SelectPolygonRecordset);
  EXPECT_FALSE(main->SelectLineRecordset);
  EXPECT_NEAR(Map().Extent().Width(), before.Width(), 1e-9);

  // A patch id with an apostrophe reaches neither query nor search as text.
  ASSERT_TRUE(ProjectFixture::Exec(
      "insert into 图斑 (编号,图斑类型,嘎查村编号) values ('L''2','线','9901010101')"));
  ASSERT_TRUE(ProjectFixture::Link("H'4", "L'2", 1));
  ASSERT_TRUE(project->AddLineFeature("L'2", 1000, 1000, 1100, 1000));
  main->SelectHouseholdPatches(QStringLiteral("H'4"));
  // A line-only household: the view is the line's extent doubled.
  EXPECT_EQ(PatchIds(main->SelectLineRecordset), (QStringList{"L'2"}));
  EXPECT_FALSE(main->SelectPolygonRecordset);
  EXPECT_NEAR(Map().Extent().Center().X(), 1050, 1e-6);
  EXPECT_NEAR(Map().Extent().Center().Y(), 1000, 1e-6);
  EXPECT_GE(Map().Extent().Width(), 200 - 1e-6);
}

TEST_F(MainSelection, ACertificateNodeSelectsOnlyItsPatches) {
  SetPage("申请");
  Q_EMIT main->TreeView2->NodeClick(NodeOf(main->TreeView2, QStringLiteral("C2")));
  EXPECT_EQ(PatchIds(main->SelectPolygonRecordset), (QStringList{"P2"}));
  EXPECT_FALSE(main->SelectLineRecordset);
  Q_EMIT main->TreeView2->NodeClick(NodeOf(main->TreeView2, QStringLiteral("C1")));
  EXPECT_EQ(PatchIds(main->SelectPolygonRecordset), (QStringList{"P1"}));
  EXPECT_EQ(PatchIds(main->SelectLineRecordset), (QStringList{"L1"}));
  const QImage shot = Shot();
  EXPECT_GT(RedPixels(shot, 0, 0, 100, 100), 100);
  EXPECT_EQ(RedPixels(shot, 200, 0, 300, 100), 0);

  // A village of a certificate tree keeps the selection; the household
  // tree never changes with these clicks.
  Q_EMIT main->TreeView2->NodeClick(NodeOf(main->TreeView2, kVillage));
  EXPECT_EQ(PatchIds(main->SelectPolygonRecordset), (QStringList{"P1"}));
  EXPECT_TRUE(main->CurrentHouseholdNode.IsNothing());

  // A certificate hanging under its village (page 正常).
  Q_EMIT main->TreeView5->NodeClick(NodeOf(main->TreeView5, QStringLiteral("C3")));
  EXPECT_EQ(PatchIds(main->SelectPolygonRecordset), (QStringList{"P3"}));
}

// Only the current selection is red: a pick after a household takes the
// household's red away, a household or certificate after a pick the
// pick's, and a miss leaves nothing red.
TEST_F(MainSelection, TheRedFollowsTheCurrentSelectionOnly) {
  const auto view = [this] { Map().SetExtent(mo::Rectangle(-100, 400, 600, -100)); };
  Q_EMIT main->TreeView1->NodeClick(NodeOf(main->TreeView1, QStringLiteral("H2")));
  view();
  Press(450, 50);
  EXPECT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P4"));
  EXPECT_FALSE(main->SelectPolygonRecordset);
  EXPECT_FALSE(main->SelectLineRecordset);
  QImage shot = Shot();
  EXPECT_GT(RedPixels(shot, 400, 0, 500, 100), 100);
  EXPECT_EQ(RedPixels(shot, 0, 200, 100, 300), 0);

  // A household of both layers after the pick: its patches alone.
  Q_EMIT main->TreeView1->NodeClick(NodeOf(main->TreeView1, QStringLiteral("H1")));
  view();
  shot = Shot();
  EXPECT_GT(RedPixels(shot, 200, 0, 300, 100), 100);
  EXPECT_EQ(RedPixels(shot, 400, 0, 500, 100), 0);

  // A pick on the household's own polygon: that one patch, not its sibling
  // nor the line across it.
  Press(250, 50);
  EXPECT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P2"));
  EXPECT_FALSE(main->SelectLineRecordset);
  shot = Shot();
  EXPECT_GT(RedPixels(shot, 200, 0, 300, 100), 100);
  EXPECT_EQ(RedPixels(shot, 0, 0, 100, 100), 0);

  // A certificate of another page, then a miss on empty map.
  SetPage("申请");
  Q_EMIT main->TreeView2->NodeClick(NodeOf(main->TreeView2, QStringLiteral("C2")));
  EXPECT_FALSE(main->SelectRecordset);
  view();
  Press(150, 350);
  shot = Shot();
  EXPECT_EQ(RedPixels(shot, -100, -100, 600, 400), 0);
}

TEST_F(MainSelection, CheckBoxesSpreadDownAndShowTheAncestorsPartly) {
  ctl::TreeView* tree = main->TreeView2;
  const ctl::Node village = NodeOf(tree, kVillage);
  ASSERT_FALSE(village.IsNothing());
  const ctl::Node county = village.Root(), township = village.Parent();
  const ctl::Node household = NodeOf(tree, QStringLiteral("H1"));
  const ctl::Node c1 = NodeOf(tree, QStringLiteral("C1")), c2 = NodeOf(tree, QStringLiteral("C2"));

  village.SetChecked(true);
  Q_EMIT tree->NodeCheck(village);
  for (const ctl::Node& n : {county, township, village, household, c1, c2, NodeOf(tree, "C4")})
    EXPECT_TRUE(n.Checked()) << n.Text().toStdString();
  EXPECT_EQ(tree->SelectedItem(), village);

  c1.SetChecked(false);
  Q_EMIT tree->NodeCheck(c1);
  EXPECT_FALSE(c1.Checked());
  EXPECT_TRUE(c2.Checked());
  for (const ctl::Node& n : {county, township, village, household})
    EXPECT_EQ(n.CheckState(), Qt::PartiallyChecked) << n.Text().toStdString();

  // Clicking an unchecked household unchecks its certificates; the other
  // household's certificate keeps the village partly checked.
  household.SetChecked(false);
  Q_EMIT tree->NodeClick(household);
  EXPECT_FALSE(c2.Checked());
  EXPECT_EQ(village.CheckState(), Qt::PartiallyChecked);
  EXPECT_EQ(PatchIds(main->SelectPolygonRecordset), (QStringList{"P1", "P2"}));
}

// One certificate ticked by the user's click on its box: its household,
// village, township and county show a partial tick, not a full one, and
// 提交 takes that certificate alone.
TEST_F(MainSelection, OneTickedCertificateTicksNoParentFullyAndIsSubmittedAlone) {
  SetPage("申请");
  ctl::TreeView* tree = main->TreeView2;
  const ctl::Node c1 = NodeOf(tree, QStringLiteral("C1"));
  c1.EnsureVisible();
  Settle();
  QTreeView* view = tree->View();
  const QModelIndex index = view->indexAt(view->visualRect(IndexOf(tree, c1)).center());
  ASSERT_EQ(index.data().toString(), c1.Text());
  const QRect row = view->visualRect(index);
  const int indicator = view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view);
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    QPoint(row.left() + margin + indicator / 2, row.center().y()));
  Settle();
  ASSERT_TRUE(c1.Checked());

  for (const ctl::Node& n : {c1.Parent(), c1.Parent().Parent(), c1.Root()}) {
    EXPECT_EQ(n.CheckState(), Qt::PartiallyChecked) << n.Text().toStdString();
    EXPECT_FALSE(n.Checked()) << n.Text().toStdString();
    EXPECT_EQ(IndexOf(tree, n).data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
  }
  EXPECT_FALSE(NodeOf(tree, QStringLiteral("C2")).Checked());
  EXPECT_FALSE(NodeOf(tree, QStringLiteral("C4")).Checked());

  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, QStringLiteral("确定要提交选择的林权证吗？"));
    main->RunCommand(QStringLiteral("提交"));
  }
  const auto status = [](const char* id) {
    ado::Recordset rs;
    return myDbProject().Query(QStringLiteral("select 状态 from 林权证 where 编号=?"),
                               QVariantList{QString::fromUtf8(id)}, rs, true) && !rs.Eof()
               ? rs.Fields(0).Value().toString()
               : QString();
  };
  EXPECT_EQ(status("C1"), QStringLiteral("待审批"));
  EXPECT_EQ(status("C2"), QStringLiteral("申请"));
  EXPECT_EQ(status("C4"), QStringLiteral("申请"));
}

TEST_F(MainSelection, DoubleClicksOpenTheCertificateWindowOfACertificateOnly) {
  auto lqz = std::make_unique<FakeWindow>(QStringLiteral("frmLQZ"));
  const std::vector<WindowRequest>& opened = lqz->requests;
  SetPage("申请");
  main->TreeView2->SetSelectedItem(NodeOf(main->TreeView2, QStringLiteral("H1")));
  Q_EMIT main->TreeView2->DblClick();
  EXPECT_TRUE(opened.empty());
  main->TreeView2->SetSelectedItem(NodeOf(main->TreeView2, QStringLiteral("C2")));
  Q_EMIT main->TreeView2->DblClick();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].SelectID, QStringLiteral("C2"));
  EXPECT_TRUE(opened[0].isOne);
  EXPECT_EQ(opened[0].Map1, main->Map1());
  EXPECT_EQ(opened[0].main, main.get());
  lqz.reset();

  // The household tree: a double click on a village opens nothing (a
  // household's runs 小班管理).
  Q_EMIT main->TreeView1->NodeClick(NodeOf(main->TreeView1, kVillage));
  Q_EMIT main->TreeView1->DblClick();

  // Without the certificate window the user is told it is not there.
  const WindowRegistry::Factory window = WindowRegistry::Registered(QStringLiteral("frmLQZ"));
  WindowRegistry::Unregister(QStringLiteral("frmLQZ"));
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, WindowRegistry::NotYetText(QStringLiteral("林权证信息")));
    Q_EMIT main->TreeView2->DblClick();
  }
  if (window) WindowRegistry::Register(QStringLiteral("frmLQZ"), window);
}

TEST_F(MainSelection, TheCursorPositionGoesToTheStatusBar) {
  Map().SetCoordinateSystem(mo::CoordSys());
  double tx = 0, ty = 0;
  Map().FromMapPoint(mo::Point(210.5, 211.5), &tx, &ty);
  const mo::Point back = Map().ToMapPoint(tx, ty);
  ASSERT_DOUBLE_EQ(back.X(), 210.5);
  ASSERT_DOUBLE_EQ(back.Y(), 211.5);
  Q_EMIT Map().MouseMove(0, 0, tx, ty);
  EXPECT_EQ(Tool("状态栏", "坐标")->Caption(), QStringLiteral("X=210,Y=212"));
  // The pane on screen shows it.
  QStringList shown;
  for (const QLabel* label : main->statusBar()->findChildren<QLabel*>()) shown << label->text();
  EXPECT_TRUE(shown.contains(QStringLiteral("X=210,Y=212"))) << shown.join(QLatin1Char('|')).toStdString();
}

// ---- the picked patch: read again before a command, deleted from the menu ----

int FeaturesWithId(mo::MapLayer& layer, const char* id) {
  const std::shared_ptr<mo::Recordset> rs =
      layer.SearchExpression(QStringLiteral("图斑编号='%1'").arg(QString::fromUtf8(id)));
  int n = 0;
  for (; rs && !rs->Eof(); rs->MoveNext()) ++n;
  return n;
}

TEST_F(MainSelection, PatchCommandsReadThePickAgainAndDoNothingForAPatchThatIsGone) {
  FakeWindow info(QStringLiteral("frmFeatureInfo"));
  SetPage("林户列表");
  Press(250, 50);
  ASSERT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P2"));
  // Each 属性信息 opens a window of its own on the patch.
  main->RunCommand(QStringLiteral("属性信息"));
  main->RunCommand(QStringLiteral("属性信息"));
  ASSERT_EQ(info.requests.size(), 2u);
  for (const WindowRequest& r : info.requests) EXPECT_EQ(r.SelectID, QStringLiteral("P2"));
  EXPECT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P2"));

  // Another window deletes the patch: the pick is dropped, and neither the
  // attribute window nor the deletion (no question) runs.
  {
    ScriptedResponder yes;
    yes.Msg(vb::vbYes, QStringLiteral("确定要删除该小班吗？"));
    ASSERT_TRUE(mFunction::DeletePatch(QStringLiteral("P2"), &*main->ProjectMapLayerPolygon,
                                       &*main->ProjectMapLayerLine));
  }
  ASSERT_EQ(FeaturesWithId(*main->ProjectMapLayerPolygon, "P2"), 0);
  ScriptedResponder none;
  main->RunCommand(QStringLiteral("属性信息"));
  EXPECT_EQ(info.requests.size(), 2u);
  EXPECT_FALSE(main->SelectRecordset);
  main->RunCommand(QStringLiteral("删除小班"));
  EXPECT_TRUE(none.Prompts().empty());
}

TEST_F(MainSelection, DeletePatchRemovesThePickedPatchOnYesOnly) {
  SetPage("林户列表");
  for (const int answer : {vb::vbNo, vb::vbYes}) {
    SCOPED_TRACE(answer);
    Press(50, 85);
    ASSERT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P1"));
    ScriptedResponder answers;
    answers.Msg(answer, QStringLiteral("确定要删除该小班吗？"));
    main->RunCommand(QStringLiteral("删除小班"));
    const bool gone = answer == vb::vbYes;
    EXPECT_EQ(FeaturesWithId(*main->ProjectMapLayerPolygon, "P1"), gone ? 0 : 1);
    EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑 where 编号='P1'")),
              gone ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_EQ(main->SelectRecordset == nullptr, gone);
  }
  // The household's other patches stay, with their line across the gone one.
  EXPECT_EQ(FeaturesWithId(*main->ProjectMapLayerPolygon, "P2"), 1);
  EXPECT_EQ(FeaturesWithId(*main->ProjectMapLayerLine, "L1"), 1);
}

// The head deletes a patch from the patch menu as the clerk does; a role the
// program does not know is refused. The last patch of an issued certificate
// asks a second time, naming the certificate, and No keeps everything.
TEST_F(MainSelection, TheHeadDeletesAPatchAndIsAskedBeforeAnIssuedCertificateGoes) {
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林权证 set 林权证字号='2020_3' where 编号='C3'")));
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("insert into 林权证本 (编号,林权证编号,页号) values ('B1','C3',1)")));
  const QString ask = QStringLiteral("确定要删除该小班吗？");
  const QString askIssued = QStringLiteral(
      "林权证[2020_3]已发证,该小班是其最后一个小班,删除后林权证随之删除,其林权证字号仍保留在中心库中。"
      "确定要删除吗？");
  auto count = [](const char* sql) { return ProjectFixture::Scalar(QString::fromUtf8(sql)); };
  SetPage("林户列表");
  const struct {
    const char* role;
    std::vector<std::pair<int, QString>> answers;
    bool gone;
  } cases[] = {
      {"访客", {{vb::vbOK, QStringLiteral("当前用户角色无权进行此操作！")}}, false},
      {"负责人", {{vb::vbYes, ask}, {vb::vbNo, askIssued}}, false},
      {"负责人", {{vb::vbYes, ask}, {vb::vbYes, askIssued}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.role) + " " + std::to_string(c.answers.size()));
    myUserRole() = QString::fromUtf8(c.role);
    Press(50, 250);
    ASSERT_EQ(PickedId(main->SelectRecordset), QStringLiteral("P3"));
    {
      ScriptedResponder answers;
      for (const auto& [answer, prompt] : c.answers) answers.Msg(answer, prompt);
      main->RunCommand(QStringLiteral("删除小班"));
    }
    EXPECT_EQ(FeaturesWithId(*main->ProjectMapLayerPolygon, "P3"), c.gone ? 0 : 1);
    const QString kept = c.gone ? QStringLiteral("0") : QStringLiteral("1");
    EXPECT_EQ(count("select count(*) from 图斑 where 编号='P3'"), kept);
    EXPECT_EQ(count("select count(*) from 林权证 where 编号='C3'"), kept);
    EXPECT_EQ(count("select count(*) from 林权证本 where 林权证编号='C3'"), kept);
  }
}

// The saved query 图斑删除 lists features to take out of both layers; their
// registry rows stay. Without the query nothing goes.
TEST_F(MainSelection, DeleteQueriedPatchesTakesTheListedFeaturesOutOfBothLayers) {
  main->DeleteQueriedPatches();
  EXPECT_EQ(FeaturesWithId(*main->ProjectMapLayerPolygon, "P4"), 1);
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("create view 图斑删除 as select 'P4' as 编号 union select 'L1' as 编号")));
  main->DeleteQueriedPatches();
  EXPECT_EQ(FeaturesWithId(*main->ProjectMapLayerPolygon, "P4"), 0);
  EXPECT_EQ(FeaturesWithId(*main->ProjectMapLayerLine, "L1"), 0);
  EXPECT_EQ(FeaturesWithId(*main->ProjectMapLayerPolygon, "P1"), 1);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑 where 编号='L1'")),
            QStringLiteral("1"));
}

// 添加: new shapefiles and images go on top in the order chosen; a file in
// the map already, a file that is no image and a cancelled dialog add nothing.
TEST_F(MainSelection, AddLayersPutsNewFilesOnTopAndSkipsTheRest) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  for (const char* ext : {".shp", ".shx", ".dbf"})
    ASSERT_TRUE(QFile::copy(project->Folder + QStringLiteral("林区") + QString::fromUtf8(ext),
                            folder + QStringLiteral("河流") + QString::fromUtf8(ext)));
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(folder + QStringLiteral("影像.jpg")));
  QFile broken(folder + QStringLiteral("坏.tif"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not an image");
  broken.close();

  mo::Layers& layers = Map().Layers();
  const int before = layers.Count();
  const auto add = [&](const QStringList& files) {
    testing_support::ScriptedDialogs dialogs;
    if (files.isEmpty())
      dialogs.Cancel(ctl::DialogKind::Open);
    else
      dialogs.Open(files);
    main->RunCommand(QStringLiteral("添加"));
    EXPECT_EQ(dialogs.Requests().at(0).title, QStringLiteral("请选择打开文件的位置"));
  };
  add({});
  add({project->Folder + QStringLiteral("林区.shp")});
  EXPECT_EQ(layers.Count(), before);

  add({folder + QStringLiteral("河流.shp"), folder + QStringLiteral("坏.tif"),
       folder + QStringLiteral("影像.jpg")});
  ASSERT_EQ(layers.Count(), before + 2);
  EXPECT_EQ(layers.Item(0).Name(), QStringLiteral("影像"));
  EXPECT_EQ(layers.Item(1).Name(), QStringLiteral("河流"));
  // Chosen again: both are in the map already.
  add({folder + QStringLiteral("河流.shp"), folder + QStringLiteral("影像.jpg")});
  EXPECT_EQ(layers.Count(), before + 2);
  EXPECT_TRUE(layers.Item(1).Visible());
}

}  // namespace
