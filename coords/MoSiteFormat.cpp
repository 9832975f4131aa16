/*
 * Keeps a geographic and a projected form of one point in step through a projected system, and
 * writes angles as entry text. Each setter stores the point it is given, transforms it between the
 * system and its geographic base, and replaces the other form only on success. The text writers
 * use none of that state.
 */
#include "coords/MoSiteFormat.h"

#include <cmath>

#include "coords/DegreeText.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Conversion.h"

namespace {

// The point of a transformation's result, or false when it gave none.
bool ResultPoint(const mo::Shape& result, std::shared_ptr<mo::Point>* out, QString* error) {
  const mo::Point* p = result.AsPoint();
  if (!p) {
    // A message already left by the transformation is kept; this one only fills an empty text.
    if (error && error->isEmpty()) *error = QStringLiteral("坐标转换的结果不是点");
    return false;
  }
  *out = std::make_shared<mo::Point>(*p);
  return true;
}

QString Number(double value) { return DegreeText::NumberText(value); }

// The whole degrees of |value| and the sign of value, as the writers take
// them apart; false when the degrees do not fit a 16-bit integer.
bool Degrees(double value, double* a, int* c, int* sign) {
  if (!std::isfinite(value)) return false;
  *a = std::fabs(value);
  const double whole = std::floor(*a);
  // Tested before the cast, so the conversion to int cannot overflow; 32767.9 still passes.
  if (whole > 32767) return false;
  *c = static_cast<int>(whole);
  *sign = *a / value < 0 ? -1 : 1;
  return true;
}

// Angle-entry text has the degree text's degree sign; its minute and second
// marks are the other way round.
constexpr QChar kDegree = DegreeText::DegreeSign;

}  // namespace

const mo::ProjCoordSys& MoSiteFormat::System() {
  // The field is public and can be set to a null handle at any time, so it is checked on every
  // use.
  if (mo::CoordSys(ProjCoordSysValue).IsNothing()) ProjCoordSysValue = mo::ProjCoordSys();
  return ProjCoordSysValue;
}

void MoSiteFormat::SetProjCoordSysValue(const mo::ProjCoordSys& cs) { ProjCoordSysValue = cs; }

bool MoSiteFormat::SetGeoPoint(std::shared_ptr<mo::Point> point, QString* error) {
  GeoPoint = std::move(point);
  const mo::ProjCoordSys& cs = System();
  std::shared_ptr<mo::Point> projected;
  // The result goes to a local first, so a failure leaves ProjPoint as it was. Dereferencing
  // GeoPoint makes an empty point if a null one was given.
  if (!ResultPoint(cs.Transform(cs.GeoCoordSys(), *GeoPoint, error), &projected, error))
    return false;
  ProjPoint = std::move(projected);
  return true;
}

bool MoSiteFormat::SetGeoPoint1(double X, double Y, QString* error) {
  return SetGeoPoint(std::make_shared<mo::Point>(X, Y), error);
}

bool MoSiteFormat::SetProjPoint(std::shared_ptr<mo::Point> point, QString* error) {
  ProjPoint = std::move(point);
  const mo::ProjCoordSys& cs = System();
  std::shared_ptr<mo::Point> geographic;
  if (!ResultPoint(cs.GeoCoordSys().Transform(cs, *ProjPoint, error), &geographic, error))
    return false;
  GeoPoint = std::move(geographic);
  return true;
}

bool MoSiteFormat::SetProjPoint1(double X, double Y, QString* error) {
  return SetProjPoint(std::make_shared<mo::Point>(X, Y), error);
}

QString MoSiteFormat::ToD(double value) const { return Number(value) + kDegree; }

QString MoSiteFormat::ToDm(double value) const {
  if (value == 0) return QStringLiteral("0°0\"");
  double a = 0;
  int c = 0, sign = 1;
  if (!Degrees(value, &a, &c, &sign)) return QString();
  // For -10.25 the minutes come from 10.25 - 10, giving -10°15".
  const double minutes = vb::Round((a - c) * 60, 20);
  return QString::number(c * sign) + kDegree + Number(minutes) + u'"';
}

QString MoSiteFormat::ToDms(double value) const {
  if (value == 0) return QStringLiteral("0°0\"0'");
  double a = 0;
  int c = 0, sign = 1;
  if (!Degrees(value, &a, &c, &sign)) return QString();
  const double m = (a - c) * 60;
  const int e = static_cast<int>(std::floor(m));
  // For 10.015625, m is 0.9375, so e is 0 and s is 56.25: 10°0"56.25'.
  const double s = vb::Round((m - e) * 60, 20);
  return QString::number(c * sign) + kDegree + QString::number(e) + u'"' + Number(s) + u'\'';
}

MoSiteFormat& myMoSiteFormat() {
  // Callers share this one object, so a setter call replaces the points the others read.
  static MoSiteFormat instance;
  return instance;
}
