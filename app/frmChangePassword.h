#pragma once
// The password change "修改密码": a logged-in user types the current
// password once and the new one twice; the current one is checked against
// 密码 of the user's row of 用户管理 and the new one stored hashed, as the
// login keeps it (UserLogin::SamePassword, UserLogin::StorePassword). The
// owner sets ADO1 and LoginUserID, then shows the window; a user id without
// a row closes it as soon as it shows.

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class VBDbOper;

class frmChangePassword : public QDialog {
  Q_OBJECT
 public:
  explicit frmChangePassword(QWidget* parent = nullptr);
  ~frmChangePassword() override;

  // The database that holds 用户管理 (myDbSystem in practice). Unset, the
  // window makes an empty one on first use, whose statements fail.
  VBDbOper* ADO1 = nullptr;
  // 用户管理.编号 of the user whose password is changed.
  qint32 LoginUserID = 0;

  QLineEdit* Text1 = nullptr;  // "原密码：", masked
  QLineEdit* Text2 = nullptr;  // "新密码：", masked
  QLineEdit* Text3 = nullptr;  // "重新输入：", masked
  QLabel* Label4 = nullptr;    // "用户名:" and the user name, red
  QPushButton* Command1 = nullptr;  // "保存"
  QPushButton* Command2 = nullptr;  // "返回"

  // Reads the user's row and shows the name; false when there is none (or it
  // cannot be read).
  bool Form_Load();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Command1_Click();
  VBDbOper& Db();

  std::unique_ptr<VBDbOper> mOwnDb;
};
