#pragma once
// Small shapefile folders for the opener tests, made through a data
// connection and a recordset's editing as the program makes them, and a map
// widget shown offscreen.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>
#include <gdal.h>
#include <memory>
#include <vector>

#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/TableDesc.h"

namespace opener_test {

// One record of the given type: a square, a diagonal line or a point near
// (x, y).
inline mo::Shape ShapeAt(int type, double x, double y) {
  using mo::Point;
  using mo::Points;
  switch (type) {
    case mo::moShapeTypePoint:
      return mo::Point(x, y);
    case mo::moShapeTypeLine:
      return mo::Line(Points{Point(x, y), Point(x + 10, y + 10)});
    default:
      return mo::Polygon(
          Points{Point(x, y), Point(x, y + 10), Point(x + 10, y + 10), Point(x + 10, y)});
  }
}

// A shapefile `name` of `type` with one record and a text field 编号.
inline void MakeShapefile(const QString& folder, const QString& name, int type, double x = 0,
                          double y = 0) {
  mo::DataConnection c;
  c.SetDatabase(folder);
  ASSERT_TRUE(c.Connect()) << folder.toStdString();
  mo::TableDesc t;
  t.SetFieldCount(1);
  t.SetFieldName(0, QStringLiteral("编号"));
  t.SetFieldLength(0, 10);
  const auto ds = c.AddGeoDataset(name, type, t);
  ASSERT_NE(ds, nullptr) << name.toStdString();
  const auto rs = ds->Records();
  ASSERT_NE(rs, nullptr);
  rs->AddNew();
  rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(ShapeAt(type, x, y)));
  rs->Fields(QStringLiteral("编号")).SetValue(name);
  ASSERT_TRUE(rs->Update());
  ASSERT_TRUE(rs->StopEditing());
}

// A map layer on the shapefile `name` of the folder (ending with a
// separator), named and tagged as the program names its layers.
inline mo::MapLayer LayerOf(const QString& folder, const QString& name) {
  mo::DataConnection conn;
  conn.SetDatabase(folder);
  EXPECT_TRUE(conn.Connect()) << folder.toStdString();
  mo::MapLayer l;
  l.SetGeoDataset(conn.FindGeoDataset(name));
  l.SetName(name);
  l.SetTag(folder);
  return l;
}

// A 2 x 2 grey GeoTIFF, whatever the name's extension.
inline void WriteTiff(const QString& path) {
  GDALAllRegister();
  const QByteArray name = QFile::encodeName(path);
  GDALDatasetH ds =
      GDALCreate(GDALGetDriverByName("GTiff"), name.constData(), 2, 2, 1, GDT_Byte, nullptr);
  ASSERT_NE(ds, nullptr);
  std::vector<GByte> px = {0, 80, 160, 240};
  ASSERT_EQ(
      GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 2, 2, px.data(), 2, 2, GDT_Byte, 0, 0),
      CE_None);
  GDALClose(ds);
}

inline void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

inline std::unique_ptr<mo::Map> ShownMap() {
  auto m = std::make_unique<mo::Map>();
  m->resize(400, 300);
  m->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(m.get()));
  return m;
}

inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file, making its folder when missing.
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// The names of the map's layers from the top (index 0) down.
inline QStringList LayerNames(mo::Map& map) {
  QStringList names;
  for (int i = 0; i < map.Layers().Count(); ++i) names << map.Layers().Item(i).Name();
  return names;
}

}  // namespace opener_test
