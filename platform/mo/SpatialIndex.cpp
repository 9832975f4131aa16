#include "platform/mo/SpatialIndex.h"

#include <algorithm>
#include <cmath>

namespace mo {

namespace {

const SpatialIndex::Box& BoxOfItem(const SpatialIndex::Entry& e) { return e.box; }
template <class N>
const SpatialIndex::Box& BoxOfItem(const N& n) {
  return n.box;
}

double CenterX(const SpatialIndex::Box& b) { return (b.xmin + b.xmax) / 2; }
double CenterY(const SpatialIndex::Box& b) { return (b.ymin + b.ymax) / 2; }

}  // namespace

// Orders `items` into tiles (vertical slices sorted by x, each sorted by y)
// and makes one node over each run of kFanout of them.
template <class T>
std::vector<SpatialIndex::Node> SpatialIndex::Pack(std::vector<T>& items) {
  const std::size_t n = items.size();
  const std::size_t leaves = (n + kFanout - 1) / kFanout;
  const std::size_t slices = std::max<std::size_t>(1, std::size_t(std::ceil(std::sqrt(double(leaves)))));
  const std::size_t perSlice = slices * kFanout;
  std::sort(items.begin(), items.end(), [](const T& a, const T& b) {
    return CenterX(BoxOfItem(a)) < CenterX(BoxOfItem(b));
  });
  for (std::size_t s = 0; s < n; s += perSlice) {
    const auto end = items.begin() + std::ptrdiff_t(std::min(n, s + perSlice));
    std::sort(items.begin() + std::ptrdiff_t(s), end, [](const T& a, const T& b) {
      return CenterY(BoxOfItem(a)) < CenterY(BoxOfItem(b));
    });
  }
  std::vector<Node> nodes;
  nodes.reserve(leaves);
  for (std::size_t i = 0; i < n; i += kFanout) {
    Node node;
    node.first = int(i);
    node.count = int(std::min<std::size_t>(kFanout, n - i));
    node.box = BoxOfItem(items[i]);
    for (int k = 1; k < node.count; ++k) {
      const Box& b = BoxOfItem(items[i + std::size_t(k)]);
      node.box.xmin = std::min(node.box.xmin, b.xmin);
      node.box.ymin = std::min(node.box.ymin, b.ymin);
      node.box.xmax = std::max(node.box.xmax, b.xmax);
      node.box.ymax = std::max(node.box.ymax, b.ymax);
    }
    nodes.push_back(node);
  }
  return nodes;
}

void SpatialIndex::Build(std::vector<Entry> entries) {
  Clear();
  mEntries = std::move(entries);
  if (!mEntries.empty()) {
    mLevels.push_back(Pack(mEntries));
    // Each upper level packs the nodes of the one below; reordering them
    // keeps their own child ranges valid.
    while (mLevels.back().size() > 1) {
      std::vector<Node> above = Pack(mLevels.back());
      mLevels.push_back(std::move(above));
    }
  }
  mBuilt = true;
}

void SpatialIndex::Clear() {
  mBuilt = false;
  mEntries.clear();
  mLevels.clear();
  mTouched.clear();
  mSide.clear();
}

void SpatialIndex::Touch(int id) {
  if (!mBuilt || id < 0) return;
  if (std::size_t(id) >= mTouched.size()) mTouched.resize(std::size_t(id) + 1, 0);
  if (mTouched[std::size_t(id)]) return;
  mTouched[std::size_t(id)] = 1;
  mSide.push_back(id);
}

bool SpatialIndex::NeedsRebuild() const {
  return mBuilt && mSide.size() > std::max<std::size_t>(16, mEntries.size() / 8);
}

void SpatialIndex::Query(const Box& q, const BoxOf& current, std::vector<int>* out) const {
  auto touched = [this](int id) {
    return std::size_t(id) < mTouched.size() && mTouched[std::size_t(id)];
  };
  if (!mLevels.empty()) {
    struct Item {
      int level, index;
    };
    std::vector<Item> stack;
    const int top = int(mLevels.size()) - 1;
    for (int i = 0; i < int(mLevels[std::size_t(top)].size()); ++i) stack.push_back({top, i});
    while (!stack.empty()) {
      const Item it = stack.back();
      stack.pop_back();
      const Node& node = mLevels[std::size_t(it.level)][std::size_t(it.index)];
      if (!node.box.Meets(q)) continue;
      for (int k = node.first; k < node.first + node.count; ++k) {
        if (it.level == 0) {
          const Entry& e = mEntries[std::size_t(k)];
          if (e.box.Meets(q) && !touched(e.id)) out->push_back(e.id);
        } else {
          stack.push_back({it.level - 1, k});
        }
      }
    }
  }
  Box b;
  for (int id : mSide)
    if (current && current(id, &b) && b.Meets(q)) out->push_back(id);
}

}  // namespace mo
