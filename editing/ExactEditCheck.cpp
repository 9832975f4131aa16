#include "editing/ExactEditCheck.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/mo/Geos.h"
#include "platform/mo/Line.h"
#include "platform/mo/Parts.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/vb/Conversion.h"

namespace {

// Points closer to one line than this share of the ring's size count as on
// it: typed decimals are seldom exact in binary.
constexpr double kFlatShare = 1e-9;

QString Refused(const QString& what) { return what + QStringLiteral(",不能保存！"); }

// To the centimetre: a place to look at, not a value to copy.
QString CoordinateText(double x, double y) {
  const auto cm = [](double v) { return vb::CStr(std::isfinite(v) ? std::round(v * 100) / 100 : v); };
  return QLatin1Char('[') + cm(x) + QLatin1Char(',') + cm(y) + QLatin1Char(']');
}

// "第k部分" before a fault of one part, when the shape has more than one.
QString PartName(int index, int count) {
  return count > 1 ? QStringLiteral("第") + QString::number(index + 1) + QStringLiteral("部分")
                   : QString();
}

QString NonFinite(const mo::Points& points) {
  for (const mo::Point& p : points.Vertices())
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y()))
      return Refused(QStringLiteral("坐标") + CoordinateText(p.X(), p.Y()) +
                     QStringLiteral("不是有效数值"));
  return QString();
}

QString NonFinite(const mo::Parts& parts) {
  for (int i = 0; i < parts.Count(); ++i) {
    const QString fault = NonFinite(parts.Item(i));
    if (!fault.isEmpty()) return fault;
  }
  return QString();
}

int DistinctCount(const std::vector<mo::Point>& v) {
  std::vector<std::pair<double, double>> xy;
  xy.reserve(v.size());
  for (const mo::Point& p : v) xy.emplace_back(p.X(), p.Y());
  std::sort(xy.begin(), xy.end());
  return static_cast<int>(std::unique(xy.begin(), xy.end()) - xy.begin());
}

// Whether every vertex lies on the line through the first vertex and the
// one farthest from it.
bool OnOneLine(const std::vector<mo::Point>& v) {
  const double x0 = v.front().X(), y0 = v.front().Y();
  double fx = 0, fy = 0, far = 0;
  for (const mo::Point& p : v) {
    const double dx = p.X() - x0, dy = p.Y() - y0, d = dx * dx + dy * dy;
    if (d > far) {
      far = d;
      fx = dx;
      fy = dy;
    }
  }
  if (far == 0) return true;
  for (const mo::Point& p : v) {
    // Twice the area of the triangle, over the base: the distance times it.
    const double cross = (p.X() - x0) * fy - (p.Y() - y0) * fx;
    if (std::abs(cross) > kFlatShare * far) return false;
  }
  return true;
}

QString LineFault(const mo::Line& line) {
  const int n = line.Parts().Count();
  for (int i = 0; i < n; ++i)
    if (DistinctCount(line.Parts().Item(i).Vertices()) < 2)
      return Refused((n > 1 ? PartName(i, n) : QStringLiteral("线的")) + QStringLiteral("长度为零"));
  return QString();
}

// GEOS's reason and place for an invalid geometry; empty when valid.
QString InvalidReason(const GEOSGeometry* g, double* x, double* y) {
  GEOSContextHandle_t h = mo::geos::Handle();
  char* reason = nullptr;
  GEOSGeometry* location = nullptr;
  const char valid = GEOSisValidDetail_r(h, g, 0, &reason, &location);
  QString text;
  if (valid != 1) text = reason ? QString::fromUtf8(reason) : QStringLiteral("GEOS");
  if (location) {
    GEOSGeomGetX_r(h, location, x);
    GEOSGeomGetY_r(h, location, y);
    GEOSGeom_destroy_r(h, location);
  }
  if (reason) GEOSFree_r(h, reason);
  return text;
}

// One ring alone: it must enclose some area without crossing itself.
QString RingFault(const mo::Points& ring, const QString& part, mo::geos::Geom* geom) {
  const std::vector<mo::Point>& v = ring.Vertices();
  if (DistinctCount(v) < 3 || OnOneLine(v))
    return Refused(part + QStringLiteral("面积为零(各点在一条直线上)"));
  *geom = mo::geos::ToGeos(mo::Shape(mo::Polygon(ring)));
  if (!*geom) return Refused(part + QStringLiteral("图形无效"));
  double x = 0, y = 0;
  if (InvalidReason(geom->get(), &x, &y).isEmpty()) return QString();
  return Refused(part + QStringLiteral("边界自相交(交点") + CoordinateText(x, y) +
                 QLatin1Char(')'));
}

QString PolygonFault(const mo::Polygon& polygon) {
  const mo::Parts& parts = polygon.Parts();
  const int n = parts.Count();
  GEOSContextHandle_t h = mo::geos::Handle();
  std::vector<mo::geos::Geom> rings;
  for (int i = 0; i < n; ++i) {
    mo::geos::Geom g;
    const QString fault = RingFault(parts.Item(i), PartName(i, n), &g);
    if (!fault.isEmpty()) return fault;
    rings.push_back(std::move(g));
  }
  // Two rings share area only as island and hole, one wholly inside the
  // other; any other overlap or crossing lays islands over each other.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      if (!parts.Item(i).Extent().Intersects(parts.Item(j).Extent())) continue;
      const GEOSGeometry* a = rings[i].get();
      const GEOSGeometry* b = rings[j].get();
      if (GEOSRelatePattern_r(h, a, b, "T********") == 1 && GEOSWithin_r(h, a, b) != 1 &&
          GEOSWithin_r(h, b, a) != 1)
        return Refused(PartName(i, n) + QStringLiteral("与") + PartName(j, n) +
                       QStringLiteral("重叠"));
    }
  const mo::geos::Geom whole = mo::geos::ToGeos(mo::Shape(polygon));
  if (!whole) return Refused(QStringLiteral("图形无效"));
  double x = 0, y = 0;
  const QString reason = InvalidReason(whole.get(), &x, &y);
  if (!reason.isEmpty())
    return Refused(QStringLiteral("图形无效(") + reason + QStringLiteral(",在") +
                   CoordinateText(x, y) + QLatin1Char(')'));
  double area = 0;
  if (GEOSArea_r(h, whole.get(), &area) != 1 || !(area > 0))
    return Refused(QStringLiteral("面积为零"));
  return QString();
}

}  // namespace

QString ExactEditShapeFault(const mo::Shape& shape, int shapeType, bool modifying) {
  switch (shapeType) {
    case mo::moShapeTypePoint: {
      const mo::Points* points = shape.AsPoints();
      if (!points || (modifying && points->Count() == 0))
        return Refused(QStringLiteral("坐标点太少:点至少需要1个点"));
      return NonFinite(*points);
    }
    case mo::moShapeTypeLine: {
      const mo::Line* line = shape.AsLine();
      if (!line) return Refused(QStringLiteral("坐标点太少:线至少需要2个点"));
      const QString fault = NonFinite(line->Parts());
      return fault.isEmpty() ? LineFault(*line) : fault;
    }
    case mo::moShapeTypePolygon: {
      const mo::Polygon* polygon = shape.AsPolygon();
      if (!polygon) return Refused(QStringLiteral("坐标点太少:面至少需要3个点"));
      const QString fault = NonFinite(polygon->Parts());
      return fault.isEmpty() ? PolygonFault(*polygon) : fault;
    }
    default:
      return QString();
  }
}

QString ShapeWriteFault(const mo::Shape& shape, int shapeType) {
  if (shapeType == mo::moShapeTypePoint) {
    if (const mo::Point* p = shape.AsPoint()) {
      mo::Points one;
      one.Add(*p);
      return NonFinite(one);
    }
  }
  return ExactEditShapeFault(shape, shapeType, true);
}
