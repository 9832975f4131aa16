// The attribute check of an import layer of 100,000 records (standard
// 导入图层, polygons) on a project with one township of 10 villages: a tenth
// of the records without a usable 图斑编号 (given new ids and written), and
// faults of every kind spread over the layer. One run is measured; the layer
// is made afresh for it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "bench/BenchCounty.h"
#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "foundation/VBProgressBar.h"
#include "import/ImportLayerCheck.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Shape.h"
#include "standards/MoLayerStandard.h"

namespace {

// The layer numbers its villages 1 to kVillages, and village 99 stands for one that is not
// registered, so kVillages has to stay below 99.
constexpr int kRecords = 100000, kVillages = 10;

// A throwaway project and import layer in a temporary folder, reached through the global project
// database, so only one Setup can be in use at a time. On destruction the database is closed
// first, then layer goes, and dir, declared first, removes the folder last.
struct Setup {
  QTemporaryDir dir;
  mo::MapLayer layer;

  Setup() {
    const QString project = dir.path() + QStringLiteral("/工程/");
    QDir().mkpath(project);
    const QString model = QStringLiteral(TARVOKIN_BIN_DIR "/Model/");
    if (!QFile::copy(model + QStringLiteral("林权.fpd"), project + QStringLiteral("林权.fpd")))
      qFatal("no template");
    // QFile::copy carries the template's permissions over, so a read-only template would give a
    // project file that cannot be written.
    QFile::setPermissions(project + QStringLiteral("林权.fpd"), QFile::ReadOwner | QFile::WriteOwner);
    if (!myDbProject().OpenDataBaseAccess(project + QStringLiteral("林权.fpd"),
                                          mySettings().DatabasePassword(), false))
      qFatal("cannot open project");
    // The order matters: the layer standard is linked through the connection string of the system
    // database opened just before it.
    if (!OpenSystemDataBase(false) ||
        !myMoLayerStandard().DataBaseLink(myDbSystem().myConnectionString, false))
      qFatal("no system database");
    myDbProject().Query(QStringLiteral("insert into 地区管理 (编号,名称) values ('15010201','红山镇')"), false);
    // Village codes extend the township's code by two digits: 1 gives 1501020101, 10 gives
    // 1501020110.
    for (int v = 1; v <= kVillages; ++v)
      myDbProject().Query(QStringLiteral("insert into 地区管理 (编号,名称) values (?,?)"),
                          {QStringLiteral("15010201%1").arg(v, 2, 10, QLatin1Char('0')),
                           QStringLiteral("嘎查村%1").arg(v)},
                          false);

    const QString folder = dir.path() + QStringLiteral("/导入/");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("导入.shp");
    if (!myMoLayerStandard().CreateNewLayer(QStringLiteral("导入图层"), QStringLiteral("面"), path,
                                            mo::ReadCoordSysFile(model + QStringLiteral("林区.prj")),
                                            false))
      qFatal("cannot make the import layer");
    {
      // The store lives in its own block, so this handle is released before the layer is opened
      // again below.
      auto store = mo::FeatureStore::OfShapefile(path);
      if (!store) qFatal("cannot open the import layer");
      const mo::TableDesc& t = store->TableDesc();
      auto at = [&](const char* name) { return t.IndexOf(QString::fromUtf8(name)); };
      const int id = at("图斑编号"), town = at("苏木镇"), village = at("嘎查村"), card = at("身份证编号"),
                name = at("单位或个人"), land = at("林地权属"), trees = at("林木权属"), area = at("面积");
      for (int i = 0; i < kRecords; ++i) {
        QVariantList v(t.FieldCount());
        // Every tenth record gets a short number that also repeats: 0, 10 to 990, each used 100
        // times. The others are unique, such as BENCH0000000007 for record 7.
        v[id] = i % 10 == 0 ? QStringLiteral("%1").arg(i % 1000) : QStringLiteral("BENCH%1").arg(i, 10, 10, QLatin1Char('0'));
        // 白山镇 is not in 地区管理, so every 97th record names an unknown township.
        v[town] = i % 97 == 0 ? QStringLiteral("白山镇") : QStringLiteral("红山镇");
        v[village] = QStringLiteral("嘎查村%1").arg(i % 89 == 0 ? 99 : i % kVillages + 1);
        // Four records in a row share a holder, and the first of them has no identity number:
        // record 4 leaves it null, while 5 to 7 carry 150102000000000001.
        if (i % 4 != 0) v[card] = QStringLiteral("150102%1").arg(i / 4, 12, 10, QLatin1Char('0'));
        v[name] = QStringLiteral("林户%1").arg(i / 4);
        v[land] = i % 53 == 0 ? QStringLiteral("个体") : QStringLiteral("集体");
        v[trees] = i % 2 ? QStringLiteral("个体") : QStringLiteral("集体");
        v[area] = 15.0;
        // Squares of 100 on a pitch of 120, 300 to a row, so neighbours never touch or overlap.
        // Record 301 starts at 500120, 4500120.
        const double x = 500000 + (i % 300) * 120.0, y = 4500000 + (i / 300) * 120.0;
        mo::Points ring;
        for (const auto& [px, py] : {std::pair{x, y}, {x, y + 100}, {x + 100, y + 100}, {x + 100, y}})
          ring.Add(mo::Point(px, py));
        if (store->Append(v, mo::Shape(mo::Polygon(ring))) < 0) qFatal("cannot add a record");
      }
      if (!store->Commit()) qFatal("cannot write the import layer");
    }
    // Opened afresh, as the check window opens the file.
    mo::DataConnection dc;
    dc.SetDatabase(folder);
    if (!dc.Connect()) qFatal("cannot connect");
    layer.SetGeoDataset(dc.FindGeoDataset(QStringLiteral("导入")));
  }
  ~Setup() { myDbProject().CloseDataBase(); }
};

// Only Run is timed. The setup is held by pointer so that it can be torn down while the clock is
// stopped, after the counters are read.
void BM_CheckImportLayer100k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>();
    ImportLayerCheck check;
    VBProgressBar progress;
    state.ResumeTiming();
    const bool ran = check.Run(setup->layer, &progress);
    state.PauseTiming();
    if (!ran || !check.Saved()) state.SkipWithError("the check did not run or write");
    state.counters["faults"] = double(check.Faults().size());
    state.counters["new_ids"] = double(check.NewIds());
    setup.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CheckImportLayer100k)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

// The platform and TARVOKIN_HOME are set before QApplication is constructed, since Qt picks its
// platform plugin there.
int main(int argc, char** argv) {
  UseOffscreenPlatform();
  qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
