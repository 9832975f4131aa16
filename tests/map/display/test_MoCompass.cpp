// The north arrow: its settings file (defaults, names, values that are not
// numbers, folders and files that cannot be written), the top-right box and
// the dragged box in twips whatever the map does, PegMap, the drawing, and
// the settings window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "map/display/MoCompass.h"
#include "map/display/frmCompassSet.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/Screen.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/map/display/PreviewCompare.h"
#include "tests/support/DeepXml.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using display::test::ColourBox;
using display::test::kBack;

// A settings document with the six values, in the element names given.
QByteArray Doc(const QString& fontSize, const QString& fore, const QString& left,
               const QString& right, const QString& outline, const QString& peg,
               const QString& root = "CompassSymbol") {
  // The arguments go in as text, so a case can supply an empty value or a word where a number
  // belongs. The seven-argument arg() fills the places in a single pass, and %7 names both the
  // opening and the closing root tag, so a changed root name still gives well-formed XML.
  return QStringLiteral(
             "<?xml version='1.0' encoding='utf-8'?><%7><FontSize>%1</FontSize>"
             "<ForeColor>%2</ForeColor><CompassLeftColor>%3</CompassLeftColor>"
             "<CompassRightColor>%4</CompassRightColor><OutlineColor>%5</OutlineColor>"
             "<PegMap>%6</PegMap></%7>")
      .arg(fontSize, fore, left, right, outline, peg, root)
      .toUtf8();
}

// The six settings expected of a compass, in the order of the file's elements. Colours are numbers
// with red in the lowest byte: 255 is red, 65280 green and 16711680 blue.
struct Look {
  double fontSize;
  int fore, left, right, outline;
  bool peg;
};

void ExpectLook(const MoCompass& c, const Look& want) {
  EXPECT_DOUBLE_EQ(c.FontSize(), want.fontSize);
  EXPECT_EQ(c.ForeColor(), want.fore);
  EXPECT_EQ(c.CompassLeftColor(), want.left);
  EXPECT_EQ(c.CompassRightColor(), want.right);
  EXPECT_EQ(c.OutlineColor(), want.outline);
  EXPECT_EQ(c.PegMap(), want.peg);
}

// Letter size 10, black letter, white left half (16777215 is 0xFFFFFF), black right half and
// outline, PegMap on.
const Look kDefaults{10, 0, 16777215, 0, 0, true};

// An event handled in one pass can post another, so the queue is run more than once.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Posts the steps of a gesture to run inside the rubber band's loop.
void Later(std::function<void()> steps) { QTimer::singleShot(0, std::move(steps)); }

class CompassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    // The Model folder does not exist yet, so a compass built on this path has to create it before
    // it can write its file.
    mPath = mDir.filePath("Model/CompassSymbol.XML");
    // The note that a file could not be written is remembered across compass objects. Without this
    // reset, whether a test sees the message would depend on the tests run before it.
    MoCompass::ForgetFileWarning();
  }

  // A shown map of w × h pixels whose map units are pixels (y upwards).
  std::unique_ptr<mo::Map> ShownMap(int w = 400, int h = 300) {
    auto m = std::make_unique<mo::Map>();
    m->resize(w, h);
    m->SetBackColor(int(kBack));
    m->show();
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns a pointer.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m.get()));
    // The order is left, top, right, bottom. At 400 × 300, pixel (100, 50) is map point (100,
    // 250).
    m->SetExtent(mo::Rectangle(0, h, w, 0));
    Settle();
    return m;
  }

  // The arrow's box on the screen, in twips from the map's top-left corner.
  static QRectF ScreenBox(const mo::Map& map, const MoCompass& c) {
    const mo::Rectangle b = c.Box();
    if (b.IsEmpty()) return QRectF();
    double l, t, r, bt;
    // Map y grows upwards, so the top-left corner on the screen is the smallest x with the largest
    // y.
    map.FromMapPoint(mo::Point(b.MinX(), b.MaxY()), &l, &t);
    map.FromMapPoint(mo::Point(b.MaxX(), b.MinY()), &r, &bt);
    return QRectF(QPointF(l, t), QPointF(r, bt));
  }

  static void ExpectTwips(const QRectF& r, double left, double top, double width, double height) {
    // Half a twip leaves room for the rounding of the trip through map coordinates, but not for an
    // error of a whole pixel.
    const double tol = 0.5;
    EXPECT_NEAR(r.left(), left, tol);
    EXPECT_NEAR(r.top(), top, tol);
    EXPECT_NEAR(r.width(), width, tol);
    EXPECT_NEAR(r.height(), height, tol);
  }

  static QImage Shown(mo::Map& map) {
    map.Refresh();
    Settle();
    // A fixed pixel format lets colours be compared directly, whatever format the grab returns.
    return map.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // Drags a rectangle from `from` to `to` (pixels) on an armed map.
  static void Drag(mo::Map& map, QPoint from, QPoint to) {
    // The move and the release have to be queued before the press. On an armed map the press runs
    // the rubber band's own loop and returns only when the gesture ends, so steps written after it
    // would come too late.
    Later([&map, to] {
      QTest::mouseMove(&map, to);
      QTest::mouseRelease(&map, Qt::LeftButton, {}, to);
    });
    QTest::mousePress(&map, Qt::LeftButton, {}, from);
    Settle();
  }

  QTemporaryDir mDir;
  QString mPath;
};

// ---- settings file ----------------------------------------------------------

TEST_F(CompassTest, AMissingFileIsWrittenWithTheDefaults) {
  MoCompass c(mPath);
  ExpectLook(c, kDefaults);
  const QByteArray file = opener_test::ReadBytes(mPath);
  EXPECT_TRUE(file.startsWith("<?xml version='1.0' encoding='utf-8'?>")) << file.constData();
  const QByteArray want[] = {"<FontSize>10</FontSize>",
                             "<ForeColor>0</ForeColor>",
                             "<CompassLeftColor>16777215</CompassLeftColor>",
                             "<CompassRightColor>0</CompassRightColor>",
                             "<OutlineColor>0</OutlineColor>",
                             "<PegMap>1</PegMap>"};
  qsizetype at = 0;
  // Each search starts where the previous element was found, which checks the order as well as the
  // presence. At the start `at` is 0, so the result must be greater than -1, and a missing element
  // (-1) fails.
  for (const QByteArray& w : want) {
    const qsizetype found = file.indexOf(w, at);
    EXPECT_GT(found, at - 1) << w.constData() << " in order in " << file.constData();
    // After a miss the old position is kept, so one missing element does not upset the checks of
    // those after it.
    at = found < 0 ? at : found;
  }
  // Reading the settings alone neither shows nor places the arrow: there is no box until a map is
  // bound and a placement made.
  EXPECT_FALSE(c.IsVisible());
  EXPECT_FALSE(c.TopRightMode());
  EXPECT_FALSE(c.Armed());
  EXPECT_TRUE(c.Box().IsEmpty());
}

TEST_F(CompassTest, TheShippedFileHoldsTheDefaultsAndIsLeftAsItIs) {
  const QString shipped = MoCompass::DefaultSettingsPath();
  ASSERT_EQ(shipped, vb::App::Path() + "/Model/CompassSymbol.XML");
  // Read before the compass is built, since the constructor is what might rewrite the file.
  const QByteArray before = opener_test::ReadBytes(shipped);
  ASSERT_FALSE(before.isEmpty());
  MoCompass c;
  ExpectLook(c, kDefaults);
  EXPECT_EQ(opener_test::ReadBytes(shipped), before);
}

TEST_F(CompassTest, FilesAreReadByTheirNamesAndIncompleteOnesReplacedByTheDefaults) {
  // Each value differs from its default, so a setting that was not read from the file shows up as
  // a mismatch.
  const Look custom{12, 255, 65280, 16711680, 65535, false};
  // `rewritten` says whether the defaults replace the file on disk. `told` holds the reason given
  // in the message and stays null where the file could be parsed, even if it was incomplete and
  // replaced.
  struct Case {
    const char* rule;
    QByteArray file;
    Look want;
    bool rewritten;
    const char* told = nullptr;  // not read at all: kept aside, and the user told
  };
  // A missing element discards the whole file, while an element that is present but not a number
  // loses only its own value: "big" becomes 10 and "red" becomes 0, yet 65280 and 65535 are kept
  // and the file is left alone. PegMap is on only for 1 here; "true" and "-1" both read as off.
  // The root's name is compared with case, the children's names without.
  const Case cases[] = {
      {"a complete file is taken as it is", Doc("12", "255", "65280", "16711680", "65535", "0"),
       custom, false},
      {"only PegMap missing: the colours it held are lost",
       QByteArray("<?xml version='1.0'?><CompassSymbol><FontSize>12</FontSize>"
                  "<ForeColor>255</ForeColor><CompassLeftColor>65280</CompassLeftColor>"
                  "<CompassRightColor>16711680</CompassRightColor>"
                  "<OutlineColor>65535</OutlineColor></CompassSymbol>"),
       kDefaults, true},
      {"child names in any case",
       QByteArray("<CompassSymbol><fontsize>12</fontsize><FORECOLOR>255</FORECOLOR>"
                  "<compassleftcolor>65280</compassleftcolor>"
                  "<CompassRightCOLOR>16711680</CompassRightCOLOR>"
                  "<outlineColor>65535</outlineColor><PEGMAP>0</PEGMAP></CompassSymbol>"),
       custom, false},
      {"the root's name must match exactly",
       Doc("12", "255", "65280", "16711680", "65535", "0", "compasssymbol"), kDefaults, true,
       "的根元素不是“CompassSymbol”"},
      {"a file that is not XML", QByteArray("<CompassSymbol><FontSize>12</Font"), kDefaults,
       true, "不是完整的XML文档"},
      {"PegMap true is off", Doc("10", "0", "16777215", "0", "0", "true"),
       {10, 0, 16777215, 0, 0, false}, false},
      {"PegMap -1 is off", Doc("10", "0", "16777215", "0", "0", "-1"),
       {10, 0, 16777215, 0, 0, false}, false},
      {"values that are not numbers take their defaults, the rest is kept",
       Doc("big", "red", "65280", "", "65535", "1"), {10, 0, 65280, 0, 65535, true}, false},
      {"the first child of a name counts",
       QByteArray("<CompassSymbol><FontSize>12</FontSize><FontSize>30</FontSize>"
                  "<ForeColor>255</ForeColor><CompassLeftColor>65280</CompassLeftColor>"
                  "<CompassRightColor>16711680</CompassRightColor>"
                  "<OutlineColor>65535</OutlineColor><PegMap>0</PegMap></CompassSymbol>"),
       custom, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    opener_test::WriteBytes(mPath, c.file);
    // The constructor itself shows the message, so the scripted answer must be in place before the
    // compass is built.
    testing_support::ScriptedResponder boxes;
    if (c.told) boxes.Msg(vb::vbOK);
    MoCompass compass(mPath);
    ExpectLook(compass, c.want);
    if (c.told) {
      ASSERT_EQ(boxes.Prompts().size(), 1u);
      const QString said = boxes.Prompts()[0].prompt;
      // Start and end are checked separately, so the message may carry further detail between the
      // reason and the closing words.
      EXPECT_TRUE(said.startsWith(QStringLiteral("指北针设置文件“%1”%2").arg(mPath, QString::fromUtf8(c.told))));
      EXPECT_TRUE(said.endsWith(QStringLiteral("，没有读取，使用默认设置。\n原文件已改名为“%1.bad”。").arg(mPath)));
      EXPECT_EQ(opener_test::ReadBytes(mPath + ".bad"), c.file);
      // Removed so that the next refused file cannot be confused with the copy kept from this one.
      QFile::remove(mPath + ".bad");
    }
    if (c.rewritten)
      EXPECT_EQ(opener_test::ReadBytes(mPath), opener_test::ReadBytes(MoCompass::DefaultSettingsPath()));
    else
      EXPECT_EQ(opener_test::ReadBytes(mPath), c.file);
  }
}

// A settings file larger than 1 MB or nesting elements deeper than 64 is not
// parsed (200,000 nested elements kept the main window's start busy for
// minutes): it is kept aside under ".bad", the user is told, and the
// defaults are written and used.
TEST_F(CompassTest, AFileTooLargeOrTooDeepIsKeptAsideAndTheDefaultsAreTold) {
  // The size limit is reported ahead of the depth limit: the first file breaks both and is refused
  // for its size. The second is under 1 MB, so only its nesting can refuse it. The third has valid
  // settings and little nesting, so its size alone decides.
  const struct {
    const char* what;
    QByteArray file;
    const char* reason;
  } refused[] = {
      {"200,000 nested elements (1.4 MB)", testing_support::NestedXml("CompassSymbol", 200000), "大于1 MB"},
      {"100,000 nested elements (0.7 MB)", testing_support::NestedXml("CompassSymbol", 100000), "的元素嵌套超过64层"},
      {"a complete file of 1.1 MB", testing_support::Padded(Doc("12", "255", "65280", "16711680", "65535", "0"),
                                                             1100 * 1024), "大于1 MB"},
  };
  int n = 0;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // Each case gets a folder of its own (Model1, Model2, Model3), so no file or ".bad" copy is
    // left over from the case before.
    const QString path = mDir.filePath(QStringLiteral("Model%1/CompassSymbol.XML").arg(++n));
    opener_test::WriteBytes(path, c.file);
    testing_support::ScriptedResponder boxes;
    boxes.Msg(vb::vbOK);
    MoCompass compass(path);
    ASSERT_EQ(boxes.Prompts().size(), 1u);
    EXPECT_EQ(boxes.Prompts()[0].prompt,
              QStringLiteral("指北针设置文件“%1”%2，没有读取，使用默认设置。\n"
                             "原文件已改名为“%1.bad”。")
                  .arg(path, QString::fromUtf8(c.reason)));
    ExpectLook(compass, kDefaults);
    EXPECT_EQ(opener_test::ReadBytes(path + ".bad"), c.file);
    EXPECT_EQ(opener_test::ReadBytes(path), opener_test::ReadBytes(MoCompass::DefaultSettingsPath()));
  }
}

TEST_F(CompassTest, AFolderOrFileThatCannotBeWrittenIsToldOnceAndTheDefaultsServe) {
  // A folder below a plain file cannot be made.
  opener_test::WriteBytes(mDir.filePath("plain"), "x");
  const QString folder = mDir.filePath("plain/Model");
  const QString badPath = folder + "/CompassSymbol.XML";
  {
    testing_support::ScriptedResponder boxes;
    // Only one answer is scripted for two constructions and a later write, and the prompt count at
    // the end of the block confirms that just the first of them spoke.
    boxes.Msg(vb::vbOK, QStringLiteral("系统无法创建目录：\n") + folder);
    MoCompass first(badPath);
    ExpectLook(first, kDefaults);
    // A second object on the same path stays silent, because the note of having told the user is
    // shared and not kept per object.
    MoCompass second(badPath);
    ExpectLook(second, kDefaults);
    // A write from the settings is not told again either.
    auto map = ShownMap();
    // SetParameter has no effect on a compass without a map, so one must be bound for the write to
    // be attempted.
    second.Ini(map.get(), nullptr);
    second.SetParameter(20, 255, 0, 0, 0, false);
    EXPECT_DOUBLE_EQ(second.FontSize(), 20) << "the new look is in use all the same";
    ASSERT_EQ(boxes.Prompts().size(), 1u);
    EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("提示"));
  }

  // A folder where the file should be.
  MoCompass::ForgetFileWarning();
  // Creates a folder with the file's own name, so the folder above it exists and only the writing
  // of the file can fail.
  QDir().mkpath(mPath);
  testing_support::ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, QStringLiteral("无法写入文件：\n") + mPath);
  MoCompass c(mPath);
  ExpectLook(c, kDefaults);
  EXPECT_EQ(boxes.Prompts().size(), 1u);
}

// ---- boxes --------------------------------------------------------------------

TEST_F(CompassTest, TheTopRightBoxStaysInItsPlaceInTwipsWhateverTheMapDoes) {
  auto map = ShownMap(400, 300);
  MoCompass c(mPath);
  c.Ini(map.get(), nullptr);
  c.ShowAtRightTop(true, 3000, 300);
  EXPECT_TRUE(c.IsVisible());
  EXPECT_TRUE(c.TopRightMode());
  Shown(*map);
  const double tx = vb::Screen::TwipsPerPixelX();
  auto expectTopRight = [&](const char* after) {
    SCOPED_TRACE(after);
    // The box is 300 twips wide and starts 500 left of the map's right edge, which leaves 200
    // between the arrow and the edge.
    ExpectTwips(ScreenBox(*map, c), map->WidthTwips() - 500, 300, 300, 500);
  };
  expectTopRight("shown");
  ASSERT_DOUBLE_EQ(map->WidthTwips(), 400 * tx);

  map->resize(520, 340);
  Settle();
  expectTopRight("a resize");
  // The box is kept in map units, and this zoom changes how many of them make a twip. The arrow
  // stays in place only if the box is worked out again on the redraw.
  map->SetExtent(mo::Rectangle(100, 200, 200, 100));
  Settle();
  expectTopRight("a zoom");
  map->SetExtent(mo::Rectangle(5000, 7000, 5100, 6900));
  Settle();
  expectTopRight("a pan");

  // Hidden: nothing drawn, but the box follows each redraw all the same.
  c.Hide();
  // The map changes size while the arrow is hidden, so a box left over from before would show at
  // the wrong distance from the right edge.
  map->resize(450, 300);
  const QImage img = Shown(*map);
  expectTopRight("hidden");
  EXPECT_TRUE(ColourBox(img, 0xFFFFFF).isEmpty()) << "no white half while hidden";
}

TEST_F(CompassTest, ADraggedRectangleIsTheBoxAtLeast200By400Twips) {
  auto map = ShownMap();
  MoCompass c(mPath);
  c.Ini(map.get(), nullptr);
  int placed = 0;
  // Counts completed placements. A cancelled one must not raise the count.
  QObject::connect(&c, &MoCompass::AfterCompassDraw, [&] { ++placed; });
  const double tx = vb::Screen::TwipsPerPixelX(), ty = vb::Screen::TwipsPerPixelY();

  // A small drag (about 50 × 50 twips) keeps its top-left corner.
  c.Draw(false);
  // Arming also makes the arrow visible, before any box has been dragged.
  EXPECT_TRUE(c.Armed());
  EXPECT_TRUE(c.IsVisible());
  // Three pixels are far below the minimum in both directions, so the box grows right and down
  // from (100, 50) to 200 × 400 twips.
  Drag(*map, QPoint(100, 50), QPoint(103, 53));
  EXPECT_FALSE(c.Armed());
  EXPECT_EQ(placed, 1);
  ExpectTwips(ScreenBox(*map, c), 100 * tx, 50 * ty, 200, 400);

  // A larger one stays as dragged.
  c.Draw(false);
  // 40 × 60 pixels exceed both minimums, so the size is not adjusted.
  Drag(*map, QPoint(200, 150), QPoint(240, 210));
  ExpectTwips(ScreenBox(*map, c), 200 * tx, 150 * ty, 40 * tx, 60 * ty);
  EXPECT_EQ(placed, 2);

  // Not armed: a drag is not the arrow's.
  QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(10, 10));
  ExpectTwips(ScreenBox(*map, c), 200 * tx, 150 * ty, 40 * tx, 60 * ty);

  // Escape gives the placement up and keeps the box.
  c.Draw(false);
  // Queued before the press for the same reason as in Drag: Escape has to arrive while the rubber
  // band's loop is running.
  Later([&] {
    QTest::mouseMove(map.get(), QPoint(30, 30));
    QTest::keyClick(map.get(), Qt::Key_Escape);
  });
  QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(10, 10));
  // The button comes up after the placement has been given up, and this late release must not
  // place a box.
  QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(30, 30));
  Settle();
  EXPECT_FALSE(c.Armed());
  EXPECT_EQ(placed, 2);
  ExpectTwips(ScreenBox(*map, c), 200 * tx, 150 * ty, 40 * tx, 60 * ty);

  // CancelDraw disarms.
  c.Draw(false);
  c.CancelDraw();
  EXPECT_FALSE(c.Armed());

  // Asked for, the settings window opens once the box is placed.
  c.Draw(true);
  // The flag given to Draw takes effect only after the drag: the settings window does not exist
  // until the box is placed.
  Drag(*map, QPoint(20, 20), QPoint(60, 80));
  ASSERT_NE(c.SettingsForm(), nullptr);
  EXPECT_TRUE(c.SettingsForm()->isVisible());
  EXPECT_EQ(placed, 3);
}

TEST_F(CompassTest, PegMapKeepsTheArrowOnTheScreenOrLetsItScaleWithTheMap) {
  // The two halves get colours found nowhere else in the picture. The letter and the outline are
  // black and so are left out of the measurement.
  const int red = 255, blue = 0xFF0000;
  for (bool peg : {true, false}) {
    SCOPED_TRACE(peg ? "PegMap on" : "PegMap off");
    opener_test::WriteBytes(mPath, Doc("10", "0", QString::number(red), QString::number(blue), "0", peg ? "1" : "0"));
    auto map = ShownMap(400, 300);
    MoCompass c(mPath);
    c.Ini(map.get(), nullptr);
    c.Draw(false);
    Drag(*map, QPoint(100, 100), QPoint(140, 160));
    // The two coloured halves together give the extent of the arrow's body.
    const QRect before = ColourBox(Shown(*map), red) | ColourBox(Shown(*map), blue);
    ASSERT_FALSE(before.isEmpty());
    // Zoom in twice about the map's centre.
    map->SetExtent(mo::Rectangle(100, 225, 300, 75));
    const QImage zoomed = Shown(*map);
    const QRect after = ColourBox(zoomed, red) | ColourBox(zoomed, blue);
    if (peg) {
      // One pixel is allowed for rounding when the box is turned from twips into map units and
      // back.
      EXPECT_LE(std::abs(after.left() - before.left()), 1);
      EXPECT_LE(std::abs(after.top() - before.top()), 1);
      EXPECT_LE(std::abs(after.width() - before.width()), 1);
      EXPECT_LE(std::abs(after.height() - before.height()), 1);
    } else {
      // Edges are smoothed, so the ink grows by about (not exactly) two.
      EXPECT_NEAR(after.width() / double(before.width()), 2.0, 0.12);
      EXPECT_NEAR(after.height() / double(before.height()), 2.0, 0.12);
      // The arrow was dragged from pixel 100, which is map x 100, and the new extent begins at x
      // 100.
      EXPECT_NEAR(after.left(), 0, 2) << "map x 100 is now at the left edge";
    }
  }
}

TEST_F(CompassTest, TheArrowHasAWhiteLeftAndABlackRightHalfUnderItsLetter) {
  auto map = ShownMap(120, 90);
  MoCompass c(mPath);
  c.Ini(map.get(), nullptr);
  c.ShowAtRightTop(true, 3000, 300);
  const QImage img = Shown(*map);
  // Box: 20 × 33 pixels, right edge 13 pixels in, top 20 pixels down.
  const QRect white = ColourBox(img, 0xFFFFFF);
  ASSERT_FALSE(white.isEmpty());
  // The box runs from x = 87 to 107, so its middle is at 97. White must end before 99, which
  // leaves two pixels for the smoothed edge.
  EXPECT_LT(white.right(), 120 - 13 - 10 + 2) << "white only in the left half";
  // This point is (103, 48): 4 pixels inside the right edge and 28 rows below the top of the box,
  // where the arrow is wide enough to cover it.
  EXPECT_TRUE(display::test::Same(img.pixel(120 - 13 - 4, 20 + 28), 0))
      << "black in the right half";
  // The top 20 rows lie above the box, so black found there can only come from the letter.
  EXPECT_TRUE(ColourBox(img.copy(0, 0, 120, 20), 0).isValid()) << "the N above the tip";
  // (the arrow's one-pixel outline is written by the map's own writer,
  // whose steps along a slanted edge may lie a pixel off the painter's)
  EXPECT_TRUE(display::test::MatchesReference(img, "compass_top_right", 40, 24));
}

TEST_F(CompassTest, WhileTheMapIsDraggedTheArrowStaysAtTheTopRightOverTheLayers) {
  auto map = ShownMap(120, 90);
  const QString folder = mDir.path() + QStringLiteral("/");
  opener_test::MakeShapefile(folder, QStringLiteral("patch"), mo::moShapeTypePolygon);
  mo::MapLayer layer = opener_test::LayerOf(folder, QStringLiteral("patch"));
  mo::Symbol green;
  green.SetSymbolType(mo::moFillSymbol);
  green.SetColor(0x00AA00);
  layer.SetSymbol(green);
  ASSERT_TRUE(map->Layers().Add(layer));
  map->SetExtent(mo::Rectangle(1, 9, 9, 1));  // the patch covers the map but for its side edges
  MoCompass c(mPath);
  c.Ini(map.get(), nullptr);
  c.ShowAtRightTop(true, 3000, 300);
  // The pan tool of a host.
  QObject::connect(map.get(), &mo::Map::MouseDown, map.get(), [&map](int button, int, double, double) {
    if (button == 1) map->Pan();
  });
  // The point (103, 48), in the arrow's black half when it stands at the top right.
  const QPoint blackHalf(120 - 13 - 4, 48);
  // Taken before the drag, so a failure during the pan cannot be blamed on an arrow that was never
  // drawn there.
  ASSERT_TRUE(display::test::Same(Shown(*map).pixel(blackHalf), 0));

  QImage dragged;
  Later([&] {
    QTest::mouseMove(map.get(), QPoint(40, 60));
    // The picture is taken between the move and the release, the only time the map shows its
    // dragged state.
    dragged = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(40, 60));
  });
  QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(70, 60));
  // Still null if the queued steps did not run during the press, in which case there is no picture
  // to examine.
  ASSERT_FALSE(dragged.isNull());
  EXPECT_TRUE(display::test::Same(dragged.pixel(blackHalf), 0)) << "the arrow keeps its place";
  // The drag goes from x = 70 to x = 40, 30 pixels to the left. An arrow moved along with the
  // layers would show its black half at (73, 48); the patch's green must be there instead.
  EXPECT_TRUE(display::test::Same(dragged.pixel(blackHalf - QPoint(30, 0)), 0x00AA00))
      << "the patch moves under it, the arrow is not dragged along";
  EXPECT_TRUE(display::test::Same(Shown(*map).pixel(blackHalf), 0)) << "after the pan";
}

// ---- settings window ----------------------------------------------------------

class CompassFormTest : public CompassTest {
 protected:
  // The order matters: the constructor reads the file, so the file is written first, and a map
  // must be bound before the arrow can be placed at the top right.
  void Open(const QByteArray& file) {
    opener_test::WriteBytes(mPath, file);
    map = ShownMap();
    compass = std::make_unique<MoCompass>(mPath);
    compass->Ini(map.get(), &owner);
    compass->ShowAtRightTop(true, 3000, 300);
    compass->ShowSetForm();
    form = compass->SettingsForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
  }
  // Members are destroyed in reverse order: the compass goes first, while its map and its owner
  // window still exist. `form` is only a borrowed pointer.
  QWidget owner;
  std::unique_ptr<mo::Map> map;
  std::unique_ptr<MoCompass> compass;
  frmCompassSet* form = nullptr;
};

TEST_F(CompassFormTest, TheWindowShowsTheSettings) {
  Open(Doc("60", "255", "65280", "16711680", "65535", "0"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("设置"));
  // One entry for each size from 2 to 50, so the entry at index i reads i + 2.
  ASSERT_EQ(form->Combo1->count(), 49);
  EXPECT_EQ(form->Combo1->itemText(0), "2");
  EXPECT_EQ(form->Combo1->itemText(48), "50");
  EXPECT_EQ(form->Combo1->currentText(), "50") << "60 shows as the largest entry";
  // The boxes do not follow the order of the file: 1 is the letter, 2 the outline, 3 the left half
  // and 4 the right half. Four different colours make a swapped pair visible.
  EXPECT_EQ(form->Picture1->BackColor(), 255);
  EXPECT_EQ(form->Picture2->BackColor(), 65535);
  EXPECT_EQ(form->Picture3->BackColor(), 65280);
  EXPECT_EQ(form->Picture4->BackColor(), 16711680);
  EXPECT_FALSE(form->Check1->isChecked());
  EXPECT_TRUE(form->Check2->isChecked());
  // With these flags still clear after filling, setting the controls from code has not been taken
  // for a change by the user.
  EXPECT_FALSE(form->KeyCombo1 || form->KeyCheck1 || form->KeyCheck2);
  EXPECT_EQ(opener_test::ReadBytes(mPath), Doc("60", "255", "65280", "16711680", "65535", "0"))
      << "filling the window applies nothing";
}

TEST_F(CompassFormTest, ALetterSmallerThanTheListKeepsItsSizeWhenOtherSettingsApply) {
  Open(Doc("1", "255", "65280", "16711680", "65535", "1"));
  // Size 1 is below the smallest entry, so nothing is selected. A size above the largest entry is
  // treated differently and shows as 50.
  EXPECT_EQ(form->Combo1->currentIndex(), -1);
  // Any change applies all the settings together, so with nothing selected in the list the size
  // must come from the compass, or this click would lose it.
  form->Check1->click();
  EXPECT_DOUBLE_EQ(compass->FontSize(), 1);
  EXPECT_TRUE(opener_test::ReadBytes(mPath).contains("<FontSize>1</FontSize>"));
  EXPECT_TRUE(opener_test::ReadBytes(mPath).contains("<PegMap>0</PegMap>"));
}

TEST_F(CompassFormTest, EveryChangeIsAppliedAndWritten) {
  const QByteArray handWritten = Doc("12", "255", "65280", "16711680", "65535", "1");
  Open(handWritten);

  // A cancelled colour dialog keeps the colour, and the settings are written again.
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Color);
    QTest::mouseClick(form->Picture3, Qt::LeftButton);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    // The colour dialog opens on the colour now in use.
    EXPECT_EQ(dialogs.Requests()[0].color, 65280);
  }
  EXPECT_EQ(form->Picture3->BackColor(), 65280);
  const QByteArray rewritten = opener_test::ReadBytes(mPath);
  // Comparing bytes works because the compass lays the file out differently from Doc. The values
  // are the same, so only the layout can show that it was written.
  EXPECT_NE(rewritten, handWritten) << "written again";
  EXPECT_TRUE(rewritten.contains("<CompassLeftColor>65280</CompassLeftColor>"));
  EXPECT_TRUE(rewritten.contains("<FontSize>12</FontSize>"));

  // A colour chosen goes to the arrow and the file.
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Color(0x123456);
    QTest::mouseClick(form->Picture4, Qt::LeftButton);
  }
  EXPECT_EQ(compass->CompassRightColor(), 0x123456);
  // The file holds colours in decimal: 0x123456 is 18 × 65536 + 52 × 256 + 86 = 1193046.
  EXPECT_TRUE(opener_test::ReadBytes(mPath).contains("<CompassRightColor>1193046</CompassRightColor>"));

  form->Combo1->setCurrentText("20");
  EXPECT_DOUBLE_EQ(compass->FontSize(), 20);
  EXPECT_TRUE(opener_test::ReadBytes(mPath).contains("<FontSize>20</FontSize>"));
  // The letter must still stand on its anchor after a change of size, or it would no longer sit
  // above the tip.
  EXPECT_EQ(compass->LetterSymbol().VerticalAlignment(), mo::moAlignBottom);

  form->Check1->click();
  EXPECT_FALSE(compass->PegMap());
  EXPECT_TRUE(opener_test::ReadBytes(mPath).contains("<PegMap>0</PegMap>"));
  // A second compass reads the file from scratch, which shows that the three changes were saved
  // together and that the untouched colours survived.
  MoCompass reread(mPath);
  ExpectLook(reread, {20, 255, 65280, 0x123456, 65535, false});
}

TEST_F(CompassFormTest, ShowingAndHidingWritesNothingAndKeepsTheBoxInStep) {
  Open(Doc("12", "255", "65280", "16711680", "65535", "1"));
  // With the file gone, any write would create it again, so its absence at the end proves that
  // none took place.
  QFile::remove(mPath);

  form->Check2->click();
  EXPECT_FALSE(compass->IsVisible());
  // The flag has to be clear again after each click, so that it does not mark a later change made
  // from code as the user's.
  EXPECT_FALSE(form->KeyCheck2);
  form->Check2->click();
  EXPECT_TRUE(compass->IsVisible());

  // The arrow's own Show and Hide tick and clear the box without calling back.
  compass->Hide();
  EXPECT_FALSE(form->Check2->isChecked());
  EXPECT_FALSE(compass->IsVisible());
  compass->Show();
  EXPECT_TRUE(form->Check2->isChecked());
  EXPECT_FALSE(QFile::exists(mPath)) << "nothing written";
}

TEST_F(CompassFormTest, TheOwnerWindowReleasesTheMapAndTakesTheWindowAlong) {
  Open(Doc("12", "255", "65280", "16711680", "65535", "1"));
  // Lets go of the map although the owner still exists. From here until the next Ini, changes to
  // the compass are ignored.
  compass->OwnerLoaded();
  EXPECT_EQ(compass->BoundMap(), nullptr);
  const QByteArray before = opener_test::ReadBytes(mPath);
  // These values all differ from those in the file, so one that was taken over would show in the
  // checks below.
  compass->SetParameter(30, 0, 0, 0, 0, false);
  compass->Hide();
  compass->Draw(false);
  EXPECT_EQ(opener_test::ReadBytes(mPath), before) << "no map: nothing written";
  EXPECT_DOUBLE_EQ(compass->FontSize(), 12);
  // Hide was ignored as well, so the arrow still counts as visible although it no longer draws.
  EXPECT_TRUE(compass->IsVisible());
  EXPECT_FALSE(compass->Armed());
  const QImage img = Shown(*map);
  // 65280 is the colour of the left half and would appear if the arrow still drew on the map's
  // redraw.
  EXPECT_TRUE(ColourBox(img, 65280).isEmpty()) << "a released arrow draws nothing";

  // Bound again, then the owner goes: the settings window goes with it.
  auto* owner2 = new QWidget;
  compass->Ini(map.get(), owner2);
  // A QPointer becomes null when its object is destroyed, so the check after the delete can tell
  // without touching freed memory.
  QPointer<frmCompassSet> win = compass->SettingsForm();
  ASSERT_TRUE(win);
  delete owner2;
  EXPECT_FALSE(win);
  // Destroying the owner releases the map just as OwnerLoaded does.
  EXPECT_EQ(compass->BoundMap(), nullptr);
  compass->ShowSetForm();  // nothing to show, and no crash
}

}  // namespace
