#pragma once
// The features the thematic tools draw over, and the point of a feature over
// which they draw its bars or its label.

#include <memory>
#include <optional>

#include "platform/mo/Point.h"

namespace mo {
class Field;
class Map;
class Recordset;
}  // namespace mo

// The records of the feature layer (layer type 0) at `index` of the map;
// null for an index that names no layer and for an image layer.
std::shared_ptr<mo::Recordset> FeatureRecords(mo::Map& map, int index);

// A point's own position, the centre of a line's or a polygon's extent
// (which may lie outside a polygon); nothing for a record without a shape and
// for any other shape type (point sets among them).
std::optional<mo::Point> FeatureAnchor(const mo::Field& shape);
