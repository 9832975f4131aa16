#pragma once
// A polygon layer of one square, made in a folder of the test's own, so
// that a map has a layer and an extent to draw furniture over.

#include <gtest/gtest.h>

#include <QString>

#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/TableDesc.h"

// The layer `name` of one square 0..side × 0..side, drawn with `symbol`.
inline mo::MapLayer SquareLayer(const QString& folder, const QString& name, double side, const mo::Symbol& symbol) {
  mo::MapLayer layer;
  mo::DataConnection c;
  c.SetDatabase(folder);
  EXPECT_TRUE(c.Connect());
  mo::TableDesc desc;
  desc.SetFieldCount(1);
  desc.SetFieldName(0, QStringLiteral("备注"));
  desc.SetFieldType(0, mo::moString);
  desc.SetFieldLength(0, 10);
  auto ds = c.AddGeoDataset(name, mo::moShapeTypePolygon, desc);
  EXPECT_TRUE(ds);
  if (!ds) return layer;
  auto rs = ds->Records();
  rs->AddNew();
  const mo::Shape square =
      mo::Polygon(mo::Points{mo::Point(0, 0), mo::Point(0, side), mo::Point(side, side), mo::Point(side, 0)});
  rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(square));
  EXPECT_TRUE(rs->Update());
  EXPECT_TRUE(rs->StopEditing());
  layer.SetGeoDataset(ds);
  layer.SetName(name);
  layer.SetSymbol(symbol);
  return layer;
}
