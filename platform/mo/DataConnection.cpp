#include "platform/mo/DataConnection.h"

#include <cpl_string.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/mo/Ogr.h"
#include "platform/vb/Ansi.h"

namespace mo {

namespace {

// The longest start of `name` that takes at most `bytes` bytes in GBK.
QString CutToGbkBytes(const QString& name, qsizetype bytes) {
  QString out;
  qsizetype used = 0;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const qsizetype w = vb::ansi::IsDoubleByte(name[i].unicode()) ? 2 : 1;
    if (used + w > bytes) break;
    used += w;
    out += name[i];
  }
  return out;
}

bool AddField(OGRLayerH layer, const TableDesc& t, int i) {
  OGRFieldType type;
  int width = 0, decimals = 0;
  switch (t.FieldType(i)) {
    case moLong:
      type = OFTInteger;
      width = t.FieldPrecision(i) > 0 ? t.FieldPrecision(i) : t.FieldLength(i);
      if (width <= 0) width = 10;
      break;
    case moDouble:
      type = OFTReal;
      width = t.FieldPrecision(i) > 0 ? t.FieldPrecision(i) : t.FieldLength(i);
      if (width <= 0) width = 24;
      decimals = t.FieldScale(i) > 0 ? t.FieldScale(i) : 0;
      if (t.FieldPrecision(i) <= 0 && t.FieldLength(i) <= 0 && decimals == 0) decimals = 15;
      break;
    case moDate:
      type = OFTDate;
      width = 8;
      break;
    case moString:
      type = OFTString;
      width = t.FieldLength(i) > 0 ? t.FieldLength(i) : 50;
      break;
    case moBoolean:
      type = OFTInteger;
      width = 1;
      break;
    default:
      return false;
  }
  const QByteArray name = vb::ansi::Encode(CutToGbkBytes(t.FieldName(i), 10));
  if (name.isEmpty()) return false;
  OGRFieldDefnH fd = OGR_Fld_Create(name.constData(), type);
  if (t.FieldType(i) == moBoolean) OGR_Fld_SetSubType(fd, OFSTBoolean);
  OGR_Fld_SetWidth(fd, width);
  OGR_Fld_SetPrecision(fd, decimals);
  const bool ok = OGR_L_CreateField(layer, fd, TRUE) == OGRERR_NONE;
  OGR_Fld_Destroy(fd);
  return ok;
}

}  // namespace

void DataConnection::SetDatabase(const QString& folder) {
  mDatabase = folder;
  mConnected = false;
}

QString DataConnection::Folder() const {
  QString f = mDatabase;
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return f;
}

bool DataConnection::Connect() {
  mConnected = !mDatabase.isEmpty() && QFileInfo(Folder()).isDir();
  return mConnected;
}

QStringList DataConnection::GeoDatasets() const {
  QStringList names;
  if (!mConnected) return names;
  for (const QFileInfo& fi : QDir(Folder()).entryInfoList(QDir::Files, QDir::Name))
    if (fi.suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0)
      names << fi.completeBaseName();
  return names;
}

QString DataConnection::ShpPath(const QString& name) const {
  if (!mConnected || name.isEmpty()) return {};
  for (const QFileInfo& fi : QDir(Folder()).entryInfoList(QDir::Files, QDir::Name))
    if (fi.suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0 &&
        fi.completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
      return fi.filePath();
  return {};
}

std::shared_ptr<GeoDataset> DataConnection::FindGeoDataset(const QString& name) const {
  const QString path = ShpPath(name);
  if (path.isEmpty()) return nullptr;
  return GeoDataset::Open(path, QFileInfo(path).completeBaseName());
}

std::shared_ptr<GeoDataset> DataConnection::AddGeoDataset(const QString& name, int shapeType,
                                                           const TableDesc& table) {
  if (!mConnected || name.isEmpty() || name.contains(QLatin1Char('/')) ||
      name.contains(QLatin1Char('\\')) || !ShpPath(name).isEmpty())
    return nullptr;
  if (shapeType != moShapeTypePoint && shapeType != moShapeTypeLine &&
      shapeType != moShapeTypePolygon)
    return nullptr;
  ogr::RegisterOnce();
  const QString shp = QDir(Folder()).filePath(name + ".shp");
  bool ok = false;
  {
    ogr::QuietErrors quiet;
    GDALDriverH drv = GDALGetDriverByName("ESRI Shapefile");
    ogr::Dataset ds = ogr::OwnDataset(
        drv ? GDALCreate(drv, QFile::encodeName(shp).constData(), 0, 0, 0, GDT_Unknown, nullptr)
            : nullptr);
    if (ds) {
      // Field names and texts arrive as GBK bytes already: no recoding.
      const char* options[] = {"ENCODING=", nullptr};
      OGRLayerH layer = GDALDatasetCreateLayer(ds.get(), QFile::encodeName(name).constData(),
                                               nullptr, ogr::GeometryTypeOf(shapeType),
                                               const_cast<char**>(options));
      ok = layer != nullptr;
      for (int i = 0; ok && i < table.FieldCount(); ++i) ok = AddField(layer, table, i);
    }
  }
  const QString base = QDir(Folder()).filePath(name);
  if (ok) {
    QFile cpg(base + ".cpg");
    ok = cpg.open(QIODevice::WriteOnly | QIODevice::Truncate) && cpg.write("936") == 3;
  }
  if (!ok) {
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".prj"}) QFile::remove(base + ext);
    return nullptr;
  }
  return GeoDataset::Open(shp, name);
}

CoordSys DataConnection::FindCoordinateSystem(const QString& name) const {
  const QString shp = ShpPath(name);
  if (shp.isEmpty()) return CoordSys();
  const QFileInfo fi(shp);
  for (const QFileInfo& e : fi.absoluteDir().entryInfoList(QDir::Files))
    if (e.completeBaseName() == fi.completeBaseName() &&
        e.suffix().compare(QLatin1String("prj"), Qt::CaseInsensitive) == 0)
      return ReadCoordSysFile(e.filePath());
  return CoordSys();
}

}  // namespace mo
