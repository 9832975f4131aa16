/*
 * Mouse events on the overview map edit one stored rectangle, mView, kept in map units. The left
 * button replaces it and applies it at once; the right button only shifts it and redraws, and the
 * registered maps follow on release. SetExtent works the other way: it takes a rectangle from
 * outside and redraws it without touching the registered maps.
 */
#include "maptools/furniture/frmOverview.h"

#include "platform/mo/Symbol.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// The QPointer turns null when the window is destroyed, so Instance then builds a new one and
// Existing gives null instead of a dangling pointer.
QPointer<frmOverview>& TheInstance() {
  static QPointer<frmOverview> instance;
  return instance;
}

}  // namespace

frmOverview& frmOverview::Instance() {
  if (!TheInstance()) TheInstance() = new frmOverview();
  return *TheInstance();
}

frmOverview* frmOverview::Existing() { return TheInstance().data(); }

frmOverview::frmOverview(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("索引图(左键画,右键拖)"));
  setFixedSize(PxX(2505), PxY(2505));
  mapOverview = new mo::Map(this);
  mapOverview->setObjectName(QStringLiteral("mapOverview"));
  mapOverview->setGeometry(PxX(60), PxY(60), PxX(2400), PxY(2400));
  connect(mapOverview, &mo::Map::MouseDown, this,
          [this](int button, int, double x, double y) { MouseDown(button, x, y); });
  connect(mapOverview, &mo::Map::MouseMove, this, [this](int button, int, double x, double y) {
    if (button == 2) MoveViewRectangleTo(x, y);
  });
  connect(mapOverview, &mo::Map::MouseUp, this, [this](int button, int, double, double) {
    if (button == 2) ApplyViewRectangle();
  });
  connect(mapOverview, &mo::Map::BeforeTrackingLayerDraw, this, [this](QPainter*) {
    if (!mView) return;
    mo::Symbol red;
    red.SetSymbolType(mo::moLineSymbol);
    red.SetColor(255);
    red.SetSize(3);
    const mo::Rectangle& r = *mView;
    // Five points for four corners: a line does not close itself, so the first corner is repeated.
    mapOverview->DrawShape(mo::Line(mo::Points{mo::Point(r.Left(), r.Bottom()), mo::Point(r.Left(), r.Top()),
                                               mo::Point(r.Right(), r.Top()), mo::Point(r.Right(), r.Bottom()),
                                               mo::Point(r.Left(), r.Bottom())}),
                           red);
  });
  StayOnTop(true);
}

frmOverview::~frmOverview() = default;

void frmOverview::AddLayer(const mo::Layer& ml) { mapOverview->Layers().Add(ml); }
void frmOverview::ClearLayer() { mapOverview->Layers().Clear(); }
void frmOverview::AddMap(mo::Map* m) { mMaps.emplace_back(m); }

void frmOverview::SetExtent(const mo::Rectangle& e) {
  mView = e;
  if (isVisible()) mapOverview->TrackingLayer().Refresh(true);
}

void frmOverview::SetFullExtent(const mo::Rectangle& e) {
  mapOverview->SetFullExtent(e);
  mapOverview->SetExtent(mapOverview->FullExtent());
}

void frmOverview::StayOnTop(bool onTop) {
  // Changing a window flag hides a shown Qt window, so the state is read first and the window
  // shown again.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (shown) show();
}

void frmOverview::MouseDown(int button, double x, double y) {
  if (button != 1) {
    MoveViewRectangleTo(x, y);
    return;
  }
  const mo::Rectangle dragged = mapOverview->TrackRectangle();
  // A click without a drag leaves the maps as they are.
  if (dragged.IsEmpty() || dragged.Width() <= 0 || dragged.Height() <= 0) return;
  mView = dragged;
  ApplyViewRectangle();
}

void frmOverview::MoveViewRectangleTo(double x, double y) {
  if (!mView) return;
  const mo::Point p = mapOverview->ToMapPoint(x, y);
  const mo::Point c = mView->Center();
  // The shift moves the centre to the pointer and keeps the size: centre (100, 50) and pointer
  // (130, 40) give an offset of (30, -10).
  mView->Offset(p.X() - c.X(), p.Y() - c.Y());
  mapOverview->TrackingLayer().Refresh(true);
}

void frmOverview::ApplyViewRectangle() {
  if (!mView) return;
  // A copy, so that each map gets the same rectangle even if mView changes during the loop.
  const mo::Rectangle view = *mView;
  for (const QPointer<mo::Map>& m : mMaps)
    if (m) m->SetExtent(view);
}
