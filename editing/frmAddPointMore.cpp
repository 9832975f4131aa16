/*
 * Collects points from coordinate files in a list, shows them on the map and stores them in the
 * edit layer. The engine's show and hide events drive the window through mShown, and leaving means
 * setting the engine's mode to 0. The list is the one source of the points: each drawing of the
 * map's tracking layer rebuilds mPointSet from it, and the buttons for centring and full view work
 * on that set. Saving reads the list's rows again but needs the set to exist. So a change to the
 * list is followed by Redraw, which brings map and set into line.
 */
#include "editing/frmAddPointMore.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "coords/CoordinateFile.h"
#include "coords/MoSiteFormat.h"
#include "coordwin/CoordinateListRows.h"
#include "editing/BatchPoints.h"
#include "editing/MoEdit.h"
#include "editing/frmExactEdit.h"
#include "foundation/VBDialog.h"
#include "foundation/VBProgressBar.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

constexpr int kWidthTwips = 4935;
constexpr int kHeightTwips = 5475;
constexpr int kButtonWidthTwips = 600;
constexpr int kButtonHeightTwips = 370;
// Across the map when every point lies on one spot: a few hundred metres
// of a projected map around it.
constexpr double kOneSpotExtent = 100;

// Shown as the first entry of Combo1 and compared with its text on saving, so both places must use
// this one string.
const QString kNone = QStringLiteral("无");

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Return pressed elsewhere in the window must not trigger a button.
  b->setAutoDefault(false);
  b->setFixedSize(PxX(kButtonWidthTwips), PxY(kButtonHeightTwips));
  return b;
}

// A QPointer turns null when the owner window destroys the form, so no dangling pointer is left
// behind.
QPointer<frmAddPointMore>& TheInstance() {
  static QPointer<frmAddPointMore> instance;
  return instance;
}

}  // namespace

// ---- the instance ---------------------------------------------------------

frmAddPointMore& frmAddPointMore::Instance() {
  QPointer<frmAddPointMore>& instance = TheInstance();
  // After the owner has taken the old window with it, the next call builds a new one, which must
  // be bound again.
  if (!instance) instance = new frmAddPointMore();
  return *instance;
}

frmAddPointMore* frmAddPointMore::Existing() { return TheInstance().data(); }

frmAddPointMore::frmAddPointMore(QWidget* parent) : QWidget(parent) {
  // A fixed tool frame with a caption only, kept out of the task bar.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QStringLiteral("批量添加点状"));
  QFont f = font();
  f.setPointSize(9);
  setFont(f);
  BuildControls();
  setFixedSize(PxX(kWidthTwips), PxY(kHeightTwips));
}

frmAddPointMore::~frmAddPointMore() = default;

QString frmAddPointMore::CoordinatesQuestion() {
  return QStringLiteral(
      "文件中的坐标是投影坐标吗？\n"
      "是：系统坐标系的投影坐标（X,Y）\n"
      "否：经纬度（经度,纬度，单位为度）");
}

// Controls are built before the layouts that hold them, and the connections come last, when every
// control they name exists.
void frmAddPointMore::BuildControls() {
  Frame1 = new QFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::StyledPanel);

  ListView1 = new ctl::ListView(Frame1);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->ColumnHeaders().Add(QStringLiteral("序号"), 600);
  ListView1->ColumnHeaders().Add(QStringLiteral("横坐标"), 1450);
  ListView1->ColumnHeaders().Add(QStringLiteral("纵坐标"), 1450);
  ListView1->ColumnHeaders().Add(QStringLiteral("附加字段"), 1000);
  ListView1->SetFullRowSelect(true);
  ListView1->setToolTip(QStringLiteral("Ctrl+Shift+点击在地图上,追加点击的坐标"));

  Check1 = new QCheckBox(QStringLiteral("标注序号"), Frame1);
  Check1->setObjectName(QStringLiteral("Check1"));
  Check1->setChecked(true);
  Command14 = Button(Frame1, "Command14", QStringLiteral("居中"));
  Command20 = Button(Frame1, "Command20", QStringLiteral("放大"));
  Command19 = Button(Frame1, "Command19", QStringLiteral("缩小"));
  Command13 = Button(Frame1, "Command13", QStringLiteral("全屏"));
  Command3 = Button(Frame1, "Command3", QStringLiteral("清空"));

  auto* tools = new QHBoxLayout;
  tools->setSpacing(0);
  tools->addWidget(Check1);
  tools->addStretch(1);
  for (QPushButton* b : {Command14, Command20, Command19, Command13}) tools->addWidget(b);
  tools->addSpacing(PxX(120));
  tools->addWidget(Command3);
  auto* frame = new QVBoxLayout(Frame1);
  frame->setContentsMargins(PxX(120), PxY(240), PxX(120), PxY(60));
  frame->addWidget(ListView1, 1);
  frame->addLayout(tools);

  Label1 = new QLabel(QStringLiteral("附加字段添加到："), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont bold(QStringLiteral("宋体"));
  bold.setPointSize(9);
  bold.setBold(true);
  Label1->setFont(bold);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(false);
  Combo1->setFixedWidth(PxX(1455));
  Command1 = Button(this, "Command1", QStringLiteral("打开"));
  Command16 = Button(this, "Command16", QStringLiteral("保存"));
  vb::Declare(Command16, vb::Effect::Saves);
  Command2 = Button(this, "Command2", QStringLiteral("返回"));

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(0);
  bottom->addWidget(Label1);
  bottom->addWidget(Combo1);
  bottom->addStretch(1);
  for (QPushButton* b : {Command1, Command16, Command2}) bottom->addWidget(b);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, PxX(60), PxY(60));
  top->addWidget(Frame1, 1);
  top->addLayout(bottom);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command20, &QPushButton::clicked, this, [this] { Command20_Click(); });
  connect(Command19, &QPushButton::clicked, this, [this] { Command19_Click(); });
  connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
  connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
  // The signal clicked comes from the user only, not from setChecked, so ticking the box in code
  // above draws nothing.
  connect(Check1, &QCheckBox::clicked, this, [this] { Redraw(); });
  connect(ListView1, &ctl::ListView::ItemClick, this,
          [this](const ctl::ListItem& item) { ListView1_ItemClick(item); });
}

// ---- binding ----------------------------------------------------------------

void frmAddPointMore::Bind(mo::Map* map, MoEdit* engine, QWidget* owner) {
  // May be called again with the same arguments: each part acts only on a change, so no signal
  // gets connected twice.
  if (owner != parentWidget()) {
    // Owned by the owner window: shown over it and gone with it.
    const Qt::WindowFlags flags = windowFlags();
    // setParent without flags would turn the tool window into a plain child widget, so the flags
    // are read first and handed back.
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
  }
}

void frmAddPointMore::ConnectEngine() {
  // The old engine's connections go first; otherwise it could still show and hide this window
  // after a new one is bound.
  for (const QMetaObject::Connection& c : mEngineConnections) disconnect(c);
  mEngineConnections.clear();
  if (!MoEdit1) return;
  mEngineConnections.push_back(connect(MoEdit1, &MoEdit::ShowAddPointMoreForm, this,
                                       [this] { MoEdit1_ShowAddPointMoreForm(); }));
  mEngineConnections.push_back(connect(MoEdit1, &MoEdit::HideAddPointMoreForm, this,
                                       [this] { MoEdit1_HideAddPointMoreForm(); }));
}

void frmAddPointMore::ConnectMap() {
  for (const QMetaObject::Connection& c : mMapConnections) disconnect(c);
  mMapConnections.clear();
  if (!Map1) return;
  // The painter is not needed, since the handler draws through the map itself.
  mMapConnections.push_back(connect(Map1, &mo::Map::AfterTrackingLayerDraw, this,
                                    [this](QPainter*) { Map1_AfterTrackingLayerDraw(); }));
}

// ---- the engine's events ----------------------------------------------------

void frmAddPointMore::MoEdit1_ShowAddPointMoreForm() {
  // Set before the redraw, because the drawing handler returns at once while it is false.
  mShown = true;
  Redraw();
  show();
  // The fields are read anew at each showing, for the layer now being edited; an earlier choice in
  // the box falls back to 无.
  FillCombo1();
}

void frmAddPointMore::MoEdit1_HideAddPointMoreForm() {
  // Cleared before the redraw, so that the map is drawn without the points.
  mShown = false;
  Redraw();
  hide();
}

void frmAddPointMore::closeEvent(QCloseEvent* event) {
  // Only in mode 25 does closing have to end the engine's mode; in another mode the window just
  // closes.
  if (MoEdit1 && MoEdit1->EditUserAction() == 25) Command2_Click();
  QWidget::closeEvent(event);
}

void frmAddPointMore::FillCombo1() {
  Combo1->clear();
  Combo1->addItem(kNone);
  const std::shared_ptr<mo::Recordset> rs = MoEdit1 ? MoEdit1->EditLayerRs() : nullptr;
  if (rs) {
    const mo::TableDesc table = rs->TableDesc();
    // Each pass adds the matching fields in table order, so the box is grouped by type. A table
    // with a text field A, a yes/no field B and a long field C gives 无, B, C, A. Fields of other
    // types are not offered.
    auto pass = [&](auto wanted) {
      for (int i = 0; i < table.FieldCount(); ++i)
        if (wanted(table.FieldType(i), table.FieldName(i))) Combo1->addItem(table.FieldName(i));
    };
    pass([](int type, const QString&) { return type == mo::moBoolean; });
    pass([](int type, const QString&) { return type == mo::moDate; });
    pass([](int type, const QString& name) {
      // The name is compared in lower case, so FeatureID in whatever spelling is left out.
      return (type == mo::moLong || type == mo::moDouble) &&
             name.toLower() != QStringLiteral("featureid");
    });
    pass([](int type, const QString&) { return type == mo::moString; });
  }
  Combo1->setCurrentIndex(0);
}

// ---- the list and the map ------------------------------------------------------

void frmAddPointMore::Redraw() {
  if (Map1) Map1->TrackingLayer().Refresh(true);
}

void frmAddPointMore::Renumber() { CoordinateListRows::Renumber(*ListView1, false); }

// Rows whose two cells are not both numbers, such as Part rows, give no point and are passed over.
// An empty list still yields a set, but one without points, which is different from none at all.
void frmAddPointMore::BuildPointSet() {
  mo::Points points;
  const int n = ListView1->ListItems().Count();
  for (int i = 1; i <= n; ++i)
    if (const std::optional<mo::Point> p = frmExactEdit::RowPoint(*ListView1, i)) points.Add(*p);
  mPointSet = std::move(points);
}

void frmAddPointMore::Map1_AfterTrackingLayerDraw() {
  // Other work on the same map redraws this layer too, so the handler must keep quiet while the
  // window is not in use.
  if (!mShown || !Map1) return;
  BuildPointSet();
  if (mPointSet->Count() > 0)
    myMoNormal().DrawFeature(*Map1, mo::Shape(*mPointSet), false, Check1->isChecked(), 300);
  // Drawn after the numbered points so that the marker lies on top of them.
  if (mHighlighted) {
    mo::Symbol marker;
    marker.SetSymbolType(mo::moPointSymbol);
    marker.SetStyle(mo::moCircleMarker);
    marker.SetSize(4);
    marker.SetColor(65280);
    marker.SetOutline(true);
    marker.SetOutlineColor(16711680);
    Map1->DrawShape(*mHighlighted, marker);
  }
}

void frmAddPointMore::ListView1_ItemClick(const ctl::ListItem& item) {
  if (!item) return;
  // A row without a point leaves the earlier highlight and its red row as they were.
  const std::optional<mo::Point> p = frmExactEdit::RowPoint(*ListView1, item.Index());
  if (!p) return;
  ctl::ListItems& items = ListView1->ListItems();
  // All rows go back to black first, so at most one row is red.
  for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetForeColor(Qt::black);
  item.SetForeColor(Qt::red);
  // A copy of the point is kept, not the row's number, so rows appended later do not affect it.
  mHighlighted = p;
  Redraw();
}

// 打开: the rows of a coordinate file appended to the list.
void frmAddPointMore::Command1_Click() {
  const QString path =
      myVBDialog().OpenDialog(QStringLiteral("所有文件"), QStringLiteral("*"), CoordinateFile::FileFilter,
                              QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  // An empty path means no file was chosen; a folder or a missing file ends here as well.
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  // The file names no coordinate system: the user says which it holds.
  const int answer = vb::MsgBox(CoordinatesQuestion(), vb::vbYesNoCancel + vb::vbQuestion,
                                QStringLiteral("提示"));
  if (answer == vb::vbCancel) return;
  const CoordinateFile::FileCoordinates kind = answer == vb::vbYes
                                                   ? CoordinateFile::FileCoordinates::Projected
                                                   : CoordinateFile::FileCoordinates::Geographic;
  ctl::ListItems& items = ListView1->ListItems();
  // Rows are added after those already listed, so several files can be collected one after
  // another.
  for (const CoordinateFile::ChosenRow& row : CoordinateFile::ReadChosen(path, kind, true)) {
    QString x = row.X, y = row.Y;
    // Part rows carry text instead of numbers and go into the list unconverted.
    if (!row.IsPart && kind == CoordinateFile::FileCoordinates::Geographic) {
      // Longitude and latitude into the system's projected coordinates.
      MoSiteFormat& site = myMoSiteFormat();
      // A position that cannot be converted is left out and the others go on.
      if (!site.SetGeoPoint1(row.XValue, row.YValue)) continue;
      // The site object is shared and takes one position at a time, so its result is read before
      // the next row overwrites it.
      const double px = site.ProjPoint->X(), py = site.ProjPoint->Y();
      if (!std::isfinite(px) || !std::isfinite(py)) continue;
      x = vb::CStr(px);
      y = vb::CStr(py);
    }
    // The number cell stays empty here; Renumber fills it once after the loop, so skipped rows
    // leave no gaps.
    const ctl::ListItem item = items.Add();
    item.SetSubItems(1, x);
    item.SetSubItems(2, y);
    item.SetSubItems(3, row.Extra);
  }
  Renumber();
  Redraw();
}

// 保存: every point row added to the edit layer, as one edit.
void frmAddPointMore::Command16_Click() {
  // Pending events run first and may change the engine or the list, so both are read only
  // afterwards.
  vb::DoEvents();
  if (!MoEdit1) return;
  const std::shared_ptr<mo::Recordset> rs = MoEdit1->EditLayerRs();
  const std::shared_ptr<mo::FeatureStore> store = rs ? rs->Store() : nullptr;
  // mPointSet exists only after a first drawing with the window in use; without it nothing is
  // written. The points themselves come from the list below.
  if (!store || !rs->Updatable() || !mPointSet) return;

  // The value -1 stands for no field: the extra text is then not assigned to one.
  int field = -1;
  const QString name = Combo1->currentText();
  if (Combo1->currentIndex() >= 0 && !name.isEmpty() && name != kNone)
    field = rs->TableDesc().IndexOf(name);

  const int n = ListView1->ListItems().Count();
  std::vector<BatchPoints::Entry> entries;
  for (int i = 1; i <= n; ++i)
    if (const std::optional<mo::Point> p = frmExactEdit::RowPoint(*ListView1, i))
      entries.push_back({i, *p, ListView1->CellText(i, 3)});
  if (entries.empty()) return;

  VBProgressBar progress;
  progress.SetProgressBar(0, false, n, QStringLiteral("正在保存..."), nullptr);
  int stepped = 0;
  const BatchPoints::Result result = BatchPoints::Add(*store, entries, field, [&](int row) {
    // The bar counts list rows, so it catches up over rows that gave no entry: a report of row 4
    // after row 2 adds two steps.
    for (; stepped < row; ++stepped) progress.AddProgressBar(false);
  });
  progress.CloseProgressBar();
  // The engine is tested again because its pointer may have become null during the save. The map
  // is refreshed whether or not the save succeeded.
  if (mo::Map* map = MoEdit1 ? MoEdit1->EditMap() : nullptr) map->Refresh();
  if (!result.Saved) {
    vb::MsgBox(result.Message, vb::vbOKOnly + vb::vbExclamation, QStringLiteral("提示"));
    return;
  }
  vb::Beep();
  vb::MsgBox(QStringLiteral("保存成功！"), vb::vbInformation, QStringLiteral("提示"));
}

void frmAddPointMore::Command2_Click() {
  // The window does not hide itself here; that is left to the engine's hide event, which also
  // clears mShown.
  if (MoEdit1) MoEdit1->SetUserAction(0);
}

void frmAddPointMore::Command3_Click() {
  ListView1->ListItems().Clear();
  // The highlight belonged to a row no longer listed.
  mHighlighted.reset();
  Redraw();
}

void frmAddPointMore::ScaleExtent(double factor) {
  if (!Map1) return;
  mo::Rectangle r = Map1->Extent();
  // An empty extent cannot be scaled to anything useful, so the map is left alone.
  if (r.IsEmpty()) return;
  r.ScaleRectangle(factor);
  Map1->SetExtent(r);
}

// A smaller extent shows the map larger: 0.5 turns a width of 1000 into 500, while 1.5 makes it
// 1500.
void frmAddPointMore::Command20_Click() { ScaleExtent(0.5); }
void frmAddPointMore::Command19_Click() { ScaleExtent(1.5); }

// Answers from the last drawing, not from the list, so the callers do nothing before a first
// drawing or when no row gave a point.
std::optional<mo::Rectangle> frmAddPointMore::PointSetExtent() const {
  if (!mPointSet || mPointSet->Count() == 0) return std::nullopt;
  return mPointSet->Extent();
}

void frmAddPointMore::Command13_Click() {
  const std::optional<mo::Rectangle> extent = PointSetExtent();
  if (!extent || !Map1) return;
  const mo::Point c = extent->Center();
  mo::Rectangle r = *extent;
  // Both sides must lack size. Points in one vertical or horizontal line still have a length and
  // take the other branch.
  if (!(r.Width() > 0) && !(r.Height() > 0)) {
    // All points on one spot: a small extent around it.
    const double h = kOneSpotExtent / 2;
    // The corners are left, top, right, bottom: a spot at (500,800) gives 450, 850, 550, 750.
    r = mo::Rectangle(c.X() - h, c.Y() + h, c.X() + h, c.Y() - h);
  } else {
    // The margin keeps the outermost points off the map's edge: a width of 1000 becomes 1200, so
    // 100 on either side.
    r.ScaleRectangle(1.2);
  }
  Map1->SetExtent(r);
  Map1->CenterAt(c.X(), c.Y());
}

void frmAddPointMore::Command14_Click() {
  const std::optional<mo::Rectangle> extent = PointSetExtent();
  if (!extent || !Map1) return;
  const mo::Point c = extent->Center();
  // Only the centre moves; unlike 全屏 no new extent is set.
  Map1->CenterAt(c.X(), c.Y());
}
