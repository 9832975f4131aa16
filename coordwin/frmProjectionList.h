#pragma once
// "常用坐标系统": the one window for picking a named system of the
// coordinate-system library (Model/CoordinateSystem/GeoCoordSys and
// ProjCoordSys). A caller derives from CoordinateSystemCaller, sets
// GetCoordinateSystemForm to itself (and ShowType where it wants one
// library only) and calls ShowPicker(); the picker empties the caller's
// GetCoordinateSystem when it loads and fills it on "确定". An empty member
// afterwards means no choice. The two static members keep their values from
// one showing to the next.

#include <QDialog>

#include "platform/mo/CoordSys.h"

class QPushButton;
namespace ctl {
class ListItem;
class ListView;
class SSTab;
}  // namespace ctl

// What the picker knows of its caller: the one member it writes. A caller
// that goes away stops being the picker's calling form.
class CoordinateSystemCaller {
 public:
  virtual ~CoordinateSystemCaller();
  mo::CoordSys GetCoordinateSystem;
};

class frmProjectionList : public QDialog {
  Q_OBJECT
 public:
  // The calling window or control; set by the caller before every showing.
  static CoordinateSystemCaller* GetCoordinateSystemForm;
  // 0 both libraries, 1 geographic systems only, 2 projected systems only.
  static int ShowType;

  // Loads the one instance anew and shows it modally; returns when it is
  // closed.
  static void ShowPicker();
  // The instance being shown by ShowPicker, else null: a test that drives a
  // caller reaches the modal picker through it from a timer started before
  // the showing.
  static frmProjectionList* Showing();

  explicit frmProjectionList(QWidget* parent = nullptr);
  ~frmProjectionList() override;

  // Checks the entry whose text is `name` on the tab that holds it (the
  // geographic tab first), makes that tab current and presses "确定"; false,
  // and nothing pressed, when no visible list has that entry.
  bool Choose(const QString& name);

  ctl::SSTab* SSTab1 = nullptr;
  ctl::ListView* ListView1 = nullptr;  // geographic library
  ctl::ListView* ListView2 = nullptr;  // projected library
  QPushButton* Command3 = nullptr;     // 增加
  QPushButton* Command4 = nullptr;     // 删除
  QPushButton* Command2 = nullptr;     // 确定
  QPushButton* Command1 = nullptr;     // 返回

 private:
  void Form_Load();
  void FillList(ctl::ListView* list, const QString& folder);
  void CheckOnly(const ctl::ListItem& item);
  void Command2_Click();
  void Command3_Click();
};
