#pragma once
// The area a wide solid pen with mitre joins covers when it is drawn along
// closed rings, as one polygon to fill by the winding rule. Each side of a
// ring covers the rectangle between its two offsets at half the width; each
// corner adds, on its outer side, the wedge up to where the two outer
// offsets meet (the mitre), cut off by a straight edge where either offset
// would run more than `miterLimit` widths past its side's end. Wide outlines
// of areas are most of a county map's drawing, and filling this polygon is
// much quicker than having the painter stroke the rings. Internal to the map
// objects.

#include <QPainterPath>
#include <QPointF>
#include <vector>

namespace mo::draw {

class PenOutline {
 public:
  PenOutline(double width, double miterLimit);

  double Width() const { return mWidth; }
  double MiterLimit() const { return mMiterLimit; }

  // Forgets the rings added so far (keeping the memory).
  void Clear();
  // A closed ring of `n` points (a last point equal to the first is the
  // same ring). Repeated points are passed over; rings of fewer than two
  // distinct points cover nothing.
  void AddRing(const QPointF* pts, int n);
  // Every subpath of the path as a closed ring.
  void AddRings(const QPainterPath& path);

  // The rings' outlines, one after the other, each returning to its first
  // point, joined by seams walked there and back (which cancel under the
  // winding rule).
  const std::vector<QPointF>& Polygon();
  // The same, one subpath a ring, to be filled by the winding rule.
  QPainterPath Path() const;

 private:
  // Appends the outline of the ring in mRing to mOut.
  void Trace();

  double mWidth, mMiterLimit;
  double mHalf;    // half the width
  double mReach;   // how far an outer offset may run past its side's end
  std::vector<QPointF> mRing;     // the ring being traced, no repeats
  std::vector<QPointF> mOut;      // the rings' outlines, one after another
  std::vector<int> mRingStarts;   // where each ring's outline starts in mOut
  std::vector<QPointF> mPolygon;  // mOut with its seams
  bool mPolygonMade = false;

  // Per side of the ring being traced: its unit direction.
  std::vector<QPointF> mDir;
  // The back half of the outline, gathered while the front is written.
  std::vector<QPointF> mBack;
};

}  // namespace mo::draw
