#include "platform/mo/MitredStroke.h"

#include <QLineF>

#include <cmath>

namespace mo::draw {

namespace {

// Whether the turn from `shortCut` to `prev` is more than a right angle
// anticlockwise (as QLineF::angleTo measures it) and not a right angle:
// by the signs of the turn's sine and cosine where they are clear, else by
// the angle itself, exactly as the stroker decides it.
bool Inner(const QLineF& shortCut, const QLineF& prev) {
  const double ux = shortCut.dx(), uy = shortCut.dy(), vx = prev.dx(), vy = prev.dy();
  // Sine and cosine of the turn in QLineF's upward y, times the lengths.
  const double sine = uy * vx - ux * vy, cosine = ux * vx + uy * vy;
  const double scale = (std::abs(ux) + std::abs(uy)) * (std::abs(vx) + std::abs(vy));
  constexpr double kClear = 1e-9;
  if (std::abs(sine) > kClear * scale && std::abs(cosine) > kClear * scale)
    return !(sine > 0 && cosine > 0);
  const double angle = shortCut.angleTo(prev);
  return angle > 90 && !qFuzzyCompare(angle, qreal(90));
}

// Whether the mitre from `a` to `b` is longer than `limit`: by the squared
// length where it is clear, else by the length.
bool Longer(const QPointF& a, const QPointF& b, double limit) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y(), d2 = dx * dx + dy * dy;
  const double l2 = limit * limit;
  if (d2 > l2 * (1 + 1e-9)) return true;
  if (d2 < l2 * (1 - 1e-9)) return false;
  return QLineF(a, b).length() > limit;
}

// Where the lines through `s` and `l` cross, and whether within both, in
// the operations of QLineF::intersects (so to the last bit), inline.
QLineF::IntersectionType Crossing(const QLineF& s, const QLineF& l, QPointF* at) {
  const double ax = s.x2() - s.x1(), ay = s.y2() - s.y1();
  const double bx = l.x1() - l.x2(), by = l.y1() - l.y2();
  const double cx = s.x1() - l.x1(), cy = s.y1() - l.y1();
  const double denominator = ay * bx - ax * by;
  if (denominator == 0 || !std::isfinite(denominator)) return QLineF::NoIntersection;
  const double reciprocal = 1 / denominator;
  const double na = (by * cx - bx * cy) * reciprocal;
  *at = QPointF(s.x1() + ax * na, s.y1() + ay * na);
  if (na < 0 || na > 1) return QLineF::UnboundedIntersection;
  const double nb = (ax * cy - ay * cx) * reciprocal;
  if (nb < 0 || nb > 1) return QLineF::UnboundedIntersection;
  return QLineF::BoundedIntersection;
}

}  // namespace

MitredStroke::MitredStroke(double width, double miterLimit)
    : mWidth(width > 0 ? width : 1),
      mMiterLimit(miterLimit),
      mOffset(mWidth / 2),
      mLimit(mWidth * miterLimit) {}

void MitredStroke::Clear() {
  mPts.clear();
  mStarts.clear();
}

QPainterPath MitredStroke::Path() const {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (size_t k = 0; k < mStarts.size(); ++k) {
    const size_t end = k + 1 < mStarts.size() ? size_t(mStarts[k + 1]) : mPts.size();
    path.moveTo(mPts[size_t(mStarts[k])]);
    for (size_t i = size_t(mStarts[k]) + 1; i < end; ++i) path.lineTo(mPts[i]);
  }
  return path;
}

const std::vector<QPointF>& MitredStroke::Polygon() {
  mPolygon.clear();
  mPolygon.reserve(mPts.size() + 2 * mStarts.size());
  for (size_t k = 0; k < mStarts.size(); ++k) {
    const size_t end = k + 1 < mStarts.size() ? size_t(mStarts[k + 1]) : mPts.size();
    mPolygon.insert(mPolygon.end(), mPts.begin() + mStarts[k], mPts.begin() + qsizetype(end));
    mPolygon.push_back(mPts[size_t(mStarts[k])]);
  }
  for (size_t k = mStarts.size(); k-- > 1;) mPolygon.push_back(mPts[size_t(mStarts[k - 1])]);
  return mPolygon;
}

void MitredStroke::Join(const QPointF& focal, const QLineF& next) {
  // Points connected already.
  if (qFuzzyCompare(mBack1.x(), next.x1()) && qFuzzyCompare(mBack1.y(), next.y1())) return;
  const QLineF prev(mBack2, mBack1);
  QPointF isect;
  const QLineF::IntersectionType type = Crossing(prev, next, &isect);
  // On the inside of the turn: through the vertex.
  if (type == QLineF::BoundedIntersection || Inner(QLineF(prev.p2(), next.p1()), prev)) {
    LineTo(focal);
    LineTo(next.p1());
    return;
  }
  if (type == QLineF::NoIntersection || Longer(mBack1, isect, mLimit)) {
    // Past the limit: the mitre cut off at the limit along both sides.
    QLineF l1(prev);
    l1.setLength(mLimit);
    l1.translate(prev.dx(), prev.dy());
    QLineF l2(next);
    l2.setLength(mLimit);
    l2.translate(-l2.dx(), -l2.dy());
    LineTo(l1.p2());
    LineTo(l2.p1());
    LineTo(next.p1());
  } else {
    LineTo(isect);
    LineTo(next.p1());
  }
}

QLineF MitredStroke::Offset(const QPointF& a, const QPointF& b) const {
  // What QLineF's normalVector, setLength(offset) and translate make of the
  // side, in the same operations (so to the last bit), without the calls.
  const double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
  const double dx = bx - ax, dy = by - ay;
  double nx = ax + dy, ny = ay + -dx;
  const double ndx = nx - ax, ndy = ny - ay;
  const double length = std::hypot(ndx, ndy);
  if (length > 0) {
    nx = ax + mOffset * (ndx / length);
    ny = ay + mOffset * (ndy / length);
  }
  const double tx = nx - ax, ty = ny - ay;
  return QLineF(ax + tx, ay + ty, bx + tx, by + ty);
}

template <class At>
void MitredStroke::Side(At at, int n) {
  const QPointF start = at(0);
  QPointF prev = start;
  bool first = true;
  QLineF startTangent;
  for (int i = 1; i < n; ++i) {
    const QPointF e = at(i);
    if (prev == e) continue;
    const QLineF line = Offset(prev, e);
    if (first) {
      MoveTo(line.p1());
      startTangent = line;
      first = false;
    } else {
      Join(prev, line);
    }
    LineTo(line.p2());
    prev = e;
  }
  // A ring: the last side joins the first. (Every ring given is closed.)
  if (!first && qFuzzyCompare(start.x(), prev.x()) && qFuzzyCompare(start.y(), prev.y()))
    Join(prev, startTangent);
}

void MitredStroke::AddRing(const QPointF* pts, int n, bool closeToFirst) {
  const int m = closeToFirst ? n + 1 : n;
  if (n <= 0 || m < 2) return;
  auto forward = [&](int i) { return i < n ? pts[i] : pts[0]; };
  auto backward = [&](int i) { return forward(m - 1 - i); };
  Side(forward, m);
  Side(backward, m);
}

void MitredStroke::AddRings(const QPainterPath& path) {
  const int count = path.elementCount();
  for (int start = 0; start < count;) {
    int end = start + 1;
    while (end < count && path.elementAt(end).type != QPainterPath::MoveToElement) ++end;
    const int n = end - start;
    auto at = [&](int i) { return QPointF(path.elementAt(start + i)); };
    if (n >= 2) {
      Side(at, n);
      Side([&](int i) { return at(n - 1 - i); }, n);
    }
    start = end;
  }
}

}  // namespace mo::draw
