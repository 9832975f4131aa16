#include "platform/mo/RasterWriter.h"

#include <QImage>
#include <QPaintEngine>
#include <QRegion>
#include <algorithm>
#include <climits>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mo::draw {

namespace {

// The largest device coordinate the raster engine takes without clipping
// the outline first (64-bit builds).
constexpr int kCoordLimit = (1 << 23) - 1;

// Directions of the last line drawn, as the cosmetic stroker keeps them.
enum Direction {
  kNoDirection = 0,
  kTopToBottom = 0x1,
  kBottomToTop = 0x2,
  kLeftToRight = 0x4,
  kRightToLeft = 0x8,
  kVerticalMask = 0x3,
  kHorizontalMask = 0xc
};
constexpr int kCapBegin = 0x1, kCapEnd = 0x2;

bool Integral(double v) { return std::abs(v - std::round(v)) < 1e-9; }

// QVectorPath::isRect on the points as given: such polygons the painter
// fills as rectangles.
bool IsRect(const QPointF* pts, int n) {
  const qreal* p = reinterpret_cast<const qreal*>(pts);
  if (n == 5)
    return p[0] == p[8] && p[1] == p[9] && p[0] == p[6] && p[2] == p[4] && p[1] == p[3] &&
           p[5] == p[7] && p[0] < p[4] && p[1] < p[5];
  if (n == 4)
    return p[0] == p[6] && p[2] == p[4] && p[1] == p[3] && p[5] == p[7] && p[0] < p[4] &&
           p[1] < p[5];
  return false;
}

// 26.6 fixed point, as the outline mapper rounds.
int To26Dot6(double v) { return qRound(v * 64); }

// 16.16 of the cosmetic stroker's steps.
int64_t FixedDiv(int x, int y) { return int64_t(x) * (1 << 16) / y; }

// A run of pixels of one value, four at a time where it can.
void FillRun(quint32* d, quint32* end, quint32 v) {
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(int(v));
  for (; end - d >= 4; d += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d), four);
#endif
  for (; d < end; ++d) *d = v;
}

int SwapCaps(int caps) { return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1); }

void CapAdjust(int caps, int& x1, int& x2, int64_t& y, int64_t yinc) {
  if (caps & kCapBegin) {
    x1 -= 32;
    y -= yinc >> 1;
  }
  if (caps & kCapEnd) x2 += 32;
}

}  // namespace

RasterWriter::RasterWriter(QPainter& p) {
  if (!p.isActive() || p.testRenderHint(QPainter::Antialiasing) ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0)
    return;
  QPaintDevice* device = p.device();
  QPaintEngine* engine = p.paintEngine();
  if (!device || device->devType() != QInternal::Image || !engine ||
      engine->type() != QPaintEngine::Raster)
    return;
  QImage& img = *static_cast<QImage*>(device);
  if (img.isNull() || (img.format() != QImage::Format_ARGB32_Premultiplied &&
                       img.format() != QImage::Format_RGB32))
    return;
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate) return;
  const QRect whole(0, 0, std::min(kCoordLimit, img.width()), std::min(kCoordLimit, img.height()));
  mClip = whole;
  if (p.hasClipping()) {
    // One rectangle on whole device pixels (as the map widget and the
    // bands clip): the engine clips to it as to a rectangle.
    if (p.clipRegion().rectCount() != 1) return;
    const QRectF c = t.mapRect(p.clipBoundingRect());
    if (!Integral(c.left()) || !Integral(c.top()) || !Integral(c.right()) || !Integral(c.bottom()))
      return;
    mClip &= c.toRect();
  }
  mMoved = t.type() == QTransform::TxTranslate;
  mDx = t.dx();
  mDy = t.dy();
  mPerLine = int(img.bytesPerLine() / 4);
  // The image's own pixels, without detaching them from the painter.
  mPixels = reinterpret_cast<quint32*>(const_cast<uchar*>(std::as_const(img).constBits()));
  // The cosmetic stroker clips lines a pixel past the device.
  mXmin = whole.left() - 1;
  mXmax = whole.right() + 2;
  mYmin = whole.top() - 1;
  mYmax = whole.bottom() + 2;
}

std::optional<quint32> RasterWriter::SolidPixel(const QBrush& brush) {
  if (brush.style() != Qt::SolidPattern) return std::nullopt;
  const QRgba64 c = brush.color().rgba64();
  if (c.alpha() != 65535) return std::nullopt;
  return c.toArgb32();
}

std::optional<quint32> RasterWriter::ThinPenPixel(const QPen& pen) {
  // The painter draws a pen with its cosmetic stroker when it is at most a
  // pixel wide, shading it below a pixel: only exactly one pixel (or the
  // zero width) draws in the pen's own colour.
  if (pen.style() != Qt::SolidLine) return std::nullopt;
  const double w = pen.widthF();
  if (w != 0 && w != 1) return std::nullopt;
  return SolidPixel(pen.brush());
}

// --- Fills, as QScanConverter (qrasterizer.cpp) converts an outline
//
// Its crossings of each row's centre land, as changes of the winding, in a
// buffer of the rows and columns the polygon covers; a walk along each row
// then sums them up and fills where the sum counts by the rule, which is
// what the scan converter's sorted crossings give, without sorting.

namespace {

// The buffers of one thread's fills, left zero after each: the changes of
// the winding, and the fours of cells that have any.
std::vector<int>& WindingBuffer() {
  thread_local std::vector<int> buffer;
  return buffer;
}
std::vector<uint64_t>& TouchedBuffer() {
  thread_local std::vector<uint64_t> buffer;
  return buffer;
}

// Fills of more cells than this are sorted (the buffer stays small) ...
constexpr qint64 kMaxCells = qint64(1) << 20;
// ... and so are those of more cells than this for each crossing.
constexpr qint64 kDenseCells = 16;

}  // namespace

bool RasterWriter::Takes(const QPointF* pts, int n) { return n <= 0xffff && !IsRect(pts, n); }

void RasterWriter::Cross(int64_t x, int64_t delta, int top, int bottom, int winding) {
  if (!mCells) {
    mEdges.push_back(Edge{x, delta, top, bottom, winding});
    return;
  }
  int* cell = mCells + qsizetype(top - mTop) * mStride;
  uint64_t* touched = mTouched + qsizetype(top - mTop) * mWords;
  for (int y = top; y <= bottom; ++y, x += delta, cell += mStride, touched += mWords) {
    const int column = std::clamp(int(x >> 16) - mLeft, 0, mWidth - 1);
    cell[column] += winding;
    touched[column >> 8] |= uint64_t(1) << ((column >> 2) & 63);
  }
}

bool RasterWriter::ClipEdge(int64_t& xFP, int& iTop, int& iBottom, int64_t slopeFP, int64_t edgeFP,
                            int winding) {
  const bool right = edgeFP == mRightFP;
  if (xFP == edgeFP) {
    if ((slopeFP > 0) ^ right) return false;
    Cross(edgeFP, 0, iTop, iBottom, winding);
    return true;
  }
  const int64_t lastFP = xFP + slopeFP * (iBottom - iTop);
  if (lastFP == edgeFP) {
    if ((slopeFP < 0) ^ right) return false;
    Cross(edgeFP, 0, iTop, iBottom, winding);
    return true;
  }
  // Whether the edge crosses the side.
  if ((lastFP < edgeFP) ^ (xFP < edgeFP)) {
    const int64_t deltaY = int64_t((edgeFP - xFP) / (slopeFP * (1. / 65536.)));
    if ((xFP < edgeFP) ^ right) {
      // The top part is outside.
      const int iHeight = int((deltaY + 1) >> 16);
      const int iMiddle = iTop + iHeight;
      Cross(edgeFP, 0, iTop, iMiddle, winding);
      if (iMiddle == iBottom) return true;
      xFP += slopeFP * (iHeight + 1);
      iTop = iMiddle + 1;
    } else {
      // The bottom part is outside.
      const int iHeight = int(deltaY >> 16);
      const int iMiddle = iTop + iHeight;
      if (iMiddle != iBottom) {
        Cross(edgeFP, 0, iMiddle + 1, iBottom, winding);
        iBottom = iMiddle;
      }
    }
    return false;
  }
  if ((xFP < edgeFP) ^ right) {
    Cross(edgeFP, 0, iTop, iBottom, winding);
    return true;
  }
  return false;
}

void RasterWriter::AddEdge(int ax, int ay, int bx, int by) {
  int winding = 1;
  if (ay > by) {
    std::swap(ax, bx);
    std::swap(ay, by);
    winding = -1;
  }
  int iTop = std::max(mTop, (ay + 32) >> 6);
  int iBottom = std::min(mBottom, (by - 32) >> 6);
  if (iTop > iBottom) return;
  const int64_t aFP = 65536 / 2 + int64_t(ax) * (1 << 10);
  if (bx == ax) {
    Cross(std::clamp(aFP, mLeftFP, mRightFP), 0, iTop, iBottom, winding);
    return;
  }
  const double slope = (bx - ax) / double(by - ay);
  const int64_t slopeFP = int64_t(slope * 65536.);
  // (from the first row's centre, its distance below the edge's start)
  const int64_t below = int64_t(iTop) * 65536 + 65536 / 2 - int64_t(ay) * (1 << 10);
  int64_t xFP = aFP + int64_t((slopeFP * below) >> 16);
  // (an edge well inside the sides is not clipped: the tests find nothing)
  if (mClipSides) {
    if (ClipEdge(xFP, iTop, iBottom, slopeFP, mLeftFP, winding)) return;
    if (ClipEdge(xFP, iTop, iBottom, slopeFP, mRightFP, winding)) return;
  }
  Cross(xFP, slopeFP, iTop, iBottom, winding);
}

bool RasterWriter::Fill(const QPointF* pts, int n, Qt::FillRule rule, quint32 pixel) {
  if (!Ok()) return false;
  if (n < 2) return true;
  if (!Takes(pts, n)) return false;
  // The outline mapper's copy: closed back to the first point unless the
  // last one is (fuzzily) that point, then moved, on the 1/64 grid.
  const bool close = pts[n - 1] != pts[0];
  const int count = close ? n + 1 : n;
  mPoints.resize(size_t(2 * count));
  int* out = mPoints.data();
  int minXF = 0, maxXF = 0, minYF = 0, maxYF = 0;
  qint64 crossings = 0;  // about: the rows the sides run over
  for (int i = 0; i < count; ++i) {
    const QPointF& q = pts[i < n ? i : 0];
    const double x = mMoved ? q.x() + mDx : q.x(), y = mMoved ? q.y() + mDy : q.y();
    // (near the limit, where the engine clips the outline first, and for
    // points not finite: left to the painter)
    if (!(std::abs(x) < kCoordLimit - 1 && std::abs(y) < kCoordLimit - 1)) return false;
    const int fx = To26Dot6(x), fy = To26Dot6(y);
    out[2 * i] = fx;
    out[2 * i + 1] = fy;
    if (i == 0) {
      minXF = maxXF = fx;
      minYF = maxYF = fy;
      continue;
    }
    minXF = std::min(minXF, fx);
    maxXF = std::max(maxXF, fx);
    minYF = std::min(minYF, fy);
    maxYF = std::max(maxYF, fy);
    crossings += std::abs(fy - out[2 * i - 1]);
  }
  crossings >>= 6;
  constexpr qint64 kSpan = qint64(kCoordLimit - 1) * 64;
  if (qint64(maxXF) - minXF >= kSpan || qint64(maxYF) - minYF >= kSpan) return false;
  if (count < 3 || mClip.isEmpty()) return true;
  // A ring left open on the 1/64 grid (its ends fuzzily the same point,
  // not quite) winds past its last crossing: left to the painter.
  if (out[0] != out[2 * count - 2] || out[1] != out[2 * count - 1]) return false;
  mTop = std::max(mClip.top(), (minYF + 32) >> 6);
  mBottom = std::min(mClip.bottom(), (maxYF - 32) >> 6);
  if (mTop > mBottom) return true;
  mLeftFP = int64_t(mClip.left()) * 65536;
  mRightFP = int64_t(mClip.right() + 1) * 65536;
  // The columns the crossings can fall in (a pixel or two of rounding to
  // spare), within the clip's.
  const int left = (minXF >> 6) - 2, right = (maxXF >> 6) + 2;
  mClipSides = left <= mClip.left() || right >= mClip.right() + 1;
  mLeft = std::max(left, mClip.left());
  mWidth = std::min(right, mClip.right() + 1) - mLeft + 1;
  // (all past one side: every crossing on that side, no pixel)
  if (mWidth <= 1) return true;
  const int rows = mBottom - mTop + 1;
  const int mask = rule == Qt::WindingFill ? ~0 : 1;
  // Few crossings over many pixels (a large area) are sorted row by row
  // instead.
  mStride = (mWidth + 3) & ~3;
  const qint64 cells = qint64(mStride) * rows;
  if (cells > kMaxCells || cells > kDenseCells * (crossings + rows)) {
    FillSorted(count, rows, mask, pixel);
    return true;
  }
  std::vector<int>& buffer = WindingBuffer();
  if (buffer.size() < size_t(cells)) buffer.resize(size_t(cells));
  mCells = buffer.data();
  mWords = (mStride / 4 + 63) / 64;
  std::vector<uint64_t>& touched = TouchedBuffer();
  if (touched.size() < size_t(mWords) * size_t(rows)) touched.resize(size_t(mWords) * size_t(rows));
  mTouched = touched.data();
  for (int i = 0; i + 1 < count; ++i)
    AddEdge(out[2 * i], out[2 * i + 1], out[2 * i + 2], out[2 * i + 3]);
  // Each pixel by the winding of the crossings at and before it: constant
  // between the fours of cells with crossings, so only those are summed (a
  // closed ring's sum is back to 0 after its last). The buffers are left
  // zero.
  for (int r = 0; r < rows; ++r) {
    int* cells = mCells + qsizetype(r) * mStride;
    uint64_t* words = mTouched + qsizetype(r) * mWords;
    quint32* row = mPixels + qsizetype(mPerLine) * (mTop + r) + mLeft;
    int winding = 0;
    int from = -1;  // where the run of pixels inside starts
    for (int w = 0; w < mWords; ++w) {
      uint64_t bits = words[w];
      words[w] = 0;
      for (; bits; bits &= bits - 1) {
        const int x = (w * 64 + __builtin_ctzll(bits)) * 4;
        int* cell = cells + x;
        int outside;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), zero);
        v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi32(v, _mm_set1_epi32(winding));
        winding = _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
        outside = _mm_movemask_ps(
            _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(v, _mm_set1_epi32(mask)), zero)));
#else
        outside = 0;
        for (int k = 0; k < 4; ++k) {
          winding += cell[k];
          cell[k] = 0;
          outside |= (winding & mask) ? 0 : 1 << k;
        }
#endif
        if (outside == 0xF) {
          if (from >= 0) FillRun(row + from, row + x, pixel);
          from = -1;
        } else if (outside == 0) {
          if (from < 0) from = x;
        } else {
          for (int k = 0; k < 4; ++k) {
            const bool in = !((outside >> k) & 1);
            if (in && from < 0) {
              from = x + k;
            } else if (!in && from >= 0) {
              FillRun(row + from, row + x + k, pixel);
              from = -1;
            }
          }
        }
      }
    }
  }
  mCells = nullptr;
  return true;
}

void RasterWriter::FillSorted(int count, int rows, int mask, quint32 pixel) {
  mEdges.clear();
  for (int i = 0; i + 1 < count; ++i)
    AddEdge(mPoints[size_t(2 * i)], mPoints[size_t(2 * i + 1)], mPoints[size_t(2 * i + 2)],
            mPoints[size_t(2 * i + 3)]);
  // The crossings of each row together: the edges over each row counted
  // (by where they start and end), then where each row starts.
  std::vector<int>& at = mRowStart;
  at.assign(size_t(rows) + 2, 0);
  for (const Edge& e : mEdges) {
    ++at[size_t(e.top - mTop) + 1];
    --at[size_t(e.bottom - mTop) + 2];
  }
  for (int r = 1; r <= rows; ++r) at[size_t(r)] += at[size_t(r) - 1];
  for (int r = 1; r <= rows; ++r) at[size_t(r)] += at[size_t(r) - 1];
  mCrossings.resize(size_t(at[size_t(rows)]));
  // (at[r] moves on through row r as it fills, to the end of the row)
  for (const Edge& e : mEdges) {
    int64_t x = e.x;
    for (int y = e.top; y <= e.bottom; ++y, x += e.delta)
      mCrossings[size_t(at[size_t(y - mTop)]++)] = Crossing{int(x >> 16), e.winding};
  }
  int begin = 0;
  for (int r = 0; r < rows; ++r) {
    const int end = at[size_t(r)];
    Crossing* c = mCrossings.data() + begin;
    const int m = end - begin;
    for (int i = 1; i < m; ++i) {
      const Crossing k = c[i];
      int j = i - 1;
      for (; j >= 0 && k.x < c[j].x; --j) c[j + 1] = c[j];
      c[j + 1] = k;
    }
    quint32* row = mPixels + qsizetype(mPerLine) * (mTop + r);
    int x = 0, winding = 0;
    for (int i = 0; i < m; ++i) {
      if ((winding & mask) && c[i].x > x) FillRun(row + x, row + c[i].x, pixel);
      x = c[i].x;
      winding += c[i].winding;
    }
    begin = end;
  }
}

// --- Thin outlines, as QCosmeticStroker (qcosmeticstroker.cpp) draws them

bool RasterWriter::ClipLine(double& x1, double& y1, double& x2, double& y2) {
  // Roughly, in floating point (a pixel past the device), as the stroker
  // does before it steps in fixed point: first the columns, then the rows.
  // A line whose end is cut has no last pixel to join to.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
    return true;
  if (ClipAxis(x1, y1, x2, y2, mXmin, mXmax) && ClipAxis(y1, x1, y2, x2, mYmin, mYmax))
    return false;
  mLastX = INT_MIN;
  return true;
}

bool RasterWriter::ClipAxis(double& u1, double& v1, double& u2, double& v2, double lo, double hi) {
  if (u1 < lo) {
    if (u2 <= lo) return false;
    v1 += (v2 - v1) / (u2 - u1) * (lo - u1);
    u1 = lo;
  } else if (u1 > hi) {
    if (u2 >= hi) return false;
    v1 += (v2 - v1) / (u2 - u1) * (hi - u1);
    u1 = hi;
  }
  if (u2 < lo) {
    mLastX = INT_MIN;
    v2 += (v2 - v1) / (u2 - u1) * (lo - u2);
    u2 = lo;
  } else if (u2 > hi) {
    mLastX = INT_MIN;
    v2 += (v2 - v1) / (u2 - u1) * (hi - u2);
    u2 = hi;
  }
  return true;
}

// The lines of the stroker run along their major axis, a pixel a step:
// `Steep` down the rows (a is y, b is x), else along the columns (a is x,
// b is y); the directions and the last pixel are kept as x and y.

void RasterWriter::LastPoint(double rx1, double ry1, double rx2, double ry2) {
  // The direction and last pixel of a ring's closing line, for the dropout
  // control of its first.
  mLastX = INT_MIN;
  mLastY = INT_MIN;
  if (ClipLine(rx1, ry1, rx2, ry2)) return;
  const int x1 = int(rx1 * 64.), y1 = int(ry1 * 64.), x2 = int(rx2 * 64.), y2 = int(ry2 * 64.);
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  if (dx < dy)
    LastPointAlong<true>(y1, x1, y2, x2);
  else if (dx)
    LastPointAlong<false>(x1, y1, x2, y2);
}

template <bool Steep>
void RasterWriter::LastPointAlong(int a1, int b1, int a2, int b2) {
  bool swapped = false;
  if (a1 > a2) {
    swapped = true;
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const int64_t inc = FixedDiv(b2 - b1, a2 - a1);
  int64_t b = int64_t(b1) * (1 << 10);
  const int a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
  const int round = inc > 0 ? 32 : 0;
  if (a == as) return;
  b += ((a * (1 << 6)) + round - a1) * inc >> 6;
  int major, minor;
  if (swapped) {
    major = a;
    minor = int(b >> 16);
    mLastDir = Steep ? kBottomToTop : kRightToLeft;
  } else {
    major = as - 1;
    minor = int((b + (as - a - 1) * inc) >> 16);
    mLastDir = Steep ? kTopToBottom : kLeftToRight;
  }
  mLastX = Steep ? minor : major;
  mLastY = Steep ? major : minor;
  mLastAxisAligned = std::abs(inc) < (1 << 14);
}

bool RasterWriter::Line(double rx1, double ry1, double rx2, double ry2) {
  const bool drawn = std::abs(rx2 - rx1) + std::abs(ry2 - ry1) >= 1.0;
  if (ClipLine(rx1, ry1, rx2, ry2)) return true;
  const int x1 = int(rx1 * 64.), y1 = int(ry1 * 64.), x2 = int(rx2 * 64.), y2 = int(ry2 * 64.);
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  if (dx < dy) return LineAlong<true>(y1, x1, y2, x2, drawn);
  if (!dx) return true;
  return LineAlong<false>(x1, y1, x2, y2, drawn);
}

template <bool Steep>
bool RasterWriter::LineAlong(int a1, int b1, int a2, int b2, bool drawn) {
  constexpr int kAxis = Steep ? kVerticalMask : kHorizontalMask;
  int lastX = mLastX, lastY = mLastY;
  int caps = 0;
  int dir = Steep ? kTopToBottom : kLeftToRight;
  bool swapped = false;
  if (a1 > a2) {
    swapped = true;
    std::swap(a1, a2);
    std::swap(b1, b2);
    caps = SwapCaps(caps);
    dir = Steep ? kBottomToTop : kRightToLeft;
  }
  const int64_t inc = FixedDiv(b2 - b1, a2 - a1);
  int64_t b = int64_t(b1) * (1 << 10);
  if ((mLastDir ^ kAxis) == dir) caps |= swapped ? kCapEnd : kCapBegin;
  CapAdjust(caps, a1, a2, b, inc);
  int a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
  const int round = inc > 0 ? 32 : 0;
  // Back to the pixel the last point gave where the cap's half pixel
  // rounded away from it.
  if ((caps & kCapBegin) && (Steep ? mLastY : mLastX) == a + 1) a++;
  if (a == as) {
    mLastX = lastX;
    mLastY = lastY;
    return drawn;
  }
  b += ((a * (1 << 6)) + round - a1) * inc >> 6;
  int firstMajor = a, firstMinor = int(b >> 16);
  int endMajor = as - 1, endMinor = int((b + (as - a - 1) * inc) >> 16);
  if (swapped) {
    std::swap(firstMajor, endMajor);
    std::swap(firstMinor, endMinor);
  }
  const int firstX = Steep ? firstMinor : firstMajor, firstY = Steep ? firstMajor : firstMinor;
  const bool axisAligned = std::abs(inc) < (1 << 14);
  if (mLastX > INT_MIN) {
    if (firstX == mLastX && firstY == mLastY) {
      // The pixel is drawn already.
      if (swapped) {
        --as;
      } else {
        ++a;
        b += inc;
      }
    } else if (mLastDir != dir &&
               (((axisAligned && mLastAxisAligned) && mLastX != firstX && mLastY != firstY) ||
                (std::abs(mLastX - firstX) > 1 || std::abs(mLastY - firstY) > 1))) {
      // A pixel would be missing: draw it.
      if (swapped) {
        ++as;
      } else {
        --a;
        b -= inc;
      }
    } else if (mLastDir == dir && std::abs(mLastX - firstX) <= 1 && std::abs(mLastY - firstY) > 1) {
      b += inc >> 1;
      endMinor = swapped ? int(b >> 16) : int((b + (as - a - 1) * inc) >> 16);
    }
  }
  mLastDir = dir;
  mLastAxisAligned = axisAligned;
  do {
    if (Steep)
      Pixel(int(b >> 16), a);
    else
      Pixel(a, int(b >> 16));
    b += inc;
  } while (++a < as);
  mLastX = Steep ? endMinor : endMajor;
  mLastY = Steep ? endMajor : endMinor;
  return true;
}

void RasterWriter::Outline(const QPointF* pts, int n, quint32 pixel) {
  if (!Ok() || n < 2) return;
  mColor = pixel;
  // A stroker of its own for each polygon: no direction yet.
  mLastDir = kNoDirection;
  mLastAxisAligned = false;
  auto at = [&](int i) {
    return mMoved ? QPointF(pts[i].x() + mDx, pts[i].y() + mDy) : pts[i];
  };
  QPointF p = at(0);
  const QPointF movedTo = p;
  mLastX = INT_MIN;
  mLastY = INT_MIN;
  // Closed (the painter closes a polygon): the closing line's last pixel.
  const QPointF before =
      pts[0].x() == pts[n - 1].x() && pts[0].y() == pts[n - 1].y() && n > 2 ? at(n - 2) : at(n - 1);
  LastPoint(before.x(), before.y(), p.x(), p.y());
  for (int i = 1; i < n; ++i) {
    const QPointF p2 = at(i);
    const bool moveNextStart = Line(p.x(), p.y(), p2.x(), p2.y());
    // A point too near the last one drawn is passed over (so that runs of
    // close points leave no gaps), except the first and the last.
    if (moveNextStart || i == 1 || i == n - 1) p = p2;
  }
  Line(p.x(), p.y(), movedTo.x(), movedTo.y());
}

}  // namespace mo::draw
