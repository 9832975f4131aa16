// The point entry control: its input coordinate system and file, the two
// forms of the typed point kept in step, the keys of X and Y, and what the
// host gets back.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "coords/DegreeText.h"
#include "coordwin/GeoSiteFormat.h"
#include "coordwin/SiteText.h"
#include "coordwin/frmProjectionList.h"
#include "tests/coordwin/PickerScript.h"
#include "platform/ctl/SSTab.h"
#include "platform/vb/Screen.h"
#include "tests/coordwin/CoordWinFixtures.h"
#include "tests/coordwin/WindowShots.h"

namespace {

using coordwin_test::kBeijing1954Zone38;
using coordwin_test::kCgcs2000Zone38;
using coordwin_test::System;

// Tests an entry for one point that can be typed as X and Y (Text1, Text2) or as longitude and
// latitude (GeoSiteFormat1, GeoSiteFormat2), where a change in one form rewrites the other. Typed
// numbers are read in the input system, which is kept in a file; GetProjPoint and GetGeoPoint give
// the point in the output system set by the host, and nothing before one is set. Expected
// coordinates come mostly from the same myMoProjection conversions, so the tests check which
// systems are applied and when, not the projection formulas.
const QString kBeijingName = QStringLiteral("Beijing 1954 3-degree Gauss-Kruger zone 38 [2414]");
const QString kCgcsName = QStringLiteral("CGCS2000 3-degree Gauss-Kruger zone 38 [4526]");

// A point of zone 38 (central meridian 114°) and its longitude and latitude.
constexpr double kX = 38452345.5, kY = 4512345.25;

// Each test starts with Beijing 1954 zone 38 as the system coordinate system, set before a
// SiteText is built because the constructor may take it as input system. Where a test changes
// nothing else, input and output are then the same system and points pass through unshifted.
class SiteTextTest : public coordwin_test::OwnProgramFolder {
 protected:
  void SetUp() override {
    OwnProgramFolder::SetUp();
    mySysCoordinateSystem() = System(kBeijing1954Zone38);
  }
  // The geographic form of a point of `cs`, through the map objects.
  static mo::Point Geo(const mo::CoordSys& cs, double x, double y) {
    // The target is the geographic system that `cs` itself rests on, so no datum shift takes part.
    return myMoProjection().ChangePointCoordinateSystem(
        x, y, cs, cs.AsProjCoordSys().GeoCoordSys());
  }
};

TEST_F(SiteTextTest, TheFirstControlWritesTheSystemCoordinateSystemAsItsInputSystem) {
  const QString file = SiteText::InProjCoordSysPath();
  // With a file already there the control would read it, and the fallback would not be tested.
  ASSERT_FALSE(QFile::exists(file));
  SiteText first;
  // Asks for the very same object, not an equal one; the file below can only be compared by
  // content.
  EXPECT_TRUE(first.InProjCoordSysValue().AsProjCoordSys().SameObject(
      mySysCoordinateSystem().AsProjCoordSys()));
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_TRUE(myMoProjection().CompareCoordinateSystem(
      myMoProjection().ReadCoordinateSystemFile(file), mySysCoordinateSystem()));
  EXPECT_EQ(first.Command1->toolTip(), kBeijingName);

  // A later control reads the file and leaves it alone.
  ASSERT_TRUE(myMoProjection().WriteCoordinateSystemFile(file, System(kCgcs2000Zone38)));
  const QByteArray bytes = coordwin_test::Bytes(file);
  SiteText second;
  EXPECT_EQ(second.Command1->toolTip(), kCgcsName);
  EXPECT_EQ(coordwin_test::Bytes(file), bytes);
}

TEST_F(SiteTextTest, AGeographicInputFileIsTakenAsAProjectedSystem) {
  ASSERT_TRUE(myMoProjection().WriteCoordinateSystemFile(SiteText::InProjCoordSysPath(),
                                                         System(4214)));
  SiteText c;
  // The degrees then act as the X and Y of a projected system, which is why 114.5 and 40.25 appear
  // unchanged in the number boxes below.
  ASSERT_TRUE(c.InProjCoordSysValue().IsProjected());
  c.SetOutProjCoordSysValue(c.InProjCoordSysValue());
  c.SetGeoPoint1(114.5, 40.25);
  EXPECT_EQ(c.Text1->text(), QStringLiteral("114.5"));
  EXPECT_EQ(c.Text2->text(), QStringLiteral("40.25"));
}

TEST_F(SiteTextTest, ThePickerChoosesTheInputSystemAndCancellingChangesNothing) {
  SiteText c;
  const QString file = SiteText::InProjCoordSysPath();
  const QByteArray before = coordwin_test::Bytes(file);
  // Preset to another value, so the 2 found after the click must have been set by the click.
  frmProjectionList::ShowType = 0;

  // Queued first because the click does not return while the modal picker is open; the timer fires
  // inside the picker's own event loop.
  coordwin_test::AnswerPicker(QString());
  c.Command1->click();
  EXPECT_EQ(frmProjectionList::ShowType, 2);
  EXPECT_TRUE(c.InProjCoordSysValue().AsProjCoordSys().SameObject(
      mySysCoordinateSystem().AsProjCoordSys()));
  EXPECT_EQ(coordwin_test::Bytes(file), before);
  EXPECT_EQ(c.Command1->toolTip(), kBeijingName);

  coordwin_test::AnswerPicker(kCgcsName);
  c.Command1->click();
  // A choice must reach three places: the control's input system, the file that later controls
  // read, and the tooltip.
  EXPECT_TRUE(myMoProjection().CompareCoordinateSystem(c.InProjCoordSysValue(),
                                                       System(kCgcs2000Zone38)));
  EXPECT_TRUE(myMoProjection().CompareCoordinateSystem(
      myMoProjection().ReadCoordinateSystemFile(file), System(kCgcs2000Zone38)));
  EXPECT_EQ(c.Command1->toolTip(), kCgcsName);
}

TEST_F(SiteTextTest, ControlsKeepTheirTwipsPlacesAndTheControlItsSize) {
  using vb::Screen::PxX;
  using vb::Screen::PxY;
  SiteText c;
  c.resize(1000, 1000);
  // The resize to 1000 by 1000 has no effect: the control keeps its own size.
  EXPECT_EQ(c.size(), QSize(PxX(2940), PxY(1155)));
  EXPECT_EQ(c.Command1->geometry(), QRect(PxX(2310), PxY(50), PxX(600), PxY(260)));
  EXPECT_EQ(c.GeoSiteFormat1->geometry(), QRect(PxX(600), PxY(555), PxX(2205), PxY(270)));
  EXPECT_EQ(c.GeoSiteFormat2->geometry(), QRect(PxX(600), PxY(825), PxX(2205), PxY(270)));
  EXPECT_EQ(c.Text1->geometry(), QRect(PxX(750), PxY(450), PxX(2085), PxY(270)));
  EXPECT_EQ(c.Text2->geometry(), QRect(PxX(750), PxY(760), PxX(2085), PxY(270)));
  EXPECT_EQ(c.Option3->pos(), QPoint(PxX(1360), PxY(360)));
  EXPECT_EQ(c.Label4->pos(), QPoint(PxX(120), PxY(810)));
  // Tab 1 first; the strip leaves the first row of controls free.
  EXPECT_EQ(c.SSTab1->Tab(), 1);
  EXPECT_EQ(c.SSTab1->TabCaption(0), QStringLiteral("地理坐标"));
  EXPECT_EQ(c.SSTab1->TabCaption(1), QStringLiteral("投影坐标"));
  EXPECT_TRUE(c.Option3->isChecked());
  // Option3 starts 360 twips down, so a taller tab strip would cover it.
  EXPECT_LE(c.SSTab1->tabBar()->sizeHint().height(), PxY(360));
}

TEST_F(SiteTextTest, ScreenshotsShowBothTabs) {
  QWidget host;
  auto* c = new SiteText(&host);
  // Leaves a margin of 10 pixels on each side of the control, together with the move below.
  host.resize(c->size() + QSize(20, 20));
  c->move(10, 10);
  c->SetOutProjCoordSysValue(mySysCoordinateSystem());
  c->SetProjPoint1(kX, kY);
  EXPECT_FALSE(coordwin_test::SaveShot(&host, QStringLiteral("SiteText-projected")).isEmpty());
  c->SSTab1->SetTab(0);
  EXPECT_FALSE(coordwin_test::SaveShot(&host, QStringLiteral("SiteText-geographic")).isEmpty());
}

TEST_F(SiteTextTest, NothingConvertsBeforeTheHostSetsTheOutputSystem) {
  SiteText c;
  EXPECT_FALSE(c.GetProjPoint().has_value());
  EXPECT_FALSE(c.GetGeoPoint().has_value());
  c.Text1->setText(QStringLiteral("38452345.5"));
  // The typed X has not moved the longitude, as no output system is set.
  EXPECT_EQ(c.GeoSiteFormat1->Value(), 0);
  c.SetProjPoint1(kX, kY);
  // SetProjPoint1 was ignored as well: Y still shows its initial 0.
  EXPECT_EQ(c.Text2->text(), QStringLiteral("0"));
}

TEST_F(SiteTextTest, SetProjPointShowsTheSamePointInBothTabsWithoutTypingBack) {
  SiteText c;
  c.SetOutProjCoordSysValue(mySysCoordinateSystem());
  c.SetProjPoint1(kX, kY);
  // The DMS text of the angles reads back a little off the point; had the
  // angles' change been taken for typing, X and Y would be rewritten from it.
  EXPECT_EQ(c.Text1->text(), QStringLiteral("38452345.5"));
  EXPECT_EQ(c.Text2->text(), QStringLiteral("4512345.25"));
  const mo::Point geo = Geo(mySysCoordinateSystem(), kX, kY);
  // The tolerance allows for the angle being read back from its shown digits.
  EXPECT_NEAR(c.GeoSiteFormat1->Value(), geo.X(), 1e-9);
  EXPECT_NEAR(c.GeoSiteFormat2->Value(), geo.Y(), 1e-9);
  const auto p = c.GetProjPoint();
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->X(), kX, 1e-6);
  EXPECT_NEAR(p->Y(), kY, 1e-6);
  // The texts as a GPX list holds them.
  c.SetProjPoint1(QStringLiteral("38450000"), QStringLiteral("4500000.5"));
  EXPECT_EQ(c.Text2->text(), QStringLiteral("4500000.5"));
}

TEST_F(SiteTextTest, TypingOneFormUpdatesTheOther) {
  SiteText c;
  c.SetOutProjCoordSysValue(mySysCoordinateSystem());
  c.SetProjPoint1(kX, kY);

  // Clearing Y sets it to 0 and moves the angles with it.
  c.Text2->selectAll();
  QTest::keyClick(c.Text2, Qt::Key_Backspace);
  // An empty box would be no number, so it turns into 0, and the angles are then those of (kX, 0).
  EXPECT_EQ(c.Text2->text(), QStringLiteral("0"));
  const mo::Point atZero = Geo(mySysCoordinateSystem(), kX, 0);
  EXPECT_NEAR(c.GeoSiteFormat1->Value(), atZero.X(), 1e-9);
  EXPECT_NEAR(c.GeoSiteFormat2->Value(), atZero.Y(), 1e-9);

  // An angle typed: X and Y follow, as number texts.
  c.SetProjPoint1(kX, kY);
  // In the degrees form the text "40.5°" can be put in whole, with no minutes or seconds.
  c.GeoSiteFormat2->SetGeoSiteFormat(0);
  c.GeoSiteFormat2->Text3->setText(QStringLiteral("40.5°"));
  // Only the latitude was changed, but both X and Y are expected anew: away from the central
  // meridian X also depends on the latitude.
  const mo::Point expected = myMoProjection().ChangePointCoordinateSystem(
      c.GeoSiteFormat1->Value(), 40.5, mySysCoordinateSystem().AsProjCoordSys().GeoCoordSys(),
      mySysCoordinateSystem());
  EXPECT_EQ(c.Text1->text(), DegreeText::NumberText(expected.X()));
  EXPECT_EQ(c.Text2->text(), DegreeText::NumberText(expected.Y()));
  const auto g = c.GetGeoPoint();
  ASSERT_TRUE(g.has_value());
  EXPECT_NEAR(g->Y(), 40.5, 1e-9);
}

TEST_F(SiteTextTest, TheNumberBoxesTakeANumberOnly) {
  struct Case {
    const char* rule;
    QString text;
    int caret;  // -1: the whole text selected
    QString typed;
    QString expected;
  } cases[] = {
      {"a minus replacing the whole text is no number", "12", -1, "-", "0"},
      {"a minus before the digits", "12", 0, "-", "-12"},
      {"a minus anywhere else is refused", "12", 1, "-", "12"},
      {"a second minus is refused", "-12", 0, "-", "-12"},
      {"a second point is refused", "1.5", 3, ".", "1.5"},
      {"one point is taken", "15", 1, ".", "1.5"},
      {"letters and blanks are refused", "15", 2, "a ,e", "15"},
  };
  // A new control for each case, so no text or caret carries over.
  for (const Case& k : cases) {
    SiteText c;
    c.SetOutProjCoordSysValue(mySysCoordinateSystem());
    c.Text1->setText(k.text);
    if (k.caret < 0)
      c.Text1->selectAll();
    else
      c.Text1->setCursorPosition(k.caret);
    // In the first case the minus replaces the selected "12"; a lone minus is no number, so the
    // box falls back to "0". The last case also refuses "e", so no exponent can be typed.
    QTest::keyClicks(c.Text1, k.typed);
    EXPECT_EQ(c.Text1->text(), k.expected) << k.rule;
  }
}

TEST_F(SiteTextTest, EnterMovesOnAndEndsThePoint) {
  QWidget host;
  auto* c = new SiteText(&host);
  c->SetOutProjCoordSysValue(mySysCoordinateSystem());
  host.show();
  QApplication::setActiveWindow(&host);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  QSignalSpy ended(c, &SiteText::EndEnter);

  c->setFocus();
  EXPECT_TRUE(c->Text1->hasFocus());
  QTest::keyClick(c->Text1, Qt::Key_Return);
  EXPECT_TRUE(c->Text2->hasFocus());
  EXPECT_EQ(ended.count(), 0);
  QTest::keyClick(c->Text2, Qt::Key_Return);
  EXPECT_EQ(ended.count(), 1);

  // Switching tabs takes the focus to the longitude entry, degrees selected.
  c->SSTab1->setCurrentIndex(0);
  EXPECT_TRUE(c->GeoSiteFormat1->Text1->hasFocus());
  EXPECT_EQ(c->GeoSiteFormat1->Text1->selectedText(), QStringLiteral("0"));
  // Enter through the longitude: on to the latitude, whose end ends the point.
  for (int i = 0; i < 3; ++i) QTest::keyClick(c->GeoSiteFormat1->Text1, Qt::Key_Return);
  EXPECT_TRUE(c->GeoSiteFormat2->Text1->hasFocus());
  EXPECT_EQ(ended.count(), 1);
  for (int i = 0; i < 3; ++i) QTest::keyClick(c->GeoSiteFormat2->Text1, Qt::Key_Return);
  EXPECT_EQ(ended.count(), 2);
  // With the geographic tab in front, index 1 is the latitude entry.
  c->TextSetFocus(1);
  EXPECT_TRUE(c->GeoSiteFormat2->Text1->hasFocus());
}

TEST_F(SiteTextTest, TheAngleFormChangesOnlyHowTheAnglesShow) {
  SiteText c;
  c.SetOutProjCoordSysValue(mySysCoordinateSystem());
  c.SetProjPoint1(kX, kY);
  const double lon = c.GeoSiteFormat1->Value();
  c.Option2->click();
  EXPECT_EQ(c.GeoSiteFormat1->GeoSiteFormatValue(), 1);
  EXPECT_EQ(c.GeoSiteFormat2->GeoSiteFormatValue(), 1);
  EXPECT_FALSE(c.GeoSiteFormat1->Text2->isHidden());
  EXPECT_NEAR(c.GeoSiteFormat1->Value(), lon, 1e-12);
  // Rewriting the angles in another form must not count as typing, or X would be recomputed from
  // them.
  EXPECT_EQ(c.Text1->text(), QStringLiteral("38452345.5"));
  c.Option1->click();
  EXPECT_EQ(c.GeoSiteFormat2->GeoSiteFormatValue(), 0);
}

TEST_F(SiteTextTest, ANewInputSystemReadsTheSameNumbersAsAnotherPoint) {
  SiteText c;
  c.SetOutProjCoordSysValue(mySysCoordinateSystem());
  c.SetProjPoint1(kX, kY);
  c.SetInProjCoordSysValue(System(kCgcs2000Zone38));
  // The digits stay and only their meaning changes, so the point given to the host moves.
  EXPECT_EQ(c.Text1->text(), QStringLiteral("38452345.5"));
  const auto p = c.GetProjPoint();
  ASSERT_TRUE(p.has_value());
  const mo::Point expected = myMoProjection().ChangePointCoordinateSystem(
      kX, kY, System(kCgcs2000Zone38), mySysCoordinateSystem());
  EXPECT_NEAR(p->X(), expected.X(), 1e-6);
  EXPECT_NEAR(p->Y(), expected.Y(), 1e-6);
  // Guards the checks above: if both systems gave nearly the same point, a control that skipped
  // the conversion would pass too.
  EXPECT_GT(std::hypot(p->X() - kX, p->Y() - kY), 1.0) << "the datums differ";
}

TEST_F(SiteTextTest, SetGeoPointCarriesTheAnglesOntoTheInputDatum) {
  // Written before the control is built, because the file is read during construction.
  ASSERT_TRUE(myMoProjection().WriteCoordinateSystemFile(SiteText::InProjCoordSysPath(),
                                                         System(kCgcs2000Zone38)));
  SiteText c;
  c.SetOutProjCoordSysValue(mySysCoordinateSystem());  // Beijing 1954
  c.SetGeoPoint1(114.25, 40.75);
  // The angles passed in belong to the output system's datum (4214), while the boxes show them on
  // the input's (4490).
  const mo::Point onInput = myMoProjection().ChangePointCoordinateSystem(
      114.25, 40.75, System(4214), System(4490));
  EXPECT_NEAR(c.GeoSiteFormat1->Value(), onInput.X(), 1e-9);
  EXPECT_NEAR(c.GeoSiteFormat2->Value(), onInput.Y(), 1e-9);
  const auto g = c.GetGeoPoint();
  ASSERT_TRUE(g.has_value());
  // GetGeoPoint shifts the shown angles back to the output datum, so the host gets its own numbers
  // again, apart from small losses on the way there and back.
  EXPECT_NEAR(g->X(), 114.25, 1e-8);
  EXPECT_NEAR(g->Y(), 40.75, 1e-8);
}

}  // namespace
