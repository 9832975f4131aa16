#include "map/core/LayerPick.h"

#include <algorithm>
#include <cmath>

#include "platform/mo/CoordSys.h"
#include "platform/vb/Screen.h"

namespace LayerPick {

bool Carried(const mo::Map& map, const mo::MapLayer& layer) {
  const mo::CoordSys mapCs = map.CoordinateSystem();
  const mo::CoordSys layerCs = layer.CoordinateSystem();
  return !mapCs.IsNothing() && !layerCs.IsNothing() && mapCs.IsDefined() && layerCs.IsDefined() &&
         !mo::CompareCoordSys(layerCs, mapCs);
}

double Tolerance(const mo::Map& map) { return map.ToMapDistance(3 * vb::Screen::TwipsPerPixelX()); }

std::shared_ptr<mo::Recordset> Near(const mo::Map& map, const mo::MapLayer& layer, const mo::Point& at,
                                    double tolerance, const QString& expression) {
  if (!Carried(map, layer)) return layer.SearchByDistance(mo::Shape(at), tolerance, expression);
  // The point and four points at the tolerance around it: the tolerance in
  // the layer's system is the farthest of those from the carried point, so a
  // pick is never narrower than it looks on the map.
  double x[5] = {at.X(), at.X() + tolerance, at.X() - tolerance, at.X(), at.X()};
  double y[5] = {at.Y(), at.Y(), at.Y(), at.Y() + tolerance, at.Y() - tolerance};
  if (!mo::TransformXY(map.CoordinateSystem(), layer.CoordinateSystem(), x, y, 5)) return nullptr;
  for (int i = 0; i < 5; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return nullptr;
  double reach = 0;
  for (int i = 1; i < 5; ++i) reach = std::max(reach, std::hypot(x[i] - x[0], y[i] - y[0]));
  return layer.SearchByDistance(mo::Shape(mo::Point(x[0], y[0])), reach, expression);
}

mo::Shape OnMap(const mo::Map& map, const mo::MapLayer& layer, const mo::Shape& shape) {
  if (!Carried(map, layer)) return shape;
  return mo::Transform(layer.CoordinateSystem(), map.CoordinateSystem(), shape);
}

}  // namespace LayerPick
