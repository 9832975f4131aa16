// The thematic legend both windows share: where the board and the entries
// go for a row count and a number of columns, how offsets become map
// points, how the settings are read from the group, what the board and its
// border cover on the map, and the swatch list's rows and scroll bar.

#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include "maptools/thematic/ThematicLegend.h"
#include "platform/mo/Map.h"
#include "platform/vb/Screen.h"
#include "tests/maptools/thematic/ThemeFixture.h"

namespace {

// With these settings a row step is 200 + 100 = 300 twips and a column step 500 + 2000 = 2500; the
// first entry stands at (300 + 100, 300 + 500) = (400, 800).
ThemeLegendSettings Graduated() {
  ThemeLegendSettings s;
  s.Top = 300;
  s.Left = 300;
  s.Rows = 5;
  s.Spacing = 100;
  s.BlockWidth = 500;
  s.BlockHeight = 200;
  s.TextWidth = 2000;
  s.FontSize = 8;
  return s;
}

// An entry's column is its index divided by Rows and its row the remainder: entry 9 with five rows
// is column 1, row 4, at (400 + 2500, 800 + 4 × 300) = (2900, 2000).
TEST(ThemeLegendLayout, BoardAndEntriesFollowTheRowCountAndColumns) {
  struct Case {
    const char* rule;
    int rows, entries;
    // Without a column count the board has no width and is not laid out, yet the entries still get
    // their places.
    std::optional<int> columns;
    std::optional<QSize> board;
    std::vector<std::pair<int, QPoint>> places;  // entry k at (x, y)
  } cases[] = {
      {"ten classes in two columns of five", 5, 10, 2, QSize(5200, 2000),
       {{0, QPoint(400, 800)}, {4, QPoint(400, 2000)}, {5, QPoint(2900, 800)}, {9, QPoint(2900, 2000)}}},
      {"three classes: one column, 1400 high", 5, 3, 1, QSize(2700, 1400), {{2, QPoint(400, 1400)}}},
      {"no entries: the title alone", 5, 0, 1, QSize(2700, 500), {}},
      {"no column count: no board", 5, 3, std::nullopt, std::nullopt, {{1, QPoint(400, 1100)}}},
  };
  for (const Case& c : cases) {
    ThemeLegendSettings s = Graduated();
    s.Rows = c.rows;
    const ThemeLegendLayout l = theme_legend::Layout(s, c.entries, c.columns);
    // The height follows the fullest column and not Rows: three entries of a possible five give
    // 500 + 3 × 300 = 1400. The width is 2500 a column plus 100 on either side.
    EXPECT_EQ(l.Board, c.board) << c.rule;
    ASSERT_EQ(int(l.Entries.size()), c.entries) << c.rule;
    for (const auto& [k, at] : c.places) EXPECT_EQ(l.Entries[size_t(k)], at) << c.rule << ", entry " << k;
  }
}

// When entries are cut, the line for the rest takes a row of its own. At 2000 twips high, four row
// steps end at 300 + 500 + 1200 = 2000, so three rows hold entries and the fourth the line.
TEST(ThemeLegendLayout, AMapControlShowsTheEntriesThatFitAndALineForTheRest) {
  ThemeLegendSettings unique = Graduated();
  unique.Rows = 30;
  unique.Spacing = 10;
  struct Case {
    const char* rule;
    ThemeLegendSettings s;
    int entries, columns;
    double width, height;  // twips
    int drawn, leftOut;
    std::optional<QPoint> note;
    QSize board;
  } cases[] = {
      {"ten classes on a map wide and high enough", Graduated(), 10, 2, 6000, 3000, 10, 0, std::nullopt,
       QSize(5200, 2000)},
      {"100,000 values on 1920 × 1080 pixels: 12 columns of 30", unique, 100000, 3334, 28800, 16200, 360, 99640,
       QPoint(310, 7100), QSize(30020, 31 * 210 + 500)},
      {"rows cut: three of five, and the line", Graduated(), 10, 2, 6000, 2000, 6, 4, QPoint(400, 1700),
       QSize(5200, 1700)},
      {"columns cut: the first of two", Graduated(), 10, 2, 3000, 6000, 5, 5, QPoint(400, 2300), QSize(2700, 2300)},
  };
  for (const Case& c : cases) {
    const ThemeLegendLayout l = theme_legend::Fitted(c.s, c.entries, c.columns, c.width, c.height);
    // Entries keeps one place per entry, empty for those left out, so an index still names the
    // same entry after cutting.
    ASSERT_EQ(int(l.Entries.size()), c.entries) << c.rule;
    EXPECT_EQ(std::count_if(l.Entries.begin(), l.Entries.end(), [](const auto& e) { return e.has_value(); }),
              c.drawn)
        << c.rule;
    EXPECT_EQ(l.LeftOut, c.leftOut) << c.rule;
    EXPECT_EQ(l.Note, c.note) << c.rule;
    // The board shrinks to the columns drawn and counts the line as a row: one column of five
    // gives 500 + 6 × 300 = 2300 high and 2700 wide.
    EXPECT_EQ(l.Board, c.board) << c.rule;
  }
  EXPECT_EQ(theme_legend::LeftOutText(99640), QStringLiteral("另有99640项未列出"));
}

TEST(ThemeLegendLayout, ARowCountOfZeroPlacesNoEntry) {
  ThemeLegendSettings s = Graduated();
  // With zero rows no index can be turned into a column and a row, so every place must stay empty.
  s.Rows = 0;
  const ThemeLegendLayout l = theme_legend::Layout(s, 4, std::nullopt);
  EXPECT_FALSE(l.Board);
  for (const auto& e : l.Entries) EXPECT_FALSE(e);
}

TEST(ThemeLegendFrame, TheLeftAndTopEdgesAreRoundedHalfToEven) {
  // A half goes to the even neighbour: 1000.5 down to 1000, 1001.5 up to 1002, -2.5 to -2.
  const struct {
    double left;
    double x0;
  } cases[] = {{1000.6, 1001}, {1000.5, 1000}, {1001.5, 1002}, {-2.5, -2}};
  for (const auto& c : cases) {
    // The rectangle is given as left, top, right, bottom: 100 × 200 map units over 1000 × 2000
    // twips, 0.1 unit a twip both ways.
    const auto f = theme_legend::Frame::Of(mo::Rectangle(c.left, 500.5, c.left + 100, 300.5), 1000, 2000);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->X0, c.x0) << c.left;
    EXPECT_EQ(f->Y0, 500) << "the top edge too";
    // The scale comes from the exact edges: 100 map units over 1000 twips.
    EXPECT_DOUBLE_EQ(f->At(500, 1000).X(), c.x0 + 50);
    // Offsets count downwards while map Y grows upwards, so 1000 twips take 100 from the rounded
    // top.
    EXPECT_DOUBLE_EQ(f->At(500, 1000).Y(), 500 - 100);
  }
  // An extent or a control without size gives no scale, so there is no frame to place anything in.
  EXPECT_FALSE(theme_legend::Frame::Of(mo::Rectangle(), 100, 100));
  EXPECT_FALSE(theme_legend::Frame::Of(mo::Rectangle(0, 1, 1, 0), 0, 100));
}

TEST(ThemeLegendGroup, TextsReadAsWholeNumbersAndTheRestAsZero) {
  ThemeLegendGroup group(nullptr, 5, 100, "Check2");
  EXPECT_EQ(group.BoardBox->objectName(), QStringLiteral("Check2"));
  const ThemeLegendSettings defaults = group.Settings();
  EXPECT_EQ(defaults.Top, 300);
  EXPECT_EQ(defaults.Rows, 5);
  EXPECT_EQ(defaults.Spacing, 100);
  EXPECT_EQ(defaults.TextWidth, 2000);
  EXPECT_EQ(defaults.FontSize, 8);
  EXPECT_TRUE(defaults.ShowBoard && defaults.ShowTitle && defaults.ShowBorder);
  // Halves round to even here too, 12.5 to 12 and 13.5 to 14. 40000 is a valid offset but exceeds
  // 32767, the most a 16-bit row count holds, and so reads as 0.
  const struct {
    const char* text;
    int top, rows;
  } cases[] = {{"12.5", 12, 12}, {"13.5", 14, 14}, {"abc", 0, 0}, {"", 0, 0}, {"40000", 40000, 0}};
  for (const auto& c : cases) {
    group.Text1->setText(QString::fromUtf8(c.text));
    group.Text3->setText(QString::fromUtf8(c.text));
    const ThemeLegendSettings s = group.Settings();
    EXPECT_EQ(s.Top, c.top) << c.text;
    EXPECT_EQ(s.Rows, c.rows) << c.text << " as a row count of 16 bits";
  }
  group.Check4->setChecked(false);
  EXPECT_FALSE(group.Settings().ShowBorder);
}

// A map of 240 × 160 pixels over one green square, with the legend of two
// fill entries drawn after the layer.
class LegendOnMap : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(map.Layers().Add(theme_test::Patches(QStringLiteral("林区"), {{QStringLiteral("甲"), 1}}, 1)));
    mo::Layer layer = map.Layers().Item(0);
    layer.AsMapLayer()->Symbol().SetColor(0x00C000);
    map.resize(240, 160);
    map.SetBackColor(0xFFFFFF);
    map.SetExtent(mo::Rectangle(0, 100, 150, 0));  // the widget's shape: no widening
    // The handler reads settings and entries when the map is drawn, so a test changes them and
    // calls Picture() again. The map has one layer, so the legend is drawn once per drawing.
    connect = QObject::connect(&map, &mo::Map::AfterLayerDraw, [this](int, bool, QPainter*) {
      theme_legend::DrawLegend(map, QStringLiteral("地类"), settings, entries, 1);
    });
    settings = Graduated();
    settings.Top = 150;
    settings.Left = 450;  // clear of the square's edge at 8 pixels
  }
  // The handler uses settings and entries, which are declared after the map and destroyed before
  // it, so it is cut off first.
  void TearDown() override { QObject::disconnect(connect); }
  // ExportMap draws the map anew, with the settings of that moment. RGB32 makes each pixel opaque,
  // so it compares directly with qRgb().
  QImage Picture() {
    const QString path = dir.path() + QStringLiteral("/legend.png");
    EXPECT_TRUE(map.ExportMap(mo::moExportPNG, path, 1.0));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }
  // The pixel at offset (x, y) twips.
  static QRgb At(const QImage& img, int x, int y) {
    return img.pixel(vb::Screen::PxX(x), vb::Screen::PxY(y));
  }
  // Whether a pixel within one of offset (x, y) twips is black: a line.
  static bool LineNear(const QImage& img, int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
      if (qGray(img.pixel(vb::Screen::PxX(x) + dx, vb::Screen::PxY(y))) < 64) return true;
    return false;
  }

  QTemporaryDir dir;
  mo::Map map;
  ThemeLegendSettings settings;
  std::vector<ThemeLegendEntry> entries{{0x0000FF, mo::moFillSymbol, QStringLiteral("甲")},
                                        {0xFF0000, mo::moFillSymbol, QStringLiteral("乙")}};
  QMetaObject::Connection connect;
};

TEST_F(LegendOnMap, TheBoardCoversTheLayerAndItsBorderIsBlack) {
  const QImage img = Picture();
  // The board: 2700 × 1100 from (450, 150) over the square (8 to 152
  // pixels); the entries' swatches from x 550.
  EXPECT_EQ(At(img, 2000, 1150), qRgb(255, 255, 255)) << "inside the board, beside the labels";
  EXPECT_TRUE(LineNear(img, 450, 700)) << "its left border";
  // Entry 0's block starts at (450 + 100, 150 + 500) and measures 500 × 200, so (800, 750) is its
  // middle; entry 1's lies 300 lower.
  EXPECT_EQ(At(img, 800, 750), qRgb(255, 0, 0)) << "entry 0 in its colour";
  EXPECT_EQ(At(img, 800, 1050), qRgb(0, 0, 255)) << "entry 1 a row lower";
  EXPECT_EQ(At(img, 2000, 1800), qRgb(0, 192, 0)) << "the layer beyond the board";

  settings.ShowBorder = false;
  EXPECT_FALSE(LineNear(Picture(), 450, 700)) << "the border in the background colour";

  // The border is switched on again so that its absence can come only from the missing board.
  settings.ShowBoard = false;
  settings.ShowBorder = true;
  const QImage bare = Picture();
  EXPECT_EQ(At(bare, 2000, 1150), qRgb(0, 192, 0)) << "no board";
  EXPECT_FALSE(LineNear(bare, 450, 700)) << "and no border without the board";
  EXPECT_EQ(At(bare, 800, 750), qRgb(255, 0, 0)) << "the entries stay";
}

TEST_F(LegendOnMap, AnEntryOfAnotherSymbolTypeLeavesItsPlaceEmpty) {
  // A type the legend does not draw. The white board shows at its place, and the next entry does
  // not move up.
  entries.front().SymbolType = 7;
  const QImage img = Picture();
  EXPECT_EQ(At(img, 800, 750), qRgb(255, 255, 255)) << "entry 0 not drawn";
  EXPECT_EQ(At(img, 800, 1050), qRgb(0, 0, 255)) << "entry 1 in its own place";
}

TEST_F(LegendOnMap, EntriesBeyondTheMapAreLeftOutAndALineSaysHowMany) {
  // Seven entries in one column of five (the window's count): the sixth and
  // seventh would stand in a second column, beyond the board.
  while (entries.size() < 7) entries.push_back({0x00FFFF, mo::moFillSymbol, QStringLiteral("丙")});
  const QImage img = Picture();
  EXPECT_EQ(At(img, 800, 750), qRgb(255, 0, 0)) << "entry 0 drawn";
  EXPECT_EQ(At(img, 800, 1950), qRgb(255, 255, 0)) << "entry 4, the column's last, drawn";
  // The middle of the block entry 5 would have in a second column, 3050 to 3550; the point lies
  // outside both board and square, so it shows the map's background.
  EXPECT_EQ(At(img, 3300, 750), qRgb(255, 255, 255)) << "entry 5 left out";
  // The line "另有2项未列出" in the row below the fifth (2150 to 2350).
  int dark = 0;
  for (int y = vb::Screen::PxY(2150); y < vb::Screen::PxY(2350); ++y)
    for (int x = vb::Screen::PxX(550); x < vb::Screen::PxX(1800); ++x) dark += qGray(img.pixel(x, y)) < 128;
  // Counts dark pixels instead of comparing glyphs, so the check does not hang on the font.
  EXPECT_GT(dark, 20);
}

TEST(SwatchList, RebuiltShorterShowsTheNewRowsAndTheScrollBarFollows) {
  SwatchList list(nullptr, 3000, 3315);
  EXPECT_EQ(list.VScroll1->maximum(), 100) << "before the first build";
  list.BuildSwatchList(12);
  list.SetRow(11, 0x0000FF, QStringLiteral("末"));
  EXPECT_EQ(list.ListHeight(), 3000);
  EXPECT_EQ(list.VScroll1->maximum(), 1000);
  list.VScroll1->setValue(600);
  // The bar counts twips and the widget moves in pixels: 600 twips are 40 pixels up.
  EXPECT_EQ(list.Picture1->y(), -vb::Screen::PxY(600)) << "the list moves up with the scroll bar";

  // Twelve rows were 12 × 250 = 3000 twips high and three are 750. All fit in view, so the bar's
  // range falls to 0 and the list returns to the top.
  list.BuildSwatchList(3);
  EXPECT_EQ(list.Made(), 12) << "rows are never destroyed";
  EXPECT_EQ(list.ListHeight(), 750);
  EXPECT_EQ(list.Picture1->height(), vb::Screen::PxY(750));
  EXPECT_EQ(list.VScroll1->maximum(), 0);
  EXPECT_EQ(list.VScroll1->value(), 0);
  EXPECT_EQ(list.Picture1->y(), 0);
  EXPECT_GE(list.PicColor[3]->y(), list.Picture1->height()) << "row 3 lies below the list's end";
  // Rows beyond the new count keep their old contents, so a reader of captions must stop at its
  // own count.
  EXPECT_EQ(list.RowCaption(11), QStringLiteral("末")) << "a row below keeps what it had";
  EXPECT_EQ(list.RowCaption(2), QString()) << "the rows laid out are emptied";
}

}  // namespace
