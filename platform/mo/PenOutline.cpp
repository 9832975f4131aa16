#include "platform/mo/PenOutline.h"

#include <cmath>

namespace mo::draw {

// How the outline of one ring is laid out. Side i runs from vertex p[i] to
// p[i+1] in unit direction d[i], with normal q[i] = (-d.y, d.x). It covers
// the rectangle with corners p[i] +- h q[i] and p[i+1] +- h q[i]; at its end
// the corner with the next side adds a wedge on the side the ring turns
// away from. Taken alone, the piece of side i is the loop
//   p[i], p[i] + hq, p[i+1] + hq, [wedge], p[i+1], p[i+1] - hq, p[i] - hq
// (the wedge on the +q side; on the -q side it comes between p[i+1] and
// p[i+1] - hq instead), and every such loop turns the same way round, so
// their union is what a winding fill of all of them paints. Each loop is
// spliced into the one before it where both pass through their shared
// vertex; the steps there and straight back that this makes are dropped.
// What is left is one walk forward along the +q offsets and back along the
// -q offsets, with no seams.

PenOutline::PenOutline(double width, double miterLimit)
    : mWidth(width), mMiterLimit(miterLimit), mHalf(width / 2), mReach(miterLimit * width) {}

void PenOutline::Clear() {
  mOut.clear();
  mRingStarts.clear();
  mPolygon.clear();
  mPolygonMade = false;
}

void PenOutline::AddRing(const QPointF* pts, int n) {
  mRing.clear();
  for (int i = 0; i < n; ++i)
    if (mRing.empty() || pts[i] != mRing.back()) mRing.push_back(pts[i]);
  while (mRing.size() > 1 && mRing.back() == mRing.front()) mRing.pop_back();
  if (mRing.size() >= 2) Trace();
}

void PenOutline::AddRings(const QPainterPath& path) {
  std::vector<QPointF> ring;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo() && !ring.empty()) {
      AddRing(ring.data(), int(ring.size()));
      ring.clear();
    }
    ring.emplace_back(e.x, e.y);
  }
  if (!ring.empty()) AddRing(ring.data(), int(ring.size()));
}

void PenOutline::Trace() {
  const std::vector<QPointF>& p = mRing;
  const size_t n = p.size();
  mDir.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const QPointF v = p[(i + 1) % n] - p[i];
    mDir[i] = v / std::hypot(v.x(), v.y());
  }
  const double h = mHalf, reach = mReach;
  auto normal = [](const QPointF& d) { return QPointF(-d.y(), d.x()); };
  mPolygonMade = false;
  mRingStarts.push_back(int(mOut.size()));
  mBack.clear();  // the back walk, last point first
  mOut.push_back(p[0]);
  for (size_t i = 0; i < n; ++i) {
    const bool last = i + 1 == n;
    const QPointF& d = mDir[i];
    const QPointF& e = mDir[last ? 0 : i + 1];
    const QPointF& at = p[last ? 0 : i + 1];  // the corner at the side's end
    const QPointF q = normal(d) * h, r = normal(e) * h;
    mOut.push_back(p[i] + q);
    mOut.push_back(at + q);
    mBack.push_back(p[i] - q);
    mBack.push_back(at - q);
    const double cross = d.x() * e.y() - d.y() * e.x(), dot = d.x() * e.x() + d.y() * e.y();
    // How far the outer offsets run past the corner to meet; when further
    // than the limit, both stop there and the mitre is cut between them.
    const bool whole = 1 + dot > 0 && h * std::abs(cross) <= reach * (1 + dot);
    const double run = whole ? h * std::abs(cross) / (1 + dot) : 0;
    if (cross <= 0) {
      // Turning towards -q: the wedge is on the +q side, from at + q to
      // at + r; then the next side starts at at + r.
      if (whole) {
        if (run > 0) mOut.push_back(at + q + d * run);
      } else {
        mOut.push_back(at + q + d * reach);
        mOut.push_back(at + r - e * reach);
      }
      if (last) {
        mOut.push_back(at + r);
        mOut.push_back(at);
      } else {
        mBack.push_back(at);
      }
    } else {
      // Turning towards +q: through the corner itself in front, and the
      // wedge on the -q side, from at - r to at - q, on the way back.
      mOut.push_back(at);
      if (whole) {
        mBack.push_back(at - q + d * run);
      } else {
        mBack.push_back(at - q + d * reach);
        mBack.push_back(at - r - e * reach);
      }
      if (last) mBack.push_back(at - r);
    }
  }
  mOut.insert(mOut.end(), mBack.rbegin(), mBack.rend());
  mOut.push_back(p[0]);
}

const std::vector<QPointF>& PenOutline::Polygon() {
  if (mPolygonMade) return mPolygon;
  mPolygonMade = true;
  if (mRingStarts.size() <= 1) {
    mPolygon = mOut;
    return mPolygon;
  }
  // Every ring's outline ends where it starts, and the next one starts from
  // there; after the last, back through the rings' starts to the first.
  mPolygon.assign(mOut.begin(), mOut.end());
  for (size_t k = mRingStarts.size() - 1; k-- > 0;) mPolygon.push_back(mOut[size_t(mRingStarts[k])]);
  return mPolygon;
}

QPainterPath PenOutline::Path() const {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (size_t k = 0; k < mRingStarts.size(); ++k) {
    const size_t from = size_t(mRingStarts[k]);
    const size_t to = k + 1 < mRingStarts.size() ? size_t(mRingStarts[k + 1]) : mOut.size();
    path.moveTo(mOut[from]);
    for (size_t i = from + 1; i < to; ++i) path.lineTo(mOut[i]);
    path.closeSubpath();
  }
  return path;
}

}  // namespace mo::draw
