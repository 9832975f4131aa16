// Filling the list controls as the register windows do: a tree of a county
// with 50,000 household nodes under 300 villages, and a list view of 100,000
// rows of 4 columns; each up to the first paint of the filled control. Also
// the column-click sort of the 100,000 rows by a number column.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include "foundation/VBNormal.h"
#include "foundation/mListView.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"

namespace {

constexpr int kTownships = 20;
constexpr int kVillagesPerTownship = 15;  // 300 villages
constexpr int kHouseholds = 50000;
constexpr int kRows = 100000;

// Parents go in before their children, because townships and villages name their parent by its
// key; households are attached through the node that Add returned for their village.
void FillCounty(ctl::TreeView& tree) {
  ctl::Nodes& nodes = tree.Nodes();
  nodes.Add(QString(), ctl::tvwLast, QStringLiteral("QX510822"), QStringLiteral("青川县"), 1);
  const int villages = kTownships * kVillagesPerTownship;
  int household = 0;
  for (int t = 0; t < kTownships; ++t) {
    const QString tk = QStringLiteral("XZ%1").arg(t);
    nodes.Add(QStringLiteral("QX510822"), ctl::tvwChild, tk, QStringLiteral("乡镇%1").arg(t), 2);
    for (int v = 0; v < kVillagesPerTownship; ++v) {
      const int village = t * kVillagesPerTownship + v;
      const QString vk = QStringLiteral("GC%1").arg(village);
      const ctl::Node vn = nodes.Add(tk, ctl::tvwChild, vk, QStringLiteral("村%1").arg(village), 3);
      // A running bound spreads the remainder of 50,000 / 300: village 0 ends at 166, village 1 at
      // 333 (167 households), and village 299 at exactly 50,000. household is never reset, so the
      // LHID keys stay unique across villages.
      const int end = kHouseholds * (village + 1) / villages;
      for (; household < end; ++household)
        nodes.Add(vn, ctl::tvwChild, QStringLiteral("LHID%1").arg(household),
                  QStringLiteral("农户%1").arg(household), 12, 13);
    }
  }
}

void BM_TreeViewFill(benchmark::State& state) {
  for (auto _ : state) {
    ctl::TreeView tree;
    tree.SetCheckboxes(true);
    tree.resize(400, 600);
    tree.show();
    FillCounty(tree);
    tree.Nodes().Item(1).SetExpanded(true);
    // grab() renders the widget at once, so the paint falls inside the timed part without running
    // an event loop.
    const QPixmap shot = tree.grab();  // the first paint of the filled tree
    benchmark::DoNotOptimize(shot.cacheKey());
    // 1 county + 20 × (1 + 15) townships and villages + 50,000 households = 50,321 nodes.
    if (tree.Nodes().Count() != 1 + kTownships * (1 + kVillagesPerTownship) + kHouseholds)
      state.SkipWithError("wrong node count");
    state.PauseTiming();
    tree.hide();
    state.ResumeTiming();
  }
  state.counters["nodes"] = 1 + kTownships * (1 + kVillagesPerTownship) + kHouseholds;
}
BENCHMARK(BM_TreeViewFill)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Checking the county node spreads the check to all 50,000 households.
void BM_TreeViewCheckCounty(benchmark::State& state) {
  ctl::TreeView tree;
  tree.SetCheckboxes(true);
  FillCounty(tree);
  tree.Refresh();
  bool on = true;
  for (auto _ : state) {
    const ctl::Node county = tree.Nodes().Item(1);
    county.SetChecked(on);
    myVBNormal().SelectedNode(county);
    // Alternating the state makes every iteration change the county's check; the three runs set
    // it, clear it and set it again.
    on = !on;
  }
}
BENCHMARK(BM_TreeViewCheckCounty)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void FillList(ctl::ListView& lv) {
  lv.ColumnHeaders().Add(QStringLiteral("图斑号"), 2000);
  lv.ColumnHeaders().Add(QStringLiteral("图斑类型"), 700);
  lv.ColumnHeaders().Add(QStringLiteral("面积"), 1200);
  lv.ColumnHeaders().Add(QStringLiteral("调查时间"), 1600);
  for (int i = 0; i < kRows; ++i) {
    // Padded to six digits, so all ids have the same length: row 42 gives 5108220000042.
    const ctl::ListItem item = lv.ListItems().Add(QStringLiteral("5108220%1").arg(i, 6, 10, QLatin1Char('0')));
    item.SetSubItems(1, i % 3 ? QStringLiteral("乔木林地") : QStringLiteral("灌木林地"));
    // 7919 shares no factor with 100,000, so the 100,000 rows get distinct areas from 0 to 9999.9
    // in scattered order (row 1 gives 791.9, row 13 gives 294.7). The int product would overflow
    // beyond about 271,000 rows.
    item.SetSubItems(2, QString::number((i * 7919) % 100000 / 10.0));
    // Month and day are not padded (row 40 gives 2023-5-13), and days stop at 28 so that the date
    // exists in every month.
    item.SetSubItems(3, QStringLiteral("2023-%1-%2").arg(1 + i % 12).arg(1 + i % 28));
    item.SetTag(i);
  }
}

void BM_ListViewFill(benchmark::State& state) {
  for (auto _ : state) {
    ctl::ListView lv;
    lv.SetCheckboxes(true);
    lv.resize(600, 400);
    lv.show();
    FillList(lv);
    const QPixmap shot = lv.grab();
    benchmark::DoNotOptimize(shot.cacheKey());
    if (lv.ListItems().Count() != kRows) state.SkipWithError("wrong row count");
    state.PauseTiming();
    lv.hide();
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_ListViewFill)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A click on the 面积 header: text sort, then number sort, then date sort.
void BM_ListViewColumnClickSort(benchmark::State& state) {
  ctl::ListView lv;
  FillList(lv);
  lv.Refresh();
  // Header 3 is the column filled through SetSubItems(2). The list is filled once, so later
  // iterations start from the order the previous sort left.
  for (auto _ : state) mListView::ColumnClickSort(lv, lv.ColumnHeaders().Item(3));
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_ListViewColumnClickSort)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, which is when Qt picks its platform; a value
  // already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
