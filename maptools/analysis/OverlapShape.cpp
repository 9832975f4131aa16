/*
 * Holds the calculations of the overlap analysis: cell pairs become a polygon, and a shape becomes
 * a measure line or a flat list of vertices, which is then thinned to those worth a number. The
 * functions keep no state between calls. NumberedVertices returns positions in the list it was
 * given, so a caller must look them up in that same list.
 */
#include "maptools/analysis/OverlapShape.h"

#include <cmath>

#include "platform/mo/Line.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/vb/Conversion.h"

namespace OverlapShape {

namespace {

// `value` can be written even when the result is false, so callers must test the result first.
bool Numeric(const QString& text, double* value) {
  bool ok = false;
  const double v = vb::CDbl(text, &ok);
  if (ok) *value = v;
  return ok && vb::IsNumeric(text);
}

QString Figure(double v) { return vb::Format(v, QStringLiteral("0.00")); }

}  // namespace

mo::Shape BuildPolygon(const std::vector<Cells>& rows) {
  const QString part = QStringLiteral("Part");
  mo::Polygon polygon;
  mo::Points ring;
  auto close = [&] {
    if (ring.Count() > 2) polygon.Parts().Add(ring);
    // The points are discarded even when the ring was too short to keep, so they cannot run into
    // the next ring.
    ring = mo::Points();
  };
  for (const Cells& row : rows) {
    double x = 0, y = 0;
    if (Numeric(row.first, &x) && Numeric(row.second, &y))
      ring.Add(mo::Point(x, y));
    else if (row.first == part && row.second == part)
      close();
  }
  // Closes the last ring, which needs no "Part" row after it.
  close();
  if (polygon.Parts().Count() == 0) return mo::Shape();
  return mo::Shape(std::move(polygon));
}

QString MeasureText(const mo::Shape& polygon) {
  const double area = std::fabs(polygon.Area());
  // An area of 1000 square metres gives 1000 * 3 / 2000, written as 1.50.
  return QStringLiteral("对象信息:[") + Figure(area * 3 / 2000) + QStringLiteral("亩,") +
         Figure(area) + QStringLiteral("平方米,") + Figure(std::fabs(polygon.Length())) +
         QStringLiteral("米]");
}

std::vector<mo::Point> Vertices(const mo::Shape& shape) {
  const mo::Parts* parts = nullptr;
  if (const mo::Line* l = shape.AsLine()) parts = &l->Parts();
  if (const mo::Polygon* p = shape.AsPolygon()) parts = &p->Parts();
  std::vector<mo::Point> out;
  if (!parts) return out;
  for (int i = 0; i < parts->Count(); ++i)
    for (const mo::Point& p : parts->Item(i).Vertices()) out.push_back(p);
  return out;
}

std::vector<int> NumberedVertices(const std::vector<mo::Point>& vertices, double Tolerance) {
  std::vector<int> numbered;
  for (int i = 0; i < static_cast<int>(vertices.size()); ++i) {
    bool near = false;
    // Only numbered vertices block later ones. With x at 0, 4 and 8 and a tolerance of 5, the
    // second is left out and the third, 8 away from the first, is numbered: the result is 0 and 2.
    for (int j : numbered) {
      if (std::hypot(vertices[i].X() - vertices[j].X(), vertices[i].Y() - vertices[j].Y()) <
          Tolerance) {
        near = true;
        break;
      }
    }
    if (!near) numbered.push_back(i);
  }
  return numbered;
}

QString ToDms(double value) {
  if (value == 0) return QStringLiteral("0°0\"0'");
  if (!std::isfinite(value)) return QString();
  const double v = std::fabs(value);
  const double d = std::floor(v);
  const double minutes = (v - d) * 60;
  const double m = std::floor(minutes);
  // -12.5125 splits into 12 degrees and 30.75 minutes, then 30 minutes and 45 seconds, and gives
  // -12°30"45'.
  const double s = vb::CDbl(vb::Format((minutes - m) * 60, QStringLiteral("0.0000")));
  const double degrees = value < 0 ? -d : d;
  return vb::CStr(degrees) + QChar(0x00B0) + vb::CStr(m) + u'"' + vb::CStr(s) + u'\'';
}

}  // namespace OverlapShape
