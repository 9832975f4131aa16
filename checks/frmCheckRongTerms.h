#pragma once
// The list windows on contracts and households that share the batch frame:
//   frmCheckRong7  "批量设置=>使用期限": the term, start and end date of the
//                  contracts of applied certificates ("申请");
//   frmCheckRong13 "产权档案": the archive fields (文件编号, 文件页数,
//                  文件日期, 组社) of the county's households.
// "修改" writes one value into every checked record in one run of the
// register; the cells follow only when the run was kept.

#include <QPointer>
#include <functional>

#include "checks/CheckListWindow.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
namespace ctl {
class DTPicker;
}

class frmCheckRong7 : public CheckListWindow {
  Q_OBJECT
 public:
  explicit frmCheckRong7(QWidget* parent = nullptr);
  static frmCheckRong7* ShowFor(QWidget* owner);
  static frmCheckRong7* Instance();

  ctl::DTPicker* DTPicker1 = nullptr;  // 使用起期
  QComboBox* Combo1 = nullptr;         // 使用期, in years

  void loadInfo() override;
  void Command4_Click() override;
  void ListView1_ItemClick(const ctl::ListItem& item);

  // The end of a term of `years` whole years from `start`, written yyyy-mm-dd
  // (29 February ends on 28 February in a year without it).
  static QString EndOfTerm(const QDate& start, int years);

  // Each loading: an empty list, the start text, the term list filled anew.
  void Form_Load();
};

class frmCheckRong13 : public CheckListWindow {
  Q_OBJECT
 public:
  explicit frmCheckRong13(QWidget* parent = nullptr);
  static frmCheckRong13* ShowFor(QWidget* owner);
  static frmCheckRong13* Instance();

  QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr, *Option4 = nullptr;
  QLineEdit* Text1 = nullptr;          // 文件编号
  QLineEdit* Text2 = nullptr;          // 文件页数
  ctl::DTPicker* DTPicker1 = nullptr;  // 文件日期
  QComboBox* Combo1 = nullptr;         // 组社

  void loadInfo() override;
  void Command4_Click() override;
  void ListView1_ItemClick(const ctl::ListItem& item);
  void ListView1_DblClick();

  // Opens the household editor on a household to modify (set by the program).
  static std::function<void(QWidget* owner, const QString& householdId)>& HouseholdEditor();

  // Each loading: an empty list and editors, "组社:" chosen, the groups anew.
  void Form_Load();
};
