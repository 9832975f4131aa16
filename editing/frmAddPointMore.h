#pragma once
// The batch point window "批量添加点状": the companion of the editing engine
// for point layers (mode 25). It reads points from coordinate files into a
// numbered list (序号, 横坐标, 纵坐标, 附加字段), draws them numbered on the
// edit map and adds every listed point to the edit layer as a new feature,
// optionally with the row's extra text in one attribute field (Combo1).
//
// The user says on 打开 whether the file holds projected coordinates of the
// system or longitude and latitude in degrees; nothing is guessed from the
// values. Rows "Part","Part" from part lines are listed and numbered but
// neither drawn nor saved. 保存 writes all points as one edit (see
// BatchPoints): all of them or, after a refused value or a failed write,
// none.
//
// One instance, created on first use; MoEdit::IniClass hands it the map,
// the engine and the owner window (Bind), the engine's events show and hide
// it, and it goes with its owner.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/mo/Point.h"
#include "platform/mo/Points.h"

class MoEdit;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
namespace ctl {
class ListItem;
class ListView;
}  // namespace ctl
namespace mo {
class Map;
}

class frmAddPointMore : public QWidget {
  Q_OBJECT
 public:
  static frmAddPointMore& Instance();
  // The instance when there is one (nothing is created).
  static frmAddPointMore* Existing();
  ~frmAddPointMore() override;

  // The map, the engine and the owner window; the window listens to the
  // engine's show and hide events and to the map's drawing from now on.
  void Bind(mo::Map* map, MoEdit* engine, QWidget* owner);

  // Set while the engine shows the window; the points are drawn only then.
  bool Shown() const { return mShown; }
  // The points of the list as the last redraw of the map found them; none
  // before the first redraw.
  const std::optional<mo::Points>& PointSet() const { return mPointSet; }
  // The point of the row clicked last; none at first and after 清空.
  const std::optional<mo::Point>& HighlightedPoint() const { return mHighlighted; }

  // The text of 打开's question and its answers: Yes projected, No degrees.
  static QString CoordinatesQuestion();

  QPointer<mo::Map> Map1;
  QPointer<MoEdit> MoEdit1;
  QPointer<QWidget> m_OwnerForm;

  // Controls, named as the window's design names them.
  QFrame* Frame1 = nullptr;
  ctl::ListView* ListView1 = nullptr;
  QCheckBox* Check1 = nullptr;        // 标注序号
  QPushButton* Command14 = nullptr;   // 居中
  QPushButton* Command20 = nullptr;   // 放大
  QPushButton* Command19 = nullptr;   // 缩小
  QPushButton* Command13 = nullptr;   // 全屏
  QPushButton* Command3 = nullptr;    // 清空
  QLabel* Label1 = nullptr;           // 附加字段添加到：
  QComboBox* Combo1 = nullptr;
  QPushButton* Command1 = nullptr;    // 打开
  QPushButton* Command16 = nullptr;   // 保存
  QPushButton* Command2 = nullptr;    // 返回

 protected:
  // A close from the desktop is 返回.
  void closeEvent(QCloseEvent* event) override;

 private:
  explicit frmAddPointMore(QWidget* parent = nullptr);
  void BuildControls();
  void ConnectEngine();
  void ConnectMap();

  void MoEdit1_ShowAddPointMoreForm();
  void MoEdit1_HideAddPointMoreForm();
  void Map1_AfterTrackingLayerDraw();
  void Command1_Click();
  void Command16_Click();
  void Command2_Click();
  void Command3_Click();
  void Command20_Click();
  void Command19_Click();
  void Command13_Click();
  void Command14_Click();
  void ListView1_ItemClick(const ctl::ListItem& item);

  void BuildPointSet();
  // "无", then the edit layer's yes/no, date, numeric (not featureid) and
  // text fields; "无" chosen.
  void FillCombo1();
  // Every row gets its position 1, 2, … as its number.
  void Renumber();
  void Redraw();
  void ScaleExtent(double factor);
  // The point set's extent when it holds a point.
  std::optional<mo::Rectangle> PointSetExtent() const;

  bool mShown = false;
  std::optional<mo::Points> mPointSet;
  std::optional<mo::Point> mHighlighted;
  std::vector<QMetaObject::Connection> mEngineConnections;
  std::vector<QMetaObject::Connection> mMapConnections;
};
