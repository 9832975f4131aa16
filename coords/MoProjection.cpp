#include "coords/MoProjection.h"

#include <QFileInfo>

#include <limits>
#include <string>

#include "coords/CoordSysLibrary.h"
#include "foundation/VBFile.h"
#include "platform/mo/Proj.h"
#include "platform/vb/App.h"

namespace {

// The folder of a path with its trailing "/", or "" when the path has no
// separator; a Windows-style "\" counts as a separator and becomes "/".
QString FolderOf(const QString& path) {
  QString folder = myVBFile().ToPath(path);
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return folder;
}

// WGS 84 for the shapes carried into it below, made once: making it reads
// PROJ's database and leaves every system's kept definition to be made again.
// Never changed, never handed out (New_GeoCoordSys_WGS84 makes new ones).
const mo::GeoCoordSys& Wgs84() {
  static const mo::GeoCoordSys wgs84 = [] {
    mo::GeoCoordSys g;
    g.SetType(4326);
    return g;
  }();
  return wgs84;
}

// The ".prj" of `name` in `folder`: the exact name, else a file whose name
// differs only in case (sibling files are found without regard to case).
QString PrjPath(const QString& folder, const QString& name) {
  const QString wanted = name + QStringLiteral(".prj");
  const QString found = myVBFile().ExistingFile(folder, wanted);
  return found.isEmpty() ? folder + wanted : found;
}

// A projected system with no projection over a defined geographic base is
// that geographic system; everything else stays as it is.
mo::CoordSys Unwrapped(const mo::CoordSys& cs) {
  if (cs.IsProjected()) {
    const mo::ProjCoordSys p = cs.AsProjCoordSys();
    if (p.IsWrappedGeographic()) return p.GeoCoordSys();
  }
  return cs;
}

// The library as the naming knows it; the key of a file is the key of the
// system that ReadCoordinateSystemFile gives for it.
CoordSysLibrary& library() {
  static CoordSysLibrary lib([](const QString& path) {
    return mo::CompareKey(Unwrapped(myMoProjection().ReadCoordinateSystemFile(path)));
  });
  return lib;
}

// The shape behind a handle, Nothing for a null one.
mo::ShapeRef Borrowed(const MoProjection::ShapeHandle& shape) {
  return shape ? mo::ShapeRef(*shape) : mo::ShapeRef();
}

// A new shape as a handle; a null handle for Nothing.
MoProjection::ShapeHandle Handle(mo::Shape&& shape) {
  if (shape.IsNothing()) return nullptr;
  return std::make_shared<mo::Shape>(std::move(shape));
}

}  // namespace

QString MoProjection::UnknownName() { return QStringLiteral("未知坐标系统"); }

QString MoProjection::GeoLibraryFolder() {
  return vb::App::Path() + QStringLiteral("/Model/CoordinateSystem/GeoCoordSys");
}

QString MoProjection::ProjLibraryFolder() {
  return vb::App::Path() + QStringLiteral("/Model/CoordinateSystem/ProjCoordSys");
}

mo::Shape MoProjection::Copy(const mo::ShapeRef& shape) {
  if (auto s = shape.As<mo::Point>()) return *s;
  if (auto s = shape.As<mo::Points>()) return *s;
  if (auto s = shape.As<mo::Line>()) return *s;
  if (auto s = shape.As<mo::Polygon>()) return *s;
  if (auto s = shape.As<mo::Rectangle>()) return *s;
  if (auto s = shape.As<mo::Ellipse>()) return *s;
  return mo::Shape();
}

mo::CoordSys MoProjection::GetCoordinateSystem(const QString& Name) const {
  return ReadCoordinateSystemFile(GeoLibraryFolder() + QLatin1Char('/') + Name +
                                  QStringLiteral(".prj"));
}

QString MoProjection::CoordinateSystemName(const mo::CoordSys& cs) const {
  // A library file names cs when the comparison finds them equal, which is
  // when their keys are equal.
  const std::string key = mo::CompareKey(Unwrapped(cs));
  const QString name = library().Find({GeoLibraryFolder(), ProjLibraryFolder()}, key);
  return name.isEmpty() ? UnknownName() : name;
}

bool MoProjection::CompareCoordinateSystem(const mo::CoordSys& a, const mo::CoordSys& b) const {
  return mo::CompareCoordSys(Unwrapped(a), Unwrapped(b));
}

bool MoProjection::SameCoordinateSystem(const mo::CoordSys& a, const mo::CoordSys& b,
                                        QString* nameA, QString* nameB) const {
  if (nameA) *nameA = CoordinateSystemName(a);
  if (nameB) *nameB = CoordinateSystemName(b);
  // Names do not decide: every system outside the library is "未知坐标系统",
  // and one system may reach us under several names. PROJ decides whether
  // coordinates of a mean the same places in b.
  const std::string da = Unwrapped(a).Definition();
  const std::string db = Unwrapped(b).Definition();
  if (da.empty() || db.empty()) return false;  // Nothing or undefined
  if (da == db) return true;
  PJ* pa = mo::proj::CachedCrs(da);
  PJ* pb = mo::proj::CachedCrs(db);
  if (!pa || !pb) return false;
  // X is always easting or longitude here, so the axis order of a
  // geographic definition makes no difference.
  return proj_is_equivalent_to_with_ctx(mo::proj::Context(), pa, pb,
                                        PJ_COMP_EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS) != 0;
}

mo::CoordSys MoProjection::ReadCoordinateSystemFile(const QString& Path, QString* error) const {
  const QString folder = FolderOf(Path);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return mo::CoordSys();
  const QString prj = PrjPath(folder, myVBFile().PathToNameShort(Path));
  return mo::ReadCoordSysFile(prj, error);
}

bool MoProjection::WriteCoordinateSystemFile(const QString& Path, const mo::CoordSys& cs,
                                             QString* error) const {
  if (Path.isEmpty() || cs.IsNothing()) return false;
  const QString folder = FolderOf(Path);
  if (folder.isEmpty()) return false;
  // A file whose name differs only in case is the same file on the systems
  // the files come from: it is replaced, not joined by a second one.
  return cs.Export(PrjPath(folder, myVBFile().PathToNameShort(Path)), error);
}

QString MoProjection::GetCoordinateSystemInfo(const mo::CoordSys& cs) const {
  if (cs.IsNothing()) return UnknownName();
  if (cs.IsProjected()) {
    const mo::ProjCoordSys p = cs.AsProjCoordSys();
    return QStringLiteral("投影=") + p.Projection().Name() + QStringLiteral(",基准=") +
           p.GeoCoordSys().Datum().Name();
  }
  return QStringLiteral("基准=") + cs.AsGeoCoordSys().Datum().Name();
}

MoProjection::ShapeHandle MoProjection::ChangeObjectCoordinateSystem(const ShapeHandle& shape,
                                                                     const mo::CoordSys& Source,
                                                                     const mo::CoordSys& Target,
                                                                     QString* error) const {
  if (Source.IsNothing() || Target.IsNothing()) return shape;
  return Handle(mo::Transform(Source, Target, Borrowed(shape), error));
}

mo::Shape MoProjection::ChangeObjectCoordinateSystem(const mo::ShapeRef& shape,
                                                     const mo::CoordSys& Source,
                                                     const mo::CoordSys& Target,
                                                     QString* error) const {
  if (Source.IsNothing() || Target.IsNothing()) return Copy(shape);
  return mo::Transform(Source, Target, shape, error);
}

mo::Point MoProjection::ChangePointCoordinateSystem(double x, double y, const mo::CoordSys& Source,
                                                    const mo::CoordSys& Target,
                                                    QString* error) const {
  const mo::Point p(x, y);
  const mo::Shape out = ChangeObjectCoordinateSystem(p, Source, Target, error);
  if (const mo::Point* q = out.AsPoint()) return *q;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return mo::Point(nan, nan);
}

mo::GeoCoordSys MoProjection::New_GeoCoordSys_WGS84() const {
  mo::GeoCoordSys g;
  g.SetType(4326);
  return g;
}

MoProjection::ShapeHandle MoProjection::GetGeoCoordSysObject(const mo::CoordSys& cs,
                                                             const ShapeHandle& shape,
                                                             QString* error) const {
  if (!cs.IsProjected()) return shape;
  return Handle(cs.AsProjCoordSys().GeoCoordSys().Transform(cs, Borrowed(shape), error));
}

mo::Shape MoProjection::GetGeoCoordSysObject(const mo::CoordSys& cs, const mo::ShapeRef& shape,
                                             QString* error) const {
  if (!cs.IsProjected()) return Copy(shape);
  return cs.AsProjCoordSys().GeoCoordSys().Transform(cs, shape, error);
}

MoProjection::ShapeHandle MoProjection::GetGeoCoordSys_WGS84Object2(const mo::CoordSys& cs,
                                                                    const ShapeHandle& shape,
                                                                    QString* error) const {
  if (cs.IsNothing()) return shape;
  return Handle(Wgs84().Transform(cs, Borrowed(shape), error));
}

mo::Shape MoProjection::GetGeoCoordSys_WGS84Object2(const mo::CoordSys& cs,
                                                    const mo::ShapeRef& shape,
                                                    QString* error) const {
  if (cs.IsNothing()) return Copy(shape);
  return Wgs84().Transform(cs, shape, error);
}

MoProjection& myMoProjection() {
  static MoProjection instance;
  return instance;
}
