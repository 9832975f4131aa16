#include "app/frmFirstRun.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
  lblRole = new QLabel(UserLogin::kRoleHead, user);
  lblRole->setObjectName(QStringLiteral("lblRole"));
  auto* userForm = new QFormLayout(user);
  userForm->addRow(QStringLiteral("用户名:"), txtUserName);
  userForm->addRow(QStringLiteral("密码:"), txtPassword);
  userForm->addRow(QStringLiteral("确认密码:"), txtPassword2);
  userForm->addRow(QStringLiteral("角色:"), lblRole);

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
  all->addLayout(buttons);
  txtUnitName->setMinimumWidth(vb::Screen::PxX(3600));

  setTabOrder(cboCounty, txtCountyName);
  setTabOrder(txtCountyName, txtCountyCode);
  setTabOrder(txtCountyCode, txtUnitName);
  setTabOrder(txtUnitName, txtUserName);
  setTabOrder(txtUserName, txtPassword);
  setTabOrder(txtPassword, txtPassword2);
  setTabOrder(txtPassword2, cmdOK);
  setTabOrder(cmdOK, cmdCancel);

  connect(cboCounty, &QComboBox::activated, this, &frmFirstRun::cboCounty_Activated);
  connect(cmdOK, &QPushButton::clicked, this, &frmFirstRun::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFirstRun::cboCounty_Activated(int index) {
  if (index < 1 || index > mCounties.size()) return;
  txtCountyName->setText(mCounties[index - 1].Name);
  txtCountyCode->setText(mCounties[index - 1].Code);
}

void frmFirstRun::cmdOK_Click() {
  const QString countyName = txtCountyName->text().trimmed();
  const QString countyCode = txtCountyCode->text().trimmed();
  const QString unitName = txtUnitName->text().trimmed();
  const QString userName = txtUserName->text().trimmed();
  const QString password = txtPassword->text();
  if (countyName.isEmpty()) return void(Refuse(QStringLiteral("请输入旗县名称！"), txtCountyName));
  if (!UserLogin::IsCountyCode(countyCode))
    return void(Refuse(QStringLiteral("旗县编号应为六位数字！"), txtCountyCode));
  if (unitName.isEmpty()) return void(Refuse(QStringLiteral("请输入单位名称！"), txtUnitName));
  if (userName.isEmpty()) return void(Refuse(QStringLiteral("请输入用户名！"), txtUserName));
  if (password.isEmpty()) return void(Refuse(QStringLiteral("请输入密码！"), txtPassword));
  if (password != txtPassword2->text()) {
    txtPassword2->clear();
    return void(Refuse(QStringLiteral("两次输入的密码不一致！"), txtPassword2));
  }
  if (!UserLogin::SaveCounty(countyName, countyCode))
    return void(Refuse(QStringLiteral("旗县设置保存失败！"), nullptr));
  int id = 0;
  if (!UserLogin::AddUser(userName, password, UserLogin::kRoleHead, unitName, &id))
    return void(Refuse(QStringLiteral("用户保存失败！"), nullptr));
  mCreatedUser = userName;
  mCreatedID = id;
  accept();
}
