// The recordset export of a query result of 100,000 cells (10 columns of
// 10,000 records) into a workbook, cell by cell under the progress window,
// up to the saved file; and the collecting of the same table from a
// database recordset.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench/BenchCounty.h"
#include "documents/excel/VBExcel.h"
#include "platform/ado/Recordset.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 10000;

ado::Recordset QueryResult() {
  ado::Recordset rs = ado::Recordset::New();
  for (int c = 0; c < kColumns; ++c) rs.AppendField(QStringLiteral("字段%1").arg(c), ado::adVarWChar, 50);
  rs.Open();
  for (int r = 0; r < kRows; ++r) {
    rs.AddNew();
    for (int c = 0; c < kColumns; ++c) rs.Fields(c).SetValue(QStringLiteral("TB%1-%2").arg(r, 6, 10, QChar('0')).arg(c));
    rs.Update();
  }
  return rs;
}

void BM_CollectRecordset(benchmark::State& state) {
  ado::Recordset rs = QueryResult();
  VBExcel x;
  for (auto _ : state) {
    x.ClearSheet();
    QString name = QStringLiteral("查询");
    x.AddSheet2(rs, {}, QStringLiteral("查询结果"), name);
  }
  state.counters["cells"] = kColumns * kRows;
}
BENCHMARK(BM_CollectRecordset)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Export(benchmark::State& state) {
  ado::Recordset rs = QueryResult();
  VBExcel x;
  QString name = QStringLiteral("查询");
  x.AddSheet2(rs, {}, QStringLiteral("查询结果"), name);
  QTemporaryDir dir;
  for (auto _ : state)
    if (!x.Export(dir.filePath(QStringLiteral("query.xls")))) state.SkipWithError("the workbook was not written");
  state.counters["cells"] = kColumns * kRows;
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The export shows its progress window.
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
