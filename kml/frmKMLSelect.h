#pragma once
// "导入KML文件": the points of KML files listed beside the precise editor,
// glued to its right edge, drawn on its map as numbered markers joined by a
// line, and the ticked ones handed to the editor's coordinate list. It lives
// while the editor works: the editor's KML button opens and closes it, and
// the end of editing closes it.

#include <QPointer>
#include <QWidget>
#include <optional>

#include "platform/ctl/ListView.h"
#include "platform/mo/Point.h"

class QCheckBox;
class QPainter;
class QTimer;
class QToolButton;
class frmExactEdit;
namespace mo {
class Map;
}

class frmKMLSelect : public QWidget {
  Q_OBJECT
 public:
  // The one panel, when there is one.
  static frmKMLSelect* Existing();
  // The editor's KML button: shows the panel beside the editor, or closes
  // it when it is shown.
  static void Toggle(frmExactEdit& editor);
  // Closes the panel (its drawing leaves the map).
  static void Unload();
  ~frmKMLSelect() override;

  QPointer<mo::Map> Map1;
  QPointer<ctl::ListView> ListView2;  // the editor's coordinate list
  QPointer<frmExactEdit> Editor;

  ctl::ListView* ListView1 = nullptr;
  QToolButton* Command1 = nullptr;   // 打开KML文件
  QToolButton* Command5 = nullptr;   // 全选
  QToolButton* Command6 = nullptr;   // 反选
  QToolButton* Command7 = nullptr;   // 不选
  QToolButton* Command8 = nullptr;   // 居中显示
  QCheckBox* Check1 = nullptr;       // 显示序号
  QToolButton* Command18 = nullptr;  // 传输
  QToolButton* Command3 = nullptr;   // 返回
  QTimer* Timer1 = nullptr;

  const std::optional<mo::Point>& HighlightedPoint() const { return mHighlight; }
  // Appends the points of a KML file (an empty result leaves the list) and
  // centres the map on them; what the open dialog's choice runs.
  void AddKmlFile(const QString& path);
  // Keeps the panel at the editor's top right.
  void Dock();

 private:
  explicit frmKMLSelect(QWidget* parent = nullptr);
  void Command1_Click();
  void Command8_Click();
  void Command18_Click();
  void ListView1_ItemClick(const ctl::ListItem& item);
  void Map1_AfterTrackingLayerDraw();
  void Refresh();

  std::optional<mo::Point> mHighlight;
  QMetaObject::Connection mDraw;
};
