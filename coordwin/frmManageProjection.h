#pragma once
// "坐标系统管理": the coordinate system of one shapefile. "打开" shows the
// shapefile on a map of its own with the library name of its system; "设置"
// writes a library system as the shapefile's ".prj" without touching the
// shapes; "转换" writes a copy of the shapefile carried into a library
// system, leaving the source as it is.
//
// One instance, Instance(), created on first use; shown modeless.

#include <QDialog>
#include <QString>

#include "coordwin/frmProjectionList.h"

class QLabel;
class QPushButton;
namespace mo {
class Map;
}

class frmManageProjection : public QDialog, public CoordinateSystemCaller {
  Q_OBJECT
 public:
  explicit frmManageProjection(QWidget* parent = nullptr);
  ~frmManageProjection() override;

  // The one instance, created on first use.
  static frmManageProjection& Instance();

  // Full path of the shapefile shown; "" until one was opened.
  QString ShapefilePath() const { return mPath; }
  // The system of the shapefile shown (Nothing when it has none).
  mo::CoordSys ShapefileSystem() const { return mSystem; }

  mo::Map* Map1 = nullptr;
  QLabel* Label1 = nullptr;        // library name of the shapefile's system
  QLabel* EmptyHint = nullptr;     // over the map while no shapefile is shown
  QPushButton* Command1 = nullptr; // "打开"
  QPushButton* Command2 = nullptr; // "设置"
  QPushButton* Command5 = nullptr; // "转换"
  QPushButton* Command3 = nullptr; // "返回"

  void Command1_Click();
  void Command2_Click();
  void Command5_Click();

 private:
  // Shows the shapefile of mPath as the map's only layer; false (map empty,
  // nothing shown) when it cannot be opened as a layer.
  bool ShowShapefile();

  QString mPath;
  mo::CoordSys mSystem;
};
