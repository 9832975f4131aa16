/*
 * Drives the conversion of a project database from a small modeless window and reports how it
 * ended. Callers get the window from Instance and show it with ShowFor, which sets the owner and
 * the path. The path box is the only input to Command2_Click, which leaves the work to
 * DataVersion::Convert and maps its outcome to a message. After a successful conversion the
 * project can be opened in the main window, and this window then deletes itself.
 */
#include "app/frmConvertVersion.h"


#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/DataVersion.h"
#include "coordwin/MainWindowLink.h"
#include "data/Settings.h"
#include "foundation/VBDialog.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// The QPointer turns null by itself when the window is destroyed, whether by deleteLater or along
// with its owner. Instance relies on that to know when to make a new one; a plain pointer would
// dangle.
QPointer<frmConvertVersion>& TheInstance() {
  static QPointer<frmConvertVersion> one;
  return one;
}

}  // namespace

QString frmConvertVersion::CurrentVersion() { return DataVersion::Current(); }

frmConvertVersion& frmConvertVersion::Instance() {
  QPointer<frmConvertVersion>& one = TheInstance();
  if (!one) one = new frmConvertVersion;
  return *one;
}

void frmConvertVersion::ShowFor(QWidget* owner, const QString& path) {
  // The flags are passed again because setParent without them would turn the dialog into an
  // embedded child of the owner. Changing the parent also hides the widget, so show has to come
  // later. A null owner leaves the present parent in place.
  if (owner && parentWidget() != owner) setParent(owner, windowFlags());
  if (!path.isEmpty()) Text1->setText(path);
  setModal(false);
  show();
  if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
    // Measured after show, since the frame around the window may not be known before. The frame,
    // not the client area, is what gets centred and moved.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  raise();
  activateWindow();
}

frmConvertVersion::frmConvertVersion(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("工程版本转换"));
  // A fixed dialog without minimise and maximise boxes; a tool window is
  // kept out of the taskbar.
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Label1 = new QLabel(QStringLiteral("工程路径："), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setMinimumWidth(vb::Screen::PxX(4500));
  Command1 = new QPushButton(QStringLiteral("浏览"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("转换"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  // With neither button able to become the default, Enter in the path box does not start a
  // conversion.
  for (QPushButton* b : {Command1, Command2}) b->setAutoDefault(false);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setText(QStringLiteral("手工转换林区和林带图层:\r\n"
                                 "1.(V1.0.0)\r\n"
                                 "     1)添加[造林年度](数字,4)\r\n"
                                 "     2)删除[调查时间]\r\n"
                                 "2.(V2.0.0)\r\n"
                                 "     1)添加[小地名](文本,20)\r\n"));
  QPalette red = Label2->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label2->setPalette(red);

  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(Text1, 1);
  row->addWidget(Command1);
  row->addWidget(Command2);
  auto* all = new QVBoxLayout(this);
  all->addLayout(row);
  all->addWidget(Label2);
  all->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(Text1, Command1);
  setTabOrder(Command1, Command2);

  connect(Command1, &QPushButton::clicked, this, &frmConvertVersion::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &frmConvertVersion::Command2_Click);
}

frmConvertVersion::~frmConvertVersion() = default;

void frmConvertVersion::Command1_Click() {
  const QString path =
      myVBDialog().OpenDialog(QStringLiteral("工程文件"), QStringLiteral("fpd"), QString(),
                              QStringLiteral("请选择打开文件的位置"), 0, QString(), QString());
  // A cancelled file dialog gives an empty path, and what was typed before is kept.
  if (!path.isEmpty()) Text1->setText(path);
}

void frmConvertVersion::Command2_Click() {
  const QString path = Text1->text();
  if (path.isEmpty()) return;
  const DataVersion::Result r =
      DataVersion::Convert(path, mySettings().DatabasePassword(),
                           vb::App::Path() + QStringLiteral("/Model/林权.fpd"));
  // Only Converted goes on past the switch. The other outcomes show their message and return,
  // leaving the window open with its path, so the user can correct it and try again.
  switch (r.outcome) {
    case DataVersion::Outcome::OpenFailed:
      vb::MsgBox(QStringLiteral("转换失败！"), vb::vbInformation, QStringLiteral("提示"));
      return;
    case DataVersion::Outcome::Refused:
      vb::MsgBox(QStringLiteral("工程的数据版本[%1]不是可以转换的版本，工程未作改动！").arg(r.versionRead),
                 vb::vbExclamation, QStringLiteral("提示"));
      return;
    case DataVersion::Outcome::Held:
      vb::MsgBox(r.error + QStringLiteral(",不能转换！"), vb::vbInformation, QStringLiteral("提示"));
      return;
    case DataVersion::Outcome::Failed:
      vb::MsgBox(QStringLiteral("转换失败！工程保持转换前的状态。\r\n") + r.error, vb::vbCritical,
                 QStringLiteral("提示"));
      return;
    case DataVersion::Outcome::Converted:
      break;
  }
  if (vb::MsgBox(QStringLiteral("转换完成,是否打开该工程？"), vb::vbYesNo | vb::vbQuestion,
                 QStringLiteral("提示")) != vb::vbYes)
    return;
  // Without a main window there is nothing to open the project in, and this window stays as it is,
  // just as when the user answers no.
  MainWindowLink* main = MainWindowLink::Current();
  if (!main) return;
  main->OpenProjectFile(path, false, true);
  // Unloaded: the next use makes a fresh window with an empty path box.
  hide();
  // Deferred because this code runs inside the click of a button that the window owns; deleting at
  // once would destroy the sender during its own signal. Until the event loop does it, Instance
  // still returns this window.
  deleteLater();
}
