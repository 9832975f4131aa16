#pragma once
// The login window "登录": user name and password checked against 用户管理
// of the system database (UserLogin::CheckLogin). A wrong name or password
// is said and the user tries again (a disabled account is refused, said
// as such only after its right password); 确定 accepts the window only for a
// valid login, whose user part Context() then holds.

#include <QDialog>

#include "app/UserLogin.h"

class QLineEdit;
class QPushButton;

class frmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit frmLogin(QWidget* parent = nullptr);

  // The user of the accepted login: name, role, unit name and id; the county
  // is left empty (it is the installation's, not the user's).
  const LoginContext& Context() const { return mContext; }

  QLineEdit* txtUserName = nullptr;
  QLineEdit* txtPassword = nullptr;  // masked
  QPushButton* cmdOK = nullptr;      // "确定", the default button
  QPushButton* cmdCancel = nullptr;  // "取消"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void cmdOK_Click();

  LoginContext mContext;
};
