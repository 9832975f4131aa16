/*
 * Measures, moves, tests and joins rectangles whose edges may be stored in either order; moving
 * and scaling work on the raw edges and keep that order. Except in Center, the empty flag is
 * checked first, since an empty rectangle's zero edges would otherwise read as a point at the
 * origin.
 */
#include "platform/mo/Rectangle.h"

#include <algorithm>

namespace mo {

double Rectangle::Width() const { return mEmpty ? 0 : MaxX() - MinX(); }
double Rectangle::Height() const { return mEmpty ? 0 : MaxY() - MinY(); }

Point Rectangle::Center() const { return Point((mLeft + mRight) / 2, (mTop + mBottom) / 2); }

void Rectangle::ScaleRectangle(double factor) {
  if (mEmpty) return;
  // Taken before any edge changes, as all four are placed from it: left 0 and right 10 scaled by 2
  // become -5 and 15.
  const Point c = Center();
  mLeft = c.X() + (mLeft - c.X()) * factor;
  mRight = c.X() + (mRight - c.X()) * factor;
  mTop = c.Y() + (mTop - c.Y()) * factor;
  mBottom = c.Y() + (mBottom - c.Y()) * factor;
}

void Rectangle::Offset(double dx, double dy) {
  if (mEmpty) return;
  mLeft += dx;
  mRight += dx;
  mTop += dy;
  mBottom += dy;
}

bool Rectangle::IsPointIn(const Point& p) const {
  return !mEmpty && p.X() >= MinX() && p.X() <= MaxX() && p.Y() >= MinY() && p.Y() <= MaxY();
}

bool Rectangle::Contains(const Rectangle& o) const {
  return !mEmpty && !o.mEmpty && o.MinX() >= MinX() && o.MaxX() <= MaxX() &&
         o.MinY() >= MinY() && o.MaxY() <= MaxY();
}

bool Rectangle::Intersects(const Rectangle& o) const {
  return !mEmpty && !o.mEmpty && o.MinX() <= MaxX() && o.MaxX() >= MinX() &&
         o.MinY() <= MaxY() && o.MaxY() >= MinY();
}

Rectangle Rectangle::Union(const Rectangle& o) const {
  if (mEmpty) return o;
  if (o.mEmpty) return *this;
  // Built from min and max, so the result is upright even when an input is stored flipped.
  return Rectangle(std::min(MinX(), o.MinX()), std::max(MaxY(), o.MaxY()),
                   std::max(MaxX(), o.MaxX()), std::min(MinY(), o.MinY()));
}

}  // namespace mo
