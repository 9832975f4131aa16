// The legend settings window: filled from the legend and its map's layers,
// its controls ruling each other, and "设置" reaching the legend, its
// settings file and the legend drawn on the map.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "maptools/furniture/MoLegend.h"
#include "maptools/furniture/frmLegendSet.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/Screen.h"
#include "tests/maptools/furniture/SquareLayer.h"
#include "tests/support/ScriptedDialogs.h"

using testing_support::ScriptedDialogs;

namespace {

// Drives the legend settings window as a user would and follows each change to the legend's
// settings, the XML file and the exported picture of the map. The fixture supplies a shown map
// with three layers and a legend bound to it; the legend owns the one settings window, which the
// tests reach through frmLegendSet::Existing. Values travel from the legend into the controls on
// opening and back when Command2 is clicked, so a test must click it before looking at the
// settings or the file. Dialog answers are queued before the click that asks for them.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A map of 300 × 200 pixels with the layers 道路 (index 0), 林带 and 林区,
// and a legend bound to it in a fresh program folder.
class LegendSetWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    qputenv("TARVOKIN_HOME", home.path().toUtf8());
    vb::App::ResetPath();
    mo::Symbol green;
    green.SetSymbolType(mo::moFillSymbol);
    green.SetColor(0x00AA00);
    // Each Add puts its layer at index 0, so the list runs from the bottom layer up and 道路, added
    // last, comes first in the grid.
    for (const char* name : {"林区", "林带", "道路"})
      ASSERT_TRUE(map.Layers().Add(SquareLayer(home.path(), QString::fromUtf8(name), 100, green)));
    map.resize(300, 200);
    map.SetBackColor(0xFFFFFF);
    map.show();
    // The mouse tests and the placement need a map that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    // 300 × 200 units over 300 × 200 pixels, so one map unit is one pixel and tolerances of 1
    // below mean a pixel.
    map.SetExtent(mo::Rectangle(-50, 150, 250, -50));
    legend = std::make_unique<MoLegend>();
    legend->Ini(&map, nullptr, nullptr);
  }
  void TearDown() override {
    // The legend goes first, while its map still exists and the settings path still points into
    // the test's folder.
    legend.reset();
    qunsetenv("TARVOKIN_HOME");
    vb::App::ResetPath();
  }
  // Opens the window through the legend. The reference lasts as long as the window does: once 返回
  // has closed it and the deferred delete has run, a test has to call this again.
  frmLegendSet& Opened() {
    legend->ShowSetForm();
    frmLegendSet* form = frmLegendSet::Existing();
    EXPECT_TRUE(form && form->isVisible());
    return *form;
  }
  // Drags the legend's rectangle from `from` to `to` (pixels).
  void Place(QPoint from, QPoint to, bool thenOpenTheWindow = false) {
    legend->Draw(thenOpenTheWindow);
    // Move and release are queued ahead of the press because they must arrive while the press is
    // being handled. The callback refers to the parameter `to`, so it must also run before Place
    // returns.
    QTimer::singleShot(0, [&] {
      QTest::mouseMove(&map, to);
      QTest::mouseRelease(&map, Qt::LeftButton, {}, to);
    });
    QTest::mousePress(&map, Qt::LeftButton, {}, from);
  }
  // Takes grid numbers, which count the fixed cells, and turns them into the view's model index,
  // which does not. With one fixed row and one fixed column, cell (2, 2) is model cell (1, 1).
  // Fixed cells have no such index and cannot be clicked this way.
  static void ClickCell(ctl::FlexGrid* grid, int row, int col) {
    QTableView* v = grid->View();
    const QRect r = v->visualRect(v->model()->index(row - grid->FixedRows(), col - grid->FixedCols()));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
  }
  // Name, caption and mark, the same order as in an entry of SelectLayers.
  static QStringList Row(const frmLegendSet& form, int row) {
    return {form.MSHFlexGrid1->TextMatrix(row, 0), form.MSHFlexGrid1->TextMatrix(row, 1),
            form.MSHFlexGrid1->TextMatrix(row, 2)};
  }
  // Exports the map anew on each call, overwriting the last picture, so two calls can show the
  // state before and after a change.
  QImage Picture() {
    const QString path = home.path() + QStringLiteral("/shot.png");
    EXPECT_TRUE(map.ExportMap(mo::moExportPNG, path, 1.0));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }

  // Declared before the map and therefore destroyed after it, since the layers are made with this
  // folder's path.
  QTemporaryDir home;
  mo::Map map;
  std::unique_ptr<MoLegend> legend;
};

}  // namespace

TEST_F(LegendSetWindow, AFirstRunShowsThePresetsAndSetStoresThem) {
  frmLegendSet& form = Opened();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("设置"));
  // The new settings file holds the scales 0 and 0, which the lists lack.
  EXPECT_EQ(form.Combo1->currentText(), QStringLiteral("2"));
  EXPECT_EQ(form.Combo2->currentText(), QStringLiteral("1"));
  EXPECT_EQ(form.Combo3->currentText(), QStringLiteral("0"));
  EXPECT_EQ(form.Combo6->currentText(), QStringLiteral("0"));
  // One header row and three layers.
  ASSERT_EQ(form.MSHFlexGrid1->Rows(), 4);
  EXPECT_EQ(Row(form, 0), (QStringList{"图层名称", "别名", "图例"}));
  EXPECT_EQ(Row(form, 1), (QStringList{"道路", "道路", "√"}));
  EXPECT_EQ(Row(form, 3), (QStringList{"林区", "林区", "√"}));
  form.Command2->click();
  // Storing takes what the lists show, so the preset 2 and 1 replace the zeros although nobody
  // touched the lists.
  EXPECT_EQ(legend->Settings().LegendXScale, 2);
  EXPECT_EQ(legend->Settings().LegendYScale, 1);
  EXPECT_EQ(legend->Settings().SelectLayers.size(), 3);
  const QByteArray file = Bytes(MoLegend::SettingsPath());
  EXPECT_TRUE(file.contains("<LegendXScale>2</LegendXScale>"));
  EXPECT_TRUE(file.contains("<LegendYScale>1</LegendYScale>"));
  EXPECT_TRUE(form.isVisible()) << "设置 keeps the window open";
}

TEST_F(LegendSetWindow, SettingsChangedInTheWindowReachTheFileAndTheDrawnLegend) {
  // Places the legend before the window is used; without a rectangle there would be no board whose
  // pixels could be looked at further down.
  Place(QPoint(20, 20), QPoint(120, 110));
  ASSERT_TRUE(legend->LegendRectangle());
  frmLegendSet& form = Opened();
  ScriptedDialogs dialogs;
  form.Check2->setChecked(true);
  form.Text3->setText(QStringLiteral("图例"));
  form.Combo3->setCurrentText(QStringLiteral("100"));
  form.Combo6->setCurrentText(QStringLiteral("100"));
  form.Combo4->setCurrentIndex(0);  // 实心填充: ticks 底板填充 and 显示底板
  EXPECT_TRUE(form.Check4->isChecked());
  EXPECT_TRUE(form.Check1->isChecked());
  // Colours have red in the lowest byte: 0x0000FF is red, written to the file as 255, and 0xFF0000
  // is blue, written as 16711680.
  dialogs.Color(0x0000FF);
  QTest::mouseClick(form.Picture1, Qt::LeftButton);
  EXPECT_EQ(form.Picture1->BackColor(), 0x0000FF);
  dialogs.Font(QStringLiteral("DejaVu Sans"), 12, true, false, false, false, 0xFF0000);
  QTest::mouseDClick(form.Text2, Qt::LeftButton);
  // The colour box was the first request, so the font box is at index 1.
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[1].kind, ctl::DialogKind::Font);
  EXPECT_EQ(dialogs.Requests()[1].flags, ctl::cdlCFScreenFonts | ctl::cdlCFPrinterFonts | ctl::cdlCFEffects);
  EXPECT_EQ(form.Text2->font().family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(form.Text2->text(), QStringLiteral("宋体")) << "the box keeps its text";
  // 林带 leaves the legend; 道路 gets another caption through the editor.
  ClickCell(form.MSHFlexGrid1, 2, 2);
  EXPECT_EQ(form.MSHFlexGrid1->TextMatrix(2, 2), QStringLiteral("×"));
  ClickCell(form.MSHFlexGrid1, 1, 1);
  ASSERT_TRUE(form.Text4->isVisible());
  EXPECT_EQ(form.Text4->text(), QStringLiteral("道路"));
  form.Text4->selectAll();
  QTest::keyClicks(form.Text4, QStringLiteral("Road"));
  EXPECT_EQ(form.MSHFlexGrid1->TextMatrix(1, 1), QStringLiteral("Road")) << "copied as it is typed";
  // Sent straight to the editor, so its closing does not depend on whether the window system
  // really moves the focus. sendEvent returns after the event is handled.
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(form.Text4, &out);
  EXPECT_FALSE(form.Text4->isVisible());
  form.Command2->click();

  const LegendSettings& s = legend->Settings();
  EXPECT_EQ(s.SelectLayers,
            (QVector<QStringList>{{"道路", "Road", "√"}, {"林带", "林带", "×"}, {"林区", "林区", "√"}}));
  EXPECT_EQ(s.DownBoardSymbol.Color(), 0x0000FF);
  EXPECT_EQ(s.DownBoardSymbol.Style(), 0);
  // The colour comes from the font dialog, which sets the caption's font and its colour in one go.
  EXPECT_EQ(s.LegendForeColor, 0xFF0000);
  EXPECT_TRUE(s.LegendFont.bold());
  const QByteArray file = Bytes(MoLegend::SettingsPath());
  EXPECT_TRUE(file.contains("<TitleText>图例</TitleText>"));
  EXPECT_TRUE(file.contains("<LegendForeColor>16711680</LegendForeColor>"));
  EXPECT_TRUE(file.contains("<Name>DejaVu Sans</Name>"));
  EXPECT_TRUE(file.contains("<Color>255</Color>"));
  // The board, filled red, starts at the dragged corner; then blue.
  const auto fillAt = [&](QPoint p) { return QColor(Picture().pixel(p)); };
  // Three pixels inside the corner (20, 20), where the drag began; (16, 16) below lies four pixels
  // outside it.
  EXPECT_EQ(fillAt(QPoint(23, 23)), QColor(255, 0, 0));
  dialogs.Color(0xFF0000);
  QTest::mouseClick(form.Picture1, Qt::LeftButton);
  form.Command2->click();
  EXPECT_EQ(fillAt(QPoint(23, 23)), QColor(0, 0, 255));
  EXPECT_NE(fillAt(QPoint(16, 16)), QColor(0, 0, 255)) << "nothing before the corner";
}

TEST_F(LegendSetWindow, TheBoardControlsRuleEachOther) {
  frmLegendSet& form = Opened();
  // Everything is switched on first, so that the single untick below has something to clear in
  // each control.
  form.Check1->setChecked(true);
  form.Check3->setChecked(true);
  form.Check4->setChecked(true);
  form.Combo5->setCurrentText(QStringLiteral("2"));
  form.Combo4->setCurrentIndex(0);
  // Unticking 显示底板 clears the border and the fill.
  form.Check1->setChecked(false);
  EXPECT_FALSE(form.Check3->isChecked());
  EXPECT_FALSE(form.Check4->isChecked());
  EXPECT_EQ(form.Combo5->currentText(), QStringLiteral("0"));
  EXPECT_EQ(form.Combo4->currentText(), QStringLiteral("不填充"));
  EXPECT_FALSE(form.Picture1->isEnabled());
  EXPECT_FALSE(form.Picture2->isEnabled());
  form.Command2->click();
  EXPECT_FALSE(legend->Settings().DownBoardSymbol.Outline());
  // Style numbers as stored: 1 for 不填充, 4 for 向上对角线, and 0 for the solid fill.
  EXPECT_EQ(legend->Settings().DownBoardSymbol.Style(), 1);
  // A fill style ticks the fill and the board; a width ticks the border.
  form.Combo4->setCurrentText(QStringLiteral("向上对角线"));
  EXPECT_TRUE(form.Check4->isChecked());
  EXPECT_TRUE(form.Check1->isChecked());
  EXPECT_TRUE(form.Picture1->isEnabled());
  form.Combo5->setCurrentText(QStringLiteral("3"));
  EXPECT_TRUE(form.Check3->isChecked());
  // Ticking the border by hand at width 0 keeps the width.
  form.Check3->setChecked(false);
  form.Check3->setChecked(true);
  EXPECT_EQ(form.Combo5->currentText(), QStringLiteral("0"));
  form.Command2->click();
  EXPECT_TRUE(legend->Settings().DownBoardSymbol.Outline());
  EXPECT_EQ(legend->Settings().DownBoardSymbol.Size(), 0);
  EXPECT_EQ(legend->Settings().DownBoardSymbol.Style(), 4);
  // The title's controls follow 显示标题; the frames follow 显示图例.
  form.Check2->setChecked(false);
  EXPECT_FALSE(form.Text1->isEnabled());
  EXPECT_FALSE(form.Text3->isEnabled());
  // Hiding the legend from code reaches the open window at once. The other direction differs:
  // ticking Check5 frees the frames but leaves the legend hidden.
  legend->Hide();
  for (QGroupBox* f : {form.Frame1, form.Frame2, form.Frame3, form.Frame4}) EXPECT_FALSE(f->isEnabled());
  EXPECT_TRUE(form.Frame5->isEnabled());
  form.Check5->setChecked(true);
  EXPECT_TRUE(form.Frame3->isEnabled());
  EXPECT_FALSE(legend->Shown()) << "ticking by hand does not show the legend";
}

TEST_F(LegendSetWindow, TheGridShowsStoredRowsOfTheMapsLayersAndReturnLosesWhatWasNotApplied) {
  LegendSettings s = legend->Settings();
  // Stored in another order than the map's, with a layer the map lacks, without 林带, and with a
  // mark that is neither √ nor ×, so each rule for matching rows is met once.
  s.SelectLayers = {{"林区", "甲", "×"}, {"gone", "x", "√"}, {"道路", "路", "?"}};
  s.TitleText = QStringLiteral("旧");
  s.LegendXScale = 3;
  s.LegendYScale = 2;
  legend->SetParameter(s);
  frmLegendSet& form = Opened();
  EXPECT_EQ(Row(form, 1), (QStringList{"道路", "路", "?"}));
  EXPECT_EQ(Row(form, 2), (QStringList{"林带", "林带", "√"})) << "a layer not stored: its name and √";
  EXPECT_EQ(Row(form, 3), (QStringList{"林区", "甲", "×"}));
  EXPECT_EQ(form.Combo1->currentText(), QStringLiteral("3"));
  ClickCell(form.MSHFlexGrid1, 1, 2);
  EXPECT_EQ(form.MSHFlexGrid1->TextMatrix(1, 2), QStringLiteral("√")) << "any other mark becomes √";
  form.Command2->click();
  // Three stored rows, less "gone", plus the added 林带, makes three again.
  EXPECT_EQ(legend->Settings().SelectLayers.size(), 3) << "the row of a layer gone is dropped";
  // Changes not applied are lost with 返回; the next opening shows the
  // applied settings, and 设置 still reaches the legend.
  form.Text3->setText(QStringLiteral("新"));
  form.Combo1->setCurrentText(QStringLiteral("7"));
  form.Command1->click();
  // The closed window is deleted through a deferred event, which no event loop delivers during the
  // test; it is sent by hand, and `form` must not be used after it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frmLegendSet::Existing(), nullptr);
  // A new window, filled from the legend: it shows the 旧 and 3 applied earlier, and not the 新 and
  // 7 typed into the closed one.
  frmLegendSet& again = Opened();
  EXPECT_EQ(again.Text3->text(), QStringLiteral("旧"));
  EXPECT_EQ(again.Combo1->currentText(), QStringLiteral("3"));
  again.Text3->setText(QStringLiteral("新"));
  again.Command2->click();
  EXPECT_EQ(legend->Settings().TitleText, QStringLiteral("新"));
}

// Runs without the fixture, because that one binds a map. The folder is therefore set up and given
// back by hand.
TEST(LegendSetWindowAlone, ALegendWithoutAMapOpensNothingAndItsEndUnloadsTheWindow) {
  QTemporaryDir home;
  qputenv("TARVOKIN_HOME", home.path().toUtf8());
  vb::App::ResetPath();
  {
    MoLegend legend;
    ASSERT_TRUE(frmLegendSet::Existing()) << "loaded by the legend";
    // The window keeps a pointer to its legend, so it must not outlive it; the check after the
    // block shows that it is gone with the legend, with no event delivered in between.
    EXPECT_EQ(frmLegendSet::Existing()->MoLegend1, &legend);
    legend.ShowSetForm();
    EXPECT_FALSE(frmLegendSet::Existing()->isVisible());
  }
  EXPECT_EQ(frmLegendSet::Existing(), nullptr);
  qunsetenv("TARVOKIN_HOME");
  vb::App::ResetPath();
}

TEST_F(LegendSetWindow, TheLayerGridShowsItsHeaderCellOverTheLayerNames) {
  frmLegendSet& form = Opened();
  ctl::FlexGrid& grid = *form.MSHFlexGrid1;
  ASSERT_EQ(grid.TextMatrix(0, 0), QStringLiteral("图层名称"));
  QTableView* v = grid.View();
  // The corner where the header row meets the fixed column of layer names.
  const QRect corner(v->verticalHeader()->geometry().x(), v->horizontalHeader()->geometry().y(),
                     v->verticalHeader()->width(), v->horizontalHeader()->height());
  ASSERT_FALSE(corner.isEmpty());
  // Counts dark pixels in a fresh grab of the corner, leaving out three pixels on each side so
  // that frame and grid lines are not taken for text.
  const auto inkIn = [&] {
    const QImage img = v->grab(corner).toImage().convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 3; y < img.height() - 3; ++y)
      for (int x = 3; x < img.width() - 3; ++x) dark += QColor(img.pixel(x, y)).lightness() < 110;
    return dark;
  };
  EXPECT_GT(inkIn(), 10) << "the header text is drawn";
  grid.SetTextMatrix(0, 0, QString());
  // Shows that the count above came from the text and not from the cell's background.
  EXPECT_EQ(inkIn(), 0) << "a blank cell draws no text";
}

TEST_F(LegendSetWindow, APlacementAskedToOpenTheWindowOpensItAndTellsTheHost) {
  int told = 0;
  QObject::connect(legend.get(), &MoLegend::AfterLegendDraw, [&] { ++told; });
  const struct {
    const char* gesture;
    // A click is a drag that ends where it began; it still has to yield a rectangle whose upper
    // left corner is the pressed point.
    QPoint from, to;
  } cases[] = {{"a drag", QPoint(20, 30), QPoint(120, 110)}, {"a click", QPoint(200, 60), QPoint(200, 60)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gesture);
    // Hidden so that the second round sees the window opened by its own placement and not left
    // over from the first.
    if (frmLegendSet* open = frmLegendSet::Existing()) open->hide();
    const int before = told;
    Place(c.from, c.to, true);
    EXPECT_FALSE(legend->Armed());
    EXPECT_EQ(told, before + 1);
    frmLegendSet* form = frmLegendSet::Existing();
    EXPECT_TRUE(form && form->isVisible()) << "the settings window opens after placement";
    ASSERT_TRUE(legend->LegendRectangle());
    // ToMapPoint expects twips, so pixels are multiplied first: at 15 twips per pixel, (20, 30)
    // becomes (300, 450).
    const mo::Point corner = map.ToMapPoint(c.from.x() * vb::Screen::TwipsPerPixelX(),
                                            c.from.y() * vb::Screen::TwipsPerPixelY());
    EXPECT_NEAR(legend->LegendRectangle()->Left(), corner.X(), 1);
    EXPECT_NEAR(legend->LegendRectangle()->Top(), corner.Y(), 1);
    // The first caption (道路, black on white) starts at the corner.
    const QImage img = Picture();
    int dark = 0;
    for (int y = c.from.y(); y < c.from.y() + 20; ++y)
      for (int x = c.from.x(); x < c.from.x() + 40; ++x) {
        const QColor p(img.pixel(x, y));
        // Tests each channel, since the green of the layers, (0, 170, 0), has a lightness of 85
        // and would pass for dark by that measure. With the new file's gaps and scales of 0, no
        // space precedes the caption, so its strokes fall inside this 40 × 20 box.
        dark += p.red() < 90 && p.green() < 90 && p.blue() < 90;
      }
    EXPECT_GT(dark, 5) << "the legend is drawn where it was placed";
  }
  // The next press places nothing and tells nothing.
  QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(250, 150));
  // One notice for the drag and one for the click; the press just made adds none.
  EXPECT_EQ(told, 2);
}
