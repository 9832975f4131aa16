#pragma once
// "标记管理": the list of map marks of a map, with adding, changing and
// deleting marks, a mark's point taken from a Ctrl press on the map, and the
// list saved to a mark file or loaded from one. While ShowKey is on, the
// marks are drawn over the bound map each time it draws its tracking layer.
//
// One window for the run, made on first use and kept by its owner. Closing
// it (返回, the close box, MoLabel::Hide) unloads it: the controls start
// afresh at the next load, while the marks, ShowKey and the bound map stay.
// A closed window leaves the marks on the map; presses on the map then take
// no point.

#include <QDialog>
#include <QPointer>
#include <optional>
#include <vector>

#include "maptools/thematic/MarkFile.h"
#include "platform/mo/Point.h"
#include "platform/mo/Symbol.h"

class FontBox;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QToolButton;
namespace ctl {
class ListItem;
class ListView;
}  // namespace ctl
namespace mo {
class Map;
}

class frmLabel : public QDialog {
  Q_OBJECT
 public:
  // The one window, made on first use (owned by `owner`, which it then
  // keeps), and the one made if any.
  static frmLabel& Instance(QWidget* owner = nullptr);
  static frmLabel* Existing();
  ~frmLabel() override;

  // The marks are drawn only while it is on.
  bool ShowKey = false;
  mo::Map* Map1() const { return mMap; }
  // Follows the map's mouse presses and tracking-layer drawing instead of
  // those of the map bound before; null unbinds.
  void BindMap(mo::Map* map);

  bool Loaded() const { return mLoaded; }
  // Loading: the controls as they start, points taken from the map, the
  // list shown.
  void Load();
  // Unloading: the picked point goes (the bound map is refreshed), points
  // are no longer taken, the window is hidden.
  void Unload();

  // Lists the marks (number from 1 and text) and refreshes the bound map.
  void RefreshMarkList();
  const std::vector<MapMark>& MarkList() const { return mMarkList; }
  const std::optional<mo::Point>& PickPoint() const { return mPickPoint; }
  bool PickKey() const { return mPickKey; }

  // The file dialogs of the mark files: the chosen path, "" on cancel.
  QString ShowOpenDialog(const QString& FilterName, const QString& FilterExpand, const QString& Filter,
                         const QString& DialogTitle, int FilterIndex, const QString& InitDir);
  QString ShowSaveDialog(const QString& FilterName, const QString& FilterExpand, const QString& Filter,
                         const QString& DialogTitle, int FilterIndex, const QString& InitDir);

  QLineEdit* Text1 = nullptr;      // 标记文字
  FontBox* Text2 = nullptr;        // 标记字体
  QLineEdit* Text3 = nullptr;      // 标记坐标 X
  QLineEdit* Text4 = nullptr;      // 标记坐标 Y
  QScrollBar* HScroll1 = nullptr;  // 旋转度, 0 to 360
  QRadioButton* Option1 = nullptr; // 竖体
  QRadioButton* Option2 = nullptr; // 横体
  QRadioButton* Option3 = nullptr; // 其他
  ctl::ListView* ListView1 = nullptr;
  QToolButton* Command3 = nullptr;    // 打开标记文件
  QToolButton* SaveModify = nullptr;  // 保存标记
  QPushButton* Command5 = nullptr;    // 添加
  QPushButton* Command4 = nullptr;    // 修改
  QPushButton* Command1 = nullptr;    // 删除
  QPushButton* Command2 = nullptr;    // 返回

 public Q_SLOTS:
  // Escape closes the window as its close box does.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  explicit frmLabel(QWidget* owner);
  void StartControls();
  // The controls' text, point, colour, font and rotation onto `mark`; a
  // coordinate box without a number leaves that coordinate of `mark`.
  void ControlsToMark(MapMark& mark) const;
  // The mark of a list row (its number minus 1), -1 for none.
  int PositionOf(const ctl::ListItem& item) const;
  int SelectedPosition() const;
  void Command5_Click();
  void Command4_Click();
  void Command1_Click();
  void Command3_Click();
  void SaveModify_Click();
  void ListView1_ItemClick(const ctl::ListItem& item);
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_AfterTrackingLayerDraw();

  std::vector<MapMark> mMarkList;
  std::optional<mo::Point> mPickPoint;
  mo::Symbol mPickSymbol;
  bool mPickKey = false;
  bool mLoaded = false;
  QPointer<mo::Map> mMap;
  QMetaObject::Connection mMouseDown, mDraw;
};
