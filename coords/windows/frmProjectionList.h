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

// What the picker knows of its caller: the one member it writes.
class CoordinateSystemCaller {
 public:
  virtual ~CoordinateSystemCaller() = default;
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

  explicit frmProjectionList(QWidget* parent = nullptr);
  ~frmProjectionList() override;
};
