/*
 * Edits a working copy of the export settings and stores it on request. Each showing reads the
 * globals into GetCoordinateSystem and the controls, and the picker works on that member through a
 * static caller pointer. Saving takes the system to its file and then its global, and after that
 * the decimals to their global and the parameter store. Until then the globals keep their values,
 * and closing drops the copy.
 */
#include "coordwin/frmExportSiteFormat.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/SingleWindow.h"
#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "data/ParameterStores.h"
#include "foundation/VBNormal.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

frmExportSiteFormat::frmExportSiteFormat(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("输出坐标格式"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  // Keeps the window at the size its layout asks for, so it follows the length of the system name
  // in Label1.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  Frame1 = new QGroupBox(this);
  auto* frame = new QVBoxLayout(Frame1);
  Label1 = new QLabel(QStringLiteral("-"), Frame1);
  Label1->setStyleSheet(QStringLiteral("color: red"));
  Label1->setMinimumWidth(vb::Screen::PxX(5200));
  frame->addWidget(Label1);
  auto* decimals = new QHBoxLayout;
  Label2 = new QLabel(QStringLiteral("点后位数："), Frame1);
  Combo1 = new QComboBox(Frame1);
  // Index 0 is the entry without a number, stored as -1; a number n stands at index n + 1, so "10"
  // is at index 11.
  Combo1->addItem(QStringLiteral("最高"));
  for (int i = 0; i <= 10; ++i) Combo1->addItem(QString::number(i));
  Label2->setBuddy(Combo1);
  decimals->addWidget(Label2);
  decimals->addWidget(Combo1, 1);
  frame->addLayout(decimals);
  layout->addWidget(Frame1);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  Command2 = new QPushButton(QStringLiteral("新坐标系统"), this);
  Command3 = new QPushButton(QStringLiteral("保存"), this);
  Command1 = new QPushButton(QStringLiteral("返回"), this);
  for (QPushButton* b : {Command2, Command3, Command1}) {
    // Push buttons in a dialog are auto-default, and Enter would otherwise press one of these.
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  layout->addLayout(row);

  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { close(); });
  // Unload, by "返回", the close box or Esc.
  connect(this, &QDialog::finished, this, [this] { GetCoordinateSystem = mo::CoordSys(); });
}

frmExportSiteFormat::~frmExportSiteFormat() = default;

frmExportSiteFormat& frmExportSiteFormat::Instance() {
  // The pointer turns null when the dialog is deleted, so the next call makes a new one instead of
  // returning a dead reference.
  static QPointer<frmExportSiteFormat> one;
  if (!one) one = new frmExportSiteFormat;
  return *one;
}

QString frmExportSiteFormat::ExportSystemFile() {
  return vb::App::Path() + QStringLiteral("/Model/ExportSiteCoordinateSystem.prj");
}

void frmExportSiteFormat::showEvent(QShowEvent* event) {
  Form_Load();
  QDialog::showEvent(event);
  CentreOnScreen(this);
}

void frmExportSiteFormat::Form_Load() {
  GetCoordinateSystem = myExportCoordinateSystem();
  Label1->setText(myMoProjection().CoordinateSystemName(GetCoordinateSystem));
  if (myExportSiteDecimal() == -1)
    Combo1->setCurrentIndex(0);
  else
    myVBNormal().ComboSetText(Combo1, QString::number(myExportSiteDecimal()));
}

void frmExportSiteFormat::Command2_Click() {
  // Has to be set before ShowPicker, which takes no argument telling it whose GetCoordinateSystem
  // to fill.
  frmProjectionList::GetCoordinateSystemForm = this;
  frmProjectionList::ShowPicker();
  Label1->setText(myMoProjection().CoordinateSystemName(GetCoordinateSystem));
}

void frmExportSiteFormat::Command3_Click() {
  // With no system chosen, only the decimals are saved.
  if (!GetCoordinateSystem.IsNothing()) {
    QString error;
    if (!myMoProjection().WriteCoordinateSystemFile(ExportSystemFile(), GetCoordinateSystem,
                                                    &error)) {
      // Not written: the export system stays as stored, and nothing is
      // reported as set.
      vb::MsgBox(error, vb::vbCritical, QStringLiteral("错误信息"));
      return;
    }
    // Reached only after the file was written, so that a failed write cannot leave the global
    // ahead of the file.
    myExportCoordinateSystem() = GetCoordinateSystem;
  }
  const int index = Combo1->currentIndex();
  // Covers the first entry (0) as well as no selection (-1); index 4 holds "3" and gives 3.
  myExportSiteDecimal() = index <= 0 ? -1 : Combo1->itemText(index).toInt();
  bool written = false;
  SetParameterDB(QStringLiteral("ExportSiteDecimal"), QString::number(myExportSiteDecimal()),
                 &written);
  // A failed write has shown the data layer's message.
  if (written)
    vb::MsgBox(QStringLiteral("设置成功！"), vb::vbInformation, QStringLiteral("提示"));
}
