#include "platform/earth/EarthFlatView.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Map.h"
#include "platform/mo/Symbol.h"

namespace earth {

namespace {

mo::Points PointsOf(const QVector<QPointF>& part) {
  std::vector<mo::Point> v;
  v.reserve(part.size());
  for (const QPointF& p : part) v.emplace_back(p.x(), p.y());
  return mo::Points(std::move(v));
}
}  // namespace

EarthFlatView::EarthFlatView(ApplicationGE* model, QWidget* parent) : QWidget(parent), mModel(model) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  mMap = new mo::Map(this);
  mo::GeoCoordSys wgs84;
  wgs84.SetType(4326);
  mMap->SetCoordinateSystem(wgs84);
  mMap->SetBackColor(0x00F0E6D8);
  layout->addWidget(mMap);
  connect(mMap, &mo::Map::AfterTrackingLayerDraw, this, [this](QPainter* p) { Draw(p); });
  connect(mMap, &mo::Map::MouseDown, this, [this](int button, int, double, double) {
    if (button == 1) mMap->Pan();
  });
}

void EarthFlatView::Rebuild() {
  if (!mModel) return;
  mPolygons.clear();
  mLines.clear();
  mPoints.clear();
  std::function<void(const FeatureGE&)> take = [&](const FeatureGE& f) {
    for (const KmlGeometry& g : f.Geometry()) {
      if (g.parts.isEmpty()) continue;
      switch (g.kind) {
        case KmlGeometry::Polygon: {
          mo::Polygon polygon;
          for (const auto& part : g.parts) polygon.Parts().Add(PointsOf(part));
          mPolygons.push_back({&f, std::move(polygon)});
          break;
        }
        case KmlGeometry::Line:
          mLines.push_back({&f, mo::Line(PointsOf(g.parts.first()))});
          break;
        case KmlGeometry::Point:
          mPoints.push_back({&f, mo::Point(g.parts.first().first().x(), g.parts.first().first().y())});
          break;
      }
    }
    for (const auto& c : f.Children()) take(*c);
  };
  take(*mModel->GetTemporaryPlaces());
  Redraw();
}

void EarthFlatView::Forget() {
  mPolygons.clear();
  mLines.clear();
  mPoints.clear();
  mModel = nullptr;
}

void EarthFlatView::Redraw() { mMap->TrackingLayer().Refresh(true); }

void EarthFlatView::ShowCamera(const CameraInfoGE& c) {
  const double h = qMax(c.Range, 1.0) / kMetresPerDegree;
  const double w = h / qMax(std::cos(c.FocusPointLatitude * M_PI / 180), 0.05);
  mMap->SetExtent(mo::Rectangle(c.FocusPointLongitude - w / 2, c.FocusPointLatitude + h / 2,
                                c.FocusPointLongitude + w / 2, c.FocusPointLatitude - h / 2));
}

// The features in their KML styles, as the globe draws them: a polygon's
// fill in its PolyStyle colour unless <fill> is 0, its outline in the
// LineStyle colour unless <outline> is 0, a line in the LineStyle colour and
// width; each colour with its alpha.
void EarthFlatView::Draw(QPainter* painter) {
  const auto bgr = [](quint32 kml) { return int(kml & 0xffffff); };  // aabbggrr
  const auto alpha = [](quint32 kml) { return double((kml >> 24) & 0xff) / 255; };
  const auto draw = [&](const mo::ShapeRef& shape, const mo::Symbol& symbol, quint32 colour) {
    if (alpha(colour) <= 0) return;
    painter->save();
    painter->setOpacity(alpha(colour));
    mMap->DrawShape(shape, symbol);
    painter->restore();
  };
  for (const auto& i : mPolygons) {
    if (!i.feature->Showing()) continue;
    const KmlStyle& style = i.feature->Style();
    const mo::ShapeRef shape(i.shape);
    if (style.fill) {
      mo::Symbol fill;
      fill.SetSymbolType(mo::moFillSymbol);
      fill.SetStyle(mo::moSolidFill);
      fill.SetColor(bgr(style.polyColor));
      fill.SetOutline(false);
      draw(shape, fill, style.polyColor);
    }
    if (style.outline) {
      mo::Symbol outline;
      outline.SetSymbolType(mo::moFillSymbol);
      outline.SetStyle(mo::moTransparentFill);
      outline.SetOutline(true);
      outline.SetOutlineColor(bgr(style.lineColor));
      draw(shape, outline, style.lineColor);
    }
  }
  for (const auto& i : mLines) {
    if (!i.feature->Showing()) continue;
    const KmlStyle& style = i.feature->Style();
    mo::Symbol line;
    line.SetSymbolType(mo::moLineSymbol);
    line.SetColor(bgr(style.lineColor));
    line.SetSize(qMax(1, int(std::lround(style.lineWidth))));
    draw(i.shape, line, style.lineColor);
  }
  mo::Symbol marker;
  marker.SetSymbolType(mo::moPointSymbol);
  marker.SetStyle(mo::moCircleMarker);
  marker.SetColor(0x0000FFFF);
  marker.SetSize(6);
  for (const auto& i : mPoints)
    if (i.feature->Showing()) mMap->DrawShape(i.shape, marker);
}

}  // namespace earth
