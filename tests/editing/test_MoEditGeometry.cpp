// The editing engine's cutting geometry on a table of small shapes, the
// results checked with GEOS itself (validity and area) and by their vertices.

#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <optional>

#include "editing/MoEdit.h"
#include "platform/mo/Geos.h"
#include "tests/support/EditProject.h"

namespace {

using edit_project::Path;
using edit_project::Poly;
using edit_project::Rect;
using edit_project::Ring;

// The points make a single part. The case that needs a line of two parts goes through Path
// instead.
mo::Line L(std::initializer_list<std::pair<double, double>> pts) { return mo::Line(Ring(pts)); }
// The pointer is dereferenced unchecked, so the shape must hold a polygon, and it must outlive the
// reference.
const mo::Polygon& P(const mo::Shape& s) { return *s.AsPolygon(); }

// GEOS's own reading of one ring: valid, and the area it covers.
struct GeosRing {
  bool valid = false;
  double area = 0;
};
// Takes an open ring of at least one vertex and closes it for GEOS, which wants the first point
// repeated at the end. The index wraps by the count: four vertices give five coordinates, the last
// being vertex 0 again.
GeosRing Check(const mo::Points& ring) {
  GEOSContextHandle_t h = mo::geos::Handle();
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, ring.Count() + 1, 2);
  for (int i = 0; i <= ring.Count(); ++i) {
    const mo::Point& p = ring.Item(i % ring.Count());
    GEOSCoordSeq_setXY_r(h, seq, i, p.X(), p.Y());
  }
  // The linear ring takes over the sequence and the polygon takes over the ring, so the one
  // destroy below frees all three.
  GEOSGeometry* g = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
  GeosRing r;
  // GEOS answers 2 when the check itself fails, so comparing with 1 counts a failure as not valid.
  r.valid = GEOSisValid_r(h, g) == 1;
  GEOSArea_r(h, g, &r.area);
  GEOSGeom_destroy_r(h, g);
  return r;
}

// The area a polygon covers, read by GEOS as one geometry (holes inside).
double Covered(const mo::Polygon& p) { return std::abs(OrientedPolygon(p).Area()); }

// Neighbouring segments share a vertex and are not held against each other, so folding back stays
// simple. The closed loop fails because its first and last segments, which are not neighbours in
// the list, meet at (0,0). In the crossing case the segment from (10,10) to (5,-5) meets y=0 at
// about x=6.67, inside the first segment.
TEST(MoEditGeometry, SimpleLinesAreThoseWhoseSeparateSegmentsNeverCross) {
  const struct {
    const char* name;
    mo::Line line;
    bool simple;
  } cases[] = {
      {"two points", L({{0, 0}, {10, 0}}), true},
      {"three points folding back over the first segment", L({{0, 0}, {10, 0}, {5, 0}}), true},
      {"a square walk, open", L({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true},
      {"the last segment crosses the first", L({{0, 0}, {10, 0}, {10, 10}, {5, -5}}), false},
      {"a zigzag", L({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}}), true},
      {"a loop closed on its start", L({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MoEdit::IsSimpleLine(c.line), c.simple);
  }
}

TEST(MoEditGeometry, ALineIsCutAtItsOneCrossingInsideASegmentOrAtAnInnerVertex) {
  const mo::Line line = L({{0, 0}, {10, 0}, {20, 0}});
  const struct {
    const char* name;
    mo::Line cut;
    bool cuts;
    int firstCount, secondCount;
    double x;  // the crossing
  } cases[] = {
      {"inside the first segment", L({{4, -5}, {4, 5}}), true, 2, 3, 4},
      {"at the inner vertex: no vertex added", L({{10, -5}, {10, 5}}), true, 2, 2, 10},
      {"at the first vertex", L({{0, -5}, {0, 5}}), false, 0, 0, 0},
      {"at the last vertex", L({{20, -5}, {20, 5}}), false, 0, 0, 0},
      {"two crossings", L({{4, -5}, {4, 5}, {15, 5}, {15, -5}}), false, 0, 0, 0},
      {"no crossing", L({{4, 1}, {4, 5}}), false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mo::Line a, b;
    // A refused cut carries no expectation about a and b, so the loop goes on without reading
    // them.
    ASSERT_EQ(MoEdit::SplitLineAtCrossing(line, c.cut, a, b), c.cuts);
    if (!c.cuts) continue;
    const mo::Points& pa = a.Parts().Item(0);
    const mo::Points& pb = b.Parts().Item(0);
    EXPECT_EQ(pa.Count(), c.firstCount);
    EXPECT_EQ(pb.Count(), c.secondCount);
    // The crossing ends the first piece and starts the second. A cut at x=4 gives 0-4 and 4-10-20,
    // hence 2 and 3 vertices; at the existing vertex x=10 both pieces reuse it and have 2 each.
    EXPECT_NEAR(pa.Item(pa.Count() - 1).X(), c.x, 1e-9);
    EXPECT_NEAR(pb.Item(0).X(), c.x, 1e-9);
    EXPECT_NEAR(a.Length() + b.Length(), line.Length(), 1e-9);
  }
  // A line of two parts is never cut.
  mo::Line a, b;
  // The cut reaches only from y=-0.5 to 0.5, so it meets the first part once and the second not at
  // all. The refusal therefore comes from the number of parts, not from a second crossing.
  const mo::Shape twoParts = Path({Ring({{0, 0}, {1, 0}}), Ring({{0, 1}, {1, 1}})});
  EXPECT_FALSE(MoEdit::SplitLineAtCrossing(*twoParts.AsLine(), L({{0.5, -0.5}, {0.5, 0.5}}), a, b));
}

// A square 0-10 (100), a concave U, a square with a square hole 4-6 and a
// polygon of two islands.
TEST(MoEditGeometry, PolygonsAreCutAlongALineFromEdgeToEdge) {
  const mo::Shape square = Poly({Rect(0, 0, 10, 10)});
  const mo::Shape u = Poly({Ring({{0, 0}, {0, 10}, {3, 10}, {3, 3}, {7, 3}, {7, 10}, {10, 10}, {10, 0}})});
  // Rect takes a corner, then width and height, so this hole spans 4 to 6 and the polygon covers
  // 100 - 4 = 96. A cut at x=5 leaves 50 - 2 = 48 on each side.
  const mo::Shape holed = Poly({Rect(0, 0, 10, 10), Rect(4, 4, 2, 2, true)});
  // The island that is not cut goes whole to the first piece: 100 + 50 = 150 against 50, whichever
  // island the line crosses.
  const mo::Shape islands = Poly({Rect(0, 0, 10, 10), Rect(20, 0, 10, 10)});
  const struct {
    const char* name;
    mo::Shape polygon;
    mo::Line cut;
    bool cuts;
    double first, second;  // the areas the pieces cover
  } cases[] = {
      {"straight across", square, L({{4, -5}, {4, 15}}), true, 40, 60},
      {"bent across", square, L({{-1, 5}, {5, 8}, {11, 5}}), true, 0, 0},
      {"starts inside", square, L({{5, 5}, {5, 15}}), false, 0, 0},
      {"enters and leaves the U twice", u, L({{-1, 8}, {11, 8}}), false, 0, 0},
      {"through the hole", holed, L({{5, -1}, {5, 11}}), true, 48, 48},
      {"the first island cut, the second kept", islands, L({{5, -1}, {5, 11}}), true, 150, 50},
      {"the second island cut, the first kept", islands, L({{25, -1}, {25, 11}}), true, 150, 50},
      {"three rings", Poly({Rect(0, 0, 10, 10), Rect(20, 0, 10, 10), Rect(40, 0, 10, 10)}),
       L({{5, -1}, {5, 11}}), false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mo::Polygon a, b;
    ASSERT_EQ(MoEdit::SplitPolygon(P(c.polygon), c.cut, a, b), c.cuts);
    if (!c.cuts) continue;
    const double whole = Covered(P(c.polygon));
    EXPECT_NEAR(Covered(a) + Covered(b), whole, 1e-9);
    // Zero areas in a case that cuts mean that no split is stated, as for the bent line; there
    // only the sum is checked.
    if (c.first > 0) {
      EXPECT_NEAR(Covered(a), c.first, 1e-9);
      EXPECT_NEAR(Covered(b), c.second, 1e-9);
    }
    // Each ring is checked on its own, so this shows that no ring crosses itself but says nothing
    // about how rings lie to each other.
    for (const mo::Polygon* piece : {&a, &b})
      for (int i = 0; i < piece->Parts().Count(); ++i) EXPECT_TRUE(Check(piece->Parts().Item(i)).valid);
    // The two pieces share the cut and no area.
    const mo::Shape common = a.Intersect(b);
    // Pieces that share only an edge may have no polygon in common at all, or one of negligible
    // area; both pass.
    EXPECT_TRUE(!common.AsPolygon() || std::abs(common.Area()) < 1e-9);
  }
  // A straight cut of the square gives two rectangles of four corners each.
  mo::Polygon a, b;
  // Each rectangle has two corners of the square and the two crossings (4,0) and (4,10). A count
  // of four shows that the cut's ends outside the square are dropped and the first vertex is not
  // repeated.
  ASSERT_TRUE(MoEdit::SplitRing(P(square), L({{4, -5}, {4, 15}}), a, b));
  EXPECT_EQ(a.Parts().Item(0).Count(), 4);
  EXPECT_EQ(b.Parts().Item(0).Count(), 4);
}

// Two crossings are not enough: the line must start and end inside, so the one that dips in from
// outside closes nothing. A crossing on a corner is refused too, although that line crosses the
// edge x=10 again at (10,5). In the wide rectangle the new area runs from x=5 to 15 and y=10 to
// 15, which is 50.
TEST(MoEditGeometry, ALineLeavingAndReenteringClosesOffTheAreaOutside) {
  const mo::Shape square = Poly({Rect(0, 0, 10, 10)});
  const struct {
    const char* name;
    mo::Shape polygon;
    mo::Line line;
    bool closes;
    double area;
  } cases[] = {
      // Out through the top at x=2, up to y=14, back in at x=8: a 6 × 4 box.
      {"out through the top and back", square, L({{2, 5}, {2, 14}, {8, 14}, {8, 5}}), true, 24},
      {"two adjacent squares, from one into the other",
       Poly({Ring({{0, 0}, {0, 10}, {20, 10}, {20, 0}})}), L({{5, 5}, {5, 15}, {15, 15}, {15, 5}}), true, 50},
      {"dips inside and leaves again", square, L({{2, 14}, {2, 5}, {8, 5}, {8, 14}}), false, 0},
      {"a crossing on a corner", square, L({{5, 5}, {10, 10}, {12, 12}, {12, 5}, {9, 5}}), false, 0},
      {"one crossing only", square, L({{5, 5}, {5, 15}}), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mo::Polygon out;
    ASSERT_EQ(MoEdit::AutoCompletePolygon(P(c.polygon), c.line, out), c.closes);
    if (!c.closes) continue;
    const GeosRing g = Check(out.Parts().Item(0));
    EXPECT_TRUE(g.valid);
    EXPECT_NEAR(g.area, c.area, 1e-9);
    // Outside the polygon, sharing its edge.
    EXPECT_LT(std::abs(out.Intersect(P(c.polygon)).Area()), 1e-9);
    // With no common area shown above, this proves that the new polygon touches the old one rather
    // than lying apart from it.
    EXPECT_TRUE(out.Intersects(P(c.polygon)));
  }
}

// The order of the two points sets the direction: the extension runs on past the second. Crossings
// are listed by segment, not by distance. The polyline's first segment gives x=20, and its second,
// from (20,5) to (14,-5), is halfway down at y=0 and gives 17.
TEST(MoEditGeometry, AnExtensionCrossesSegmentsBeyondItsEndOnly) {
  // The line through (0,0) and (10,0), beyond (10,0).
  const mo::Point a(0, 0), b(10, 0);
  const struct {
    const char* name;
    mo::Shape shape;
    std::vector<double> xs;
  } cases[] = {
      {"a vertical segment ahead", Path({Ring({{15, -5}, {15, 5}})}), {15}},
      {"behind the start", Path({Ring({{-5, -5}, {-5, 5}})}), {}},
      {"a segment that ends short of the line", Path({Ring({{15, 1}, {15, 5}})}), {}},
      {"parallel", Path({Ring({{12, 1}, {20, 1}})}), {}},
      {"a polyline crossing twice, in segment order", Path({Ring({{20, -5}, {20, 5}, {14, -5}})}), {20, 17}},
      {"a polygon's ring", Poly({Rect(12, -2, 4, 4)}), {12, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mo::Points list;
    // The call succeeds even when nothing is crossed; the list is then empty.
    ASSERT_TRUE(MoEdit::ExtensionCrossings(a, b, c.shape, list));
    // This has to stop the test on a mismatch, since the loop below indexes xs by the list's
    // count.
    ASSERT_EQ(list.Count(), static_cast<int>(c.xs.size()));
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_NEAR(list.Item(i).X(), c.xs[i], 1e-9);
      EXPECT_NEAR(list.Item(i).Y(), 0, 1e-9);
    }
  }
  // A vertical line through A and B.
  mo::Points up;
  // Here the extension has no finite slope. The segment from (-5,20) to (5,30) passes x=0 at its
  // middle, y=25.
  ASSERT_TRUE(MoEdit::ExtensionCrossings(mo::Point(0, 0), mo::Point(0, 10),
                                         Path({Ring({{-5, 20}, {5, 30}})}), up));
  ASSERT_EQ(up.Count(), 1);
  EXPECT_NEAR(up.Item(0).Y(), 25, 1e-9);
}

}  // namespace
