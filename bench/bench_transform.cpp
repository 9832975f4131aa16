// Transformation rate: 1,000,000 points Xian 1980 3-degree Gauss-Kruger
// (EPSG:2364, zone 40 with prefix) to WGS 84, through the map objects (one
// large point set, the plain coordinate arrays, many small lines) beside
// PROJ's own proj_trans_generic on the same points.

#include <benchmark/benchmark.h>

#include <proj.h>

#include <vector>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Shape.h"

namespace {

// MakePoints lays these out as a thousand rows of a thousand, and the small lines need a multiple
// of 10 so that no point is left over.
constexpr int kPoints = 1'000'000;

void MakePoints(std::vector<double>& x, std::vector<double>& y) {
  x.resize(kPoints);
  y.resize(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    // Points lie 240 m apart in a row and rows 900 m apart, so x runs from 40,380,000 to
    // 40,619,760, around the zone's false easting of 40,500,000. Point 1234 gets x = 40,380,000 +
    // 234 * 240 = 40,436,160 and y = 3,900,900.
    x[i] = 40'380'000 + (i % 1000) * 240.0;
    y[i] = 3'900'000 + (i / 1000) * 900.0;
  }
}

mo::ProjCoordSys Source() {
  mo::ProjCoordSys p;
  p.SetType(2364);
  return p;
}

mo::GeoCoordSys Target() {
  mo::GeoCoordSys g;
  g.SetType(4326);
  return g;
}

void BM_ProjTransGeneric(benchmark::State& state) {
  std::vector<double> x0, y0;
  MakePoints(x0, y0);
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* op = proj_create_crs_to_crs(ctx, "EPSG:2364", "EPSG:4326", nullptr);
  // EPSG:4326 puts latitude first; the normalized operation takes easting, northing and gives
  // longitude, latitude, which is how x and y are filled. It is a separate object, so both it and
  // op are destroyed at the end.
  PJ* norm = proj_normalize_for_visualization(ctx, op);
  for (auto _ : state) {
    state.PauseTiming();
    // PROJ writes its results over the input, so without a fresh copy the second iteration would
    // transform degrees as if they were metres. The clock is stopped while copying.
    std::vector<double> x = x0, y = y0;
    state.ResumeTiming();
    proj_trans_generic(norm, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double),
                       y.size(), nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(norm);
  proj_destroy(op);
  proj_context_destroy(ctx);
}

void BM_TransformXY(benchmark::State& state) {
  std::vector<double> x0, y0;
  MakePoints(x0, y0);
  const mo::CoordSys from = Source(), to = Target();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<double> x = x0, y = y0;
    state.ResumeTiming();
    mo::TransformXY(from, to, x.data(), y.data(), x.size());
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_TransformOneShape(benchmark::State& state) {
  std::vector<double> x, y;
  MakePoints(x, y);
  mo::Points pts;
  pts.Reserve(kPoints);
  for (int i = 0; i < kPoints; ++i) pts.Add(mo::Point(x[i], y[i]));
  const mo::ProjCoordSys from = Source();
  const mo::GeoCoordSys to = Target();
  for (auto _ : state) {
    // Every iteration starts from the same point set; building and freeing the result shape is
    // part of the time.
    mo::Shape out = to.Transform(from, pts);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// 100,000 lines of 10 vertices each.
void BM_TransformManySmallShapes(benchmark::State& state) {
  std::vector<double> x, y;
  MakePoints(x, y);
  std::vector<mo::Line> lines(kPoints / 10);
  for (size_t l = 0; l < lines.size(); ++l) {
    mo::Points part;
    for (int k = 0; k < 10; ++k) part.Add(mo::Point(x[l * 10 + k], y[l * 10 + k]));
    lines[l].Parts().Add(part);
  }
  const mo::ProjCoordSys from = Source();
  const mo::GeoCoordSys to = Target();
  for (auto _ : state) {
    for (const mo::Line& line : lines) {
      mo::Shape out = to.Transform(from, line);
      benchmark::DoNotOptimize(out);
    }
  }
  // One iteration runs through all the lines, so it still counts kPoints points and the rate
  // compares with the other benchmarks.
  state.SetItemsProcessed(state.iterations() * kPoints);
}

}  // namespace

BENCHMARK(BM_ProjTransGeneric)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformXY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformOneShape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformManySmallShapes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
