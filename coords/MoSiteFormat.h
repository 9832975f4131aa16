#pragma once
// Converts one point between longitude/latitude (decimal degrees, on the
// datum of the projected system) and the coordinates of one projected
// system, and keeps both forms of the last point side by side: a caller sets
// one form and reads the other straight from the fields. No change of datum
// takes place. Changing the system does not convert the stored points again.
//
// The fields hold the objects given to them, not copies: a caller that later
// moves its point moves the stored one. A field that holds no object makes a
// new one when it is used (an empty point, an undefined projected system), so
// a field set to nothing works on a fresh object.
//
// Through an undefined projected system (nothing set) the coordinates pass
// unchanged, as the map objects transform such a system.
//
// `myMoSiteFormat()` is the shared instance, set to the system coordinate
// system at start-up; other instances serve private conversions.

#include <QString>

#include <cstddef>
#include <memory>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Point.h"

// A point field: shares the point object it is given; when it holds none,
// using it makes a new, empty point.
class MoPointField {
 public:
  MoPointField() = default;
  MoPointField(std::nullptr_t) {}  // NOLINT: "Set GeoPoint = Nothing"
  MoPointField(std::shared_ptr<mo::Point> p) : mP(std::move(p)) {}  // NOLINT

  mo::Point& operator*() const { return *Object(); }
  mo::Point* operator->() const { return Object().get(); }
  // The object held, made first when there is none.
  const std::shared_ptr<mo::Point>& Object() const {
    if (!mP) mP = std::make_shared<mo::Point>();
    return mP;
  }
  bool IsNothing() const { return !mP; }

 private:
  mutable std::shared_ptr<mo::Point> mP;
};

class MoSiteFormat {
 public:
  // The projected system of the conversions (a handle: it is the caller's
  // object). A null handle is replaced by a new, undefined system on use.
  mo::ProjCoordSys ProjCoordSysValue;
  // The last point as longitude (X) and latitude (Y), decimal degrees.
  MoPointField GeoPoint;
  // The last point as easting (X) and northing (Y) of ProjCoordSysValue.
  MoPointField ProjPoint;

  void SetProjCoordSysValue(const mo::ProjCoordSys& cs);

  // GeoPoint becomes the point given; ProjPoint a new point, its projection.
  // False (and *error) when the map objects cannot transform it: GeoPoint is
  // then the point given and ProjPoint keeps its previous value.
  bool SetGeoPoint(std::shared_ptr<mo::Point> point, QString* error = nullptr);
  bool SetGeoPoint1(double X, double Y, QString* error = nullptr);
  // ProjPoint becomes the point given; GeoPoint a new point, its geographic
  // form. Failure as for SetGeoPoint, the other way round.
  bool SetProjPoint(std::shared_ptr<mo::Point> point, QString* error = nullptr);
  bool SetProjPoint1(double X, double Y, QString* error = nullptr);

  // Angle-entry text (degree sign, minutes before a double quote, seconds
  // before an apostrophe). Only the degrees carry the sign, and they are
  // written as a whole number, so a value above -1 and below 0 loses it.
  // ToDms and ToDm give "" for whole degrees beyond a 16-bit integer
  // (32768 or more in magnitude) and for a value that is not a number.
  QString ToDms(double value) const;
  QString ToDm(double value) const;
  QString ToD(double value) const;

 private:
  // ProjCoordSysValue, made first when it holds no system.
  const mo::ProjCoordSys& System();
};

// The shared instance, created on first use.
MoSiteFormat& myMoSiteFormat();
