// Points along a line or polygon at a fixed distance, and its vertices, with
// the marks they get on the map.

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "coords/VirtualSites.h"
#include "platform/mo/Points.h"

namespace {

using VirtualSites::Site;

mo::Parts PartsOf(std::initializer_list<std::initializer_list<std::pair<double, double>>> parts) {
  mo::Parts out;
  for (const auto& part : parts) {
    mo::Points points;
    for (const auto& [x, y] : part) points.Add(mo::Point(x, y));
    out.Add(points);
  }
  return out;
}

// "x,y/mark" per point, "Part" per part entry.
std::vector<std::string> Texts(const std::vector<Site>& sites) {
  std::vector<std::string> out;
  for (const Site& s : sites)
    out.push_back(s.IsPart ? "Part"
                           : QStringLiteral("%1,%2/%3").arg(s.X).arg(s.Y).arg(s.Mark).toStdString());
  return out;
}

TEST(VirtualSites, AWalkListsBothEndsAndThePointsBetweenFromTheSmallerX) {
  const struct {
    const char* name;
    mo::Parts parts;
    bool closed;
    double distance;
    std::vector<std::string> expected;
  } cases[] = {
      {"distance 100 on 250", PartsOf({{{0, 0}, {250, 0}}}), false, 100,
       {"0,0/1", "100,0/0", "200,0/0", "250,0/1"}},
      {"the end reached exactly is listed once", PartsOf({{{0, 0}, {250, 0}}}), false, 125,
       {"0,0/1", "125,0/0", "250,0/1"}},
      {"drawn the other way, the same rows", PartsOf({{{250, 0}, {0, 0}}}), false, 100,
       {"0,0/1", "100,0/0", "200,0/0", "250,0/1"}},
      {"a segment of one X gives nothing", PartsOf({{{0, 0}, {0, 300}}}), false, 100, {}},
      {"a distance along the slope", PartsOf({{{0, 0}, {30, 40}}}), false, 25,
       {"0,0/1", "15,20/0", "30,40/1"}},
      {"the vertical sides of a square give nothing", PartsOf({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}), true, 50,
       {"0,0/1", "50,0/0", "100,0/1", "0,100/1", "50,100/0", "100,100/1"}},
      {"a shared vertex comes once per segment", PartsOf({{{0, 0}, {100, 0}, {200, 100}}}), false, 200,
       {"0,0/1", "100,0/1", "100,0/1", "200,100/1"}},
      {"a ring's closing segment is walked", PartsOf({{{0, 0}, {100, 0}, {50, 100}}}), true, 1000,
       {"0,0/1", "100,0/1", "50,100/1", "100,0/1", "0,0/1", "50,100/1"}},
      {"the same ring as a line is not closed", PartsOf({{{0, 0}, {100, 0}, {50, 100}}}), false, 1000,
       {"0,0/1", "100,0/1", "50,100/1", "100,0/1"}},
      {"a part entry between parts, none after the last", PartsOf({{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}}), false,
       100, {"0,0/1", "10,0/1", "Part", "20,0/1", "30,0/1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Texts(VirtualSites::Walk(c.parts, c.closed, c.distance)), c.expected);
  }
}

TEST(VirtualSites, AWalkAlwaysEnds) {
  const mo::Parts line = PartsOf({{{0, 0}, {250, 0}}});
  // A distance below one unit is refused rather than walked forever.
  for (double d : {0.0, 0.5, -100.0}) EXPECT_TRUE(VirtualSites::Walk(line, false, d).empty()) << d;
  // A steep segment far from the origin: the step along X is below what X
  // can still resolve there, so the walk must stop at its far end.
  const mo::Parts steep = PartsOf({{{38500000, 4400000}, {38500000.00000001, 4500000}}});
  const std::vector<Site> sites = VirtualSites::Walk(steep, false, 1);
  ASSERT_GE(sites.size(), 2u);
  EXPECT_LT(sites.size(), 10u);
  EXPECT_EQ(sites.back().X, 38500000.00000001);
}

TEST(VirtualSites, VerticesAreListedAsThePartsHoldThem) {
  const mo::Parts parts = PartsOf({{{0, 0}, {0, 300}, {100, 300}}, {{5, 5}, {6, 6}}});
  EXPECT_EQ(Texts(VirtualSites::Vertices(parts)),
            (std::vector<std::string>{"0,0/1", "0,300/1", "100,300/1", "Part", "5,5/1", "6,6/1"}));
}

}  // namespace
