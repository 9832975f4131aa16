// The editing engine's own map tools driven with mouse and key events on the
// map widget: select, move and delete (mode 1), vertices (mode 2), points,
// lines and arcs (modes 4, 5, 6); on small layers of their own, and on the
// project layers, where each edit of a patch reaches 图斑 too. Every shape
// goes in as the precise editor's save takes it: rings turned by nesting, an
// unsound shape refused in every mode, pieces pulled apart with their holes.

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "editing/MoEdit.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/WindowDC.h"
#include "platform/vb/Interaction.h"
#include "tests/editing/ModesFixture.h"
#include "tests/support/EditProject.h"
#include "tests/support/MapMouse.h"
#include "tests/support/MoTables.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/ShapeBytes.h"

namespace {

using map_mouse::Mouse;
using map_mouse::PixelRing;
using map_mouse::PixelSquare;
using modes_fixture::ExpectNear;
using modes_fixture::kView;
using modes_fixture::ModesTest;

// The corners of a polygon's first ring (the layer repeats the first at the end).
int Corners(const mo::Shape& s) { return OpenRings(s).AsPolygon()->Parts().Item(0).Count(); }

using edit_project::Poly;
using edit_project::Project;
using edit_project::Rect;
using testing_support::ScriptedResponder;


// --- mode 1 ---

// A, B and C overlap at pixel (170, 170); only A lies under (120, 120).
TEST_F(ModesTest, SelectingPicksEveryFeatureUnderThePressAndShiftToggles) {
  Layer("面", mo::moShapeTypePolygon,
        {PixelSquare(mouse, 100, 100, 200, 200), PixelSquare(mouse, 150, 150, 250, 250),
         PixelSquare(mouse, 160, 160, 190, 190)});
  const struct {
    const char* name;
    std::vector<int> before;
    QPoint press;
    Qt::KeyboardModifiers keys;
    std::vector<int> after;
  } cases[] = {
      {"all three under the press, by id", {}, {170, 170}, Qt::NoModifier, {0, 1, 2}},
      {"a press on a selected one keeps the selection", {1}, {170, 170}, Qt::NoModifier, {1}},
      {"shift on the selected one removes it", {0}, {120, 120}, Qt::ShiftModifier, {}},
      {"shift toggles each one under the press", {0}, {170, 170}, Qt::ShiftModifier, {1, 2}},
      {"ctrl changes nothing", {0}, {220, 220}, Qt::ControlModifier, {0}},
      {"a press away from all empties it", {0, 1}, {300, 300}, Qt::NoModifier, {}},
      {"shift away from all keeps it", {0}, {300, 300}, Qt::ShiftModifier, {0}},
  };
  ASSERT_TRUE(edit.SetUserAction(1));
  const QByteArray files = Files("面");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    edit.EditFeatures().RemoveAll();
    for (int id : c.before) edit.EditFeatures().Add(id, Store()->ShapeOf(id));
    mouse.Click(c.press.x(), c.press.y(), c.keys);
    EXPECT_EQ(Selected(), c.after);
  }
  // Presses and releases in one place wrote nothing.
  EXPECT_EQ(Files("面"), files);
}

// A drag on one of the selected features moves all of them by the drag
// distance, shows the frame while it runs and writes the records.
TEST_F(ModesTest, DraggingMovesEverySelectedFeature) {
  Layer("面", mo::moShapeTypePolygon,
        {PixelSquare(mouse, 100, 100, 200, 200), PixelSquare(mouse, 250, 250, 300, 300),
         PixelSquare(mouse, 320, 320, 340, 340)});
  ASSERT_TRUE(edit.SetUserAction(1));
  mouse.Click(120, 120);
  mouse.Click(260, 260, Qt::ShiftModifier);
  ASSERT_EQ(Selected(), (std::vector<int>{0, 1}));

  mouse.Press(120, 120);
  mouse.Move(125, 130);
  // The frame around both, moved with the mouse.
  ASSERT_FALSE(map.XorFigures().empty());
  EXPECT_EQ(map.XorFigures().back().kind, mo::XorFigure::kRectangle);
  EXPECT_EQ(map.XorFigures().back().points.at(0), QPoint(105, 110));
  mouse.Move(130, 140);
  mouse.Release(130, 140);
  const double dx = mouse.At(130, 140).X() - mouse.At(120, 120).X();
  const double dy = mouse.At(130, 140).Y() - mouse.At(120, 120).Y();
  ExpectNear(Store()->ShapeOf(0).AsPolygon()->Parts().Item(0).Item(0),
             mo::Point(mouse.At(100, 100).X() + dx, mouse.At(100, 100).Y() + dy));
  EXPECT_NEAR(Store()->ShapeOf(1).Extent().Left(), mouse.At(250, 250).X() + dx, 1e-9);
  // The third stays where it was; the selection keeps its ids.
  ExpectNear(Store()->ShapeOf(2).AsPolygon()->Parts().Item(0).Item(0), mouse.At(320, 320));
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(map.XorFigures().empty());  // the redraw took the frame off
}

// On a point layer one selected point drags a square of side 2t, and its
// handles are the same square's corners; Delete removes every selected
// record without asking.
TEST_F(ModesTest, PointsDragTheirSquareAndDeleteRemovesTheSelection) {
  Layer("点", mo::moShapeTypePoint,
        {mo::Shape(mouse.At(100, 100)), mo::Shape(mouse.At(200, 200)), mo::Shape(mouse.At(300, 300))});
  ASSERT_TRUE(edit.SetUserAction(1));
  const double t = edit.PickTolerance();
  mouse.Click(100, 100);
  ASSERT_EQ(Selected(), std::vector<int>{0});
  mo::Points handles;
  ASSERT_TRUE(MoEdit::SelectionHandles(Store()->ShapeOf(0), t, handles));
  ASSERT_EQ(handles.Count(), 4);
  const mo::Point p = mouse.At(100, 100);
  ExpectNear(handles.Item(0), mo::Point(p.X() - t, p.Y() + t));
  ExpectNear(handles.Item(2), mo::Point(p.X() + t, p.Y() - t));
  mouse.Press(100, 100);
  mouse.Move(101, 100);
  ASSERT_FALSE(map.XorFigures().empty());
  const QPolygon frame = map.XorFigures().back().points;
  EXPECT_EQ(frame.at(1).x() - frame.at(0).x(), 4);  // 2t = 4 pixels
  mouse.Release(100, 100);  // back where it began: nothing written
  ExpectNear(*Store()->ShapeOf(0).AsPoint(), p);

  mouse.Click(300, 300, Qt::ShiftModifier);
  ASSERT_EQ(Selected(), (std::vector<int>{0, 2}));
  mouse.Delete();
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Store()->LiveCount(), 1);
  ExpectNear(*Store()->ShapeOf(0).AsPoint(), mouse.At(200, 200));
  mouse.Delete();  // an empty selection deletes nothing
  EXPECT_EQ(Store()->LiveCount(), 1);
}

TEST(MoEditHandles, LinesAndPolygonsAreMarkedOnTheirExtentClockwiseFromTopLeft) {
  mo::Line line(mo::Points{{0, 0}, {10, 20}});
  mo::Points h;
  ASSERT_TRUE(MoEdit::SelectionHandles(mo::Shape(line), 1, h));
  const mo::Point expected[] = {{0, 20}, {5, 20}, {10, 20}, {10, 10}, {10, 0}, {5, 0}, {0, 0}, {0, 10}};
  ASSERT_EQ(h.Count(), 8);
  for (int i = 0; i < 8; ++i) ExpectNear(h.Item(i), expected[i]);
  mo::Points none;
  EXPECT_TRUE(MoEdit::SelectionHandles(mo::Shape(), 1, none));
  EXPECT_EQ(none.Count(), 0);
}

// --- mode 2 ---

// A square ring through pixels (100,100) (200,100) (200,200) (100,200).
TEST_F(ModesTest, VertexEditingPicksInsertsMovesAndKeepsTheMinimumCounts) {
  Layer("面", mo::moShapeTypePolygon,
        {PixelSquare(mouse, 100, 100, 200, 200),
         mo::Shape(mo::Polygon(PixelRing(mouse, {{300, 100}, {350, 100}, {300, 150}})))});
  struct Case {
    const char* name;
    QPoint press;
    int part, vertex;  // picked afterwards
    int count;         // vertices of the engine's copy afterwards
  };
  const Case cases[] = {
      {"a vertex within t", {101, 101}, 0, 0, 4},
      {"an edge: a vertex inserted there", {150, 101}, 0, 1, 5},
      {"the closing edge: inserted at the end", {100, 150}, 0, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select({0});
    ASSERT_TRUE(edit.SetUserAction(2));
    mouse.Click(c.press.x(), c.press.y());
    EXPECT_EQ(edit.SelectedPart(), c.part);
    EXPECT_EQ(edit.SelectedVertex(), c.vertex);
    EXPECT_EQ(edit.EditFeatures().FirstItem().AsPolygon()->Parts().Item(0).Count(), c.count);
    // Press and release in one place: the record keeps its four vertices.
    EXPECT_EQ(Corners(Store()->ShapeOf(0)), 4);
  }

  // A drag moves the picked vertex by the drag distance, not onto the
  // release point, and writes it.
  Select({0});
  ASSERT_TRUE(edit.SetUserAction(2));
  mouse.Drag(101, 101, 111, 106);
  ExpectNear(Store()->ShapeOf(0).AsPolygon()->Parts().Item(0).Item(0), mouse.At(110, 105));
  EXPECT_EQ(edit.SelectedVertex(), 0);

  // An inserted vertex dragged: five vertices written, the key unchanged,
  // and a later write still reaches the same record.
  mouse.Drag(150, 103, 150, 90);
  EXPECT_EQ(Corners(Store()->ShapeOf(0)), 5);
  EXPECT_EQ(Selected(), std::vector<int>{0});
  mouse.Drag(200, 200, 210, 210);
  EXPECT_EQ(Corners(Store()->ShapeOf(0)), 5);
  EXPECT_EQ(Corners(Store()->ShapeOf(1)), 3);

  // Delete: the picked vertex goes, once confirmed, while more than 3 remain
  // (none is left to ask about at three).
  int asked = 0;
  for (int expected : {4, 3, 3}) {
    const QPoint at = mouse.PixelOf(Store()->ShapeOf(0).AsPolygon()->Parts().Item(0).Item(0));
    mouse.Click(at.x(), at.y());
    ASSERT_EQ(edit.SelectedVertex(), 0);
    ScriptedResponder yes;
    if (asked++ < 2) yes.Msg(vb::vbYes, QStringLiteral("确定要删除选择的拐点吗？"));
    mouse.Delete();
    EXPECT_EQ(Corners(Store()->ShapeOf(0)), expected);
  }
  // The triangle: Delete on any vertex does nothing.
  Select({1});
  ASSERT_TRUE(edit.SetUserAction(2));
  mouse.Click(300, 100);
  ASSERT_EQ(edit.SelectedVertex(), 0);
  mouse.Delete();
  EXPECT_EQ(Corners(Store()->ShapeOf(1)), 3);
}

TEST_F(ModesTest, VertexEditingOnLinesKeepsTwoVerticesAndInsertsOnVerticalSegments) {
  Layer("线", mo::moShapeTypeLine,
        {mo::Shape(mo::Line(PixelRing(mouse, {{100, 100}, {100, 200}}))),
         mo::Shape(mo::Line(PixelRing(mouse, {{300, 100}, {300, 200}})))});
  ASSERT_TRUE(edit.SetUserAction(2));
  mouse.Click(100, 150);  // selects the first line: no vertex picked yet
  ASSERT_EQ(Selected(), std::vector<int>{0});
  mouse.Click(101, 160);  // on the vertical segment: (its X, the press's Y)
  ASSERT_EQ(edit.SelectedVertex(), 1);
  ExpectNear(edit.EditFeatures().FirstItem().AsLine()->Parts().Item(0).Item(1),
             mo::Point(mouse.At(100, 100).X(), mouse.At(101, 160).Y()));
  {
    ScriptedResponder yes;
    yes.Msg(vb::vbYes, QStringLiteral("确定要删除选择的拐点吗？"));
    mouse.Delete();  // three in the copy: back to two, written
  }
  EXPECT_EQ(Store()->ShapeOf(0).AsLine()->Parts().Item(0).Count(), 2);
  mouse.Click(100, 100);
  ASSERT_EQ(edit.SelectedVertex(), 0);
  mouse.Delete();
  EXPECT_EQ(Store()->ShapeOf(0).AsLine()->Parts().Item(0).Count(), 2);
  // A press away from the selected line's vertices and edges reselects.
  mouse.Click(300, 150);
  EXPECT_EQ(Selected(), std::vector<int>{1});
  EXPECT_EQ(edit.SelectedVertex(), -1);
}

TEST(MoEditVertexCount, CountsVerticesOfLikeShapesOnly) {
  const mo::Shape three(mo::Polygon(mo::Points{{0, 0}, {0, 1}, {1, 0}}));
  const mo::Shape four(mo::Polygon(mo::Points{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
  const mo::Shape line(mo::Line(mo::Points{{0, 0}, {1, 1}}));
  EXPECT_EQ(MoEdit::VertexCountDelta(four, three), 1);
  EXPECT_EQ(MoEdit::VertexCountDelta(three, four), -1);
  EXPECT_EQ(MoEdit::VertexCountDelta(line, three), 0);
  EXPECT_EQ(MoEdit::VertexCountDelta(four, mo::Shape()), 0);
}

// --- modes 4, 5, 6 ---

TEST_F(ModesTest, PointsAreAddedOneAClick) {
  Layer("点", mo::moShapeTypePoint, {});
  ASSERT_TRUE(edit.SetUserAction(4));
  mouse.Click(50, 60);
  mouse.Move(70, 80);
  mouse.Click(90, 90);
  ASSERT_EQ(Store()->LiveCount(), 2);
  ExpectNear(*Store()->ShapeOf(0).AsPoint(), mouse.At(50, 60));
  ExpectNear(*Store()->ShapeOf(1).AsPoint(), mouse.At(90, 90));
}

TEST_F(ModesTest, LinesAreSketchedWithARubberBandAndAddedByADoubleClick) {
  Layer("线", mo::moShapeTypeLine, {});
  ASSERT_TRUE(edit.SetUserAction(5));
  mouse.Move(30, 30);
  EXPECT_EQ(Figures(), 0);  // no band before the first click
  // A double click alone is one click: one vertex, nothing added.
  mouse.DoubleClick(10, 10);
  EXPECT_EQ(Store()->LiveCount(), 0);
  EXPECT_EQ(edit.SketchPoints().Count(), 0);

  mouse.Click(10, 10);
  mouse.Move(10, 10);
  EXPECT_EQ(Figures(), 0);  // the band has no length yet
  mouse.Move(40, 20);
  ASSERT_EQ(Figures(), 1);
  EXPECT_EQ(map.XorFigures().back().points, QPolygon({QPoint(10, 10), QPoint(40, 20)}));
  mouse.Move(50, 30);
  ASSERT_EQ(Figures(), 1);  // the old band taken off
  EXPECT_EQ(map.XorFigures().back().points.at(1), QPoint(50, 30));
  mouse.Click(50, 30);
  mouse.DoubleClick(90, 40);
  ASSERT_EQ(Store()->LiveCount(), 1);
  const mo::Points part = Store()->ShapeOf(0).AsLine()->Parts().Item(0);
  ASSERT_EQ(part.Count(), 3);
  ExpectNear(part.Item(0), mouse.At(10, 10));
  ExpectNear(part.Item(1), mouse.At(50, 30));
  ExpectNear(part.Item(2), mouse.At(90, 40));
  EXPECT_EQ(edit.SketchPoints().Count(), 0);
  mouse.Move(100, 100);
  EXPECT_EQ(Figures(), 0);  // no band until the next click
}

// A sketch given up (the mode left before it was added) leaves the layer's
// files exactly as they were.
TEST_F(ModesTest, ACancelledSketchLeavesTheLayerByteIdentical) {
  Layer("线", mo::moShapeTypeLine, {mo::Shape(mo::Line(mo::Points{{1, 1}, {2, 2}}))});
  for (int mode : {5, 6}) {
    SCOPED_TRACE(mode);
    const QByteArray before = Files("线");
    ASSERT_TRUE(edit.SetUserAction(mode));
    mouse.Click(10, 10);
    mouse.Move(60, 20);
    mouse.Click(60, 20);
    mouse.Move(80, 80);
    ASSERT_EQ(edit.SketchPoints().Count(), 2);
    ASSERT_TRUE(edit.SetUserAction(0));
    EXPECT_EQ(edit.SketchPoints().Count(), 0);
    EXPECT_EQ(Files("线"), before);
  }
}

TEST_F(ModesTest, ArcsAreAddedAtTheThirdClickAndPreviewedBetween) {
  Layer("线", mo::moShapeTypeLine, {});
  ASSERT_TRUE(edit.SetUserAction(6));
  mouse.Click(100, 200);
  mouse.Move(200, 100);
  mouse.Click(200, 100);
  const int before = Figures();
  mouse.Move(200, 100);  // the first move after the second click draws nothing
  EXPECT_EQ(Figures(), before);
  mouse.Move(300, 200);
  ASSERT_EQ(Figures(), before + 1);
  mouse.Move(0, 300);  // on the line through the first two clicks: nothing
  EXPECT_EQ(Figures(), before);
  mouse.Click(300, 200);
  ASSERT_EQ(Store()->LiveCount(), 1);
  const mo::Points arc = Store()->ShapeOf(0).AsLine()->Parts().Item(0);
  ExpectNear(arc.Item(0), mouse.At(100, 200));
  ExpectNear(arc.Item(arc.Count() - 1), mouse.At(300, 200));
  // Through the middle click: the upper half of the circle about (200, 200).
  const mo::Point c = mouse.At(200, 200), top = mouse.At(200, 100);
  const double r = std::abs(top.Y() - c.Y());
  double highest = -1e300;
  for (const mo::Point& p : arc.Vertices()) {
    EXPECT_NEAR(std::hypot(p.X() - c.X(), p.Y() - c.Y()), r, r * 1e-9);
    highest = std::max(highest, p.Y());
  }
  EXPECT_NEAR(highest, top.Y(), r * 1e-3);

  // Three clicks on one line add nothing; the next click starts anew.
  mouse.Click(10, 10);
  mouse.Click(20, 20);
  mouse.Click(30, 30);
  EXPECT_EQ(Store()->LiveCount(), 1);
  EXPECT_EQ(edit.SketchPoints().Count(), 0);
}

TEST(MoEditArc, ThreePointsGiveTheArcThroughTheMiddleOne) {
  const struct {
    const char* name;
    mo::Point a, b, c;
    bool made;
    double side;  // sign of Y of the generated vertices
  } cases[] = {
      {"upper half", {10, 0}, {0, 10}, {-10, 0}, true, 1},
      {"lower half", {10, 0}, {0, -10}, {-10, 0}, true, -1},
      {"collinear", {0, 0}, {1, 1}, {2, 2}, false, 0},
      {"third on the first", {10, 0}, {0, 10}, {10, 0}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mo::Line line;
    ASSERT_EQ(MoEdit::ThreePointArc(c.a, c.b, c.c, line), c.made);
    if (!c.made) continue;
    const mo::Points& part = line.Parts().Item(0);
    ExpectNear(part.Item(0), c.a);
    ExpectNear(part.Item(part.Count() - 1), c.c);
    EXPECT_GE(part.Count(), 180);
    EXPECT_LE(part.Count(), 182);
    for (int i = 1; i + 1 < part.Count(); ++i) {
      EXPECT_NEAR(std::hypot(part.Item(i).X(), part.Item(i).Y()), 10, 1e-9);
      EXPECT_GT(part.Item(i).Y() * c.side, -1e-9);
    }
    // One degree apart.
    EXPECT_NEAR(std::hypot(part.Item(2).X() - part.Item(1).X(), part.Item(2).Y() - part.Item(1).Y()),
                2 * 10 * std::sin(std::numbers::pi / 360), 1e-9);
  }
}

TEST(MoEditArc, SegmentAngleRunsCounterClockwiseFromTheXAxis) {
  constexpr double pi = std::numbers::pi;
  const struct {
    double x, y, angle;
  } cases[] = {{1, 0, 0}, {0, 1, pi / 2}, {-1, 0, pi}, {0, -1, 3 * pi / 2}, {1, -1, 7 * pi / 4},
               {-1, 1, 3 * pi / 4}};
  for (const auto& c : cases) {
    double a = -1;
    ASSERT_TRUE(MoEdit::SegmentAngle(mo::Point(0, 0), mo::Point(c.x, c.y), a));
    EXPECT_NEAR(a, c.angle, 1e-12) << c.x << "," << c.y;
  }
  double a = 0;
  EXPECT_FALSE(MoEdit::SegmentAngle(mo::Point(2, 2), mo::Point(2, 2), a));
}

// --- the register ---

// The project's map shown, one map unit a pixel.
class PatchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.Ready());
    p.map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.map));
    p.map.SetExtent(kView);
  }
  Project p;
  Mouse mouse{p.map};
};

// On the project layers a moved and a reshaped patch get their new 面积 in
// the layer and in 图斑; a deleted one takes its rows with it.
TEST_F(PatchesTest, EditsOfPatchesKeepTheRegisterInStep) {
  const QString a = QStringLiteral("A'1"), b = QStringLiteral("B'2");
  const int fa = Project::AddPatch(*p.Polygon, a, PixelSquare(mouse, 100, 100, 200, 200));
  const int fb = Project::AddPatch(*p.Polygon, b, PixelSquare(mouse, 250, 250, 300, 300));
  ASSERT_TRUE(p.engine.IniClass(&p.map, MoEdit::LayerArg(*p.Polygon), nullptr));
  const double before = Project::Area(*p.Polygon, fa);

  // Moved: the same area, written to both.
  ASSERT_TRUE(p.engine.SetUserAction(1));
  mouse.Click(150, 150);
  mouse.Drag(150, 150, 160, 170);
  EXPECT_NEAR(Project::Store(*p.Polygon)->ShapeOf(fa).Extent().Left(), mouse.At(110, 100).X(), 1e-9);
  EXPECT_NEAR(Project::Value(*p.Polygon, fa, QStringLiteral("面积")).toDouble(), before * 3 / 2000, 1e-9);
  EXPECT_NEAR(Project::RegisterArea(a).toDouble(), before * 3 / 2000, 1e-9);

  // Reshaped: a corner dragged outwards, the larger area in both.
  ASSERT_TRUE(p.engine.SetUserAction(2));
  mouse.Click(210, 220);  // the moved square's corner (200,200) + (10,20)
  ASSERT_EQ(p.engine.SelectedVertex() >= 0, true);
  mouse.Drag(210, 220, 240, 250);
  const double after = Project::Area(*p.Polygon, fa);
  EXPECT_GT(after, before);
  EXPECT_NEAR(Project::Value(*p.Polygon, fa, QStringLiteral("面积")).toDouble(), after * 3 / 2000, 1e-9);
  EXPECT_NEAR(Project::RegisterArea(a).toDouble(), after * 3 / 2000, 1e-9);
  EXPECT_DOUBLE_EQ(Project::RegisterArea(b).toDouble(), 9);  // the other patch untouched

  // Deleted: its feature and its rows go, the other patch stays.
  ASSERT_TRUE(p.engine.SetUserAction(1));
  mouse.Click(275, 275);
  ASSERT_EQ(p.engine.EditFeatures().Keys(), std::vector<int>{fb});
  {
    testing_support::ScriptedResponder yes;
    yes.Msg(vb::vbYes, QStringLiteral("确定要删除该小班吗？"));
    mouse.Delete();
  }
  EXPECT_EQ(Project::Fid(*p.Polygon, b), -1);
  EXPECT_EQ(Project::Scalar(QStringLiteral("select count(*) from 图斑 where 编号 = ?"), {b}).toInt(), 0);
  EXPECT_EQ(Project::Scalar(QStringLiteral("select count(*) from 调查 where 图斑编号 = ?"), {b}).toInt(), 0);
  EXPECT_EQ(Project::Fid(*p.Polygon, a), fa);
}

// The Delete key takes patches only after the questions of 删除小班: one
// for the patch, or one naming the count when a press picked several, then
// one naming the issued certificates that lose their last patch, each with 否
// as its default. 否 to either leaves the patches, their rows, contract and
// certificate, and the selection; Yes to both takes them all.
TEST_F(PatchesTest, TheDeleteKeyAsksAsTheMenuDoesAndNoKeepsEverything) {
  const QString a = QStringLiteral("990101021000057"), b = QStringLiteral("990101021000058");
  const QString ask = QStringLiteral("确定要删除该小班吗？");
  const QString askTwo = QStringLiteral("确定要删除选择的2个小班吗？");
  const QString tail = QStringLiteral("删除后林权证随之删除,其林权证字号仍保留在中心库中。确定要删除吗？");
  const QString issuedOne = QStringLiteral("林权证[2025_3993]已发证,该小班是其最后一个小班,") + tail;
  const QString issuedBoth =
      QStringLiteral("林权证[2025_3993、印刷编号N7]已发证,所选小班是其最后的小班,") + tail;
  const struct {
    const char* name;
    QPoint press;  // (175, 175) lies in both squares, (120, 120) in a only
    std::vector<std::pair<int, QString>> answers;
    bool gone;
  } cases[] = {
      {"one, no", {120, 120}, {{vb::vbNo, ask}}, false},
      {"one, yes then no", {120, 120}, {{vb::vbYes, ask}, {vb::vbNo, issuedOne}}, false},
      {"two, no", {175, 175}, {{vb::vbNo, askTwo}}, false},
      {"two, yes then no", {175, 175}, {{vb::vbYes, askTwo}, {vb::vbNo, issuedBoth}}, false},
      {"two, yes", {175, 175}, {{vb::vbYes, askTwo}, {vb::vbYes, issuedBoth}}, true},
  };
  const int fa = Project::AddPatch(*p.Polygon, a, PixelSquare(mouse, 100, 100, 200, 200));
  const int fb = Project::AddPatch(*p.Polygon, b, PixelSquare(mouse, 150, 150, 250, 250));
  // a is the only patch of the issued 2025_3993; b of an issued certificate
  // that has only its printed number.
  for (const char* sql :
       {"insert into 林户 (编号) values ('H1')",
        "insert into 合同 (编号) values ('K1')",
        "insert into 林权证 (编号, 状态, 林权证字号) values ('C1', '正常', '2025_3993')",
        "insert into 林权证 (编号, 状态, 印刷编号) values ('C2', '正常', 'N7')",
        "insert into 林户图斑 (林户编号, 图斑编号, 合同编号, 林权证编号) values "
        "('H1', '990101021000057', 'K1', 'C1')",
        "insert into 林户图斑 (林户编号, 图斑编号, 林权证编号) values ('H1', '990101021000058', 'C2')"})
    ASSERT_TRUE(myDbProject().Query(QString::fromUtf8(sql), false)) << sql;
  ASSERT_TRUE(p.engine.IniClass(&p.map, MoEdit::LayerArg(*p.Polygon), nullptr));
  ASSERT_TRUE(p.engine.SetUserAction(1));
  auto rows = [](const char* sql) { return Project::Scalar(QString::fromUtf8(sql)).toInt(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mouse.Click(10, 10);  // nothing there: the selection empties
    mouse.Click(c.press.x(), c.press.y());
    const std::vector<int> picked = p.engine.EditFeatures().Keys();
    ASSERT_EQ(picked.size(), c.press.x() == 175 ? 2u : 1u);
    {
      testing_support::ScriptedResponder answers;
      for (const auto& [answer, prompt] : c.answers) answers.Msg(answer, prompt);
      mouse.Delete();
      for (const auto& prompt : answers.Prompts())
        EXPECT_EQ(prompt.buttons, vb::vbYesNo | vb::vbChangesStored | vb::vbDefaultButton2) << prompt.prompt.toStdString();
    }
    const int kept = c.gone ? 0 : 1;
    EXPECT_EQ(Project::Fid(*p.Polygon, a), c.gone ? -1 : fa);
    EXPECT_EQ(Project::Fid(*p.Polygon, b), c.gone ? -1 : fb);
    EXPECT_EQ(rows("select count(*) from 图斑"), 2 * kept);
    EXPECT_EQ(rows("select count(*) from 调查"), 2 * kept);
    EXPECT_EQ(rows("select count(*) from 林户图斑"), 2 * kept);
    EXPECT_EQ(rows("select count(*) from 合同"), kept);
    EXPECT_EQ(rows("select count(*) from 林权证"), 2 * kept);
    EXPECT_EQ(p.engine.EditFeatures().Keys(), c.gone ? std::vector<int>{} : picked);
  }
}

// Delete on a picked vertex of a patch asks first, declared as a question
// that changes stored values: Enter's answer (否) leaves the layer's files
// byte for byte and the area in the layer and in 图斑; 是 removes the vertex
// and writes the smaller area to both.
TEST_F(PatchesTest, DeletingAPickedVertexAsksAndEntersAnswerKeepsTheLayerAndTheArea) {
  const QString a = QStringLiteral("A'1");
  const int fa = Project::AddPatch(
      *p.Polygon, a, mo::Shape(mo::Polygon(PixelRing(mouse, {{100, 100}, {200, 100}, {200, 200}, {150, 250}, {100, 200}}))));
  ASSERT_TRUE(p.engine.IniClass(&p.map, MoEdit::LayerArg(*p.Polygon), nullptr));
  ASSERT_TRUE(p.engine.SetUserAction(1));
  mouse.Click(150, 150);
  ASSERT_TRUE(p.engine.SetUserAction(2));
  mouse.Click(150, 250);
  ASSERT_GE(p.engine.SelectedVertex(), 0);
  const QStringList exts{QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".dbf")};
  auto files = [&] {
    QList<QByteArray> out;
    for (const QString& ext : exts) out << shape_bytes::Bytes(p.Layers + QStringLiteral("林区") + ext);
    return out;
  };
  const QList<QByteArray> before = files();
  const QVariant area = Project::Value(*p.Polygon, fa, QStringLiteral("面积"));
  const QVariant registered = Project::RegisterArea(a);
  const double shape = Project::Area(*p.Polygon, fa);
  const QString ask = QStringLiteral("确定要删除选择的拐点吗？");
  {
    ScriptedResponder enter;
    enter.Msg(vb::DefaultAnswer(vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored), ask);
    mouse.Delete();
    ASSERT_EQ(enter.Prompts().size(), 1u);
    EXPECT_TRUE(enter.Prompts()[0].buttons & vb::vbChangesStored);
    EXPECT_EQ(vb::DefaultAnswer(enter.Prompts()[0].buttons), vb::vbNo);
  }
  EXPECT_EQ(files(), before);
  EXPECT_EQ(Project::Value(*p.Polygon, fa, QStringLiteral("面积")), area);
  EXPECT_EQ(Project::RegisterArea(a), registered);
  EXPECT_EQ(Corners(Project::Store(*p.Polygon)->ShapeOf(fa)), 5);
  {
    ScriptedResponder yes;
    yes.Msg(vb::vbYes, ask);
    mouse.Delete();
  }
  EXPECT_EQ(Corners(Project::Store(*p.Polygon)->ShapeOf(fa)), 4);
  const double smaller = Project::Area(*p.Polygon, fa);
  EXPECT_LT(smaller, shape);
  EXPECT_NEAR(Project::Value(*p.Polygon, fa, QStringLiteral("面积")).toDouble(), smaller * 3 / 2000, 1e-9);
  EXPECT_NEAR(Project::RegisterArea(a).toDouble(), smaller * 3 / 2000, 1e-9);
}

// The head may not edit patches: nothing is written.
TEST_F(PatchesTest, TheHeadIsRefused) {
  const int fa = Project::AddPatch(*p.Polygon, QStringLiteral("A1"), PixelSquare(mouse, 100, 100, 200, 200));
  ASSERT_TRUE(p.engine.IniClass(&p.map, MoEdit::LayerArg(*p.Polygon), nullptr));
  myUserRole() = Roles::Head();
  ASSERT_TRUE(p.engine.SetUserAction(1));
  mouse.Click(150, 150);
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbOK, Roles::RefusalText());
  mouse.Drag(150, 150, 160, 170);
  ExpectNear(Project::Store(*p.Polygon)->ShapeOf(fa).AsPolygon()->Parts().Item(0).Item(0),
             mouse.At(100, 100));
  EXPECT_DOUBLE_EQ(Project::RegisterArea(QStringLiteral("A1")).toDouble(), 9);
}

// --- the one way shapes go into a layer: ring order, refusals, pieces ---

bool SameVertices(const mo::Shape& a, const mo::Shape& b) {
  const mo::Polygon* p = a.AsPolygon();
  const mo::Polygon* q = b.AsPolygon();
  if (!p || !q || p->Parts().Count() != q->Parts().Count()) return false;
  for (int i = 0; i < p->Parts().Count(); ++i)
    if (p->Parts().Item(i).Vertices() != q->Parts().Item(i).Vertices()) return false;
  return true;
}

// Shapefile order: a ring's signed area is positive when it runs clockwise.
TEST_F(ModesTest, EveryModeThatDrawsAPolygonStoresItsRingClockwise) {
  const struct {
    const char* name;
    std::vector<mo::Shape> shapes;
    std::vector<int> selected;
    int mode;
    std::function<void(Mouse&)> draw;
    int records;  // afterwards
  } cases[] = {
      {"sketched counter-clockwise", {}, {}, 7,
       [](Mouse& m) {
         m.Click(100, 100);
         m.Click(100, 200);
         m.Click(200, 200);
         m.DoubleClick(200, 100);
       },
       1},
      {"a rectangle from its lower left corner", {}, {}, 8,
       [](Mouse& m) {
         m.Click(250, 300);
         m.Click(350, 250);
       },
       1},
      {"a circle", {}, {}, 9,
       [](Mouse& m) {
         m.Click(50, 350);
         m.Click(80, 350);
       },
       1},
      {"both pieces of a split", {PixelSquare(mouse, 100, 100, 200, 200)}, {0}, 14,
       [](Mouse& m) {
         m.Click(150, 50);
         m.DoubleClick(150, 240);
       },
       2},
      {"an auto-completed polygon",
       {PixelSquare(mouse, 100, 100, 200, 200), PixelSquare(mouse, 200, 100, 300, 200)}, {0, 1}, 21,
       [](Mouse& m) {
         m.Click(150, 150);
         m.Click(150, 50);
         m.Click(250, 50);
         m.DoubleClick(250, 150);
       },
       3},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layer(QStringLiteral("面%1").arg(n++), mo::moShapeTypePolygon, c.shapes);
    edit.EditFeatures().RemoveAll();
    for (int id : c.selected) edit.EditFeatures().Add(id, Store()->ShapeOf(id));
    ASSERT_TRUE(edit.SetUserAction(c.mode));
    c.draw(mouse);
    ASSERT_EQ(Store()->LiveCount(), c.records);
    for (int fid : Store()->LiveIds())
      EXPECT_GT(mo::Polygon::RingArea(Store()->ShapeOf(fid).AsPolygon()->Parts().Item(0)), 0) << fid;
  }
}

// Vertex editing shows the same handles once a vertex was picked: one pixel
// position per vertex of the picked part.
TEST_F(ModesTest, PartToPixelsFillsTheFeedbackOfAPickedPart) {
  Layer("面", mo::moShapeTypePolygon, {PixelSquare(mouse, 100, 100, 200, 200)});
  Select({0});
  ASSERT_TRUE(edit.SetUserAction(2));
  mo::Points part = OpenRings(Store()->ShapeOf(0)).AsPolygon()->Parts().Item(0);
  EXPECT_FALSE(edit.PartToPixels(part));  // no drag armed: no element per vertex
  mouse.Press(101, 101);
  ASSERT_EQ(edit.SelectedVertex(), 0);
  const std::vector<QPoint> expected{{100, 100}, {200, 100}, {200, 200}, {100, 200}};
  EXPECT_EQ(edit.FeedbackPixels(), expected);
  part.Set(2, mouse.At(250, 260));
  EXPECT_TRUE(edit.PartToPixels(part));
  EXPECT_EQ(edit.FeedbackPixels()[2], QPoint(250, 260));
  mouse.Release(101, 101);
}

// Patch A (pixels 100-200) stays as it was, with its register row, whatever
// mode offers a shape that crosses itself or has no area.
TEST_F(PatchesTest, AnUnsoundShapeIsRefusedInEveryModeWithThePreciseEditorsMessage) {
  const struct {
    const char* name;
    int mode;
    std::function<void(Mouse&)> draw;
    const char* message;  // its start
  } cases[] = {
      {"a vertex dragged across the next edge", 2,
       [](Mouse& m) {
         m.Click(150, 150);  // picks A
         m.Drag(100, 100, 250, 150);
       },
       "边界自相交"},
      {"a sketch whose edges cross", 7,
       [](Mouse& m) {
         m.Click(250, 250);
         m.Click(350, 350);
         m.Click(350, 250);
         m.DoubleClick(250, 350);
       },
       "边界自相交"},
      {"a rectangle of two clicks on one place", 8,
       [](Mouse& m) {
         m.Click(300, 300);
         m.Click(300, 300);
       },
       "面积为零"},
  };
  const QString a = QStringLiteral("A1");
  const int fa = Project::AddPatch(*p.Polygon, a, PixelSquare(mouse, 100, 100, 200, 200));
  const mo::Shape stored = Project::Store(*p.Polygon)->ShapeOf(fa);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(p.Enter(*p.Polygon, c.mode));
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    c.draw(mouse);
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_TRUE(answers.Prompts()[0].prompt.startsWith(QString::fromUtf8(c.message)))
        << answers.Prompts()[0].prompt.toStdString();
    EXPECT_TRUE(answers.Prompts()[0].prompt.endsWith(QStringLiteral(",不能保存！")));
    EXPECT_EQ(Project::Store(*p.Polygon)->LiveCount(), 1);
    EXPECT_TRUE(SameVertices(Project::Store(*p.Polygon)->ShapeOf(fa), stored));
    EXPECT_DOUBLE_EQ(Project::RegisterArea(a).toDouble(), 9);
    EXPECT_EQ(p.Rows(QStringLiteral("图斑")), 1);
    EXPECT_EQ(p.Rows(QStringLiteral("调查")), 1);
    // The selection shows the patch as it stays.
    if (c.mode == 2) {
      EXPECT_TRUE(SameVertices(p.engine.EditFeatures().FirstItem(), OpenRings(stored)));
      EXPECT_EQ(p.engine.SelectedVertex(), -1);
    }
  }
}

// A holds a hole and an island, B one ring with a hole: A comes apart into
// its outer ring with the hole and the island; B stays whole.
TEST_F(PatchesTest, PullingPolygonsApartKeepsEachHoleInItsOuterRing) {
  const int fa = Project::AddPatch(
      *p.Polygon, QStringLiteral("A"),
      Poly({Rect(0, 0, 100, 100), Rect(25, 25, 50, 50, true), Rect(200, 0, 100, 100)}));
  const int fb = Project::AddPatch(*p.Polygon, QStringLiteral("B"),
                                   Poly({Rect(400, 0, 100, 100), Rect(425, 25, 50, 50, true)}));
  ASSERT_TRUE(p.Enter(*p.Polygon, 1));
  const std::shared_ptr<mo::FeatureStore> store = Project::Store(*p.Polygon);
  p.engine.EditFeatures().Add(fa, store->ShapeOf(fa));
  p.engine.EditFeatures().Add(fb, store->ShapeOf(fb));
  ASSERT_TRUE(p.engine.PullPolygon());
  ASSERT_EQ(store->LiveCount(), 3);
  const auto covered = [&](int fid) { return std::abs(OrientedPolygon(*store->ShapeOf(fid).AsPolygon()).Area()); };
  EXPECT_EQ(store->ShapeOf(fa).AsPolygon()->Parts().Count(), 2);
  EXPECT_NEAR(covered(fa), 7500, 1e-6);
  EXPECT_EQ(store->ShapeOf(fb).AsPolygon()->Parts().Count(), 2);
  const int island = store->LiveIds().back();
  EXPECT_NEAR(covered(island), 10000, 1e-6);
  // The register holds what the patches cover, no more.
  EXPECT_NEAR(Project::RegisterArea(QStringLiteral("A")).toDouble(), 7500 * 3.0 / 2000, 1e-9);
  EXPECT_NEAR(Project::RegisterArea(Project::Id(*p.Polygon, island)).toDouble(), 10000 * 3.0 / 2000, 1e-9);
  EXPECT_NEAR(Project::Scalar(QStringLiteral("select sum(面积) from 图斑 where 编号 <> 'B'")).toDouble(),
              17500 * 3.0 / 2000, 1e-9);
}

}  // namespace
