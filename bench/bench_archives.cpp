// The property archives (导出产权档案) of a county of 1,000 and of 10,000
// households (five villages of two townships): three archive copies each and
// the catalogues of the county, the townships and the villages, written from
// the shipped templates. There is no peer; the bound is the goal: at most
// 10 ms per document written, and the work linear in the households (the
// larger county at most 11 times the time of the smaller).
//
// Prints, for each size, the households, the documents written, the seconds
// and the ms per document beside the goal, then the growth ratio beside its
// goal, with the load of the machine before and after.
// Run time: about 2 minutes on a quiet machine (1,000 and 10,000 households;
// the projects are made first and not timed).
//
// Usage: TARVOKIN_HOME=<build>/bin bench_archives [households ...]
//   (default 1000 10000; the program folder holds the built Model:
//   templates, databases). BENCH_ROUNDS=n runs the sizes in n alternated
//   rounds and keeps each size's best; BENCH_KEEP=1 keeps the documents.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "BenchCounty.h"
#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "documents/registers/ArchiveExport.h"
#include "foundation/VBLog.h"
#include "platform/vb/App.h"

namespace {

constexpr double kGoalMsPerDocument = 10.0;
constexpr double kGoalGrowthPerSize = 1.1;  // 10× the households in ≤ 11× the time

QString VillageCode(int v) {
  return QStringLiteral("150102%1%2").arg(v % 2 + 1, 2, 10, QLatin1Char('0')).arg(v + 1, 2, 10, QLatin1Char('0'));
}

// A project of `households` households spread over five villages of two
// townships, open as the project database.
bool MakeProject(const QString& folder, int households) {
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
  for (int v = 0; v < 5; ++v) region(VillageCode(v), QStringLiteral("村%1").arg(v + 1));
  for (int i = 0; i < households; ++i)
    c.Execute(QStringLiteral("insert into 林户 (编号,嘎查村编号,单位或个人,文件编号,文件日期,文件页数,组社) "
                             "values (?,?,?,?,'2023-05-06',4,'一组')"),
              {QStringLiteral("H%1").arg(i), VillageCode(i % 5), QStringLiteral("户主%1").arg(i), i / 5 + 1});
  return c.CommitTrans();
}

struct Figure {
  int households = 0;
  int documents = 0;
  double seconds = 0;
  double MsPerDocument() const { return documents > 0 ? seconds * 1000.0 / documents : 0; }
};

// One export of a county of `households`; false when it did not write
// every document.
bool Run(int households, bool keep, Figure* figure) {
  QTemporaryDir dir;
  dir.setAutoRemove(!keep);
  if (!dir.isValid() || !MakeProject(dir.path(), households)) {
    fprintf(stderr, "cannot make the project of %d households\n", households);
    return false;
  }
  if (keep) fprintf(stderr, "documents kept in %s\n", qPrintable(dir.path()));
  ArchiveExport::Request r;
  r.year = QStringLiteral("2023");
  r.countyCode = QStringLiteral("150102");
  r.countyName = QStringLiteral("松山区");
  r.upperName = QStringLiteral("赤峰市");
  r.folder = dir.path() + QStringLiteral("/out/");
  VBLog log;
  QElapsedTimer timer;
  timer.start();
  const ArchiveExport::Result result = ArchiveExport::Export(r, log);
  const double seconds = double(timer.nsecsElapsed()) / 1e9;
  myDbProject().CloseDataBase();
  // Three copies a household and a catalogue for the county, each township and each village.
  const int expected = 3 * households + 1 + 2 + 5;
  if (result.households != households || result.failed != 0 || result.written != expected) {
    fprintf(stderr, "export of %d households: %d of %d documents written, %d failed\n", households,
            result.written, expected, result.failed);
    return false;
  }
  figure->households = households;
  figure->documents = result.written;
  figure->seconds = seconds;
  return true;
}

QByteArray Load() {
  QFile f(QStringLiteral("/proc/loadavg"));
  return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    if (const int n = atoi(argv[i]); n > 0) sizes.push_back(n);
  if (sizes.empty()) sizes = {1000, 10000};
  const int rounds = std::max(1, qEnvironmentVariableIntValue("BENCH_ROUNDS"));
  const bool keep = !qEnvironmentVariableIsEmpty("BENCH_KEEP");

  printf("load before: %s\n", Load().constData());
  std::map<int, Figure> best;
  for (int round = 0; round < rounds; ++round)
    for (int n : sizes) {
      Figure f;
      if (!Run(n, keep, &f)) return 1;
      auto it = best.find(n);
      if (it == best.end() || f.seconds < it->second.seconds) best[n] = f;
    }
  printf("load after:  %s\n", Load().constData());
  printf("%10s %10s %10s %12s %12s %8s\n", "households", "documents", "seconds", "ms/document", "goal ms/doc",
         "ratio");
  for (int n : sizes) {
    const Figure& f = best[n];
    printf("%10d %10d %10.2f %12.2f %12.1f %8.2f\n", f.households, f.documents, f.seconds, f.MsPerDocument(),
           kGoalMsPerDocument, f.MsPerDocument() / kGoalMsPerDocument);
  }
  for (size_t i = 1; i < sizes.size(); ++i) {
    const Figure &a = best[sizes[i - 1]], &b = best[sizes[i]];
    const double factor = double(b.households) / a.households;
    const double growth = b.seconds / a.seconds, goal = factor * kGoalGrowthPerSize;
    printf("growth %d -> %d households (x%.1f): time x%.2f, goal <= x%.1f, ratio %.2f\n", a.households,
           b.households, factor, growth, goal, growth / goal);
  }
  return 0;
}
