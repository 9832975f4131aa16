// mkcounties: makes the county boundary layer Model/旗县界线.shp from its text
// source, so that the shipped layer is built like every other shipped file.
//
//   mkcounties <source.csv> <program folder>
//
// The source is UTF-8 text: lines starting with "#" are comments, the first
// other line is the header, and each further line is
//   旗县编号,旗县名称,"POLYGON ((x y, x y, ...), (...))"
// in the coordinate system of the program folder's Model/SysProjection.prj.
// The tool writes 旗县界线.shp (text fields 旗县编号 and 旗县名称, attributes
// in code page 936) with that system as its .prj and a default symbol file
// 旗县界线.xml, replacing files of an earlier run. Any fault in the source or
// in a write fails the tool.

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "map/core/MoOpenShp.h"
#include "map/core/MoShapFile.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/App.h"

namespace {

const QString kLayer = QStringLiteral("旗县界线");

int Fail(const QString& message) {
  std::fprintf(stderr, "mkcounties: %s\n", message.toLocal8Bit().constData());
  return 1;
}

struct County {
  QString code, name;
  mo::Polygon boundary;
};

// The rings of a WKT polygon; false when the text is not one.
bool ParsePolygon(const QString& wkt, mo::Polygon* polygon) {
  static const QRegularExpression head(QStringLiteral("^\\s*POLYGON\\s*\\(\\s*\\((.*)\\)\\s*\\)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = head.match(wkt);
  if (!m.hasMatch()) return false;
  static const QRegularExpression between(QStringLiteral("\\)\\s*,\\s*\\("));
  for (const QString& ring : m.captured(1).split(between)) {
    mo::Points points;
    for (const QString& pair : ring.split(QLatin1Char(','))) {
      const QStringList xy = pair.simplified().split(QLatin1Char(' '));
      bool okX = false, okY = false;
      if (xy.size() != 2) return false;
      const double x = xy[0].toDouble(&okX), y = xy[1].toDouble(&okY);
      if (!okX || !okY) return false;
      points.Add(mo::Point(x, y));
    }
    // Rings are kept open; a source ring may repeat its first vertex.
    if (points.Count() > 1 && points.Item(0).X() == points.Item(points.Count() - 1).X() &&
        points.Item(0).Y() == points.Item(points.Count() - 1).Y())
      points.Remove(points.Count() - 1);
    if (points.Count() < 3) return false;
    polygon->Parts().Add(points);
  }
  return polygon->Area() > 0;  // outer rings clockwise, as in a shapefile
}

bool ReadSource(const QString& path, QList<County>* counties, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read ") + path;
    return false;
  }
  static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
  bool header = true;
  int lineNo = 0;
  for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    ++lineNo;
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (header) {
      header = false;
      continue;
    }
    const qsizetype c1 = line.indexOf(QLatin1Char(','));
    const qsizetype c2 = c1 < 0 ? -1 : line.indexOf(QLatin1Char(','), c1 + 1);
    County county;
    if (c2 > 0) {
      county.code = line.left(c1).trimmed();
      county.name = line.mid(c1 + 1, c2 - c1 - 1).trimmed();
      QString wkt = line.mid(c2 + 1).trimmed();
      if (wkt.startsWith(QLatin1Char('"')) && wkt.endsWith(QLatin1Char('"')))
        wkt = wkt.mid(1, wkt.size() - 2);
      if (sixDigits.match(county.code).hasMatch() && !county.name.isEmpty() &&
          ParsePolygon(wkt, &county.boundary)) {
        counties->append(county);
        continue;
      }
    }
    *error = QStringLiteral("%1:%2: not a county (six-digit code, name, POLYGON)")
                 .arg(path)
                 .arg(lineNo);
    return false;
  }
  if (counties->isEmpty()) *error = path + QStringLiteral(" holds no county");
  return !counties->isEmpty();
}

int MakeLayer(const QString& source, const QString& home) {
  QList<County> counties;
  QString error;
  if (!ReadSource(source, &counties, &error)) return Fail(error);

  const QString model = home + QStringLiteral("/Model/");
  const QString system = model + QStringLiteral("SysProjection.prj");
  const mo::CoordSys cs = mo::ReadCoordSysFile(system, &error);
  if (!cs.IsDefined()) return Fail(system + QStringLiteral(" holds no coordinate system ") + error);

  const QString path = model + kLayer + QStringLiteral(".shp");
  if (!MoShapFile().DeleteShap(path)) return Fail(QStringLiteral("cannot remove ") + path);

  mo::DataConnection folder;
  folder.SetDatabase(model);
  if (!folder.Connect()) return Fail(QStringLiteral("cannot open ") + model);
  mo::TableDesc table;
  table.SetFieldCount(2);
  table.SetFieldName(0, QStringLiteral("旗县编号"));
  table.SetFieldLength(0, 6);
  table.SetFieldName(1, QStringLiteral("旗县名称"));
  table.SetFieldLength(1, 50);
  const auto dataset = folder.AddGeoDataset(kLayer, mo::moShapeTypePolygon, table);
  const auto records = dataset ? dataset->Records() : nullptr;
  if (!records) return Fail(QStringLiteral("cannot create ") + path);
  for (const County& c : counties) {
    records->AddNew();
    records->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(mo::Shape(c.boundary)));
    records->Fields(QStringLiteral("旗县编号")).SetValue(c.code);
    records->Fields(QStringLiteral("旗县名称")).SetValue(c.name);
    if (!records->Update()) return Fail(QStringLiteral("cannot write county ") + c.code);
  }
  if (!records->StopEditing()) return Fail(QStringLiteral("cannot write ") + path);

  if (!cs.Export(model + kLayer + QStringLiteral(".prj"), &error))
    return Fail(QStringLiteral("cannot write the .prj: ") + error);
  // Opening the layer writes its default symbol file.
  MoOpenShp opener;
  const auto check = opener.GetRecordset(path);
  if (!check || check->Count() != counties.size())
    return Fail(path + QStringLiteral(" does not read back"));
  if (!QFileInfo::exists(model + kLayer + QStringLiteral(".xml")))
    return Fail(QStringLiteral("cannot write the symbol file of ") + path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 3) return Fail(QStringLiteral("usage: mkcounties <source.csv> <program folder>"));
  const QString home = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  qputenv("TARVOKIN_HOME", home.toLocal8Bit());
  vb::App::ResetPath();
  return MakeLayer(QString::fromLocal8Bit(argv[1]), home);
}
