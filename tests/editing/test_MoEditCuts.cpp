// The editing engine's polygon sketches, cuts, completions, line tools and
// overlays, driven with mouse events on the map widget or called on the
// selection: on small layers of their own (the pieces keep their source's
// fields) and on the project layers, where a split makes a new patch with its
// register rows and a merge folds one patch's rows into the other.

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "editing/MoEdit.h"
#include "tests/editing/ModesFixture.h"
#include "tests/support/EditProject.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using edit_project::Path;
using edit_project::Poly;
using edit_project::Project;
using edit_project::Rect;
using edit_project::Ring;
using map_mouse::PixelRing;
using map_mouse::PixelSquare;
using testing_support::ScriptedResponder;

class CutsTest : public modes_fixture::ModesTest {
 protected:
  QString Name(int fid) { return Store()->Value(fid, 0).toString(); }
  // The layer's records with a name each.
  void Named(const std::vector<QString>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      QVariantList values{names[i]};
      ASSERT_TRUE(Store()->SetRecord(static_cast<int>(i), values, Store()->ShapeOf(static_cast<int>(i))));
    }
    ASSERT_TRUE(Store()->Commit());
  }
  double Covered(int fid) { return std::abs(OrientedPolygon(*Store()->ShapeOf(fid).AsPolygon()).Area()); }
  int Corners(int fid) { return OpenRings(Store()->ShapeOf(fid)).AsPolygon()->Parts().Item(0).Count(); }
};

TEST_F(CutsTest, PolygonsRectanglesAndCirclesAreSketchedWithTheMouse) {
  Layer("面", mo::moShapeTypePolygon, {});
  ASSERT_TRUE(edit.SetUserAction(7));
  // Two clicks, the double click's press the second: too few corners.
  mouse.Click(100, 100);
  mouse.DoubleClick(200, 100);
  EXPECT_EQ(Store()->LiveCount(), 0);
  EXPECT_EQ(edit.SketchPoints().Count(), 0);
  // Three clicks and a double click at a fourth place: four corners.
  mouse.Click(100, 100);
  mouse.Move(150, 120);
  EXPECT_GT(Figures(), 0);  // the rubber lines
  mouse.Click(200, 100);
  mouse.Click(200, 200);
  mouse.DoubleClick(100, 200);
  ASSERT_EQ(Store()->LiveCount(), 1);
  EXPECT_EQ(Corners(0), 4);
  EXPECT_NEAR(Covered(0), 100.0 * 100, 1e-6);

  ASSERT_TRUE(edit.SetUserAction(8));
  mouse.Click(250, 250);
  mouse.Move(300, 300);
  mouse.Click(350, 300);  // the second click adds it at once
  ASSERT_EQ(Store()->LiveCount(), 2);
  EXPECT_EQ(Corners(1), 4);
  EXPECT_NEAR(Covered(1), 100.0 * 50, 1e-6);

  ASSERT_TRUE(edit.SetUserAction(9));
  mouse.Click(50, 350);
  mouse.Click(80, 350);
  ASSERT_EQ(Store()->LiveCount(), 3);
  const mo::Points ring = OpenRings(Store()->ShapeOf(2)).AsPolygon()->Parts().Item(0);
  ASSERT_EQ(ring.Count(), 360);
  const mo::Point c = mouse.At(50, 350);
  const double r = mouse.At(80, 350).X() - c.X();
  // The layer keeps rings clockwise: the first vertex is at (x0 + r, y0) either way.
  bool onAxis = false;
  for (int i = 0; i < ring.Count(); ++i)
    onAxis = onAxis || (std::abs(ring.Item(i).X() - (c.X() + r)) < 1e-9 && std::abs(ring.Item(i).Y() - c.Y()) < 1e-9);
  EXPECT_TRUE(onAxis);
  EXPECT_NEAR(Covered(2), 360 * r * r * std::sin(M_PI / 180) / 2, 1e-6);
  // Double clicks do nothing in modes 8 and 9.
  mouse.DoubleClick(10, 10);
  EXPECT_EQ(Store()->LiveCount(), 3);
}

// A at 100-200, B at 250-350 (pixels); the cut runs down x = 150.
TEST_F(CutsTest, SplittingReplacesEachCutPolygonByTwoPiecesThatKeepItsFields) {
  Layer("面", mo::moShapeTypePolygon,
        {PixelSquare(mouse, 100, 100, 200, 200), PixelSquare(mouse, 250, 250, 350, 350)});
  Named({QStringLiteral("甲"), QStringLiteral("乙")});
  Select({0, 1});
  ASSERT_TRUE(edit.SetUserAction(14));
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));  // kept for the cut
  mouse.Click(150, 50);
  mouse.Move(150, 100);
  mouse.DoubleClick(150, 240);
  ASSERT_EQ(Store()->LiveCount(), 3);
  EXPECT_TRUE(Selected().empty());
  // A keeps its record with one half; the other half is a record of its own.
  EXPECT_EQ(Name(0), QStringLiteral("甲"));
  EXPECT_EQ(Name(2), QStringLiteral("甲"));
  EXPECT_NEAR(Covered(0) + Covered(2), 100.0 * 100, 1e-6);
  EXPECT_NEAR(Covered(0), 50.0 * 100, 1e-6);
  EXPECT_EQ(Name(1), QStringLiteral("乙"));
  EXPECT_NEAR(Covered(1), 100.0 * 100, 1e-6);

  // A line that crosses itself, or misses, changes nothing and keeps the selection.
  Select({1});
  ASSERT_TRUE(edit.SetUserAction(14));
  const QByteArray before = Files("面");
  mouse.Click(240, 300);
  mouse.Click(360, 300);
  mouse.Click(300, 240);
  mouse.DoubleClick(300, 360);
  EXPECT_EQ(Files("面"), before);
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
}

// Two adjacent squares 100-200 and 200-300 on the row 100-200; the line
// leaves the first upwards and comes back into the second.
TEST_F(CutsTest, ALineLeavingTheSelectionClosesOffANewPolygonBetween) {
  Layer("面", mo::moShapeTypePolygon,
        {PixelSquare(mouse, 100, 100, 200, 200), PixelSquare(mouse, 200, 100, 300, 200)});
  Select({0, 1});
  ASSERT_TRUE(edit.SetUserAction(21));
  mouse.Click(150, 150);
  mouse.Click(150, 50);
  mouse.Click(250, 50);
  mouse.DoubleClick(250, 150);
  ASSERT_EQ(Store()->LiveCount(), 3);
  EXPECT_NEAR(Covered(2), 100.0 * 50, 1e-6);
  EXPECT_NEAR(Covered(0), 100.0 * 100, 1e-6);  // the squares stay
  EXPECT_NEAR(Covered(1), 100.0 * 100, 1e-6);
  const mo::Shape common = Store()->ShapeOf(2).Intersect(Store()->ShapeOf(0));
  EXPECT_TRUE(!common.AsPolygon() || std::abs(common.Area()) < 1e-9);
}

TEST_F(CutsTest, LinesAreCutByASketchAndExtendedToTheSelection) {
  // A horizontal line, and a vertical one to extend it to.
  Layer("线", mo::moShapeTypeLine,
        {mo::Shape(mo::Line(PixelRing(mouse, {{100, 200}, {200, 200}, {250, 200}}))),
         mo::Shape(mo::Line(PixelRing(mouse, {{300, 100}, {300, 300}})))});
  Named({QStringLiteral("路"), QStringLiteral("墙")});
  Select({0});
  ASSERT_TRUE(edit.SetUserAction(11));
  mouse.Click(150, 150);
  mouse.DoubleClick(150, 250);
  ASSERT_EQ(Store()->LiveCount(), 3);
  EXPECT_EQ(Name(2), QStringLiteral("路"));
  EXPECT_NEAR(Store()->ShapeOf(0).Length() + Store()->ShapeOf(2).Length(), 150, 1e-6);

  // The piece 150-250 is extended at its nearer end (the east) to the wall.
  const int east = Store()->ShapeOf(0).Extent().Right() > 200 ? 0 : 2;
  Select({1});
  ASSERT_TRUE(edit.SetUserAction(13));
  mouse.Click(240, 200);
  const mo::Shape extended = Store()->ShapeOf(east);
  const mo::Points& v = extended.AsLine()->Parts().Item(0);
  EXPECT_NEAR(v.Item(v.Count() - 1).X(), mouse.At(300, 200).X(), 1e-9);
  EXPECT_EQ(Name(east), QStringLiteral("路"));
  EXPECT_EQ(Selected(), (std::vector<int>{1}));  // kept for the next line
}

// Squares A 0-10, B 5-15 and C 20-30 (A and B overlap by 50).
TEST_F(CutsTest, OverlaysWriteTheirResultIntoTheFirstSelectedRecord) {
  const struct {
    const char* name;
    std::vector<int> selected;
    std::function<bool(MoEdit&)> run;
    int left;      // records left
    double area;   // of record 0 afterwards
  } cases[] = {
      {"union of A and B", {0, 1}, [](MoEdit& e) { return e.UnionPolygon(); }, 2, 150},
      {"intersection of A and B", {0, 1}, [](MoEdit& e) { return e.IntersectPolygon(); }, 2, 50},
      {"intersection of A and C: nothing", {0, 2}, [](MoEdit& e) { return e.IntersectPolygon(); }, 3, 100},
      {"A minus B minus C", {0, 1, 2}, [](MoEdit& e) { return e.DifferencePolygon(); }, 1, 50},
      {"B covering A less itself: nothing", {1, 1}, [](MoEdit& e) { return e.DifferencePolygon(); }, 3, 100},
      {"A xor B", {0, 1}, [](MoEdit& e) { return e.CombinePolygon(); }, 2, 100},
      {"A xor C: their union", {0, 2}, [](MoEdit& e) { return e.CombinePolygon(); }, 2, 200},
      {"union of one", {0}, [](MoEdit& e) { return e.UnionPolygon(); }, 3, 100},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layer(QStringLiteral("面%1").arg(n++), mo::moShapeTypePolygon,
          {Poly({Rect(0, 0, 10, 10)}), Poly({Rect(5, 0, 10, 10)}), Poly({Rect(20, 0, 10, 10)})});
    Named({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    edit.EditFeatures().RemoveAll();
    for (int id : c.selected) edit.EditFeatures().Add(id, Store()->ShapeOf(id));
    ASSERT_TRUE(c.run(edit));
    EXPECT_EQ(Store()->LiveCount(), c.left);
    EXPECT_NEAR(Covered(0), c.area, 1e-9);
    EXPECT_EQ(Name(0), QStringLiteral("A"));
    EXPECT_EQ(edit.EditFeatures().Count() == 0, c.left < 3);
  }
  // On a line layer nothing happens.
  Layer("线", mo::moShapeTypeLine, {Path({Ring({{0, 0}, {1, 1}})}), Path({Ring({{1, 1}, {2, 0}})})});
  Select({0, 1});
  EXPECT_TRUE(edit.UnionPolygon());
  EXPECT_EQ(Store()->LiveCount(), 2);
}

TEST_F(CutsTest, PartsArePulledApartAndLinesReversedAndJoined) {
  Layer("面", mo::moShapeTypePolygon,
        {Poly({Rect(0, 0, 10, 10), Rect(20, 0, 10, 10)}), Poly({Rect(40, 0, 10, 10)})});
  Named({QStringLiteral("二"), QStringLiteral("一")});
  Select({0, 1});
  ASSERT_TRUE(edit.PullPolygon());
  ASSERT_EQ(Store()->LiveCount(), 3);
  EXPECT_EQ(Name(2), QStringLiteral("二"));
  EXPECT_NEAR(Covered(0), 100, 1e-9);
  EXPECT_NEAR(Covered(2), 100, 1e-9);
  EXPECT_TRUE(Selected().empty());

  // A: 0→10, B: 10→20 meeting A's end; joined in each order of their ends.
  const mo::Points a = Ring({{0, 0}, {10, 0}}), b = Ring({{10, 0}, {20, 5}});
  auto reversed = [](mo::Points p) { p.Reverse(); return p; };
  const struct {
    const char* name;
    mo::Points first, second;
    std::vector<std::pair<double, double>> joined;
  } cases[] = {
      {"end to start", a, b, {{0, 0}, {10, 0}, {20, 5}}},
      {"start to start", reversed(a), b, {{0, 0}, {10, 0}, {20, 5}}},
      {"end to end", a, reversed(b), {{0, 0}, {10, 0}, {20, 5}}},
      {"start to end", reversed(a), reversed(b), {{20, 5}, {10, 0}, {0, 0}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layer(QStringLiteral("线%1").arg(n++), mo::moShapeTypeLine, {mo::Shape(mo::Line(c.first)), mo::Shape(mo::Line(c.second))});
    Named({QStringLiteral("前"), QStringLiteral("后")});
    Select({0, 1});
    ASSERT_TRUE(edit.JoinLine());
    ASSERT_EQ(Store()->LiveCount(), 1);
    EXPECT_EQ(Name(0), QStringLiteral("前"));
    const mo::Shape joined = Store()->ShapeOf(0);
    const mo::Points& v = joined.AsLine()->Parts().Item(0);
    ASSERT_EQ(v.Count(), static_cast<int>(c.joined.size()));
    for (int i = 0; i < v.Count(); ++i) {
      EXPECT_NEAR(v.Item(i).X(), c.joined[i].first, 1e-12);
      EXPECT_NEAR(v.Item(i).Y(), c.joined[i].second, 1e-12);
    }
    Select({0});
    ASSERT_TRUE(edit.ReverseLine());
    EXPECT_NEAR(Store()->ShapeOf(0).AsLine()->Parts().Item(0).Item(0).X(), c.joined.back().first, 1e-12);
  }
}

// --- on the project layers ---

const QString kH = QStringLiteral("H1");
const QString kVillage = QStringLiteral("1501020101");

void Exec(const QString& sql, const QVariantList& params = {}) {
  ASSERT_TRUE(myDbProject().Query(sql, params, false)) << sql.toStdString();
}

// A registered patch of household H1 at x0 (10 × 10), on certificate `cert`
// of state `state`, with a co-owner.
int RegisteredPatch(Project& p, const QString& id, double x0, const QString& cert,
                    const QString& state, const QString& household = kH) {
  const int fid = Project::AddPatch(*p.Polygon, id, Poly({Rect(x0, 0, 10, 10)}));
  Exec(QStringLiteral("update 图斑 set 嘎查村编号 = ?, 林地权属 = '集体', 林木权属 = '个体', 小班号 = 7, "
                      "优势树种 = '杨树' where 编号 = ?"),
       {kVillage, id});
  Exec(QStringLiteral("update 调查 set 四至 = '东:路' where 图斑编号 = ?"), {id});
  Exec(QStringLiteral("insert into 林户图斑 (林户编号, 图斑编号, 图斑号, 林权证编号) values (?, ?, 1, ?)"),
       {household, id, cert});
  if (Project::Scalar(QStringLiteral("select count(*) from 林权证 where 编号 = ?"), {cert}).toInt() == 0)
    Exec(QStringLiteral("insert into 林权证 (编号, 状态) values (?, ?)"), {cert, state});
  Exec(QStringLiteral("insert into 共有权利人 (编号, 图斑编号, 户主姓名, 身份证号) values (?, ?, '李四', '1')"),
       {id + QStringLiteral("-co"), id});
  return fid;
}

class ProjectCuts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.Ready());
    Exec(QStringLiteral("insert into 地区管理 (编号, 名称) values ('15010201', '红山镇')"));
    Exec(QStringLiteral("insert into 地区管理 (编号, 名称) values (?, '一村')"), {kVillage});
    for (const QString& h : {kH, QStringLiteral("H2")})
      Exec(QStringLiteral("insert into 林户 (编号, 嘎查村编号, 单位或个人) values (?, ?, '王五')"), {h, kVillage});
  }
  int Count(const QString& sql, const QVariantList& params = {}) {
    return Project::Scalar(sql, params).toInt();
  }
  std::shared_ptr<mo::FeatureStore> Store() { return Project::Store(*p.Polygon); }
  void SelectAll(std::initializer_list<int> fids) {
    p.engine.EditFeatures().RemoveAll();
    for (int fid : fids) p.engine.EditFeatures().Add(fid, Store()->ShapeOf(fid));
  }
  Project p;
};

TEST_F(ProjectCuts, ASplitPatchBecomesTwoPatchesEachWithItsRowsAndArea) {
  const int a = RegisteredPatch(p, QStringLiteral("A"), 0, QStringLiteral("C1"), QStringLiteral("申请"));
  ASSERT_TRUE(p.Enter(*p.Polygon, 0));
  SelectAll({a});
  ASSERT_TRUE(p.engine.SetUserAction(14));
  // The cut as the mouse would give it: x = 3 across the patch.
  ASSERT_TRUE(p.engine.MapMouseDown(mo::Point(3, -5), 0));
  ASSERT_TRUE(p.engine.MapMouseDown(mo::Point(3, 15), 0));
  ASSERT_TRUE(p.engine.MapMouseDblClick());
  ASSERT_EQ(Store()->LiveCount(), 2);
  const int other = Store()->LiveIds().back();
  const QString b = Project::Id(*p.Polygon, other);
  ASSERT_FALSE(b.isEmpty());
  EXPECT_NE(b, QStringLiteral("A"));
  // Areas in the layer and the register, in 亩 of the map units.
  EXPECT_NEAR(Project::Value(*p.Polygon, a, QStringLiteral("面积")).toDouble(), 30 * 3.0 / 2000, 1e-12);
  EXPECT_NEAR(Project::RegisterArea(QStringLiteral("A")).toDouble(), 30 * 3.0 / 2000, 1e-12);
  EXPECT_NEAR(Project::RegisterArea(b).toDouble(), 70 * 3.0 / 2000, 1e-12);
  EXPECT_NEAR(Project::Value(*p.Polygon, other, QStringLiteral("面积")).toDouble(), 70 * 3.0 / 2000, 1e-12);
  // The new patch has the source's values, its own survey row and co-owner,
  // no 小班号 yet, and the household, which put it on a certificate.
  EXPECT_EQ(Project::Scalar(QStringLiteral("select 优势树种 from 图斑 where 编号 = ?"), {b}).toString(),
            QStringLiteral("杨树"));
  EXPECT_TRUE(Project::Scalar(QStringLiteral("select 小班号 from 图斑 where 编号 = ?"), {b}).isNull());
  EXPECT_EQ(Project::Scalar(QStringLiteral("select 四至 from 调查 where 图斑编号 = ?"), {b}).toString(),
            QStringLiteral("东:路"));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 共有权利人 where 图斑编号 = ?"), {b}), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 共有权利人")), 2);
  EXPECT_EQ(Project::Scalar(QStringLiteral("select 林户编号 from 林户图斑 where 图斑编号 = ?"), {b}).toString(), kH);
  EXPECT_FALSE(Project::Scalar(QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号 = ?"), {b})
                   .toString().isEmpty());
  EXPECT_FALSE(Project::Scalar(QStringLiteral("select 合同编号 from 林户图斑 where 图斑编号 = ?"), {b})
                   .toString().isEmpty());

  // Merged again: A keeps its id, B's rows go or move, nothing is left over.
  SelectAll({a, other});
  ASSERT_TRUE(p.engine.UnionPolygon());
  ASSERT_EQ(Store()->LiveCount(), 1);
  EXPECT_EQ(Project::Id(*p.Polygon, Store()->LiveIds().front()), QStringLiteral("A"));
  EXPECT_NEAR(Project::RegisterArea(QStringLiteral("A")).toDouble(), 100 * 3.0 / 2000, 1e-12);
  for (const char* table : {"图斑", "调查"})
    EXPECT_EQ(p.Rows(QString::fromUtf8(table)), 1) << table;
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑 where 图斑编号 = ?"), {b}), 0);
  // The co-owner of B was the same person as A's: one row left.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 共有权利人")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林权证 where 编号 not in (select 林权证编号 from "
                                 "林户图斑 where 林权证编号 is not null)")),
            0);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 合同 where 编号 not in (select 合同编号 from 林户图斑 "
                                 "where 合同编号 is not null)")),
            0);
}

TEST_F(ProjectCuts, MergesThatWouldLoseRegisterRowsAreRefusedAndAFailureKeepsNothing) {
  const struct {
    const char* name;
    QString secondHousehold, secondState;
    const char* trigger;
    QString message;
  } cases[] = {
      {"another household", QStringLiteral("H2"), QStringLiteral("申请"), nullptr,
       QStringLiteral("图斑[B]与图斑[A]不属于同一林户,不能合并！")},
      // An issued certificate is named by its number, else by what it has.
      {"an issued certificate", kH, QStringLiteral("正常"),
       "update 林权证 set 林权证字号 = '2025_3993' where 编号 = 'C2'",
       QStringLiteral("图斑[B]已在林权证[2025_3993]上,不能合并！")},
      {"an issued certificate of no number", kH, QStringLiteral("正常"), nullptr,
       QStringLiteral("图斑[B]已在林权证[编号C2]上,不能合并！")},
      {"an issued certificate of a printed number only", kH, QStringLiteral("正常"),
       "update 林权证 set 印刷编号 = 'N7' where 编号 = 'C2'",
       QStringLiteral("图斑[B]已在林权证[印刷编号N7]上,不能合并！")},
      {"a statement refused", kH, QStringLiteral("申请"),
       "create trigger 拒绝 before delete on 调查 begin select raise(abort, '拒绝'); end", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project q;
    ASSERT_TRUE(q.Ready());
    Exec(QStringLiteral("insert into 林户 (编号, 嘎查村编号) values ('H1', ?), ('H2', ?)"), {kVillage, kVillage});
    const int a = RegisteredPatch(q, QStringLiteral("A"), 0, QStringLiteral("C1"), QStringLiteral("申请"));
    const int b = RegisteredPatch(q, QStringLiteral("B"), 5, QStringLiteral("C2"), c.secondState,
                                  c.secondHousehold);
    if (c.trigger) Exec(QString::fromUtf8(c.trigger));
    ASSERT_TRUE(q.Enter(*q.Polygon, 0));
    q.engine.EditFeatures().Add(a, Project::Store(*q.Polygon)->ShapeOf(a));
    q.engine.EditFeatures().Add(b, Project::Store(*q.Polygon)->ShapeOf(b));
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, c.message);
    EXPECT_FALSE(q.engine.UnionPolygon());
    EXPECT_EQ(answers.Prompts().size(), 1u);
    EXPECT_EQ(Project::Store(*q.Polygon)->LiveCount(), 2);
    EXPECT_DOUBLE_EQ(Project::Area(*q.Polygon, a), 100);
    EXPECT_EQ(q.Rows(QStringLiteral("图斑")), 2);
    EXPECT_EQ(q.Rows(QStringLiteral("共有权利人")), 2);
    EXPECT_EQ(q.engine.EditFeatures().Count(), 2);  // the selection stays
  }
}

TEST_F(ProjectCuts, ANewPolygonSketchedOnThePatchLayerIsAPatchAndTheHeadIsRefused) {
  ASSERT_TRUE(p.Enter(*p.Polygon, 8));
  ASSERT_TRUE(p.engine.MapMouseDown(mo::Point(0, 0), 0));
  ASSERT_TRUE(p.engine.MapMouseDown(mo::Point(20, 10), 0));
  ASSERT_EQ(Store()->LiveCount(), 1);
  const QString id = Project::Id(*p.Polygon, 0);
  ASSERT_FALSE(id.isEmpty());
  EXPECT_NEAR(Project::RegisterArea(id).toDouble(), 200 * 3.0 / 2000, 1e-12);
  EXPECT_EQ(p.Rows(QStringLiteral("调查")), 1);

  myUserRole() = Roles::Head();
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, Roles::RefusalText());
  ASSERT_FALSE(p.engine.MapMouseDown(mo::Point(30, 0), 0) && p.engine.MapMouseDown(mo::Point(40, 10), 0));
  EXPECT_EQ(Store()->LiveCount(), 1);
  myUserRole() = Roles::Clerk();
}

}  // namespace
