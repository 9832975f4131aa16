#pragma once
// Picks on the layers of a map. A layer in another coordinate system than
// its map is drawn carried into the map's system, so what the user clicks is
// a point of the map's system: every pick on a layer carries the point and
// the tolerance into the layer's own system before it searches, and a found
// shape comes back into the map's system to be drawn or framed there.

#include <QString>
#include <memory>

#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Point.h"
#include "platform/mo/Shape.h"

namespace LayerPick {

// Whether `layer` is drawn carried from its own system into the map's
// (both defined and not the same system).
bool Carried(const mo::Map& map, const mo::MapLayer& layer);

// The pick tolerance of the identify and table clicks: three screen pixels
// at the map's present scale, in map units.
double Tolerance(const mo::Map& map);

// The records of `layer` within `tolerance` map units of `at`, a point of
// the map's system, as SearchByDistance gives them (newest first). For a
// carried layer the point and the tolerance are carried into the layer's
// system first; a point that does not carry finds nothing (null).
std::shared_ptr<mo::Recordset> Near(const mo::Map& map, const mo::MapLayer& layer, const mo::Point& at,
                                    double tolerance, const QString& expression = QString());

// A shape of `layer` in the map's system, as the map draws it: a copy when
// the layer is not carried, Nothing when it does not carry.
mo::Shape OnMap(const mo::Map& map, const mo::MapLayer& layer, const mo::Shape& shape);

}  // namespace LayerPick
