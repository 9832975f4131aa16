#pragma once
// The shared snapper of the main map. Start-up binds it to the map and
// switches it on for the whole run; until snapping is built it keeps only
// that state and changes nothing on the map.

#include <optional>

#include "platform/mo/Point.h"

namespace mo {
class Map;
}

class MOSnap {
 public:
  // Binds the snapper to `map`; activeLayer -1 for none, allLayers to snap
  // to every layer. True when a map was given.
  bool IniClass(mo::Map* map, int activeLayer, bool allLayers) {
    mMap = map;
    mActiveLayer = activeLayer;
    mAllLayers = allLayers;
    return map != nullptr;
  }
  bool Key() const { return mKey; }
  void SetKey(bool on) { mKey = on; }
  mo::Map* Map() const { return mMap; }
  // The snap point of the latest mouse move; none when there is none.
  std::optional<mo::Point> SnapPoint() const { return mSnapPoint; }

 private:
  mo::Map* mMap = nullptr;
  int mActiveLayer = -1;
  bool mAllLayers = false;
  bool mKey = false;
  std::optional<mo::Point> mSnapPoint;
};

inline MOSnap& myMOSnap() {
  static MOSnap snap;
  return snap;
}
