/*
 * Keeps one query window for its binder and shows it over a map; Show stores the map in the window
 * before FormLoad prepares it, and Hide takes the drawn result off again.
 */
#include "query/MoSelect.h"

#include <QGuiApplication>
#include <QScreen>

#include "query/frmSelectMap.h"

MoSelect::MoSelect(QObject* parent) : QObject(parent) { QueryWindow(); }

// Show can make the window a child of an owner form, which may delete it first; the QPointer is
// then null and delete does nothing.
MoSelect::~MoSelect() { delete mWindow.data(); }

frmSelectMap* MoSelect::QueryWindow() {
  if (!mWindow) {
    mWindow = new frmSelectMap();
    mWindow->MoSelect1 = this;
  }
  return mWindow;
}

void MoSelect::Show(mo::Map* myMap, QWidget* OwnerForm) {
  if (!myMap || myMap->Layers().Count() == 0) return;
  frmSelectMap* w = QueryWindow();
  // A modal showing runs until the window is hidden; it is not shown again
  // from inside it.
  if (w->isVisible() && w->isModal()) return;
  mMap = myMap;
  w->myMap = myMap;
  w->MoSelect1 = this;
  w->isDraw = true;
  w->FormLoad();
  myMap->Refresh();

  if (w->isVisible()) w->hide();
  if (w->parentWidget() != OwnerForm) w->setParent(OwnerForm, w->windowFlags());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
  }
  if (OwnerForm) {
    w->setModal(false);
    w->show();
    w->raise();
    w->activateWindow();
  } else {
    w->exec();  // hiding the window (返回, Hide) ends it
  }
}

void MoSelect::Hide() {
  if (!mWindow) return;
  // Cleared before the refresh, so that the redraw already finds the flag off.
  mWindow->isDraw = false;
  if (mMap) mMap->Refresh();
  mWindow->hide();
}
