/*
 * Shows a tool window beside the coordinate editor, in which points read from KML files are
 * listed, ticked and copied into the editor's list. Toggle opens it and ties it to the editor's
 * list and map, or deletes it when it is visible. Rows hold the points as texts; centring and
 * drawing read them back with frmExactEdit::RowPoint and pass over rows that give no point. A
 * timer keeps the window at the editor's right edge, and the map's tracking layer drawing calls
 * back here to paint the rows.
 */
#include "kml/frmKMLSelect.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "editing/frmExactEdit.h"
#include "foundation/VBDialog.h"
#include "kml/KmlPointSymbols.h"
#include "kml/MoReadKml.h"
#include "map/core/MoNormal.h"
#include "platform/mo/Map.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// The pointer turns null whenever the window is destroyed, whether by Unload or by its close
// button, so Toggle can rely on it.
QPointer<frmKMLSelect>& TheInstance() {
  static QPointer<frmKMLSelect> instance;
  return instance;
}

QToolButton* Button(QWidget* parent, const char* name, const QString& glyph, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(glyph);
  b->setToolTip(tip);
  b->setFixedSize(PxX(370), PxY(370));
  return b;
}

}  // namespace

// Null when there is no window; it does not create one.
frmKMLSelect* frmKMLSelect::Existing() { return TheInstance().data(); }

// A visible window is removed. One that exists but is hidden is used again with the editor passed
// in, though its parent stays the one it was built with.
void frmKMLSelect::Toggle(frmExactEdit& editor) {
  if (Existing() && Existing()->isVisible()) {
    Unload();
    return;
  }
  if (!TheInstance()) TheInstance() = new frmKMLSelect(editor.m_OwnerForm);
  frmKMLSelect& w = *TheInstance();
  w.Editor = &editor;
  w.ListView2 = editor.ListView1;
  // The drawing is connected again only when the map changes. A second connection to the same map
  // would paint everything twice, and the old one has to be cut before the handle is overwritten.
  if (w.Map1 != editor.Map1) {
    QObject::disconnect(w.mDraw);
    w.Map1 = editor.Map1;
    if (w.Map1)
      w.mDraw = connect(w.Map1, &mo::Map::AfterTrackingLayerDraw, &w, [&w](QPainter*) { w.Map1_AfterTrackingLayerDraw(); });
  }
  // Docking before the first show makes the window appear in its place at once, not at the timer's
  // next tick.
  w.Dock();
  w.show();
}

void frmKMLSelect::Unload() {
  frmKMLSelect* w = Existing();
  if (!w) return;
  // The map is copied out first because the window's members are gone after the delete. The
  // refresh comes after it, so the redraw no longer includes this window's points.
  QPointer<mo::Map> map = w->Map1;
  delete w;
  // Its drawing leaves the map.
  if (map) map->TrackingLayer().Refresh(true);
}

frmKMLSelect::frmKMLSelect(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("导入KML文件"));
  setAttribute(Qt::WA_DeleteOnClose);
  ListView1 = new ctl::ListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->ColumnHeaders().Add(QStringLiteral("序号"), 700);
  ListView1->ColumnHeaders().Add(QStringLiteral("经度"), 2400);
  ListView1->ColumnHeaders().Add(QStringLiteral("纬度"), 2400);
  ListView1->SetFullRowSelect(true);
  ListView1->SetCheckboxes(true);
  Command1 = Button(this, "Command1", QStringLiteral("开"), QStringLiteral("打开KML文件"));
  Command5 = Button(this, "Command5", QStringLiteral("全"), QStringLiteral("全选"));
  Command6 = Button(this, "Command6", QStringLiteral("反"), QStringLiteral("反选"));
  Command7 = Button(this, "Command7", QStringLiteral("不"), QStringLiteral("不选"));
  Command8 = Button(this, "Command8", QStringLiteral("中"), QStringLiteral("居中显示"));
  Check1 = new QCheckBox(QStringLiteral("显示序号"), this);
  Check1->setChecked(true);
  Command18 = Button(this, "Command18", QStringLiteral("传"), QStringLiteral("传输"));
  Command3 = Button(this, "Command3", QStringLiteral("返"), QStringLiteral("返回"));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(0);
  for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command5, Command6, Command7, Command8})
    buttons->addWidget(w);
  buttons->addSpacing(PxX(50));
  buttons->addWidget(Check1);
  buttons->addStretch(1);
  buttons->addWidget(Command18);
  buttons->addWidget(Command3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ListView1, 1);
  layout->addLayout(buttons);
  resize(PxX(5775), PxY(5460));

  // 1 ticks all rows, 0 clears them and any other value inverts each one: with rows 1 and 3 of
  // three ticked, -1 leaves only row 2 ticked.
  const auto checkAll = [this](int how) {
    ctl::ListItems& items = ListView1->ListItems();
    for (int i = 1; i <= items.Count(); ++i) {
      const ctl::ListItem item = items.Item(i);
      item.SetChecked(how == 1 ? true : how == 0 ? false : !item.Checked());
    }
  };
  connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
  connect(Command5, &QToolButton::clicked, this, [checkAll] { checkAll(1); });
  connect(Command6, &QToolButton::clicked, this, [checkAll] { checkAll(-1); });
  connect(Command7, &QToolButton::clicked, this, [checkAll] { checkAll(0); });
  connect(Command8, &QToolButton::clicked, this, [this] { Command8_Click(); });
  connect(Check1, &QCheckBox::clicked, this, [this] { Refresh(); });
  connect(Command18, &QToolButton::clicked, this, [this] { Command18_Click(); });
  connect(Command3, &QToolButton::clicked, this, [] { Unload(); });
  connect(ListView1, &ctl::ListView::ItemClick, this, [this](const ctl::ListItem& i) { ListView1_ItemClick(i); });
  // Ticking a row highlights its point just as clicking it does.
  connect(ListView1, &ctl::ListView::ItemCheck, this, [this](const ctl::ListItem& i) { ListView1_ItemClick(i); });
  Timer1 = new QTimer(this);
  // The position is polled, so this window follows a moved editor after about half a second at
  // most while events are being handled.
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, [this] { Dock(); });
  Timer1->start();
}

// Cuts the drawing connection before the members are destroyed. Qt would drop it too, but only in
// the base class destructor, when the list pointer and the highlight are already gone.
frmKMLSelect::~frmKMLSelect() { QObject::disconnect(mDraw); }

// Places the window flush with the editor's right edge, frame included: an editor at x 100 with a
// frame 400 wide puts it at x 500, at the same height. Comparing first avoids a move at each tick
// while nothing has changed.
void frmKMLSelect::Dock() {
  if (!Editor) return;
  const QPoint at(Editor->x() + Editor->frameGeometry().width(), Editor->y());
  if (pos() != at) move(at);
}

void frmKMLSelect::Refresh() {
  if (Map1) Map1->TrackingLayer().Refresh(true);
}

void frmKMLSelect::Command1_Click() {
  const QString path = myVBDialog().OpenDialog(QStringLiteral("KML文件"), QStringLiteral("KML"), QString(),
                                               QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  if (path.isEmpty()) return;
  AddKmlFile(path);
}

// Appends to the rows already listed and then numbers them all: three points added to four rows
// become 5 to 7. The redraw and the centring run even when the file gave nothing, before the
// reason is shown.
void frmKMLSelect::AddKmlFile(const QString& path) {
  MoReadKml reader;
  MoReadKml::Report report;
  const QStringList points = reader.GetKmlPoints(path, &report);
  ctl::ListItems& items = ListView1->ListItems();
  for (const QString& p : points) {
    const ctl::ListItem item = items.Add();
    item.SetSubItems(1, reader.SelectStr(p, 1, QStringLiteral(",")).trimmed());
    item.SetSubItems(2, reader.SelectStr(p, 2, QStringLiteral(",")).trimmed());
  }
  for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetText(QString::number(i));
  Refresh();
  Command8_Click();
  // A file that gave nothing says why.
  if (points.isEmpty() && !report.error.isEmpty())
    vb::MsgBox(report.error, vb::vbOKOnly + vb::vbInformation, QStringLiteral("提示"));
}

// One row centres the map on its point. With more, a line is made of the rows that give a point,
// and fewer than two such points leave the view as it is. An empty list ends the same way.
void frmKMLSelect::Command8_Click() {
  if (!Map1) return;
  const int n = ListView1->ListItems().Count();
  if (n == 1) {
    if (const std::optional<mo::Point> p = frmExactEdit::RowPoint(*ListView1, 1)) Map1->CenterAt(p->X(), p->Y());
    return;
  }
  mo::Points points;
  for (int i = 1; i <= n; ++i)
    if (const std::optional<mo::Point> p = frmExactEdit::RowPoint(*ListView1, i)) points.Add(*p);
  if (points.Count() >= 2) MoNormal().CenterAtFeature(*Map1, mo::Line(points));
}

// Copies the ticked rows to the end of the editor's list in their order here; the rows and their
// ticks stay, so a second click adds them again.
void frmKMLSelect::Command18_Click() {
  if (ListView2) {
    ctl::ListItems& target = ListView2->ListItems();
    ctl::ListItems& items = ListView1->ListItems();
    for (int i = 1; i <= items.Count(); ++i) {
      const ctl::ListItem r = items.Item(i);
      if (!r.Checked()) continue;
      // Numbering continues from the editor's own count, not from the number shown here: with five
      // rows there, the first one copied becomes 6.
      const ctl::ListItem row = target.Add(QString::number(target.Count() + 1));
      row.SetSubItems(1, r.SubItems(1));
      row.SetSubItems(2, r.SubItems(2));
      row.EnsureVisible();
    }
  }
  Refresh();
}

void frmKMLSelect::ListView1_ItemClick(const ctl::ListItem& item) {
  if (Editor) Editor->ClickPoint.reset();
  // The whole optional is replaced, so a row that gives no point clears the earlier highlight.
  mHighlight = frmExactEdit::RowPoint(*ListView1, item.Index());
  Refresh();
}

// Markers, numbers and the line need at least two rows; the highlight is painted even without
// them.
void frmKMLSelect::Map1_AfterTrackingLayerDraw() {
  if (!Map1) return;
  mo::Map& map = *Map1;
  const int n = ListView1->ListItems().Count();
  if (n > 1) {
    const KmlPointSymbols symbols;
    mo::Points points;
    for (int i = 1; i <= n; ++i) {
      const std::optional<mo::Point> p = frmExactEdit::RowPoint(*ListView1, i);
      // A row without a point is left out, but the others keep their numbers: if row 2 of three
      // gives none, 1 and 3 are drawn and the line joins them directly.
      if (!p) continue;
      map.DrawShape(*p, symbols.point);
      if (Check1->isChecked()) map.DrawText(ListView1->CellText(i, 0), *p, symbols.number);
      points.Add(*p);
    }
    // Counts the points gathered and not the rows, since rows may have been passed over.
    if (points.Count() >= 2) map.DrawShape(mo::Line(points), symbols.line);
  }
  // Painted last, so it lies over the line and the row's ordinary marker.
  if (mHighlight) map.DrawShape(*mHighlight, KmlPointSymbols::Marker(0x0000FF));
}
