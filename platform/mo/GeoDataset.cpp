#include "platform/mo/GeoDataset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/mo/MoRecordset.h"
#include "platform/mo/Ogr.h"
#include "platform/vb/Ansi.h"

namespace mo {

namespace {

// The file beside `shpPath` with extension `ext`, whatever the case of its
// name's extension; "" when there is none.
QString Sibling(const QString& shpPath, const QString& ext) {
  const QFileInfo fi(shpPath);
  const QString base = fi.completeBaseName();
  const QDir dir = fi.absoluteDir();
  for (const QString& f : dir.entryList(QDir::Files)) {
    const QFileInfo e(f);
    if (e.completeBaseName() == base && e.suffix().compare(ext, Qt::CaseInsensitive) == 0)
      return dir.filePath(f);
  }
  return {};
}

quint32 BigEndian32(const QByteArray& b, int at) {
  return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) |
         (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
}
quint32 Little32(const QByteArray& b, int at) {
  return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8) |
         (quint32(quint8(b[at + 2])) << 16) | (quint32(quint8(b[at + 3])) << 24);
}
quint32 Little16(const QByteArray& b, int at) {
  return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8);
}

// A main or index file whose header states more bytes than it holds is cut
// short: GDAL would read garbage or nothing past the cut.
bool ShapeFileWhole(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray h = f.read(100);
  if (h.size() < 100 || BigEndian32(h, 0) != 9994) return false;
  return qint64(BigEndian32(h, 24)) * 2 <= f.size();
}

// The record count, header and record lengths agree with the file's size.
bool DbfWhole(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray h = f.read(32);
  if (h.size() < 32) return false;
  const qint64 count = Little32(h, 4), headerLen = Little16(h, 8), recordLen = Little16(h, 10);
  const quint8 version = quint8(h[0]);
  const bool known = version == 0x02 || version == 0x03 || version == 0x04 || version == 0x05 ||
                     version == 0x30 || version == 0x31 || version == 0x43 || version == 0x63 ||
                     version == 0x83 || version == 0x8B || version == 0xCB || version == 0xF5;
  if (!known || headerLen < 33 || recordLen < 1) return false;
  return headerLen + count * recordLen <= f.size();
}

int TypeCode(OGRFieldDefnH fd) {
  switch (OGR_Fld_GetType(fd)) {
    case OFTInteger:
      return OGR_Fld_GetSubType(fd) == OFSTBoolean ? moBoolean : moLong;
    case OFTInteger64: return moLong;
    case OFTReal: return moDouble;
    case OFTDate:
    case OFTDateTime: return moDate;
    default: return moString;
  }
}

}  // namespace

std::shared_ptr<GeoDataset> GeoDataset::Open(const QString& shpPath, const QString& name) {
  const QString shx = Sibling(shpPath, "shx");
  const QString dbf = Sibling(shpPath, "dbf");
  if (shx.isEmpty() || !ShapeFileWhole(shpPath) || !ShapeFileWhole(shx)) return nullptr;
  if (!dbf.isEmpty() && !DbfWhole(dbf)) return nullptr;

  ogr::Dataset ds = ogr::OpenShapefile(shpPath, false);
  if (!ds) return nullptr;
  OGRLayerH layer = GDALDatasetGetLayer(ds.get(), 0);
  if (!layer) return nullptr;

  auto g = std::make_shared<GeoDataset>();
  g->mName = name;
  g->mPath = shpPath;
  g->mShapeType = ogr::ShapeTypeOf(OGR_L_GetGeomType(layer));
  OGRFeatureDefnH def = OGR_L_GetLayerDefn(layer);
  const int n = OGR_FD_GetFieldCount(def);
  g->mTable.SetFieldCount(n);
  for (int i = 0; i < n; ++i) {
    OGRFieldDefnH fd = OGR_FD_GetFieldDefn(def, i);
    const int type = TypeCode(fd);
    g->mTable.SetFieldName(i, vb::ansi::Decode(QByteArray(OGR_Fld_GetNameRef(fd))));
    g->mTable.SetFieldType(i, type);
    g->mTable.SetFieldLength(i, OGR_Fld_GetWidth(fd));
    if (type == moLong || type == moDouble) {
      g->mTable.SetFieldPrecision(i, OGR_Fld_GetWidth(fd));
      g->mTable.SetFieldScale(i, OGR_Fld_GetPrecision(fd));
    }
  }
  return g;
}

std::shared_ptr<Recordset> GeoDataset::Records() const {
  // Each recordset reads through its own handle, so two recordsets of one
  // dataset keep their own positions.
  ogr::Dataset ds = ogr::OpenShapefile(mPath, false);
  if (!ds) return nullptr;
  return std::make_shared<Recordset>(std::move(ds), mTable, Sibling(mPath, "dbf"));
}

}  // namespace mo
