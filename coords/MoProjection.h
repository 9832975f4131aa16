#pragma once
// The coordinate-system service: which system a ".prj" file holds, what a
// system is called in the library of named systems, whether two systems are
// the same, and carrying shapes and points from one system into another.
// The mathematics (datums, projections, the ".prj" text, the transformation)
// belongs to the map objects (platform/mo/CoordSys.h); this class drives them.
//
// The library is two folders of ".prj" files under the program folder,
// Model/CoordinateSystem/GeoCoordSys (searched first) and
// Model/CoordinateSystem/ProjCoordSys; a file's name less ".prj" is the name
// of the system it holds. A system that no library file holds is called
// "未知坐标系统".
//
// The class keeps no state; `myMoProjection()` is the shared instance and
// other instances behave the same. No operation shows a message; failures of
// the map objects come back through the optional error text. An absent system
// (a Nothing CoordSys) is never a failure: every operation has its result for
// it. The degree-text members (ToDms, ToDms3, SiteType, SiteValue, …) come
// from DegreeText.

#include <QString>

#include <memory>

#include "coords/DegreeText.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Shape.h"

class MoProjection : public DegreeText {
 public:
  // A shape held by handle. The transforming operations that leave a shape
  // as it is (a system is missing) hand back the very handle they were
  // given, so a change made through the result reaches the caller's shape;
  // otherwise the result is a new shape. A null handle is Nothing.
  using ShapeHandle = std::shared_ptr<mo::Shape>;

  // "未知坐标系统": the name of a system that matches no library file.
  static QString UnknownName();
  // The two library folders, without a trailing separator.
  static QString GeoLibraryFolder();
  static QString ProjLibraryFolder();

  // The system of "<Name>.prj" in the geographic library folder, or Nothing.
  mo::CoordSys GetCoordinateSystem(const QString& Name) const;

  // The library name of cs: the file name, less its last four characters, of
  // the first library file (geographic folder first, then projected; file
  // names in ascending order ignoring case) whose system compares equal;
  // "未知坐标系统" when none does or cs is Nothing. Never fails. Each call
  // sees the library as it is, but reads only files new or changed since
  // they were last read (CoordSysLibrary keeps what the others hold, also
  // for the next run).
  QString CoordinateSystemName(const mo::CoordSys& cs) const;

  // True when a and b are the same system: same kind, then names and codes
  // of the geographic system, its datum and spheroid, and for projected
  // systems their own name and code, the projection's name and code and the
  // sixteen parameters, all exactly. Nothing and undefined systems equal
  // nothing, not even each other; a geographic system wrapped as a projected
  // one (no projection) is compared as that geographic system.
  bool CompareCoordinateSystem(const mo::CoordSys& a, const mo::CoordSys& b) const;

  // The project-opening test: true when PROJ finds the definitions of the
  // two systems equivalent (names of the systems, datums and projections do
  // not count; a geographic system wrapped as a projected one is that
  // geographic system). Nothing and undefined systems are the same as
  // nothing. *nameA and *nameB receive the two library names, for messages.
  bool SameCoordinateSystem(const mo::CoordSys& a, const mo::CoordSys& b,
                            QString* nameA = nullptr, QString* nameB = nullptr) const;

  // The system of the ".prj" that belongs to Path: same folder, the name of
  // Path cut before its last "." and ".prj" (林区.shp, 林区.prj and 林区 all
  // read 林区.prj). The ".prj" is found without regard to case. Nothing when
  // the folder is empty or missing, or there is no such file; Nothing with
  // *error set when the file cannot be read or parsed.
  mo::CoordSys ReadCoordinateSystemFile(const QString& Path, QString* error = nullptr) const;

  // Writes cs as the ".prj" that belongs to Path (as above), replacing one
  // (also one whose name differs only in case).
  // Nothing is written for an empty path, a path with no folder or a Nothing
  // system (False without *error); False with *error when the write fails.
  bool WriteCoordinateSystemFile(const QString& Path, const mo::CoordSys& cs,
                                 QString* error = nullptr) const;

  // "投影=<projection>,基准=<datum of its base>" for a projected system,
  // "基准=<datum>" for a geographic one, "未知坐标系统" for Nothing. Names
  // that are not set are empty: an undefined projected system gives
  // "投影=,基准=", a geographic one wrapped with no projection
  // "投影=,基准=<datum>", a new geographic one "基准=".
  QString GetCoordinateSystemInfo(const mo::CoordSys& cs) const;

  // A new shape: shape, taken as being in Source, in Target (Target's
  // Transform). With Source or Target Nothing, the same handle (the value
  // form, which only borrows the shape, gives an unchanged copy). Nothing
  // with *error when the transformation fails.
  ShapeHandle ChangeObjectCoordinateSystem(const ShapeHandle& shape, const mo::CoordSys& Source,
                                           const mo::CoordSys& Target,
                                           QString* error = nullptr) const;
  mo::Shape ChangeObjectCoordinateSystem(const mo::ShapeRef& shape, const mo::CoordSys& Source,
                                         const mo::CoordSys& Target,
                                         QString* error = nullptr) const;
  // The point (x, y) carried from Source into Target; exactly (x, y) when
  // either is Nothing. A point that cannot be transformed gives NaN for X and
  // Y, with *error set.
  mo::Point ChangePointCoordinateSystem(double x, double y, const mo::CoordSys& Source,
                                        const mo::CoordSys& Target,
                                        QString* error = nullptr) const;

  // A new geographic system WGS 84 (code 4326): X longitude, Y latitude in
  // decimal degrees.
  mo::GeoCoordSys New_GeoCoordSys_WGS84() const;

  // The shape, taken as being in the projected system cs, in the geographic
  // system beneath cs (no change of datum); the shape unchanged (the same
  // handle, or a copy of a borrowed shape) for Nothing and for a geographic
  // cs.
  ShapeHandle GetGeoCoordSysObject(const mo::CoordSys& cs, const ShapeHandle& shape,
                                   QString* error = nullptr) const;
  mo::Shape GetGeoCoordSysObject(const mo::CoordSys& cs, const mo::ShapeRef& shape,
                                 QString* error = nullptr) const;
  // The same for a map layer, on the layer's CoordinateSystem(); the shape
  // unchanged when layer is null. Layer is the map layer type of the map
  // objects (anything with `mo::CoordSys CoordinateSystem() const`).
  template <class Layer>
  mo::Shape GetGeoCoordSysObject(const Layer* layer, const mo::ShapeRef& shape,
                                 QString* error = nullptr) const {
    if (!layer) return Copy(shape);
    return GetGeoCoordSysObject(mo::CoordSys(layer->CoordinateSystem()), shape, error);
  }
  template <class Layer>
  ShapeHandle GetGeoCoordSysObject(const Layer* layer, const ShapeHandle& shape,
                                   QString* error = nullptr) const {
    if (!layer) return shape;
    return GetGeoCoordSysObject(mo::CoordSys(layer->CoordinateSystem()), shape, error);
  }

  // The shape, taken as being in cs, in WGS 84 (transformed even when cs is
  // WGS 84 already); the shape unchanged (the same handle, or a copy of a
  // borrowed shape) when cs is Nothing.
  ShapeHandle GetGeoCoordSys_WGS84Object2(const mo::CoordSys& cs, const ShapeHandle& shape,
                                          QString* error = nullptr) const;
  mo::Shape GetGeoCoordSys_WGS84Object2(const mo::CoordSys& cs, const mo::ShapeRef& shape,
                                        QString* error = nullptr) const;
  // The same on a map layer's system; the shape unchanged when layer is null
  // or has no system.
  template <class Layer>
  mo::Shape GetGeoCoordSys_WGS84Object(const Layer* layer, const mo::ShapeRef& shape,
                                       QString* error = nullptr) const {
    if (!layer) return Copy(shape);
    return GetGeoCoordSys_WGS84Object2(mo::CoordSys(layer->CoordinateSystem()), shape, error);
  }
  template <class Layer>
  ShapeHandle GetGeoCoordSys_WGS84Object(const Layer* layer, const ShapeHandle& shape,
                                         QString* error = nullptr) const {
    if (!layer) return shape;
    return GetGeoCoordSys_WGS84Object2(mo::CoordSys(layer->CoordinateSystem()), shape, error);
  }

  // An independent copy of any shape (Nothing for Nothing).
  static mo::Shape Copy(const mo::ShapeRef& shape);
};

// The shared instance, created on first use.
MoProjection& myMoProjection();
