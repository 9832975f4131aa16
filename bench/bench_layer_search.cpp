// Opening and searching a county-sized patch layer: the synthetic county of
// ../shared/bench (make-county.sh: 100,000 patches of 20 to 200 vertices,
// 图斑编号 and three more fields), or a bigger one made the same way.
//
// Measures, each on a freshly opened layer where it says "first":
//   BM_OpenAndFirstIdSearch  the layer opened as the program opens it
//                            (DataConnection, GeoDataset, MapLayer) and its
//                            first SearchExpression("图斑编号='…'"), timed whole
//   BM_Open, BM_FirstIdSearch          the same two steps apart
//   BM_IdSearchRepeated                the id search once the index is there
//   BM_FirstPointSearch, BM_PointSearchRepeated   SearchByDistance at a point
//   BM_DeleteFivePercent     MoNormal::DeleteFeatures of every 20th patch by
//                            图斑编号 (searches of 20 ids, one write of the
//                            files), on a fresh copy of the file set opened
//                            beforehand, as a layer on a map is
//   BM_CommitAfterTwentyDeleted   one write of the files after 20 deletions
//   BM_OpenMemory            peak memory of opening the layer, and of reading
//                            every shape once after that (counters in MiB,
//                            from VmHWM); only meaningful as the first thing
//                            the process does: run it alone, with BENCH_ID
//                            and BENCH_POINT given
//
// Environment: BENCH_LAYER, the .shp (default: the plain 100k county);
// BENCH_ID and BENCH_POINT ("x y"), the patch and point searched for
// (default: the middle of the layer's extent and the patch there; both are
// printed and stored in the output's context); BENCH_WARMUP, a layer opened
// and searched once before the benchmarks, so that what a program does once
// (its first layer) is not counted; BENCH_ITERATIONS, the iterations of the
// benchmarks of a fresh layer (default 5; 1 measures the process's first).
// bench/bench-layer-search.sh runs GDAL beside it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchCounty.h"
#include "map/core/MoNormal.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"

namespace {

const QString kIdField = QStringLiteral("图斑编号");

QString gShp;     // the layer
QString gFolder;  // its folder
QString gName;    // its name (the .shp without extension)
QString gId;      // the patch searched for by id
double gX = 0, gY = 0;  // the point searched at
int gCount = 0;         // records of the layer
bool gOpenedBefore = false;  // main opened a layer before the benchmarks

// An open layer of the county, as the program holds it.
struct Opened {
  mo::DataConnection connection;
  mo::MapLayer layer;
};

std::unique_ptr<Opened> Open() {
  auto o = std::make_unique<Opened>();
  o->connection.SetDatabase(gFolder);
  if (!o->connection.Connect()) return nullptr;
  auto ds = o->connection.FindGeoDataset(gName);
  if (!ds) return nullptr;
  o->layer.SetGeoDataset(ds);
  return o;
}

QString IdExpression() {
  QString id = gId;
  id.replace(u'\'', QStringLiteral("''"));
  return kIdField + QStringLiteral("='") + id + u'\'';
}

std::shared_ptr<mo::Recordset> SearchId(const mo::MapLayer& layer) {
  return layer.SearchExpression(IdExpression());
}

std::shared_ptr<mo::Recordset> SearchPoint(const mo::MapLayer& layer) {
  return layer.SearchByDistance(mo::Point(gX, gY), 0, QString());
}

// The search found the one patch it looked for.
bool FoundOne(const std::shared_ptr<mo::Recordset>& rs) {
  return rs && rs->Count() == 1 &&
         rs->Fields(kIdField).Value().toString() == gId;
}

void BM_OpenAndFirstIdSearch(benchmark::State& state) {
  for (auto _ : state) {
    auto o = Open();
    auto rs = o ? SearchId(o->layer) : nullptr;
    state.PauseTiming();
    if (!FoundOne(rs)) {
      state.SkipWithError("cannot open the layer or find the patch");
      break;
    }
    rs.reset();
    o.reset();  // freeing the layer is not part of it
    state.ResumeTiming();
  }
}

void BM_Open(benchmark::State& state) {
  for (auto _ : state) {
    auto o = Open();
    state.PauseTiming();
    if (!o) {
      state.SkipWithError("cannot open the layer");
      break;
    }
    o.reset();
    state.ResumeTiming();
  }
}

// The first search of a freshly opened layer (which builds the index it
// needs) or every search after one that built it.
template <std::shared_ptr<mo::Recordset> (*Search)(const mo::MapLayer&)>
void BM_First(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto o = Open();
    if (!o) {
      state.SkipWithError("cannot open the layer");
      break;
    }
    state.ResumeTiming();
    auto rs = Search(o->layer);
    state.PauseTiming();
    if (!FoundOne(rs)) {
      state.SkipWithError("the search did not find the patch");
      break;
    }
    rs.reset();
    o.reset();
    state.ResumeTiming();
  }
}

template <std::shared_ptr<mo::Recordset> (*Search)(const mo::MapLayer&)>
void BM_Repeated(benchmark::State& state) {
  auto o = Open();
  if (!o || !FoundOne(Search(o->layer))) {
    state.SkipWithError("cannot open or search the layer");
    return;
  }
  for (auto _ : state) {
    const auto rs = Search(o->layer);
    benchmark::DoNotOptimize(rs.get());
  }
}

void BM_FirstIdSearch(benchmark::State& s) { BM_First<SearchId>(s); }
void BM_IdSearchRepeated(benchmark::State& s) { BM_Repeated<SearchId>(s); }
void BM_FirstPointSearch(benchmark::State& s) { BM_First<SearchPoint>(s); }
void BM_PointSearchRepeated(benchmark::State& s) { BM_Repeated<SearchPoint>(s); }

// A copy of the layer's file set in its own folder, which goes with it.
struct Copy {
  QTemporaryDir dir;
  QString shp;
};

std::unique_ptr<Copy> CopyLayer() {
  auto c = std::make_unique<Copy>();
  if (!c->dir.isValid()) return nullptr;
  for (const char* ext : {"shp", "shx", "dbf", "cpg", "prj"}) {
    const QString from = mo::shp::Sibling(gShp, QLatin1String(ext));
    if (from.isEmpty()) continue;
    if (!QFile::copy(from, c->dir.filePath(gName + QLatin1Char('.') + QLatin1String(ext))))
      return nullptr;
  }
  c->shp = c->dir.filePath(gName + QStringLiteral(".shp"));
  return c;
}

// 图斑编号 of every 20th record: 5 % of the layer, spread over it.
QStringList DeleteIds() {
  static QStringList ids;
  if (ids.isEmpty()) {
    auto o = Open();
    auto all = o ? o->layer.Records() : nullptr;
    if (!all) return ids;
    const mo::Field id = all->Fields(kIdField);
    for (int k = 0; !all->Eof(); all->MoveNext(), ++k)
      if (k % 20 == 0) ids << id.Value().toString();
  }
  return ids;
}

void BM_DeleteFivePercent(benchmark::State& state) {
  const QStringList ids = DeleteIds();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Copy> copy = CopyLayer();
    std::optional<mo::MapLayer> layer = copy ? myMoNormal().PathToLayer(copy->shp) : std::nullopt;
    if (!layer || ids.isEmpty()) {
      state.SkipWithError("cannot copy or open the layer");
      break;
    }
    state.ResumeTiming();
    myMoNormal().DeleteFeatures(*layer, ids, kIdField);
    state.PauseTiming();
    const auto left = layer->Records();
    if (left->Count() != gCount - ids.size() || left->Store()->Dirty()) {
      state.SkipWithError("the patches were not deleted and written");
      break;
    }
    layer.reset();
    copy.reset();
    state.ResumeTiming();
  }
  state.counters["ids"] = double(ids.size());
}

void BM_CommitAfterTwentyDeleted(benchmark::State& state) {
  const QStringList ids = DeleteIds().mid(0, 20);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Copy> copy = CopyLayer();
    std::optional<mo::MapLayer> layer = copy ? myMoNormal().PathToLayer(copy->shp) : std::nullopt;
    if (!layer) {
      state.SkipWithError("cannot copy or open the layer");
      break;
    }
    auto found = layer->SearchExpression(MoNormal::DeleteFeatureSearches(ids, kIdField).front());
    for (; found && !found->Eof(); found->MoveNext()) found->Delete();
    state.ResumeTiming();
    const bool written = found && found->StopEditing();
    state.PauseTiming();
    if (!written) {
      state.SkipWithError("cannot write the layer");
      break;
    }
    found.reset();
    layer.reset();
    copy.reset();
    state.ResumeTiming();
  }
}

// VmHWM (peak resident memory) and VmRSS of this process, in MiB.
double StatusMiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string k = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.rfind(k, 0) == 0) return std::stod(line.substr(k.size())) / 1024.0;
  return 0;
}

void BM_OpenMemory(benchmark::State& state) {
  if (gOpenedBefore) {
    state.SkipWithError("a layer was opened before: give BENCH_ID and BENCH_POINT, no BENCH_WARMUP");
    return;
  }
  double base = 0, open = 0, read = 0, rss = 0;
  for (auto _ : state) {
    base = StatusMiB("VmHWM");
    auto o = Open();
    if (!o) {
      state.SkipWithError("cannot open the layer");
      break;
    }
    open = StatusMiB("VmHWM");
    // Every shape once, as a redraw at full extent reads them.
    const auto store = o->layer.GeoDataset()->Store();
    std::size_t vertices = 0;
    for (int fid = 0; fid < store->RecordCount(); ++fid)
      vertices += std::size_t(store->GeometryOf(fid).VertexCount());
    benchmark::DoNotOptimize(vertices);
    read = StatusMiB("VmHWM");
    rss = StatusMiB("VmRSS");
  }
  state.counters["baseline_MiB"] = base;
  state.counters["open_MiB"] = open - base;
  state.counters["read_all_MiB"] = read - base;
  state.counters["rss_after_MiB"] = rss - base;
}

int Fresh(int iterations) {
  const int n = qEnvironmentVariableIntValue("BENCH_ITERATIONS");
  return n > 0 ? n : iterations;
}

BENCHMARK(BM_OpenMemory)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OpenAndFirstIdSearch)->Unit(benchmark::kMillisecond)->Iterations(Fresh(5))->UseRealTime();
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(Fresh(5))->UseRealTime();
BENCHMARK(BM_FirstIdSearch)->Unit(benchmark::kMillisecond)->Iterations(Fresh(5))->UseRealTime();
BENCHMARK(BM_IdSearchRepeated)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FirstPointSearch)->Unit(benchmark::kMillisecond)->Iterations(Fresh(5))->UseRealTime();
BENCHMARK(BM_PointSearchRepeated)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DeleteFivePercent)->Unit(benchmark::kMillisecond)->Iterations(Fresh(3))->UseRealTime();
BENCHMARK(BM_CommitAfterTwentyDeleted)->Unit(benchmark::kMillisecond)->Iterations(Fresh(3))->UseRealTime();

// The patch and point searched for when none are given: the middle of the
// layer's extent and the patch there.
bool PickTarget() {
  gOpenedBefore = true;
  auto o = Open();
  if (!o) return false;
  gCount = o->layer.GeoDataset()->Store()->LiveCount();
  const mo::Rectangle e = o->layer.Extent();
  gX = (e.MinX() + e.MaxX()) / 2;
  gY = (e.MinY() + e.MaxY()) / 2;
  const auto rs = SearchPoint(o->layer);
  if (!rs || rs->Count() != 1) return false;
  gId = rs->Fields(kIdField).Value().toString();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The map helper shows its progress window.
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  gShp = CountyLayer();
  const QFileInfo fi(gShp);
  gFolder = fi.absolutePath();
  gName = fi.completeBaseName();
  // The record count comes from the header when the target is given, so
  // that nothing is opened before BM_OpenMemory.
  if (qEnvironmentVariableIsSet("BENCH_ID") && qEnvironmentVariableIsSet("BENCH_POINT")) {
    const auto h = mo::shp::ReadHeader(gShp);
    if (!h) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(gShp));
      return 1;
    }
    gCount = h->count;
    gId = qEnvironmentVariable("BENCH_ID");
    const QStringList xy = qEnvironmentVariable("BENCH_POINT").split(u' ', Qt::SkipEmptyParts);
    if (xy.size() != 2) return 1;
    gX = xy[0].toDouble();
    gY = xy[1].toDouble();
  } else if (!PickTarget()) {
    std::fprintf(stderr, "cannot open %s or pick a patch in it\n", qPrintable(gShp));
    return 1;
  }
  if (qEnvironmentVariableIsSet("BENCH_WARMUP")) {
    gOpenedBefore = true;
    const QFileInfo w(qEnvironmentVariable("BENCH_WARMUP"));
    mo::DataConnection c;
    c.SetDatabase(w.absolutePath());
    const auto ds = c.Connect() ? c.FindGeoDataset(w.completeBaseName()) : nullptr;
    mo::MapLayer layer;
    layer.SetGeoDataset(ds);
    if (!ds || !layer.SearchExpression(IdExpression())) {
      std::fprintf(stderr, "cannot open or search %s\n", qPrintable(w.filePath()));
      return 1;
    }
  }

  const QString point = QStringLiteral("%1 %2").arg(gX, 0, 'f', 3).arg(gY, 0, 'f', 3);
  std::fprintf(stderr, "layer=%s records=%d id=%s point=%s\n", qPrintable(gShp), gCount,
               qPrintable(gId), qPrintable(point));
  benchmark::AddCustomContext("layer", gShp.toStdString());
  benchmark::AddCustomContext("records", std::to_string(gCount));
  benchmark::AddCustomContext("patch_id", gId.toStdString());
  benchmark::AddCustomContext("point", point.toStdString());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
