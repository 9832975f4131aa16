// A map window as the main window builds it: the map, its layer list, the
// scale bar at the bottom right and the north arrow at the top right, all on
// their shipped settings. Driven with mouse events: a check box hides its
// layer, a drag reorders the map's layers, a double click opens the style
// dialog whose 确定 writes the symbol file and whose 返回 restores the look.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "map/display/MoCompass.h"
#include "map/display/frmCompassSet.h"
#include "map/display/MoScaleBar.h"
#include "map/display/MoSymbol.h"
#include "map/display/frmLegend.h"
#include "map/display/frmSetMOSymbol.h"
#include "platform/ctl/PictureBox.h"
#include "platform/vb/Screen.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

int Px(double twips) { return int(std::lround(twips / vb::Screen::TwipsPerPixelX())); }
// A point of a row away from its check box and swatches.
QPoint Plain() { return QPoint(Px(1500), Px(150)); }

void Send(QWidget *w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

class MapWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path() + "/";
    opener_test::MakeShapefile(folder, "patches", mo::moShapeTypePolygon, 0, 0);
    opener_test::MakeShapefile(folder, "roads", mo::moShapeTypeLine, 5, 5);
    map = new mo::Map;
    list = new frmLegend;
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(list);
    layout->addWidget(map, 1);
    window.resize(900, 600);
    for (const char *name : {"patches", "roads"})
      ASSERT_TRUE(map->Layers().Add(LayerOf(name)));
    list->IniControl(map);
    scaleBar.Ini(map, &window);
    scaleBar.ShowAtRightBotton(true, 3000, 300);
    compass.Ini(map, &window);
    compass.ShowAtRightTop(true, 3000, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    map->SetExtent(mo::Rectangle(-20, 30, 40, -10));
    list->LegendRefresh();
    opener_test::Settle();
  }

  void TearDown() override {
    if (myfrmSetMOSymbol().isVisible())
      myfrmSetMOSymbol().Command1->click();
  }

  mo::MapLayer LayerOf(const QString &name) { return opener_test::LayerOf(folder, name); }

  QStringList Names() const {
    QStringList names;
    for (int i = 0; i < map->Layers().Count(); ++i)
      names << map->Layers().Item(i).Name();
    return names;
  }

  void DoubleClickRow(int row) {
    QWidget *r = list->Legend1->Row(row);
    Send(r, QEvent::MouseButtonPress, Plain());
    Send(r, QEvent::MouseButtonRelease, Plain());
    Send(r, QEvent::MouseButtonDblClick, Plain());
    Send(r, QEvent::MouseButtonRelease, Plain());
  }

  QTemporaryDir dir;
  QString folder;
  QWidget window;
  mo::Map *map = nullptr;  // owned by the window
  frmLegend *list = nullptr;
  MoScaleBar scaleBar;  // on the shipped Model/ScaleBarSymbol.XML
  MoCompass compass;    // on the shipped Model/CompassSymbol.XML
};

TEST_F(MapWindow, ACheckBoxHidesItsLayerAndADragReordersTheMap) {
  ASSERT_EQ(Names(), (QStringList{"roads", "patches"}));
  QTest::mouseClick(list->Legend1->RowCheck(0), Qt::LeftButton);
  EXPECT_FALSE(map->Layers().Item(0).Visible());
  EXPECT_TRUE(map->Layers().Item(1).Visible());

  // patches onto the top row.
  QTest::mousePress(list->Legend1->Row(1), Qt::LeftButton, {}, Plain());
  QTest::mouseRelease(list->Legend1->Row(0), Qt::LeftButton, {}, Plain());
  EXPECT_EQ(Names(), (QStringList{"patches", "roads"}));
  EXPECT_FALSE(list->Legend1->LayerVisible(1)) << "roads keeps its unchecked box";
  EXPECT_FALSE(map->Layers().Item(1).Visible());
}

TEST_F(MapWindow, TheStyleDialogWritesOnOkAndRestoresOnBack) {
  mo::MapLayer patches = *map->Layers().Item(1).AsMapLayer();
  const qint64 before = patches.Symbol().Color();
  frmSetMOSymbol &dialog = myfrmSetMOSymbol();

  DoubleClickRow(1);
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.CurrentMode(), frmSetMOSymbol::FileLayerMode);
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Color(255);
    Send(dialog.BoxFillColor, QEvent::MouseButtonPress, QPoint(2, 2));
  }
  EXPECT_EQ(patches.Symbol().Color(), 255);
  dialog.Command1->click();  // 返回
  EXPECT_EQ(patches.Symbol().Color(), before);
  EXPECT_FALSE(QFile::exists(folder + "patches.xml"));

  DoubleClickRow(1);
  ASSERT_TRUE(dialog.isVisible());
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Color(65280);
    Send(dialog.BoxFillColor, QEvent::MouseButtonPress, QPoint(2, 2));
  }
  dialog.TextMapScale->setText("5000");
  dialog.Command2->click();  // 确定
  const auto written = MoSymbol().ReadSymbol(folder + "patches.xml");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->MoSymbol.Color(), 65280);
  EXPECT_EQ(written->MapShowScale, 5000);
  EXPECT_EQ(patches.Symbol().Color(), 65280);
  EXPECT_EQ(list->Legend1->RowCount(), 2) << "the list was reloaded";
}

TEST_F(MapWindow, TheScaleBarAndTheArrowDrawAtTheirCornersOnEveryRedraw) {
  // Zoomed out, then zoomed in and panned off the features.
  for (const mo::Rectangle &extent : {mo::Rectangle(-20, 30, 40, -10), mo::Rectangle(-30, 8, -24, 4)}) {
    map->SetExtent(extent);
    map->Refresh();
    opener_test::Settle();
    const QImage shot = map->grab().toImage();
    SCOPED_TRACE(shot.width());

    // The scale bar's box: 3000 × 300 twips, 50 twips from the right edge,
    // on the bottom edge; red and black segments at its top.
    const mo::Rectangle box = scaleBar.Box();
    const mo::Point bottomRight = map->ToMapPoint(map->width() * vb::Screen::TwipsPerPixelX() - 50,
                                                  map->height() * vb::Screen::TwipsPerPixelY());
    EXPECT_NEAR(box.Right(), bottomRight.X(), extent.Width() * 1e-6);
    EXPECT_NEAR(box.Bottom(), bottomRight.Y(), extent.Height() * 1e-6);
    int red = 0;
    for (const MoScaleBar::Drawn &d : scaleBar.LastDrawing())
      if (d.text.isEmpty() && d.color == 0xFF)
        ++red;
    EXPECT_GE(red, 1);
    EXPECT_TRUE(scaleBar.LastDrawing().front().text.startsWith(QStringLiteral("比例尺 1：")));
    const QPoint barTop(map->width() - Px(50 + 3000) + 4, map->height() - Px(300) + 1);
    EXPECT_EQ(QColor(shot.pixel(barTop)), QColor(Qt::red));

    // The arrow: 300 × 500 twips, 200 from the right, 300 below the top.
    const mo::Rectangle arrow = compass.Box();
    EXPECT_NEAR(map->FromMapDistance(arrow.Width()), 300, 1);
    EXPECT_NEAR(map->FromMapDistance(arrow.Height()), 500, 1);
    // A quarter of the way down the arrow: its left half white, its right
    // half black, the map's white around.
    const int middle = map->width() - Px(200 + 150), y = Px(300 + 250);
    EXPECT_EQ(QColor(shot.pixel(middle - 3, y)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(middle + 3, y)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(middle + Px(150) + 2, y)), QColor(Qt::white));
  }
}

}  // namespace
