// The deduct tool: the deduct layer's polygons cut out of the from-layer's,
// checked against OGR's ST_Difference on the files, one edit written only
// after the user agrees to the deletions, and a polygon that two deduct
// polygons cover together deleted rather than kept as a sliver.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

#include <cmath>
#include <map>

#include "data/RegisterChanges.h"
#include "maptools/analysis/frmDeduct.h"
#include "platform/mo/FeatureStore.h"
#include "tests/maptools/analysis/BufferDeductLayers.h"
#include "tests/support/EditProject.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"

using namespace analysistest;

namespace {

QString Question(int count) {
  return QStringLiteral("有%1个要素完全位于扣除图层的面内(扣除后所余不足原面积十亿分之一的也算在内),扣除后将被删除,确定要扣除吗？")
      .arg(count);
}
const QString kQuestion = Question(1);

class DeductTest : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    // A cut by one deduct polygon, one wholly inside another, one cut by
    // two, one that only shares an edge with a deduct polygon.
    MakeLayer(QStringLiteral("林地"),
              {Box(0, 0, 100, 100), Box(200, 0, 300, 100), Box(400, 0, 500, 100), Box(600, 0, 700, 100)},
              mo::CoordSys());
    MakeLayer(QStringLiteral("扣除"),
              {Box(50, -10, 150, 110), Box(190, -10, 310, 110), Box(380, 50, 450, 120), Box(470, -20, 520, 60),
               Box(700, 0, 800, 100)},
              mo::CoordSys());
    MakeLayer(QStringLiteral("道路"), {}, mo::CoordSys(), mo::moShapeTypeLine);
    window = new frmDeduct;
    window->SetMap1(map.get());
    window->show();
  }
  void TearDown() override { delete window.data(); }

  // 名称 -> area of each record of the from-layer's file, by OGR.
  std::map<QString, double> FileAreas(const QString& sql) {
    std::map<QString, double> areas;
    const std::vector<double> a = OgrValues(mDir.path(), sql, QStringLiteral("a"));
    const std::vector<double> n = OgrValues(mDir.path(), sql, QStringLiteral("n"));
    for (size_t i = 0; i < a.size() && i < n.size(); ++i) areas[QString::number(int(n[i]))] = a[i];
    return areas;
  }
  std::map<QString, double> AreasNow() {
    return FileAreas(QStringLiteral("select cast(名称 as real) as n, ST_Area(geometry) as a from 林地"));
  }
  void Choose(int from, int deduct) {
    window->Combo1->setCurrentIndex(from);
    window->Combo2->setCurrentIndex(deduct);
  }
  // The map's layers: 0 道路, 1 扣除, 2 林地.
  QPointer<frmDeduct> window;
};

}  // namespace

TEST_F(DeductTest, CoveredPolygonsAreDeletedAndTheOthersCutAsOgrCutsThem) {
  // The cut of each from-polygon by all deduct polygons, as OGR makes it.
  std::map<QString, double> expected = FileAreas(QStringLiteral(
      "select cast(名称 as real) as n, ST_Area(ST_Difference(f.geometry, (select ST_Union(d.geometry) from 扣除 d))) "
      "as a from 林地 f"));
  ASSERT_EQ(expected.size(), 4u);
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbYes, kQuestion);
  Choose(2, 1);
  window->Command1->click();
  EXPECT_EQ(answers.Pending(), 0u);

  const std::map<QString, double> now = AreasNow();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now.count(QStringLiteral("2")), 0u);  // wholly inside: deleted
  EXPECT_NEAR(expected[QStringLiteral("2")], 0, 1e-6);
  for (const char* name : {"1", "3", "4"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(now.count(QString::fromLatin1(name)), 1u);
    EXPECT_NEAR(now.at(QString::fromLatin1(name)), expected[QString::fromLatin1(name)], 1e-6);
  }
  // Cut twice, and the one that only shares an edge kept whole.
  EXPECT_NEAR(now.at(QStringLiteral("3")), 10000 - 50 * 50 - 30 * 60, 1e-6);
  EXPECT_NEAR(now.at(QStringLiteral("4")), 10000, 1e-6);
}

mo::Polygon Ring(std::initializer_list<std::pair<double, double>> vertices) {
  mo::Points ring;
  for (auto [x, y] : vertices) ring.Add(mo::Point(x, y));
  return mo::Polygon(ring);
}

// Two deduct polygons that meet along one line, drawn with other vertices on
// it each, cover a patch together; cut one after the other, or by their
// union, GEOS leaves a sliver of some 1e-9 m² between them: the patch goes.
class DeductSliver : public LayerFixture {};

TEST_F(DeductSliver, APolygonCoveredByTwoDeductPolygonsTogetherIsDeleted) {
  const mo::MapLayer deduct = MakeLayer(
      QStringLiteral("扣除"),
      {Ring({{500045.50586332683, 4500402.8291014945}, {500045.50586332683, 4500474.6491014939},
             {500219.31564641674, 4500474.6491014939}, {500222.02194209112, 4500402.8291014945}}),
       Ring({{500222.21524892503, 4500397.6991014946}, {500220.920093138, 4500432.070101494},
             {500219.12233958289, 4500479.7791014938}, {500381.60586332681, 4500479.7791014938},
             {500381.60586332681, 4500397.6991014946}})},
      mo::CoordSys());
  const mo::MapLayer from = MakeLayer(
      QStringLiteral("林地"),
      {Ring({{500145.50586332683, 4500413.0891014943}, {500145.50586332683, 4500464.3891014941},
             {500281.60586332681, 4500464.3891014941}, {500281.60586332681, 4500413.0891014943}}),
       Box(500400, 4500400, 500450, 4500450)},
      mo::CoordSys());
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbYes, Question(1));
  const frmDeduct::Result r = frmDeduct::Deduct(from, deduct);
  EXPECT_EQ(answers.Pending(), 0u);
  // Before a deletion: Enter answers No.
  ASSERT_EQ(answers.Prompts().size(), 1u);
  EXPECT_EQ(answers.Prompts()[0].buttons,
            vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored | vb::vbDefaultButton2);
  EXPECT_EQ(r.outcome, frmDeduct::Outcome::Done);
  EXPECT_EQ(r.deleted, 1);
  EXPECT_EQ(from.Records()->Count(), 1);
}

TEST_F(DeductTest, DecliningTheDeletionChangesNothing) {
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbNo, kQuestion);
  const std::map<QString, double> before = AreasNow();
  Choose(2, 1);
  window->Command1->click();
  EXPECT_EQ(AreasNow(), before);
  mo::MapLayer from = *map->Layers().Item(2).AsMapLayer();
  EXPECT_NEAR(std::abs(from.Records()->Store()->ShapeOf(0).Area()), 10000, 1e-9);
}

TEST_F(DeductTest, TheSameLayerTwiceOrAMissingChoiceDoesNothing) {
  const std::map<QString, double> before = AreasNow();
  for (auto [from, deduct] : {std::pair{2, 2}, {2, -1}, {-1, 1}}) {
    Choose(from, deduct);
    window->Command1->click();  // no question comes
  }
  EXPECT_EQ(AreasNow(), before);
}

TEST_F(DeductTest, ALineLayerIsRefusedInEitherList) {
  const struct {
    QComboBox* combo;
    const char* message;
  } cases[] = {{window->Combo1, "请选择面状图层,从图层类型必须为面状！"},
               {window->Combo2, "请选择面状图层,扣除图层类型必须为面状！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbOK, QString::fromUtf8(c.message));
    c.combo->setCurrentIndex(0);
    Q_EMIT c.combo->activated(0);
    EXPECT_EQ(answers.Pending(), 0u);
    EXPECT_EQ(c.combo->currentIndex(), -1);
    // A polygon layer stays chosen.
    c.combo->setCurrentIndex(1);
    Q_EMIT c.combo->activated(1);
    EXPECT_EQ(c.combo->currentIndex(), 1);
  }
  EXPECT_EQ(window->Combo1->count(), 3);
  EXPECT_EQ(window->Combo1->itemText(0), QStringLiteral("道路"));
}

// On the open project's patches the register follows the cut in the same
// unit of work.
TEST_F(DeductTest, OnProjectPatchesACutPatchGetsItsAreaAndACoveredOneLeavesTheRegister) {
  edit_project::Project project;
  ASSERT_TRUE(project.Ready());
  using edit_project::Project;
  Project::AddPatch(*project.Polygon, QStringLiteral("P1"), edit_project::Poly({edit_project::Rect(0, 0, 100, 100)}));
  Project::AddPatch(*project.Polygon, QStringLiteral("P2"), edit_project::Poly({edit_project::Rect(200, 0, 100, 100)}));
  Project::AddPatch(*project.Polygon, QStringLiteral("P3"), edit_project::Poly({edit_project::Rect(600, 0, 100, 100)}));
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbYes, kQuestion);
  const frmDeduct::Result r = frmDeduct::Deduct(*project.Polygon, *map->Layers().Item(1).AsMapLayer());
  EXPECT_EQ(r.outcome, frmDeduct::Outcome::Done);
  EXPECT_EQ(r.cut, 1);
  EXPECT_EQ(r.deleted, 1);
  // The layer's file is written compacted: records are found by patch id.
  const int cut = Project::Fid(*project.Polygon, QStringLiteral("P1"));
  const int kept = Project::Fid(*project.Polygon, QStringLiteral("P3"));
  // 5000 m² left: 7.5 亩.
  EXPECT_NEAR(Project::Area(*project.Polygon, cut), 5000, 1e-6);
  EXPECT_NEAR(Project::Value(*project.Polygon, cut, QStringLiteral("面积")).toDouble(), 7.5, 1e-6);
  EXPECT_NEAR(Project::RegisterArea(QStringLiteral("P1")).toDouble(), 7.5, 1e-6);
  EXPECT_EQ(Project::Fid(*project.Polygon, QStringLiteral("P2")), -1);
  EXPECT_EQ(Project::Scalar(QStringLiteral("select count(*) from 图斑 where 编号 = 'P2'")).toInt(), 0);
  EXPECT_EQ(Project::Scalar(QStringLiteral("select count(*) from 调查 where 图斑编号 = 'P2'")).toInt(), 0);
  // The patch that only shares an edge keeps its shape and its register area.
  EXPECT_NEAR(Project::Area(*project.Polygon, kept), 10000, 1e-6);
  EXPECT_EQ(Project::RegisterArea(QStringLiteral("P3")).toDouble(), 9);
}

// A deduction kept on the project's patches tells the register changed (the
// main window's trees follow); one declined, or on another layer, does not.
TEST_F(DeductTest, OnlyADeductionKeptOnProjectPatchesTellsTheRegisterChanged) {
  const struct {
    const char* name;
    bool project;
    int answer;
    frmDeduct::Outcome outcome;
    int told;
  } cases[] = {{"kept on the project", true, vb::vbYes, frmDeduct::Outcome::Done, 1},
               {"declined on the project", true, vb::vbNo, frmDeduct::Outcome::Declined, 0},
               {"kept on another layer", false, vb::vbYes, frmDeduct::Outcome::Done, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    edit_project::Project project;
    ASSERT_TRUE(project.Ready());
    using edit_project::Project;
    Project::AddPatch(*project.Polygon, QStringLiteral("P2"), edit_project::Poly({edit_project::Rect(200, 0, 100, 100)}));
    const mo::MapLayer from = c.project ? *project.Polygon : *map->Layers().Item(2).AsMapLayer();
    QSignalSpy told(&myRegisterChanges(), &RegisterChanges::Changed);
    testing_support::ScriptedResponder answers;
    answers.Msg(c.answer, kQuestion);
    EXPECT_EQ(frmDeduct::Deduct(from, *map->Layers().Item(1).AsMapLayer()).outcome, c.outcome);
    EXPECT_EQ(told.count(), c.told);
  }
}

TEST_F(DeductTest, AFromLayerWhoseFileCannotBeWrittenIsToldAndLeftWhole) {
  const std::map<QString, double> before = AreasNow();
  mo::MapLayer from = *map->Layers().Item(2).AsMapLayer();
  frmDeduct::Result r;
  {
    ReadOnlyPath ro(Shp(QStringLiteral("林地")));
    ASSERT_TRUE(ro.Made());
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbYes, kQuestion)
        .Msg(vb::vbOK, QStringLiteral("保存失败:cannot replace 林地.shp"));  // the layer's reason
    r = frmDeduct::Deduct(from, *map->Layers().Item(1).AsMapLayer());
  }
  EXPECT_EQ(r.outcome, frmDeduct::Outcome::Failed);
  EXPECT_EQ(AreasNow(), before);
  // The records in memory are put back too: none cut, none gone.
  for (int fid = 0; fid < 4; ++fid) EXPECT_NEAR(std::abs(from.Records()->Store()->ShapeOf(fid).Area()), 10000, 1e-9);
}
