#include "maptools/furniture/MoOverviewMagnifier.h"

#include <QEvent>
#include <QWidget>

#include "maptools/furniture/frmMagnifier.h"
#include "maptools/furniture/frmOverview.h"
#include "platform/mo/Map.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

bool Visible(QWidget* w) { return w && w->isVisible(); }

}  // namespace

MoOverviewMagnifier::MoOverviewMagnifier(QObject* parent) : QObject(parent) {}

MoOverviewMagnifier::~MoOverviewMagnifier() { Unload(); }

void MoOverviewMagnifier::Ini(QWidget* MapForm, mo::Map* Map1) {
  for (const QMetaObject::Connection& c : mConnections) disconnect(c);
  mConnections.clear();
  if (mForm) mForm->removeEventFilter(this);
  mForm = MapForm;
  mapMain = Map1;
  mArmed = false;
  if (Map1) {
    // Only a redraw of the layers arms the update, not one of the tracking
    // layer alone; the bottom layer is drawn first.
    mConnections.push_back(connect(Map1, &mo::Map::BeforeLayerDraw, this, [this](int index, QPainter*) {
      if (mapMain && index == mapMain->Layers().Count() - 1) mArmed = true;
    }));
    mConnections.push_back(
        connect(Map1, &mo::Map::AfterTrackingLayerDraw, this, [this](QPainter*) { MapRedrawn(); }));
  }
  if (MapForm) {
    MapForm->installEventFilter(this);
    mConnections.push_back(connect(MapForm, &QObject::destroyed, this, [this] { Unload(); }));
  }
}

bool MoOverviewMagnifier::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mForm && event->type() == QEvent::Close) Unload();
  return QObject::eventFilter(watched, event);
}

// The main map's top-left corner on the screen, plus a margin in twips.
static QPoint BesideMap(mo::Map* map, int dxTwips, int dyTwips) {
  return map->mapToGlobal(QPoint(0, 0)) + QPoint(PxX(dxTwips), PxY(dyTwips));
}

void MoOverviewMagnifier::ShowOverview() {
  if (!mapMain || !mForm || Visible(frmOverview::Existing())) return;
  frmOverview& overview = frmOverview::Instance();
  overview.move(BesideMap(mapMain, 100, 400));
  overview.ClearLayer();
  for (int i = mapMain->Layers().Count() - 1; i >= 0; --i) overview.AddLayer(mapMain->Layers().Item(i));
  overview.AddMap(mapMain);
  overview.SetFullExtent(mapMain->FullExtent());
  overview.show();
}

void MoOverviewMagnifier::HideOverview() {
  if (frmOverview* o = frmOverview::Existing()) o->hide();
}

void MoOverviewMagnifier::ShowMagnifier() {
  if (!mapMain || !mForm || Visible(frmMagnifier::Existing())) return;
  frmMagnifier& magnifier = frmMagnifier::Instance();
  // At the main map's right edge, a little below its top.
  const QPoint corner = mapMain->mapToGlobal(QPoint(mapMain->width(), 0));
  magnifier.move(corner + QPoint(PxX(240) - magnifier.width(), PxY(400)));
  magnifier.SetFormAndMap(mForm, mapMain);
  magnifier.show();
  if (Visible(frmOverview::Existing())) frmOverview::Existing()->StayOnTop(true);
  magnifier.StayOnTop(true);
}

void MoOverviewMagnifier::HideMagnifier() {
  if (frmMagnifier* m = frmMagnifier::Existing()) m->hide();
}

// Runs inside the main map's paint: the magnifier takes its picture of the
// map once that paint is over, from the frame it left.
void MoOverviewMagnifier::MapRedrawn() {
  if (!mArmed || !mapMain) return;
  mArmed = false;
  if (Visible(frmMagnifier::Existing()) && !mMagnifierDue) {
    mMagnifierDue = true;
    QMetaObject::invokeMethod(this, &MoOverviewMagnifier::UpdateMagnifier, Qt::QueuedConnection);
  }
  if (frmOverview* o = frmOverview::Existing(); Visible(o)) {
    const mo::Point a = mapMain->ToMapPoint(0, 0);
    const mo::Point b = mapMain->ToMapPoint(mapMain->WidthTwips(), mapMain->HeightTwips());
    o->SetExtent(mo::Rectangle(a.X(), a.Y(), b.X(), b.Y()));
  }
}

void MoOverviewMagnifier::UpdateMagnifier() {
  mMagnifierDue = false;
  if (frmMagnifier* m = frmMagnifier::Existing(); mapMain && Visible(m)) m->Update();
}

void MoOverviewMagnifier::Unload() {
  if (frmOverview* o = frmOverview::Existing()) o->deleteLater();
  if (frmMagnifier* m = frmMagnifier::Existing()) m->deleteLater();
}
