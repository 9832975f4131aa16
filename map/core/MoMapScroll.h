#pragma once
// Mouse-wheel zoom of a map that keeps the map point under the mouse where it
// is. While the bound map has the focus or the pointer is over it, the wheel
// filter of ModScroll watches the map's wheel events; one notch toward the
// user zooms by ZoomInValue, one notch away by ZoomOutValue (a factor below 1
// zooms in). Only one map is the wheel target at a time: the last one that
// got the focus or the pointer.

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

namespace mo {
class Map;
}

class MoMapScroll;

namespace ModScroll {

// The process-wide wheel state.
struct State {
  QPointer<mo::Map> map;
  double zoomIn = 1;
  double zoomOut = 1;
  QPointer<MoMapScroll> target;
  double lastX = 0; // last mouse position over the map, twips
  double lastY = 0;
  QPointer<QWidget> installedOn;     // the widget the wheel filter watches
  QPointer<QWidget> gridInstalledOn; // the widget the grid wheel filter watches
};
State &Module();

void SetScrollTarget(mo::Map *map, double zoomIn, double zoomOut,
                     MoMapScroll *target);
// Installs the wheel filter on `window`; already installed there, nothing
// changes. Removes it from any other widget first.
void InstallMapWheel(QWidget *window);
void RestoreMapWheel();
// Zooms the target map for one wheel notch; false (nothing done) for any
// event that is not a single notch without keys or buttons held. The event
// goes on to the map either way.
bool MapWheelProc(QEvent *event);
// One wheel notch over a grid: toward the user sends Page Down, away Page Up
// to the focused widget of the active window; false for other events. The
// grid filter keeps a notch it paged with from the grid's own scrolling.
bool GridWheelProc(QEvent *event);
void InstallGridWheel(QWidget *window);
void RestoreGridWheel();

} // namespace ModScroll

class MoMapScroll : public QObject {
  Q_OBJECT
public:
  MoMapScroll() = default;
  ~MoMapScroll() override;

  void Ini(mo::Map *myMap, QWidget *mapForm, double zoomInValue,
           double zoomOutValue);
  // Raises Scroll.
  void DoScroll() { Q_EMIT Scroll(); }

  mo::Map *Map1() const { return mMap; }
  double ZoomInValue() const { return mZoomIn; }
  double ZoomOutValue() const { return mZoomOut; }

Q_SIGNALS:
  void Scroll();

public Q_SLOTS:
  void Map1_GotFocus();
  void Map1_LostFocus();
  void Map1_MouseMove(int button, int shift, double x, double y);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QPointer<mo::Map> mMap;
  QPointer<QWidget> mForm;
  double mZoomIn = 1;
  double mZoomOut = 1;
};

// Mouse-wheel paging of a grid: while the grid has the focus, a wheel notch
// pages it down or up (and no further: the grid's own wheel scrolling is
// kept for other wheel events only).
class VBFlexScroll : public QObject {
  Q_OBJECT
public:
  VBFlexScroll() = default;
  ~VBFlexScroll() override;
  void Ini(QWidget *grid, QWidget *window);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QPointer<QWidget> mGrid;
  QPointer<QWidget> mWindow;
  QPointer<QWidget> mFocus; // where the grid takes the focus
  QPointer<QWidget> mWheel; // where its wheel events arrive
};
