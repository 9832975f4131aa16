#pragma once
// The area where a coordinate system is meant to be used, in its own
// coordinates, from PROJ's area of use.

#include "platform/mo/CoordSys.h"
#include "platform/mo/Rectangle.h"

namespace mo {

// PROJ's area of use of the system (longitude and latitude) widened by
// `marginDegrees` on every side and carried into the system. False when the
// system is not defined or PROJ knows no area for it (a system built from
// parts, for instance).
bool AreaOfUse(const CoordSys& cs, double marginDegrees, Rectangle* area);

}  // namespace mo
