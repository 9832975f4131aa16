// The map merge tool's merge (MoMapMerge) timed once: the files named after
// the target merged into it, as "开始" merges the ticked rows. Prints the
// seconds and the records written. bench/bench-merge.sh runs it beside
// ogr2ogr.
// Usage: bench_merge <target.shp> <source.shp>...

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

#include "BenchCounty.h"
#include "standards/MoMapMerge.h"

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: bench_merge <target.shp> <source.shp>...\n");
    return 2;
  }
  qint64 records = 0;
  MoMapMerge::Progress progress;
  progress.step = [&] { ++records; };
  QElapsedTimer clock;
  clock.start();
  QString error;
  const bool ok = MoMapMerge().Merge(args.mid(1), args.first(), {}, progress, &error);
  const double seconds = clock.nsecsElapsed() / 1e9;
  if (!ok) {
    std::fprintf(stderr, "merge failed: %s\n", error.toUtf8().constData());
    return 1;
  }
  std::printf("%.3f %lld\n", seconds, records);
  return 0;
}
