#pragma once
// "重叠分析": the overlap analysis window. The user chooses a layer of the
// caller's map, ticks the fields to export and builds the analysed polygon
// as a coordinate list (typed into the point entry control, clicked on the
// map or read from a coordinate file). The list is the only store of the
// polygon: every tracking-layer draw of the map rebuilds AnalysisShape from
// it and draws it with its measures. The hidden picture map Map2 is where
// the overlap and change reports draw their pictures.
//
// The caller sets Map1 and shows the window modeless; the window listens to
// the map's mouse-down and after-tracking-layer-draw events until it is
// closed, and then lets the map go.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "map/core/MoNormal.h"
#include "maptools/analysis/OverlapShape.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Shape.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class CoordinateListEditor;
class SiteText;

namespace mo {
class Recordset;
}

class frmAnalysisOverLap : public QWidget {
  Q_OBJECT
 public:
  // Twips of the window and of the picture map.
  static constexpr int kWidthTwips = 6690;
  static constexpr int kHeightTwips = 5400;
  static constexpr int kPictureWidthTwips = 8415;
  static constexpr int kPictureHeightTwips = 4095;

  explicit frmAnalysisOverLap(QWidget* parent = nullptr);
  ~frmAnalysisOverLap() override;

  // The analysed map, set before the window is shown.
  QPointer<mo::Map> Map1;

  // The analysed polygon as the last tracking-layer draw of Map1 built it.
  mo::Shape AnalysisShape;
  // The last clicked map point or numeric list row, drawn as a marker.
  std::optional<mo::Point> ClickPoint;
  // Set by the reports, drawn with numbered vertices on Map2.
  mo::Shape OverlapShape;
  mo::Shape ChangedShape;

  // Degree text of the reports (OverlapShape::ToDms).
  QString ToDms(double value) const { return OverlapShape::ToDms(value); }
  // The number of records, walked from the first; the recordset is left on
  // its first record.
  static int MoRecordCount(mo::Recordset& records);
  // A new polygon, line or point (23, 22, 21) shapefile at `path` with one
  // text field "备注" of 10 characters, as a layer; a layer without data
  // when it cannot be made.
  static mo::MapLayer CreateTempShapefile(const QString& path, int shapeType);

  // The chosen feature layer (Combo1's position in Map1), none when no
  // feature layer is chosen.
  std::optional<mo::MapLayer> ChosenLayer() const;
  // The texts of the ticked rows of ListView2, in list order.
  QStringList ExportFields() const;
  // The rows of the coordinate list as (X, Y) cells.
  std::vector<OverlapShape::Cells> ListRows() const;
  // Builds AnalysisShape from the list (the first step of each draw).
  void BuildAnalysisShape();
  // A click on a row of the coordinate list: a row of two numbers becomes
  // ClickPoint and the entry control's point.
  void ListView1_ItemClick(const ctl::ListItem& item);

  // The document the last report wrote, "" when it wrote none.
  QString LastReport() const { return mLastReport; }

  // Controls, named as the window's design names them.
  QComboBox* Combo1 = nullptr;         // 分析图层
  ctl::ListView* ListView2 = nullptr;  // 导出字段
  QGroupBox* Frame1 = nullptr;         // 重叠要素坐标
  ctl::ListView* ListView1 = nullptr;  // the coordinate list
  QToolButton* Command1 = nullptr;     // 打开坐标信息
  QToolButton* Command3 = nullptr;     // 插入到最后
  QToolButton* Command4 = nullptr;     // 插入到选择的行
  QToolButton* Command5 = nullptr;     // 编辑选择的行
  QToolButton* Command6 = nullptr;     // 删除选择的行
  QToolButton* Command7 = nullptr;     // 删除所有行
  QToolButton* Command8 = nullptr;     // 编辑选择的行为Part
  QToolButton* Command9 = nullptr;     // 向下移动选择的行
  QToolButton* Command10 = nullptr;    // 向上移动选择的行
  QToolButton* Command11 = nullptr;    // 保存坐标信息
  SiteText* SiteText1 = nullptr;
  QCheckBox* Check1 = nullptr;         // 显示坐标号
  QLabel* Label3 = nullptr;            // 对象信息
  QCheckBox* Check2 = nullptr;         // 导出坐标信息
  QPushButton* Command12 = nullptr;    // 导出结果
  QPushButton* Command13 = nullptr;    // 导出变更
  QPushButton* Command15 = nullptr;    // 返回
  mo::Map* Map2 = nullptr;             // the picture map, out of sight

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void Form_Load();
  void Form_Unload();
  void Combo1_Click();
  void Command1_Click();
  void Command11_Click();
  void Command12_Click();
  void Command13_Click();
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_AfterTrackingLayerDraw();
  void Map2_AfterTrackingLayerDraw();

  void Redraw();

  // Edits ListView1 from SiteText1 (the list buttons and the end of an entry).
  CoordinateListEditor* mList = nullptr;
  MoNormal mMoNormal;
  bool mLoaded = false;
  QString mLastReport;
  std::vector<QMetaObject::Connection> mMapConnections;
};
