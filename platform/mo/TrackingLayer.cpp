/*
 * Holds the shapes drawn over a map's layers and tells the map when to redraw them. The layer and
 * its GeoEvent handles share the event data: the layer owns it through shared pointers, while an
 * event reaches back through a weak pointer and its index. A change made through a handle updates
 * the matching entry of the drawn array and then calls the changed callback. The arrays events and
 * drawn must stay the same length and in the same order, since DrawItems reads them side by side.
 */
#include "platform/mo/TrackingLayer.h"

#include <algorithm>

#include "platform/mo/LayerDrawing.h"

namespace mo {

// What a draw reads of an event, kept beside it in one array: a draw of
// tens of thousands of point events reads them in a row instead of visiting
// each event.
struct DrawnEvent {
  double x = 0, y = 0;  // a point's coordinates
  int symbolIndex = 0;
  bool point = false;  // else the event's shape is drawn
};

struct TrackingLayer::Impl {
  std::function<void()> changed;
  std::function<void(bool)> refresh;
  std::vector<mo::Symbol> symbols;
  // Handed out for symbol indexes out of range, so that Symbol can return a reference.
  mo::Symbol scratch;
  std::vector<std::shared_ptr<GeoEvent::Data>> events;
  std::vector<DrawnEvent> drawn;  // drawn[i] of events[i]
  bool visible = true;

  void Changed() const {
    if (changed) changed();
  }
  // Event i changed its shape or symbol.
  void Changed(int i);
  // drawn made again from events, after a removal.
  void Renumber();
};

struct GeoEvent::Data {
  Shape shape;
  QString tag;
  int symbolIndex = 0;
  int index = -1;  // kept current by the layer; -1 once removed
  // Weak, because the layer already owns the event: a shared pointer here would make a cycle and
  // keep both alive.
  std::weak_ptr<TrackingLayer::Impl> layer;

  // Tells the layer that an event still on it has changed.
  void Changed() const {
    // An index of -1 marks a removed event, which may be changed freely without touching the
    // layer.
    if (index < 0) return;
    if (auto l = layer.lock()) l->Changed(index);
  }

  // Copies what a draw needs. A shape that is not a point leaves x and y at 0 and point false, and
  // DrawItems then refers to the shape itself.
  DrawnEvent Drawn() const {
    DrawnEvent d;
    d.symbolIndex = symbolIndex;
    if (const Point* p = shape.AsPoint()) {
      d.point = true;
      d.x = p->X();
      d.y = p->Y();
    }
    return d;
  }
};

void TrackingLayer::Impl::Changed(int i) {
  // The copy is renewed before the callback, which may draw at once and must not see the old place
  // or symbol.
  if (i >= 0 && size_t(i) < events.size()) drawn[size_t(i)] = events[size_t(i)]->Drawn();
  Changed();
}

void TrackingLayer::Impl::Renumber() {
  drawn.resize(events.size());
  for (size_t k = 0; k < events.size(); ++k) {
    events[k]->index = int(k);
    drawn[k] = events[k]->Drawn();
  }
}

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
    // An empty extent has no centre to measure from, so the shape stays where it is and no redraw
    // is asked for.
    if (e.IsEmpty()) return;
    const Point c = e.Center();
    // An extent from (0, 0) to (10, 4) has its centre at (5, 2); moving it to (20, 20) shifts the
    // whole shape by (15, 18).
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

// Existing symbols below the new count keep their settings. References from Symbol and pointers
// from DrawItems may dangle after this, and no redraw is asked for.
void TrackingLayer::SetSymbolCount(int n) { d->symbols.resize(std::max(n, 0)); }

mo::Symbol& TrackingLayer::Symbol(int i) {
  if (i < 0 || i >= SymbolCount()) {
    // Reset on each call, so settings written through one bad index do not show up through the
    // next.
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
  // The index is the size before the push, which is the slot the event is about to take.
  e.d->index = static_cast<int>(d->events.size());
  e.d->layer = d;
  d->events.push_back(e.d);
  d->drawn.push_back(e.d->Drawn());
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
  d->drawn.erase(d->drawn.begin() + i);
  // Later events move down one place: with i = 1 of four, the events at 2 and 3 become 1 and 2.
  // Their entries in drawn were shifted by the erase.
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
    // Marked here because the elements past the new end hold moved-from pointers once remove_if is
    // done.
    e->index = -1;
    return true;
  });
  if (gone == events.end()) return;
  events.erase(gone, events.end());
  d->Renumber();
  d->Changed();
}

void TrackingLayer::ClearEvents() {
  if (d->events.empty()) return;
  for (auto& e : d->events) e->index = -1;
  d->events.clear();
  d->drawn.clear();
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

void TrackingLayer::DrawItems(std::vector<DrawItem>* items) const {
  items->clear();
  items->resize(d->drawn.size());
  for (size_t i = 0; i < d->drawn.size(); ++i) {
    const DrawnEvent& e = d->drawn[i];
    DrawItem& item = (*items)[i];
    // An index out of range draws with the scratch symbol. The pointers lead into the layer's own
    // storage, so a change of the events or symbols ends their use.
    item.symbol = &Symbol(e.symbolIndex);
    if (e.point) {
      item.x = e.x;
      item.y = e.y;
    } else {
      item.shape = &d->events[i]->shape;
    }
  }
}

}  // namespace mo
