// Picks on a map's layers: a layer drawn carried from another coordinate
// system is searched in its own system, the point and the tolerance carried
// into it, and a found shape comes back into the map's system.

#include <gtest/gtest.h>

#include "map/core/LayerPick.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Line.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/ShapeTypes.h"
#include "tests/support/MoTables.h"

namespace {

mo::CoordSys System(int code) {
  mo::ProjCoordSys p;
  EXPECT_TRUE(p.SetType(code)) << code;
  return p;
}
mo::CoordSys Geographic(int code) {
  mo::GeoCoordSys g;
  EXPECT_TRUE(g.SetType(code)) << code;
  return g;
}

// A line layer in `cs` of one line, given in the map system `mapCs` and
// carried into `cs` as a layer in that system would hold it.
mo::MapLayer LineLayer(const mo::CoordSys& cs, const mo::CoordSys& mapCs, const mo::Line& onMap) {
  const mo::Shape stored = mo::Transform(mapCs, cs, onMap);
  EXPECT_FALSE(stored.IsNothing());
  std::vector<mo::shp::Geometry> shapes{*mo::shp::FromShape(stored, mo::moShapeTypeLine)};
  mo::MapLayer layer;
  layer.SetGeoDataset(mo::GeoDataset::FromStore(
      mo::FeatureStore::InMemory(mo::moShapeTypeLine, TableOf({{"ID", mo::moLong, 8}}), std::move(shapes),
                                 {QVariantList{7}}, cs),
      QStringLiteral("线")));
  layer.SetCoordinateSystem(cs);
  return layer;
}

int Found(const std::shared_ptr<mo::Recordset>& rs) { return rs ? rs->Count() : -1; }

// The map in CGCS2000 zone 38 (X with the zone number in front), a line
// along y = 4500000 from x = 38500000 to 38501000.
constexpr double X0 = 38500000, Y0 = 4500000;
const mo::Line kLine(mo::Points{mo::Point(X0, Y0), mo::Point(X0 + 1000, Y0)});

TEST(LayerPick, ALayerInAnotherSystemIsSearchedInItsOwnWithinTheToleranceSeenOnTheMap) {
  const mo::CoordSys map38 = System(4526);
  const struct {
    const char* layer;
    mo::CoordSys cs;
    bool carried;
  } layers[] = {
      {"the map's own system", System(4526), false},
      {"Xian 1980, no zone number (EPSG:2383)", System(2383), true},
      {"geographic CGCS2000 degrees", Geographic(4490), true},
  };
  const struct {
    const char* click;
    double dy;
    double tolerance;
    int found;
  } clicks[] = {
      {"on the line", 0, 1, 1},
      {"2 m off within 3 m", 2, 3, 1},
      {"5 m off beyond 3 m", 5, 3, 0},
      {"5 m off within 6 m", -5, 6, 1},
  };
  mo::Map map;
  map.SetCoordinateSystem(map38);
  for (const auto& l : layers) {
    const mo::MapLayer layer = LineLayer(l.cs, map38, kLine);
    EXPECT_EQ(LayerPick::Carried(map, layer), l.carried) << l.layer;
    for (const auto& c : clicks) {
      SCOPED_TRACE(testing::Message() << l.layer << ", " << c.click);
      EXPECT_EQ(Found(LayerPick::Near(map, layer, mo::Point(X0 + 500, Y0 + c.dy), c.tolerance)), c.found);
    }
    // What is found is drawn where the map shows it.
    const auto rs = LayerPick::Near(map, layer, mo::Point(X0 + 500, Y0), 1);
    ASSERT_EQ(Found(rs), 1) << l.layer;
    const mo::Shape onMap =
        LayerPick::OnMap(map, layer, rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>());
    ASSERT_FALSE(onMap.IsNothing()) << l.layer;
    EXPECT_NEAR(onMap.Extent().MinX(), X0, 1e-3) << l.layer;
    EXPECT_NEAR(onMap.Extent().MaxX(), X0 + 1000, 1e-3) << l.layer;
    EXPECT_NEAR(onMap.Extent().Center().Y(), Y0, 1e-3) << l.layer;
  }

  // A map of no system searches every layer as it stands.
  mo::Map plain;
  const mo::MapLayer other = LineLayer(System(2383), map38, kLine);
  EXPECT_FALSE(LayerPick::Carried(plain, other));
  EXPECT_EQ(Found(LayerPick::Near(plain, other, mo::Point(X0 + 500, Y0), 3)), 0);
}

}  // namespace
