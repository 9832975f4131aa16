// The scale bar: what it draws and where (the caption, the unit label, the
// numbers and the red and black segments), the bottom-right box, the
// segment search and count, keeping its place on the map or in the window,
// placement by dragging, zooming to a typed scale; its settings file
// (missing, incomplete, names in any case, folders and files that cannot be
// written); and its settings window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>

#include "map/display/MoScaleBar.h"
#include "map/display/frmScaleBarSet.h"
#include "platform/mo/Map.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/DeepXml.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using mo::Point;
using mo::Rectangle;

// The text of the file's element `name`; a null array when absent.
QByteArray Element(const QByteArray& file, const char* name) {
  // This is a plain text search for the first opening and the first closing tag, exact in case and
  // without attributes. It does no XML parsing, so it can also look into files that would not
  // parse.
  const int b = file.indexOf(QByteArray("<") + name + ">");
  const int e = file.indexOf(QByteArray("</") + name + ">");
  if (b < 0 || e < 0) return QByteArray();
  // Skips the name and its two angle brackets: for "Unit" found at 10 the text starts at 10 + 4 +
  // 2 = 16.
  const int start = b + int(qstrlen(name)) + 2;
  return file.mid(start, e - start);
}

// A settings file; `omit` names one element left out. Tests name only the
// values they change (designated initializers: the rest keep their defaults).
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
struct FileValues {
  // The values are strings, not numbers or booleans, so that a test can also write what the bar
  // has to cope with, such as "abc" for Unit or "-1" for ShowText.
  QString PegMap = "True", Unit = "1", ShowText = "True", ShowPicture = "True", TextForeColor = "0",
          ScaleValue = "10000", SetScale = "True";
  QString FontName = "宋体", FontSize = "9", FontBold = "False";
  QString root = "ScaleBarSymbol";
  QString omit;

  QByteArray Bytes() const {
    QString x = "<?xml version='1.0' encoding='utf-8'?>\n<" + root + ">\n";
    // Each element goes through this helper, the ones inside TextFont too, so `omit` can name
    // either an outer element or a single font property such as "Size".
    auto add = [&](const QString& name, const QString& text) {
      if (name != omit) x += "  <" + name + ">" + text + "</" + name + ">\n";
    };
    add("PegMap", PegMap);
    add("Unit", Unit);
    add("ShowText", ShowText);
    add("ShowPicture", ShowPicture);
    add("TextForeColor", TextForeColor);
    add("ScaleValue", ScaleValue);
    add("SetScale", SetScale);
    // The wrapper is not written by `add`, so leaving out "TextFont" has to be decided here. It
    // drops the tag together with all its font properties, while omitting "Size" keeps the wrapper
    // and the other properties.
    if (omit != "TextFont") {
      x += "  <TextFont>\n";
      add("Name", FontName);
      add("Size", FontSize);
      add("Italic", "False");
      add("Bold", FontBold);
      add("Underline", "False");
      add("Strikethrough", "False");
      x += "  </TextFont>\n";
    }
    x += "</" + root + ">\n";
    return x.toUtf8();
  }
};

// Shared ground for the tests: a temporary folder, a map and an owner widget. The map outlives the
// single bars, so an extent set for one bar still holds for the next one made in the same test.
// Bars are locals or members of a derived fixture and so are destroyed before the map.
class ScaleBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    // The expected positions are worked out in twips at 15 to the pixel: 960 × 480 pixels are
    // 14400 × 7200 twips. With another ratio the numbers below would mean nothing, so the test
    // stops here.
    ASSERT_DOUBLE_EQ(vb::Screen::TwipsPerPixelX(), 15);
    ASSERT_DOUBLE_EQ(vb::Screen::TwipsPerPixelY(), 15);
    // Only the folder is made here, not the file. The test of a missing file relies on that; the
    // others write the file first.
    mPath = mDir.filePath("Model/ScaleBarSymbol.XML");
    QDir().mkpath(mDir.filePath("Model"));
  }

  // A bar on a settings file with these values, bound to a hidden map of
  // the given size in pixels.
  std::unique_ptr<MoScaleBar> Bar(const FileValues& values, int widthPx = 960, int heightPx = 480) {
    // The file must be there before the bar is made, because the constructor reads it. Each call
    // overwrites the file of the bar before.
    opener_test::WriteBytes(mPath, values.Bytes());
    auto bar = std::make_unique<MoScaleBar>(mPath);
    mMap.resize(widthPx, heightPx);
    bar->Ini(&mMap, &mOwner);
    return bar;
  }

  // The worked example: 14400 twips wide, 5003 metres shown.
  void WorkedExtent() { mMap.SetExtent(Rectangle(0, 1, 5003, 0)); }

  // Draws the map once (its after-tracking-layer-draw event) and gives what
  // the bar drew.
  std::vector<MoScaleBar::Drawn> Drawing(const MoScaleBar& bar) {
    // The picture itself is not looked at. Exporting it is a way to make a hidden map draw, and
    // the bar records its items during that drawing.
    const QString png = mDir.filePath("frame.png");
    EXPECT_TRUE(mMap.ExportMap(mo::moExportPNG, png, 1.0));
    return bar.LastDrawing();
  }

  // Segments carry no text, so what remains is the caption, the unit label and the numbers, in the
  // order they were drawn.
  static QStringList Texts(const std::vector<MoScaleBar::Drawn>& items) {
    QStringList out;
    for (const auto& d : items)
      if (!d.text.isEmpty()) out << d.text;
    return out;
  }

  // Map units per twip on the map, across and down.
  double UnitsPerTwipX() const { return mMap.Extent().Width() / mMap.WidthTwips(); }
  double UnitsPerTwipY() const { return mMap.Extent().Height() / mMap.HeightTwips(); }

  QTemporaryDir mDir;
  QString mPath;
  QWidget mOwner;
  // Declared after the owner widget, so it is destroyed before it.
  mo::Map mMap;
};

// ---- drawing --------------------------------------------------------------

TEST_F(ScaleBarTest, TheWorkedExampleDrawsCaptionLabelsAndSegmentsInPlace) {
  struct Case {
    const char* unit;
    double length;
    QStringList texts;
  };
  // 14400 twips are 10 inches or 0.254 m, and 5003 ÷ 0.254 = 19696.85, which is cut to 19696. In
  // metres five segments of 200 fit the 3000-twip box (2878 twips); in kilometres four of 250 do,
  // and the last number is 1 instead of 1000.
  const Case cases[] = {
      {"1", 200, {"比例尺 1：19696", "m", "200", "400", "600", "800", "1000"}},
      {"1000", 250, {"比例尺 1：19696", "km", "0.25", "0.5", "0.75", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    auto bar = Bar({.Unit = c.unit});
    WorkedExtent();
    bar->ShowAtRightBotton(true, 3000, 300);
    EXPECT_EQ(bar->GetScale(), 19696);
    EXPECT_DOUBLE_EQ(bar->GetSegmentLength(bar->Settings().Unit), c.length);

    const auto items = Drawing(*bar);
    EXPECT_EQ(Texts(items), c.texts);
    // The first two texts are the caption and the unit label; the rest are numbers, one for each
    // segment. Five numbers therefore mean 2 + 2 × 5 = 12 items. The assertion below also guards
    // the indexing in the loop.
    const int n = int(c.texts.size()) - 2;
    ASSERT_EQ(items.size(), size_t(2 + 2 * n));

    // The box's top-left corner: control position (14400 − 3050, 7200 − 300).
    const Rectangle e = mMap.Extent();
    // The extent is read back from the map instead of being taken from WorkedExtent, so the
    // vertical checks hold whatever height the map gives the view.
    const double ux = UnitsPerTwipX(), uy = UnitsPerTwipY();
    const double boxLeft = e.Left() + 11350 * ux, cy = e.Top() - 6900 * uy;
    // The last number, centred under the bar's end, keeps 50 twips to the
    // map's right edge (14400 twips): for "1000" the bar moves left by what
    // it would pass, for "1" it stays on the box's left edge.
    const double half = QFontMetricsF(mo::TextSymbol().Font()).horizontalAdvance(c.texts.last()) *
                        vb::Screen::TwipsPerPixelX() / 2;
    // The bar's end lies at 11350 + 2878 = 14228 twips and the number may reach 14350, so the bar
    // moves once half the number's width passes about 122 twips.
    const double cx = std::min(boxLeft, e.Left() + (14400 - 50 - half) * ux - n * c.length);
    // Makes sure that the two cases really take different branches of the minimum; otherwise a
    // change of font could leave the shift untested.
    EXPECT_EQ(cx < boxLeft - 1e-6, c.texts.last() == "1000");
    // Measured by the settings window's own function and with the font from the settings, so the
    // expected height follows whatever font the machine puts in for the one named.
    const double h = bar->SetForm()->StringHeight("比例尺", bar->Settings().TextFont);
    EXPECT_GT(h, 0);
    EXPECT_NEAR(items[0].anchor.X(), cx + n * c.length / 2, 1e-6) << "centred over the bar";
    EXPECT_NEAR(items[0].anchor.Y(), cy + h * uy, 1e-6) << "the caption's height above it";
    EXPECT_NEAR(items[1].anchor.X(), cx, 1e-6) << "the unit stands under the bar's left end";
    EXPECT_NEAR(items[1].anchor.Y(), cy - 120 * uy, 1e-6);
    for (int i = 1; i <= n; ++i) {
      SCOPED_TRACE(i);
      // Number and segment alternate after the two leading items: segment 1 has its number at
      // index 2 and its rectangle at 3, segment 2 at 4 and 5.
      const MoScaleBar::Drawn& number = items[2 * i];
      const MoScaleBar::Drawn& segment = items[2 * i + 1];
      EXPECT_NEAR(number.anchor.X(), cx + i * c.length, 1e-6) << "under the segment's right end";
      EXPECT_NEAR(number.anchor.Y(), cy - 130 * uy, 1e-6);
      ASSERT_TRUE(segment.text.isEmpty());
      EXPECT_NEAR(segment.rect.MinX(), cx + (i - 1) * c.length, 1e-6);
      EXPECT_NEAR(segment.rect.MaxX(), cx + i * c.length, 1e-6);
      EXPECT_NEAR(segment.rect.MaxY(), cy, 1e-6) << "the bar's top on the box's top edge";
      EXPECT_NEAR(segment.rect.MinY(), cy - 60 * uy, 1e-6);
      // Colours hold red in the lowest byte, so 0xFF is pure red and 0 is black. Odd segments are
      // red, which makes the first one at the left red.
      EXPECT_EQ(segment.color, i % 2 ? 0xFF : 0) << "red, then black";
    }
  }
}

TEST_F(ScaleBarTest, TheBottomRightBoxSitsFiftyTwipsFromTheRightEdge) {
  // 667 × 400 pixels: 10005 × 6000 twips; the map shows one unit per twip.
  auto bar = Bar({}, 667, 400);
  // With one unit to the twip the control positions can be read off as map coordinates without a
  // factor.
  mMap.SetExtent(Rectangle(0, 6000, 10005, 0));
  bar->ShowAtRightBotton(true, 3000, 300);
  EXPECT_TRUE(bar->Box().IsEmpty()) << "nothing before the first drawing";
  Drawing(*bar);
  const Rectangle b = bar->Box();
  ASSERT_FALSE(b.IsEmpty());
  // Control positions (10005 − 3050, 6000 − 300) and (10005 − 50, 6000).
  EXPECT_NEAR(b.Left(), 6955, 1e-6);
  // Map coordinates run upwards and control positions downwards: 5700 twips from the top of a
  // 6000-twip map is y = 300, and the lower edge at 6000 is y = 0.
  EXPECT_NEAR(b.Top(), 300, 1e-6);
  EXPECT_NEAR(b.Right(), 9955, 1e-6);
  EXPECT_NEAR(b.Bottom(), 0, 1e-6);
}

TEST_F(ScaleBarTest, WhatIsDrawnFollowsTheSettings) {
  auto bar = Bar({.ShowText = "False", .ShowPicture = "False"});
  WorkedExtent();
  bar->ShowAtRightBotton(true, 3000, 300);
  EXPECT_TRUE(Drawing(*bar).empty());
  EXPECT_FALSE(bar->Box().IsEmpty()) << "the box is still recomputed";

  // The caption alone; with SetScale False it keeps the typed scale at any zoom.
  bar = Bar({.ShowPicture = "False", .ScaleValue = "25000", .SetScale = "False"});
  bar->ShowAtRightBotton(true, 3000, 300);
  WorkedExtent();
  EXPECT_EQ(Texts(Drawing(*bar)), QStringList{"比例尺 1：25000"});
  // Twice the width and so twice the map's scale, which must not show in a caption that holds the
  // typed 25000.
  mMap.SetExtent(Rectangle(0, 1, 10006, 0));
  EXPECT_EQ(Texts(Drawing(*bar)), QStringList{"比例尺 1：25000"});

  // With SetScale True the caption follows the map.
  bar = Bar({.ShowPicture = "False"});
  bar->ShowAtRightBotton(true, 3000, 300);
  mMap.SetExtent(Rectangle(0, 1, 10006, 0));
  // 10006 ÷ 0.254 = 39393.7, again cut and not rounded.
  EXPECT_EQ(Texts(Drawing(*bar)), QStringList{"比例尺 1：39393"});

  // Hidden: nothing; shown again: drawn.
  bar->Hide();
  EXPECT_TRUE(Drawing(*bar).empty());
  bar->Show();
  EXPECT_FALSE(Drawing(*bar).empty());
}

TEST_F(ScaleBarTest, ANarrowBoxStillCarriesABarAThousandTwipsWide) {
  auto bar = Bar({});
  WorkedExtent();
  bar->ShowAtRightBotton(true, 200, 300);
  // 576 twips a segment: one fits into 1000 twips, two do not.
  EXPECT_EQ(Texts(Drawing(*bar)), (QStringList{"比例尺 1：19696", "m", "200"}));
}

TEST_F(ScaleBarTest, AUnitOfZeroOrLessReckonsInKilometresAndNeverLoops) {
  // A search that multiplies its way up from a unit of 0 would stay at 0 and never reach 500
  // twips. Both values are expected to give what 1000 gives: segments of 250 m, 719.6 twips each,
  // labelled in kilometres.
  for (const char* unit : {"0", "-5"}) {
    SCOPED_TRACE(unit);
    auto bar = Bar({.Unit = unit});
    WorkedExtent();
    bar->ShowAtRightBotton(true, 3000, 300);
    EXPECT_EQ(bar->Settings().Unit, QString(unit).toInt()) << "kept as read";
    EXPECT_DOUBLE_EQ(bar->GetSegmentLength(bar->Settings().Unit), 250);
    EXPECT_EQ(Texts(Drawing(*bar)),
              (QStringList{"比例尺 1：19696", "km", "0.25", "0.5", "0.75", "1"}));
  }
}

TEST_F(ScaleBarTest, NothingShownOrNoWidthDrawsNothing) {
  auto bar = Bar({});
  bar->ShowAtRightBotton(true, 3000, 300);
  // No extent yet (no layer, none set).
  EXPECT_EQ(bar->GetScale(), 0);
  EXPECT_EQ(bar->GetSegmentLength(1), 0);
  EXPECT_TRUE(Drawing(*bar).empty());
  // Zooming works from the ratio of the wanted scale to the current one. With a current scale of 0
  // there is no ratio, so the call has to leave the map alone.
  bar->SetScaleValue(5000);
  EXPECT_TRUE(mMap.Extent().IsEmpty()) << "no current scale: nothing to zoom from";

  mMap.SetExtent(Rectangle(0, 1, 5003, 0));
  // The extent is still set here, so this checks the other zero: a control without width, by which
  // a division would fail.
  mMap.resize(0, 0);
  EXPECT_EQ(bar->GetScale(), 0);
  EXPECT_EQ(bar->GetSegmentLength(1), 0);
  // The count never falls below one, not even when a segment's width in twips cannot be reckoned.
  EXPECT_EQ(bar->GetSegmentCount(200, 3000), 1);

  // Without a bound map.
  MoScaleBar unbound(mPath);
  // This bar has read its settings but was never given a map through Ini, so both queries must
  // answer 0 without touching one.
  EXPECT_EQ(unbound.GetSegmentLength(1), 0);
  EXPECT_EQ(unbound.GetScale(), 0);
}

// ---- segments ---------------------------------------------------------------

TEST_F(ScaleBarTest, TheSegmentSearchStepsOneTwoFiveFromTheUnit) {
  auto bar = Bar({});  // 14400 twips wide
  // Lengths reached going up from the unit are found just above 500 twips,
  // going down just below 1000 (the first value inside the window wins).
  struct Case {
    int unit;
    double length;
    double twips;
  };
  // Neighbouring lengths can both lie between 500 and 1000 twips, so the twips are chosen to leave
  // one candidate. Going up, 2.5 at 510 puts 2 at 408, too short; at 700 it would put 2 at 560,
  // and 2 would win. Going down, 0.2 at 990 puts 0.25 at 1237, too long.
  const Case cases[] = {
      {1, 1, 750},       {1, 2, 510},       {1, 2.5, 510},     {1, 5, 510},      {1, 10, 510},
      {1, 20, 510},      {1, 25, 510},      {1, 50, 510},      {1, 100, 510},    {1, 0.5, 990},
      {1, 0.25, 990},    {1, 0.2, 990},     {1, 0.1, 990},     {1, 0.05, 990},   {1000, 1000, 750},
      {1000, 2000, 510}, {1000, 2500, 510}, {1000, 5000, 510}, {1000, 500, 990}, {1000, 250, 990},
      {1000, 200, 990},  {1000, 100, 990},
  };
  for (const Case& c : cases) {
    // The map width at which `length` takes up `twips` of the 14400: for length 2 at 510 twips it
    // is 56.47 units, where 1 is 255 twips and 2 is the first to fit.
    const double width = 14400 * c.length / c.twips;
    mMap.SetExtent(Rectangle(0, width / 1000, width, 0));  // the width as given
    EXPECT_DOUBLE_EQ(bar->GetSegmentLength(c.unit), c.length)
        << "unit " << c.unit << ", " << c.length;
  }
}

TEST_F(ScaleBarTest, EverySegmentIsFiveHundredToAThousandTwipsAtAnyScale) {
  auto bar = Bar({});
  // A factor that is no power of ten makes the widths fall at ever other places within a decade,
  // so the steps 1, 2, 2.5 and 5 all get their turn. The range also shows that the search ends far
  // from the unit in both directions.
  for (double width = 1e-200; width < 1e200; width *= 7.3) {
    mMap.SetExtent(Rectangle(0, width / 1000, width, 0));
    for (int unit : {1, 1000}) {
      const double length = bar->GetSegmentLength(unit);
      const double twips = 14400 * length / mMap.Extent().Width();
      // A length may land exactly on a limit, so the small allowance takes up the rounding of the
      // division. The assertion ends the test at the first bad width instead of reporting
      // hundreds.
      ASSERT_GE(twips, 500 - 1e-9) << width << " " << unit;
      ASSERT_LE(twips, 1000 + 1e-9) << width << " " << unit;
    }
  }
}

TEST_F(ScaleBarTest, TheSegmentCountIsWhatFitsTheWidthAndTheControl) {
  auto bar = Bar({});
  WorkedExtent();  // 200 m is 575.7 twips, 250 m 719.6
  struct Case {
    double length, available;
    int count;
  };
  // Two segments of 200 m take 1151.3 twips, hence one in 1151 and two in 1152. A width of 500
  // holds none, yet the count is 1. With a huge width the control itself sets the limit.
  const Case cases[] = {
      {200, 3000, 5}, {250, 3000, 4}, {200, 1000, 1}, {200, 500, 1},
      {200, 1151, 1}, {200, 1152, 2}, {200, 1e9, 26},  // 14400 ÷ 575.7 + 1, rounded
  };
  for (const Case& c : cases)
    EXPECT_EQ(bar->GetSegmentCount(c.length, c.available), c.count)
        << c.length << " in " << c.available;
}

// ---- keeping its place --------------------------------------------------------

TEST_F(ScaleBarTest, APeggedBarKeepsItsPlaceInTheWindowAnOtherKeepsItOnTheMap) {
  for (const char* peg : {"True", "False"}) {
    SCOPED_TRACE(peg);
    auto bar = Bar({.PegMap = peg});
    WorkedExtent();
    bar->ShowAtRightBotton(true, 3000, 300);
    Drawing(*bar);
    const Rectangle box = bar->Box();
    // The bottom-right placement ends; the box stays where it was.
    bar->ShowAtRightBotton(false, 3000, 300);
    bar->Show();
    const auto before = Drawing(*bar);
    ASSERT_FALSE(before.empty());
    // Item 1 is the unit label, which stands at the bar's left end. Here it is exactly on the
    // box's edge although the last number is again 1000: the shift to the left belongs to the
    // bottom-right placement and ended with it.
    EXPECT_NEAR(before[1].anchor.X(), box.Left(), 1e-6);

    // Pan 1000 m to the east.
    Rectangle e = mMap.Extent();
    e.Offset(1000, 0);
    mMap.SetExtent(e);
    const auto after = Drawing(*bar);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(Texts(after), Texts(before));
    const double moved = after[1].anchor.X() - before[1].anchor.X();
    // Anchors are in map units. A bar that stays put in the window must move 1000 m along with the
    // view; one that stays put on the map does not move at all.
    EXPECT_NEAR(moved, QString(peg) == "True" ? 1000 : 0, 1e-6);
    EXPECT_NEAR(bar->Box().Left(), box.Left(), 1e-9) << "the box itself is not moved";
  }
}

// ---- placement by dragging ------------------------------------------------------

class ScaleBarPlacement : public ScaleBarTest {
 protected:
  void SetUp() override {
    ScaleBarTest::SetUp();
    bar = Bar({}, 400, 300);
    mMap.SetExtent(Rectangle(0, 300, 400, 0));  // one unit a pixel
    mMap.show();
    // Mouse events are sent to the map window, so it has to be on the screen before a test drags
    // on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mMap));
  }
  void TearDown() override { mMap.hide(); }
  // Presses at `from`, drags to `to` and releases: inside the tracking when
  // the press starts one, else right after the press.
  void Drag(QPoint from, QPoint to) {
    // Queued before the press on purpose. A press that starts tracking returns only after the drag
    // has ended, so a move and release issued after it would never be reached.
    QTimer::singleShot(0, [this, to] {
      QTest::mouseMove(&mMap, to);
      QTest::mouseRelease(&mMap, Qt::LeftButton, {}, to);
    });
    QTest::mousePress(&mMap, Qt::LeftButton, {}, from);
    // Runs the event loop. When the press started no tracking, this is where the queued move and
    // release are delivered.
    QTest::qWait(20);  // and the redraw that follows
  }
  // A member of the derived fixture, so it is destroyed before the map it is bound to.
  std::unique_ptr<MoScaleBar> bar;
};

TEST_F(ScaleBarPlacement, ADragWhileArmedMakesTheBoxOnce) {
  QSignalSpy placed(bar.get(), &MoScaleBar::AfterScaleBarDraw);
  Drag(QPoint(20, 30), QPoint(60, 40));
  EXPECT_TRUE(bar->Box().IsEmpty()) << "not armed: a drag is not a placement";
  EXPECT_EQ(placed.count(), 0);

  // The argument says whether the settings window opens after the placement; false leaves it out,
  // so the drag can finish without anyone closing a window.
  bar->Draw(false);
  EXPECT_TRUE(bar->IsPlacementArmed());
  EXPECT_TRUE(bar->IsShown());
  Drag(QPoint(100, 50), QPoint(250, 80));
  // Pixels turn into map units one to one with y reversed: rows 50 and 80 of 300 become a top of
  // 250 and a bottom of 220.
  const Rectangle b = bar->Box();
  ASSERT_FALSE(b.IsEmpty());
  EXPECT_NEAR(b.Left(), 100, 1e-6);
  EXPECT_NEAR(b.Top(), 250, 1e-6);
  EXPECT_NEAR(b.Right(), 250, 1e-6);
  EXPECT_NEAR(b.Bottom(), 220, 1e-6);
  EXPECT_FALSE(bar->IsPlacementArmed());
  EXPECT_EQ(placed.count(), 1);
  EXPECT_FALSE(bar->LastDrawing().empty()) << "drawn in the new box";

  Drag(QPoint(10, 10), QPoint(30, 30));
  EXPECT_NEAR(bar->Box().Left(), 100, 1e-6) << "disarmed after one placement";
  EXPECT_EQ(placed.count(), 1);

  bar->Draw(false);
  // Cancelling has to disarm without a drag having taken place; the old box then stays as it was.
  bar->CancelDraw();
  Drag(QPoint(10, 10), QPoint(30, 30));
  EXPECT_NEAR(bar->Box().Left(), 100, 1e-6);
}

TEST_F(ScaleBarPlacement, APlacementCanOpenTheSettingsWindow) {
  QSignalSpy placed(bar.get(), &MoScaleBar::AfterScaleBarDraw);
  bool windowOpen = false;
  // Starts at −1 so that a window that never opened cannot pass for one that opened before any
  // signal.
  int placedWhileOpen = -1;
  // Closes the settings window as soon as it is shown.
  QTimer closer;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    // The timer is already running before the drag, so its first ticks may find no window, or not
    // yet this one. They do nothing and the next tick looks again.
    if (QApplication::activeModalWidget() != bar->SetForm()) return;
    windowOpen = true;
    // Read before the window is closed, because closing it lets the placement go on and send its
    // signal.
    placedWhileOpen = int(placed.count());
    bar->SetForm()->close();
    closer.stop();
  });
  closer.start();
  bar->Draw(true);
  Drag(QPoint(50, 50), QPoint(200, 100));
  EXPECT_TRUE(windowOpen);
  EXPECT_EQ(placedWhileOpen, 0) << "the event follows the settings window";
  EXPECT_EQ(placed.count(), 1);
}

// ---- zooming to a scale and the owner's end ------------------------------------------

TEST_F(ScaleBarTest, SetScaleValueZoomsAboutTheCentre) {
  auto bar = Bar({});
  WorkedExtent();
  const Point centre = mMap.Extent().Center();
  // The zoom factor is 50000 ÷ 19696 while the true scale is 19696.85, so the map ends at about
  // 50002. The allowance of 5 below covers that and little more.
  bar->SetScaleValue(50000);
  // From the current scale rounded down: about the scale asked for.
  EXPECT_NEAR(bar->GetScale(), 50000, 50000 * 1e-4);
  EXPECT_NEAR(mMap.Extent().Center().X(), centre.X(), 1e-6);
  EXPECT_NEAR(mMap.Extent().Center().Y(), centre.Y(), 1e-6);
  const Rectangle before = mMap.Extent();
  // NaN is listed on its own because every ordering comparison with it is false: a check for zero
  // or less would let it through and spoil the extent.
  for (double bad : {0.0, -100.0, std::nan("")}) {
    bar->SetScaleValue(bad);
    EXPECT_DOUBLE_EQ(mMap.Extent().Width(), before.Width()) << bad;
  }
}

TEST_F(ScaleBarTest, TheOwnersEndReleasesTheMap) {
  opener_test::WriteBytes(mPath, FileValues{}.Bytes());
  // Held by pointer so that the owner can be destroyed while bar and map live on. Bar() is not
  // used here because it would bind the fixture's own widget.
  auto owner = std::make_unique<QWidget>();
  MoScaleBar bar(mPath);
  mMap.resize(960, 480);
  WorkedExtent();
  bar.Ini(&mMap, owner.get());
  bar.ShowAtRightBotton(true, 3000, 300);
  ASSERT_FALSE(Drawing(bar).empty());
  owner.reset();
  EXPECT_EQ(bar.Map1(), nullptr);
  EXPECT_EQ(bar.SetForm()->OwnerForm(), nullptr);
  // A box of 1000 twips would hold one segment and give three texts. Seven texts afterwards
  // (caption, unit and five numbers) show that the old drawing was left untouched.
  bar.ShowAtRightBotton(true, 1000, 300);
  Drawing(bar);
  // No further drawing: what was drawn last still has the 3000-twip bar.
  EXPECT_EQ(Texts(bar.LastDrawing()).size(), 7);
  const QByteArray file = opener_test::ReadBytes(mPath);
  bar.SetParameter(false, 1000, false, false, QFont(), 0, 1, false);
  EXPECT_EQ(opener_test::ReadBytes(mPath), file) << "without a map nothing is stored or written";
  EXPECT_TRUE(bar.Settings().PegMap);
}

// ---- the settings file ---------------------------------------------------------

TEST_F(ScaleBarTest, TheShippedFileShowsTheBarInMetres) {
  EXPECT_EQ(MoScaleBar::DefaultSettingsPath(), vb::App::Path() + "/Model/ScaleBarSymbol.XML");
  // Made without a path, so it reads the file under the application's folder and not one from the
  // temporary folder. The checks below thus pin the content of the file that comes with the
  // program.
  MoScaleBar bar;
  const MoScaleBar::ScaleBarSettings& s = bar.Settings();
  EXPECT_TRUE(s.PegMap);
  EXPECT_EQ(s.Unit, 1);
  EXPECT_TRUE(s.ShowText);
  EXPECT_TRUE(s.ShowPicture);
  EXPECT_EQ(s.TextForeColor, 0);
  EXPECT_EQ(s.ScaleValue, 10000);
  EXPECT_TRUE(s.SetScale);
  EXPECT_EQ(s.TextFont.family(), "宋体");
  EXPECT_EQ(s.TextFont.pointSizeF(), 9);
  EXPECT_FALSE(s.TextFont.bold() || s.TextFont.italic() || s.TextFont.underline() ||
               s.TextFont.strikeOut());
}

TEST_F(ScaleBarTest, SettingsRoundTripThroughSetParameter) {
  auto bar = Bar({});
  WorkedExtent();
  QFont font("Noto Serif CJK SC");
  font.setPointSizeF(10.5);
  font.setBold(true);
  font.setStrikeOut(true);
  // Every value differs from the one in the file, so a value that was not stored would show up.
  // The half sizes 10.5 and 2.5 check that fractions survive being written and read.
  bar->SetParameter(false, 1000, true, false, font, 255, 2.5, false);
  EXPECT_EQ(bar->GetScale(), 19696) << "SetScale False leaves the map";
  const QByteArray file = opener_test::ReadBytes(mPath);
  EXPECT_TRUE(file.startsWith("<?xml version='1.0' encoding='utf-8'?>"));
  EXPECT_EQ(Element(file, "ScaleValue"), "2.5");
  EXPECT_EQ(Element(file, "Size"), "10.5");
  EXPECT_EQ(Element(file, "TextForeColor"), "255");
  const QStringList order = {"PegMap",        "Unit",       "ShowText", "ShowPicture",
                             "TextForeColor", "ScaleValue", "SetScale", "TextFont"};
  // Starting at −1 also catches an absent element: indexOf gives −1, which is not greater than any
  // position reached so far, not even the first.
  int at = -1;
  for (const QString& name : order) {
    const int next = file.indexOf("<" + name.toUtf8() + ">");
    EXPECT_GT(next, at) << name.toStdString();
    at = next;
  }

  // A second bar on the same path, so the values checked come from the file and not from the first
  // bar's memory.
  MoScaleBar again(mPath);
  const MoScaleBar::ScaleBarSettings& s = again.Settings();
  EXPECT_FALSE(s.PegMap);
  EXPECT_EQ(s.Unit, 1000);
  EXPECT_TRUE(s.ShowText);
  EXPECT_FALSE(s.ShowPicture);
  EXPECT_EQ(s.TextFont.family(), "Noto Serif CJK SC");
  EXPECT_EQ(s.TextFont.pointSizeF(), 10.5);
  EXPECT_TRUE(s.TextFont.bold());
  EXPECT_TRUE(s.TextFont.strikeOut());
  EXPECT_EQ(s.TextForeColor, 255);
  EXPECT_EQ(s.ScaleValue, 2.5);
  EXPECT_FALSE(s.SetScale);

  // With SetScale the map is zoomed to the scale given.
  bar->SetParameter(true, 1, true, true, font, 0, 40000, true);
  // As with SetScaleValue, the factor comes from the scale cut to a whole number: 40000 ÷ 19696 ×
  // 19696.85 is about 40002, within the allowance of 4.
  EXPECT_NEAR(bar->GetScale(), 40000, 40000 * 1e-4);
  // A unit other than 1 is stored as 1000.
  bar->SetParameter(true, 7, true, true, font, 0, 40000, false);
  EXPECT_EQ(Element(opener_test::ReadBytes(mPath), "Unit"), "1000");
}

TEST_F(ScaleBarTest, AMissingFileIsWrittenFromTheZeroValuesAndReadOnce) {
  ASSERT_FALSE(QFile::exists(mPath));
  MoScaleBar bar(mPath);
  const QByteArray file = opener_test::ReadBytes(mPath);
  ASSERT_FALSE(file.isEmpty());
  EXPECT_EQ(Element(file, "PegMap"), "False");
  // The unit in memory is 0 at this point, and a unit other than 1 is written as 1000. Reading the
  // new file back then turns the 0 into 1000.
  EXPECT_EQ(Element(file, "Unit"), "1000");
  EXPECT_EQ(Element(file, "ScaleValue"), "0");
  EXPECT_EQ(Element(file, "Name"), "宋体");
  const MoScaleBar::ScaleBarSettings& s = bar.Settings();
  EXPECT_FALSE(s.PegMap || s.ShowText || s.ShowPicture || s.SetScale);
  EXPECT_EQ(s.Unit, 1000) << "read back as written";
  EXPECT_EQ(s.ScaleValue, 0);

  // A folder that is missing is made.
  const QString deep = mDir.filePath("a/b/c/ScaleBarSymbol.XML");
  MoScaleBar deeper(deep);
  EXPECT_TRUE(QFile::exists(deep));
}

TEST_F(ScaleBarTest, AFileWithAGapIsRewrittenWholeKeepingWhatItHeld) {
  for (const char* omit : {"ScaleValue", "PegMap", "Size", "TextFont"}) {
    SCOPED_TRACE(omit);
    // The values differ from the zero values the bar starts with, so the checks can tell what was
    // kept from the file and what was filled in for the gap.
    opener_test::WriteBytes(mPath, FileValues{.Unit = "1",
                            .TextForeColor = "65280",
                            .ScaleValue = "25000",
                            .FontName = "Noto Sans CJK SC",
                            .FontBold = "True",
                            .omit = omit}
                     .Bytes());
    MoScaleBar bar(mPath);
    const QByteArray file = opener_test::ReadBytes(mPath);
    for (const char* name :
         {"PegMap", "Unit", "ShowText", "ShowPicture", "TextForeColor", "ScaleValue", "SetScale",
          "Name", "Size", "Italic", "Bold", "Underline", "Strikethrough"})
      EXPECT_FALSE(Element(file, name).isNull()) << name;
    const MoScaleBar::ScaleBarSettings& s = bar.Settings();
    const QString gap = omit;
    EXPECT_EQ(s.PegMap, gap != "PegMap") << "a missing element keeps the value in memory";
    EXPECT_EQ(s.Unit, 1);
    EXPECT_EQ(s.ScaleValue, gap == "ScaleValue" ? 0 : 25000);
    EXPECT_TRUE(s.SetScale && s.ShowText && s.ShowPicture);
    EXPECT_EQ(s.TextForeColor, 65280);
    // Without the font group the name and the weight fall back to the font held in memory. With
    // only the size gone, the name and the bold setting of the file are kept.
    EXPECT_EQ(s.TextFont.family(), gap == "TextFont" ? "宋体" : "Noto Sans CJK SC");
    EXPECT_EQ(s.TextFont.bold(), gap != "TextFont");
    // The size is 9 even when it is the gap, because the font in memory has the same size as the
    // one in the file.
    EXPECT_EQ(s.TextFont.pointSizeF(), 9);
  }
}

TEST_F(ScaleBarTest, ElementNamesAreFoundInAnyCaseButTheRootIsExact) {
  QByteArray bytes = FileValues{.Unit = "1", .ScaleValue = "5000"}.Bytes();
  // The closing angle bracket is part of the pattern, so opening and closing tags change alike and
  // the document stays well formed.
  bytes.replace("PegMap>", "pegmap>")
      .replace("Unit>", "UNIT>")
      .replace("ScaleValue>", "scaleVALUE>");
  bytes.replace(">True<", ">true<");
  opener_test::WriteBytes(mPath, bytes);
  MoScaleBar bar(mPath);
  EXPECT_EQ(opener_test::ReadBytes(mPath), bytes) << "complete: not rewritten";
  EXPECT_TRUE(bar.Settings().PegMap);
  EXPECT_EQ(bar.Settings().Unit, 1);
  EXPECT_EQ(bar.Settings().ScaleValue, 5000);

  // Booleans may be numbers.
  opener_test::WriteBytes(mPath, FileValues{.PegMap = "0", .ShowText = "-1"}.Bytes());
  MoScaleBar numbers(mPath);
  EXPECT_FALSE(numbers.Settings().PegMap);
  EXPECT_TRUE(numbers.Settings().ShowText);

  // Another root and a broken file are kept aside and told; an incomplete
  // one is rewritten from what it held.
  const struct {
    QByteArray bad;
    const char* told;
  } bads[] = {{FileValues{.root = "scalebarsymbol"}.Bytes(), "的根元素不是“ScaleBarSymbol”"},
              {QByteArray("<ScaleBarSymbol><PegMap>"), "不是完整的XML文档"},
              {FileValues{.Unit = "abc"}.Bytes(), nullptr}};
  for (const auto& [bad, told] : bads) {
    opener_test::WriteBytes(mPath, bad);
    testing_support::ScriptedResponder boxes;
    // An answer is scripted only where a message is expected. The file with the unreadable unit
    // counts as one with a gap and is completed without a word.
    if (told) boxes.Msg(vb::vbOK);
    MoScaleBar rewritten(mPath);
    if (told) {
      ASSERT_EQ(boxes.Prompts().size(), 1u);
      // Only the beginning of the message is compared here; the next test checks a full text.
      EXPECT_TRUE(boxes.Prompts()[0].prompt.startsWith(QStringLiteral("比例尺设置文件“%1”%2")
                                                             .arg(mPath, QString::fromUtf8(told))))
          << boxes.Prompts()[0].prompt.toStdString();
      EXPECT_EQ(opener_test::ReadBytes(mPath + ".bad"), bad);
      // Frees the name, so the next case cannot find this case's file and take it for its own.
      QFile::remove(mPath + ".bad");
    }
    const QByteArray file = opener_test::ReadBytes(mPath);
    EXPECT_NE(file, bad);
    EXPECT_TRUE(file.contains("<ScaleBarSymbol>"));
    EXPECT_FALSE(Element(file, "Unit").isNull());
  }
}

// A settings file larger than 1 MB or nesting elements deeper than 64 is not
// parsed (200,000 nested elements kept the bar's making busy for minutes):
// it is kept aside under ".bad", the user is told, and the bar goes on with
// the zero values written anew. A file at the depth limit is read as usual.
TEST_F(ScaleBarTest, AFileTooLargeOrTooDeepIsKeptAsideAndTheDefaultsAreTold) {
  // The root counts as a level of its own: 64 elements put inside it nest 65 deep and are refused,
  // 63 nest 64 deep and are read.
  const auto nestedIn = [](const QByteArray& file, int depth) {
    QByteArray inner;
    for (int i = 0; i < depth; ++i) inner += "<a>";
    for (int i = 0; i < depth; ++i) inner += "</a>";
    return QByteArray(file).replace("</ScaleBarSymbol>", inner + "</ScaleBarSymbol>");
  };
  const QByteArray good = FileValues{.ScaleValue = "5000"}.Bytes();
  // The first file breaks both limits and is refused for its size, so the size is checked before
  // the depth. The second is kept below 1 MB to reach the depth check.
  const struct {
    const char* what;
    QByteArray file;
    const char* reason;
  } refused[] = {
      {"200,000 nested elements (1.4 MB)", testing_support::NestedXml("ScaleBarSymbol", 200000), "大于1 MB"},
      {"100,000 nested elements (0.7 MB)", testing_support::NestedXml("ScaleBarSymbol", 100000), "的元素嵌套超过64层"},
      {"a complete file of 1.1 MB", testing_support::Padded(good, 1100 * 1024), "大于1 MB"},
      {"a complete file nesting 65 deep", nestedIn(good, 64), "的元素嵌套超过64层"},
  };
  int n = 0;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // Each case has its own folder, so a ".bad" file or a rewritten one from an earlier case
    // cannot satisfy the checks.
    const QString path = mDir.filePath(QStringLiteral("Model%1/ScaleBarSymbol.XML").arg(++n));
    opener_test::WriteBytes(path, c.file);
    testing_support::ScriptedResponder boxes;
    boxes.Msg(vb::vbOK);
    MoScaleBar bar(path);
    ASSERT_EQ(boxes.Prompts().size(), 1u);
    EXPECT_EQ(boxes.Prompts()[0].prompt,
              QStringLiteral("比例尺设置文件“%1”%2，没有读取，使用默认设置。\n"
                             "原文件已改名为“%1.bad”。")
                  .arg(path, QString::fromUtf8(c.reason)));
    EXPECT_EQ(opener_test::ReadBytes(path + ".bad"), c.file);
    EXPECT_FALSE(Element(opener_test::ReadBytes(path), "Unit").isNull()) << "written anew";
    // Two of the refused files hold a scale of 5000 and visible texts. Zero and False show that
    // nothing at all was taken from them.
    EXPECT_EQ(bar.Settings().ScaleValue, 0);
    EXPECT_FALSE(bar.Settings().ShowText);
  }

  const QByteArray atLimit = nestedIn(good, 63);
  opener_test::WriteBytes(mPath, atLimit);
  MoScaleBar bar(mPath);
  EXPECT_EQ(bar.Settings().ScaleValue, 5000);
  EXPECT_EQ(opener_test::ReadBytes(mPath), atLimit) << "complete: not rewritten";
}

TEST_F(ScaleBarTest, AFolderOrFileThatCannotBeWrittenIsToldOnceAndTheValuesStay) {
  // A file stands where the folder would be made.
  opener_test::WriteBytes(mDir.filePath("blocker"), "x");
  const QString folder = mDir.filePath("blocker/Model/");
  {
    testing_support::ScriptedResponder boxes;
    // The script also holds the expected text, with the folder's closing slash as it was passed
    // in.
    boxes.Msg(vb::vbOK, "系统无法创建目录：\n" + folder);
    MoScaleBar bar(folder + "ScaleBarSymbol.XML");
    EXPECT_EQ(boxes.Prompts().size(), 1u);
    EXPECT_EQ(boxes.Prompts()[0].title, "提示");
    EXPECT_FALSE(bar.Settings().ShowText);
    EXPECT_EQ(bar.Settings().TextFont.family(), "宋体");
    mMap.resize(960, 480);
    WorkedExtent();
    bar.Ini(&mMap, &mOwner);
    // This tries to write the file again and fails again. The bar has to remember that it has
    // already told the user, and still take over the values.
    bar.SetParameter(true, 1, true, true, QFont("宋体", 9), 0, 10000, false);
    EXPECT_EQ(boxes.Prompts().size(), 1u) << "told once";
    EXPECT_TRUE(bar.Settings().ShowText) << "the bar goes on with the values given";
  }
  // A folder stands where the file would be written.
  const QString path = mDir.filePath("Model/Taken.XML");
  // Makes a folder under the very name of the file, so the parent folder exists and only the
  // writing can fail.
  ASSERT_TRUE(QDir().mkpath(path));
  {
    testing_support::ScriptedResponder boxes;
    boxes.Msg(vb::vbOK, "无法写入文件：\n" + path);
    MoScaleBar bar(path);
    EXPECT_EQ(boxes.Prompts().size(), 1u);
    // Nothing was written, so nothing could be read back: the unit stays 0 here, where a
    // successfully written file would have made it 1000.
    EXPECT_EQ(bar.Settings().Unit, 0);
  }
}

// ---- the settings window ----------------------------------------------------------

class ScaleBarSetForm : public ScaleBarTest {
 protected:
  // Runs `check` on the settings window while ShowSetForm shows it, then
  // closes it.
  void WhileShown(MoScaleBar& bar, const std::function<void(frmScaleBarSet&)>& check) {
    // ShowSetForm returns only after the window is closed, so the check is queued first and runs
    // inside it. The flag catches the case that the window never ran its event loop and `check`
    // was skipped, which would otherwise pass unnoticed.
    bool ran = false;
    QTimer::singleShot(0, [&] {
      frmScaleBarSet* f = bar.SetForm();
      EXPECT_EQ(QApplication::activeModalWidget(), f);
      check(*f);
      ran = true;
      f->close();
    });
    bar.ShowSetForm();
    EXPECT_TRUE(ran);
  }
};

TEST_F(ScaleBarSetForm, ShowSetFormFillsTheWindowFromTheSettings) {
  auto bar = Bar({.PegMap = "False",
                  .Unit = "1",
                  .ShowText = "False",
                  .TextForeColor = "255",
                  .ScaleValue = "5",
                  .SetScale = "False",
                  .FontBold = "True"});
  WorkedExtent();
  WhileShown(*bar, [](frmScaleBarSet& f) {
    EXPECT_EQ(f.windowTitle(), "设置");
    // The boxes stand for ShowPicture, ShowText and PegMap in this order. The second is ticked
    // although the file says False, because filling the window chooses Option2 as well.
    EXPECT_TRUE(f.Check1->isChecked());
    EXPECT_TRUE(f.Check2->isChecked()) << "choosing 不设置 ticks 比例尺文字";
    EXPECT_FALSE(f.Check3->isChecked());
    EXPECT_EQ(f.Combo1->currentText(), "M");
    EXPECT_TRUE(f.Option2->isChecked());
    EXPECT_EQ(f.Text2->text(), "10") << "a typed scale below 10 shows 10";
    EXPECT_EQ(f.Label1->text(), "当前是  1 : 19696");
    EXPECT_TRUE(f.Text1->font().bold());
    EXPECT_EQ(f.Text1ForeColor(), 255);
  });

  // The new bar is made and bound to the map before the assignment destroys the old one, so for a
  // moment two bars share the map.
  bar = Bar({.Unit = "1000", .ScaleValue = "5"});
  WorkedExtent();
  WhileShown(*bar, [](frmScaleBarSet& f) {
    EXPECT_EQ(f.Combo1->currentText(), "KM");
    EXPECT_TRUE(f.Option1->isChecked());
    EXPECT_EQ(f.Text2->text(), "19696") << "the map's scale when it is set";
  });
}

TEST_F(ScaleBarSetForm, SetWithAWordTakesTheCurrentScale) {
  auto bar = Bar({.ScaleValue = "5000"});
  WorkedExtent();
  const Rectangle before = mMap.Extent();
  frmScaleBarSet& f = *bar->SetForm();
  f.Option1->setChecked(true);
  f.Combo1->setCurrentIndex(1);
  // Text that is no number must not reach the settings as 0. The map's current scale takes its
  // place, in the box as well as in the file.
  f.Text2->setText("abc");
  f.Command1_Click();
  EXPECT_EQ(f.Text2->text(), "19696");
  EXPECT_EQ(bar->Settings().ScaleValue, 19696);
  EXPECT_TRUE(bar->Settings().SetScale);
  EXPECT_NEAR(mMap.Extent().Width(), before.Width(), before.Width() * 1e-4)
      << "zoomed to the scale it already has";
  EXPECT_EQ(Element(opener_test::ReadBytes(mPath), "ScaleValue"), "19696");
}

TEST_F(ScaleBarSetForm, SetPassesTheControlsToTheBar) {
  auto bar = Bar({});
  WorkedExtent();
  frmScaleBarSet& f = *bar->SetForm();
  struct Case {
    int index;
    int unit;
  };
  // The entries are KM and M, so index 0 means 1000 and 1 means 1. An index of −1, nothing chosen,
  // has to give metres and not fail.
  for (const Case& c : {Case{0, 1000}, Case{1, 1}, Case{-1, 1}}) {
    f.Combo1->setCurrentIndex(c.index);
    f.Option2->setChecked(true);
    f.Text2->setText("12000");
    f.Check1->setChecked(false);
    f.Check2->setChecked(true);
    f.Check3->setChecked(false);
    QFont font("Noto Sans CJK SC", 11);
    f.Text1->setFont(font);
    f.SetText1ForeColor(16711680);
    f.Command1_Click();
    const MoScaleBar::ScaleBarSettings& s = bar->Settings();
    EXPECT_EQ(s.Unit, c.unit) << "entry " << c.index;
    EXPECT_FALSE(s.ShowPicture);
    EXPECT_TRUE(s.ShowText);
    EXPECT_FALSE(s.PegMap);
    EXPECT_FALSE(s.SetScale);
    EXPECT_EQ(s.ScaleValue, 12000);
    EXPECT_EQ(s.TextFont.family(), "Noto Sans CJK SC");
    EXPECT_EQ(s.TextForeColor, 16711680);
  }
  EXPECT_EQ(bar->GetScale(), 19696) << "not set: the map stays";
}

TEST_F(ScaleBarSetForm, ChoosingNotToSetTicksTheCaption) {
  auto bar = Bar({});
  frmScaleBarSet& f = *bar->SetForm();
  // Unticked first, so that the tick found afterwards can only come from choosing Option2.
  f.Check2->setChecked(false);
  f.Option2->click();
  EXPECT_TRUE(f.Option2->isChecked());
  EXPECT_TRUE(f.Check2->isChecked());
}

TEST_F(ScaleBarSetForm, ADoubleClickOnTheFontBoxOpensTheFontDialog) {
  auto bar = Bar({});
  frmScaleBarSet& f = *bar->SetForm();
  QFont start("宋体");
  start.setPointSizeF(9);
  start.setItalic(true);
  f.Text1->setFont(start);
  f.SetText1ForeColor(255);
  testing_support::ScriptedDialogs dialogs;
  // The four flags are bold, italic, underline and strikeout, as the checks below show. Italic
  // goes from on to off, so the test also sees that old properties are cleared and not only new
  // ones added.
  dialogs.Font("Noto Serif CJK SC", 14, true, false, true, false, 65280);
  // Queued as the second answer, for the direct call at the end of the test.
  dialogs.Cancel(ctl::DialogKind::Font);
  QTest::mouseDClick(f.Text1, Qt::LeftButton);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  const ctl::DialogRequest& r = dialogs.Requests()[0];
  EXPECT_EQ(r.kind, ctl::DialogKind::Font);
  EXPECT_EQ(r.flags, 259);
  EXPECT_EQ(r.fontName, "宋体");
  EXPECT_EQ(r.fontSize, 9);
  EXPECT_TRUE(r.fontItalic);
  EXPECT_EQ(r.color, 255);
  EXPECT_EQ(f.Text1->font().family(), "Noto Serif CJK SC");
  EXPECT_EQ(f.Text1->font().pointSizeF(), 14);
  EXPECT_TRUE(f.Text1->font().bold());
  EXPECT_FALSE(f.Text1->font().italic());
  EXPECT_TRUE(f.Text1->font().underline());
  EXPECT_EQ(f.Text1ForeColor(), 65280);

  f.Text1_DblClick();  // cancelled: as it was
  EXPECT_EQ(f.Text1->font().family(), "Noto Serif CJK SC");
  EXPECT_EQ(f.Text1ForeColor(), 65280);
}

TEST_F(ScaleBarSetForm, TextsAreMeasuredInTwipsOverTheirTrimmedLength) {
  struct Case {
    const char* text;
    int length;
  };
  // A Chinese character counts two and an ASCII one counts one. The wide colon counts two as well,
  // so "1：5000" is 1 + 2 + 4 = 7.
  const Case cases[] = {{"比例尺", 6}, {"abc", 3},   {"   ", 0},
                        {"", 0},       {" 比a ", 3},  // the first two characters: " 比"
                        {"1：5000", 7}};
  for (const Case& c : cases) EXPECT_EQ(frmScaleBarSet::AnsiLength(c.text), c.length) << c.text;

  frmScaleBarSet f;
  const QFont font("宋体", 9);
  // The metrics are taken for the window as the device, so that pixel sizes agree with what it
  // measures itself; the factor 15 then turns them into twips.
  const QFontMetrics fm(font, &f);
  EXPECT_EQ(f.StringHeight("比例尺", font), fm.height() * 15);
  EXPECT_EQ(f.StringWidth("   ", font), 0);
  EXPECT_EQ(f.StringWidth(" ab ", font), fm.horizontalAdvance(" a") * 15)
      << "as many characters as the trimmed text has, from the start";
  EXPECT_GT(f.StringWidth("比例尺", font), f.StringWidth("比例", font));
}

}  // namespace
