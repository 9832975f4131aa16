#pragma once
// Drawings as another program writes them: a table of areas, lines,
// points and texts (WKT) turned into a DXF by ogr2ogr (texts are points whose
// style carries a LABEL), and ogrinfo's reading of a layer file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

namespace cad_test {

// One feature of a drawing: its geometry as WKT and, for a text, the text.
struct Entity {
  QString wkt;
  QString text;
};

// The entities of the drawings written by MakeDrawing: two areas (one with a
// hole), a line, two points and a text.
inline const std::vector<Entity>& Entities() {
  static const std::vector<Entity> e = {
      {"POLYGON ((500000 4500000,500000 4500100,500100 4500100,500100 4500000,500000 4500000))", {}},
      {"POLYGON ((500200 4500000,500200 4500100,500300 4500100,500300 4500000,500200 4500000),"
       "(500220 4500020,500280 4500020,500280 4500080,500220 4500080,500220 4500020))",
       {}},
      {"LINESTRING (500000 4500200,500150 4500250,500300 4500200)", {}},
      {"POINT (500050 4500050)", {}},
      {"POINT (500250 4500150)", {}},
      {"POINT (500060 4500300)", QStringLiteral("林地")},
  };
  return e;
}

inline QString Run(const QString& program, const QStringList& args, bool* ok = nullptr) {
  QProcess p;
  p.start(program, args);
  const bool done = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
                    p.exitCode() == 0;
  if (ok) *ok = done;
  EXPECT_TRUE(done) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes `entities` as the DXF drawing `path` through ogr2ogr.
inline void MakeDrawing(const QString& path, const std::vector<Entity>& entities = Entities()) {
  QString csv = QStringLiteral("WKT,txt\n");
  for (const Entity& e : entities)
    csv += QLatin1Char('"') + e.wkt + QStringLiteral("\",") + e.text + QLatin1Char('\n');
  const QFileInfo target(path);
  const QString layer = target.completeBaseName() + QStringLiteral("_source");
  const QString source = target.absoluteDir().filePath(layer + QStringLiteral(".csv"));
  {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv.toUtf8());
  }
  Run(QStringLiteral("ogr2ogr"),
      {QStringLiteral("-f"), QStringLiteral("DXF"), path, source, QStringLiteral("-dialect"),
       QStringLiteral("SQLite"), QStringLiteral("-sql"),
       QStringLiteral("SELECT GeomFromText(WKT) AS geometry, CASE WHEN txt <> '' THEN "
                      "'LABEL(f:\"Arial\",t:\"' || txt || '\")' END AS OGR_STYLE FROM \"%1\"")
           .arg(layer)});
  QFile::remove(source);
  ASSERT_TRUE(QFile::exists(path));
}

// The geometries of the layer file as ogrinfo reads them, in file order.
inline QStringList OgrGeometries(const QString& path) {
  const QString out = Run(QStringLiteral("ogrinfo"),
                          {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), path});
  QStringList wkts;
  for (const QString& line : out.split(QLatin1Char('\n'))) {
    const QString t = line.trimmed();
    for (const char* kind : {"POINT", "LINESTRING", "POLYGON", "MULTI"})
      if (t.startsWith(QLatin1String(kind))) {
        wkts << t;
        break;
      }
  }
  return wkts;
}

}  // namespace cad_test
