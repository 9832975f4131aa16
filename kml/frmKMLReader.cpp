/*
 * Lists points read from KML files, draws them over the map and lets the user reorder, delete and
 * save them. The rows themselves are the store: drawing, centring and saving read the coordinates
 * back from the cell texts. Handlers that change the rows call RefreshMap, and the redraw of the
 * tracking layer comes back to Map1_AfterTrackingLayerDraw, which paints the current rows. Map1
 * must be set before ShowForm, since that is where the window connects to the map. While mLoaded
 * is false the window draws nothing.
 */
#include "kml/frmKMLReader.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "foundation/VBString.h"
#include "kml/KmlPointSymbols.h"
#include "kml/MoReadKml.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Line.h"
#include "platform/ctl/DrawnIcon.h"
#include "platform/mo/Map.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

using ctl::DrawnIcon;

// The y axis points down, so the down arrow runs from y 2 to its tip at 14 and the up arrow from
// 14 to its tip at 2. The two strokes of the head start at y 8 in both cases.
void Arrow(QPainter& p, bool down) {
  const double tip = down ? 14 : 2, base = down ? 8 : 8;
  p.drawLine(QPointF(8, down ? 2 : 14), QPointF(8, tip));
  p.drawLine(QPointF(3, base), QPointF(8, tip));
  p.drawLine(QPointF(13, base), QPointF(8, tip));
}

}  // namespace

frmKMLReader::frmKMLReader(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("KML文件阅读器"));
  setModal(false);
  ListView1 = new ctl::ListView(this);
  // The first column is the item's own text; longitude and latitude are SubItems 1 and 2. PointOf,
  // Move and Command2_Click rely on this order.
  ListView1->ColumnHeaders().Add(QStringLiteral("序号"), 900);
  ListView1->ColumnHeaders().Add(QStringLiteral("经度"), 2200);
  ListView1->ColumnHeaders().Add(QStringLiteral("纬度"), 2200);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);

  auto button = [this](const QString& tip, const QIcon& icon) {
    auto* b = new QToolButton(this);
    b->setToolTip(tip);
    b->setIcon(icon);
    b->setFixedSize(PxX(370), PxY(370));
    return b;
  };
  Command1 = button(QStringLiteral("打开KML文件"), DrawnIcon([](QPainter& p) {
                      p.drawRect(QRectF(2, 5, 12, 9));
                      p.drawLine(QPointF(2, 5), QPointF(5, 2));
                      p.drawLine(QPointF(5, 2), QPointF(9, 2));
                    }));
  Command4 = button(QStringLiteral("删除选择的行"), DrawnIcon([](QPainter& p) {
                      p.drawLine(QPointF(3, 3), QPointF(13, 13));
                      p.drawLine(QPointF(13, 3), QPointF(3, 13));
                    }));
  Command9 = button(QStringLiteral("向下移动选择的行"), DrawnIcon([](QPainter& p) { Arrow(p, true); }));
  Command10 = button(QStringLiteral("向上移动选择的行"), DrawnIcon([](QPainter& p) { Arrow(p, false); }));
  Command8 = button(QStringLiteral("居中显示"), DrawnIcon(ctl::DrawCrossHair));
  Check1 = new QCheckBox(QStringLiteral("显示序号"), this);
  Command2 = button(QStringLiteral("保存为GPS文件"), DrawnIcon([](QPainter& p) {
                      p.drawRect(QRectF(2, 2, 12, 12));
                      p.drawRect(QRectF(5, 2, 6, 4));
                    }));
  Command3 = button(QStringLiteral("返回"), DrawnIcon([](QPainter& p) {
                      p.drawLine(QPointF(3, 8), QPointF(13, 8));
                      p.drawLine(QPointF(3, 8), QPointF(7, 4));
                      p.drawLine(QPointF(3, 8), QPointF(7, 12));
                    }));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(PxX(60), PxY(30), PxX(60), PxY(30));
  buttons->setSpacing(PxX(30));
  for (QToolButton* b : {Command1, Command4, Command9, Command10, Command8}) buttons->addWidget(b);
  buttons->addWidget(Check1);
  buttons->addStretch();
  buttons->addWidget(Command2);
  buttons->addWidget(Command3);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(ListView1, 1);
  v->addLayout(buttons);
  resize(PxX(5760), PxY(5505));

  connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
  connect(Command4, &QToolButton::clicked, this, [this] { Command4_Click(); });
  connect(Command9, &QToolButton::clicked, this, [this] { Move(1); });
  connect(Command10, &QToolButton::clicked, this, [this] { Move(-1); });
  connect(Command8, &QToolButton::clicked, this, [this] { Command8_Click(); });
  // The clicked signal comes from the user's click and not from setChecked, so ticking the box in
  // Load causes no redraw.
  connect(Check1, &QCheckBox::clicked, this, [this] { RefreshMap(); });
  connect(Command2, &QToolButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QToolButton::clicked, this, [this] { Unload(); });
  connect(ListView1, &ctl::ListView::ItemClick, this,
          [this](ctl::ListItem item) { ListView1_ItemClick(item); });
}

frmKMLReader::~frmKMLReader() = default;

// On a window that is already loaded this keeps the rows and merely brings it to the front; Load
// runs only after an Unload or at the first showing.
void frmKMLReader::ShowForm(QWidget* ownerForm) {
  Bind(Map1);
  // Setting a parent replaces the window flags, so the present ones are passed along, with
  // Qt::Window to keep it a separate window. Qt also hides a widget that gets a new parent, which
  // the show() below undoes.
  if (ownerForm && parentWidget() != ownerForm) setParent(ownerForm, windowFlags() | Qt::Window);
  if (!mLoaded) Load();
  show();
  raise();
  activateWindow();
}

void frmKMLReader::Load() {
  mLoaded = true;
  mHighlight.reset();
  ListView1->ListItems().Clear();
  Check1->setChecked(true);
}

// Serves both the return button and the title bar's close. Called on a window already unloaded, it
// does no more than hide it.
void frmKMLReader::Unload() {
  hide();
  if (!mLoaded) return;
  // This must be false before RefreshMap below: the redraw then reaches the drawing handler, which
  // returns at once, and the old points disappear from the map.
  mLoaded = false;
  mHighlight.reset();
  ListView1->ListItems().Clear();
  RefreshMap();
}

void frmKMLReader::closeEvent(QCloseEvent* e) {
  // The event is refused so that Qt does not carry out the close itself; the object lives on,
  // hidden, for the next ShowForm.
  e->ignore();
  Unload();
}

// The window stays attached to the map it was shown for; unloaded, it
// ignores the map's drawing.
void frmKMLReader::Bind(mo::Map* map) {
  // ShowForm binds at each call. Without this test the same map would be connected again and the
  // points would be drawn once for each connection.
  if (mBound == map) return;
  // The null signal and slot cut all connections from the old map to this window. A map that was
  // destroyed reads as null here, and Qt has already dropped its connections.
  if (mBound) disconnect(mBound, nullptr, this, nullptr);
  mBound = map;
  if (map)
    connect(map, &mo::Map::AfterTrackingLayerDraw, this, &frmKMLReader::Map1_AfterTrackingLayerDraw);
}

void frmKMLReader::RefreshMap() {
  if (Map1) Map1->TrackingLayer().Refresh(true);
}

// Needed after rows are added or removed. Rows count from 1, so the text equals the row's index.
void frmKMLReader::Renumber() {
  ctl::ListItems& rows = ListView1->ListItems();
  for (int i = 1; i <= rows.Count(); ++i) rows.Item(i).SetText(QString::number(i));
}

// Row numbers start at 1. The texts are parsed with a decimal point whatever the system's locale,
// and a text that is not a number gives 0.
mo::Point frmKMLReader::PointOf(int row) const {
  const ctl::ListItem item = ListView1->ListItems().Item(row);
  return mo::Point(item.SubItems(1).toDouble(), item.SubItems(2).toDouble());
}

void frmKMLReader::LoadKmlFile(const QString& path) {
  MoReadKml::Report report;
  const QStringList points = MoReadKml().GetKmlPoints(path, &report);
  if (points.isEmpty()) {
    vb::MsgBox(report.error, vb::vbExclamation, QStringLiteral("提示"));
    return;
  }
  VBString& text = myVBString();
  ctl::ListItems& rows = ListView1->ListItems();
  // A point "111.69,40.80" puts 111.69 into SubItems 1 and 40.80 into SubItems 2. The values stay
  // texts, so saving writes the same digits that were read. New rows go below those present: two
  // points added to three rows become numbers 4 and 5.
  for (const QString& point : points) {
    const ctl::ListItem row = rows.Add();
    row.SetSubItems(1, text.SelectStr(point, 1, QStringLiteral(",")).trimmed());
    row.SetSubItems(2, text.SelectStr(point, 2, QStringLiteral(",")).trimmed());
  }
  Renumber();
  if (report.skipped > 0)
    vb::MsgBox(MoReadKml::SkippedText(path, report.skipped), vb::vbInformation, QStringLiteral("提示"));
}

void frmKMLReader::Command1_Click() {
  const QString path = myVBDialog().OpenDialog(
      QStringLiteral("KML文件"), QStringLiteral("KML"),
      QStringLiteral("KML文件(*.KML;*.KMZ)|*.KML;*.KMZ"), QStringLiteral("请选择打开文件的位置"), 1,
      QString(), QString());
  if (path.isEmpty()) return;
  LoadKmlFile(path);
  // The redraw and the centring also run when the file gave no points; the view then centres on
  // the rows that were already there.
  RefreshMap();
  Command8_Click();
}

void frmKMLReader::Command4_Click() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  ListView1->ListItems().Remove(item);
  Renumber();
  RefreshMap();
}

// Exchanges the coordinates of the selected row with its neighbour and leaves the numbers alone,
// so no Renumber is needed. Moving row 2 down swaps the cells of rows 2 and 3.
void frmKMLReader::Move(int step) {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (item.IsNothing()) return;
  ListView1->View()->setFocus();
  const int other = item.Index() + step;
  const ctl::ListItem next = ListView1->ListItems().Item(other);
  // The first row moved up asks for index 0 and the last moved down for one past the count; an
  // item that is Nothing ends the move with the rows unchanged.
  if (next.IsNothing()) return;
  for (int i = 1; i <= 2; ++i) {
    const QString a = item.SubItems(i);
    item.SetSubItems(i, next.SubItems(i));
    next.SetSubItems(i, a);
  }
  // The selection follows the point to its new row, so repeated clicks carry the same point
  // further.
  ListView1->SetSelectedItem(next);
  next.EnsureVisible();
  RefreshMap();
}

void frmKMLReader::Command8_Click() {
  const int count = ListView1->ListItems().Count();
  if (count == 0 || !Map1) return;
  // One point makes no line, so a single row is centred as a point; from two rows on, the line
  // through them is what gets centred.
  if (count == 1) {
    myMoNormal().CenterAtFeature(*Map1, PointOf(1));
    return;
  }
  mo::Points part;
  for (int i = 1; i <= count; ++i) part.Add(PointOf(i));
  myMoNormal().CenterAtFeature(*Map1, mo::Line(part));
}

void frmKMLReader::Command2_Click() {
  const int count = ListView1->ListItems().Count();
  if (count == 0) return;
  const QString path = myVBDialog().SaveDialog(QStringLiteral("坐标文件"), QStringLiteral("GPS"),
                                               QString(), QStringLiteral("请选择保存文件的位置"), 1,
                                               QString(), QString());
  if (path.isEmpty()) return;
  // Joins the cell texts as they stand, without converting them to numbers and back. The row
  // numbers are not written; the order of the lines carries the order of the points.
  QStringList lines;
  for (int i = 1; i <= count; ++i) {
    const ctl::ListItem row = ListView1->ListItems().Item(i);
    lines << row.SubItems(1) + QLatin1Char(',') + row.SubItems(2);
  }
  if (myVBFile().OutputText(path, lines))
    vb::MsgBox(QStringLiteral("保存成功！"), vb::vbInformation, QStringLiteral("提示"));
  else
    vb::MsgBox(QStringLiteral("文件“%1”不能写入，保存失败！").arg(path), vb::vbCritical,
               QStringLiteral("提示"));
}

void frmKMLReader::ListView1_ItemClick(const ctl::ListItem& item) {
  if (item.IsNothing()) return;
  // Holds a copy of the point, not the row's index, so later changes to the rows do not alter it.
  mHighlight = PointOf(item.Index());
  RefreshMap();
}

// Draws through Map1 and not through the painter it is given. A single row gets no marker, number
// or line, though a highlighted point is drawn whatever the number of rows.
void frmKMLReader::Map1_AfterTrackingLayerDraw(QPainter* hDC) {
  Q_UNUSED(hDC);
  if (!mLoaded || !Map1) return;
  // The four references below point into this object, so it must stay alive until the last shape
  // is drawn.
  const KmlPointSymbols symbols;
  const mo::TextSymbol& number = symbols.number;
  const mo::Symbol& line = symbols.line;
  const mo::Symbol& point = symbols.point;
  const mo::Symbol& highlight = symbols.highlight;

  const int count = ListView1->ListItems().Count();
  if (count >= 2) {
    mo::Points part;
    const bool numbers = Check1->isChecked();
    for (int i = 1; i <= count; ++i) {
      const mo::Point p = PointOf(i);
      part.Add(p);
      Map1->DrawShape(p, point);
      if (numbers) Map1->DrawText(ListView1->ListItems().Item(i).Text(), p, number);
    }
    Map1->DrawShape(mo::Line(part), line);
  }
  // Drawn last, so the highlight lies over the line and the other markers.
  if (mHighlight) Map1->DrawShape(*mHighlight, highlight);
}
