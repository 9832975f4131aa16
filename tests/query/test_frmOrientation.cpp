// Locating a typed point: in projected X/Y and in longitude/latitude (the
// latter against PROJ's cs2cs), the Ctrl+click back into the entry, the
// zoom buttons, and a closed window that leaves the map alone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "coordwin/SiteText.h"
#include "platform/mo/Map.h"
#include "platform/vb/Screen.h"
#include "query/frmOrientation.h"
#include "tests/coordwin/CoordWinFixtures.h"
#include "tests/map/core/OpenerFixtures.h"

namespace {

using coordwin_test::kCgcs2000Zone38;
using coordwin_test::System;

// The test polygon, the first view and the click positions are all placed relative to this point.
// Both fractions are exact in binary, so the constants themselves add no rounding.
constexpr double kX = 38452345.5, kY = 4512345.25;

// Each test starts with a one-layer map in the program's own coordinate system and an open window
// working on it. The map is complete before the window is shown, and the tests drive the window
// through its boxes and buttons or through clicks on the map.
class Locate : public coordwin_test::OwnProgramFolder {
 protected:
  void SetUp() override {
    OwnProgramFolder::SetUp();
    // This is shared program state. The map is given the same system below, so typed X/Y and map
    // coordinates agree without conversion.
    mySysCoordinateSystem() = System(kCgcs2000Zone38);
    ASSERT_TRUE(mDir.isValid());
    opener_test::MakeShapefile(mDir.path() + "/", "面", mo::moShapeTypePolygon, kX, kY);
    map = opener_test::ShownMap();
    map->SetCoordinateSystem(mySysCoordinateSystem());
    ASSERT_TRUE(map->Layers().Add(opener_test::LayerOf(mDir.path() + "/", "面")));
    // The arguments run left, top, right, bottom, with the larger y as top: 4000 by 3000 map units
    // centred on kX, kY.
    map->SetExtent(mo::Rectangle(kX - 2000, kY + 1500, kX + 2000, kY - 1500));
    w = std::make_unique<frmOrientation>();
    w->Map1 = map.get();
    w->ShowForm(&owner);
    opener_test::Settle();
  }
  void TearDown() override {
    // The window goes first because its Map1 is a raw pointer to the map destroyed next.
    w.reset();
    map.reset();
    OwnProgramFolder::TearDown();
  }
  // FromMapPoint answers in twips, hence the division: at 15 twips a pixel, 3000 twips become 200.
  // The result holds for the current extent, so compute it again after a zoom or pan.
  QPoint Pixel(double x, double y) {
    double tx = 0, ty = 0;
    map->FromMapPoint(mo::Point(x, y), &tx, &ty);
    return QPoint(qRound(tx / vb::Screen::TwipsPerPixelX()), qRound(ty / vb::Screen::TwipsPerPixelY()));
  }
  // Pending events are handled first so that the grab has the latest drawing. The point must be in
  // view, since QImage gives an invalid colour outside the image.
  QColor Shown(double x, double y) {
    opener_test::Settle();
    return map->grab().toImage().pixelColor(Pixel(x, y));
  }
  static void Type(QLineEdit* box, const QString& text) {
    // With the old text selected, the first key replaces it instead of adding to it.
    box->selectAll();
    QTest::keyClicks(box, text);
  }

  QTemporaryDir mDir;
  QWidget owner;
  std::unique_ptr<mo::Map> map;
  std::unique_ptr<frmOrientation> w;
};

TEST_F(Locate, ATypedPointIsCentredAtTheSameScaleInEitherForm) {
  const double width = map->Extent().Width();
  // Projected: X and Y typed, located by the button.
  Type(w->SiteText1->Text1, "38451000");
  Type(w->SiteText1->Text2, "4513000");
  w->Command3->click();
  EXPECT_NEAR(map->Extent().Center().X(), 38451000, 1e-6);
  EXPECT_NEAR(map->Extent().Center().Y(), 4513000, 1e-6);
  EXPECT_NEAR(map->Extent().Width(), width, 1e-6);
  ASSERT_TRUE(w->LocatedPoint());
  EXPECT_EQ(Shown(38451000, 4513000), QColor(Qt::red));

  // Geographic: the angles PROJ gives for kX, kY locate at kX, kY.
  const QString prj = Work() + "/zone.prj", geoPrj = Work() + "/geo.prj";
  // cs2cs needs both ends as files: the projected system and the geographic system it is based on.
  ASSERT_TRUE(mySysCoordinateSystem().Export(prj));
  ASSERT_TRUE(mo::CoordSys(mySysCoordinateSystem().AsProjCoordSys().GeoCoordSys()).Export(geoPrj));
  const auto geo = coordwin_test::Cs2cs(prj, geoPrj, {{kX, kY}});
  ASSERT_EQ(geo.size(), 1u);
  w->SiteText1->SetGeoPoint1(geo[0].first, geo[0].second);
  w->Command3->click();
  // cs2cs writes six decimals of a degree: some 0.1 m.
  EXPECT_NEAR(map->Extent().Center().X(), kX, 0.2);
  EXPECT_NEAR(map->Extent().Center().Y(), kY, 0.2);
}

TEST_F(Locate, EnterInTheSecondBoxLocatesAndGoesBackToTheFirst) {
  Type(w->SiteText1->Text1, "38452000");
  Type(w->SiteText1->Text2, "4512000");
  QTest::keyClick(w->SiteText1->Text2, Qt::Key_Return);
  EXPECT_NEAR(map->Extent().Center().X(), 38452000, 1e-6);
  EXPECT_NEAR(map->Extent().Center().Y(), 4512000, 1e-6);
  // Qt reports no focus widget while none of the application's windows is active, so focus is
  // checked only when there is one.
  if (QApplication::focusWidget()) EXPECT_EQ(QApplication::focusWidget(), w->SiteText1->Text1);
}

TEST_F(Locate, ACtrlClickFillsTheEntryAndMovesTheMarkWithoutPanning) {
  const mo::Rectangle before = map->Extent();
  // Pixel rounds to whole pixels, so the click can miss the wanted point by half a pixel. That is
  // the reason for the tolerance of 20 below.
  const QPoint at = Pixel(kX + 500, kY - 300);
  QTest::mouseClick(map.get(), Qt::LeftButton, Qt::ControlModifier, at);
  ASSERT_TRUE(w->LocatedPoint());
  const mo::Point p = *w->LocatedPoint();
  EXPECT_NEAR(p.X(), kX + 500, 20);
  EXPECT_NEAR(p.Y(), kY - 300, 20);
  EXPECT_NEAR(w->SiteText1->Text1->text().toDouble(), p.X(), 0.01);
  EXPECT_NEAR(w->SiteText1->Text2->text().toDouble(), p.Y(), 0.01);
  EXPECT_DOUBLE_EQ(map->Extent().Left(), before.Left());
  EXPECT_DOUBLE_EQ(map->Extent().Top(), before.Top());
  EXPECT_EQ(Shown(p.X(), p.Y()), QColor(Qt::red));
  // A plain click is no locate.
  QTest::mouseClick(map.get(), Qt::LeftButton, {}, Pixel(kX, kY));
  EXPECT_NEAR(w->LocatedPoint()->X(), p.X(), 1e-9);
}

TEST_F(Locate, TheZoomsKeepTheCentreUntilAPointIsLocatedThenGoToIt) {
  const mo::Point centre = map->Extent().Center();
  const double width = map->Extent().Width();
  w->Command1->click();
  EXPECT_NEAR(map->Extent().Width(), width / 2, 1e-6);
  EXPECT_NEAR(map->Extent().Center().X(), centre.X(), 1e-6);
  EXPECT_NEAR(map->Extent().Center().Y(), centre.Y(), 1e-6);
  w->Command2->click();
  // The factors are 1/2 and 3/2: a width of 4000 becomes 2000, then 3000, which is 0.75 of the
  // start.
  EXPECT_NEAR(map->Extent().Width(), width * 0.75, 1e-6);
  EXPECT_NEAR(map->Extent().Center().X(), centre.X(), 1e-6);

  // A Ctrl+click does not pan, so the view moves to the new point only with the next zoom.
  QTest::mouseClick(map.get(), Qt::LeftButton, Qt::ControlModifier, Pixel(kX + 400, kY + 200));
  const mo::Point p = *w->LocatedPoint();
  w->Command1->click();
  EXPECT_NEAR(map->Extent().Center().X(), p.X(), 1e-6);
  EXPECT_NEAR(map->Extent().Center().Y(), p.Y(), 1e-6);
  w->Command5->click();
  const mo::Rectangle full = map->FullExtent();
  ASSERT_GT(full.Width(), 0);
  EXPECT_NEAR(map->Extent().Center().X(), full.Center().X(), 1e-6);
  EXPECT_NEAR(map->Extent().Center().Y(), full.Center().Y(), 1e-6);
  EXPECT_LT(map->Extent().Width(), 2 * full.Width());
}

TEST_F(Locate, AClosedWindowDrawsNothingAndIgnoresCtrlClicks) {
  Type(w->SiteText1->Text1, "38452000");
  Type(w->SiteText1->Text2, "4512000");
  w->Command3->click();
  // Proves that the mark was there, so that its absence after closing means something.
  ASSERT_EQ(Shown(38452000, 4512000), QColor(Qt::red));
  w->Command4->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->LocatedPoint());
  map->Refresh();
  EXPECT_NE(Shown(38452000, 4512000), QColor(Qt::red));
  QTest::mouseClick(map.get(), Qt::LeftButton, Qt::ControlModifier, Pixel(kX, kY));
  EXPECT_FALSE(w->LocatedPoint());
  // Shown again: the origin until something is located.
  w->ShowForm(&owner);
  ASSERT_TRUE(w->LocatedPoint());
  EXPECT_EQ(w->LocatedPoint()->X(), 0);
}

TEST(MoOrientationShow, OpensOnlyForAMapWithLayers) {
  // No layer is added here, so Show must return without creating a window.
  auto map = opener_test::ShownMap();
  MoOrientation o;
  o.Show(map.get(), nullptr);
  EXPECT_EQ(o.Window(), nullptr);
}

}  // namespace
