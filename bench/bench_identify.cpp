// One identify click on the synthetic county (../shared/bench,
// make-county.sh: 100,000 patches): the identify tool's mouse down on a map
// window of 1200 × 800 pixels at 1:2,000 around the county's middle, which
// searches the layer within 3 pixels, fills the identify window (object
// list, attributes, the picture of the patch) and chooses the first record.
// The map window is not on screen, so the one-time flash (a 2 × 100 ms
// blink the user is meant to see) is left out; everything else runs.
//
// Beside it, in the same run and alternating click by click, the peer: OGR
// reading the same shapefile's features within the same square around the
// same point (a spatial filter on the layer opened once). The counters
// give the median and the
// 90th percentile of each, and the ratio of the medians.
//
// Environment: BENCH_LAYER, the .shp (default: the plain 100k county).
// bench/bench-identify.sh makes the county when it is missing and runs this.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QString>
#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchCounty.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/vb/Screen.h"
#include "query/MoMapInfo.h"
#include "query/frmInfo.h"

namespace {

constexpr int kWidth = 1200, kHeight = 800;  // pixels
constexpr int kClicks = 512;

struct Scene {
  mo::DataConnection connection;
  mo::Map map;
  MoMapInfo tool;
  QWidget owner;
  GDALDatasetH peer = nullptr;
  ~Scene() {
    if (peer) GDALClose(peer);
  }
};

std::unique_ptr<Scene> gScene;

bool MakeScene(const QString& shp) {
  const QFileInfo fi(shp);
  gScene = std::make_unique<Scene>();
  Scene& s = *gScene;
  s.connection.SetDatabase(fi.absolutePath());
  if (!s.connection.Connect()) return false;
  const auto ds = s.connection.FindGeoDataset(fi.completeBaseName());
  if (!ds) return false;
  mo::MapLayer layer;
  layer.SetGeoDataset(ds);
  layer.SetName(fi.completeBaseName());
  layer.SetTag(fi.absolutePath() + QLatin1Char('/'));
  s.map.resize(kWidth, kHeight);
  if (!s.map.Layers().Add(layer)) return false;
  const mo::Rectangle full = s.map.FullExtent();
  const double width = 2000 * (s.map.WidthTwips() / 1440) / 39.37;
  const double height = width * kHeight / kWidth;
  const mo::Point c = full.Center();
  s.map.SetExtent(mo::Rectangle(c.X() - width / 2, c.Y() + height / 2, c.X() + width / 2,
                                c.Y() - height / 2));
  s.tool.Ini(&s.map, &s.owner, true);
  s.tool.SetShow(true);
  GDALAllRegister();
  s.peer = GDALOpenEx(shp.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  return s.peer != nullptr;
}

void BM_IdentifyClick(benchmark::State& state) {
  if (!gScene) {
    state.SkipWithError("cannot open the layer");
    return;
  }
  Scene& s = *gScene;
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> x(0, s.map.WidthTwips()), y(0, s.map.HeightTwips());
  std::vector<std::pair<double, double>> clicks;
  for (int i = 0; i < kClicks; ++i) clicks.emplace_back(x(random), y(random));
  OGRLayerH peerLayer = GDALDatasetGetLayer(s.peer, 0);
  const double tolerance = s.map.ToMapDistance(3 * vb::Screen::TwipsPerPixelX());
  Q_EMIT s.map.MouseDown(1, 0, clicks[0].first, clicks[0].second);  // the window is made

  std::vector<double> ours, peer;
  size_t next = 0;
  long found = 0, peerFound = 0;
  for (auto _ : state) {
    const auto& [tx, ty] = clicks[next];
    next = (next + 1) % clicks.size();
    auto t0 = std::chrono::steady_clock::now();
    Q_EMIT s.map.MouseDown(1, 0, tx, ty);
    auto t1 = std::chrono::steady_clock::now();
    ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    found += myFrmInfo().ObjectCount();

    state.PauseTiming();
    const mo::Point p = s.map.ToMapPoint(tx, ty);
    t0 = std::chrono::steady_clock::now();
    OGR_L_SetSpatialFilterRect(peerLayer, p.X() - tolerance, p.Y() - tolerance, p.X() + tolerance,
                               p.Y() + tolerance);
    OGR_L_ResetReading(peerLayer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(peerLayer)) {
      ++peerFound;
      OGR_F_Destroy(f);
    }
    t1 = std::chrono::steady_clock::now();
    peer.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    state.ResumeTiming();
  }
  if (ours.empty()) return;
  const auto median = [](std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * v.size()))];
  };
  state.counters["ours_median_us"] = median(ours, 0.5);
  state.counters["ours_p90_us"] = median(ours, 0.9);
  state.counters["ogr_median_us"] = median(peer, 0.5);
  state.counters["ogr_p90_us"] = median(peer, 0.9);
  state.counters["ratio_median"] = median(ours, 0.5) / std::max(1e-9, median(peer, 0.5));
  state.counters["found_per_click"] = double(found) / double(ours.size());
  state.counters["ogr_bbox_hits_per_click"] = double(peerFound) / double(peer.size());
}

BENCHMARK(BM_IdentifyClick)->Iterations(kClicks)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  const QString shp = CountyLayer();
  if (!MakeScene(shp)) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(shp));
    gScene.reset();
  }
  benchmark::AddCustomContext("layer", shp.toStdString());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  myFrmInfo().hide();
  gScene.reset();
  return 0;
}
