// The KML coordinate reader on a document of 100,000 placemarks (polygons
// of six vertices in one folder, as an export writes them), beside GDAL's
// ogr2ogr converting the same document into a shapefile. The reader checks
// the whole document and converts the points of its first placemark; the
// peer reads and writes every placemark. Rounds alternate between the two;
// the peer runs with its streaming KML driver and with LIBKML (the other
// one skipped through GDAL_SKIP), and the faster of the two is taken as its
// best. Prints each round, the medians
// and the ratio.
// Usage: bench_kml_read [placemarks] [rounds]   (100000, 5)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "kml/MoReadKml.h"
#include "platform/vb/App.h"

namespace {

void WriteDocument(const QString& path, int count) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  QXmlStreamWriter xml(&file);
  xml.writeStartDocument();
  xml.writeStartElement("kml");
  xml.writeDefaultNamespace("http://www.opengis.net/kml/2.2");
  xml.writeStartElement("Document");
  xml.writeStartElement("Folder");
  xml.writeTextElement("name", "patches");
  for (int i = 0; i < count; ++i) {
    const double lon = 114 + (i % 400) * 0.001, lat = 30 + (i / 400) * 0.001;
    QString ring;
    const double d[][2] = {{0, 0}, {0.0008, 0}, {0.0009, 0.0004}, {0.0008, 0.0008}, {0, 0.0008}, {0, 0}};
    for (const auto& p : d)
      ring += QString::number(lon + p[0], 'f', 7) + ',' + QString::number(lat + p[1], 'f', 7) + ",0 ";
    xml.writeStartElement("Placemark");
    xml.writeTextElement("name", QString::number(i + 1));
    xml.writeStartElement("Polygon");
    xml.writeStartElement("outerBoundaryIs");
    xml.writeStartElement("LinearRing");
    xml.writeTextElement("coordinates", ring.trimmed());
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
  }
  xml.writeEndDocument();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Ogr2ogr(const QString& driver, const QString& kml, const QString& out) {
  QDir(out).removeRecursively();
  QElapsedTimer t;
  t.start();
  // This GDAL has no -if: the other KML driver is skipped instead.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("GDAL_SKIP", driver == "KML" ? "LIBKML" : "KML");
  p.setProcessEnvironment(env);
  p.start("ogr2ogr", {"-f", "ESRI Shapefile", out, kml});
  p.waitForFinished(-1);
  const double ms = t.nsecsElapsed() / 1e6;
  return p.exitCode() == 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  QTemporaryDir dir;
  const QString kml = dir.filePath("patches.kml");
  WriteDocument(kml, count);
  mySysCoordinateSystem() =
      myMoProjection().ReadCoordinateSystemFile(vb::App::Path() + "/Model/SysProjection.prj");
  std::printf("%d placemarks, %.1f MB\n", count, QFileInfo(kml).size() / 1e6);

  std::vector<double> ours, kmlDriver, libkml;
  for (int r = 0; r < rounds; ++r) {
    QElapsedTimer t;
    t.start();
    MoReadKml::Report report;
    const QStringList points = MoReadKml().GetKmlPoints(kml, &report);
    ours.push_back(t.nsecsElapsed() / 1e6);
    if (points.size() != 6) std::printf("reader: %d points, %s\n", int(points.size()), qPrintable(report.error));
    kmlDriver.push_back(Ogr2ogr("KML", kml, dir.filePath("kml.shp")));
    libkml.push_back(Ogr2ogr("LIBKML", kml, dir.filePath("libkml.shp")));
    std::printf("round %d: MoReadKml %8.0f ms   ogr2ogr KML %8.0f ms   ogr2ogr LIBKML %8.0f ms\n", r + 1,
                ours.back(), kmlDriver.back(), libkml.back());
  }
  const double peer = std::min(Median(kmlDriver), Median(libkml));
  std::printf("median: MoReadKml %.0f ms, ogr2ogr KML %.0f ms, LIBKML %.0f ms; ratio ours/peer(best) %.3f\n",
              Median(ours), Median(kmlDriver), Median(libkml), Median(ours) / peer);
  return 0;
}
