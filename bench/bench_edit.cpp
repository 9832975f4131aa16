// The editing engine and the layer repair on the synthetic county
// (../shared/bench, make-county.sh: 100,000 patches of 20 to 200 vertices).
//
// VertexDrag: vertex editing (mode 2) on a map window of 1200 × 800 pixels
// showing the county at 1:10,000 around its middle; the patch under the
// middle is picked at a vertex, and each iteration is one mouse move of the
// drag with the repaint it asks for (the outline of the part moved), as the
// event loop runs it. The map is drawn once before timing.
//
// Repair: the passes of 全部处理 on a copy of the layer, as a project layer
// (the clerk working, a project database of the templates open, so that
// changed patches write their areas): vertices of a feature and of the
// layer at the tolerance 1, the ring order, and the search of duplicates.
// One iteration each; the time of the pass in seconds.
//
// Environment: BENCH_LAYER, the .shp (default: the plain 100k county).
// bench/bench-edit.sh makes the county when it is missing and runs this.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

#include "bench/BenchCounty.h"
#include "data/Roles.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "editing/MoEdit.h"
#include "editing/MoRepairLayer.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"

namespace {

constexpr int kWidth = 1200, kHeight = 800;  // pixels

std::optional<mo::MapLayer> Open(mo::DataConnection& c, const QString& shp) {
  const QFileInfo fi(shp);
  c.SetDatabase(fi.absolutePath());
  if (!c.Connect()) return std::nullopt;
  const auto ds = c.FindGeoDataset(fi.completeBaseName());
  if (!ds) return std::nullopt;
  mo::MapLayer layer;
  layer.SetGeoDataset(ds);
  layer.SetName(fi.completeBaseName());
  return layer;
}

void VertexDrag(benchmark::State& state) {
  mo::DataConnection c;
  const std::optional<mo::MapLayer> layer = Open(c, CountyLayer());
  if (!layer) return state.SkipWithError("no county layer");
  mo::Map map;
  map.resize(kWidth, kHeight);
  map.show();
  map.Layers().Add(*layer);
  // 1:10,000: the window's width in metres on paper, times 10,000.
  const mo::Rectangle full = layer->Extent();
  const double cx = (full.Left() + full.Right()) / 2, cy = (full.Top() + full.Bottom()) / 2;
  const double width = kWidth / 96.0 * 0.0254 * 10000, height = width * kHeight / kWidth;
  map.SetExtent(mo::Rectangle(cx - width / 2, cy + height / 2, cx + width / 2, cy - height / 2));
  map.repaint();
  QApplication::processEvents();

  QWidget owner;
  MoEdit edit;
  if (!edit.IniClass(&map, 0, &owner)) return state.SkipWithError("not bound");
  auto found = layer->SearchShape(mo::Shape(mo::Point(cx, cy)), mo::moPointInPolygon, QString());
  if (!found || found->Eof()) return state.SkipWithError("no patch in the middle");
  const int fid = found->Ids().front();
  const mo::Shape shape = found->Store()->ShapeOf(fid);
  edit.EditFeatures().Add(fid, shape);
  edit.SetUserAction(2);
  const mo::Point v = shape.AsPolygon()->Parts().Item(0).Item(0);
  edit.MapMouseDown(v, 0);
  state.counters["vertices"] = shape.AsPolygon()->Parts().Item(0).Count();
  const double step = map.ToMapDistance(15);  // one pixel
  int i = 0;
  for (auto _ : state) {
    ++i;
    edit.MapMouseMove(mo::Point(v.X() + step * (i % 200), v.Y() + step * (i % 150)), 0);
    map.repaint();
  }
  edit.MapMouseDblClick();  // the drag given up: nothing written
}
BENCHMARK(VertexDrag)->Unit(benchmark::kMillisecond)->Iterations(500);

// The copy of the county as a project layer, the project database open.
struct RepairScene {
  QTemporaryDir dir;
  mo::DataConnection c;
  std::optional<mo::MapLayer> layer;
  bool Make() {
    const QFileInfo fi(CountyLayer());
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
      QFile::copy(fi.absolutePath() + "/" + fi.completeBaseName() + ext,
                  dir.filePath(QStringLiteral("林区") + ext));
    const QString db = dir.filePath(QStringLiteral("林权.fpd"));
    QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), db);
    if (!myDbProject().OpenDataBaseAccess(db, mySettings().DatabasePassword(), false)) return false;
    myUserRole() = Roles::Clerk();
    layer = Open(c, dir.filePath(QStringLiteral("林区.shp")));
    return layer.has_value();
  }
  ~RepairScene() { myDbProject().CloseDataBase(); }
};

void Repair(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    RepairScene scene;
    if (!scene.Make()) return state.SkipWithError("no county copy");
    scene.layer->Records()->Store()->LiveIds();  // the records read
    state.ResumeTiming();
    const MoRepairLayer repair;
    auto time = [&](const char* name, auto run) {
      const auto t0 = std::chrono::steady_clock::now();
      run();
      state.counters[name] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    time("duplicates_s", [&] { benchmark::DoNotOptimize(repair.EqualFeatureIds(&*scene.layer)); });
    time("feature_s", [&] { repair.DeleteEqualPoint_Feature(&*scene.layer, 1.0); });
    time("layer_s", [&] { repair.DeleteEqualPoint_Layer(&*scene.layer, 1.0); });
    time("order_s", [&] { repair.SetPointsOrder(&*scene.layer); });
  }
}
BENCHMARK(Repair)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  // The built program folder: its Model holds the templates and settings.
  if (qEnvironmentVariableIsEmpty("TARVOKIN_HOME")) qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
