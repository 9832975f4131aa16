#pragma once
// The tracking layer of a map: shapes drawn over the layers, each with one
// of the layer's symbols (GeoEvents), redrawn without redrawing the layers.
// Adding, changing or removing an event redraws the tracking layer.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mo/Shape.h"
#include "platform/mo/Symbol.h"

namespace mo {

class TrackingLayer;
struct DrawItem;

// One event. Copies refer to the same event; an event removed from its
// layer keeps its values but changes nothing on the map.
class GeoEvent {
 public:
  GeoEvent() = default;  // Nothing
  bool IsNothing() const { return !d; }

  Shape GetShape() const;
  void SetShape(const Shape& s);
  QString Tag() const;
  void SetTag(const QString& tag);
  int SymbolIndex() const;
  void SetSymbolIndex(int i);
  // Position in its layer's event list; -1 when removed.
  int Index() const;
  // Moves the shape by (dx, dy) / puts a point event at (x, y).
  void Move(double dx, double dy);
  void MoveTo(double x, double y);

  bool operator==(const GeoEvent& o) const { return d == o.d; }

 private:
  friend class TrackingLayer;
  struct Data;
  std::shared_ptr<Data> d;
};

class TrackingLayer {
 public:
  // `changed` is called (the map redraws its tracking layer) after every
  // change of the events or of Visible.
  explicit TrackingLayer(std::function<void()> changed = {});
  ~TrackingLayer();
  TrackingLayer(const TrackingLayer&) = delete;
  TrackingLayer& operator=(const TrackingLayer&) = delete;

  // Symbols: SymbolCount new symbols when raised (index 0 a marker).
  int SymbolCount() const;
  void SetSymbolCount(int n);
  mo::Symbol& Symbol(int i);  // out of range: a scratch symbol
  const mo::Symbol& Symbol(int i) const;

  GeoEvent AddEvent(const Shape& shape, int symbolIndex);
  int EventCount() const;
  GeoEvent Event(int i) const;  // Nothing out of range
  // The first event with that tag (exact); Nothing when none.
  GeoEvent FindEvent(const QString& tag) const;
  // The shape of event i without a copy (Nothing out of range).
  const Shape& ShapeAt(int i) const;
  void RemoveEvent(int i);
  // Removes, in one pass, every event whose tag begins with prefix.
  void RemoveEventsWithTagPrefix(const QString& prefix);
  void ClearEvents();

  // Hiding stops the events from drawing; the tracking-layer draw events of
  // the map still come (things are drawn in them while the events are
  // hidden).
  bool Visible() const;
  void SetVisible(bool on);

  // Asks the map to redraw the tracking layer (erase: wipe what was drawn
  // over the map since the last redraw). Set by the map.
  void Refresh(bool erase = true);
  void SetRefreshHandler(std::function<void(bool erase)> h);

 private:
  friend class GeoEvent;
  friend class Map;
  // The events in drawing order (index 0 first) with their symbols, without
  // copying shapes. Valid until the events or symbols change.
  void DrawItems(std::vector<DrawItem>* items) const;
  struct Impl;
  std::shared_ptr<Impl> d;
};

}  // namespace mo
