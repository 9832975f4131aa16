#pragma once
// "SDE连接": asks for the connection texts of a spatial database server and
// connects the opener in MoOpenSDE1 with them. Its owner (MoOpenSDE::
// DataLink) creates it, sets MoOpenSDE1 and shows it modally, then reads the
// outcome from the opener. "连接" passes the six texts as they stand, says
// "连接成功！" or "连接失败！" and closes; "返回" closes without connecting.
//
// The window also carries the common dialog CommonDialog1, which the image
// and shapefile openers borrow as their open-file dialog (and the window
// itself as the owner of the folder browser) without showing the window.
//
// The password box starts with the installation's default SDE password (a
// setting) and shows its text masked.

#include <QDialog>
#include <memory>

#include "platform/ctl/CommonDialog.h"

class MoOpenSDE;
class QLineEdit;
class QPushButton;

class frmDataLink : public QDialog {
  Q_OBJECT
 public:
  explicit frmDataLink(QWidget* parent = nullptr);
  ~frmDataLink() override;

  // The opener to connect (not owned). When no owner set one, "连接" makes
  // one of the window's own.
  MoOpenSDE* MoOpenSDE1 = nullptr;

  // 服务器名, 数据场合, 数据库名, 用户名称, 用户密码 (masked), SDE版本.
  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLineEdit* Text3 = nullptr;
  QLineEdit* Text4 = nullptr;
  QLineEdit* Text5 = nullptr;
  QLineEdit* Text6 = nullptr;
  QPushButton* Command1 = nullptr;  // 连接
  QPushButton* Command2 = nullptr;  // 返回
  ctl::CommonDialog* CommonDialog1 = nullptr;

  // The open-file dialog of a hidden window of this kind, unloaded after
  // it: no proposed name, the filter `filter` or, when that is empty,
  // filterName(*.extension)|*.extension, the title, filter index and start
  // folder. The chosen path trimmed; "" when cancelled.
  static QString OpenFile(const QString& filterName, const QString& extension,
                          const QString& filter, const QString& title, int filterIndex,
                          const QString& initDir);

  // The default of the password box: setting SDE/DefaultPassword.
  static QString DefaultPassword();

 private:
  void Command1_Click();
  void Command2_Click();

  std::unique_ptr<MoOpenSDE> mOwnOpener;
};
