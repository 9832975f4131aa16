/*
 * Collects the county, the unit, the first user and an optional clerk in one modal dialog and
 * stores them together. Picking a county only fills the two county boxes; what is checked and
 * saved is their text. cmdOK_Click runs EntriesAreRight and then Save, and accepts the dialog only
 * when both succeed, so a refusal or a failed save leaves the entries on screen. Save relies on
 * those checks and does not repeat them. Names and codes are trimmed in both places, passwords in
 * neither.
 */
#include "app/frmFirstRun.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/VBDbOper.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

// Says what is wrong and puts the cursor where it is; false for the caller
// to return.
bool Refuse(const QString& text, QLineEdit* where) {
  vb::MsgBox(text, vb::vbInformation, QStringLiteral("提示"));
  if (where) where->setFocus();
  return false;
}

// The limit also applies to text set by code: QLineEdit cuts a longer string to maxLength.
QLineEdit* Entry(QWidget* parent, const char* name, int maxLength, bool masked = false) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(maxLength);
  if (masked) e->setEchoMode(QLineEdit::Password);
  return e;
}

}  // namespace

frmFirstRun::frmFirstRun(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmFirstRun"));
  setWindowTitle(QStringLiteral("首次运行"));
  setModal(true);

  auto* county = new QGroupBox(QStringLiteral("旗县"), this);
  cboCounty = new QComboBox(county);
  cboCounty->setObjectName(QStringLiteral("cboCounty"));
  // Kept as a member because cboCounty_Activated looks the choice up by position. The items must
  // stay in the order of this list, with the empty item in front.
  mCounties = UserLogin::BoundaryCounties();
  cboCounty->addItem(QString());  // nothing picked: the county is typed
  for (const UserLogin::County& c : mCounties)
    cboCounty->addItem(c.Name + QStringLiteral("（") + c.Code + QStringLiteral("）"));
  txtCountyName = Entry(county, "txtCountyName", 50);
  txtCountyCode = Entry(county, "txtCountyCode", 6);
  auto* countyForm = new QFormLayout(county);
  countyForm->addRow(QStringLiteral("选择旗县:"), cboCounty);
  countyForm->addRow(QStringLiteral("旗县名称:"), txtCountyName);
  countyForm->addRow(QStringLiteral("旗县编号:"), txtCountyCode);

  auto* unit = new QGroupBox(QStringLiteral("单位"), this);
  txtUnitName = Entry(unit, "txtUnitName", 100);
  auto* unitForm = new QFormLayout(unit);
  unitForm->addRow(QStringLiteral("单位名称:"), txtUnitName);

  auto* user = new QGroupBox(QStringLiteral("第一个用户"), this);
  txtUserName = Entry(user, "txtUserName", 50);
  txtPassword = Entry(user, "txtPassword", 50, true);
  txtPassword2 = Entry(user, "txtPassword2", 50, true);
  // The role is shown, not chosen; Save passes the same constant for this user.
  lblRole = new QLabel(UserLogin::kRoleHead, user);
  lblRole->setObjectName(QStringLiteral("lblRole"));
  auto* userForm = new QFormLayout(user);
  userForm->addRow(QStringLiteral("用户名:"), txtUserName);
  userForm->addRow(QStringLiteral("密码:"), txtPassword);
  userForm->addRow(QStringLiteral("确认密码:"), txtPassword2);
  userForm->addRow(QStringLiteral("角色:"), lblRole);

  auto* clerk = new QGroupBox(QStringLiteral("经办人（可不填）"), this);
  txtClerkName = Entry(clerk, "txtClerkName", 50);
  txtClerkPassword = Entry(clerk, "txtClerkPassword", 50, true);
  txtClerkPassword2 = Entry(clerk, "txtClerkPassword2", 50, true);
  auto* clerkForm = new QFormLayout(clerk);
  clerkForm->addRow(QStringLiteral("用户名:"), txtClerkName);
  clerkForm->addRow(QStringLiteral("密码:"), txtClerkPassword);
  clerkForm->addRow(QStringLiteral("确认密码:"), txtClerkPassword2);

  cmdOK = new QPushButton(QStringLiteral("确定"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("取消"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);

  auto* all = new QVBoxLayout(this);
  all->addWidget(county);
  all->addWidget(unit);
  all->addWidget(user);
  all->addWidget(clerk);
  all->addLayout(buttons);
  txtUnitName->setMinimumWidth(vb::Screen::PxX(3600));

  setTabOrder(cboCounty, txtCountyName);
  setTabOrder(txtCountyName, txtCountyCode);
  setTabOrder(txtCountyCode, txtUnitName);
  setTabOrder(txtUnitName, txtUserName);
  setTabOrder(txtUserName, txtPassword);
  setTabOrder(txtPassword, txtPassword2);
  setTabOrder(txtPassword2, txtClerkName);
  setTabOrder(txtClerkName, txtClerkPassword);
  setTabOrder(txtClerkPassword, txtClerkPassword2);
  setTabOrder(txtClerkPassword2, cmdOK);
  setTabOrder(cmdOK, cmdCancel);

  // activated fires on the user's choice only, not when code changes the index, and also when the
  // same item is picked again, which restores boxes edited since.
  connect(cboCounty, &QComboBox::activated, this, &frmFirstRun::cboCounty_Activated);
  connect(cmdOK, &QPushButton::clicked, this, &frmFirstRun::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFirstRun::cboCounty_Activated(int index) {
  // Item 0 is the empty one, so item 3 stands for mCounties[2]. Picking item 0 leaves the typed
  // name and code alone.
  if (index < 1 || index > mCounties.size()) return;
  txtCountyName->setText(mCounties[index - 1].Name);
  txtCountyCode->setText(mCounties[index - 1].Code);
}

void frmFirstRun::cmdOK_Click() {
  if (!EntriesAreRight() || !Save()) return;
  accept();
}

bool frmFirstRun::EntriesAreRight() {
  // The checks follow the form from top to bottom and stop at the first problem, so the user gets
  // one message at a time with the cursor in the box concerned.
  if (txtCountyName->text().trimmed().isEmpty())
    return Refuse(QStringLiteral("请输入旗县名称！"), txtCountyName);
  if (!UserLogin::IsCountyCode(txtCountyCode->text().trimmed()))
    return Refuse(QStringLiteral("旗县编号应为六位数字！"), txtCountyCode);
  if (txtUnitName->text().trimmed().isEmpty())
    return Refuse(QStringLiteral("请输入单位名称！"), txtUnitName);
  const QString userName = txtUserName->text().trimmed();
  if (userName.isEmpty()) return Refuse(QStringLiteral("请输入用户名！"), txtUserName);
  // An empty string from PasswordProblem means the pair is accepted. Otherwise an empty first box
  // gets the cursor; if it is filled, the repeat is cleared and has to be typed again.
  if (const QString p = UserLogin::PasswordProblem(txtPassword->text(), txtPassword2->text());
      !p.isEmpty()) {
    if (txtPassword->text().isEmpty()) return Refuse(p, txtPassword);
    txtPassword2->clear();
    return Refuse(p, txtPassword2);
  }
  const QString clerkName = txtClerkName->text().trimmed();
  if (clerkName.isEmpty()) {
    // A password typed without a name is a clerk half entered.
    if (txtClerkPassword->text().isEmpty() && txtClerkPassword2->text().isEmpty()) return true;
    return Refuse(QStringLiteral("请输入经办人的用户名！"), txtClerkName);
  }
  // Both names are already trimmed, so "Li" and "Li " count as the same; the comparison is
  // case-sensitive, so "li" and "Li" differ.
  if (clerkName == userName)
    return Refuse(QStringLiteral("经办人与负责人的用户名不能相同！"), txtClerkName);
  if (const QString p =
          UserLogin::PasswordProblem(txtClerkPassword->text(), txtClerkPassword2->text());
      !p.isEmpty()) {
    if (txtClerkPassword->text().isEmpty()) return Refuse(p, txtClerkPassword);
    txtClerkPassword2->clear();
    return Refuse(p, txtClerkPassword2);
  }
  return true;
}

bool frmFirstRun::Save() {
  const QString unitName = txtUnitName->text().trimmed();
  const QString userName = txtUserName->text().trimmed();
  const QString clerkName = txtClerkName->text().trimmed();
  ado::Connection& db = myDbSystem().Connection;
  // The county and the users are meant to be stored as a whole, hence one transaction around the
  // calls. The result is kept because rollback and commit are issued only for a transaction that
  // was begun here.
  const bool inTransaction = db.BeginTrans();
  const auto fail = [&](const QString& text) {
    // Rolled back before the message appears, so the transaction is not held open while the notice
    // waits for the user.
    if (inTransaction) db.RollbackTrans();
    return Refuse(text, nullptr);
  };
  if (!UserLogin::SaveCounty(txtCountyName->text().trimmed(), txtCountyCode->text().trimmed()))
    return fail(QStringLiteral("旗县设置保存失败！"));
  int id = 0;
  // The order of the conditions matters: the clerk is added only after the head user succeeded and
  // only if a name was typed. Both get the same unit, but only the head's id is asked for.
  if (!UserLogin::AddUser(userName, txtPassword->text(), UserLogin::kRoleHead, unitName, &id) ||
      (!clerkName.isEmpty() && !UserLogin::AddUser(clerkName, txtClerkPassword->text(),
                                                   UserLogin::kRoleClerk, unitName)))
    return fail(QStringLiteral("用户保存失败！"));
  // A commit that fails takes the same way out as a failed insert: rollback, message and false.
  if (inTransaction && !db.CommitTrans()) return fail(QStringLiteral("用户保存失败！"));
  // Set only after the commit, so a failed save leaves both members as they were and they do not
  // name a user that was rolled back.
  mCreatedUser = userName;
  mCreatedID = id;
  return true;
}
