#include "platform/mo/SpatialIndex.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace mo {

namespace {

// The Hilbert curve through a 2^16 x 2^16 grid, two bits of x and of y at a
// time: at each level the curve runs through the four quadrants in an
// order given by its orientation there (whether x and y are exchanged and
// whether both are reversed), and each quadrant turns it on. kSteps[o][xy]
// holds, for orientation o and the bits xy of the next two levels, the two
// curve digits of those levels and the orientation after them.
struct Step {
  quint8 digits, orientation;
};
constexpr Step OneLevel(int orientation, int x, int y) {
  if (orientation & 1) x ^= 1, y ^= 1;  // reversed
  if (orientation & 2) {                // exchanged
    const int t = x;
    x = y;
    y = t;
  }
  int turned = orientation;
  if (y == 0) turned ^= x == 1 ? 3 : 2;
  return Step{quint8((3 * x) ^ y), quint8(turned)};
}
struct Steps {
  Step at[4][16];
};
constexpr Steps MakeSteps() {
  Steps t{};
  for (int o = 0; o < 4; ++o)
    for (int xy = 0; xy < 16; ++xy) {
      const int x = xy >> 2, y = xy & 3;
      const Step high = OneLevel(o, x >> 1, y >> 1);
      const Step low = OneLevel(high.orientation, x & 1, y & 1);
      t.at[o][xy] = Step{quint8(high.digits << 2 | low.digits), low.orientation};
    }
  return t;
}
constexpr Steps kSteps = MakeSteps();

// The position of cell (x, y) along the curve: cells close on the curve lie
// close on the plane.
quint32 HilbertIndex(quint32 x, quint32 y) {
  quint32 d = 0, orientation = 0;
  for (int level = 14; level >= 0; level -= 2) {
    const Step s = kSteps.at[orientation][((x >> level) & 3) << 2 | ((y >> level) & 3)];
    d = d << 4 | s.digits;
    orientation = s.orientation;
  }
  return d;
}

}  // namespace

// The entries in the order of their centres along a Hilbert curve over
// their extent, so that each run of kFanout of them, and each run of nodes
// above, covers a compact area.
void SpatialIndex::Order(std::vector<Entry>& entries) {
  const std::size_t n = entries.size();
  double x0 = entries[0].box.xmin + entries[0].box.xmax, x1 = x0;
  double y0 = entries[0].box.ymin + entries[0].box.ymax, y1 = y0;
  for (const Entry& e : entries) {
    const double cx = e.box.xmin + e.box.xmax, cy = e.box.ymin + e.box.ymax;
    x0 = std::min(x0, cx), x1 = std::max(x1, cx);
    y0 = std::min(y0, cy), y1 = std::max(y1, cy);
  }
  const double kx = x1 > x0 ? 65535 / (x1 - x0) : 0, ky = y1 > y0 ? 65535 / (y1 - y0) : 0;
  // (curve position, entry) sorted by position, a byte at a time.
  std::vector<quint64> keys(n), other(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Box& b = entries[i].box;
    const auto cell = [](double v) { return quint32(std::clamp(v, 0.0, 65535.0)); };
    keys[i] = quint64(HilbertIndex(cell((b.xmin + b.xmax - x0) * kx), cell((b.ymin + b.ymax - y0) * ky))) << 32 | i;
  }
  for (int shift = 32; shift < 64; shift += 8) {
    std::size_t start[257] = {};
    for (quint64 k : keys) ++start[((k >> shift) & 0xFF) + 1];
    for (int b = 1; b < 257; ++b) start[b] += start[b - 1];
    for (quint64 k : keys) other[start[(k >> shift) & 0xFF]++] = k;
    keys.swap(other);
  }
  std::vector<Entry> ordered(n);
  for (std::size_t i = 0; i < n; ++i) ordered[i] = entries[std::size_t(keys[i] & 0xFFFFFFFFu)];
  entries = std::move(ordered);
}

// One node over each run of kFanout items.
template <class T>
std::vector<SpatialIndex::Node> SpatialIndex::Pack(const std::vector<T>& items) {
  const std::size_t n = items.size();
  std::vector<Node> nodes;
  nodes.reserve((n + kFanout - 1) / kFanout);
  for (std::size_t i = 0; i < n; i += kFanout) {
    Node node;
    node.first = int(i);
    node.count = int(std::min<std::size_t>(kFanout, n - i));
    node.box = items[i].box;
    for (int k = 1; k < node.count; ++k) {
      const Box& b = items[i + std::size_t(k)].box;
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
    Order(mEntries);
    mLevels.push_back(Pack(mEntries));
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
