#pragma once
// 词典管理: the dictionary 字段值 of the open project, the values a user may
// choose for a pair of a registry table and one of its fields, and the check
// flag of each pair (the attribute check tests the pairs flagged "是"). The
// window adds, changes and deletes values of the fixed pairs and sets the
// flag of a pair; every change is written at once and the list rebuilt. The
// clerk and the head both maintain it; an unknown role reads it only.

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class UnsavedEdits;
namespace ctl {
class ListView;
class ListItem;
}  // namespace ctl

class frmDic : public QDialog {
  Q_OBJECT
 public:
  explicit frmDic(QWidget* parent = nullptr);
  ~frmDic() override;

  // The one instance of the run (made on first use, owned by `owner`), shown
  // modeless and brought forward; a window that was closed loads afresh.
  static frmDic* ShowWindow(QWidget* owner);

  // The tables the table box offers, and the fields of one of them in the
  // order of the field box (none for another table).
  static QStringList PairTables();
  static QStringList PairFields(const QString& table);

  // Refills the list from 字段值 and selects the row after the pair in the
  // boxes.
  void LoadList();
  void SelectAfterPair();

  ctl::ListView* ListView1 = nullptr;
  QCheckBox* Check1 = nullptr;
  QLabel* Label1[3] = {};
  QComboBox* Combo1 = nullptr;
  QComboBox* Combo2 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Command1 = nullptr;  // 添加
  QPushButton* Command2 = nullptr;  // 修改
  QPushButton* Command4 = nullptr;  // 删除
  QPushButton* Command3 = nullptr;  // 取消
  UnsavedEdits* Edits = nullptr;    // asks before typed values are given up

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Key {
    QString table, field, value;
  };
  void Form_Load();
  void Combo1_Click();
  void PickRow(const ctl::ListItem& item);
  void Command1_Click();
  void Command2_Click();
  void Command4_Click();
  void Check1_Click();
  // Steps shared by add, change and flag: a table and a field are chosen.
  bool PairChosen();
  // False, with the refusal on the hint line, for a user who may not change
  // the dictionary.
  bool MayEdit();
  void Hint(const QString& text);
  static bool Exists(const Key& key);

  bool mHasCurrent = false;
  Key mCurrent;
};
