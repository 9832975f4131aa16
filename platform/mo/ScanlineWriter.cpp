#include "platform/mo/ScanlineWriter.h"

#include <QImage>
#include <QPaintEngine>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mo::draw {

namespace {

// The smallest integer not below v, for v well inside the range of int
// (truncation goes towards zero, so only positive fractions step up).
inline int CeilInt(double v) {
  const int i = int(v);
  return i + (v > double(i) ? 1 : 0);
}

inline int FloorInt(double v) {
  const int i = int(v);
  return i - (v < double(i) ? 1 : 0);
}

// v rounded to the nearest integer (halves up), for |v| well under 2^62.
inline std::int64_t RoundInt64(double v) {
  const double w = v + 0.5;
  const std::int64_t i = std::int64_t(w);
  return i - (w < double(i) ? 1 : 0);
}

// v held to [lo, hi]; lo for NaN.
inline double Clamp(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

bool Integral(double v) { return v == std::floor(v); }

// n pixels from p set to v; spans are long where the map is close, and the
// compiler leaves a plain loop of single stores.
inline void SetPixels(quint32* p, int n, quint32 v) {
#if defined(__SSE2__)
  if (n >= 8) {
    const __m128i q = _mm_set1_epi32(int(v));
    quint32* const end = p + n;
    for (; end - p >= 8; p += 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), q);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), q);
    }
    if (end - p >= 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), q);
      p += 4;
    }
    // The last few again with the four before them.
    if (p < end) _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 4), q);
    return;
  }
#endif
  for (int i = 0; i < n; ++i) p[i] = v;
}

std::optional<quint32> PixelOf(const QColor& c) {
  if (!c.isValid() || c.alpha() != 255) return std::nullopt;
  // An opaque pixel is the same in every 32-bit format taken.
  return quint32(c.rgba());
}

// Cuts the segment a -> b to the box [lo, hi] on both axes (Liang and
// Barsky's parametric clip); false when nothing of it is inside.
bool CutToBox(double& ax, double& ay, double& bx, double& by, double xlo, double ylo, double xhi,
              double yhi) {
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  auto side = [&](double p, double q) {
    // p t <= q must hold along the segment.
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!side(-dx, ax - xlo) || !side(dx, xhi - ax) || !side(-dy, ay - ylo) || !side(dy, yhi - ay))
    return false;
  const double x0 = ax + t0 * dx, y0 = ay + t0 * dy;
  bx = ax + t1 * dx;
  by = ay + t1 * dy;
  ax = x0;
  ay = y0;
  return true;
}

}  // namespace

ScanlineWriter::ScanlineWriter(const QPainter& p) {
  if (!p.isActive() || p.testRenderHint(QPainter::Antialiasing) || p.opacity() != 1.0) return;
  if (p.compositionMode() != QPainter::CompositionMode_SourceOver &&
      p.compositionMode() != QPainter::CompositionMode_Source)
    return;
  QPaintDevice* device = p.device();
  const QPaintEngine* engine = p.paintEngine();
  if (!device || device->devType() != QInternal::Image || !engine ||
      engine->type() != QPaintEngine::Raster)
    return;
  QImage& img = *static_cast<QImage*>(device);
  const QImage::Format f = img.format();
  if (img.isNull() || (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
                       f != QImage::Format_ARGB32_Premultiplied))
    return;
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate) return;
  QRect clip(0, 0, img.width(), img.height());
  if (p.hasClipping()) {
    const QRegion region = p.clipRegion();
    if (region.rectCount() > 1) return;
    if (region.rectCount() == 1) {
      const QRectF c = t.mapRect(p.clipBoundingRect());
      if (!Integral(c.left()) || !Integral(c.top()) || !Integral(c.right()) ||
          !Integral(c.bottom()))
        return;
      clip &= c.toRect();
    } else {
      clip = QRect();
    }
  }
  mDx = t.dx();
  mDy = t.dy();
  mWidth = img.width();
  mHeight = img.height();
  mFar = double(1 << 20);
  mClip = clip;
  mStride = img.bytesPerLine();
  // The image's own pixels, without detaching them from the painter.
  mBits = const_cast<uchar*>(std::as_const(img).constBits());
}

std::optional<quint32> ScanlineWriter::OpaquePixel(const QBrush& b) {
  if (b.style() != Qt::SolidPattern) return std::nullopt;
  return PixelOf(b.color());
}

std::optional<quint32> ScanlineWriter::HairlinePixel(const QPen& pen) {
  if (pen.style() != Qt::SolidLine || (pen.widthF() != 0 && pen.widthF() != 1)) return std::nullopt;
  return OpaquePixel(pen.brush());
}

bool ScanlineWriter::Finite(const QPointF* pts, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(pts[i].x()) || !std::isfinite(pts[i].y())) return false;
  return true;
}

// --- Filling

bool ScanlineWriter::Fill(const QPointF* pts, int n, Qt::FillRule rule, quint32 pixel) {
  return Fill(pts, &n, 1, rule, pixel);
}

bool ScanlineWriter::Fill(const QPointF* pts, const int* sizes, int rings, Qt::FillRule rule,
                          quint32 pixel) {
  int total = 0;
  for (int r = 0; r < rings; ++r) total += sizes[r];
  if (!Finite(pts, total)) return false;
  if (mClip.isEmpty() || total < 2) return true;
  if (mEdges.size() < size_t(total)) mEdges.resize(size_t(total));
  Edge* out = mEdges.data();
  // An edge crosses the centres of rows r with top <= r + 0.5 < bottom:
  // from the row of its top end to the one before the row of its bottom
  // end, rows being counted from each vertex once, within the clip's.
  const double lo = mClip.top(), hi = mClip.bottom() + 1.0;
  for (int r = 0; r < rings; ++r) {
    const int n = sizes[r];
    if (n < 2) {
      pts += n;
      continue;
    }
    double ax = pts[n - 1].x() + mDx, ay = pts[n - 1].y() + mDy;
    int ra = CeilInt(Clamp(ay - 0.5, lo, hi));
    for (int i = 0; i < n; ++i) {
      const double bx = pts[i].x() + mDx, by = pts[i].y() + mDy;
      const int rb = CeilInt(Clamp(by - 0.5, lo, hi));
      if (ra != rb) {
        const double k = (bx - ax) / (by - ay);
        // Measured from the end nearer the rows drawn, which keeps the
        // most of the precision; the choice depends on the edge alone, so
        // the same edge of two neighbours crosses each row at the same x.
        const bool fromA = std::abs(ay) < std::abs(by) || (std::abs(ay) == std::abs(by) && ay < by);
        const double ox = fromA ? ax : bx, oy = fromA ? ay : by;
        const bool down = ra < rb;
        *out++ = Edge{ox + (0.5 - oy) * k, k, down ? ra : rb, (down ? rb : ra) - 1, down ? 1 : -1};
      }
      ax = bx;
      ay = by;
      ra = rb;
    }
    pts += n;
  }
  FillEdges(int(out - mEdges.data()), rule, pixel);
  return true;
}

void ScanlineWriter::FillEdges(int count, Qt::FillRule rule, quint32 pixel) {
  if (count == 0) return;
  const Edge* edges = mEdges.data();
  int top = edges[0].first, bottom = edges[0].last;
  for (int i = 1; i < count; ++i) {
    top = std::min(top, edges[i].first);
    bottom = std::max(bottom, edges[i].last);
  }
  // The crossings of each row, counted: +1 where an edge starts, -1 after
  // its last row, summed down the rows.
  const int rows = bottom - top + 1;
  mRowEnds.assign(size_t(rows) + 1, 0);
  int* ends = mRowEnds.data();
  for (int i = 0; i < count; ++i) {
    ++ends[edges[i].first - top];
    --ends[edges[i].last - top + 1];
  }
  int crossing = 0;
  for (int r = 0; r < rows; ++r) ends[r] = crossing += ends[r];
  // Bands of rows with no more crossings together than this (a row's own
  // may be more): an outline that zigzags over the whole image would need
  // its edges times the rows at once.
  constexpr qint64 kBand = 1 << 18;
  for (int from = 0; from < rows;) {
    qint64 in = ends[from];
    int to = from + 1;
    for (; to < rows && in + ends[to] <= kBand; ++to) in += ends[to];
    // Where each row's crossings start, then each edge's written in.
    if (mCrossings.size() < size_t(in)) mCrossings.resize(size_t(in));
    int start = 0;
    for (int r = from; r < to; ++r) {
      const int n = ends[r];
      ends[r] = start;
      start += n;
    }
    Crossing* xs = mCrossings.data();
    const int first = top + from, last = top + to - 1;
    for (int i = 0; i < count; ++i) {
      const Edge& e = edges[i];
      const int r0 = std::max(e.first, first), r1 = std::min(e.last, last);
      for (int r = r0; r <= r1; ++r) xs[ends[r - top]++] = Crossing{e.c + double(r) * e.k, e.wind};
    }
    // (ends[r] is now where row r's crossings end)
    uchar* bits = mBits + qsizetype(first) * mStride;
    for (int r = from, begin = 0; r < to; ++r, bits += mStride) {
      FillRow(reinterpret_cast<quint32*>(bits), xs + begin, ends[r] - begin, rule, pixel);
      begin = ends[r];
    }
    // The counts of the rows after the band are still in place.
    from = to;
  }
}

void ScanlineWriter::FillRow(quint32* line, Crossing* xs, int n, Qt::FillRule rule,
                             quint32 pixel) const {
  if (n < 2) return;
  // Two crossings (of opposite windings on every row of closed rings with
  // no others) bound one span by either rule.
  if (n == 2 && xs[0].wind + xs[1].wind == 0) {
    Span(line, std::min(xs[0].x, xs[1].x), std::max(xs[0].x, xs[1].x), pixel);
    return;
  }
  auto left = [](const Crossing& a, const Crossing& b) { return a.x < b.x; };
  if (n <= 16) {
    for (int i = 1; i < n; ++i) {
      const Crossing c = xs[i];
      int j = i;
      for (; j > 0 && left(c, xs[j - 1]); --j) xs[j] = xs[j - 1];
      xs[j] = c;
    }
  } else {
    std::sort(xs, xs + n, left);
  }
  if (rule == Qt::OddEvenFill) {
    for (int i = 0; i + 1 < n; i += 2) Span(line, xs[i].x, xs[i + 1].x, pixel);
    return;
  }
  int winding = 0;
  double from = 0;
  for (int i = 0; i < n; ++i) {
    const int before = winding;
    winding += xs[i].wind;
    if (before == 0)
      from = xs[i].x;
    else if (winding == 0)
      Span(line, from, xs[i].x, pixel);
  }
}

void ScanlineWriter::Span(quint32* row, double from, double to, quint32 pixel) const {
  // Pixels x with from <= x + 0.5 < to, within the clip's columns.
  const double lo = mClip.left(), hi = mClip.right() + 1.0;
  const int x0 = CeilInt(Clamp(from - 0.5, lo, hi));
  const int x1 = CeilInt(Clamp(to - 0.5, lo, hi));
  if (x0 < x1) SetPixels(row + x0, x1 - x0, pixel);
}

// --- Lines

void ScanlineWriter::Outline(const QPointF* pts, int n, quint32 pixel) {
  if (mClip.isEmpty() || n < 1) return;
  // A ring within the box the ends are cut to (the usual one) needs no
  // checks of its segments' ends.
  const double xlo = -mFar - mDx, ylo = -mFar - mDy, xhi = mWidth + mFar - mDx,
               yhi = mHeight + mFar - mDy;
  bool near = true;
  for (int i = 0; i < n && near; ++i)
    near = pts[i].x() >= xlo && pts[i].x() <= xhi && pts[i].y() >= ylo && pts[i].y() <= yhi;
  if (!near) {
    for (int i = 0; i < n; ++i) Line(pts[i], pts[i + 1 < n ? i + 1 : 0], pixel);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const QPointF a = pts[i], b = pts[i + 1 < n ? i + 1 : 0];
    double ax = a.x() + mDx, ay = a.y() + mDy, bx = b.x() + mDx, by = b.y() + mDy;
    if (ax > bx || (ax == bx && ay > by)) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    Step(ax, ay, bx, by, pixel);
  }
}

void ScanlineWriter::Line(QPointF a, QPointF b, quint32 pixel) {
  if (mClip.isEmpty()) return;
  double ax = a.x() + mDx, ay = a.y() + mDy, bx = b.x() + mDx, by = b.y() + mDy;
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
  // A segment and its reverse are walked the same way, so that they are the
  // same pixels.
  if (ax > bx || (ax == bx && ay > by)) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  // Far-off ends are first cut to a box around the image that is the same
  // for every clip, so that the walk, and with it every pixel, stays the
  // same wherever the painter clips.
  const double xlo = -mFar, ylo = -mFar, xhi = mWidth + mFar, yhi = mHeight + mFar;
  const bool inside = ax >= xlo && ax <= xhi && bx >= xlo && bx <= xhi && ay >= ylo && ay <= yhi &&
                      by >= ylo && by <= yhi;
  if (!inside && !CutToBox(ax, ay, bx, by, xlo, ylo, xhi, yhi)) return;
  Step(ax, ay, bx, by, pixel);
}

void ScanlineWriter::Step(double ax, double ay, double bx, double by, quint32 pixel) {
  // Along the axis it moves most on, from the smaller end of it.
  const bool alongX = std::abs(bx - ax) >= std::abs(by - ay);
  if (!alongX) {
    std::swap(ax, ay);
    std::swap(bx, by);
  }
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  if (alongX)
    Walk<true>(ax, ay, bx, by, pixel);
  else
    Walk<false>(ax, ay, bx, by, pixel);
}

template <bool alongX>
void ScanlineWriter::Walk(double a0, double b0, double a1, double b1, quint32 pixel) {
  // Steps c0..c1 along the major axis a, one pixel each, on the minor axis
  // b at the line's height over the middle of the step; the first and last
  // steps on the pixels that hold the ends. Heights are kept in 32.32 fixed
  // point: the height of step c is exactly B(c0) + (c - c0) K wherever the
  // walk starts, so a clip changes no pixel.
  constexpr double kOne = 4294967296.0;
  const int c0 = FloorInt(a0), c1 = FloorInt(a1), r0 = FloorInt(b0), r1 = FloorInt(b1);
  const int aLo = alongX ? mClip.left() : mClip.top();
  const int aHi = alongX ? mClip.right() : mClip.bottom();
  const int bLo = alongX ? mClip.top() : mClip.left();
  const int bHi = alongX ? mClip.bottom() : mClip.right();
  const int lo = std::min(r0, r1), hi = std::max(r0, r1);
  // (every step lies between the ends' rows)
  const bool inside = c0 >= aLo && c1 <= aHi && lo >= bLo && hi <= bHi;
  auto put = [&](int a, int b) {
    const int x = alongX ? a : b, y = alongX ? b : a;
    reinterpret_cast<quint32*>(mBits + y * mStride)[x] = pixel;
  };
  auto plot = [&](int a, int b) {
    if (inside || (a >= aLo && a <= aHi && b >= bLo && b <= bHi)) put(a, b);
  };
  plot(c0, r0);
  plot(c1, r1);
  if (c0 == c1) return;
  if (c1 - c0 == 1) {
    // Each end's neighbour step is the other end: a gap of a row between
    // them is closed in both columns.
    if (std::abs(r1 - r0) == 2) {
      plot(c0, (r0 + r1) / 2);
      plot(c1, (r0 + r1) / 2);
    }
    return;
  }
  const double k = (b1 - b0) / (a1 - a0);  // |k| <= 1
  const std::int64_t K = RoundInt64(k * kOne);
  const std::int64_t B0 = RoundInt64((b0 + (c0 + 0.5 - a0) * k) * kOne);
  auto row = [&](int c) {
    if (c == c0) return r0;
    if (c == c1) return r1;
    return std::clamp(int((B0 + std::int64_t(c - c0) * K) >> 32), lo, hi);
  };
  // Where a step two rows past the neighbouring end would leave a gap, the
  // end's column gets the pixel between as well.
  if (const int n = row(c0 + 1); std::abs(n - r0) == 2) plot(c0, (n + r0) / 2);
  if (const int p = row(c1 - 1); std::abs(p - r1) == 2) plot(c1, (p + r1) / 2);
  if (inside) {
    std::int64_t B = B0 + K;
    for (int c = c0 + 1; c < c1; ++c, B += K) put(c, std::clamp(int(B >> 32), lo, hi));
    return;
  }
  // The inner steps whose heights can reach into the clip's rows.
  int from = std::max(c0 + 1, aLo), to = std::min(c1 - 1, aHi);
  if (k != 0) {
    const double e = a0 - 0.5 + (bLo - 2 - b0) / k, f = a0 - 0.5 + (bHi + 3 - b0) / k;
    const double first = std::max<double>(from, std::floor(std::min(e, f)));
    const double last = std::min<double>(to, std::ceil(std::max(e, f)));
    if (!(first <= last)) return;
    from = int(first);
    to = int(last);
  } else if (r0 < bLo || r0 > bHi) {
    return;
  }
  std::int64_t B = B0 + std::int64_t(from - c0) * K;
  for (int c = from; c <= to; ++c, B += K) {
    const int r = std::clamp(int(B >> 32), lo, hi);
    if (r >= bLo && r <= bHi) put(c, r);
  }
}

}  // namespace mo::draw
