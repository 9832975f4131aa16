/*
 * Gives the single window its map, module, legend and this event source first, because showing it
 * builds the list.
 */
#include "map/windows/MoOpenLayer.h"

#include "map/display/Legend.h"
#include "map/windows/frmOpenLayer.h"
#include "platform/mo/Map.h"

void MoOpenLayer::Show(mo::Map* map, QWidget* owner, const QString& module, Legend* legend) {
  frmOpenLayer& w = frmOpenLayer::Instance(owner);
  w.ObjectName = module;
  w.Map1 = map;
  w.MoOpenLayer1 = this;
  w.Legend1 = legend;
  w.ShowWindow();
}
