#pragma once
// 地区管理: the regions of the county in 地区管理 — its townships (codes of 8
// characters) and, for the township chosen, its villages (10 characters),
// each with its name, code and archive number 档案编号 — and the two values
// of the property archives: the county forestry bureau's archive number (the
// county's own row, 6 characters) and the responsible party 档案责任者 (a
// parameter of the system database, default "林业局"), which "设置" stores.
//
// A change of a region's code is carried into 林户 and 图斑 (嘎查村编号), and a
// region that holds the wanted code moves aside to the lowest free code of
// its parent; each change, with the derived fields that follow the regions,
// is one transaction. Deleting a region keeps the households and patches
// that carry its code, and the question says so, with their number.
// "导出", "导入" and "清空" carry the county's regions out to and in from a
// workbook (RegionWorkbook), an import replacing them in one transaction.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class UnsavedEdits;
namespace ctl {
class ListItem;
class ListView;
}  // namespace ctl

class frmMHDQGL : public QDialog {
  Q_OBJECT
 public:
  explicit frmMHDQGL(QWidget* parent = nullptr);

  // The one window (made on first use, owned by `owner`), shown modeless.
  // `reloadTree` reloads the household tree (and the certificate trees) of
  // the main window when the user asks for it after an import.
  static frmMHDQGL* ShowWindow(QWidget* owner, std::function<void()> reloadTree = {});
  static frmMHDQGL* Instance();

  ctl::ListView* ListView1 = nullptr;  // townships
  QLineEdit* Text1 = nullptr;          // township name
  QLabel* Label5 = nullptr;            // county code, the township code's prefix
  QLineEdit* Text2 = nullptr;          // township number (two digits)
  QLineEdit* Text5 = nullptr;          // township archive number
  ctl::ListView* ListView2 = nullptr;  // villages of the selected township
  QLineEdit* Text4 = nullptr;          // village name
  QLabel* Label6 = nullptr;            // township code, the village code's prefix
  QLineEdit* Text3 = nullptr;          // village number (two digits)
  QLineEdit* Text6 = nullptr;          // village archive number
  QLineEdit* Text7 = nullptr;          // 旗县林业局档案编号
  QLineEdit* Text8 = nullptr;          // 责任者
  QPushButton* Command4 = nullptr;     // township 添加
  QPushButton* Command3 = nullptr;     // township 修改
  QPushButton* Command2 = nullptr;     // township 删除
  QPushButton* Command5 = nullptr;     // village 添加
  QPushButton* Command6 = nullptr;     // village 修改
  QPushButton* Command7 = nullptr;     // village 删除
  QPushButton* Command10 = nullptr;    // 设置
  QPushButton* Command8 = nullptr;     // 导出
  QPushButton* Command9 = nullptr;     // 导入
  QPushButton* Command11 = nullptr;    // 清空
  QPushButton* Command1 = nullptr;     // 返回
  UnsavedEdits* Edits = nullptr;       // asks before typed values are given up

  // Reloads the townships, the county's archive number and 档案责任者, and
  // drops both selections.
  void LoadRegions();
  void SelectTownship(const ctl::ListItem& item);
  void SelectVillage(const ctl::ListItem& item);
  // "设置": the county's archive number, then 档案责任者.
  void Command10_Click();
  void AddTownship();
  void AddVillage();
  void ModifyTownship();
  void ModifyVillage();
  void DeleteTownship();
  void DeleteVillage();
  void Command8_Click();   // 导出
  void Command9_Click();   // 导入
  void Command11_Click();  // 清空

  // The lowest code `parentCode` + "01" … "99" that no region has; "" when
  // all 99 are taken.
  static QString FreeChildCode(const QString& parentCode);

 private:
  // The selected township's item ("" none), found again by its code.
  void ReselectTownship();
  std::function<void()> mReloadTree;
  QString mTownship;  // code of the selected township ("" none)
  QString mVillage;   // code of the selected village ("" none)
};
