/*
 * Builds the login dialog and keeps it open until a login is accepted or the user cancels.
 * cmdOK_Click passes the entries to UserLogin::CheckLogin; an accepted login stores the user's
 * context and closes the dialog, and any other outcome shows a message and returns to the password
 * box. Callers should read the context after the dialog was accepted, since until then it holds
 * its initial value.
 */
#include "app/frmLogin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

void Say(const QString& text) { vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示")); }

}  // namespace

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("登录"));
  setModal(true);

  txtUserName = new QLineEdit(this);
  txtUserName->setObjectName(QStringLiteral("txtUserName"));
  txtUserName->setMaxLength(50);
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  cmdOK = new QPushButton(QStringLiteral("确定"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  // Enter in either text box presses this button.
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("取消"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("用户名:"), txtUserName);
  form->addRow(QStringLiteral("密码:"), txtPassword);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* all = new QVBoxLayout(this);
  all->addLayout(form);
  all->addLayout(buttons);
  txtUserName->setMinimumWidth(vb::Screen::PxX(2800));

  setTabOrder(txtUserName, txtPassword);
  setTabOrder(txtPassword, cmdOK);
  setTabOrder(cmdOK, cmdCancel);

  connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmLogin::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A pre-filled name leaves only the password to type.
  (txtUserName->text().isEmpty() ? txtUserName : txtPassword)->setFocus();
}

void frmLogin::cmdOK_Click() {
  // Spaces around the name are dropped, so a name of blanks counts as empty. The password is
  // passed on exactly as typed.
  const QString name = txtUserName->text().trimmed();
  if (name.isEmpty()) {
    Say(QStringLiteral("请输入用户名！"));
    txtUserName->setFocus();
    return;
  }
  // A local receives the result, so a refused attempt cannot leave partial data in mContext.
  LoginContext user;
  switch (UserLogin::CheckLogin(name, txtPassword->text(), &user)) {
    case UserLogin::Check::Accepted:
      // Stored before accept(), so whoever reacts to the accepted dialog already finds the user in
      // Context().
      mContext = user;
      accept();
      return;
    case UserLogin::Check::Refused:
      Say(QStringLiteral("用户名或密码错误！"));
      break;
    case UserLogin::Check::Disabled:
      Say(QStringLiteral("该用户已停用，不能登录！"));
      break;
    case UserLogin::Check::Failed:
      Say(QStringLiteral("读取用户失败！"));
      break;
  }
  // The three refusals meet here: the name stays for another try, the password must be typed
  // again.
  txtPassword->clear();
  txtPassword->setFocus();
}
