#pragma once
// "KML文件阅读器": the points of KML and KMZ files (MoReadKml, in the system
// coordinate system) as numbered rows over the main map. The rows are
// drawn on the map (from two rows on: each point, its number while
// "显示序号" is ticked, and one red line through them in row order; a
// clicked row's point is highlighted), deleted, moved up and down (the
// numbers stay 1..n from the top, the coordinates move), centred on and
// saved as a coordinate file (.GPS: "X,Y" lines).
//
// One window for the main window's life. The opener sets Map1 and calls
// ShowForm; a closed window is unloaded: its rows and its drawing go, and
// the next ShowForm starts empty. A file that gives no points leaves the
// rows as they were and says why; tuples that were not coordinates are
// counted and said.

#include <QDialog>
#include <QPointer>
#include <optional>

#include "platform/mo/Point.h"

class QCheckBox;
class QPainter;
class QToolButton;

namespace ctl {
class ListView;
class ListItem;
}  // namespace ctl
namespace mo {
class Map;
}

class frmKMLReader : public QDialog {
  Q_OBJECT
 public:
  explicit frmKMLReader(QWidget* parent = nullptr);
  ~frmKMLReader() override;

  // Set by the opener before ShowForm.
  QPointer<mo::Map> Map1;

  // Loads the window when it is unloaded and shows it modeless, owned by
  // ownerForm when one is given.
  void ShowForm(QWidget* ownerForm);
  void Unload();
  bool IsLoaded() const { return mLoaded; }
  // Appends the points of a KML or KMZ file and numbers every row again.
  void LoadKmlFile(const QString& path);
  std::optional<mo::Point> HighlightedPoint() const { return mHighlight; }

  ctl::ListView* ListView1 = nullptr;
  QToolButton* Command1 = nullptr;   // 打开KML文件
  QToolButton* Command4 = nullptr;   // 删除选择的行
  QToolButton* Command9 = nullptr;   // 向下移动选择的行
  QToolButton* Command10 = nullptr;  // 向上移动选择的行
  QToolButton* Command8 = nullptr;   // 居中显示
  QCheckBox* Check1 = nullptr;       // 显示序号
  QToolButton* Command2 = nullptr;   // 保存为GPS文件
  QToolButton* Command3 = nullptr;   // 返回

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Load();
  void Bind(mo::Map* map);
  void RefreshMap();
  void Renumber();
  void Command1_Click();
  void Command4_Click();
  void Move(int step);  // 1 down, -1 up
  void Command8_Click();
  void Command2_Click();
  void ListView1_ItemClick(const ctl::ListItem& item);
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);
  mo::Point PointOf(int row) const;

  bool mLoaded = false;  // the drawing flag
  std::optional<mo::Point> mHighlight;
  QPointer<mo::Map> mBound;
};
