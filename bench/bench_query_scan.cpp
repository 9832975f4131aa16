// The query window's search on the synthetic county: the layer opened as the
// program opens it and searched with an expression the rows build, which no
// index answers, so every record is read and tested. Prints one line per
// measure, "<name> <ms> <found>":
//   open-scan   opening the layer and its first search, as one fresh query
//   scan        a search of the layer already open (the median of 5)
// Environment: BENCH_LAYER (the .shp, default the plain 100k county),
// BENCH_WHERE (the expression, default 图斑编号 Like '%15%' or 面积>=10).
// bench/bench-query-scan.sh runs ogrinfo -where on the same file beside it.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchCounty.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  const QFileInfo shp(CountyLayer());
  const QString where = qEnvironmentVariableIsSet("BENCH_WHERE")
                            ? qEnvironmentVariable("BENCH_WHERE")
                            : QStringLiteral("图斑编号 Like '%15%' or 面积>=10");
  QElapsedTimer t;
  t.start();
  mo::DataConnection connection;
  connection.SetDatabase(shp.absolutePath() + "/");
  if (!connection.Connect()) return 1;
  auto ds = connection.FindGeoDataset(shp.completeBaseName());
  if (!ds) return 1;
  mo::MapLayer layer;
  layer.SetGeoDataset(ds);
  auto found = layer.SearchExpression(where);
  if (!found) return 2;
  const int n = found->Count();
  std::printf("open-scan %.3f %d\n", t.nsecsElapsed() / 1e6, n);

  std::vector<double> samples;
  for (int i = 0; i < 5; ++i) {
    t.restart();
    auto again = layer.SearchExpression(where);
    const int m = again ? again->Count() : -1;
    samples.push_back(t.nsecsElapsed() / 1e6);
    if (m != n) return 3;
  }
  std::sort(samples.begin(), samples.end());
  std::printf("scan %.3f %d\n", samples[2], n);
  return 0;
}
