// A table of a spatial database added to a map and drawn: the opener of
// the spatial-database layers (MoOpenSDE) connects to the PostGIS server,
// adds the table to a map with the peers' style (fill 181,217,156, outline
// 60,110,40, 1 pixel) and the layer is drawn at full extent into a
// 1920 x 1080 image, as bench/sde_qgis.py has QGIS' PostGIS provider do it.
// Each repetition is a new opener and a new map, so every one reads the
// table from the server again.
//
// Usage: bench_sde TABLE [reps=3]
//   The server: TARVOKIN_TEST_PG_HOST/PORT/DB/USER/PASSWORD (scripts/pgserver
//   writes them; bench/bench-sde.sh starts one and loads the county).
// One line a repetition: "ours add_ms draw_ms total_ms records".

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <optional>

#include "bench/BenchCounty.h"
#include "bench/BenchPeerStyle.h"
#include "map/core/MoOpenSDE.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/LayerDrawing.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_sde TABLE [reps]\n");
    return 2;
  }
  const QString table = QString::fromLocal8Bit(argv[1]);
  const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
  const QString host = qEnvironmentVariable("TARVOKIN_TEST_PG_HOST");
  const QString port = qEnvironmentVariable("TARVOKIN_TEST_PG_PORT");
  const QString db = qEnvironmentVariable("TARVOKIN_TEST_PG_DB");
  const QString user = qEnvironmentVariable("TARVOKIN_TEST_PG_USER");
  const QString password = qEnvironmentVariable("TARVOKIN_TEST_PG_PASSWORD");

  const mo::Symbol s = PeerFillSymbol();

  QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < reps; ++i) {
    QElapsedTimer t;
    t.start();
    MoOpenSDE opener;
    if (!opener.OpenDataBase(host, port, db, user, password, QStringLiteral("sde"))) {
      std::fprintf(stderr, "bench_sde: no connection to %s:%s\n", qPrintable(host),
                   qPrintable(port));
      return 1;
    }
    mo::Map map;
    opener.AddToMap(map, table, s, false);
    if (map.Layers().Count() != 1) {
      std::fprintf(stderr, "bench_sde: no table %s\n", qPrintable(table));
      return 1;
    }
    const mo::Layer added = map.Layers().Item(0);
    const mo::MapLayer& layer = *added.AsMapLayer();
    const double addMs = t.nsecsElapsed() / 1e6;
    mo::MapView v;
    v.extent = FittedTo(layer.Extent(), kWidth, kHeight);
    v.device = QRectF(0, 0, kWidth, kHeight);
    img.fill(Qt::white);
    QPainter p(&img);
    mo::DrawLayer(p, v, layer, layer.CoordinateSystem());
    p.end();
    const double totalMs = t.nsecsElapsed() / 1e6;
    std::printf("ours %.1f %.1f %.1f %d\n", addMs, totalMs - addMs, totalMs,
                layer.GeoDataset() ? layer.GeoDataset()->Store()->LiveCount() : 0);
    std::fflush(stdout);
  }
  if (!qEnvironmentVariableIsEmpty("IMAGE")) img.save(qEnvironmentVariable("IMAGE"));
  return 0;
}
