// The furniture drawn offscreen over a few patches and compared with the
// reference pictures of tests/data/maptools/furniture (a tolerance for font
// rasterisation; a wrong colour or a shifted element fails), and the same
// furniture in the pictures and prints of the map output window.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "maptools/furniture/MoBoardText.h"
#include "maptools/furniture/MoGrid.h"
#include "maptools/furniture/MoLegend.h"
#include "maptools/furniture/MoOverviewMagnifier.h"
#include "maptools/furniture/frmOverview.h"
#include "output/clsPrintDialog.h"
#include "output/frmPrintMap.h"
#include "platform/ctl/SSTab.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/Printer.h"
#include "platform/vb/Screen.h"
#include "tests/maptools/furniture/SquareLayer.h"
#include "tests/support/PdfPages.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedResponder;

namespace {

const QString kReferences = QStringLiteral(TARVOKIN_TEST_DATA_DIR "/maptools/furniture");
constexpr int kTolerance = 48;
constexpr int kAllowed = 100;  // of 240 × 160 pixels: antialiased glyph edges

QFont Cjk(double points) {
  QFont f(QStringLiteral("Noto Sans CJK SC"));
  f.setPointSizeF(points);
  return f;
}

mo::Symbol Fill(int color) {
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetColor(color);
  s.SetOutline(true);
  s.SetOutlineColor(0x336633);
  s.SetSize(1);
  return s;
}

// A form holding a map of 240 × 160 pixels over four patches of 林区 and one
// of 林带, 250 m wide: the grid's spacing is 100 m.
class FurniturePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    qputenv("TARVOKIN_HOME", home.path().toUtf8());
    vb::App::ResetPath();
    ASSERT_TRUE(map.Layers().Add(PolygonLayer(
        home.path(), QStringLiteral("林区"),
        {Box(10, 10, 90, 90), Box(110, 10, 190, 90), Box(10, 110, 90, 190), Box(110, 110, 190, 190)},
        Fill(0x99CC66))));
    ASSERT_TRUE(map.Layers().Add(PolygonLayer(home.path(), QStringLiteral("林带"), {Box(60, 60, 140, 140)},
                                              Fill(0x3399FF))));
    form.resize(260, 180);
    map.setParent(&form);
    map.setGeometry(10, 10, 240, 160);
    map.SetBackColor(0xFFFFFF);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    map.SetExtent(mo::Rectangle(-25, 200, 225, 0));
  }
  void TearDown() override {
    map.setParent(nullptr);
    qunsetenv("TARVOKIN_HOME");
    vb::App::ResetPath();
  }
  QImage Picture(mo::Map& m) {
    const QString path = home.path() + QStringLiteral("/shot.png");
    EXPECT_TRUE(m.ExportMap(mo::moExportPNG, path, 1.0));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }
  // Pixels of a drawing that differ from a kept reference.
  static int Differing(const QImage& img, const QString& name) {
    const QImage ref = QImage(kReferences + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (ref.size() != img.size()) return img.width() * img.height();
    return DifferingPixels(img.convertToFormat(QImage::Format_RGB32), ref.convertToFormat(QImage::Format_RGB32),
                           kTolerance);
  }
  // A legend with board and title dragged from (12, 8) to (100, 80).
  void PlaceLegend(MoLegend& legend, int boardColor) {
    legend.Ini(&map, &form, &form);
    LegendSettings s = legend.Settings();
    s.ShowTitle = true;
    s.TitleText = QStringLiteral("图例");
    s.TitleFont = Cjk(9);
    s.TitleForeColor = 0x000000;
    s.ShowDownBoard = true;
    s.DownBoardSymbol = Fill(boardColor);
    s.DownBoardSymbol.SetOutlineColor(0);
    s.XRange = 100;
    s.LegendRange = 60;
    s.LegendXScale = 2;
    s.LegendYScale = 1;
    s.LegendFont = Cjk(8);
    s.LegendForeColor = 0x000080;
    legend.SetParameter(s);
    legend.Draw(false);
    QTimer::singleShot(0, [&] {
      QTest::mouseMove(&map, QPoint(100, 80));
      QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(100, 80));
    });
    QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(12, 8));
  }
  void ShowBoard(MoBoardText& board, int left, int boardColor) {
    const int t = int(vb::Screen::TwipsPerPixelX());
    board.Show(&map, QStringLiteral("林区示例"), 110 * t, left * t, 110 * t, 36 * t, 5,
               QStringLiteral("Noto Sans CJK SC"), 10, 0x000000, boardColor, true, 0x0000CC, true);
  }

  QTemporaryDir home;
  QWidget form;
  mo::Map map;
};

}  // namespace

TEST_F(FurniturePictures, TheLegend) {
  MoLegend legend;
  PlaceLegend(legend, 0xFFFFEE);
  ASSERT_TRUE(legend.LegendRectangle());
  const QImage img = Picture(map);
  EXPECT_TRUE(MatchesReferenceIn(kReferences, img, QStringLiteral("legend"), kTolerance, kAllowed));
  // Another board colour fails the comparison.
  LegendSettings s = legend.Settings();
  s.DownBoardSymbol.SetColor(0x00FFFF);  // yellow
  legend.SetParameter(s);
  EXPECT_GT(Differing(Picture(map), QStringLiteral("legend")), kAllowed);
}

TEST_F(FurniturePictures, TheGrid) {
  // The labels' "Arial" is whatever face the machine gives for it: here the
  // CJK face that every installation has.
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Noto Sans CJK SC"));
  struct Undo {
    ~Undo() { QFont::removeSubstitutions(QStringLiteral("Arial")); }
  } undo;
  MoGrid grid;
  grid.Ini(&map);
  grid.SetParameter(MoGrid::kDefaultLineColor, MoGrid::kDefaultTextColor, 8);
  grid.Show();
  ASSERT_EQ(grid.FitRange(), 100);
  EXPECT_TRUE(MatchesReferenceIn(kReferences, Picture(map), QStringLiteral("grid"), kTolerance, kAllowed));
  // The lines shifted by a tenth of their spacing fail it.
  map.SetExtent(mo::Rectangle(-15, 200, 235, 0));
  EXPECT_GT(Differing(Picture(map), QStringLiteral("grid")), kAllowed);
}

TEST_F(FurniturePictures, TheTextBoard) {
  MoBoardText board;
  ShowBoard(board, 20, 0xCCFFFF);
  EXPECT_TRUE(MatchesReferenceIn(kReferences, Picture(map), QStringLiteral("textboard"), kTolerance, kAllowed));
  ShowBoard(board, 23, 0xCCFFFF);
  EXPECT_GT(Differing(Picture(map), QStringLiteral("textboard")), kAllowed) << "three pixels to the right";
}

TEST_F(FurniturePictures, TheOverviewWithTheMainMapsRectangle) {
  MoOverviewMagnifier controller;
  controller.Ini(&form, &map);
  controller.ShowOverview();
  map.SetExtent(mo::Rectangle(40, 160, 140, 60));
  map.grab();  // the main map redrawn sends its visible area
  frmOverview& overview = frmOverview::Instance();
  ASSERT_TRUE(overview.ViewRectangle());
  EXPECT_TRUE(MatchesReferenceIn(kReferences, Picture(*overview.mapOverview), QStringLiteral("overview"),
                                 kTolerance, kAllowed));
  map.SetExtent(mo::Rectangle(60, 160, 160, 60));
  map.grab();
  EXPECT_GT(Differing(Picture(*overview.mapOverview), QStringLiteral("overview")), kAllowed)
      << "the rectangle moved with the main map";
  controller.HideOverview();
}

// The map output window's picture shows the legend and the grid as the
// screen does; a print of the map carries their texts.
TEST_F(FurniturePictures, ThePrintWindowsPicturesAndPrintsShowTheFurniture) {
  const QImage plain = map.grab().toImage().convertToFormat(QImage::Format_RGB32);
  MoLegend legend;
  PlaceLegend(legend, 0xFFFFEE);
  MoGrid grid;
  grid.Ini(&map);
  grid.Show();
  const QImage screen = map.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_GT(DifferingPixels(screen, plain, kTolerance), 1000) << "the furniture is on the screen";

  frmPrintMap window;
  window.myMap = &map;
  window.Form_Load();
  const QString png = home.path() + QStringLiteral("/map.png");
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("图片已保存到：\n") + QDir::toNativeSeparators(png));
  window.SSTab1->SetTab(2);  // 输出图像文件
  window.Text1->setText(png);
  window.Combo1->setCurrentText(QStringLiteral("1"));
  window.Command1_Click();
  const QImage saved = QImage(png).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(saved.size(), screen.size());
  EXPECT_LE(DifferingPixels(saved, screen, kTolerance), kAllowed);

  const QString pdf = home.path() + QStringLiteral("/map.pdf");
  QString why;
  ASSERT_TRUE(PrintMapPage(map, pdf, QRectF(), &why)) << why.toStdString();
  QString words;
  for (const testing_support::PdfWord& w : testing_support::PdfWords(pdf)) words += w.text + QLatin1Char(' ');
  EXPECT_TRUE(words.contains(QStringLiteral("图例"))) << words.toStdString();
  EXPECT_TRUE(words.contains(QStringLiteral("林带"))) << words.toStdString();
  EXPECT_TRUE(words.contains(QStringLiteral("100"))) << "a grid label: " << words.toStdString();
}
