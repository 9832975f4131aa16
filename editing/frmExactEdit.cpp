/*
 * Edits a feature's vertices as rows of numbers. The engine's show event leads to LoadEditFeature,
 * which fills ListView1 from the picked feature or leaves it empty for a new one; CreateShap turns
 * the rows back into a shape, and saving hands that shape to SaveExactEdit. KeyAll tells whether
 * editing is locked to an object and has to agree with the engine's lock and with Frame1 being
 * enabled. mSavedRows holds the rows last loaded or saved, and a list that differs from it counts
 * as unsaved. The window must be bound to a map and an engine before it can work.
 */
#include "editing/frmExactEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "coords/CoordinateGlobals.h"
#include "coordwin/CoordinateListEditor.h"
#include "coordwin/CoordinateListRows.h"
#include "coordwin/SiteText.h"
#include "editing/ExactEditSave.h"
#include "editing/MoEdit.h"
#include "foundation/UnsavedEdits.h"
#include "map/core/MapMouse.h"
#include "platform/mo/Map.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// Only the width varies, as the vertex panel comes and goes; see SetFormWidthTwips.
constexpr int kDesignHeightTwips = 5880;

// Stands in both coordinate cells of a row that separates two parts.
const QString& PartText() {
  static const QString text = QStringLiteral("Part");
  return text;
}

// A number as the list writes coordinates.
QString CoordinateText(double v) { return vb::CStr(v); }

// On failure the target keeps its old value, so callers must look at the result before using it.
bool Numeric(const QString& text, double* value) {
  bool ok = false;
  const double v = vb::CDbl(text, &ok);
  if (ok) *value = v;
  return ok;
}

// The parts of a list: runs of vertex rows between Part rows, each kept
// when it holds at least `least` vertices. Other rows count for nothing.
std::vector<mo::Points> ListParts(const ctl::ListView& list, int least) {
  std::vector<mo::Points> parts;
  mo::Points group;
  // Ends the current run. A run that is too short is dropped without notice, and group is set anew
  // because it may have been moved from.
  auto close = [&] {
    if (group.Count() >= least) parts.push_back(std::move(group));
    group = mo::Points();
  };
  const int n = list.ListItems().Count();
  for (int i = 1; i <= n; ++i) {
    const QString x = list.CellText(i, 1);
    const QString y = list.CellText(i, 2);
    double vx = 0, vy = 0;
    // Both cells must be numbers; a row with only one, or with other text, neither adds a vertex
    // nor ends the part.
    if (Numeric(x, &vx) && Numeric(y, &vy))
      group.Add(mo::Point(vx, vy));
    else if (x == PartText() && y == PartText())
      close();
  }
  // The last part has no Part row after it. With least = 3, the rows vertex, vertex, Part, vertex,
  // vertex, vertex give one part, the second.
  close();
  return parts;
}

template <class T>
mo::Shape ShapeOfParts(std::vector<mo::Points> parts) {
  // No part left means a shape that is nothing, not an empty line or polygon, so callers can test
  // it with IsNothing.
  if (parts.empty()) return mo::Shape();
  T shape;
  for (mo::Points& p : parts) shape.Parts().Add(std::move(p));
  return mo::Shape(std::move(shape));
}

constexpr auto& ImageButton = CoordinateListEditor::ImageButton;

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

constexpr auto& SetRow = CoordinateListRows::SetCells;

void AddColumns(ctl::ListView* list) {
  // Wide enough for a zone-prefixed easting with its decimals.
  list->ColumnHeaders().Add(QStringLiteral("序号"), 600);
  list->ColumnHeaders().Add(QStringLiteral("横坐标"), 2000);
  list->ColumnHeaders().Add(QStringLiteral("纵坐标"), 2000);
  list->SetFullRowSelect(true);
}

// Becomes null when the owner destroys the window, after which Instance builds a fresh one.
QPointer<frmExactEdit>& TheInstance() {
  static QPointer<frmExactEdit> instance;
  return instance;
}

}  // namespace

// ---- the instance ---------------------------------------------------------

frmExactEdit& frmExactEdit::Instance() {
  QPointer<frmExactEdit>& instance = TheInstance();
  if (!instance) instance = new frmExactEdit();
  return *instance;
}

frmExactEdit* frmExactEdit::Existing() { return TheInstance().data(); }

frmExactEdit::frmExactEdit(QWidget* parent) : QWidget(parent) {
  // A fixed tool frame with a caption only, kept out of the task bar.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QStringLiteral("精确编辑"));
  QFont f = font();
  f.setPointSize(9);
  setFont(f);
  // The controls must exist before the width is set and before the check for unsaved edits is
  // given ListView1 to read.
  BuildControls();
  SetFormWidthTwips(kNarrowTwips);
  Edits = new UnsavedEdits(this);
  // Only the list counts: the boxes enter coordinates into it.
  Edits->Ignore(this);
  // Unsaved is judged by comparing contents, so a change that is undone by hand no longer counts.
  Edits->SetModel([this] { return Rows(*ListView1) != mSavedRows; });
}

frmExactEdit::~frmExactEdit() {
  // Uses the map the filter was put on, which ConnectMap keeps apart from Map1.
  if (mFilteredMap) mFilteredMap->removeEventFilter(this);
}

void frmExactEdit::BuildControls() {
  Frame1 = new QFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  // Stays disabled until LoadEditFeature has an object to edit or a new one to enter.
  Frame1->setEnabled(false);

  Label1 = new QLabel(QStringLiteral("图层信息:"), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Check1 = new QCheckBox(QStringLiteral("显示序号"), Frame1);
  Check1->setObjectName(QStringLiteral("Check1"));
  Check1->setChecked(true);
  Check2 = new QCheckBox(QStringLiteral("锁定编辑对象"), Frame1);
  Check2->setObjectName(QStringLiteral("Check2"));
  Command22 = Button(Frame1, "Command22", QStringLiteral("重新选择"));

  ListView1 = new ctl::ListView(Frame1);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  AddColumns(ListView1);
  ListView1->setToolTip(QStringLiteral("Ctrl+Shift+点击在地图上,追加点击的坐标"));

  Frame6 = new QFrame(Frame1);
  Frame6->setObjectName(QStringLiteral("Frame6"));
  Command1 = ImageButton(Frame6, "Command1", QStringLiteral("开"), QStringLiteral("打开GPS文件"));
  Command12 = ImageButton(Frame6, "Command12", QStringLiteral("GPX"), QStringLiteral("导入GPX文件"));
  Command2 = ImageButton(Frame6, "Command2", QStringLiteral("KML"), QStringLiteral("导入KML文件"));
  Command3 = ImageButton(Frame6, "Command3", QStringLiteral("＋"), QStringLiteral("插入到最后"));
  Command4 = ImageButton(Frame6, "Command4", QStringLiteral("插"), QStringLiteral("插入到选择的行"));
  Command5 = ImageButton(Frame6, "Command5", QStringLiteral("改"), QStringLiteral("编辑选择的行"));
  Command6 = ImageButton(Frame6, "Command6", QStringLiteral("－"), QStringLiteral("删除选择的行"));
  Command9 = ImageButton(Frame6, "Command9", QStringLiteral("↓"), QStringLiteral("向下移动选择的行"));
  Command10 = ImageButton(Frame6, "Command10", QStringLiteral("↑"), QStringLiteral("向上移动选择的行"));
  Command8 = ImageButton(Frame6, "Command8", QStringLiteral("P"), QStringLiteral("编辑选择的行为Part"));
  Command7 = ImageButton(Frame6, "Command7", QStringLiteral("清"), QStringLiteral("删除所有行"));
  Command11 = ImageButton(Frame6, "Command11", QStringLiteral("存"), QStringLiteral("保存为GPS文件"));
  auto* buttons = new QHBoxLayout(Frame6);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  for (QToolButton* b : {Command1, Command12, Command2, Command3, Command4, Command5, Command6,
                         Command9, Command10, Command8, Command7, Command11})
    buttons->addWidget(b);
  buttons->addStretch(1);

  SiteText1 = new SiteText(Frame1);
  SiteText1->setObjectName(QStringLiteral("SiteText1"));
  Label2 = new QLabel(QStringLiteral("对象信息:"), Frame1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label2->setTextFormat(Qt::PlainText);

  auto* checks = new QHBoxLayout;
  checks->addWidget(Check1);
  checks->addWidget(Check2);
  checks->addStretch(1);
  checks->addWidget(Command22);
  auto* entry = new QHBoxLayout;
  entry->addWidget(SiteText1);
  entry->addWidget(Label2, 1);
  auto* frame = new QVBoxLayout(Frame1);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(Label1);
  frame->addLayout(checks);
  frame->addWidget(ListView1, 1);
  frame->addWidget(Frame6);
  frame->addLayout(entry);

  Command13 = Button(this, "Command13", QStringLiteral("居中显示"));
  Command16 = Button(this, "Command16", QStringLiteral("保存"));
  vb::Declare(Command16, vb::Effect::Saves);
  Command21 = Button(this, "Command21", QStringLiteral("返回"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Command13);
  bottom->addStretch(1);
  bottom->addWidget(Command16);
  bottom->addWidget(Command21);

  // The vertex panel with its track list, shown while a vertex is edited.
  Frame3 = new QFrame(this);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Frame3->setProperty("Tag", QString());
  Frame3Caption = new QLabel(QStringLiteral("编辑1号点"), Frame3);
  Label3 = new QLabel(QStringLiteral("面积为:0亩"), Frame3);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label6 = new QLabel(QStringLiteral("设置为:"), Frame3);
  Text1 = new QLineEdit(QStringLiteral("0"), Frame3);
  Text1->setObjectName(QStringLiteral("Text1"));
  Label5 = new QLabel(Frame3);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label7 = new QLabel(Frame3);
  Label7->setObjectName(QStringLiteral("Label7"));
  auto* target = new QHBoxLayout;
  target->addWidget(Label6);
  target->addWidget(Text1, 1);
  auto* neighbours = new QHBoxLayout;
  neighbours->addWidget(Label5);
  neighbours->addWidget(Label7);
  auto* label8 = new QLabel(QStringLiteral("取点轨迹坐标："), Frame3);
  ListView2 = new ctl::ListView(Frame3);
  ListView2->setObjectName(QStringLiteral("ListView2"));
  AddColumns(ListView2);
  ListView2->setToolTip(QStringLiteral("Shift+Ctrl点击在地图上,追加点击的坐标"));
  Command26 = ImageButton(Frame3, "Command26", QStringLiteral("返"), QStringLiteral("返回"));
  Command25 = ImageButton(Frame3, "Command25", QStringLiteral("找"), QStringLiteral("寻找"));
  Command29 = ImageButton(Frame3, "Command29", QStringLiteral("开"), QStringLiteral("打开坐标信息"));
  Command28 = ImageButton(Frame3, "Command28", QStringLiteral("存"), QStringLiteral("保存坐标信息"));
  Command33 = ImageButton(Frame3, "Command33", QStringLiteral("－"), QStringLiteral("删除选择的行"));
  Command34 = ImageButton(Frame3, "Command34", QStringLiteral("清"), QStringLiteral("删除所有行"));
  auto* panelButtons = new QHBoxLayout;
  panelButtons->setSpacing(0);
  for (QToolButton* b : {Command26, Command25, Command29, Command28, Command33, Command34})
    panelButtons->addWidget(b);
  panelButtons->addStretch(1);
  auto* panel = new QVBoxLayout(Frame3);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(Frame3Caption);
  panel->addWidget(Label3);
  panel->addLayout(target);
  panel->addLayout(neighbours);
  panel->addWidget(label8);
  panel->addWidget(ListView2, 1);
  panel->addLayout(panelButtons);
  // Hidden at the start, to match the narrow width the constructor sets.
  Frame3->setVisible(false);

  auto* left = new QVBoxLayout;
  left->addWidget(Frame1, 1);
  left->addLayout(bottom);
  auto* top = new QHBoxLayout(this);
  top->setContentsMargins(PxX(60), PxY(60), PxX(60), PxY(60));
  top->addLayout(left, 1);
  top->addWidget(Frame3);

  connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
  connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
  connect(Command22, &QPushButton::clicked, this, [this] { Command22_Click(); });
  // The editor works on ListView1 itself, so its buttons change the same rows that are compared,
  // drawn and saved here; each change it reports redraws the map.
  mList = new CoordinateListEditor(*ListView1, *SiteText1, {.blankNumbers = true, .keepSelectedRow = true}, this);
  mList->Connect({Command3, Command4, Command5, Command6, Command7, Command8, Command9, Command10});
  connect(mList, &CoordinateListEditor::Changed, this, [this] { Redraw(); });
  connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
  connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
  connect(Command21, &QPushButton::clicked, this, [this] { Command21_Click(); });
  connect(Command12, &QToolButton::clicked, this, [this] {
    // The hook is looked up at each click, so an import window may be registered after this form
    // was built; until then the user is told the function is not available.
    if (GpxImport().open)
      GpxImport().open(*this);
    else
      NotYet(Command12);
  });
  connect(Command2, &QToolButton::clicked, this, [this] {
    if (KmlImport().open)
      KmlImport().open(*this);
    else
      NotYet(Command2);
  });
  ConnectTrackControls();
  connect(ListView1, &ctl::ListView::ItemClick, this,
          [this](const ctl::ListItem& item) { ListView1_ItemClick(item); });
}

// Sets a fixed size, so the user cannot resize the window and a change of width has to come
// through here.
void frmExactEdit::SetFormWidthTwips(int twips) {
  mWidthTwips = twips;
  setFixedSize(PxX(twips), PxY(kDesignHeightTwips));
}

// ---- binding ----------------------------------------------------------------

void frmExactEdit::Bind(mo::Map* map, MoEdit* engine, QWidget* owner) {
  if (owner != parentWidget()) {
    // Owned by the owner window: shown over it and gone with it.
    const Qt::WindowFlags flags = windowFlags();
    // The flags are passed on because setParent without them would make the tool window a plain
    // child.
    setParent(owner, flags);
  }
  m_OwnerForm = owner;
  if (engine != MoEdit1) {
    MoEdit1 = engine;
    ConnectEngine();
  }
  if (map != Map1) {
    Map1 = map;
    ConnectMap();
    // The marker symbols belong to the map's tracking layer, so a new map needs SetUp again.
    mSetUp = false;
  }
  // SetUp uses Map1 without a test, so a call without a map leaves the work for a later Bind.
  if (!mSetUp && Map1) SetUp();
}

void frmExactEdit::ConnectEngine() {
  // Connections to the earlier engine go first, so it can no longer drive this window.
  for (const QMetaObject::Connection& c : mEngineConnections) disconnect(c);
  mEngineConnections.clear();
  if (!MoEdit1) return;
  mEngineConnections.push_back(connect(MoEdit1, &MoEdit::ShowExactEditForm, this,
                                       [this] { MoEdit1_ShowExactEditForm(); }));
  mEngineConnections.push_back(connect(MoEdit1, &MoEdit::HideExactEditForm, this,
                                       [this] { MoEdit1_HideExactEditForm(); }));
  // The answer travels back through the reference, so the handler must run before the engine's
  // emit returns. A direct connection within one thread does that.
  mEngineConnections.push_back(connect(MoEdit1, &MoEdit::ConfirmDiscardEdits, this,
                                       [this](bool& proceed) { MoEdit1_ConfirmDiscardEdits(proceed); }));
}

void frmExactEdit::ConnectMap() {
  for (const QMetaObject::Connection& c : mMapConnections) disconnect(c);
  mMapConnections.clear();
  // The old map gets its mouse back and loses the filter before mFilteredMap is overwritten;
  // afterwards it could no longer be reached from here.
  if (mFilteredMap) {
    mFilteredMap->removeEventFilter(this);
    MapMouse::GiveBack(mFilteredMap, this);
  }
  mFilteredMap = Map1;
  // A press noted on the old map says nothing about the new one.
  mPressSeen = false;
  if (!Map1) return;
  // An event filter sees the press before the map itself handles it, and so before the MouseDown
  // signal connected below.
  Map1->installEventFilter(this);
  mMapConnections.push_back(connect(Map1, &mo::Map::MouseDown, this,
                                    [this](int button, int shift, double x, double y) {
                                      Map1_MouseDown(button, shift, x, y);
                                    }));
  mMapConnections.push_back(connect(Map1, &mo::Map::AfterTrackingLayerDraw, this,
                                    [this](QPainter* hDC) { Map1_AfterTrackingLayerDraw(hDC); }));
}

void frmExactEdit::SetUp() {
  mSetUp = true;
  mo::TrackingLayer& t = Map1->TrackingLayer();
  // The count comes before the symbols, since entries 0 and 1 are set up next. They are taken by
  // reference: changes to copies would not reach the layer.
  t.SetSymbolCount(2);
  mo::Symbol& red = t.Symbol(0);
  red.SetSymbolType(mo::moPointSymbol);
  red.SetStyle(mo::moCircleMarker);
  red.SetSize(5);
  red.SetColor(255);
  red.SetOutline(true);
  red.SetOutlineColor(16711680);
  mo::Symbol& blue = t.Symbol(1);
  blue.SetSymbolType(mo::moPointSymbol);
  blue.SetStyle(mo::moCircleMarker);
  blue.SetSize(5);
  blue.SetColor(16711680);
  blue.SetOutline(false);
  blue.SetOutlineColor(16711680);
  // The entry box is told the system's coordinate system, for the coordinates it passes on to the
  // list.
  SiteText1->SetOutProjCoordSysValue(mySysCoordinateSystem());
}

bool frmExactEdit::eventFilter(QObject* watched, QEvent* event) {
  // Another listener of the map (the engine's pick) may start editing while
  // the press is dispatched; the press belongs to editing only when editing
  // was active before it.
  if (watched == mFilteredMap && event->type() == QEvent::MouseButtonPress) {
    mPressSeen = true;
    // Keeps the state from before the press. If KeyAll is false and this very press picks a
    // feature, LoadEditFeature sets KeyAll to true, but mPressActive stays false.
    mPressActive = KeyAll;
  }
  // The press is only noted, not consumed, so the map and its other listeners still get it.
  return QWidget::eventFilter(watched, event);
}

// ---- the engine's events ----------------------------------------------------

void frmExactEdit::MoEdit1_ShowExactEditForm() {
  // The first showing puts the window over the owner's left side, below its
  // bars, out of the way of the map; afterwards it stays where it was left.
  if (!mPlaced && m_OwnerForm) {
    move(m_OwnerForm->mapToGlobal(QPoint(0, 64)));
    mPlaced = true;
  }
  // Shown before loading, and loading comes last since it reads the engine's mode and picked
  // features afresh at every showing.
  show();
  // While open, the editor's picks are the map's clicks: no map tool answers.
  if (Map1) MapMouse::Take(Map1, this);
  LoadEditFeature();
}

void frmExactEdit::MoEdit1_HideExactEditForm() {
  hide();
  // Undoes the Take made on showing; without it the map's tools would stay without clicks.
  if (Map1) MapMouse::GiveBack(Map1, this);
  // Cleared before the redraw, so that editing counts as over when the map is drawn.
  KeyAll = false;
  Redraw();
  // Import windows work for this editor, so they close with it, provided a hook has been set.
  if (GpxImport().close) GpxImport().close();
  if (KmlImport().close) KmlImport().close();
}

// Returns a reference to one static set of hooks, so a caller can fill it in even when no window
// exists yet.
frmExactEdit::ImportWindowHooks& frmExactEdit::GpxImport() {
  static ImportWindowHooks hooks;
  return hooks;
}

frmExactEdit::ImportWindowHooks& frmExactEdit::KmlImport() {
  static ImportWindowHooks hooks;
  return hooks;
}

// Writes to proceed only to refuse. Otherwise the value is left alone, so a refusal by another
// listener stands.
void frmExactEdit::MoEdit1_ConfirmDiscardEdits(bool& proceed) {
  // A closed editor's list was kept or given up when it closed.
  if (!MoEdit1 || !isVisible()) return;
  const int mode = MoEdit1->EditUserAction();
  // Only the two modes that change an existing object ask here; the adding modes 10 and 23 do not.
  if (mode != 3 && mode != 24) return;
  if (Rows(*ListView1) == mSavedRows) return;
  // No is the default button, so a hasty Enter keeps the edits.
  if (vb::MsgBox(QStringLiteral("坐标列表已修改,尚未保存,是否放弃修改？"), vb::vbYesNo + vb::vbQuestion + vb::vbDefaultButton2,
                 QStringLiteral("提示")) == vb::vbNo)
    proceed = false;
}

// ---- loading ----------------------------------------------------------------

int frmExactEdit::ShapeType() const { return MoEdit1 ? MoEdit1->EditMapLayer().ShapeType() : 0; }

void frmExactEdit::SetLayerLabel(bool withFeature) {
  QString text = QStringLiteral("图层信息:");
  if (!MoEdit1) {
    Label1->setText(text);
    return;
  }
  text += MoEdit1->EditMapLayer().Name();
  QString kind;
  switch (ShapeType()) {
    case mo::moShapeTypePoint:
      kind = QStringLiteral("[点层,LID=");
      break;
    case mo::moShapeTypeLine:
      kind = QStringLiteral("[线层,LID=");
      break;
    case mo::moShapeTypePolygon:
      kind = QStringLiteral("[面层,LID=");
      break;
    default:
      break;
  }
  // Other layer types leave kind empty and get the name alone. A polygon layer 2 with feature 15
  // ends in [面层,LID=2,FID=15].
  if (!kind.isEmpty()) {
    text += kind + QString::number(MoEdit1->EditActlayer());
    if (withFeature) text += QStringLiteral(",FID=") + QString::number(CurFeatureID);
    text += QStringLiteral("]");
  }
  Label1->setText(text);
}

// Starts from an empty, unlocked list, and only the branches that find something to edit set
// KeyAll. Everything after the branches runs for every mode, so a reload also closes the vertex
// panel and drops its track.
void frmExactEdit::LoadEditFeature() {
  ListView1->ListItems().Clear();
  KeyAll = false;
  const int mode = MoEdit1 ? MoEdit1->EditUserAction() : 0;
  if (mode == 3 || mode == 24) {
    setWindowTitle(mode == 3 ? QStringLiteral("精确编辑——修改对象")
                             : QStringLiteral("拓扑精确编辑——修改对象"));
    // Set to -1 before the features are looked at, so an object from an earlier pick is not taken
    // for the current one.
    CurFeatureID = -1;
    SetLayerLabel(false);
    const EditFeatureSet& features = MoEdit1->EditFeatures();
    // The list can hold one object only; with none or several picked it stays empty and locked.
    if (features.Count() == 1) {
      CurFeatureID = features.FirstKey();
      Check2->setVisible(true);
      // setChecked sends no clicked signal, so Check2_Click does not run and KeyAll is set by hand
      // below.
      Check2->setChecked(true);
      Command22->setVisible(true);
      KeyAll = true;
      SetLayerLabel(true);
      const mo::Shape shape = features.FirstItem();
      ctl::ListItems& items = ListView1->ListItems();
      if (const mo::Point* p = shape.AsPoint()) {
        SetRow(items.Add(QStringLiteral("1")), CoordinateText(p->X()), CoordinateText(p->Y()));
      } else {
        const mo::Parts* parts = nullptr;
        if (const mo::Line* l = shape.AsLine()) parts = &l->Parts();
        if (const mo::Polygon* g = shape.AsPolygon()) parts = &g->Parts();
        if (parts) {
          int n = 0;
          // A ring read from the layer repeats its first vertex at the end;
          // the list holds each corner once, so that moving the first one
          // moves the corner and CreateShap closes the ring again.
          const bool rings = shape.AsPolygon() != nullptr;
          for (int i = 0; i < parts->Count(); ++i) {
            const std::vector<mo::Point>& vertices = parts->Item(i).Vertices();
            int count = static_cast<int>(vertices.size());
            // A closed triangle has four vertices and gives three rows. A ring of three is left
            // whole, because the two vertices remaining would fall below the minimum of three in
            // CreateShap.
            if (rings && count > 3 && vertices.front().X() == vertices.back().X() &&
                vertices.front().Y() == vertices.back().Y())
              --count;
            for (int k = 0; k < count; ++k)
              SetRow(items.Add(QString::number(++n)), CoordinateText(vertices[k].X()),
                     CoordinateText(vertices[k].Y()));
            // Part rows are numbered like the others: two triangles give vertices 1 to 3, Part 4
            // and vertices 5 to 7.
            SetRow(items.Add(QString::number(++n)), PartText(), PartText());
          }
          // The loop puts a Part row after every part, but it is needed only between parts, so the
          // last one goes.
          if (items.Count() > 0) items.Remove(items.Count());
        }
      }
    } else {
      CurFeatureID = -1;
      Check2->setVisible(false);
      Command22->setVisible(false);
    }
  } else if (mode == 10 || mode == 23) {
    setWindowTitle(mode == 10 ? QStringLiteral("精确编辑——增加对象")
                              : QStringLiteral("精确编辑——拓扑增加对象"));
    Check2->setVisible(false);
    Command22->setVisible(false);
    // A new object needs no pick, so entry is open at once with an empty list.
    KeyAll = true;
    SetLayerLabel(false);
  }
  SetFormWidthTwips(kNarrowTwips);
  Frame3->setVisible(false);
  Frame3->setProperty("Tag", QString());
  ListView2->ListItems().Clear();
  ClickPoint.reset();
  // Frame and engine both take their state from KeyAll, once the branches above have settled it.
  Frame1->setEnabled(KeyAll);
  if (MoEdit1) MoEdit1->SetLockExactEditSelectObject(KeyAll);
  // Must follow the filling of the list; taken earlier, the freshly loaded rows would count as
  // unsaved changes.
  KeepSavedRows();
  Redraw();
}

// Compares as text, with the number cell included, so a changed way of writing the same coordinate
// counts as a change too.
std::vector<frmExactEdit::Row> frmExactEdit::Rows(const ctl::ListView& list) {
  std::vector<Row> rows;
  const int n = list.ListItems().Count();
  rows.reserve(n);
  for (int i = 1; i <= n; ++i)
    rows.push_back({list.CellText(i, 0), list.CellText(i, 1), list.CellText(i, 2)});
  return rows;
}

// Rows count from 1. Part rows and unreadable cells give none, which the batch point window also
// relies on to skip them.
std::optional<mo::Point> frmExactEdit::RowPoint(const ctl::ListView& list, int row) {
  double x = 0, y = 0;
  if (!Numeric(list.CellText(row, 1), &x) || !Numeric(list.CellText(row, 2), &y)) return std::nullopt;
  return mo::Point(x, y);
}

void frmExactEdit::KeepSavedRows() {
  mSavedRows = Rows(*ListView1);
  Edits->Loaded();
}

// ---- the shapes -------------------------------------------------------------

void frmExactEdit::CreateShap() {
  switch (ShapeType()) {
    case mo::moShapeTypePoint: {
      mo::Points points;
      // Part rows do not matter for points: the points of all runs end up in one set.
      for (const mo::Points& part : ListParts(*ListView1, 1))
        for (const mo::Point& p : part.Vertices()) points.Add(p);
      mCurPoints = mo::Shape(std::move(points));
      break;
    }
    case mo::moShapeTypeLine:
      // The second argument is the fewest vertices that make a part: 2 for a line, 3 for a polygon
      // ring. Shorter parts are left out of the shape, though their rows stay in the list.
      mCurLine = ShapeOfParts<mo::Line>(ListParts(*ListView1, 2));
      break;
    case mo::moShapeTypePolygon:
      mCurPolygon = ShapeOfParts<mo::Polygon>(ListParts(*ListView1, 3));
      break;
    default:
      break;
  }
  mCurTrack = ShapeOfParts<mo::Line>(ListParts(*ListView2, 2));
}

// Gives the shape as of the last CreateShap; changes made to the list since then are not in it.
mo::Shape frmExactEdit::LayerShape() const {
  switch (ShapeType()) {
    case mo::moShapeTypePoint:
      return mCurPoints;
    case mo::moShapeTypeLine:
      return mCurLine;
    case mo::moShapeTypePolygon:
      return mCurPolygon;
    default:
      return mo::Shape();
  }
}

void frmExactEdit::Redraw() {
  if (Map1) Map1->TrackingLayer().Refresh(true);
}

// ---- the other buttons -------------------------------------------------------

void frmExactEdit::Command13_Click() {
  const mo::Shape shape = LayerShape();
  if (shape.IsNothing() || !Map1) return;
  // For a point layer an empty list still gives a set of points that is not nothing, so its count
  // is tested separately.
  if (const mo::Points* points = shape.AsPoints(); points && points->Count() == 0) return;
  mo::Rectangle extent = shape.Extent();
  if (extent.IsEmpty()) return;
  // A single point has an extent without size: the map centres on it.
  extent.ScaleRectangle(1.2);
  Map1->SetExtent(extent);
}

void frmExactEdit::Command16_Click() {
  // Lets pending events finish first, so that the shape is built from the list they leave behind.
  vb::DoEvents();
  // The shape as the list gives it now, even when the map was not redrawn.
  CreateShap();
  ExactEditSaveInput input;
  input.engine = MoEdit1;
  input.featureId = CurFeatureID;
  input.shape = LayerShape();
  const ExactEditSaveResult result = SaveExactEdit(input);
  // Taken over before the steps below, since a reload or a later save has to work with the id the
  // save reports.
  CurFeatureID = result.featureId;
  // Unlocking comes before the reload, which sets the lock anew by what it finds; the other way
  // round would undo the reload's lock.
  if (result.reselect) Command22_Click();
  switch (result.after) {
    case ExactEditSaveResult::After::Reload:
      LoadEditFeature();
      break;
    case ExactEditSaveResult::After::ClearList:
      mList->DeleteAll();
      break;
    case ExactEditSaveResult::After::Redraw:
      Redraw();
      break;
    case ExactEditSaveResult::After::Nothing:
      break;
  }
  // A save that wrote nothing leaves the edits unsaved: the next pick asks
  // before it discards them. One that wrote may have cut or moved other
  // patches and regrouped their certificates.
  if (result.saved) {
    // Comes after the reload or clearing above, so the list in its final state is the new
    // reference.
    KeepSavedRows();
    if (MoEdit1) Q_EMIT MoEdit1->RecordsChanged();
  }
}

void frmExactEdit::Command21_Click() {
  // When the user chooses to stay, the engine's mode is left untouched and the window remains
  // open.
  if (!Edits->MayLeave()) return;
  if (MoEdit1) MoEdit1->SetUserAction(0);
}

// The window has no close box of its own, but a window manager may give it
// one (or Alt+F4): closing it so is 返回, else the engine would stay in its
// mode and the map's picks would go to an editor no one sees. When the
// engine keeps its mode (unsaved edits the user keeps), the window stays.
void frmExactEdit::closeEvent(QCloseEvent* event) {
  // With the engine already in mode 0 there is nothing to leave, and the window closes at once.
  if (MoEdit1 && MoEdit1->EditUserAction() != 0) {
    Command21_Click();
    // The mode is read again because 返回 may have been declined; the pointer is tested again
    // because the engine may have gone meanwhile.
    if (MoEdit1 && MoEdit1->EditUserAction() != 0) {
      event->ignore();
      return;
    }
  }
  QWidget::closeEvent(event);
}

void frmExactEdit::Command22_Click() {
  Check2->setChecked(false);
  // Called directly because setChecked does not emit clicked.
  Check2_Click();
}

void frmExactEdit::Check1_Click() { Redraw(); }

// Keeps the three places of the lock in step: KeyAll, the engine and the frame. The box itself
// sits in Frame1, so after unlocking it cannot be ticked again; LoadEditFeature enables the frame
// once an object is loaded.
void frmExactEdit::Check2_Click() {
  KeyAll = Check2->isChecked();
  if (MoEdit1) MoEdit1->SetLockExactEditSelectObject(KeyAll);
  Frame1->setEnabled(KeyAll);
}

// The tooltip serves as the function's name in the message, so a button passed here needs one.
void frmExactEdit::NotYet(QToolButton* button) {
  vb::MsgBox(QStringLiteral("“") + button->toolTip() + QStringLiteral("”功能尚未提供。"), vb::vbOKOnly,
             QStringLiteral("提示"));
}
