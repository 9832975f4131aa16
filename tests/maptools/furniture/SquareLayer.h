#pragma once
// Polygon layers made in a folder of the test's own, so that a map has
// layers and an extent to draw furniture over.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/TableDesc.h"

// The polygon layer `name` of `patches`, drawn with `symbol`.
inline mo::MapLayer PolygonLayer(const QString& folder, const QString& name, const std::vector<mo::Shape>& patches,
                                 const mo::Symbol& symbol) {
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
  for (const mo::Shape& patch : patches) {
    rs->AddNew();
    rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(patch));
    EXPECT_TRUE(rs->Update());
  }
  EXPECT_TRUE(rs->StopEditing());
  layer.SetGeoDataset(ds);
  layer.SetName(name);
  layer.SetSymbol(symbol);
  return layer;
}

// An axis-parallel rectangle as a polygon patch.
inline mo::Shape Box(double left, double bottom, double right, double top) {
  return mo::Polygon(mo::Points{mo::Point(left, bottom), mo::Point(left, top), mo::Point(right, top),
                                mo::Point(right, bottom)});
}

// The layer `name` of one square 0..side × 0..side, drawn with `symbol`.
inline mo::MapLayer SquareLayer(const QString& folder, const QString& name, double side, const mo::Symbol& symbol) {
  return PolygonLayer(folder, name, {Box(0, 0, side, side)}, symbol);
}
