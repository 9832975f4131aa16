/*
 * Brings up the layer labels window for a map that has at least one layer.
 */
#include "maptools/thematic/MoLayerLabel.h"

#include "maptools/thematic/frmLayerLabel.h"
#include "platform/mo/Map.h"

void MoLayerLabel::Show(mo::Map* myMap) {
  if (!myMap || myMap->Layers().Count() == 0) return;
  frmLayerLabel& form = frmLayerLabel::Instance(myMap);
  form.show();
  form.raise();
  form.activateWindow();
}
