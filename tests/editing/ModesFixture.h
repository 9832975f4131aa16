#pragma once
// The fixture of the editing modes' tests: a 400 × 400 map of one unit a
// pixel, a layer of shapes made in a temporary folder and bound to an engine.

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editing/MoEdit.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "tests/support/MapMouse.h"
#include "tests/support/MoTables.h"
#include "tests/support/ShapeBytes.h"

namespace modes_fixture {

using map_mouse::Mouse;

// One map unit a pixel on a map of 400 × 400 pixels.
inline const mo::Rectangle kView(0, 400, 400, 0);

class ModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mConn.SetDatabase(mDir.path() + "/");
    ASSERT_TRUE(mConn.Connect());
    map.resize(400, 400);
    map.SetExtent(kView);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    owner = std::make_unique<QWidget>();
  }

  // A layer of the shapes, put on the map; bound as the edit layer.
  mo::MapLayer& Layer(const QString& name, int type, const std::vector<mo::Shape>& shapes) {
    auto dataset = mConn.AddGeoDataset(name, type, TableOf({{"名称", mo::moString, 10}}));
    EXPECT_TRUE(dataset);
    layer.SetGeoDataset(dataset);
    layer.SetName(name);
    std::shared_ptr<mo::Recordset> rs = layer.Records();
    for (const mo::Shape& s : shapes) {
      rs->AddNew();
      rs->Fields("shape").SetValue(QVariant::fromValue(s));
      EXPECT_TRUE(rs->Update());
    }
    EXPECT_TRUE(rs->StopEditing());
    map.Layers().Clear();
    EXPECT_TRUE(map.Layers().Add(layer));
    map.SetExtent(kView);  // the first layer set the map to its extent
    EXPECT_TRUE(edit.IniClass(&map, 0, owner.get()));
    return layer;
  }
  std::shared_ptr<mo::FeatureStore> Store() { return layer.Records()->Store(); }
  std::vector<int> Selected() const { return edit.EditFeatures().Keys(); }
  void Select(std::initializer_list<int> ids) {
    edit.EditFeatures().RemoveAll();
    for (int id : ids) edit.EditFeatures().Add(id, Store()->ShapeOf(id));
  }
  QByteArray Files(const QString& name) {
    return shape_bytes::Bytes(mDir.filePath(name + ".shp")) +
           shape_bytes::Bytes(mDir.filePath(name + ".shx")) +
           shape_bytes::Bytes(mDir.filePath(name + ".dbf"));
  }
  int Figures() const { return static_cast<int>(map.XorFigures().size()); }

  QTemporaryDir mDir;
  mo::DataConnection mConn;
  mo::MapLayer layer;
  mo::Map map;
  Mouse mouse{map};
  std::unique_ptr<QWidget> owner;
  MoEdit edit;
};

inline void ExpectNear(const mo::Point& a, const mo::Point& b) {
  EXPECT_NEAR(a.X(), b.X(), 1e-9);
  EXPECT_NEAR(a.Y(), b.Y(), 1e-9);
}

}  // namespace modes_fixture
