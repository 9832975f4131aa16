#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "documents/pictures/MoNeighbor.h"

// The ring lies at a twentieth of the patch's larger side, a whole number of
// map units, halves to the even number.
TEST(MoNeighbor, RingDistanceIsATwentiethOfTheLargerSide) {
  const struct {
    double width, height, distance;
  } cases[] = {{400, 250, 20}, {250, 50, 12}, {50, 250, 12}, {270, 10, 14}, {10, 4, 0}, {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(MoNeighbor::RingDistance(mo::Rectangle(0, c.height, c.width, 0)), c.distance)
        << c.width << " x " << c.height;
}

// A vertex closer than the spacing to one already numbered gets no number;
// from 100 vertices on every tenth vertex is numbered, never none.
TEST(MoNeighbor, VerticesAreNumberedApartAndAtAnyCount) {
  const std::vector<mo::Point> square{{0, 0}, {100, 0}, {101, 0}, {100, 100}, {0, 100}};
  EXPECT_EQ(MoNeighbor::NumberedVertices(square, 20), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(MoNeighbor::NumberedVertices(square, 0), (std::vector<int>{0, 1, 2, 3, 4}));

  const auto row = [](int n) {
    std::vector<mo::Point> v;
    for (int i = 0; i < n; ++i) v.emplace_back(i * 100.0, 0);
    return v;
  };
  EXPECT_EQ(MoNeighbor::NumberedVertices(row(99), 10).size(), 99u);
  const std::vector<int> hundred = MoNeighbor::NumberedVertices(row(100), 10);
  ASSERT_EQ(hundred.size(), 10u);
  EXPECT_EQ(hundred.front(), 0);
  EXPECT_EQ(hundred.back(), 90);
  EXPECT_EQ(MoNeighbor::NumberedVertices(row(1001), 10).size(), 101u);
}

// A ring as a layer stores it repeats its first vertex at the end. The
// sketch marks and numbers each corner once, so that its numbers are those
// of the boundary-point list and the hundred-vertex rule counts corners: a
// patch of 99 corners (100 stored vertices) numbers all of them, one of 100
// corners (101 stored) every tenth.
TEST(MoNeighbor, ACornerIsMarkedOnceAndTheRuleCountsCorners) {
  const auto closedRing = [](int corners, double x0) {
    mo::Points ring;
    for (int i = 0; i < corners; ++i) {
      const double a = -2 * M_PI * i / corners;
      ring.Add(mo::Point(x0 + 1000 * std::cos(a), 1000 * std::sin(a)));
    }
    ring.Add(ring.Item(0));
    return ring;
  };
  const struct {
    int corners;
    size_t numbered;
  } cases[] = {{4, 4}, {99, 99}, {100, 10}, {101, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corners);
    const std::vector<mo::Point> corners = MoNeighbor::Corners(mo::Polygon(closedRing(c.corners, 0)));
    ASSERT_EQ(corners.size(), size_t(c.corners));
    EXPECT_EQ(MoNeighbor::NumberedVertices(corners, 1).size(), c.numbered);
  }
  // Two rings: the second one's corners follow the first one's four.
  mo::Polygon two(closedRing(4, 0));
  two.Parts().Add(closedRing(3, 5000));
  const std::vector<mo::Point> corners = MoNeighbor::Corners(two);
  ASSERT_EQ(corners.size(), 7u);
  EXPECT_EQ(corners[4], two.Parts().Item(1).Item(0));
}
