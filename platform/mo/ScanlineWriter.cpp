#include "platform/mo/ScanlineWriter.h"

#include <QImage>
#include <QPaintEngine>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>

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

void ScanlineWriter::SortEdges(int count) {
  // By first row: counted into place where the rows are few beside the
  // edges (a polygon's own height), else sorted.
  Edge* edges = mEdges.data();
  int top = edges[0].first, bottom = top;
  for (int i = 1; i < count; ++i) {
    top = std::min(top, edges[i].first);
    bottom = std::max(bottom, edges[i].first);
  }
  const size_t rows = size_t(bottom - top) + 1;
  if (rows > 4 * size_t(count) + 64) {
    std::sort(edges, edges + count, [](const Edge& a, const Edge& b) { return a.first < b.first; });
    return;
  }
  mStarts.assign(rows + 1, 0);
  for (int i = 0; i < count; ++i) ++mStarts[size_t(edges[i].first - top) + 1];
  for (size_t i = 1; i <= rows; ++i) mStarts[i] += mStarts[i - 1];
  if (mSorted.size() < mEdges.size()) mSorted.resize(mEdges.size());
  for (int i = 0; i < count; ++i)
    mSorted[size_t(mStarts[size_t(edges[i].first - top)]++)] = edges[i];
  mEdges.swap(mSorted);
}

void ScanlineWriter::FillEdges(int count, Qt::FillRule rule, quint32 pixel) {
  if (count == 0) return;
  SortEdges(count);
  const Edge* edges = mEdges.data();
  mActive.clear();
  int next = 0;
  int row = edges[0].first;
  while (next < count || !mActive.empty()) {
    if (mActive.empty()) row = std::max(row, edges[next].first);
    for (; next < count && edges[next].first <= row; ++next) {
      const Edge& e = edges[next];
      mActive.push_back(Crossing{0, e.c, e.k, e.last, e.wind});
    }
    // Where each edge crosses the row's centre, left to right (mostly in
    // the order of the row before, so an insertion sort).
    const double r = row;
    for (Crossing& c : mActive) c.x = c.c + r * c.k;
    for (size_t i = 1; i < mActive.size(); ++i) {
      if (!(mActive[i - 1].x > mActive[i].x)) continue;
      const Crossing c = mActive[i];
      size_t j = i;
      for (; j > 0 && mActive[j - 1].x > c.x; --j) mActive[j] = mActive[j - 1];
      mActive[j] = c;
    }
    quint32* line = reinterpret_cast<quint32*>(mBits + row * mStride);
    if (rule == Qt::OddEvenFill) {
      for (size_t i = 0; i + 1 < mActive.size(); i += 2)
        Span(line, mActive[i].x, mActive[i + 1].x, pixel);
    } else {
      int winding = 0;
      double from = 0;
      for (const Crossing& c : mActive) {
        const int before = winding;
        winding += c.wind;
        if (before == 0)
          from = c.x;
        else if (winding == 0)
          Span(line, from, c.x, pixel);
      }
    }
    // Edges whose last row this was leave.
    size_t kept = 0;
    for (const Crossing& c : mActive)
      if (c.last > row) mActive[kept++] = c;
    mActive.resize(kept);
    ++row;
  }
}

void ScanlineWriter::Span(quint32* row, double from, double to, quint32 pixel) const {
  // Pixels x with from <= x + 0.5 < to, within the clip's columns.
  const double lo = mClip.left(), hi = mClip.right() + 1.0;
  const int x0 = CeilInt(Clamp(from - 0.5, lo, hi));
  const int x1 = CeilInt(Clamp(to - 0.5, lo, hi));
  if (x0 < x1) std::fill(row + x0, row + x1, pixel);
}

// --- Lines

void ScanlineWriter::Outline(const QPointF* pts, int n, quint32 pixel) {
  for (int i = 0; i < n; ++i) Line(pts[i], pts[i + 1 < n ? i + 1 : 0], pixel);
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
  if (c1 - c0 < 2) return;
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
