#include "map/core/MoMapScroll.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTableView>
#include <QWheelEvent>
#include <QWidget>

#include "platform/ctl/FlexGrid.h"
#include "platform/mo/Map.h"
#include "platform/mo/Point.h"
#include "platform/mo/Rectangle.h"

namespace ModScroll {
namespace {

// Watches the wheel events of the widget it is installed on.
class WheelFilter : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Wheel)
      MapWheelProc(event);
    return QObject::eventFilter(watched, event);
  }
};

// A notch turned into a page key goes no further: the grid's own wheel
// scrolling would move it on by a few more rows.
class GridFilter : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Wheel && GridWheelProc(event))
      return true;
    return QObject::eventFilter(watched, event);
  }
};

GridFilter &TheGridFilter() {
  static GridFilter *filter = new GridFilter;
  return *filter;
}

WheelFilter &Filter() {
  static WheelFilter *filter = new WheelFilter;
  return *filter;
}

} // namespace

State &Module() {
  static State state;
  return state;
}

void SetScrollTarget(mo::Map *map, double zoomIn, double zoomOut,
                     MoMapScroll *target) {
  State &s = Module();
  s.map = map;
  s.zoomIn = zoomIn;
  s.zoomOut = zoomOut;
  s.target = target;
}

void InstallMapWheel(QWidget *window) {
  State &s = Module();
  if (s.installedOn == window)
    return;
  RestoreMapWheel();
  if (window == nullptr)
    return;
  window->installEventFilter(&Filter());
  s.installedOn = window;
}

void RestoreMapWheel() {
  State &s = Module();
  if (s.installedOn)
    s.installedOn->removeEventFilter(&Filter());
  s.installedOn = nullptr;
}

bool MapWheelProc(QEvent *event) {
  if (event->type() != QEvent::Wheel)
    return false;
  const auto *wheel = static_cast<QWheelEvent *>(event);
  State &s = Module();
  if (!s.map)
    return false;
  // Only one notch with no key or mouse button held.
  if (wheel->modifiers() != Qt::NoModifier || wheel->buttons() != Qt::NoButton)
    return false;
  double factor = 0;
  if (wheel->angleDelta() == QPoint(0, -120))
    factor = s.zoomIn;
  else if (wheel->angleDelta() == QPoint(0, 120))
    factor = s.zoomOut;
  else
    return false;

  mo::Map &map = *s.map;
  const mo::Point p1 = map.ToMapPoint(s.lastX, s.lastY);
  mo::Rectangle r = map.Extent();
  r.ScaleRectangle(factor);
  map.SetExtent(r);
  const mo::Point p2 = map.ToMapPoint(s.lastX, s.lastY);
  const mo::Point c = r.Center();
  const mo::Point n(p1.X() + (c.X() - p2.X()), p1.Y() + (c.Y() - p2.Y()));
  const mo::Rectangle full = map.FullExtent();
  if (full.IsPointIn(n))
    map.CenterAt(n.X(), n.Y());
  else
    map.SetExtent(full);
  if (s.target)
    s.target->DoScroll();
  return true;
}

bool GridWheelProc(QEvent *event) {
  if (event->type() != QEvent::Wheel)
    return false;
  const auto *wheel = static_cast<QWheelEvent *>(event);
  int key = 0;
  if (wheel->modifiers() == Qt::NoModifier &&
      wheel->buttons() == Qt::NoButton) {
    if (wheel->angleDelta() == QPoint(0, -120))
      key = Qt::Key_PageDown;
    else if (wheel->angleDelta() == QPoint(0, 120))
      key = Qt::Key_PageUp;
  }
  if (key == 0)
    return false;
  QWidget *to = QApplication::focusWidget();
  if (to == nullptr)
    to = QApplication::activeWindow();
  if (to == nullptr)
    return false;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(to, &press);
  QCoreApplication::sendEvent(to, &release);
  return true;
}

void InstallGridWheel(QWidget *window) {
  State &s = Module();
  if (s.gridInstalledOn == window)
    return;
  RestoreGridWheel();
  if (window == nullptr)
    return;
  window->installEventFilter(&TheGridFilter());
  s.gridInstalledOn = window;
}

void RestoreGridWheel() {
  State &s = Module();
  if (s.gridInstalledOn)
    s.gridInstalledOn->removeEventFilter(&TheGridFilter());
  s.gridInstalledOn = nullptr;
}

} // namespace ModScroll

MoMapScroll::~MoMapScroll() {
  if (ModScroll::Module().target == this) {
    ModScroll::RestoreMapWheel();
    ModScroll::SetScrollTarget(nullptr, 1, 1, nullptr);
  }
}

void MoMapScroll::Ini(mo::Map *myMap, QWidget *mapForm, double zoomInValue,
                      double zoomOutValue) {
  if (mMap) {
    mMap->removeEventFilter(this);
    disconnect(mMap, nullptr, this, nullptr);
  }
  mMap = myMap;
  mForm = mapForm;
  mZoomIn = zoomInValue;
  mZoomOut = zoomOutValue;
  if (mMap) {
    mMap->installEventFilter(this);
    connect(mMap, &mo::Map::MouseMove, this, &MoMapScroll::Map1_MouseMove);
  }
}

bool MoMapScroll::eventFilter(QObject *watched, QEvent *event) {
  // The wheel goes to the map under the pointer, focused or not: the map
  // becomes the target when it gets the focus or the pointer, and stays it
  // while it keeps either.
  if (watched == mMap) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::Enter:
      Map1_GotFocus();
      break;
    case QEvent::FocusOut:
      if (!mMap->underMouse())
        Map1_LostFocus();
      break;
    case QEvent::Leave:
      if (!mMap->hasFocus())
        Map1_LostFocus();
      break;
    default:
      break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void MoMapScroll::Map1_GotFocus() {
  ModScroll::SetScrollTarget(mMap, mZoomIn, mZoomOut, this);
  // Wheel events reach the map itself first, so the filter watches the map.
  ModScroll::InstallMapWheel(mMap);
}

void MoMapScroll::Map1_LostFocus() {
  // Another map may have become the target meanwhile: its filter stays.
  if (ModScroll::Module().target == this)
    ModScroll::RestoreMapWheel();
}

void MoMapScroll::Map1_MouseMove(int, int, double x, double y) {
  ModScroll::Module().lastX = x;
  ModScroll::Module().lastY = y;
}

VBFlexScroll::~VBFlexScroll() {
  if (mWheel && ModScroll::Module().gridInstalledOn == mWheel)
    ModScroll::RestoreGridWheel();
}

void VBFlexScroll::Ini(QWidget *grid, QWidget *window) {
  if (mFocus)
    mFocus->removeEventFilter(this);
  mGrid = grid;
  mWindow = window;
  // A flex grid takes the focus in its table view, and wheel events arrive
  // at the view's viewport; a scroll area likewise; any other widget takes
  // both itself.
  QWidget *focus = grid;
  QWidget *wheel = grid;
  QAbstractScrollArea *area = nullptr;
  if (auto *flex = qobject_cast<ctl::FlexGrid *>(grid))
    area = flex->View();
  else
    area = qobject_cast<QAbstractScrollArea *>(grid);
  if (area) {
    focus = area;
    wheel = area->viewport();
  }
  mFocus = focus;
  mWheel = wheel;
  if (mFocus)
    mFocus->installEventFilter(this);
}

bool VBFlexScroll::eventFilter(QObject *watched, QEvent *event) {
  if (watched == mFocus) {
    if (event->type() == QEvent::FocusIn)
      ModScroll::InstallGridWheel(mWheel);
    else if (event->type() == QEvent::FocusOut)
      ModScroll::RestoreGridWheel();
  }
  return QObject::eventFilter(watched, event);
}
