#include "platform/mo/TrackingLayer.h"

#include <algorithm>

namespace mo {

struct TrackingLayer::Impl {
  std::function<void()> changed;
  std::function<void(bool)> refresh;
  std::vector<mo::Symbol> symbols;
  mo::Symbol scratch;
  std::vector<std::shared_ptr<GeoEvent::Data>> events;
  bool visible = true;

  void Changed() const {
    if (changed) changed();
  }
};

struct GeoEvent::Data {
  Shape shape;
  QString tag;
  int symbolIndex = 0;
  int index = -1;  // kept current by the layer; -1 once removed
  std::weak_ptr<TrackingLayer::Impl> layer;

  // Tells the layer that an event still on it has changed.
  void Changed() const {
    if (index < 0) return;
    if (auto l = layer.lock()) l->Changed();
  }
};

namespace {

void OffsetShape(Shape& s, double dx, double dy) {
  if (auto p = s.AsPoint())
    p->Offset(dx, dy);
  else if (auto p = s.AsPoints())
    p->Offset(dx, dy);
  else if (auto p = s.AsLine())
    p->Offset(dx, dy);
  else if (auto p = s.AsPolygon())
    p->Offset(dx, dy);
  else if (auto p = s.AsRectangle())
    p->Offset(dx, dy);
  else if (auto p = s.AsEllipse())
    p->Offset(dx, dy);
}

}  // namespace

// --- GeoEvent -------------------------------------------------------------

Shape GeoEvent::GetShape() const { return d ? d->shape : Shape(); }

void GeoEvent::SetShape(const Shape& s) {
  if (!d) return;
  d->shape = s;
  d->Changed();
}

QString GeoEvent::Tag() const { return d ? d->tag : QString(); }

// The tag is not drawn, so setting it does not redraw.
void GeoEvent::SetTag(const QString& tag) {
  if (d) d->tag = tag;
}

int GeoEvent::SymbolIndex() const { return d ? d->symbolIndex : 0; }

void GeoEvent::SetSymbolIndex(int i) {
  if (!d) return;
  d->symbolIndex = i;
  d->Changed();
}

int GeoEvent::Index() const { return d ? d->index : -1; }

void GeoEvent::Move(double dx, double dy) {
  if (!d || d->shape.IsNothing()) return;
  OffsetShape(d->shape, dx, dy);
  d->Changed();
}

// A point goes to (x, y); any other shape is moved so that the centre of
// its extent lies there.
void GeoEvent::MoveTo(double x, double y) {
  if (!d || d->shape.IsNothing()) return;
  if (Point* p = d->shape.AsPoint()) {
    p->SetX(x);
    p->SetY(y);
  } else {
    const Rectangle e = d->shape.Extent();
    if (e.IsEmpty()) return;
    const Point c = e.Center();
    OffsetShape(d->shape, x - c.X(), y - c.Y());
  }
  d->Changed();
}

// --- TrackingLayer --------------------------------------------------------

TrackingLayer::TrackingLayer(std::function<void()> changed) : d(std::make_shared<Impl>()) {
  d->changed = std::move(changed);
  d->symbols.resize(1);
}

TrackingLayer::~TrackingLayer() {
  // Events outlive the layer as plain values.
  for (auto& e : d->events) e->index = -1;
}

int TrackingLayer::SymbolCount() const { return static_cast<int>(d->symbols.size()); }

void TrackingLayer::SetSymbolCount(int n) { d->symbols.resize(std::max(n, 0)); }

mo::Symbol& TrackingLayer::Symbol(int i) {
  if (i < 0 || i >= SymbolCount()) {
    d->scratch = mo::Symbol();
    return d->scratch;
  }
  return d->symbols[i];
}

const mo::Symbol& TrackingLayer::Symbol(int i) const {
  if (i < 0 || i >= SymbolCount()) return d->scratch;
  return d->symbols[i];
}

GeoEvent TrackingLayer::AddEvent(const Shape& shape, int symbolIndex) {
  if (shape.IsNothing()) return GeoEvent();
  GeoEvent e;
  e.d = std::make_shared<GeoEvent::Data>();
  e.d->shape = shape;
  e.d->symbolIndex = symbolIndex;
  e.d->index = static_cast<int>(d->events.size());
  e.d->layer = d;
  d->events.push_back(e.d);
  d->Changed();
  return e;
}

int TrackingLayer::EventCount() const { return static_cast<int>(d->events.size()); }

GeoEvent TrackingLayer::Event(int i) const {
  GeoEvent e;
  if (i >= 0 && i < EventCount()) e.d = d->events[i];
  return e;
}

GeoEvent TrackingLayer::FindEvent(const QString& tag) const {
  GeoEvent e;
  for (const auto& ev : d->events) {
    if (ev->tag == tag) {
      e.d = ev;
      break;
    }
  }
  return e;
}

void TrackingLayer::RemoveEvent(int i) {
  if (i < 0 || i >= EventCount()) return;
  d->events[i]->index = -1;
  d->events.erase(d->events.begin() + i);
  for (int k = i; k < EventCount(); ++k) d->events[k]->index = k;
  d->Changed();
}

const Shape& TrackingLayer::ShapeAt(int i) const {
  static const Shape nothing;
  if (i < 0 || i >= EventCount()) return nothing;
  return d->events[size_t(i)]->shape;
}

void TrackingLayer::RemoveEventsWithTagPrefix(const QString& prefix) {
  auto& events = d->events;
  const auto gone = std::remove_if(events.begin(), events.end(), [&](const auto& e) {
    if (!e->tag.startsWith(prefix)) return false;
    e->index = -1;
    return true;
  });
  if (gone == events.end()) return;
  events.erase(gone, events.end());
  for (int k = 0; k < EventCount(); ++k) events[size_t(k)]->index = k;
  d->Changed();
}

void TrackingLayer::ClearEvents() {
  if (d->events.empty()) return;
  for (auto& e : d->events) e->index = -1;
  d->events.clear();
  d->Changed();
}

bool TrackingLayer::Visible() const { return d->visible; }

void TrackingLayer::SetVisible(bool on) {
  if (d->visible == on) return;
  d->visible = on;
  d->Changed();
}

void TrackingLayer::Refresh(bool erase) {
  if (d->refresh) d->refresh(erase);
}

void TrackingLayer::SetRefreshHandler(std::function<void(bool erase)> h) {
  d->refresh = std::move(h);
}

void TrackingLayer::ForEachEvent(
    const std::function<void(const Shape&, int symbolIndex)>& f) const {
  for (const auto& e : d->events) f(e->shape, e->symbolIndex);
}

}  // namespace mo
