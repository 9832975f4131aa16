// OGR geometries as records of a layer, and the login to a spatial database
// server: how the connection's properties are read and quoted.

#include <gtest/gtest.h>

#include <ogr_api.h>

#include <optional>
#include <vector>

#include "platform/mo/OgrSource.h"

using namespace mo;

namespace {

std::optional<shp::Geometry> Record(const char* wkt, int layerType, bool closedLineAsArea = false) {
  OGRGeometryH g = nullptr;
  char* text = const_cast<char*>(wkt);
  EXPECT_EQ(OGR_G_CreateFromWkt(&text, nullptr, &g), OGRERR_NONE) << wkt;
  auto r = ogr::ToRecord(g, layerType, closedLineAsArea);
  OGR_G_DestroyGeometry(g);
  return r;
}

}  // namespace

TEST(OgrRecord, GeometriesBecomeRecordsOfTheirLayersKind) {
  struct Case {
    const char* wkt;
    int layerType;
    bool closedLineAsArea;
    std::vector<double> xy;  // empty: not of the layer's kind
    std::vector<int> parts;
  };
  const Case cases[] = {
      // Outer rings run clockwise, holes counter-clockwise, whatever the source did.
      {"POLYGON ((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2))", moShapeTypePolygon, false,
       {0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 2, 2, 4, 2, 4, 4, 2, 4, 2, 2}, {0, 5}},
      {"MULTIPOLYGON (((0 0,0 1,1 1,0 0)),((5 5,6 5,6 6,5 5)))", moShapeTypePolygon, false,
       {0, 0, 0, 1, 1, 1, 0, 0, 5, 5, 6, 6, 6, 5, 5, 5}, {0, 4}},
      // A ring of no area is left out; with nothing left the polygon is not one.
      {"POLYGON ((0 0,0 1,1 1,0 0),(3 3,4 4,3 3))", moShapeTypePolygon, false,
       {0, 0, 0, 1, 1, 1, 0, 0}, {0}},
      {"POLYGON ((3 3,4 4,3 3))", moShapeTypePolygon, false, {}, {}},
      {"MULTILINESTRING ((0 0,1 1),(5 5),(2 2,3 3,4 2))", moShapeTypeLine, false,
       {0, 0, 1, 1, 2, 2, 3, 3, 4, 2}, {0, 2}},
      {"LINESTRING (0 0,1 0,1 1,0 0)", moShapeTypePolygon, false, {}, {}},
      {"LINESTRING (0 0,1 0,1 1,0 0)", moShapeTypePolygon, true, {0, 0, 1, 1, 1, 0, 0, 0}, {0}},
      {"LINESTRING (0 0,1 0,1 1)", moShapeTypePolygon, true, {}, {}},
      {"POINT (3 4)", moShapeTypePoint, false, {3, 4}, {}},
      {"MULTIPOINT ((3 4))", moShapeTypePoint, false, {3, 4}, {}},
      {"MULTIPOINT ((3 4),(5 6))", moShapeTypePoint, false, {}, {}},
      {"MULTIPOINT ((3 4),(5 6))", moShapeTypeMultipoint, false, {3, 4, 5, 6}, {}},
      {"POINT (3 4)", moShapeTypeLine, false, {}, {}},
      {"GEOMETRYCOLLECTION (LINESTRING (0 0,1 1),LINESTRING (2 2,3 3))", moShapeTypeLine, false,
       {0, 0, 1, 1, 2, 2, 3, 3}, {0, 2}},
      {"GEOMETRYCOLLECTION (LINESTRING (0 0,1 1),POINT (2 2))", moShapeTypeLine, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wkt);
    auto r = Record(c.wkt, c.layerType, c.closedLineAsArea);
    if (c.xy.empty()) {
      EXPECT_FALSE(r);
      continue;
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->shapeType, c.layerType);
    EXPECT_EQ(r->xy, c.xy);
    EXPECT_EQ(r->parts, c.parts);
  }
}

TEST(OgrRecord, BoxZAndCurves) {
  auto p = Record("POINT Z (3 4 12.5)", moShapeTypePoint);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->z, 12.5);
  EXPECT_EQ(p->xmin, 3);
  EXPECT_EQ(p->ymax, 4);

  // An arc is cut into segments that keep its ends.
  auto arc = Record("CIRCULARSTRING (0 0,1 1,2 0)", moShapeTypeLine);
  ASSERT_TRUE(arc);
  ASSERT_GT(arc->VertexCount(), 8);
  EXPECT_EQ(arc->xy.front(), 0);
  EXPECT_NEAR(arc->xy[arc->xy.size() - 2], 2, 1e-9);
  EXPECT_NEAR(arc->ymax, 1, 1e-3);

  // Nothing gives a null record, in a layer of any kind.
  for (const char* wkt : {"POINT EMPTY", "POLYGON EMPTY"}) {
    auto r = Record(wkt, moShapeTypePolygon);
    ASSERT_TRUE(r) << wkt;
    EXPECT_TRUE(r->IsNull()) << wkt;
  }
  EXPECT_TRUE(ogr::ToRecord(nullptr, moShapeTypeLine)->IsNull());
}

TEST(ServerLogin, ReadsHostPortAndDatabaseFromTheConnectionsProperties) {
  struct Case {
    const char* server;
    const char* database;
    const char* host;
    int port;
    const char* dbname;
  };
  const Case cases[] = {
      {"sde:10.0.0.5", "Instance=5151;database=林权", "10.0.0.5", 5151, "林权"},
      // Order, case and blanks do not matter.
      {"sde92:gis.example", " DATABASE = forest ; instance = 6000 ", "gis.example", 6000, "forest"},
      // An SDE service name does not say where PostgreSQL listens.
      {"sde:gis.example", "Instance=esri_sde", "gis.example", 0, ""},
      {"gis.example", "Instance=70000", "gis.example", 0, ""},
      {":", "Instance=", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database);
    const ogr::PgLogin l = ogr::ParseServerLogin(c.server, c.database, "u", "p");
    EXPECT_EQ(l.host, c.host);
    EXPECT_EQ(l.port, c.port);
    EXPECT_EQ(l.dbname, c.dbname);
    EXPECT_EQ(l.user, "u");
    EXPECT_EQ(l.password, "p");
  }
}

TEST(ServerLogin, EveryValueIsQuotedSoNoneCanAddParameters) {
  ogr::PgLogin l;
  l.host = "db host";
  l.port = 5432;
  l.dbname = "林权";
  l.user = "o'brien' host='evil";
  l.password = R"(a\' b)";
  EXPECT_EQ(QString::fromUtf8(ogr::PgConnectionText(l)),
            QString(R"(PG:host='db host' port='5432' dbname='林权' user='o\'brien\' host=\'evil' )"
                    R"(password='a\\\' b' connect_timeout='15')"));

  // Empty values are left to libpq's defaults.
  EXPECT_EQ(ogr::PgConnectionText(ogr::PgLogin()), QByteArray("PG:connect_timeout='15'"));
}
