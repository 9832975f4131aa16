#pragma once
// The test a shape passes before an import writes it into a project layer:
// every coordinate a finite number inside the area where the layer's
// coordinate system is meant to be used (PROJ's area of use, widened by a
// margin; a bound no real map reaches when the system gives no area), and
// rings and lines that GEOS finds valid (no self-crossing ring, no ring
// without area). A shape that fails is not imported, and the reason goes to
// the import's log.

#include <QString>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Rectangle.h"

namespace mo {
class Point;
class ShapeRef;
}  // namespace mo

class ImportShapeCheck {
 public:
  // Coordinates of shapes in `cs` (Nothing or undefined: only the far bound).
  explicit ImportShapeCheck(const mo::CoordSys& cs);

  // Why the point given as (x, y) and placed at `placed` in the system
  // cannot be imported ("" when it can): (x, y) must be finite, and `placed`
  // finite and, with `area`, inside the area. The text names (x, y).
  QString PointProblem(double x, double y, const mo::Point& placed, bool area = true) const;
  // Why the shape cannot be imported ("" when it can; a Nothing shape passes).
  QString Problem(const mo::ShapeRef& shape) const;

  const mo::Rectangle& Area() const { return mArea; }

 private:
  mo::Rectangle mArea;
};
