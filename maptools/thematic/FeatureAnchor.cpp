/*
 * Finds a layer's records and reduces a feature's shape to one point, giving null or nothing where
 * there is none.
 */
#include "maptools/thematic/FeatureAnchor.h"

#include "platform/mo/Field.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"

std::shared_ptr<mo::Recordset> FeatureRecords(mo::Map& map, int index) {
  if (index < 0) return nullptr;
  const mo::Layer layer = map.Layers().Item(index);
  const mo::MapLayer* features = layer.AsMapLayer();
  return features ? features->Records() : nullptr;
}

std::optional<mo::Point> FeatureAnchor(const mo::Field& shape) {
  if (shape.IsNothing()) return std::nullopt;
  const QVariant v = shape.Value();
  // The cast below is valid only when the variant holds exactly a mo::Shape.
  if (v.metaType() != QMetaType::fromType<mo::Shape>()) return std::nullopt;
  const mo::Shape& s = *static_cast<const mo::Shape*>(v.constData());
  switch (s.ShapeType()) {
    case mo::moShapeTypePoint: return *s.AsPoint();
    case mo::moShapeTypeLine:
    // An extent from (0, 0) to (10, 4) gives (5, 2).
    case mo::moShapeTypePolygon: return s.Extent().Center();
    default: return std::nullopt;
  }
}
