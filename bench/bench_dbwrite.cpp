// Database writes and reads through the data-access class: 100,000 rows
// written with EditInsert in one transaction into a Jet (SQLite) file, then
// read back with Query into one recordset. Reports rows per second;
// bench/bench-dbwrite.sh runs the same work with the sqlite3 shell beside it.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

#include "data/VBDbOper.h"
#include "platform/ado/JetFile.h"

namespace {

constexpr int kRows = 100000;

QString gPath;

bool CreateTable(VBDbOper& db) {
  QFile::remove(gPath);
  QString error;
  if (!ado::jet::CreateDatabaseFile(gPath, &error)) return false;
  if (!db.OpenDataBaseAccess(gPath, QString(), true)) return false;
  return db.Query(QStringLiteral("create table 图斑 (编号 VarChar(50), 序号 Long, 面积 Double, "
                                 "备注 VarChar(255), 调查时间 DateTime)"),
                  true);
}

void BM_EditInsert(benchmark::State& state) {
  const QStringList fields = {QStringLiteral("编号"), QStringLiteral("序号"), QStringLiteral("面积"),
                              QStringLiteral("备注"), QStringLiteral("调查时间")};
  for (auto _ : state) {
    state.PauseTiming();
    VBDbOper db;
    if (!CreateTable(db)) {
      state.SkipWithError("cannot create the database");
      return;
    }
    state.ResumeTiming();
    ado::Recordset types;
    db.Connection.BeginTrans();
    for (int i = 0; i < kRows; ++i) {
      const QStringList values = {QStringLiteral("P%1").arg(i, 8, 10, QLatin1Char('0')),
                                  QString::number(i), QString::number(i * 0.25 + 0.5),
                                  QStringLiteral("小班 %1 的备注").arg(i), QStringLiteral("2009-5-1")};
      if (!db.EditInsert(QStringLiteral("图斑"), fields, values, types, true)) {
        state.SkipWithError("insert failed");
        return;
      }
    }
    db.Connection.CommitTrans();
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EditInsert)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_QueryRead(benchmark::State& state) {
  VBDbOper db;
  if (!db.OpenDataBaseAccess(gPath, QString(), true)) {
    state.SkipWithError("no database");
    return;
  }
  qsizetype rows = 0;
  for (auto _ : state) {
    ado::Recordset rs;
    if (!db.Query(QStringLiteral("select * from 图斑"), rs, true)) {
      state.SkipWithError("query failed");
      return;
    }
    rows = rs.RecordCount();
    benchmark::DoNotOptimize(rows);
  }
  if (rows != kRows) state.SkipWithError("wrong row count");
  state.counters["rows_per_second"] =
      benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QueryRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  gPath = qEnvironmentVariableIsSet("BENCH_DBWRITE_FILE")
              ? qEnvironmentVariable("BENCH_DBWRITE_FILE")
              : dir.path() + QStringLiteral("/bench.mdb");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
