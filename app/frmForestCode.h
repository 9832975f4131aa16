#pragma once
// 管理林权证: the county's certificate numbers in the central table
// Forest_Card, loaded a second after the window shows, sorted by a column
// click and exported to a workbook. Logging in with the management password
// (the head only) unlocks deleting rows, changing the password and setting
// the issue year 发证年度.
//
// A number that a certificate carries stays taken: only a number that no
// certificate of the open project carries (mFunction::UnrecordedCertificate
// Numbers: taken and never recorded, or cleared since, and never printed)
// may be deleted, and each deletion names its code and its year. The list
// says which rows those are (column 说明 "未使用").

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTimer;
namespace ctl {
class ListView;
class ListItem;
}  // namespace ctl

class frmForestCode : public QDialog {
  Q_OBJECT
 public:
  explicit frmForestCode(QWidget* parent = nullptr);
  ~frmForestCode() override;

  // The one instance of the run, shown modeless and owned by `owner`; a
  // window that was closed loads afresh.
  static frmForestCode* ShowWindow(QWidget* owner);

  // The load that the timer's first tick runs.
  void LoadCertificateNumbers();
  // The buttons.
  void Command3_Click();  // 确定: log in
  void Command4_Click();  // 修改: the management password
  void Command5_Click();  // 设置: the issue year
  void Command2_Click();  // 删除
  void Command6_Click();  // 导出
  // The workbook of the last export ("" before one).
  QString LastExport() const { return mLastExport; }

  ctl::ListView* ListView1 = nullptr;
  QLabel* Label1 = nullptr;  // status line, red
  QLineEdit* Text1 = nullptr;  // 管理密码, masked
  QLineEdit* Text2 = nullptr;  // 发证年度
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command5 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command6 = nullptr;
  QPushButton* Command1 = nullptr;  // 返回
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Status(const QString& text);
  void ItemClicked();
  void ItemChecked(const ctl::ListItem& item);
  QString mLastExport;
};
