#pragma once
// The first-run window "首次运行", shown while 用户管理 holds no account: the
// county of the installation (picked from the county boundaries
// Model/旗县界线.shp or typed: a name and a six-digit code), the unit, and
// the first account, whose role is 负责人, and, when a name is given, a
// first clerk account (经办人) beside it. 确定 checks the entries, stores
// the county in the system parameters and the accounts (their passwords
// hashed) in one transaction, and accepts the window only when all are
// written.

#include <QDialog>
#include <QList>

#include "app/UserLogin.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmFirstRun : public QDialog {
  Q_OBJECT
 public:
  explicit frmFirstRun(QWidget* parent = nullptr);

  // The user name of the account made by an accepted window.
  QString CreatedUser() const { return mCreatedUser; }
  int CreatedUserID() const { return mCreatedID; }

  QComboBox* cboCounty = nullptr;  // the counties of the boundary layer
  QLineEdit* txtCountyName = nullptr;
  QLineEdit* txtCountyCode = nullptr;
  QLineEdit* txtUnitName = nullptr;
  QLineEdit* txtUserName = nullptr;
  QLineEdit* txtPassword = nullptr;   // masked
  QLineEdit* txtPassword2 = nullptr;  // masked, the password again
  QLabel* lblRole = nullptr;          // always 负责人
  // The optional clerk account: left empty, none is made.
  QLineEdit* txtClerkName = nullptr;
  QLineEdit* txtClerkPassword = nullptr;   // masked
  QLineEdit* txtClerkPassword2 = nullptr;  // masked, the password again
  QPushButton* cmdOK = nullptr;       // "确定", the default button
  QPushButton* cmdCancel = nullptr;   // "取消"

 private:
  void cboCounty_Activated(int index);
  void cmdOK_Click();
  // Checks the entries; false after saying what is wrong.
  bool EntriesAreRight();
  // Writes the county and the accounts; false (nothing kept) on a failure.
  bool Save();

  QList<UserLogin::County> mCounties;
  QString mCreatedUser;
  int mCreatedID = 0;
};
