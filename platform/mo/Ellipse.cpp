/*
 * Computes an ellipse's area, perimeter, point test and polygon vertices from its bounding
 * rectangle. The semi-axes a and b are half its width and height, and they are worked out afresh
 * in each method, so a change to the bounds needs no update here.
 */
#include "platform/mo/Ellipse.h"

#include <cmath>
#include <numbers>

#include "platform/mo/Points.h"

namespace mo {

double Ellipse::Area() const {
  return std::numbers::pi * mBounds.Width() / 2 * mBounds.Height() / 2;
}

double Ellipse::Perimeter() const {
  const double a = mBounds.Width() / 2, b = mBounds.Height() / 2;
  // A single point would make h 0/0, which is NaN. A flat ellipse passes: with b = 0, h is 1 and
  // the result about 3.998a, close to the true 4a.
  if (a + b == 0) return 0;
  const double h = (a - b) * (a - b) / ((a + b) * (a + b));
  return std::numbers::pi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

bool Ellipse::IsPointIn(const Point& p) const {
  if (mBounds.IsEmpty()) return false;
  const double a = mBounds.Width() / 2, b = mBounds.Height() / 2;
  const Point c = Center();
  if (a == 0 || b == 0) return mBounds.IsPointIn(p);  // a flat ellipse is its axis
  const double u = (p.X() - c.X()) / a, v = (p.Y() - c.Y()) / b;
  return u * u + v * v <= 1 + 1e-12;
}

Points Ellipse::Outline() const {
  Points pts;
  if (mBounds.IsEmpty()) return pts;
  const double a = mBounds.Width() / 2, b = mBounds.Height() / 2;
  const Point c = Center();
  const int n = EllipseSegments();
  pts.Reserve(n);
  for (int i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * i / n;
    pts.Add(Point(c.X() + a * std::cos(t), c.Y() + b * std::sin(t)));
  }
  return pts;
}

}  // namespace mo
