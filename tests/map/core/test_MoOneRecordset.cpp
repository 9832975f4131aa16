// Helpers on one record of a recordset: positioning and invalid positions,
// the vertex table with its "Part" separators, extents, centres, attribute
// texts, shape-type names and the export of one feature.

#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include "foundation/VBProgressBar.h"
#include "map/core/MoOneRecordset.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "tests/map/core/OpenerFixtures.h"

namespace {

using mo::Point;
using mo::Points;

// Each ring in the list becomes one part, in the order given, so the first ring is the part that
// GetRectangle measures. No closing point is added here; a caller repeats the first vertex itself.
mo::Polygon PolygonOf(std::initializer_list<Points> rings) {
  mo::Polygon p;
  for (const Points& r : rings) p.Parts().Add(r);
  return p;
}

// Rings as stored, closed: 4 and 5 points, two distant parts, away from 0 so
// that a separator read as the number 0 would show in a bound.
const Points kRingA = {{1, 1}, {1, 11}, {11, 11}, {1, 1}};
// Together with kRingA the vertices span x 1..110 and y 1..60, the numbers behind the centre
// expected further down.
const Points kRingB = {{100, 50}, {100, 60}, {110, 60}, {110, 50}, {100, 50}};

// A temporary folder of small layers made through the data connection and a
// recordset's editing, as the program makes them.
class OneRecord : public ::testing::Test {
 protected:
  // A fatal failure in here, also one inside Make, keeps the test body from running, so tests can
  // take the three layers for granted.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mConn.SetDatabase(mDir.path());
    ASSERT_TRUE(mConn.Connect());

    // One description serves all three layers. The field count is set first because the later
    // setters address fields by index.
    mo::TableDesc t;
    t.SetFieldCount(3);
    t.SetFieldName(0, "图斑编号");
    t.SetFieldLength(0, 20);
    t.SetFieldName(1, "面积");
    t.SetFieldType(1, mo::moDouble);
    t.SetFieldPrecision(1, 12);
    t.SetFieldScale(1, 2);
    t.SetFieldName(2, "株数");
    t.SetFieldType(2, mo::moLong);
    t.SetFieldLength(2, 8);
    // Tests address these records by position: 0 has two parts, 1 has a blank area and coordinates
    // with many digits, 2 has no shape. The sum 0.1 + 0.2 is stored as slightly more than 0.3,
    // which shows whether vertex texts are rounded. Inserting or reordering rows changes what
    // those tests mean.
    Make("patches", mo::moShapeTypePolygon, t,
         {{PolygonOf({kRingA, kRingB}), {"TB001", 12.5, 30}},
          {PolygonOf({{{-0.5, 0.1 + 0.2},
                       {-0.5, 4400000.00001},
                       {40512345.123456789, 4400000.00001},
                       {-0.5, 0.1 + 0.2}}}),
           {"TB002", QVariant(), 7}},
          {mo::Shape(), {"TB003", 1.0, 0}}});
    // A single record, so a feature number such as 2 taken from the patches has no counterpart
    // here.
    Make("wells", mo::moShapeTypePoint, t, {{Point(500123.25, 4400321.5), {"J01", 0.5, 1}}});
    // The second part reaches far beyond the first, so an extent over one part and an extent over
    // both cannot be confused.
    mo::Line road;
    road.Parts().Add(Points{{0, 0}, {5, 5}});
    road.Parts().Add(Points{{20, 0}, {30, 1}, {40, -3}});
    Make("roads", mo::moShapeTypeLine, t, {{road, {"L01", 2.0, 0}}});
  }

  struct Row {
    mo::Shape shape;
    QVariantList values;
  };
  // Creates the layer and adds the rows in order. Values are matched to the described fields by
  // position, so they must follow the order of the table description.
  void Make(const QString& name, int type, const mo::TableDesc& t, const std::vector<Row>& rows) {
    const auto ds = mConn.AddGeoDataset(name, type, t);
    ASSERT_NE(ds, nullptr) << name.toStdString();
    const auto rs = ds->Records();
    ASSERT_NE(rs, nullptr);
    for (const Row& r : rows) {
      rs->AddNew();
      // A row without a shape leaves the field untouched, which gives the record whose shape later
      // reads as nothing.
      if (!r.shape.IsNothing()) rs->Fields("shape").SetValue(QVariant::fromValue(r.shape));
      for (int i = 0; i < r.values.size(); ++i) rs->Fields(t.FieldName(i)).SetValue(r.values[i]);
      ASSERT_TRUE(rs->Update()) << name.toStdString();
    }
    ASSERT_TRUE(rs->StopEditing());
  }
  mo::MapLayer Layer(const QString& name) const {
    mo::MapLayer layer;
    layer.SetGeoDataset(mConn.FindGeoDataset(name));
    return layer;
  }
  // The layer is a temporary that is gone when this returns, so the tests use a recordset that has
  // outlived its layer.
  std::shared_ptr<mo::Recordset> Records(const QString& name) const {
    return Layer(name).Records();
  }
  static int FeatureId(const mo::Recordset& rs) { return rs.Fields("featureid").Value().toInt(); }

  QTemporaryDir mDir;
  mo::DataConnection mConn;
  MoOneRecordset mOne;
};

TEST_F(OneRecord, APositionOutsideTheRecordsGivesEveryEmptyResult) {
  const auto rs = Records("patches");
  ASSERT_NE(rs, nullptr);
  ASSERT_EQ(rs->Count(), 3);
  const mo::MapLayer layer = Layer("patches");
  // The position just before the first record, the one just after the last of three, and one far
  // beyond.
  for (int index : {-1, 3, 1000}) {
    SCOPED_TRACE(index);
    // Moves off the first record, so that finding feature 0 at the end proves the calls moved the
    // recordset back.
    rs->MoveNext();
    rs->MoveNext();
    const QString out = mDir.filePath(QStringLiteral("out%1.shp").arg(index + 1));
    EXPECT_FALSE(mOne.GetRectangle(rs, index).has_value());
    EXPECT_TRUE(mOne.GetPoints(rs, index, false).IsEmpty());
    EXPECT_TRUE(mOne.GetAtt(rs, index, false).IsEmpty());
    EXPECT_TRUE(mOne.GetShape(rs, index).IsNothing());
    EXPECT_EQ(mOne.GetFieldValue(rs, "图斑编号", index), "");
    EXPECT_EQ(mOne.GetType(rs, index), "");
    EXPECT_FALSE(mOne.CenterPoint(rs, index).has_value());
    EXPECT_FALSE(mOne.ExportShapeFile(layer, rs, index, out));
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(FeatureId(*rs), 0) << "left on the first record";
  }
}

TEST_F(OneRecord, NoRecordsetGivesEveryEmptyResult) {
  const std::shared_ptr<mo::Recordset> none;
  EXPECT_FALSE(mOne.GetRectangle(none, 0).has_value());
  EXPECT_TRUE(mOne.GetPoints(none, 0, true).IsEmpty());
  EXPECT_TRUE(mOne.GetAtt(none, 0, false).IsEmpty());
  EXPECT_TRUE(mOne.GetShape(none, 0).IsNothing());
  EXPECT_EQ(mOne.GetFieldValue(none, "图斑编号", 0), "");
  EXPECT_EQ(mOne.GetType(none, 0), "");
  EXPECT_FALSE(mOne.CenterPoint(none, 0).has_value());
  EXPECT_FALSE(mOne.ExportShapeFile(Layer("patches"), none, 0, mDir.filePath("o.shp")));
}

TEST_F(OneRecord, AnOperationLeavesTheRecordsetOnTheRecordAtIndex) {
  const auto rs = Records("patches");
  // Jumps forward, back and forward again; an index counted from the current record instead of the
  // first would fail at the second step.
  for (int index : {2, 0, 1}) {
    EXPECT_EQ(mOne.GetFieldValue(rs, "图斑编号", index), QStringLiteral("TB00%1").arg(index + 1));
    EXPECT_EQ(FeatureId(*rs), index);
  }
  // Positions count the recordset's own records, not the layer's numbers.
  const auto found = Layer("patches").SearchExpression("图斑编号 = 'TB003' or 图斑编号 = 'TB002'");
  ASSERT_NE(found, nullptr);
  // The search finds two records, TB002 at 0 and TB003 at 1, while TB003 has number 2 in the
  // layer. Position 2 is therefore already past the end, although the layer has such a record.
  EXPECT_EQ(mOne.GetFieldValue(found, "图斑编号", 1), "TB003");
  EXPECT_EQ(mOne.GetFieldValue(found, "图斑编号", 2), "");
}

TEST_F(OneRecord, VertexTableListsThePartsWithASeparatorBetweenThem) {
  const TextTable t = mOne.GetPoints(Records("patches"), 0, false);
  // Four vertices, one separator and five vertices.
  ASSERT_EQ(t.Columns(), 10);
  EXPECT_EQ(t.Row0, QStringList({"1", "1", "11", "1", "Part", "100", "100", "110", "110", "100"}));
  EXPECT_EQ(t.Row1, QStringList({"1", "11", "11", "1", "Part", "50", "60", "60", "50", "50"}));
}

TEST_F(OneRecord, VertexTextsHaveAtMostFifteenSignificantDigits) {
  const TextTable t = mOne.GetPoints(Records("patches"), 1, false);
  ASSERT_EQ(t.Columns(), 4);
  // The stored 40512345.123456789 keeps its eight leading digits and seven decimals, rounded up at
  // the end. 4400000.00001 needs only twelve digits and comes through unchanged.
  EXPECT_EQ(t.Row0, QStringList({"-0.5", "-0.5", "40512345.1234568", "-0.5"}));
  EXPECT_EQ(t.Row1, QStringList({"0.3", "4400000.00001", "4400000.00001", "0.3"}));
}

TEST_F(OneRecord, ALineGivesItsPartsAndTheExtentOfItsFirstPart) {
  const auto rs = Records("roads");
  const TextTable t = mOne.GetPoints(rs, 0, false);
  EXPECT_EQ(t.Row0, QStringList({"0", "5", "Part", "20", "30", "40"}));
  EXPECT_EQ(t.Row1, QStringList({"0", "5", "Part", "0", "1", "-3"}));
  // Had the second part counted, the right bound would be 40 and the lower one -3.
  const auto r = mOne.GetRectangle(rs, 0);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->MinX(), 0);
  EXPECT_EQ(r->MaxX(), 5);
  EXPECT_EQ(r->MinY(), 0);
  EXPECT_EQ(r->MaxY(), 5);
  const auto c = mOne.CenterPoint(rs, 0);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(*c, Point(20, 1));  // over every part: x 0..40, y -3..5
}

TEST_F(OneRecord, RectangleOfAPolygonIsThatOfItsFirstPartOnly) {
  const auto r = mOne.GetRectangle(Records("patches"), 0);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->MinX(), 1);
  EXPECT_EQ(r->MaxX(), 11);
  EXPECT_EQ(r->MinY(), 1);
  EXPECT_EQ(r->MaxY(), 11);
}

TEST_F(OneRecord, CentreOfDistantPartsLiesMidwayBetweenTheirOutermostVertices) {
  const auto rs = Records("patches");
  const auto c = mOne.CenterPoint(rs, 0);
  ASSERT_TRUE(c.has_value());
  // Halfway along each axis of the joint extent: (1 + 110) / 2 and (1 + 60) / 2. An average of the
  // vertices would give another point.
  EXPECT_EQ(*c, Point(55.5, 30.5));
  EXPECT_FALSE(mOne.GetShape(rs, 0).AsPolygon()->IsPointIn(*c));  // outside both parts
}

TEST_F(OneRecord, APointIsItsOwnVertexAndCentreAndHasNoRectangle) {
  const auto rs = Records("wells");
  const TextTable t = mOne.GetPoints(rs, 0, false);
  EXPECT_EQ(t.Row0, QStringList({"500123.25"}));
  EXPECT_EQ(t.Row1, QStringList({"4400321.5"}));
  // The position is valid here; the missing rectangle comes from the kind of shape.
  EXPECT_FALSE(mOne.GetRectangle(rs, 0).has_value());
  const auto c = mOne.CenterPoint(rs, 0);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(*c, Point(500123.25, 4400321.5));
}

TEST_F(OneRecord, ARecordWithoutAShapeHasNoVerticesTypeOrCentre) {
  const auto rs = Records("patches");
  // Record 2 exists and has attributes, so these empty results stem from its missing shape and not
  // from its position.
  EXPECT_TRUE(mOne.GetShape(rs, 2).IsNothing());
  EXPECT_TRUE(mOne.GetPoints(rs, 2, false).IsEmpty());
  EXPECT_FALSE(mOne.GetRectangle(rs, 2).has_value());
  EXPECT_FALSE(mOne.CenterPoint(rs, 2).has_value());
  EXPECT_EQ(mOne.GetType(rs, 2), "");
}

TEST_F(OneRecord, TypeNamesFollowTheShape) {
  const struct {
    const char* layer;
    const char* name;
  } cases[] = {{"wells", "点"}, {"roads", "线"}, {"patches", "面"}};
  for (const auto& c : cases)
    EXPECT_EQ(mOne.GetType(Records(c.layer), 0), QString::fromUtf8(c.name)) << c.layer;
}

TEST_F(OneRecord, AttributesAreTheDescribedFieldsAsTexts) {
  const auto rs = Records("patches");
  // Progress is asked for here, so the null progress bar checked at the end holds even for a call
  // that requested it. The fixture is built anew for each test, so no earlier test can have left
  // one behind.
  TextTable t = mOne.GetAtt(rs, 0, true);
  EXPECT_EQ(t.Row0, QStringList({"图斑编号", "面积", "株数"}));
  EXPECT_EQ(t.Row1, QStringList({"TB001", "12.5", "30"}));
  t = mOne.GetAtt(rs, 1, false);
  EXPECT_EQ(t.Row1, QStringList({"TB002", "", "7"}));  // a blank number reads empty
  EXPECT_EQ(mOne.ProgressBar(), nullptr);              // no window for attributes
}

TEST_F(OneRecord, FieldValueIsTextAndEmptyForAnUnknownField) {
  const auto rs = Records("patches");
  // The text has no padding to the two decimals of the field's scale.
  EXPECT_EQ(mOne.GetFieldValue(rs, "面积", 0), "12.5");
  EXPECT_EQ(mOne.GetFieldValue(rs, "株数", 1), "7");
  // An unknown name gives the same empty text as a blank value, so a caller cannot tell the two
  // apart by the result.
  EXPECT_EQ(mOne.GetFieldValue(rs, "林班号", 0), "");
}

TEST_F(OneRecord, VertexWalkWithProgressCountsEachVertexAndClosesTheWindow) {
  const auto rs = Records("patches");
  const TextTable plain = mOne.GetPoints(rs, 0, false);
  const TextTable shown = mOne.GetPoints(rs, 0, true);
  EXPECT_EQ(shown.Row0, plain.Row0);
  EXPECT_EQ(shown.Row1, plain.Row1);
  ASSERT_NE(mOne.ProgressBar(), nullptr);
  EXPECT_EQ(mOne.ProgressBar()->OverallMax(), 1000);
  // Four plus five vertices, while the table has ten columns because of its separator.
  EXPECT_EQ(mOne.ProgressBar()->OverallValue(), 9);  // one step per vertex, none per separator
  EXPECT_EQ(mOne.ProgressBar()->CurrentCaption(), QStringLiteral("正在收集坐标信息....(0%)"));
  // The window is gone after the walk, but the counters and the caption can still be read.
  EXPECT_EQ(mOne.ProgressBar()->Window(), nullptr);
  EXPECT_FALSE(VBProgressBar::IsBusy());
  // A point opens and closes the window too.
  EXPECT_EQ(mOne.GetPoints(Records("wells"), 0, true).Columns(), 1);
  EXPECT_FALSE(VBProgressBar::IsBusy());
}

TEST_F(OneRecord, ExportWritesTheOneFeatureWithTheLayersSystem) {
  mo::MapLayer layer = Layer("patches");
  mo::ProjCoordSys cs;
  ASSERT_TRUE(cs.SetType(2383));
  layer.SetCoordinateSystem(cs);
  // The expression names TB002 first, yet the records come in layer order, so position 1 is TB002.
  const auto found = layer.SearchExpression("图斑编号 = 'TB002' or 图斑编号 = 'TB001'");
  ASSERT_NE(found, nullptr);

  // A folder of its own keeps the export apart from the fixture's layers, and the second
  // connection reads back what was written to disk.
  ASSERT_TRUE(QDir(mDir.path()).mkdir("out"));
  const QString out = mDir.filePath("out/one.shp");
  EXPECT_TRUE(mOne.ExportShapeFile(layer, found, 1, out));

  mo::DataConnection c;
  c.SetDatabase(mDir.filePath("out"));
  ASSERT_TRUE(c.Connect());
  const auto ds = c.FindGeoDataset("one");
  ASSERT_NE(ds, nullptr);
  const auto rs = ds->Records();
  ASSERT_NE(rs, nullptr);
  ASSERT_EQ(rs->Count(), 1);
  EXPECT_EQ(rs->Fields("图斑编号").Value().toString(), "TB002");
  EXPECT_EQ(mOne.GetPoints(rs, 0, false).Row0, mOne.GetPoints(layer.Records(), 1, false).Row0);
  EXPECT_TRUE(QFileInfo::exists(mDir.filePath("out/one.prj")));
  EXPECT_EQ(c.FindCoordinateSystem("one").Type(), 2383);
}

TEST_F(OneRecord, ExportOfAFeatureTheLayerDoesNotHaveWritesNothing) {
  // A record of another layer, whose record number this layer lacks.
  const auto rs = Layer("patches").SearchExpression("图斑编号 = 'TB003'");
  ASSERT_NE(rs, nullptr);
  const QString out = mDir.filePath("gone.shp");
  // TB003 has feature number 2 and the wells have only number 0. Position 0 is valid in the
  // recordset, so the refusal comes from the layer lacking that feature.
  EXPECT_FALSE(mOne.ExportShapeFile(Layer("wells"), rs, 0, out));
  EXPECT_FALSE(QFileInfo::exists(out));
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    // Returning false lets the event go on to the widget, so counting does not suppress the
    // painting.
    return false;
  }
};

TEST_F(OneRecord, FlashMapFlashesTheRecordsShapeAndNothingForAnInvalidPosition) {
  auto map = opener_test::ShownMap();
  ASSERT_TRUE(map->Layers().Add(Layer("patches")));
  // Pending paints of the new map and layer must be over before the counter is installed, or they
  // would spoil the expected zero.
  opener_test::Settle();
  PaintCounter counter;
  map->installEventFilter(&counter);
  const auto rs = Records("patches");
  for (int index : {-1, 3}) {
    rs->MoveNext();
    mOne.FlashMap(*map, rs, index, 2);
    EXPECT_EQ(counter.paints, 0) << index;
    EXPECT_EQ(FeatureId(*rs), 0) << "left on the first record";
  }
  mOne.FlashMap(*map, nullptr, 0, 2);
  EXPECT_EQ(counter.paints, 0);

  // Each flash shows the shape and hides it again.
  mOne.FlashMap(*map, rs, 1, 2);
  // Two flashes, each with one paint to show and one to hide, make at least four. It is a lower
  // bound because further repaints may occur. The count was still zero before this call, so all of
  // them belong to it.
  EXPECT_GE(counter.paints, 4);
  EXPECT_EQ(FeatureId(*rs), 1);
}

}  // namespace
