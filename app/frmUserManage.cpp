/*
 * Runs a window with a table of accounts above entry fields and the buttons that act on them.
 * LoadUsers copies the accounts into mAccounts and fills one table row for each in the same order,
 * so a row number is also an index into mAccounts, which SelectedID relies on. The handlers check
 * the input, hand the change to UserLogin and report a refusal through Refuse or Done. They load
 * the list again when a shown column may have changed.
 */
#include "app/frmUserManage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/UnsavedEdits.h"
#include "data/Roles.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

const QString kTitle = QStringLiteral("提示");

void Say(const QString& text) { vb::MsgBox(text, vb::vbInformation, kTitle); }

// Says what is wrong and puts the cursor where it is; false for the caller.
bool Refuse(const QString& text, QWidget* where = nullptr) {
  // MsgBox returns once it is answered, so the focus is set after the box has gone and stays where
  // it is put.
  Say(text);
  if (where) where->setFocus();
  return false;
}

QLineEdit* Entry(QWidget* parent, const char* name, bool masked = false) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(50);
  if (masked) e->setEchoMode(QLineEdit::Password);
  return e;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

frmUserManage::frmUserManage(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmUserManage"));
  setWindowTitle(QStringLiteral("用户管理"));

  lstUsers = new QTableWidget(0, 5, this);
  lstUsers->setObjectName(QStringLiteral("lstUsers"));
  lstUsers->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("用户名"),
                                       QStringLiteral("角色"), QStringLiteral("单位名称"),
                                       QStringLiteral("状态")});
  // Whole rows, one at a time: SelectedID takes the top row of the first range as the picked
  // account.
  lstUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstUsers->setSelectionMode(QAbstractItemView::SingleSelection);
  lstUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstUsers->verticalHeader()->hide();
  lstUsers->horizontalHeader()->setStretchLastSection(true);
  lstUsers->setMinimumSize(vb::Screen::PxX(6600), vb::Screen::PxY(2400));

  auto* account = new QGroupBox(QStringLiteral("用户"), this);
  txtUserName = Entry(account, "txtUserName");
  cboRole = new QComboBox(account);
  cboRole->setObjectName(QStringLiteral("cboRole"));
  // These texts are compared with Account::Role and looked up by findText. A role missing here
  // gives index -1, which leaves the box without a choice.
  cboRole->addItems({UserLogin::kRoleClerk, UserLogin::kRoleHead});
  txtUnitName = Entry(account, "txtUnitName");
  txtUnitName->setMaxLength(100);
  txtPassword = Entry(account, "txtPassword", true);
  txtPassword2 = Entry(account, "txtPassword2", true);
  auto* form = new QFormLayout(account);
  form->addRow(QStringLiteral("用户名:"), txtUserName);
  form->addRow(QStringLiteral("角色:"), cboRole);
  form->addRow(QStringLiteral("单位名称:"), txtUnitName);
  form->addRow(QStringLiteral("密码:"), txtPassword);
  form->addRow(QStringLiteral("确认密码:"), txtPassword2);

  cmdAdd = Button(this, "cmdAdd", "添加");
  vb::Declare(cmdAdd, vb::Effect::Saves);
  cmdRole = Button(this, "cmdRole", "修改角色");
  vb::Declare(cmdRole, vb::Effect::Saves);
  cmdPassword = Button(this, "cmdPassword", "重设密码");
  vb::Declare(cmdPassword, vb::Effect::Saves);
  cmdDisable = Button(this, "cmdDisable", "停用");
  vb::Declare(cmdDisable, vb::Effect::Changes);
  cmdClose = Button(this, "cmdClose", "关闭");
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {cmdAdd, cmdRole, cmdPassword, cmdDisable}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(cmdClose);

  auto* lower = new QHBoxLayout;
  lower->addWidget(account, 1);
  lower->addLayout(buttons);
  auto* all = new QVBoxLayout(this);
  all->addWidget(lstUsers, 1);
  all->addLayout(lower);

  setTabOrder(lstUsers, txtUserName);
  setTabOrder(txtUserName, cboRole);
  setTabOrder(cboRole, txtUnitName);
  setTabOrder(txtUnitName, txtPassword);
  setTabOrder(txtPassword, txtPassword2);
  setTabOrder(txtPassword2, cmdAdd);
  setTabOrder(cmdAdd, cmdRole);
  setTabOrder(cmdRole, cmdPassword);
  setTabOrder(cmdPassword, cmdDisable);
  setTabOrder(cmdDisable, cmdClose);

  connect(lstUsers, &QTableWidget::itemSelectionChanged, this,
          &frmUserManage::lstUsers_SelectionChanged);
  connect(cmdAdd, &QPushButton::clicked, this, &frmUserManage::cmdAdd_Click);
  connect(cmdRole, &QPushButton::clicked, this, &frmUserManage::cmdRole_Click);
  connect(cmdPassword, &QPushButton::clicked, this, &frmUserManage::cmdPassword_Click);
  connect(cmdDisable, &QPushButton::clicked, this, &frmUserManage::cmdDisable_Click);
  connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
  Edits = new UnsavedEdits(this);
}

frmUserManage* frmUserManage::ShowWindow(QWidget* owner) {
  // Tested on each call, before a window that already exists is raised, so a change of user is
  // noticed. Callers must expect null.
  if (!Roles::Require(Roles::Head())) return nullptr;
  // Becomes null when the window is destroyed along with its owner, so the next call makes a new
  // one instead of using a dangling pointer.
  static QPointer<frmUserManage> instance;
  if (!instance) instance = new frmUserManage(owner);
  instance->show();
  instance->raise();
  instance->activateWindow();
  return instance;
}

void frmUserManage::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored. Loading again then would wipe what was typed.
  if (event->spontaneous()) return;
  LoadUsers(myUserID());
  // A new account belongs to the head's unit unless another is typed.
  for (const UserLogin::Account& a : mAccounts)
    if (a.ID == myUserID()) txtUnitName->setText(a.UnitName);
  // Closing only hides the window, so the name and passwords typed last time would still be here.
  txtUserName->clear();
  txtPassword->clear();
  txtPassword2->clear();
  Edits->Loaded();
}

void frmUserManage::LoadUsers(int selectID) {
  bool ok = false;
  mAccounts = UserLogin::Accounts(&ok);
  if (!ok) Refuse(QStringLiteral("读取用户失败！"));
  // Without this, filling the table would run lstUsers_SelectionChanged and overwrite the entry
  // fields. That handler's button caption is therefore set at the end of this method.
  const QSignalBlocker quiet(lstUsers);
  lstUsers->clearContents();
  lstUsers->setRowCount(int(mAccounts.size()));
  // Stays -1 when no account has selectID, for instance with the default 0 or an account that is
  // gone; nothing is selected then.
  int current = -1;
  for (int r = 0; r < mAccounts.size(); ++r) {
    const UserLogin::Account& a = mAccounts[r];
    const QString cells[] = {QString::number(a.ID), a.Name, a.Role, a.UnitName,
                             a.Disabled ? QStringLiteral("停用") : QStringLiteral("正常")};
    for (int c = 0; c < 5; ++c) lstUsers->setItem(r, c, new QTableWidgetItem(cells[c]));
    if (a.ID == selectID) current = r;
  }
  lstUsers->resizeColumnsToContents();
  if (current >= 0) lstUsers->selectRow(current);
  else lstUsers->clearSelection();
  cmdDisable->setText(current >= 0 && mAccounts[current].Disabled ? QStringLiteral("启用")
                                                                   : QStringLiteral("停用"));
}

int frmUserManage::SelectedID() const {
  const QList<QTableWidgetSelectionRange> ranges = lstUsers->selectedRanges();
  if (ranges.isEmpty()) return 0;
  const int row = ranges.front().topRow();
  // A row outside mAccounts counts as no selection.
  return row >= 0 && row < mAccounts.size() ? mAccounts[row].ID : 0;
}

// Hands out a copy, because LoadUsers replaces mAccounts while a handler may still need the
// account's old values. On false, *account is unchanged.
bool frmUserManage::Picked(UserLogin::Account* account) const {
  const int id = SelectedID();
  for (const UserLogin::Account& a : mAccounts)
    if (id && a.ID == id) {
      *account = a;
      return true;
    }
  return Refuse(QStringLiteral("请先在列表中选择用户！"), lstUsers);
}

bool frmUserManage::Done(UserLogin::Change result, const QString& lastHeadText) {
  switch (result) {
    case UserLogin::Change::Done: return true;
    case UserLogin::Change::LastHead: return Refuse(lastHeadText);
    // The list is loaded first, with nothing selected, so the stale row is gone before the message
    // appears.
    case UserLogin::Change::NoSuchUser: LoadUsers(); return Refuse(QStringLiteral("该用户已不存在！"));
    case UserLogin::Change::Failed: break;
  }
  return Refuse(QStringLiteral("保存失败！"));
}

void frmUserManage::lstUsers_SelectionChanged() {
  UserLogin::Account a;
  const int id = SelectedID();
  for (const UserLogin::Account& each : mAccounts)
    if (each.ID == id) a = each;
  // No account matched, as when the selection was cleared; the fields keep their contents.
  if (!a.ID) return;
  txtUserName->setText(a.Name);
  cboRole->setCurrentIndex(cboRole->findText(a.Role));
  txtUnitName->setText(a.UnitName);
  cmdDisable->setText(a.Disabled ? QStringLiteral("启用") : QStringLiteral("停用"));
  Edits->Loaded();
}

void frmUserManage::cmdAdd_Click() {
  const QString name = txtUserName->text().trimmed();
  const QString unit = txtUnitName->text().trimmed();
  const QString problem =
      UserLogin::NewAccountProblem(name, txtPassword->text(), txtPassword2->text());
  // NewAccountProblem gives only a text, so the field to focus is worked out again: an empty or
  // taken name leads to the user name, anything else to the password.
  if (!problem.isEmpty())
    return void(Refuse(problem, name.isEmpty() || UserLogin::NameTaken(name) ? txtUserName
                                                                             : txtPassword));
  if (unit.isEmpty()) return void(Refuse(QStringLiteral("请输入单位名称！"), txtUnitName));
  int id = 0;
  if (!UserLogin::AddUser(name, txtPassword->text(), cboRole->currentText(), unit, &id))
    return void(Refuse(QStringLiteral("用户保存失败！")));
  // Cleared only after the account is stored, so a failed attempt can be repeated without typing
  // the passwords again.
  txtPassword->clear();
  txtPassword2->clear();
  // AddUser put the new account's number into id, so its row becomes the selected one.
  LoadUsers(id);
  Edits->Saved();
}

void frmUserManage::cmdRole_Click() {
  UserLogin::Account a;
  if (!Picked(&a)) return;
  const QString role = cboRole->currentText();
  // An unchanged role needs no write.
  if (role == a.Role) return;
  // After a refusal the box is set back here, because LoadUsers below keeps the selection handler
  // quiet and would leave the refused role showing.
  if (!Done(UserLogin::SetRole(a.ID, role), QStringLiteral("不能更改最后一个负责人的角色！")))
    cboRole->setCurrentIndex(cboRole->findText(a.Role));
  LoadUsers(a.ID);
  Edits->Saved();
}

void frmUserManage::cmdPassword_Click() {
  UserLogin::Account a;
  if (!Picked(&a)) return;
  const QString problem = UserLogin::PasswordProblem(txtPassword->text(), txtPassword2->text());
  if (!problem.isEmpty()) return void(Refuse(problem, txtPassword));
  // StorePassword answers with a plain bool, so the failure is said here and not through Done. The
  // typed passwords stay for another try.
  if (!UserLogin::StorePassword(myDbSystem(), a.ID, txtPassword->text()))
    return void(Refuse(QStringLiteral("保存失败！")));
  txtPassword->clear();
  txtPassword2->clear();
  // The list is not loaded again, since none of its five columns depends on the password.
  Edits->Saved();
  Say(QStringLiteral("用户“") + a.Name + QStringLiteral("”的密码已重设！"));
}

void frmUserManage::cmdDisable_Click() {
  UserLogin::Account a;
  if (!Picked(&a)) return;
  // Only disabling asks first. For a disabled account the first test fails, so it is enabled
  // without a question.
  if (!a.Disabled &&
      vb::MsgBox(QStringLiteral("确定要停用用户“") + a.Name + QStringLiteral("”吗？"),
                 vb::vbYesNo | vb::vbChangesStored | vb::vbQuestion, kTitle) != vb::vbYes)
    return;
  // Asks for the opposite of the state read at the last load. The result is not needed, because
  // the list is loaded again either way and shows what is stored.
  Done(UserLogin::SetDisabled(a.ID, !a.Disabled), QStringLiteral("不能停用最后一个负责人！"));
  LoadUsers(a.ID);
}
