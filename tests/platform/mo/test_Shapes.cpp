// Shapes: measures, ring conventions, set operations, containment, rectangle
// arithmetic, and invalid input that must give defined results.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/mo/Shape.h"

using namespace mo;

namespace {

// Open rings, clockwise (outer) unless the name says otherwise.
Points UnitSquareCW() { return {{0, 0}, {0, 1}, {1, 1}, {1, 0}}; }
// With y pointing up, going from the lower left corner up first makes the ring clockwise. The ring
// stays open, with four vertices.
Points SquareCW(double x0, double y0, double s) {
  return {{x0, y0}, {x0, y0 + s}, {x0 + s, y0 + s}, {x0 + s, y0}};
}
// The same four corners as SquareCW from the same start, but heading right first, so only the
// direction differs.
Points SquareCCW(double x0, double y0, double s) {
  return {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}};
}
// Rings go in exactly as given, neither closed nor turned, so tests can build wrongly oriented or
// degenerate polygons with it.
Polygon Poly(std::initializer_list<Points> rings) {
  Polygon p;
  for (const Points& r : rings) p.Parts().Add(r);
  return p;
}
// 10 × 10 with a 4 × 4 hole at (3, 3).
Polygon WithHole() { return Poly({SquareCW(0, 0, 10), SquareCCW(3, 3, 4)}); }
// The gap from (3, 4) to (10, 0) belongs to no part, so the total length is 9.
Line TwoPartLine() {
  Line l;
  l.Parts().Add(Points{{0, 0}, {3, 4}});           // 5
  l.Parts().Add(Points{{10, 0}, {10, 2}, {12, 2}});  // 4
  return l;
}

}  // namespace

// The hole is subtracted from the area (100 - 16 = 84) but its edge adds to the perimeter (40 + 16
// = 56). It is centred in the square, so the centroid stays at (5, 5). For the two squares the
// centroid lies at x = (0.5 + 3.5) / 2 = 2, in the gap between them.
TEST(ShapeMeasures, AreaPerimeterCentroidExtentOfSmallFixtures) {
  struct Case {
    const char* name;
    Polygon poly;
    double area, perimeter, cx, cy, left, top, right, bottom;
  } cases[] = {
      {"unit square", Poly({UnitSquareCW()}), 1, 4, 0.5, 0.5, 0, 1, 1, 0},
      {"square with hole", WithHole(), 84, 56, 5, 5, 0, 10, 10, 0},
      {"two squares", Poly({SquareCW(0, 0, 1), SquareCW(3, 0, 1)}), 2, 8, 2, 0.5, 0, 1, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(c.poly.Area(), c.area);
    EXPECT_DOUBLE_EQ(c.poly.Perimeter(), c.perimeter);
    const Point ctr = c.poly.Centroid();
    EXPECT_NEAR(ctr.X(), c.cx, 1e-9);
    EXPECT_NEAR(ctr.Y(), c.cy, 1e-9);
    // Top is the larger y and Bottom the smaller, as the y axis points up.
    const Rectangle e = c.poly.Extent();
    EXPECT_EQ(e.Left(), c.left);
    EXPECT_EQ(e.Top(), c.top);
    EXPECT_EQ(e.Right(), c.right);
    EXPECT_EQ(e.Bottom(), c.bottom);
  }
}

TEST(ShapeMeasures, LineLengthCentroidAndExtentOverAllParts) {
  const Line l = TwoPartLine();
  EXPECT_DOUBLE_EQ(l.Length(), 9);
  const Point c = l.Centroid();  // length-weighted segment midpoints
  // The segments have lengths 5, 2 and 2 with midpoints (1.5, 2), (10, 1) and (11, 2), which gives
  // x = 49.5 / 9 = 5.5 and y = 16 / 9. A plain mean of the vertices would give a different point.
  EXPECT_NEAR(c.X(), (5 * 1.5 + 2 * 10 + 2 * 11) / 9.0, 1e-12);
  EXPECT_NEAR(c.Y(), (5 * 2 + 2 * 1 + 2 * 2) / 9.0, 1e-12);
  const Rectangle e = l.Extent();
  EXPECT_EQ(e.Left(), 0);
  EXPECT_EQ(e.Right(), 12);
  EXPECT_EQ(e.Top(), 4);
  EXPECT_EQ(e.Bottom(), 0);
  // The literal pins the numeric value itself, so renumbering the constant would be noticed here.
  EXPECT_EQ(l.ShapeType(), 22);
}

TEST(ShapeMeasures, AreaIsSignedClockwisePositiveAndReversalFlipsIt) {
  Polygon p = Poly({SquareCCW(0, 0, 2)});
  EXPECT_DOUBLE_EQ(p.Area(), -4);
  // Item hands out a reference to the stored ring, so the reversal changes p itself and the next
  // Area must see it.
  p.Parts().Item(0).Reverse();
  EXPECT_DOUBLE_EQ(p.Area(), 4);
  EXPECT_DOUBLE_EQ(Polygon::RingArea(SquareCW(0, 0, 3)), 9);
  EXPECT_DOUBLE_EQ(Polygon::RingArea(SquareCCW(0, 0, 3)), -9);
}

TEST(ShapeMeasures, AreaKeepsPrecisionAtGaussKrugerCoordinates) {
  // A 1 m square at 3° zone-prefixed eastings: the products run to 1e14.
  const Polygon p = Poly({SquareCW(39500000.25, 4400000.75, 1)});
  // Near 1.7e14 neighbouring doubles are about 0.03 apart, so summing raw coordinate products
  // could not reach this tolerance. The quarter fractions are exact in binary, so the input itself
  // adds no error.
  EXPECT_NEAR(p.Area(), 1.0, 1e-9);
}

// The closing segment from (0, 0) to (0, 0) has no length and no area, so the measures equal those
// of the open ring, while the stored list keeps all 5 points.
TEST(ShapeRings, ClosingRepeatIsAcceptedButNotCounted) {
  Points closed = UnitSquareCW();
  closed.Add(Point(0, 0));
  const Polygon p = Poly({closed});
  EXPECT_DOUBLE_EQ(p.Area(), 1);
  EXPECT_DOUBLE_EQ(p.Perimeter(), 4);
  EXPECT_EQ(p.Parts().Item(0).Count(), 5);  // kept as given
}

// The subtracted square is given clockwise, yet it must come back counter-clockwise as a hole: the
// operation sets the orientation of its result, whatever the input had.
TEST(ShapeRings, ResultsAreOpenOuterClockwiseHolesCounterClockwise) {
  const Shape r = Poly({SquareCW(0, 0, 10)}).Difference(Poly({SquareCW(3, 3, 4)}));
  ASSERT_NE(r.AsPolygon(), nullptr);
  const Polygon& p = *r.AsPolygon();
  ASSERT_EQ(p.Parts().Count(), 2);
  EXPECT_GT(Polygon::RingArea(p.Parts().Item(0)), 0);
  EXPECT_NEAR(Polygon::RingArea(p.Parts().Item(1)), -16, 1e-9);
  for (int i = 0; i < 2; ++i) {
    const Points& ring = p.Parts().Item(i);
    EXPECT_EQ(ring.Count(), 4);
    // A closed ring would repeat its first vertex at the end and have 5 points instead of 4.
    EXPECT_FALSE(ring.Item(0) == ring.Item(ring.Count() - 1));
  }
  EXPECT_DOUBLE_EQ(p.Area(), 84);
}

// Adding the two ring areas as drawn would give -100 - 16 = -116. Buffer(0) has to rebuild the
// rings by nesting, which gives 100 - 16 = 84.
TEST(ShapeRings, NestingDecidesHolesWhateverTheOrientation) {
  // Both rings drawn counter-clockwise: the inner one is still a hole.
  const Polygon p = Poly({SquareCCW(0, 0, 10), SquareCCW(3, 3, 4)});
  EXPECT_FALSE(p.IsPointIn(Point(5, 5)));
  EXPECT_TRUE(p.IsPointIn(Point(1, 1)));
  const Shape buffered = p.Buffer(0);
  ASSERT_NE(buffered.AsPolygon(), nullptr);
  EXPECT_NEAR(buffered.Area(), 84, 1e-9);
}

// Points on the boundary count as inside, and so do those on the edge of the hole, as (3, 5)
// shows; only the hole's interior is out.
TEST(ShapeContainment, IsPointInInsideBoundaryOutsideAndHole) {
  const Polygon p = WithHole();
  struct Case {
    double x, y;
    bool in;
  } cases[] = {{1, 1, true},   {0, 5, true},  {10, 10, true}, {5, 5, false},
               {3, 5, true},   {11, 5, false}, {-0.001, 5, false}};
  for (const Case& c : cases) EXPECT_EQ(p.IsPointIn(Point(c.x, c.y)), c.in) << c.x << "," << c.y;
}

// Each change follows a query, so a geometry cached by that query would be stale if the change
// went unnoticed. The edits reach the points by different routes, and the polygon itself is never
// told directly.
TEST(ShapeContainment, CachedGeometryFollowsChangesToParts) {
  Polygon p = Poly({UnitSquareCW()});
  EXPECT_TRUE(p.IsPointIn(Point(0.5, 0.5)));
  EXPECT_FALSE(p.IsPointIn(Point(1.5, 0.5)));
  // Vertices 2 and 3 are the right-hand corners of the unit square; moving both to x = 2 makes a 2
  // × 1 rectangle that holds (1.5, 0.5).
  p.Parts().Item(0).Set(2, Point(2, 1));  // widen the top right corner
  p.Parts().Item(0).Set(3, Point(2, 0));
  EXPECT_TRUE(p.IsPointIn(Point(1.5, 0.5)));
  // These calls change a point through two nested references, so no method of the polygon or the
  // ring runs at the moment of the change.
  p.Parts().Item(0).Item(2).SetX(1);  // in place, through Item
  p.Parts().Item(0).Item(3).SetX(1);
  EXPECT_FALSE(p.IsPointIn(Point(1.5, 0.5)));
  Polygon copy = p;  // a copy is independent
  copy.Parts().Remove(0);
  EXPECT_TRUE(p.IsPointIn(Point(0.5, 0.5)));
  EXPECT_FALSE(copy.IsPointIn(Point(0.5, 0.5)));
  // Assigning through the reference replaces the entire ring, so the old location must stop
  // matching and the new one start.
  p.Parts().Item(0) = SquareCW(5, 5, 1);  // a part assigned whole
  EXPECT_FALSE(p.IsPointIn(Point(0.5, 0.5)));
  EXPECT_TRUE(p.IsPointIn(Point(5.5, 5.5)));
}

// Both squares have area 4 and share the unit square from (1, 1) to (2, 2). That gives 4 + 4 - 1 =
// 7 for the union, 4 - 1 = 3 for the difference and 7 - 1 = 6 for the exclusive or.
TEST(ShapeSetOperations, PolygonResultsMatchKnownAreas) {
  const Polygon a = Poly({SquareCW(0, 0, 2)});
  const Polygon b = Poly({SquareCW(1, 1, 2)});
  struct Case {
    const char* name;
    Shape result;
    double area;
  } cases[] = {
      {"union", a.Union(b), 7},
      {"intersect", a.Intersect(b), 1},
      {"difference", a.Difference(b), 3},
      {"xor", a.Xor(b), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This must be fatal, since an area taken from a result of another kind would only confuse the
    // failure.
    ASSERT_EQ(c.result.ShapeType(), moShapeTypePolygon);
    EXPECT_NEAR(c.result.Area(), c.area, 1e-9);
  }
  const Rectangle e = a.Intersect(b).Extent();
  EXPECT_EQ(e.Left(), 1);
  EXPECT_EQ(e.Right(), 2);
  EXPECT_EQ(e.Top(), 2);
  EXPECT_EQ(e.Bottom(), 1);
}

TEST(ShapeSetOperations, EmptyResultsAreNothing) {
  const Polygon a = Poly({SquareCW(0, 0, 1)});
  EXPECT_TRUE(a.Intersect(Poly({SquareCW(5, 5, 1)})).IsNothing());
  // The 3 × 3 square reaches from -1 to 2 and covers the unit square completely.
  EXPECT_TRUE(a.Difference(Poly({SquareCW(-1, -1, 3)})).IsNothing());
  EXPECT_TRUE(a.Xor(Poly({UnitSquareCW()})).IsNothing());  // the same square
  EXPECT_TRUE(a.Intersect(Shape()).IsNothing());
  EXPECT_TRUE(Point(3, 3).Xor(Point(3, 3)).IsNothing());
}

TEST(ShapeSetOperations, ResultKindFollowsTheOverlap) {
  const Polygon sq = Poly({SquareCW(0, 0, 10)});
  const Line across{Points{{-5, 5}, {15, 5}}};
  // The line is 20 long, and 5 of it sticks out on each side of the square, which leaves 10.
  const Shape inside = sq.Intersect(across);  // polygon ∩ line → the line inside
  ASSERT_NE(inside.AsLine(), nullptr);
  EXPECT_NEAR(inside.AsLine()->Length(), 10, 1e-9);

  const Line up{Points{{5, -5}, {5, 15}}};
  const Shape crossing = across.Intersect(up);  // line ∩ line → a point
  ASSERT_NE(crossing.AsPoint(), nullptr);
  EXPECT_EQ(*crossing.AsPoint(), Point(5, 5));

  const Line zigzag{Points{{0, 0}, {2, 10}, {4, 0}}};
  // The zigzag passes y = 5 at x = 1 on the way up and x = 3 on the way down. Two separate points
  // come back as a multipoint, where the single crossing above gave a plain point.
  const Shape two = Line(Points{{0, 5}, {4, 5}}).Intersect(zigzag);
  ASSERT_NE(two.AsPoints(), nullptr);
  EXPECT_EQ(two.ShapeType(), moShapeTypeMultipoint);
  EXPECT_EQ(two.AsPoints()->Count(), 2);

  // Pieces of a line that meet end to end come back as one part.
  Line joined;
  joined.Parts().Add(Points{{0, 0}, {1, 0}});
  joined.Parts().Add(Points{{1, 0}, {2, 0}});
  // The second operand repeats a piece that joined already has. The union must drop the duplicate
  // and also merge the two pieces that meet at (1, 0).
  const Shape u = joined.Union(Line(Points{{1, 0}, {2, 0}}));
  ASSERT_NE(u.AsLine(), nullptr);
  EXPECT_EQ(u.AsLine()->Parts().Count(), 1);
}

// A positive buffer adds a strip along each edge and rounds the corners: the square gains 4 × 10 ×
// 1 plus one full circle of radius 1. Shrinking it by 1 leaves 8 × 8 = 64. The arcs are made of
// straight segments, hence the tolerance of one percent.
TEST(ShapeBuffer, AreaOfBufferedShapesWithinTolerance) {
  struct Case {
    const char* name;
    Shape result;
    double area;
  } cases[] = {
      {"point r=10", Point(0, 0).Buffer(10), std::numbers::pi * 100},
      {"square +1", Poly({SquareCW(0, 0, 10)}).Buffer(1), 100 + 40 + std::numbers::pi},
      {"square -1", Poly({SquareCW(0, 0, 10)}).Buffer(-1), 64},
      {"segment 10 by 1", Line(Points{{0, 0}, {10, 0}}).Buffer(1), 20 + std::numbers::pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.result.ShapeType(), moShapeTypePolygon);
    EXPECT_NEAR(c.result.Area(), c.area, c.area * 0.01);
    // The first part is the outer boundary, clockwise.
    EXPECT_GT(Polygon::RingArea(c.result.AsPolygon()->Parts().Item(0)), 0);
  }
  // Every point of a unit square is within 0.5 of an edge, so shrinking by 1 leaves nothing.
  EXPECT_TRUE(Poly({SquareCW(0, 0, 1)}).Buffer(-1).IsNothing());
}

TEST(ShapeDistance, DistancesToPointsSegmentsAndShapes) {
  const Polygon sq = Poly({SquareCW(0, 0, 10)});
  EXPECT_DOUBLE_EQ(Point(0, 0).DistanceTo(Point(3, 4)), 5);
  // The nearest point is the corner (10, 10), 3 and 4 away along the axes. Inside the polygon, as
  // in the next check, the distance is 0 rather than that to the boundary.
  EXPECT_DOUBLE_EQ(Point(13, 14).DistanceTo(sq), 5);
  EXPECT_DOUBLE_EQ(Point(5, 5).DistanceTo(sq), 0);
  EXPECT_DOUBLE_EQ(Point(1, 3).DistanceTo(TwoPartLine()), 1);  // foot at (1.8, 2.4)
  EXPECT_DOUBLE_EQ(Point(5, 3).DistanceTo(TwoPartLine()), std::sqrt(5.0));  // beyond the end (3, 4)
  // No real distance is negative, so -1 marks that there was nothing to measure to. Code looking
  // for the nearest shape must test for it before comparing, or an empty shape would win.
  EXPECT_DOUBLE_EQ(Point(5, 5).DistanceTo(Shape()), -1);
  EXPECT_DOUBLE_EQ(Point(5, 5).DistanceTo(Polygon()), -1);
  // A shape inside a polygon is 0 from it, whichever side asks.
  const Line inside(Points{{2, 2}, {8, 8}});
  EXPECT_DOUBLE_EQ(inside.DistanceTo(sq), 0);
  EXPECT_DOUBLE_EQ(sq.DistanceTo(inside), 0);
  // To a segment: the perpendicular foot, or the nearer end beyond it.
  EXPECT_DOUBLE_EQ(Point(5, 3).DistanceToSegment(Point(0, 0), Point(10, 0)), 3);
  EXPECT_DOUBLE_EQ(Point(13, 4).DistanceToSegment(Point(0, 0), Point(10, 0)), 5);
  // A segment of zero length has no direction to project on, so the distance is that to its single
  // point.
  EXPECT_DOUBLE_EQ(Point(3, 4).DistanceToSegment(Point(0, 0), Point(0, 0)), 5);
}

// Touching is enough: squares sharing only an edge and a point on a rectangle's corner both count.
// The square starting at x = 2 leaves a gap of 1 and does not.
TEST(ShapeIntersects, TouchingOverlappingAndApart) {
  const Polygon a = Poly({SquareCW(0, 0, 1)});
  EXPECT_TRUE(a.Intersects(Poly({SquareCW(1, 0, 1)})));  // shared edge
  EXPECT_TRUE(a.Intersects(Line(Points{{0.5, -1}, {0.5, 2}})));
  EXPECT_FALSE(a.Intersects(Poly({SquareCW(2, 0, 1)})));
  EXPECT_TRUE(a.Intersects(Rectangle(0.5, 5, 5, 0.5)));
  EXPECT_TRUE(Rectangle(0, 1, 1, 0).Intersects(Point(1, 1)));
  EXPECT_FALSE(a.Intersects(Shape()));
}

TEST(ShapeRectangle, EdgesSizeCentreScaleOffsetAndUnion) {
  // The arguments are left, top, right and bottom, in that order.
  Rectangle r(10, 40, 30, 20);
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.Height(), 20);
  EXPECT_EQ(r.Center(), Point(20, 30));
  // Scaling works in place about the centre (20, 30): the width of 20 becomes 40, reaching from 0
  // to 40, and the height likewise from 10 to 50.
  r.ScaleRectangle(2);
  EXPECT_EQ(r.Left(), 0);
  EXPECT_EQ(r.Right(), 40);
  EXPECT_EQ(r.Top(), 50);
  EXPECT_EQ(r.Bottom(), 10);
  EXPECT_EQ(r.Center(), Point(20, 30));
  r.Offset(5, -10);
  EXPECT_EQ(r.Left(), 5);
  EXPECT_EQ(r.Top(), 40);
  EXPECT_TRUE(r.IsPointIn(Point(5, 40)));   // a corner counts
  EXPECT_FALSE(r.IsPointIn(Point(4.9, 30)));

  const Rectangle u = Rectangle(0, 1, 1, 0).Union(Rectangle(5, 7, 6, 3));
  EXPECT_EQ(u.Left(), 0);
  EXPECT_EQ(u.Top(), 7);
  EXPECT_EQ(u.Right(), 6);
  EXPECT_EQ(u.Bottom(), 0);
  // The empty rectangle is the identity of Union and holds nothing.
  const Rectangle empty;
  // Treating the default rectangle as empty, rather than as a point at the origin, lets code
  // gather an extent by starting from it. Otherwise (0, 0) would creep into each result.
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Union(u).Right(), 6);
  EXPECT_FALSE(empty.IsPointIn(Point(0, 0)));
  EXPECT_TRUE(Points().Extent().IsEmpty());
  // Edges set upside down still measure and contain right.
  const Rectangle flipped(30, 20, 10, 40);
  EXPECT_EQ(flipped.Width(), 20);
  EXPECT_TRUE(flipped.IsPointIn(Point(15, 25)));
  // The flipped rectangle covers x from 10 to 30 and y from 20 to 40. Its overlap with the other
  // is 10 × 10, so the conversion to a shape must sort the edges as well.
  EXPECT_NEAR(Shape(flipped).Intersect(Rectangle(0, 30, 20, 0)).Area(), 100, 1e-9);
}

TEST(ShapeEllipse, AreaContainmentAndPolygonForm) {
  const Ellipse e(0, 2, 4, 0);  // semi-axes 2 and 1
  EXPECT_DOUBLE_EQ(e.Area(), std::numbers::pi * 2);
  EXPECT_TRUE(e.IsPointIn(Point(2, 1)));
  EXPECT_TRUE(e.IsPointIn(Point(4, 1)));  // on the boundary
  // The point lies in the bounding box but not in the ellipse: 0.95² + 0.9² is about 1.71, more
  // than 1.
  EXPECT_FALSE(e.IsPointIn(Point(3.9, 1.9)));
  // A set operation works on a polygon that approximates the curve, so the area agrees only to one
  // part in a thousand, while Area itself uses the formula.
  EXPECT_NEAR(Shape(e).Intersect(Rectangle(0, 2, 4, 0)).Area(), e.Area(), e.Area() * 0.001);
  EXPECT_EQ(e.ShapeType(), moShapeTypeEllipse);
}

// After the two insertions the list is (0, 0), (5, 5), (1, 1), (9, 9). Index 5 is then past Count
// and is refused, and Remove(2) takes out (1, 1). Insert, Set and Remove report through their
// result whether the index was valid.
TEST(ShapePoints, ListEditingByIndex) {
  Points pts{{0, 0}, {1, 1}};
  EXPECT_TRUE(pts.Insert(1, Point(5, 5)));  // before index 1
  EXPECT_TRUE(pts.Insert(3, Point(9, 9)));  // at Count appends
  EXPECT_FALSE(pts.Insert(5, Point(0, 0)));
  EXPECT_TRUE(pts.Set(0, Point(-1, -1)));
  EXPECT_TRUE(pts.Remove(2));
  EXPECT_FALSE(pts.Remove(-1));
  ASSERT_EQ(pts.Count(), 3);
  EXPECT_EQ(pts.Item(0), Point(-1, -1));
  EXPECT_EQ(pts.Item(1), Point(5, 5));
  EXPECT_EQ(pts.Item(2), Point(9, 9));
  EXPECT_EQ(pts.Item(7), Point(0, 0));  // out of range: a stray point
  pts.Reverse();
  EXPECT_EQ(pts.Item(0), Point(9, 9));
  EXPECT_EQ(pts.ShapeType(), moShapeTypeMultipoint);

  Parts parts;
  parts.Add(pts);
  // The inserted part pushes the earlier one to index 1, and removing index 0 brings it back to
  // the front.
  EXPECT_TRUE(parts.Insert(0, Points{{1, 2}}));
  EXPECT_EQ(parts.Item(0).Item(0), Point(1, 2));
  EXPECT_TRUE(parts.Remove(0));
  EXPECT_FALSE(parts.Remove(3));
  EXPECT_EQ(parts.Count(), 1);
  EXPECT_EQ(parts.Item(5).Count(), 0);
}

TEST(ShapeInvalidInput, DegenerateAndSelfIntersectingShapesGiveDefinedResults) {
  // The edges cross at (1, 1) and form two triangles of area 1 each, drawn in opposite directions.
  const Polygon bowtie = Poly({Points{{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
  EXPECT_DOUBLE_EQ(bowtie.Area(), 0);  // the two lobes cancel
  const Shape repaired = bowtie.Union(Poly({SquareCW(10, 10, 1)}));
  ASSERT_EQ(repaired.ShapeType(), moShapeTypePolygon);
  // The union splits the bow tie at its crossing, so each triangle becomes a part of its own
  // beside the square.
  EXPECT_EQ(repaired.AsPolygon()->Parts().Count(), 3);
  EXPECT_NEAR(repaired.Area(), 2 + 1, 1e-9);  // both lobes, then the square
  (void)bowtie.IsPointIn(Point(1, 0.5));
  (void)bowtie.Intersects(Poly({UnitSquareCW()}));
  (void)bowtie.Buffer(1);
  (void)bowtie.Centroid();

  Polygon degenerate;
  degenerate.Parts().Add(Points());                      // empty part
  degenerate.Parts().Add(Points{{0, 0}, {1, 1}});        // two vertices
  degenerate.Parts().Add(Points{{0, 0}, {1, 1}, {2, 2}});  // no area
  EXPECT_DOUBLE_EQ(degenerate.Area(), 0);
  // The point lies on the collinear part, yet a ring without area contains nothing, not even its
  // own vertices.
  EXPECT_FALSE(degenerate.IsPointIn(Point(1, 1)));
  EXPECT_TRUE(degenerate.Intersect(Poly({UnitSquareCW()})).IsNothing());
  (void)degenerate.Union(Poly({UnitSquareCW()}));
  (void)degenerate.Centroid();
  // With no usable ring the polygon counts as empty, so it answers with the same -1 as an empty
  // shape.
  EXPECT_EQ(degenerate.DistanceTo(Point(5, 5)), -1);

  const Polygon empty;
  EXPECT_TRUE(empty.Extent().IsEmpty());
  EXPECT_FALSE(empty.IsPointIn(Point(0, 0)));
  EXPECT_TRUE(empty.Buffer(5).IsNothing());
  EXPECT_TRUE(empty.Xor(empty).IsNothing());
  // With no area to divide by, the centroid falls back to the origin, so the result alone does not
  // tell an empty polygon from one centred there.
  EXPECT_EQ(empty.Centroid(), Point(0, 0));

  Line stub;
  stub.Parts().Add(Points{{1, 1}});
  EXPECT_DOUBLE_EQ(stub.Length(), 0);
  // A line needs two vertices: the lone one lies inside the square, but the part is ignored and no
  // point comes back.
  EXPECT_TRUE(stub.Intersect(Poly({SquareCW(0, 0, 5)})).IsNothing());
  EXPECT_TRUE(Point(0, 0).Buffer(std::nan("")).IsNothing());
  // An empty shape makes the whole union nothing rather than giving back the other operand, unlike
  // Rectangle's Union, where the empty rectangle changes nothing.
  EXPECT_TRUE(Shape().Union(Point(1, 1)).IsNothing());
}
