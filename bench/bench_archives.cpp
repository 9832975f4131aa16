// The property archives of 1,000 households (five villages of two
// townships): three archive copies each and the catalogues of the county,
// the townships and the villages, written from the shipped templates.
//
// Usage: TARVOKIN_HOME=<build>/bin bench_archives [google-benchmark flags]
// (the program folder holds the built Model: templates, databases).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "BenchCounty.h"
#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "documents/registers/ArchiveExport.h"
#include "foundation/VBLog.h"
#include "platform/vb/App.h"

namespace {

constexpr int kHouseholds = 1000;

bool MakeProject(const QString& folder) {
  const QString db = folder + QStringLiteral("/林权.fpd");
  if (!QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), db)) return false;
  if (!myDbProject().OpenDataBaseAccess(db, mySettings().DatabasePassword(), false)) return false;
  if (!OpenSystemDataBase(false)) return false;
  ado::Connection& c = myDbProject().Connection;
  c.BeginTrans();
  auto region = [&](const QString& code, const QString& name) {
    c.Execute(QStringLiteral("insert into 地区管理 (编号,名称,档案编号) values (?,?,?)"), {code, name, code});
  };
  region(QStringLiteral("150102"), QStringLiteral("松山区"));
  region(QStringLiteral("1501"), QStringLiteral("赤峰市"));
  for (int t = 1; t <= 2; ++t) region(QStringLiteral("150102%1").arg(t, 2, 10, QLatin1Char('0')), QStringLiteral("镇%1").arg(t));
  for (int v = 0; v < 5; ++v)
    region(QStringLiteral("150102%1%2").arg(v % 2 + 1, 2, 10, QLatin1Char('0')).arg(v + 1, 2, 10, QLatin1Char('0')),
           QStringLiteral("村%1").arg(v + 1));
  for (int i = 0; i < kHouseholds; ++i) {
    const int v = i % 5;
    const QString village =
        QStringLiteral("150102%1%2").arg(v % 2 + 1, 2, 10, QLatin1Char('0')).arg(v + 1, 2, 10, QLatin1Char('0'));
    c.Execute(QStringLiteral("insert into 林户 (编号,嘎查村编号,单位或个人,文件编号,文件日期,文件页数,组社) "
                             "values (?,?,?,?,'2023-05-06',4,'一组')"),
              {QStringLiteral("H%1").arg(i), village, QStringLiteral("户主%1").arg(i), i / 5 + 1});
  }
  return c.CommitTrans();
}

void BM_PropertyArchives(benchmark::State& state) {
  QTemporaryDir dir;
  if (!dir.isValid() || !MakeProject(dir.path())) {
    state.SkipWithError("cannot make the project");
    return;
  }
  ArchiveExport::Request r;
  r.year = QStringLiteral("2023");
  r.countyCode = QStringLiteral("150102");
  r.countyName = QStringLiteral("松山区");
  r.upperName = QStringLiteral("赤峰市");
  int run = 0;
  for (auto _ : state) {
    r.folder = dir.path() + QStringLiteral("/out%1/").arg(++run);
    VBLog log;
    const ArchiveExport::Result result = ArchiveExport::Export(r, log);
    if (result.households != kHouseholds || result.failed != 0) state.SkipWithError("export failed");
    state.counters["documents"] = result.written;
  }
  myDbProject().CloseDataBase();
}
BENCHMARK(BM_PropertyArchives)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
