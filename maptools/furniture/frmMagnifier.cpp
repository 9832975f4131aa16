/*
 * Shows, enlarged, the part of a main map that lies under a small frameless window. SetFormAndMap
 * shares the main map's layers and sets the first view; Update is for calling after the main map
 * has been redrawn. While the left button is held, Drag moves the window and covers its map with a
 * picture cut from the captured frame, so the layers are not redrawn at each step. Releasing the
 * button removes the picture and sets the new extent.
 */
#include "maptools/furniture/frmMagnifier.h"

#include <QLabel>
#include <QPainter>
#include <cmath>

#include "platform/mo/Map.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

QPointer<frmMagnifier>& TheInstance() {
  static QPointer<frmMagnifier> instance;
  return instance;
}

}  // namespace

frmMagnifier& frmMagnifier::Instance() {
  if (!TheInstance()) TheInstance() = new frmMagnifier();
  return *TheInstance();
}

frmMagnifier* frmMagnifier::Existing() { return TheInstance().data(); }

frmMagnifier::frmMagnifier(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Magnify"));
  setFixedSize(PxX(2520), PxY(2520));
  mapMagnify = new mo::Map(this);
  mapMagnify->setObjectName(QStringLiteral("mapMagnify"));
  mapMagnify->setGeometry(PxX(60), PxY(60), PxX(2400), PxY(2400));
  mDragView = new QLabel(mapMagnify);
  mDragView->setGeometry(mapMagnify->rect());
  // The label covers the map during a drag; the mouse events must still reach the map, which
  // drives the drag.
  mDragView->setAttribute(Qt::WA_TransparentForMouseEvents);
  mDragView->hide();
  connect(mapMagnify, &mo::Map::MouseDown, this, [this](int button, int, double x, double y) {
    if (button == 1) Drag(x, y);
  });
  connect(mapMagnify, &mo::Map::MouseMove, this, [this](int button, int, double x, double y) {
    if (button == 1) Drag(x, y);
  });
  connect(mapMagnify, &mo::Map::MouseUp, this, [this](int, int, double, double) {
    mDragView->hide();
    UpdateMagnifiedExtent();
  });
  StayOnTop(true);
}

frmMagnifier::~frmMagnifier() = default;

void frmMagnifier::SetFormAndMap(QWidget* f, mo::Map* m) {
  mForm = f;
  mMain = m;
  if (!m) return;
  // Layers already shown are not added twice.
  for (int i = m->Layers().Count() - 1; i >= 0; --i) {
    const mo::Layer layer = m->Layers().Item(i);
    // Layers are matched by name, and those since removed from the main map stay here.
    if (mapMagnify->Layers().IndexOf(layer.Name()) < 0) mapMagnify->Layers().Add(layer);
  }
  mo::Rectangle full = m->FullExtent();
  // Leaves room for views that reach past the edge of the main map.
  full.ScaleRectangle(3);
  mapMagnify->SetFullExtent(full);
  CaptureMainMap();
  UpdateMagnifiedExtent();
}

void frmMagnifier::Update() {
  CaptureMainMap();
  UpdateMagnifiedExtent();
}

void frmMagnifier::StayOnTop(bool onTop) {
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // Changing a window flag hides a visible window in Qt, so it has to be shown again.
  if (shown) show();
}

// The main map's last frame: grabbing the widget would paint it again, and
// an update runs right after the main map's own paint.
void frmMagnifier::CaptureMainMap() {
  // Once the main map is gone, the last capture is kept.
  if (mMain) mCapture = mMain->LastFrame();
}

// Both positions are read on the screen, window frames left out, so the
// part under the magnifier needs no correction for borders.
QPoint frmMagnifier::OffsetOnMainMap() const {
  if (!mMain) return QPoint();
  return mapMagnify->mapToGlobal(QPoint(0, 0)) - mMain->mapToGlobal(QPoint(0, 0));
}

void frmMagnifier::UpdateMagnifiedExtent() {
  if (!mMain) return;
  const double tx = vb::Screen::TwipsPerPixelX(), ty = vb::Screen::TwipsPerPixelY();
  const QPoint o = OffsetOnMainMap();
  // The offset is in pixels but ToMapPoint takes twips. The two corners give the ground covered by
  // the window, and the extent is then scaled by 1 / kFactor: with a factor of 2, a window 160
  // pixels wide shows what 80 pixels of the main map hold.
  const mo::Point a = mMain->ToMapPoint(o.x() * tx, o.y() * ty);
  const mo::Point b = mMain->ToMapPoint((o.x() + mapMagnify->width()) * tx, (o.y() + mapMagnify->height()) * ty);
  mo::Rectangle r(a.X(), a.Y(), b.X(), b.Y());
  r.ScaleRectangle(1 / kFactor);
  mapMagnify->SetExtent(r);
}

QImage frmMagnifier::DragView() const {
  QImage view(mapMagnify->size(), QImage::Format_RGB32);
  view.fill(QColor(128, 128, 128));  // beyond the main map
  QPainter p(&view);
  const QPoint o = OffsetOnMainMap();
  // With the window 30 pixels right of the main map's left edge, the frame is drawn at -30, which
  // lines up both pictures.
  p.drawImage(QPoint(-o.x(), -o.y()), mCapture);
  // The middle quarter each way: what fills the window once enlarged.
  const int w = view.width(), h = view.height();
  // For a width of 160 and a factor of 2, d is 4 and the frame runs from 40 to 120.
  const double d = kFactor * 2;
  const int left = int(std::lround(w / 2.0 - w / d)), right = int(std::lround(w / 2.0 + w / d));
  const int top = int(std::lround(h / 2.0 - h / d)), bottom = int(std::lround(h / 2.0 + h / d));
  // White in this mode inverts what lies beneath. Each line starts one pixel past the last,
  // because a corner drawn twice would turn back to its old colour.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setPen(QPen(Qt::white, 1));
  p.drawLine(left, top, right, top);
  p.drawLine(right, top + 1, right, bottom);
  p.drawLine(right - 1, bottom, left, bottom);
  p.drawLine(left, bottom - 1, left, top + 1);
  return view;
}

void frmMagnifier::Drag(double x, double y) {
  const double tx = vb::Screen::TwipsPerPixelX(), ty = vb::Screen::TwipsPerPixelY();
  // The distance from the map's centre in pixels: x at 1500 on a map 2400 twips wide is 300 twips,
  // or 20 pixels at 15 twips each.
  const int dx = int(std::lround((x - mapMagnify->WidthTwips() / 2) / tx));
  const int dy = int(std::lround((y - mapMagnify->HeightTwips() / 2) / ty));
  // The pointer comes to the middle of the map.
  if (dx != 0 || dy != 0) move(pos() + QPoint(dx, dy));
  // Drawn after the move, since DragView reads the window's position on the screen.
  mDragView->setPixmap(QPixmap::fromImage(DragView()));
  mDragView->setGeometry(mapMagnify->rect());
  mDragView->show();
  mDragView->raise();
}
