#pragma once
// The link of a tool window to a caller's map: while linked, the map's
// mouse-downs are picks of the window and its tracking-layer drawing calls
// the window; unlinking takes the window's marks off the tracking layer.
// And the pick itself: the feature under a click.

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <optional>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Map.h"
#include "platform/mo/Shape.h"

namespace MapPick {

// A feature found under a click: its shape, and the system and shape type
// of its layer.
struct Hit {
  mo::Shape Shape;
  mo::CoordSys System;
  int ShapeType = 0;
};

// The first feature layer of `map`, in the map's order, with a feature
// within three screen pixels of the click at (x, y) (twips) gives its first
// such feature; with `VisibleOnly` hidden layers are passed over. Nothing
// when no layer has one.
std::optional<Hit> FeatureAt(mo::Map& map, double x, double y, bool VisibleOnly);

class Link {
 public:
  Link() = default;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  ~Link() { Disconnect(); }

  // Links `receiver` to `map` (unlinking a map linked before); nothing
  // more for no map.
  void Connect(QObject* receiver, mo::Map* map, std::function<void(double x, double y)> mouseDown,
               std::function<void()> afterTrackingLayerDraw);
  // Ends the link and clears the tracking layer's events.
  void Unload();
  mo::Map* Map() const { return mMap.data(); }

 private:
  void Disconnect();
  QPointer<mo::Map> mMap;
  QMetaObject::Connection mDown, mDraw;
};

}  // namespace MapPick
