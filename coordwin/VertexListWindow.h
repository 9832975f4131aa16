#pragma once
// The frame of the tool windows that list the points of one feature picked
// on a caller's map: the vertex list (VertexList) on top, a distance with
// "生成" below it, and the buttons that save the list as a geographic, a
// projected or a CSV file and close the window. A clicked point row is
// highlighted on the map. The caller sets Map1 and shows the window
// modeless; while it is open every mouse-down on that map is a pick, and
// closing it takes its marks off the map.

#include <QWidget>
#include <initializer_list>
#include <optional>

#include "coordwin/MapPick.h"
#include "platform/mo/Point.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace ctl {
class ListView;
}
namespace mo {
class Map;
}

class VertexListWindow : public QWidget {
  Q_OBJECT
 public:
  ~VertexListWindow() override;

  // The map; set before the window is shown. Linking calls SetUpTracking.
  void SetMap1(mo::Map* map);
  mo::Map* Map1() const { return mLink.Map(); }

  ctl::ListView* ListView1 = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* Text1 = nullptr;        // distance, "100"
  QPushButton* Command19 = nullptr;  // 生成
  QPushButton* Command1 = nullptr;   // 保存地理坐标
  QPushButton* Command2 = nullptr;   // 保存投影坐标
  QPushButton* Command4 = nullptr;   // 保存CSV文件
  QPushButton* Command3 = nullptr;   // 返回

  // The point of the row clicked last, drawn over the map.
  const std::optional<mo::Point>& HighlightPoint() const { return mHighlight; }

 protected:
  explicit VertexListWindow(const QString& caption, QWidget* parent);
  // Lays the controls out, with `beforeDistance` in the distance row, at a
  // fixed size in twips.
  void LayOut(std::initializer_list<QWidget*> beforeDistance, int widthTwips, int heightTwips);
  // The symbols of the map's tracking layer.
  virtual void SetUpTracking(mo::Map& map) = 0;
  virtual void Map1_MouseDown(double x, double y) = 0;
  // Draws the highlight point; overrides draw theirs and call this.
  virtual void Map1_AfterTrackingLayerDraw();
  // Forgets the highlight and leaves the map without marks. Overrides
  // clear their own state and call this.
  virtual void Unload();
  void closeEvent(QCloseEvent* e) override;

  MapPick::Link mLink;
  std::optional<mo::Point> mHighlight;
};
