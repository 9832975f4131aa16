/*
 * Moves a map to a typed point and marks it, or takes the point from a Ctrl+click. Both ways end
 * in mPoint, which Map1_AfterTrackingLayerDraw paints whenever the map redraws its tracking layer.
 * The window is hidden and not destroyed on closing: mLoaded tells the two states apart, and
 * Unload empties mPoint so that the handlers still connected to the map do nothing. MoOrientation
 * creates the window on first use and must set Map1 before ShowForm, which binds to it.
 */
#include "query/frmOrientation.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "coords/CoordinateGlobals.h"
#include "coordwin/SiteText.h"
#include "platform/ctl/DrawnIcon.h"
#include "platform/mo/Map.h"
#include "platform/mo/Rectangle.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

using ctl::DrawnIcon;

// A lens with a minus sign, used as it is for zooming out; the zoom in button adds an upright
// stroke to make the sign a plus.
void Lens(QPainter& p) {
  p.drawEllipse(QRectF(2, 2, 9, 9));
  p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
  p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
}

}  // namespace

frmOrientation::frmOrientation(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("定位"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  SiteText1 = new SiteText(this);

  auto button = [this](const QString& tip, const QIcon& icon) {
    auto* b = new QToolButton(this);
    b->setToolTip(tip);
    b->setIcon(icon);
    b->setFixedSize(PxX(300) + 4, PxY(300) + 4);
    b->setAutoRaise(false);
    return b;
  };
  Command1 = button(QStringLiteral("放大"), DrawnIcon([](QPainter& p) {
                      Lens(p);
                      p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
                    }));
  Command2 = button(QStringLiteral("缩小"), DrawnIcon(Lens));
  Command3 = button(QStringLiteral("定位"), DrawnIcon(ctl::DrawCrossHair));
  Command5 = button(QStringLiteral("全图"), DrawnIcon([](QPainter& p) {
                      p.drawRect(QRectF(2, 2, 12, 12));
                      p.drawRect(QRectF(5.5, 5.5, 5, 5));
                    }));
  Command4 = button(QStringLiteral("关闭"), DrawnIcon([](QPainter& p) {
                      p.drawLine(QPointF(3, 3), QPointF(13, 13));
                      p.drawLine(QPointF(13, 3), QPointF(3, 13));
                    }));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(PxX(60), 0, PxX(60), PxY(30));
  for (QToolButton* b : {Command1, Command2, Command3, Command5, Command4}) buttons->addWidget(b);
  buttons->addStretch();
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(SiteText1);
  v->addLayout(buttons);
  setFixedSize(std::max(PxX(2940), v->minimumSize().width()),
               std::max(PxY(1470), v->minimumSize().height()));

  connect(Command3, &QToolButton::clicked, this, [this] { Command3_Click(); });
  // The factor scales the extent shown, not the picture: 0.5 turns a width of 1000 into 500 and so
  // magnifies, while 1.5 turns 500 into 750. One step out therefore does not undo one step in.
  connect(Command1, &QToolButton::clicked, this, [this] { Zoom(0.5); });
  connect(Command2, &QToolButton::clicked, this, [this] { Zoom(1.5); });
  connect(Command5, &QToolButton::clicked, this, [this] { Command5_Click(); });
  connect(Command4, &QToolButton::clicked, this, [this] { Unload(); });
  connect(SiteText1, &SiteText::EndEnter, this, [this] { SiteText1_EndEnter(); });
}

frmOrientation::~frmOrientation() = default;

void frmOrientation::ShowForm(QWidget* ownerForm) {
  Bind(Map1);
  // The flags are passed along because setParent without them would turn the dialog into a child
  // widget. It also hides the window, so show comes later.
  if (ownerForm && parentWidget() != ownerForm) setParent(ownerForm, windowFlags());
  // A window already loaded skips this and keeps its located point.
  if (!mLoaded) Load();
  show();
  raise();
  activateWindow();
}

void frmOrientation::Load() {
  mLoaded = true;
  mLocated = false;
  // The origin is a placeholder: Map1_MouseDown needs mPoint to hold something before it accepts a
  // click, and mLocated, still false, keeps Zoom from centring on it.
  mPoint = mo::Point(0, 0);
  SiteText1->SetOutProjCoordSysValue(mySysCoordinateSystem());
}

void frmOrientation::Unload() {
  if (!mLoaded) return;
  mLoaded = false;
  mPoint.reset();
  hide();
}

void frmOrientation::closeEvent(QCloseEvent* e) {
  // The event is refused so that Unload alone decides the state; hiding is done there.
  e->ignore();
  Unload();
}

// The window stays attached to the map it was shown for; unloaded, it
// ignores the map's events.
void frmOrientation::Bind(mo::Map* map) {
  // Connecting the same map twice would run the handlers twice for each event. For another map,
  // only the old map's connections to this window are cut.
  if (mBound == map) return;
  if (mBound) disconnect(mBound, nullptr, this, nullptr);
  mBound = map;
  if (!map) return;
  connect(map, &mo::Map::MouseDown, this, &frmOrientation::Map1_MouseDown);
  connect(map, &mo::Map::AfterTrackingLayerDraw, this,
          &frmOrientation::Map1_AfterTrackingLayerDraw);
}

void frmOrientation::Command3_Click() {
  if (!mLoaded || !Map1) return;
  const std::optional<mo::Point> p = SiteText1->GetProjPoint();
  if (!p) return;  // a coordinate system is missing
  // Set before the refresh, so that the redraw already paints the mark at the new place.
  mPoint = *p;
  mLocated = true;
  Map1->CenterAt(p->X(), p->Y());
  Map1->Refresh();
}

void frmOrientation::SiteText1_EndEnter() {
  Command3_Click();
  SiteText1->TextSetFocus();
}

void frmOrientation::Zoom(double factor) {
  if (!Map1) return;
  // Taken before the extent changes, so that without a located point the map stays where it was.
  const mo::Point centre = Map1->Extent().Center();
  mo::Rectangle r = Map1->Extent();
  r.ScaleRectangle(factor);
  Map1->SetExtent(r);
  // Nothing located yet: the origin is no place to go to.
  const mo::Point target = mLocated && mPoint ? *mPoint : centre;
  Map1->CenterAt(target.X(), target.Y());
}

void frmOrientation::Command5_Click() {
  if (Map1) Map1->SetExtent(Map1->FullExtent());
}

void frmOrientation::Map1_MouseDown(int button, int shift, double x, double y) {
  Q_UNUSED(button);
  // Only Ctrl by itself gives 2; the mouse button does not matter.
  if (shift != 2 || !mLoaded || !mPoint || !Map1) return;
  mPoint = Map1->ToMapPoint(x, y);
  mLocated = true;
  Map1->Refresh();
  SiteText1->SetProjPoint(*mPoint);
}

void frmOrientation::Map1_AfterTrackingLayerDraw(QPainter* hDC) {
  Q_UNUSED(hDC);
  if (!mPoint || !Map1) return;
  mo::Symbol mark;
  mark.SetColor(255);
  mark.SetStyle(2);
  mark.SetSize(10);
  Map1->DrawShape(*mPoint, mark);
}

void MoOrientation::Show(mo::Map* map, QWidget* ownerForm) {
  if (!map || map->Layers().Count() == 0) return;
  // The QPointer is null before the first use and again after an owner has deleted the window with
  // itself, and in both cases a new one is made.
  if (!mWindow) mWindow = new frmOrientation(ownerForm);
  mWindow->Map1 = map;
  mWindow->ShowForm(ownerForm);
}

void MoOrientation::Hide() {
  if (mWindow) mWindow->Unload();
}
