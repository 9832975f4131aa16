// Naming a coordinate system after the shipped library (4 geographic and 203
// projected ".prj" files): the first naming in a run, with and without what
// earlier runs kept of the library, and repeated namings; beside them what
// reading one library file costs and where that time goes in PROJ.
//
// A cold library is a fresh copy of the shipped folders (new files, so
// nothing known of them); "next run" moves the same folders to another
// program folder, so that nothing is known of them in memory while the
// files themselves are unchanged.

#include <benchmark/benchmark.h>

#include <proj.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <string>
#include <vector>

#include "coords/MoProjection.h"
#include "platform/mo/CoordSys.h"
#include "platform/vb/App.h"

namespace {

const QString kShipped = QStringLiteral(TARVOKIN_BIN_DIR "/Model/CoordinateSystem");

mo::CoordSys System(int code) {
  mo::GeoCoordSys g;
  if (g.SetType(code)) return g;
  mo::ProjCoordSys p;
  p.SetType(code);
  return p;
}

// Pseudo-Mercator is in no library file: the whole library is searched.
const mo::CoordSys& Unknown() {
  static const mo::CoordSys cs = System(3857);
  return cs;
}

// CGCS2000 zone 38, the 103rd file of the search.
const mo::CoordSys& Known() {
  static const mo::CoordSys cs = System(4526);
  return cs;
}

std::vector<QString> LibraryFiles() {
  std::vector<QString> files;
  for (const char* folder : {"/GeoCoordSys", "/ProjCoordSys"}) {
    const QDir dir(kShipped + QLatin1String(folder));
    for (const QString& name : dir.entryList({QStringLiteral("*.prj")}, QDir::Files))
      files.push_back(dir.filePath(name));
  }
  return files;
}

std::vector<std::string> LibraryTexts() {
  std::vector<std::string> texts;
  for (const QString& path : LibraryFiles()) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) texts.push_back(f.readAll().toStdString());
  }
  return texts;
}

// A program folder holding a copy of the shipped library, made the program
// folder of the run.
class Home {
 public:
  Home() {
    for (const char* folder : {"/GeoCoordSys", "/ProjCoordSys"}) {
      const QString to = Library() + QLatin1String(folder);
      QDir().mkpath(to);
      const QDir from(kShipped + QLatin1String(folder));
      for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), to + QLatin1Char('/') + name);
    }
    Use(mDir.path());
  }
  // Moves the library to another program folder and uses that one.
  void Move() {
    const QString to = mDir.path() + QStringLiteral("/run") + QString::number(++mMoves);
    QDir().mkpath(to);
    QDir().rename(mPath + QStringLiteral("/Model"), to + QStringLiteral("/Model"));
    Use(to);
  }

 private:
  QString Library() const { return mDir.path() + QStringLiteral("/Model/CoordinateSystem"); }
  void Use(const QString& path) {
    mPath = path;
    qputenv("TARVOKIN_HOME", path.toLocal8Bit());
    vb::App::ResetPath();
  }
  QTemporaryDir mDir;
  QString mPath;
  int mMoves = 0;
};

void NameColdLibrary(benchmark::State& state, const mo::CoordSys& cs) {
  for (auto _ : state) {
    state.PauseTiming();
    Home home;
    state.ResumeTiming();
    benchmark::DoNotOptimize(myMoProjection().CoordinateSystemName(cs));
  }
}

void BM_NameUnknownColdLibrary(benchmark::State& state) { NameColdLibrary(state, Unknown()); }
void BM_NameKnownColdLibrary(benchmark::State& state) { NameColdLibrary(state, Known()); }

// One library for the runs below, copied long enough ago that its folders
// count as settled (a folder changed in the last seconds is listed anew on
// every naming), as the library is when a project is opened.
Home& SettledHome() {
  static Home* home = [] {
    auto* h = new Home;
    QThread::sleep(4);
    return h;
  }();
  return *home;
}

// The first naming of a run after an earlier run has named a system after
// the same library.
void BM_NameUnknownNextRun(benchmark::State& state) {
  Home& home = SettledHome();
  myMoProjection().CoordinateSystemName(Unknown());
  for (auto _ : state) {
    state.PauseTiming();
    home.Move();
    state.ResumeTiming();
    benchmark::DoNotOptimize(myMoProjection().CoordinateSystemName(Unknown()));
  }
}

void NameRepeated(benchmark::State& state, const mo::CoordSys& cs) {
  SettledHome();
  myMoProjection().CoordinateSystemName(cs);
  for (auto _ : state) benchmark::DoNotOptimize(myMoProjection().CoordinateSystemName(cs));
}

void BM_NameUnknownRepeated(benchmark::State& state) { NameRepeated(state, Unknown()); }
void BM_NameKnownRepeated(benchmark::State& state) { NameRepeated(state, Known()); }

// Reading a library file into a system and its comparison key.
void BM_ReadLibraryFile(benchmark::State& state) {
  const std::vector<QString> files = LibraryFiles();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mo::CompareKey(mo::ReadCoordSysFile(files[i++ % files.size()])));
  }
  state.SetItemsProcessed(state.iterations());
}

// The two PROJ steps of reading: parsing the ESRI text (which looks every
// ESRI name up in proj.db) and identifying the EPSG code of the result.
void BM_ProjParseEsriWkt(benchmark::State& state) {
  const std::vector<std::string> texts = LibraryTexts();
  PJ_CONTEXT* ctx = proj_context_create();
  size_t i = 0;
  for (auto _ : state) proj_destroy(proj_create(ctx, texts[i++ % texts.size()].c_str()));
  proj_context_destroy(ctx);
  state.SetItemsProcessed(state.iterations());
}

void BM_ProjIdentify(benchmark::State& state) {
  const std::vector<std::string> texts = LibraryTexts();
  PJ_CONTEXT* ctx = proj_context_create();
  std::vector<PJ*> parsed;
  for (const std::string& t : texts) parsed.push_back(proj_create(ctx, t.c_str()));
  size_t i = 0;
  for (auto _ : state) {
    int* confidence = nullptr;
    proj_list_destroy(
        proj_identify(ctx, parsed[i++ % parsed.size()], "EPSG", nullptr, &confidence));
    proj_int_list_destroy(confidence);
  }
  for (PJ* p : parsed) proj_destroy(p);
  proj_context_destroy(ctx);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_NameUnknownColdLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NameKnownColdLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NameUnknownNextRun)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NameUnknownRepeated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameKnownRepeated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadLibraryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjParseEsriWkt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjIdentify)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
