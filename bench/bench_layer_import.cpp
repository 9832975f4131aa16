// The layer import into the register: an import layer of 10,000 and of
// 40,000 patches (households of four patches each, in 10 villages, a quarter
// of them named without an identity number) into an empty project made from
// the template. One run of each size is measured; the project and the layer
// are made afresh for it. Prints the time per patch and, for the larger
// size, its growth over the smaller (linear is x4 for x4 patches), each with
// its ratio to the bound (there is no peer program for the register's
// import): at most 1 ms a patch, and a growth of at most x4.4. The machine's
// load is printed beside them. About 1 minute on a quiet machine.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>

#include "bench/BenchCounty.h"
#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "import/LayerImport.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Shape.h"
#include "standards/MoLayerStandard.h"

namespace {

constexpr int kPerHousehold = 4, kVillages = 10;

mo::MapLayer OpenLayer(const QString& folder, const QString& name) {
  mo::DataConnection dc;
  dc.SetDatabase(folder);
  if (!dc.Connect()) qFatal("cannot connect");
  std::shared_ptr<mo::GeoDataset> ds = dc.FindGeoDataset(name);
  if (!ds) qFatal("no layer");
  mo::MapLayer layer;
  layer.SetGeoDataset(ds);
  layer.SetName(name);
  layer.SetTag(folder);
  return layer;
}

struct Setup {
  QTemporaryDir dir;
  QString project;
  mo::MapLayer import, polygon;

  explicit Setup(int patches) {
    project = dir.path() + QStringLiteral("/工程/");
    QDir().mkpath(project);
    const QString model = QStringLiteral(TARVOKIN_BIN_DIR "/Model/");
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
      QFile::copy(model + QStringLiteral("林区") + QLatin1String(ext),
                  project + QStringLiteral("林区") + QLatin1String(ext));
    if (!QFile::copy(model + QStringLiteral("林权.fpd"), project + QStringLiteral("林权.fpd")))
      qFatal("no template");
    QFile::setPermissions(project + QStringLiteral("林权.fpd"), QFile::ReadOwner | QFile::WriteOwner);
    if (!myDbProject().OpenDataBaseAccess(project + QStringLiteral("林权.fpd"),
                                          mySettings().DatabasePassword(), false))
      qFatal("cannot open project");
    if (!OpenSystemDataBase(false) ||
        !myMoLayerStandard().DataBaseLink(myDbSystem().myConnectionString, false))
      qFatal("no system database");
    myDbProject().Query(QStringLiteral("insert into 地区管理 (编号,名称) values ('15010201','红山镇')"), false);
    for (int v = 1; v <= kVillages; ++v)
      myDbProject().Query(QStringLiteral("insert into 地区管理 (编号,名称) values (?,?)"),
                          {QStringLiteral("15010201%1").arg(v, 2, 10, QLatin1Char('0')),
                           QStringLiteral("嘎查村%1").arg(v)},
                          false);
    polygon = OpenLayer(project, QStringLiteral("林区"));

    const QString folder = dir.path() + QStringLiteral("/导入/");
    QDir().mkpath(folder);
    if (!myMoLayerStandard().CreateNewLayer(QStringLiteral("导入图层"), QStringLiteral("面"),
                                            folder + QStringLiteral("导入.shp"),
                                            mo::ReadCoordSysFile(project + QStringLiteral("林区.prj")),
                                            false))
      qFatal("cannot make the import layer");
    import = OpenLayer(folder, QStringLiteral("导入"));
    std::shared_ptr<mo::Recordset> rs = import.Records();
    for (int i = 0; i < patches; ++i) {
      const int household = i / kPerHousehold;
      const double x = 38500000 + (i % 100) * 120.0, y = 4500000 + (i / 100) * 120.0;
      mo::Points ring;
      for (const auto& [px, py] : {std::pair{x, y}, {x, y + 100}, {x + 100, y + 100}, {x + 100, y}})
        ring.Add(mo::Point(px, py));
      rs->AddNew();
      rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(mo::Shape(mo::Polygon(ring))));
      auto set = [&](const char* field, const QVariant& v) {
        rs->Fields(QString::fromUtf8(field)).SetValue(v);
      };
      set("图斑编号", QStringLiteral("BENCH%1").arg(i, 10, 10, QLatin1Char('0')));
      set("苏木镇", QStringLiteral("红山镇"));
      set("嘎查村", QStringLiteral("嘎查村%1").arg(household % kVillages + 1));
      if (household % 4 != 0)
        set("身份证编号", QStringLiteral("150102%1").arg(household, 12, 10, QLatin1Char('0')));
      set("单位或个人", QStringLiteral("林户%1").arg(household));
      set("林地权属", QStringLiteral("集体"));
      set("林木权属", i % 2 ? QStringLiteral("个体") : QStringLiteral("集体"));
      set("小地名", QStringLiteral("东山"));
      set("面积", 15.0);
      set("证明文件名", QStringLiteral("承包合同"));
      set("使用期", 30);
      if (!rs->Update()) qFatal("cannot add a record");
    }
    if (!rs->StopEditing()) qFatal("cannot write the import layer");
  }
  ~Setup() { myDbProject().CloseDataBase(); }
};

// The machine's load over the last minute, printed beside the figures.
double LoadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  return f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').value(0).toDouble() : 0;
}

// Milliseconds per patch of each size run so far, for the growth.
std::map<int, double> gPerPatch;

void BM_ImportLayer(benchmark::State& state) {
  const int patches = int(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>(patches);
    LayerImport run;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const LayerImport::Counts counts = run.Run(setup->import, QStringLiteral("面"), setup->polygon);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (counts.imported != patches) {
      state.SkipWithError("not every patch was imported");
      for (qsizetype i = 0; i < run.Log().Lines().size() && i < 5; ++i)
        qWarning("%s", qPrintable(run.Log().Lines().at(i)));
    }
    state.counters["imported"] = double(counts.imported);
    setup.reset();
    state.ResumeTiming();
  }
  const double perPatch = 1000 * seconds / double(state.iterations()) / patches;
  state.counters["ms_per_patch"] = perPatch;
  // Against the bound of 1 ms a patch.
  state.counters["ratio"] = perPatch / 1.0;
  if (!gPerPatch.empty()) {
    const auto& [smaller, smallerPerPatch] = *gPerPatch.begin();
    // Time at this size over time at the smaller one, and against the bound
    // of 1.1 times the growth of the size.
    const double growth = perPatch * patches / (smallerPerPatch * smaller);
    state.counters["growth"] = growth;
    state.counters["growth_ratio"] = growth / (1.1 * patches / smaller);
  }
  state.counters["load1"] = LoadAverage();
  gPerPatch.emplace(patches, perPatch);
}
BENCHMARK(BM_ImportLayer)->Arg(10000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
