/*
 * Finds the features of a patch in a project layer, holds them and paints them whenever the map
 * has drawn its tracking layer. SetMap comes first, since it connects the drawing and stores the
 * link to the layers. Locate then fills the held features and refreshes the tracking layer, which
 * brings control to Draw. Whether a project is open is asked of the link each time, never
 * remembered.
 */
#include "checks/PatchHighlight.h"

#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "map/core/MoNormal.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"
#include "platform/mo/TrackingLayer.h"

PatchHighlight::PatchHighlight(QObject* parent) : QObject(parent) {}

PatchHighlight::~PatchHighlight() { disconnect(mDraw); }

void PatchHighlight::SetMap(mo::Map* map, const MapWindowLink& link) {
  // The former connection goes first; otherwise a second call with the same map would draw the
  // patch twice.
  disconnect(mDraw);
  mMap = map;
  mLink = link;
  if (map) mDraw = connect(map, &mo::Map::AfterTrackingLayerDraw, this, &PatchHighlight::Draw);
}

bool PatchHighlight::ProjectOpen() const { return mLink.Polygons() || mLink.Lines(); }

void PatchHighlight::Locate(const QString& patchId) {
  if (!ProjectOpen()) {
    mHeld.reset();  // the features of a closed project are gone
    return;
  }
  ado::Recordset rs;
  if (myDbProject().Query(QStringLiteral("select 图斑类型 from 图斑 where 编号=?"), {patchId}, rs, true) &&
      !rs.Eof()) {
    const QString type = myVBNormal().FieldValue(rs.Fields(0));
    mo::MapLayer* layer = type == QStringLiteral("面")   ? mLink.Polygons()
                          : type == QStringLiteral("线") ? mLink.Lines()
                                                          : nullptr;
    // The expression is plain text without parameters, so the id goes in as a quoted literal.
    if (layer) mHeld = layer->SearchExpression(QStringLiteral("图斑编号=") + VBDbOper::TextLiteral(patchId));
  }
  ShowHeld();
}

void PatchHighlight::ShowHeld() {
  if (!mMap) return;
  if (!ProjectOpen()) mHeld.reset();
  mMap->TrackingLayer().Refresh(true);
  if (mHeld && !mHeld->Eof()) {
    myMoNormal().CenterAtRecordset(*mMap, mHeld);
    if (mLink.AutoSet) mLink.AutoSet();
  }
}

void PatchHighlight::Release() {
  mHeld.reset();
  disconnect(mDraw);
  QPointer<mo::Map> map = mMap;
  // The members are emptied before the refresh, so that no patch is left to paint; the local
  // pointer keeps the map reachable for it.
  mMap = nullptr;
  mLink = MapWindowLink{};
  if (map) map->TrackingLayer().Refresh(true);
}

void PatchHighlight::Draw(QPainter*) {
  if (!mMap || !mHeld) return;
  if (!ProjectOpen()) {
    mHeld.reset();
    return;
  }
  mo::Symbol fill;
  fill.SetSymbolType(mo::moFillSymbol);
  fill.SetStyle(mo::moLightGrayFill);
  fill.SetSize(1);
  fill.SetColor(0x00FFFF);  // yellow
  fill.SetOutline(true);
  fill.SetOutlineColor(0x0000FF);  // red
  mMap->DrawShape(*mHeld, fill);
}
