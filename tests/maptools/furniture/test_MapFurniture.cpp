// The coordinate grid (its spacing, labels, settings file and drawing) and
// the text board over a small map of one square layer.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "maptools/furniture/MoBoardText.h"
#include "maptools/furniture/MoGrid.h"
#include "maptools/furniture/MoLegend.h"
#include "maptools/furniture/frmLegendSet.h"
#include "maptools/furniture/frmGridSet.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/App.h"
#include "platform/vb/Screen.h"
#include "tests/maptools/furniture/SquareLayer.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/XmlReaderSweep.h"

namespace {

// Drawing is tested by exporting the map to a picture and looking for ink or a colour at computed
// pixels: background and square outline are white and the square's fill is transparent, so a
// non-white pixel comes from the furniture. The fixture points TARVOKIN_HOME at a temporary folder
// before a test body makes a grid or legend, since their constructors read the settings file.
// OverviewMagnifier builds on it, placing the map in a shown window, where grabs and simulated
// mouse events drive the two helper windows. Those and the grid's settings window are reached
// through shared Instance() objects, so state can outlast one step.
class Furniture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    qputenv("TARVOKIN_HOME", home.path().toUtf8());
    vb::App::ResetPath();
    // One square 0..1000 × 0..1000 whose outline does not show.
    mo::Symbol s;
    s.SetSymbolType(mo::moFillSymbol);
    s.SetStyle(mo::moTransparentFill);
    s.SetOutline(true);
    s.SetOutlineColor(0xFFFFFF);
    layer = SquareLayer(home.path(), QStringLiteral("square"), 1000, s);
    map.resize(400, 400);
    map.SetBackColor(0xFFFFFF);
  }
  // The environment variable belongs to the whole process, so it is removed and the path reset
  // here; otherwise the next test would start with a folder that is deleted along with this
  // fixture.
  void TearDown() override {
    qunsetenv("TARVOKIN_HOME");
    vb::App::ResetPath();
  }
  // Each call overwrites the same file and loads it back, so a returned image stays valid after
  // later calls. The fixed RGB32 format gives the pixel tests a uniform, opaque layout.
  QImage Picture() {
    const QString path = home.path() + QStringLiteral("/shot.png");
    EXPECT_TRUE(map.ExportMap(mo::moExportPNG, path, 1.0));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }
  // The pixel of a map point in a picture of the whole widget.
  QPoint PixelOf(const QImage& img, const mo::Point& p) const {
    // FromMapPoint gives twips, so the position is taken as a fraction of the widget's size in
    // twips and scaled to the image. A point at half the width lands on column 200 of a 400-pixel
    // picture, whatever the twips per pixel are.
    double x = 0, y = 0;
    map.FromMapPoint(p, &x, &y);
    return QPoint(int(std::lround(x / map.WidthTwips() * img.width())),
                  int(std::lround(y / map.HeightTwips() * img.height())));
  }
  // Anything drawn within a pixel of `p` (thin lines are antialiased).
  static bool InkNear(const QImage& img, QPoint p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        // Clamping keeps the read inside the image. A point outside it is therefore judged by the
        // nearest edge pixels and does not count as blank by itself.
        const QPoint q(std::clamp(p.x() + dx, 0, img.width() - 1), std::clamp(p.y() + dy, 0, img.height() - 1));
        if (QColor(img.pixel(q)) != QColor(Qt::white)) return true;
      }
    return false;
  }
  // The colour is read with red in the lowest byte, the order the map's colours use, although QRgb
  // normally holds blue there: 0x0000FF means red and 0xFF0000 blue. Each channel may differ by up
  // to 39, and a reach of 0 tests the one pixel alone.
  static bool ColourNear(const QImage& img, QPoint p, QRgb bgr, int reach = 1) {
    const QColor want(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        const QPoint q(std::clamp(p.x() + dx, 0, img.width() - 1), std::clamp(p.y() + dy, 0, img.height() - 1));
        const QColor c(img.pixel(q));
        if (std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
            std::abs(c.blue() - want.blue()) < 40)
          return true;
      }
    return false;
  }

  // Declared before the layer and the map so that it is destroyed after them: the folder holding
  // the layer's files goes last.
  QTemporaryDir home;
  mo::MapLayer layer;
  mo::Map map;
};

// A file that cannot be opened gives an empty array, the same as an empty file, so a missing
// settings file fails the content checks instead of stopping the test.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(MoGridSpacing, IsTheSmallestPowerOfTenNotBelowAHundredthOfTheScale) {
  // The pairs sit on both sides of each step: 10000 / 100 is exactly 100 and stays there, while
  // 10001 / 100 is just above and moves up to 1000. Scales under 100, zero included, give 1, so
  // the spacing never drops to zero.
  const std::pair<qint64, int> cases[] = {
      {10000, 100}, {10001, 1000}, {50000, 1000}, {99, 1}, {0, 1}, {100000, 1000}, {100001, 10000},
  };
  for (const auto& [scale, spacing] : cases) EXPECT_EQ(MoGrid::FitRangeOf(scale), spacing) << scale;
}

TEST(MoGridLabels, TheFirstTwoCharactersStandAboveTheLine) {
  const struct {
    qint64 y;
    // The split is made on the text, not on the value: a minus sign counts as one of the two
    // characters, so -120 becomes "-1" and "20". Numbers of two characters or fewer leave the
    // lower label empty.
    const char *above, *below;
  } cases[] = {{451, "45", "1"}, {-120, "-1", "20"}, {0, "0", ""}, {-5, "-5", ""}, {50, "50", ""},
               {4400000, "44", "00000"}};
  for (const auto& c : cases) {
    const auto [above, below] = MoGrid::RowLabels(c.y);
    EXPECT_EQ(above, QString::fromLatin1(c.above)) << c.y;
    EXPECT_EQ(below, QString::fromLatin1(c.below)) << c.y;
  }
}

TEST_F(Furniture, TheGridSettingsFileIsWrittenOnFirstUseAndABrokenOneIsSetAside) {
  const QString path = MoGrid::SettingsPath();
  {
    // No file exists yet, so the constructor itself has to write one with the defaults; the checks
    // that follow read it while the grid is still alive.
    MoGrid grid;
    EXPECT_EQ(grid.LineColor, 15383214);
    const QByteArray bytes = Bytes(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version='1.0' encoding='utf-8'?>"));
    EXPECT_TRUE(bytes.contains("<LineColor>15383214</LineColor>"));
    EXPECT_TRUE(bytes.contains("<FontSize>7</FontSize>"));
  }
  // The expected values are those the grid holds after reading `content`. A file that is set aside
  // gives the defaults for all its values, even when some of its elements were good.
  struct Case {
    const char* what;
    QByteArray content;
    int lineColor, fontSize;
    bool setAside;
    bool told = false;  // not read at all: the user is told where it went
  };
  // There are three outcomes. Good files are used whatever the order or case of their elements,
  // and 8.5 becomes 8 because halves go to the even number. A missing element or a bad number sets
  // the file aside without a message. Broken XML, a document type or a wrong root also brings a
  // message.
  const Case cases[] = {
      {"complete, other case and order", "<GridSymbol><fontsize>12</fontsize><TEXTCOLOR>1</TEXTCOLOR>"
                                         "<LineColor>42</LineColor></GridSymbol>", 42, 12, false},
      {"a fraction to the even neighbour", "<GridSymbol><LineColor>1</LineColor><TextColor>1</TextColor>"
                                           "<FontSize>8.5</FontSize></GridSymbol>", 1, 8, false},
      {"one element missing", "<GridSymbol><LineColor>42</LineColor><TextColor>1</TextColor></GridSymbol>",
       15383214, 7, true},
      {"not XML", "<GridSymbol><LineColor>", 15383214, 7, true, true},
      {"a number that is none", "<GridSymbol><LineColor>blue</LineColor><TextColor>1</TextColor>"
                                "<FontSize>7</FontSize></GridSymbol>", 15383214, 7, true},
      {"a document type with an entity",
       "<?xml version='1.0'?><!DOCTYPE GridSymbol [<!ENTITY e \"9\">]><GridSymbol><LineColor>&e;</LineColor>"
       "<TextColor>1</TextColor><FontSize>7</FontSize></GridSymbol>", 15383214, 7, true, true},
      {"another root", "<Grid><LineColor>1</LineColor><TextColor>1</TextColor><FontSize>7</FontSize></Grid>",
       15383214, 7, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole folder is cleared for each case, so a ".bad" file from an earlier case cannot be
    // counted in this one.
    QDir(QFileInfo(path).path()).removeRecursively();
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.content);
    // Closing flushes the content to disk before the grid's constructor reads the file.
    f.close();
    testing_support::ScriptedResponder boxes;
    // The answer must be scripted before the grid is made, because the message comes up inside its
    // constructor.
    if (c.told) boxes.Msg(vb::vbOK);
    MoGrid grid;
    if (c.told) {
      ASSERT_EQ(boxes.Prompts().size(), 1u);
      EXPECT_TRUE(boxes.Prompts()[0].prompt.startsWith(
          QStringLiteral("网格设置文件“%1”").arg(QDir::toNativeSeparators(path))));
      EXPECT_TRUE(boxes.Prompts()[0].prompt.contains(QStringLiteral("没有读取，使用默认设置。\n原文件已改名为")));
    }
    EXPECT_EQ(grid.LineColor, c.lineColor);
    EXPECT_EQ(grid.FontSize, c.fontSize);
    const QStringList aside = QDir(QFileInfo(path).path()).entryList({QStringLiteral("*.bad")});
    EXPECT_EQ(aside.size(), c.setAside ? 1 : 0);
    if (c.setAside) {
      // The file set aside must hold the user's bytes unchanged, and a fresh default file must
      // stand at the original path, so the next start reads a good one.
      EXPECT_EQ(Bytes(QFileInfo(path).path() + QLatin1Char('/') + aside.value(0)), c.content);
      EXPECT_TRUE(Bytes(path).contains("<FontSize>7</FontSize>"));
    }
  }
}

// The grid's and the legend's settings files fed the hostile files every
// XML reader is fed: refused with the bound named, kept as ".bad".
TEST_F(Furniture, TheSettingsFilesRefuseHostileXmlAndNameTheBound) {
  using testing_support::Reader;
  using testing_support::Told;
  int n = 0;
  // Making a MoGrid or a MoLegend is what reads its file, so each reader's action just constructs
  // one and lets it go, and Told hands back what the user was shown.
  for (const Reader& r :
       {Reader{"网格设置文件", vb::kSettingsXml, "GridSymbol", true, [](int) { return MoGrid::SettingsPath(); },
               [](const QString&) { return Told([] { MoGrid grid; }); }},
        Reader{"图例设置文件", vb::kSettingsXml, "LegendSymbol", true, [](int) { return MoLegend::SettingsPath(); },
               [](const QString&) { return Told([] { MoLegend legend; }); }}})
    testing_support::SweepHostileXml(r, &n);
}

TEST_F(Furniture, TheGridIsDrawnAtTheMultiplesOfItsSpacingOnlyOverAMapWithLayers) {
  MoGrid grid;
  grid.Ini(&map);
  grid.Show();  // no layer yet: nothing
  const QImage none = Picture();
  // The samples run down the middle of the picture, shifted sideways by 0 to 2 pixels. With
  // InkNear's one-pixel margin, a stray vertical line there or a row label near it has a good
  // chance of being hit.
  for (int y = 0; y < none.height(); y += 7) ASSERT_FALSE(InkNear(none, QPoint(none.width() / 2 + y % 3, y)));
  ASSERT_TRUE(map.Layers().Add(layer));
  map.SetExtent(mo::Rectangle(0, 1000, 1000, 0));
  const int spacing = grid.FitRange();
  ASSERT_GE(spacing, 1);
  // A spacing of 1000 would put the line probed below at x = 3000, outside the view. The powers of
  // ten under it keep it inside: 100 gives x = 300.
  ASSERT_LT(spacing, 1000);
  const QImage img = Picture();
  // On a line of the grid, and halfway between two lines.
  EXPECT_TRUE(InkNear(img, PixelOf(img, mo::Point(spacing * 3, 500 + spacing / 2.0))));
  // With a spacing of 100 the earlier point is (300, 550), on a vertical line and midway between
  // two horizontal ones. This one is (350, 550), the middle of a cell, as far from every line as
  // possible.
  EXPECT_FALSE(InkNear(img, PixelOf(img, mo::Point(spacing * 3.5, 500 + spacing / 2.0))));
  // A change of colour is written and drawn.
  grid.SetParameter(0x00FF00, 255, 9);
  EXPECT_TRUE(Bytes(MoGrid::SettingsPath()).contains("<LineColor>65280</LineColor>"));
  const QImage green = Picture();
  const QColor ink(green.pixel(PixelOf(green, mo::Point(spacing * 3, 500 + spacing / 2.0))));
  EXPECT_TRUE(InkNear(green, PixelOf(green, mo::Point(spacing * 3, 500 + spacing / 2.0))));
  // The thin line may fall on the neighbouring pixel, so white is accepted at the exact spot. If
  // that pixel does carry ink, green must lead the other channels by more than 20.
  EXPECT_TRUE(ink == QColor(Qt::white) || (ink.green() > ink.red() + 20 && ink.green() > ink.blue() + 20));
  grid.Hide();
  const QImage hidden = Picture();
  EXPECT_FALSE(InkNear(hidden, PixelOf(hidden, mo::Point(spacing * 3, 500 + spacing / 2.0))));
}

TEST_F(Furniture, RestoringInTheSettingsWindowResetsOnlyTheLineColour) {
  MoGrid grid;
  grid.Ini(&map);
  grid.SetParameter(0x00FF00, 0x0000FF, 12);
  // The settings window is a shared instance, so it is filled from this grid's values before its
  // controls are used.
  frmGridSet& form = frmGridSet::Instance();
  form.Fill(grid.LineColor, grid.TextColor, grid.FontSize);
  EXPECT_EQ(form.Combo1->currentText(), QStringLiteral("12"));
  EXPECT_EQ(grid.FontSize, 12) << "filling the window applies nothing";
  form.Command1->click();
  EXPECT_EQ(grid.LineColor, MoGrid::kDefaultLineColor);
  EXPECT_EQ(grid.TextColor, 0x0000FF);
  EXPECT_EQ(grid.FontSize, 12);
  // Picking a size applies it to the grid at once, without a confirming button; the first entry of
  // the list is 2.
  form.Combo1->setCurrentIndex(0);
  EXPECT_EQ(grid.FontSize, 2);
  // A stored size the list lacks (a file written by hand) opens the window at
  // the nearest size, applying nothing.
  form.Fill(grid.LineColor, grid.TextColor, 80);
  EXPECT_EQ(form.Combo1->currentText(), QStringLiteral("50"));
  // The grid still has the 2 chosen above: neither the 80 passed in nor the 50 displayed may reach
  // it merely by opening the window.
  EXPECT_EQ(grid.FontSize, 2);
}

TEST_F(Furniture, TheTextBoardKeepsItsPlaceOnTheWindowWhenTheMapMoves) {
  ASSERT_TRUE(map.Layers().Add(layer));
  map.SetExtent(mo::Rectangle(0, 1000, 1000, 0));
  MoBoardText board;
  // The board is placed in twips, with the top before the left, so pixel positions are multiplied
  // by this factor.
  const int tpx = int(vb::Screen::TwipsPerPixelX());
  // A board of 100 × 40 pixels at (50, 60), filled red, outlined blue.
  board.Show(&map, QStringLiteral("林区"), 60 * tpx, 50 * tpx, 100 * tpx, 40 * tpx, 5, QStringLiteral("Arial"), 9,
             0, 0x0000FF, true, 0xFF0000, true);
  // The second view both pans and zooms, showing 500 map units instead of 1000. A board tied to
  // map coordinates would leave the pixels probed below.
  for (const mo::Rectangle& view : {mo::Rectangle(0, 1000, 1000, 0), mo::Rectangle(-300, 700, 200, 200)}) {
    map.SetExtent(view);
    const QImage img = Picture();
    // The board covers columns 50 to 150 and rows 60 to 100. This point lies near its lower left
    // corner, the next on its left edge, and the third 10 pixels outside.
    EXPECT_TRUE(ColourNear(img, QPoint(60, 95), 0x0000FF, 0)) << "the fill";
    EXPECT_TRUE(ColourNear(img, QPoint(50, 80), 0xFF0000, 1)) << "the outline";
    EXPECT_FALSE(ColourNear(img, QPoint(40, 80), 0x0000FF, 2)) << "nothing outside";
  }
  // Without the board, no fill; after Hide, nothing.
  board.Show(&map, QStringLiteral("林区"), 60 * tpx, 50 * tpx, 100 * tpx, 40 * tpx, 5, QStringLiteral("Arial"), 9,
             0, 0x0000FF, true, 0xFF0000, false);
  // The same call with its last argument false must also take away the fill left by the earlier
  // one, so showing a board again replaces it.
  EXPECT_FALSE(ColourNear(Picture(), QPoint(60, 95), 0x0000FF, 0));
  board.Hide();
  EXPECT_FALSE(board.Shown());
}

// ---- the overview and the magnifier ---------------------------------------------

#include "maptools/furniture/MoOverviewMagnifier.h"
#include "maptools/furniture/frmMagnifier.h"
#include "maptools/furniture/frmOverview.h"

#include <QTest>
#include <QTimer>

namespace {

class OverviewMagnifier : public Furniture {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because it creates the layer added below and sizes the
    // map that is then moved into the window.
    Furniture::SetUp();
    form.resize(500, 500);
    map.setParent(&form);
    map.move(10, 10);
    ASSERT_TRUE(map.Layers().Add(layer));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    map.SetExtent(mo::Rectangle(0, 1000, 1000, 0));
    controller.Ini(&form, &map);
  }
  void TearDown() override {
    controller.HideOverview();
    controller.HideMagnifier();
    // A QWidget deletes its children, and `form` is destroyed before the base class's `map`.
    // Without this the window would delete a map that is a plain member and was not allocated with
    // new.
    map.setParent(nullptr);
    Furniture::TearDown();
  }
  // The four sides are compared one by one, and the tolerance is in map units, not pixels.
  static bool Near(const mo::Rectangle& a, const mo::Rectangle& b, double tolerance) {
    return std::abs(a.Left() - b.Left()) < tolerance && std::abs(a.Right() - b.Right()) < tolerance &&
           std::abs(a.Top() - b.Top()) < tolerance && std::abs(a.Bottom() - b.Bottom()) < tolerance;
  }
  QWidget form;
  MoOverviewMagnifier controller;
};

}  // namespace

TEST_F(OverviewMagnifier, TheRedRectangleFollowsFullRedrawsAndSteersTheMainMap) {
  controller.ShowOverview();
  frmOverview& overview = frmOverview::Instance();
  ASSERT_TRUE(overview.isVisible());
  EXPECT_EQ(overview.mapOverview->Layers().Count(), 1);
  EXPECT_FALSE(overview.ViewRectangle()) << "nothing until the main map redraws";
  controller.ShowOverview();  // a second time does nothing
  EXPECT_EQ(overview.mapOverview->Layers().Count(), 1);

  map.SetExtent(mo::Rectangle(100, 600, 600, 100));
  // Grabbing paints the map synchronously, so the overview has its rectangle by the next line
  // without waiting for the event loop.
  map.grab();  // a full redraw
  ASSERT_TRUE(overview.ViewRectangle());
  EXPECT_TRUE(Near(*overview.ViewRectangle(), map.Extent(), 2)) << "the main map's visible area";
  const mo::Rectangle shown = *overview.ViewRectangle();
  map.TrackingLayer().Refresh(true);
  map.grab();
  EXPECT_TRUE(Near(*overview.ViewRectangle(), shown, 1e-9));

  // A right-button drag moves the rectangle to the pointer and, let go, pans
  // the main map there.
  double tx = 0, ty = 0;
  overview.mapOverview->FromMapPoint(mo::Point(700, 700), &tx, &ty);
  // Mouse events take whole pixels, so the twips are divided and truncated. The map point hit is
  // slightly off, which is why the centre is compared with a tolerance of 10 units.
  const QPoint to(int(tx / vb::Screen::TwipsPerPixelX()), int(ty / vb::Screen::TwipsPerPixelY()));
  QTest::mousePress(overview.mapOverview, Qt::RightButton, Qt::NoModifier, to);
  QTest::mouseRelease(overview.mapOverview, Qt::RightButton, Qt::NoModifier, to);
  const mo::Point centre = map.Extent().Center();
  EXPECT_NEAR(centre.X(), 700, 10);
  EXPECT_NEAR(centre.Y(), 700, 10);
  // A middle-button press moves the rectangle and leaves the main map.
  overview.mapOverview->FromMapPoint(mo::Point(300, 300), &tx, &ty);
  QTest::mousePress(overview.mapOverview, Qt::MiddleButton, Qt::NoModifier,
                    QPoint(int(tx / vb::Screen::TwipsPerPixelX()), int(ty / vb::Screen::TwipsPerPixelY())));
  EXPECT_NEAR(overview.ViewRectangle()->Center().X(), 300, 10);
  // The main map must still be centred where the right-button drag left it, at 700, although the
  // rectangle now stands at 300.
  EXPECT_NEAR(map.Extent().Center().X(), 700, 10);
}

TEST_F(OverviewMagnifier, TheMagnifierShowsAQuarterOfWhatLiesUnderItAndClosesWithTheForm) {
  controller.ShowMagnifier();
  frmMagnifier& magnifier = frmMagnifier::Instance();
  ASSERT_TRUE(magnifier.isVisible());
  mo::Rectangle full = map.FullExtent();
  full.ScaleRectangle(3);
  EXPECT_TRUE(Near(magnifier.mapMagnify->FullExtent(), full, 1e-6));
  // Put it over the middle of the main map: its extent is the quarter of the
  // part under it, about the same centre.
  const QPoint mapOrigin = map.mapToGlobal(QPoint(0, 0));
  const QPoint inMagnifier = magnifier.mapMagnify->mapTo(&magnifier, QPoint(0, 0));
  // Subtracting the inner map's offset within its window puts that map's own corner, not the
  // window's, over pixel (100, 100) of the main map.
  magnifier.move(mapOrigin + QPoint(100, 100) - inMagnifier);
  magnifier.UpdateMagnifiedExtent();
  const double tx = vb::Screen::TwipsPerPixelX(), ty = vb::Screen::TwipsPerPixelY();
  const mo::Point a = map.ToMapPoint(100 * tx, 100 * ty);
  const mo::Point b =
      map.ToMapPoint((100 + magnifier.mapMagnify->width()) * tx, (100 + magnifier.mapMagnify->height()) * ty);
  mo::Rectangle under(a.X(), a.Y(), b.X(), b.Y());
  // If the part covered is 400 units wide, the magnifier shows 100 of them. The sides are compared
  // loosely, within a fifth of the covered quarter's width plus one unit, but the centre has to
  // agree almost exactly.
  under.ScaleRectangle(0.25);
  EXPECT_TRUE(Near(magnifier.mapMagnify->Extent(), under, std::abs(under.Width()) * 0.2 + 1));
  EXPECT_NEAR(magnifier.mapMagnify->Extent().Center().X(), under.Center().X(), 1e-6);
  // While dragging: the main map's pixels under it, grey beyond the map.
  magnifier.Update();
  ASSERT_FALSE(magnifier.Capture().isNull());
  const QImage inside = magnifier.DragView();
  // The magnifier starts at pixel 100 of the main map in both directions, so its pixel (5, 5) must
  // equal pixel (105, 105) of the captured picture.
  EXPECT_EQ(QColor(inside.pixel(5, 5)), QColor(magnifier.Capture().pixel(105, 105)));
  // Just 20 columns of the main map remain under the magnifier now, so a pixel 5 from its right
  // edge lies past the map and must be the grey filler.
  magnifier.move(mapOrigin + QPoint(map.width() - 20, 100) - inMagnifier);
  const QImage beyond = magnifier.DragView();
  EXPECT_EQ(QColor(beyond.pixel(beyond.width() - 5, 5)), QColor(128, 128, 128));

  form.close();
  // Deferred deletions wait for an event loop, and the test runs none here, so they are delivered
  // by hand. Existing() is asked afterwards because Instance() returns a reference and could not
  // report that the window is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frmMagnifier::Existing(), nullptr);
}

TEST_F(OverviewMagnifier, TheMagnifierFollowsARefreshAndAPanOfTheMainMapOnceTheyArePainted) {
  // A host whose left drag pans the map, as the map tools do.
  QObject::connect(&map, &mo::Map::MouseDown, &map, [this](int button, int, double, double) {
    if (button == 1) map.Pan();
  });
  controller.ShowMagnifier();
  frmMagnifier& magnifier = frmMagnifier::Instance();
  ASSERT_TRUE(magnifier.isVisible());

  map.Refresh();  // painted at once, the magnifier shown
  // The magnifier follows a painted frame, so pending events are run before its capture is
  // compared with the map's last frame.
  QCoreApplication::processEvents();
  ASSERT_FALSE(map.LastFrame().isNull());
  EXPECT_EQ(magnifier.Capture(), map.LastFrame());
  const mo::Point before = magnifier.mapMagnify->Extent().Center();

  // Dragged 40 px to the right: the map's extent moves 40 px to the left,
  // and so does the part enlarged.
  const double unitsPerPixel = map.Extent().Width() / map.width();
  // The move and the release are queued before the press is sent, because Pan() is called from
  // within the press handler and needs them to arrive while it is running.
  QTimer::singleShot(0, &map, [this] {
    QTest::mouseMove(&map, QPoint(140, 100));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(140, 100));
  });
  QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(100, 100));
  QCoreApplication::processEvents();
  EXPECT_EQ(magnifier.Capture(), map.LastFrame());
  // The pan is made in whole pixels, so a difference of up to one pixel's worth of map units is
  // allowed in each direction.
  EXPECT_NEAR(magnifier.mapMagnify->Extent().Center().X(), before.X() - 40 * unitsPerPixel, unitsPerPixel);
  EXPECT_NEAR(magnifier.mapMagnify->Extent().Center().Y(), before.Y(), unitsPerPixel);
}
