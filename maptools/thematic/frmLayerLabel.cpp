/*
 * Labels the features of one map's layers, chosen by position: the index in Combo1 is used as the
 * layer's index, and index 0 of Combo2 means no label. Instance makes the window, sets its map and
 * loads the layer names; choosing a layer then fills the fields and reads back an existing label
 * style. The buttons read the controls and leave the labelling to mMoNormal, then repaint the map.
 * Closing destroys the window, so nothing in its controls lasts until the next use.
 */
#include "maptools/thematic/frmLayerLabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "foundation/SingleWindow.h"
#include "maptools/thematic/LabelControls.h"
#include "platform/mo/Map.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"

namespace {

// The window deletes itself on closing; the guarded pointer then becomes null and the next
// Instance call makes a new one.
QPointer<frmLayerLabel>& TheInstance() {
  static QPointer<frmLayerLabel> instance;
  return instance;
}

QPointer<QWidget>& MainWindow() {
  static QPointer<QWidget> window;
  return window;
}

const QString kNoLabel = QStringLiteral("不标注");

}  // namespace

// Takes effect for windows made afterwards; one that is already open keeps its owner. With none
// set, the dialog has no parent.
void frmLayerLabel::SetMainWindow(QWidget* window) { MainWindow() = window; }

frmLayerLabel* frmLayerLabel::Existing() { return TheInstance().data(); }

frmLayerLabel& frmLayerLabel::Instance(mo::Map* myMap) {
  frmLayerLabel* form = TheInstance();
  // Loaded for another map, its layer list would name that map's layers.
  if (form && form->myMap != myMap) {
    // Deleted at once and not through close(), so the guarded pointer is already null when the new
    // window is stored.
    delete form;
    form = nullptr;
  }
  if (!form) {
    form = new frmLayerLabel(MainWindow());
    TheInstance() = form;
    // The map must be set before Load, which asks it for the layer names. A call for the same map
    // skips this block and returns the window as it stands, with its choices and its layer list.
    form->myMap = myMap;
    form->Load();
    CentreOnScreen(form);
  }
  return *form;
}

frmLayerLabel::frmLayerLabel(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("图层标注"));
  Combo1 = new QComboBox(this);
  Combo2 = new QComboBox(this);
  Text1 = new FontBox(this);
  // The same value LabelHeight falls back to when the text cannot be used.
  Text2 = new QLineEdit(QStringLiteral("-1"), this);
  HScroll1 = new QScrollBar(Qt::Horizontal, this);
  HScroll1->setRange(0, 360);
  HScroll1->setPageStep(10);
  Option1 = new QRadioButton(QStringLiteral("竖体"), this);
  Option2 = new QRadioButton(QStringLiteral("横体"), this);
  Option3 = new QRadioButton(QStringLiteral("其他"), this);
  Option2->setChecked(true);
  Command1 = new QPushButton(QStringLiteral("标注"), this);
  Command3 = new QPushButton(QStringLiteral("清除"), this);
  Command2 = new QPushButton(QStringLiteral("返回"), this);
  for (QPushButton* b : {Command1, Command3, Command2}) b->setAutoDefault(false);

  auto* grid = new QGridLayout;
  // The captions are plain char strings in UTF-8, hence the conversion in the loop. The row number
  // goes up only with the second widget, so a caption and its control share a row.
  const std::pair<const char*, QWidget*> rows[] = {
      {"图层名称：", Combo1}, {"标注字段：", Combo2}, {"标注字体：", Text1},
      {"字体高度：", Text2},  {"旋转度：", HScroll1}};
  int row = 0;
  for (const auto& [caption, control] : rows) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
    grid->addWidget(control, row++, 1);
  }
  auto* options = new QHBoxLayout;
  for (QRadioButton* o : {Option1, Option2, Option3}) options->addWidget(o);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {Command1, Command3, Command2}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(options);
  layout->addLayout(buttons);

  QFont start(QStringLiteral("宋体"));
  start.setPointSize(9);
  Text1->SetBoxFont(start);
  Text1->FocusNext = HScroll1;
  WireOrientation(HScroll1, Option1, Option2, Option3);
  connect(Text1, &FontBox::DblClick, this, [this] { Text1_DblClick(); });
  // activated is sent for the user's choice only, so Load can clear and fill the box without
  // running Combo1_Click.
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);
  setFixedSize(sizeHint().expandedTo(QSize(vb::Screen::PxX(4000), vb::Screen::PxY(3200))));
}

frmLayerLabel::~frmLayerLabel() = default;

void frmLayerLabel::Load() {
  Combo1->clear();
  Combo1->addItems(mMoNormal.LayersName(myMap));
  // Adding items to an empty box selects the first; this undoes it, so no layer is acted on before
  // the user picks one.
  Combo1->setCurrentIndex(-1);
  Combo2->clear();
}

// Choosing a layer: its fields under "不标注" (which is chosen), and the
// font, colour and rotation of the label renderer it carries, if any.
void frmLayerLabel::Combo1_Click() {
  Combo2->clear();
  Combo2->addItem(kNoLabel);
  // For a layer that is not a feature layer the method stops with this state: nothing is selected
  // in the field box, so Command1_Click returns without doing anything.
  Combo2->setCurrentIndex(-1);
  const int index = Combo1->currentIndex();
  if (index < 0 || !myMap) return;
  const mo::Layer layer = myMap->Layers().Item(index);
  const mo::MapLayer* features = layer.AsMapLayer();
  if (layer.LayerType() != 0 || !features) return;
  Combo2->clear();
  Combo2->addItem(kNoLabel);
  Combo2->addItems(mMoNormal.GetFields(features->Records()));
  Combo2->setCurrentIndex(0);
  const auto labels = std::dynamic_pointer_cast<mo::LabelRenderer>(features->Renderer());
  // A layer with another kind of renderer, or none, leaves the font, colour and rotation as the
  // user last had them.
  if (!labels) return;
  const mo::TextSymbol& t = labels->Symbol(0);
  Text1->SetBoxFont(t.Font());
  Text1->SetForeColor(t.Color());
  SetRotation(HScroll1, t.Rotation());
}

// Text that is no number and a number too large for an integer both give -1; a fraction is rounded
// to a whole height.
int frmLayerLabel::LabelHeight() const {
  const QString text = Text2->text();
  if (!vb::IsNumeric(text)) return -1;
  bool ok = false;
  const qint32 height = vb::CInt(text, &ok);
  return ok ? height : -1;
}

// 标注: "不标注" takes the labels off; a rotated label goes through a label
// renderer without a height, level text through a label placer with the
// height box's height.
void frmLayerLabel::Command1_Click() {
  const int index = Combo1->currentIndex();
  const int field = Combo2->currentIndex();
  if (index < 0 || field < 0 || !myMap) return;
  const mo::Layer layer = myMap->Layers().Item(index);
  const int rotation = HScroll1->value();
  // Tested before the rotation, so removing labels works whatever the scroll bar shows. The scroll
  // bar runs to 360, and 360 counts as rotated because only 0 is level.
  if (field == 0)
    mMoNormal.ClearLayerLabel(layer);
  else if (rotation != 0)
    mMoNormal.DrawLayerLabel(layer, Combo2->currentText(), Text1->BoxFont(), Text1->ForeColor(), rotation, true, -1);
  else
    mMoNormal.DrawLayerLabel2(layer, Combo2->currentText(), Text1->BoxFont(), Text1->ForeColor(), 0, true,
                              LabelHeight());
  myMap->Refresh();
}

// 清除: every feature layer of the map loses its renderer, whoever set it.
void frmLayerLabel::Command3_Click() {
  if (!myMap) return;
  // Goes through the whole map and ignores the layer chosen in Combo1, unlike "不标注", which clears
  // that one layer.
  for (int i = 0; i < myMap->Layers().Count(); ++i) mMoNormal.ClearLayerLabel(myMap->Layers().Item(i));
  myMap->Refresh();
}

void frmLayerLabel::Text1_DblClick() {
  Text1->ChooseFont();
  // Done whether or not a font was chosen, since ChooseFont's outcome is not looked at: a height
  // typed earlier is dropped and has to be entered after the font.
  Text2->setText(QStringLiteral("-1"));
}
