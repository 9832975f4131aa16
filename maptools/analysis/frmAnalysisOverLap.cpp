/*
 * Lets the user enter a polygon as rows of coordinates, shows it on the main map and exports
 * reports on how the features of a chosen layer meet it. The rows are the source of the polygon: a
 * change only asks Map1 to refresh, and its draw handler rebuilds AnalysisShape. Map1 must be set
 * before the window is shown, because loading fills the layer list from it and connects its
 * events. OverlapReport reads AnalysisShape and sets OverlapShape or ChangedShape, which the draw
 * handler of the off-screen Map2 adds to each picture.
 */
#include "maptools/analysis/frmAnalysisOverLap.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "coords/CoordinateFile.h"
#include "coords/CoordinateGlobals.h"
#include "coords/MoSiteFormat.h"
#include "coordwin/CoordinateListEditor.h"
#include "coordwin/CoordinateListRows.h"
#include "coordwin/SiteText.h"
#include "editing/MOSnap.h"
#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "map/core/MoNormal.h"
#include "maptools/analysis/OverlapReport.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// Key states of the map's mouse events.
constexpr int kCtrl = 2;
// Shift counts 1 and Ctrl 2, so both together give 3.
constexpr int kCtrlShift = 3;

constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
constexpr int kBlue = 0xFF0000;
// With red in the lowest byte, yellow is red plus green: 0x0000FF + 0x00FF00 = 0x00FFFF.
constexpr int kYellow = 0x00FFFF;

mo::Symbol ChangedFill() {
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetStyle(mo::moLightGrayFill);
  s.SetSize(1);
  s.SetColor(kRed);
  s.SetOutline(true);
  s.SetOutlineColor(kBlue);
  return s;
}

// The vertex numbers of the picture map: those of MoNormal::DrawFeature.
mo::TextSymbol NumberSymbol() {
  mo::TextSymbol t;
  t.SetColor(0);
  QFont f = t.Font();
  f.setPointSizeF(7);
  f.setBold(true);
  t.SetFont(f);
  t.SetHorizontalAlignment(mo::moAlignLeft);
  t.SetVerticalAlignment(mo::moAlignBottom);
  return t;
}

QString CoordinateText(double v) { return vb::CStr(v); }

std::optional<mo::Point> CellsPoint(const QString& x, const QString& y) {
  // Both cells must be numeric, so a "Part" row gives no point.
  if (!vb::IsNumeric(x) || !vb::IsNumeric(y)) return std::nullopt;
  return mo::Point(vb::CDbl(x), vb::CDbl(y));
}

constexpr auto& ImageButton = CoordinateListEditor::ImageButton;

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

constexpr auto& SetRow = CoordinateListRows::SetCells;

const QString& GpsFilter() { return CoordinateFile::GpsFilter; }

}  // namespace

frmAnalysisOverLap::frmAnalysisOverLap(QWidget* parent) : QWidget(parent) {
  // A fixed dialog frame without minimize and maximize, out of the task bar.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QStringLiteral("重叠分析"));
  QFont f = font();
  f.setPointSize(9);
  setFont(f);
  // The size must stay fixed: the picture map lies just below this height, and a taller window
  // would show it.
  setFixedSize(PxX(kWidthTwips), PxY(kHeightTwips));
  BuildControls();
}

frmAnalysisOverLap::~frmAnalysisOverLap() {
  // Needed when the window is destroyed without having been closed; after Form_Unload the list is
  // already empty.
  for (const QMetaObject::Connection& c : mMapConnections) disconnect(c);
}

// Creates, arranges and connects the controls, which belong to the window or its frame and are
// deleted with them. The events of Map1 are not connected here, because Map1 is set later;
// Form_Load does that.
void frmAnalysisOverLap::BuildControls() {
  auto* label1 = new QLabel(QStringLiteral("分析图层："), this);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  auto* label2 = new QLabel(QStringLiteral("导出字段："), this);
  ListView2 = new ctl::ListView(this);
  ListView2->setObjectName(QStringLiteral("ListView2"));
  // These check boxes decide what ExportFields returns; while none is ticked, no report is
  // written.
  ListView2->SetCheckboxes(true);
  ListView2->ColumnHeaders().Add(QStringLiteral("名称"), 2000);

  Frame1 = new QGroupBox(QStringLiteral("重叠要素坐标"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  ListView1 = new ctl::ListView(Frame1);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  // This number column has index 0, so the cells 1 and 2 read elsewhere in this class are X and Y.
  ListView1->ColumnHeaders().Add(QStringLiteral("序号"), 600);
  ListView1->ColumnHeaders().Add(QStringLiteral("横坐标"), 1500);
  ListView1->ColumnHeaders().Add(QStringLiteral("纵坐标"), 1500);
  ListView1->SetFullRowSelect(true);
  ListView1->setToolTip(QStringLiteral("Ctrl+Shift+点击在地图上,追加点击的坐标"));
  Command1 = ImageButton(Frame1, "Command1", QStringLiteral("开"), QStringLiteral("打开坐标信息"));
  Command3 = ImageButton(Frame1, "Command3", QStringLiteral("＋"), QStringLiteral("插入到最后"));
  Command4 = ImageButton(Frame1, "Command4", QStringLiteral("插"), QStringLiteral("插入到选择的行"));
  Command5 = ImageButton(Frame1, "Command5", QStringLiteral("改"), QStringLiteral("编辑选择的行"));
  Command6 = ImageButton(Frame1, "Command6", QStringLiteral("－"), QStringLiteral("删除选择的行"));
  Command7 = ImageButton(Frame1, "Command7", QStringLiteral("清"), QStringLiteral("删除所有行"));
  Command8 = ImageButton(Frame1, "Command8", QStringLiteral("P"), QStringLiteral("编辑选择的行为Part"));
  Command9 = ImageButton(Frame1, "Command9", QStringLiteral("↓"), QStringLiteral("向下移动选择的行"));
  Command10 = ImageButton(Frame1, "Command10", QStringLiteral("↑"), QStringLiteral("向上移动选择的行"));
  Command11 = ImageButton(Frame1, "Command11", QStringLiteral("存"), QStringLiteral("保存坐标信息"));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(0);
  for (QToolButton* b : {Command1, Command3, Command4, Command5, Command6, Command7, Command8,
                         Command9, Command10, Command11})
    buttons->addWidget(b);
  buttons->addStretch(1);
  SiteText1 = new SiteText(Frame1);
  SiteText1->setObjectName(QStringLiteral("SiteText1"));
  Check1 = new QCheckBox(QStringLiteral("显示坐标号"), Frame1);
  Check1->setObjectName(QStringLiteral("Check1"));
  Label3 = new QLabel(QStringLiteral("对象信息:"), Frame1);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setTextFormat(Qt::PlainText);
  Label3->setWordWrap(true);
  Label3->setStyleSheet(QStringLiteral("color: red"));
  auto* side = new QVBoxLayout;
  side->addWidget(Check1);
  side->addWidget(Label3, 1);
  auto* entry = new QHBoxLayout;
  entry->addWidget(SiteText1);
  entry->addLayout(side, 1);
  auto* frame = new QVBoxLayout(Frame1);
  frame->addWidget(ListView1, 1);
  frame->addLayout(buttons);
  frame->addLayout(entry);

  Check2 = new QCheckBox(QStringLiteral("导出坐标信息"), this);
  Check2->setObjectName(QStringLiteral("Check2"));
  Check2->setChecked(true);
  Command12 = Button(this, "Command12", QStringLiteral("导出结果"));
  Command13 = Button(this, "Command13", QStringLiteral("导出变更"));
  Command15 = Button(this, "Command15", QStringLiteral("返回"));

  auto* left = new QVBoxLayout;
  left->addWidget(label1);
  left->addWidget(Combo1);
  left->addWidget(label2);
  left->addWidget(ListView2, 1);
  auto* upper = new QHBoxLayout;
  upper->addLayout(left, 2);
  upper->addWidget(Frame1, 5);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Check2);
  bottom->addStretch(1);
  bottom->addWidget(Command12);
  bottom->addWidget(Command13);
  bottom->addWidget(Command15);
  auto* top = new QVBoxLayout(this);
  top->addLayout(upper, 1);
  top->addLayout(bottom);

  // The picture map sits below the visible area of the window.
  Map2 = new mo::Map(this);
  Map2->setObjectName(QStringLiteral("Map2"));
  // The map is placed by hand and added to no layout, since a layout would move it into the
  // visible area.
  Map2->setGeometry(0, PxY(kHeightTwips) + PxY(600), PxX(kPictureWidthTwips),
                    PxY(kPictureHeightTwips));
  connect(Map2, &mo::Map::AfterTrackingLayerDraw, this, [this] { Map2_AfterTrackingLayerDraw(); });

  // `activated` is sent only for a choice made by the user, so filling the box and resetting its
  // index in Form_Load does not run Combo1_Click.
  connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this] { Combo1_Click(); });
  connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
  // The editor handles the eight buttons that change rows; opening and saving stay with this
  // window. Its Changed signal is how an edit made there reaches the map.
  mList = new CoordinateListEditor(*ListView1, *SiteText1, {}, this);
  mList->Connect({Command3, Command4, Command5, Command6, Command7, Command8, Command9, Command10});
  connect(mList, &CoordinateListEditor::Changed, this, [this] { Redraw(); });
  connect(Command11, &QToolButton::clicked, this, [this] { Command11_Click(); });
  connect(Check1, &QCheckBox::clicked, this, [this] { Redraw(); });
  connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
  connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
  connect(Command15, &QPushButton::clicked, this, [this] { close(); });
  connect(ListView1, &ctl::ListView::ItemClick, this,
          [this](const ctl::ListItem& item) { ListView1_ItemClick(item); });
}

// ---- load and unload ----------------------------------------------------------

void frmAnalysisOverLap::showEvent(QShowEvent* event) {
  // The window can be shown again after being hidden without a close. mLoaded keeps the layer list
  // from being refilled and the map from being connected twice in that case.
  if (!mLoaded) Form_Load();
  QWidget::showEvent(event);
}

void frmAnalysisOverLap::closeEvent(QCloseEvent* event) {
  Form_Unload();
  QWidget::closeEvent(event);
}

void frmAnalysisOverLap::Form_Load() {
  mLoaded = true;
  Combo1->clear();
  if (Map1) {
    mo::Layers& layers = Map1->Layers();
    // Every layer gets an entry, in map order, even one that cannot be analysed: ChosenLayer uses
    // the position in this box as the layer index, so the entries must not be sorted or filtered.
    for (int i = 0; i < layers.Count(); ++i) Combo1->addItem(layers.Item(i).Name());
    // The connections are kept so that Form_Unload can cut them while both the map and this window
    // live on.
    mMapConnections.push_back(connect(Map1, &mo::Map::MouseDown, this,
                                      [this](int button, int shift, double x, double y) {
                                        Map1_MouseDown(button, shift, x, y);
                                      }));
    mMapConnections.push_back(connect(Map1, &mo::Map::AfterTrackingLayerDraw, this,
                                      [this] { Map1_AfterTrackingLayerDraw(); }));
  }
  // Adding the first entry to an empty combo box selects it; -1 makes the user choose a layer
  // first.
  Combo1->setCurrentIndex(-1);
  SiteText1->SetOutProjCoordSysValue(mySysCoordinateSystem());
  // Centred on the screen.
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

void frmAnalysisOverLap::Form_Unload() {
  // Makes a second close harmless, and likewise the close of a window that was never loaded.
  if (!mLoaded) return;
  mLoaded = false;
  AnalysisShape = mo::Shape();
  ClickPoint.reset();
  ListView1->ListItems().Clear();
  // Disconnecting before Redraw lets the refresh run without this window's draw handler, so the
  // polygon and the click marker disappear from the main map.
  for (const QMetaObject::Connection& c : mMapConnections) disconnect(c);
  mMapConnections.clear();
  Redraw();
  // Must come last, because Redraw still needs the map. Whoever shows the window again has to set
  // Map1 anew.
  Map1 = nullptr;
}

// ---- the layer and its fields ---------------------------------------------------

std::optional<mo::MapLayer> frmAnalysisOverLap::ChosenLayer() const {
  if (!Map1) return std::nullopt;
  const int index = Combo1->currentIndex();
  if (index < 0) return std::nullopt;
  const mo::Layer layer = Map1->Layers().Item(index);
  // Only a layer of type 0 may be dereferenced as a map layer in the next line; any other kind
  // counts as no choice.
  if (layer.LayerType() != 0) return std::nullopt;
  return *layer.AsMapLayer();
}

void frmAnalysisOverLap::Combo1_Click() {
  const std::optional<mo::MapLayer> layer = ChosenLayer();
  if (!layer) return;
  const std::shared_ptr<mo::Recordset> records = layer->Records();
  if (!records) return;
  // The old names go together with their ticks, since they belong to the records of the layer
  // chosen before.
  ListView2->ListItems().Clear();
  const mo::TableDesc desc = records->TableDesc();
  for (int i = 0; i < desc.FieldCount(); ++i) ListView2->ListItems().Add(desc.FieldName(i));
}

QStringList frmAnalysisOverLap::ExportFields() const {
  QStringList fields;
  const ctl::ListItems& items = ListView2->ListItems();
  // List items are counted from 1, unlike the layers of a map and the fields of a table, which
  // start at 0.
  for (int i = 1; i <= items.Count(); ++i)
    if (items.Item(i).Checked()) fields << items.Item(i).Text();
  return fields;
}

// ---- the coordinate list --------------------------------------------------------

std::vector<OverlapShape::Cells> frmAnalysisOverLap::ListRows() const {
  std::vector<OverlapShape::Cells> rows;
  const ctl::ListItems& items = ListView1->ListItems();
  // Passes on every row, including "Part" rows and cells that are no numbers, because BuildPolygon
  // decides what each row means.
  for (int i = 1; i <= items.Count(); ++i)
    rows.emplace_back(ListView1->CellText(i, 1), ListView1->CellText(i, 2));
  return rows;
}

// Builds the polygon anew from all rows instead of following single edits, so it cannot drift from
// the list. It becomes a nothing shape when no ring has at least three points.
void frmAnalysisOverLap::BuildAnalysisShape() { AnalysisShape = OverlapShape::BuildPolygon(ListRows()); }

void frmAnalysisOverLap::Redraw() {
  // Only asks for a refresh; the rebuilding and drawing happen in Map1_AfterTrackingLayerDraw.
  // Without a map nothing happens, so the polygon is not rebuilt either.
  if (Map1) Map1->TrackingLayer().Refresh(true);
}

void frmAnalysisOverLap::Command1_Click() {
  const QString path = myVBDialog()
                           .OpenDialog(QStringLiteral("所有文件"), QStringLiteral("*"), GpsFilter(),
                                       QStringLiteral("请选择打开文件的位置"), 0, QString(), QString())
                           .trimmed();
  if (path.isEmpty()) return;
  // A file that cannot be read adds nothing.
  ctl::ListItems& items = ListView1->ListItems();
  MoSiteFormat& converter = myMoSiteFormat();
  for (const CoordinateFile::NumericRow& row : CoordinateFile::ReadNumeric(path)) {
    // Rows that are not geographic keep the text read from the file, which spares their digits a
    // trip through a double.
    QString x = row.XText, y = row.YText;
    if (row.Type == CoordinateFile::NumericRow::Geographic) {
      // A point that cannot be projected is skipped and the remaining rows are still loaded. The
      // result lies in the shared converter's ProjPoint, so it must be read before the next point
      // is converted.
      if (!converter.SetGeoPoint1(row.X, row.Y)) continue;
      x = CoordinateText(converter.ProjPoint->X());
      y = CoordinateText(converter.ProjPoint->Y());
    }
    // New rows go behind those already in the list, so several files can be loaded one after
    // another.
    SetRow(items.Add(), x, y);
  }
  // SetRow was given coordinates only; one pass at the end numbers the old and new rows together.
  mList->Renumber();
  Redraw();
}

void frmAnalysisOverLap::Command11_Click() {
  const QString path = myVBDialog()
                           .SaveDialog(QStringLiteral("所有文件"), QStringLiteral("*"), GpsFilter(),
                                       QStringLiteral("请选择保存文件的位置"), 0, QString(), QString())
                           .trimmed();
  if (path.isEmpty()) return;
  QStringList lines;
  const ctl::ListItems& items = ListView1->ListItems();
  // Saves the rows as they stand in the list, "Part" rows included, whether or not they form a
  // polygon.
  for (int i = 1; i <= items.Count(); ++i)
    lines << CoordinateFile::PointLine(ListView1->CellText(i, 1), ListView1->CellText(i, 2), true);
  if (!CoordinateFile::Write(path, lines)) {
    // A file that could not be written is not reported as saved.
    vb::MsgBox(QStringLiteral("保存失败！"), vb::vbCritical, QStringLiteral("提示"));
    return;
  }
  vb::MsgBox(QStringLiteral("保存成功！"), vb::vbInformation, QStringLiteral("提示"));
}

void frmAnalysisOverLap::ListView1_ItemClick(const ctl::ListItem& item) {
  if (!item) return;
  const std::optional<mo::Point> p = CellsPoint(item.SubItems(1), item.SubItems(2));
  if (!p) return;
  // Choosing a row marks its vertex on the main map and puts its values into the entry control. A
  // "Part" row has returned above and leaves both as they were.
  ClickPoint = p;
  SiteText1->SetProjPoint(*p);
  Redraw();
}

// ---- the map ----------------------------------------------------------------------

void frmAnalysisOverLap::Map1_MouseDown(int, int shift, double x, double y) {
  if (!Map1) return;
  ClickPoint = Map1->ToMapPoint(x, y);
  // A plain click only moves the marker, Ctrl also fills the entry control, and Ctrl+Shift also
  // adds a row. The states are compared as whole values, so holding a further key such as Alt
  // makes it a plain click.
  if (shift == kCtrl || shift == kCtrlShift) {
    // The entry control takes the snapped point; the marker stays where the
    // user clicked.
    mo::Point use = *ClickPoint;
    const MOSnap& snap = myMOSnap();
    // The clicked point stays in use when Key() is false or no snapped point is at hand.
    if (snap.Key()) {
      if (const std::optional<mo::Point> snapped = snap.SnapPoint()) use = *snapped;
    }
    SiteText1->SetProjPoint(use);
    // Must follow SetProjPoint: AppendEntered takes no point, so the new row depends on what the
    // entry control holds.
    if (shift == kCtrlShift) mList->AppendEntered();
  }
  Redraw();
}

void frmAnalysisOverLap::Map1_AfterTrackingLayerDraw() {
  if (!Map1) return;
  mo::Map& map = *Map1;
  BuildAnalysisShape();
  if (!AnalysisShape.IsNothing()) {
    // Check1 is read at each drawing, which is why clicking it needs no more than a Redraw.
    mMoNormal.DrawFeature(map, AnalysisShape, true, Check1->isChecked(), 300);
    Label3->setText(OverlapShape::MeasureText(AnalysisShape));
  }
  // Drawn last so that the marker lies on top of the polygon, and outside the test above so that a
  // click shows even before there is a polygon.
  if (ClickPoint) map.DrawShape(*ClickPoint, MoNormal::CircleMarker(4, kGreen, kBlue));
}

void frmAnalysisOverLap::Map2_AfterTrackingLayerDraw() {
  mo::Map& map = *Map2;
  // With a visible width of 200 map units the tolerance is 10: a vertex closer than that to a
  // numbered one gets no number, which keeps the texts apart at any scale.
  const double tolerance = 0.05 * map.Extent().Width();
  const mo::Symbol marker = MoNormal::CircleMarker(3, kRed, kYellow);
  const mo::TextSymbol numbers = NumberSymbol();
  std::vector<mo::Point> sequence;
  // Works on whatever `sequence` holds at the time of the call, so the list must be filled first.
  auto label = [&] {
    const std::vector<int> numbered = OverlapShape::NumberedVertices(sequence, tolerance);
    for (const mo::Point& p : sequence) map.DrawShape(p, marker);
    // Every vertex has its marker, but only the chosen ones a text. The text is the vertex's place
    // in the whole list, so gaps show: positions 0 and 2 are labelled 1 and 3.
    for (int i : numbered) map.DrawText(QString::number(i + 1), sequence[i], numbers);
  };
  if (OverlapShape.AsLine() || OverlapShape.AsPolygon()) {
    sequence = OverlapShape::Vertices(OverlapShape);
    label();
  }
  // During a report at most one of the two shapes is set, because OverlapReport::Write clears the
  // other. Point results match neither test and add nothing to the picture.
  if (ChangedShape.AsLine() || ChangedShape.AsPolygon()) {
    // The fill is drawn before label() so that it does not cover the markers and numbers.
    map.DrawShape(ChangedShape, ChangedFill());
    for (const mo::Point& p : OverlapShape::Vertices(ChangedShape)) sequence.push_back(p);
    label();
  }
}

// The report object lives only for this call. What remains is the saved path, empty when nothing
// was written, and the last overlay result in this window's fields.
void frmAnalysisOverLap::Command12_Click() { mLastReport = OverlapReport(*this).Write(OverlapReport::Overlap); }

void frmAnalysisOverLap::Command13_Click() { mLastReport = OverlapReport(*this).Write(OverlapReport::Change); }

// ---- services of the reports ---------------------------------------------------

int frmAnalysisOverLap::MoRecordCount(mo::Recordset& records) {
  int count = 0;
  records.MoveFirst();
  while (!records.Eof()) {
    ++count;
    records.MoveNext();
  }
  // The cursor ends on the first record wherever it stood before, so this must be called before a
  // loop over the records and not inside one.
  records.MoveFirst();
  return count;
}

// Uses nothing of a window, so OverlapReport's TempLayer can call it without one; the path passed
// from there is newly chosen for each shapefile.
mo::MapLayer frmAnalysisOverLap::CreateTempShapefile(const QString& path, int shapeType) {
  // The map helper makes such layers: one text field "备注" of 10.
  return myMoNormal().CreateNewLayer(path, shapeType);
}
