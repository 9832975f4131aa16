// Attribute tips: the listing of the features under a click over several
// layers, tip mode on and off, the plain tip of Show, and the clamps of the
// delay time and the font size.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "map/core/MoTip.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/TableDesc.h"
#include "tests/map/core/OpenerFixtures.h"

namespace {

using mo::Point;
using mo::Points;

// Builds squares with text fields as layers of a shown map, or takes a bare widget as owner, and
// reads back the text, style, window and settings that a tip keeps. In the map tests Ini binds the
// tip to the map and SetKey turns listing on; a click then travels as the map's own mouse signal,
// so the tip is never called directly. Layers, extent and Settle come before the click, because
// the click's position is converted through the map's current view. The widget tests call Show or
// CreateTip themselves and check which arguments are kept, changed or refused.
mo::Polygon Square(double x, double y, double size) {
  return mo::Polygon(Points{Point(x, y), Point(x, y + size),
                            Point(x + size, y + size), Point(x + size, y)});
}

// Layers of squares with two text fields, on a shown map. Index 0 of the map
// is the layer added last.
class TipListing : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on a connected
  // folder and a map.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mConn.SetDatabase(mDir.path());
    ASSERT_TRUE(mConn.Connect());
    mMap = opener_test::ShownMap();
  }

  struct Row {
    double x;
    QString name;
    QString note;
  };
  // A failed ASSERT leaves only this method, and the calling test goes on with the layers added so
  // far.
  void AddLayer(const QString &name, const std::vector<Row> &rows,
                bool visible = true) {
    mo::TableDesc t;
    t.SetFieldCount(2);
    t.SetFieldName(0, QStringLiteral("名称"));
    t.SetFieldLength(0, 20);
    t.SetFieldName(1, QStringLiteral("备注"));
    t.SetFieldLength(1, 20);
    const auto ds = mConn.AddGeoDataset(name, mo::moShapeTypePolygon, t);
    ASSERT_NE(ds, nullptr);
    const auto rs = ds->Records();
    ASSERT_NE(rs, nullptr);
    for (const Row &r : rows) {
      rs->AddNew();
      rs->Fields("shape").SetValue(
          QVariant::fromValue(mo::Shape(Square(r.x, 0, 100))));
      rs->Fields(QStringLiteral("名称")).SetValue(r.name);
      rs->Fields(QStringLiteral("备注")).SetValue(r.note);
      ASSERT_TRUE(rs->Update());
    }
    ASSERT_TRUE(rs->StopEditing());
    mo::MapLayer layer;
    layer.SetGeoDataset(mConn.FindGeoDataset(name));
    layer.SetName(name);
    layer.SetVisible(visible);
    ASSERT_TRUE(mMap->Layers().Add(layer));
  }
  // The click at map point (x, y) in twips; the tip bound to the map answers it.
  void ClickAt(MoTip & /*tip*/, double x, double y, int button = 1, int shift = 0) {
    double tx = 0, ty = 0;
    // The conversion depends on the extent at this moment, so a test sets the extent first.
    // Emitting the signal instead of sending a mouse event leaves button and shift free to choose.
    mMap->FromMapPoint(Point(x, y), &tx, &ty);
    Q_EMIT mMap->MouseDown(button, shift, tx, ty);
  }

  // Members are destroyed in reverse order: the map goes first, then the connection, and the
  // folder with the data files last.
  QTemporaryDir mDir;
  mo::DataConnection mConn;
  std::unique_ptr<mo::Map> mMap;
};

TEST_F(TipListing,
       ListsTheHitLayersInIndexOrderWithSeparatorsAndSkipsBlankFields) {
  AddLayer("far", {{5000, "F1", "x"}});        // no hit
  AddLayer("hidden", {{0, "H1", "x"}}, false); // not visible
  AddLayer("roads", {{0, "R1", "a b"}});       // index 2 after the next
  AddLayer("stands", {{0, "  ", ""}, {0, "S1", "   "}}); // index 0, newest first
  // The extent reaches from -200 to 6000 so that the square at 5000 is in view too; "far" is left
  // out because the click misses it, not because it is off the map.
  mMap->SetExtent(mo::Rectangle(-200, 300, 6000, -200));
  opener_test::Settle();

  MoTip tip;
  tip.Ini(mMap.get());
  tip.SetKey(true);
  ClickAt(tip, 50, 50);
  // After the four calls "stands" has index 0 and "roads" index 1. A dashed line precedes each
  // feature and the double line parts the layers. The older record of "stands" has only blank
  // fields, so all it adds is the second dashed line.
  EXPECT_EQ(tip.TipText().toStdString(), "stands:\n"
                                         "-------------------------------\n"
                                         "名称=S1\n"
                                         "-------------------------------\n"
                                         "==============\n"
                                         "roads:\n"
                                         "-------------------------------\n"
                                         "名称=R1\n"
                                         "备注=a b\n");
  EXPECT_EQ(tip.Style(), 65);
  ASSERT_NE(tip.TipWindow(), nullptr);

  // No hits at all: an empty balloon.
  ClickAt(tip, 3000, 50);
  // x = 3000 lies between the squares at 0 to 100 and the one at 5000 to 5100. The old listing
  // must go, while the style stays 65.
  EXPECT_TRUE(tip.TipText().isEmpty());
  EXPECT_EQ(tip.Style(), 65);
}

// A layer in another system than the map's is drawn carried into the map's;
// the tip finds its feature where it is drawn. The map is in CGCS2000 zone
// 38, the layer in the same projection without the zone number in front.
TEST_F(TipListing, FindsTheFeatureOfALayerInAnotherSystemWhereItIsDrawn) {
  constexpr double X0 = 38500000, Y0 = 4500000, kZone = 38000000;
  const auto system = [](int code) {
    mo::ProjCoordSys p;
    // EXPECT is used because ASSERT needs a function returning void, and this lambda returns the
    // system.
    EXPECT_TRUE(p.SetType(code)) << code;
    return mo::CoordSys(p);
  };
  mo::TableDesc t;
  t.SetFieldCount(1);
  t.SetFieldName(0, QStringLiteral("名称"));
  t.SetFieldLength(0, 20);
  const auto ds = mConn.AddGeoDataset(QStringLiteral("zone"), mo::moShapeTypePolygon, t);
  ASSERT_NE(ds, nullptr);
  const auto rs = ds->Records();
  rs->AddNew();
  // The square is stored at x = 38500000 - 38000000 = 500000, while the map shows it at 38500000.
  // The click below uses the map's value, so comparing it with the stored numbers without
  // conversion would find nothing.
  rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(Square(X0 - kZone, Y0, 100))));
  rs->Fields(QStringLiteral("名称")).SetValue(QStringLiteral("Z1"));
  ASSERT_TRUE(rs->Update());
  ASSERT_TRUE(rs->StopEditing());
  mo::MapLayer layer;
  layer.SetGeoDataset(mConn.FindGeoDataset(QStringLiteral("zone")));
  layer.SetName(QStringLiteral("zone"));
  layer.SetCoordinateSystem(system(4547));
  ASSERT_TRUE(mMap->Layers().Add(layer));
  mMap->SetCoordinateSystem(system(4526));
  mMap->SetExtent(mo::Rectangle(X0 - 200, Y0 + 300, X0 + 600, Y0 - 200));
  opener_test::Settle();

  MoTip tip;
  tip.Ini(mMap.get());
  tip.SetKey(true);
  ClickAt(tip, X0 + 50, Y0 + 50);
  EXPECT_EQ(tip.TipText().toStdString(), "zone:\n"
                                         "-------------------------------\n"
                                         "名称=Z1\n");
  // 400 is beyond the 100 wide square but inside the extent, which ends at X0 + 600.
  ClickAt(tip, X0 + 400, Y0 + 50);
  EXPECT_TRUE(tip.TipText().isEmpty());
}

TEST_F(TipListing, OnlyAPlainLeftClickCountsAndTipModeOffClearsTheTip) {
  AddLayer("stands", {{0, "S1", ""}});
  mMap->SetExtent(mo::Rectangle(-200, 300, 400, -200));
  opener_test::Settle();
  MoTip tip;
  tip.Ini(mMap.get());
  tip.SetKey(true);
  ClickAt(tip, 50, 50);
  const QString listed = tip.TipText();
  // With an empty listing the comparisons after the ignored clicks would prove nothing.
  ASSERT_FALSE(listed.isEmpty());
  QWidget *window = tip.TipWindow();

  ClickAt(tip, 50, 50, 2, 0); // right button
  ClickAt(tip, 50, 50, 1, 1); // with Shift
  // The same window and the same text show that the ignored clicks neither rebuilt nor cleared the
  // tip.
  EXPECT_EQ(tip.TipWindow(), window);
  EXPECT_EQ(tip.TipText(), listed);

  tip.SetKey(false);
  EXPECT_TRUE(tip.TipText().isEmpty());
  // Show puts a text up again, so that the next click has something to clear. With tip mode off
  // that click still leaves an empty tip of style 65 owned by the map.
  tip.Show(mMap.get(), "x");
  ClickAt(tip, 50, 50);
  EXPECT_TRUE(tip.TipText().isEmpty());
  EXPECT_EQ(tip.Style(), 65);
  EXPECT_EQ(tip.Owner(), mMap.get());
}

TEST(MoTip, ShowGivesARectangularTipWithBarsAsLineBreaks) {
  QWidget owner;
  MoTip tip;
  // -1 stands for no tip, before the first one is made as well as after a refused one.
  EXPECT_EQ(tip.Style(), -1);
  tip.Show(&owner, "林班|小班");
  EXPECT_EQ(tip.Style(), 128); // rectangular, bit 128 kept
  EXPECT_EQ(tip.TipText(), QStringLiteral("林班\r\n小班"));
  EXPECT_EQ(tip.FirstTipText(), QStringLiteral("林班\r\n小班"));
  EXPECT_EQ(tip.FontName(), "Tahoma");
  EXPECT_EQ(tip.FontSize(), 9);

  tip.Hide(&owner);
  // Hide leaves an empty tip of style 65 rather than none, which would read -1.
  EXPECT_EQ(tip.Style(), 65);
  EXPECT_TRUE(tip.TipText().isEmpty());
  EXPECT_EQ(tip.FirstTipText(),
            QStringLiteral("林班\r\n小班")); // the first stays
}

TEST(MoTip, ABadOwnerStyleOrIconLeavesNoTip) {
  QWidget owner;
  MoTip tip;
  // Each case breaks one rule: no owner, style 2, style 66 = 64 + 2, icon 4 and icon -1. The other
  // values in each row are accepted elsewhere in these tests.
  struct Case {
    bool owner;
    int style;
    int icon;
  } cases[] = {
      {false, 0, 0}, {true, 2, 0}, {true, 66, 0}, {true, 64, 4}, {true, 1, -1}};
  for (const Case &c : cases) {
    // The sums 0, 20, 660, 644 and 9 differ, so the trace tells which case failed.
    SCOPED_TRACE(c.style * 10 + c.icon);
    // Every round starts from a valid tip, so the null window below shows that a refused call also
    // removes the tip that was there.
    ASSERT_NE(tip.CreateTip(&owner, "a", "", 64, 0, false, 0, 0xFFFFFF, -1, -1),
              nullptr);
    EXPECT_EQ(tip.CreateTip(c.owner ? &owner : nullptr, "a", "", c.style,
                            c.icon, false, 0, 0xFFFFFF, -1, -1),
              nullptr);
    EXPECT_EQ(tip.TipWindow(), nullptr);
    EXPECT_EQ(tip.Style(), -1);
    // Without a tip SetTipFont returns 0; with one the tests expect a positive result.
    EXPECT_EQ(tip.SetTipFont("Arial", 10, false, false), 0);
  }
}

TEST(MoTip, DelayTimesBelowFiftyBecomeFifty) {
  QWidget owner;
  MoTip tip;
  // -1 passes through unchanged and is not raised to 50, unlike 0 to 49.
  const std::pair<int, int> cases[] = {{-1, -1}, {0, 50},  {10, 50},
                                       {49, 50}, {50, 50}, {800, 800}};
  for (const auto &[given, kept] : cases) {
    tip.CreateTip(&owner, "a", "", 1, 0, false, 0, 0xFFFFFF, given, 3000);
    EXPECT_EQ(tip.DelayTime(), kept) << given;
    EXPECT_EQ(tip.VisibleTime(), 3000);
  }
}

TEST(MoTip, FontSizesAreClampedAndTheNameTrimmed) {
  QWidget owner;
  MoTip tip;
  // The tip has to exist first, since SetTipFont returns 0 without one.
  ASSERT_NE(tip.CreateTip(&owner, "a", "t", 0, 1, false, 0, 0xFFFFFF, -1, -1),
            nullptr);
  // Sizes are held within 8 to 36, both ends included: 40 becomes 36 and 5 becomes 8.
  const std::pair<int, int> cases[] = {
      {40, 36}, {5, 8}, {8, 8}, {36, 36}, {12, 12}};
  for (const auto &[given, kept] : cases) {
    EXPECT_GT(tip.SetTipFont(" 宋体 ", given, true, true), 0);
    EXPECT_EQ(tip.FontSize(), kept) << given;
  }
  EXPECT_EQ(tip.FontName(), QStringLiteral("宋体"));
  EXPECT_TRUE(tip.Bold());
  EXPECT_TRUE(tip.Italic());
  const int at8 = tip.SetTipFont("Arial", 8, false, false);
  // The returned value follows the clamped size: asking for 5 gives the same as 8, and 40 the same
  // as 36. The last check rules out a result that ignores the size.
  EXPECT_EQ(tip.SetTipFont("Arial", 5, false, false), at8);
  const int at36 = tip.SetTipFont("Arial", 36, false, false);
  EXPECT_EQ(tip.SetTipFont("Arial", 40, false, false), at36);
  EXPECT_GT(at36, at8);
}

TEST(MoTip, EqualColoursFallBackToTheSystemTipColours) {
  QWidget owner;
  MoTip tip;
  // Text and background in one colour would be unreadable, so neither is kept; the two different
  // colours further down are kept exactly as given.
  tip.CreateTip(&owner, "a", "", 0, 0, false, 0x123456, 0x123456, -1, -1);
  EXPECT_NE(tip.TextColor(), tip.BackColor());
  EXPECT_NE(tip.TextColor(), 0x123456);
  tip.CreateTip(&owner, "a", "", 0, 0, false, 0x0000FF, 0x00FF00, -1, -1);
  EXPECT_EQ(tip.TextColor(), 0x0000FF);
  EXPECT_EQ(tip.BackColor(), 0x00FF00);
}

} // namespace
