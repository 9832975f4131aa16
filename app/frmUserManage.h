#pragma once
// The head's window for the accounts of 用户管理, "用户管理": the list of
// accounts with their role and state, and what the head does to them: add
// an account (name, role, unit, password twice), change the role of the
// one picked (经办人/负责人), reset its password, disable it (a disabled
// account cannot log in) or enable it again. Passwords are stored hashed as
// the login keeps them; the last enabled head is never demoted or disabled.
// The rules are UserLogin's; the window reads its controls and says the
// result.

#include <QDialog>

#include "app/UserLogin.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class UnsavedEdits;

class frmUserManage : public QDialog {
  Q_OBJECT
 public:
  explicit frmUserManage(QWidget* parent = nullptr);

  // Shows the one instance, owned by `owner`; refused (the role's refusal
  // said) for anyone but the head.
  static frmUserManage* ShowWindow(QWidget* owner);

  // Fills the list again from 用户管理, the account `selectID` current.
  void LoadUsers(int selectID = 0);
  // 用户管理.编号 of the account picked in the list; 0 when none.
  int SelectedID() const;

  QTableWidget* lstUsers = nullptr;  // 编号, 用户名, 角色, 单位名称, 状态
  QLineEdit* txtUserName = nullptr;
  QComboBox* cboRole = nullptr;      // 经办人, 负责人
  QLineEdit* txtUnitName = nullptr;
  QLineEdit* txtPassword = nullptr;   // masked
  QLineEdit* txtPassword2 = nullptr;  // masked, the password again
  QPushButton* cmdAdd = nullptr;       // "添加"
  QPushButton* cmdRole = nullptr;      // "修改角色"
  QPushButton* cmdPassword = nullptr;  // "重设密码"
  QPushButton* cmdDisable = nullptr;   // "停用", or "启用" for a disabled account
  QPushButton* cmdClose = nullptr;     // "关闭"
  UnsavedEdits* Edits = nullptr;       // asks before typed values are given up

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void lstUsers_SelectionChanged();
  void cmdAdd_Click();
  void cmdRole_Click();
  void cmdPassword_Click();
  void cmdDisable_Click();
  // The picked account; false after saying that none is picked.
  bool Picked(UserLogin::Account* account) const;
  // Says the result of a change that failed; true for one that was done.
  bool Done(UserLogin::Change result, const QString& lastHeadText);

  QList<UserLogin::Account> mAccounts;
};
