// The snapper on the synthetic county (../shared/bench, make-county.sh:
// 100,000 patches of 20 to 200 vertices): one SearchSnapPoint per mouse move
// on a map window of 1200 × 800 pixels showing the county at 1:2,000 (about
// 600 m across) around its middle, and at full extent.
//
// Each iteration is one move to the next of 4,096 cursor positions (the same
// sequence in every run): spread evenly at random over the window
// ("anywhere"), or each half the tolerance off a random point of a random
// edge of a patch in view ("along edges", where the snapper has features to
// walk). With paint, each move is followed by the repaint it asks for (the
// marker moved), as the event loop runs it. Besides the mean, the counters
// give the median, 90th percentile and maximum of a move, and the share of
// moves that found a snap point. The map is drawn once before timing, so
// the shapes in view are read and the layers' picture is cached.
//
// Environment: BENCH_LAYER, the .shp (default: the plain 100k county).
// bench/bench-snap.sh makes the county when it is missing and runs this.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchCounty.h"
#include "editing/MOSnap.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/ShapeFileIo.h"

namespace {

constexpr int kWidth = 1200, kHeight = 800;  // pixels
constexpr int kPositions = 4096;

QString gShp;

// The county on a map window, the snapper bound to it for all layers.
struct Scene {
  mo::DataConnection connection;
  mo::Map map;
  MOSnap snap;
};

std::unique_ptr<Scene> gScene;

bool MakeScene() {
  const QFileInfo fi(gShp);
  gScene = std::make_unique<Scene>();
  Scene& s = *gScene;
  s.connection.SetDatabase(fi.absolutePath());
  if (!s.connection.Connect()) return false;
  const auto ds = s.connection.FindGeoDataset(fi.completeBaseName());
  if (!ds) return false;
  mo::MapLayer layer;
  layer.SetGeoDataset(ds);
  s.map.resize(kWidth, kHeight);
  s.map.show();
  if (!s.map.Layers().Add(layer)) return false;
  if (!s.snap.IniClass(&s.map, MOSnap::LayerArg(), true)) return false;
  s.snap.SetKey(true);
  return true;
}

// Cursor positions in twips over the window as it shows the county now.
std::vector<QPointF> Anywhere() {
  const mo::Map& map = gScene->map;
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> x(0, map.WidthTwips()), y(0, map.HeightTwips());
  std::vector<QPointF> out;
  for (int i = 0; i < kPositions; ++i) out.emplace_back(x(random), y(random));
  return out;
}

std::vector<QPointF> AlongEdges(const std::vector<int>& inView) {
  mo::Map& map = gScene->map;
  const mo::MapLayer* layer = map.Layers().Item(0).AsMapLayer();
  const auto store = layer ? layer->GeoDataset()->Store() : nullptr;
  std::vector<QPointF> out;
  if (!store || inView.empty()) return out;
  const double offset = map.ToMapDistance(30) / 2;
  const mo::Rectangle e = map.Extent();
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> unit(0, 1);
  while (int(out.size()) < kPositions) {
    const mo::shp::Geometry& g = store->GeometryOf(inView[random() % inView.size()]);
    if (g.VertexCount() < 2) continue;
    const size_t i = random() % size_t(g.VertexCount() - 1);
    const double x0 = g.xy[2 * i], y0 = g.xy[2 * i + 1];
    const double dx = g.xy[2 * i + 2] - x0, dy = g.xy[2 * i + 3] - y0;
    const double len = std::hypot(dx, dy);
    if (!(len > 0)) continue;
    const double t = unit(random);
    const mo::Point p(x0 + t * dx - dy / len * offset, y0 + t * dy + dx / len * offset);
    if (p.X() < e.MinX() || p.X() > e.MaxX() || p.Y() < e.MinY() || p.Y() > e.MaxY()) continue;
    double tx = 0, ty = 0;
    map.FromMapPoint(p, &tx, &ty);
    out.emplace_back(tx, ty);
  }
  return out;
}

// The map at scale 1:denominator around the layer's middle (0: full
// extent), drawn; the records in view.
std::vector<int> ShowAtScale(double denominator) {
  mo::Map& map = gScene->map;
  const mo::Rectangle full = map.FullExtent();
  if (denominator <= 0) {
    map.SetExtent(full);
  } else {
    const double width = denominator * (map.WidthTwips() / 1440) / 39.37;
    const double height = width * kHeight / kWidth;
    const mo::Point c = full.Center();
    map.SetExtent(mo::Rectangle(c.X() - width / 2, c.Y() + height / 2, c.X() + width / 2,
                                c.Y() - height / 2));
  }
  map.repaint();
  const mo::MapLayer* layer = map.Layers().Item(0).AsMapLayer();
  return layer ? layer->IdsIn(map.Extent()) : std::vector<int>();
}

void BM_SearchSnapPoint(benchmark::State& state) {
  if (!gScene) {
    state.SkipWithError("cannot open the layer");
    return;
  }
  const std::vector<int> inView = ShowAtScale(double(state.range(0)));
  const std::vector<QPointF> positions = state.range(1) ? AlongEdges(inView) : Anywhere();
  if (positions.empty()) {
    state.SkipWithError("no patch in view");
    return;
  }
  Scene& s = *gScene;
  s.snap.SearchSnapPoint(positions[0].x(), positions[0].y());  // the index is built
  std::vector<double> times;
  times.reserve(size_t(state.max_iterations));
  size_t next = 0;
  int found = 0;
  for (auto _ : state) {
    const QPointF& p = positions[next];
    next = (next + 1) % positions.size();
    const auto t0 = std::chrono::steady_clock::now();
    const bool hit = s.snap.SearchSnapPoint(p.x(), p.y());
    if (state.range(2)) QCoreApplication::processEvents();
    const auto t1 = std::chrono::steady_clock::now();
    found += hit ? 1 : 0;
    times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  const auto at = [&](double q) { return times[std::min(times.size() - 1, size_t(q * times.size()))]; };
  state.counters["median_us"] = at(0.5);
  state.counters["p90_us"] = at(0.9);
  state.counters["max_us"] = times.back();
  state.counters["snapped"] = double(found) / double(times.size());
  state.counters["tolerance_m"] = s.map.ToMapDistance(30);
}

// Scale 2000: 1:2,000, 0: full extent; positions 0: anywhere, 1: along
// edges; paint 1: with the repaint.
BENCHMARK(BM_SearchSnapPoint)
    ->ArgNames({"scale", "along_edges", "paint"})
    ->ArgsProduct({{2000, 0}, {0, 1}, {0, 1}})
    ->Iterations(kPositions)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  gShp = CountyLayer();
  if (!MakeScene()) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(gShp));
    gScene.reset();
  }
  benchmark::AddCustomContext("layer", gShp.toStdString());
  benchmark::AddCustomContext("window", std::to_string(kWidth) + "x" + std::to_string(kHeight));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gScene.reset();
  return 0;
}
