#pragma once
// 属性检查 (frmCheckRong): the records of the project database whose
// attributes are missing or not allowed (AttributeCheck), one row each in an
// error list. A double click locates a patch on the main map or opens a
// contract; 修复 hands the checked rows of one field to a repair dialog
// (frmCheckRongSet), which writes one new value into all their records in one
// run and takes the rows off the list only when the run was kept.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include "registry/MapWindowLink.h"

class CheckList;
class PatchHighlight;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ctl {
class DTPicker;
class ListView;
}  // namespace ctl
namespace mo {
class Map;
}

class frmCheckRongSet;

class frmCheckRong : public QDialog {
  Q_OBJECT
 public:
  explicit frmCheckRong(QWidget* parent = nullptr);
  ~frmCheckRong() override;

  // Shows the one window of the run on the main map `map`, owned by `owner`.
  static frmCheckRong* ShowFor(QWidget* owner, mo::Map* map, const MapWindowLink& main);
  static frmCheckRong* Instance();

  ctl::ListView* ListView1 = nullptr;  // 字段, 值, 错误原因, 编号; tag: the table
  QLabel* Label2 = nullptr;            // the counter, red
  QPushButton* Command1 = nullptr;     // 开始检查
  QPushButton* Command4 = nullptr;     // 修复
  QPushButton* Command3 = nullptr;     // 取消
  CheckList* List = nullptr;
  PatchHighlight* Highlight = nullptr;
  int SelectedCount = 0;

  // Runs the whole check and refills the list.
  void loadInfo();
  void Command4_Click();
  void ListView1_DblClick();
  // The repair dialog open now (null when none).
  frmCheckRongSet* Repair() const { return mRepair; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  QPointer<frmCheckRongSet> mRepair;
  MapWindowLink mMain;
};

// The four repair dialogs of the check: a village (1, for 嘎查村编号), one of
// the field's dictionary values (2), a date (3, 使用起期 and 使用止期) or a
// typed value (4, 使用期).
class frmCheckRongSet : public QDialog {
  Q_OBJECT
 public:
  enum Kind { Village = 1, Value = 2, Date = 3, Term = 4 };
  // The dialog for the field `field` of `table`, on the check window `check`.
  frmCheckRongSet(frmCheckRong* check, Kind kind, const QString& table, const QString& field,
                  const QStringList& ids, QWidget* owner);
  // The kind of dialog that repairs `field`.
  static Kind KindOf(const QString& field);

  Kind kind() const { return mKind; }
  QStringList Arr;
  QString TableName, FieldName;

  QLabel* Label1 = nullptr;
  QComboBox* Combo1 = nullptr;  // townships (1) or the allowed values (2)
  QComboBox* Combo2 = nullptr;  // villages (1)
  ctl::DTPicker* DTPicker1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QPushButton* Command1 = nullptr;  // 确定(&O)
  QPushButton* Command2 = nullptr;  // 返回(&C)

  void Combo1_Click();
  // Validates, writes every record in one run and, when the run was kept,
  // takes the repaired rows off the check window's list; then unloads.
  void Command1_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  bool Write(const QVariant& value);

  frmCheckRong* mCheck;
  Kind mKind;
  QStringList mTownshipCodes, mVillageCodes;
};
