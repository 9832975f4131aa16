#pragma once
// "坐标筛选": the lines of a coordinate file in a checked list (序号, 坐标一,
// 坐标二, 分类名称), the points to keep chosen as a range of rows or one by
// one, reordered (a row up or down, the whole list reversed), and the checked
// points saved as a new coordinate file. Every line is taken as it stands:
// a part line is a row "Part", "Part", an empty line an empty row.
//
// Two file operations sit beside it, started by no control: a reversed copy
// of a coordinate file, and the split of a file of named parts (header lines
// "X,Y,name") into one file per name.
//
// Row numbers stay with the positions: moving a point leaves them in place.
// The window keeps nothing once closed.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
namespace ctl {
class ListView;
}

class frmSiteSelect : public QDialog {
  Q_OBJECT
 public:
  explicit frmSiteSelect(QWidget* parent = nullptr);
  ~frmSiteSelect() override;

  // The one window, made on first use and shown modeless, centred.
  static frmSiteSelect* ShowForm(QWidget* owner);

  // Asks for a coordinate file and writes its lines in reverse order beside
  // it as "倒序坐标_<name>".
  void ReverseCoordinateFile();
  // Asks for a file of named parts and writes each part beside it as
  // "<name>.TXT" (".TXT" for points before any header when no header
  // follows them).
  void SplitCoordinateFile();

  ctl::ListView* ListView1 = nullptr;
  QLabel* Label1 = nullptr;  // 开始：
  QComboBox* Combo1 = nullptr;
  QLabel* Label2 = nullptr;  // 结束：
  QComboBox* Combo2 = nullptr;
  QPushButton* Command3 = nullptr;   // 读取
  QPushButton* Command2 = nullptr;   // 保存
  QPushButton* Command1 = nullptr;   // 返回
  QPushButton* Command8 = nullptr;   // 全选
  QPushButton* Command6 = nullptr;   // 不选
  QPushButton* Command7 = nullptr;   // 反选
  QPushButton* Command11 = nullptr;  // 反序
  QToolButton* Command10 = nullptr;  // up
  QToolButton* Command9 = nullptr;   // down

 private:
  void Command3_Click();
  void Command2_Click();
  void Command11_Click();
  void Combo1_Click();
  void Combo2_Click();
  void CheckAll(bool (*rule)(bool));
  void ClearRange();
  // Checks the rows from start to end (as the two lists show them), unchecks
  // the others; false, and nothing changed, unless both show a number.
  bool ApplyRange();
  void MoveSelected(int step);

  QString mLastFile;
};
