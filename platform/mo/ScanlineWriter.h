#pragma once
// Aliased drawing in one opaque colour written straight into the pixels of
// the 32-bit image a painter draws on: polygons filled by scanlines (each
// row sampled at the centres of its pixels, by the even-odd or the winding
// rule) and outlines one pixel wide (each segment a walk along its longer
// axis, a pixel a step, from the pixel holding its start to the pixel
// holding its end). Everything is
// clipped to the painter's clip rectangle. For the map's plain areas, whose
// painter calls cost more than their pixels; everything else goes through
// the painter. Internal to the map objects.

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <optional>
#include <vector>

namespace mo::draw {

class ScanlineWriter {
 public:
  // Writes into the image `p` draws on, with its move and clip. Not Ok
  // where its pixels could differ from the painter's by more than the
  // sampling of edges: another device or pixel format, smoothing, a scale
  // or a turn, a clip that is not one rectangle of whole pixels, another
  // composition than plain over, or less than full opacity.
  explicit ScanlineWriter(const QPainter& p);

  bool Ok() const { return mBits != nullptr; }

  // The pixel of a brush of one opaque colour; none for any other brush.
  static std::optional<quint32> OpaquePixel(const QBrush& b);
  // The pixel of a solid pen of one opaque colour one device pixel wide
  // (width 0, or 1 where the painter only moves); none for other pens.
  static std::optional<quint32> HairlinePixel(const QPen& pen);
  // Whether all `n` points are finite (what the writer takes).
  static bool Finite(const QPointF* pts, int n);

  // Fills the closed polygon of `n` points by `rule`; false, and nothing
  // written, when a point is not finite.
  bool Fill(const QPointF* pts, int n, Qt::FillRule rule, quint32 pixel);
  // Fills `rings` closed rings (sizes[i] points each, one after the other
  // in `pts`) as one shape.
  bool Fill(const QPointF* pts, const int* sizes, int rings, Qt::FillRule rule, quint32 pixel);
  // The closed outline of `n` points, one pixel wide.
  void Outline(const QPointF* pts, int n, quint32 pixel);
  // The segment a -> b, one pixel wide, both end pixels included.
  void Line(QPointF a, QPointF b, quint32 pixel);

 private:
  // An edge of the polygon being filled: on row r (sampled at r + 0.5) it
  // crosses x = c + r * k; it spans rows first..last and winds +1 downwards.
  struct Edge {
    double c, k;
    int first, last, wind;
  };
  // Where an edge crosses a row's centre, and its winding.
  struct Crossing {
    double x;
    int wind;
  };
  // Fills the first `count` of mEdges: each row's crossings are gathered,
  // a band of rows at a time, then ordered and spanned by `rule`.
  void FillEdges(int count, Qt::FillRule rule, quint32 pixel);
  void FillRow(quint32* line, Crossing* xs, int n, Qt::FillRule rule, quint32 pixel) const;
  void Span(quint32* row, double from, double to, quint32 pixel) const;
  // The segment from (ax, ay) to (bx, by) in device pixels, its ends in
  // the order of its reverse's and within the box they are cut to.
  void Step(double ax, double ay, double bx, double by, quint32 pixel);
  // The walk along the major axis a (x when `alongX`) from (a0, b0) to
  // (a1, b1), a0 <= a1, the minor axis b moving no more than a.
  template <bool alongX>
  void Walk(double a0, double b0, double a1, double b1, quint32 pixel);

  uchar* mBits = nullptr;
  qsizetype mStride = 0;    // bytes a row
  QRect mClip;              // device pixels written, never empty when Ok
  double mDx = 0, mDy = 0;  // the painter's move
  double mFar = 0;          // segments are cut to this far past the image
  int mWidth = 0, mHeight = 0;
  // (kept as large as the most needed)
  std::vector<Edge> mEdges;
  std::vector<int> mRowEnds;  // a row's crossings end where the next row's start
  std::vector<Crossing> mCrossings;
};

}  // namespace mo::draw
