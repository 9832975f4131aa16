// The editing engine: binding, the entry rules of the modes, the pick of
// precise modify and adding a record, on a map of small temporary layers.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "editing/MoEdit.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "tests/support/MoTables.h"
#include "tests/support/ScriptedResponder.h"

namespace {

mo::Points Ring(double x0, double y0, double x1, double y1) {
  return mo::Points{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

mo::Shape Square(double x0, double y0, double x1, double y1) {
  return mo::Shape(mo::Polygon(Ring(x0, y0, x1, y1)));
}

mo::Shape Segment(double x0, double y0, double x1, double y1) {
  mo::Line line;
  line.Parts().Add(mo::Points{{x0, y0}, {x1, y1}});
  return mo::Shape(line);
}

class MoEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mConn.SetDatabase(mDir.path() + "/");
    ASSERT_TRUE(mConn.Connect());
    // Two overlapping squares A (0..100) and B (50..150), a line, a point.
    mPolygons = MakeLayer("面", mo::moShapeTypePolygon,
                          {Square(0, 0, 100, 100), Square(50, 50, 150, 150)});
    mLines = MakeLayer("线", mo::moShapeTypeLine, {Segment(0, 300, 100, 300)});
    mPoints = MakeLayer("点", mo::moShapeTypePoint, {mo::Shape(mo::Point(10, 10))});
    map.resize(400, 400);
    // Index 0 the points, 1 the lines, 2 the polygons.
    ASSERT_TRUE(map.Layers().Add(mPolygons));
    ASSERT_TRUE(map.Layers().Add(mLines));
    ASSERT_TRUE(map.Layers().Add(mPoints));
    map.SetExtent(mo::Rectangle(-50, -50, 350, 350));
    owner = std::make_unique<QWidget>();
  }

  mo::MapLayer MakeLayer(const QString& name, int type, std::vector<mo::Shape> shapes) {
    auto dataset = mConn.AddGeoDataset(name, type, TableOf({{"图斑编号", mo::moString, 30}}));
    EXPECT_TRUE(dataset);
    mo::MapLayer layer;
    layer.SetGeoDataset(dataset);
    layer.SetName(name);
    std::shared_ptr<mo::Recordset> rs = layer.Records();
    for (const mo::Shape& s : shapes) {
      rs->AddNew();
      rs->Fields("shape").SetValue(QVariant::fromValue(s));
      EXPECT_TRUE(rs->Update());
    }
    EXPECT_TRUE(rs->StopEditing());
    return layer;
  }

  // Binds the engine to the layer at `index` and puts the features `ids`
  // (read from it) into the selection.
  void Bind(int index, std::initializer_list<int> ids = {}) {
    ASSERT_TRUE(edit.IniClass(&map, index, owner.get()));
    mo::MapLayer layer = edit.EditMapLayer();
    for (int id : ids) {
      auto rs = layer.SearchExpression(QStringLiteral("featureid = %1").arg(id));
      ASSERT_TRUE(rs && !rs->Eof());
      edit.EditFeatures().Add(id, rs->Fields("shape").Value().value<mo::Shape>());
    }
  }

  QTemporaryDir mDir;
  mo::DataConnection mConn;
  mo::MapLayer mPolygons, mLines, mPoints;
  mo::Map map;
  std::unique_ptr<QWidget> owner;
  MoEdit edit;
};

// What each mode does to the selection and the companion windows on entry,
// by the edit layer's type.
TEST_F(MoEditTest, EnteringAModeAppliesItsRuleToTheSelectionAndTheWindows) {
  const struct {
    int layer;  // 0 points, 1 lines, 2 polygons
    int mode;
    int modeAfter;
    int selectedAfter;  // of 3 selected
    bool exactShown;
    bool batchShown;
  } cases[] = {
      {0, 2, 0, 3, false, false},   // vertex editing needs a line or polygon
      {2, 2, 2, 1, false, false},   // ... and keeps only the first
      {1, 3, 3, 1, true, false},    // precise modify keeps the first
      {0, 10, 10, 0, true, false},  // precise add on any layer, empty
      {2, 25, 0, 0, false, false},  // batch points need a point layer, emptied all the same
      {0, 25, 25, 0, false, true},
      {2, 26, 26, 3, false, false},  // unknown codes are kept and change nothing
      {1, 14, 0, 3, false, false},   // a polygon mode on lines: back to 0, selection kept
      {2, 0, 0, 3, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "layer " << c.layer << " mode " << c.mode);
    Bind(c.layer);
    // Three entries, whatever the layer holds: the rules look at the set only.
    for (int id : {7, 8, 9}) edit.EditFeatures().Add(id, mo::Shape());
    QSignalSpy shown(&edit, &MoEdit::ShowExactEditForm);
    QSignalSpy hidden(&edit, &MoEdit::HideExactEditForm);
    QSignalSpy batchShown(&edit, &MoEdit::ShowAddPointMoreForm);
    QSignalSpy batchHidden(&edit, &MoEdit::HideAddPointMoreForm);
    ASSERT_TRUE(edit.SetUserAction(c.mode));
    EXPECT_EQ(edit.EditUserAction(), c.modeAfter);
    EXPECT_EQ(edit.EditFeatures().Count(), c.selectedAfter);
    if (c.selectedAfter == 1) {
      EXPECT_EQ(edit.EditFeatures().FirstKey(), 7);
    }
    EXPECT_EQ(shown.count(), c.exactShown ? 1 : 0);
    EXPECT_EQ(hidden.count(), c.exactShown ? 0 : 1);
    EXPECT_EQ(batchShown.count(), c.batchShown ? 1 : 0);
    EXPECT_EQ(batchHidden.count(), c.batchShown ? 0 : 1);
  }
}

// Binding resolves the layer by index, object or name, empties the
// selection and ends in mode 0 with the precise editor hidden; a name that
// no layer has keeps the previous index.
TEST_F(MoEditTest, BindingTakesTheLayerEmptiesTheSelectionAndEndsInModeZero) {
  Bind(2, {0});
  ASSERT_TRUE(edit.SetUserAction(3));
  ASSERT_EQ(edit.EditFeatures().Count(), 1);

  QSignalSpy hidden(&edit, &MoEdit::HideExactEditForm);
  ASSERT_TRUE(edit.IniClass(&map, mLines, owner.get()));
  EXPECT_EQ(edit.EditActlayer(), 1);
  EXPECT_EQ(edit.EditMapLayer(), mLines);
  EXPECT_EQ(edit.EditUserAction(), 0);
  EXPECT_EQ(edit.EditFeatures().Count(), 0);
  EXPECT_EQ(hidden.count(), 1);
  ASSERT_TRUE(edit.EditLayerRs());

  ASSERT_TRUE(edit.IniClass(&map, QStringLiteral("面"), owner.get()));
  EXPECT_EQ(edit.EditActlayer(), 2);
  ASSERT_TRUE(edit.IniClass(&map, QStringLiteral("没有"), owner.get()));
  EXPECT_EQ(edit.EditActlayer(), 2);
  EXPECT_EQ(edit.EditMapLayer(), mPolygons);

  MoEdit fresh;
  ASSERT_TRUE(fresh.IniClass(&map, QStringLiteral("没有"), owner.get()));
  EXPECT_EQ(fresh.EditActlayer(), 0);
  EXPECT_EQ(fresh.EditMapLayer(), mPoints);

  EXPECT_FALSE(fresh.IniClass(&map, 9, owner.get()));
  EXPECT_FALSE(fresh.IniClass(nullptr, 0, owner.get()));
}

TEST_F(MoEditTest, SetEditFeaturesKeepsOnlyTheLastFeatureGiven) {
  Bind(2);
  edit.SetEditFeatures(QStringLiteral("0"), Square(0, 0, 100, 100));
  edit.SetEditFeatures(QStringLiteral(" 1"), Square(50, 50, 150, 150));
  ASSERT_EQ(edit.EditFeatures().Count(), 1);
  EXPECT_EQ(edit.EditFeatures().FirstKey(), 1);
}

// A click of precise modify picks the feature under the point; where
// features overlap, each click moves on to the next one; while the editor
// holds the lock nothing changes.
TEST_F(MoEditTest, PreciseModifyPicksTheFeatureUnderTheClick) {
  Bind(2, {0});
  ASSERT_TRUE(edit.SetUserAction(3));
  QSignalSpy shown(&edit, &MoEdit::ShowExactEditForm);

  edit.SetLockExactEditSelectObject(true);
  EXPECT_FALSE(edit.MapMouseDown(mo::Point(75, 75), 0));
  EXPECT_EQ(edit.EditFeatures().FirstKey(), 0);
  EXPECT_EQ(shown.count(), 0);

  // The precise editor locks the object it loads; each pick here comes
  // after the user unlocked it.
  auto pick = [this](double x, double y) {
    edit.SetLockExactEditSelectObject(false);
    return edit.MapMouseDown(mo::Point(x, y), 0);
  };
  // Inside A and B while A is selected: B; again: A.
  EXPECT_TRUE(pick(75, 75));
  EXPECT_EQ(edit.EditFeatures().FirstKey(), 1);
  EXPECT_TRUE(pick(75, 75));
  EXPECT_EQ(edit.EditFeatures().FirstKey(), 0);
  // Only B there: B, with its shape read from the record.
  EXPECT_TRUE(pick(140, 140));
  ASSERT_EQ(edit.EditFeatures().Count(), 1);
  EXPECT_EQ(edit.EditFeatures().FirstKey(), 1);
  EXPECT_DOUBLE_EQ(edit.EditFeatures().FirstItem().Area(), 10000);
  // Empty map: no feature, and the editor is shown all the same.
  EXPECT_TRUE(pick(300, 10));
  EXPECT_EQ(edit.EditFeatures().Count(), 0);
  EXPECT_EQ(shown.count(), 4);
  EXPECT_EQ(edit.LastDownPoint().X(), 300);
}

// On a line layer the pick takes the lines within 30 twips of the click.
TEST_F(MoEditTest, PreciseModifyOnLinesPicksWithinThePickTolerance) {
  Bind(1);
  ASSERT_TRUE(edit.SetUserAction(3));
  const double tolerance = edit.PickTolerance();
  ASSERT_GT(tolerance, 0);
  EXPECT_TRUE(edit.MapMouseDown(mo::Point(50, 300 + tolerance * 0.5), 0));
  EXPECT_EQ(edit.EditFeatures().Count(), 1);
  edit.SetLockExactEditSelectObject(false);  // the editor locked the line it loaded
  EXPECT_TRUE(edit.MapMouseDown(mo::Point(50, 300 + tolerance * 2), 0));
  EXPECT_EQ(edit.EditFeatures().Count(), 0);
}

// The pick asks the editor first; an editor that keeps its unsaved list
// keeps the feature too.
TEST_F(MoEditTest, APickThatTheEditorRefusesChangesNothing) {
  Bind(2, {0});
  ASSERT_TRUE(edit.SetUserAction(3));
  QObject::connect(&edit, &MoEdit::ConfirmDiscardEdits, [](bool& proceed) { proceed = false; });
  edit.SetLockExactEditSelectObject(false);  // the editor locked the feature it loaded
  QSignalSpy shown(&edit, &MoEdit::ShowExactEditForm);
  EXPECT_FALSE(edit.MapMouseDown(mo::Point(140, 140), 0));
  EXPECT_EQ(edit.EditFeatures().FirstKey(), 0);
  EXPECT_EQ(shown.count(), 0);
}

// Precise add leaves the clicks to the precise editor: the engine keeps its
// selection and sketch; a click on the map widget reaches it as a map point.
TEST_F(MoEditTest, PreciseAddLeavesClicksToTheEditor) {
  Bind(2);
  ASSERT_TRUE(edit.SetUserAction(10));
  map.show();
  QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  EXPECT_EQ(edit.EditFeatures().Count(), 0);
  EXPECT_EQ(edit.SketchPoints().Count(), 0);
  const mo::Point expected = map.ToMapPoint(200 * 15.0, 200 * 15.0);
  EXPECT_NEAR(edit.LastDownPoint().X(), expected.X(), 1e-6);
  EXPECT_NEAR(edit.LastDownPoint().Y(), expected.Y(), 1e-6);
}

// A new record takes the shape and a feature id of its own; Nothing adds
// nothing.
TEST_F(MoEditTest, AddShapeRecordAddsOneRecordHoldingTheShape) {
  Bind(2);
  const int before = mPolygons.Records()->Count();
  EXPECT_TRUE(edit.AddShapeRecord(mo::Shape()));
  EXPECT_EQ(mPolygons.Records()->Count(), before);
  EXPECT_TRUE(edit.AddShapeRecord(Square(200, 200, 210, 220)));
  auto rs = mPolygons.SearchShape(mo::Shape(mo::Point(205, 210)), mo::moPointInPolygon, QString());
  ASSERT_TRUE(rs && !rs->Eof());
  EXPECT_DOUBLE_EQ(rs->Fields("shape").Value().value<mo::Shape>().Area(), 200);
  EXPECT_EQ(mPolygons.Records()->Count(), before + 1);
}

// The owner's going away unbinds the map: clicks no longer reach the engine.
TEST_F(MoEditTest, TheOwnerGoingAwayUnbindsTheMap) {
  Bind(2, {0});
  ASSERT_TRUE(edit.SetUserAction(3));
  owner.reset();
  EXPECT_EQ(edit.EditMap(), nullptr);
  map.show();
  QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(edit.EditFeatures().FirstKey(), 0);
  EXPECT_EQ(edit.EditUserAction(), 3);
}

}  // namespace
