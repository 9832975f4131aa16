/*
 * Collects the answers for a KML export and hands them over through fields of the MoKml object in
 * MoKml1. The two path buttons change only the path box; MoKml1 stays untouched until the dialog
 * is confirmed or cancelled. Either way the fields are written before the dialog closes, so they
 * are ready when the modal call returns. Without a MoKml1 the dialog still closes, but its answers
 * go nowhere.
 */
#include "kml/frmSetKml.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "kml/MoKml.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"

frmSetKml::frmSetKml(QWidget* parent)
    // A fixed frame with a title and no window menu: no close box.
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmSetKml"));
  setWindowTitle(QStringLiteral("生成KML文件"));
  setModal(true);

  Label1 = new QLabel(QStringLiteral("工程名称："), this);
  Text1 = new QLineEdit(this);
  Label2 = new QLabel(QStringLiteral("保存路径："), this);
  Text2 = new QLineEdit(this);
  Command1 = new QPushButton(QStringLiteral("浏览"), this);
  Command4 = new QPushButton(QStringLiteral("系统目录"), this);
  Check1 = new QCheckBox(QStringLiteral("拷贝照片"), this);
  Command3 = new QPushButton(QStringLiteral("确定"), this);
  Command2 = new QPushButton(QStringLiteral("返回"), this);
  // Push buttons in a dialog are auto-default, so a focused one would take Enter; switching that
  // off here leaves Enter to Command3.
  for (QPushButton* b : {Command1, Command4, Command2}) b->setAutoDefault(false);
  Command3->setDefault(true);
  Label1->setBuddy(Text1);
  Label2->setBuddy(Text2);

  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0, Qt::AlignRight);
  grid->addWidget(Text1, 0, 1, 1, 3);
  grid->addWidget(Label2, 1, 0, Qt::AlignRight);
  grid->addWidget(Text2, 1, 1);
  grid->addWidget(Command1, 1, 2);
  grid->addWidget(Command4, 1, 3);
  grid->setColumnStretch(1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Check1);
  bottom->addStretch(1);
  bottom->addWidget(Command3);
  bottom->addWidget(Command2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(bottom);
  // Room for a full path.
  Text2->setMinimumWidth(320);
  // The window follows the layout's size hint and cannot be resized, so the minimum width above
  // also sets how wide it opens.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(Text1, Text2);
  setTabOrder(Text2, Command1);
  setTabOrder(Command1, Command4);
  setTabOrder(Command4, Check1);
  setTabOrder(Check1, Command3);
  setTabOrder(Command3, Command2);

  connect(Command1, &QPushButton::clicked, this, &frmSetKml::Command1_Click);
  connect(Command4, &QPushButton::clicked, this, &frmSetKml::Command4_Click);
  connect(Command3, &QPushButton::clicked, this, &frmSetKml::Command3_Click);
  connect(Command2, &QPushButton::clicked, this, &frmSetKml::Command2_Click);
}

void frmSetKml::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as a restore; skipping them keeps a
  // dialog the user has moved where it is.
  if (event->spontaneous()) return;
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

void frmSetKml::Command1_Click() {
  // The document's name is proposed as the file's name.
  const QString name = Text1->text().trimmed();
  const QString path = myVBDialog().SaveDialog(
      QStringLiteral("KML文件"), QStringLiteral("kml"), QString(), QStringLiteral("请选择保存文件的位置"),
      0, QString(), name.isEmpty() ? QString() : name + QStringLiteral(".kml"));
  // An empty result leaves a path chosen earlier in place.
  if (!path.isEmpty()) Text2->setText(path.trimmed());
}

void frmSetKml::Command4_Click() {
  const QString name = vb::InputBox(QStringLiteral("请输入文件名"), QStringLiteral("输入"),
                                    Text1->text().trimmed());
  if (name.isEmpty()) return;
  QString folder = vb::App::Path() + QStringLiteral("/KML/");
  myVBFile().CreateDir(folder);
  const QString path = folder + name + QStringLiteral(".kml");
  // The question is asked only if the file exists. Answering no also drops any earlier path, so
  // Command3_Click then does nothing until a new one is given.
  if (QFileInfo::exists(path) &&
      vb::MsgBox(QStringLiteral("文件[") + path + QStringLiteral("]已经存在,是否替换？"), vb::vbYesNo | vb::vbChangesStored,
                 QStringLiteral("选择")) == vb::vbNo) {
    Text2->clear();
    return;
  }
  Text2->setText(path);
}

void frmSetKml::Command3_Click() {
  if (Text1->text().trimmed().isEmpty() || Text2->text().trimmed().isEmpty()) return;
  if (MoKml1) {
    MoKml1->CopyPicture = Check1->isChecked();
    MoKml1->SavePath = Text2->text();
    MoKml1->ProjectName = Text1->text();
  }
  accept();
  // Lets pending events, such as repainting what the dialog covered, run before control goes back.
  vb::DoEvents();
}

void frmSetKml::Command2_Click() {
  if (MoKml1) {
    MoKml1->SavePath.clear();
    MoKml1->ProjectName.clear();
  }
  // The base class is named because the override of reject() calls this method; an unqualified
  // call would recurse without end.
  QDialog::reject();
}

void frmSetKml::reject() { Command2_Click(); }
