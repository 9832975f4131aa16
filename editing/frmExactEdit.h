#pragma once
// The precise editor "精确编辑": the companion window of the editing engine.
// It edits one feature of the engine's edit layer as a list of coordinates
// (ListView1: number, X, Y; a row "Part","Part" separates the parts of a
// line or polygon) and saves it into the layer and, for patches, into the
// register. The list is the only store of the edited geometry: every redraw
// of the map rebuilds the shape from it (CreateShap) and draws it with its
// vertices, numbers and measures.
//
// One instance, created on first use; MoEdit::IniClass hands it the map, the
// engine and the owner window (Bind), and the engine's events show and hide
// it. It lives as a tool window over the owner and goes with it.
//
// Map side (mouse-down, drawing, list clicks, the end of a typed entry) is
// in frmExactEditMap.cpp.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "editing/MoEdit.h"
#include "map/core/MoNormal.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/mo/Shape.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QToolButton;
class CoordinateListEditor;
class SiteText;
class UnsavedEdits;

class frmExactEdit : public QWidget {
  Q_OBJECT
 public:
  // Window widths in twips: the list alone, and with the vertex panel open.
  static constexpr int kNarrowTwips = 5130;
  static constexpr int kWideTwips = 7800;

  static frmExactEdit& Instance();
  // The instance when there is one (nothing is created).
  static frmExactEdit* Existing();
  ~frmExactEdit() override;

  // The map, the engine and the owner window of the next editing. The
  // window listens to the events of all three from now on.
  void Bind(mo::Map* map, MoEdit* engine, QWidget* owner);

  // Fills the list, the captions and the lock from the engine's mode and
  // selection (run on each show by the engine), then redraws.
  void LoadEditFeature();
  // Rebuilds the shape of the edit layer's type and the track from the two
  // lists. Does not redraw.
  void CreateShap();

  // The shapes CreateShap built. CurPoints: a point set (never Nothing
  // after a build on a point layer); CurLine, CurPolygon, CurTrack: Nothing
  // when no part has enough vertices. Only the one of the edit layer's type
  // is rebuilt.
  const mo::Shape& CurPoints() const { return mCurPoints; }
  const mo::Shape& CurLine() const { return mCurLine; }
  const mo::Shape& CurPolygon() const { return mCurPolygon; }
  const mo::Shape& CurTrack() const { return mCurTrack; }
  // The one of CurPoints, CurLine, CurPolygon that the edit layer's type
  // reads; Nothing for another type.
  mo::Shape LayerShape() const;

  // The feature being modified (modes 3 and 24), -1 when none.
  int CurFeatureID = -1;
  // The point highlighted on the map; none after every load.
  std::optional<mo::Point> ClickPoint;
  // Editing is active: map clicks and drawing act only while it is set.
  bool KeyAll = false;

  QPointer<mo::Map> Map1;
  QPointer<MoEdit> MoEdit1;
  QPointer<QWidget> m_OwnerForm;

  // The import windows, provided from above. The GPX window: its button
  // 导入GPX文件 runs open (which takes the editor's place). The KML point
  // panel: 导入KML文件 runs open, which shows the panel beside the editor or
  // closes it when it is shown. The end of editing runs both closes.
  struct ImportWindowHooks {
    std::function<void(frmExactEdit&)> open;
    std::function<void()> close;
  };
  static ImportWindowHooks& GpxImport();
  static ImportWindowHooks& KmlImport();

  // The window's width in twips: kNarrowTwips after each load, kWideTwips
  // while the vertex panel is open. The map side appends Ctrl+Shift clicks
  // to the track list exactly while it is kWideTwips.
  int FormWidthTwips() const { return mWidthTwips; }
  void SetFormWidthTwips(int twips);

  // The rows of a list as (number, X, Y) texts.
  using Row = std::vector<QString>;
  static std::vector<Row> Rows(const ctl::ListView& list);
  // The point of row `row` (from 1) of such a list; none for a Part row or
  // a row whose X or Y is no number.
  static std::optional<mo::Point> RowPoint(const ctl::ListView& list, int row);

  // Controls, named as the window's design names them.
  QFrame* Frame1 = nullptr;
  QLabel* Label1 = nullptr;  // 图层信息
  QCheckBox* Check1 = nullptr;  // 显示序号
  QCheckBox* Check2 = nullptr;  // 锁定编辑对象
  QPushButton* Command22 = nullptr;  // 重新选择
  ctl::ListView* ListView1 = nullptr;  // the coordinate list
  QFrame* Frame6 = nullptr;  // the list buttons
  QToolButton* Command1 = nullptr;   // 打开GPS文件
  QToolButton* Command12 = nullptr;  // 导入GPX文件
  QToolButton* Command2 = nullptr;   // 导入KML文件
  QToolButton* Command3 = nullptr;   // 插入到最后
  QToolButton* Command4 = nullptr;   // 插入到选择的行
  QToolButton* Command5 = nullptr;   // 编辑选择的行
  QToolButton* Command6 = nullptr;   // 删除选择的行
  QToolButton* Command9 = nullptr;   // 向下移动选择的行
  QToolButton* Command10 = nullptr;  // 向上移动选择的行
  QToolButton* Command8 = nullptr;   // 编辑选择的行为Part
  QToolButton* Command7 = nullptr;   // 删除所有行
  QToolButton* Command11 = nullptr;  // 保存为GPS文件
  SiteText* SiteText1 = nullptr;
  QLabel* Label2 = nullptr;  // the measure text
  QPushButton* Command13 = nullptr;  // 居中显示
  QPushButton* Command16 = nullptr;  // 保存
  QPushButton* Command21 = nullptr;  // 返回
  // The vertex panel, opened by a double click on a vertex row: its tag
  // (the property "Tag") is the edited row's number, "" when none.
  QFrame* Frame3 = nullptr;
  QLabel* Frame3Caption = nullptr;  // 编辑n号点
  QLabel* Label3 = nullptr;  // the measure when the panel opened
  QLabel* Label6 = nullptr;  // 设置为:
  QLineEdit* Text1 = nullptr;  // the target, 亩 or metres
  QLabel* Label5 = nullptr;  // a line's segment from the previous neighbour
  QLabel* Label7 = nullptr;  // and to the next one, negative
  ctl::ListView* ListView2 = nullptr;
  QToolButton* Command26 = nullptr;  // 返回
  QToolButton* Command25 = nullptr;  // 寻找
  QToolButton* Command29 = nullptr;  // 打开坐标信息
  QToolButton* Command28 = nullptr;  // 保存坐标信息
  QToolButton* Command33 = nullptr;  // 删除选择的行
  QToolButton* Command34 = nullptr;  // 删除所有行
  // The coordinate list differs from the last load or save: every way out
  // (返回, a close, the main window's 退出) asks first.
  UnsavedEdits* Edits = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A close from the desktop is 返回.
  void closeEvent(QCloseEvent* event) override;

 private:
  explicit frmExactEdit(QWidget* parent = nullptr);
  void BuildControls();
  void SetUp();
  void ConnectEngine();
  void ConnectMap();

  // The engine's events.
  void MoEdit1_ShowExactEditForm();
  void MoEdit1_HideExactEditForm();
  void MoEdit1_ConfirmDiscardEdits(bool& proceed);

  // Buttons and boxes; the list buttons are the list editor's.
  void Command13_Click();
  void Command16_Click();
  void Command21_Click();
  void Command22_Click();
  void Check1_Click();
  void Check2_Click();
  void NotYet(QToolButton* button);

  // Coordinate files and the vertex panel (frmExactEditTrack.cpp).
  void Command1_Click();
  void Command11_Click();
  void Command28_Click();
  void Command29_Click();
  void ListView1_DblClick();
  void Command25_Click();
  // A successful 寻找: the row, the highlighted point and the entry control
  // take the moved vertex.
  void MovedTo(int row, const mo::Point& moved);
  void Command26_Click();
  void ListView2_ItemClick(const ctl::ListItem& item);
  void ListView2_DblClick();
  void Command33_Click();
  void Command34_Click();
  void ConnectTrackControls();
  // The edited row of the panel, 0 when none.
  int PanelRow() const;
  // Writes the rows of `list` as a coordinate file chosen by the user.
  void SaveListAsFile(const ctl::ListView& list);
  // Closes the vertex panel (返回).
  void ClosePanel();

  // Map side (frmExactEditMap.cpp).
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);
  void ListView1_ItemClick(const ctl::ListItem& item);

  int ShapeType() const;
  void Redraw();
  void SetLayerLabel(bool withFeature);
  // The list as the last load or save left it, to tell unsaved edits.
  void KeepSavedRows();

  // Edits ListView1 from SiteText1: the list buttons, numbering " n" and
  // keeping the selection on the row an insertion moves down.
  CoordinateListEditor* mList = nullptr;
  mo::Shape mCurPoints;
  mo::Shape mCurLine;
  mo::Shape mCurPolygon;
  mo::Shape mCurTrack;
  MoNormal mMoNormal;
  int mWidthTwips = kNarrowTwips;
  std::vector<Row> mSavedRows;
  bool mSetUp = false;
  std::vector<QMetaObject::Connection> mEngineConnections;
  std::vector<QMetaObject::Connection> mMapConnections;
  QPointer<mo::Map> mFilteredMap;
  // Whether editing was active when the press that is being dispatched
  // reached the map, before any other listener ran.
  bool mPressSeen = false;
  bool mPlaced = false;
  bool mPressActive = false;
};
