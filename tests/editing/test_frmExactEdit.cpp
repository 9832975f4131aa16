// The precise editor on small polygon, line and point layers bound through a
// real editing engine: how each mode loads the coordinate list, how the list
// becomes a shape, the list buttons and their numbering, the lock, centring,
// map clicks with their key states, the drawing with its measure text, row
// clicks, the question after a typed entry and the question before a pick
// discards unsaved list edits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <memory>

#include "coords/CoordinateGlobals.h"
#include "data/Roles.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "coordwin/SiteText.h"
#include "editing/MoEdit.h"
#include "editing/frmExactEdit.h"
#include "foundation/UnsavedEdits.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/App.h"
#include "platform/vb/Screen.h"
#include "platform/mo/FeatureStore.h"
#include "tests/support/MoTables.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using mo::Point;
using mo::Points;
using testing_support::ScriptedResponder;
using Rows = std::vector<frmExactEdit::Row>;

// The layers, made once per test in a folder of their own. Polygons run
// clockwise (positive areas in the shapefile convention).
//   林区  A: two parts of 4 and 3 vertices; B: 40 × 50 at (300, 0)
//   林带  a line of two parts (2 and 3 vertices)
//   点    one point
Points Ring(std::initializer_list<Point> pts) { return Points(pts); }

// Square A has 10,000 m² and the triangle 50 × 50 / 2 = 1,250 m², so the whole feature has 11,250
// m², the 16.875 亩 that the vertex panel test expects. The rings are given without a closing
// vertex, which the loading test hands to the engine as they are.
mo::Polygon TwoPartPolygon() {
  mo::Polygon p(Ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
  p.Parts().Add(Ring({{150, 0}, {150, 50}, {200, 0}}));
  return p;
}
// Its left edge at x = 300 lies 100 clear of A's last vertex at x = 200, so a pick at (320, 25)
// can only mean B. The save tests also count on these bounds when they lay shapes across it.
mo::Polygon BoxB() { return mo::Polygon(Ring({{300, 0}, {300, 50}, {340, 50}, {340, 0}})); }

// The second part starts at (20, 0), not at the end of the first, so the parts stay apart. Sizes 2
// and 3 differ so that a swapped or merged part shows in PartSizes.
mo::Line TwoPartLine() {
  mo::Line l(Ring({{0, 0}, {10, 0}}));
  l.Parts().Add(Ring({{20, 0}, {20, 10}, {30, 10}}));
  return l;
}

// The ASSERT macros need a function returning void. On a failure they leave only this helper: the
// caller carries on and meets the missing layer later.
void MakeLayer(const QString& folder, const QString& name, int type,
               const std::vector<mo::Shape>& shapes) {
  mo::DataConnection c;
  c.SetDatabase(folder);
  ASSERT_TRUE(c.Connect());
  // The single text field matters to the save tests, which write a record back with a list of
  // exactly one value for it.
  const auto ds = c.AddGeoDataset(name, type, TableOf({{"图斑编号", mo::moString, 30}}));
  ASSERT_NE(ds, nullptr);
  const auto rs = ds->Records();
  for (const mo::Shape& s : shapes) {
    rs->AddNew();
    rs->Fields("shape").SetValue(QVariant::fromValue(s));
    ASSERT_TRUE(rs->Update());
  }
  ASSERT_TRUE(rs->StopEditing());
}

// Uses EXPECT where MakeLayer uses ASSERT, because an ASSERT cannot return from a function that
// gives back a value. After a failed connection the layer is still built and returned.
mo::MapLayer LayerOf(const QString& folder, const QString& name) {
  mo::DataConnection conn;
  conn.SetDatabase(folder);
  EXPECT_TRUE(conn.Connect());
  mo::MapLayer l;
  l.SetGeoDataset(conn.FindGeoDataset(name));
  l.SetName(name);
  l.SetTag(folder);
  return l;
}

// Rows of a list written as the tests give them: {number, X, Y}.
void Fill(ctl::ListView& list, const Rows& rows) {
  // The list is replaced, never added to. This writes the rows directly, past the buttons, so it
  // neither redraws the map nor rebuilds the shape; tests call CreateShap, a button or a tracking
  // layer refresh afterwards.
  list.ListItems().Clear();
  for (const auto& r : rows) {
    // The number text is taken as given and not recounted. Tests rely on this to tell rows left
    // alone ("2") from rows the editor has renumbered (" 2" with a leading blank).
    const ctl::ListItem item = list.ListItems().Add(r[0]);
    item.SetSubItems(1, r[1]);
    item.SetSubItems(2, r[2]);
  }
}

// Vertex rows numbered from 1 for the points given, "Part" where a point is
// missing.
Rows ListOf(std::initializer_list<std::optional<Point>> points) {
  Rows rows;
  for (const auto& p : points) {
    // Part rows are counted too, so the numbers run on across a break: two points, a Part and a
    // point give 1, 2, 3, 4.
    const QString n = QString::number(rows.size() + 1);
    if (p)
      rows.push_back({n, QString::number(p->X(), 'g', 15), QString::number(p->Y(), 'g', 15)});
    else
      rows.push_back({n, QStringLiteral("Part"), QStringLiteral("Part")});
  }
  return rows;
}

// An empty optional is what ListOf turns into a Part row. The name lets the lists below read like
// the rows they make.
const std::optional<Point> kPart;

QStringList Column(const Rows& rows, int column) {
  QStringList out;
  for (const auto& r : rows) out << r[column];
  return out;
}

// The vertex counts of the parts of a line or polygon; empty for Nothing.
std::vector<int> PartSizes(const mo::Shape& s) {
  // The pointer reaches into the shape passed in, so it is used only while that shape lives.
  // Anything that is neither line nor polygon also gives an empty result, which is why tests that
  // care about Nothing ask IsNothing as well.
  const mo::Parts* parts = nullptr;
  if (const mo::Line* l = s.AsLine()) parts = &l->Parts();
  if (const mo::Polygon* p = s.AsPolygon()) parts = &p->Parts();
  std::vector<int> sizes;
  if (parts)
    for (int i = 0; i < parts->Count(); ++i) sizes.push_back(parts->Item(i).Count());
  return sizes;
}

// Each test gets a fresh folder, three layers, a shown map and an owner window. Nothing is being
// edited until Start binds an engine, and Start may be called repeatedly in one test to go through
// modes or layers.
class ExactEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mFolder = mDir.path() + "/";
    mo::ProjCoordSys cs;
    ASSERT_TRUE(cs.SetType(4526));
    // The system coordinate system is shared by the whole process. It is copied before being
    // replaced and put back in TearDown, so that other tests do not inherit this one.
    mSysBefore = mySysCoordinateSystem();
    mySysCoordinateSystem() = cs;
    // The order of the shapes fixes the record numbers used with Start and FeatureId: record 0 is
    // A, record 1 is B.
    MakeLayer(mFolder, QStringLiteral("林区"), mo::moShapeTypePolygon, {TwoPartPolygon(), BoxB()});
    MakeLayer(mFolder, QStringLiteral("林带"), mo::moShapeTypeLine, {TwoPartLine()});
    MakeLayer(mFolder, QStringLiteral("点"), mo::moShapeTypePoint, {Point(7, 8)});
    mMap = std::make_unique<mo::Map>();
    mMap->resize(400, 300);
    mMap->SetBackColor(0xFFFFFF);
    mMap->show();
    // Mouse clicks and grabbed pixels need a map window that is really on the screen, so the setup
    // stops here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mMap.get()));
    // Each goes on top: 点 2, 林带 1, 林区 0.
    for (const char* name : {"点", "林带", "林区"})
      ASSERT_TRUE(mMap->Layers().Add(LayerOf(mFolder, QString::fromUtf8(name))));
    // The extent is 600 × 450 map units on a widget of 400 × 300 pixels. Both ratios are 1.5, so
    // one pixel is 1.5 units in either direction and the extent needs no widening to fit.
    mMap->SetExtent(mo::Rectangle(-100, 300, 500, -150));
    mOwner = std::make_unique<QWidget>();
    mOwner->resize(200, 100);
    // Counts the drawings of the tracking layer. Tests take the value before an action and compare
    // it afterwards to learn whether the action redrew the map.
    QObject::connect(mMap.get(), &mo::Map::AfterTrackingLayerDraw, [this] { ++mDraws; });
  }
  void TearDown() override {
    mOwner.reset();  // the editor goes with its owner
    // The engine was bound to the raw pointer of the map, so it is destroyed while the map still
    // exists.
    mEngine.reset();
    mMap.reset();
    mySysCoordinateSystem() = mSysBefore;
  }

  // Binds the engine to the layer at `index` and enters `mode`, with the
  // layer's record `record` (0-based) selected first when given.
  frmExactEdit& Start(int index, int mode, int record = -1) {
    // A second call builds the new engine first and then drops the old one. The window comes from
    // Instance() again, so references from earlier calls should not be counted on to keep showing
    // their own layer.
    mEngine = std::make_unique<MoEdit>();
    EXPECT_TRUE(mEngine->IniClass(mMap.get(), index, mOwner.get()));
    frmExactEdit& w = frmExactEdit::Instance();
    // Typed points in the map's own system, so that they go in unchanged.
    w.SiteText1->SetInProjCoordSysValue(mySysCoordinateSystem());
    if (record >= 0) {
      // The shape is read back from the stored record, not taken from the builders at the top.
      // Records are reached by walking from the first, so `record` must be below the layer's
      // record count.
      const auto rs = mEngine->EditMapLayer().Records();
      rs->MoveFirst();
      for (int i = 0; i < record; ++i) rs->MoveNext();
      // The selection has to be set before the mode is entered, since entering mode 3 or 24 is
      // what loads the selected feature into the list. With no selection these modes start
      // inactive.
      mEngine->SetEditFeatures(rs->Fields("featureid").Value().toInt(),
                               rs->Fields("shape").Value().value<mo::Shape>());
    }
    EXPECT_TRUE(mEngine->SetUserAction(mode));
    return w;
  }

  int FeatureId(int index, int record) {
    // Walks to the record and reads its id, so that no test assumes that ids equal record
    // positions. The layer is reached through the map, which works before any engine is bound.
    const auto rs = mMap->Layers().Item(index).AsMapLayer()->Records();
    rs->MoveFirst();
    for (int i = 0; i < record; ++i) rs->MoveNext();
    return rs->Fields("featureid").Value().toInt();
  }

  // The widget position of a map point.
  QPoint PixelOf(const Point& p) const {
    double x = 0, y = 0;
    // The map answers in twips, while Qt's mouse events want pixels, hence the division and the
    // rounding to the nearest pixel. With 1.5 units per pixel, (320, 25) lies (320 + 100) / 1.5 =
    // 280 across and (300 - 25) / 1.5 = 183.3 down, so about pixel (280, 183).
    mMap->FromMapPoint(p, &x, &y);
    return QPoint(int(std::lround(x / vb::Screen::TwipsPerPixelX())),
                  int(std::lround(y / vb::Screen::TwipsPerPixelY())));
  }
  Point MapPointAt(const QPoint& px) const {
    // The way back from a pixel, without rounding. A test that compares a clicked point exactly
    // must start from a pixel and use this, because going from a map point through PixelOf loses
    // up to half a pixel.
    return mMap->ToMapPoint(px.x() * vb::Screen::TwipsPerPixelX(),
                            px.y() * vb::Screen::TwipsPerPixelY());
  }
  void ClickMap(const QPoint& px, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mouseClick(mMap.get(), Qt::LeftButton, keys, px);
  }

  // Sets the projected point of the entry control directly, without key events, so none of the
  // questions that follow typing come up.
  static void Enter(frmExactEdit& w, double x, double y) { w.SiteText1->SetProjPoint1(x, y); }

  QTemporaryDir mDir;
  QString mFolder;
  mo::CoordSys mSysBefore;
  std::unique_ptr<mo::Map> mMap;
  std::unique_ptr<QWidget> mOwner;
  std::unique_ptr<MoEdit> mEngine;
  // Grows over the whole test and is never reset, so only differences mean anything.
  int mDraws = 0;
};

// ---- loading ----------------------------------------------------------------

TEST_F(ExactEdit, APolygonOfTwoPartsLoadsWithAPartRowBetweenThemAndNoneAfter) {
  // The rings as the main window may hand them, without closing vertices.
  mEngine = std::make_unique<MoEdit>();
  ASSERT_TRUE(mEngine->IniClass(mMap.get(), 0, mOwner.get()));
  // Done by hand instead of through Start, because Start would hand over the shape as read from
  // the layer. The id is real, but the shape comes from memory.
  mEngine->SetEditFeatures(FeatureId(0, 0), TwoPartPolygon());
  ASSERT_TRUE(mEngine->SetUserAction(3));
  frmExactEdit& w = frmExactEdit::Instance();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.parentWidget(), mOwner.get());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("精确编辑——修改对象"));
  const Rows rows = frmExactEdit::Rows(*w.ListView1);
  // The Part row takes a number of its own: 4 vertices, the break as row 5, then 3 vertices make 8
  // rows. Row 8 being the triangle's last corner (200, 0) shows that no break follows the final
  // part.
  EXPECT_EQ(Column(rows, 0), QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(rows[4][1], QStringLiteral("Part"));
  EXPECT_EQ(rows[4][2], QStringLiteral("Part"));
  EXPECT_EQ(rows[1][1], QStringLiteral("0"));
  EXPECT_EQ(rows[1][2], QStringLiteral("100"));
  EXPECT_EQ(rows[7][1], QStringLiteral("200"));
  EXPECT_EQ(rows[7][2], QStringLiteral("0"));
  const int id = FeatureId(0, 0);
  EXPECT_EQ(w.CurFeatureID, id);
  EXPECT_EQ(w.Label1->text(), QStringLiteral("图层信息:林区[面层,LID=0,FID=%1]").arg(id));
  EXPECT_TRUE(w.KeyAll);
  EXPECT_TRUE(w.Frame1->isEnabled());
  // isHidden tells only whether the widget itself was hidden, while isVisible also depends on its
  // parents. The lock controls are tested by their own state this way.
  EXPECT_FALSE(w.Check2->isHidden());
  EXPECT_TRUE(w.Check2->isChecked());
  EXPECT_FALSE(w.Command22->isHidden());
  EXPECT_TRUE(mEngine->LockExactEditSelectObject());
  EXPECT_EQ(w.FormWidthTwips(), frmExactEdit::kNarrowTwips);
  EXPECT_FALSE(w.ClickPoint);
  // The list gives back the feature as it was loaded.
  EXPECT_EQ(PartSizes(w.CurPolygon()), (std::vector<int>{4, 3}));
}

TEST_F(ExactEdit, LinesAndPointsLoadTheirVerticesNumberedFromOne) {
  frmExactEdit& line = Start(1, 3, 0);
  // Two vertices, the Part row and three vertices give six rows.
  EXPECT_EQ(Column(frmExactEdit::Rows(*line.ListView1), 0),
            QStringList({"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(line.Label1->text(), QStringLiteral("图层信息:林带[线层,LID=1,FID=%1]").arg(FeatureId(1, 0)));
  EXPECT_EQ(PartSizes(line.CurLine()), (std::vector<int>{2, 3}));

  // All checks on the line window are finished before this call, because starting again binds a
  // new engine and loads the point layer.
  frmExactEdit& point = Start(2, 3, 0);
  EXPECT_EQ(frmExactEdit::Rows(*point.ListView1), Rows({{"1", "7", "8"}}));
  EXPECT_EQ(point.Label1->text(), QStringLiteral("图层信息:点[点层,LID=2,FID=%1]").arg(FeatureId(2, 0)));
}

TEST_F(ExactEdit, EachModeSetsItsCaptionListAndLock) {
  struct Case {
    int mode;
    bool selected;
    const char* caption;
    int rows;
    bool active, lockShown;
  };
  // `active` stands for three things that must go together: KeyAll, the enabled frame and the
  // engine's lock. The modifying modes 3 and 24 need a selected feature to be active; the adding
  // modes 10 and 23 are active at once with an empty list. The lock controls appear only where a
  // feature is selected.
  const Case cases[] = {
      // Each corner once (the layer's closing vertex left out): 4 + Part + 3.
      {3, true, "精确编辑——修改对象", 8, true, true},
      {3, false, "精确编辑——修改对象", 0, false, false},
      {24, true, "拓扑精确编辑——修改对象", 8, true, true},
      {24, false, "拓扑精确编辑——修改对象", 0, false, false},
      {10, false, "精确编辑——增加对象", 0, true, false},
      {23, false, "精确编辑——拓扑增加对象", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.selected ? " selected" : ""));
    frmExactEdit& w = Start(0, c.mode, c.selected ? 0 : -1);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(w.ListView1->ListItems().Count(), c.rows);
    EXPECT_EQ(w.KeyAll, c.active);
    EXPECT_EQ(w.Frame1->isEnabled(), c.active);
    EXPECT_EQ(mEngine->LockExactEditSelectObject(), c.active);
    EXPECT_EQ(!w.Check2->isHidden(), c.lockShown);
    EXPECT_EQ(!w.Command22->isHidden(), c.lockShown);
    // -1 is the value for no feature, and the label leaves out its FID part in the same cases.
    EXPECT_EQ(w.CurFeatureID, c.selected ? FeatureId(0, 0) : -1);
    EXPECT_EQ(w.Label1->text().contains(QStringLiteral("FID=")), c.selected);
  }
}

// 返回, and a close from the desktop (a window manager's close box, Alt+F4),
// which the window treats as 返回: the engine leaves its mode, so the map's
// picks work again.
TEST_F(ExactEdit, ReturningHidesTheWindowAndStopsEditing) {
  for (const bool desktopClose : {false, true}) {
    SCOPED_TRACE(desktopClose ? "closed by the desktop" : "返回");
    frmExactEdit& w = Start(0, 10);
    ASSERT_TRUE(w.isVisible());
    // Taken after the window is shown, so that only drawings caused by leaving are counted.
    const int before = mDraws;
    if (desktopClose)
      w.close();
    else
      w.Command21->click();
    EXPECT_EQ(mEngine->EditUserAction(), 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.KeyAll);
    EXPECT_GT(mDraws, before) << "the map is redrawn so the editor's drawing leaves it";
  }
}

TEST_F(ExactEdit, TheEditorGoesWithItsOwnerWindow) {
  Start(0, 10);
  // The test asks Existing() and drops the reference given by Start, since the window is deleted
  // together with its parent and the reference would then point at nothing.
  ASSERT_NE(frmExactEdit::Existing(), nullptr);
  mOwner.reset();
  EXPECT_EQ(frmExactEdit::Existing(), nullptr);
}

TEST_F(ExactEdit, BindingGivesTheMapTheTrackingSymbolsAndTheEntryTheSystemCoordinates) {
  frmExactEdit& w = Start(0, 10);
  mo::TrackingLayer& t = mMap->TrackingLayer();
  ASSERT_EQ(t.SymbolCount(), 2);
  EXPECT_EQ(t.Symbol(0).Style(), mo::moCircleMarker);
  EXPECT_EQ(t.Symbol(0).Size(), 5);
  EXPECT_EQ(t.Symbol(0).Color(), 255);
  EXPECT_TRUE(t.Symbol(0).Outline());
  EXPECT_EQ(t.Symbol(0).OutlineColor(), 16711680);
  EXPECT_EQ(t.Symbol(1).Color(), 16711680);
  EXPECT_FALSE(t.Symbol(1).Outline());
  // The definitions are compared as a stand for the whole system, so the entry must put out its
  // points in the same system as the map's coordinates.
  EXPECT_EQ(w.SiteText1->OutProjCoordSysValue().Definition(), mySysCoordinateSystem().Definition());
}

// ---- the list as a shape ------------------------------------------------------

TEST_F(ExactEdit, TheListBecomesAShapeOfTheLayersTypeFromPartsWithEnoughVertices) {
  const Point a(0, 0), b(10, 0), c(10, 10), d(0, 10);
  struct Case {
    const char* what;
    Rows rows;
    std::vector<int> line, polygon;
    int points;
  };
  // A line part needs two vertices and a polygon part three; shorter parts are dropped, and a
  // point set ignores the breaks. So a, Part, b, c gives a line {2}, no polygon and 3 points.
  // Doubled or outer Part rows only make empty parts that fall away. In the third case both odd
  // rows are skipped without breaking, so the three vertices form one part.
  const Case cases[] = {
      {"one vertex, a Part row, two vertices", ListOf({a, kPart, b, c}), {2}, {}, 3},
      {"two Part rows in a row, Part first and last", ListOf({kPart, a, b, c, kPart, kPart, d, a, b, kPart}),
       {3, 3}, {3, 3}, 6},
      {"part is case-sensitive; a half Part row counts for nothing",
       Rows({{"1", "0", "0"}, {"2", "part", "part"}, {"3", "1", "0"}, {"4", "Part", "5"}, {"5", "1", "1"}}),
       {3}, {3}, 3},
      {"an empty list", {}, {}, {}, 0},
  };
  // The layer's type decides which of the three shapes is filled: 0 polygon, 1 line, 2 points.
  // Mode 10 is used because it is active without a selected feature.
  for (int layer : {0, 1, 2}) {
    frmExactEdit& w = Start(layer, 10);
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "layer " << layer << ": " << k.what);
      Fill(*w.ListView1, k.rows);
      w.CreateShap();
      if (layer == 0) {
        EXPECT_EQ(PartSizes(w.CurPolygon()), k.polygon);
        // When no part is long enough the shape is Nothing, not a shape with zero parts. The point
        // set below differs: it exists even when empty.
        EXPECT_EQ(w.CurPolygon().IsNothing(), k.polygon.empty());
      }
      if (layer == 1) {
        EXPECT_EQ(PartSizes(w.CurLine()), k.line);
        EXPECT_EQ(w.CurLine().IsNothing(), k.line.empty());
      }
      if (layer == 2) {
        ASSERT_NE(w.CurPoints().AsPoints(), nullptr) << "a point set, also when empty";
        EXPECT_EQ(w.CurPoints().AsPoints()->Count(), k.points);
      }
    }
  }
}

TEST_F(ExactEdit, TheTrackIsBuiltFromTheTrackListAndLeavesTheEditedLineAlone) {
  frmExactEdit& w = Start(1, 3, 0);
  // Only the track list is written. The feature in the main list also has parts of 2 and 3, left
  // from loading, and must still be there after CreateShap.
  Fill(*w.ListView2, ListOf({Point(0, 0), Point(5, 5), kPart, Point(6, 6), Point(7, 7), Point(8, 8)}));
  w.CreateShap();
  EXPECT_EQ(PartSizes(w.CurTrack()), (std::vector<int>{2, 3}));
  EXPECT_EQ(PartSizes(w.CurLine()), (std::vector<int>{2, 3}));
  // One vertex is too few for a line, so the earlier track must vanish instead of staying on as an
  // old result.
  Fill(*w.ListView2, ListOf({Point(0, 0)}));
  w.CreateShap();
  EXPECT_TRUE(w.CurTrack().IsNothing());
}

TEST_F(ExactEdit, AListOfMoreRowsThanASixteenBitCounterHoldsLoadsAndBuilds) {
  // A long track of 40,000 vertices as the selected feature.
  Points long_;
  // 40,000 lies above 32,767, the largest signed 16-bit number, so a row counter of that size
  // would overflow while loading, numbering or building the shape.
  for (int i = 0; i < 40000; ++i) long_.Add(Point(i, i % 7));
  mEngine = std::make_unique<MoEdit>();
  ASSERT_TRUE(mEngine->IniClass(mMap.get(), 1, mOwner.get()));
  mEngine->SetEditFeatures(FeatureId(1, 0), mo::Line(long_));
  ASSERT_TRUE(mEngine->SetUserAction(3));
  frmExactEdit& w = frmExactEdit::Instance();
  ASSERT_EQ(w.ListView1->ListItems().Count(), 40000);
  EXPECT_EQ(w.ListView1->CellText(40000, 0), QStringLiteral("40000"));
  EXPECT_EQ(PartSizes(w.CurLine()), (std::vector<int>{40000}));
}

// ---- the list buttons ----------------------------------------------------------

TEST_F(ExactEdit, InsertingAtARowMovesItDownAndRenumbersWithALeadingBlank) {
  frmExactEdit& w = Start(0, 10);
  Fill(*w.ListView1, ListOf({Point(1, 1), Point(2, 2), Point(3, 3), Point(4, 4), Point(5, 5)}));
  // ListItems().Item counts from 1, while the Rows vectors in the checks count from 0.
  w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(3));
  Enter(w, 9, 9);
  w.Command4->click();
  Rows rows = frmExactEdit::Rows(*w.ListView1);
  // Inserting renumbers the whole list, and renumbering writes a blank before each number. The new
  // row takes place 3, and the selected row slides from 3 to 4.
  EXPECT_EQ(Column(rows, 0), QStringList({" 1", " 2", " 3", " 4", " 5", " 6"}));
  EXPECT_EQ(Column(rows, 1), QStringList({"1", "2", "9", "3", "4", "5"}));
  EXPECT_EQ(w.ListView1->SelectedItem().Index(), 4) << "the selection stays with the former row 3";

  // A row appended afterwards takes the bare number.
  Enter(w, 10, 10);
  // Appending does not renumber: it writes only its own row with the plain number 7 beneath " 1"
  // to " 6", and selects it.
  w.Command3->click();
  rows = frmExactEdit::Rows(*w.ListView1);
  EXPECT_EQ(rows.back(), frmExactEdit::Row({"7", "10", "10"}));
  EXPECT_EQ(w.ListView1->SelectedItem().Index(), 7);
}

TEST_F(ExactEdit, EditingDeletingAndMakingAPartRow) {
  frmExactEdit& w = Start(0, 10);
  Fill(*w.ListView1, ListOf({Point(1, 1), kPart, Point(3, 3)}));
  auto select = [&](int row) { w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(row)); };

  // The steps build on one another. After them the list is first 1/1, 2.5/2.25, 3/3, then Part,
  // 2.5/2.25, 3/3, and after the deletion only the last two.
  select(2);
  Enter(w, 2.5, 2.25);
  w.Command5->click();
  EXPECT_EQ(frmExactEdit::Rows(*w.ListView1)[1], frmExactEdit::Row({"2", "2.5", "2.25"}))
      << "a Part row so becomes a vertex row";

  select(1);
  // Turning a row into a break keeps its number and its place, so the number stays "1" without a
  // blank. Only the deletion below renumbers.
  w.Command8->click();
  EXPECT_EQ(frmExactEdit::Rows(*w.ListView1)[0], frmExactEdit::Row({"1", "Part", "Part"}));

  select(1);
  w.Command6->click();
  EXPECT_EQ(frmExactEdit::Rows(*w.ListView1), Rows({{" 1", "2.5", "2.25"}, {" 2", "3", "3"}}));

  w.Command7->click();  // no question
  EXPECT_EQ(w.ListView1->ListItems().Count(), 0);
}

TEST_F(ExactEdit, MovingARowExchangesOnlyItsCoordinatesAndStopsAtTheEnds) {
  frmExactEdit& w = Start(0, 10);
  const Rows start = ListOf({Point(1, 1), kPart, Point(3, 3)});
  struct Case {
    const char* what;
    int row;
    QToolButton* frmExactEdit::*button;
    QStringList xs;
    int selected;
    bool redraws;
  };
  // The buttons are held as pointers to members so that the table can name them without a window.
  // From x values 1, Part, 3, moving the first row down gives Part, 1, 3, and moving the last row
  // up gives 1, 3, Part; the selection follows the moved coordinates to row 2. At either end
  // nothing changes and nothing is redrawn.
  const Case cases[] = {
      {"down from the first", 1, &frmExactEdit::Command9, {"Part", "1", "3"}, 2, true},
      {"up from the last", 3, &frmExactEdit::Command10, {"1", "3", "Part"}, 2, true},
      {"down from the last", 3, &frmExactEdit::Command9, {"1", "Part", "3"}, 3, false},
      {"up from the first", 1, &frmExactEdit::Command10, {"1", "Part", "3"}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(*w.ListView1, start);
    w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(c.row));
    const int before = mDraws;
    (w.*c.button)->click();
    const Rows rows = frmExactEdit::Rows(*w.ListView1);
    EXPECT_EQ(Column(rows, 1), c.xs);
    EXPECT_EQ(Column(rows, 0), QStringList({"1", "2", "3"})) << "numbers stay in place";
    EXPECT_EQ(w.ListView1->SelectedItem().Index(), c.selected);
    EXPECT_EQ(mDraws > before, c.redraws);
  }
}

TEST_F(ExactEdit, ButtonsThatNeedASelectedRowDoNothingWithoutOneNotEvenRedraw) {
  frmExactEdit& w = Start(0, 10);
  const Rows start = ListOf({Point(1, 1), Point(2, 2)});
  // A valid point is waiting in the entry, so the missing selection is the only thing that can
  // hold the buttons back.
  Enter(w, 9, 9);
  for (QToolButton* b : {w.Command4, w.Command5, w.Command6, w.Command9, w.Command10, w.Command8}) {
    SCOPED_TRACE(b->toolTip().toStdString());
    Fill(*w.ListView1, start);
    // An empty item clears the selection that filling the list may have left behind.
    w.ListView1->SetSelectedItem(ctl::ListItem());
    const int before = mDraws;
    b->click();
    EXPECT_EQ(frmExactEdit::Rows(*w.ListView1), start);
    EXPECT_EQ(mDraws, before);
  }
}

TEST_F(ExactEdit, WithoutAnEnteredPointTheButtonsOnlyRedraw) {
  frmExactEdit& w = Start(0, 10);
  // No output system: the entry control gives no point.
  w.SiteText1->SetOutProjCoordSysValue(mo::CoordSys());
  const Rows start = ListOf({Point(1, 1), Point(2, 2)});
  for (QToolButton* b : {w.Command3, w.Command4, w.Command5}) {
    SCOPED_TRACE(b->toolTip().toStdString());
    Fill(*w.ListView1, start);
    // The opposite of the test above: here a row is selected and the point is missing. The list
    // stays as it is too, but the map is redrawn.
    w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(1));
    const int before = mDraws;
    b->click();
    EXPECT_EQ(frmExactEdit::Rows(*w.ListView1), start);
    EXPECT_GT(mDraws, before);
  }
}

TEST_F(ExactEdit, ButtonsOfLaterWorkSayTheyAreNotThereYet) {
  frmExactEdit& w = Start(0, 10);
  for (QToolButton* b : {w.Command12, w.Command2}) {
    // One responder for each button, expecting a message made from that button's own tooltip, so
    // the checks of the tooltips below also fix the wording.
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("“") + b->toolTip() + QStringLiteral("”功能尚未提供。"));
    b->click();
  }
  EXPECT_EQ(w.Command2->toolTip(), QStringLiteral("导入KML文件"));
  EXPECT_EQ(w.Command12->toolTip(), QStringLiteral("导入GPX文件"));
}

// ---- lock, centring ------------------------------------------------------------

TEST_F(ExactEdit, ReselectingUnlocksAndLetsTheEnginePickTheNextFeature) {
  frmExactEdit& w = Start(0, 3, 0);
  // Releasing the lock also makes the editor inactive, which is what lets the next map click pick
  // a feature instead of editing the list.
  w.Command22->click();
  EXPECT_FALSE(w.Check2->isChecked());
  EXPECT_FALSE(w.KeyAll);
  EXPECT_FALSE(w.Frame1->isEnabled());
  EXPECT_FALSE(mEngine->LockExactEditSelectObject());

  // The pick reloads the list with B and locks again; the click that picked
  // is no edit click.
  ClickMap(PixelOf(Point(320, 25)), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.CurFeatureID, FeatureId(0, 1));
  EXPECT_EQ(w.ListView1->ListItems().Count(), 4) << "B's four corners";
  EXPECT_TRUE(w.KeyAll);
  EXPECT_TRUE(mEngine->LockExactEditSelectObject());
  EXPECT_FALSE(w.ClickPoint);

  // A pick on empty map: an empty, disabled list without the lock.
  w.Command22->click();
  // (450, 250) is inside the map's extent but away from A, B and the other layers' features.
  ClickMap(PixelOf(Point(450, 250)));
  EXPECT_EQ(w.CurFeatureID, -1);
  EXPECT_EQ(w.ListView1->ListItems().Count(), 0);
  EXPECT_FALSE(w.Frame1->isEnabled());
  EXPECT_TRUE(w.Check2->isHidden());
}

TEST_F(ExactEdit, CentringShowsTheShapeWithAFifthAroundIt) {
  frmExactEdit& w = Start(0, 10);
  // The box of these points runs from 1000 to 1200 and from 1000 to 1100, so its centre is (1100,
  // 1050). They lie outside the starting extent, so the map has to move.
  Fill(*w.ListView1, ListOf({Point(1000, 1000), Point(1000, 1100), Point(1200, 1100)}));
  w.CreateShap();
  w.Command13->click();
  const mo::Rectangle e = mMap->Extent();
  EXPECT_NEAR(e.Center().X(), 1100, 1e-6);
  EXPECT_NEAR(e.Center().Y(), 1050, 1e-6);
  // 200 × 100 times 1.2, widened to the widget's shape.
  EXPECT_NEAR(std::min(e.Width() / 240, e.Height() / 120), 1, 1e-6);

  // Two vertices are no polygon: nothing happens.
  Fill(*w.ListView1, ListOf({Point(0, 0), Point(5, 5)}));
  w.CreateShap();
  w.Command13->click();
  EXPECT_NEAR(mMap->Extent().Center().X(), 1100, 1e-6);
}

// ---- map clicks -------------------------------------------------------------------

TEST_F(ExactEdit, MapClicksByKeyState) {
  struct Case {
    const char* what;
    Qt::KeyboardModifiers keys;
    int width;
    bool entry;
    int listRows, trackRows;
  };
  // Only plain Ctrl and Ctrl+Shift do something beyond recording the point, and the window width
  // chooses the target of Ctrl+Shift: the list when narrow, the track when wide, neither at 6000.
  // Any other key state leaves both lists and the entry alone.
  const Case cases[] = {
      {"Ctrl: into the entry", Qt::ControlModifier, frmExactEdit::kNarrowTwips, true, 2, 0},
      {"Ctrl+Shift, panel closed: appended", Qt::ControlModifier | Qt::ShiftModifier,
       frmExactEdit::kNarrowTwips, true, 3, 0},
      {"Ctrl+Shift, panel open: onto the track", Qt::ControlModifier | Qt::ShiftModifier,
       frmExactEdit::kWideTwips, false, 2, 1},
      {"Ctrl+Shift at another width: nothing", Qt::ControlModifier | Qt::ShiftModifier, 6000, false, 2, 0},
      {"Shift", Qt::ShiftModifier, frmExactEdit::kNarrowTwips, false, 2, 0},
      {"Alt+Ctrl", Qt::AltModifier | Qt::ControlModifier, frmExactEdit::kNarrowTwips, false, 2, 0},
      {"no key", Qt::NoModifier, frmExactEdit::kNarrowTwips, false, 2, 0},
  };
  frmExactEdit& w = Start(0, 10);
  const QPoint px(123, 77);
  // Computed once for all cases, which holds because none of these clicks moves the map. Starting
  // from the pixel gives the exact point the click reports.
  const Point at = MapPointAt(px);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(*w.ListView1, ListOf({Point(1, 1), Point(2, 2)}));
    w.ListView2->ListItems().Clear();
    w.SetFormWidthTwips(c.width);
    // The point (5, 6) is a marker: if it is still in the entry after the click, the click did not
    // write there. The lists, the width and ClickPoint are set back for the same reason, as all
    // cases share one window.
    Enter(w, 5, 6);
    w.ClickPoint.reset();
    const int before = mDraws;
    ClickMap(px, c.keys);
    // The clicked point is kept and drawn in every case, also with no key held.
    ASSERT_TRUE(w.ClickPoint);
    EXPECT_EQ(*w.ClickPoint, at);
    EXPECT_GT(mDraws, before);
    const std::optional<Point> entered = w.SiteText1->GetProjPoint();
    ASSERT_TRUE(entered);
    if (c.entry) {
      EXPECT_NEAR(entered->X(), at.X(), 1e-6);
      EXPECT_NEAR(entered->Y(), at.Y(), 1e-6);
    } else {
      EXPECT_EQ(*entered, Point(5, 6));
    }
    const Rows rows = frmExactEdit::Rows(*w.ListView1);
    ASSERT_EQ(int(rows.size()), c.listRows);
    if (c.listRows == 3) {
      EXPECT_EQ(rows[2][0], QStringLiteral("3"));
      // The appended row is compared with a tolerance, while the track row below must hold the
      // clicked x exactly.
      EXPECT_NEAR(rows[2][1].toDouble(), at.X(), 1e-6);
      EXPECT_NEAR(rows[2][2].toDouble(), at.Y(), 1e-6);
    }
    ASSERT_EQ(w.ListView2->ListItems().Count(), c.trackRows);
    if (c.trackRows) {
      EXPECT_EQ(frmExactEdit::Rows(*w.ListView2)[0][0], QStringLiteral("1"));
      EXPECT_EQ(w.ListView2->CellText(1, 1).toDouble(), at.X());
      EXPECT_EQ(w.ListView2->SelectedItem().Index(), 1);
    }
  }
}

TEST_F(ExactEdit, MapClicksAreIgnoredWhileEditingIsInactive) {
  frmExactEdit& w = Start(0, 3);  // no feature: inactive
  ASSERT_FALSE(w.KeyAll);
  // The same keys that append a row while the editor is active, so an empty list afterwards shows
  // that the click was dropped.
  ClickMap(QPoint(10, 10), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(w.ClickPoint);
  EXPECT_EQ(w.ListView1->ListItems().Count(), 0);
}

// ---- drawing -------------------------------------------------------------------------

TEST_F(ExactEdit, TheMeasureTextFollowsTheShape) {
  struct Case {
    const char* what;
    int layer;
    Rows rows;
    const char* text;
  };
  // One 亩 is 2000/3 m², so 2000 m² × 3 / 2000 = 3.00 亩, and the outline is 2 × (40 + 50) = 180 m.
  // Turning the ring round changes the sign of the area but not the length. Shapes that are
  // Nothing, and points, give an empty text.
  const Case cases[] = {
      {"polygon of 2000 m² and 180 m", 0,
       ListOf({Point(0, 0), Point(0, 50), Point(40, 50), Point(40, 0)}),
       "3.00亩\n2000.00平方米\n180.00米"},
      {"counter-clockwise: the area as the geometry gives it", 0,
       ListOf({Point(0, 0), Point(40, 0), Point(40, 50), Point(0, 50)}),
       "-3.00亩\n-2000.00平方米\n180.00米"},
      {"two vertices: no polygon", 0, ListOf({Point(0, 0), Point(1, 1)}), ""},
      {"line of 12.3456 m", 1, ListOf({Point(0, 0), Point(12.3456, 0)}), "12.35米"},
      {"line of one vertex", 1, ListOf({Point(0, 0)}), ""},
      {"points", 2, ListOf({Point(0, 0), Point(3, 4)}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmExactEdit& w = Start(c.layer, 10);
    Fill(*w.ListView1, c.rows);
    // The text is written while the tracking layer is drawn. Filling the list alone would leave
    // the former text standing.
    mMap->TrackingLayer().Refresh(true);
    EXPECT_EQ(w.Label2->text(), QString::fromUtf8(c.text));
  }
}

TEST_F(ExactEdit, NothingIsDrawnWhileEditingIsInactiveAndTheMeasureTextStays) {
  frmExactEdit& w = Start(1, 3, 0);
  mMap->TrackingLayer().Refresh(true);
  const QString shown = w.Label2->text();
  // Makes sure there is a real length to keep; otherwise two empty texts would pass the comparison
  // at the end.
  ASSERT_TRUE(shown.endsWith(QStringLiteral("米")));
  w.Command22->click();
  // A single vertex would clear the text if it were drawn, so the unchanged text shows that the
  // drawing was skipped while inactive.
  Fill(*w.ListView1, ListOf({Point(0, 0)}));
  mMap->TrackingLayer().Refresh(true);
  EXPECT_EQ(w.Label2->text(), shown);
}

// Pixels drawn over a white map with the layers hidden.
class ExactEditDrawing : public ExactEdit {
 protected:
  // The map is refreshed first so that the grab shows the present list. The fixed pixel format
  // keeps colours comparable from one picture to the next.
  QImage Shot() {
    mMap->Refresh();
    return mMap->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // Counts pixels by a colour rule rather than at fixed places, so the checks do not depend on
  // where a font puts its strokes.
  static int Count(const QImage& image, const std::function<bool(QColor)>& pick) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (pick(QColor(image.pixel(x, y)))) ++n;
    return n;
  }
};

TEST_F(ExactEditDrawing, NumbersFollowTheBoxAndTheClickedPointLiesOnTop) {
  // With the layers hidden, the editor's own drawing is all that lies on the white ground, so
  // every coloured pixel counted belongs to it.
  for (int i = 0; i < mMap->Layers().Count(); ++i) mMap->Layers().Item(i).SetVisible(false);
  frmExactEdit& w = Start(1, 10);
  Fill(*w.ListView1, ListOf({Point(0, 0), Point(200, 0), Point(200, 100)}));
  // The bounds leave room for softened edges: near-black counts as number text, strong red as a
  // vertex marker.
  auto black = [](QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; };
  auto marker = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
  const QImage numbered = Shot();
  EXPECT_GT(Count(numbered, black), 0) << "vertex numbers";
  w.Check1->click();
  const QImage plain = Shot();
  EXPECT_EQ(Count(plain, black), 0) << "no numbers once 显示序号 is unticked";
  EXPECT_GT(Count(plain, marker), 0) << "the vertex markers stay";

  // The clicked point is drawn last, green over the red vertex marker.
  const QPoint px = PixelOf(Point(200, 0));
  // A click without keys sets only the highlighted point and leaves the list alone. The pixel is
  // that of row 2's vertex, so both markers fall on the same spot.
  ClickMap(px);
  const QColor c = QColor(Shot().pixel(px));
  EXPECT_GT(c.green(), 200);
  EXPECT_LT(c.red(), 60);
}

// ---- list clicks, typed entries -------------------------------------------------------------

TEST_F(ExactEdit, ClickingAVertexRowHighlightsItsPointAndAPartRowDoesNothing) {
  frmExactEdit& w = Start(0, 10);
  Fill(*w.ListView1, ListOf({Point(1, 2), kPart, Point(3, 4)}));
  // Brings the rows just written into the view, because the click position is read from the view's
  // own layout of the row.
  w.ListView1->Refresh();
  auto click = [&](int row) {
    QTreeView* view = w.ListView1->View();
    const QRect r = view->visualRect(view->model()->index(row - 1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  };
  click(3);
  ASSERT_TRUE(w.ClickPoint);
  EXPECT_EQ(*w.ClickPoint, Point(3, 4));
  EXPECT_EQ(*w.SiteText1->GetProjPoint(), Point(3, 4));
  EXPECT_EQ(w.ListView1->ListItems().Item(3).ForeColor(), QColor(Qt::red));
  EXPECT_EQ(w.ListView1->ListItems().Item(1).ForeColor(), QColor(Qt::black));

  // Taken after the first click, so that the click on the Part row is measured alone: highlight,
  // row colour and drawing must all stay those of row 3.
  const int before = mDraws;
  click(2);
  EXPECT_EQ(*w.ClickPoint, Point(3, 4));
  EXPECT_EQ(w.ListView1->ListItems().Item(3).ForeColor(), QColor(Qt::red));
  EXPECT_EQ(mDraws, before);
}

TEST_F(ExactEdit, EndingATypedEntryAsksBeforeAppending) {
  frmExactEdit& w = Start(0, 10);
  Fill(*w.ListView1, ListOf({Point(1, 2)}));
  Enter(w, 7, 9);
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbNo, QStringLiteral("确定要追加到最后吗？"));
    // Return in the second coordinate box ends the entry and brings the question. Answering no
    // leaves the list alone but keeps the point, so the second Return can still append 7/9.
    QTest::keyClick(w.SiteText1->Text2, Qt::Key_Return);
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_EQ(responder.Prompts()[0].title, QStringLiteral("提示"));
    // The low three bits of a VB message box value hold the button set, so masking with 7 leaves
    // out the icon and default button flags.
    EXPECT_EQ(responder.Prompts()[0].buttons & 7, int(vb::vbYesNo));
  }
  EXPECT_EQ(w.ListView1->ListItems().Count(), 1);
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbYes, QStringLiteral("确定要追加到最后吗？"));
    QTest::keyClick(w.SiteText1->Text2, Qt::Key_Return);
  }
  EXPECT_EQ(frmExactEdit::Rows(*w.ListView1).back(), frmExactEdit::Row({"2", "7", "9"}));
}

// The coordinate boxes of the entry, as a clerk types a point: whatever a
// box showed (a map click's point, the "0" of an emptied box), entering it
// by Tab, by a click or with Ctrl+A and typing gives exactly what was typed.
TEST_F(ExactEdit, ACoordinateTypedIntoAnEnteredBoxReplacesWhatItShowed) {
  frmExactEdit& w = Start(0, 10);
  // Focus moves by Tab and by clicks work only in an active window, so the test waits for
  // activation before using the boxes.
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  SiteNumberBox* x = w.SiteText1->Text1;
  SiteNumberBox* y = w.SiteText1->Text2;
  const QString typed = QStringLiteral("38500123.5");
  struct Case {
    const char* how;
    SiteNumberBox* box;
    std::function<void()> enter;
  };
  // Each way of entering must leave the old text selected or otherwise replaceable. If it did not,
  // the typed digits would mix with the shown ones; after Backspace, for example, the box holds
  // "0" and the result would keep that zero.
  const Case cases[] = {
      {"Tab from the X box into the Y box", y,
       [&] {
         x->setFocus();
         QTest::keyClick(x, Qt::Key_Tab);
       }},
      {"a click at the start of the X box", x,
       [&] {
         w.ListView1->setFocus();
         QTest::mouseClick(x, Qt::LeftButton, {}, QPoint(3, x->height() / 2));
       }},
      {"a click at the end of the Y box", y,
       [&] {
         w.ListView1->setFocus();
         QTest::mouseClick(y, Qt::LeftButton, {}, QPoint(x->width() - 3, y->height() / 2));
       }},
      {"Ctrl+A in the X box with the caret inside", x,
       [&] {
         x->setFocus();
         x->setCursorPosition(2);
         QTest::keyClick(x, Qt::Key_A, Qt::ControlModifier);
       }},
      {"the X box emptied by Backspace", x,
       [&] {
         x->setFocus();
         x->selectAll();
         QTest::keyClick(x, Qt::Key_Backspace);
         ASSERT_EQ(x->text(), QStringLiteral("0"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Enter(w, 4512.25, 4400321.75);  // as a map click shows its point
    c.enter();
    // Key events are sent straight to the box and would arrive even without focus, so the focus
    // has to be checked separately to prove that the way in worked.
    ASSERT_TRUE(c.box->hasFocus());
    QTest::keyClicks(c.box, typed);
    EXPECT_EQ(c.box->text(), typed);
  }

  // A whole point typed, one box after the other, and appended.
  w.ListView1->setFocus();
  QTest::mouseClick(x, Qt::LeftButton, {}, QPoint(3, x->height() / 2));
  QTest::keyClicks(x, QStringLiteral("38500010"));
  QTest::keyClick(x, Qt::Key_Return);
  QTest::keyClicks(y, QStringLiteral("4400020.5"));
  w.Command3->click();
  // Mode 10 began with an empty list and the loop above appended nothing, so this is row 1, with
  // both numbers kept exactly as typed.
  EXPECT_EQ(frmExactEdit::Rows(*w.ListView1).back(),
            frmExactEdit::Row({"1", "38500010", "4400020.5"}));
}

// ---- unsaved edits ------------------------------------------------------------------------

TEST_F(ExactEdit, APickAsksBeforeDiscardingUnsavedListEdits) {
  frmExactEdit& w = Start(0, 3, 0);
  const int first = w.CurFeatureID;
  w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(1));
  Enter(w, -5, -5);
  // Replacing the first corner makes the list differ from what was loaded. Releasing the lock
  // afterwards neither asks nor discards; only the pick does.
  w.Command5->click();
  const Rows edited = frmExactEdit::Rows(*w.ListView1);
  w.Command22->click();
  const QString question = QStringLiteral("坐标列表已修改,尚未保存,是否放弃修改？");
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbNo, question);
    ClickMap(PixelOf(Point(320, 25)));
    ASSERT_EQ(responder.Prompts().size(), 1u);
    // The flags are compared whole: vbDefaultButton2 puts the default on the second button, No, so
    // that a careless Return keeps the edits.
    EXPECT_EQ(responder.Prompts()[0].buttons, vb::vbYesNo + vb::vbQuestion + vb::vbDefaultButton2);
    EXPECT_EQ(responder.Prompts()[0].title, QStringLiteral("提示"));
  }
  EXPECT_EQ(frmExactEdit::Rows(*w.ListView1), edited);
  EXPECT_EQ(w.CurFeatureID, first);
  // The engine's own selection must stay on the first feature as well, or a later save could go to
  // a feature other than the one listed.
  EXPECT_EQ(mEngine->EditFeatures().FirstKey(), first);
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbYes, question);
    ClickMap(PixelOf(Point(320, 25)));
  }
  EXPECT_EQ(w.CurFeatureID, FeatureId(0, 1));
  EXPECT_EQ(w.ListView1->ListItems().Count(), 4);

  // The list as loaded: the next pick asks nothing.
  w.Command22->click();
  // (50, 50) lies inside A. No responder is set up, because B's list is untouched since loading
  // and the pick must go through without a question.
  ClickMap(PixelOf(Point(50, 50)));
  EXPECT_EQ(w.CurFeatureID, first);
}

// ---- saving -------------------------------------------------------------------------------

// 保存 with the project database of the templates open and the clerk
// working: the window hands the list's shape to the save and follows what
// the save tells it.
class ExactEditSaving : public ExactEdit {
 protected:
  void SetUp() override {
    // The base setup comes first, since the folder that receives the database copy is checked
    // there.
    ExactEdit::SetUp();
    const QString db = mDir.path() + QStringLiteral("/林权.fpd");
    // Works on a copy in the test's own folder, so the template keeps its content whatever the
    // saves write.
    ASSERT_TRUE(QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), db));
    ASSERT_TRUE(myDbProject().OpenDataBaseAccess(db, mySettings().DatabasePassword(), false));
    // The role, like the database connection, is shared by the process. It is remembered here and
    // restored in TearDown.
    mRole = myUserRole();
    myUserRole() = Roles::Clerk();
  }
  void TearDown() override {
    myUserRole() = mRole;
    // The database is closed while its folder still exists; the temporary folder is removed only
    // when the fixture itself is destroyed.
    myDbProject().CloseDataBase();
    ExactEdit::TearDown();
  }
  QString mRole;
};

TEST_F(ExactEditSaving, AModifiedFeatureIsSavedAndShownAgainAsSaved) {
  frmExactEdit& w = Start(0, 3, 1);
  const int b = w.CurFeatureID;
  w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(3));
  Enter(w, 360, 60);
  // The corner goes in before (340, 50), giving the outline (300, 0), (300, 50), (360, 60), (340,
  // 50), (340, 0).
  w.Command4->click();  // numbered " 1" to " 5" now
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("保存成功！"));
    w.Command16->click();
  }
  EXPECT_EQ(w.CurFeatureID, b);
  const Rows rows = frmExactEdit::Rows(*w.ListView1);
  ASSERT_EQ(rows.size(), 5u) << "five corners";
  // The plain "3" is the proof of reloading: the list as edited held " 3" with a blank, so a list
  // merely left standing would fail here.
  EXPECT_EQ(rows[2], frmExactEdit::Row({"3", "360", "60"})) << "reloaded from the saved shape";
  EXPECT_TRUE(w.KeyAll);
  // What is listed is saved: the next pick asks nothing.
  w.Command22->click();
  ClickMap(PixelOf(Point(50, 50)));
  EXPECT_EQ(w.CurFeatureID, FeatureId(0, 0));
}

TEST_F(ExactEditSaving, AnAddedFeatureLeavesAnEmptyListForTheNext) {
  frmExactEdit& w = Start(1, 10);
  // Counted before saving. The final check counts through the map's layer instead of the engine's
  // records, so the new line must have reached the layer itself.
  const int before = mEngine->EditLayerRs()->Count();
  Fill(*w.ListView1, ListOf({Point(0, 50), Point(40, 50), Point(40, 80)}));
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("保存成功！"));
    w.Command16->click();
  }
  // Adding goes on after a save: the mode stays active and the list is empty, ready for the next
  // feature.
  EXPECT_EQ(w.ListView1->ListItems().Count(), 0);
  EXPECT_TRUE(w.KeyAll);
  EXPECT_EQ(mMap->Layers().Item(1).AsMapLayer()->Records()->Count(), before + 1);
}

// The area and vertex count of each record of the layer at `index`, in order.
std::vector<std::pair<double, int>> LayerState(mo::Map& map, int index) {
  // Two states are equal when area and vertex count agree record by record, compared exactly.
  // Positions are not compared, so a test using this needs an edit that alters the area or the
  // number of vertices.
  std::vector<std::pair<double, int>> state;
  const auto rs = map.Layers().Item(index).AsMapLayer()->Records();
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    const mo::Shape s = rs->Fields("shape").Value().value<mo::Shape>();
    int vertices = 0;
    for (int n : PartSizes(s)) vertices += n;
    state.emplace_back(std::abs(s.Area()), vertices);
  }
  return state;
}

// The question asked by a pick. The ways out of the window are checked against
// UnsavedEdits::Question() instead.
const QString kDiscard = QStringLiteral("坐标列表已修改,尚未保存,是否放弃修改？");

// The close walk of the precise editor: a point removed from the list, each
// way out (返回, the close box, Alt+F4, the main window's 退出, 关闭工程 and
// close box) asks "是否放弃修改？" with 否 as its default. 否 keeps the editor
// in its mode with the list as edited; 是 leaves the mode and the layer as
// it was. With the list as loaded (or saved) the ways out ask nothing.
TEST_F(ExactEditSaving, UnsavedEditsAskOnEveryWayOutOfThePreciseEditor) {
  enum class Way { Back, CloseBox, AltF4, MainWindow };
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"返回", Way::Back}, {"close box", Way::CloseBox}, {"Alt+F4", Way::AltF4},
              {"the main window's ways out", Way::MainWindow}};
  for (const auto& c : ways) {
    SCOPED_TRACE(c.name);
    const auto leave = [&c](frmExactEdit& w) {
      switch (c.way) {
        case Way::Back: w.Command21->click(); break;
        case Way::CloseBox: w.close(); break;
        case Way::AltF4: QTest::keyClick(w.ListView1, Qt::Key_F4, Qt::AltModifier); break;
        // Stands for the three ways out of the main window. Its answer is not looked at; the test
        // judges by what became of the editor and the layer.
        case Way::MainWindow: UnsavedEdits::MayLeaveAll(); break;
      }
      // Lets events still in the queue run, so that the checks see the window after the close has
      // been dealt with.
      QApplication::processEvents();
    };
    frmExactEdit& w = Start(0, 3, 1);
    ASSERT_TRUE(w.isVisible());
    const auto before = LayerState(*mMap, 0);
    const Rows loaded = frmExactEdit::Rows(*w.ListView1);
    w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(2));
    // Removing one of B's four corners leaves three, still enough for a polygon, so the question
    // comes from the change itself and not from a broken shape.
    w.Command6->click();
    const Rows edited = frmExactEdit::Rows(*w.ListView1);
    ASSERT_NE(edited, loaded);
    {
      ScriptedResponder no;
      no.Msg(vb::vbNo, UnsavedEdits::Question());
      leave(w);
      // Exactly one question: a close that also led through 返回 and asked again would fail here.
      ASSERT_EQ(no.Prompts().size(), 1u);
      EXPECT_EQ(vb::DefaultAnswer(no.Prompts()[0].buttons), vb::vbNo);
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(mEngine->EditUserAction(), 3);
    EXPECT_EQ(frmExactEdit::Rows(*w.ListView1), edited);
    {
      ScriptedResponder yes;
      yes.Msg(vb::vbYes, UnsavedEdits::Question());
      leave(w);
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(mEngine->EditUserAction(), 0);
    // Agreeing to discard must not save: the edited triangle would change both B's area and its
    // vertex count.
    EXPECT_EQ(LayerState(*mMap, 0), before);

    frmExactEdit& again = Start(0, 3, 1);
    ASSERT_TRUE(again.isVisible());
    {
      // Has no answers prepared, since the feature was just loaded again and leaving it must not
      // ask anything.
      ScriptedResponder none;  // nothing edited: no question
      leave(again);
    }
    EXPECT_FALSE(again.isVisible());
  }
}

// Shapes that would be stored with no area, or that would cut their
// neighbour B (300-340 × 0-50) in mode 24, are refused before anything is
// written; a sound one still saves. Modes 3 and 24 edit A.
TEST_F(ExactEditSaving, AnUnsoundShapeIsRefusedNamingItsFaultAndNothingChanges) {
  // The two slanting sides run between opposite corners of a box from (250, -10) to (350, 60) and
  // cross at its middle, (300, 25), the point named in the message.
  const Rows bowTie = ListOf({Point(250, -10), Point(350, 60), Point(350, -10), Point(250, 60)});
  const Rows collinear = ListOf({Point(250, 25), Point(300, 25), Point(350, 25)});
  // The first box spans 250 to 320 and -10 to 30, the second 290 to 350 and 10 to 60, so they
  // share 290 to 320 by 10 to 30. Both also lie over B, which matters in mode 24.
  const Rows islands = ListOf({Point(250, -10), Point(250, 30), Point(320, 30), Point(320, -10), kPart,
                               Point(290, 10), Point(290, 60), Point(350, 60), Point(350, 10)});
  // The outer square ends at x = 440, but the inner ring runs on to 460. It is thus neither inside
  // nor outside and gets the same message as overlapping parts.
  const Rows holeOut = ListOf({Point(400, 0), Point(400, 40), Point(440, 40), Point(440, 0), kPart,
                               Point(410, 10), Point(410, 20), Point(460, 20), Point(460, 10)});
  const Rows square = ListOf({Point(400, 0), Point(400, 40), Point(440, 40), Point(440, 0)});
  // Differs from the case above only in the ring ending at x = 420, fully inside the square. Both
  // rings run in the same direction, so the ring's place is what tells the two cases apart.
  const Rows withHole = ListOf({Point(400, 0), Point(400, 40), Point(440, 40), Point(440, 0), kPart,
                                Point(410, 10), Point(410, 20), Point(420, 20), Point(420, 10)});
  const QString crosses = QStringLiteral("边界自相交(交点[300,25]),不能保存！");
  const QString flat = QStringLiteral("面积为零(各点在一条直线上),不能保存！");
  const QString overlap = QStringLiteral("第1部分与第2部分重叠,不能保存！");
  struct Case {
    const char* name;
    int mode;
    Rows rows;
    QString message;  // empty: saved
  };
  // The two cases that save come last. The refused ones before them therefore meet the layer and
  // the register as the setup made them, which the check for zero register rows depends on.
  const Case cases[] = {
      {"bow-tie, modify", 3, bowTie, crosses},
      {"bow-tie, add", 10, bowTie, crosses},
      {"bow-tie over B, topological modify", 24, bowTie, crosses},
      {"collinear points, modify", 3, collinear, flat},
      {"collinear points, add", 10, collinear, flat},
      {"overlapping islands, add", 10, islands, overlap},
      {"overlapping islands over B, topological modify", 24, islands, overlap},
      {"a hole reaching out of its island, modify", 3, holeOut, overlap},
      {"a square, add", 10, square, QString()},
      {"a square with a hole inside, modify", 3, withHole, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mode 10 adds and needs no selection; the others edit record 0. The layer state is read anew
    // for each case, so the saved square does not disturb the case after it.
    frmExactEdit& w = Start(0, c.mode, c.mode == 10 ? -1 : 0);
    const auto before = LayerState(*mMap, 0);
    Fill(*w.ListView1, c.rows);
    {
      ScriptedResponder responder;
      responder.Msg(vb::vbOK, c.message.isEmpty() ? QStringLiteral("保存成功！") : c.message);
      w.Command16->click();
      ASSERT_EQ(responder.Prompts().size(), 1u);
      EXPECT_EQ(responder.Prompts()[0].title, QStringLiteral("提示"));
    }
    const auto after = LayerState(*mMap, 0);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(after, before) << "the layer as it was";
      EXPECT_EQ(frmExactEdit::Rows(*w.ListView1), c.rows) << "the list as it was";
      ado::Recordset rs;
      ASSERT_TRUE(myDbProject().Query(QStringLiteral("select count(*) from 图斑"), {}, rs, false));
      EXPECT_EQ(rs.Fields(0).Value().toInt(), 0) << "no register row";
      // Left out for mode 10, where the lock button is not shown and there is no loaded feature to
      // pick away from.
      if (c.mode != 10) {
        // Still unsaved: a pick asks before it discards the list.
        w.Command22->click();
        ScriptedResponder responder;
        responder.Msg(vb::vbNo, kDiscard);
        ClickMap(PixelOf(Point(320, 40)));
        EXPECT_EQ(frmExactEdit::Rows(*w.ListView1), c.rows);
      }
    } else {
      EXPECT_NE(after, before);
    }
    // Leaves the mode through the engine itself rather than a way out that asks, as the list of a
    // refused case is still unsaved when the next one starts.
    mEngine->SetUserAction(0);
  }
}

// A save that fails keeps the list unsaved: the next pick asks before it
// discards the edits. A list of too few points says so instead of being
// reloaded from the stored shape.
TEST_F(ExactEditSaving, AFailedSaveLeavesTheListUnsavedAndThePickAsks) {
  struct Case {
    const char* name;
    QString role;
    bool readOnlyLayer;
    bool refusedStatement;
    bool tooFew;
    QString message;  // empty: the provider's error box
  };
  const Case cases[] = {
      {"a head saving", Roles::Head(), false, false, false, Roles::RefusalText()},
      // The box says why, as the layer gives it.
      {"the layer read-only", Roles::Clerk(), true, false, false,
       QStringLiteral("保存失败:不能改写文件：") + mFolder + QStringLiteral("林区.shp")},
      {"the area refused by the database", Roles::Clerk(), false, true, false, QString()},
      {"two points left of a polygon", Roles::Clerk(), false, false, true,
       QStringLiteral("坐标点太少:面至少需要3个点,不能保存！")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refusedStatement) {
      // B is a patch of the register whose area the database refuses.
      const auto store = mMap->Layers().Item(0).AsMapLayer()->Records()->Store();
      const int fid = FeatureId(0, 1);
      // The one value fills the layer's only field, and the stored shape is passed back unchanged.
      // This links B to the register row inserted below under the same number.
      QVariantList values{QStringLiteral("PATCH-B")};
      ASSERT_TRUE(store->SetRecord(fid, values, store->ShapeOf(fid)));
      ASSERT_TRUE(store->Commit());
      ASSERT_TRUE(myDbProject().Query(
          QStringLiteral("insert into 图斑 (编号, 图斑类型, 面积) values ('PATCH-B', '面', 9)"), false));
      // The trigger aborts each update of the register, so the save fails in the database and not
      // on the shape. The layer must then also end up as it was before.
      ASSERT_TRUE(myDbProject().Query(QStringLiteral("create trigger 拒绝 before update on 图斑 "
                                                     "begin select raise(abort, '拒绝写入'); end"),
                                      false));
    }
    frmExactEdit& w = Start(0, 3, 1);
    const int b = w.CurFeatureID;
    const auto before = LayerState(*mMap, 0);
    // Removing the first row twice leaves two of B's four corners, too few for a polygon. The
    // other cases move the corner (340, 50) to (360, 60), a sound shape, so that their failure has
    // only the intended cause.
    if (c.tooFew) {
      w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(1));
      w.Command6->click();
      w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(1));
      w.Command6->click();
    } else {
      w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(3));
      Enter(w, 360, 60);
      w.Command5->click();
    }
    const Rows edited = frmExactEdit::Rows(*w.ListView1);
    // Set only just before the save and set back right after it, so loading and the later pick run
    // under the clerk's role.
    myUserRole() = c.role;
    {
      // The guards last only for this block. The files are writable again before the layer is read
      // and the pick is made, and in the other cases the optionals stay empty.
      std::optional<ReadOnlyPath> shp, dbf;
      if (c.readOnlyLayer) {
        shp.emplace(mFolder + QStringLiteral("林区.shp"));
        dbf.emplace(mFolder + QStringLiteral("林区.dbf"));
        ASSERT_TRUE(shp->Made());
        ASSERT_TRUE(dbf->Made());
      }
      ScriptedResponder responder;
      responder.Msg(vb::vbOK, c.message);
      w.Command16->click();
      // A single box: the reason for the failure, with no success message following it.
      ASSERT_EQ(responder.Prompts().size(), 1u) << "no 保存成功！";
    }
    myUserRole() = Roles::Clerk();
    EXPECT_EQ(frmExactEdit::Rows(*w.ListView1), edited);
    EXPECT_EQ(LayerState(*mMap, 0), before);
    EXPECT_EQ(w.CurFeatureID, b);
    w.Command22->click();
    {
      ScriptedResponder responder;
      responder.Msg(vb::vbNo, kDiscard);
      // The pick aims at A and the answer is no, so both the edited list and B as the current
      // feature must survive.
      ClickMap(PixelOf(Point(50, 50)));
    }
    EXPECT_EQ(frmExactEdit::Rows(*w.ListView1), edited);
    EXPECT_EQ(w.CurFeatureID, b);
    if (c.refusedStatement) {
      // The database serves all cases of this test, so the trigger must go before the next one
      // runs.
      ASSERT_TRUE(myDbProject().Query(QStringLiteral("drop trigger 拒绝"), false));
    }
    mEngine->SetUserAction(0);
  }
}

}  // namespace

// ---- coordinate files and the vertex panel -------------------------------------

namespace {

// Rows count from 1 here and from 0 in the view's model. The refresh comes first because the
// position is read from the view. A double click is sent after a single one, so the row has
// already been clicked once when it arrives.
void ClickRow(ctl::ListView& list, int row, bool twice) {
  list.Refresh();
  QTreeView* view = list.View();
  const QRect r = view->visualRect(view->model()->index(row - 1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  if (twice) QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives empty bytes, which cannot equal the non-empty content the
  // callers expect.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // Opened without text translation, so CR LF reaches the disk as written on every platform. The
  // file is closed when the function returns, before the editor reads it.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST_F(ExactEdit, ACoordinateFileReadsIntoTheListByItsLineRulesAndRefusesImpossibleLatitudes) {
  // The entry's input system is the system one (Start), so projected numbers
  // go in unchanged.
  frmExactEdit& w = Start(0, 10);
  Fill(*w.ListView1, ListOf({Point(1, 2)}));
  const QString file = mFolder + "in.GPS";
  // Of the ten lines five become rows. Only a comma separates, Part is accepted in any case and
  // with blanks around it, and the last line needs no line end. "100,200" is the point reported,
  // as 200 is no latitude. "Part;Part", the negative pair, "500.5,39.9" and "1,2,3" are passed
  // over without a word.
  WriteBytes(file, QByteArray("500.5,600.5\r\n Part , part\r\nPART,part\r\nPart;Part\r\n-500.5,600.5\r\n"
                              "500.5,39.9\r\n1,2,3\r\n116.5,39.9\r\n100,200\r\n700,800"));
  testing_support::ScriptedDialogs dialogs;
  dialogs.Open(file);
  ScriptedResponder responder;
  responder.Msg(vb::vbOK, QStringLiteral("有1个点无法换算到系统坐标系（纬度须在-90°至90°之间），没有读入。"));
  w.Command1->click();
  const Rows rows = frmExactEdit::Rows(*w.ListView1);
  // The row already there, 500.5/600.5, two part breaks, the degree point,
  // 700/800: appended and numbered with a leading blank.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(Column(rows, 0), QStringList({" 1", " 2", " 3", " 4", " 5", " 6"}));
  EXPECT_EQ(rows[1][1], QStringLiteral("500.5"));
  EXPECT_EQ(rows[1][2], QStringLiteral("600.5"));
  EXPECT_EQ(rows[2][1], QStringLiteral("Part"));
  EXPECT_EQ(rows[3][2], QStringLiteral("Part"));
  // 116.5°E 39.9°N carried into the system's projection (a zone of
  // easting in the millions).
  EXPECT_GT(rows[4][1].toDouble(), 1e6);
  EXPECT_GT(rows[4][2].toDouble(), 4e6);
  EXPECT_EQ(rows[5][1], QStringLiteral("700"));
}

// 打开GPS文件 on a file of 3,000,000 lines (read whole, it took 23 s and
// 920 MB, every row into the list): the first 32,768 lines are read, no
// more, and the user is told.
TEST_F(ExactEdit, ACoordinateFileIsReadToItsLimitAndTheRestTold) {
  frmExactEdit& w = Start(0, 10);
  const QString file = mFolder + "long.GPS";
  QByteArray lines;
  lines.reserve(3000000 * 14);
  // Line i, counted from 0, starts with 500 + i. The last line allowed has i = 32,767 and so
  // starts with 33267, which proves that reading stopped at the right line and skipped none before
  // it.
  for (int i = 0; i < 3000000; ++i) lines += QByteArray::number(500 + i) + ",600.5\r\n";
  WriteBytes(file, lines);
  testing_support::ScriptedDialogs dialogs;
  dialogs.Open(file);
  ScriptedResponder responder;
  responder.Msg(vb::vbOK, QStringLiteral("文件“%1”超过32768行，只读入了前32768行。").arg(file));
  w.Command1->click();
  const Rows rows = frmExactEdit::Rows(*w.ListView1);
  ASSERT_EQ(rows.size(), 32768u);
  EXPECT_EQ(rows.back()[1], QStringLiteral("33267"));
}

TEST_F(ExactEdit, TheTrackListReadsItsOwnRulesAndWritesBackByteForByte) {
  frmExactEdit& w = Start(0, 3, 0);
  // The track list belongs to the vertex panel, which a double click on a vertex row opens.
  ClickRow(*w.ListView1, 2, true);
  ASSERT_TRUE(w.Frame3->isVisible());
  const QString in = mFolder + "track.GPS", out = mFolder + "back.GPS";
  // Projected texts are kept as written (trimmed), negatives included.
  const QByteArray bytes("500.5,600.5\r\nPart,Part\r\n-500.5,600.5\r\n100,200\r\n");
  // Two lines that are not rows are added behind the good ones. They must be dropped on reading
  // and so be missing from the file written back. Unlike the main list's reader, this one keeps
  // -500.5 and takes 100,200 without a message.
  WriteBytes(in, bytes + "Part;Part\r\n1,2,3\r\n");
  testing_support::ScriptedDialogs dialogs;
  dialogs.Open(in).Save(out);
  w.Command29->click();
  EXPECT_EQ(Column(frmExactEdit::Rows(*w.ListView2), 0), QStringList({" 1", " 2", " 3", " 4"}));
  w.Command28->click();
  // The row numbers are not written, so their leading blanks leave no trace in the file.
  EXPECT_EQ(FileBytes(out), bytes);

  // An empty list asks for no file.
  w.Command34->click();
  EXPECT_EQ(w.ListView2->ListItems().Count(), 0);
  w.Command28->click();
  // Still the two requests from before, one to open and one to save: with no rows the save button
  // returns before asking for a name.
  EXPECT_EQ(dialogs.Requests().size(), 2u);
}

TEST_F(ExactEdit, TheVertexPanelOpensOnAVertexRowWithTheMeasureAndClosesOnReturn) {
  frmExactEdit& w = Start(0, 3, 0);  // polygon A: 100 × 100 and a triangle of 1,250 m²
  ClickRow(*w.ListView1, 5, true);   // the Part row
  EXPECT_FALSE(w.Frame3->isVisible());
  ClickRow(*w.ListView1, 2, true);
  ASSERT_TRUE(w.Frame3->isVisible());
  EXPECT_EQ(w.FormWidthTwips(), frmExactEdit::kWideTwips);
  // While the panel is open the main buttons are disabled, so the list cannot change under the
  // vertex being edited.
  EXPECT_FALSE(w.Frame1->isEnabled());
  EXPECT_EQ(w.Frame3Caption->text(), QStringLiteral("编辑2号点"));
  // (10,000 + 1,250) × 3 / 2000 = 16.875. The target box starts with the present area, ready to be
  // altered.
  EXPECT_EQ(w.Text1->text(), QStringLiteral("16.875"));
  EXPECT_EQ(w.Label3->text(), QStringLiteral("面积为:16.875亩"));
  EXPECT_TRUE(w.Label5->isHidden());
  w.Command26->click();
  EXPECT_FALSE(w.Frame3->isVisible());
  EXPECT_EQ(w.FormWidthTwips(), frmExactEdit::kNarrowTwips);
  EXPECT_TRUE(w.Frame1->isEnabled());
}

TEST_F(ExactEdit, SearchingAlongATrackMovesTheVertexToTheTargetArea) {
  frmExactEdit& w = Start(0, 3, 0);
  // One square of 100 × 100: moving its vertex (100, 100) along y = 100
  // from x = 50 to 150 makes the area 50 (x + 100) m², 11.25 to 18.75 亩.
  Fill(*w.ListView1, ListOf({Point(0, 0), Point(0, 100), Point(100, 100), Point(100, 0)}));
  // Opened while the list holds the single square, so row 3 is the vertex (100, 100).
  ClickRow(*w.ListView1, 3, true);
  ASSERT_TRUE(w.Frame3->isVisible());
  // A Part row breaks the track: the segments beside it are passed over.
  Fill(*w.ListView2, ListOf({Point(-10, -10), kPart, Point(150, 100), Point(50, 100)}));
  {
    // Never reached (negative): the panel stays open, nothing moves.
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("轨迹上未找到相应点！"));
    w.Text1->setText(QStringLiteral("-3"));
    w.Command25->click();
    EXPECT_TRUE(w.Frame3->isVisible());
    EXPECT_EQ(frmExactEdit::Rows(*w.ListView1)[2][1], QStringLiteral("100"));
  }
  w.Text1->setText(QStringLiteral("12"));
  // 12 亩 is 8,000 m², and 50 (x + 100) = 8,000 gives x = 60. Success closes the panel and empties
  // the track, whereas the failed search above left the panel open for another try.
  w.Command25->click();
  EXPECT_FALSE(w.Frame3->isVisible());
  EXPECT_EQ(w.ListView2->ListItems().Count(), 0);
  w.CreateShap();
  EXPECT_NEAR(std::abs(w.CurPolygon().Area()) * 3 / 2000, 12, 0.00001);
  const Rows rows = frmExactEdit::Rows(*w.ListView1);
  EXPECT_NEAR(rows[2][1].toDouble(), 60, 0.01);
  EXPECT_EQ(rows[2][2], QStringLiteral("100"));
  ASSERT_TRUE(w.ClickPoint);
  EXPECT_NEAR(w.ClickPoint->X(), 60, 0.01);
}

// Two squares of 100 × 100 (15 亩 each): the vertex (100, 100) of the first
// slides along y = 100; 31 亩 is reached at x = 113.33. A part of the list too
// short for the shape before the edited one would make it the second square's.
TEST_F(ExactEdit, SearchingRefusesWhenAShortPartBeforeTheRowShiftsItsPartInTheShape) {
  // Together the squares have 20,000 m², or 30 亩. 31 亩 is 20,666.67 m², so the first must grow to
  // 10,666.67 = 50 (x + 100), which gives x = 113.33.
  const Point a(0, 0), b(0, 100), c(100, 100), d(100, 0);
  const Point e(200, 0), f(200, 100), g(300, 100), h(300, 0);
  const struct {
    const char* name;
    Rows list;
    int row;          // the vertex edited
    // A dropped part shifts the numbering: with a short part first, the list's second part is the
    // shape's first. The search works only when nothing before the edited row was dropped; a short
    // part at the end shifts nothing.
    QString message;  // empty: found
  } cases[] = {
      {"a short part first", ListOf({Point(0, 0), Point(0, 10), kPart, a, b, c, d, kPart, e, f, g, h}), 6,
       QStringLiteral("坐标列表的第1部分点数太少,不成图形的部分,不能寻找！请先修改坐标列表。")},
      {"two Part rows in a row, the second square's vertex", ListOf({a, b, c, d, kPart, kPart, e, f, g, h}), 9,
       QStringLiteral("坐标列表的第2部分点数太少,不成图形的部分,不能寻找！请先修改坐标列表。")},
      {"a short part last", ListOf({a, b, c, d, kPart, e, f, g, h, kPart, Point(500, 500)}), 3, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frmExactEdit& w = Start(0, 3, 0);
    Fill(*w.ListView1, c.list);
    ClickRow(*w.ListView1, c.row, true);
    ASSERT_TRUE(w.Frame3->isVisible());
    // The track is filled after the panel is open, and one segment along y = 100 is enough to hold
    // the solution.
    Fill(*w.ListView2, ListOf({Point(50, 100), Point(150, 100)}));
    w.Text1->setText(QStringLiteral("31"));
    ScriptedResponder responder;
    if (!c.message.isEmpty()) responder.Msg(vb::vbOK, c.message);
    w.Command25->click();
    const Rows rows = frmExactEdit::Rows(*w.ListView1);
    if (!c.message.isEmpty()) {
      // A refusal changes neither the list nor the panel, so the user can correct the list and try
      // again.
      EXPECT_EQ(rows, c.list);
      EXPECT_TRUE(w.Frame3->isVisible());
      continue;
    }
    // Found: the row, the highlighted point and the entry control show the
    // moved vertex, and the drawn shape is the list's.
    EXPECT_FALSE(w.Frame3->isVisible());
    const std::size_t i = std::size_t(c.row - 1);
    EXPECT_NEAR(rows[i][1].toDouble(), 113.3333, 0.001);
    EXPECT_EQ(rows[i][2], QStringLiteral("100"));
    ASSERT_TRUE(w.ClickPoint);
    EXPECT_NEAR(w.ClickPoint->X(), 113.3333, 0.001);
    const std::optional<Point> entered = w.SiteText1->GetProjPoint();
    ASSERT_TRUE(entered);
    EXPECT_NEAR(entered->X(), rows[i][1].toDouble(), 0.01);
    EXPECT_NEAR(entered->Y(), 100, 0.01);
    EXPECT_NEAR(std::abs(w.CurPolygon().Area()) * 3 / 2000, 31, 0.00001);
  }
}

TEST_F(ExactEdit, ALineWithoutATrackSetsTheLengthOfANeighbouringSegment) {
  // The line (0,0), (10,0), (10,10): a positive target sets the segment from
  // the previous vertex, a negative one the segment to the next; an open
  // line's ends have a segment on one side only.
  struct Case {
    int row;
    const char* target;
    std::optional<Point> expected;  // none: no such segment, nothing moves
    const char *before, *after;     // Label5, Label7
  };
  // Label5 is the length to the previous vertex and Label7, with a minus sign, the length to the
  // next; a missing side shows zero. A target of 0 counts with the next side: row 2 lands on (10,
  // 10), not on (0, 0).
  const Case cases[] = {
      {3, "5", Point(10, 5), "10.00000", "-0.00000"},  // from (10, 0), a vertical segment
      {2, "0", Point(10, 10), "10.00000", "-10.00000"},  // onto the next vertex
      {2, "-5", Point(10, 5), "10.00000", "-10.00000"},  // 5 from (10, 10)
      {3, "-5", std::nullopt, "10.00000", "-0.00000"},   // the last vertex has no next segment
      {1, "5", std::nullopt, "0.00000", "-10.00000"},    // the first has no previous one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " target " << c.target);
    frmExactEdit& w = Start(1, 3, 0);
    const Rows line = ListOf({Point(0, 0), Point(10, 0), Point(10, 10)});
    Fill(*w.ListView1, line);
    ClickRow(*w.ListView1, c.row, true);
    ASSERT_TRUE(w.Frame3->isVisible());
    EXPECT_EQ(w.Label5->text(), QString::fromLatin1(c.before));
    EXPECT_EQ(w.Label7->text(), QString::fromLatin1(c.after));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("长度为:20米"));
    w.Text1->setText(QString::fromUtf8(c.target));
    ScriptedResponder responder;
    if (!c.expected) responder.Msg(vb::vbOK, QStringLiteral("轨迹上未找到相应点！"));
    w.Command25->click();
    // The panel closes whether or not a point was found. This differs from the search along a
    // track, which stays open after a miss.
    EXPECT_FALSE(w.Frame3->isVisible());
    const Rows rows = frmExactEdit::Rows(*w.ListView1);
    const std::size_t i = std::size_t(c.row - 1);
    if (c.expected) {
      EXPECT_NEAR(rows[i][1].toDouble(), c.expected->X(), 1e-9);
      EXPECT_NEAR(rows[i][2].toDouble(), c.expected->Y(), 1e-9);
      const std::optional<Point> entered = w.SiteText1->GetProjPoint();
      ASSERT_TRUE(entered);
      EXPECT_NEAR(entered->X(), c.expected->X(), 0.01);
      EXPECT_NEAR(entered->Y(), c.expected->Y(), 0.01);
    } else {
      EXPECT_EQ(rows[i], line[i]);
    }
  }
}

TEST_F(ExactEdit, ATrackPointIsExtendedAlongItsSegmentByTheTypedLength) {
  struct Case {
    std::vector<Point> track;
    int row;
    const char* typed;
    Point expected;
  };
  // The point is set at the old distance plus the typed length from its previous point, in the old
  // direction. (3, 4) lies 5 from the origin, so 5 more gives (6, 8). For -15 the result is |10 -
  // 15| = 5 on the same side, not (-5, 0). In the last case (4, 0) lies 6 from (10, 0), so 2 more
  // gives (2, 0).
  const Case cases[] = {
      {{Point(0, 0), Point(10, 0)}, 2, "5", Point(15, 0)},
      {{Point(0, 0), Point(10, 0)}, 2, "-4", Point(6, 0)},
      {{Point(0, 0), Point(10, 0)}, 2, "-15", Point(5, 0)},
      {{Point(0, 0), Point(3, 4)}, 2, "5", Point(6, 8)},
      // Row 1's previous point is the last row: it moves away from (10, 0).
      {{Point(4, 0), Point(7, 7), Point(10, 0)}, 1, "2", Point(2, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    frmExactEdit& w = Start(0, 3, 0);
    ClickRow(*w.ListView1, 2, true);
    Rows rows;
    for (const Point& p : c.track)
      rows.push_back({QString::number(rows.size() + 1), QString::number(p.X()), QString::number(p.Y())});
    Fill(*w.ListView2, rows);
    ScriptedResponder responder;
    // Prepared before the double click, because that click opens the input box and waits for its
    // answer.
    responder.Input(QString::fromUtf8(c.typed), QStringLiteral("请输入延长的长度(M):"));
    ClickRow(*w.ListView2, c.row, true);
    const Rows after = frmExactEdit::Rows(*w.ListView2);
    EXPECT_NEAR(after[std::size_t(c.row - 1)][1].toDouble(), c.expected.X(), 1e-9);
    EXPECT_NEAR(after[std::size_t(c.row - 1)][2].toDouble(), c.expected.Y(), 1e-9);
    EXPECT_EQ(w.ListView2->ListItems().Item(c.row).ForeColor(), QColor(Qt::red));
  }
}

TEST_F(ExactEdit, DeletingATrackRowRenumbersTheRest) {
  frmExactEdit& w = Start(0, 3, 0);
  ClickRow(*w.ListView1, 2, true);
  Fill(*w.ListView2, ListOf({Point(1, 1), Point(2, 2), Point(3, 3), Point(4, 4)}));
  // A single click only selects the row; a double click here would ask for a length instead.
  ClickRow(*w.ListView2, 2, false);
  w.Command33->click();
  const Rows rows = frmExactEdit::Rows(*w.ListView2);
  EXPECT_EQ(Column(rows, 0), QStringList({" 1", " 2", " 3"}));
  EXPECT_EQ(Column(rows, 1), QStringList({"1", "3", "4"}));
}
