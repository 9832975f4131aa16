// The two controls at the sizes the issue names, each beside a plain peer in
// one run, rounds alternated, the ratio printed:
// - a data-entry control of 200 cells laid out (box view, caption left) and
//   filled from an array, beside 200 bare Qt labels and line edits placed
//   and filled by hand (the least any widget panel does);
// - the query panel filling a grid of 100,000 rows, beside SQLite's C API
//   stepping the same rows into a QStandardItemModel shown in a QTableView
//   (a prepared statement, one pass: the peer's best setting).
// Run by hand: build/bench/bench_controls. Figures depend on the load
// (report them with uptime).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "controls/dataface/DataFace.h"
#include "controls/querypanel/SelectEdit.h"
#include "data/VBDbOper.h"
#include "platform/ado/JetFile.h"
#include "platform/ctl/FlexGrid.h"

namespace {

constexpr int kCells = 200;
constexpr int kRows = 100000;

struct Fixture {
  QTemporaryDir dir;
  QString config, data;
  VBDbOper db;

  Fixture() {
    config = dir.path() + QStringLiteral("/DataFace.ini");
    data = dir.path() + QStringLiteral("/data.fpd");
    dataface::CreateConfigDatabase(config);
    QString error;
    ado::jet::CreateDatabaseFile(data, &error);
    // Rows written straight through SQLite: the set-up is not measured.
    sqlite3* s = nullptr;
    sqlite3_open(config.toUtf8().constData(), &s);
    sqlite3_exec(s, "begin", nullptr, nullptr, nullptr);
    for (int i = 0; i < kCells; ++i) {
      const QByteArray sql = QStringLiteral("insert into 字段管理 (工程名,表名,顺序,显示字段,实际字段,类型,值表,只选,必填) "
                                            "values ('B','T',%1,'字段%1','f%1','文本','无','否','否')")
                                 .arg(i)
                                 .toUtf8();
      sqlite3_exec(s, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(s, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(s);
    sqlite3_open(data.toUtf8().constData(), &s);
    sqlite3_exec(s, "create table 林户 (户号 TEXT, 姓名 TEXT, 面积 DOUBLE, 村 TEXT); begin", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "insert into 林户 values (?,?,?,?)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const QByteArray id = QByteArray("H") + QByteArray::number(i);
      const QByteArray name = QStringLiteral("农户%1").arg(i).toUtf8();
      const QByteArray village = QStringLiteral("村%1").arg(i % 300).toUtf8();
      sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, i % 97 + 0.5);
      sqlite3_bind_text(st, 4, village.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(s, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(s);
    db.OpenDataBaseAccess(data);
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

QStringList CellTexts() {
  QStringList out;
  for (int i = 0; i < kCells; ++i) out << QStringLiteral("值%1").arg(i);
  return out;
}

double OursPanel() {
  const auto t0 = std::chrono::steady_clock::now();
  // As a saved control starts on its window: the properties read, one load.
  DataFace f;
  f.ReadProperties({{QStringLiteral("DataPath"), Data().config},
                    {QStringLiteral("ShowType"), 2},
                    {QStringLiteral("RowCount"), 20},
                    {QStringLiteral("ObjectName"), QStringLiteral("B")},
                    {QStringLiteral("TableName"), QStringLiteral("T")},
                    {QStringLiteral("Active"), true}});
  f.GiveText_Array(CellTexts());
  f.show();
  QApplication::processEvents();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double PeerPanel() {
  const auto t0 = std::chrono::steady_clock::now();
  QWidget w;
  const QStringList texts = CellTexts();
  for (int i = 0; i < kCells; ++i) {
    auto* l = new QLabel(QStringLiteral("字段%1").arg(i), &w);
    auto* e = new QLineEdit(&w);
    l->move(16 + (i / 20) * 170, 19 + (i % 20) * 27);
    e->setGeometry(70 + (i / 20) * 170, 16 + (i % 20) * 27, 100, 20);
    e->setText(texts[i]);
  }
  w.show();
  QApplication::processEvents();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double OursGrid() {
  const auto t0 = std::chrono::steady_clock::now();
  auto lap = [last = t0](const char* stage) mutable {
    const auto now = std::chrono::steady_clock::now();
    if (std::getenv("BENCH_STAGES"))
      std::fprintf(stderr, "  %s %.1f ms\n", stage, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  };
  SelectEdit panel;
  panel.SetConnectionString(Data().db.myConnectionString);
  panel.Link({QStringLiteral("林户")});
  lap("link");
  panel.StarSelect();
  lap("query");
  ctl::FlexGrid grid;
  panel.ShowInGrid(&grid);
  lap("grid");
  grid.resize(800, 600);
  grid.show();
  QApplication::processEvents();
  lap("shown");
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double PeerGrid() {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3* s = nullptr;
  sqlite3_open_v2(Data().data.toUtf8().constData(), &s, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(s, "select * from 林户", -1, &st, nullptr);
  QStandardItemModel model;
  model.setColumnCount(sqlite3_column_count(st));
  QList<QList<QStandardItem*>> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    QList<QStandardItem*> row;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
      row << new QStandardItem(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
    model.appendRow(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(s);
  QTableView view;
  view.setModel(&model);
  view.resize(800, 600);
  view.show();
  QApplication::processEvents();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Ours and the peer alternated, `rounds` each; the medians and their ratio.
void Alternate(benchmark::State& state, double (*ours)(), double (*peer)(), const char* what) {
  std::vector<double> a, b;
  for (auto _ : state) {
    a.push_back(ours());
    b.push_back(peer());
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  const double ma = a[a.size() / 2], mb = b[b.size() / 2];
  state.counters["ours_ms"] = ma;
  state.counters["peer_ms"] = mb;
  state.counters["ratio"] = ma / mb;
  std::printf("%s: ours %.1f ms, peer %.1f ms, ratio %.2f\n", what, ma, mb, ma / mb);
}

void BM_DataFace200Cells(benchmark::State& state) {
  Alternate(state, OursPanel, PeerPanel, "200-cell panel laid out and filled");
}
BENCHMARK(BM_DataFace200Cells)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_QueryPanelGrid100k(benchmark::State& state) {
  Alternate(state, OursGrid, PeerGrid, "query panel filling a grid of 100,000 rows");
}
BENCHMARK(BM_QueryPanelGrid100k)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
