// The spatial index finds exactly the boxes a scan of every box finds:
// boxes of all sizes and places (points, boxes sharing a centre, one over
// everything), in one node or thousands, before and after records change.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/mo/SpatialIndex.h"

using namespace mo;

namespace {

using Box = SpatialIndex::Box;

std::vector<int> Scan(const std::vector<Box>& boxes, const std::vector<char>& present, const Box& q) {
  std::vector<int> out;
  for (int i = 0; i < int(boxes.size()); ++i)
    if (present[size_t(i)] && boxes[size_t(i)].Meets(q)) out.push_back(i);
  return out;
}

std::vector<int> Found(const SpatialIndex& index, const std::vector<Box>& boxes,
                       const std::vector<char>& present, const Box& q) {
  std::vector<int> out;
  index.Query(q, [&](int id, Box* b) {
    if (!present[size_t(id)]) return false;
    *b = boxes[size_t(id)];
    return true;
  }, &out);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(SpatialIndex, FindsWhatAScanOfEveryBoxFinds) {
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> place(-1000, 1000), size(0, 30);
  for (const int count : {1, 16, 17, 300, 5000}) {
    SCOPED_TRACE(count);
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i) {
      const double x = place(random), y = place(random);
      switch (i % 5) {
        case 0: boxes.push_back({x, y, x, y}); break;                   // a point
        case 1: boxes.push_back({-4, -4, 4, 4}); break;                 // the same centre
        default: boxes.push_back({x, y, x + size(random), y + size(random)});
      }
    }
    if (count > 100) boxes[7] = {-5000, -5000, 5000, 5000};  // over everything
    std::vector<char> present(boxes.size(), 1);
    std::vector<SpatialIndex::Entry> entries;
    for (int i = 0; i < count; ++i) entries.push_back({boxes[size_t(i)], i});
    SpatialIndex index;
    index.Build(entries);

    std::vector<Box> queries = {{-4, -4, -4, -4}, {-2000, -2000, 2000, 2000}, {5000, 5000, 6000, 6000}};
    for (int k = 0; k < 200; ++k) {
      const double x = place(random), y = place(random), w = size(random) * (k % 3 == 0 ? 20 : 1);
      queries.push_back({x, y, x + w, y + w});
    }
    for (const Box& q : queries) ASSERT_EQ(Found(index, boxes, present, q), Scan(boxes, present, q));

    // Records changed, added and gone since the build: the side list answers
    // for them with their boxes now.
    for (int i = 0; i < count; i += 3) {
      const double x = place(random), y = place(random);
      boxes[size_t(i)] = {x, y, x + 1, y + 1};
      index.Touch(i);
    }
    for (int i = 1; i < count; i += 7) {
      present[size_t(i)] = 0;
      index.Touch(i);
    }
    boxes.push_back({10, 10, 20, 20});
    present.push_back(1);
    index.Touch(count);
    for (const Box& q : queries) ASSERT_EQ(Found(index, boxes, present, q), Scan(boxes, present, q));
  }
}
