// Database writes and reads through the data-access class: rows written with
// EditInsert in one transaction into a Jet (SQLite) file, then read back with
// Query into one recordset; beside them the same work on the same SQLite
// library called directly (one prepared statement with bound values in one
// transaction; stepping every column of every row). The argument is the
// number of rows. Both sides get their rows made before the clock starts (the
// texts a caller hands to EditInsert; the C strings the direct side binds),
// so that each times the writing only. bench/bench-dbwrite.sh runs both sides
// in alternated rounds.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "data/VBDbOper.h"
#include "platform/ado/JetFile.h"

namespace {

// The file EditInsert writes and both reads read, one per number of rows;
// the direct inserts write another beside it.
QString gPrefix;
QString PathFor(qint64 rows) { return gPrefix + QStringLiteral(".%1.mdb").arg(rows); }
QString PeerPathFor(qint64 rows) { return gPrefix + QStringLiteral(".%1.capi").arg(rows); }

const char kCreate[] =
    "create table 图斑 (编号 VarChar(50), 序号 Long, 面积 Double, 备注 VarChar(255), 调查时间 DateTime)";

bool CreateTable(VBDbOper& db, const QString& path) {
  QFile::remove(path);
  QString error;
  if (!ado::jet::CreateDatabaseFile(path, &error)) return false;
  if (!db.OpenDataBaseAccess(path, QString(), true)) return false;
  return db.Query(QString::fromUtf8(kCreate), true);
}

void BM_EditInsert(benchmark::State& state) {
  const int rows = int(state.range(0));
  const QStringList fields = {QStringLiteral("编号"), QStringLiteral("序号"), QStringLiteral("面积"),
                              QStringLiteral("备注"), QStringLiteral("调查时间")};
  std::vector<QStringList> input(rows);
  for (int i = 0; i < rows; ++i)
    input[i] = {QStringLiteral("P%1").arg(i, 8, 10, QLatin1Char('0')), QString::number(i),
                QString::number(i * 0.25 + 0.5), QStringLiteral("小班 %1 的备注").arg(i),
                QStringLiteral("2009-5-1")};
  const QString table = QStringLiteral("图斑");
  for (auto _ : state) {
    state.PauseTiming();
    VBDbOper db;
    if (!CreateTable(db, PathFor(rows))) {
      state.SkipWithError("cannot create the database");
      return;
    }
    state.ResumeTiming();
    ado::Recordset types;
    db.Connection.BeginTrans();
    for (int i = 0; i < rows; ++i) {
      if (!db.EditInsert(table, fields, input[i], types, true)) {
        state.SkipWithError("insert failed");
        return;
      }
    }
    db.Connection.CommitTrans();
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EditInsert)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// "select *" into one recordset; with `readValues`, every value of every row
// is then read once through its field (the recordset makes a value when it is
// read).
void QueryRead(benchmark::State& state, bool readValues) {
  VBDbOper db;
  if (!db.OpenDataBaseAccess(PathFor(state.range(0)), QString(), true)) {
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
    if (readValues) {
      QVector<ado::Field> fields;
      for (int c = 0; c < rs.FieldCount(); ++c) fields.push_back(rs.Fields(c));
      qint64 sum = 0;
      for (rows = 0; !rs.Eof(); rs.MoveNext(), ++rows)
        for (const ado::Field& f : fields) sum += f.Value().isNull() ? 0 : 1;
      benchmark::DoNotOptimize(sum);
    }
    benchmark::DoNotOptimize(rows);
  }
  if (rows != state.range(0)) state.SkipWithError("wrong row count");
  state.counters["rows_per_second"] =
      benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_QueryRead(benchmark::State& state) { QueryRead(state, false); }
BENCHMARK(BM_QueryRead)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_QueryReadValues(benchmark::State& state) { QueryRead(state, true); }
BENCHMARK(BM_QueryReadValues)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- the same SQLite library called directly -------------------------------

struct Db {
  sqlite3* h = nullptr;
  ~Db() { sqlite3_close_v2(h); }
};

bool Exec(sqlite3* h, const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A connection used by one thread, as the data-access class opens its own:
// no lock taken around every call.
constexpr int kOneThread = SQLITE_OPEN_NOMUTEX;

// The rows EditInsert writes, as the table stores them (the date in its
// stored form), through one prepared statement.
void BM_CApiInsert(benchmark::State& state) {
  const int rows = int(state.range(0));
  const QString file = PeerPathFor(rows);
  const QByteArray path = QFile::encodeName(file);
  struct Row {
    char id[16], note[64];
    int idLength, noteLength;
  };
  std::vector<Row> input(rows);
  for (int i = 0; i < rows; ++i) {
    input[i].idLength = std::snprintf(input[i].id, sizeof input[i].id, "P%08d", i);
    input[i].noteLength = std::snprintf(input[i].note, sizeof input[i].note, "小班 %d 的备注", i);
  }
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(file);
    Db db;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOneThread;
    if (sqlite3_open_v2(path.constData(), &db.h, flags, nullptr) != SQLITE_OK || !Exec(db.h, kCreate)) {
      state.SkipWithError("cannot create the database");
      return;
    }
    state.ResumeTiming();
    sqlite3_stmt* st = nullptr;
    Exec(db.h, "begin");
    sqlite3_prepare_v2(db.h,
                       "insert into 图斑 (编号,序号,面积,备注,调查时间) values (?,?,?,?,?)", -1, &st,
                       nullptr);
    bool ok = st != nullptr;
    for (int i = 0; ok && i < rows; ++i) {
      const Row& r = input[i];
      sqlite3_bind_text(st, 1, r.id, r.idLength, SQLITE_STATIC);
      sqlite3_bind_int64(st, 2, i);
      sqlite3_bind_double(st, 3, i * 0.25 + 0.5);
      sqlite3_bind_text(st, 4, r.note, r.noteLength, SQLITE_STATIC);
      sqlite3_bind_text(st, 5, "2009-05-01 00:00:00", 19, SQLITE_STATIC);
      ok = sqlite3_step(st) == SQLITE_DONE;
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (!ok || !Exec(db.h, "commit")) {
      state.SkipWithError("insert failed");
      return;
    }
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CApiInsert)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// "select *" of the file EditInsert wrote, every column of every row read by
// its storage class.
void BM_CApiSelect(benchmark::State& state) {
  Db db;
  const QByteArray path = QFile::encodeName(PathFor(state.range(0)));
  if (sqlite3_open_v2(path.constData(), &db.h, SQLITE_OPEN_READONLY | kOneThread, nullptr) != SQLITE_OK) {
    state.SkipWithError("no database");
    return;
  }
  qint64 rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.h, "select * from 图斑", -1, &st, nullptr) != SQLITE_OK) {
      state.SkipWithError("query failed");
      return;
    }
    rows = 0;
    qint64 sum = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER: sum += sqlite3_column_int64(st, c); break;
          case SQLITE_FLOAT: sum += qint64(sqlite3_column_double(st, c)); break;
          case SQLITE_NULL: break;
          default:
            sum += reinterpret_cast<const char*>(sqlite3_column_text(st, c))[0];
            sum += sqlite3_column_bytes(st, c);
        }
      }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
  }
  if (rows != state.range(0)) state.SkipWithError("wrong row count");
  state.counters["rows_per_second"] =
      benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CApiSelect)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  gPrefix = qEnvironmentVariableIsSet("BENCH_DBWRITE_FILE")
                ? qEnvironmentVariable("BENCH_DBWRITE_FILE")
                : dir.path() + QStringLiteral("/bench");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
