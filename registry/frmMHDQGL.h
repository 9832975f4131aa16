#pragma once
// 地区管理: the regions of the county in 地区管理 — its townships (codes of 8
// characters) and, for the township chosen, its villages (10 characters),
// each with its name, code and archive number 档案编号 — and the two values
// of the property archives: the county forestry bureau's archive number (the
// county's own row, 6 characters) and the responsible party 档案责任者 (a
// parameter of the system database, default "林业局"), which "设置" stores.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace ctl {
class ListItem;
class ListView;
}  // namespace ctl

class frmMHDQGL : public QDialog {
  Q_OBJECT
 public:
  explicit frmMHDQGL(QWidget* parent = nullptr);

  // The one window (made on first use, owned by `owner`), shown modeless.
  static frmMHDQGL* ShowWindow(QWidget* owner);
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
  QPushButton* Command10 = nullptr;    // 设置
  QPushButton* Command1 = nullptr;     // 返回

  // Reloads the townships, the county's archive number and 档案责任者, and
  // drops both selections.
  void LoadRegions();
  void SelectTownship(const ctl::ListItem& item);
  void SelectVillage(const ctl::ListItem& item);
  // "设置": the county's archive number, then 档案责任者.
  void Command10_Click();

 private:
  QString mTownship;  // code of the selected township ("" none)
  QString mVillage;   // code of the selected village ("" none)
};
