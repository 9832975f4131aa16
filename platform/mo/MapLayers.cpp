// The entries of a map's layer list and the list itself.

#include "platform/mo/Map.h"

namespace mo {

// --- Layer ----------------------------------------------------------------

int Layer::LayerType() const {
  if (AsMapLayer()) return 0;
  if (AsImageLayer()) return 1;
  return -1;
}

QString Layer::Name() const {
  if (auto l = AsMapLayer()) return l->Name();
  if (auto l = AsImageLayer()) return l->Name();
  return QString();
}

QString Layer::Tag() const {
  if (auto l = AsMapLayer()) return l->Tag();
  if (auto l = AsImageLayer()) return l->Tag();
  return QString();
}

bool Layer::Visible() const {
  if (auto l = AsMapLayer()) return l->Visible();
  if (auto l = AsImageLayer()) return l->Visible();
  return false;
}

void Layer::SetVisible(bool on) {
  if (auto l = AsMapLayer()) l->SetVisible(on);
  if (auto l = AsImageLayer()) l->SetVisible(on);
}

Rectangle Layer::Extent() const {
  if (auto l = AsMapLayer()) return l->Extent();
  if (auto l = AsImageLayer()) return l->Extent();
  return Rectangle();
}

CoordSys Layer::CoordinateSystem() const {
  if (auto l = AsMapLayer()) return l->CoordinateSystem();
  if (auto l = AsImageLayer()) return l->CoordinateSystem();
  return CoordSys();
}

// Feature layers compare as objects (copies share one layer). Image layers
// offer no identity test, so two entries for the same file under the same
// name and tag count as the same layer.
bool Layer::operator==(const Layer& o) const {
  if (auto a = AsMapLayer()) {
    auto b = o.AsMapLayer();
    return b && *a == *b;
  }
  if (auto a = AsImageLayer()) {
    auto b = o.AsImageLayer();
    return b && *a == *b;
  }
  return o.IsNothing();
}

// --- Layers ---------------------------------------------------------------

int Layers::Count() const { return static_cast<int>(mItems.size()); }

Layer Layers::Item(int index) const {
  if (index < 0 || index >= Count()) return Layer();
  return mItems[index];
}

Layer Layers::Item(const QString& name) const { return Item(IndexOf(name)); }

int Layers::IndexOf(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (mItems[i].Name().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool Layers::Add(const Layer& layer) {
  if (auto l = layer.AsMapLayer()) {
    if (!l->Valid()) return false;
  } else if (auto l = layer.AsImageLayer()) {
    if (!l->Valid()) return false;
  } else {
    return false;
  }
  const bool first = mItems.empty();
  mItems.insert(mItems.begin(), layer);
  // A map shows everything when its first layer comes (or while it still
  // shows nothing, after layers without records).
  if (first || mMap->Extent().IsEmpty()) mMap->SetExtent(mMap->FullExtent());
  mMap->LayersChanged();
  return true;
}

void Layers::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  mItems.erase(mItems.begin() + index);
  mMap->LayersChanged();
}

void Layers::Clear() {
  if (mItems.empty()) return;
  mItems.clear();
  mMap->LayersChanged();
}

void Layers::MoveTo(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
  Layer l = mItems[from];
  mItems.erase(mItems.begin() + from);
  mItems.insert(mItems.begin() + to, l);
  mMap->LayersChanged();
}

}  // namespace mo
