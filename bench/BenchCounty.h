#pragma once
// What the benchmarks on the synthetic county (../shared/bench,
// make-county.sh) share: the platform they run on and the layer they open.

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <vector>

// Widgets on the offscreen platform unless another was asked for; before
// the application is made.
inline void UseOffscreenPlatform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The layer measured: $BENCH_LAYER, else the plain 100k county.
inline QString CountyLayer() {
  return qEnvironmentVariableIsSet("BENCH_LAYER")
             ? qEnvironmentVariable("BENCH_LAYER")
             : QStringLiteral("/tmp/tarvokin-peers/county/plain/county100k.shp");
}

namespace bench {

// The median of a round's figures (0 when there are none).
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg has them.
inline QString Load() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

}  // namespace bench
