/*
 * Imports GPX files into three trees, mirrors their points and lines as events on the map's
 * tracking layer, and lets the user gather points in an ordered list that can be saved. An event
 * number ties it together: it stands in a node's tag, indexes mPointNodes and mNumbered, and
 * follows mPrefix in the tag of the layer's event. SelectedNodes, the rows of ListView1 and
 * mSelectedCount describe one selection and must change together. ShowOn connects the map, loads
 * once and activates; the map handlers act only while FormActive is set.
 */
#include "gps/frmGPXReader.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QSet>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "editing/frmExactEdit.h"
#include "foundation/FailureText.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "foundation/VBProgressBar.h"
#include "platform/ctl/SSTab.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// Keys of the events that exist once each. They are not numeric, so NumberOfKey gives 0 for them
// and they live in mMarks, apart from the numbered events.
const QString kCurrentPoint = QStringLiteral("CurrentPoint");
const QString kCurrentLine = QStringLiteral("CurrentLine");
const QString kSelectPoints = QStringLiteral("SelectPoints");
const QString kSnapPoint = QStringLiteral("SnapPoint");

// Red sits in the lowest byte: Rgb(255, 255, 0) is 65535.
constexpr int Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The position in this list is the symbol's index in SetSymbols, so both must keep the same order:
// "当前点" is 3, the yellow point of size 8. An unknown kind gets symbol 0.
int SymbolOfKind(const QString& kind) {
  static const QStringList kinds{QStringLiteral("航点"),   QStringLiteral("航线"),
                                 QStringLiteral("航迹"),   QStringLiteral("当前点"),
                                 QStringLiteral("当前线"), QStringLiteral("选择的点集"),
                                 QStringLiteral("捕捉点")};
  const int i = int(kinds.indexOf(kind));
  return i < 0 ? 0 : i;
}

// The seven symbols of the GPX windows.
void SetSymbols(mo::TrackingLayer& t) {
  struct S {
    int type, style, size, color, outline;
  };
  const S symbols[7] = {
      {mo::moPointSymbol, 0, 4, Rgb(192, 0, 192), Rgb(0, 255, 0)},
      {mo::moLineSymbol, 0, 3, Rgb(0, 255, 0), -1},
      {mo::moLineSymbol, 2, 3, Rgb(0, 255, 0), -1},
      {mo::moPointSymbol, 0, 8, Rgb(255, 255, 0), Rgb(192, 0, 192)},
      {mo::moLineSymbol, 0, 3, Rgb(255, 255, 0), -1},
      {mo::moLineSymbol, 0, 3, Rgb(192, 0, 192), -1},
      {mo::moPointSymbol, 0, 8, Rgb(192, 0, 192), Rgb(0, 255, 0)},
  };
  t.SetSymbolCount(7);
  for (int i = 0; i < 7; ++i) {
    mo::Symbol& s = t.Symbol(i);
    s.SetSymbolType(symbols[i].type);
    s.SetStyle(symbols[i].style);
    s.SetSize(symbols[i].size);
    s.SetColor(symbols[i].color);
    // An outline of -1 marks the line symbols, which are given none.
    if (symbols[i].outline >= 0) s.SetOutlineColor(symbols[i].outline);
  }
}

mo::Line LineThrough(const QList<GpxPoint>& points) {
  mo::Points part;
  for (const GpxPoint& p : points) part.Add(mo::Point(p.X, p.Y));
  return mo::Line(part);
}

}  // namespace

// Becomes null when the window is destroyed, so Instance then builds a new one instead of
// returning a dangling reference.
static QPointer<frmGPXReader> gReader;

frmGPXReader& frmGPXReader::Instance() {
  if (!gReader) gReader = new frmGPXReader(QStringLiteral("GPX阅读器:"), nullptr);
  return *gReader;
}

frmGPXReader* frmGPXReader::Existing() { return gReader; }

frmGPXReader::frmGPXReader(const QString& prefix, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mPrefix(prefix) {
  setWindowTitle(QStringLiteral("GPX阅读器"));
  BuildControls();
}

frmGPXReader::~frmGPXReader() {
  // The tip is created without a parent, so no parent widget deletes it.
  for (const auto& c : mMapConnections) disconnect(c);
  delete mNameTip;
}

QToolButton* frmGPXReader::Button(const QString& name, const QString& text, const QString& tip) {
  auto* b = new QToolButton(this);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(tip);
  b->setAutoRaise(false);
  return b;
}

void frmGPXReader::BuildControls() {
  // The sizes are in twips: at 15 twips per pixel, 4350 by 5520 gives 290 by 368 pixels.
  const double tw = vb::Screen::TwipsPerPixelX();
  resize(int(4350 / tw), int(5520 / tw));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  SSTab1 = new ctl::SSTab(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  layout->addWidget(SSTab1, 1);

  const QString pages[3] = {QStringLiteral("航点"), QStringLiteral("航线"), QStringLiteral("航迹")};
  // Arrays of pointers to the members let one loop build the three pages and still fill TreeView1
  // to TreeView3 and Check1 to Check3.
  ctl::TreeView** trees[3] = {&TreeView1, &TreeView2, &TreeView3};
  QCheckBox** checks[3] = {&Check1, &Check2, &Check3};
  const char* groups[3][3] = {{"Command5", "Command6", "Command7"},
                              {"Command11", "Command10", "Command9"},
                              {"Command14", "Command13", "Command12"}};
  for (int i = 0; i < 3; ++i) {
    QWidget* page = SSTab1->AddTab(pages[i]);
    auto* v = new QVBoxLayout(page);
    auto* tree = new ctl::TreeView(page);
    tree->setObjectName(QStringLiteral("TreeView%1").arg(i + 1));
    tree->SetCheckboxes(true);
    *trees[i] = tree;
    v->addWidget(tree, 1);
    auto* row = new QHBoxLayout;
    auto* check = new QCheckBox(QStringLiteral("标注名称"), page);
    check->setObjectName(QStringLiteral("Check%1").arg(i + 1));
    // Only the waypoint names are labelled at first.
    check->setChecked(i == 0);
    *checks[i] = check;
    row->addWidget(check);
    row->addStretch(1);
    const QString tips[3] = {QStringLiteral("全选"), QStringLiteral("反选"), QStringLiteral("不选")};
    const ListCommand commands[3] = {ListCommand::All, ListCommand::Invert, ListCommand::None};
    for (int k = 0; k < 3; ++k) {
      QToolButton* b = Button(QString::fromLatin1(groups[i][k]), tips[k], tips[k]);
      row->addWidget(b);
      // The commands are captured by value because the local array is gone by the time a button is
      // clicked. Tree numbers count from 1, hence i + 1.
      connect(b, &QToolButton::clicked, this, [this, i, k, commands] { ListCommandClick(i + 1, commands[k]); });
    }
    v->addLayout(row);
    connect(tree, &ctl::TreeView::NodeClick, this, [this, tree](ctl::Node n) { TreeNodeClick(tree, n); });
    connect(tree, &ctl::TreeView::NodeCheck, this, [this, tree](ctl::Node n) { TreeNodeCheck(tree, n); });
    connect(tree, &ctl::TreeView::DblClick, this, [this, tree] { TreeDblClick(tree); });
    // The names are drawn by the handler that follows a draw of the tracking layer, so a changed
    // box needs a refresh to show.
    connect(check, &QCheckBox::clicked, this, [this] { Refresh(); });
  }

  QWidget* listPage = SSTab1->AddTab(QStringLiteral("选择"));
  auto* v = new QVBoxLayout(listPage);
  ListView1 = new ctl::ListView(listPage);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setToolTip(QStringLiteral("Ctrl+Shift+点击在地图上,追加点击的坐标"));
  ListView1->SetFullRowSelect(true);
  ListView1->ColumnHeaders().Add(QStringLiteral("序号"), 600);
  ListView1->ColumnHeaders().Add(QStringLiteral("横坐标"), 1500);
  ListView1->ColumnHeaders().Add(QStringLiteral("纵坐标"), 1500);
  v->addWidget(ListView1, 1);
  mListButtons = new QHBoxLayout;
  Check4 = new QCheckBox(QStringLiteral("标注名称"), listPage);
  Check4->setObjectName(QStringLiteral("Check4"));
  mListButtons->addWidget(Check4);
  mListButtons->addStretch(1);
  Command17 = Button(QStringLiteral("Command17"), QStringLiteral("↓"), QStringLiteral("向下移动选择的行"));
  Command19 = Button(QStringLiteral("Command19"), QStringLiteral("↑"), QStringLiteral("向上移动选择的行"));
  Command15 = Button(QStringLiteral("Command15"), QStringLiteral("删"), QStringLiteral("删除选择的行"));
  Command16 = Button(QStringLiteral("Command16"), QStringLiteral("清"), QStringLiteral("删除所有行"));
  Command4 = Button(QStringLiteral("Command4"), QStringLiteral("存"), QStringLiteral("传输当前选择的坐标"));
  for (QToolButton* b : {Command17, Command19, Command15, Command16, Command4}) mListButtons->addWidget(b);
  v->addLayout(mListButtons);
  connect(Check4, &QCheckBox::clicked, this, [this] { Refresh(); });
  connect(ListView1, &ctl::ListView::ItemClick, this,
          [this](ctl::ListItem item) { ShowCurrent(item.Tag().toString()); });
  connect(Command17, &QToolButton::clicked, this, [this] { MoveRow(1); });
  connect(Command19, &QToolButton::clicked, this, [this] { MoveRow(-1); });
  connect(Command15, &QToolButton::clicked, this, [this] { Command15_Click(); });
  connect(Command16, &QToolButton::clicked, this, [this] { Command16_Click(); });
  connect(Command4, &QToolButton::clicked, this, [this] { Command4_Click(); });
  SSTab1->SetTab(3);

  mWindowButtons = new QHBoxLayout;
  Command1 = Button(QStringLiteral("Command1"), QStringLiteral("开"), QStringLiteral("打开GPX文件"));
  Command2 = Button(QStringLiteral("Command2"), QStringLiteral("删"), QStringLiteral("删除所有导入的数据"));
  Command8 = Button(QStringLiteral("Command8"), QStringLiteral("中"), QStringLiteral("居中显示"));
  Command3 = Button(QStringLiteral("Command3"), QStringLiteral("返"), QStringLiteral("返回"));
  mWindowButtons->addWidget(Command1);
  mWindowButtons->addWidget(Command2);
  mWindowButtons->addWidget(Command8);
  mWindowButtons->addStretch(1);
  mWindowButtons->addWidget(Command3);
  layout->addLayout(mWindowButtons);
  connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QToolButton::clicked, this, [this] { Command2_Click(); });
  connect(Command8, &QToolButton::clicked, this, [this] { Command8_Click(); });
  connect(Command3, &QToolButton::clicked, this, [this] { Command3_Click(); });
}

// --- life ---

void frmGPXReader::ShowOn(mo::Map* map, QWidget* owner) {
  if (Map1 != map) {
    Map1 = map;
    ConnectMap();
  }
  // Passing the present flags keeps this a tool window, as setParent without them would reset the
  // window type. Reparenting also hides a widget, so show() has to come later.
  if (owner && parentWidget() != owner) setParent(owner, windowFlags());
  // Needs Map1 already set, since loading puts the symbols on the map's layer.
  if (!mLoaded) Form_Load();
  show();
  raise();
  activateWindow();
  Form_Activate();
}

void frmGPXReader::ConnectMap() {
  // Old connections go first, so a former map no longer reaches this window. A null map leaves it
  // with none.
  for (const auto& c : mMapConnections) disconnect(c);
  mMapConnections.clear();
  if (!Map1) return;
  mMapConnections.push_back(connect(Map1, &mo::Map::MouseMove, this, &frmGPXReader::Map1_MouseMove));
  mMapConnections.push_back(connect(Map1, &mo::Map::MouseDown, this, &frmGPXReader::Map1_MouseDown));
  mMapConnections.push_back(
      connect(Map1, &mo::Map::AfterTrackingLayerDraw, this, &frmGPXReader::Map1_AfterTrackingLayerDraw));
}

void frmGPXReader::Form_Load() {
  mLoaded = true;
  if (!Map1) return;
  SetSymbols(Map1->TrackingLayer());
  // The destructor leaves events on the layer, so a new window with the same prefix starts by
  // removing them.
  RemoveOwnEvents();
}

void frmGPXReader::Form_Activate() {
  // Must be set before the refresh, because the draw handler returns at once without it and no
  // names would appear.
  FormActive = true;
  if (!Map1) return;
  Map1->TrackingLayer().SetVisible(true);
  Refresh();
}

// The close box does what 返回 does: the window stays loaded, its map
// handlers stop and the tracking layer is hidden (the import window also
// brings the precise editor back).
void frmGPXReader::closeEvent(QCloseEvent* event) {
  // A window already hidden by 返回 has done this work, so it is not repeated.
  if (isVisible()) Command3_Click();
  event->accept();
}

void frmGPXReader::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A tool window counts as active while its owner is; a hidden one is not
  // activated (it would take the map's clicks again).
  if (event->type() == QEvent::ActivationChange && isVisible() && isActiveWindow() && mLoaded) Form_Activate();
}

void frmGPXReader::HideTrackingLayer() {
  if (!Map1) return;
  Map1->TrackingLayer().SetVisible(false);
  Refresh();
}

void frmGPXReader::Refresh() {
  if (Map1) Map1->TrackingLayer().Refresh(true);
}

void frmGPXReader::Command3_Click() {
  // Cleared first, so the map handlers are already idle when the last refresh runs.
  FormActive = false;
  hide();
  HideTrackingLayer();
}

// --- events of the tracking layer ---

int frmGPXReader::NumberOfKey(QStringView key) const {
  // Gives the event number that a key spells, or 0. With EventNumber() at 100, "42" gives 42,
  // while "042", "101" and "CurrentPoint" give 0. Refusing leading zeros leaves one spelling per
  // number, and the limit of ten characters keeps the sum well within qint64.
  if (key.isEmpty() || key.size() > 10 || key.front() == u'0') return 0;
  qint64 n = 0;
  for (QChar c : key) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c.unicode() - u'0');
  }
  return n <= mReader.EventNumber() ? int(n) : 0;
}

mo::GeoEvent frmGPXReader::Event(const QString& key) const {
  const int n = NumberOfKey(key);
  // Numbered keys are looked up by index with a bounds check, all others in mMarks. A handle whose
  // index is negative counts as nothing, so callers need only test IsNothing().
  const mo::GeoEvent e = n == 0 ? mMarks.value(key) : size_t(n) < mNumbered.size() ? mNumbered[size_t(n)] : mo::GeoEvent();
  return e.Index() < 0 ? mo::GeoEvent() : e;
}

void frmGPXReader::Keep(const QString& key, const mo::GeoEvent& e) {
  const int n = NumberOfKey(key);
  if (n == 0) {
    // Storing a null event forgets a mark; for a number it only empties the slot, so the other
    // indexes stay valid.
    if (e.IsNothing())
      mMarks.remove(key);
    else
      mMarks.insert(key, e);
    return;
  }
  // One more than the highest number, because numbers start at 1 and slot 0 stays unused.
  if (size_t(n) >= mNumbered.size()) mNumbered.resize(size_t(mReader.EventNumber()) + 1);
  mNumbered[size_t(n)] = e;
}

QString frmGPXReader::AddTrackingEvent(const mo::Shape& shape, const QString& kind, const QString& key) {
  if (!Map1) return key;
  // An empty key draws a fresh number, which is returned so that the caller can find the event
  // again.
  const QString k = key.isEmpty() ? QString::number(mReader.NextEventNumber()) : key;
  mo::GeoEvent e = Event(k);
  if (e.IsNothing()) {
    // The tag joins prefix and key, for example "GPX阅读器:42". Map1_MouseMove cuts the prefix off to
    // get back to the tree node.
    e = Map1->TrackingLayer().AddEvent(shape, SymbolOfKind(kind));
    e.SetTag(mPrefix + k);
    Keep(k, e);
  } else {
    // An existing event only gets the new shape and keeps its symbol; kind is ignored then. This
    // is how the marks move without piling up on the layer.
    e.SetShape(shape);
  }
  return k;
}

void frmGPXReader::RemoveTrackingEvent(const QString& key) {
  const mo::GeoEvent e = Event(key);
  // The stored handle is dropped first; the local copy still gives the index to remove.
  Keep(key, mo::GeoEvent());
  if (!e.IsNothing() && Map1) Map1->TrackingLayer().RemoveEvent(e.Index());
}

void frmGPXReader::RemoveOwnEvents() {
  mNumbered.clear();
  mMarks.clear();
  if (!Map1) return;
  Map1->TrackingLayer().RemoveEventsWithTagPrefix(mPrefix);
}

// --- reading ---

bool frmGPXReader::LoadGpxFile(const QString& path) {
  GpxContent c;
  if (!mReader.LoadGpxFile(path, &c)) {
    // An empty refusal means that no message is shown; the import still counts as failed.
    if (!mReader.Refusal().isEmpty()) vb::MsgBox(mReader.Refusal(), vb::vbExclamation, QStringLiteral("提示"));
    return false;
  }
  mSkipped += c.SkippedPoints;
  // Both vectors are sized before any node is made, since pointNode writes mPointNodes[p.Event]
  // without a check: no event number of the file may exceed EventNumber().
  mPointNodes.resize(size_t(mReader.EventNumber()) + 1);
  mNumbered.resize(size_t(mReader.EventNumber()) + 1);
  // Three stages: waypoints, routes, tracks; route steps let no events run.
  VBProgressBar progress;
  progress.SetProgressBar(3, true, 100, QStringLiteral("进度条"));
  // Adds one point everywhere it must be known: a node (at the root for a waypoint, otherwise
  // under parent), its tag, its slot in mPointNodes and its event on the map.
  const auto pointNode = [&](ctl::TreeView* tree, const ctl::Node& parent, const GpxPoint& p) {
    const ctl::Node n = parent ? tree->Nodes().Add(parent, ctl::tvwChild, QString(), p.Name)
                               : tree->Nodes().Add(QString(), ctl::tvwLast, QString(), p.Name);
    n.SetTag(p.Tag());
    mPointNodes[size_t(p.Event)] = n;
    AddTrackingEvent(mo::Shape(mo::Point(p.X, p.Y)), QStringLiteral("航点"), QString::number(p.Event));
  };
  progress.SetProgressBarChild(int(c.Waypoints.size()), QStringLiteral("正在导入航点..."));
  for (const GpxPoint& p : c.Waypoints) {
    pointNode(TreeView1, ctl::Node(), p);
    progress.AddProgressBar(true);
  }
  progress.SetProgressBarChild(int(c.Routes.size()), QStringLiteral("正在导入航线..."));
  for (const GpxPath& r : c.Routes) {
    const ctl::Node n = TreeView2->Nodes().Add(QString(), ctl::tvwLast, r.Key, r.Name);
    // A route's tag is its bare event number, without commas; that is how IsPoint tells a route
    // without points from a point.
    n.SetTag(r.Event);
    for (const GpxPoint& p : r.Points) pointNode(TreeView2, n, p);
    // A route without points keeps its node but gets no event, so there is nothing to draw or
    // centre on.
    if (!r.Points.isEmpty())
      AddTrackingEvent(mo::Shape(LineThrough(r.Points)), QStringLiteral("航线"), QString::number(r.Event));
    progress.AddProgressBar(false);
  }
  progress.SetProgressBarChild(int(c.Tracks.size()), QStringLiteral("正在导入航迹..."));
  for (const GpxTrack& t : c.Tracks) {
    // The track node gets no tag, as only its segments have events.
    const ctl::Node tn = TreeView3->Nodes().Add(QString(), ctl::tvwLast, t.Key, t.Name);
    for (const GpxPath& s : t.Segments) {
      const ctl::Node sn = TreeView3->Nodes().Add(tn, ctl::tvwChild, s.Key, s.Name);
      sn.SetTag(s.Event);
      for (const GpxPoint& p : s.Points) pointNode(TreeView3, sn, p);
      if (!s.Points.isEmpty())
        AddTrackingEvent(mo::Shape(LineThrough(s.Points)), QStringLiteral("航迹"), QString::number(s.Event));
    }
    progress.AddProgressBar(true);
  }
  progress.CloseProgressBar();
  return true;
}

// --- commands ---

void frmGPXReader::Command1_Click() {
  const QString path = myVBDialog().OpenDialog(QStringLiteral("GPX文件"), QStringLiteral("GPX"), QString(),
                                               QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  if (path.isEmpty()) return;
  LoadGpxFile(path);
  Command8_Click();
  Refresh();
}

void frmGPXReader::Command2_Click() {
  if (vb::MsgBox(QStringLiteral("确定要删除所有导入的数据吗？"), vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) != vb::vbYes)
    return;
  TreeView1->Nodes().Clear();
  TreeView2->Nodes().Clear();
  TreeView3->Nodes().Clear();
  // The nodes are gone from the trees, so every handle kept to them is dropped too: the index, the
  // selection and the snapped node.
  mPointNodes.clear();
  SelectedNodes.clear();
  mSelectedCount.clear();
  mSnapNode = ctl::Node();
  ListView1->ListItems().Clear();
  RemoveOwnEvents();
  Refresh();
}

void frmGPXReader::Command8_Click() {
  if (!Map1) return;
  mo::Points points;
  const mo::TrackingLayer& t = Map1->TrackingLayer();
  for (int i = 0; i < t.EventCount(); ++i) {
    // Only this window's points count. Routes and tracks are covered through their own points,
    // each of which has an event; the line made of them serves merely as an extent to centre on.
    if (const mo::Point* p = t.ShapeAt(i).AsPoint())
      if (t.Event(i).Tag().startsWith(mPrefix)) points.Add(*p);
  }
  if (points.Count() == 0) return;
  mMoNormal.CenterAtFeature(*Map1, mo::Shape(mo::Line(points)));
}

void frmGPXReader::Command16_Click() {
  // Nodes count from 1. All three trees are unticked directly and the selection is emptied as a
  // whole, instead of removing point by point.
  for (ctl::TreeView* tree : {TreeView1, TreeView2, TreeView3})
    for (int i = 1; i <= tree->Nodes().Count(); ++i) tree->Nodes().Item(i).SetChecked(false);
  SelectedNodes.clear();
  mSelectedCount.clear();
  RemoveTrackingEvent(kSelectPoints);
  ListView1->ListItems().Clear();
  Refresh();
}

void frmGPXReader::Command15_Click() {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (!item) return;
  // Rows count from 1 and SelectedNodes from 0, so row 3 belongs to SelectedNodes[2].
  const int s = item.Index();
  const ctl::Node node = FindNodeByKey(item.Tag().toString());
  if (node) node.SetChecked(false);
  if (s >= 1 && s <= int(SelectedNodes.size())) RemoveSelectedPoint(SelectedNodes[size_t(s - 1)], true);
}

void frmGPXReader::MoveRow(int step) {
  const ctl::ListItem item = ListView1->SelectedItem();
  if (!item) return;
  ListView1->setFocus();
  const int s = item.Index();
  const int t = s + step;
  // The first row cannot go up nor the last one down: from row 1 with step -1, t is 0 and nothing
  // moves.
  if (t < 1 || t > ListView1->ListItems().Count()) return;
  const ctl::ListItem a = ListView1->ListItems().Item(s), b = ListView1->ListItems().Item(t);
  // The rows stay in place and swap their contents, tag included, so the first row's values are
  // saved before they are overwritten.
  const QString text = a.Text(), x = a.SubItems(1), y = a.SubItems(2);
  const QVariant tag = a.Tag();
  a.SetText(b.Text());
  a.SetSubItems(1, b.SubItems(1));
  a.SetSubItems(2, b.SubItems(2));
  a.SetTag(b.Tag());
  b.SetText(text);
  b.SetSubItems(1, x);
  b.SetSubItems(2, y);
  b.SetTag(tag);
  // The same swap in SelectedNodes keeps it parallel to the list. The line through the points
  // depends on this order, hence the redraw below.
  std::swap(SelectedNodes[size_t(s - 1)], SelectedNodes[size_t(t - 1)]);
  b.EnsureVisible();
  ListView1->SetSelectedItem(b);
  RedrawSelectedPoints();
  Refresh();
}

void frmGPXReader::ListCommandClick(int treeNumber, ListCommand command) {
  ctl::TreeView* tree = Tree(treeNumber);
  if (!tree) return;
  // The whole tree in one pass: points leaving the list lose their first
  // row, points joining it are appended in tree order.
  QSet<QString> leaving;
  std::vector<ctl::Node> joining;
  for (int i = 1; i <= tree->Nodes().Count(); ++i) {
    const ctl::Node n = tree->Nodes().Item(i);
    const bool ticked = command == ListCommand::All ? true
                        : command == ListCommand::None ? false
                                                       : !n.Checked();
    n.SetChecked(ticked);
    // Routes, tracks and segments are ticked as well, but only points enter the list.
    if (!IsPoint(n)) continue;
    if (ticked)
      joining.push_back(n);
    else
      leaving.insert(TagPiece(n, 3));
  }
  RemoveSelectedPoints(leaving);
  // Duplicates are refused, so ticking all adds just the points that are not listed yet; the line
  // is redrawn once afterwards instead of per point.
  for (const ctl::Node& n : joining) AddSelectedPoint(n, false, false);
  RedrawSelectedPoints();
}

void frmGPXReader::Command4_Click() {
  const int rows = ListView1->ListItems().Count();
  if (rows == 0) return;
  const QString path = myVBDialog()
                           .SaveDialog(QStringLiteral("所有文件"), QStringLiteral("*"),
                                       QStringLiteral("GPS文件|*.GPS|所有文件|*.*"),
                                       QStringLiteral("请选择保存文件的位置"), 0, QString(), QString())
                           .trimmed();
  if (path.isEmpty()) return;
  QStringList lines;
  for (int i = 1; i <= rows; ++i) {
    const ctl::ListItem r = ListView1->ListItems().Item(i);
    // One "X,Y" line per row in list order; names are not written.
    lines << r.SubItems(1).trimmed() + QLatin1Char(',') + r.SubItems(2).trimmed();
  }
  if (QString why; !myVBFile().OutputText(path, lines, &why))
    vb::MsgBox(FailureText(QStringLiteral("保存"), why), vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
}

// --- trees ---

ctl::TreeView* frmGPXReader::Tree(int tree) const {
  return tree == 1 ? TreeView1 : tree == 2 ? TreeView2 : tree == 3 ? TreeView3 : nullptr;
}

QString frmGPXReader::TagPiece(const ctl::Node& node, int index) {
  const QString tag = node.Tag().toString();
  // Pieces count from 1: in "120.5,31.2,7" piece 3 is "7". A tag without commas has no piece 3 and
  // gives an empty text, which leads to no event.
  return tag.section(QLatin1Char(','), index - 1, index - 1);
}

// A point node carries its "X,Y,key" tag; routes, tracks and segments, with
// or without points, do not.
bool frmGPXReader::IsPoint(const ctl::Node& node) {
  return node && node.Children() == 0 && node.Tag().toString().count(QLatin1Char(',')) == 2;
}

ctl::Node frmGPXReader::FindNodeByKey(const QString& key) const {
  const int n = NumberOfKey(key);
  // Slots that belong to routes and segments are never filled, so their numbers give an empty
  // node, as does a key that is no number.
  return n > 0 && size_t(n) < mPointNodes.size() ? mPointNodes[size_t(n)] : ctl::Node();
}

void frmGPXReader::TreeNodeClick(ctl::TreeView* tree, const ctl::Node& node) {
  if (!node) return;
  if (IsPoint(node)) {
    ShowCurrent(TagPiece(node, 3));
    return;
  }
  // A route, or a segment of a track: the current line, shown at twice its
  // extent. A track node does nothing.
  const bool line = node.Children() > 0 && (tree == TreeView2 ? !node.Parent() : tree == TreeView3 && node.Parent());
  if (!line || !Map1) return;
  const QString key = node.Tag().toString();
  ShowCurrent(key);
  const mo::GeoEvent e = Event(key);
  if (!e.IsNothing()) mMoNormal.CenterAtFeature(*Map1, e.GetShape());
}

void frmGPXReader::TreeDblClick(ctl::TreeView* tree) {
  const ctl::Node node = tree->SelectedItem();
  // Nodes with children are left to the single click, which already centres on a line.
  if (!node || node.Children() > 0 || !Map1) return;
  const mo::GeoEvent e = Event(TagPiece(node, 3));
  if (!e.IsNothing()) mMoNormal.CenterAtFeature(*Map1, e.GetShape());
}

void frmGPXReader::TreeNodeCheck(ctl::TreeView* tree, const ctl::Node& node) {
  CheckNode(node);
  TreeNodeClick(tree, node);
}

void frmGPXReader::CheckNode(const ctl::Node& node) {
  if (!node) return;
  // A single point changes the list directly and is redrawn at once. A childless route also comes
  // this way, but it is no point and so never enters the list.
  if (node.Children() == 0) {
    if (node.Checked())
      AddSelectedPoint(node, true, false);
    else
      RemoveSelectedPoint(node, true);
  } else {
    // The points below take the node's state and join or leave the list in
    // tree order; the point set is drawn once, after the whole cascade (a
    // day's track holds tens of thousands of points).
    std::vector<ctl::Node> points;
    CheckChildren(node.Child(), &points);
    if (node.Checked()) {
      for (const ctl::Node& n : points) AddSelectedPoint(n, false, false);
    } else {
      // Collecting the keys lets one pass over the selection remove them all, where a search per
      // point would scan the list each time.
      QSet<QString> leaving;
      for (const ctl::Node& n : points)
        if (IsPoint(n)) leaving.insert(TagPiece(n, 3));
      RemoveSelectedPoints(leaving);
    }
    RedrawSelectedPoints();
  }
  CheckParents(node);
}

void frmGPXReader::CheckChildren(const ctl::Node& first, std::vector<ctl::Node>* points) {
  for (ctl::Node n = first; n; n = n.Next()) {
    // The parent is set before its children are visited, so the state of the clicked node reaches
    // every level below it.
    n.SetChecked(n.Parent().Checked());
    if (n.Children() == 0)
      points->push_back(n);
    else
      CheckChildren(n.Child(), points);
  }
}

void frmGPXReader::CheckParents(const ctl::Node& node) {
  // Ticking travels up to the root: a ticked point ticks its segment, then the track. Unticking
  // stops at once and leaves the parents as they are.
  for (ctl::Node n = node; n.Checked() && n.Parent(); n = n.Parent()) n.Parent().SetChecked(true);
}

// --- the point set ---

void frmGPXReader::AppendRow(const ctl::Node& node) {
  const ctl::ListItem row = ListView1->ListItems().Add(node.Text());
  row.SetSubItems(1, TagPiece(node, 1));
  row.SetSubItems(2, TagPiece(node, 2));
  // The point's key in the row's tag leads from the row back to its event and node.
  row.SetTag(TagPiece(node, 3));
}

void frmGPXReader::FillList() {
  ListView1->ListItems().Clear();
  for (const ctl::Node& n : SelectedNodes) AppendRow(n);
}

void frmGPXReader::AddSelectedPoint(const ctl::Node& node, bool redraw, bool allowDuplicate) {
  if (!IsPoint(node)) return;
  const QString key = TagPiece(node, 3);
  // The count per key answers this without a search through the selection. A click on the map
  // allows duplicates, so the line can come back to a point already listed.
  if (!allowDuplicate && mSelectedCount.value(key) > 0) return;
  SelectedNodes.push_back(node);
  ++mSelectedCount[key];
  AppendRow(node);
  if (redraw) RedrawSelectedPoints();
}

void frmGPXReader::RemoveSelectedPoint(const ctl::Node& node, bool redraw) {
  const QString key = TagPiece(node, 3);
  for (size_t i = 0; i < SelectedNodes.size(); ++i) {
    // Only the first entry of the node is removed, together with its row and one unit of its
    // count.
    if (SelectedNodes[i] != node) continue;
    SelectedNodes.erase(SelectedNodes.begin() + qsizetype(i));
    ListView1->ListItems().Remove(int(i) + 1);
    if (--mSelectedCount[key] <= 0) mSelectedCount.remove(key);
    break;
  }
  if (redraw) RedrawSelectedPoints();
}

void frmGPXReader::RemoveSelectedPoints(QSet<QString> keys) {
  if (keys.isEmpty()) return;
  std::vector<ctl::Node> kept;
  kept.reserve(SelectedNodes.size());
  for (const ctl::Node& n : SelectedNodes) {
    const QString key = TagPiece(n, 3);
    // remove() is true just once per key, so only the first entry of each point leaves: from A, B,
    // A with key A, the list becomes B, A. The set is passed by value because it is used up here.
    if (keys.remove(key)) {
      if (--mSelectedCount[key] <= 0) mSelectedCount.remove(key);
      continue;
    }
    kept.push_back(n);
  }
  // Nothing was removed, so the rows need no rebuilding.
  if (kept.size() == SelectedNodes.size()) return;
  SelectedNodes.swap(kept);
  FillList();
}

void frmGPXReader::RedrawSelectedPoints() {
  if (SelectedNodes.empty()) {
    RemoveTrackingEvent(kSelectPoints);
    return;
  }
  mo::Points part;
  for (const ctl::Node& n : SelectedNodes) {
    bool okX = false, okY = false;
    const double x = TagPiece(n, 1).toDouble(&okX), y = TagPiece(n, 2).toDouble(&okY);
    // A coordinate that does not parse leaves its point out of the line; the row stays.
    if (okX && okY) part.Add(mo::Point(x, y));
  }
  AddTrackingEvent(mo::Shape(mo::Line(part)), QStringLiteral("选择的点集"), kSelectPoints);
}

void frmGPXReader::ShowCurrent(const QString& key) {
  const mo::GeoEvent e = Event(key);
  if (e.IsNothing()) return;
  const mo::Shape s = e.GetShape();
  if (s.AsPoint()) {
    // At most one of the two marks remains: showing a point removes the current line, and the
    // other way round.
    AddTrackingEvent(s, QStringLiteral("当前点"), kCurrentPoint);
    RemoveTrackingEvent(kCurrentLine);
  } else if (s.AsLine()) {
    AddTrackingEvent(s, QStringLiteral("当前线"), kCurrentLine);
    RemoveTrackingEvent(kCurrentPoint);
  }
}

// --- map side ---

void frmGPXReader::Map1_MouseMove(int, int, double x, double y) {
  if (!FormActive || !Map1) return;
  const mo::Point p = Map1->ToMapPoint(x, y);
  // The previous snap mark is itself a point on the layer, so it has to go before the search or it
  // would be found again.
  RemoveTrackingEvent(kSnapPoint);
  mSnapNode = ctl::Node();
  const double widthTwips = Map1->width() * vb::Screen::TwipsPerPixelX();
  if (widthTwips <= 0) return;
  // Thirty twips expressed in map units: a map 15000 twips wide showing an extent of 1000 gives 30
  // * 1000 / 15000 = 2.
  const double tolerance = 30 * Map1->Extent().Width() / widthTwips;
  const mo::TrackingLayer& t = Map1->TrackingLayer();
  for (int i = 0; i < t.EventCount(); ++i) {
    const mo::Point* q = t.ShapeAt(i).AsPoint();
    // The first point within the tolerance wins, in the layer's order, even if a later one lies
    // nearer.
    if (!q || std::hypot(q->X() - p.X(), q->Y() - p.Y()) >= tolerance) continue;
    const QString tag = t.Event(i).Tag();
    // A point with another tag, or one of the marks, yields no node: it shows the snap symbol, but
    // a click on it adds nothing.
    if (tag.startsWith(mPrefix)) mSnapNode = FindNodeByKey(tag.mid(mPrefix.size()));
    AddTrackingEvent(mo::Shape(*q), QStringLiteral("捕捉点"), kSnapPoint);
    // Leaving here matters, as the event just added has changed the collection being walked.
    return;
  }
}

void frmGPXReader::Map1_MouseDown(int, int, double, double) {
  if (!FormActive || !Map1) return;
  // Existing() is used so that a click does not create the editor; an open one forgets its own
  // clicked point.
  if (frmExactEdit* editor = frmExactEdit::Existing()) editor->ClickPoint.reset();
  // The node comes from the last mouse move, so the click's own coordinates are not needed.
  if (!mSnapNode) return;
  mSnapNode.SetChecked(true);
  AddSelectedPoint(mSnapNode, true, true);
  if (!mNameTip) mNameTip = new MoTip();
  mNameTip->Show(Map1, mSnapNode.Text());
  ShowCurrent(TagPiece(mSnapNode, 3));
}

void frmGPXReader::Map1_AfterTrackingLayerDraw(QPainter*) {
  if (!FormActive || !Map1) return;
  mo::TextSymbol symbol;
  QFont font = symbol.Font();
  font.setPointSize(9);
  font.setBold(false);
  symbol.SetFont(font);
  const auto drawNames = [&](ctl::TreeView* tree, bool pointsOnly) {
    for (int i = 1; i <= tree->Nodes().Count(); ++i) {
      const ctl::Node n = tree->Nodes().Item(i);
      // For routes and tracks this skips the nodes that have points below them, so their points
      // are labelled and their own names are not.
      if (pointsOnly && n.Children() > 0) continue;
      const mo::GeoEvent e = Event(TagPiece(n, 3));
      if (!e.IsNothing()) Map1->DrawText(n.Text(), e.GetShape(), symbol);
    }
  };
  if (Check1->isChecked()) drawNames(TreeView1, false);
  if (Check2->isChecked()) drawNames(TreeView2, true);
  if (Check3->isChecked()) drawNames(TreeView3, true);
  if (Check4->isChecked())
    for (int i = 1; i <= ListView1->ListItems().Count(); ++i) {
      const ctl::ListItem r = ListView1->ListItems().Item(i);
      // Rows are labelled through their key, so a row whose event is gone is passed over.
      const mo::GeoEvent e = Event(r.Tag().toString());
      if (!e.IsNothing()) Map1->DrawText(r.Text(), e.GetShape(), symbol);
    }
}
