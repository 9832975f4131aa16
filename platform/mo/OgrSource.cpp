/*
 * Reads layers and CAD drawings through GDAL into in-memory feature stores, opens drawings and
 * PostGIS databases, and describes a layer's fields, shape type and coordinate system. Geometries
 * become flat records of vertices and part starts, built by ToRecord for layers and by Collect for
 * drawings, with rings closed and wound by their role. The loading functions move a layer's single
 * read cursor, so they cannot be mixed with another reading of the same layer. Failures are told
 * by GDAL's last error, which a QuietErrors scope clears on entry.
 */
#include "platform/mo/OgrSource.h"

#include <cpl_conv.h>
#include <cpl_error.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QVariantList>
#include <limits>
#include <vector>

namespace mo::ogr {

namespace {

// Texts of no stated width are described with the widest text a shapefile
// holds, so that an export of the dataset keeps them whole.
constexpr int kWidestText = 254;

struct GeometryDeleter {
  void operator()(OGRGeometryH g) const {
    if (g) OGR_G_DestroyGeometry(g);
  }
};
using OwnedGeometry = std::unique_ptr<std::remove_pointer_t<OGRGeometryH>, GeometryDeleter>;

// `g` itself, or its straight-segment form (kept in `holder`) when it has
// curves.
OGRGeometryH Linear(OGRGeometryH g, OwnedGeometry& holder) {
  // The straightened form is a new geometry owned by holder, so holder has to outlive the use of
  // the result; one without curves stays with its feature. The result can be null, which callers
  // test.
  if (g && OGR_G_HasCurveGeometry(g, TRUE)) {
    holder.reset(OGR_G_GetLinearGeometry(g, 0, nullptr));
    return holder.get();
  }
  return g;
}

bool IsClosedLine(OGRGeometryH g) {
  // Four vertices are the least for a closed ring: three corners and the first repeated. The ends
  // are compared exactly, so ends that nearly meet count as open.
  const int n = OGR_G_GetPointCount(g);
  return n >= 4 && OGR_G_GetX(g, 0) == OGR_G_GetX(g, n - 1) &&
         OGR_G_GetY(g, 0) == OGR_G_GetY(g, n - 1);
}

void AddPath(shp::Geometry& out, OGRGeometryH g) {
  const int n = OGR_G_GetPointCount(g);
  if (n < 2) return;
  // A part is stored as the number of its first vertex, so this comes before the vertices are
  // added: with 5 vertices already there, the new part starts at 5.
  out.parts.push_back(out.VertexCount());
  for (int i = 0; i < n; ++i) {
    out.xy.push_back(OGR_G_GetX(g, i));
    out.xy.push_back(OGR_G_GetY(g, i));
  }
}

// A ring, closed, clockwise when `outer`, counter-clockwise otherwise. Rings
// of fewer than three distinct vertices in a row cover nothing and are left
// out.
void AddRing(shp::Geometry& out, OGRGeometryH g, bool outer) {
  const int n = OGR_G_GetPointCount(g);
  std::vector<double> xy;
  xy.reserve(size_t(n > 0 ? n + 1 : 0) * 2);
  int distinct = 0;
  for (int i = 0; i < n; ++i) {
    const double x = OGR_G_GetX(g, i), y = OGR_G_GetY(g, i);
    // Counts a vertex only when it differs from the one before it. (0,0), (0,0), (4,0), (4,3),
    // (0,0) counts 4, less 1 for the closing vertex, so 3 remain and the ring is kept.
    if (xy.empty() || x != xy[xy.size() - 2] || y != xy.back()) ++distinct;
    xy.push_back(x);
    xy.push_back(y);
  }
  if (n > 0 && (xy[0] != xy[xy.size() - 2] || xy[1] != xy.back())) {
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
  } else if (n > 0) {
    --distinct;  // the closing vertex repeats the first
  }
  if (distinct < 3) return;
  // The sum of cross products along the ring. For (0,0), (4,0), (4,3), (0,0) the terms are 0, 12
  // and 0, twice the area of 6; being positive, the ring is reversed if it is an outer one.
  double twiceArea = 0;  // positive for counter-clockwise
  const size_t count = xy.size() / 2;
  for (size_t i = 0; i + 1 < count; ++i)
    twiceArea += xy[2 * i] * xy[2 * i + 3] - xy[2 * i + 2] * xy[2 * i + 1];
  const bool clockwise = twiceArea < 0;
  if (clockwise != outer) {
    // The first and last vertices are equal, so the ring is still closed after the swap.
    for (size_t i = 0, j = count - 1; i < j; ++i, --j) {
      std::swap(xy[2 * i], xy[2 * j]);
      std::swap(xy[2 * i + 1], xy[2 * j + 1]);
    }
  }
  out.parts.push_back(out.VertexCount());
  out.xy.insert(out.xy.end(), xy.begin(), xy.end());
}

// Adds the parts of `g` to `out` (a record of out.shapeType); false when a
// part is not of that kind.
bool Append(shp::Geometry& out, OGRGeometryH g, bool closedLineAsArea) {
  // A false return can leave parts already added in `out`, so the caller has to drop the record,
  // as ToRecord does.
  const int layerType = out.shapeType;
  switch (wkbFlatten(OGR_G_GetGeometryType(g))) {
    case wkbPoint:
      if (layerType != moShapeTypePoint && layerType != moShapeTypeMultipoint) return false;
      // An empty point is accepted but adds no vertex; ToRecord checks the count afterwards.
      if (OGR_G_IsEmpty(g)) return true;
      // A record has a single z, taken from its first point.
      if (out.xy.empty()) out.z = OGR_G_GetZ(g, 0);
      out.xy.push_back(OGR_G_GetX(g, 0));
      out.xy.push_back(OGR_G_GetY(g, 0));
      return true;
    case wkbLineString:
    case wkbLinearRing:
      if (layerType == moShapeTypeLine) {
        AddPath(out, g);
        return true;
      }
      if (layerType == moShapeTypePolygon && closedLineAsArea && IsClosedLine(g)) {
        // A line on its own cannot be a hole in anything, so it is wound as an outer ring.
        AddRing(out, g, true);
        return true;
      }
      return false;
    case wkbPolygon:
    case wkbTriangle:
      if (layerType != moShapeTypePolygon) return false;
      // OGR gives the outer ring first and the holes after it.
      for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
        AddRing(out, OGR_G_GetGeometryRef(g, i), i == 0);
      return true;
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      // The members are merged into one record, and a single member of the wrong kind refuses the
      // whole geometry.
      for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
        if (!Append(out, OGR_G_GetGeometryRef(g, i), closedLineAsArea)) return false;
      return true;
    default:
      return false;
  }
}

QVariant ValueOf(OGRFeatureH f, int i, OGRFieldDefnH fd) {
  if (!OGR_F_IsFieldSetAndNotNull(f, i)) return {};
  switch (OGR_Fld_GetType(fd)) {
    case OFTInteger:
      if (OGR_Fld_GetSubType(fd) == OFSTBoolean) return OGR_F_GetFieldAsInteger(f, i) != 0;
      return OGR_F_GetFieldAsInteger(f, i);
    case OFTInteger64: {
      const qlonglong v = OGR_F_GetFieldAsInteger64(f, i);
      // Values that fit are given as int, like those of a plain integer field: 42 comes back as
      // int, while 3000000000 stays a qlonglong.
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return int(v);
      return v;
    }
    case OFTReal:
      return OGR_F_GetFieldAsDouble(f, i);
    case OFTDate:
    case OFTDateTime: {
      int y = 0, m = 0, d = 0, h = 0, mi = 0, tz = 0;
      float s = 0;
      if (!OGR_F_GetFieldAsDateTimeEx(f, i, &y, &m, &d, &h, &mi, &s, &tz)) return {};
      const QDate date(y, m, d);
      // An impossible date, such as month 0, reads as an empty value.
      if (!date.isValid()) return {};
      if (OGR_Fld_GetType(fd) == OFTDate) return date;
      const int ms = int(s * 1000 + 0.5f);
      return QDateTime(date, QTime(h, mi).addMSecs(ms));
    }
    default:
      // Takes in times and lists as well, in GDAL's own text form. The text belongs to the
      // feature, so it is copied here.
      return QString::fromUtf8(OGR_F_GetFieldAsString(f, i));
  }
}

void Describe(mo::TableDesc& t, int i, OGRFieldDefnH fd, int type) {
  t.SetFieldName(i, QString::fromUtf8(OGR_Fld_GetNameRef(fd)));
  t.SetFieldType(i, type);
  const int width = OGR_Fld_GetWidth(fd);
  if (type == moString) {
    // A width of 0 is GDAL's way of saying that none is stated. For the other types the 0 is
    // passed on as it is.
    t.SetFieldLength(i, width > 0 ? width : kWidestText);
  } else {
    t.SetFieldLength(i, width);
    if (type == moLong || type == moDouble) {
      // Precision here is the total of digits and scale the decimals, whereas GDAL calls the
      // decimals precision: width 10 with GDAL precision 2 gives precision 10 and scale 2.
      t.SetFieldPrecision(i, width);
      t.SetFieldScale(i, OGR_Fld_GetPrecision(fd));
    }
  }
}

// The shape type the first geometry of the layer stands for; 0 when none.
int FirstGeometryType(OGRLayerH layer) {
  // Skips empty geometries and kinds without a shape type, so a layer with nothing else is read to
  // its end. The cursor is rewound before the search and again after it, so that the next reader
  // starts at the first feature.
  OGR_L_ResetReading(layer);
  int type = 0;
  while (type == 0) {
    Feature f(OGR_L_GetNextFeature(layer));
    if (!f) break;
    OGRGeometryH g = OGR_F_GetGeometryRef(f.get());
    if (g && !OGR_G_IsEmpty(g)) type = ogr::ShapeTypeOf(OGR_G_GetGeometryType(g));
  }
  OGR_L_ResetReading(layer);
  return type;
}

// libpq's quoting of a connection value.
QByteArray Quoted(const QString& value) {
  QByteArray out("'");
  for (const char c : value.toUtf8()) {
    // The text it's becomes 'it\'s'. Testing single bytes works because UTF-8 never uses these two
    // byte values inside a longer character.
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  out += '\'';
  return out;
}

}  // namespace

// Has to agree with ValueOf, which picks its values by the same GDAL types; in both, a type not
// named falls to text.
int FieldTypeCode(OGRFieldDefnH fd) {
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

CoordSys CoordSysOf(OGRSpatialReferenceH srs) {
  if (!srs) return CoordSys();
  QuietErrors quiet;
  char* wkt = nullptr;
  const char* options[] = {"FORMAT=WKT1_ESRI", nullptr};
  CoordSys cs;
  if (OSRExportToWktEx(srs, &wkt, options) == OGRERR_NONE && wkt && *wkt)
    cs = CoordSysFromWkt(QString::fromUtf8(wkt));
  // Runs on failure too, as the export may have allocated the text; CPLFree accepts null.
  CPLFree(wkt);
  return cs;
}

std::optional<shp::Geometry> ToRecord(OGRGeometryH g, int layerType, bool closedLineAsArea) {
  shp::Geometry out;
  // No geometry is not a failure: it gives an empty record, while nullopt means that the geometry
  // does not fit layerType. Callers can tell the two apart.
  if (!g || OGR_G_IsEmpty(g)) return out;
  OwnedGeometry holder;
  g = Linear(g, holder);
  if (!g) return std::nullopt;
  out.shapeType = layerType;
  if (!Append(out, g, closedLineAsArea)) return std::nullopt;
  switch (layerType) {
    case moShapeTypePoint:
      // A multipoint with one member passes as a point; one with two is refused here, since Append
      // merges both into the record.
      if (out.VertexCount() != 1) return std::nullopt;
      break;
    case moShapeTypeMultipoint:
      if (out.VertexCount() == 0) return std::nullopt;
      break;
    case moShapeTypeLine:
    case moShapeTypePolygon:
      // Paths of one vertex and rings without three distinct vertices were left out, so a geometry
      // made only of those ends up without parts.
      if (out.parts.empty()) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }
  out.ComputeBox();
  return out;
}

LayerOutline OutlineOf(OGRLayerH layer) {
  LayerOutline out;
  if (!layer) return out;
  QuietErrors quiet;
  OGRFeatureDefnH def = OGR_L_GetLayerDefn(layer);
  const int n = OGR_FD_GetFieldCount(def);
  out.table.SetFieldCount(n);
  for (int i = 0; i < n; ++i) {
    OGRFieldDefnH fd = OGR_FD_GetFieldDefn(def, i);
    Describe(out.table, i, fd, FieldTypeCode(fd));
  }
  out.shapeType = ogr::ShapeTypeOf(OGR_L_GetGeomType(layer));
  // A layer declared with an unknown or mixed geometry type gives 0 above, so its features decide.
  // This moves the layer's read cursor.
  if (out.shapeType == 0) out.shapeType = FirstGeometryType(layer);
  out.cs = CoordSysOf(OGR_L_GetSpatialRef(layer));
  return out;
}

bool ReadsFeatures(OGRLayerH layer, QString* error) {
  if (!layer) return false;
  QuietErrors quiet;
  CPLErrorReset();
  OGR_L_ResetReading(layer);
  Feature first(OGR_L_GetNextFeature(layer));
  // A null feature alone proves nothing, as an empty layer gives one too; the last error tells a
  // failed read from a layer without features.
  const bool ok = CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
  if (!ok && error) *error = QString::fromUtf8(CPLGetLastErrorMsg());
  OGR_L_ResetReading(layer);
  return ok;
}

std::shared_ptr<FeatureStore> LoadLayer(OGRLayerH layer) {
  if (!layer) return nullptr;
  LayerOutline outline = OutlineOf(layer);
  QuietErrors quiet;
  OGRFeatureDefnH def = OGR_L_GetLayerDefn(layer);
  const int n = outline.table.FieldCount();
  std::vector<OGRFieldDefnH> fields(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) fields[i] = OGR_FD_GetFieldDefn(def, i);
  const int shapeType = outline.shapeType;

  std::vector<shp::Geometry> shapes;
  std::vector<QVariantList> rows;
  // Cleared so that the check after the loop sees errors of this reading and not earlier ones.
  CPLErrorReset();
  OGR_L_ResetReading(layer);
  while (Feature f{OGR_L_GetNextFeature(layer)}) {
    std::optional<shp::Geometry> g = ToRecord(OGR_F_GetGeometryRef(f.get()), shapeType);
    // A geometry that does not fit the layer's type leaves its record without a shape, but the
    // record stays, so that shapes and rows keep matching by index.
    shapes.push_back(g ? std::move(*g) : shp::Geometry());
    QVariantList row;
    row.reserve(n);
    for (int i = 0; i < n; ++i) row << ValueOf(f.get(), i, fields[i]);
    rows.push_back(std::move(row));
  }
  // The loop ends on a null feature both at the end of the layer and when reading fails. A failure
  // gives null instead of a store with only some of the records.
  if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) return nullptr;
  return FeatureStore::InMemory(shapeType, outline.table, std::move(shapes), std::move(rows),
                                outline.cs);
}

int ShapeTypeOf(CadKind kind) {
  switch (kind) {
    case CadKind::Area: return moShapeTypePolygon;
    case CadKind::Line: return moShapeTypeLine;
    case CadKind::Point:
    case CadKind::Text: return moShapeTypePoint;
  }
  return moShapeTypeNull;
}

bool CanReadDwg() {
  RegisterOnce();
  return GDALGetDriverByName("CAD") || GDALGetDriverByName("DWG");
}

namespace {

// True when the DXF file ends with the end-of-file group, which a file cut
// short has lost: as text, "0" and "EOF" on the last two lines (blanks, line
// ends and a closing Ctrl-Z aside); in the binary form, group code 0 and
// "EOF" with its closing zero byte.
bool DxfEndsWithEof(QFile& f) {
  static const QByteArray kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
  const QByteArray head = f.read(kBinarySentinel.size());
  const qint64 size = f.size();
  // Only the end of the file is read, at most 4096 bytes, however large the drawing is.
  const qint64 tailSize = std::min<qint64>(size, 4096);
  if (!f.seek(size - tailSize)) return false;
  QByteArray tail = f.read(tailSize);
  if (head == kBinarySentinel) return tail.endsWith(QByteArray("\0EOF\0", 5));
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x1a' || c == '\0';
  };
  while (!tail.isEmpty() && blank(tail.back())) tail.chop(1);
  // With the blanks gone, a tail of "  0", line end, "EOF" is cut at the last line break: the
  // value is EOF and the line before it, trimmed, is the code 0.
  const qsizetype lastBreak = tail.lastIndexOf('\n');
  if (lastBreak < 0) return false;
  const QByteArray value = tail.mid(lastBreak + 1).trimmed();
  const QByteArray before = tail.left(lastBreak);
  const QByteArray code = before.mid(before.lastIndexOf('\n') + 1).trimmed();
  return code == "0" && value.toUpper() == "EOF";
}

}  // namespace

Dataset OpenDrawing(const QString& path, QString* error) {
  RegisterOnce();
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return nullptr;
  };
  // A path that is not a file, or has another suffix, gives null with *error untouched, so a null
  // result does not imply a message.
  if (!QFileInfo(path).isFile()) return nullptr;
  QuietErrors quiet;
  const QString ext = QFileInfo(path).suffix().toLower();
  const char* dxf[] = {"DXF", nullptr};
  const char* dwg[] = {"CAD", "DWG", nullptr};
  const char* const* drivers = ext == QLatin1String("dxf")   ? dxf
                               : ext == QLatin1String("dwg") ? dwg
                                                             : nullptr;
  if (!drivers) return nullptr;
  if (drivers == dxf) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot open the drawing"));
    if (!DxfEndsWithEof(f))
      return fail(QStringLiteral("the drawing is damaged: it ends before its end-of-file mark"));
  }
  const QByteArray name = QFile::encodeName(path);
  Dataset ds = OwnDataset(GDALOpenEx(name.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                     nullptr, nullptr));
  if (!ds) {
    // `quiet` cleared the last error on entry, so this message stems from this call and not from
    // an older one.
    const QString why = QString::fromUtf8(CPLGetLastErrorMsg());
    return fail(why.isEmpty() ? QStringLiteral("cannot read the drawing") : why);
  }
  return ds;
}

namespace {

// What one piece of a drawing's feature gives for `kind`: records added to
// `out` (none when the piece is of another kind).
void Collect(OGRGeometryH g, CadKind kind, bool hasText, std::vector<shp::Geometry>& out) {
  switch (wkbFlatten(OGR_G_GetGeometryType(g))) {
    case wkbGeometryCollection:
    case wkbMultiPoint:
      // Unlike Append, which merges the members, each member here can give records of its own: a
      // collection of three points gives three.
      for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
        Collect(OGR_G_GetGeometryRef(g, i), kind, hasText, out);
      return;
    case wkbPoint:
      // Text belongs to the feature as a whole, so a point is counted under Text or under Point,
      // not under both.
      if (kind == (hasText ? CadKind::Text : CadKind::Point))
        if (auto r = ToRecord(g, moShapeTypePoint)) out.push_back(std::move(*r));
      return;
    case wkbLineString:
    case wkbMultiLineString: {
      // Closed members are areas; the open ones, and closed ones of no area,
      // one line.
      shp::Geometry area, line;
      area.shapeType = moShapeTypePolygon;
      line.shapeType = moShapeTypeLine;
      const bool multi = wkbFlatten(OGR_G_GetGeometryType(g)) == wkbMultiLineString;
      const int n = multi ? OGR_G_GetGeometryCount(g) : 1;
      for (int i = 0; i < n; ++i) {
        OGRGeometryH part = multi ? OGR_G_GetGeometryRef(g, i) : g;
        const int before = int(area.parts.size());
        if (IsClosedLine(part)) AddRing(area, part, true);
        // An unchanged part count means that the member was open or that AddRing left it out;
        // either way it goes to the line, so it is not lost for both kinds.
        if (int(area.parts.size()) == before) AddPath(line, part);
      }
      // For a closed square and an open segment in one multiline, Area takes the square and Line
      // the segment, each as one record. The kind is tested again below because Point and Text
      // would also pick `line` here.
      shp::Geometry& mine = kind == CadKind::Area ? area : line;
      if ((kind == CadKind::Area || kind == CadKind::Line) && !mine.parts.empty()) {
        mine.ComputeBox();
        out.push_back(std::move(mine));
      }
      return;
    }
    case wkbPolygon:
    case wkbMultiPolygon:
      if (kind == CadKind::Area)
        if (auto r = ToRecord(g, moShapeTypePolygon)) out.push_back(std::move(*r));
      return;
    default:
      return;  // surfaces and other kinds have no place among the four
  }
}

}  // namespace

std::shared_ptr<FeatureStore> LoadDrawing(GDALDatasetH ds, CadKind kind) {
  QuietErrors quiet;
  // The union of the layers' fields, all texts.
  QStringList names;
  std::vector<std::vector<int>> columnOf;  // per layer: field index -> column
  const int layers = ds ? GDALDatasetGetLayerCount(ds) : 0;
  for (int l = 0; l < layers; ++l) {
    OGRFeatureDefnH def = OGR_L_GetLayerDefn(GDALDatasetGetLayer(ds, l));
    std::vector<int> map;
    for (int i = 0; i < OGR_FD_GetFieldCount(def); ++i) {
      const QString name = QString::fromUtf8(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(def, i)));
      // Fields are matched by their exact name. If the first layer has Layer and Text and the
      // second Text and Color, the maps are 0, 1 and 1, 2, over three columns.
      int at = int(names.indexOf(name));
      if (at < 0) {
        at = int(names.size());
        names << name;
      }
      map.push_back(at);
    }
    columnOf.push_back(std::move(map));
  }
  mo::TableDesc table;
  // The columns have to be complete before any row is made, which is why the layers' definitions
  // are walked before their features.
  table.SetFieldCount(int(names.size()));
  for (int i = 0; i < names.size(); ++i) {
    table.SetFieldName(i, names[i]);
    table.SetFieldType(i, moString);
    table.SetFieldLength(i, kWidestText);
  }

  std::vector<shp::Geometry> shapes;
  std::vector<QVariantList> rows;
  std::vector<shp::Geometry> pieces;
  for (int l = 0; l < layers; ++l) {
    OGRLayerH layer = GDALDatasetGetLayer(ds, l);
    const int textField = OGR_L_FindFieldIndex(layer, "Text", TRUE);
    const int paperField = OGR_L_FindFieldIndex(layer, "PaperSpace", TRUE);
    OGR_L_ResetReading(layer);
    while (Feature f{OGR_L_GetNextFeature(layer)}) {
      // A layout's entities are in paper units, not in the drawing's
      // coordinates.
      if (paperField >= 0 && OGR_F_IsFieldSetAndNotNull(f.get(), paperField) &&
          OGR_F_GetFieldAsInteger(f.get(), paperField) != 0)
        continue;
      OwnedGeometry holder;
      OGRGeometryH g = Linear(OGR_F_GetGeometryRef(f.get()), holder);
      if (!g || OGR_G_IsEmpty(g)) continue;
      // An empty text counts as none, so such a point is loaded under Point.
      const bool hasText = textField >= 0 && OGR_F_IsFieldSetAndNotNull(f.get(), textField) &&
                           *OGR_F_GetFieldAsString(f.get(), textField) != '\0';
      pieces.clear();
      Collect(g, kind, hasText, pieces);
      if (pieces.empty()) continue;
      QVariantList row;
      // Starts with an empty value for each column of the union, so columns that this layer lacks
      // stay empty.
      for (int i = 0; i < names.size(); ++i) row << QVariant();
      for (int i = 0; i < int(columnOf[l].size()); ++i)
        if (OGR_F_IsFieldSetAndNotNull(f.get(), i))
          row[columnOf[l][i]] = QString::fromUtf8(OGR_F_GetFieldAsString(f.get(), i));
      for (shp::Geometry& p : pieces) {
        shapes.push_back(std::move(p));
        // The pieces of one feature share its attributes, and one row for each shape keeps the two
        // lists equally long.
        rows.push_back(row);
      }
    }
  }
  return FeatureStore::InMemory(ShapeTypeOf(kind), table, std::move(shapes), std::move(rows));
}

PgLogin ParseServerLogin(const QString& server, const QString& database, const QString& user,
                         const QString& password) {
  PgLogin login;
  const qsizetype colon = server.indexOf(QLatin1Char(':'));
  // The host is what follows the first colon, or the whole text without one: pg:dbhost gives
  // dbhost.
  login.host = (colon >= 0 ? server.mid(colon + 1) : server).trimmed();
  for (const QString& item : database.split(QLatin1Char(';'))) {
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    // For "instance=5433; database=county" the port becomes 5433 and dbname county. Items without
    // an equals sign are passed over, keys are compared without regard to case, and a repeated key
    // overrides the earlier one.
    if (eq < 0) continue;
    const QString key = item.left(eq).trimmed();
    const QString value = item.mid(eq + 1).trimmed();
    if (key.compare(QLatin1String("instance"), Qt::CaseInsensitive) == 0) {
      bool ok = false;
      const int port = value.toInt(&ok);
      // Anything but a number from 1 to 65535 becomes 0, and PgConnectionText then leaves the port
      // out, so that libpq picks its default.
      login.port = ok && port > 0 && port <= 65535 ? port : 0;
    } else if (key.compare(QLatin1String("database"), Qt::CaseInsensitive) == 0) {
      login.dbname = value;
    }
  }
  login.user = user;
  login.password = password;
  return login;
}

QByteArray PgConnectionText(const PgLogin& login) {
  QByteArray text("PG:");
  const auto add = [&text](const char* key, const QString& value) {
    // Empty values are left out, not written as empty quotes, which leaves them to libpq's
    // defaults.
    if (value.isEmpty()) return;
    // The prefix PG: is three characters long, so the first pair gets no space before it: host
    // dbhost and port 5433 begin the text as PG:host='dbhost' port='5433'.
    if (text.size() > 3) text += ' ';
    text += key;
    text += '=';
    text += Quoted(value);
  };
  add("host", login.host);
  if (login.port > 0) add("port", QString::number(login.port));
  add("dbname", login.dbname);
  add("user", login.user);
  add("password", login.password);
  // An unreachable host fails instead of hanging the window that asked.
  add("connect_timeout", QStringLiteral("15"));
  return text;
}

Dataset OpenPostgis(const PgLogin& login) {
  RegisterOnce();
  QuietErrors quiet;
  QByteArray text = PgConnectionText(login);
  const char* drivers[] = {"PostgreSQL", nullptr};
  GDALDatasetH ds =
      GDALOpenEx(text.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  // The open is over and the text is not needed again, so this copy is blanked whether or not the
  // open succeeded.
  text.fill('\0');
  if (!ds) return nullptr;
  // The dataset's description is the text it was opened with: keep the
  // password out of it.
  PgLogin shown = login;
  // An empty password makes PgConnectionText leave that key out altogether.
  shown.password.clear();
  GDALSetDescription(ds, PgConnectionText(shown).constData());
  return OwnDataset(ds);
}

QStringList SpatialLayerNames(GDALDatasetH ds) {
  QStringList names;
  if (!ds) return names;
  QuietErrors quiet;
  for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
    OGRLayerH layer = GDALDatasetGetLayer(ds, i);
    // Tables without a geometry column report wkbNone and are left out; a layer of unknown
    // geometry type stays in.
    if (layer && OGR_L_GetGeomType(layer) != wkbNone)
      names << QString::fromUtf8(OGR_L_GetName(layer));
  }
  return names;
}

OGRLayerH FindSpatialLayer(GDALDatasetH ds, const QString& name) {
  if (!ds || name.isEmpty()) return nullptr;
  QuietErrors quiet;
  for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
    // The layer belongs to the dataset, so the caller has to keep `ds` open while using the
    // handle. The test for wkbNone matches SpatialLayerNames, so a name listed there can be found
    // here; the first match in the dataset's order is returned.
    OGRLayerH layer = GDALDatasetGetLayer(ds, i);
    if (layer && OGR_L_GetGeomType(layer) != wkbNone &&
        QString::fromUtf8(OGR_L_GetName(layer)).compare(name, Qt::CaseInsensitive) == 0)
      return layer;
  }
  return nullptr;
}

}  // namespace mo::ogr
