/*
 * Lets the user pick a map layer, one of its fields and a coordinate text file, and holds the
 * lines read from that file. ShowWindow makes the window, hands it the map and only then runs
 * Form_Load, which lists the layers in map order, so a position in Combo1 is also a layer index.
 * Choosing a layer refills the field list. Choosing a layer and choosing a file both work out
 * again whether Command3 is enabled, so the two can be done in either order.
 */
#include "editing/frmImportData.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "coords/CoordinateFile.h"
#include "foundation/SingleWindow.h"
#include "foundation/VBDialog.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Screen.h"

namespace {

using vb::Screen::PxX;
using vb::Screen::PxY;

// A QPointer becomes null by itself when the window is destroyed, so the next ShowWindow sees that
// there is none and makes a new one.
QPointer<frmImportData>& TheInstance() {
  static QPointer<frmImportData> instance;
  return instance;
}

QLabel* BoldLabel(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  f.setBold(true);
  l->setFont(f);
  return l;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int w, int h) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  b->setFixedSize(PxX(w), PxY(h));
  return b;
}

}  // namespace

// `made` is read before SingleWindowOf, which gets the pointer by reference and may fill it. Map1
// must be set before Form_Load, which reads it. For a window that already exists, `map` is
// ignored, the layer list stays as it was, and the window is not centred again.
void frmImportData::ShowWindow(QWidget* owner, mo::Map* map) {
  QPointer<frmImportData>& instance = TheInstance();
  const bool made = !instance;
  frmImportData* w = SingleWindowOf(instance, owner, [owner] { return new frmImportData(owner); });
  if (made) {
    w->Map1 = map;
    w->Form_Load();
  }
  w->show();
  if (made) CentreOnScreen(w);
  w->raise();
}

frmImportData* frmImportData::Existing() { return TheInstance().data(); }

frmImportData::frmImportData(QWidget* owner) : QWidget(owner) {
  // A fixed dialog with a close box only, kept out of the task bar; 返回
  // unloads it.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // Closing destroys the window, and with it the lines read and the choices made; this is also
  // what empties the pointer in TheInstance.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("批量导入数据"));
  QFont f = font();
  f.setPointSize(9);
  setFont(f);
  BuildControls();
  setFixedSize(PxX(5025), PxY(2100));
}

frmImportData::~frmImportData() = default;

void frmImportData::BuildControls() {
  Frame1 = new QFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::StyledPanel);
  Combo1 = new QComboBox(Frame1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo2 = new QComboBox(Frame1);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Text1 = new QLineEdit(Frame1);
  Text1->setObjectName(QStringLiteral("Text1"));
  for (QWidget* w : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Combo2),
                     static_cast<QWidget*>(Text1)})
    w->setFixedWidth(PxX(2415));
  Command1 = Button(Frame1, "Command1", QStringLiteral("..."), 540, 330);

  auto* grid = new QGridLayout(Frame1);
  grid->setContentsMargins(PxX(420), PxY(240), PxX(300), PxY(120));
  grid->addWidget(BoldLabel(Frame1, QStringLiteral("图层名称：")), 0, 0);
  grid->addWidget(Combo1, 0, 1);
  grid->addWidget(BoldLabel(Frame1, QStringLiteral("导入字段：")), 1, 0);
  grid->addWidget(Combo2, 1, 1);
  grid->addWidget(BoldLabel(Frame1, QStringLiteral("文件路径：")), 2, 0);
  grid->addWidget(Text1, 2, 1);
  grid->addWidget(Command1, 2, 2);
  grid->setColumnStretch(3, 1);

  Command3 = Button(this, "Command3", QStringLiteral("导入"), 855, 380);
  Command2 = Button(this, "Command2", QStringLiteral("返回"), 855, 380);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(Command3);
  bottom->addWidget(Command2);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(PxX(105), 0, PxX(75), PxY(60));
  top->addWidget(Frame1, 1);
  top->addLayout(bottom);

  // The signal comes only when the index changes, so picking the layer already chosen does not run
  // Combo1_Click again.
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  // The window defines no import.
  connect(Command3, &QPushButton::clicked, this, [] {});
  connect(Command2, &QPushButton::clicked, this, [this] { close(); });
}

void frmImportData::Form_Load() {
  {
    // Filling chooses no layer.
    const QSignalBlocker quiet(Combo1);
    Combo1->clear();
    if (Map1) {
      const mo::Layers& layers = Map1->Layers();
      for (int i = 0; i < layers.Count(); ++i) Combo1->addItem(layers.Item(i).Name());
    }
    // A combo box selects its first item when it is filled from empty; -1 puts it back to no
    // choice, which LayerChosen reports as false.
    Combo1->setCurrentIndex(-1);
  }
  Command3->setEnabled(false);
}

// Uses the combo index directly as the layer index, which relies on the map's layers keeping the
// order they had in Form_Load.
bool frmImportData::LayerChosen() const {
  if (!Map1 || Combo1->currentIndex() < 0) return false;
  return Map1->Layers().Item(Combo1->currentIndex()).AsMapLayer() != nullptr;
}

// LayerChosen must come first: it rules out index -1 and a null AsMapLayer, both of which the next
// statement would use unchecked.
bool frmImportData::ChosenLayerUpdatable() const {
  if (!LayerChosen()) return false;
  const std::shared_ptr<mo::Recordset> rs =
      Map1->Layers().Item(Combo1->currentIndex()).AsMapLayer()->Records();
  return rs && rs->Updatable();
}

void frmImportData::Combo1_Click() {
  // Cleared before the test below, so the fields of the layer chosen earlier do not stay beside a
  // choice that has none.
  Combo2->clear();
  // No layer, or an image layer: no fields, and the button as it was.
  if (!LayerChosen()) return;
  Command3->setEnabled(!mLines.isEmpty() && ChosenLayerUpdatable());
  const std::shared_ptr<mo::Recordset> rs =
      Map1->Layers().Item(Combo1->currentIndex()).AsMapLayer()->Records();
  if (!rs) return;
  const mo::TableDesc table = rs->TableDesc();
  for (int i = 0; i < table.FieldCount(); ++i) Combo2->addItem(table.FieldName(i));
}

// A cancelled dialog returns early and keeps the earlier lines and path. Otherwise the new lines
// replace the old ones; an empty result disables Command3, while lines without a chosen feature
// layer leave it as it is until Combo1_Click decides.
void frmImportData::Command1_Click() {
  const QString path = myVBDialog().OpenDialog(QStringLiteral("坐标文件"), QStringLiteral("txt"), QString(),
                                               QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  if (path.isEmpty()) return;
  mLines = CoordinateFile::ReadLines(path);
  Text1->setText(path);
  if (mLines.isEmpty())
    Command3->setEnabled(false);
  else if (LayerChosen())
    Command3->setEnabled(ChosenLayerUpdatable());
}
