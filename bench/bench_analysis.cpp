// The analysis tools on the synthetic county (../shared/bench,
// make-county.sh), at 10,000 and 100,000 patches, each beside a GDAL peer in
// the same run, rounds alternating between the two:
//   buffer      the GEOS buffer the buffer window makes (Shape::Buffer, 8
//               segments a quadrant), for every patch at 10 m, read from the
//               open layer, on one thread; beside `ogr2ogr -dialect sqlite`
//               with ST_Buffer(geometry, 10, 8) over the same file (8
//               segments a quadrant too: SpatiaLite's default is 30; a whole
//               process: open, read, buffer, write), into the Memory driver
//               and into a shapefile under /tmp, the faster taken as best.
//   overlap     the search and the intersections of the overlap report,
//               without Word: a 1,000-vertex polygon in the county's middle,
//               SearchByDistance(polygon, 0) and, for every record found, the
//               intersection with its area and perimeter; beside OGR in
//               process (the layer opened once, from ../indexed/ with its
//               .qix when there, a spatial filter on the polygon,
//               OGR_G_Intersection, area and perimeter).
//   statistics  合计/平均/最大/最小/个数 of the 面积 column of a grid holding
//               every record of the layer (as text, as the attribute grid
//               holds them); beside `ogrinfo -sql "select sum(..),avg(..),
//               max(..),min(..),count(..)"` in the OGR SQL dialect (the name
//               quoted: unquoted, this GDAL rejects it and prints nothing)
//               and in the SQLite dialect, the faster taken as best.
// Prints every round, the medians, the ratio ours/peer(best) and the load.
// Usage: bench_analysis [folder of county10k.shp, county100k.shp] [rounds]
//        (default /tmp/tarvokin-peers/county/plain, 3)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchCounty.h"
#include "maptools/analysis/FieldStatistics.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Conversion.h"

namespace {

constexpr double kBufferDistance = 10;  // metres
constexpr int kOverlapVertices = 1000;
constexpr int kOverlapRepeats = 20;  // overlap runs a round, each side
const QString kArea = QStringLiteral("面积");

using bench::Load;
using bench::Median;

// A whole peer process in milliseconds; -1 when it failed.
double RunPeer(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.start(program, args);
  p.waitForFinished(-1);
  const double ms = t.nsecsElapsed() / 1e6;
  if (out) *out = p.readAllStandardOutput();
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? ms : -1;
}

std::shared_ptr<mo::MapLayer> OpenLayer(mo::DataConnection& connection, const QString& shp) {
  const QFileInfo fi(shp);
  connection.SetDatabase(fi.absolutePath());
  if (!connection.Connect()) return nullptr;
  const auto ds = connection.FindGeoDataset(fi.completeBaseName());
  if (!ds) return nullptr;
  auto layer = std::make_shared<mo::MapLayer>();
  layer->SetGeoDataset(ds);
  layer->SetName(fi.completeBaseName());
  return layer;
}

// A wavy ring of `n` vertices about the middle of `extent`, some 600 m
// across, as a typed analysis polygon would be.
mo::Shape AnalysisPolygon(const mo::Rectangle& extent, int n) {
  const mo::Point c = extent.Center();
  mo::Points ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = 600 * (1 + 0.15 * std::sin(7 * a) + 0.05 * std::cos(23 * a));
    ring.Add(mo::Point(c.X() + r * std::cos(a), c.Y() + r * std::sin(a)));
  }
  ring.Add(ring.Item(0));
  return mo::Shape(mo::Polygon(ring));
}

OGRGeometryH ToOgr(const mo::Shape& polygon) {
  OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
  const mo::Points& points = polygon.AsPolygon()->Parts().Item(0);
  for (int i = 0; i < points.Count(); ++i) OGR_G_AddPoint_2D(ring, points.Item(i).X(), points.Item(i).Y());
  OGRGeometryH g = OGR_G_CreateGeometry(wkbPolygon);
  OGR_G_AddGeometryDirectly(g, ring);
  return g;
}

void Bench(const QString& shp, int rounds) {
  const QString name = QFileInfo(shp).completeBaseName();
  mo::DataConnection connection;
  const std::shared_ptr<mo::MapLayer> layer = OpenLayer(connection, shp);
  // OGR searches at its best with the county's .qix index beside the file.
  const QString indexed = QFileInfo(shp).absoluteDir().filePath(QStringLiteral("../indexed/") + name + ".shp");
  const QString peerShp = QFileInfo::exists(indexed) ? QFileInfo(indexed).canonicalFilePath() : shp;
  GDALDatasetH peer = GDALOpenEx(peerShp.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!layer || !peer) {
    std::printf("%s: cannot open\n", qPrintable(shp));
    if (peer) GDALClose(peer);
    return;
  }
  OGRLayerH peerLayer = GDALDatasetGetLayer(peer, 0);
  QTemporaryDir tmp;

  // The grid of the statistics: titles in row 0, one record a row.
  ctl::FlexGrid grid;
  {
    const std::shared_ptr<mo::Recordset> records = layer->Records();
    grid.SetCols(2);
    grid.SetRows(records->Count() + 1);
    grid.SetTextMatrix(0, 1, kArea);
    int row = 1;
    for (records->MoveFirst(); !records->Eof(); records->MoveNext())
      grid.SetTextMatrix(row++, 1, vb::CStr(records->Fields(kArea).Value()));
  }
  const QString column = fieldstat::ColumnEntries(grid).value(1);
  const QString quoted = QStringLiteral("\"") + kArea + u'"';
  const QString sumOgr = QStringLiteral("select sum(%1),avg(%1),max(%1),min(%1),count(%1) from %2").arg(quoted, name);
  const QString sumSqlite = QStringLiteral("select sum(%1),avg(%1),max(%1),min(%1),count(%1) from %2").arg(kArea, name);
  const QString bufferSql =
      QStringLiteral("select ST_Buffer(geometry, %1, 8) from %2").arg(kBufferDistance).arg(name);

  const QString copySql = QStringLiteral("select geometry from %1").arg(name);
  const mo::Shape polygon = AnalysisPolygon(layer->Extent(), kOverlapVertices);
  OGRGeometryH peerPolygon = ToOgr(polygon);

  std::vector<double> bufOurs, bufMem, bufShp, bufCopy, ovOurs, ovOgr, stOurs, stOgr, stSqlite;
  long buffered = 0, found = 0, peerFound = 0;
  double overlapArea = 0, peerArea = 0;
  QString figures;
  std::printf("%s (load %s)\n", qPrintable(name), qPrintable(Load()));
  for (int r = 0; r < rounds; ++r) {
    // Buffer of every patch.
    QElapsedTimer t;
    t.start();
    buffered = 0;
    {
      const std::shared_ptr<mo::Recordset> records = layer->Records();
      for (records->MoveFirst(); !records->Eof(); records->MoveNext()) {
        const mo::Shape patch = records->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
        if (!patch.Buffer(kBufferDistance).IsNothing()) ++buffered;
      }
    }
    bufOurs.push_back(t.nsecsElapsed() / 1e6);
    bufMem.push_back(RunPeer(QStringLiteral("ogr2ogr"), {"-f", "Memory", tmp.filePath("mem"), shp, "-dialect",
                                                         "sqlite", "-sql", bufferSql}));
    const auto toShapefile = [&](const QString& sql) {
      for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) QFile::remove(tmp.filePath("buf") + ext);
      return RunPeer(QStringLiteral("ogr2ogr"),
                     {"-f", "ESRI Shapefile", tmp.filePath("buf.shp"), shp, "-dialect", "sqlite", "-sql", sql});
    };
    bufShp.push_back(toShapefile(bufferSql));
    // The same process copying the shapes unbuffered: its share of opening,
    // reading and writing.
    bufCopy.push_back(toShapefile(copySql));

    // Overlap of the polygon with the layer, runs alternating.
    for (int k = 0; k < kOverlapRepeats; ++k) {
      t.start();
      found = 0;
      overlapArea = 0;
      const std::shared_ptr<mo::Recordset> hits = layer->SearchByDistance(polygon, 0, QString());
      for (hits->MoveFirst(); !hits->Eof(); hits->MoveNext()) {
        const mo::Shape feature = hits->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
        const mo::Shape part = polygon.Intersect(feature);
        ++found;
        overlapArea += part.Area();
        (void)part.Length();
      }
      ovOurs.push_back(t.nsecsElapsed() / 1e6);

      t.start();
      peerFound = 0;
      peerArea = 0;
      OGR_L_SetSpatialFilter(peerLayer, peerPolygon);
      OGR_L_ResetReading(peerLayer);
      while (OGRFeatureH f = OGR_L_GetNextFeature(peerLayer)) {
        if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
          OGRGeometryH part = OGR_G_Intersection(peerPolygon, g);
          ++peerFound;
          if (part) {
            peerArea += OGR_G_Area(part);
            OGRGeometryH ring = OGR_G_Boundary(part);
            if (ring) {
              (void)OGR_G_Length(ring);
              OGR_G_DestroyGeometry(ring);
            }
            OGR_G_DestroyGeometry(part);
          }
        }
        OGR_F_Destroy(f);
      }
      ovOgr.push_back(t.nsecsElapsed() / 1e6);
    }

    // Statistics of the 面积 column.
    t.start();
    figures.clear();
    for (const QString& kind : fieldstat::Kinds()) figures += fieldstat::Compute(grid, kind, column) + u' ';
    stOurs.push_back(t.nsecsElapsed() / 1e6);
    stOgr.push_back(RunPeer(QStringLiteral("ogrinfo"), {"-q", shp, "-sql", sumOgr}));
    stSqlite.push_back(RunPeer(QStringLiteral("ogrinfo"), {"-q", shp, "-dialect", "sqlite", "-sql", sumSqlite}));

    std::printf(
        "  round %d: buffer ours %7.0f ms  ogr2ogr Memory %7.0f ms  Shapefile %7.0f ms (copy %5.0f ms) | overlap ours %6.2f ms  "
        "OGR %6.2f ms (median of %d) | statistics ours %6.1f ms  ogrinfo OGR-SQL %6.0f ms  SQLite %6.0f ms  "
        "(load %s)\n",
        r + 1, bufOurs.back(), bufMem.back(), bufShp.back(), bufCopy.back(),
        Median({ovOurs.end() - kOverlapRepeats, ovOurs.end()}),
        Median({ovOgr.end() - kOverlapRepeats, ovOgr.end()}), kOverlapRepeats, stOurs.back(), stOgr.back(),
        stSqlite.back(), qPrintable(Load()));
  }
  OGR_G_DestroyGeometry(peerPolygon);
  GDALClose(peer);

  const auto best = [](double a, double b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); };
  const double bufPeer = best(Median(bufMem), Median(bufShp));
  const double stPeer = best(Median(stOgr), Median(stSqlite));
  std::printf("  buffer:     ours %.0f ms (%ld patches), ogr2ogr best %.0f ms (Memory %.0f, Shapefile %.0f, "
              "of which a plain copy %.0f); ratio ours/peer %.3f (goal <= 1)\n",
              Median(bufOurs), buffered, bufPeer, Median(bufMem), Median(bufShp), Median(bufCopy),
              Median(bufOurs) / bufPeer);
  std::printf("  overlap:    OGR on %s\n", qPrintable(peerShp));
  std::printf("  overlap:    ours %.2f ms (%ld records, %.0f m2), OGR %.2f ms (%ld records, %.0f m2); "
              "ratio ours/peer %.3f (goal: ours <= 100 ms)\n",
              Median(ovOurs), found, overlapArea, Median(ovOgr), peerFound, peerArea,
              Median(ovOurs) / Median(ovOgr));
  std::printf("  statistics: ours %.1f ms [%s], ogrinfo best %.0f ms (OGR SQL %.0f, SQLite %.0f); "
              "ratio ours/peer %.3f (goal <= 0.5)\n",
              Median(stOurs), qPrintable(figures.trimmed()), stPeer, Median(stOgr), Median(stSqlite),
              Median(stOurs) / stPeer);
  std::printf("  load %s\n", qPrintable(Load()));
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStringLiteral("/tmp/tarvokin-peers/county/plain");
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  GDALAllRegister();
  std::printf("%s, GEOS buffer at %g m on one thread; ogr2ogr/ogrinfo %s\n", qPrintable(folder), kBufferDistance,
              GDALVersionInfo("RELEASE_NAME"));
  for (const char* size : {"county10k", "county100k"})
    Bench(QDir(folder).filePath(QString::fromLatin1(size) + ".shp"), rounds);
  return 0;
}
