/*
 * Finds the feature under a click and ties a window's handlers to a map. FeatureAt keeps no state
 * between calls; Link holds two signal connections and a guarded pointer, which turns null by
 * itself when the map is destroyed, so Unload may come after that.
 */
#include "coordwin/MapPick.h"

#include "map/core/LayerPick.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/TrackingLayer.h"

namespace MapPick {

std::optional<Hit> FeatureAt(mo::Map& map, double x, double y, bool VisibleOnly) {
  const mo::Point at = map.ToMapPoint(x, y);
  const double tolerance = LayerPick::Tolerance(map);
  mo::Layers& layers = map.Layers();
  for (int i = 0; i < layers.Count(); ++i) {
    const mo::Layer layer = layers.Item(i);  // the feature layer lives in this handle
    const mo::MapLayer* features = layer.AsMapLayer();
    if (!features || (VisibleOnly && !features->Visible())) continue;
    const std::shared_ptr<mo::Recordset> found = LayerPick::Near(map, *features, at, tolerance);
    if (!found || found->Eof()) continue;
    return Hit{found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>(), features->CoordinateSystem(),
               features->ShapeType()};
  }
  return std::nullopt;
}

void Link::Connect(QObject* receiver, mo::Map* map, std::function<void(double, double)> mouseDown,
                   std::function<void()> afterTrackingLayerDraw) {
  // Without this, linking again would leave the old connections alive and deliver a click twice.
  Disconnect();
  mMap = map;
  if (!mMap) return;
  mDown = QObject::connect(mMap, &mo::Map::MouseDown, receiver,
                           [down = std::move(mouseDown)](int, int, double x, double y) { down(x, y); });
  mDraw = QObject::connect(mMap, &mo::Map::AfterTrackingLayerDraw, receiver,
                           [draw = std::move(afterTrackingLayerDraw)](QPainter*) { draw(); });
}

void Link::Disconnect() {
  QObject::disconnect(mDown);
  QObject::disconnect(mDraw);
}

void Link::Unload() {
  // The handlers go before the refresh below, which would otherwise have the window draw its marks
  // again.
  Disconnect();
  if (mMap) {
    mMap->TrackingLayer().ClearEvents();
    mMap->TrackingLayer().Refresh(true);
  }
  mMap.clear();
}

}  // namespace MapPick
