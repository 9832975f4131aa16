#pragma once
// The shared snapper of the main map. On every mouse move it looks near the
// cursor for a point of a feature worth snapping to, marks it with a small
// marker drawn over the map window and publishes it as SnapPoint. Every
// handler that turns a mouse position on the main map into a map point takes
// SnapPoint instead when Key is on and a snap point is set; it relies on the
// snap point belonging to the event it handles, so the snapper is the first
// listener bound to the map's mouse events.
//
// Candidates, the lower kind always winning: 1 a vertex of a line or
// polygon, or a point feature (square marker); 2 the midpoint of an edge
// (triangle); 3 the foot of the perpendicular from the last mouse-down point
// to an edge's line (right-angle sign); 4 the nearest point of an edge
// (hourglass). Within the tolerance only: the map distance of 30 twips at
// the current scale. Among equal kinds the earlier layer and the earlier
// feature win; within one feature the rules of SearchFeatureSnapPoint hold.
//
// The search asks each layer's spatial index for the records near the
// cursor in the visible extent and reads their geometry where it is stored.

#include <QMetaObject>
#include <QPointer>
#include <QPolygon>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

#include "platform/mo/Point.h"

namespace mo {
class Map;
class MapLayer;
namespace shp {
struct Geometry;
}
}  // namespace mo

class MOSnap {
 public:
  enum Kind : int { kVertex = 1, kMidpoint = 2, kPerpendicular = 3, kEdge = 4, kNone = 5 };
  // The layer argument of IniClass: none, an index or a layer name.
  using LayerArg = std::variant<std::monostate, int, QString>;

  MOSnap();
  ~MOSnap();
  MOSnap(const MOSnap&) = delete;
  MOSnap& operator=(const MOSnap&) = delete;

  // Binds the snapper to `map`: it handles the map's mouse moves and mouse
  // downs from then on, after any listener bound before it. `layer` sets the
  // snap layer, the one searched when allLayers is false: an index, or the
  // index of the first layer with exactly that name (a name no layer has
  // leaves the snap layer as it was); none leaves it as it was (0 at first).
  // False, and nothing changed, without a map.
  bool IniClass(mo::Map* map, const LayerArg& layer, bool allLayers);

  // Snapping on; off when the snapper is made. While off, mouse events
  // change nothing here and SnapPoint keeps what it held.
  bool Key() const { return mKey; }
  void SetKey(bool on) { mKey = on; }
  mo::Map* Map() const { return mMap; }
  // The snap point of the latest mouse move; none when there is none.
  std::optional<mo::Point> SnapPoint() const { return mSnapPoint; }
  // The kind of SnapPoint; kNone when there is none.
  int SnapKind() const { return mSnapKind; }

  // Searches the snap point at (x, y), the map's own coordinates (twips),
  // moves the marker there and keeps the result. True when a point of kind
  // 1 to 4 was found; False when none was, or on an error (no map bound),
  // with no snap point and the old marker gone.
  bool SearchSnapPoint(double x, double y);
  // The base of the perpendicular snap; none until the first mouse down.
  bool SetLastMDPt(const mo::Point& point);

 private:
  struct Candidate {
    mo::Point point;
    int kind = kNone;
  };

  void Map_MouseDown(int button, int shift, double x, double y);
  void Map_MouseMove(int button, int shift, double x, double y);
  void Unbind();

  // The best candidate of one layer: its records within the tolerance of
  // the cursor inside the visible extent, walked in the order found until a
  // vertex; a point layer gives the first record found.
  Candidate SearchLayerSnapPoint(mo::MapLayer& layer, const mo::Point& cursor,
                                 double tolerance) const;
  // The best candidate of one line or polygon (a polygon's rings walked
  // closed): the first vertex within the tolerance ends the search; a
  // midpoint is kept unless a better point came before; a perpendicular
  // foot ends the walk of its part; an edge point is kept until a better
  // kind, the last such edge giving it.
  Candidate SearchFeatureSnapPoint(const mo::shp::Geometry& shape, bool polygon,
                                   const mo::Point& cursor, double tolerance) const;
  // Draws the marker of `kind` at `point` (nothing for none) and keeps its
  // figures; False when it cannot be drawn.
  bool DrawSnapMarker(const std::optional<mo::Point>& point, int kind);
  // Removes the marker drawn last, unless a redraw of the map took it
  // already (drawing it again would then show it).
  void EraseSnapMarker();

  QPointer<mo::Map> mMap;
  std::vector<QMetaObject::Connection> mConnections;
  int mSnapLayer = 0;
  bool mAllLayers = false;
  bool mKey = false;
  std::optional<mo::Point> mSnapPoint;
  int mSnapKind = kNone;
  std::optional<mo::Point> mLastMDPt;
  std::vector<QPolygon> mMarker;  // the polylines of the marker shown, in window pixels
};

// The snapper of the main map, made on first use.
inline MOSnap& myMOSnap() {
  static MOSnap snap;
  return snap;
}
