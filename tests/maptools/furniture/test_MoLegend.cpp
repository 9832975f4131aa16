// The on-map legend: its layout (the worked example, pegged and not), its
// rows following the map's layers, its settings file and its placement.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "maptools/furniture/MoLegend.h"
#include "maptools/furniture/frmLegendSet.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "tests/maptools/furniture/SquareLayer.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Checks MoLegend from plain calculation up to placement with the mouse on a live map. The layout
// tests pass settings, measured text sizes, extents and the dragged rectangle to the static
// Layout, Swatch and CaptionX, so they need neither a window nor a file. The LegendFile tests
// build real legends, whose constructor reads or writes the settings file, and so run in a
// temporary folder named by TARVOKIN_HOME. Placement depends on order: the layer and the extent
// come first, then Ini, Draw and the drag, and after that the settings that shape the board.
void ExpectPoint(const mo::Point& p, double x, double y) {
  EXPECT_NEAR(p.X(), x, 0.01);
  EXPECT_NEAR(p.Y(), y, 0.01);
}

// The worked example: a 9000 × 6000 twips control showing 9000 × 6000 map
// units, the rectangle (100, 5900) 2000 high, gaps of 100, swatches 2 : 1.
struct Example {
  LegendSettings s;
  LegendMeasures m;
  Example() {
    s.XRange = 100;
    s.LegendRange = 100;
    s.LegendXScale = 2;
    s.LegendYScale = 1;
    s.ShowTitle = true;
    s.ShowDownBoard = true;
    m.TitleWidth = 1200;
    m.TitleHeight = 300;
    // The widest caption, 2400, decides the board's width; the number of entries decides the
    // number of rows.
    m.CaptionWidths = {1500, 900, 2400};
    // Floor for the row height when the rectangle leaves less than this for a row, or when there
    // are no rows at all.
    m.MinimumRowHeight = 270;
  }
};

// Gives each test a folder of its own. The folder is a member, so it is removed after TearDown has
// stopped pointing the program at it.
class LegendFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    qputenv("TARVOKIN_HOME", home.path().toUtf8());
    // Has to follow the change of the variable, so that the path is worked out from the new value;
    // TearDown keeps the same order.
    vb::App::ResetPath();
  }
  void TearDown() override {
    qunsetenv("TARVOKIN_HOME");
    vb::App::ResetPath();
  }
  QTemporaryDir home;
};

// A file that cannot be opened reads as empty, so a check for contained text fails without an
// error path of its own.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(LegendLayoutTest, TheWorkedExample) {
  Example ex;
  // Rectangles are given as left, top, right, bottom, with Y growing upwards. Extent and control
  // have the same numbers, so one twip is one map unit.
  const mo::Rectangle E(0, 6000, 9000, 0), R(100, 5900, 400, 3900);
  const LegendLayout l = MoLegend::Layout(ex.s, ex.m, E, 9000, 6000, R, E, 9000, 6000);
  // Title and gaps take 100 + 300 + 100 = 500 of the 2000. The remaining 1500 gives three rows 500
  // each, of which 100 is the gap below the row.
  EXPECT_NEAR(l.RowHeight, 400, 1e-9);
  // Gap 100, swatch 400 × 2 / 1 = 800, gap 100, widest caption 2400, gap 100. The rectangle's own
  // width of 300 plays no part.
  EXPECT_NEAR(l.BoardWidth, 3500, 1e-9);
  EXPECT_NEAR(l.BoardHeight, 2000, 1e-9);
  ASSERT_EQ(l.Board.size(), 4u);
  ExpectPoint(l.Board[0], 100, 5900);
  ExpectPoint(l.Board[1], 100, 3900);
  ExpectPoint(l.Board[2], 3600, 3900);
  ExpectPoint(l.Board[3], 3600, 5900);
  ASSERT_TRUE(l.Title);
  // The title's point is the middle of its upper edge: x is (100 + 3600) / 2, y is one gap below
  // 5900.
  ExpectPoint(*l.Title, 1850, 5800);
  ASSERT_EQ(l.Rows.size(), 3u);
  // A row's point is its left end at half height: the first row starts at 5900 - 500 = 5400 and
  // its middle lies 200 lower. Each further row is 400 + 100 down.
  ExpectPoint(l.Rows[0], 100, 5200);
  ExpectPoint(l.Rows[1], 100, 4700);
  ExpectPoint(l.Rows[2], 100, 4200);
  const mo::Point P = l.Rows[0];
  const mo::Shape boxShape = MoLegend::Swatch(mo::moShapeTypePolygon, P, 400, 1, ex.s);
  const mo::Polygon* box = boxShape.AsPolygon();
  ASSERT_TRUE(box);
  ExpectPoint(box->Parts().Item(0).Item(0), 200, 5400);
  ExpectPoint(box->Parts().Item(0).Item(2), 1000, 5000);
  const mo::Shape zigzagShape = MoLegend::Swatch(mo::moShapeTypeLine, P, 400, 1, ex.s);
  const mo::Line* zigzag = zigzagShape.AsLine();
  ASSERT_TRUE(zigzag);
  // The inner corners of the zigzag lie at thirds of the swatch's width: 200 + 800 / 3 and 200 +
  // 1600 / 3.
  ExpectPoint(zigzag->Parts().Item(0).Item(1), 466.67, 5400);
  ExpectPoint(zigzag->Parts().Item(0).Item(2), 733.33, 5000);
  const mo::Shape dot = MoLegend::Swatch(mo::moShapeTypePoint, P, 400, 1, ex.s);
  ASSERT_TRUE(dot.AsPoint());
  ExpectPoint(*dot.AsPoint(), 600, 5200);
  EXPECT_NEAR(MoLegend::CaptionX(P, 400, 1, ex.s), 1100, 1e-9);
  // A shape type that has no swatch yields an empty shape, not an error.
  EXPECT_TRUE(MoLegend::Swatch(24, P, 400, 1, ex.s).IsNothing());
}

TEST(LegendLayoutTest, APeggedLegendKeepsItsCornerAndRowHeightOnTheWindow) {
  Example ex;
  ex.s.PegMap = true;
  const mo::Rectangle E0(0, 6000, 9000, 0), R(100, 5900, 400, 3900);
  // Twice as wide and as high as E0 on the same control, so a twip now covers two map units.
  const mo::Rectangle zoomedOut(-4500, 9000, 13500, -3000);
  const LegendLayout l = MoLegend::Layout(ex.s, ex.m, zoomedOut, 9000, 6000, R, E0, 9000, 6000);
  // The corner was 100 right of and 100 below E0's corner; at double scale that is 200 each way,
  // -4500 + 200 and 9000 - 200.
  ExpectPoint(l.Anchor, -4300, 8800);
  EXPECT_NEAR(l.RowHeight, 800, 1e-9);
  // Not pegged, the corner stays at the map point.
  ex.s.PegMap = false;
  ExpectPoint(MoLegend::Layout(ex.s, ex.m, zoomedOut, 9000, 6000, R, E0, 9000, 6000).Anchor, 100, 5900);
}

TEST(LegendLayoutTest, RowsTooLowOrNoneTakeTheMinimumHeight) {
  Example ex;
  const mo::Rectangle E(0, 6000, 9000, 0);
  // A rectangle 400 high is less than the 500 for title and gaps: (400 - 500) / 3 - 100 is
  // negative, so the minimum applies.
  EXPECT_NEAR(MoLegend::Layout(ex.s, ex.m, E, 9000, 6000, mo::Rectangle(100, 5900, 400, 5500), E, 9000, 6000).RowHeight,
              270, 1e-9);
  ex.m.CaptionWidths.clear();
  const LegendLayout none = MoLegend::Layout(ex.s, ex.m, E, 9000, 6000, mo::Rectangle(100, 5900, 400, 3900), E, 9000, 6000);
  EXPECT_NEAR(none.RowHeight, 270, 1e-9);
  EXPECT_NEAR(none.BoardHeight, 500, 1e-9) << "the title and its gaps only";
  EXPECT_TRUE(none.Rows.empty());
}

TEST(LegendRows, FollowTheMapsLayersKeepingCaptionsAndMarks) {
  EXPECT_EQ(MoLegend::AlignedRows({}, {"a", "b"}),
            (QVector<QStringList>{{"a", "a", "√"}, {"b", "b", "√"}}));
  const QVector<QStringList> rows{{"a", "甲", "×"}, {"gone", "x", "√"}, {"b", "乙", "√"}};
  // Order and count come from the layer names, and stored rows are found by name: "gone" drops
  // out, and the repeated "a" receives the same row twice.
  EXPECT_EQ(MoLegend::AlignedRows(rows, {"b", "new", "a", "a"}),
            (QVector<QStringList>{{"b", "乙", "√"}, {"new", "new", "√"}, {"a", "甲", "×"}, {"a", "甲", "×"}}));
}

TEST(LegendText, MeasuresUpToTheLastCharacterThatIsNotBlank) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSize(12);
  EXPECT_EQ(frmLegendSet::StringWidth(QString(), f), 0);
  EXPECT_EQ(frmLegendSet::StringWidth(QStringLiteral("   "), f), 0);
  EXPECT_EQ(frmLegendSet::StringHeight(QStringLiteral(" "), f), 0);
  // Both sides are measured in the same font, so the result does not hang on which font the
  // machine substitutes for Arial.
  EXPECT_EQ(frmLegendSet::StringWidth(QStringLiteral("图层  "), f), frmLegendSet::StringWidth(QStringLiteral("图层"), f));
  EXPECT_GT(frmLegendSet::StringWidth(QStringLiteral("图层名称"), f), frmLegendSet::StringWidth(QStringLiteral("图层"), f));
}

TEST_F(LegendFile, IsWrittenOnFirstUseAndAnIncompleteOneIsRewrittenFromWhereItBreaks) {
  const QString path = MoLegend::SettingsPath();
  {
    MoLegend legend;
    const QByteArray bytes = Bytes(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version='1.0' encoding='utf-8'?>"));
    EXPECT_TRUE(bytes.contains("<PegMap>False</PegMap>"));
    EXPECT_TRUE(bytes.contains("<TitleText/>"));
    EXPECT_TRUE(bytes.contains("<DownBoardSymbol>"));
    // Both scales are 0 in a new file; a plain 0 / 0 would be NaN and fail this comparison.
    EXPECT_EQ(legend.Settings().Ratio(), 0);
  }
  // Without LegendRange: what comes before is kept, LegendRange and what
  // follows take a new legend's values; the old file is kept aside.
  const QByteArray partial =
      "<LegendSymbol><pegmap>True</pegmap><XRange>150</XRange><ShowDownBoard>True</ShowDownBoard>"
      "<ShowTitle>True</ShowTitle><TitleForeColor>255</TitleForeColor><TitleText>图例</TitleText>"
      "<LegendXScale>3</LegendXScale><LegendYScale>2</LegendYScale><LegendForeColor>99</LegendForeColor>"
      "</LegendSymbol>";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(partial);
  // Closed before the legend is built, so that the constructor finds the whole text on disk.
  f.close();
  MoLegend legend;
  EXPECT_TRUE(legend.Settings().PegMap);
  EXPECT_EQ(legend.Settings().XRange, 150);
  EXPECT_EQ(legend.Settings().TitleText, QStringLiteral("图例"));
  EXPECT_DOUBLE_EQ(legend.Settings().Ratio(), 1.5);
  EXPECT_EQ(legend.Settings().LegendRange, 0);
  // The 99 was in the file, but after the break, so it is not taken over.
  EXPECT_EQ(legend.Settings().LegendForeColor, 0);
  EXPECT_TRUE(Bytes(path).contains("<LegendRange>0</LegendRange>"));
  const QStringList aside = QDir(QFileInfo(path).path()).entryList({QStringLiteral("*.bad")});
  // Exactly one: creating the file the first time put nothing aside.
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(Bytes(QFileInfo(path).path() + QLatin1Char('/') + aside[0]), partial);
}

TEST_F(LegendFile, ARootOfAnotherCaseIsNotTakenAndADocumentTypeIsRefused) {
  const QString path = MoLegend::SettingsPath();
  // No legend has run yet in this folder, and QFile does not create missing directories.
  QDir().mkpath(QFileInfo(path).path());
  for (const QByteArray& content :
       {QByteArray("<legendsymbol><PegMap>True</PegMap></legendsymbol>"),
        QByteArray("<!DOCTYPE LegendSymbol [<!ENTITY t \"True\">]><LegendSymbol><PegMap>&t;</PegMap></LegendSymbol>")}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    testing_support::ScriptedResponder boxes;
    // The answer is queued first because the message appears inside the constructor.
    boxes.Msg(vb::vbOK);
    MoLegend legend;
    ASSERT_EQ(boxes.Prompts().size(), 1u) << "not read at all: told";
    EXPECT_TRUE(boxes.Prompts()[0].prompt.startsWith(QStringLiteral("图例设置文件")));
    // Removed so that the second round cannot pass on the copy left by the first.
    EXPECT_TRUE(QFile::remove(path + ".bad"));
    // Either text would turn PegMap on if it were read, the second one by expanding its entity.
    EXPECT_FALSE(legend.Settings().PegMap);
    EXPECT_TRUE(Bytes(path).contains("<PegMap>False</PegMap>"));
  }
}

TEST_F(LegendFile, ADraggedRectanglePlacesTheLegendOnce) {
  mo::Map map;
  map.resize(300, 200);
  map.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
  // One green square so that the map has a layer and an extent.
  mo::Symbol green;
  green.SetSymbolType(mo::moFillSymbol);
  green.SetColor(0x00AA00);
  const mo::MapLayer layer = SquareLayer(home.path(), QStringLiteral("林区"), 100, green);
  ASSERT_TRUE(map.Layers().Add(layer));
  // 300 × 200 units on 300 × 200 pixels: one map unit per pixel.
  map.SetExtent(mo::Rectangle(-50, 150, 250, -50));
  MoLegend legend;
  legend.Ini(&map, nullptr, nullptr);
  int placed = 0;
  QObject::connect(&legend, &MoLegend::AfterLegendDraw, [&] { ++placed; });
  legend.Draw(false);
  EXPECT_TRUE(legend.Armed());
  EXPECT_TRUE(legend.Shown());
  // Queued before the press, since the rectangle is expected as soon as mousePress returns: move
  // and release must arrive while the press is still being handled.
  QTimer::singleShot(0, [&] {
    QTest::mouseMove(&map, QPoint(60, 80));
    QTest::mouseRelease(&map, Qt::RightButton, {}, QPoint(60, 80));
  });
  QTest::mousePress(&map, Qt::RightButton, {}, QPoint(20, 30));
  ASSERT_TRUE(legend.LegendRectangle());
  EXPECT_FALSE(legend.Armed());
  EXPECT_EQ(placed, 1) << "the host is told once the rectangle is placed";
  const double top = legend.LegendRectangle()->Top();
  // Shown with a board and a title: the board's outline at the dragged
  // left edge, the caption's row marked; hidden, none of it.
  LegendSettings st = legend.Settings();
  st.ShowTitle = true;
  st.TitleText = QStringLiteral("图例");
  st.ShowDownBoard = true;
  st.XRange = 100;
  st.LegendRange = 60;
  st.LegendXScale = 2;
  st.LegendYScale = 1;
  legend.SetParameter(st);
  EXPECT_EQ(legend.Settings().SelectLayers, (QVector<QStringList>{{"林区", "林区", "√"}}));
  const QString shot = home.path() + QStringLiteral("/legend.png");
  const auto boardEdge = [&] {
    EXPECT_TRUE(map.ExportMap(mo::moExportPNG, shot, 1.0));
    const QImage img(shot);
    // x = 20 is the column where the drag began and y = 40 lies between its ends, 30 and 80. The
    // export at scale 1.0 keeps the map's pixel positions.
    return QColor(img.pixel(20, 40)).lightness() < 100;
  };
  EXPECT_TRUE(boardEdge());
  legend.Hide();
  EXPECT_FALSE(boardEdge());
  legend.Show();
  // The next press does not place it again.
  QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_EQ(legend.LegendRectangle()->Top(), top);
  EXPECT_EQ(placed, 1);
  legend.CancelDraw();
  legend.Ini(&map, nullptr, nullptr);
  EXPECT_FALSE(legend.LegendRectangle()) << "binding again forgets the rectangle";
}
