// The scanline writer against the painter's aliased drawing and against the
// shapes themselves: fills by both rules with one-pixel outlines on a table
// of hard shapes, moved and clipped; lines; a county frame of 10,000
// patches drawn with the writer and without it. Pixels may differ from the
// painter's only on edges (within one pixel); away from edges every pixel
// is what the shape says. The share of differing pixels is printed.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/LayerDrawing.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/PenOutline.h"
#include "platform/mo/ScanlineWriter.h"
#include "platform/mo/SymbolPainter.h"
#include "tests/platform/mo/RenderCompare.h"

using namespace mo;
using mo::draw::ScanlineWriter;
using mo::test::NearEdges;

namespace {

using Rings = std::vector<std::vector<QPointF>>;

const QRgb kBack = qRgb(255, 255, 255), kFill = qRgb(181, 217, 156), kPen = qRgb(60, 110, 40);

// Whether (x, y) is inside the rings by the rule (crossings of the
// horizontal to its right, counted with their direction for winding).
bool Inside(const Rings& rings, double x, double y, Qt::FillRule rule) {
  int crossings = 0, winding = 0;
  for (const auto& ring : rings) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const QPointF a = ring[i], b = ring[(i + 1) % ring.size()];
      if ((a.y() <= y) == (b.y() <= y)) continue;
      const double cx = a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
      if (cx > x) {
        ++crossings;
        winding += a.y() < b.y() ? 1 : -1;
      }
    }
  }
  return rule == Qt::OddEvenFill ? (crossings % 2) != 0 : winding != 0;
}

struct Tally {
  long inked = 0, differing = 0;
  void Print(const std::string& what) const {
    std::printf("  %-44s %6ld of %7ld inked pixels differ from the painter's (%5.2f %%)\n",
                what.c_str(), differing, inked, inked ? 100.0 * differing / inked : 0.0);
  }
};

// Ours against the painter's (`theirs`) and against the shape, both drawn
// over kBack with the fill kFill (when `filled`) and the outline kPen (when
// `outlined`), on a device moved by `move` and clipped to `clip`:
// - outside the clip nothing is written;
// - a pixel that differs from the painter's lies within a pixel of an edge;
// - away from the edges a pixel is kFill inside the shape and kBack
//   outside (no fill colour outside the shape's one-pixel band).
::testing::AssertionResult Compare(const QImage& ours, const QImage& theirs, const Rings& rings,
                                   Qt::FillRule rule, bool filled, const QRect& clip,
                                   const QPointF& move, Tally* tally) {
  const int w = ours.width(), h = ours.height();
  const std::vector<char> near = NearEdges(rings, w, h, move);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QRgb o = ours.pixel(x, y) | 0xff000000, t = theirs.pixel(x, y) | 0xff000000;
      const bool edge = near[size_t(y) * w + x];
      auto fail = [&](const char* what) {
        return ::testing::AssertionFailure() << what << " at (" << x << ", " << y << "): ours "
                                             << std::hex << o << ", theirs " << t;
      };
      if (!clip.contains(x, y)) {
        if (o != kBack) return fail("written outside the clip");
        continue;
      }
      tally->inked += (o != kBack || t != kBack) ? 1 : 0;
      if (o != t) {
        ++tally->differing;
        if (!edge) return fail("differs away from the edges");
      }
      if (edge) continue;
      if (o == kPen) return fail("outline away from the edges");
      const bool in = filled && Inside(rings, x + 0.5 - move.x(), y + 0.5 - move.y(), rule);
      if (o != (in ? kFill : kBack)) return fail(in ? "not filled inside" : "filled outside");
    }
  }
  return ::testing::AssertionSuccess();
}

QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(kBack);
  return img;
}

// The rings drawn by the painter: filled by the rule and outlined with a
// one-pixel pen, as drawPath draws them.
void Paint(QPainter& p, const Rings& rings, Qt::FillRule rule, bool filled, bool outlined) {
  p.setPen(outlined ? QPen(QColor(kPen), 1) : QPen(Qt::NoPen));
  p.setBrush(filled ? QBrush(QColor(kFill)) : QBrush(Qt::NoBrush));
  QPainterPath path;
  path.setFillRule(rule);
  for (const auto& ring : rings) {
    path.addPolygon(QPolygonF(QList<QPointF>(ring.begin(), ring.end())));
    path.closeSubpath();
  }
  p.drawPath(path);
}

// The same written by the writer; false where it did not take them.
bool Write(QPainter& p, const Rings& rings, Qt::FillRule rule, bool filled, bool outlined) {
  ScanlineWriter w(p);
  if (!w.Ok()) return false;
  std::vector<QPointF> pts;
  std::vector<int> sizes;
  for (const auto& ring : rings) {
    pts.insert(pts.end(), ring.begin(), ring.end());
    sizes.push_back(int(ring.size()));
  }
  if (filled && !w.Fill(pts.data(), sizes.data(), int(sizes.size()), rule, kFill)) return false;
  if (outlined)
    for (const auto& ring : rings) w.Outline(ring.data(), int(ring.size()), kPen);
  return true;
}

std::vector<QPointF> Regular(double cx, double cy, double r, int n, double turn = 0, int step = 1) {
  std::vector<QPointF> pts;
  for (int i = 0; i < n; ++i) {
    const double a = turn + 2 * M_PI * (i * step % n) / n;
    pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return pts;
}

std::vector<QPointF> Reversed(std::vector<QPointF> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(ScanlineWriter, FillsAndOutlinesHardShapesAsThePainterDoesButOnTheirEdges) {
  const QPointF far(2e4, 1.7e4);
  struct Case {
    const char* what;
    Rings rings;
  } cases[] = {
      {"convex, on whole and half pixels", {{{20, 20}, {180, 20}, {180, 150}, {20, 150}}}},
      {"convex, fractional", {Regular(101.3, 87.6, 70.2, 7, 0.3)}},
      {"concave comb",
       {{{10.2, 10.7},
         {190.5, 10.7},
         {190.5, 160.1},
         {150.3, 160.1},
         {150.3, 40.2},
         {120.8, 40.2},
         {120.8, 160.1},
         {80.1, 160.1},
         {80.1, 40.2},
         {50.6, 40.2},
         {50.6, 160.1},
         {10.2, 160.1}}}},
      {"star crossing itself", {Regular(100.4, 85.1, 80, 5, 0.1, 2)}},
      {"touching itself at a vertex",
       {{{20.5, 20.25}, {100, 90}, {180.5, 20.25}, {180.5, 160}, {100, 90}, {20.5, 160}}}},
      {"bow tie", {{{15, 15.5}, {185, 160.5}, {185, 15.5}, {15, 160.5}}}},
      {"hole, wound against the ring",
       {Regular(100, 88, 80, 40), Reversed(Regular(104.5, 84.2, 35.3, 24))}},
      {"hole, wound with the ring and an island in it",
       {Regular(100, 88, 80, 40), Regular(100, 88, 50.5, 30), Regular(100, 88, 20.2, 12)}},
      {"slivers under a pixel",
       {{{5.3, 30.2}, {195.1, 30.45}, {5.3, 30.5}},
        {{60.1, 170.7}, {60.4, 5.2}, {60.6, 170.7}},
        {{120.2, 100.3}, {120.7, 100.6}, {120.4, 100.9}},
        {{10, 10}, {190, 172}, {190.3, 172}}}},
      {"huge coordinates",
       {{{-far.x(), -far.y()}, {far.x(), far.y() + 13.3}, {-far.x(), far.y()}, {30.5, 100.25}}}},
      {"huge, crossing the clip at a slant",
       {{{-far.x(), 40.1}, {far.x(), 120.6}, {far.x(), 3e4}, {-far.x(), 3e4}}}},
      {"crossing the clip on every side",
       {{{-30.5, 90.2}, {100.1, -40.7}, {230.3, 80.4}, {95.6, 220.9}}}},
  };
  struct Target {
    const char* what;
    QPointF move;
    QRect clip;  // device pixels; null: none
  } targets[] = {{"plain", {0, 0}, QRect()},
                 {"moved by fractions and clipped", {7.25, -3.5}, QRect(37, 23, 101, 119)}};
  const int w = 200, h = 175;
  Tally fills, outlined, lines;
  for (const Case& c : cases) {
    for (const Target& t : targets) {
      const QRect clip = t.clip.isNull() ? QRect(0, 0, w, h) : t.clip;
      auto draw = [&](bool ours, Qt::FillRule rule, bool filled, bool pen) {
        QImage img = Blank(w, h);
        QPainter p(&img);
        if (!t.clip.isNull()) p.setClipRect(t.clip);
        p.translate(t.move);
        if (ours) {
          EXPECT_TRUE(Write(p, c.rings, rule, filled, pen));
        } else {
          Paint(p, c.rings, rule, filled, pen);
        }
        return img;
      };
      for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
        for (bool pen : {false, true}) {
          SCOPED_TRACE(std::string(c.what) + ", " + t.what +
                       (rule == Qt::OddEvenFill ? ", even-odd" : ", winding") +
                       (pen ? ", outlined" : ""));
          EXPECT_TRUE(Compare(draw(true, rule, true, pen), draw(false, rule, true, pen), c.rings,
                              rule, true, clip, t.move, pen ? &outlined : &fills));
        }
      }
      // The outline alone.
      EXPECT_TRUE(Compare(draw(true, Qt::OddEvenFill, false, true),
                          draw(false, Qt::OddEvenFill, false, true), c.rings, Qt::OddEvenFill,
                          false, clip, t.move, &lines))
          << c.what << ", " << t.what << ", outline alone";
    }
  }
  std::printf("the writer beside the painter on %zu shapes:\n", std::size(cases));
  fills.Print("fills");
  outlined.Print("fills with one-pixel outlines");
  lines.Print("one-pixel outlines alone");
}

TEST(ScanlineWriter, FarOffShapesAreFilledAsTheyLie) {
  // Past where the painter's own sampling still holds: against the shapes
  // alone (the painter's image stands in only outside the clip).
  for (const double far : {1e6, 1e9, 1e15}) {
    SCOPED_TRACE(far);
    const Rings rings = {{{-far, -far}, {far, far + 13.3}, {-far, far}, {30.5, 100.25}},
                         {{-far, 60.2}, {far, 60.2 + far * 1e-3}, {far, 70.9}}};
    for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
      QImage ours = Blank(200, 175);
      QPainter p(&ours);
      p.setClipRect(QRect(3, 4, 190, 160));
      ASSERT_TRUE(Write(p, rings, rule, true, true));
      p.end();
      Tally tally;
      EXPECT_TRUE(Compare(ours, ours, rings, rule, true, QRect(3, 4, 190, 160), {}, &tally));
    }
  }
}

TEST(ScanlineWriter, WideMitredOutlinesFillByTheWindingRuleAsThePainterDoes) {
  // The polygon of a wide outline overlaps itself everywhere at its joins.
  Rings rings;
  for (int k = 0; k < 6; ++k) {
    std::vector<QPointF> ring;
    for (int i = 0; i < 30; ++i) {
      const double a = 2 * M_PI * i / 30,
                   r = 40 + 14 * std::sin(a * (3 + k)) + 5 * std::cos(a * 11);
      ring.emplace_back(100.3 + r * std::cos(a) + k * 3.1, 88.6 + r * std::sin(a) - k * 2.7);
    }
    rings.push_back(ring);
  }
  Tally tally;
  for (const double width : {1.5, 4.0, 9.0}) {
    for (const auto& ring : rings) {
      draw::PenOutline stroke(width, 2.0);
      stroke.AddRing(ring.data(), int(ring.size()));
      const Rings polygon = {stroke.Polygon()};
      QImage ours = Blank(200, 175), theirs = Blank(200, 175);
      QPainter o(&ours), t(&theirs);
      ASSERT_TRUE(Write(o, polygon, Qt::WindingFill, true, false));
      Paint(t, polygon, Qt::WindingFill, true, false);
      o.end();
      t.end();
      EXPECT_TRUE(Compare(ours, theirs, polygon, Qt::WindingFill, true, ours.rect(), {}, &tally))
          << "width " << width;
    }
  }
  tally.Print("wide mitred outlines");
}

TEST(ScanlineWriter, LinesAreConnectedEndOnTheirEndsAndKeepTheirPixelsWhenClipped) {
  struct Seg {
    QPointF a, b;
  };
  std::vector<Seg> segs = {
      {{10.5, 10.5}, {150.5, 10.5}},  {{12.9, 5.1}, {12.1, 160.8}},   {{5, 5}, {160, 160}},
      {{5.99, 150.01}, {170.2, 3.7}}, {{40.2, 40.7}, {40.6, 40.3}},   {{70.5, 70.5}, {70.5, 70.5}},
      {{0.9, 0.9}, {10.1, 3.9}},      {{2.1, 0.9}, {4.0, 2.9}},       {{0.01, 0.99}, {1.99, 2.5}},
      {{-5e8, 30.3}, {5e8, 140.6}},   {{100.2, -1e12}, {60.7, 1e12}}, {{-40, -30}, {250, 200}},
  };
  unsigned seed = 7;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return double((seed >> 8) & 0xffff) / 65536.0;
  };
  for (int i = 0; i < 300; ++i)
    segs.push_back({{next() * 190 + 5, next() * 165 + 5}, {next() * 190 + 5, next() * 165 + 5}});
  const int w = 200, h = 175;
  Tally tally;
  for (const Seg& s : segs) {
    SCOPED_TRACE(testing::Message() << "(" << s.a.x() << ", " << s.a.y() << ") -> (" << s.b.x()
                                    << ", " << s.b.y() << ")");
    auto draw = [&](QPointF a, QPointF b, const QRect& clip) {
      QImage img = Blank(w, h);
      QPainter p(&img);
      if (!clip.isNull()) p.setClipRect(clip);
      ScanlineWriter wr(p);
      EXPECT_TRUE(wr.Ok());
      wr.Line(a, b, kPen);
      return img;
    };
    const QImage ours = draw(s.a, s.b, QRect());
    // A segment and its reverse are the same pixels; a clip only leaves
    // pixels out.
    EXPECT_EQ(DifferingPixels(draw(s.b, s.a, QRect()), ours, 0), 0);
    const QRect clip(31, 17, 97, 43);
    const QImage clipped = draw(s.a, s.b, clip);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(clipped.pixel(x, y), clip.contains(x, y) ? ours.pixel(x, y) : 0xffffffff)
            << x << ", " << y;
    // Every pixel near the segment, and all of them one 8-connected run
    // that holds the pixels of both ends.
    std::vector<QPoint> inked;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (ours.pixel(x, y) != 0xffffffff) inked.emplace_back(x, y);
    ASSERT_FALSE(inked.empty());
    const std::vector<char> near = NearEdges({{s.a, s.b}}, w, h);
    for (const QPoint& q : inked)
      ASSERT_TRUE(near[size_t(q.y()) * w + q.x()]) << q.x() << ", " << q.y();
    for (const QPointF& end : {s.a, s.b}) {
      if (!QRectF(ours.rect()).contains(end)) continue;
      const QPoint at(int(std::floor(end.x())), int(std::floor(end.y())));
      EXPECT_NE(ours.pixel(at), 0xffffffff) << "end " << at.x() << ", " << at.y();
    }
    std::vector<char> seen(size_t(w) * h, 0);
    std::deque<QPoint> todo = {inked.front()};
    seen[size_t(inked.front().y()) * w + inked.front().x()] = 1;
    size_t reached = 0;
    while (!todo.empty()) {
      const QPoint q = todo.front();
      todo.pop_front();
      ++reached;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const QPoint r(q.x() + dx, q.y() + dy);
          if (!ours.rect().contains(r) || seen[size_t(r.y()) * w + r.x()] ||
              ours.pixel(r) == 0xffffffff)
            continue;
          seen[size_t(r.y()) * w + r.x()] = 1;
          todo.push_back(r);
        }
    }
    EXPECT_EQ(reached, inked.size()) << "the line has a gap";
    // Beside the painter's line.
    QImage theirs = Blank(w, h);
    QPainter p(&theirs);
    p.setPen(QPen(QColor(kPen), 0));
    p.drawLine(s.a, s.b);
    p.end();
    if (std::max({std::abs(s.a.x()), std::abs(s.b.x()), std::abs(s.a.y()), std::abs(s.b.y())}) <
        1e4) {
      EXPECT_TRUE(
          Compare(ours, theirs, {{s.a, s.b}}, Qt::OddEvenFill, false, ours.rect(), {}, &tally));
    }
  }
  tally.Print("lines");
}

TEST(ScanlineWriter, TakesOnlyPaintersWhoseDrawingItCanWrite) {
  QImage img = Blank(60, 40);
  QImage small(60, 40, QImage::Format_RGB16);
  struct Case {
    const char* what;
    QImage* target;
    std::function<void(QPainter&)> set;
    bool ok;
  } cases[] = {
      {"plain", &img, [](QPainter&) {}, true},
      {"moved by a fraction, clipped to a rectangle", &img,
       [](QPainter& p) {
         p.setClipRect(QRect(5, 5, 20, 20));
         p.translate(3.5, -1.25);
       },
       true},
      {"clipped to a rectangle, then moved by a fraction", &img,
       [](QPainter& p) {
         p.translate(3.5, -1.25);
         p.setClipRect(QRect(5, 5, 20, 20));
       },
       false},
      {"clipped to nothing", &img, [](QPainter& p) { p.setClipRect(QRect()); }, true},
      {"smoothed", &img, [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }, false},
      {"scaled", &img, [](QPainter& p) { p.scale(2, 2); }, false},
      {"turned", &img, [](QPainter& p) { p.rotate(10); }, false},
      {"half opaque", &img, [](QPainter& p) { p.setOpacity(0.5); }, false},
      {"another composition", &img,
       [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }, false},
      {"clipped to two rectangles", &img,
       [](QPainter& p) { p.setClipRegion(QRegion(0, 0, 10, 10) + QRegion(20, 20, 10, 10)); },
       false},
      {"clipped to half pixels", &img, [](QPainter& p) { p.setClipRect(QRectF(1.5, 1.5, 9, 9)); },
       false},
      {"16-bit pixels", &small, [](QPainter&) {}, false},
  };
  for (const Case& c : cases) {
    QPainter p(c.target);
    c.set(p);
    EXPECT_EQ(ScanlineWriter(p).Ok(), c.ok) << c.what;
  }
  EXPECT_EQ(ScanlineWriter::OpaquePixel(QBrush(QColor(1, 2, 3))),
            std::optional<quint32>(qRgb(1, 2, 3)));
  EXPECT_FALSE(ScanlineWriter::OpaquePixel(QBrush(QColor(1, 2, 3, 200))));
  EXPECT_FALSE(ScanlineWriter::OpaquePixel(QBrush(Qt::red, Qt::Dense4Pattern)));
  EXPECT_TRUE(ScanlineWriter::HairlinePixel(QPen(Qt::red, 0)));
  EXPECT_TRUE(ScanlineWriter::HairlinePixel(QPen(Qt::red, 1)));
  EXPECT_FALSE(ScanlineWriter::HairlinePixel(QPen(Qt::red, 0.5)));
  EXPECT_FALSE(ScanlineWriter::HairlinePixel(QPen(Qt::red, 2)));
  EXPECT_FALSE(ScanlineWriter::HairlinePixel(QPen(QBrush(Qt::red), 0, Qt::DashLine)));
  // What it does not take is left to the painter: a point that is not a number.
  QPainter p(&img);
  ScanlineWriter w(p);
  const QPointF bad[] = {{1, 1}, {qQNaN(), 5}, {30, 30}};
  EXPECT_FALSE(w.Fill(bad, 3, Qt::OddEvenFill, kFill));
  EXPECT_FALSE(ScanlineWriter::Finite(bad, 3));
}

namespace {

// A county of cols x rows patches filling [x0, x1] x [y0, y1] in map units:
// a jittered grid whose inner edges wave, each edge made once from its own
// numbers, so that neighbours share its vertices exactly.
class County {
 public:
  County(int cols, int rows, double x0, double y0, double x1, double y1)
      : mCols(cols), mRows(rows), mX0(x0), mY0(y0), mDx((x1 - x0) / cols), mDy((y1 - y0) / rows) {}

  std::vector<QPointF> Ring(int i, int j) const {
    std::vector<QPointF> ring;
    auto add = [&](const std::vector<QPointF>& e, bool backwards) {
      if (backwards)
        ring.insert(ring.end(), e.rbegin(), e.rend());
      else
        ring.insert(ring.end(), e.begin(), e.end());
    };
    ring.push_back(Corner(i, j));
    add(Edge(1, i, j), false);
    ring.push_back(Corner(i, j + 1));
    add(Edge(0, i, j + 1), false);
    ring.push_back(Corner(i + 1, j + 1));
    add(Edge(1, i + 1, j), true);
    ring.push_back(Corner(i + 1, j));
    add(Edge(0, i, j), true);
    return ring;
  }

 private:
  static double Unit(unsigned a, unsigned b, unsigned c) {
    unsigned h = a * 73856093u ^ b * 19349663u ^ c * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xffffff) / double(0x1000000);
  }
  QPointF Corner(int i, int j) const {
    const bool sideX = i == 0 || i == mCols, sideY = j == 0 || j == mRows;
    const double jx = sideX ? 0 : (Unit(1, i, j) - 0.5) * 0.3 * mDx;
    const double jy = sideY ? 0 : (Unit(2, i, j) - 0.5) * 0.3 * mDy;
    return QPointF(mX0 + i * mDx + jx, mY0 + j * mDy + jy);
  }
  // The inner vertices of edge (i, j) -> (i + 1, j) (type 0) or
  // (i, j) -> (i, j + 1) (type 1).
  std::vector<QPointF> Edge(int type, int i, int j) const {
    const QPointF a = Corner(i, j), b = type == 0 ? Corner(i + 1, j) : Corner(i, j + 1);
    const bool side = type == 0 ? (j == 0 || j == mRows) : (i == 0 || i == mCols);
    const int n = 1 + int(Unit(3 + type, i, j) * 4);
    const double amp = side ? 0 : (Unit(5 + type, i, j) - 0.5) * 0.16;
    const QPointF d = b - a, normal(-d.y(), d.x());
    std::vector<QPointF> e;
    for (int k = 1; k <= n; ++k) {
      const double t = double(k) / (n + 1);
      e.push_back(a + d * t + normal * (amp * std::sin(M_PI * t * (1 + (i + j) % 3))));
    }
    return e;
  }
  int mCols, mRows;
  double mX0, mY0, mDx, mDy;
};

}  // namespace

TEST(ScanlineWriter, ACountyOfTenThousandPatchesDrawsAsThePaintersButOnTheEdges) {
  // 125 x 80 patches over a 1920 x 1080 frame (a map unit a pixel), filled
  // with one-pixel outlines, through the map's drawing with the writer and
  // without it (the whole frame through the painter).
  const int w = 1920, h = 1080, cols = 125, rows = 80;
  const County county(cols, rows, 12.25, 10.5, 1907.75, 1069.5);
  std::vector<shp::Geometry> shapes;
  Rings device;  // the rings on the device (y downwards)
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      const std::vector<QPointF> ring = county.Ring(i, j);
      shp::Geometry g;
      g.shapeType = moShapeTypePolygon;
      for (const QPointF& pt : ring) g.xy.insert(g.xy.end(), {pt.x(), pt.y()});
      g.xy.insert(g.xy.end(), {ring[0].x(), ring[0].y()});
      g.parts = {0};
      draw::ComputeBox(g);
      shapes.push_back(std::move(g));
      std::vector<QPointF> flipped;
      for (const QPointF& pt : ring) flipped.emplace_back(pt.x(), h - pt.y());
      device.push_back(std::move(flipped));
    }
  }
  TableDesc table;
  MapLayer layer;
  layer.SetGeoDataset(GeoDataset::FromStore(
      FeatureStore::InMemory(moShapeTypePolygon, table, std::move(shapes),
                             std::vector<QVariantList>(size_t(cols) * rows), CoordSys()),
      QStringLiteral("county")));
  Symbol s;
  s.SetSymbolType(moFillSymbol);
  s.SetColor(FromQColor(QColor(kFill)));
  s.SetOutline(true);
  s.SetOutlineColor(FromQColor(QColor(kPen)));
  s.SetSize(1);
  layer.SetSymbol(s);
  auto frame = [&](bool direct) {
    const bool was = draw::DirectWriting();
    draw::DirectWriting() = direct;
    QImage img = Blank(w, h);
    QPainter p(&img);
    DrawLayer(p, test::PixelView(img), layer, CoordSys());
    p.end();
    draw::DirectWriting() = was;
    return img;
  };
  const QImage ours = frame(true), theirs = frame(false);
  ASSERT_GT(DifferingPixels(ours, Blank(w, h), 0), w * h / 2);
  // The county is one box: inside it, away from the edges, every pixel is
  // filled (no seam between neighbours), and outside it nothing is.
  const Rings box = {
      {{12.25, h - 10.5}, {1907.75, h - 10.5}, {1907.75, h - 1069.5}, {12.25, h - 1069.5}}};
  const std::vector<char> near = NearEdges(device, w, h);
  const std::vector<char> nearBox = NearEdges(box, w, h);
  Tally tally;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = size_t(y) * w + x;
      const QRgb o = ours.pixel(x, y) | 0xff000000, t = theirs.pixel(x, y) | 0xff000000;
      tally.inked += (o != kBack || t != kBack) ? 1 : 0;
      if (o != t) {
        ++tally.differing;
        ASSERT_TRUE(near[at]) << "differs away from the edges at " << x << ", " << y;
      }
      if (o == kFill && !nearBox[at]) {
        ASSERT_TRUE(Inside(box, x + 0.5, y + 0.5, Qt::OddEvenFill)) << x << ", " << y;
      }
      if (!near[at]) {
        const bool in = Inside(box, x + 0.5, y + 0.5, Qt::OddEvenFill);
        ASSERT_EQ(o, in ? kFill : kBack) << x << ", " << y;
      }
    }
  }
  tally.Print("county frame, 10,000 patches");
}
