// Rubber-band feedback: the outline of a dragged map rectangle in inverted
// colours over the map window, moved with the pointer, gone after the drag,
// and the map rectangle at its last place.

#include <gtest/gtest.h>

#include <QImage>

#include "map/core/ClsDragFeedback.h"
#include "platform/mo/Map.h"
#include "platform/vb/Screen.h"
#include "tests/map/core/OpenerFixtures.h"

using namespace opener_test;

namespace {

// Runs a ClsDragFeedback through start, move and finish on a shown 400 by 300 map, and judges it
// by grabbed images of the widget and by the map rectangle that DragFinish returns. The fixture
// fixes the scale and a white background, so expected pixels and map coordinates can be written as
// plain numbers. Pointer positions go in as twips through Tx and Ty, while the outline getters
// answer in window pixels.
class DragFeedback : public ::testing::Test {
 protected:
  void SetUp() override {
    mMap = ShownMap();
    mMap->SetBackColor(0xFFFFFF);
    // One map unit per pixel: x = px, y = 300 - py.
    mMap->SetExtent(mo::Rectangle(0, 300, 400, 0));
    Settle();
  }
  // One fixed format lets whole grabs be compared with == and single pixels with qRgb, whose alpha
  // is opaque.
  QImage Screen() { return mMap->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  double Tx(int px) const { return px * vb::Screen::TwipsPerPixelX(); }
  double Ty(int px) const { return px * vb::Screen::TwipsPerPixelY(); }

  std::unique_ptr<mo::Map> mMap;
  ClsDragFeedback mDrag;
};

// The window pixels (100, 100) to (200, 150).
const mo::Rectangle kRect(100, 200, 200, 150);

TEST_F(DragFeedback, TheOutlineInvertsThePixelsUnderItAndNothingInside) {
  mMap->SetBackColor(255);  // red: the outline shows cyan
  mMap->Refresh();
  const QImage before = Screen();
  ASSERT_EQ(before.pixel(100, 100), qRgb(255, 0, 0));
  mDrag.DragStart(kRect, *mMap, Tx(150), Ty(120));
  EXPECT_EQ(mDrag.OutlineLeft(), 100);
  EXPECT_EQ(mDrag.OutlineTop(), 100);
  EXPECT_EQ(mDrag.OutlineRight(), 200);
  EXPECT_EQ(mDrag.OutlineBottom(), 150);
  const QImage during = Screen();
  // The right and bottom edges are exclusive: with OutlineRight 200 and OutlineBottom 150 the last
  // inverted pixel is (199, 149), and (200, 150) keeps the background.
  const struct {
    int x, y;
    bool outline;
  } pixels[] = {
      {100, 100, true},  {199, 149, true},  {150, 100, true}, {100, 125, true},
      {150, 125, false}, {200, 150, false}, {99, 99, false},
  };
  for (const auto& p : pixels) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(during.pixel(p.x, p.y), p.outline ? qRgb(0, 255, 255) : qRgb(255, 0, 0));
  }
  mDrag.DragFinish();
  EXPECT_EQ(Screen(), before);
}

TEST_F(DragFeedback, StartThenFinishGivesTheRectangleBackAndTheWindowAsItWas) {
  const QImage before = Screen();
  // The corners snap to pixels: top 200.3 is pixel row 99.7, taken as 100, which converts back to
  // 200. The pointer may start outside the rectangle.
  mDrag.DragStart(mo::Rectangle(100.4, 200.3, 199.6, 150.2), *mMap, Tx(10), Ty(10));
  EXPECT_TRUE(mDrag.Dragging());
  const mo::Rectangle r = mDrag.DragFinish();
  EXPECT_FALSE(mDrag.Dragging());
  ASSERT_FALSE(r.IsEmpty());
  EXPECT_NEAR(r.Left(), 100, 1e-9);  // to whole pixels
  EXPECT_NEAR(r.Top(), 200, 1e-9);
  EXPECT_NEAR(r.Right(), 200, 1e-9);
  EXPECT_NEAR(r.Bottom(), 150, 1e-9);
  EXPECT_EQ(Screen(), before);
}

TEST_F(DragFeedback, AMoveToTheStartChangesNothingOnTheScreen) {
  mDrag.DragStart(kRect, *mMap, Tx(150), Ty(120));
  const QImage during = Screen();
  // Inverting the same pixels once more would erase the outline, so a move by nothing must still
  // leave it visible.
  mDrag.DragMove(Tx(150), Ty(120));
  EXPECT_EQ(Screen(), during);
  EXPECT_EQ(mDrag.OutlineLeft(), 100);
  mDrag.DragFinish();
}

TEST_F(DragFeedback, TheRectangleMovesWithThePointerAndKeepsItsSize) {
  const QImage before = Screen();
  mDrag.DragStart(kRect, *mMap, Tx(150), Ty(120));
  // Two steps show that offsets count from the start of the drag: 155 - 150 = 5, then 160 - 150 =
  // 10, not 15.
  mDrag.DragMove(Tx(155), Ty(121));
  mDrag.DragMove(Tx(160), Ty(125));  // 10 right, 5 down in all
  const QImage during = Screen();
  EXPECT_EQ(during.pixel(100, 100), qRgb(255, 255, 255)) << "the old outline is gone";
  EXPECT_EQ(during.pixel(110, 105), qRgb(0, 0, 0));
  EXPECT_EQ(during.pixel(209, 154), qRgb(0, 0, 0));
  const mo::Rectangle r = mDrag.DragFinish();
  EXPECT_NEAR(r.Left(), 110, 1e-9);
  EXPECT_NEAR(r.Right(), 210, 1e-9);
  // Map y grows upward, so 5 pixels down lowers the top from 200 to 195.
  EXPECT_NEAR(r.Top(), 195, 1e-9);
  EXPECT_NEAR(r.Bottom(), 145, 1e-9);
  EXPECT_EQ(Screen(), before);
}

TEST_F(DragFeedback, OutsideADragMoveAndFinishDoNothing) {
  const QImage before = Screen();
  mDrag.DragMove(Tx(10), Ty(10));
  // With no drag under way the result is an empty rectangle, which callers can test for.
  EXPECT_TRUE(mDrag.DragFinish().IsEmpty());
  EXPECT_EQ(Screen(), before);
  // A finished drag is over too.
  mDrag.DragStart(kRect, *mMap, 0, 0);
  mDrag.DragFinish();
  mDrag.DragMove(Tx(10), Ty(10));
  EXPECT_TRUE(mDrag.DragFinish().IsEmpty());
  EXPECT_EQ(Screen(), before);
}

}  // namespace
