/*
 * Builds a small set of shapefile layers on disk, shows them on a real map and binds an overlap
 * window to it, so that tests can drive the window as a user would. MakeLayer writes a layer
 * through one connection and LayerOf opens it again through another, so the map works on what
 * reached the disk. SetUp replaces two program-wide coordinate settings and TearDown puts them
 * back. Fill and Rows write and read the window's coordinate list, while Redraw asks for the draw
 * that the counter draws follows.
 */
#pragma once
// Shared by the tests of the overlap analysis and its reports: a folder with
// small polygon, line and point layers in a Gauss-Krüger zone, a visible map
// holding them, and the window bound to that map with typed points going in
// unchanged.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "coords/CoordinateGlobals.h"
#include "coords/MoSiteFormat.h"
#include "coordwin/SiteText.h"
#include "maptools/analysis/frmAnalysisOverLap.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Line.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/ShapeTypes.h"
#include "tests/support/MoTables.h"

namespace overlaptest {

// CGCS2000 3-degree Gauss-Krüger zone 39, central meridian 117°E.
constexpr int kZone = 4527;

// The ring runs clockwise with y up and names each corner once, without repeating the first.
// Box(300, 0, 340, 50) has four points and an area of 40 × 50 = 2000.
inline mo::Polygon Box(double x0, double y0, double x1, double y1) {
  return mo::Polygon(mo::Points({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}));
}

// One record for MakeLayer; the shape has to be of the type passed for the whole layer.
struct Feature {
  mo::Shape shape;
  QString name;
  QVariant value;  // 蓄积 (Null when invalid)
};

// Returns void because the ASSERT macros need it. A failed check leaves only this function, so the
// caller runs on.
inline void MakeLayer(const QString& folder, const QString& name, int type,
                      const std::vector<Feature>& features) {
  mo::DataConnection c;
  c.SetDatabase(folder);
  ASSERT_TRUE(c.Connect());
  const auto ds = c.AddGeoDataset(
      name, type, TableOf({{"名称", mo::moString, 20}, {"蓄积", mo::moDouble, 12, 3}}));
  ASSERT_NE(ds, nullptr);
  const auto rs = ds->Records();
  for (const Feature& f : features) {
    rs->AddNew();
    rs->Fields("shape").SetValue(QVariant::fromValue(f.shape));
    rs->Fields("名称").SetValue(f.name);
    rs->Fields("蓄积").SetValue(f.value);
    ASSERT_TRUE(rs->Update());
  }
  ASSERT_TRUE(rs->StopEditing());
}

// Returns a value, so the connection check can only be an EXPECT. The name serves both to find the
// dataset and to label the layer in the map.
inline mo::MapLayer LayerOf(const QString& folder, const QString& name) {
  mo::DataConnection conn;
  conn.SetDatabase(folder);
  EXPECT_TRUE(conn.Connect());
  mo::MapLayer l;
  l.SetGeoDataset(conn.FindGeoDataset(name));
  l.SetName(name);
  return l;
}

class OverlapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path();
    // Both settings are read before gk overwrites them, since TearDown has no other source for the
    // old values.
    mSavedSys = mySysCoordinateSystem();
    mSavedSite = myMoSiteFormat().ProjCoordSysValue;
    ASSERT_TRUE(gk.SetType(kZone));
    mySysCoordinateSystem() = gk;
    myMoSiteFormat().SetProjCoordSysValue(gk);
    // 林班: A 100 × 100 at the origin, B 40 × 50 at (300, 0) far away.
    MakeLayer(folder, QStringLiteral("林班"), mo::moShapeTypePolygon,
              {{Box(0, 0, 100, 100), QStringLiteral("甲"), 12.5},
               {Box(300, 0, 340, 50), QStringLiteral("乙"), QVariant()}});
    MakeLayer(folder, QStringLiteral("道路"), mo::moShapeTypeLine,
              {{mo::Line(mo::Points({{-50, 50}, {150, 50}})), QStringLiteral("路"), 1}});
    MakeLayer(folder, QStringLiteral("界桩"), mo::moShapeTypePoint,
              {{mo::Point(30.5, 60.25), QStringLiteral("桩"), 2}});
    map = std::make_unique<mo::Map>();
    map->resize(400, 300);
    map->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map.get()));
    // 林班 0, 道路 1, 界桩 2.
    for (const char* name : {"界桩", "道路", "林班"})
      ASSERT_TRUE(map->Layers().Add(LayerOf(folder, QString::fromUtf8(name))));
    // Left, top, right, bottom: x from -100 to 400 and y from -100 to 200 takes in every shape
    // made above.
    map->SetExtent(mo::Rectangle(-100, 200, 400, -100));
    QObject::connect(map.get(), &mo::Map::AfterTrackingLayerDraw, [this] { ++draws; });
    window = std::make_unique<frmAnalysisOverLap>();
    // A plain pointer: the map has to outlive the window.
    window->Map1 = map.get();
    window->show();
    window->SiteText1->SetInProjCoordSysValue(gk);
  }
  // The window goes first because it points to the map.
  void TearDown() override {
    window.reset();
    map.reset();
    mySysCoordinateSystem() = mSavedSys;
    myMoSiteFormat().SetProjCoordSysValue(mSavedSite);
  }

  // Replaces the coordinate list by rows of (X, Y) cells numbered from 1.
  void Fill(const std::vector<OverlapShape::Cells>& rows) {
    ctl::ListItems& items = window->ListView1->ListItems();
    items.Clear();
    for (const auto& r : rows) {
      // The count is read before the row is added, so after Clear the first row is numbered 1.
      const ctl::ListItem item = items.Add(QString::number(items.Count() + 1));
      item.SetSubItems(1, r.first);
      item.SetSubItems(2, r.second);
    }
  }
  // The list's rows as "n:X,Y".
  QStringList Rows() const {
    // Rows count from 1 but cells from 0, where cell 0 is the row number. A first row of 50 and
    // -10 reads "1:50,-10".
    QStringList out;
    const ctl::ListView& list = *window->ListView1;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
      out << list.CellText(i, 0) + u':' + list.CellText(i, 1) + u',' + list.CellText(i, 2);
    return out;
  }
  void Redraw() { map->TrackingLayer().Refresh(true); }

  QTemporaryDir dir;
  QString folder;
  mo::ProjCoordSys gk;
  std::unique_ptr<mo::Map> map;
  std::unique_ptr<frmAnalysisOverLap> window;
  // Draws during SetUp count too, so compare with an earlier reading.
  int draws = 0;

 private:
  mo::CoordSys mSavedSys;
  mo::ProjCoordSys mSavedSite;
};

}  // namespace overlaptest
