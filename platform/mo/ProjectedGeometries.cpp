/*
 * Keeps transformed copies of a store's records and redoes only those that no longer match. For
 * looks up the set for a store and a pair of systems in one static list, ordered by last use, and
 * a new set starts empty. Update must therefore run with the wanted record numbers before Of can
 * return their geometries. It decides what to redo from the store's generation and a hash of each
 * record.
 */
#include "platform/mo/ProjectedGeometries.h"

#include <cmath>
#include <cstring>
#include <list>

#include "platform/mo/FeatureStore.h"
#include "platform/mo/SymbolPainter.h"

namespace mo::draw {

namespace {

constexpr int kKeep = 6;

// The weak pointer lets the store die while its slot is still listed; the slot is then erased on a
// later walk.
struct Slot {
  std::weak_ptr<FeatureStore> store;
  std::string from, to;
  std::shared_ptr<ProjectedGeometries> set;
};

std::list<Slot>& Slots() {
  static std::list<Slot> slots;
  return slots;
}

// A cheap fingerprint of a record's stored form: edits that move, add or
// remove vertices change it.
std::uint64_t Signature(const shp::Geometry& g) {
  std::uint64_t h = 1469598103934665603ull ^ std::uint64_t(g.shapeType);
  h = (h ^ g.xy.size()) * 1099511628211ull;
  h = (h ^ g.parts.size()) * 1099511628211ull;
  for (double v : g.xy) {
    std::uint64_t bits;
    // Hashes the exact bits, so even 0.0 and -0.0 count as different.
    std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  }
  for (int p : g.parts) h = (h ^ std::uint64_t(p)) * 1099511628211ull;
  return h;
}

}  // namespace

std::shared_ptr<ProjectedGeometries> ProjectedGeometries::For(
    const std::shared_ptr<FeatureStore>& store, const CoordSys& from, const CoordSys& to) {
  std::list<Slot>& slots = Slots();
  const std::string f = from.Definition(), t = to.Definition();
  for (auto it = slots.begin(); it != slots.end();) {
    if (it->store.expired()) {
      it = slots.erase(it);
      continue;
    }
    if (it->store.lock() == store && it->from == f && it->to == t) {
      slots.splice(slots.begin(), slots, it);  // most recently used first
      return slots.front().set;
    }
    ++it;
  }
  auto set = std::make_shared<ProjectedGeometries>();
  // A plain pointer: whoever calls Update must keep the store alive.
  set->mStore = store.get();
  set->mFrom = from;
  set->mTo = to;
  // Dropping the last slot releases only the list's share; a draw still holding that set can go on
  // using it.
  slots.push_front(Slot{store, f, t, set});
  while (int(slots.size()) > kKeep) slots.pop_back();
  return set;
}

int ProjectedGeometries::Count() {
  std::list<Slot>& slots = Slots();
  slots.remove_if([](const Slot& s) { return s.store.expired(); });
  return int(slots.size());
}

void ProjectedGeometries::Update(const std::vector<int>& fids) {
  const FeatureStore& store = *mStore;
  if (store.Generation() != mGeneration) {
    // A commit renumbered the records: nothing carried still matches.
    mEntries.clear();
    mGeneration = store.Generation();
  }
  if (int(mEntries.size()) < store.RecordCount()) mEntries.resize(size_t(store.RecordCount()));

  // Everything to carry goes through one transformation call.
  std::vector<int> todo;
  std::vector<std::uint64_t> signatures;
  size_t vertices = 0;
  for (int fid : fids) {
    if (fid < 0 || fid >= int(mEntries.size())) continue;
    const shp::Geometry& g = store.GeometryOf(fid);
    const std::uint64_t s = Signature(g);
    Entry& e = mEntries[size_t(fid)];
    // A record that failed is also marked done, so it is not tried again until its signature
    // changes.
    if (e.done && e.signature == s) continue;
    todo.push_back(fid);
    signatures.push_back(s);
    vertices += size_t(g.VertexCount());
  }
  if (todo.empty()) return;
  std::vector<double> xs(vertices), ys(vertices);
  // Runs on across records: with 3 and then 5 vertices, the second record takes 3 to 7. The loop
  // that reads the results back must keep this order.
  size_t k = 0;
  for (int fid : todo) {
    const shp::Geometry& g = store.GeometryOf(fid);
    for (int i = 0; i < g.VertexCount(); ++i, ++k) {
      xs[k] = g.xy[size_t(2 * i)];
      ys[k] = g.xy[size_t(2 * i + 1)];
    }
  }
  // A failed point reads HUGE_VAL; its record is left out below.
  TransformXY(mFrom, mTo, xs.data(), ys.data(), vertices);
  k = 0;
  for (size_t j = 0; j < todo.size(); ++j) {
    const shp::Geometry& src = store.GeometryOf(todo[j]);
    Entry& e = mEntries[size_t(todo[j])];
    e.done = true;
    e.signature = signatures[j];
    // Cleared first, so a failed record reads as null and not as its earlier shape.
    e.g = shp::Geometry();
    shp::Geometry g;
    g.shapeType = src.shapeType;
    g.parts = src.parts;
    g.z = src.z;
    g.xy.resize(src.xy.size());
    bool ok = true;
    for (int i = 0; i < src.VertexCount(); ++i, ++k) {
      // No early exit here, since k must still pass this record's remaining vertices.
      if (!std::isfinite(xs[k]) || !std::isfinite(ys[k])) ok = false;
      g.xy[size_t(2 * i)] = xs[k];
      g.xy[size_t(2 * i + 1)] = ys[k];
    }
    if (!ok) continue;
    ComputeBox(g);
    e.g = std::move(g);
  }
}

// The reference holds only until the next Update, which may clear, resize or overwrite the
// entries.
const shp::Geometry& ProjectedGeometries::Of(int fid) const {
  static const shp::Geometry kNull;
  if (fid < 0 || fid >= int(mEntries.size())) return kNull;
  return mEntries[size_t(fid)].g;
}

}  // namespace mo::draw
