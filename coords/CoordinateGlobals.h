#pragma once
// The process-wide coordinate-system state, loaded at start-up by the map
// helper (MoNormal::LoadSysProjection, MoNormal::LoadExportSiteCoordinateSystem)
// and read everywhere:
//   mySysCoordinateSystem()    the system coordinate system; a projected
//                              object once loaded (Nothing before)
//   myExportCoordinateSystem() the system of exported coordinates, projected
//                              or geographic (Nothing before loading)
//   myExportSiteDecimal()      decimals of exported coordinates, -1 for full
//                              precision (0 before loading)
// Each returns a reference to the one shared value, created on first use.
// Coordinate systems are handles: after
// myExportCoordinateSystem() = mySysCoordinateSystem() both name the very
// same object, so a change made through one is seen through the other.

#include "platform/mo/CoordSys.h"

mo::CoordSys& mySysCoordinateSystem();
mo::CoordSys& myExportCoordinateSystem();
int& myExportSiteDecimal();
