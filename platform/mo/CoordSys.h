#pragma once
// Coordinate systems of the map objects: geographic (GeoCoordSys) and
// projected (ProjCoordSys) systems with their datum, spheroid, projection and
// unit, on PROJ. Type codes are EPSG codes (4326 WGS 84, 9102 degree, 9001
// metre; projections by their EPSG method code). The objects are handles:
// copies share one object, so a datum read from a system and changed changes
// that system, as callers of the map objects expect. Default construction
// makes a new, empty object ("New"); CoordSys is "either kind, or Nothing".
//
// Files are ESRI WKT1 (shapefile ".prj"). Reading identifies the EPSG code of
// the system, so that Name, Type and parameters do not depend on the program
// that wrote the file.
//
// X is always easting or longitude, Y northing or latitude. A system object
// is used by one thread at a time; PROJ contexts and caches are per thread.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <string>

namespace mo {

class Shape;
class ShapeRef;
class Point;
class Points;

namespace detail {
struct SpheroidData;
struct DatumData;
struct UnitData;
struct ProjectionData;
struct GeoData;
struct ProjData;
}  // namespace detail

// The parameter codes of ProjCoordSys::GetParameter/SetParameter.
namespace ParameterCode {
constexpr int StandardParallel1 = 3078;
constexpr int StandardParallel2 = 3079;
constexpr int OriginLongitude = 3080;
constexpr int OriginLatitude = 3081;
constexpr int FalseEasting = 3082;
constexpr int FalseNorthing = 3083;
constexpr int CentralMeridian = 3088;  // longitude of the centre
constexpr int CentralParallel = 3089;  // latitude of the centre
constexpr int ScaleFactor = 3093;
constexpr int Azimuth = 3094;
constexpr int FirstPointLatitude = 36081;
constexpr int SecondPointLatitude = 36082;
constexpr int FirstPointLongitude = 36083;
constexpr int SecondPointLongitude = 36084;
constexpr int LongitudeOfCenter = 100012;
constexpr int LatitudeOfCenter = 100022;
}  // namespace ParameterCode

// The sixteen codes in the order in which systems are compared.
const int* ParameterCodes();  // 16 entries
constexpr int ParameterCodeCount = 16;

class Spheroid {
 public:
  Spheroid();
  int Type() const;
  // Makes this the predefined spheroid of the code; false (and no change)
  // for a code PROJ does not know as an ellipsoid.
  bool SetType(int code);
  QString Name() const;
  double SemiMajorAxis() const;
  double InverseFlattening() const;

 private:
  friend class Datum;
  friend class GeoCoordSys;
  explicit Spheroid(std::shared_ptr<detail::SpheroidData> d) : mD(std::move(d)) {}
  std::shared_ptr<detail::SpheroidData> mD;
};

class Datum {
 public:
  Datum();
  int Type() const;
  // The predefined datum of the code, with its spheroid (the spheroid
  // object is changed in place).
  bool SetType(int code);
  QString Name() const;
  mo::Spheroid Spheroid() const;

 private:
  friend class GeoCoordSys;
  explicit Datum(std::shared_ptr<detail::DatumData> d) : mD(std::move(d)) {}
  std::shared_ptr<detail::DatumData> mD;
};

class Unit {
 public:
  Unit();
  int Type() const;     // 9102 degree, 9001 metre, 0 not set
  bool SetType(int code);
  QString Name() const;

 private:
  friend class GeoCoordSys;
  friend class ProjCoordSys;
  explicit Unit(std::shared_ptr<detail::UnitData> d) : mD(std::move(d)) {}
  std::shared_ptr<detail::UnitData> mD;
};

// A projection method, by its EPSG method code (9807 Transverse Mercator, the
// Gauss-Krüger systems' method).
class Projection {
 public:
  Projection();
  int Type() const;  // 0 when none is set
  bool SetType(int code);
  QString Name() const;

 private:
  friend class ProjCoordSys;
  explicit Projection(std::shared_ptr<detail::ProjectionData> d) : mD(std::move(d)) {}
  std::shared_ptr<detail::ProjectionData> mD;
};

class CoordSys;

class GeoCoordSys {
 public:
  GeoCoordSys();
  int Type() const;  // EPSG code, 0 for a system defined by its parts
  // The predefined geographic system of the code, datum and unit included.
  bool SetType(int code);
  // The system's name; for one built from parts, the datum's name (or "" when
  // nothing is set).
  QString Name() const;
  bool IsProjected() const { return false; }
  // True when a datum or spheroid is set, i.e. coordinates mean something.
  bool IsDefined() const;
  mo::Datum Datum() const;
  void SetDatum(const mo::Datum& d);
  mo::Unit Unit() const;

  // Writes the system as an ESRI WKT1 ".prj", replacing the file.
  bool Export(const QString& path, QString* error = nullptr) const;

  // Coordinates of the source system, in place, into this system.
  bool TransformXY(const CoordSys& source, double* x, double* y, size_t n,
                   QString* error = nullptr) const;
  // A new shape: the shape, taken as being in source, in this system.
  Shape Transform(const CoordSys& source, const ShapeRef& shape, QString* error = nullptr) const;

  bool SameObject(const GeoCoordSys& o) const { return mD == o.mD; }

 private:
  friend class ProjCoordSys;
  friend class CoordSys;
  friend CoordSys CoordSysFromWkt(const QString&, QString*);
  explicit GeoCoordSys(std::shared_ptr<detail::GeoData> d) : mD(std::move(d)) {}
  std::shared_ptr<detail::GeoData> mD;
};

// A projected system. Besides a full definition it can be "undefined" (new,
// nothing set: coordinates pass through unchanged, Name "未知坐标系统") or a
// geographic system wrapped with no projection (it behaves as that geographic
// system: X longitude, Y latitude; Name that system's name).
class ProjCoordSys {
 public:
  ProjCoordSys();
  int Type() const;  // EPSG code, 0 when built from parts
  // The predefined projected system of the code with its geographic base,
  // projection, unit and parameters (new base and projection objects).
  bool SetType(int code);
  QString Name() const;
  bool IsProjected() const { return true; }
  // Neither a projection nor a defined geographic base.
  bool IsUndefined() const;
  // A defined geographic base and no projection.
  bool IsWrappedGeographic() const;

  mo::GeoCoordSys GeoCoordSys() const;
  void SetGeoCoordSys(const mo::GeoCoordSys& g);  // shares g
  mo::Projection Projection() const;
  void SetProjection(const mo::Projection& p);    // shares p
  mo::Unit Unit() const;

  // The value of one of the sixteen codes as the projection uses it; a code
  // that the projection does not use (or no projection) gives 0. A value set
  // for an unused code is kept, and applies if the projection changes.
  double GetParameter(int code) const;
  void SetParameter(int code, double value);

  bool Export(const QString& path, QString* error = nullptr) const;
  bool TransformXY(const CoordSys& source, double* x, double* y, size_t n,
                   QString* error = nullptr) const;
  Shape Transform(const CoordSys& source, const ShapeRef& shape, QString* error = nullptr) const;

  bool SameObject(const ProjCoordSys& o) const { return mD == o.mD; }

 private:
  friend class CoordSys;
  friend CoordSys CoordSysFromWkt(const QString&, QString*);
  explicit ProjCoordSys(std::shared_ptr<detail::ProjData> d) : mD(std::move(d)) {}
  std::shared_ptr<detail::ProjData> mD;
};

// Either kind of system, or Nothing (default).
class CoordSys {
 public:
  CoordSys() = default;
  CoordSys(const GeoCoordSys& g) : mGeo(g.mD) {}   // NOLINT: as the object model converts
  CoordSys(const ProjCoordSys& p) : mProj(p.mD) {}  // NOLINT

  bool IsNothing() const { return !mGeo && !mProj; }
  bool IsProjected() const { return bool(mProj); }
  // Null handles (IsNothing of the result's CoordSys) when of the other kind.
  GeoCoordSys AsGeoCoordSys() const;
  ProjCoordSys AsProjCoordSys() const;
  bool IsGeoCoordSys() const { return bool(mGeo); }

  QString Name() const;
  int Type() const;
  bool Export(const QString& path, QString* error = nullptr) const;

  // True when coordinates of this system can be placed on the earth: not
  // Nothing, not an undefined projected system, not an empty geographic one.
  bool IsDefined() const;

  // The PROJ definition the transformations use ("" when not defined).
  std::string Definition() const;

 private:
  std::shared_ptr<detail::GeoData> mGeo;
  std::shared_ptr<detail::ProjData> mProj;
};

// Reads an ESRI WKT1 ".prj" (or any WKT PROJ reads). Nothing when the file is
// missing or empty; Nothing with *error set when it cannot be parsed.
CoordSys ReadCoordSysFile(const QString& path, QString* error = nullptr);
CoordSys CoordSysFromWkt(const QString& wkt, QString* error = nullptr);

// The system as ESRI WKT1 text ("" for Nothing and an undefined system).
QString ToEsriWkt(const CoordSys& cs, QString* error = nullptr);

// Coordinates from one system into another, in place, in one pass. Nothing
// or an undefined system on either side leaves the coordinates unchanged
// (true). False when PROJ has no way between the two systems, or a point
// cannot be transformed (that point's values become HUGE_VAL).
bool TransformXY(const CoordSys& from, const CoordSys& to, double* x, double* y,
                 size_t n, QString* error = nullptr);

// A new shape: points, point sets, lines and polygons vertex by vertex (Z kept),
// a rectangle as the extent of its transformed corners. Nothing or an
// undefined system on either side gives an unchanged copy. Nothing for a
// Nothing shape, an ellipse, or when the transformation fails (*error says
// why).
Shape Transform(const CoordSys& from, const CoordSys& to, const ShapeRef& shape,
                QString* error = nullptr);
// The vertices of a point set in another system; false on failure.
bool TransformPoints(const CoordSys& from, const CoordSys& to, const Points& in, Points* out,
                     QString* error = nullptr);

// The comparison of the coordinate-system service: kinds, names and codes of
// the system, its base, datum and spheroid, its projection, and the sixteen
// parameters, exactly. Nothing, and systems that are not defined, equal
// nothing (two unknown systems are not the same system).
bool CompareCoordSys(const CoordSys& a, const CoordSys& b);
// A text of exactly what CompareCoordSys compares: two systems have the same
// key when, and only when, they compare equal. "" for a system that equals
// nothing (not defined, or a parameter that is not a number). A key made
// once says nothing about the system after a later change.
std::string CompareKey(const CoordSys& cs);

// What besides this program decides which system a ".prj" text reads as:
// PROJ's release, the path, size and modification time of its database, and
// the databases added to it (PROJ_AUX_DB).
// What was remembered of files read holds while this text is unchanged.
std::string ProjIdentity();

// A list of texts; filled with a predefined list, each entry "Name [code]".
class Strings {
 public:
  enum class List { GeoCoordSys, Datum, Spheroid, ProjCoordSys, Projection };
  void Clear() { mItems.clear(); }
  // Adds a text unless it is already there.
  void Add(const QString& s);
  int Count() const { return int(mItems.size()); }
  QString Item(int index) const { return mItems.value(index); }
  void Fill(List which);

 private:
  QStringList mItems;
};

}  // namespace mo
