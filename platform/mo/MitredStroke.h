#pragma once
// The outline of closed rings under a solid pen with mitre joins, as the
// area the pen covers: the same points, in the same subpaths, that Qt's
// own stroker makes for the pen (so that filling them with the pen's colour
// paints exactly the pixels the pen would), in a good deal less time: the
// test for the inner side of a join by signs instead of arc tangents, and
// no stroker state between the rings. Wide outlines of areas are most of a
// county map's drawing. Internal to the map objects.

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <vector>

namespace mo::draw {

class MitredStroke {
 public:
  // A pen `width` wide whose mitres reach at most `miterLimit` widths.
  MitredStroke(double width, double miterLimit);

  double Width() const { return mWidth; }
  double MiterLimit() const { return mMiterLimit; }

  // Forgets the rings added so far (keeping the path's memory).
  void Clear();
  // A ring of `n` points, closed back to the first when `closeToFirst` (as
  // a polygon is drawn), else as given (as the subpaths of a path are).
  void AddRing(const QPointF* pts, int n, bool closeToFirst);
  // Every subpath of the path, each as a ring given as it stands.
  void AddRings(const QPainterPath& path);
  // The sides of the rings added as subpaths, to be filled by the winding
  // rule.
  QPainterPath Path() const;
  // The same as one polygon for the winding rule: the subpaths one after
  // the other, each closed on itself, from the start of each to the start
  // of the next and, after the last, back through the starts: seams drawn
  // there and back, which the rasteriser cancels exactly.
  const std::vector<QPointF>& Polygon();

 private:
  // One side of a ring: its points in order (reversed for the other side).
  // The side a -> b moved out by half the width, as the stroker moves it.
  QLineF Offset(const QPointF& a, const QPointF& b) const;
  template <class At>
  void Side(At at, int n);
  void Join(const QPointF& focal, const QLineF& next);
  void MoveTo(const QPointF& p) {
    mBack2 = mBack1;
    mBack1 = p;
    mStarts.push_back(int(mPts.size()));
    mPts.push_back(p);
  }
  void LineTo(const QPointF& p) {
    mBack2 = mBack1;
    mBack1 = p;
    mPts.push_back(p);
  }

  double mWidth, mMiterLimit, mOffset, mLimit;
  QPointF mBack1, mBack2;  // the last two points put out
  std::vector<QPointF> mPts;
  std::vector<int> mStarts;  // of each subpath in mPts
  std::vector<QPointF> mPolygon;
};

}  // namespace mo::draw
