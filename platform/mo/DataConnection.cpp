/*
 * Turns the connection's server, database, user and password texts into datasets from one of three
 * sources: a PostGIS server, a folder of CAD drawings or a folder of shapefiles. The source is
 * worked out from the texts on each call, and the lookups find nothing until Connect has
 * succeeded. Names from GeoDatasets are the ones FindGeoDataset takes; the folder modes list the
 * directory again for each lookup, so files added or removed meanwhile are noticed.
 */
#include "platform/mo/DataConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "platform/mo/FeatureStore.h"
#include "platform/mo/OgrSource.h"
#include "platform/mo/ShapeFileIo.h"

namespace mo {

namespace {

struct CadPrefix {
  const char* text;
  ogr::CadKind kind;
};
// Each tag includes its closing bracket, so none is a prefix of another and their order does not
// matter.
constexpr CadPrefix kCadPrefixes[] = {{"[CADArea]", ogr::CadKind::Area},
                                      {"[CADLine]", ogr::CadKind::Line},
                                      {"[CADPoint]", ogr::CadKind::Point},
                                      {"[CADText]", ogr::CadKind::Text}};

// The kind of feature a drawing connection's database names, and its folder
// in *folder; nullopt for a plain folder.
std::optional<ogr::CadKind> CadKindOf(const QString& database, QString* folder = nullptr) {
  for (const CadPrefix& p : kCadPrefixes) {
    const QLatin1String prefix(p.text);
    if (database.startsWith(prefix, Qt::CaseInsensitive)) {
      // "[CADLine]D:/plans" gives Line and the folder "D:/plans".
      if (folder) *folder = database.mid(prefix.size());
      return p.kind;
    }
  }
  // *folder is left untouched here; Folder() relies on that by presetting it with the whole
  // database text.
  return std::nullopt;
}

bool IsDrawing(const QFileInfo& fi, bool dwg) {
  return fi.suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) == 0 ||
         (dwg && fi.suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0);
}

}  // namespace

// Like the other setters, this drops the open connection even when the value is the same, so
// Connect must be called again.
void DataConnection::SetDatabase(const QString& folder) {
  mDatabase = folder;
  Disconnect();
}

void DataConnection::SetServer(const QString& server) {
  mServer = server;
  Disconnect();
}

void DataConnection::SetUser(const QString& user) {
  mUser = user;
  Disconnect();
}

void DataConnection::SetPassword(const QString& password) {
  mPassword = password;
  Disconnect();
}

// Deferred datasets already handed out hold their own share of the source, so they can still load
// their records after this.
void DataConnection::Disconnect() {
  mConnected = false;
  mSource.reset();
  mProbe.reset();
}

// A server takes precedence: with one set, a CAD tag in the database text is not looked at.
DataConnection::Mode DataConnection::CurrentMode() const {
  if (!mServer.isEmpty()) return Mode::Server;
  return CadKindOf(mDatabase) ? Mode::Drawings : Mode::Folder;
}

QString DataConnection::Folder() const {
  QString f = mDatabase;
  CadKindOf(mDatabase, &f);
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return f;
}

bool DataConnection::Connect() {
  Disconnect();
  if (CurrentMode() == Mode::Server) {
    mSource = ogr::OpenPostgis(ogr::ParseServerLogin(mServer, mDatabase, mUser, mPassword));
    mConnected = bool(mSource);
    return mConnected;
  }
  const QString folder = Folder();
  // An empty folder has to fail here, because QDir takes an empty path as the current directory.
  mConnected = !folder.isEmpty() && QFileInfo(folder).isDir();
  return mConnected;
}

QStringList DataConnection::GeoDatasets() const {
  QStringList names;
  if (!mConnected) return names;
  switch (CurrentMode()) {
    case Mode::Server:
      return ogr::SpatialLayerNames(mSource.get());
    case Mode::Drawings: {
      const bool dwg = ogr::CanReadDwg();
      for (const QFileInfo& fi : QDir(Folder()).entryInfoList(QDir::Files, QDir::Name))
        if (IsDrawing(fi, dwg)) names << fi.fileName();
      return names;
    }
    // Shapefiles are listed without their last suffix, "roads.v2.shp" as "roads.v2", while
    // drawings keep theirs, so that "plan.dxf" and "plan.dwg" stay distinct.
    case Mode::Folder:
      for (const QFileInfo& fi : QDir(Folder()).entryInfoList(QDir::Files, QDir::Name))
        if (fi.suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0)
          names << fi.completeBaseName();
      return names;
  }
  return names;
}

// Searches the directory instead of composing a path, so a name in another case is found on a
// case-sensitive file system too. If several files match, the first in name order is taken.
QString DataConnection::ShpPath(const QString& name) const {
  if (!mConnected || name.isEmpty() || CurrentMode() != Mode::Folder) return {};
  for (const QFileInfo& fi : QDir(Folder()).entryInfoList(QDir::Files, QDir::Name))
    if (fi.suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0 &&
        fi.completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
      return fi.filePath();
  return {};
}

QString DataConnection::DrawingPath(const QString& name) const {
  if (!mConnected || name.isEmpty() || CurrentMode() != Mode::Drawings) return {};
  const bool dwg = ogr::CanReadDwg();
  for (const QFileInfo& fi : QDir(Folder()).entryInfoList(QDir::Files, QDir::Name))
    if (IsDrawing(fi, dwg) && fi.fileName().compare(name, Qt::CaseInsensitive) == 0)
      return fi.filePath();
  return {};
}

// A null result with an empty mLastError means not connected or no such name, among other cases; a
// text is there only if a called reader supplied one.
std::shared_ptr<GeoDataset> DataConnection::FindGeoDataset(const QString& name) const {
  mLastError.clear();
  if (!mConnected) return nullptr;
  switch (CurrentMode()) {
    case Mode::Server: {
      OGRLayerH layer = ogr::FindSpatialLayer(mSource.get(), name);
      if (!layer) return nullptr;
      // The trial read runs on a second connection, opened on first need and kept for later calls,
      // while the dataset uses the layer of mSource. A failed trial drops the probe, so the next
      // call opens a new one.
      if (!mProbe) mProbe = ogr::OpenPostgis(ogr::ParseServerLogin(mServer, mDatabase, mUser, mPassword));
      OGRLayerH tried = mProbe ? ogr::FindSpatialLayer(mProbe.get(), name) : nullptr;
      if (!tried || !ogr::ReadsFeatures(tried, &mLastError)) {
        mProbe.reset();
        return nullptr;
      }
      // A table is described now and read when its records are first
      // asked for (as its layer joins a map), so that listing a server's
      // tables with their kind and system reads none of them.
      const QString table = QString::fromUtf8(OGR_L_GetName(layer));
      ogr::LayerOutline outline = ogr::OutlineOf(layer);
      // The open source owns the layer: the loader keeps it open.
      return GeoDataset::Deferred(
          table, outline.shapeType, outline.table, outline.cs,
          [source = mSource, layer]() -> std::shared_ptr<FeatureStore> {
            return source ? ogr::LoadLayer(layer) : nullptr;
          });
    }
    case Mode::Drawings: {
      const QString path = DrawingPath(name);
      if (path.isEmpty()) return nullptr;
      ogr::Dataset drawing = ogr::OpenDrawing(path, &mLastError);
      if (!drawing) return nullptr;
      // The dereference holds because CurrentMode gives Drawings only when CadKindOf found a tag.
      auto store = ogr::LoadDrawing(drawing.get(), *CadKindOf(mDatabase));
      if (!store) return nullptr;
      return GeoDataset::FromStore(std::move(store), QFileInfo(path).fileName());
    }
    case Mode::Folder: {
      const QString path = ShpPath(name);
      if (path.isEmpty()) return nullptr;
      return GeoDataset::Open(path, QFileInfo(path).completeBaseName(), &mLastError);
    }
  }
  return nullptr;
}

// Creates a shapefile in folder mode only. Names with a slash or backslash are refused because the
// name is joined to the folder path, as are names already taken in any letter case.
std::shared_ptr<GeoDataset> DataConnection::AddGeoDataset(const QString& name, int shapeType,
                                                           const TableDesc& table) {
  if (!mConnected || CurrentMode() != Mode::Folder || name.isEmpty() ||
      name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      !ShpPath(name).isEmpty())
    return nullptr;
  int fileShapeType = 0;
  switch (shapeType) {
    case moShapeTypePoint: fileShapeType = 1; break;
    case moShapeTypeLine: fileShapeType = 3; break;
    case moShapeTypePolygon: fileShapeType = 5; break;
    default: return nullptr;
  }
  // The fields are converted before anything is written, so a table that cannot be converted
  // leaves no files behind.
  std::optional<shp::Table> fields = shp::MakeTable(table);
  if (!fields) return nullptr;
  shp::FileSet set;
  set.shapeType = shapeType;
  set.fileShapeType = fileShapeType;
  set.table = std::move(*fields);
  const QString base = QDir(Folder()).filePath(name);
  if (!shp::Write(base + ".shp", set)) {
    // Without this, a partly written ".shp" would be listed as a dataset and would block another
    // attempt under the same name.
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".prj"}) QFile::remove(base + ext);
    return nullptr;
  }
  return GeoDataset::Open(base + ".shp", name);
}

// On a server the name is a layer's; otherwise it is either a ".prj" file name in the folder or a
// shapefile's name, whose sibling ".prj" is read.
CoordSys DataConnection::FindCoordinateSystem(const QString& name) const {
  if (mConnected && CurrentMode() == Mode::Server) {
    OGRLayerH layer = ogr::FindSpatialLayer(mSource.get(), name);
    return layer ? ogr::CoordSysOf(OGR_L_GetSpatialRef(layer)) : CoordSys();
  }
  if (!mConnected || name.isEmpty()) return CoordSys();
  if (name.endsWith(QLatin1String(".prj"), Qt::CaseInsensitive)) {
    for (const QFileInfo& fi : QDir(Folder()).entryInfoList(QDir::Files))
      if (fi.fileName().compare(name, Qt::CaseInsensitive) == 0)
        return ReadCoordSysFile(fi.filePath());
    return CoordSys();
  }
  // ShpPath finds nothing in drawing mode, so there only names ending in ".prj" lead to a system.
  const QString shp = ShpPath(name);
  if (shp.isEmpty()) return CoordSys();
  const QString prj = shp::Sibling(shp, QStringLiteral("prj"));
  return prj.isEmpty() ? CoordSys() : ReadCoordSysFile(prj);
}

}  // namespace mo
