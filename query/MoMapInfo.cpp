/*
 * Turns a plain left click on the bound map into an identify request: Ini connects the map's
 * MouseDown, and the handler settles the point and passes it to the identify window.
 */
#include "query/MoMapInfo.h"

#include "editing/MOSnap.h"
#include "map/core/MapMouse.h"
#include "query/frmInfo.h"

MoMapInfo::MoMapInfo(QObject* parent) : QObject(parent) {}

MoMapInfo::~MoMapInfo() { QObject::disconnect(mConnection); }

void MoMapInfo::Ini(mo::Map* map, QWidget* ownerForm, bool canEdit) {
  // Dropping the former connection first keeps a repeated Ini from leaving two handlers, which
  // would identify twice for one click.
  QObject::disconnect(mConnection);
  Map1 = map;
  mOwnerForm = ownerForm;
  mCanEdit = canEdit;
  if (map) mConnection = connect(map, &mo::Map::MouseDown, this, &MoMapInfo::Map1_MouseDown);
}

void MoMapInfo::Map1_MouseDown(int button, int shift, double x, double y) {
  if (button != 1 || shift != 0 || !mShow || !Map1 || !MapMouse::ForTools(Map1)) return;
  mo::Point point = Map1->ToMapPoint(x, y);
  // The snapper follows the main map only; its point belongs to that map.
  const MOSnap& snap = myMOSnap();
  if (snap.Key() && snap.Map() == Map1.data())
    if (const std::optional<mo::Point> p = snap.SnapPoint()) point = *p;
  myFrmInfo().MapMouseDown(Map1, mOwnerForm, mCanEdit, point);
}
