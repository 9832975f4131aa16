#pragma once
// The records of a store carried into another coordinate system for
// drawing, kept between draws: a layer in another system than the map's is
// transformed once, not on every redraw. Each record is carried over when
// first drawn and again when its stored vertices have changed since (an
// edit), and every record again after a commit renumbers the store.
// Internal to the map objects; single-threaded, as the map control is.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mo/CoordSys.h"
#include "platform/mo/ShapeFileIo.h"

namespace mo {
class FeatureStore;
}

namespace mo::draw {

class ProjectedGeometries {
 public:
  // The carried records of `store` from `from` into `to`, shared by every
  // draw of that store in that pair of systems. A few such sets are kept,
  // the least recently used dropped first; a set goes with its store.
  static std::shared_ptr<ProjectedGeometries> For(const std::shared_ptr<FeatureStore>& store,
                                                  const CoordSys& from, const CoordSys& to);
  // How many sets are kept at present (for tests).
  static int Count();

  // Carries the records that are new or changed since they were carried.
  void Update(const std::vector<int>& fids);
  // The record in the target system; a null geometry for a record that
  // could not be carried or was never updated.
  const shp::Geometry& Of(int fid) const;

 private:
  struct Entry {
    std::uint64_t signature = 0;
    bool done = false;
    shp::Geometry g;
  };
  const FeatureStore* mStore = nullptr;
  CoordSys mFrom, mTo;
  int mGeneration = -1;
  std::vector<Entry> mEntries;
};

}  // namespace mo::draw
