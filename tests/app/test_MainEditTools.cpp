// The tools of 编辑图斑 on the main map, as the clerk uses them: the Delete
// key of 选择图斑 asks as 删除小班 does, the trees and their page counts
// follow every edit that changes the register, and the editing tools and the
// map tools never act on the same click.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <utility>
#include <vector>

#include "app/frmMain.h"
#include "data/RegisterChanges.h"
#include "editing/MoEdit.h"
#include "editing/frmExactEdit.h"
#include "map/core/MoShowControl.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Screen.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/KeySweep.h"
#include "tests/support/ScriptedResponder.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

const QString kVillage = QStringLiteral("9901010101");

// Household H1 (张三) holds P1 (x 0..100, y 0..100) on certificate C1 and P2
// (x 200..300) on C2, both applied for; household H2 (李四) holds P3 (x
// 0..100, y 200..300), the only patch of the issued C3, number 2025_3993,
// and P4, two islands, on C4 applied for.
class MainEditTools : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold("H1", kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddHousehold("H2", kVillage, QStringLiteral("李四")));
    for (const char* c : {"C1", "C2"}) ASSERT_TRUE(ProjectFixture::AddCertificate(c, QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::AddCertificate("C3", QStringLiteral("正常")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林权证 set 林权证字号='2025_3993' where 编号='C3'")));
    const struct {
      const char *household, *patch, *certificate;
    } links[] = {{"H1", "P1", "C1"}, {"H1", "P2", "C2"}, {"H2", "P3", "C3"}};
    int number = 0;
    for (const auto& l : links) {
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,林地权属,林木权属) "
                         "values ('%1','面','%2','集体','个人')")
              .arg(QString::fromUtf8(l.patch), kVillage)));
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 调查 (图斑编号) values ('%1')").arg(QString::fromUtf8(l.patch))));
      ASSERT_TRUE(ProjectFixture::Link(QString::fromUtf8(l.household), QString::fromUtf8(l.patch),
                                       ++number, QString::fromUtf8(l.certificate)));
    }
    ASSERT_TRUE(project->AddPolygonFeature("P1", 0, 0, 100, 100));
    ASSERT_TRUE(project->AddPolygonFeature("P2", 200, 0, 100, 100));
    ASSERT_TRUE(project->AddPolygonFeature("P3", 0, 200, 100, 100));
    // P4 of H2 on C4, applied for: two islands (x 400..450 and 500..550, y 0..50).
    ASSERT_NO_FATAL_FAILURE(AddAppliedPatch("P4", 4, "C4"));
    {
      mo::Polygon islands;
      for (double x0 : {400.0, 500.0}) {
        mo::Points ring;
        for (const auto& [x, y] : {std::pair{x0, 0.0}, {x0, 50.0}, {x0 + 50, 50.0}, {x0 + 50, 0.0}})
          ring.Add(mo::Point(x, y));
        islands.Parts().Add(ring);
      }
      const std::shared_ptr<mo::Recordset> rs = project->Polygon->Records();
      rs->AddNew();
      rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(mo::Shape(islands)));
      rs->Fields(QStringLiteral("图斑编号")).SetValue(QStringLiteral("P4"));
      ASSERT_TRUE(rs->Update() && rs->StopEditing());
    }
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 600, 400));
  }

  // A patch of H2 (its rows, no feature) on a certificate of its own, applied for.
  static void AddAppliedPatch(const char* patch, int number, const char* certificate) {
    ASSERT_TRUE(ProjectFixture::AddCertificate(certificate, QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,林地权属,林木权属) "
                                                    "values ('%1','面','%2','集体','个人')")
                                         .arg(QString::fromUtf8(patch), kVillage)));
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 调查 (图斑编号) values ('%1')").arg(QString::fromUtf8(patch))));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H2"), QString::fromUtf8(patch), number,
                                     QString::fromUtf8(certificate)));
  }
  bar::Tool* Tool(const char* band, const char* tool) {
    return main->ActiveBar31->Bands(QString::fromUtf8(band))->Tools(QString::fromUtf8(tool));
  }
  // A click on a tool of the menu 编辑图斑 or of the map toolbar.
  void Choose(const char* band, const char* tool) {
    bar::Tool* t = Tool(band, tool);
    ASSERT_TRUE(t) << tool;
    main->ActiveBar31_ToolClick(t);
    Settle();
  }
  void ChooseEditTool(const char* tool) {
    main->RunCommand(QString::fromUtf8(tool));
    Settle();
  }
  // The five page captions of the certificate trees.
  QString Captions() {
    QStringList out;
    for (const char* page : {"申请", "待审批", "待打印", "正常", "注销"})
      out << main->ActiveBar31->Bands(QStringLiteral("导航栏"))->ChildBands(QString::fromUtf8(page))->Caption();
    return out.join(QLatin1Char(' '));
  }
  // The certificates the trees of the clerk's pages list.
  QStringList Listed() {
    QStringList out;
    for (int tree : {2, 4, 5, 6})
      for (const char* id : {"C1", "C2", "C3", "C4"})
        if (!main->TreeOfPage(tree)->Nodes().ItemsByTag(QString::fromUtf8(id)).isEmpty())
          out << QString::fromUtf8(id);
    out.sort();
    return out;
  }
  int Features(const char* patch) {
    const std::shared_ptr<mo::FeatureStore> store = project->Polygon->Records()->Store();
    return int(store->EqualTo(store->TableDesc().IndexOf(QStringLiteral("图斑编号")), QString::fromUtf8(patch))
                   .size());
  }
  void PressWith(double x, double y, Qt::KeyboardModifiers keys) {
    QTest::mousePress(&Map(), Qt::LeftButton, keys, Pixel(x, y));
    QTest::mouseRelease(&Map(), Qt::LeftButton, keys, Pixel(x, y));
    Settle();
  }
  void DeleteKey() {
    QTest::keyClick(&Map(), Qt::Key_Delete);
    Settle();
  }
};

const QString kAsk = QStringLiteral("确定要删除该小班吗？");
const QString kAskIssued = QStringLiteral(
    "林权证[2025_3993]已发证,该小班是其最后一个小班,删除后林权证随之删除,其林权证字号仍保留在中心库中。"
    "确定要删除吗？");

// 选择图斑, a click on the only patch of an issued certificate and the
// Delete key: the questions of 删除小班, 否 keeping everything; Yes to both
// takes the patch, its rows and the certificate, and the page 正常 says so at
// once.
TEST_F(MainEditTools, TheDeleteKeyOfSelectPatchesAsksAsTheMenuDoes) {
  const struct {
    const char* name;
    std::vector<std::pair<int, QString>> answers;
    bool gone;
  } cases[] = {
      {"no", {{vb::vbNo, kAsk}}, false},
      {"yes, then no", {{vb::vbYes, kAsk}, {vb::vbNo, kAskIssued}}, false},
      {"yes, yes", {{vb::vbYes, kAsk}, {vb::vbYes, kAskIssued}}, true},
  };
  ChooseEditTool("选择图斑");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PressWith(50, 250, Qt::NoModifier);
    ASSERT_EQ(main->MoEdit1().EditFeatures().Count(), 1);
    {
      ScriptedResponder answers;
      for (const auto& [answer, prompt] : c.answers) answers.Msg(answer, prompt);
      DeleteKey();
    }
    const QString kept = c.gone ? QStringLiteral("0") : QStringLiteral("1");
    EXPECT_EQ(Features("P3"), c.gone ? 0 : 1);
    EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑 where 编号='P3'")), kept);
    EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林户图斑 where 图斑编号='P3'")), kept);
    EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林权证 where 编号='C3'")), kept);
    EXPECT_EQ(Captions(), c.gone ? QStringLiteral("申请[3] 待审批 待打印[0] 正常[0] 注销[0]")
                                 : QStringLiteral("申请[3] 待审批 待打印[0] 正常[1] 注销[0]"));
    EXPECT_EQ(Listed(), c.gone ? QStringList({"C1", "C2", "C4"}) : QStringList({"C1", "C2", "C3", "C4"}));
  }
}

// The trees and page counts after an edit of 编辑图斑 or 删除小班 are those
// that 刷新列表 would show: nobody has to refresh them.
TEST_F(MainEditTools, TheTreesFollowSplitsMergesAndDeletionsAtOnce) {
  const struct {
    const char* name;
    std::function<void()> edit;
    std::vector<std::pair<int, QString>> answers;
    bool changes;  // the edit changes what the trees list
  } cases[] = {
      {"合并图斑 folds P2 into P1",
       [this] {
         ChooseEditTool("选择图斑");
         PressWith(50, 50, Qt::NoModifier);
         PressWith(250, 50, Qt::ShiftModifier);
         ASSERT_EQ(main->MoEdit1().EditFeatures().Count(), 2);
         ChooseEditTool("合并图斑");
       },
       {}, true},
      {"the Delete key takes P1",
       [this] {
         ChooseEditTool("选择图斑");
         PressWith(150, 150, Qt::NoModifier);  // nothing there: the selection empties
         PressWith(50, 50, Qt::NoModifier);
         DeleteKey();
       },
       {{vb::vbYes, kAsk}}, true},
      {"删除小班 takes P3",
       [this] {
         Choose("地图工具栏", "选择");
         Press(50, 250);
         main->RunCommand(QStringLiteral("删除小班"));
         Settle();
       },
       {{vb::vbYes, kAsk}, {vb::vbYes, kAskIssued}}, true},
      {"拆分图斑 makes the islands of P4 two patches",
       [this] {
         ChooseEditTool("选择图斑");
         PressWith(425, 25, Qt::NoModifier);
         ASSERT_EQ(main->MoEdit1().EditFeatures().Count(), 1);
         ChooseEditTool("拆分图斑");
         // The first island keeps P4, the second is a patch of its own.
         ASSERT_EQ(project->Polygon->Records()->Store()->LiveCount(), 2);
         EXPECT_EQ(Features("P4"), 1);
       },
       {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString before = Captions();
    const QStringList listedBefore = Listed();
    {
      ScriptedResponder answers;
      for (const auto& [answer, prompt] : c.answers) answers.Msg(answer, prompt);
      c.edit();
    }
    const QString after = Captions();
    const QStringList listed = Listed();
    if (c.changes) {
      EXPECT_NE(after, before);
      EXPECT_NE(listed, listedBefore);
    }
    main->LoadTreeView1(true);  // 刷新列表
    Settle();
    EXPECT_EQ(after, Captions());
    EXPECT_EQ(listed, Listed());
  }
}

// Delete and Enter pressed on every control of the main window take no
// patch unasked: with a patch picked by 选择 nothing asks; with patches
// selected by 选择图斑 the map's Delete asks, and 否 keeps them.
TEST_F(MainEditTools, DeleteAndEnterAnywhereInTheMainWindowTakeNoPatch) {
  const struct {
    const char* name;
    bool editTool;
    std::vector<std::pair<int, QString>> answers;
  } cases[] = {
      {"a patch picked with 选择", false, {}},
      {"patches selected with 选择图斑", true, {{vb::vbNo, QStringLiteral("确定要删除选择的2个小班吗？")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.editTool) {
      ChooseEditTool("选择图斑");
      PressWith(50, 50, Qt::NoModifier);
      PressWith(250, 50, Qt::ShiftModifier);
    } else {
      Choose("地图工具栏", "选择");
      Press(50, 50);
      ASSERT_TRUE(main->SelectRecordset);
    }
    {
      ScriptedResponder answers;
      for (const auto& [answer, prompt] : c.answers) answers.Msg(answer, prompt);
      EXPECT_GT(key_sweep::PressEverywhere(main.get(), {Qt::Key_Delete, Qt::Key_Return, Qt::Key_Enter}), 1);
      Settle();
    }
    for (const char* patch : {"P1", "P2", "P3", "P4"}) EXPECT_EQ(Features(patch), 1) << patch;
    EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林户图斑")), QStringLiteral("4"));
    EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林权证")), QStringLiteral("4"));
  }
}

// An editing tool takes the map's mouse: the map tool falls back to 选择, so a
// polygon drawn with 放大 checked before is the polygon clicked and the view
// stays. A map tool ends the editing tool: its clicks no longer sketch.
TEST_F(MainEditTools, EditingToolsAndMapToolsTakeTheMouseFromEachOther) {
  Choose("地图工具栏", "放大");
  ASSERT_EQ(main->MoShowControl1->ControlType(), 1);
  ChooseEditTool("绘制多边形");
  EXPECT_TRUE(Tool("地图工具栏", "选择")->Checked());
  EXPECT_FALSE(Tool("地图工具栏", "放大")->Checked());
  // A click of 放大 would zoom (and wait for its rectangle): not clicked then.
  ASSERT_EQ(main->MoShowControl1->ControlType(), 0);
  ASSERT_EQ(main->MoEdit1().EditUserAction(), 7);

  const mo::Rectangle view = Map().Extent();
  const int before = project->Polygon->Records()->Store()->LiveCount();
  PressWith(400, 200, Qt::NoModifier);
  PressWith(500, 200, Qt::NoModifier);
  PressWith(500, 300, Qt::NoModifier);
  QTest::mouseDClick(&Map(), Qt::LeftButton, Qt::NoModifier, Pixel(500, 300));
  QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, Pixel(500, 300));
  Settle();
  EXPECT_DOUBLE_EQ(Map().Extent().Left(), view.Left());
  EXPECT_DOUBLE_EQ(Map().Extent().Right(), view.Right());
  const std::shared_ptr<mo::FeatureStore> store = project->Polygon->Records()->Store();
  ASSERT_EQ(store->LiveCount(), before + 1);
  const mo::Rectangle drawn = store->ShapeOf(store->LiveIds().back()).Extent();
  const double pixel = Map().ToMapDistance(vb::Screen::TwipsPerPixelX());
  EXPECT_NEAR(drawn.Left(), 400, 2 * pixel);
  EXPECT_NEAR(drawn.Right(), 500, 2 * pixel);
  EXPECT_NEAR(drawn.Bottom(), 200, 2 * pixel);
  EXPECT_NEAR(drawn.Top(), 300, 2 * pixel);

  // Each map tool ends the editing tool; the selection of 选择图斑 stays.
  for (const char* tool : {"漫游", "信息", "选择"}) {
    SCOPED_TRACE(tool);
    ChooseEditTool("选择图斑");
    PressWith(50, 50, Qt::NoModifier);
    ASSERT_EQ(main->MoEdit1().EditFeatures().Count(), 1);
    Choose("地图工具栏", tool);
    EXPECT_EQ(main->MoEdit1().EditUserAction(), 0);
    EXPECT_EQ(main->MoEdit1().EditFeatures().Count(), 1);
    EXPECT_TRUE(Tool("地图工具栏", tool)->Checked());
  }
}

}  // namespace

namespace {

// Every node of a tree, one line each: depth, text, tag.
QStringList Dump(const ctl::TreeView* tree) {
  QStringList out;
  const std::function<void(const ctl::Node&, int)> walk = [&](const ctl::Node& first, int depth) {
    for (ctl::Node n = first; n; n = n.Next()) {
      out << QString(depth, QLatin1Char(' ')) + n.Text() + QLatin1Char('|') + n.Tag().toString();
      walk(n.Child(), depth + 1);
    }
  };
  walk(tree->Nodes().Item(1), 0);
  return out;
}

// The commands beside the editing tools that change households, patches or
// certificates: after each, the trees and their counts are those that
// 刷新列表 loads, and a node the command did not change is the very node it
// was (still selected).
TEST_F(MainEditTools, TheTreesFollowTheRepairsTheDeductAndThePreciseEditorAtOnce) {
  // P5 of H2 on C5, applied for, lies exactly on P2: a duplicate feature.
  ASSERT_NO_FATAL_FAILURE(AddAppliedPatch("P5", 5, "C5"));
  ASSERT_TRUE(project->AddPolygonFeature("P5", 200, 0, 100, 100));
  main->LoadTreeView1(true);
  Settle();

  const struct {
    const char* name;
    std::function<void()> command;
    std::vector<std::pair<int, QString>> answers;
    QString captions;  // of the certificate pages after it
  } cases[] = {
      {"重叠要素 takes P5 and its certificate C5",
       [this] {
         main->RunCommand(QStringLiteral("重叠要素"));
         Settle();
       },
       {{vb::vbYes, QStringLiteral("图层[林区]有[1]个重复要素：P5。是否删除？")}},
       QStringLiteral("申请[3] 待审批 待打印[0] 正常[1] 注销[0]")},
      {"a save of the precise editor after a household came in",
       [this] {
         // A household the trees have not seen yet, and P1 saved unchanged.
         ASSERT_TRUE(ProjectFixture::AddHousehold("H3", kVillage, QStringLiteral("王五")));
         Choose("地图工具栏", "选择");
         Press(50, 50);
         main->RunCommand(QStringLiteral("图形信息"));
         Settle();
         frmExactEdit* editor = frmExactEdit::Existing();
         ASSERT_TRUE(editor && editor->isVisible());
         editor->Command16->click();
         Settle();
         editor->Command21->click();
         Settle();
       },
       {{vb::vbOK, QStringLiteral("保存成功！")}},
       QStringLiteral("申请[3] 待审批 待打印[0] 正常[1] 注销[0]")},
      {"a window below the main window tells of its write (扣除 taking P2 and C2)",
       [] {
         for (const char* sql : {"delete from 林户图斑 where 林权证编号='C2'", "delete from 调查 where 图斑编号='P2'",
                                 "delete from 图斑 where 编号='P2'", "delete from 林权证 where 编号='C2'"})
           ASSERT_TRUE(ProjectFixture::Exec(QString::fromUtf8(sql)));
         myRegisterChanges().Tell();
       },
       {},
       QStringLiteral("申请[2] 待审批 待打印[0] 正常[1] 注销[0]")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 张三's node, selected, is not changed by any of the commands.
    const QList<ctl::Node> kept = main->TreeView1->Nodes().ItemsByTag(QStringLiteral("H1"));
    ASSERT_EQ(kept.size(), 1);
    main->TreeView1->SetSelectedItem(kept.front());
    {
      ScriptedResponder answers;
      for (const auto& [answer, prompt] : c.answers) answers.Msg(answer, prompt);
      c.command();
      Settle();
    }
    EXPECT_EQ(Captions(), c.captions);
    const QString household = main->ActiveBar31->Bands(QStringLiteral("导航栏"))->ChildBands(QStringLiteral("林户列表"))->Caption();
    std::vector<QStringList> trees;
    for (int tree : {1, 2, 4, 5, 6}) trees.push_back(Dump(tree == 1 ? main->TreeView1 : main->TreeOfPage(tree)));
    EXPECT_EQ(main->TreeView1->Nodes().ItemsByTag(QStringLiteral("H1")), kept) << "the same node";
    EXPECT_EQ(main->TreeView1->SelectedItem(), kept.front());
    main->LoadTreeView1(true);  // 刷新列表
    Settle();
    EXPECT_EQ(Captions(), c.captions);
    EXPECT_EQ(household,
              main->ActiveBar31->Bands(QStringLiteral("导航栏"))->ChildBands(QStringLiteral("林户列表"))->Caption());
    int i = 0;
    for (int tree : {1, 2, 4, 5, 6})
      EXPECT_EQ(trees[i++], Dump(tree == 1 ? main->TreeView1 : main->TreeOfPage(tree))) << "tree " << tree;
  }
}

}  // namespace
