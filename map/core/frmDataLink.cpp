/*
 * Builds the connection dialog in code, hands its six texts to an opener and reports the result in
 * a message box. The constructor does all the set-up, including the common dialog, so a window
 * that is never shown can still lend that dialog out, as OpenFile does. The opener comes from the
 * owner through MoOpenSDE1 or is made on the first connect, and it carries the outcome after the
 * window has closed.
 */
#include "map/core/frmDataLink.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/Settings.h"
#include "map/core/MoOpenSDE.h"
#include "platform/vb/Interaction.h"

frmDataLink::frmDataLink(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("SDE连接"));
  // A fixed dialog: no minimize or maximize box, no entry in the task bar.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  auto* grid = new QGridLayout(frame);

  QFont labelFont(QStringLiteral("宋体"), 9);
  labelFont.setBold(true);
  struct Row {
    const char* label;
    QLineEdit** field;
    QString initial;
  };
  // Each row holds the address of a member pointer, so the loop can create the box and store it in
  // the right member. The row order also sets the object names: row 0 becomes Text1, row 5 Text6.
  const Row rows[] = {
      {"服务器名：", &Text1, QString()},
      {"数据场合：", &Text2, QStringLiteral("ESRI_SDE")},
      {"数据库名：", &Text3, QStringLiteral("SDE")},
      {"用户名称：", &Text4, QStringLiteral("SDE")},
      {"用户密码：", &Text5, DefaultPassword()},
      {"SDE版本：", &Text6, QStringLiteral("SDE90")},
  };
  int r = 0;
  for (const Row& row : rows) {
    auto* label = new QLabel(QString::fromUtf8(row.label), frame);
    label->setFont(labelFont);
    auto* edit = new QLineEdit(row.initial, frame);
    edit->setObjectName(QStringLiteral("Text%1").arg(r + 1));
    label->setBuddy(edit);
    grid->addWidget(label, r, 0);
    grid->addWidget(edit, r, 1);
    *row.field = edit;
    ++r;
  }
  // Has to wait for the loop, since Text5 is null until its row is built.
  Text5->setEchoMode(QLineEdit::Password);
  Text5->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"

  Command1 = new QPushButton(QStringLiteral("连接"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  // Enter in one of the text boxes connects.
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("返回"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);

  auto* v = new QVBoxLayout(this);
  v->addWidget(frame);
  v->addLayout(buttons);
  // Ties the window to the size its layout asks for, so the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  CommonDialog1 = new ctl::CommonDialog(this);
  CommonDialog1->SetOwner(this);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

// Defined here because the unique_ptr to MoOpenSDE needs the complete type to delete it, and the
// header only declares that class.
frmDataLink::~frmDataLink() = default;

QString frmDataLink::DefaultPassword() {
  return mySettings().Value(QStringLiteral("SDE/DefaultPassword"));
}

QString frmDataLink::OpenFile(const QString& filterName, const QString& extension,
                              const QString& filter, const QString& title, int filterIndex,
                              const QString& initDir) {
  frmDataLink host;  // never shown: only the host of its dialog
  ctl::CommonDialog& d = *host.CommonDialog1;
  // An empty filter is composed from the other two: "Shape" and "shp" give "Shape(*.shp)|*.shp".
  d.SetFileName(QString());
  d.SetFilter(!filter.isEmpty() ? filter
                                : filterName + QStringLiteral("(*.") + extension +
                                      QStringLiteral(")|*.") + extension);
  d.SetDialogTitle(title);
  d.SetFilterIndex(filterIndex);
  d.SetInitDir(initDir);
  // A cancelled dialog gives an empty string, which callers can tell from a path. The host and its
  // dialog end with this function; the result is a copy.
  if (!d.ShowOpen()) return QString();
  return d.FileName().trimmed();
}

void frmDataLink::Command1_Click() {
  // An opener made here belongs to the window and dies with it, so MoOpenSDE1 must not be used
  // from outside after that. One set by the owner is used as it is and not freed.
  if (!MoOpenSDE1) {
    mOwnOpener = std::make_unique<MoOpenSDE>();
    MoOpenSDE1 = mOwnOpener.get();
  }
  // The texts as they stand: the opener keeps the non-blank ones.
  const bool ok = MoOpenSDE1->OpenDataBase(Text1->text(), Text2->text(), Text3->text(),
                                           Text4->text(), Text5->text(), Text6->text());
  vb::MsgBox(ok ? QStringLiteral("连接成功！") : QStringLiteral("连接失败！"), vb::vbInformation,
             QStringLiteral("提示"));
  // Closed either way: the owner reads the outcome from the opener.
  accept();
}

// The opener is not touched, so it keeps the state it had before the window opened.
void frmDataLink::Command2_Click() { reject(); }
