// Record ids: one million SoleIDs from the shared instance, as a batch import
// makes them; reports ids per second and checks that they are all distinct.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/VBApi.h"
#include "platform/vb/App.h"

namespace {

constexpr int kIds = 1000000;

void BM_SoleID(benchmark::State& state) {
  std::vector<QString> ids;
  long long duplicates = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ids.clear();
    ids.reserve(kIds);
    state.ResumeTiming();
    for (int i = 0; i < kIds; ++i) ids.push_back(myVBApi().SoleID());
    state.PauseTiming();
    std::sort(ids.begin(), ids.end());
    for (size_t i = 1; i < ids.size(); ++i)
      if (ids[i] == ids[i - 1]) ++duplicates;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kIds);
  state.counters["duplicates"] = double(duplicates);
  std::printf("ids: %lld, duplicates: %lld, last: %s\n", (long long)state.iterations() * kIds,
              duplicates, ids.empty() ? "" : qPrintable(myVBApi().SoleID()));
}
BENCHMARK(BM_SoleID)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // A program folder of its own, so that nothing is written elsewhere.
  QTemporaryDir home;
  qputenv("TARVOKIN_HOME", home.path().toLocal8Bit());
  vb::App::ResetPath();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
