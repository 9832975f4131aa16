/*
 * Decides whether a shape may be imported and words the reason if not. The constructor fixes the
 * permitted rectangle once; Problem then picks the test by shape type, descending from parts to
 * points. Lines and polygons go to GEOS only after all their coordinates have passed, and the
 * first problem found ends the search.
 */
#include "import/ImportShapeCheck.h"

#include <cmath>

#include "platform/mo/AreaOfUse.h"
#include "platform/mo/Geos.h"
#include "platform/mo/Line.h"
#include "platform/mo/Parts.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Shape.h"

namespace {

// Degrees added around PROJ's area of use: a county that reaches a little
// past the edge of its projection zone is still mapped in that zone.
constexpr double kMarginDegrees = 2;
// Beyond this no map of the earth reaches, in metres or degrees.
constexpr double kFar = 1e9;

// Twelve significant digits keep large projected coordinates readable: 4567890.1234567 is shown as
// 4567890.12346.
QString Coordinate(double x, double y) {
  return QStringLiteral("[%1,%2]").arg(QString::number(x, 'g', 12), QString::number(y, 'g', 12));
}

QString PointsProblem(const ImportShapeCheck& check, const mo::Points& points) {
  for (int i = 0; i < points.Count(); ++i) {
    const mo::Point& p = points.Item(i);
    // The shape is already in the layer's system, so the same point serves as the given and the
    // placed position.
    const QString why = check.PointProblem(p.X(), p.Y(), p);
    if (!why.isEmpty()) return why;
  }
  return QString();
}

QString PartsProblem(const ImportShapeCheck& check, const mo::Parts& parts) {
  for (int i = 0; i < parts.Count(); ++i) {
    const QString why = PointsProblem(check, parts.Item(i));
    if (!why.isEmpty()) return why;
  }
  return QString();
}

// GEOS's verdict on a line or polygon.
QString GeosProblem(const mo::ShapeRef& shape, bool polygon) {
  const mo::geos::Geom g = mo::geos::ToGeos(shape);
  GEOSContextHandle_t h = mo::geos::Handle();
  // A failed conversion is reported like an empty geometry, and must be caught before the validity
  // calls use the pointer.
  if (!g || GEOSisEmpty_r(h, g.get()) == 1)
    return polygon ? QStringLiteral("图形无效(面积为零)") : QStringLiteral("图形无效(长度为零)");
  // Only 1 means valid; GEOS returns 2 for an exception, which therefore falls through and is
  // refused.
  if (GEOSisValid_r(h, g.get()) == 1) return QString();
  // GEOS allocates this text, so it is copied into a QString and then released with GEOSFree_r.
  char* reason = GEOSisValidReason_r(h, g.get());
  QString text = reason ? QString::fromUtf8(reason) : QString();
  if (reason) GEOSFree_r(h, reason);
  // "Self-intersection[3 4]" becomes "自相交 [3 4]", keeping the location; other reasons stay in
  // GEOS's wording.
  if (text.startsWith(QLatin1String("Self-intersection")) ||
      text.startsWith(QLatin1String("Ring Self-intersection")))
    text = QStringLiteral("自相交 ") + text.mid(text.indexOf(QLatin1Char('[')));
  return QStringLiteral("图形无效(") + text.trimmed() + QLatin1Char(')');
}

}  // namespace

ImportShapeCheck::ImportShapeCheck(const mo::CoordSys& cs) {
  if (mo::AreaOfUse(cs, kMarginDegrees, &mArea)) return;
  // Without a known area, systems in degrees get the whole globe, and projected or undefined ones
  // the far bound.
  if (cs.IsDefined() && (!cs.IsProjected() || cs.AsProjCoordSys().IsWrappedGeographic()))
    mArea = mo::Rectangle(-180, 90, 180, -90);
  else
    mArea = mo::Rectangle(-kFar, kFar, kFar, -kFar);
}

QString ImportShapeCheck::PointProblem(double x, double y, const mo::Point& placed,
                                       bool area) const {
  if (!std::isfinite(x) || !std::isfinite(y))
    return QStringLiteral("坐标") + Coordinate(x, y) + QStringLiteral("不是有效数值");
  const double px = placed.X(), py = placed.Y();
  // The finite test is needed besides the bounds, because comparisons with NaN are false and would
  // let it pass. Points exactly on the edge are accepted.
  if (!std::isfinite(px) || !std::isfinite(py) ||
      (area && (px < mArea.MinX() || px > mArea.MaxX() || py < mArea.MinY() || py > mArea.MaxY())))
    return QStringLiteral("坐标") + Coordinate(x, y) + QStringLiteral("超出坐标系统的有效范围");
  return QString();
}

QString ImportShapeCheck::Problem(const mo::ShapeRef& shape) const {
  // Points and multipoints need only the coordinate test, having no rings or segments to validate.
  if (const mo::Point* p = shape.As<mo::Point>()) return PointProblem(p->X(), p->Y(), *p);
  if (const mo::Points* ps = shape.As<mo::Points>()) return PointsProblem(*this, *ps);
  if (const mo::Line* l = shape.As<mo::Line>()) {
    const QString why = PartsProblem(*this, l->Parts());
    return why.isEmpty() ? GeosProblem(shape, false) : why;
  }
  if (const mo::Polygon* pg = shape.As<mo::Polygon>()) {
    const QString why = PartsProblem(*this, pg->Parts());
    return why.isEmpty() ? GeosProblem(shape, true) : why;
  }
  return QString();
}
