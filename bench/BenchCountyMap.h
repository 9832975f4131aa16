#pragma once
// The county layer on a map of the peers' image size, for the benchmarks
// that draw it with the map tools over it.

#include <QFileInfo>
#include <QString>
#include <QTest>
#include <cstdio>

#include "bench/BenchPeerStyle.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"

// The county shapefile `shp` as the layer 图斑 in the peers' style; a layer
// that is not Valid, with a message, when it cannot be read.
inline mo::MapLayer CountyMapLayer(const QString& shp) {
  mo::DataConnection dc;
  dc.SetDatabase(QFileInfo(shp).absolutePath());
  mo::MapLayer layer;
  if (dc.Connect()) layer.SetGeoDataset(dc.FindGeoDataset(QFileInfo(shp).completeBaseName()));
  if (!layer.Valid()) {
    std::fprintf(stderr, "cannot read %s (../shared/bench/make-county.sh makes it)\n", qPrintable(shp));
    return layer;
  }
  layer.SetSymbol(PeerFillSymbol());
  layer.SetName(QStringLiteral("图斑"));
  return layer;
}

// `map` shown at 1920 x 1080 with `layer` as its one layer; false when it
// cannot be.
inline bool ShowCountyMap(mo::Map& map, const mo::MapLayer& layer) {
  map.resize(1920, 1080);
  map.show();
  return QTest::qWaitForWindowExposed(&map) && map.Layers().Add(layer);
}
