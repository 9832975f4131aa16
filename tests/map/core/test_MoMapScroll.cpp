// Mouse-wheel zoom: one notch zooms by its factor and keeps the map point
// under the mouse, other wheel events zoom nothing, a centre outside the full
// extent shows the full extent, and only the last map that got the focus or
// the pointer is zoomed;
// wheel notches page a focused grid.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <memory>

#include "map/core/MoMapScroll.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "tests/map/core/OpenerFixtures.h"

namespace {

class WheelZoom : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    opener_test::MakeShapefile(mDir.path(), "stands", mo::moShapeTypePolygon);
    mConn.SetDatabase(mDir.path());
    ASSERT_TRUE(mConn.Connect());
    mMap = opener_test::ShownMap();
    mo::MapLayer layer;
    layer.SetGeoDataset(mConn.FindGeoDataset("stands"));
    ASSERT_TRUE(mMap->Layers().Add(layer));
    mMap->SetFullExtent(mo::Rectangle(0, 750, 1000, 0));
    mMap->SetExtent(mMap->FullExtent());
    mScroll.Ini(mMap.get(), mMap.get(), 0.5, 4);
    Focus(mMap.get(), true);
  }
  static void Focus(QWidget *w, bool in) {
    QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut,
                  Qt::OtherFocusReason);
    QCoreApplication::sendEvent(w, &e);
  }
  // The pointer comes onto the widget or leaves it.
  static void Pointer(QWidget *w, bool in) {
    if (in) {
      QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
      QCoreApplication::sendEvent(w, &e);
    } else {
      QEvent e(QEvent::Leave);
      QCoreApplication::sendEvent(w, &e);
    }
  }
  // Moves the mouse to the fraction (fx, fy) of the map's size.
  void MouseAt(double fx, double fy) {
    mX = mMap->WidthTwips() * fx;
    mY = mMap->HeightTwips() * fy;
    Q_EMIT mMap->MouseMove(0, 0, mX, mY);
  }
  void Wheel(mo::Map *map, int delta,
             Qt::KeyboardModifiers mods = Qt::NoModifier,
             Qt::MouseButtons buttons = Qt::NoButton) {
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta),
                  buttons, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(map, &e);
  }

  QTemporaryDir mDir;
  mo::DataConnection mConn;
  std::unique_ptr<mo::Map> mMap;
  MoMapScroll mScroll;
  double mX = 0, mY = 0;
};

TEST_F(WheelZoom, ANotchTowardTheUserZoomsInAndKeepsThePointUnderTheMouse) {
  QSignalSpy scrolled(&mScroll, &MoMapScroll::Scroll);
  MouseAt(0.7, 0.3);
  const mo::Point before = mMap->ToMapPoint(mX, mY);
  const double width = mMap->Extent().Width();
  Wheel(mMap.get(), -120);
  EXPECT_EQ(scrolled.count(), 1);
  EXPECT_NEAR(mMap->Extent().Width(), width * 0.5, width * 1e-6);
  const mo::Point after = mMap->ToMapPoint(mX, mY);
  EXPECT_NEAR(after.X(), before.X(), width * 1e-6);
  EXPECT_NEAR(after.Y(), before.Y(), width * 1e-6);
}

TEST_F(WheelZoom, OtherWheelEventsZoomNothing) {
  QSignalSpy scrolled(&mScroll, &MoMapScroll::Scroll);
  MouseAt(0.7, 0.3);
  const mo::Rectangle before = mMap->Extent();
  Wheel(mMap.get(), -120, Qt::ControlModifier);
  Wheel(mMap.get(), 120, Qt::NoModifier, Qt::LeftButton);
  Wheel(mMap.get(), -240);
  Wheel(mMap.get(), 60);
  EXPECT_EQ(scrolled.count(), 0);
  EXPECT_DOUBLE_EQ(mMap->Extent().Left(), before.Left());
  EXPECT_DOUBLE_EQ(mMap->Extent().Width(), before.Width());
}

TEST_F(WheelZoom, ACentreOutsideTheFullExtentShowsTheFullExtent) {
  // Zoom in first so that zooming out near a corner pushes the centre out.
  MouseAt(0.5, 0.5);
  Wheel(mMap.get(), -120);
  const double zoomedWidth = mMap->Extent().Width();
  ASSERT_LT(zoomedWidth, 1000 * 0.75);
  QSignalSpy scrolled(&mScroll, &MoMapScroll::Scroll);
  MouseAt(0.95, 0.05);
  Wheel(mMap.get(), 120);
  EXPECT_EQ(scrolled.count(), 1);
  EXPECT_NEAR(mMap->Extent().Center().X(), 500, 1e-6);
  EXPECT_NEAR(mMap->Extent().Center().Y(), 375, 1e-6);
  EXPECT_TRUE(mMap->Extent().Contains(mMap->FullExtent()));
}

// The map zooms while it has the focus or the pointer; it gives the wheel
// up when it has lost both, and another map takes it with either.
TEST_F(WheelZoom, OnlyTheMapWithTheFocusOrThePointerZooms) {
  MouseAt(0.5, 0.5);
  Pointer(mMap.get(), false);
  Focus(mMap.get(), false);
  const double width = mMap->Extent().Width();
  Wheel(mMap.get(), -120);
  EXPECT_DOUBLE_EQ(mMap->Extent().Width(), width);

  // The pointer alone, without the focus.
  Pointer(mMap.get(), true);
  QSignalSpy scrolled(&mScroll, &MoMapScroll::Scroll);
  Wheel(mMap.get(), -120);
  EXPECT_EQ(scrolled.count(), 1);
  EXPECT_NEAR(mMap->Extent().Width(), width * 0.5, width * 1e-6);
  Pointer(mMap.get(), false);

  // A second focus gain changes nothing; the filter stays installed once.
  Focus(mMap.get(), true);
  Focus(mMap.get(), true);
  Wheel(mMap.get(), -120);
  EXPECT_EQ(scrolled.count(), 2);
  EXPECT_NEAR(mMap->Extent().Width(), width * 0.25, width * 1e-6);

  // Another map takes the wheel when it gets the focus or the pointer; the
  // first one's leaving then keeps the other's filter.
  auto other = opener_test::ShownMap();
  MoMapScroll otherScroll;
  otherScroll.Ini(other.get(), other.get(), 0.5, 2);
  Pointer(other.get(), true);
  Focus(mMap.get(), false);
  QSignalSpy otherScrolled(&otherScroll, &MoMapScroll::Scroll);
  Wheel(mMap.get(), -120);
  Wheel(other.get(), -120);
  EXPECT_EQ(scrolled.count(), 2);
  EXPECT_EQ(otherScrolled.count(), 1);
}

// Counts the page keys it receives.
class KeyCounter : public QWidget {
public:
  int pageDown = 0;
  int pageUp = 0;
  int other = 0;

protected:
  void keyPressEvent(QKeyEvent *e) override {
    if (e->key() == Qt::Key_PageDown)
      ++pageDown;
    else if (e->key() == Qt::Key_PageUp)
      ++pageUp;
    else
      ++other;
  }
};

TEST(GridWheel, NotchesPageTheFocusedGridOnlyWhileItHasTheFocus) {
  KeyCounter grid;
  grid.setFocusPolicy(Qt::StrongFocus);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.activateWindow();
  grid.setFocus();
  opener_test::Settle();
  ASSERT_EQ(QApplication::focusWidget(), &grid);
  VBFlexScroll scroll;
  scroll.Ini(&grid, &grid);
  auto wheel = [&](int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWheelEvent e(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, delta),
                  Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&grid, &e);
  };
  wheel(-120);
  EXPECT_EQ(grid.pageDown, 0) << "not installed before the grid gets the focus";

  QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(&grid, &in);
  wheel(-120);
  wheel(-120);
  wheel(120);
  wheel(120, Qt::ControlModifier);
  wheel(-240);
  EXPECT_EQ(grid.pageDown, 2);
  EXPECT_EQ(grid.pageUp, 1);
  EXPECT_EQ(grid.other, 0);

  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(&grid, &out);
  wheel(-120);
  EXPECT_EQ(grid.pageDown, 2);
}

// On a real flex grid the wheel arrives at the viewport of its table view:
// each notch pages the grid by the rows it shows whole, and no further.
TEST(GridWheel, NotchesOverAFlexGridPageItByTheRowsItShows) {
  ctl::FlexGrid grid;
  grid.SetCols(3);
  grid.SetRows(200);
  grid.resize(300, 200);
  VBFlexScroll scroll;
  scroll.Ini(&grid, &grid);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.activateWindow();
  grid.View()->setFocus();
  opener_test::Settle();
  ASSERT_EQ(QApplication::focusWidget(), grid.View());
  const int page = grid.ShownRows();
  ASSERT_GT(page, QApplication::wheelScrollLines()) << "the grid is too small to tell";
  auto wheel = [&](int delta) {
    QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid.View()->viewport(), &e);
  };
  wheel(-120);
  EXPECT_EQ(grid.TopRow(), 1 + page);
  EXPECT_EQ(grid.Row(), 1 + page);
  wheel(-120);
  wheel(120);
  EXPECT_EQ(grid.TopRow(), 1 + page);
  EXPECT_EQ(grid.Row(), 1 + page);

  // Without the focus the grid scrolls as it does by itself, without paging.
  QWidget other;
  other.setFocusPolicy(Qt::StrongFocus);
  other.show();
  other.activateWindow();
  other.setFocus();
  opener_test::Settle();
  ASSERT_NE(QApplication::focusWidget(), grid.View());
  wheel(-120);
  EXPECT_EQ(grid.Row(), 1 + page);
  EXPECT_NE(grid.TopRow(), 1 + 2 * page);
}

} // namespace
