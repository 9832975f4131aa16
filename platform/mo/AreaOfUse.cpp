/*
 * Asks PROJ for a system's area of use in degrees, widens and clamps it, then projects its bounds
 * unless the system already counts in degrees.
 */
#include "platform/mo/AreaOfUse.h"

#include <algorithm>
#include <cmath>

#include "platform/mo/Proj.h"

namespace mo {

bool AreaOfUse(const CoordSys& cs, double marginDegrees, Rectangle* area) {
  using proj::Context;
  using proj::PjPtr;
  const std::string def = cs.Definition();
  PJ* crs = def.empty() ? nullptr : proj::CachedCrs(def);
  double w = 0, s = 0, e = 0, n = 0;
  // PROJ gives unknown bounds as -1000, which the range checks turn into false.
  if (!crs || !proj_get_area_of_use(Context(), crs, &w, &s, &e, &n, nullptr) || w < -180 ||
      s < -90 || e > 180 || n > 90 || s > n)
    return false;
  // An area from 170 to -170 becomes -180 to 180.
  if (w > e) {  // across the antimeridian: the whole width
    w = -180;
    e = 180;
  }
  w = std::max(-180.0, w - marginDegrees);
  e = std::min(180.0, e + marginDegrees);
  s = std::max(-90.0, s - marginDegrees);
  n = std::min(90.0, n + marginDegrees);
  if (!cs.IsProjected() || cs.AsProjCoordSys().IsWrappedGeographic()) {
    *area = Rectangle(w, n, e, s);
    return true;
  }
  PjPtr geo(proj_crs_get_geodetic_crs(Context(), crs));
  PjPtr op(geo ? proj_create_crs_to_crs_from_pj(Context(), geo.get(), crs, nullptr, nullptr)
               : nullptr);
  // Normalizing fixes the axis order to longitude, latitude, the order in which the bounds are
  // passed below.
  PjPtr norm(op ? proj_normalize_for_visualization(Context(), op.get()) : nullptr);
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  // Edges are sampled at 21 points between corners, since a projected edge may bulge beyond them.
  if (!norm ||
      !proj_trans_bounds(Context(), norm.get(), PJ_FWD, w, s, e, n, &xmin, &ymin, &xmax, &ymax, 21) ||
      !std::isfinite(xmin) || !std::isfinite(ymin) || !std::isfinite(xmax) || !std::isfinite(ymax))
    return false;
  *area = Rectangle(xmin, ymax, xmax, ymin);
  return true;
}

}  // namespace mo
