/*
 * Edits the KML style of one shapefile layer and stores it in an XML file of the same base name
 * beside it. ShowForm finds the dataset and reads the stored record, or starts a fresh one; Fill
 * then copies the record into one of three control groups, chosen by shape type. Edits stay in the
 * controls until Command6_Click runs Collect, writes the record and unloads, so leaving through
 * Unload alone drops them. Fill also sets the symbol type that Collect switches on, so it has to
 * run first. The three description panels share their build, fill and collect code through a
 * struct holding the addresses of the member pointers.
 */
#include "kml/frmSetKMLSymbol.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>
#include <limits>

#include "coords/DegreeText.h"
#include "foundation/VBDialog.h"
#include "map/display/MoSymbol.h"
#include "platform/ctl/ImageCombo.h"
#include "platform/ctl/ImageList.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/VBLoadPng.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "platform/vb/Screen.h"
#include "standards/MoLayerStandard.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

constexpr int kWidthTwips = 6855;
constexpr int kWhite = 0xFFFFFF;

// The folder with its trailing separator, and the base name, of a path.
QString FolderOf(const QString& path) {
  // Both separators count, and the later one wins: in "C:\data/a.xml" they stand at 2 and 7, so
  // the first 8 characters, "C:\data/", are returned. A bare file name has neither and gives an
  // empty folder.
  const qsizetype at = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return at < 0 ? QString() : path.left(at + 1);
}

QComboBox* DropDown(QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setEditable(false);
  return c;
}

// 0.0, 0.1, … 3.9.
void FillSizes(QComboBox* c) {
  // Cleared first because Fill runs again for each layer on the same combo; the loops then add 4 ×
  // 10 = 40 entries.
  c->clear();
  for (int whole = 0; whole <= 3; ++whole)
    for (int tenth = 0; tenth <= 9; ++tenth) c->addItem(QStringLiteral("%1.%2").arg(whole).arg(tenth));
}

// The entry equal to the value with one decimal; none when there is none.
void SelectSize(QComboBox* c, double value) {
  // One decimal matches the form of the entries, so 1 is looked up as "1.0". A stored 4.2 is
  // beyond the list, nothing is selected, and ReadSize later leaves 4.2 as it is.
  c->setCurrentIndex(c->findText(QString::number(value, 'f', 1)));
}

void SelectText(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text)); }

// The selected size; the value as it was with none selected.
void ReadSize(const QComboBox* c, double& value) {
  if (c->currentIndex() >= 0) value = c->currentText().toDouble();
}

// A number box; the value as it was when the text is not a number.
void ReadNumber(const QLineEdit* e, double& value) {
  bool ok = false;
  const double v = e->text().trimmed().toDouble(&ok);
  // The conversion also accepts words such as "inf" and "nan", so being a number is not enough and
  // the value must be finite.
  if (ok && std::isfinite(v)) value = v;
}

// A 16-bit whole number, halves to the even neighbour; the value as it
// was otherwise.
void ReadInteger16(const QLineEdit* e, int& value) {
  bool ok = false;
  const double v = e->text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return;
  // nearbyint follows the thread's current rounding mode. It is set to nearest for this one call,
  // so that 2.5 gives 2 and 3.5 gives 4, and then restored so that other arithmetic is not
  // affected.
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(v);
  std::fesetround(saved);
  // The range is tested after rounding and before the cast, which would be undefined for a value
  // too large for int. 32767.4 rounds to 32767 and passes; 32767.5 rounds to 32768 and is refused.
  if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max()) return;
  value = int(r);
}

ctl::ListView* FieldList(QWidget* parent) {
  auto* l = new ctl::ListView(parent);
  l->SetCheckboxes(true);
  l->SetFullRowSelect(true);
  l->ColumnHeaders().Add(QStringLiteral("名称"), 2400);
  return l;
}

// This sets ticks but clears none, so it relies on freshly added rows. A stored name that is no
// longer a field is passed over, and of two rows with the same text the first is ticked.
void Tick(ctl::ListView* list, const QStringList& names) {
  ctl::ListItems& rows = list->ListItems();
  for (const QString& name : names)
    for (int i = 1; i <= rows.Count(); ++i)
      if (rows.Item(i).Text() == name) {
        rows.Item(i).SetChecked(true);
        break;
      }
}

void TickAll(ctl::ListView* list, bool on) {
  for (int i = 1; i <= list->ListItems().Count(); ++i) list->ListItems().Item(i).SetChecked(on);
}

// Names come back in row order, whatever order they were ticked in or stored in before.
QStringList Ticked(const ctl::ListView* list) {
  QStringList names;
  for (int i = 1; i <= list->ListItems().Count(); ++i)
    if (list->ListItems().Item(i).Checked()) names << list->ListItems().Item(i).Text();
  return names;
}

// A caption and its control on one row of a grid.
void Row(QGridLayout* g, int row, const QString& caption, QWidget* w, int column = 0) {
  // A pair takes two columns, so a second pair on the same row starts at column 2, as the view
  // frame of the point group does.
  g->addWidget(new QLabel(caption), row, column);
  g->addWidget(w, row, column + 1);
}

}  // namespace

frmSetKMLSymbol::Swatch::Swatch(QWidget* parent) : QPushButton(parent) {
  setFlat(true);
  setAutoFillBackground(true);
  setFixedSize(PxX(600), PxY(285));
  SetColor(0);
}

void frmSetKMLSymbol::Swatch::SetColor(int bgr) {
  mColor = bgr;
  // The number holds red in its lowest byte, so it is taken apart before QColor sees it: 0x0000FF
  // becomes QColor(255, 0, 0), "#ff0000".
  setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                    .arg(QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF).name()));
}

frmSetKMLSymbol& frmSetKMLSymbol::Instance(QWidget* owner) {
  static QPointer<frmSetKMLSymbol> window;
  // The QPointer turns null when the window is destroyed along with its parent, and the next call
  // then makes a new one. The owner matters just at that creation; ShowForm moves an existing
  // window to another owner itself.
  if (!window) window = new frmSetKMLSymbol(owner);
  return *window;
}

frmSetKMLSymbol::frmSetKMLSymbol(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("样式设置"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  // All three groups are built once and kept; Fill hides them all and shows the one that suits the
  // layer.
  BuildPointGroup();
  BuildLineGroup();
  BuildPolygonGroup();
  Command6 = new QPushButton(QStringLiteral("确定"), this);
  Command5 = new QPushButton(QStringLiteral("返回"), this);
  Command6->setDefault(true);
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  // This goes straight to Unload without Collect, so the record and the file stay as they were.
  connect(Command5, &QPushButton::clicked, this, [this] { Unload(); });
  PlaceButtons(5200, 5950);
}

// The struct holds addresses of the form's member pointers, so each assignment through it sets a
// member such as Frame4 or Combo4. Those members hold no widget before this call, and code that
// lays them out has to come after it. The label field combo is the exception: it sits in another
// frame and the caller makes it.
QGroupBox* frmSetKMLSymbol::MakeDescription(QWidget* parent, const Description& d) {
  auto* frame = new QGroupBox(QStringLiteral("说明信息"), parent);
  *d.frame = frame;
  *d.color = DropDown(frame);
  // The words themselves are stored in the record and looked up by text, so changing one would
  // leave older records without a matching entry.
  for (const char* word : {"红色", "绿色", "蓝色", "黄色", "黑色", "白色"})
    (*d.color)->addItem(QString::fromUtf8(word));
  *d.texts = FieldList(frame);
  *d.pictures = FieldList(frame);
  *d.width = new QLineEdit(frame);
  *d.loadNoFile = new QCheckBox(QStringLiteral("加载照片文件不存在的信息"), frame);
  *d.all = new QPushButton(QStringLiteral("全选"), frame);
  *d.none = new QPushButton(QStringLiteral("不选"), frame);
  auto* g = new QGridLayout(frame);
  // Tight rows: the two field lists get the height that is left.
  g->setContentsMargins(PxX(90), PxY(30), PxX(90), PxY(30));
  g->setVerticalSpacing(PxY(30));
  Row(g, 0, QStringLiteral("颜色："), *d.color);
  g->addWidget(new QLabel(QStringLiteral("文字信息字段：")), 1, 0, 1, 2);
  g->addWidget(*d.texts, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(*d.all);
  buttons->addWidget(*d.none);
  g->addLayout(buttons, 3, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("照片信息字段：")), 4, 0, 1, 2);
  g->addWidget(*d.pictures, 5, 0, 1, 2);
  Row(g, 6, QStringLiteral("照片宽度"), *d.width);
  g->addWidget(*d.loadNoFile, 7, 0, 1, 2);
  g->setRowStretch(2, 1);
  g->setRowStretch(5, 1);
  // The click handlers outlive this call, so they capture the list pointer by value and not the
  // reference d. Both buttons act on the text fields and leave the picture fields alone.
  ctl::ListView* texts = *d.texts;
  connect(*d.all, &QPushButton::clicked, this, [texts] { TickAll(texts, true); });
  connect(*d.none, &QPushButton::clicked, this, [texts] { TickAll(texts, false); });
  frame->setFixedSize(PxX(3135), PxY(4815));
  return frame;
}

void frmSetKMLSymbol::BuildPointGroup() {
  Frame1 = new QGroupBox(QStringLiteral("点状样式"), this);
  Text1 = new QLineEdit(Frame1);
  Check1 = new QCheckBox(QStringLiteral("使用模型"), Frame1);

  Frame3 = new QGroupBox(QStringLiteral("图标"), Frame1);
  Image1 = new QLabel(Frame3);
  Image1->setFixedSize(PxX(600), PxY(600));
  Image1->setAlignment(Qt::AlignCenter);
  ImageList1 = new ctl::ImageList(this);
  ImageCombo1 = new ctl::ImageCombo(Frame3);
  ImageCombo1->SetLocked(true);
  Command1 = new QPushButton(QStringLiteral("浏览"), Frame3);
  Combo1 = DropDown(Frame3);
  Picture1 = new Swatch(Frame3);
  auto* icon = new QGridLayout(Frame3);
  icon->addWidget(Image1, 0, 0, 2, 1);
  icon->addWidget(ImageCombo1, 0, 1);
  icon->addWidget(Command1, 0, 2);
  Row(icon, 2, QStringLiteral("大小："), Combo1);
  Row(icon, 3, QStringLiteral("颜色："), Picture1);

  Frame2 = new QGroupBox(QStringLiteral("标签"), Frame1);
  Combo2 = DropDown(Frame2);
  Combo3 = DropDown(Frame2);
  Picture2 = new Swatch(Frame2);
  auto* label = new QGridLayout(Frame2);
  Row(label, 0, QStringLiteral("字段："), Combo2);
  Row(label, 1, QStringLiteral("大小："), Combo3);
  Row(label, 2, QStringLiteral("颜色："), Picture2);

  // The addresses must follow the member order of the struct: frame, colour, text list, picture
  // list, width box, check box, the two buttons, label field. Several neighbours have the same
  // type, so a swap would still compile and would mix up the controls.
  mPointDescription = {&Frame4, &Combo4, &ListView1, &ListView2, &Text11, &Check2, &Command8, &Command9, &Combo2};
  MakeDescription(Frame1, mPointDescription);

  Frame5 = new QGroupBox(QStringLiteral("模型"), Frame1);
  Text2 = new QLineEdit(Frame5);
  // Read-only, so the model path changes through the browse button or Fill and not by typing.
  Text2->setReadOnly(true);
  Command2 = new QPushButton(QStringLiteral("浏览"), Frame5);
  ListView3 = new ctl::ListView(Frame5);
  ListView3->SetFullRowSelect(true);
  ListView3->ColumnHeaders().Add(QStringLiteral("文件名"), 1800);
  ListView3->ColumnHeaders().Add(QStringLiteral("位置"), 3600);
  Command4 = new QPushButton(QStringLiteral("浏览"), Frame5);
  Command3 = new QPushButton(QStringLiteral("删除"), Frame5);
  Command3->setAutoDefault(false);  // Enter never deletes
  Frame6 = new QGroupBox(QStringLiteral("视图"), Frame5);
  Text3 = new QLineEdit(Frame6);
  Text4 = new QLineEdit(Frame6);
  Text5 = new QLineEdit(Frame6);
  Text6 = new QLineEdit(Frame6);
  auto* view = new QGridLayout(Frame6);
  Row(view, 0, QStringLiteral("高度："), Text3);
  Row(view, 0, QStringLiteral("方位："), Text5, 2);
  Row(view, 1, QStringLiteral("范围："), Text4);
  Row(view, 1, QStringLiteral("倾斜："), Text6, 2);
  auto* model = new QGridLayout(Frame5);
  Row(model, 0, QStringLiteral("模型文件："), Text2);
  model->addWidget(Command2, 0, 2);
  model->addWidget(new QLabel(QStringLiteral("附加照片文件：")), 1, 0);
  auto* files = new QVBoxLayout;
  files->addWidget(Command4);
  files->addWidget(Command3);
  files->addStretch();
  model->addWidget(ListView3, 2, 0, 1, 2);
  model->addLayout(files, 2, 2);
  model->addWidget(Frame6, 3, 0, 1, 3);
  Frame5->setFixedSize(PxX(6375), PxY(3735));

  auto* left = new QVBoxLayout;
  left->addWidget(Frame3);
  left->addWidget(Frame2);
  left->addStretch();
  auto* top = new QGridLayout(Frame1);
  top->setContentsMargins(PxX(120), PxY(90), PxX(120), PxY(60));
  auto* name = new QHBoxLayout;
  name->addWidget(new QLabel(QStringLiteral("图层名称：")));
  name->addWidget(Text1);
  top->addLayout(name, 0, 0);
  top->addWidget(Check1, 1, 0);
  top->addLayout(left, 2, 0);
  top->addWidget(Frame4, 0, 1, 3, 1);
  top->addWidget(Frame5, 3, 0, 1, 2);
  // Row 4 is empty and takes the spare height, so the rows above it are not pulled apart.
  top->setRowStretch(4, 1);

  // clicked fires for the user and not for setChecked, so Fill has to call ApplyModelLayout itself
  // after setting the box.
  connect(Check1, &QCheckBox::clicked, this, [this] { ApplyModelLayout(); });
  connect(Picture1, &QPushButton::clicked, this, [this] { ChooseColor(Picture1); });
  connect(Picture2, &QPushButton::clicked, this, [this] { ChooseColor(Picture2); });
  connect(ImageCombo1, &ctl::ImageCombo::Click, this, [this] { ImageCombo1_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

// The style frame of the line and polygon groups, the label frame and the
// description, under the layer name.
static void LayOutGroup(QGroupBox* group, QLineEdit* name, QGroupBox* style, QGroupBox* label,
                        QGroupBox* description) {
  auto* left = new QVBoxLayout;
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(QStringLiteral("图层名称：")));
  nameRow->addWidget(name);
  left->addLayout(nameRow);
  left->addWidget(style);
  left->addWidget(label);
  left->addStretch();
  auto* h = new QHBoxLayout(group);
  h->setContentsMargins(PxX(120), PxY(90), PxX(120), PxY(60));
  h->addLayout(left);
  // The description frame has a fixed size; aligning it to the top keeps it from floating to the
  // middle of a taller group.
  h->addWidget(description, 0, Qt::AlignTop);
}

void frmSetKMLSymbol::BuildLineGroup() {
  Frame9 = new QGroupBox(QStringLiteral("线状样式"), this);
  Text8 = new QLineEdit(Frame9);
  Frame14 = new QGroupBox(QStringLiteral("样式"), Frame9);
  Combo9 = DropDown(Frame14);
  Picture5 = new Swatch(Frame14);
  auto* style = new QGridLayout(Frame14);
  Row(style, 0, QStringLiteral("外线宽度："), Combo9);
  Row(style, 1, QStringLiteral("外线颜色："), Picture5);
  Frame10 = new QGroupBox(QStringLiteral("标签"), Frame9);
  Combo10 = DropDown(Frame10);
  Row(new QGridLayout(Frame10), 0, QStringLiteral("字段："), Combo10);
  // Same member order as for the point group. Frame13 is created by the MakeDescription call
  // below, so LayOutGroup has to follow it.
  mLineDescription = {&Frame13, &Combo11, &ListView6, &ListView7, &Text10, &Check4, &Command12, &Command11, &Combo10};
  MakeDescription(Frame9, mLineDescription);
  LayOutGroup(Frame9, Text8, Frame14, Frame10, Frame13);
  connect(Picture5, &QPushButton::clicked, this, [this] { ChooseColor(Picture5); });
}

void frmSetKMLSymbol::BuildPolygonGroup() {
  Frame7 = new QGroupBox(QStringLiteral("面状样式"), this);
  Text7 = new QLineEdit(Frame7);
  Frame11 = new QGroupBox(QStringLiteral("样式"), Frame7);
  Combo5 = DropDown(Frame11);
  Picture3 = new Swatch(Frame11);
  Combo6 = DropDown(Frame11);
  // The positions carry meaning: 0 is outline, 1 fill, 2 both. Fill and Collect translate by
  // index, so a new order here needs the same change in both.
  Combo6->addItems({QStringLiteral("轮廓"), QStringLiteral("填充"), QStringLiteral("填充+轮廓")});
  Picture4 = new Swatch(Frame11);
  auto* style = new QGridLayout(Frame11);
  Row(style, 0, QStringLiteral("外线宽度："), Combo5);
  Row(style, 1, QStringLiteral("外线颜色："), Picture3);
  Row(style, 2, QStringLiteral("填充样式："), Combo6);
  Row(style, 3, QStringLiteral("填充颜色："), Picture4);
  Frame8 = new QGroupBox(QStringLiteral("标签"), Frame7);
  Combo7 = DropDown(Frame8);
  Row(new QGridLayout(Frame8), 0, QStringLiteral("字段："), Combo7);
  mPolygonDescription = {&Frame12, &Combo8, &ListView4, &ListView5, &Text9, &Check3, &Command10, &Command7, &Combo7};
  MakeDescription(Frame7, mPolygonDescription);
  LayOutGroup(Frame7, Text7, Frame11, Frame8, Frame12);
  connect(Picture3, &QPushButton::clicked, this, [this] { ChooseColor(Picture3); });
  connect(Picture4, &QPushButton::clicked, this, [this] { ChooseColor(Picture4); });
}

// The two buttons are in no layout and so have to be moved whenever the window height changes.
// They touch each other, as 5100 + 855 = 5955, and end at 6810, inside the width of 6855.
void frmSetKMLSymbol::PlaceButtons(int topTwips, int heightTwips) {
  mHeightTwips = heightTwips;
  Command6->setGeometry(PxX(5100), PxY(topTwips), PxX(855), PxY(375));
  Command5->setGeometry(PxX(5955), PxY(topTwips), PxX(855), PxY(375));
  setFixedSize(PxX(kWidthTwips), PxY(heightTwips));
}

void frmSetKMLSymbol::ApplyModelLayout() {
  const bool model = Check1->isChecked();
  Frame5->setVisible(model);
  // The group must end above the buttons: 8880 against 8900 with the model frame, 5150 against
  // 5200 without it. The three heights belong together and change together.
  Frame1->setGeometry(0, 0, PxX(kWidthTwips), PxY(model ? 8880 : 5150));
  PlaceButtons(model ? 8900 : 5200, model ? 9645 : 5950);
}

void frmSetKMLSymbol::ShowForm(const QString& path, QWidget* owner) {
  const QString folder = FolderOf(path);
  const QString base = ctl::VBLoadPng::FileTitle(path);
  // The layer from the shapefile beside the symbol file.
  std::optional<mo::MapLayer> layer;
  mo::DataConnection conn;
  conn.SetDatabase(folder);
  // A path without a folder is not tried at all, and then no layer is found.
  if (!folder.isEmpty() && conn.Connect()) {
    if (std::shared_ptr<mo::GeoDataset> dataset = conn.FindGeoDataset(base)) {
      layer.emplace();
      layer->SetGeoDataset(dataset);
      layer->SetName(base);
      layer->SetTag(folder);
    }
    conn.Disconnect();
  }
  // Without a dataset there is no shape type to choose controls by, so the call ends here and a
  // window already open for another layer is left untouched.
  if (!layer) return;
  frmSetKMLSymbol& w = Instance(owner);
  // setParent with a parent alone would reset the window flags and make the dialog a child inside
  // the owner, so they are passed along. The call also hides the window, which every path below
  // makes good with show().
  if (owner && w.parentWidget() != owner) w.setParent(owner, w.windowFlags());
  const QString symbolPath = folder + base + QStringLiteral(".xml");
  // Open for the same layer: shown as it stands. For another layer the
  // window is filled for that one (the edits of the first are dropped, as
  // by 返回), so that one layer's controls are never written into another
  // layer's file.
  if (w.mLoaded && w.mSymbolPath == symbolPath) {
    w.show();
    w.raise();
    w.activateWindow();
    return;
  }
  w.mSymbolPath = symbolPath;
  w.mLayer = std::move(layer);
  std::optional<ORVEXSymbol> stored = MoSymbol().ReadSymbol(w.mSymbolPath);
  // A layer without a readable symbol file starts from the default values of a new record.
  w.mRecord = stored ? std::move(*stored) : ORVEXSymbol();
  w.mLoaded = true;
  // Fill reads both mLayer and mRecord, so they have to be in place before this call.
  w.Fill();
  w.show();
  w.raise();
  w.activateWindow();
}

void frmSetKMLSymbol::FillDescription(const Description& d) {
  // A layer without a dataset gives an empty table description, and the lists then offer just
  // FeatureID.
  const mo::TableDesc table = mLayer->GeoDataset() ? mLayer->GeoDataset()->TableDesc() : mo::TableDesc();
  for (QComboBox* c : {*d.labelField}) {
    c->clear();
    c->addItem(QStringLiteral("FeatureID"));
  }
  for (ctl::ListView* l : {*d.texts, *d.pictures}) {
    l->ListItems().Clear();
    l->ListItems().Add(QStringLiteral("FeatureID"));
  }
  for (int i = 0; i < table.FieldCount(); ++i) {
    (*d.labelField)->addItem(table.FieldName(i));
    (*d.texts)->ListItems().Add(table.FieldName(i));
    (*d.pictures)->ListItems().Add(table.FieldName(i));
  }
  // Selections and ticks are looked up by text, so they come after the entries have been added.
  SelectText(*d.labelField, mRecord.StyleLabelField);
  SelectText(*d.color, mRecord.DescriptionColor);
  (*d.width)->setText(QString::number(mRecord.DescriptionPictureWidth));
  (*d.loadNoFile)->setChecked(mRecord.DescriptionLoadNoFilePictureInfo == 1);
  Tick(*d.texts, mRecord.DescriptionTextFields);
  Tick(*d.pictures, mRecord.DescriptionPictureFields);
}

void frmSetKMLSymbol::Fill() {
  for (QGroupBox* g : {Frame1, Frame9, Frame7}) g->hide();
  const int type = mLayer->ShapeType();
  if (type != mo::moShapeTypePoint && type != mo::moShapeTypeLine && type != mo::moShapeTypePolygon)
    return;
  // The type follows the layer's shape, whatever the stored record says, and Collect later uses it
  // to pick the controls to read.
  mRecord.MoSymbol.SetSymbolType(type == mo::moShapeTypePoint  ? mo::moPointSymbol
                                 : type == mo::moShapeTypeLine ? mo::moLineSymbol
                                                               : mo::moFillSymbol);
  QLineEdit* name = type == mo::moShapeTypePoint ? Text1 : type == mo::moShapeTypeLine ? Text8 : Text7;
  QString layerName = mRecord.KMLLayerName;
  // The placeholder counts as no name. If the records give no name either, the placeholder is
  // shown; saved like that, it leads to another attempt the next time the layer is opened.
  if (layerName.isEmpty() || layerName == QStringLiteral("未知图层")) {
    RecordsetPtr records = mLayer->Records();
    layerName = records ? myMoLayerStandard().IdentifyLayerName(records, QString()) : QString();
  }
  name->setText(layerName.isEmpty() ? QStringLiteral("未知图层") : layerName);

  if (type == mo::moShapeTypePoint) {
    ctl::VBLoadPng().ImageComboAddGooglePng(*ImageCombo1, *ImageList1,
                                            vb::App::Path() + QStringLiteral("/GoogleSymbolPng"), true,
                                            30, 30, kWhite);
    FillSizes(Combo1);
    FillSizes(Combo3);
    FillDescription(mPointDescription);
    SelectSize(Combo1, mRecord.StyleIconScale);
    SelectSize(Combo3, mRecord.StyleLabelScale);
    Picture1->SetColor(mRecord.StyleIconColor);
    Picture2->SetColor(mRecord.StyleLabelColor);
    Check1->setChecked(mRecord.UseModel == 1);
    // The label shows just a picture, so the path behind it is kept in mIconPath, which is what
    // Collect stores.
    mIconPath = mRecord.StyleIconHref;
    Image1->setPixmap(ctl::VBLoadPng().LoadPng(mIconPath, -1, -1, kWhite));
    Text2->setText(mRecord.ModelLink);
    ListView3->ListItems().Clear();
    for (const QString& file : mRecord.ModelResourceMaps) {
      // The two columns are for reading; the full path goes into the tag, and Collect rebuilds the
      // list from the tags.
      const ctl::ListItem row = ListView3->ListItems().Add(ctl::VBLoadPng::FileTitle(file));
      row.SetSubItems(1, FolderOf(file));
      row.SetTag(file);
    }
    // Text4 is the range and Text5 the heading, which is not the order on the screen; Collect has
    // to read the boxes in the same pairing.
    Text3->setText(DegreeText::NumberText(mRecord.ModelLookatAltitude));
    Text4->setText(DegreeText::NumberText(mRecord.ModelLookatRange));
    Text5->setText(DegreeText::NumberText(mRecord.ModelLookatHeading));
    Text6->setText(DegreeText::NumberText(mRecord.ModelLookatTilt));
    Frame1->show();
    ApplyModelLayout();
    return;
  }
  QComboBox* width = type == mo::moShapeTypeLine ? Combo9 : Combo5;
  FillSizes(width);
  FillDescription(type == mo::moShapeTypeLine ? mLineDescription : mPolygonDescription);
  SelectSize(width, mRecord.StyleLineWidth);
  (type == mo::moShapeTypeLine ? Picture5 : Picture3)->SetColor(mRecord.StyleLineColor);
  if (type == mo::moShapeTypePolygon) {
    const int outline = mRecord.StylePolygonOutLine, fill = mRecord.StylePolygonFill;
    // Outline 0 with fill 1 selects 1, and 1 with 1 selects 2. Every other pair, 0 with 0
    // included, selects 0, the outline.
    Combo6->setCurrentIndex(outline == 0 && fill == 1 ? 1 : outline == 1 && fill == 1 ? 2 : 0);
    Picture4->SetColor(mRecord.StylePolygonColor);
  }
  QGroupBox* group = type == mo::moShapeTypeLine ? Frame9 : Frame7;
  group->setGeometry(0, 0, PxX(kWidthTwips), PxY(5150));
  PlaceButtons(5200, 5950);
  group->show();
}

void frmSetKMLSymbol::CollectDescription(const Description& d) {
  mRecord.StyleLabelField = (*d.labelField)->currentIndex() >= 0 ? (*d.labelField)->currentText() : QString();
  mRecord.DescriptionColor = (*d.color)->currentIndex() >= 0 ? (*d.color)->currentText() : QString();
  // A width that is no number or does not fit 16 bits leaves the record's value unchanged.
  ReadInteger16(*d.width, mRecord.DescriptionPictureWidth);
  mRecord.DescriptionLoadNoFilePictureInfo = (*d.loadNoFile)->isChecked() ? 1 : 0;
  mRecord.DescriptionTextFields = Ticked(*d.texts);
  mRecord.DescriptionPictureFields = Ticked(*d.pictures);
}

void frmSetKMLSymbol::Collect() {
  // Just the fields of the current shape are overwritten; the rest of the record goes back to the
  // file as it was read.
  switch (mRecord.MoSymbol.SymbolType()) {
    case mo::moPointSymbol:
      mRecord.KMLLayerName = Text1->text();
      mRecord.UseModel = Check1->isChecked() ? 1 : 0;
      mRecord.StyleIconHref = mIconPath;
      ReadSize(Combo1, mRecord.StyleIconScale);
      mRecord.StyleIconColor = Picture1->Color();
      ReadSize(Combo3, mRecord.StyleLabelScale);
      mRecord.StyleLabelColor = Picture2->Color();
      CollectDescription(mPointDescription);
      mRecord.ModelLink = Text2->text();
      // Emptied first, because the rows already include the files that were loaded from the
      // record.
      mRecord.ModelResourceMaps.clear();
      for (int i = 1; i <= ListView3->ListItems().Count(); ++i)
        mRecord.ModelResourceMaps << ListView3->ListItems().Item(i).Tag().toString();
      ReadNumber(Text3, mRecord.ModelLookatAltitude);
      ReadNumber(Text4, mRecord.ModelLookatRange);
      ReadNumber(Text5, mRecord.ModelLookatHeading);
      ReadNumber(Text6, mRecord.ModelLookatTilt);
      break;
    case mo::moLineSymbol:
      mRecord.KMLLayerName = Text8->text();
      ReadSize(Combo9, mRecord.StyleLineWidth);
      mRecord.StyleLineColor = Picture5->Color();
      CollectDescription(mLineDescription);
      break;
    case mo::moFillSymbol: {
      mRecord.KMLLayerName = Text7->text();
      ReadSize(Combo5, mRecord.StyleLineWidth);
      mRecord.StyleLineColor = Picture3->Color();
      const int fill = Combo6->currentIndex();
      // Mirrors the choice in Fill: index 1 gives fill 1 and outline 0, index 2 gives 1 and 1.
      // Index 0, or no selection (-1), gives fill 0 and outline 1.
      mRecord.StylePolygonFill = fill == 1 || fill == 2 ? 1 : 0;
      mRecord.StylePolygonOutLine = fill == 1 ? 0 : 1;
      mRecord.StylePolygonColor = Picture4->Color();
      CollectDescription(mPolygonDescription);
      break;
    }
    default:
      break;
  }
}

void frmSetKMLSymbol::Command6_Click() {
  // The controls must be read before the write, since mRecord still holds the values from loading
  // until then.
  Collect();
  MoSymbol().WriteKMLSymbol(mSymbolPath, mRecord);
  Unload();
}

// Hides the window but keeps it for later use. With mLoaded false, the next ShowForm reads the
// file again even for the same layer, and resetting mLayer lets go of this form's hold on the
// dataset.
void frmSetKMLSymbol::Unload() {
  mLoaded = false;
  mLayer.reset();
  hide();
}

void frmSetKMLSymbol::closeEvent(QCloseEvent* e) {
  // The event is refused because Unload does the hiding; the window object and its controls stay
  // for the next layer.
  e->ignore();
  Unload();
}

void frmSetKMLSymbol::ChooseColor(Swatch* swatch) {
  bool cancelled = false;
  // Cancelling is reported through a separate flag, so black, which is 0, can still be chosen as a
  // colour.
  const qint64 color = myVBDialog().ColorDialog(swatch->Color(), &cancelled);
  if (!cancelled) swatch->SetColor(int(color));
}

void frmSetKMLSymbol::ImageCombo1_Click() {
  const ctl::ComboItem item = ImageCombo1->SelectedItem();
  if (item.IsNothing()) return;
  Image1->setPixmap(ImageList1->ListImages().Picture(item.Image()));
  // The item's key is the icon path, so the preview and the value to be stored change together.
  mIconPath = item.Key();
}

void frmSetKMLSymbol::Command1_Click() {
  ctl::VBLoadPng().ImageComboAddPng1(*ImageCombo1, *ImageList1, this, true, 30, 30, kWhite);
}

void frmSetKMLSymbol::Command2_Click() {
  const QString file = myVBDialog().OpenDialog(QStringLiteral("3D模型文件"), QStringLiteral("DAE"),
                                               QString(), QStringLiteral("请选择打开文件的位置"), 1,
                                               QString(), QString());
  // A cancelled dialog gives an empty name, and the model chosen before stays.
  if (!file.isEmpty()) Text2->setText(file);
}

void frmSetKMLSymbol::Command4_Click() {
  const QStringList files = myVBDialog().OpenDialogMore(
      QString(), QString(),
      QStringLiteral("常用图形格式(*.JPG;*.BMP;*.GIF)|*.JPG;*.BMP;*.GIF|(*.JPG)|*.JPG|(*.BMP)|*.BMP|(*.GIF)|*.GIF"),
      QStringLiteral("请选择打开文件的位置"), 1, QString(), QString());
  // The files are added to the rows already there, with no check for repeats, so choosing a
  // picture twice lists it twice.
  for (const QString& file : files) {
    const ctl::ListItem row = ListView3->ListItems().Add(ctl::VBLoadPng::FileTitle(file));
    row.SetSubItems(1, FolderOf(file));
    row.SetTag(file);
  }
}

void frmSetKMLSymbol::Command3_Click() {
  const ctl::ListItem row = ListView3->SelectedItem();
  // This takes the row out of the list and leaves the picture on disk; the record follows when
  // Collect runs.
  if (!row.IsNothing()) ListView3->ListItems().Remove(row);
}
