#pragma once
// The twin measuring windows of the main map: "测量面积" (frmMeasureArea)
// collects the vertices of a polygon and reports its vertices, area and
// perimeter; "测量距离" (frmMeasureRange) collects those of a line and
// reports its length. Both list the vertices as map coordinates or as
// longitude and latitude, whole or exact, and save the report as a text file.
//
// The map tool controller shows a window (tool 5 or 6) and unloads it when
// another tool is chosen; closing the window sets the tool back to 0. The
// figure survives unloading: the window shown again goes on with it, only
// 清空 discards it. Vertices are taken at the snapper's point when it has
// one. Areas and lengths are metres: on the ellipsoid when the map's system
// is geographic.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <optional>

#include "map/core/MoShowControl.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"

class QCheckBox;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace mo {
class Map;
}

class MeasureWindow : public QDialog, public MoShowControlMeasure {
  Q_OBJECT
 public:
  enum class Kind { Area, Range };
  MeasureWindow(Kind kind, QWidget* parent = nullptr);
  ~MeasureWindow() override;

  // MoShowControlMeasure: binds the map and the controller and shows the
  // window modeless over the owner (loading it when it was unloaded).
  void Show(mo::Map* map, MoShowControl* controller, QWidget* ownerForm) override;
  bool IsLoaded() const override { return mActive; }
  void Unload() override;

  QPointer<mo::Map> Map1;
  QPointer<MoShowControl> MoShowControl1;

  // The report the window shows, for the figure, options and system given:
  // the first line of counts and measures, then a separator and one line
  // per vertex, each after CR LF LF. Map coordinates are in mapCs; the
  // geographic list converts them from sysCs into WGS 84 (left as they are
  // without sysCs).
  static QString Report(Kind kind, const mo::Points* vertices, bool geographic, bool exact,
                        const mo::CoordSys& mapCs, const mo::CoordSys& sysCs);
  // A measure as the report shows it: its magnitude, whole (cut, not
  // rounded) unless exact.
  static double Shown(double value, bool exact);

  // The vertices collected, none without a figure.
  const mo::Points* Vertices() const { return mShape ? &*mShape : nullptr; }
  bool Accepting() const { return mAccepting; }
  // The report as shown and saved.
  QString ReportText() const { return mReport; }
  // The caption of an empty rubber band: "测量面积[0米]" / "测量距离[0米]".
  QString ZeroCaption() const;
  // The caption of a finished figure: its perimeter / length, as the
  // report shows it ("测量距离[82526米]"), so that caption and report agree.
  QString FigureCaption() const;

  QPlainTextEdit* Text1 = nullptr;
  QRadioButton* Option1 = nullptr;  // 地理坐标
  QRadioButton* Option2 = nullptr;  // 投影坐标
  QCheckBox* Check1 = nullptr;      // 精确
  QPushButton* Command1 = nullptr;  // 清空
  QPushButton* Command2 = nullptr;  // 保存

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Load();
  void Bind(mo::Map* map);
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_MouseMove(int button, int shift, double x, double y);
  void Map1_DblClick();
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);
  void Command1_Click();
  void Command2_Click();
  // The snapper's point when snapping gives one, else the map point at x, y.
  mo::Point PointAt(double x, double y) const;
  void AddVertex(const mo::Point& p);
  void RemoveLastVertex();
  void TakeLastPoint();
  void ShowResult();
  void RefreshTracking();
  mo::CoordSys MapSystem() const;
  QString Title() const;
  // The controller's tool of this window: 6 area, 5 distance.
  int OwnTool() const;

  Kind mKind;
  std::optional<mo::Points> mShape;  // part 0 of the figure
  std::optional<mo::Points> mRubber;
  std::optional<mo::Point> mLastPoint;
  bool mActive = false;
  bool mAccepting = false;
  QPointer<mo::Map> mBound;
  QString mReport;
};

class frmMeasureArea : public MeasureWindow {
  Q_OBJECT
 public:
  explicit frmMeasureArea(QWidget* parent = nullptr) : MeasureWindow(Kind::Area, parent) {}
};

class frmMeasureRange : public MeasureWindow {
  Q_OBJECT
 public:
  explicit frmMeasureRange(QWidget* parent = nullptr) : MeasureWindow(Kind::Range, parent) {}
};
