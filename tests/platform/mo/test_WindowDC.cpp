// Transient figures on a map window: each shows the pen xor-ed with the
// picture under it, a second drawing gives the picture back unchanged, and a
// redraw of the layers or a refresh of the tracking layer with erasing wipes
// them all, one without erasing does not.

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <memory>

#include "platform/mo/Map.h"
#include "platform/mo/WindowDC.h"

using namespace mo;

namespace {

constexpr int kBlue = 16711680;  // Windows RGB: blue in the high byte

class WindowDCTest : public ::testing::Test {
 protected:
  // Shown, so that no resize event is still to come (a resize wipes the
  // figures).
  void SetUp() override {
    map.resize(60, 40);
    map.show();
  }

  QImage Picture() { return map.grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // The pixels that differ between two pictures: their bounding box and
  // how many there are; every one of them must be `color`.
  struct Change {
    QRect box;
    int count = 0;
    bool allOf = true;
  };
  static Change Diff(const QImage& before, const QImage& after, QRgb color) {
    Change c;
    for (int y = 0; y < before.height(); ++y)
      for (int x = 0; x < before.width(); ++x) {
        if (before.pixel(x, y) == after.pixel(x, y)) continue;
        ++c.count;
        c.box |= QRect(x, y, 1, 1);
        if (after.pixel(x, y) != color) c.allOf = false;
      }
    return c;
  }

  Map map;
};

struct FigureCase {
  const char* name;
  XorFigure::Kind kind;
  QPolygon points;
  QRect box;      // the pixels it covers
  int count = 0;  // how many, when the figure fixes it (0: not checked)
};

TEST_F(WindowDCTest, AFigureShowsInTheInvertedXorOfItsPenAndASecondDrawingRemovesIt) {
  const FigureCase cases[] = {
      // A closed square of 11 pixels a side: 40 pixels, the corners once each.
      {"closed polyline", XorFigure::kPolyline,
       QPolygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}), QRect(10, 10, 11, 11), 40},
      {"open polyline", XorFigure::kPolyline, QPolygon({{5, 5}, {5, 15}, {25, 15}}),
       QRect(5, 5, 21, 11), 0},
      {"polygon outline", XorFigure::kPolygon, QPolygon({{30, 5}, {50, 5}, {40, 25}}),
       QRect(30, 5, 21, 21), 0},
      // A window context leaves the right and bottom edges of the box out.
      {"rectangle", XorFigure::kRectangle, QPolygon({{2, 3}, {13, 9}}), QRect(2, 3, 11, 6), 30},
      {"ellipse", XorFigure::kEllipse, QPolygon({{20, 20}, {41, 35}}), QRect(20, 20, 21, 15), 0},
  };
  const QImage blank = Picture();
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowDC dc(&map);
    dc.SetPen(kBlue);
    const QPoint a = c.points.value(0), b = c.points.value(1);
    auto draw = [&] {
      switch (c.kind) {
        case XorFigure::kPolyline:
          return dc.DrawPolyline(c.points);
        case XorFigure::kPolygon:
          return dc.DrawPolygon(c.points);
        case XorFigure::kRectangle:
          return dc.DrawRectangle(a.x(), a.y(), b.x(), b.y());
        case XorFigure::kEllipse:
          return dc.DrawEllipse(a.x(), a.y(), b.x(), b.y());
      }
      return false;
    };
    ASSERT_TRUE(draw());
    EXPECT_TRUE(dc.Shows(c.kind, c.points));
    ASSERT_EQ(map.XorFigures().size(), 1u);
    // Blue xor-ed with white and inverted is blue again.
    const Change shown = Diff(blank, Picture(), qRgb(0, 0, 255));
    EXPECT_EQ(shown.box, c.box);
    EXPECT_TRUE(shown.allOf);
    if (c.count) {
      EXPECT_EQ(shown.count, c.count);
    }

    ASSERT_TRUE(draw());
    EXPECT_FALSE(dc.Shows(c.kind, c.points));
    EXPECT_TRUE(map.XorFigures().empty());
    EXPECT_EQ(Picture(), blank);
  }
}

TEST_F(WindowDCTest, OnADarkPictureTheSamePenShowsItsComplement) {
  map.SetBackColor(0x000000);
  const QImage black = Picture();
  WindowDC dc(&map);
  dc.SetPen(kBlue);
  dc.DrawPolyline(QPolygon({{5, 5}, {15, 5}}));
  const Change c = Diff(black, Picture(), qRgb(255, 255, 0));
  EXPECT_EQ(c.count, 11);
  EXPECT_TRUE(c.allOf);
}

TEST_F(WindowDCTest, FiguresDifferByPointsAndPenAndAreWipedOnlyByErasingOrRedrawing) {
  const QImage blank = Picture();
  WindowDC dc(&map);
  dc.SetPen(kBlue);
  const QPolygon a({{5, 5}, {15, 5}}), b({{5, 9}, {15, 9}});
  dc.DrawPolyline(a);
  dc.DrawPolyline(b);
  dc.SetPen(255, 2);
  dc.DrawPolyline(a);  // another pen: another figure
  ASSERT_EQ(map.XorFigures().size(), 3u);
  dc.SetPen(kBlue);
  dc.DrawPolyline(a);
  ASSERT_EQ(map.XorFigures().size(), 2u);
  EXPECT_EQ(map.XorFigures()[0].points, b);
  EXPECT_EQ(map.XorFigures()[1].color, 255);
  EXPECT_EQ(map.XorFigures()[1].width, 2);

  map.TrackingLayer().Refresh(false);
  EXPECT_EQ(map.XorFigures().size(), 2u) << "a refresh without erasing keeps them";
  map.TrackingLayer().Refresh(true);
  EXPECT_TRUE(map.XorFigures().empty());
  EXPECT_EQ(Picture(), blank);

  dc.DrawPolyline(a);
  map.Refresh();
  EXPECT_TRUE(map.XorFigures().empty()) << "a redraw of the layers paints over them";
  dc.DrawPolyline(a);
  map.SetExtent(Rectangle(0, 10, 10, 0));
  EXPECT_TRUE(map.XorFigures().empty());
}

TEST(WindowDC, ATakenContextDrawsNothingOnceItsMapIsGone) {
  auto map = std::make_unique<Map>();
  WindowDC dc(map.get());
  EXPECT_TRUE(dc.IsValid());
  map.reset();
  EXPECT_FALSE(dc.IsValid());
  EXPECT_FALSE(dc.DrawPolyline(QPolygon({{0, 0}, {1, 1}})));
  EXPECT_FALSE(dc.Shows(XorFigure::kPolyline, QPolygon({{0, 0}, {1, 1}})));
}

}  // namespace
