#pragma once
// "坐标系统": shows one coordinate system and lets the user put one together,
// geographic (system, datum, spheroid) or projected (geographic base,
// projection and sixteen typed parameters), from the predefined lists of the
// map objects (PROJ's database), or loads one from a ".prj" file. The caller
// puts a system (or Nothing) in oProjection, calls ShowDialog(), and reads
// oProjection afterwards: "确定" puts the system built from the fields there
// (Nothing when neither kind is chosen), "返回" leaves it as it was.

#include <QDialog>

#include "platform/mo/CoordSys.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmProjection : public QDialog {
  Q_OBJECT
 public:
  // In: the system shown at load; out: the system built by "确定". Keeps its
  // value from one showing to the next.
  static mo::CoordSys oProjection;

  // Loads the one instance anew and shows it modally; returns when it is
  // closed.
  static void ShowDialog();
  // The instance being shown by ShowDialog, else null (for tests that drive
  // the modal showing).
  static frmProjection* Showing();

  explicit frmProjection(QWidget* parent = nullptr);
  ~frmProjection() override;

  // The parameter code of box Text<n> (n from 1 to 16).
  static int ParameterCodeOf(int n);
  // The type code of a list entry "name [code]": the text between its first
  // "[" and its first "]"; false when the entry has none ("用户自定义", "无").
  static bool EntryTypeCode(const QString& entry, int* code);

  QRadioButton* Option1 = nullptr;  // 地理坐标系
  QRadioButton* Option2 = nullptr;  // 投影坐标系
  QGroupBox* Frame1 = nullptr;
  QGroupBox* Frame2 = nullptr;
  QComboBox* Combo0 = nullptr;  // geographic systems
  QComboBox* Combo1 = nullptr;  // datums
  QComboBox* Combo2 = nullptr;  // spheroids
  QComboBox* Combo3 = nullptr;  // projected systems
  QComboBox* Combo4 = nullptr;  // projections
  QLineEdit* Text[17] = {};     // Text[1] .. Text[16]; Text[0] unused
  QPushButton* Command4 = nullptr;  // 打开投影文件
  QPushButton* Command3 = nullptr;  // 确定
  QPushButton* Command1 = nullptr;  // 返回

 private:
  void Form_Load();
  void SelectEntry(QComboBox* list, const QString& text, int fallback);
  void ShowCoordinateSystem(const mo::CoordSys& system);
  mo::CoordSys BuildCoordinateSystem() const;
  mo::CoordSys ReadProjectionFile(const QString& path) const;
  static QString FileFolder(const QString& path);
  static QString FileTitle(const QString& path);
  void ShowParameters(const mo::ProjCoordSys& p);
  void SetOption(QRadioButton* on);

  void Option1_Click();
  void Option2_Click();
  void Combo0_Click();
  void Combo1_Click();
  void Combo3_Click();
  void Combo4_Click();
  void Command4_Click();
  void Command3_Click();

  bool Busy = false;
};
