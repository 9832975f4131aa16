// The archive import of a workbook of 2,000 patches (five vertex rows each,
// 10,000 rows, one co-owner row per tenth patch, 500 households of 20
// villages, some found again) into a new project made from the template
// database and layers, up to the committed rows and the written layer.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/BenchCounty.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "import/ArchiveImport.h"
#include "platform/mo/FeatureStore.h"
#include "platform/office/Workbook.h"
#include "platform/vb/App.h"

namespace {

// Also the count that each run must report as imported for the benchmark to pass.
constexpr int kPatches = 2000;

// The patch and co-owner sheets of the workbook.
void FillWorkbook(office::Workbook& book) {
  book.New();
  office::Sheet* s = book.SheetAt(1);
  const QStringList& h = ArchiveWorkbook::PatchHeadings();
  for (int c = 0; c < h.size(); ++c) s->SetText(1, c + 1, h.at(c));
  book.AddSheet(QStringLiteral("共有权利人"));
  office::Sheet* co = book.SheetAt(2);
  const QStringList& ch = ArchiveWorkbook::CoOwnerHeadings();
  for (int c = 0; c < ch.size(); ++c) co->SetText(1, c + 1, ch.at(c));
  // Both counters start on the heading row and are raised before each write, so data begins in row
  // 2.
  int row = 1, coRow = 1;
  for (int i = 0; i < kPatches; ++i) {
    // Patches lie on a grid of 50 columns, 200 apart: i = 51 gives x = 500200, y = 4500200. A ring
    // reaches 170 across and from y - 10 to y + 180, so neighbours never overlap. Its five corners
    // are distinct; the first is not repeated to close it.
    const double x = 500000 + (i % 50) * 200, y = 4500000 + (i / 50) * 200;
    const double ring[5][2] = {{x, y}, {x, y + 150}, {x + 150, y + 180}, {x + 170, y + 20}, {x + 60, y - 10}};
    const QString key = QString::number(i + 1);
    for (int v = 0; v < 5; ++v) {
      ++row;
      s->SetText(row, 1, key);
      s->SetNumber(row, 2, v + 1);
      s->SetNumber(row, 3, ring[v][0]);
      s->SetNumber(row, 4, ring[v][1]);
      // Only the first vertex row of a patch carries its attributes; the other four hold just the
      // key, the vertex number and the coordinates.
      if (v > 0) continue;
      s->SetText(row, 5, QStringLiteral("红山镇"));
      // Since 20 divides 500, a holder's name always falls in the same village: i = 3, 503, 1003
      // and 1503 all give 户主3 in 村3, so each household has four patches.
      s->SetText(row, 6, QStringLiteral("村%1").arg(i % 20));
      s->SetText(row, 8, QStringLiteral("一组"));
      s->SetText(row, 10, QStringLiteral("户主%1").arg(i % 500));
      s->SetText(row, 16, QStringLiteral("12.5"));
      s->SetText(row, 17, QStringLiteral("2010-05-01"));
      s->SetText(row, 18, QStringLiteral("30"));
      s->SetText(row, 19, QStringLiteral("承包合同"));
      s->SetText(row, 22, QStringLiteral("2009-04-03"));
    }
    // The key ties the co-owner to its patch: keys 1, 11, 21 up to 1991, 200 rows in all.
    if (i % 10 == 0) {
      ++coRow;
      co->SetText(coRow, 1, key);
      co->SetText(coRow, 2, QStringLiteral("共有人"));
      co->SetText(coRow, 5, QStringLiteral("2"));
    }
  }
}

// Needs a fresh folder, because QFile::copy does not overwrite an existing file. On success the
// shared project database is left open for the import, and the caller closes it.
bool MakeProject(const QString& folder) {
  const QString model = vb::App::Path() + QStringLiteral("/Model/");
  for (const QString& ext : {QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".dbf"),
                             QStringLiteral(".prj"), QStringLiteral(".cpg")})
    QFile::copy(model + QStringLiteral("林区") + ext, folder + QStringLiteral("/林区") + ext);
  if (!QFile::copy(model + QStringLiteral("林权.fpd"), folder + QStringLiteral("/林权.fpd"))) return false;
  if (!myDbProject().OpenDataBaseAccess(folder + QStringLiteral("/林权.fpd"), mySettings().DatabasePassword(),
                                        false))
    return false;
  bool ok = myDbProject().Query(QStringLiteral("insert into 地区管理 (编号,名称) values ('15010201','红山镇')"), false);
  // The names must match the village texts in the workbook, 村0 to 村19. The code is the township's
  // plus two digits, so v = 3 gives 1501020103. The first failed insert ends the loop.
  for (int v = 0; v < 20 && ok; ++v)
    ok = myDbProject().Query(QStringLiteral("insert into 地区管理 (编号,名称) values (?,?)"),
                             QVariantList{QStringLiteral("15010201%1").arg(v, 2, 10, QChar('0')),
                                          QStringLiteral("村%1").arg(v)},
                             false);
  return ok;
}

void BM_ArchiveImport(benchmark::State& state) {
  office::Workbook book;
  FillWorkbook(book);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("档案.xlsx"));
  if (!book.SaveAs(path)) {
    state.SkipWithError("the workbook was not written");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    // Making the project and opening its layer stay off the clock. The numbered folder gives every
    // iteration an empty project, so no run meets rows of an earlier one.
    state.PauseTiming();
    const QString folder = dir.filePath(QStringLiteral("工程%1").arg(++n));
    QDir().mkpath(folder);
    if (!MakeProject(folder)) {
      state.SkipWithError("the project was not made");
      return;
    }
    std::shared_ptr<mo::FeatureStore> store = mo::FeatureStore::OfShapefile(folder + QStringLiteral("/林区.shp"));
    state.ResumeTiming();
    // Read from the file, as the window does.
    office::Workbook read;
    read.Open(path);
    ArchiveImport run(ArchiveWorkbook::ReadTable(*read.SheetAt(1)), ArchiveWorkbook::ReadTable(*read.SheetAt(2)),
                      mo::CoordSys(), mo::CoordSys());
    VBLog log;
    run.Run(*store, log, ArchiveImport::Repeats::Import);
    if (run.Result().imported != kPatches) state.SkipWithError(log.Lines().value(0).toUtf8().constData());
    state.PauseTiming();
    // The layer is released and the shared database closed, untimed, before the next iteration
    // opens its own project.
    store.reset();
    myDbProject().CloseDataBase();
    state.ResumeTiming();
  }
  state.counters["patches"] = kPatches;
}
// Wall time also counts waiting on the disk, which CPU time would miss.
BENCHMARK(BM_ArchiveImport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when QApplication is constructed, so this has to come first.
  UseOffscreenPlatform();
  qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
