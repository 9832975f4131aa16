#pragma once
// What the benchmarks on the synthetic county (../shared/bench,
// make-county.sh) share: the platform they run on and the layer they open.

#include <QString>
#include <QtGlobal>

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
