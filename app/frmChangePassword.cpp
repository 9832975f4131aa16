/*
 * Lets a user replace their own password in a modal dialog. Showing the window reads the user's
 * row for the name label, and a failed read closes it again. Saving reads the row afresh, checks
 * the typed current password against it, then the two new entries, and hands the new password to
 * UserLogin for storing. Database access goes through Db, so ADO1 and LoginUserID must be set
 * before the window is shown.
 */
#include "app/frmChangePassword.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/UserLogin.h"
#include "data/VBDbOper.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

void Say(const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); }

// The user's row: 用户名, 密码 and 盐. False when it cannot be read; an
// empty recordset when there is no such user.
bool ReadUser(VBDbOper& db, qint32 id, ado::Recordset& rs) {
  return db.Query(QStringLiteral("select 用户名,密码,盐 from 用户管理 where 编号=?"), QVariantList{id},
                  rs, true);
}

}  // namespace

frmChangePassword::frmChangePassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmChangePassword"));
  setWindowTitle(QStringLiteral("修改密码"));
  setModal(true);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  auto* grid = new QGridLayout(frame);
  QFont bold(QStringLiteral("宋体"), 9);
  bold.setBold(true);
  // Each row carries the address of the member that is to hold its field, so the loop below fills
  // Text1 to Text3. The tab order and the click handler use those members and depend on this
  // having run.
  const struct {
    const char* name;
    const char* caption;
    QLineEdit** field;
    const char* fieldName;
  } rows[] = {{"Label1", "原密码：", &Text1, "Text1"},
              {"Label2", "新密码：", &Text2, "Text2"},
              {"Label3", "重新输入：", &Text3, "Text3"}};
  int row = 0;
  for (const auto& r : rows) {
    auto* label = new QLabel(QString::fromUtf8(r.caption), frame);
    label->setObjectName(QString::fromLatin1(r.name));
    label->setFont(bold);
    auto* field = new QLineEdit(frame);
    field->setObjectName(QString::fromLatin1(r.fieldName));
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(50);
    field->setMinimumWidth(vb::Screen::PxX(2400));
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    *r.field = field;
    ++row;
  }
  Label4 = new QLabel(QStringLiteral("用户名:"), this);
  Label4->setObjectName(QStringLiteral("Label4"));
  QPalette red = Label4->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label4->setPalette(red);

  Command1 = new QPushButton(QStringLiteral("保存"), this);
  vb::Declare(Command1, vb::Effect::Saves);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("返回"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);

  auto* all = new QVBoxLayout(this);
  all->addWidget(frame);
  all->addWidget(Label4);
  all->addLayout(buttons);
  // Ties the window to its size hint, so it grows when Form_Load puts a long user name into
  // Label4.
  all->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(Text1, Text2);
  setTabOrder(Text2, Text3);
  setTabOrder(Text3, Command1);
  setTabOrder(Command1, Command2);

  connect(Command1, &QPushButton::clicked, this, &frmChangePassword::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here and not in the header, where VBDbOper is only declared: destroying the unique_ptr
// needs the complete type.
frmChangePassword::~frmChangePassword() = default;

VBDbOper& frmChangePassword::Db() {
  // Only an object made here is owned, through mOwnDb; a database set by the caller is used but
  // not deleted.
  if (!ADO1) {
    mOwnDb = std::make_unique<VBDbOper>();
    ADO1 = mOwnDb.get();
  }
  return *ADO1;
}

bool frmChangePassword::Form_Load() {
  ado::Recordset rs;
  if (!ReadUser(Db(), LoginUserID, rs) || rs.Eof()) return false;
  Label4->setText(QStringLiteral("用户名:") + rs.Fields(QStringLiteral("用户名")).Value().toString());
  return true;
}

void frmChangePassword::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen, not on the owner.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  if (!Form_Load()) {
    // Closing waits for the event loop, so the window is not closed in the middle of its own show
    // event. With this object as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  Text1->setFocus();
}

void frmChangePassword::Command1_Click() {
  ado::Recordset rs;
  if (!ReadUser(Db(), LoginUserID, rs) || rs.Eof()) return;
  // The passwords are compared as typed, without trimming, so a leading or trailing space counts.
  // A wrong current password clears Text1 alone; the new entries are kept for the next try.
  if (!UserLogin::SamePassword(rs.Fields(QStringLiteral("密码")).Value(),
                               rs.Fields(QStringLiteral("盐")).Value(), Text1->text())) {
    Say(QStringLiteral("原始密码不正确,请重新输入！"));
    Text1->clear();
    Text1->setFocus();
    return;
  }
  // Two empty entries are equal and pass this test, which is why emptiness is tested separately
  // below.
  if (Text2->text() != Text3->text()) {
    Say(QStringLiteral("两次输入的新密码不同,请重新输入！"));
    Text2->clear();
    Text3->clear();
    Text2->setFocus();
    return;
  }
  // An account without a password would let anyone in under its name.
  if (Text2->text().isEmpty()) {
    Say(QStringLiteral("新密码不能为空,请重新输入！"));
    Text2->setFocus();
    return;
  }
  // The window stays open after either message; the user leaves it with Command2 or the close box.
  Say(UserLogin::StorePassword(Db(), LoginUserID, Text2->text(), true)
          ? QStringLiteral("修改成功！")
          : QStringLiteral("修改失败！"));
}
