#include "coords/CoordinateGlobals.h"

mo::CoordSys& mySysCoordinateSystem() {
  static mo::CoordSys cs;
  return cs;
}

mo::CoordSys& myExportCoordinateSystem() {
  static mo::CoordSys cs;
  return cs;
}

int& myExportSiteDecimal() {
  // 0 until start-up reads the stored setting.
  static int decimals = 0;
  return decimals;
}
