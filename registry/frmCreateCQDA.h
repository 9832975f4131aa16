#pragma once
// 生成产权档案: gives the households of the project, of a township or of a
// village their archive number 文件编号 (counted from 1 within each
// village), the archive date 文件日期 and the page count 文件页数, after
// filling empty group names 组社 of households from their patches. With
// "保留原有生成的记录" only households without a number are numbered, each
// with the smallest number no household of its village holds; the others
// keep number, date and page count. "导出(&S)" opens the archive export.

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QShowEvent;
class VBDbOper;
namespace ctl {
class DTPicker;
class ProgressBar;
}  // namespace ctl

namespace ArchiveNumbers {

struct Request {
  QString townshipCode;  // "" for the whole project
  QString villageCode;   // "" for every village of the township
  QDate date;
  double pages = 0;
  bool keep = true;
};

// Called with (0, max) before the first household and (n, max) after the n-th.
using Progress = std::function<void(int value, int max)>;

// Numbers the households on `db` in one transaction. True when everything
// was written and committed; False after the error box of a failed
// statement, everything rolled back.
bool Create(VBDbOper& db, const Request& request, const Progress& progress = {});
// How many households `request` numbers, and how many of them hold a number,
// a date or a page count it replaces. False after the error box of a failed
// query.
bool Count(VBDbOper& db, const Request& request, int* households, int* replaced);

}  // namespace ArchiveNumbers

class frmCreateCQDA : public QDialog {
  Q_OBJECT
 public:
  explicit frmCreateCQDA(QWidget* parent = nullptr);

  // The one window (made on first use, owned by `owner`), shown modeless.
  static frmCreateCQDA* ShowWindow(QWidget* owner);
  static frmCreateCQDA* Instance();
  // What "导出(&S)" runs with the window's owner: shows the archive export
  // (set by the program; that window lives above the register).
  static std::function<void(QWidget* owner)>& ExportWindow();

  QComboBox* Combo1 = nullptr;  // 苏木乡镇
  QComboBox* Combo2 = nullptr;  // 嘎查村
  ctl::DTPicker* DTPicker1 = nullptr;  // 签发日期
  QComboBox* Combo3 = nullptr;         // 文件页数
  ctl::ProgressBar* ProgressBar1 = nullptr;
  QCheckBox* Check1 = nullptr;  // 保留原有生成的记录
  QLabel* Label5 = nullptr;     // hint
  QPushButton* Command1 = nullptr;  // 生成(&O)
  QPushButton* Command2 = nullptr;  // 导出(&S)
  QPushButton* Command3 = nullptr;  // 返回(&C)

  void LoadTownships();
  void Combo1_Click();
  void Command1_Click();

 private:
  QStringList mTownshipCodes, mVillageCodes;
};
