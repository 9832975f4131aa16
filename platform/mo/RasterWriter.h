#pragma once
// Aliased drawing in one opaque colour written straight into the pixels of
// a 32-bit image, by the raster engine's own rules: a polygon filled as its
// scan converter fills it (points on the 1/64 pixel grid, rows sampled at
// pixel centres, edges clipped to the clip's sides), its outline with a
// one-pixel pen as the cosmetic stroker draws it (its dropout control
// included), so that the pixels are the painter's. It leaves out what the
// painter spends on every call (state checks, the outline copied twice,
// spans passed through blend functions), which on a county map of small
// patches is most of the frame. Only where the painter would draw this
// way: an image of 32-bit (premultiplied) pixels on the raster engine,
// unsmoothed, moved at most, clipped to one rectangle at most, plain
// source-over at full opacity. Internal to the map objects.
//
// Its fill and line steps are written after Qt 6.4.2's QScanConverter
// (qrasterizer.cpp) and QCosmeticStroker (qcosmeticstroker.cpp), so as to
// give their pixels to the bit; what is derived from them stays under Qt's
// licences (LGPL-3.0, GPL-2.0 or later) and should be kept in step with the
// Qt this is built on (the pixel test of the writer checks it against the
// painter).

#include <QPainter>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

namespace mo::draw {

class RasterWriter {
 public:
  // A writer onto the painter's device as the painter stands now; not Ok()
  // where the painter would not draw as this writes.
  explicit RasterWriter(QPainter& p);

  bool Ok() const { return mPixels != nullptr; }

  // The pixel a solid opaque brush paints; none for any other brush.
  static std::optional<quint32> SolidPixel(const QBrush& brush);
  // The pixel a pen of one device pixel paints (solid, opaque, cosmetic or
  // one unit wide, so the painter's cosmetic stroker draws it unshaded);
  // none for any other pen.
  static std::optional<quint32> ThinPenPixel(const QPen& pen);

  // Whether QPainter::drawPolygon takes the polygon the way Fill and
  // Outline draw it (not as a rectangle).
  static bool Takes(const QPointF* pts, int n);
  // Fills the polygon as QPainter::drawPolygon fills it, with `pixel`.
  // False, with nothing drawn, where the painter takes another way (a
  // rectangle, more points than it fills in one go, coordinates past its
  // range or not finite).
  bool Fill(const QPointF* pts, int n, Qt::FillRule rule, quint32 pixel);
  // Outlines the polygon (closed back to its first point) as
  // QPainter::drawPolygon does with a thin pen of `pixel`. Only after Fill
  // took the same polygon (that rules out the ways it does not take).
  void Outline(const QPointF* pts, int n, quint32 pixel);

 private:
  // A fill's edge: the winding at its crossing of rows top .. bottom, from
  // x (16.16) on by delta a row.
  void Cross(int64_t x, int64_t delta, int top, int bottom, int winding);
  void AddEdge(int ax, int ay, int bx, int by);
  // The fill of mPoints by crossings sorted along each row.
  void FillSorted(int count, int rows, int mask, quint32 pixel);
  bool ClipEdge(int64_t& x, int& top, int& bottom, int64_t slope, int64_t side, int winding);

  // The cosmetic stroker's line and its dropout state.
  bool ClipLine(double& x1, double& y1, double& x2, double& y2);
  // The line clipped to [lo, hi] along u (v moved with it); false when it
  // lies beyond.
  bool ClipAxis(double& u1, double& v1, double& u2, double& v2, double lo, double hi);
  void LastPoint(double x1, double y1, double x2, double y2);
  template <bool Steep>
  void LastPointAlong(int a1, int b1, int a2, int b2);
  bool Line(double x1, double y1, double x2, double y2);
  template <bool Steep>
  bool LineAlong(int a1, int b1, int a2, int b2, bool drawn);
  void Pixel(int x, int y) {
    if (x < mClip.left() || x > mClip.right() || y < mClip.top() || y > mClip.bottom()) return;
    mPixels[x + mPerLine * y] = mColor;
  }

  quint32* mPixels = nullptr;
  int mPerLine = 0;    // pixels a row
  QRect mClip;         // device pixels drawn into
  double mDx = 0, mDy = 0;
  bool mMoved = false;

  // fills
  int mTop = 0, mBottom = 0;              // rows
  int64_t mLeftFP = 0, mRightFP = 0;      // the clip's sides, 16.16
  bool mClipSides = false;                // whether edges may reach them
  int mLeft = 0, mWidth = 0;              // columns of the cells
  int mStride = 0;                        // cells a row (whole fours)
  int* mCells = nullptr;                  // winding changes, row by row
  uint64_t* mTouched = nullptr;           // a bit for each four that has any
  int mWords = 0;                         // of mTouched, a row
  // (else the edges, and their crossings row by row)
  struct Edge {
    int64_t x, delta;
    int top, bottom, winding;
  };
  struct Crossing {
    int x, winding;
  };
  std::vector<Edge> mEdges;
  std::vector<int> mRowStart;
  std::vector<Crossing> mCrossings;
  std::vector<int> mPoints;               // 26.6, x and y

  // outlines
  quint32 mColor = 0;
  double mXmin = 0, mXmax = 0, mYmin = 0, mYmax = 0;
  int mLastDir = 0;
  int mLastX = 0, mLastY = 0;
  bool mLastAxisAligned = false;
};

}  // namespace mo::draw
