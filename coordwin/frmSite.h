#pragma once
// "坐标转换": converts lists of coordinates from one coordinate system into
// another. Each side (left, right) has a coordinate list (序号, 横坐标,
// 纵坐标), a coordinate system and four degree forms. A list is filled from
// coordinate files, converted into the other list with the arrow buttons,
// rewritten in another degree form, and saved as a coordinate file. The
// window touches no map, layer or database.
//
// A list holds texts: the field texts of a file unchanged, number texts
// after a conversion or "度(0)", degree texts after the other forms; "Part"
// in both columns marks a part row. A row's kind is that of its first text.
// Negative numbers and degree texts with a leading minus (a point west of 0°
// or south of the equator, as a conversion gives them) count as coordinates
// of their unsigned kind, so that they convert and change form like any
// other point.
//
// One instance for the whole run (ShowForm). Each opening starts with empty
// lists and both sides without a system.

#include <QDialog>

#include "coordwin/frmProjectionList.h"
#include "platform/mo/CoordSys.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
namespace ctl {
class ListView;
}

class frmSite : public QDialog, public CoordinateSystemCaller {
  Q_OBJECT
 public:
  explicit frmSite(QWidget* parent = nullptr);
  ~frmSite() override;

  // The one instance, created on first use and shown modeless, owned by
  // `owner` (the main window's command "坐标系统转换").
  static frmSite* ShowForm(QWidget* owner);

  mo::CoordSys LeftCoordinateSystem;
  mo::CoordSys RightCoordinateSystem;

  // Left side.
  ctl::ListView* ListView1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Command2 = nullptr;   // 手动设置坐标系统
  QPushButton* Command4 = nullptr;   // 应用系统坐标系统
  QPushButton* Command3 = nullptr;   // 打开坐标系统文件
  QPushButton* Command14 = nullptr;  // 应用右侧坐标系统
  QPushButton* Command1 = nullptr;   // 打开
  QPushButton* Command15 = nullptr;  // 清楚
  QPushButton* Command5 = nullptr;   // 保存
  QRadioButton* Option8 = nullptr;   // 度(0)
  QRadioButton* Option1 = nullptr;   // 度(0°)
  QRadioButton* Option2 = nullptr;   // 度分(0°0')
  QRadioButton* Option3 = nullptr;   // 度分秒(0°0'0")
  // Between the lists: left into right, right into left.
  QToolButton* Command18 = nullptr;
  QToolButton* Command11 = nullptr;
  // Right side.
  ctl::ListView* ListView2 = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* Command6 = nullptr;   // 手动设置坐标系统
  QPushButton* Command8 = nullptr;   // 应用系统坐标系统
  QPushButton* Command7 = nullptr;   // 打开坐标系统文件
  QPushButton* Command13 = nullptr;  // 应用左侧坐标系统
  QPushButton* Command9 = nullptr;   // 打开
  QPushButton* Command16 = nullptr;  // 清楚
  QPushButton* Command10 = nullptr;  // 保存
  QRadioButton* Option4 = nullptr;   // 度(0)
  QRadioButton* Option6 = nullptr;   // 度(0°)
  QRadioButton* Option9 = nullptr;   // 度分(0°0')
  QRadioButton* Option10 = nullptr;  // 度分秒(0°0'0")
  QPushButton* Command12 = nullptr;  // 返回
  QLabel* Label1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  enum Side { Left, Right };
  // The degree forms of the option buttons.
  enum Form { Decimal, FormD, FormDm, FormDms };
  void Form_Load();
  ctl::ListView* List(Side side) const { return side == Left ? ListView1 : ListView2; }
  mo::CoordSys& System(Side side) { return side == Left ? LeftCoordinateSystem : RightCoordinateSystem; }
  void ShowSystem(Side side);
  void PickSystem(Side side);
  void OpenSystemFile(Side side);
  void OpenList(Side side);
  void SaveList(Side side);
  void ApplyForm(Side side, Form form);
  void Convert(Side source);
};
