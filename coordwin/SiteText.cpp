/*
 * Keeps one point in two forms at once, X and Y in the input system mIn and angles in the
 * geographic system beneath it. An edit fires Text_Change or GeoSiteFormat_ValueChange, which
 * stores the typed form, carries it into the other and writes the other boxes; mUpdating stops
 * those writes from firing the handlers again. The host's points enter and leave through mOut, so
 * the point setters and getters do nothing until both systems are set. Results are taken from
 * mProjPoint and mGeoPoint, not from the box texts.
 */
#include "coordwin/SiteText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <cmath>

#include "coords/CoordinateGlobals.h"
#include "coords/DegreeText.h"
#include "coords/MoProjection.h"
#include "coordwin/GeoSiteFormat.h"
#include "platform/ctl/SSTab.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// The geographic system beneath a projected one; a geographic one itself.
mo::CoordSys GeoBeneath(const mo::CoordSys& cs) {
  if (cs.IsProjected()) return cs.AsProjCoordSys().GeoCoordSys();
  return cs;
}

// The input system is a projected one: a geographic system read from the
// file or picked is wrapped as a projected system without projection.
mo::CoordSys AsProjected(const mo::CoordSys& cs) {
  // Nothing passes through unwrapped, so that LoadInProjCoordSys can still test for it.
  if (cs.IsNothing() || cs.IsProjected()) return cs;
  mo::ProjCoordSys wrapped;
  wrapped.SetGeoCoordSys(cs.AsGeoCoordSys());
  return wrapped;
}

// A point carried from one system into another; NaN coordinates when the
// map objects cannot carry it.
mo::Point Carry(const mo::Point& p, const mo::CoordSys& from, const mo::CoordSys& to) {
  return myMoProjection().ChangePointCoordinateSystem(p.X(), p.Y(), from, to);
}

bool Finite(const mo::Point& p) { return std::isfinite(p.X()) && std::isfinite(p.Y()); }

// Writes *value only for a number; otherwise the caller's variable keeps what it held.
bool IsNumber(const QString& text, double* value = nullptr) {
  double v = 0;
  if (!DegreeText::NumberValue(text, v)) return false;
  if (value) *value = v;
  return true;
}

// Places a control at a twips position, in twips size (its own size when
// none is given).
void Place(QWidget* w, double x, double y, double width = 0, double height = 0) {
  // A width of 0 selects the size hint, and the height is then ignored; the labels are placed this
  // way.
  if (width > 0)
    w->setGeometry(PxX(x), PxY(y), PxX(width), PxY(height));
  else
    w->setGeometry(QRect(QPoint(PxX(x), PxY(y)), w->sizeHint()));
}

// A named control of the point entry control at a twips place.
template <class T, class... Args>
T* Make(QWidget* parent, const char* name, double x, double y, double width, double height,
        Args&&... args) {
  // The parent goes last, after the forwarded arguments, so T needs a constructor of the form
  // (text, parent) or just (parent).
  T* w = new T(std::forward<Args>(args)..., parent);
  w->setObjectName(QString::fromLatin1(name));
  Place(w, x, y, width, height);
  return w;
}

}  // namespace

// ---------------------------------------------------------------------------

void SiteNumberBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Accepting the event here keeps Enter from travelling on to the parent, where a dialog would
  // press its default button.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->accept();
    Q_EMIT EnterPressed();
    return;
  }
  // Selecting and copying change no text.
  if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QString t = event->text();
  // Delete is tested by its key because it can carry a control character as text, which the
  // character test below would refuse.
  if (t.isEmpty() || key == Qt::Key_Delete) {
    QLineEdit::keyPressEvent(event);  // arrows, Delete, Home, …
    return;
  }
  const QChar ch = t.at(0);
  // A typed character replaces the selection, so its place is where the selection starts: with all
  // of "12" selected and the caret at its end, a minus is still accepted.
  const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
  bool accepted = (ch >= u'0' && ch <= u'9') || ch == u'\b';
  if (ch == u'.') accepted = !text().contains(u'.');
  if (ch == u'-') accepted = !text().contains(u'-') && caret == 0;
  if (event->modifiers() & Qt::ControlModifier) accepted = false;
  if (accepted)
    QLineEdit::keyPressEvent(event);
  else
    event->accept();
}

// ---------------------------------------------------------------------------

SiteText::SiteText(QWidget* parent) : QWidget(parent) {
  setFixedSize(PxX(2940), PxY(1155));

  SSTab1 = new ctl::SSTab(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  SSTab1->AddTab(QStringLiteral("地理坐标"));
  SSTab1->AddTab(QStringLiteral("投影坐标"));
  // A strip low enough for the controls placed below it at 360 twips.
  SSTab1->tabBar()->setStyleSheet(
      QStringLiteral("QTabBar::tab { height: %1px; padding: 0px 8px; }").arg(PxY(300)));
  Place(SSTab1, 0, 0, 2925, 1155);

  Command1 = new QPushButton(QStringLiteral("参数"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setAutoDefault(false);
  Place(Command1, 2310, 50, 600, 260);

  // The controls of both tabs stand on the control itself, over the tab
  // control, so that their twips positions hold whatever the strip's
  // height; the tab shown decides which of them are visible. The option row
  // is low (195 twips) and each button stops where the next begins, so that
  // none covers its neighbour or the longitude entry.
  Option1 = Make<QRadioButton>(this, "Option1", 120, 360, 560, 195, QStringLiteral("度"));
  Option2 = Make<QRadioButton>(this, "Option2", 680, 360, 680, 195, QStringLiteral("度分"));
  Option3 = Make<QRadioButton>(this, "Option3", 1360, 360, 900, 195, QStringLiteral("度分秒"));
  // Must agree with form 2, in which a GeoSiteFormat starts: setChecked does not emit clicked, so
  // the handlers below do not run for it.
  Option3->setChecked(true);
  Label1 = Make<QLabel>(this, "Label1", 120, 600, 0, 0, QStringLiteral("经度:"));
  GeoSiteFormat1 = Make<GeoSiteFormat>(this, "GeoSiteFormat1", 600, 555, 2205, 270);
  Label2 = Make<QLabel>(this, "Label2", 120, 870, 0, 0, QStringLiteral("纬度:"));
  GeoSiteFormat2 = Make<GeoSiteFormat>(this, "GeoSiteFormat2", 600, 825, 2205, 270);
  Label3 = Make<QLabel>(this, "Label3", 120, 495, 0, 0, QStringLiteral("横坐标:"));
  Text1 = Make<SiteNumberBox>(this, "Text1", 750, 450, 2085, 270);
  Text1->setText(QStringLiteral("0"));
  Label4 = Make<QLabel>(this, "Label4", 120, 810, 0, 0, QStringLiteral("纵坐标:"));
  Text2 = Make<SiteNumberBox>(this, "Text2", 750, 760, 2085, 270);
  Text2->setText(QStringLiteral("0"));
  Command1->raise();

  // The chain runs through the controls of both tabs; Qt passes over the hidden ones, so Tab stays
  // within the tab shown.
  setTabOrder(Option1, Option2);
  setTabOrder(Option2, Option3);
  setTabOrder(Option3, GeoSiteFormat1);
  setTabOrder(GeoSiteFormat1, GeoSiteFormat2);
  setTabOrder(GeoSiteFormat2, Text1);
  setTabOrder(Text1, Text2);
  setTabOrder(Text2, Command1);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) { ShowTab(tab); });
  connect(Option1, &QRadioButton::clicked, this, [this] {
    GeoSiteFormat1->SetGeoSiteFormat(0);
    GeoSiteFormat2->SetGeoSiteFormat(0);
  });
  connect(Option2, &QRadioButton::clicked, this, [this] {
    GeoSiteFormat1->SetGeoSiteFormat(1);
    GeoSiteFormat2->SetGeoSiteFormat(1);
  });
  connect(Option3, &QRadioButton::clicked, this, [this] {
    GeoSiteFormat1->SetGeoSiteFormat(2);
    GeoSiteFormat2->SetGeoSiteFormat(2);
  });
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text_Change(); });
  connect(Text2, &QLineEdit::textChanged, this, [this] { Text_Change(); });
  connect(GeoSiteFormat1, &GeoSiteFormat::ValueChange, this, [this] { GeoSiteFormat_ValueChange(); });
  connect(GeoSiteFormat2, &GeoSiteFormat::ValueChange, this, [this] { GeoSiteFormat_ValueChange(); });
  connect(Text1, &SiteNumberBox::EnterPressed, this, [this] { Text2->setFocus(); });
  connect(Text2, &SiteNumberBox::EnterPressed, this, [this] { Q_EMIT EndEnter(); });
  connect(GeoSiteFormat1, &GeoSiteFormat::EndEnter, this, [this] { GeoSiteFormat1_EndEnter(); });
  connect(GeoSiteFormat2, &GeoSiteFormat::EndEnter, this, [this] { Q_EMIT EndEnter(); });

  SSTab1->SetTab(1);
  // Called outright because currentChanged is emitted only when the tab really changes, and the
  // visibility must be set in either case.
  ShowTab(1);
  LoadInProjCoordSys();
}

SiteText::~SiteText() = default;

QString SiteText::InProjCoordSysPath() {
  return vb::App::Path() + QStringLiteral("/Model/InProjCoordSys.prj");
}

void SiteText::LoadInProjCoordSys() {
  const QString path = InProjCoordSysPath();
  mIn = AsProjected(myMoProjection().ReadCoordinateSystemFile(path));
  // Any read that yields no system ends here, not just a missing file, and the file is then
  // written anew.
  if (mIn.IsNothing()) {
    mIn = mySysCoordinateSystem();
    myMoProjection().WriteCoordinateSystemFile(path, mIn);
  }
  Command1->setToolTip(myMoProjection().CoordinateSystemName(mIn));
}

void SiteText::Command1_Click() {
  // The picker is told whom to serve through static members, so both must be set before it is
  // shown.
  frmProjectionList::GetCoordinateSystemForm = this;
  frmProjectionList::ShowType = 2;
  frmProjectionList::ShowPicker();
  // With no system chosen, mIn, the file and the tool tip stay as they are.
  if (GetCoordinateSystem.IsNothing()) return;
  // The stored points are not converted: their numbers stay and are read in the new system from
  // now on. Other controls already made keep their own mIn, though the file is common to all.
  mIn = AsProjected(GetCoordinateSystem);
  myMoProjection().WriteCoordinateSystemFile(InProjCoordSysPath(), mIn);
  Command1->setToolTip(myMoProjection().CoordinateSystemName(mIn));
}

void SiteText::ShowTab(int tab) {
  for (QWidget* w : {static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2),
                     static_cast<QWidget*>(Option3), static_cast<QWidget*>(Label1),
                     static_cast<QWidget*>(GeoSiteFormat1), static_cast<QWidget*>(Label2),
                     static_cast<QWidget*>(GeoSiteFormat2)})
    w->setVisible(tab == 0);
  for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Text1),
                     static_cast<QWidget*>(Label4), static_cast<QWidget*>(Text2)})
    w->setVisible(tab == 1);
  // Focus given to the control as a whole lands in the first entry of the tab shown.
  setFocusProxy(tab == 0 ? static_cast<QWidget*>(GeoSiteFormat1) : Text1);
  // In the constructor the control is not yet visible, so building it does not pull the focus away
  // from the host's other controls.
  if (isVisible()) TextSetFocus(0);
}

void SiteText::TextSetFocus(int index) {
  QWidget* target = nullptr;
  if (SSTab1->Tab() == 0) {
    if (index == 0) target = GeoSiteFormat1;
    if (index == 1) target = GeoSiteFormat2;
  } else {
    if (index == 0) target = Text1;
    if (index == 1) target = Text2;
  }
  if (target) target->setFocus();
}

void SiteText::GeoSiteFormat1_EndEnter() { GeoSiteFormat2->setFocus(); }

void SiteText::Text_Change() {
  // setText and SetValue emit their change signals before they return, so the writes below come
  // straight back here or to GeoSiteFormat_ValueChange and must stop at this test. Otherwise the
  // angles, recomposed from their text, would be converted back over the X or Y being typed.
  if (!Ready() || mUpdating) return;
  mUpdating = true;
  for (SiteNumberBox* box : {Text1, Text2}) {
    if (IsNumber(box->text())) continue;
    box->setText(QStringLiteral("0"));
    // The "0" of a box the user emptied is selected, so that the next digit
    // typed replaces it.
    if (box->hasFocus()) box->selectAll();
  }
  double x = 0, y = 0;
  // The loop above has put "0" in place of what is no number, so both boxes are read whichever one
  // changed.
  IsNumber(Text1->text(), &x);
  IsNumber(Text2->text(), &y);
  mProjPoint = mo::Point(x, y);
  // When this fails, mGeoPoint holds the non-finite result while the angle boxes go on showing the
  // former angles.
  mGeoPoint = Carry(mProjPoint, mIn, GeoBeneath(mIn));
  ShowGeoPoint();
  mUpdating = false;
}

void SiteText::GeoSiteFormat_ValueChange() {
  if (!Ready() || mUpdating) return;
  mUpdating = true;
  // Both angles are read although one changed, so the untouched one also enters as its control's
  // Value, which may differ slightly from the converted number mGeoPoint held before.
  mGeoPoint = mo::Point(GeoSiteFormat1->Value(), GeoSiteFormat2->Value());
  mProjPoint = Carry(mGeoPoint, GeoBeneath(mIn), mIn);
  ShowProjPoint();
  mUpdating = false;
}

// The typed points into the boxes; a point that could not be converted
// leaves them as they are.
void SiteText::ShowProjPoint() {
  // One coordinate that is not finite holds back both, so a new X is not shown beside an old Y.
  // Callers must have mUpdating set: otherwise writing Text1 would run Text_Change with the new X
  // and the old Y, and mProjPoint would lose its Y before the next line shows it.
  if (!Finite(mProjPoint)) return;
  Text1->setText(DegreeText::NumberText(mProjPoint.X()));
  Text2->setText(DegreeText::NumberText(mProjPoint.Y()));
}

void SiteText::ShowGeoPoint() {
  // The same holds for the angles: without mUpdating, the longitude's signal would rebuild
  // mGeoPoint with the old latitude.
  if (!Finite(mGeoPoint)) return;
  GeoSiteFormat1->SetValue(mGeoPoint.X());
  GeoSiteFormat2->SetValue(mGeoPoint.Y());
}

void SiteText::SetProjPoint(const mo::Point& p) {
  if (!Ready()) return;
  mUpdating = true;
  // The order matters: the point first goes from the host's system into mIn, and the angles are
  // then derived from that result.
  mProjPoint = Carry(p, mOut, mIn);
  ShowProjPoint();
  mGeoPoint = Carry(mProjPoint, mIn, GeoBeneath(mIn));
  ShowGeoPoint();
  mUpdating = false;
}

void SiteText::SetProjPoint1(const QString& X, const QString& Y) {
  // Val reads the number at the start of a text, so "500000.5 m" gives 500000.5.
  SetProjPoint(mo::Point(vb::Val(X), vb::Val(Y)));
}

void SiteText::SetGeoPoint(const mo::Point& g) {
  if (!Ready()) return;
  mUpdating = true;
  // The two geographic systems can differ in datum, so even angles are carried across before they
  // are shown; X and Y then follow from the carried angles.
  mGeoPoint = Carry(g, GeoBeneath(mOut), GeoBeneath(mIn));
  ShowGeoPoint();
  mProjPoint = Carry(mGeoPoint, GeoBeneath(mIn), mIn);
  ShowProjPoint();
  mUpdating = false;
}

std::optional<mo::Point> SiteText::GetProjPoint() const {
  if (!Ready()) return std::nullopt;
  // Starts from the stored point, so digits lost in writing the boxes do not reach the host.
  const mo::Point p = Carry(mProjPoint, mIn, mOut);
  if (!Finite(p)) return std::nullopt;
  return p;
}

std::optional<mo::Point> SiteText::GetGeoPoint() const {
  if (!Ready()) return std::nullopt;
  // Goes from angles to angles directly, without a detour through the projected X and Y.
  const mo::Point g = Carry(mGeoPoint, GeoBeneath(mIn), GeoBeneath(mOut));
  if (!Finite(g)) return std::nullopt;
  return g;
}
