/*
 * Holds geographic and projected coordinate systems as parts (datum, spheroid, projection,
 * parameters), turns them into PROJ definitions, reads and writes them as WKT, and transforms and
 * compares them. The parts sit behind shared pointers, so one part can belong to several systems,
 * and a setter that affects a definition ends with Touch() to outdate the cached ones.
 * Definition() is the hub: transformations and export start from it, and it yields the remembered
 * EPSG code or WKT while the part key still matches, else a definition built from the parts. Code
 * that fills a system must therefore set the parts first and take the snapshot key last.
 */
#include "platform/mo/CoordSys.h"

#include "platform/mo/Proj.h"
#include "platform/mo/Shape.h"
#include "platform/vb/FileModes.h"

#include <proj_experimental.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <type_traits>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace mo {

namespace detail {

// Any change to any part of any system; a system's cached definition is
// valid while this has not moved.
std::atomic<std::uint64_t> gGeneration{1};
// One counter serves all systems because a shared part does not know which systems hold it. The
// price is that any change makes each system work out its definition again at its next use.
// Relaxed order is enough for the counter itself, which publishes no other data.
inline void Touch() { gGeneration.fetch_add(1, std::memory_order_relaxed); }

// The counter starts at 1, so a new cache with generation 0 counts as outdated and is filled at
// its first use.
struct DefCache {
  std::uint64_t generation = 0;
  std::string definition;
};

// A semi-major axis of 0 means that no spheroid is set; an inverse flattening of 0 stands for a
// sphere. The type is the EPSG code, or 0 for a spheroid that is not predefined.
struct SpheroidData {
  int type = 0;
  QString name;
  double a = 0;
  double invf = 0;
};

// Comparing typeSpheroid with the type of the current spheroid tells whether the datum still has
// the spheroid it was predefined with; only then may its EPSG code stand for the whole in
// GeoDefinitionFromParts.
struct DatumData {
  int type = 0;
  QString name;
  std::shared_ptr<SpheroidData> sph = std::make_shared<SpheroidData>();
  int typeSpheroid = 0;  // the spheroid of the predefined datum
};

struct UnitData {
  int type = 0;
};

struct ProjectionData {
  int type = 0;
  QString name;
};

// A system remembers the definition it was made from (an EPSG code or the
// text of a file) together with the key of its parts at that time; as long as
// the parts are unchanged that definition is used, else one built from parts.
struct GeoData {
  int type = 0;
  QString name;
  std::shared_ptr<DatumData> datum = std::make_shared<DatumData>();
  std::shared_ptr<UnitData> unit = std::make_shared<UnitData>();
  std::string snapKey, snapDef;
  DefCache cache;
};

struct ProjData {
  int type = 0;
  QString name;
  std::shared_ptr<GeoData> geo = std::make_shared<GeoData>();
  std::shared_ptr<ProjectionData> proj = std::make_shared<ProjectionData>();
  std::shared_ptr<UnitData> unit = std::make_shared<UnitData>();
  // Keyed by our parameter codes, in degrees, metres or as a plain ratio. A missing entry means
  // DefaultValue, and entries the current method does not use may stay here without effect.
  std::map<int, double> params;
  std::string snapKey, snapDef;
  DefCache cache;
};

}  // namespace detail

using namespace detail;
using proj::Context;
using proj::PjPtr;

namespace {

const QString kUnknownName = QStringLiteral("未知坐标系统");

// CompareCoordSys and CompareKey both walk this table, so a parameter left out of it takes no part
// in comparisons. The array is sized by ParameterCodeCount: raising that count without adding an
// entry leaves a trailing 0.
const int kParameterCodes[ParameterCodeCount] = {3088, 3082, 3083, 3078, 3079, 3081, 3080, 3089,
                                                 3093, 3094, 36081, 36082, 36083, 36084, 100012,
                                                 100022};

// ---- projection methods and their parameters -----------------------------

enum class Kind { Angle, Linear, Scale };

// Ties an EPSG parameter to our code for it. Two EPSG parameters may share one code: the latitudes
// of natural origin (8801) and of false origin (8821) both appear as 3081, so callers need not
// know which kind of origin a method has.
struct MethodParam {
  int epsg;
  const char* name;
  int code;  // our parameter code
  Kind kind;
};

struct Method {
  int code;
  const char* name;
  std::vector<MethodParam> params;
};

const MethodParam kLat0{8801, "Latitude of natural origin", 3081, Kind::Angle};
const MethodParam kLon0{8802, "Longitude of natural origin", 3088, Kind::Angle};
const MethodParam kK0{8805, "Scale factor at natural origin", 3093, Kind::Scale};
const MethodParam kFE{8806, "False easting", 3082, Kind::Linear};
const MethodParam kFN{8807, "False northing", 3083, Kind::Linear};
const MethodParam kLat1{8823, "Latitude of 1st standard parallel", 3078, Kind::Angle};
const MethodParam kLat2{8824, "Latitude of 2nd standard parallel", 3079, Kind::Angle};
const MethodParam kLatF{8821, "Latitude of false origin", 3081, Kind::Angle};
const MethodParam kLonF{8822, "Longitude of false origin", 3088, Kind::Angle};
const MethodParam kEF{8826, "Easting at false origin", 3082, Kind::Linear};
const MethodParam kNF{8827, "Northing at false origin", 3083, Kind::Linear};

// The one table that decides which projections can be set by code, taken apart into parameters and
// built from parts. A new row is picked up by FindMethod and by the list of projections. The order
// of a row's parameters is also their order in ProjKey.
const std::vector<Method>& Methods() {
  static const std::vector<Method> m = {
      {9807, "Transverse Mercator", {kLat0, kLon0, kK0, kFE, kFN}},
      {9804, "Mercator (variant A)", {kLat0, kLon0, kK0, kFE, kFN}},
      {9805, "Mercator (variant B)", {kLat1, kLon0, kFE, kFN}},
      {9801, "Lambert Conic Conformal (1SP)", {kLat0, kLon0, kK0, kFE, kFN}},
      {9802, "Lambert Conic Conformal (2SP)", {kLatF, kLonF, kLat1, kLat2, kEF, kNF}},
      {9822, "Albers Equal Area", {kLatF, kLonF, kLat1, kLat2, kEF, kNF}},
      {9820, "Lambert Azimuthal Equal Area", {kLat0, kLon0, kFE, kFN}},
      {9806, "Cassini-Soldner", {kLat0, kLon0, kFE, kFN}},
      {9809, "Oblique Stereographic", {kLat0, kLon0, kK0, kFE, kFN}},
      {9810, "Polar Stereographic (variant A)", {kLat0, kLon0, kK0, kFE, kFN}},
      {9842, "Equidistant Cylindrical", {kLat1, kLon0, kFE, kFN}},
      {1024, "Popular Visualisation Pseudo Mercator", {kLat0, kLon0, kFE, kFN}},
  };
  return m;
}

// The pointer stays valid for the whole run, as the table is built once and not changed
// afterwards. Null means a method that cannot be built from parts.
const Method* FindMethod(int code) {
  for (const Method& m : Methods())
    if (m.code == code) return &m;
  return nullptr;
}

const MethodParam* FindParam(const Method& m, int code) {
  for (const MethodParam& p : m.params)
    if (p.code == code) return &p;
  return nullptr;
}

// A scale of 0 would shrink the projection to a point, hence 1 for the scale factor. The key, the
// built definition and GetParameter share this default, so a missing scale and an explicit 1 give
// the same system.
double DefaultValue(int code) { return code == ParameterCode::ScaleFactor ? 1.0 : 0.0; }

// ---- small PROJ helpers --------------------------------------------------

QString Utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Null when the EPSG database has no such code in that category; the setters rely on this to
// refuse a code.
PjPtr FromDb(int code, PJ_CATEGORY cat) {
  const std::string c = std::to_string(code);
  return PjPtr(proj_create_from_database(Context(), "EPSG", c.c_str(), cat, 0, nullptr));
}

// Gives 0 for a null object, one without an identifier, or one of another authority, because a
// bare number is read as an EPSG code everywhere else here.
int IdCode(const PJ* p) {
  if (!p) return 0;
  const char* auth = proj_get_id_auth_name(p, 0);
  const char* code = proj_get_id_code(p, 0);
  if (!auth || !code || std::string(auth) != "EPSG") return 0;
  return std::atoi(code);
}

// The EPSG code of a datum or ellipsoid of that exact name, 0 when none.
int CodeByName(const QString& name, PJ_TYPE type) {
  if (name.isEmpty()) return 0;
  const QByteArray n = name.toUtf8();
  // Approximate matching is off and one result is enough; the type keeps a name shared by a datum
  // and a coordinate system from finding the wrong kind of object.
  PJ_OBJ_LIST* list = proj_create_from_name(Context(), "EPSG", n.constData(), &type, 1, 0, 1, nullptr);
  int code = 0;
  if (list) {
    if (proj_list_get_count(list) > 0) {
      PjPtr p(proj_list_get(Context(), list, 0));
      code = IdCode(p.get());
    }
    proj_list_destroy(list);
  }
  return code;
}

// ---- keys and definitions ------------------------------------------------

std::string GeoKey(const GeoData& g) {
  // Covers the parts a geographic definition depends on. The unit is left out because no
  // definition is built from it. Any field that comes to influence the definition must be added
  // here, or an outdated snapshot would go on being used.
  const DatumData& d = *g.datum;
  const SpheroidData& s = *d.sph;
  std::string k = "G" + std::to_string(g.type) + "|" + std::to_string(d.type) + "|" +
                  std::to_string(s.type) + "|" + Num(s.a) + "|" + Num(s.invf) + "|";
  k += d.name.toStdString();
  k += "|";
  k += g.name.toStdString();
  return k;
}

// One part is enough: a system with nothing but a spheroid axis is still defined, since a
// longitude/latitude definition can be written from it.
bool GeoDefined(const GeoData& g) {
  return g.type != 0 || g.datum->type != 0 || g.datum->sph->a > 0;
}

std::string GeoDefinitionFromParts(const GeoData& g) {
  const DatumData& d = *g.datum;
  // A predefined datum with its own spheroid: the geographic system of that datum.
  if (d.type != 0 && d.sph->type == d.typeSpheroid) {
    // One datum may have several geographic systems; the first that is not deprecated is taken.
    // The list belongs to this function and is destroyed on leaving the block, while each item has
    // its own owner.
    PJ_OBJ_LIST* list = proj_query_geodetic_crs_from_datum(
        Context(), "EPSG", "EPSG", std::to_string(d.type).c_str(), "geographic 2D");
    std::string def;
    if (list) {
      const int n = proj_list_get_count(list);
      for (int i = 0; i < n && def.empty(); ++i) {
        PjPtr c(proj_list_get(Context(), list, i));
        if (c && !proj_is_deprecated(c.get())) def = "EPSG:" + std::to_string(IdCode(c.get()));
      }
      proj_list_destroy(list);
    }
    if (!def.empty()) return def;
  }
  // A custom datum is reduced to its spheroid. With a = 6378245 and inverse flattening 298.3 this
  // gives "+proj=longlat +a=6378245 +rf=298.30000000000001 +no_defs +type=crs".
  if (d.sph->a > 0) {
    std::string def = "+proj=longlat +a=" + Num(d.sph->a);
    // Without an inverse flattening the minor axis is set equal to the major one: 6371000 gives
    // +b=6371000, a sphere.
    def += d.sph->invf > 0 ? " +rf=" + Num(d.sph->invf) : " +b=" + Num(d.sph->a);
    // Without +type=crs PROJ would read the text as an operation, not as a coordinate system.
    return def + " +no_defs +type=crs";
  }
  return std::string();
}

std::string GeoDefinition(const GeoData& g) {
  if (!GeoDefined(g)) return std::string();
  // The snapshot is preferred because it keeps what the parts cannot hold. Once a part differs
  // from the time of the snapshot, the keys differ and the definition comes from the parts.
  if (!g.snapDef.empty() && GeoKey(g) == g.snapKey) return g.snapDef;
  return GeoDefinitionFromParts(g);
}

// The name belongs to the key because BuildProjected writes it into the WKT. Only parameters of
// the current method enter, so setting an unrelated one does not invalidate the snapshot. For a
// method outside the table no parameters enter at all.
std::string ProjKey(const ProjData& p) {
  std::string k = "P" + std::to_string(p.type) + "|" + std::to_string(p.proj->type) + "|" +
                  GeoKey(*p.geo) + "|" + p.name.toStdString();
  if (const Method* m = FindMethod(p.proj->type)) {
    for (const MethodParam& mp : m->params) {
      auto it = p.params.find(mp.code);
      k += "|" + Num(it == p.params.end() ? DefaultValue(mp.code) : it->second);
    }
  }
  return k;
}

// Per thread: the WKT of a projected system built from its parts, by key.
std::string BuildProjected(const ProjData& p, const std::string& key) {
  // Failures are remembered too, as an empty string, so a system that cannot be built is not tried
  // again by this thread. Being per thread, the map needs no lock.
  thread_local std::unordered_map<std::string, std::string> built;
  auto it = built.find(key);
  if (it != built.end()) return it->second;
  std::string result;
  const Method* m = FindMethod(p.proj->type);
  const std::string geoDef = GeoDefinition(*p.geo);
  PJ* geo = geoDef.empty() ? nullptr : proj::CachedCrs(geoDef);
  if (m && geo) {
    std::vector<PJ_PARAM_DESCRIPTION> desc;
    std::vector<std::string> codes;
    codes.reserve(m->params.size());
    // The descriptions below hold pointers into these strings, so all the codes are made first and
    // the vector is not touched again; growing it later could move them.
    for (const MethodParam& mp : m->params) codes.push_back(std::to_string(mp.epsg));
    for (size_t i = 0; i < m->params.size(); ++i) {
      const MethodParam& mp = m->params[i];
      auto pit = p.params.find(mp.code);
      PJ_PARAM_DESCRIPTION d{};
      d.name = mp.name;
      d.auth_name = "EPSG";
      d.code = codes[i].c_str();
      d.value = pit == p.params.end() ? DefaultValue(mp.code) : pit->second;
      // The factor leads to the SI unit: parameters are kept in degrees, and PROJ is told that one
      // degree is pi/180 radians.
      switch (mp.kind) {
        case Kind::Angle: d.unit_name = "degree"; d.unit_conv_factor = M_PI / 180; d.unit_type = PJ_UT_ANGULAR; break;
        case Kind::Linear: d.unit_name = "metre"; d.unit_conv_factor = 1; d.unit_type = PJ_UT_LINEAR; break;
        case Kind::Scale: d.unit_name = "unity"; d.unit_conv_factor = 1; d.unit_type = PJ_UT_SCALE; break;
      }
      desc.push_back(d);
    }
    const std::string methodCode = std::to_string(m->code);
    PjPtr conv(proj_create_conversion(Context(), "unnamed", nullptr, nullptr, m->name, "EPSG",
                                      methodCode.c_str(), int(desc.size()), desc.data()));
    PjPtr cs(proj_create_cartesian_2D_cs(Context(), PJ_CART2D_EASTING_NORTHING, "metre", 1.0));
    // CoordSysFromWkt turns this placeholder back into an empty name, so a system without a name
    // survives export and reading.
    const std::string name = p.name.isEmpty() ? std::string("unnamed") : p.name.toStdString();
    PjPtr crs;
    if (conv && cs) crs.reset(proj_create_projected_crs(Context(), name.c_str(), geo, conv.get(), cs.get()));
    if (crs) {
      // The text belongs to the PROJ object and goes away with it, so it is copied into the result
      // while crs still lives.
      const char* wkt = proj_as_wkt(Context(), crs.get(), PJ_WKT2_2019, nullptr);
      if (wkt) result = wkt;
    }
  }
  built.emplace(key, result);
  return result;
}

std::string ProjDefinition(const ProjData& p) {
  if (p.proj->type == 0) return GeoDefinition(*p.geo);  // wrapped or undefined
  const std::string key = ProjKey(p);
  // For a method outside the table the snapshot is the only source of a definition: once a part in
  // the key changes, BuildProjected finds no method and gives an empty one.
  if (!p.snapDef.empty() && key == p.snapKey) return p.snapDef;
  return BuildProjected(p, key);
}

// ---- filling the parts from PROJ objects ----------------------------------

void SetSpheroidFrom(SpheroidData& s, const PJ* ellps) {
  // An ellipsoid without an EPSG identifier gets type 0; callers that can do better look its name
  // up afterwards. The numbers are taken from the object itself in either case.
  s.type = IdCode(ellps);
  s.name = Utf8(proj_get_name(ellps));
  double a = 0, b = 0, invf = 0;
  int computed = 0;
  proj_ellipsoid_get_parameters(Context(), ellps, &a, &b, &computed, &invf);
  s.a = a;
  s.invf = invf;
}

// Datum of a geodetic system (a datum ensemble counts as a datum).
PjPtr DatumOf(const PJ* crs) {
  // PROJ returns no single datum for a system based on an ensemble, as WGS 84 is in its newer
  // databases, so the ensemble is asked for second. The result may still be null.
  PjPtr d(proj_crs_get_datum(Context(), crs));
  if (!d) d.reset(proj_crs_get_datum_ensemble(Context(), crs));
  return d;
}

// Writes into the datum, spheroid and unit objects that g already points to, so whoever shares
// them sees the new values. A code of 0 marks a system that is not predefined. The snapshot is
// left to the caller, who takes it afterwards.
void SetGeoFromCrs(GeoData& g, const PJ* crs, int code) {
  g.type = code;
  g.name = Utf8(proj_get_name(crs));
  PjPtr datum = DatumOf(crs);
  PjPtr ellps(proj_get_ellipsoid(Context(), crs));
  DatumData& d = *g.datum;
  d.type = IdCode(datum.get());
  // A WKT file often carries names but no identifiers; an exact name match still finds the
  // predefined datum.
  if (d.type == 0 && datum) d.type = CodeByName(Utf8(proj_get_name(datum.get())), PJ_TYPE_GEODETIC_REFERENCE_FRAME);
  d.name = datum ? Utf8(proj_get_name(datum.get())) : QString();
  if (d.type != 0) {
    // The predefined datum's own name, whatever the file called it.
    PjPtr dbDatum = FromDb(d.type, PJ_CATEGORY_DATUM);
    if (dbDatum) d.name = Utf8(proj_get_name(dbDatum.get()));
  }
  if (ellps) {
    SetSpheroidFrom(*d.sph, ellps.get());
    if (d.sph->type == 0) d.sph->type = CodeByName(d.sph->name, PJ_TYPE_ELLIPSOID);
  }
  // Records the spheroid as the datum's own, which lets GeoDefinitionFromParts use the datum code
  // until the spheroid is changed. An unknown datum gets 0.
  d.typeSpheroid = d.type != 0 ? d.sph->type : 0;
  g.unit->type = 9102;
}

// Reads one parameter of a conversion into degrees, metres or a plain ratio. Returns 0 when PROJ
// cannot give it. A parameter without a code gets EPSG number 0, which matches no row of the
// method table, so callers drop it.
int ParamValue(const PJ* conv, int index, int* epsg, double* value) {
  const char *name = nullptr, *auth = nullptr, *code = nullptr, *valueStr = nullptr;
  const char *unitName = nullptr, *unitAuth = nullptr, *unitCode = nullptr, *unitCat = nullptr;
  double v = 0, factor = 1;
  if (!proj_coordoperation_get_param(Context(), conv, index, &name, &auth, &code, &v, &valueStr, &factor,
                                     &unitName, &unitAuth, &unitCode, &unitCat))
    return 0;
  *epsg = code ? std::atoi(code) : 0;
  const std::string cat = unitCat ? unitCat : "";
  const std::string ucode = unitCode ? unitCode : "";
  // Values already in degrees or metres are taken as written, so that a
  // parameter read from a file is exactly the number in the file.
  if (cat == "angular") {
    // Either of the two EPSG codes for degree counts, and so does a matching factor when the code
    // is missing. Other units go through radians: 100 grads, with a factor of pi/200, become 90
    // degrees.
    const bool degree = ucode == "9102" || ucode == "9122" || std::fabs(factor - M_PI / 180) < 1e-15;
    *value = degree ? v : v * factor * 180.0 / M_PI;
  } else if (cat == "linear") {
    *value = ucode == "9001" || factor == 1.0 ? v : v * factor;
  } else {
    *value = v * (factor > 0 ? factor : 1);
  }
  return 1;
}

}  // namespace

const int* ParameterCodes() { return kParameterCodes; }

// ---- Spheroid, Datum, Unit, Projection ------------------------------------

Spheroid::Spheroid() : mD(std::make_shared<SpheroidData>()) {}
int Spheroid::Type() const { return mD->type; }
QString Spheroid::Name() const { return mD->name; }
double Spheroid::SemiMajorAxis() const { return mD->a; }
double Spheroid::InverseFlattening() const { return mD->invf; }
// Changes the shared data in place, so a datum that holds this spheroid changes with it. An
// unknown code leaves everything as it was.
bool Spheroid::SetType(int code) {
  PjPtr e = FromDb(code, PJ_CATEGORY_ELLIPSOID);
  if (!e) return false;
  SetSpheroidFrom(*mD, e.get());
  Touch();
  return true;
}

Datum::Datum() : mD(std::make_shared<DatumData>()) {}
int Datum::Type() const { return mD->type; }
QString Datum::Name() const { return mD->name; }
mo::Spheroid Datum::Spheroid() const { return mo::Spheroid(mD->sph); }
bool Datum::SetType(int code) {
  PjPtr d = FromDb(code, PJ_CATEGORY_DATUM);
  if (!d) return false;
  // The spheroid is taken from a geographic system that uses the datum, because the system gives
  // its ellipsoid directly; the datum object itself is asked only when no such system is found.
  PJ_OBJ_LIST* list = proj_query_geodetic_crs_from_datum(Context(), "EPSG", "EPSG",
                                                         std::to_string(code).c_str(), "geographic 2D");
  PjPtr crs;
  if (list) {
    if (proj_list_get_count(list) > 0) crs.reset(proj_list_get(Context(), list, 0));
    proj_list_destroy(list);
  }
  PjPtr ellps(crs ? proj_get_ellipsoid(Context(), crs.get()) : proj_get_ellipsoid(Context(), d.get()));
  // Nothing has been written up to here, so a code without an ellipsoid leaves the old datum
  // whole.
  if (!ellps) return false;
  mD->type = code;
  mD->name = Utf8(proj_get_name(d.get()));
  SetSpheroidFrom(*mD->sph, ellps.get());
  // Set after the spheroid is filled: equal types mean that this is still the predefined datum
  // with its own spheroid.
  mD->typeSpheroid = mD->sph->type;
  Touch();
  return true;
}

Unit::Unit() : mD(std::make_shared<UnitData>()) {}
int Unit::Type() const { return mD->type; }
// Only degree (9102) and metre (9001) are accepted. There is no Touch() because units enter
// neither the keys nor the definitions.
bool Unit::SetType(int code) {
  if (code != 9102 && code != 9001) return false;
  mD->type = code;
  return true;
}
QString Unit::Name() const {
  switch (mD->type) {
    case 9102: return QStringLiteral("degree");
    case 9001: return QStringLiteral("metre");
    default: return QString();
  }
}

Projection::Projection() : mD(std::make_shared<ProjectionData>()) {}
int Projection::Type() const { return mD->type; }
QString Projection::Name() const { return mD->name; }
// Parameters live in ProjData, not here, so changing the method keeps their values. A central
// meridian set under 3088 carries over from Transverse Mercator to Albers.
bool Projection::SetType(int code) {
  const Method* m = FindMethod(code);
  if (!m) return false;
  mD->type = code;
  mD->name = QString::fromLatin1(m->name);
  Touch();
  return true;
}

// ---- GeoCoordSys ----------------------------------------------------------

GeoCoordSys::GeoCoordSys() : mD(std::make_shared<GeoData>()) {}
int GeoCoordSys::Type() const { return mD->type; }
QString GeoCoordSys::Name() const {
  // A system put together from parts may have no name of its own; its datum's name stands in.
  if (!mD->name.isEmpty()) return mD->name;
  return mD->datum->name;
}
bool GeoCoordSys::IsDefined() const { return GeoDefined(*mD); }
mo::Datum GeoCoordSys::Datum() const { return mo::Datum(mD->datum); }
// Shares the datum instead of copying it: a later change through d also changes this system. The
// key then differs from the snapshot unless the new datum has the same contents.
void GeoCoordSys::SetDatum(const mo::Datum& d) {
  mD->datum = d.mD;
  Touch();
}
mo::Unit GeoCoordSys::Unit() const { return mo::Unit(mD->unit); }

bool GeoCoordSys::SetType(int code) {
  PjPtr crs = FromDb(code, PJ_CATEGORY_CRS);
  if (!crs) return false;
  const PJ_TYPE t = proj_get_type(crs.get());
  // Geocentric and three-dimensional geographic systems are refused before any part is written.
  if (t != PJ_TYPE_GEOGRAPHIC_2D_CRS) return false;
  SetGeoFromCrs(*mD, crs.get(), code);
  mD->snapDef = "EPSG:" + std::to_string(code);
  // Taken after the parts are filled; a key made earlier would not match them, and the EPSG
  // definition would be passed over.
  mD->snapKey = GeoKey(*mD);
  Touch();
  return true;
}

bool GeoCoordSys::Export(const QString& path, QString* error) const {
  return CoordSys(*this).Export(path, error);
}

bool GeoCoordSys::TransformXY(const CoordSys& source, double* x, double* y, size_t n,
                              QString* error) const {
  return mo::TransformXY(source, CoordSys(*this), x, y, n, error);
}

// ---- ProjCoordSys ---------------------------------------------------------

ProjCoordSys::ProjCoordSys() : mD(std::make_shared<ProjData>()) {}
int ProjCoordSys::Type() const { return mD->type; }
QString ProjCoordSys::Name() const {
  if (mD->proj->type == 0) {
    // No projection: the wrapped geographic system, or nothing at all.
    if (GeoDefined(*mD->geo)) return mo::GeoCoordSys(mD->geo).Name();
    return mD->name.isEmpty() ? kUnknownName : mD->name;
  }
  return mD->name;
}
bool ProjCoordSys::IsUndefined() const { return mD->proj->type == 0 && !GeoDefined(*mD->geo); }
// A projected object is in one of three states: with a projection, without one but with a defined
// geographic system (wrapped), or with neither (undefined). A projection type of 0 is what tells
// the last two from the first, so it must not be used for a real method.
bool ProjCoordSys::IsWrappedGeographic() const { return mD->proj->type == 0 && GeoDefined(*mD->geo); }
mo::GeoCoordSys ProjCoordSys::GeoCoordSys() const { return mo::GeoCoordSys(mD->geo); }
// The geographic part is shared with g from now on, so changes made through either handle show in
// both.
void ProjCoordSys::SetGeoCoordSys(const mo::GeoCoordSys& g) {
  mD->geo = g.mD;
  Touch();
}
mo::Projection ProjCoordSys::Projection() const { return mo::Projection(mD->proj); }
void ProjCoordSys::SetProjection(const mo::Projection& p) {
  mD->proj = p.mD;
  Touch();
}
mo::Unit ProjCoordSys::Unit() const { return mo::Unit(mD->unit); }

double ProjCoordSys::GetParameter(int code) const {
  const Method* m = FindMethod(mD->proj->type);
  // A parameter the method lacks reads 0 even if a value is stored for it. For Mercator (variant
  // B), for instance, the scale factor reads 0, not its default of 1.
  if (!m || !FindParam(*m, code)) return 0.0;
  auto it = mD->params.find(code);
  return it == mD->params.end() ? DefaultValue(code) : it->second;
}

// Takes any code without checking it against the method, so parameters can be set before the
// projection is chosen. A value the method does not use stays stored and has no effect.
void ProjCoordSys::SetParameter(int code, double value) {
  mD->params[code] = value;
  Touch();
}

// Works out the new parts on the side and stores them only when nothing can fail any more, so a
// refused code leaves the system as it was. For 32650 (UTM zone 50N) the result has central
// meridian 117, scale 0.9996 and false easting 500000.
bool ProjCoordSys::SetType(int code) {
  PjPtr crs = FromDb(code, PJ_CATEGORY_CRS);
  if (!crs || proj_get_type(crs.get()) != PJ_TYPE_PROJECTED_CRS) return false;
  PjPtr conv(proj_crs_get_coordoperation(Context(), crs.get()));
  if (!conv) return false;
  const char *mName = nullptr, *mAuth = nullptr, *mCode = nullptr;
  proj_coordoperation_get_method_info(Context(), conv.get(), &mName, &mAuth, &mCode);
  const Method* m = mCode ? FindMethod(std::atoi(mCode)) : nullptr;
  // Even a valid EPSG system is refused when its method is not in the table, since its parameters
  // could not be shown or changed. CoordSysFromWkt then falls back on the file's own parts.
  if (!m) return false;

  // A new object, not the one in use: other systems may share the old geographic part and must not
  // change with this one.
  auto geo = std::make_shared<GeoData>();
  PjPtr base(proj_crs_get_geodetic_crs(Context(), crs.get()));
  const int baseCode = IdCode(base.get());
  if (base) {
    SetGeoFromCrs(*geo, base.get(), baseCode);
    if (baseCode) geo->snapDef = "EPSG:" + std::to_string(baseCode);
    geo->snapKey = GeoKey(*geo);
  }
  std::map<int, double> params;
  const int n = proj_coordoperation_get_param_count(Context(), conv.get());
  for (int i = 0; i < n; ++i) {
    int epsg = 0;
    double v = 0;
    if (!ParamValue(conv.get(), i, &epsg, &v)) continue;
    // Translates the EPSG number to our code, 8802 to 3088 for example. A parameter that is not in
    // the method's row is dropped.
    for (const MethodParam& mp : m->params)
      if (mp.epsg == epsg) params[mp.code] = v;
  }
  mD->type = code;
  mD->name = Utf8(proj_get_name(crs.get()));
  mD->geo = geo;
  mD->proj = std::make_shared<ProjectionData>();
  mD->proj->type = m->code;
  mD->proj->name = QString::fromLatin1(m->name);
  mD->unit = std::make_shared<UnitData>();
  mD->unit->type = 9001;
  mD->params = params;
  mD->snapDef = "EPSG:" + std::to_string(code);
  // ProjKey reads the name, type, projection, geographic part and parameters, so this has to come
  // after all of them.
  mD->snapKey = ProjKey(*mD);
  Touch();
  return true;
}

bool ProjCoordSys::Export(const QString& path, QString* error) const {
  return CoordSys(*this).Export(path, error);
}

bool ProjCoordSys::TransformXY(const CoordSys& source, double* x, double* y, size_t n,
                               QString* error) const {
  return mo::TransformXY(source, CoordSys(*this), x, y, n, error);
}

// ---- CoordSys ---------------------------------------------------------------

GeoCoordSys CoordSys::AsGeoCoordSys() const { return GeoCoordSys(mGeo); }
ProjCoordSys CoordSys::AsProjCoordSys() const { return ProjCoordSys(mProj); }

QString CoordSys::Name() const {
  if (mProj) return ProjCoordSys(mProj).Name();
  if (mGeo) return GeoCoordSys(mGeo).Name();
  return QString();
}

// The projected data is asked first here, as it is in Name(), IsDefined() and Definition(). A
// projected system that is not predefined gives 0.
int CoordSys::Type() const {
  if (mProj) return mProj->type;
  if (mGeo) return mGeo->type;
  return 0;
}

bool CoordSys::IsDefined() const {
  if (mProj) return !ProjCoordSys(mProj).IsUndefined();
  if (mGeo) return GeoDefined(*mGeo);
  return false;
}

std::string CoordSys::Definition() const {
  DefCache* c = mProj ? &mProj->cache : mGeo ? &mGeo->cache : nullptr;
  if (!c) return std::string();
  // Read before the definition is built: if another change comes in meanwhile, the cache keeps the
  // older number and the next call builds again.
  const std::uint64_t gen = gGeneration.load(std::memory_order_relaxed);
  if (c->generation != gen) {
    c->definition = mProj ? ProjDefinition(*mProj) : GeoDefinition(*mGeo);
    c->generation = gen;
  }
  return c->definition;
}

// An undefined system gives an empty text and leaves error alone; a system that PROJ cannot
// express in this dialect gives an empty text and sets error. Callers that must tell them apart
// check IsDefined() first, as Export does.
QString ToEsriWkt(const CoordSys& cs, QString* error) {
  const std::string def = cs.Definition();
  if (def.empty()) return QString();
  PJ* crs = proj::CachedCrs(def);
  const char* wkt = crs ? proj_as_wkt(Context(), crs, PJ_WKT1_ESRI, nullptr) : nullptr;
  if (!wkt) {
    if (error) *error = QStringLiteral("坐标系统无法写成 ESRI WKT: ") + proj::LastError();
    return QString();
  }
  return QString::fromUtf8(wkt);
}

bool CoordSys::Export(const QString& path, QString* error) const {
  if (IsNothing()) {
    if (error) *error = QStringLiteral("没有坐标系统");
    return false;
  }
  QString wkt;
  if (IsDefined()) {
    wkt = ToEsriWkt(*this, error);
    if (wkt.isEmpty()) return false;
  }
  // An undefined system is written as an empty file, which reads back as none.
  QSaveFile f(path);
  // The new text goes to a temporary file that replaces the old one only in commit(), so a failed
  // export leaves an existing file intact.
  if (!vb::FileModes::Open(f)) {
    if (error) *error = f.errorString();
    return false;
  }
  // The result is not checked here because QSaveFile remembers a write error and commit() then
  // returns false.
  f.write(wkt.toUtf8());
  if (!f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

// ---- reading ------------------------------------------------------------------

namespace {

// The EPSG code of a system as good as equal to crs (the best match of
// PROJ's identification with confidence 70 or more), 0 when none.
int Identify(const PJ* crs) {
  int* confidence = nullptr;
  PJ_OBJ_LIST* list = proj_identify(Context(), crs, "EPSG", nullptr, &confidence);
  int best = 0, bestConf = 0;
  if (list) {
    const int n = proj_list_get_count(list);
    for (int i = 0; i < n; ++i) {
      // The strict comparison keeps the first of equally good matches: confidences of 70, 90 and
      // 90 pick the second entry. A deprecated match is skipped without raising the bar for those
      // after it.
      if (confidence[i] < 70 || confidence[i] <= bestConf) continue;
      PjPtr c(proj_list_get(Context(), list, i));
      if (!c || proj_is_deprecated(c.get())) continue;
      best = IdCode(c.get());
      bestConf = confidence[i];
    }
    proj_list_destroy(list);
  }
  // PROJ allocates the confidence array apart from the list, so it has to be released separately.
  proj_int_list_destroy(confidence);
  return best;
}

std::string Wkt2(const PJ* p) {
  const char* w = proj_as_wkt(Context(), p, PJ_WKT2_2019, nullptr);
  return w ? std::string(w) : std::string();
}

}  // namespace

// Tries to recognise a predefined system first and otherwise keeps the file's own definition
// beside the parts read from it. Blank text means no system and is not an error; unreadable text
// or another kind of system sets error and also gives no system.
CoordSys CoordSysFromWkt(const QString& wkt, QString* error) {
  const QByteArray text = wkt.trimmed().toUtf8();
  if (text.isEmpty()) return CoordSys();
  PjPtr crs(proj_create(Context(), text.constData()));
  if (!crs) {
    if (error) *error = QStringLiteral("坐标系统文件无法识别: ") + proj::LastError();
    return CoordSys();
  }
  const PJ_TYPE t = proj_get_type(crs.get());
  if (t == PJ_TYPE_GEOGRAPHIC_2D_CRS) {
    GeoCoordSys g;
    const int code = Identify(crs.get());
    // SetType changes nothing when it fails, so g is still empty for the fallback below.
    if (code && g.SetType(code)) return g;
    SetGeoFromCrs(*g.mD, crs.get(), 0);
    // The file's system is kept as WKT2 because the parts cannot hold all of it, a prime meridian
    // for instance. There is no Touch(): the new object's cache has not been filled yet.
    g.mD->snapDef = Wkt2(crs.get());
    g.mD->snapKey = GeoKey(*g.mD);
    return g;
  }
  if (t == PJ_TYPE_PROJECTED_CRS) {
    ProjCoordSys p;
    const int code = Identify(crs.get());
    if (code && p.SetType(code)) return p;
    // Not a predefined system: its parts as the file gives them.
    PjPtr conv(proj_crs_get_coordoperation(Context(), crs.get()));
    // These point into conv, which therefore has to live until the method name is copied at the
    // end of this block.
    const char *mName = nullptr, *mAuth = nullptr, *mCode = nullptr;
    if (conv) proj_coordoperation_get_method_info(Context(), conv.get(), &mName, &mAuth, &mCode);
    const Method* m = mCode ? FindMethod(std::atoi(mCode)) : nullptr;
    ProjData& d = *p.mD;
    d.name = Utf8(proj_get_name(crs.get()));
    // The placeholder that Export writes for a system with no name.
    if (d.name == QLatin1String("unnamed")) d.name.clear();
    d.unit->type = 9001;
    PjPtr base(proj_crs_get_geodetic_crs(Context(), crs.get()));
    if (base) {
      GeoCoordSys g;
      // The base is identified by itself: a home-made projection on a known geographic system
      // still gets that system's code and datum.
      const int baseCode = Identify(base.get());
      if (!(baseCode && g.SetType(baseCode))) {
        SetGeoFromCrs(*g.mD, base.get(), 0);
        g.mD->snapDef = Wkt2(base.get());
        g.mD->snapKey = GeoKey(*g.mD);
      }
      d.geo = g.mD;
    }
    if (m) {
      d.proj->type = m->code;
      d.proj->name = QString::fromLatin1(m->name);
      const int n = proj_coordoperation_get_param_count(Context(), conv.get());
      for (int i = 0; i < n; ++i) {
        int epsg = 0;
        double v = 0;
        if (!ParamValue(conv.get(), i, &epsg, &v)) continue;
        for (const MethodParam& mp : m->params)
          if (mp.epsg == epsg) d.params[mp.code] = v;
      }
    } else {
      // A method outside our table: kept as the file has it, so that it still
      // transforms; its parameters read 0.
      d.proj->type = mCode ? std::atoi(mCode) : -1;
      d.proj->name = Utf8(mName);
    }
    d.snapDef = Wkt2(crs.get());
    // Comes last, as the key covers the name, base, method and parameters set above.
    d.snapKey = ProjKey(d);
    return p;
  }
  // Reached for example by a geocentric or a compound system.
  if (error) *error = QStringLiteral("坐标系统文件不是地理或投影坐标系统");
  return CoordSys();
}

CoordSys ReadCoordSysFile(const QString& path, QString* error) {
  QFile f(path);
  // A missing file means no coordinate system and is not an error, unlike one that exists but
  // cannot be opened.
  if (!f.exists()) return CoordSys();
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return CoordSys();
  }
  return CoordSysFromWkt(QString::fromUtf8(f.readAll()), error);
}

// ---- transformation -------------------------------------------------------------

bool TransformXY(const CoordSys& from, const CoordSys& to, double* x, double* y, size_t n,
                 QString* error) {
  if (n == 0) return true;
  const std::string a = from.Definition();
  const std::string b = to.Definition();
  // With an undefined system on either side, or the same definition on both, the coordinates stay
  // as they are and the call succeeds. Callers that need a real transformation must check
  // IsDefined() themselves.
  if (a.empty() || b.empty() || a == b) return true;
  PJ* op = proj::CachedTransformer(a, b);
  if (!op) {
    if (error) *error = QStringLiteral("无法在两个坐标系统之间转换: ") + proj::LastError();
    return false;
  }
  // The transformer is cached and may still carry the error of an earlier call.
  proj_errno_reset(op);
  proj_trans_generic(op, PJ_FWD, x, sizeof(double), n, y, sizeof(double), n, nullptr, 0, 0,
                     nullptr, 0, 0);
  for (size_t i = 0; i < n; ++i) {
    // PROJ marks a point it cannot transform with HUGE_VAL. One such point fails the whole call,
    // and by then the arrays have been overwritten, so a caller that needs the old values must
    // keep a copy.
    if (x[i] == HUGE_VAL || y[i] == HUGE_VAL || std::isinf(x[i]) || std::isinf(y[i])) {
      if (error) *error = QStringLiteral("坐标超出坐标系统的范围");
      return false;
    }
  }
  return true;
}

// ---- shapes ------------------------------------------------------------------------

static_assert(std::is_standard_layout_v<Point> && sizeof(Point) == 3 * sizeof(double),
              "Point is transformed in place as x, y, z doubles");

// Points per PROJ call in TransformPoints: a block (24 bytes a point) stays in
// the caches while it is copied, transformed and checked, where one pass over
// a large list would go out to memory three times.
constexpr size_t kTransformBlock = 4096;

// A new list of many megabytes is asked for in huge pages: faulting in fresh
// memory 4 KiB at a time costs as much as transforming it.
static void AdviseHugePages(const void* data, size_t bytes) {
#ifdef __linux__
  // Huge pages are 2 MiB and aligned to that size, so the start is rounded up and the end down. A
  // block of 5 MiB starting at address 1 MiB gives the range from 2 to 6 MiB. Lists under 4 MiB
  // are left alone.
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  if (bytes < 2 * kHuge) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
  // Only a hint: if the kernel refuses it, the memory works as before, so the result is ignored.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Transforms a list into a new one block by block; out is assigned only on success. As in
// TransformXY, undefined or equal systems give an unchanged copy.
bool TransformPoints(const CoordSys& from, const CoordSys& to, const Points& in, Points* out,
                     QString* error) {
  const std::vector<Point>& src = in.Vertices();
  const std::string a = from.Definition();
  const std::string b = to.Definition();
  if (src.empty() || a.empty() || b.empty() || a == b) {
    *out = Points(src);
    return true;
  }
  PJ* op = proj::CachedTransformer(a, b);
  if (!op) {
    if (error) *error = QStringLiteral("无法在两个坐标系统之间转换: ") + proj::LastError();
    return false;
  }
  std::vector<Point> v;
  // The full size is reserved so that later inserts do not move the data away from the advised
  // range. The advice has to come before the first insert, which is what touches the pages.
  v.reserve(src.size());
  AdviseHugePages(v.data(), src.size() * sizeof(Point));
  for (size_t first = 0; first < src.size(); first += kTransformBlock) {
    // The last block takes what is left: 10000 points go as 4096, 4096 and 1808.
    const size_t n = std::min(kTransformBlock, src.size() - first);
    v.insert(v.end(), src.begin() + first, src.begin() + first + n);
    // x and y of each vertex, a Point apart, transformed in place.
    Point* block = v.data() + first;
    // Each vertex is three doubles, so y starts one double after x and both advance by the size of
    // a Point. Z is not passed to PROJ and keeps the value copied from the source.
    double* base = reinterpret_cast<double*>(block);
    proj_trans_generic(op, PJ_FWD, base, sizeof(Point), n, base + 1, sizeof(Point), n, nullptr,
                       0, 0, nullptr, 0, 0);
    for (size_t i = 0; i < n; ++i) {
      if (std::isinf(block[i].X()) || std::isinf(block[i].Y())) {
        if (error) *error = QStringLiteral("坐标超出坐标系统的范围");
        return false;
      }
    }
  }
  *out = Points(std::move(v));
  return true;
}

namespace {

// Serves lines and polygons alike: parts are transformed one by one and keep their order. On
// failure out may already hold some parts, so the callers drop it and return an empty shape.
template <class T>
bool TransformParts(const CoordSys& from, const CoordSys& to, const T& in, T* out, QString* error) {
  const Parts& parts = in.Parts();
  for (int i = 0; i < parts.Count(); ++i) {
    Points p;
    if (!TransformPoints(from, to, parts.Item(i), &p, error)) return false;
    out->Parts().Add(std::move(p));
  }
  return true;
}

}  // namespace

// Picks the way by the kind of shape and gives an empty Shape on any failure, with the reason in
// error. The result is a new shape of the same kind; the source is not changed.
Shape Transform(const CoordSys& from, const CoordSys& to, const ShapeRef& shape, QString* error) {
  if (const Point* pt = shape.As<Point>()) {
    double x = pt->X(), y = pt->Y();
    if (!TransformXY(from, to, &x, &y, 1, error)) return Shape();
    return Point(x, y, pt->Z());
  }
  if (const Points* pts = shape.As<Points>()) {
    Points out;
    if (!TransformPoints(from, to, *pts, &out, error)) return Shape();
    return Shape(std::move(out));
  }
  if (const Line* line = shape.As<Line>()) {
    Line out;
    if (!TransformParts(from, to, *line, &out, error)) return Shape();
    return Shape(std::move(out));
  }
  if (const Polygon* poly = shape.As<Polygon>()) {
    Polygon out;
    if (!TransformParts(from, to, *poly, &out, error)) return Shape();
    return Shape(std::move(out));
  }
  if (const Rectangle* r = shape.As<Rectangle>()) {
    // The four corners, clockwise from the top left. A transformed rectangle is seldom upright, so
    // the result is the upright one that encloses the four new corners; points along the edges are
    // not looked at.
    double x[4] = {r->Left(), r->Right(), r->Right(), r->Left()};
    double y[4] = {r->Top(), r->Top(), r->Bottom(), r->Bottom()};
    if (!TransformXY(from, to, x, y, 4, error)) return Shape();
    return Rectangle(std::min({x[0], x[1], x[2], x[3]}), std::max({y[0], y[1], y[2], y[3]}),
                     std::max({x[0], x[1], x[2], x[3]}), std::min({y[0], y[1], y[2], y[3]}));
  }
  if (error) *error = shape.IsNothing() ? QStringLiteral("没有图形") : QStringLiteral("此类图形不能转换坐标系统");
  return Shape();
}

Shape GeoCoordSys::Transform(const CoordSys& source, const ShapeRef& shape, QString* error) const {
  return mo::Transform(source, CoordSys(*this), shape, error);
}

Shape ProjCoordSys::Transform(const CoordSys& source, const ShapeRef& shape, QString* error) const {
  return mo::Transform(source, CoordSys(*this), shape, error);
}

// ---- comparison -------------------------------------------------------------------

namespace {

// Compares names and codes only. The fields must stay the same as those in AddGeo, or CompareKey
// would disagree with CompareCoordSys.
bool SameGeo(const GeoCoordSys& a, const GeoCoordSys& b) {
  return a.Name() == b.Name() && a.Type() == b.Type() && a.Datum().Name() == b.Datum().Name() &&
         a.Datum().Type() == b.Datum().Type() &&
         a.Datum().Spheroid().Name() == b.Datum().Spheroid().Name() &&
         a.Datum().Spheroid().Type() == b.Datum().Spheroid().Type();
}

}  // namespace

bool CompareCoordSys(const CoordSys& a, const CoordSys& b) {
  // An undefined system equals nothing, not even another undefined one.
  if (!a.IsDefined() || !b.IsDefined()) return false;
  if (a.IsProjected() != b.IsProjected()) return false;
  if (!a.IsProjected()) return SameGeo(a.AsGeoCoordSys(), b.AsGeoCoordSys());
  const ProjCoordSys pa = a.AsProjCoordSys();
  const ProjCoordSys pb = b.AsProjCoordSys();
  if (!SameGeo(pa.GeoCoordSys(), pb.GeoCoordSys())) return false;
  if (pa.Name() != pb.Name() || pa.Type() != pb.Type()) return false;
  if (pa.Projection().Name() != pb.Projection().Name() ||
      pa.Projection().Type() != pb.Projection().Type())
    return false;
  // The values are compared exactly. Parameters the method does not use read 0 on both sides, so
  // leftovers stored from an earlier method do not matter.
  for (int code : kParameterCodes)
    if (pa.GetParameter(code) != pb.GetParameter(code)) return false;
  return true;
}

namespace {

// The length in front keeps neighbouring texts apart: "ab" and "c" give 2:ab1:c, while "a" and
// "bc" give 1:a2:bc.
void AddText(std::string& key, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  key += std::to_string(utf8.size());
  key += ':';
  key.append(utf8.constData(), size_t(utf8.size()));
}

// The mark at the end does the same for numbers: 1 and 23 give 1;23; where 12 and 3 give 12;3;.
void AddCode(std::string& key, int code) {
  key += std::to_string(code);
  key += ';';
}

void AddGeo(std::string& key, const GeoCoordSys& g) {
  AddText(key, g.Name());
  AddCode(key, g.Type());
  AddText(key, g.Datum().Name());
  AddCode(key, g.Datum().Type());
  AddText(key, g.Datum().Spheroid().Name());
  AddCode(key, g.Datum().Spheroid().Type());
}

}  // namespace

// Two systems have the same non-empty key exactly when CompareCoordSys calls them equal, so
// systems can be looked up by text instead of pair by pair. An empty key means equal to nothing
// and must not be matched. A field added to one of the two functions has to be added to the other.
std::string CompareKey(const CoordSys& cs) {
  if (!cs.IsDefined()) return std::string();
  std::string key;
  if (!cs.IsProjected()) {
    key = "G";
    AddGeo(key, cs.AsGeoCoordSys());
    return key;
  }
  const ProjCoordSys p = cs.AsProjCoordSys();
  key = "P";
  AddGeo(key, p.GeoCoordSys());
  AddText(key, p.Name());
  AddCode(key, p.Type());
  AddText(key, p.Projection().Name());
  AddCode(key, p.Projection().Type());
  for (int code : kParameterCodes) {
    const double v = p.GetParameter(code);
    if (std::isnan(v)) return std::string();  // equal to nothing, not even itself
    key += Num(v == 0 ? 0.0 : v);             // -0 compares equal to 0
    key += ';';
  }
  return key;
}

// A text that changes with the PROJ release and with the path, size or modification time of its
// database, on all of which the outcome of identifying a system can depend.
std::string ProjIdentity() {
  std::string id = proj_info().release;
  const char* db = proj_context_get_database_path(Context());
  if (db) {
    const QFileInfo info(QString::fromUtf8(db));
    id += '\n';
    id += db;
    id += ' ' + std::to_string(info.size()) + ' ' +
          std::to_string(info.lastModified().toMSecsSinceEpoch());
  }
  // Databases added to the main one may hold further systems to identify.
  id += '\n';
  id += qgetenv("PROJ_AUX_DB").toStdString();
  return id;
}

// ---- Strings ------------------------------------------------------------------------

namespace {

std::vector<int> PredefinedCodes(Strings::List which) {
  std::vector<int> codes;
  // Both ends are included: 21413 to 21423 gives 11 codes.
  auto range = [&](int from, int to) {
    for (int c = from; c <= to; ++c) codes.push_back(c);
  };
  switch (which) {
    case Strings::List::GeoCoordSys: codes = {4214, 4610, 4490, 4326}; break;
    case Strings::List::Datum: codes = {6214, 6610, 1043, 6326}; break;
    case Strings::List::Spheroid: codes = {7024, 7049, 1024, 7019, 7030}; break;
    case Strings::List::ProjCoordSys:
      range(2401, 2442);    // Beijing 1954 3-degree, zone prefix then CM
      range(21413, 21423);  // Beijing 1954 6-degree zone prefix
      range(21453, 21463);  // Beijing 1954 6-degree CM
      range(2327, 2390);    // Xian 1980 6-degree and 3-degree
      range(4491, 4554);    // CGCS2000 6-degree and 3-degree
      range(32643, 32653);  // WGS 84 UTM zones of China
      break;
    case Strings::List::Projection:
      for (const Method& m : Methods()) codes.push_back(m.code);
      break;
  }
  return codes;
}

// Gives the entries in the order of PredefinedCodes, for example "WGS 84 [4326]". A code that the
// database lacks or a setter refuses leaves the name empty and is left out.
QStringList BuildList(Strings::List which) {
  QStringList out;
  for (int code : PredefinedCodes(which)) {
    QString name;
    switch (which) {
      case Strings::List::GeoCoordSys: {
        GeoCoordSys g;
        if (g.SetType(code)) name = g.Name();
        break;
      }
      case Strings::List::ProjCoordSys: {
        // Only the name is needed, so it is read straight from the database; a full SetType for
        // each of these many codes would also work out datums and parameters.
        PjPtr c = FromDb(code, PJ_CATEGORY_CRS);
        if (c) name = Utf8(proj_get_name(c.get()));
        break;
      }
      case Strings::List::Datum: {
        Datum d;
        if (d.SetType(code)) name = d.Name();
        break;
      }
      case Strings::List::Spheroid: {
        Spheroid s;
        if (s.SetType(code)) name = s.Name();
        break;
      }
      case Strings::List::Projection: {
        Projection p;
        if (p.SetType(code)) name = p.Name();
        break;
      }
    }
    if (!name.isEmpty()) out << QStringLiteral("%1 [%2]").arg(name).arg(code);
  }
  return out;
}

}  // namespace

// A text already present is skipped, so filling the same list twice adds nothing.
void Strings::Add(const QString& s) {
  if (!mItems.contains(s)) mItems << s;
}

void Strings::Fill(List which) {
  // The lists come from proj.db and never change while the program runs.
  static std::mutex mutex;
  static std::map<int, QStringList> lists;
  QStringList items;
  {
    // Held while the list is built, so threads that ask at the same time wait and the database is
    // searched once per list. The items are copied out, and adding them to this object happens
    // after the lock is released.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = lists.find(int(which));
    if (it == lists.end()) it = lists.emplace(int(which), BuildList(which)).first;
    items = it->second;
  }
  for (const QString& s : items) Add(s);
}

}  // namespace mo
