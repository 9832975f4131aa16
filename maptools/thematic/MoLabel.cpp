/*
 * Opens and closes the marks window for a map, with ShowKey switching the marks.
 */
#include "maptools/thematic/MoLabel.h"

#include "maptools/thematic/frmLabel.h"
#include "platform/mo/Map.h"

void MoLabel::Show(mo::Map* myMap, QWidget* OwnerForm) {
  if (!myMap || myMap->Layers().Count() == 0) return;
  frmLabel& form = frmLabel::Instance(OwnerForm);
  if (!form.Loaded()) form.Load();
  form.ShowKey = true;
  form.BindMap(myMap);
  form.show();
  form.raise();
  form.activateWindow();
}

void MoLabel::Hide() {
  frmLabel* form = frmLabel::Existing();
  if (!form) return;
  form->ShowKey = false;
  // The refresh comes after ShowKey goes off and before BindMap(nullptr) lets go of the map.
  if (mo::Map* map = form->Map1()) map->Refresh();
  form->BindMap(nullptr);
  if (form->Loaded()) form->Unload();
}
