// Areas written straight into an image paint exactly the pixels the painter
// paints for the same polygon, pen and brush.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/mo/RasterWriter.h"
#include "tests/support/ReferenceImage.h"

namespace mo::test {
namespace {

using draw::RasterWriter;
using Ring = std::vector<QPointF>;

// A repeatable stream of numbers in [0, 1).
struct Numbers {
  // The fixed seed gives the same sequence on each run, so a failing ring can be drawn again from
  // its name alone. Changing the seed or the order of the draws changes the random rings that
  // follow.
  unsigned state = 12345;
  double Next() {
    // Unsigned arithmetic wraps on overflow by definition, which the generator relies on.
    state = state * 1103515245u + 12345u;
    // Bits 8 to 23 are used because the lowest bits of such a generator repeat after a few steps.
    // The largest result is 65535 / 65536, so 1 is never reached and int(Next() * 14) stays at 13
    // or below.
    return double((state >> 8) & 0xFFFF) / 65536.0;
  }
};

// How a painter stands over its image.
struct Target {
  const char* what;
  QImage::Format format;
  QPointF move;  // the painter's translation
  QRectF clip;   // in painter coordinates; null: none
};

// Both clips land on whole device pixels, since the writer refuses a painter clipped to part of a
// pixel. The last one, (-3, 2, 60, 40) moved by (3, 4), covers 60 x 40 pixels from (0, 6).
const Target kTargets[] = {
    {"plain", QImage::Format_ARGB32_Premultiplied, {}, {}},
    {"32-bit RGB", QImage::Format_RGB32, {}, {}},
    {"moved by whole pixels", QImage::Format_ARGB32_Premultiplied, {7, -5}, {}},
    {"moved by parts of a pixel", QImage::Format_ARGB32_Premultiplied, {0.3, -0.71875}, {}},
    {"clipped", QImage::Format_ARGB32_Premultiplied, {}, {11, 9, 70, 43}},
    {"moved and clipped", QImage::Format_ARGB32_Premultiplied, {3, 4}, {-3, 2, 60, 40}},
};

// Polygons the rasteriser's rules are hard on. The canvas is 96 x 64.
std::vector<std::pair<std::string, Ring>> TrickyRings() {
  // A ring need not repeat its first point. The names "a rectangle" and "past the range" are
  // compared in the test below to tell which polygons the writer should decline, so renaming
  // either breaks that expectation.
  std::vector<std::pair<std::string, Ring>> rings = {
      {"triangle", {{10, 10}, {80, 14}, {30, 55}}},
      {"closed triangle", {{10, 10}, {80, 14}, {30, 55}, {10, 10}}},
      {"sliver", {{5, 20}, {90, 21}, {5, 20.4}}},
      {"needle up", {{40, 2}, {40.3, 60}, {40.6, 2}}},
      {"horizontal and vertical sides",
       {{10, 10}, {50, 10}, {50, 30}, {30, 30}, {30, 50}, {10, 50}}},
      {"on pixel centres", {{10.5, 10.5}, {60.5, 10.5}, {60.5, 40.5}, {35.5, 52.5}, {10.5, 40.5}}},
      {"on pixel corners", {{10, 10}, {61, 10}, {61, 41}, {36, 53}, {10, 41}}},
      {"halfway between 1/64 steps",
       {{10 + 1 / 128.0, 10 + 3 / 128.0}, {60 + 5 / 128.0, 12 + 1 / 128.0},
        {33 + 7 / 128.0, 50 + 1 / 128.0}}},
      {"past every side", {{-30, -20}, {130, 10}, {60, 90}, {-10, 70}}},
      {"over the left and top", {{-0.4, -0.6}, {20.2, -3}, {15, 22.7}, {-8, 12}}},
      {"along the right and bottom", {{70, 40}, {96, 40}, {96, 64}, {70, 64}, {71, 50}}},
      {"far off", {{-4000, -3000}, {6000.25, 20}, {30, 5000.5}}},
      {"huge", {{-900000, 30}, {900000, 31}, {40, 900000}}},
      {"past the range", {{-5e6, 30}, {5e6, 31}, {40, 60}}},
      {"bow tie", {{10, 10}, {80, 50}, {80, 10}, {10, 50}}},
      {"star turning twice", {{48, 2}, {60, 60}, {10, 22}, {86, 22}, {36, 60}}},
      {"repeated and collinear points",
       {{10, 10}, {10, 10}, {30, 10}, {50, 10}, {50, 10.0000001}, {50, 40}, {10, 40}}},
      {"under a pixel", {{20.2, 20.2}, {20.7, 20.3}, {20.4, 20.8}}},
      {"two points", {{10, 10}, {50, 40}}},
      {"a rectangle", {{10, 10}, {50, 10}, {50, 40}, {10, 40}}},
      {"steep and flat lines in turn",
       {{5, 5}, {6, 30}, {40, 31}, {41, 58}, {90, 59}, {60, 4}, {30, 6}}},
      // The mitred outline of a ring: one polygon running round and back,
      // its mitres overlapping.
      {"mitred outline with seams",
       {{8, 8}, {70, 10}, {40, 44}, {8, 8}, {10, 6}, {12, 10}, {62, 12}, {40, 38}, {12, 10},
        {10, 6}, {8, 8}}},
  };
  Numbers n;
  for (int k = 0; k < 120; ++k) {
    Ring r;
    // 3 to 16 points.
    const int count = 3 + int(n.Next() * 14);
    for (int i = 0; i < count; ++i) {
      // x runs from -12 to 108 and y from -10 to 74, so rings spill over all four sides of the
      // canvas.
      double x = -12 + n.Next() * 120, y = -10 + n.Next() * 84;
      // Every other ring on the 1/128 grid, where rounding to 1/64 ties.
      if (k % 2) {
        // For example 10.01 becomes 1281 / 128 = 10.0078125, which is 640.5 steps of 1/64: an
        // exact tie.
        x = std::round(x * 128) / 128;
        y = std::round(y * 128) / 128;
      }
      r.emplace_back(x, y);
    }
    // Closed after the rounding, so that the last point equals the first exactly. As 2 and 3 share
    // no factor, rings on and off the grid both come open and closed.
    if (k % 3 == 0) r.push_back(r.front());
    rings.emplace_back("random " + std::to_string(k), r);
  }
  return rings;
}

// Long rings across a wide canvas (900 x 40), their rows crossed many times.
std::vector<std::pair<std::string, Ring>> WideRings() {
  std::vector<std::pair<std::string, Ring>> rings;
  Numbers n;
  for (int k = 0; k < 12; ++k) {
    Ring r;
    // 40 to 199 points.
    const int count = 40 + int(n.Next() * 160);
    for (int i = 0; i < count; ++i) r.emplace_back(-20 + n.Next() * 940, -5 + n.Next() * 50);
    rings.emplace_back("wide random " + std::to_string(k), r);
  }
  Ring zigzag;
  // The second run goes back 4 to the right and 4.25 lower, closing a thin band. A row such as y =
  // 20 is crossed by 60 sides each way, 120 in all.
  for (int i = 0; i <= 60; ++i) zigzag.emplace_back(i * 15.0, i % 2 ? 6.25 : 33.5);
  for (int i = 60; i >= 0; --i) zigzag.emplace_back(i * 15.0 + 4, i % 2 ? 10.5 : 37.75);
  rings.emplace_back("wide zigzag band", zigzag);
  return rings;
}

// Both the painter's and the writer's image come from here, so background, translation and clip
// are the same and only `draw` can make them differ. The translation is set before the clip
// because the clip is given in painter coordinates.
QImage Draw(const QSize& size, const Target& t, const std::function<void(QPainter&)>& draw) {
  // A new QImage holds undefined pixels until it is filled.
  QImage img(size, t.format);
  img.fill(QColor(250, 248, 240));
  QPainter p(&img);
  p.translate(t.move);
  if (!t.clip.isNull()) p.setClipRect(t.clip);
  draw(p);
  p.end();
  return img;
}

TEST(RasterWriters, PaintThePixelsThePainterPaints) {
  const QColor fill(181, 217, 156), edge(60, 110, 40);
  // Outline() is given a colour but no width, so its pixels have to match the painter's for both
  // of these pens.
  const QPen thin(edge, 1), zero(edge, 0);
  struct Style {
    const char* what;
    Qt::FillRule rule;
    bool filled;
    const QPen* pen;
  } styles[] = {{"alternate fill", Qt::OddEvenFill, true, nullptr},
                {"winding fill", Qt::WindingFill, true, nullptr},
                {"fill and one-pixel pen", Qt::OddEvenFill, true, &thin},
                {"winding fill and cosmetic pen", Qt::WindingFill, true, &zero},
                {"pen alone", Qt::OddEvenFill, false, &thin}};
  const std::pair<QSize, std::vector<std::pair<std::string, Ring>>> canvases[] = {
      {QSize(96, 64), TrickyRings()}, {QSize(900, 40), WideRings()}};
  for (const auto& [size, rings] : canvases) {
    for (const auto& [name, ring] : rings) {
      for (const Target& t : kTargets) {
        for (const Style& s : styles) {
          SCOPED_TRACE(name + ", " + t.what + ", " + s.what);
          const int n = int(ring.size());
          const QImage theirs = Draw(size, t, [&](QPainter& p) {
            p.setPen(s.pen ? *s.pen : QPen(Qt::NoPen));
            p.setBrush(s.filled ? QBrush(fill) : QBrush(Qt::NoBrush));
            p.drawPolygon(ring.data(), n, s.rule);
          });
          // Kept outside the lambda, which must return void for ASSERT_TRUE. A failed assertion
          // leaves only the lambda, and `taken` then stays false.
          bool taken = false;
          const QImage ours = Draw(size, t, [&](QPainter& p) {
            RasterWriter w(p);
            ASSERT_TRUE(w.Ok());
            // Fill() both paints and reports whether it took the polygon; with the pen alone
            // nothing is filled, so Takes() is asked instead. The two answers differ for "past the
            // range", which may be outlined but not filled.
            taken = s.filled ? w.Fill(ring.data(), n, s.rule, fill.rgba())
                             : RasterWriter::Takes(ring.data(), n);
            // The outline goes on after the fill, as the painter strokes over its own brush.
            if (taken && s.pen) w.Outline(ring.data(), n, edge.rgba());
          });
          // Only rectangles and fills past the rasteriser's range are left to
          // the painter.
          EXPECT_EQ(taken, name != "a rectangle" && (name != "past the range" || !s.filled));
          // A polygon that was declined leaves only background in `ours`, so there is nothing to
          // compare.
          if (taken) {
            EXPECT_EQ(DifferingPixels(ours, theirs, 0), 0);
            // Also covers size and format, which a count of pixels need not.
            EXPECT_TRUE(ours == theirs);
          }
        }
      }
    }
  }
}

TEST(RasterWriters, OnlyWhereThePainterWouldDrawAsTheyWrite) {
  struct Case {
    const char* what;
    QImage::Format format;
    std::function<void(QPainter&)> set;
    bool ok;
  } cases[] = {
      {"a plain image", QImage::Format_ARGB32_Premultiplied, [](QPainter&) {}, true},
      {"one whole-pixel clip", QImage::Format_RGB32,
       [](QPainter& p) { p.setClipRect(QRect(3, 4, 20, 10)); }, true},
      {"smoothed", QImage::Format_ARGB32_Premultiplied,
       [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }, false},
      {"unpremultiplied pixels", QImage::Format_ARGB32, [](QPainter&) {}, false},
      {"24-bit pixels", QImage::Format_RGB888, [](QPainter&) {}, false},
      {"scaled", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.scale(2, 2); }, false},
      {"turned", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.rotate(10); }, false},
      {"clipped to a part of a pixel", QImage::Format_ARGB32_Premultiplied,
       [](QPainter& p) { p.setClipRect(QRectF(3.5, 4, 20, 10)); }, false},
      {"clipped to two rectangles", QImage::Format_ARGB32_Premultiplied,
       [](QPainter& p) {
         // Two separate rectangles whose bounding box is a whole-pixel rectangle, so looking at
         // the bounds alone would accept them.
         p.setClipRegion(QRegion(0, 0, 10, 10) + QRegion(20, 20, 10, 10));
       },
       false},
      {"clipped to a circle", QImage::Format_ARGB32_Premultiplied,
       [](QPainter& p) {
         // The circle's bounds are whole pixels too; only its shape rules it out.
         QPainterPath c;
         c.addEllipse(QRectF(0, 0, 30, 30));
         p.setClipPath(c);
       },
       false},
      {"another composition", QImage::Format_ARGB32_Premultiplied,
       [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }, false},
      {"half opacity", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.setOpacity(0.5); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage img(40, 30, c.format);
    QPainter p(&img);
    // The state is set before the writer is built on the painter.
    c.set(p);
    EXPECT_EQ(RasterWriter(p).Ok(), c.ok);
  }
  const QColor green(60, 110, 40);
  EXPECT_EQ(RasterWriter::SolidPixel(QBrush(green)), green.rgba());
  // At alpha 200 the result depends on the pixel beneath, so no single value can be written.
  EXPECT_FALSE(RasterWriter::SolidPixel(QBrush(QColor(60, 110, 40, 200))));
  // A pattern leaves some pixels unpainted.
  EXPECT_FALSE(RasterWriter::SolidPixel(QBrush(green, Qt::Dense4Pattern)));
  // Such a brush still carries a colour, so its style has to be looked at.
  EXPECT_FALSE(RasterWriter::SolidPixel(QBrush(Qt::NoBrush)));
  EXPECT_EQ(RasterWriter::ThinPenPixel(QPen(green, 1)), green.rgba());
  EXPECT_EQ(RasterWriter::ThinPenPixel(QPen(green, 0)), green.rgba());
  EXPECT_FALSE(RasterWriter::ThinPenPixel(QPen(green, 0.5)));  // shaded
  EXPECT_FALSE(RasterWriter::ThinPenPixel(QPen(green, 2)));
  EXPECT_FALSE(RasterWriter::ThinPenPixel(QPen(green, 1, Qt::DashLine)));
  // This pen is by default black and one wide; its style alone says that it draws nothing.
  EXPECT_FALSE(RasterWriter::ThinPenPixel(QPen(Qt::NoPen)));
}

}  // namespace
}  // namespace mo::test
