/*
 * Measures a path or an area that the user clicks on the map, in a small window beside it. Mouse
 * events build mShape, the vertices taken so far, and mRubber, the line from the last vertex to
 * the cursor; ShowResult turns the vertices into the report, and the map's tracking layer event
 * draws both. mActive tells whether the window takes part in map events at all, mAccepting whether
 * further clicks add vertices. Show must come first, as it sets the map and connects its events.
 */
#include "query/MeasureWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "coords/CoordinateGlobals.h"
#include "coords/GeoMeasure.h"
#include "coords/MoProjection.h"
#include "editing/MOSnap.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "map/core/MapMouse.h"
#include "map/core/MoNormal.h"
#include "platform/mo/Line.h"
#include "platform/mo/Map.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Symbol.h"
#include "platform/mo/TrackingLayer.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

constexpr int kRed = 255;
constexpr int kGreen = 65280;

// A number in the general form of a double.
QString Num(double v) { return vb::CStr(QVariant(v)); }

const QString& LineBreak() {
  static const QString s = QStringLiteral("\r\n\n");
  return s;
}

// A symbol of the figure; outlineColor -1 leaves the outline as it is.
mo::Symbol FigureSymbol(int type, int style, int size, int color, int outlineColor = -1) {
  mo::Symbol s;
  s.SetSymbolType(type);
  s.SetStyle(style);
  s.SetSize(size);
  s.SetColor(color);
  if (outlineColor >= 0) s.SetOutlineColor(outlineColor);
  return s;
}

mo::Symbol VertexSymbol() { return FigureSymbol(mo::moPointSymbol, mo::moCircleMarker, 3, kRed, kGreen); }

mo::Symbol LineSymbol(int size) { return FigureSymbol(mo::moLineSymbol, mo::moSolidLine, size, kGreen); }

mo::Symbol ShapeSymbol(MeasureWindow::Kind kind) {
  if (kind == MeasureWindow::Kind::Range) return LineSymbol(2);
  return FigureSymbol(mo::moFillSymbol, mo::moLightGrayFill, 2, kRed, kGreen);
}

}  // namespace

MeasureWindow::MeasureWindow(Kind kind, QWidget* parent) : QDialog(parent), mKind(kind) {
  setWindowTitle(Title());
  // CustomizeWindowHint switches off the default title bar buttons, so the title and the close
  // button are named again.
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  Text1 = new QPlainTextEdit(this);
  Text1->setReadOnly(true);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setFixedHeight(PxY(1275));
  Option1 = new QRadioButton(QStringLiteral("地理坐标"), this);
  Option2 = new QRadioButton(QStringLiteral("投影坐标"), this);
  Option1->setChecked(true);
  Check1 = new QCheckBox(QStringLiteral("精确"), this);
  Command1 = new QPushButton(QStringLiteral("清空"), this);
  Command2 = new QPushButton(QStringLiteral("保存"), this);
  // Push buttons in a dialog are auto-default: without this, Enter could press 清空 and wipe the
  // figure.
  for (QPushButton* b : {Command1, Command2}) b->setAutoDefault(false);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : std::initializer_list<QWidget*>{Option1, Option2, Check1}) bottom->addWidget(w);
  bottom->addStretch();
  bottom->addWidget(Command1);
  bottom->addWidget(Command2);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(PxX(50), PxY(50), PxX(50), PxY(30));
  v->setSpacing(PxY(30));
  v->addWidget(Text1);
  v->addLayout(bottom);
  // The layout's own minimum wins where it is larger, so that wide fonts do not cut off the labels
  // in a window that cannot be resized.
  setFixedSize(std::max(PxX(4110), v->minimumSize().width()), std::max(PxY(1605), v->minimumSize().height()));

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Option1, Option2, Check1})
    connect(b, &QAbstractButton::clicked, this, [this] {
      ShowResult();
      // While vertices are being taken the caption belongs to the rubber line and is rewritten at
      // the next mouse move, so only a finished figure's caption is renewed here.
      if (!mAccepting) setWindowTitle(FigureCaption());
    });
}

MeasureWindow::~MeasureWindow() = default;

QString MeasureWindow::Title() const {
  return mKind == Kind::Area ? QStringLiteral("测量面积") : QStringLiteral("测量距离");
}

// The tool number of this kind. Unload compares it with the controller's ControlType, so the two
// must agree.
int MeasureWindow::OwnTool() const { return mKind == Kind::Area ? 6 : 5; }

QString MeasureWindow::ZeroCaption() const { return Title() + QStringLiteral("[0米]"); }

// The caption gives a length for both kinds: for an area it is the closed perimeter in metres,
// while the area itself stands in the report. Fewer than two vertices give 0.
QString MeasureWindow::FigureCaption() const {
  const double length = mShape && mShape->Count() >= 2
                            ? GeoMeasure::PathLength(*mShape, MapSystem(), mKind == Kind::Area)
                            : 0;
  return Title() + QStringLiteral("[") + Num(Shown(length, Check1->isChecked())) + QStringLiteral("米]");
}

// ---- Loading and unloading ----------------------------------------------------

void MeasureWindow::Show(mo::Map* map, MoShowControl* controller, QWidget* ownerForm) {
  Map1 = map;
  MoShowControl1 = controller;
  Bind(map);
  // Changing the parent hides the window, so this comes before show(). The flags are passed along
  // to keep it a tool window.
  if (ownerForm && parentWidget() != ownerForm) setParent(ownerForm, windowFlags());
  // A window already in use is just raised, with its figure and its accepting state untouched.
  if (!mActive) Load();
  show();
  raise();
}

// The window keeps listening to the map it was bound to; while unloaded its
// handlers return at once.
void MeasureWindow::Bind(mo::Map* map) {
  // Connecting the same map twice would run each handler twice, and one click would add two
  // vertices.
  if (mBound == map) return;
  if (mBound) disconnect(mBound, nullptr, this, nullptr);
  mBound = map;
  if (!map) return;
  connect(map, &mo::Map::MouseDown, this, &MeasureWindow::Map1_MouseDown);
  connect(map, &mo::Map::MouseMove, this, &MeasureWindow::Map1_MouseMove);
  connect(map, &mo::Map::DblClick, this, &MeasureWindow::Map1_DblClick);
  connect(map, &mo::Map::AfterTrackingLayerDraw, this, &MeasureWindow::Map1_AfterTrackingLayerDraw);
}

// Unload leaves mShape alone, so a window shown again still has its earlier figure, and
// TakeLastPoint lets the next click go on from its last vertex.
void MeasureWindow::Load() {
  mActive = true;
  mAccepting = true;
  ShowResult();
  TakeLastPoint();
  RefreshTracking();
}

void MeasureWindow::Unload() {
  if (!mActive) return;
  // Cleared before the refresh, so that the draw handler returns at once and the figure goes from
  // the map. It also ends a second Unload that comes back through SetControl.
  mActive = false;
  hide();
  RefreshTracking();
  // Closed by the user, the tool goes back to 选择. Closed by the controller
  // for another tool, that tool stays: going back to 0 from inside its
  // switch would undo the user's choice and close the other window too.
  if (MoShowControl1 && MoShowControl1->ControlType() == OwnTool()) MoShowControl1->SetControl(0, -1);
}

void MeasureWindow::closeEvent(QCloseEvent* e) {
  // The event is refused so that Qt does not close the dialog itself; Unload hides it and gives
  // the tool back.
  e->ignore();
  Unload();
}

// ---- The figure ---------------------------------------------------------------

mo::Point MeasureWindow::PointAt(double x, double y) const {
  const MOSnap& snap = myMOSnap();
  // The snapped point is preferred to the cursor only when the snap works on this same map; a
  // point found on another map would be in the wrong place.
  if (snap.Key() && snap.Map() == Map1 && snap.SnapPoint()) return *snap.SnapPoint();
  return Map1->ToMapPoint(x, y);
}

void MeasureWindow::AddVertex(const mo::Point& p) {
  if (!mShape) mShape.emplace();
  mShape->Add(p);
  ShowResult();
  RefreshTracking();
}

// Takes back one vertex: of three, two remain and the second becomes the last point. With one
// vertex or none, figure and rubber line both go.
void MeasureWindow::RemoveLastVertex() {
  if (!mShape) {
    mRubber.reset();
  } else if (mShape->Count() < 2) {
    mRubber.reset();
    mShape.reset();
  } else {
    mShape->Remove(mShape->Count() - 1);
  }
  TakeLastPoint();
  ShowResult();
  RefreshTracking();
}

// Keeps mLastPoint in step with the figure's last vertex, and turns a figure without vertices into
// none at all, as the draw handler tests mShape alone.
void MeasureWindow::TakeLastPoint() {
  if (mShape && mShape->Count() > 0) {
    mLastPoint = mShape->Item(mShape->Count() - 1);
  } else {
    mShape.reset();
    mLastPoint.reset();
  }
}

void MeasureWindow::RefreshTracking() {
  if (Map1) Map1->TrackingLayer().Refresh(true);
}

mo::CoordSys MeasureWindow::MapSystem() const {
  // A map without a coordinate system is measured in the system-wide one.
  const mo::CoordSys cs = Map1 ? Map1->CoordinateSystem() : mo::CoordSys();
  return cs.IsNothing() ? mySysCoordinateSystem() : cs;
}

// ---- Map events -----------------------------------------------------------------

void MeasureWindow::Map1_MouseDown(int button, int shift, double x, double y) {
  Q_UNUSED(shift);
  if (!mActive || !Map1 || !MapMouse::ForTools(Map1)) return;
  if (button == 1 && mAccepting) {
    mLastPoint = PointAt(x, y);
    AddVertex(*mLastPoint);
    return;
  }
  // A finished line stays until a right click or 清空; a finished area goes
  // on at the next click, its last vertex taken back.
  if (button == 1 && mKind == Kind::Range) return;
  // Reached by any other button, also while drawing, and by a left click on a finished area. That
  // click adds no vertex: a finished area of four goes back to three and takes vertices again.
  RemoveLastVertex();
  mAccepting = true;
}

void MeasureWindow::Map1_MouseMove(int button, int shift, double x, double y) {
  Q_UNUSED(button);
  Q_UNUSED(shift);
  if (!mActive || !mAccepting || !Map1) return;
  // No vertex yet, so there is nothing to draw a rubber line from.
  if (!mLastPoint) {
    setWindowTitle(ZeroCaption());
    return;
  }
  mo::Points band;
  band.Add(PointAt(x, y));
  band.Add(*mLastPoint);
  mRubber = band;
  // The length of the rubber line alone, not of the whole figure. The total replaces it in the
  // caption once a double click ends the figure.
  const double length = GeoMeasure::PathLength(band, MapSystem(), false);
  setWindowTitle(Title() + QStringLiteral("[") + Num(Shown(length, Check1->isChecked())) +
                 QStringLiteral("米]"));
  RefreshTracking();
}

// Ends the figure without adding a vertex; only those taken by Map1_MouseDown count. mLastPoint
// goes too, and RemoveLastVertex sets it again if the figure is taken up later.
void MeasureWindow::Map1_DblClick() {
  if (!mActive || !mAccepting) return;
  mAccepting = false;
  mRubber.reset();
  mLastPoint.reset();
  RefreshTracking();
  ShowResult();
  setWindowTitle(FigureCaption());
}

void MeasureWindow::Map1_AfterTrackingLayerDraw(QPainter* hDC) {
  Q_UNUSED(hDC);
  if (!mActive || !Map1) return;
  if (mShape) {
    std::optional<mo::Symbol> figure = ShapeSymbol(mKind);
    std::optional<mo::Symbol> vertex = VertexSymbol();
    std::optional<mo::TextSymbol> text;
    if (mKind == Kind::Area)
      myMoNormal().DrawFeature(*Map1, mo::Polygon(*mShape), figure, vertex, text, true, true, 300);
    else
      myMoNormal().DrawFeature(*Map1, mo::Line(*mShape), figure, vertex, text, true, true, 300);
  }
  // Drawn after the figure, so it lies on top, and with size 1 against the figure's 2.
  if (mRubber) Map1->DrawShape(mo::Line(*mRubber), LineSymbol(1));
}

// ---- Commands -----------------------------------------------------------------------

void MeasureWindow::Command1_Click() {
  // The state is cleared before the refresh, since the redraw it causes reads mShape and mRubber.
  mShape.reset();
  mRubber.reset();
  mLastPoint.reset();
  mAccepting = true;
  RefreshTracking();
  ShowResult();
  setWindowTitle(ZeroCaption());
}

void MeasureWindow::Command2_Click() {
  const QString path = myVBDialog().SaveDialog(QStringLiteral("文本文件"), QStringLiteral("txt"),
                                               QString(), QStringLiteral("请选择保存文件的位置"),
                                               0, QString(), QString());
  if (path.isEmpty()) return;
  // mReport and not the box's text, because the text edit would give its line breaks back as plain
  // line feeds.
  myVBFile().OutputText(path, {mReport});  // a failed write goes unreported
}

// ---- The report -----------------------------------------------------------------------

double MeasureWindow::Shown(double value, bool exact) {
  // The magnitude first: -12.3 is 12 whole metres, not 13.
  const double magnitude = std::abs(value);
  return exact ? magnitude : std::floor(magnitude);
}

// Builds the whole text from its arguments and reads no member: a first line with the count and
// the measures, a rule of dashes, then one entry per vertex. `vertices` may be null and then
// counts as 0.
QString MeasureWindow::Report(Kind kind, const mo::Points* vertices, bool geographic, bool exact,
                              const mo::CoordSys& mapCs, const mo::CoordSys& sysCs) {
  const int n = vertices ? vertices->Count() : 0;
  QString first = QString::number(n);
  if (n < 2) {
    first += kind == Kind::Area ? QStringLiteral("个拐点,面积=0亩/0平方公里,周长=0米")
                                : QStringLiteral("个拐点,长度=0米");
  } else if (kind == Kind::Area) {
    const double area = GeoMeasure::RingArea(*vertices, mapCs);
    const double perimeter = GeoMeasure::PathLength(*vertices, mapCs, true);
    // From square metres: 10000 give 10000 * 3 / 2000 = 15 亩 and 0.01 平方公里, which shows as 0
    // unless exact is set.
    first += QStringLiteral("个拐点,面积=") + Num(Shown(area * 3 / 2000, exact)) +
             QStringLiteral("亩/") + Num(Shown(area / 1000000, exact)) +
             QStringLiteral("平方公里,周长=") + Num(Shown(perimeter, exact)) + QStringLiteral("米");
  } else {
    first += QStringLiteral("个拐点,长度=") +
             Num(Shown(GeoMeasure::PathLength(*vertices, mapCs, false), exact)) +
             QStringLiteral("米");
  }
  // Also protects the copy below, which reads through `vertices`.
  if (n == 0) return first;

  QString report = first + LineBreak() + QString(31, QLatin1Char('-'));
  // A copy, so that converting the listed coordinates leaves the figure as it is. The measures
  // above are already taken from the unconverted vertices.
  mo::Points points = *vertices;
  if (geographic && !sysCs.IsNothing()) {
    const mo::Shape wgs = myMoProjection().GetGeoCoordSys_WGS84Object2(sysCs, mo::ShapeRef(points));
    if (const mo::Points* converted = wgs.AsPoints()) points = *converted;
  }
  for (int i = 0; i < points.Count(); ++i) {
    const mo::Point& p = points.Item(i);
    QString line;
    if (geographic) {
      line = exact ? Num(p.X()) + QStringLiteral(",") + Num(p.Y())
                   : myMoProjection().ToDms(p.X()) + QStringLiteral(",") + myMoProjection().ToDms(p.Y());
    } else {
      // Without exact, whole units are listed: 512345.67 shows as 512345.
      line = exact ? Num(p.X()) + QStringLiteral(",") + Num(p.Y())
                   : Num(std::floor(p.X())) + QStringLiteral(",") + Num(std::floor(p.Y()));
    }
    report += LineBreak() + line;
  }
  return report;
}

// Must run after each change to the vertices or the options: the box and the saved file both take
// their text from the mReport made here.
void MeasureWindow::ShowResult() {
  mReport = Report(mKind, Vertices(), Option1->isChecked(), Check1->isChecked(), MapSystem(),
                   mySysCoordinateSystem());
  Text1->setPlainText(mReport);
}
