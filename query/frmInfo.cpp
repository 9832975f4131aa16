/*
 * Finds the features under a map click and offers them in one window for viewing, export,
 * printing, editing and deletion. MapMouseDown searches the visible map layers, keeps a recordset
 * for each layer with hits and an index entry for each hit, and ends in ChooseObject, which fills
 * the labels, picture and attribute list. The vertex list is filled only once its tab, a vertex
 * export or the Word report needs it. Later commands find the object again through Current, so the
 * rows of Combo1 and the entries of mObjectIndex must stay in step. The map's draw signal repaints
 * the highlight and the marked vertex.
 */
#include "query/frmInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "documents/pictures/ScratchLayer.h"
#include "documents/word/VBWord.h"
#include "documents/word/VBWordOper.h"
#include "editing/ExactEditSave.h"
#include "editing/MOSnap.h"
#include "foundation/VBFile.h"
#include "gps/MoGpx.h"
#include "kml/MoKml.h"
#include "map/core/LayerPick.h"
#include "map/core/MoNormal.h"
#include "map/display/MoSymbol.h"
#include "output/MoPrintMap.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/SSTab.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"
#include "query/AttributeFile.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// The window opens tall enough to show some fifteen attribute rows.
constexpr int kWidthTwips = 8325;
constexpr int kHeightTwips = 6750;
const QString kAttributeTab = QStringLiteral("属性信息");
const QString kVertexTab = QStringLiteral("坐标信息");
const QString kPictureTab = QStringLiteral("图形信息");

// Built on first use, so an opener can be registered even during static initialisation, whatever
// the order in which the source files are initialised.
QMap<QString, frmInfo::EditorOpener>& Editors() {
  static QMap<QString, frmInfo::EditorOpener> editors;
  return editors;
}

frmInfo::RegisterDeleter& Deleter() {
  static frmInfo::RegisterDeleter deleter;
  return deleter;
}

// The two lists pair by position and widths is read without a check, so it must hold at least as
// many entries as columns.
ctl::ListView* NewList(QWidget* parent, const QStringList& columns, const QList<int>& widths) {
  auto* list = new ctl::ListView(parent);
  for (int i = 0; i < columns.size(); ++i) list->ColumnHeaders().Add(columns[i], widths[i]);
  list->SetFullRowSelect(true);
  list->SetGridLines(true);
  return list;
}

// The symbol of the marked vertex: a blue circle of size 4, outlined green.
mo::Symbol MarkSymbol() {
  mo::Symbol s;
  s.SetSymbolType(mo::moPointSymbol);
  s.SetStyle(mo::moCircleMarker);
  s.SetSize(4);
  // Colours are written in the order blue, green, red: the full high byte of 0xFF0000 is blue
  // here, not red.
  s.SetColor(0xFF0000);
  s.SetOutline(true);
  s.SetOutlineColor(0x00FF00);
  return s;
}

bool IsNumber(const QString& text) { return vb::IsNumeric(text.trimmed()); }

// A separator line of the Word report: 35 asterisks, the title, 34 more.
QString Banner(const QString& title) {
  return QString(35, u'*') + title + QString(34, u'*');
}

}  // namespace

// MapMouseDown makes the window a child of the owner form, which deletes it along with itself. The
// QPointer then reads null and the next call builds a new window, so callers should ask again
// rather than keep the reference.
frmInfo& myFrmInfo() {
  static QPointer<frmInfo> window;
  if (!window) window = new frmInfo();
  return *window;
}

void frmInfo::SetEditorOpener(const QString& name, EditorOpener opener) {
  Editors()[name] = std::move(opener);
}

// An unregistered name gives an empty function and adds no entry; the caller has to test the
// result before calling it.
frmInfo::EditorOpener frmInfo::Editor(const QString& name) { return Editors().value(name); }

void frmInfo::SetRegisterDeleter(RegisterDeleter deleter) { Deleter() = std::move(deleter); }

// Each pair is the menu text and the key that RunExport compares. A key changed here alone would
// leave its menu entry without effect.
const std::array<std::pair<QString, QString>, 7>& frmInfo::ExportItems() {
  static const std::array<std::pair<QString, QString>, 7> items = {{
      {QStringLiteral("属性信息(*.TXT)"), QStringLiteral("属性信息")},
      {QStringLiteral("坐标信息(*.TXT)"), QStringLiteral("TXT")},
      {QStringLiteral("坐标信息(*.GPX)"), QStringLiteral("GPX")},
      {QStringLiteral("坐标信息(*.CSV)"), QStringLiteral("CSV")},
      {QStringLiteral("坐标信息(*.KML)"), QStringLiteral("KML")},
      {QStringLiteral("Shape文件(*.SHP)"), QStringLiteral("Shape文件")},
      {QStringLiteral("所有信息(*.DOC)"), QStringLiteral("所有信息")},
  }};
  return items;
}

// ---- Building -------------------------------------------------------------

frmInfo::frmInfo(QWidget* parent) : QDialog(parent) {
  // A fixed dialog frame, no minimise or maximise box, no task-bar button.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  CommonDialog1 = new ctl::CommonDialog(this);
  CommonDialog1->SetOwner(this);
  BuildControls();
  resize(PxX(kWidthTwips), PxY(kHeightTwips));
}

frmInfo::~frmInfo() { QObject::disconnect(mDrawConnection); }

void frmInfo::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);

  Toolbar1 = new QToolBar(this);
  Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ExportButton = new QToolButton(Toolbar1);
  ExportButton->setText(QStringLiteral("导出"));
  ExportButton->setPopupMode(QToolButton::MenuButtonPopup);
  ExportMenu = new QMenu(ExportButton);
  for (const auto& [text, key] : ExportItems()) {
    QAction* a = ExportMenu->addAction(text);
    a->setData(key);
    // The init capture gives each action its own copy of the key; before C++20 a structured
    // binding cannot be captured by its plain name.
    connect(a, &QAction::triggered, this, [this, key = key] { RunExport(key); });
  }
  ExportButton->setMenu(ExportMenu);
  connect(ExportButton, &QToolButton::clicked, this,
          [this] { RunCommand(ExportButton->text()); });
  Toolbar1->addWidget(ExportButton);
  // The caption is also the command key compared in RunCommand, so a changed text must change in
  // both places.
  for (const char* caption : {"打印", "盖屏", "闪烁", "居中", "返回"}) {
    const QString c = QString::fromUtf8(caption);
    QAction* a = Toolbar1->addAction(c);
    connect(a, &QAction::triggered, this, [this, c] { RunCommand(c); });
  }
  outer->addWidget(Toolbar1);

  auto* top = new QHBoxLayout;
  Label1 = new QLabel(QStringLiteral("0个对象:"), this);
  Combo1 = new QComboBox(this);
  Combo1->setMinimumWidth(PxX(2200));
  Command3 = new QPushButton(QStringLiteral("删除"), this);
  vb::Declare(Command3, vb::Effect::Changes);
  // No button of the window is pressed by Enter: after choosing from the
  // list or clicking a tab, Enter must not delete the object.
  Command3->setAutoDefault(false);
  Label4 = new QLabel(QStringLiteral("识别图层:"), this);
  Label2 = new QLabel(QStringLiteral("未知"), this);
  Label5 = new QLabel(QStringLiteral("类型:"), this);
  Label3 = new QLabel(QStringLiteral("未知"), this);
  Label3->setStyleSheet(QStringLiteral("color: red"));
  Label6 = new QLabel(QStringLiteral("坐标系信息"), this);
  Label6->setStyleSheet(QStringLiteral("color: red"));
  top->addWidget(Label1);
  top->addWidget(Combo1);
  top->addWidget(Command3);
  top->addSpacing(8);
  top->addWidget(Label4);
  top->addWidget(Label2);
  top->addSpacing(8);
  top->addWidget(Label5);
  top->addWidget(Label3);
  top->addStretch();
  outer->addLayout(top);
  outer->addWidget(Label6);

  SSTab1 = new ctl::SSTab(this);
  QWidget* attributes = SSTab1->AddTab(kAttributeTab);
  QWidget* vertices = SSTab1->AddTab(kVertexTab);
  QWidget* picture = SSTab1->AddTab(kPictureTab);
  SSTab1->SetTab(0);

  ListView1 = NewList(attributes, {QStringLiteral("序号"), QStringLiteral("字段名"),
                                   QStringLiteral("字段值")},
                      {700, 2000, 5000});
  (new QVBoxLayout(attributes))->addWidget(ListView1);

  auto* vlay = new QVBoxLayout(vertices);
  Label7 = new QLabel(QStringLiteral("注:双击即可复制一行坐标"), vertices);
  Label7->setStyleSheet(QStringLiteral("color: red"));
  ListView2 = NewList(vertices, {QStringLiteral("序号"), QStringLiteral("横坐标"),
                                 QStringLiteral("纵坐标")},
                      {700, 3000, 3000});
  vlay->addWidget(Label7);
  vlay->addWidget(ListView2);

  auto* play = new QGridLayout(picture);
  play->setContentsMargins(0, 0, 0, 0);
  Map2 = new mo::Map(picture);
  Map2->SetMousePointer(mo::moPan);
  play->addWidget(Map2, 0, 0);
  auto* buttons = new QHBoxLayout;
  Command1 = new QPushButton(QStringLiteral("+"), picture);
  Command2 = new QPushButton(QStringLiteral("-"), picture);
  for (QPushButton* b : {Command1, Command2}) {
    b->setAutoDefault(false);
    b->setFixedSize(PxX(300), PxY(300));
    buttons->addWidget(b);
  }
  buttons->addStretch();
  // Sharing cell 0,0 with the map lays the zoom buttons over its top left corner. They are created
  // after Map2 under the same parent and therefore stack above it.
  play->addLayout(buttons, 0, 0, Qt::AlignTop | Qt::AlignLeft);
  Option1 = new QRadioButton(QStringLiteral("不用地形影响"), picture);
  Option2 = new QRadioButton(QStringLiteral("应用小面积地形影像"), picture);
  Option3 = new QRadioButton(QStringLiteral("应用大面积地形影像"), picture);
  Option1->setChecked(true);
  for (QRadioButton* o : {Option1, Option2, Option3}) {
    o->hide();
    connect(o, &QRadioButton::clicked, this, &frmInfo::DrawPicture);
  }
  outer->addWidget(SSTab1, 1);

  // activated comes only from a choice by the user, not from setCurrentIndex. ChooseObject can
  // therefore set the row itself without being entered again, and MapMouseDown has to call it
  // explicitly.
  connect(Combo1, qOverload<int>(&QComboBox::activated), this, &frmInfo::ChooseObject);
  connect(SSTab1, &ctl::SSTab::Click, this, &frmInfo::OnTabClick);
  connect(ListView1, &ctl::ListView::DblClick, this, &frmInfo::OnAttributeDoubleClick);
  connect(ListView2, &ctl::ListView::Click, this, &frmInfo::OnVertexClick);
  connect(ListView2, &ctl::ListView::DblClick, this, &frmInfo::OnVertexDoubleClick);
  // Item views receive their mouse events on the viewport, so a filter on the view itself would
  // miss the presses.
  ListView1->View()->viewport()->installEventFilter(this);
  connect(Command1, &QPushButton::clicked, this, [this] { ZoomPicture(0.99); });
  connect(Command2, &QPushButton::clicked, this, [this] { ZoomPicture(1.01); });
  connect(Map2, &mo::Map::MouseDown, this, [this](int, int, double, double) { Map2->Pan(); });
  connect(Command3, &QPushButton::clicked, this, &frmInfo::Delete);
}

bool frmInfo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1->View()->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* e = static_cast<QMouseEvent*>(event);
    if ((e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
        Qt::ShiftModifier) {
      // The row under the pointer is the selected one by the time it is read.
      const QModelIndex at = ListView1->View()->indexAt(e->position().toPoint());
      // Model rows count from 0 and list items from 1, so row 0 is Item(1). The row is selected by
      // hand because the press is swallowed below and never reaches the view.
      if (at.isValid()) ListView1->SetSelectedItem(ListView1->ListItems().Item(at.row() + 1));
      OnAttributeShiftClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- The identify -----------------------------------------------------------

void frmInfo::MapMouseDown(mo::Map* map, QWidget* ownerForm, bool canEdit, const mo::Point& point) {
  if (!map) return;
  // The draw signal is connected again only when the map changes. Connecting at every click would
  // pile up handlers and paint the highlight several times in one redraw.
  if (Map1 != map) {
    QObject::disconnect(mDrawConnection);
    mDrawConnection = connect(map, &mo::Map::AfterTrackingLayerDraw, this, &frmInfo::OnMapDraw);
  }
  Map1 = map;
  mOwner = ownerForm;
  mCanEdit = canEdit;
  // The old rows, recordsets and entries go together, since an entry holds a position in mRsList
  // and would point at the wrong recordset after a new search.
  Combo1->clear();
  mRsList.clear();
  mObjectIndex.clear();
  mHighlight = false;
  mShape = mo::Shape();

  const double tolerance = LayerPick::Tolerance(*map);
  QStringList names;
  mo::Layers& layers = map->Layers();
  for (int i = 0; i < layers.Count(); ++i) {
    mo::Layer layer = layers.Item(i);
    const mo::MapLayer* ml = layer.AsMapLayer();
    if (!ml || !ml->Visible()) continue;
    std::shared_ptr<mo::Recordset> rs = LayerPick::Near(*map, *ml, point, tolerance);
    if (!rs) continue;
    const int slot = int(mRsList.size());
    mRsList.push_back(rs);
    const int found = rs->Count();
    for (int k = 0; k < found; ++k) {
      // Entry n belongs to row n of Combo1, as names grows in step. Two hits in layer 0 and one in
      // layer 3 give {0,0,0}, {0,1,0} and {1,0,3}: the position in mRsList, the record within that
      // recordset, the layer's index in the map.
      mObjectIndex.push_back({slot, k, i});
      names << ml->Name();
    }
    rs->MoveFirst();
  }
  Combo1->addItems(names);
  Label1->setText(QString::number(names.size()) + QStringLiteral("个对象:"));
  if (names.isEmpty()) {
    CloseWindow();
    mPointsLoaded = false;
    return;
  }
  // Read before setParent, which hides the window. Read after it, a mere change of owner would
  // look like a first showing and throw the user back to the first tab.
  const bool wasShown = isVisible();
  if (ownerForm && parentWidget() != ownerForm) {
    setParent(ownerForm, windowFlags());
  }
  if (!wasShown) SSTab1->SetTab(0);
  std::optional<mo::Point> p = point;
  setWindowTitle(QStringLiteral("点击:") + myMoNormal().SiteInfo(*map, 0, 0, p, true));
  // Shown before an object is chosen, because OnMapDraw paints the highlight only while the window
  // is visible.
  show();
  raise();
  Combo1->setCurrentIndex(0);
  ChooseObject(0);
}

// Null for an index out of range, and also for an object whose recordset Delete has dropped;
// OnMapDraw relies on the latter to stop highlighting it.
std::shared_ptr<mo::Recordset> frmInfo::EntryRecordset(int index) const {
  if (index < 0 || index >= int(mObjectIndex.size())) return nullptr;
  return mRsList[mObjectIndex[index].slot];
}

// Looks the choice up afresh at each call, so nothing stale is kept between commands. The layer is
// fetched by the index noted at the click and stays unset when the map now has too few layers;
// callers must test the result before using its layer or recordset.
frmInfo::Chosen frmInfo::Current() const {
  Chosen c;
  const int index = Combo1->currentIndex();
  if (!Map1 || index < 0 || index >= int(mObjectIndex.size())) return c;
  c.e = mObjectIndex[index];
  c.rs = mRsList[c.e.slot];
  if (c.rs && c.e.layer < Map1->Layers().Count()) c.held = Map1->Layers().Item(c.e.layer);
  return c;
}

// The vertex list and the TXT, CSV and GPX exports take their shape from here and so agree on the
// vertices. The highlight and the picture use the shape without OpenRings.
mo::Shape frmInfo::Vertices(Chosen& c) {
  return OpenRings(mOneRecordset.GetShape(c.rs, c.e.record));
}

mo::Shape frmInfo::CurrentShape() {
  Chosen c = Current();
  if (!c) return {};
  return mOneRecordset.GetShape(c.rs, c.e.record);
}

// The first usable name wins: the symbol's, the layer's, the base name of the data file, then the
// data set's. A symbol name of 未知图层 counts as none, so that a better one can follow. Only the last
// suffix is cut from a file: roads.old.shp gives roads.old.
QString frmInfo::LayerTitle(const mo::MapLayer& layer, const QString& standardName) {
  if (!standardName.trimmed().isEmpty() && standardName != QStringLiteral("未知图层")) return standardName;
  if (!layer.Name().trimmed().isEmpty()) return layer.Name();
  const std::shared_ptr<mo::GeoDataset> data = layer.GeoDataset();
  if (data && !data->Path().isEmpty()) return QFileInfo(data->Path()).completeBaseName();
  if (data && !data->Name().trimmed().isEmpty()) return data->Name();
  return QStringLiteral("未知图层");
}

void frmInfo::ChooseObject(int index) {
  mPointsLoaded = false;
  if (index < 0 || index >= Combo1->count()) return;
  if (Combo1->currentIndex() != index) Combo1->setCurrentIndex(index);
  // Done before the choice is tested, so that the delete button is also switched off for an object
  // that can no longer be reached.
  EnableDelete();
  Chosen c = Current();
  if (!c) return;
  const QString kind = mOneRecordset.GetType(c.rs, c.e.record);
  Label3->setText(kind.isEmpty() ? QStringLiteral("未知") : kind);
  const std::optional<ORVEXSymbol> symbol =
      MoSymbol().ReadSymbolSpecial(c.layer()->Tag() + c.layer()->Name() + QStringLiteral(".xml"));
  Label2->setText(LayerTitle(*c.layer(), symbol ? symbol->LayerName : QString()));
  mShape = LayerPick::OnMap(*Map1, *c.layer(), mOneRecordset.GetShape(c.rs, c.e.record));
  mHighlight = true;
  Map1->FlashShape(mShape, 1);
  DrawPicture();
  LoadAttInfo();
  // With another tab in front the old rows are only cleared. mPointsLoaded stays false, and the
  // list is filled when the tab is opened or an export asks for it.
  if (SSTab1->Caption() == kVertexTab) {
    LoadVertexList();
  } else {
    ListView2->ListItems().Clear();
    mMarkPoint.reset();
    if (Map1) Map1->TrackingLayer().Refresh(true);
  }
  Label6->setText(myMoProjection().GetCoordinateSystemInfo(c.layer()->CoordinateSystem()));
}

void frmInfo::EnableDelete() {
  const Chosen c = Current();
  Command3->setEnabled(mCanEdit && c && c.rs->Updatable());
}

void frmInfo::LoadAttInfo() {
  Chosen c = Current();
  if (!c) return;
  // The table lies across: Row0 has the field names and Row1 the values, and each of its columns
  // becomes one row of the list.
  const TextTable att = mOneRecordset.GetAtt(c.rs, c.e.record, false);
  ListView1->ListItems().Clear();
  for (int i = 0; i < att.Columns(); ++i) {
    ctl::ListItem item = ListView1->ListItems().Add(QString::number(i + 1));
    item.SetSubItems(1, att.Row0[i]);
    item.SetSubItems(2, att.Row1[i]);
  }
  ListView1->Refresh();
}

void frmInfo::LoadVertexList() {
  Chosen c = Current();
  if (!c) return;
  const QStringList texts = myMoNormal().FeaturePointsExport(Vertices(c), c.layer()->CoordinateSystem());
  // Set even when there are no texts, so an object without vertices is not read again at each
  // visit to the tab.
  mPointsLoaded = true;
  ListView2->ListItems().Clear();
  for (int i = 0; i < texts.size(); ++i) {
    const QStringList parts = texts[i].split(u',');
    ctl::ListItem item = ListView2->ListItems().Add(QString::number(i + 1));
    // value() gives an empty string for a missing part, so a text without a comma leaves the
    // second cell blank instead of reading past the end.
    item.SetSubItems(1, parts.value(0));
    item.SetSubItems(2, parts.value(1));
  }
  ListView2->Refresh();
  mMarkPoint.reset();
  if (Map1) Map1->TrackingLayer().Refresh(true);
}

void frmInfo::DrawPicture() {
  Chosen c = Current();
  if (!c) return;
  const int background = Option1->isChecked() ? 0 : Option2->isChecked() ? 1 : 2;
  // Shape and system are kept in members because ExportKml later builds its layer from them; the
  // KML file thus holds the object last drawn here.
  mPictureShape = mOneRecordset.GetShape(c.rs, c.e.record);
  mPictureSystem = c.layer()->CoordinateSystem();
  mAddFeatures.Add(Map2, mPictureSystem, mPictureShape, background);
}

void frmInfo::ZoomPicture(double factor) {
  mo::Rectangle r = Map2->Extent();
  // The centre is taken before scaling and set again afterwards, so the picture does not drift. A
  // factor below 1 shows less ground and so enlarges: + passes 0.99 and turns an extent 1000 wide
  // into 990, while - passes 1.01 and gives 1010.
  const mo::Point c = r.Center();
  r.ScaleRectangle(factor);
  Map2->SetExtent(r);
  Map2->CenterAt(c.X(), c.Y());
}

// Returns the value of the label field for the chosen record, not the field's name. The field is
// FeatureID when the symbol names none; without a symbol the result is empty. ExportGpx hands the
// value on with the shape.
QString frmInfo::GetFeatureFieldName() {
  Chosen c = Current();
  if (!c) return {};
  const std::optional<ORVEXSymbol> symbol =
      MoSymbol().ReadSymbolSpecial(c.layer()->Tag() + c.layer()->Name() + QStringLiteral(".xml"));
  if (!symbol) return {};
  const QString field =
      symbol->LableFieldName.isEmpty() ? QStringLiteral("FeatureID") : symbol->LableFieldName;
  return mOneRecordset.GetFieldValue(c.rs, field, c.e.record);
}

void frmInfo::OnMapDraw(QPainter*) {
  // Runs at each redraw of the map's tracking layer, which is why changes of the mark elsewhere
  // just ask for a refresh. A hidden window or a dropped recordset ends the painting even if
  // mShape still holds the old object.
  if (!mHighlight || !Map1 || !isVisible()) return;
  const int index = Combo1->currentIndex();
  if (!EntryRecordset(index)) return;
  myMoNormal().DrawFeature(*Map1, mShape, true, true, 300);
  if (mMarkPoint) Map1->DrawShape(*mMarkPoint, MarkSymbol());
}

void frmInfo::OnTabClick() {
  if (SSTab1->Caption() == kVertexTab && !mPointsLoaded) LoadVertexList();
}

// ---- The lists' mouse actions -------------------------------------------------

void frmInfo::OnAttributeDoubleClick() {
  if (!mCanEdit) return;
  const ctl::ListItem row = ListView1->SelectedItem();
  if (row.IsNothing()) return;
  Chosen c = Current();
  if (!c) return;
  const QString field = row.SubItems(1);
  const bool photo = field.contains(QStringLiteral("照片"));
  const QString name = photo ? QStringLiteral("frmInfoEditPic") : QStringLiteral("frmInfoEdit");
  const EditorOpener open = Editor(name);
  // The openers are registered from outside through SetEditorOpener; without one the user gets a
  // message that names the kind of edit, photo or attribute.
  if (!open) {
    vb::MsgBox(QStringLiteral("“%1”功能尚未提供。").arg(photo ? QStringLiteral("修改照片")
                                                              : QStringLiteral("修改属性")),
               vb::vbInformation, QStringLiteral("提示"));
    return;
  }
  InfoEditRequest r;
  r.MapLayer1 = *c.layer();
  r.mRs = c.rs;
  r.RsIndex = c.e.record;
  r.FieldName = field;
  r.FieldValue = row.SubItems(2);
  r.ShapType = Label3->text();
  r.OwnerForm = this;
  // The callback may be called after the window is gone. The guarded pointer turns it into a no-op
  // then, where a captured this would dangle.
  QPointer<frmInfo> self(this);
  r.Reload = [self] {
    if (self) self->LoadAttInfo();
  };
  open(r);
}

void frmInfo::OnAttributeShiftClick() {
  const ctl::ListItem row = ListView1->SelectedItem();
  if (row.IsNothing()) return;
  AttributeFile::Open(row.SubItems(2));
}

void frmInfo::OnVertexClick() {
  const ctl::ListItem row = ListView2->SelectedItem();
  mMarkPoint.reset();
  // The mark was cleared just above, so a row without two numbers leaves none. Without the tests
  // Val would read an empty cell as 0 and mark a point on an axis.
  if (!row.IsNothing() && IsNumber(row.SubItems(1)) && IsNumber(row.SubItems(2)))
    mMarkPoint = mo::Point(vb::Val(row.SubItems(1).trimmed()), vb::Val(row.SubItems(2).trimmed()));
  if (Map1) Map1->TrackingLayer().Refresh(true);
}

void frmInfo::OnVertexDoubleClick() {
  const ctl::ListItem row = ListView2->SelectedItem();
  if (row.IsNothing() || !IsNumber(row.SubItems(1)) || !IsNumber(row.SubItems(2))) return;
  QClipboard* clip = QApplication::clipboard();
  clip->clear();
  clip->setText(QStringLiteral("X=") + row.SubItems(1) + QStringLiteral("    Y=") + row.SubItems(2));
  vb::Beep();
}

// ---- Closing --------------------------------------------------------------------

void frmInfo::CloseWindow() {
  // hide() sends no close event, so the reset in closeEvent is repeated here. The close box of the
  // title bar takes the other way.
  mMarkPoint.reset();
  mHighlight = false;
  hide();
}

void frmInfo::closeEvent(QCloseEvent* event) {
  mMarkPoint.reset();
  mHighlight = false;
  QDialog::closeEvent(event);
}

// ---- Commands -------------------------------------------------------------------

void frmInfo::RunCommand(const QString& caption) {
  const QString c = caption.trimmed();
  // The face of the export button runs the full Word report; the single formats are reached
  // through the arrow beside it.
  if (c == QStringLiteral("导出")) RunExport(QStringLiteral("所有信息"));
  else if (c == QStringLiteral("打印")) PrintPicture();
  else if (c == QStringLiteral("盖屏")) Fill();
  else if (c == QStringLiteral("闪烁")) Flash();
  else if (c == QStringLiteral("居中")) Centre();
  else if (c == QStringLiteral("返回")) CloseWindow();
}

void frmInfo::RunExport(const QString& key) {
  if (key == QStringLiteral("属性信息")) ExportAttributes();
  else if (key == QStringLiteral("TXT")) ExportVertices(false);
  else if (key == QStringLiteral("CSV")) ExportVertices(true);
  else if (key == QStringLiteral("GPX")) ExportGpx();
  else if (key == QStringLiteral("KML")) ExportKml();
  else if (key == QStringLiteral("Shape文件")) ExportShape();
  else if (key == QStringLiteral("所有信息")) WordReport();
}

void frmInfo::PrintPicture() { MoPrintMap().Show(Map2); }

// The commands on the chosen object work on its shape as the identified map
// draws it (mShape), so that they also frame a layer in another system.

void frmInfo::Flash() {
  // Current leaves the choice empty when there is no map, so this test also covers the use of
  // Map1.
  if (Current()) Map1->FlashShape(mShape, 1);
}

void frmInfo::Fill() {
  if (!Current() || mShape.IsNothing()) return;
  const mo::Parts* parts = mShape.AsPolygon() ? &mShape.AsPolygon()->Parts()
                           : mShape.AsLine()  ? &mShape.AsLine()->Parts()
                                              : nullptr;
  // Only the first part is framed. Its extent is doubled below around its centre: a part 200 by
  // 100 gives a view of 400 by 200, before the map fits it to its own proportions.
  mo::Rectangle r = parts && parts->Count() > 0 ? parts->Item(0).Extent() : mo::Rectangle();
  if (r.IsEmpty()) {
    // A point has no part to frame: the map is centred on it instead.
    myMoNormal().CenterShowPoint(*Map1, mShape.Extent().Center());
  } else {
    r.ScaleRectangle(2);
    Map1->SetExtent(r);
  }
  Map1->TrackingLayer().Refresh(true);
  Map1->FlashShape(mShape, 1);
}

void frmInfo::Centre() {
  if (!Current() || mShape.IsNothing()) return;
  // The centre of the bounding box of the object's vertices.
  myMoNormal().CenterShowPoint(*Map1, mShape.Extent().Center());
  Map1->FlashShape(mShape, 1);
}

void frmInfo::Delete() {
  if (!mCanEdit) return;
  Chosen c = Current();
  if (!c || !c.rs->Updatable()) return;
  // Without a registered deleter the object counts as NotRegister and takes the ordinary way, with
  // a question to the user. Of a deleter's answers, Kept ends the call with nothing cleaned up,
  // NotRegister leads to that same question, and any other one skips straight to the clean-up
  // below.
  RegisterDeletion done = RegisterDeletion::NotRegister;
  if (Deleter()) done = Deleter()(Map1, *c.layer(), c.rs, c.e.record);
  if (done == RegisterDeletion::Kept) return;
  if (done == RegisterDeletion::NotRegister) {
    if (vb::MsgBox(QStringLiteral("确定要删除“%1”的这个对象吗？").arg(c.layer()->Name()),
                   vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored, QStringLiteral("选择")) != vb::vbYes)
      return;
    // GetShape leaves the recordset on the record.
    mOneRecordset.GetShape(c.rs, c.e.record);
    // The order matters: the tests stop at the first failure, so StopEditing runs only after a
    // successful Delete. On failure the recordset stays in the list and the object remains chosen.
    if (c.rs->Eof() || !c.rs->Delete() || !c.rs->StopEditing()) {
      vb::MsgBox(QStringLiteral("没有能删除这个对象。"), vb::vbExclamation, QStringLiteral("提示"));
      return;
    }
  }
  // Hits of one layer share a slot, so dropping it retires them all: with entries {0,0,0} and
  // {0,1,0}, deleting the first leaves the second without a recordset too. Their rows stay in
  // Combo1 until the next click, but Current no longer gives a usable object for them.
  mRsList[c.e.slot].reset();
  mHighlight = false;
  // Called after the reset, so that it finds no recordset and disables the button; a second press
  // cannot delete again.
  EnableDelete();
  if (Map1) Map1->Refresh();
}

// ---- Exports --------------------------------------------------------------------

QString frmInfo::AskSaveFile(const QString& description, const QString& extension) {
  // One dialog serves several exports, so name, filter and folder are set anew each time. For
  // GPX文件 and GPX the filter becomes GPX文件(*.GPX)|*.GPX. An empty result means the user cancelled,
  // and callers then stop without a message.
  CommonDialog1->SetFileName(QString());
  CommonDialog1->SetFilter(description + QStringLiteral("(*.") + extension + QStringLiteral(")|*.") +
                           extension);
  CommonDialog1->SetDialogTitle(QStringLiteral("请选择保存文件的位置"));
  CommonDialog1->SetFilterIndex(0);
  CommonDialog1->SetInitDir(QString());
  if (!CommonDialog1->ShowSave()) return {};
  return CommonDialog1->FileName().trimmed();
}

bool frmInfo::WriteTextLines(const QString& path, const QStringList& lines) {
  // Nothing to write counts as success and creates no file, so the caller reports no failure.
  if (lines.isEmpty()) return true;
  return myVBFile().OutputText(path, lines);
}

void frmInfo::SayNotWritten(const QString& path) {
  vb::MsgBox(QStringLiteral("文件“%1”没有能写入。").arg(QDir::toNativeSeparators(path)),
             vb::vbExclamation, QStringLiteral("提示"));
}

void frmInfo::ExportAttributes() {
  const int n = ListView1->ListItems().Count();
  if (n == 0) return;
  const QString path = AskSaveFile(QStringLiteral("属性信息"), QStringLiteral("txt"));
  if (path.isEmpty()) return;
  QStringList lines;
  // Items count from 1; cell 1 is the field name and cell 2 its value, so a line reads like
  // NAME=Lake.
  for (int i = 1; i <= n; ++i) lines << ListView1->CellText(i, 1) + u'=' + ListView1->CellText(i, 2);
  if (!WriteTextLines(path, lines)) SayNotWritten(path);
}

void frmInfo::ExportVertices(bool wgs84) {
  // The list is needed here only to learn whether there are vertices at all. The lines of the file
  // are made from the shape again, in the form chosen by wgs84, and not copied from the cells.
  if (!mPointsLoaded) LoadVertexList();
  if (ListView2->ListItems().Count() == 0) return;
  const QString path = wgs84 ? AskSaveFile(QStringLiteral("CSV文件"), QStringLiteral("CSV"))
                             : AskSaveFile(QStringLiteral("坐标信息"), QStringLiteral("txt"));
  if (path.isEmpty()) return;
  // Looked up after the dialog has returned, so the file gets the object chosen at that moment, or
  // nothing when it can no longer be reached.
  Chosen c = Current();
  if (!c) return;
  const mo::Shape shape = Vertices(c);
  const QStringList lines = wgs84
                                ? myMoNormal().FeaturePoints3(shape, c.layer()->CoordinateSystem())
                                : myMoNormal().FeaturePointsExport2(shape, c.layer()->CoordinateSystem());
  if (!WriteTextLines(path, lines)) SayNotWritten(path);
}

void frmInfo::ExportGpx() {
  const QString path = AskSaveFile(QStringLiteral("GPX文件"), QStringLiteral("GPX"));
  if (path.isEmpty()) return;
  Chosen c = Current();
  if (!c) return;
  const mo::Shape shape = Vertices(c);
  if (!MoGpx().ExportGPXFile2(shape, GetFeatureFieldName(), c.layer()->CoordinateSystem(), path))
    SayNotWritten(path);
}

void frmInfo::ExportKml() {
  // The picture's layer also holds the frame that sets its extent; the file
  // gets the object shown alone.
  const std::optional<mo::MapLayer> shown =
      ScratchLayer(mPictureShape.ShapeType(), {mPictureShape}, {}, mPictureSystem);
  if (!shown) return;
  MoKml().Export2(mo::Layer(*shown), QStringLiteral("Tarvokin"), QString(), false);
}

void frmInfo::ExportShape() {
  const QString path = AskSaveFile(QStringLiteral("Shape文件"), QStringLiteral("SHP"));
  if (path.isEmpty()) return;
  Chosen c = Current();
  if (!c) return;
  if (!mOneRecordset.ExportShapeFile(*c.layer(), c.rs, c.e.record, path)) SayNotWritten(path);
}

void frmInfo::WordReport() {
  if (!mPointsLoaded) LoadVertexList();
  const int vertices = ListView2->ListItems().Count();
  QStringList coordinates;
  // A single vertex is written bare, as 512.5,30.2. Several are numbered, with six blanks after
  // the number: 1      512.5,30.2.
  if (vertices == 1) {
    coordinates << ListView2->CellText(1, 1) + u',' + ListView2->CellText(1, 2);
  } else {
    for (int i = 1; i <= vertices; ++i)
      coordinates << QString::number(i) + QString(6, u' ') + ListView2->CellText(i, 1) + u',' +
                         ListView2->CellText(i, 2);
  }
  QStringList attributes;
  for (int i = 1; i <= ListView1->ListItems().Count(); ++i)
    attributes << ListView1->CellText(i, 1) + u'=' + ListView1->CellText(i, 2);

  VBWord word;
  word.OpenWord();
  word.OpenDoc(true);
  if (!word.Document()) return;
  const auto type = [&word](const QString& text) { word.AddText(text, 0, QString(), -1, -1, 0); };
  type(Banner(kPictureTab));
  type(QStringLiteral("\n比例尺 1:") + vb::CStr(mAddFeatures.ScaleValue));
  type(QStringLiteral("\n"));
  // The picture tab is brought to the front and pending events are run, so that Map2 is laid out
  // and painted before CopyMap takes the image that PastePicture inserts. The window stays on this
  // tab afterwards.
  SSTab1->SetTab(2);
  QCoreApplication::processEvents();
  Map2->CopyMap(1.0);
  word.PastePicture();
  type(QStringLiteral("\n") + Banner(kAttributeTab));
  type(QStringLiteral("\n") + attributes.join(u'\n'));
  type(QStringLiteral("\n") + Banner(kVertexTab));
  type(QStringLiteral("\n坐标参数:") +
       myMoProjection().GetCoordinateSystemInfo(myExportCoordinateSystem()) +
       QStringLiteral(",精度=") + QString::number(myExportSiteDecimal()));
  type(QStringLiteral("\n") + coordinates.join(u'\n'));
  bool opened = false;
  // An empty path means the document was not saved. When it was saved but opened is still false,
  // the user is told where the file lies instead.
  mLastReport = word.HandOver(QStringLiteral("所有信息_") + Combo1->currentText(), opened);
  if (mLastReport.isEmpty()) {
    vb::MsgBox(QStringLiteral("所有信息的文档没有能保存。"), vb::vbExclamation, QStringLiteral("提示"));
    return;
  }
  if (!opened) VBWordOper::SayWhere(mLastReport);
}
