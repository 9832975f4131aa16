// The register on a synthetic county (made by tools/mkcounty; run through
// bench/bench-register.sh, which builds the counties and runs the peers):
// the project opened until the trees of the clerk are filled, each tree
// loaded alone, the household tree's query read, a search by 图斑编号, a
// pick on the main map, and the regroup of every household beside its floor:
// the regroup's own statements through the SQLite C API. The peak resident
// memory of the process after the open is the counter "peak_rss_mb".
//
// Usage: bench_register <project folder> [google-benchmark flags]

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <memory>

#include "app/Startup.h"
#include "app/TreeLoaders.h"
#include "app/frmMain.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "map/core/MoNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/mo/VerifiedSets.h"
#include "platform/vb/Interaction.h"
#include "registry/mFunction.h"

namespace {

QString gProject;  // the project database of the county

double PeakRssMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
  return 0;
}

// Messages are written to stderr and answered No (a benchmark has no user).
struct Quiet : vb::Responder {
  int MsgBox(const QString& prompt, int, const QString&) override {
    fprintf(stderr, "message: %s\n", qPrintable(prompt));
    return vb::vbNo;
  }
  QString InputBox(const QString& prompt, const QString&, const QString&, bool* cancelled) override {
    fprintf(stderr, "input: %s\n", qPrintable(prompt));
    *cancelled = true;
    return {};
  }
};

// The main window with its trees, as the program has them, without the
// start-up's single-copy claim and file type.
struct Window {
  Window() {
    myUnitName() = QStringLiteral("示例旗");
    myUnitCode() = QStringLiteral("990101");
    myUserName() = QStringLiteral("测试");
    myUserRole() = QStringLiteral("经办人");
    main = std::make_unique<frmMain>();
    ctl::TreeView** members[] = {&main->TreeView1, &main->TreeView2, &main->TreeView3,
                                 &main->TreeView4, &main->TreeView5, &main->TreeView6};
    for (int i = 0; i < 6; ++i) {
      trees[i].SetCheckboxes(i > 0);
      *members[i] = &trees[i];
    }
    main->resize(1280, 800);
    main->Map1()->resize(1000, 700);
  }
  bool Open() {
    main->OpenProjectFile(gProject, false, true);
    return main->ProjectPath() == gProject;
  }
  ctl::TreeView trees[6];
  std::unique_ptr<frmMain> main;
};

// Made on first use; closed in main while the application and the
// process-wide objects it uses still live.
std::unique_ptr<Window> gWindow;
Window& Opened() {
  if (!gWindow) {
    gWindow = std::make_unique<Window>();
    if (!gWindow->Open()) qFatal("the project does not open: %s", qPrintable(gProject));
  }
  return *gWindow;
}

void BM_OpenProjectWithTrees(benchmark::State& state) {
  Window& w = Opened();
  for (auto _ : state) {
    state.PauseTiming();
    w.main->CloseProject();
    state.ResumeTiming();
    if (!w.Open()) state.SkipWithError("open failed");
  }
  qsizetype nodes = 0;
  for (ctl::TreeView& t : w.trees) nodes += t.Nodes().Count();
  state.counters["nodes"] = double(nodes);
  state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_LoadTree(benchmark::State& state) {
  Window& w = Opened();
  const int tree = int(state.range(0));
  for (auto _ : state) {
    switch (tree) {
      case 1: w.main->LoadTreeView1(false); break;
      case 2: w.main->LoadTreeView2(false); break;
      case 3: w.main->LoadTreeView3(false); break;
      case 4: w.main->LoadTreeView4(false); break;
      case 5: w.main->LoadTreeView5(false); break;
      default: w.main->LoadTreeView6(false); break;
    }
  }
  state.counters["nodes"] = double(w.trees[tree - 1].Nodes().Count());
}

// The household tree's rows read forward only (what the sqlite3 shell's
// peer reads).
void BM_ReadHouseholdRows(benchmark::State& state) {
  Opened();
  qsizetype rows = 0;
  for (auto _ : state) {
    rows = 0;
    myDbProject().ReadRows(TreeLoaders::HouseholdQuery(), {QStringLiteral("990101%")}, nullptr,
                           [&](const QVector<QVariant>&) {
                             ++rows;
                             return true;
                           });
  }
  state.counters["rows"] = double(rows);
}

// The patch ids of the layer, spread over it.
QStringList SomePatchIds(int n) {
  QStringList ids;
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 编号 from 图斑 where 图斑类型='面' order by 编号"), rs))
    return ids;
  QStringList all;
  for (; !rs.Eof(); rs.MoveNext()) all << rs.Fields(0).Value().toString();
  for (int i = 0; i < n && !all.isEmpty(); ++i) ids << all[qsizetype(i) * all.size() / n];
  return ids;
}

void BM_SearchById(benchmark::State& state) {
  Window& w = Opened();
  const QStringList ids = SomePatchIds(50);
  qsizetype i = 0;
  for (auto _ : state) {
    const auto rs = w.main->ProjectMapLayerPolygon->SearchExpression(
        QStringLiteral("图斑编号='") + ids[i++ % ids.size()] + QLatin1Char('\''));
    if (!rs || rs->Eof()) state.SkipWithError("patch not found");
  }
}

// The centres of the extents of n patches spread over the layer.
std::vector<std::pair<double, double>> PatchCentres(Window& w, int n) {
  std::vector<std::pair<double, double>> points;
  for (const QString& id : SomePatchIds(n)) {
    const auto rs = w.main->ProjectMapLayerPolygon->SearchExpression(QStringLiteral("图斑编号='") + id +
                                                                    QLatin1Char('\''));
    if (!rs || rs->Eof()) continue;
    const mo::Rectangle box = rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>().Extent();
    points.push_back({(box.Left() + box.Right()) / 2, (box.Top() + box.Bottom()) / 2});
  }
  return points;
}

// A pick with tool 选择 on a patch's centre at 1:10,000, which also selects
// its household's node.
void BM_Pick(benchmark::State& state) {
  Window& w = Opened();
  const std::vector<std::pair<double, double>> points = PatchCentres(w, 20);
  mo::Map* map = w.main->Map1();
  if (points.empty()) {
    state.SkipWithError("no patch");
    return;
  }
  // Clicks at the i-th point, the map centred there.
  auto at = [&](size_t i) {
    const auto [x, y] = points[i % points.size()];
    map->SetExtent(mo::Rectangle(x - 5000, y + 3500, x + 5000, y - 3500));
    double tx = 0, ty = 0;
    map->FromMapPoint(mo::Point(x, y), &tx, &ty);
    return std::pair{tx, ty};
  };
  // One pick first, untimed: it builds what is built once after a load (the
  // layer's spatial index, which the program's first redraw builds before
  // anyone can click, and the tree's index of tags).
  {
    const auto [tx, ty] = at(points.size() - 1);
    w.main->Map1_MouseDown(1, 0, tx, ty);
  }
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto [tx, ty] = at(i++);
    state.ResumeTiming();
    w.main->Map1_MouseDown(1, 0, tx, ty);
    if (!w.main->SelectRecordset) state.SkipWithError("nothing picked");
  }
}

// The first pick after the project is opened again (untimed), as BM_Pick
// clicks: range(0) 1 with the map drawn whole at the opened extent first,
// as the program's first paint draws it, 0 without; range(1) 1 with the
// layers opened from what an earlier open kept of them (the files
// unchanged since), 0 as after their files changed (nothing kept).
void BM_FirstPick(benchmark::State& state) {
  Window& w = Opened();
  const bool drawn = state.range(0) != 0, kept = state.range(1) != 0;
  const std::vector<std::pair<double, double>> points = PatchCentres(w, 20);
  if (points.empty()) {
    state.SkipWithError("no patch");
    return;
  }
  const QString keptFolder = mo::shp::VerifiedFolder();
  mo::Map* map = w.main->Map1();
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The stores of the project's layers go with it, so that nothing of the
    // last open is reused.
    std::weak_ptr<mo::FeatureStore> last = w.main->ProjectMapLayerPolygon->GeoDataset()->Store();
    w.main->CloseProject();
    if (!last.expired()) {
      state.SkipWithError("the layer outlived its project");
      break;
    }
    mo::shp::KeepVerifiedRecords(kept ? keptFolder : QString(), 0);
    if (!w.Open()) {
      state.SkipWithError("open failed");
      break;
    }
    // The trees painted, as on screen once the project is open.
    for (ctl::TreeView& t : w.trees) benchmark::DoNotOptimize(t.grab().size());
    if (drawn) benchmark::DoNotOptimize(map->LayersImage().constBits());
    const auto [x, y] = points[i++ % points.size()];
    map->SetExtent(mo::Rectangle(x - 5000, y + 3500, x + 5000, y - 3500));
    double tx = 0, ty = 0;
    map->FromMapPoint(mo::Point(x, y), &tx, &ty);
    state.ResumeTiming();
    w.main->Map1_MouseDown(1, 0, tx, ty);
    if (!w.main->SelectRecordset) state.SkipWithError("nothing picked");
  }
  mo::shp::KeepVerifiedRecords(keptFolder, 8 << 20);
}

// Peak memory of the project opened and its map drawn at the opened (full)
// extent, over the process before the open (counters in MiB, from VmHWM):
// only meaningful as the first thing the process does (run it alone).
void BM_DrawnMemory(benchmark::State& state) {
  double base = 0, open = 0, drawn = 0;
  for (auto _ : state) {
    base = PeakRssMb();
    Window& w = Opened();
    open = PeakRssMb();
    benchmark::DoNotOptimize(w.main->Map1()->LayersImage().constBits());
    drawn = PeakRssMb();
  }
  state.counters["baseline_MiB"] = base;
  state.counters["open_MiB"] = open - base;
  state.counters["drawn_MiB"] = drawn - base;
}

void BM_RegroupAll(benchmark::State& state) {
  Opened();
  QStringList households;
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select 编号 from 林户"), rs))
    for (; !rs.Eof(); rs.MoveNext()) households << rs.Fields(0).Value().toString();
  // As a batch would run it: one transaction, each household's regroup a
  // savepoint in it.
  for (auto _ : state) {
    myDbProject().Connection.BeginTrans();
    for (const QString& id : households) mFunction::GroupHouseholdCertificates(id);
    myDbProject().Connection.CommitTrans();
  }
  state.counters["households"] = double(households.size());
}

// The floor of the regroup of a county whose households are grouped already
// (where a regroup reads and writes nothing else): the statements it runs for
// each household, prepared once on a connection of their own and run through
// the SQLite C API in one transaction, each household a savepoint, every
// column of every row read.
void BM_RegroupAllFloor(benchmark::State& state) {
  Opened();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(gProject).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    state.SkipWithError("the project database does not open");
    return;
  }
  const QByteArray link = mFunction::HouseholdLinkQuery().toUtf8();
  const char* const sql[] = {
      "savepoint household",
      link.constData(),
      "release household",
      "select 编号 from 林户",
  };
  std::vector<sqlite3_stmt*> st;
  for (const char* s : sql) {
    sqlite3_stmt* p = nullptr;
    if (sqlite3_prepare_v2(db, s, -1, &p, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
    st.push_back(p);
  }
  std::vector<std::string> households;
  while (!state.error_occurred() && sqlite3_step(st[3]) == SQLITE_ROW)
    households.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st[3], 0)));
  qint64 values = 0;
  for (auto _ : state) {
    if (state.error_occurred()) break;
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    for (const std::string& id : households)
      for (int i = 0; i < 3; ++i) {
        sqlite3_bind_text(st[i], 1, id.data(), int(id.size()), SQLITE_STATIC);
        while (sqlite3_step(st[i]) == SQLITE_ROW)
          for (int c = 0, n = sqlite3_column_count(st[i]); c < n; ++c)
            values += sqlite3_column_type(st[i], c) == SQLITE_INTEGER
                          ? sqlite3_column_int64(st[i], c) != 0
                          : sqlite3_column_bytes(st[i], c) > 0;
        sqlite3_reset(st[i]);
      }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  }
  for (sqlite3_stmt* p : st) sqlite3_finalize(p);
  sqlite3_close(db);
  state.counters["households"] = double(households.size());
  state.counters["values"] = double(values);
}

}  // namespace

BENCHMARK(BM_DrawnMemory)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OpenProjectWithTrees)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoadTree)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadHouseholdRows)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SearchById)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_Pick)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_FirstPick)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"drawn", "kept"})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegroupAll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RegroupAllFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    fprintf(stderr, "usage: bench_register <project folder> [benchmark flags]\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const QStringList dbs = folder.entryList({QStringLiteral("*.fpd")}, QDir::Files);
  if (dbs.isEmpty()) {
    fprintf(stderr, "no project database in %s\n", argv[1]);
    return 2;
  }
  gProject = folder.absoluteFilePath(dbs.front());
  Quiet quiet;
  vb::SetResponder(&quiet);
  if (!Startup::OpenSystemDatabase() || !Startup::LinkLayerStandards()) return 1;
  myMoNormal().LoadSysProjection();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gWindow.reset();
  return 0;
}
