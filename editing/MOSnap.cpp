#include "editing/MOSnap.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/mo/FeatureStore.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/WindowDC.h"
#include "platform/vb/Screen.h"

namespace {

constexpr double kToleranceTwips = 30;
constexpr int kMarkerColor = 16711680;  // blue

double Distance(const mo::Point& a, const mo::Point& b) {
  return std::hypot(a.X() - b.X(), a.Y() - b.Y());
}

// The foot of the perpendicular from `p` to the straight line through a and
// b. A vertical edge (both ends of exactly the same X) gives its X with p's Y.
mo::Point Foot(const mo::Point& p, const mo::Point& a, const mo::Point& b) {
  if (a.X() == b.X()) return mo::Point(a.X(), p.Y());
  const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
  const double t = ((p.X() - a.X()) * dx + (p.Y() - a.Y()) * dy) / (dx * dx + dy * dy);
  return mo::Point(a.X() + t * dx, a.Y() + t * dy);
}

// Whole window pixels of a position in twips, as the window's integer
// coordinates take them (half to even).
int ToPixel(double twips, double twipsPerPixel) {
  return static_cast<int>(std::lrint(twips / twipsPerPixel));
}

// The polylines of the marker of `kind` centred on (x, y).
std::vector<QPolygon> MarkerFigures(int kind, int x, int y) {
  switch (kind) {
    case MOSnap::kVertex:  // a square of 11 pixels
      return {QPolygon({{x - 5, y - 5}, {x + 5, y - 5}, {x + 5, y + 5}, {x - 5, y + 5},
                        {x - 5, y - 5}})};
    case MOSnap::kMidpoint:  // a triangle on its base
      return {QPolygon({{x, y - 5}, {x + 5, y + 5}, {x - 5, y + 5}, {x, y - 5}})};
    case MOSnap::kPerpendicular:  // an L with a small square corner inside it
      return {QPolygon({{x - 4, y}, {x, y}, {x, y + 5}}),
              QPolygon({{x - 5, y - 5}, {x - 5, y + 5}, {x + 5, y + 5}})};
    case MOSnap::kEdge:  // two triangles meeting at the centre
      return {QPolygon({{x - 5, y - 5}, {x + 5, y - 5}, {x - 5, y + 5}, {x + 5, y + 5},
                        {x - 5, y - 5}})};
    default:
      return {};
  }
}

}  // namespace

MOSnap::MOSnap() = default;

MOSnap::~MOSnap() { Unbind(); }

void MOSnap::Unbind() {
  for (const QMetaObject::Connection& c : mConnections) QObject::disconnect(c);
  mConnections.clear();
}

bool MOSnap::IniClass(mo::Map* map, const LayerArg& layer, bool allLayers) {
  if (!map) return false;
  if (map != mMap) {
    // A snap point and its marker belong to the map they were found on.
    EraseSnapMarker();
    mSnapPoint.reset();
    mSnapKind = kNone;
    Unbind();
    mMap = map;
    mConnections.push_back(QObject::connect(
        map, &mo::Map::MouseMove, map,
        [this](int button, int shift, double x, double y) { Map_MouseMove(button, shift, x, y); }));
    mConnections.push_back(QObject::connect(
        map, &mo::Map::MouseDown, map,
        [this](int button, int shift, double x, double y) { Map_MouseDown(button, shift, x, y); }));
  }
  if (const int* index = std::get_if<int>(&layer)) {
    mSnapLayer = *index;
  } else if (const QString* name = std::get_if<QString>(&layer)) {
    mo::Layers& layers = map->Layers();
    for (int i = 0; i < layers.Count(); ++i)
      if (layers.Item(i).Name() == *name) {
        mSnapLayer = i;
        break;
      }
  }
  mAllLayers = allLayers;
  return true;
}

bool MOSnap::SetLastMDPt(const mo::Point& point) {
  mLastMDPt = point;
  return true;
}

void MOSnap::Map_MouseMove(int, int, double x, double y) {
  if (mKey) SearchSnapPoint(x, y);
}

// The base of the next perpendicular: where the click snapped to, else the
// point under the cursor.
void MOSnap::Map_MouseDown(int, int, double x, double y) {
  if (!mKey || !mMap) return;
  mLastMDPt = mSnapPoint ? *mSnapPoint : mMap->ToMapPoint(x, y);
}

bool MOSnap::SearchSnapPoint(double x, double y) {
  if (!mMap) {
    mMarker.clear();
    mSnapPoint.reset();
    mSnapKind = kNone;
    return false;
  }
  const mo::Point cursor = mMap->ToMapPoint(x, y);
  const double tolerance = mMap->ToMapDistance(kToleranceTwips);
  Candidate best;
  // A map that shows nothing has no tolerance: nothing is near.
  if (tolerance > 0) {
    mo::Layers& layers = mMap->Layers();
    if (mAllLayers) {
      for (int i = 0; i < layers.Count() && best.kind != kVertex; ++i) {
        mo::Layer entry = layers.Item(i);
        mo::MapLayer* layer = entry.AsMapLayer();
        if (!layer || !layer->Visible()) continue;
        const Candidate c = SearchLayerSnapPoint(*layer, cursor, tolerance);
        if (c.kind < best.kind) best = c;
      }
    } else {
      mo::Layer entry = layers.Item(mSnapLayer);
      if (mo::MapLayer* layer = entry.AsMapLayer())
        best = SearchLayerSnapPoint(*layer, cursor, tolerance);
    }
  }
  EraseSnapMarker();
  if (best.kind == kNone)
    mSnapPoint.reset();
  else
    mSnapPoint = best.point;
  mSnapKind = best.kind;
  DrawSnapMarker(mSnapPoint, mSnapKind);
  return best.kind != kNone;
}

MOSnap::Candidate MOSnap::SearchLayerSnapPoint(mo::MapLayer& layer, const mo::Point& cursor,
                                               double tolerance) const {
  const int type = layer.ShapeType();
  if (type != mo::moShapeTypePoint && type != mo::moShapeTypeLine &&
      type != mo::moShapeTypePolygon)
    return {};
  // Only what is in sight counts; the layer's searches elsewhere see what
  // they saw before.
  const mo::Rectangle area = layer.AreaOfInterest();
  layer.SetAreaOfInterest(mMap->Extent());
  const std::shared_ptr<mo::Recordset> found = layer.SearchByDistance(cursor, tolerance, QString());
  layer.SetAreaOfInterest(area);
  if (!found) return {};
  const std::shared_ptr<mo::FeatureStore> store = found->Store();
  if (!store) return {};

  Candidate best;
  for (int fid : found->Ids()) {
    if (!store->Live(fid)) continue;
    const mo::shp::Geometry& shape = store->GeometryOf(fid);
    if (type == mo::moShapeTypePoint) {
      if (shape.VertexCount() < 1) continue;
      return {mo::Point(shape.xy[0], shape.xy[1]), kVertex};
    }
    const Candidate c =
        SearchFeatureSnapPoint(shape, type == mo::moShapeTypePolygon, cursor, tolerance);
    if (c.kind < best.kind) best = c;
    if (best.kind == kVertex) break;
  }
  return best;
}

MOSnap::Candidate MOSnap::SearchFeatureSnapPoint(const mo::shp::Geometry& shape, bool polygon,
                                                 const mo::Point& cursor,
                                                 double tolerance) const {
  Candidate best;
  const int n = shape.VertexCount();
  const int partCount = shape.parts.empty() ? (n > 0 ? 1 : 0) : int(shape.parts.size());
  for (int k = 0; k < partCount; ++k) {
    const int from = shape.parts.empty() ? 0 : std::clamp(shape.parts[k], 0, n);
    const int to = k + 1 < partCount ? std::clamp(shape.parts[k + 1], from, n) : n;
    const int count = to - from;
    if (count <= 0) continue;
    // A ring is walked closed: point `count` is its first point again.
    auto vertex = [&](int i) {
      const size_t j = 2 * size_t(from + (i == count ? 0 : i));
      return mo::Point(shape.xy[j], shape.xy[j + 1]);
    };
    const int last = polygon ? count : count - 1;
    for (int i = 1; i <= last; ++i) {
      const mo::Point a = vertex(i - 1), b = vertex(i);
      if (!(cursor.DistanceToSegment(a, b) < tolerance)) continue;
      if (Distance(cursor, a) < tolerance) return {a, kVertex};
      if (Distance(cursor, b) < tolerance) return {b, kVertex};
      const mo::Point mid((a.X() + b.X()) / 2, (a.Y() + b.Y()) / 2);
      if (Distance(cursor, mid) < tolerance && best.kind > kMidpoint) {
        best = {mid, kMidpoint};
        continue;
      }
      if (mLastMDPt && best.kind > kPerpendicular) {
        const mo::Point base = Foot(*mLastMDPt, a, b);
        if (Distance(cursor, base) < tolerance) {
          best = {base, kPerpendicular};
          break;  // the rest of this part is not looked at
        }
      }
      if (best.kind >= kEdge) best = {Foot(cursor, a, b), kEdge};
    }
  }
  return best;
}

bool MOSnap::DrawSnapMarker(const std::optional<mo::Point>& point, int kind) {
  mMarker.clear();
  if (!point) return true;
  if (!mMap) return false;
  double x = 0, y = 0;
  mMap->FromMapPoint(*point, &x, &y);
  const std::vector<QPolygon> figures =
      MarkerFigures(kind, ToPixel(x, vb::Screen::TwipsPerPixelX()),
                    ToPixel(y, vb::Screen::TwipsPerPixelY()));
  mo::WindowDC dc(mMap);
  dc.SetPen(kMarkerColor, 1);
  for (const QPolygon& f : figures) {
    if (!dc.DrawPolyline(f)) return false;
    mMarker.push_back(f);
  }
  return true;
}

void MOSnap::EraseSnapMarker() {
  if (mMap) {
    mo::WindowDC dc(mMap);
    dc.SetPen(kMarkerColor, 1);
    for (const QPolygon& f : mMarker)
      if (dc.Shows(mo::XorFigure::kPolyline, f)) dc.DrawPolyline(f);
  }
  mMarker.clear();
}
