#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "documents/word/BoundaryPoints.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/TableDesc.h"

namespace {

mo::Points Pts(std::initializer_list<std::pair<double, double>> xy) {
  mo::Points p;
  for (auto [x, y] : xy) p.Add(mo::Point(x, y));
  return p;
}

// A project layer in memory: one record per (图斑编号, shape).
std::optional<mo::MapLayer> Layer(int shapeType,
                                  const std::vector<std::pair<QString, mo::Shape>>& patches) {
  mo::TableDesc table;
  table.SetFieldCount(1);
  table.SetFieldName(0, QStringLiteral("图斑编号"));
  table.SetFieldType(0, mo::moString);
  table.SetFieldLength(0, 20);
  std::vector<mo::shp::Geometry> shapes;
  std::vector<QVariantList> rows;
  for (const auto& [id, shape] : patches) {
    shapes.push_back(*mo::shp::FromShape(shape, shapeType));
    rows.push_back({id});
  }
  mo::MapLayer layer;
  layer.SetGeoDataset(mo::GeoDataset::FromStore(
      mo::FeatureStore::InMemory(shapeType, table, std::move(shapes), std::move(rows)),
      QStringLiteral("layer")));
  return layer;
}

// The project's two layers and the export settings of one test.
struct BoundaryPointList : ::testing::Test {
  void SetUp() override {
    mo::Line twoParts(Pts({{12.5, 40}, {20, 40}, {20, 31.25}}));
    twoParts.Parts().Add(Pts({{50, 60}, {55.5, 60}}));
    mo::Points many;
    for (int i = 0; i < 25; ++i) many.Add(mo::Point(100 + i, 200 + (i % 2)));
    mo::Line twenty;
    for (int part = 0; part < 2; ++part) {
      mo::Points p;
      for (int i = 0; i < 20; ++i) p.Add(mo::Point(part * 100 + i, i));
      if (part == 0)
        twenty = mo::Line(p);
      else
        twenty.Parts().Add(p);
    }
    mo::Polygon square(Pts({{1000.4, 2000.6}, {1000.4, 2100}, {1100, 2100}, {1000.4, 2000.6}}));
    polygons = Layer(mo::moShapeTypePolygon, {{QStringLiteral("P1"), square}});
    lines = Layer(mo::moShapeTypeLine, {{QStringLiteral("L2"), twoParts},
                                        {QStringLiteral("L25"), mo::Line(many)},
                                        {QStringLiteral("L40"), twenty},
                                        {QStringLiteral("L1'x"), mo::Line(Pts({{1, 2}, {3, 4}}))}});
    savedSys = mySysCoordinateSystem();
    savedExport = myExportCoordinateSystem();
    savedDecimal = myExportSiteDecimal();
    mySysCoordinateSystem() = mo::CoordSys();
    myExportCoordinateSystem() = mo::ProjCoordSys();  // projected, coordinates as stored
    myExportSiteDecimal() = 2;
  }
  void TearDown() override {
    mySysCoordinateSystem() = savedSys;
    myExportCoordinateSystem() = savedExport;
    myExportSiteDecimal() = savedDecimal;
  }
  // The text's column pieces, each split into its lines.
  static std::vector<QStringList> Columns(const QString& text) {
    std::vector<QStringList> columns;
    for (const QString& piece : text.split(QChar(u'\0'))) columns.push_back(piece.split(u'\n'));
    return columns;
  }

  std::optional<mo::MapLayer> polygons, lines;
  mo::CoordSys savedSys, savedExport;
  int savedDecimal = 0;
};

}  // namespace

// The list of two parts: numbers run on across the one separator line; X
// carries an extra leading "0"; lines are joined by line feeds alone.
TEST_F(BoundaryPointList, TwoPartListHasOneSeparatorAndNumbersRunOn) {
  const QString text = BoundaryPoints::GetPoints(polygons, lines, QStringLiteral("L2"),
                                                 QStringLiteral("线"));
  EXPECT_EQ(text, QStringLiteral("1:012.50,40.00\n2:020.00,40.00\n3:020.00,31.25\n"
                                 "---------------------------\n4:050.00,60.00\n5:055.50,60.00"));
  EXPECT_FALSE(text.contains(u'\r'));
}

// The number form follows the export decimals; a geographic export system
// gives degree texts without the extra "0".
TEST_F(BoundaryPointList, CoordinatesFollowTheExportForm) {
  struct Case {
    int decimals;
    const char* firstLine;
  };
  const Case cases[] = {{0, "1:01000,2001"}, {3, "1:01000.400,2000.600"}, {-1, "1:01000.4,2000.6"}};
  for (const Case& c : cases) {
    myExportSiteDecimal() = c.decimals;
    const QString text = BoundaryPoints::GetPoints2(polygons, lines, QStringLiteral("P1"),
                                                    QStringLiteral("面"));
    EXPECT_EQ(text.section(u'\n', 0, 0).section(QChar(u'\0'), 0, 0), QString::fromUtf8(c.firstLine))
        << c.decimals;
  }

  // Carried from the system coordinate system into a geographic export one.
  mo::ProjCoordSys utm;
  ASSERT_TRUE(utm.SetType(32650));
  mySysCoordinateSystem() = utm;
  myExportCoordinateSystem() = myMoProjection().New_GeoCoordSys_WGS84();
  myExportSiteDecimal() = 2;
  mo::Polygon at117(Pts({{500000, 4000000}, {500000, 4001000}, {501000, 4001000}, {500000, 4000000}}));
  const auto geo = Layer(mo::moShapeTypePolygon, {{QStringLiteral("G"), at117}});
  const QString text = BoundaryPoints::GetPoints(geo, lines, QStringLiteral("G"), QStringLiteral("面"));
  const QString first = text.section(u'\n', 0, 0);
  EXPECT_TRUE(first.startsWith(QStringLiteral("1:117°0'0.00\",36°"))) << first.toStdString();
}

// Column breaks (NUL) stand before the break lines of each list, counted over
// separator lines too.
TEST_F(BoundaryPointList, ColumnBreaksFallOnTheListsLines) {
  struct Case {
    const char* name;
    QString (*list)(const BoundaryPoints::LayerRef&, const BoundaryPoints::LayerRef&,
                    const QString&, const QString&);
    const char* id;
    std::vector<int> columnLines;
  };
  const Case cases[] = {
      {"GetPoints3, 25 vertices", &BoundaryPoints::GetPoints3, "L25", {10, 10, 5}},
      {"GetPoints, 25 vertices", &BoundaryPoints::GetPoints, "L25", {15, 10}},
      {"GetPoints2, 25 vertices", &BoundaryPoints::GetPoints2, "L25", {13, 12}},
      {"GetPoints2, 20 + 20 vertices", &BoundaryPoints::GetPoints2, "L40", {20, 21}},
      {"GetPoints3, 5 lines", &BoundaryPoints::GetPoints3, "L2", {6}},
      {"GetPoints2, 2 vertices", &BoundaryPoints::GetPoints2, "L1'x", {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto columns =
        Columns(c.list(polygons, lines, QString::fromUtf8(c.id), QStringLiteral("线")));
    std::vector<int> sizes;
    for (const QStringList& col : columns) sizes.push_back(int(col.size()));
    EXPECT_EQ(sizes, c.columnLines);
  }
  // With 20 + 20 vertices the second column begins with the separator.
  const auto forty =
      Columns(BoundaryPoints::GetPoints2(polygons, lines, QStringLiteral("L40"), QStringLiteral("线")));
  ASSERT_EQ(forty.size(), 2u);
  EXPECT_EQ(forty[1].front(), BoundaryPoints::PartSeparator());
  EXPECT_TRUE(forty[1][1].startsWith(QStringLiteral("21:")));
}

// A ring is stored closed, its last vertex repeating the first: each corner
// is one boundary point, so a four-corner patch lists four points, the
// numbers of a second ring run on from the corners of the first, and the
// halfway column break of GetPoints2 counts corners.
TEST_F(BoundaryPointList, ARingListsEachCornerOnce) {
  mo::Polygon twoRings(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  twoRings.Parts().Add(Pts({{20, 20}, {20, 30}, {30, 20}}));
  const auto layer =
      Layer(mo::moShapeTypePolygon, {{QStringLiteral("Q"), mo::Polygon(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}}))},
                                     {QStringLiteral("R"), twoRings}});
  myExportSiteDecimal() = 0;
  const struct {
    const char* id;
    QString (*list)(const BoundaryPoints::LayerRef&, const BoundaryPoints::LayerRef&, const QString&,
                    const QString&);
    const char* text;  // columns separated by "|"
  } cases[] = {
      {"Q", &BoundaryPoints::GetPoints3, "1:00,0\n2:00,10\n3:010,10\n4:010,0"},
      {"Q", &BoundaryPoints::GetPoints2, "1:00,0\n2:00,10|3:010,10\n4:010,0"},
      {"R", &BoundaryPoints::GetPoints3,
       "1:00,0\n2:00,10\n3:010,10\n4:010,0\n---------------------------\n5:020,20\n6:020,30\n7:030,20"},
      {"R", &BoundaryPoints::GetPoints2,
       "1:00,0\n2:00,10\n3:010,10\n4:010,0|---------------------------\n5:020,20\n6:020,30\n7:030,20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    QString text = c.list(layer, lines, QString::fromUtf8(c.id), QStringLiteral("面"));
    EXPECT_EQ(text.replace(QChar(u'\0'), u'|'), QString::fromUtf8(c.text));
  }
  ASSERT_TRUE(layer);
  const std::shared_ptr<mo::Recordset> stored = layer->SearchExpression(QStringLiteral("图斑编号='Q'"));
  ASSERT_TRUE(stored && !stored->Eof());
  const mo::Shape square = stored->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
  EXPECT_EQ(square.AsPolygon()->Parts().Item(0).Count(), 5) << "the layer keeps the ring closed";
  EXPECT_EQ(BoundaryPoints::VertexCount(square), 4);
}

// The type chooses the layer: "面" the polygon layer, anything else (also "")
// the line layer; an unknown id gives the empty text. An apostrophe in the id
// is searched as itself.
TEST_F(BoundaryPointList, PatchTypeChoosesTheLayer) {
  EXPECT_FALSE(BoundaryPoints::GetPoints(polygons, lines, QStringLiteral("P1"), QStringLiteral("面")).isEmpty());
  EXPECT_TRUE(BoundaryPoints::GetPoints(polygons, lines, QStringLiteral("P1"), QStringLiteral("线")).isEmpty());
  EXPECT_FALSE(BoundaryPoints::GetPoints(polygons, lines, QStringLiteral("L2"), QString()).isEmpty());
  EXPECT_TRUE(BoundaryPoints::GetPoints(polygons, lines, QStringLiteral("L2"), QStringLiteral("面")).isEmpty());
  EXPECT_TRUE(BoundaryPoints::GetPoints(polygons, lines, QStringLiteral("nope"), QStringLiteral("线")).isEmpty());
  EXPECT_TRUE(BoundaryPoints::GetPoints(polygons, std::nullopt, QStringLiteral("L2"), QStringLiteral("线")).isEmpty());
  EXPECT_EQ(BoundaryPoints::GetPoints(polygons, lines, QStringLiteral("L1'x"), QStringLiteral("线")),
            QStringLiteral("1:01.00,2.00\n2:03.00,4.00"));
}
