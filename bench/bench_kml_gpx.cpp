// The county's map data written for Google Earth and GPS devices: the
// synthetic 100k county layer (../shared/bench, make-county.sh: 100,000
// patches of 20 to 200 vertices in a Gauss-Krüger system) exported as one KML
// document (MoKml::Export2, every vertex carried into WGS 84, a placemark
// with its description per patch) and as one GPX file (MoGpx::ExportGPXFile,
// a route per ring). Each iteration is one whole export; the counters give
// the file size. The layer's records are read once before timing.
//
// Environment: BENCH_LAYER, the .shp (default: the plain 100k county);
// BENCH_OUT, the folder written to (default: /tmp). bench/bench-kml-gpx.sh
// makes the county when it is missing, runs this and times GDAL's ogr2ogr
// writing the same layer as KML and as GPX beside it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QString>

#include <memory>

#include "bench/BenchCounty.h"
#include "gps/MoGpx.h"
#include "kml/MoKml.h"
#include "map/core/MoNormal.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"

namespace {

mo::DataConnection gConnection;
std::unique_ptr<mo::MapLayer> gLayer;
QString gOut;

bool OpenLayer() {
  const QFileInfo fi(CountyLayer());
  gConnection.SetDatabase(fi.absolutePath());
  if (!gConnection.Connect()) return false;
  const auto ds = gConnection.FindGeoDataset(fi.completeBaseName());
  if (!ds) return false;
  gLayer = std::make_unique<mo::MapLayer>();
  gLayer->SetGeoDataset(ds);
  gLayer->SetName(fi.completeBaseName());
  gLayer->SetTag(fi.absolutePath() + QLatin1Char('/'));
  // Read once, so that the first iteration does not pay for the file cache.
  return myMoNormal().MoRecordCount(gLayer->Records()) > 0;
}

void FileSize(benchmark::State& state, const QString& path) {
  state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_KmlExport(benchmark::State& state) {
  const QString path = gOut + QStringLiteral("/bench-county.kml");
  MoKml kml;
  for (auto _ : state) kml.Export2(mo::Layer(*gLayer), QStringLiteral("Tarvokin"), path, false);
  FileSize(state, path);
}
BENCHMARK(BM_KmlExport)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GpxExport(benchmark::State& state) {
  const QString path = gOut + QStringLiteral("/bench-county.gpx");
  for (auto _ : state) benchmark::DoNotOptimize(MoGpx().ExportGPXFile(gLayer.get(), path, QStringLiteral("FeatureID")));
  FileSize(state, path);
}
BENCHMARK(BM_GpxExport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  gOut = qEnvironmentVariableIsSet("BENCH_OUT") ? qEnvironmentVariable("BENCH_OUT") : QStringLiteral("/tmp");
  if (!OpenLayer()) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(CountyLayer()));
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The layer goes before the process's own objects do.
  gLayer.reset();
  gConnection.Disconnect();
  return 0;
}
