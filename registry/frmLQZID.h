#pragma once
// 林权证号范围: yearly ranges of certificate numbers in the project table
// 林权证号范围 (编号, 小于等于, 大于等于, 年度). The window lists them, adds a
// range that overlaps no range of its year (one lying around another
// included), and deletes one; its status line counts the certificates and
// the numbers all ranges cover. Any four-digit year is taken. A project of
// the current data version has no such table: the list is empty then, and
// the first range added makes it.

#include <QDialog>

class UnsavedEdits;

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
namespace ctl {
class ListView;
class ListItem;
}  // namespace ctl

class frmLQZID : public QDialog {
  Q_OBJECT
 public:
  explicit frmLQZID(QWidget* parent = nullptr);
  ~frmLQZID() override;

  static frmLQZID* ShowWindow(QWidget* owner);

  void LoadList();
  void Command5_Click();  // 添加(&O)
  void Command1_Click();  // 删除(&G)

  // Whether [lower, upper] of `year` meets a range stored for that year.
  static bool Overlaps(const QString& year, qint64 lower, qint64 upper, bool* failed);

  ctl::ListView* ListView1 = nullptr;
  QComboBox* Combo1 = nullptr;  // the year: listed years, or any four digits typed
  QLineEdit* Text1 = nullptr;   // 小至
  QLineEdit* Text2 = nullptr;   // 大至
  QLabel* Label2 = nullptr;     // status line, red
  QPushButton* Command5 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command6 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PickRow(const ctl::ListItem& item);
  void KeepNumeric(QLineEdit* box);

  UnsavedEdits* Edits = nullptr;
};
