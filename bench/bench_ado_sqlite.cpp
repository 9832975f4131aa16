// The Jet provider with a county's number of patches: 100,000 rows inserted
// as statements in one transaction, and read back into one recordset.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "platform/ado/Connection.h"
#include "platform/ado/JetFile.h"

namespace {

constexpr int kRows = 100000;

// The file lies in dir, so dir must outlive the connection; callers declare it first, which
// destroys it last.
ado::Connection OpenFresh(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("林权.fpd"));
  QString error;
  ado::jet::CreateDatabaseFile(path, &error);
  ado::Connection db;
  db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"
                         "Jet OLEDB:Database password=Null").arg(path));
  db.Execute(QStringLiteral("create table 图斑 (编号 VarChar(20), 小班号 VarChar(10), 面积 Double, "
                            "调查时间 DateTime, 林地种类 VarChar(20), 备注 Memo)"));
  return db;
}

void Insert(ado::Connection& db) {
  db.BeginTrans();
  // For example, i = 501 gives 编号 15010200501, 小班号 1, 面积 125.25 and day 26. The day stays within 1
  // to 28, so each date is valid.
  for (int i = 0; i < kRows; ++i)
    db.Execute(QStringLiteral("insert into [图斑] ([编号],[小班号],[面积],[调查时间],[林地种类],[备注])"
                              "values('15010200%1','%2',%3,'2009-5-%4','乔木林地','')")
                   .arg(i).arg(i % 500).arg(i * 0.25).arg(i % 28 + 1));
  db.CommitTrans();
}

void BM_InsertInOneTransaction(benchmark::State& state) {
  for (auto _ : state) {
    // Making the folder, file and table is not timed.
    state.PauseTiming();
    QTemporaryDir dir;
    ado::Connection db = OpenFresh(dir);
    state.ResumeTiming();
    Insert(db);
  }
  // kRows is the count of one iteration. The flag multiplies it by the iterations before dividing
  // by the time, so 0.5 s an iteration shows as 200,000 rows/s.
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InsertInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadIntoRecordset(benchmark::State& state) {
  QTemporaryDir dir;
  ado::Connection db = OpenFresh(dir);
  // Filled once, before timing starts, since reading leaves the table as it is.
  Insert(db);
  for (auto _ : state) {
    ado::Recordset rs;
    db.OpenRecordset(QStringLiteral("select * from 图斑"), &rs);
    benchmark::DoNotOptimize(rs.RecordCount());
  }
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadIntoRecordset)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
