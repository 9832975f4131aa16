/*
 * Passes a map with layers to the shared output window and blocks.
 */
#include "output/MoPrintMap.h"

#include "output/frmPrintMap.h"
#include "platform/mo/Map.h"

void MoPrintMap::Show(mo::Map* map) {
  if (!map || map->Layers().Count() == 0) return;
  frmPrintMap& window = frmPrintMap::Instance();
  window.myMap = map;
  window.exec();
}
