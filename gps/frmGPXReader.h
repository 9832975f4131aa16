#pragma once
// "GPX阅读器": GPX files opened into three trees (waypoints, routes, tracks)
// and drawn on the main map's tracking layer; points gathered from the trees
// and by clicks on the map into an ordered point list, drawn as one line,
// and saved as a coordinate file (.GPS).
//
// Everything the window shows on the map is an event of the tracking layer
// whose tag is the window's own prefix and a key: the decimal event number of
// a point, route or segment, or one of its marks "CurrentPoint",
// "CurrentLine", "SelectPoints", "SnapPoint". The window finds, changes and
// removes only its own events, so the two GPX windows on one map keep their
// marks apart. Point nodes carry the tag "X,Y,key" (system coordinates).
//
// One instance (Instance); "返回" and the close box only hide it, with
// everything kept. The GPX import window (frmGPXSelect) is this window with
// other buttons.

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <vector>

#include "gps/GpxReader.h"
#include "map/core/MoNormal.h"
#include "map/core/MoTip.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Map.h"
#include "platform/mo/Shape.h"
#include "platform/mo/TrackingLayer.h"

class QCheckBox;
class QHBoxLayout;
class QPainter;
class QToolButton;
namespace ctl {
class SSTab;
}

class frmGPXReader : public QWidget {
  Q_OBJECT
 public:
  static frmGPXReader& Instance();
  // The instance when there is one (nothing is created).
  static frmGPXReader* Existing();
  ~frmGPXReader() override;

  // Sets Map1, loads the window on its first showing, shows it modeless over
  // owner and activates it.
  void ShowOn(mo::Map* map, QWidget* owner);

  QPointer<mo::Map> Map1;
  bool FormActive = false;
  // The nodes of the point list, in list order.
  std::vector<ctl::Node> SelectedNodes;

  // Adds the waypoints, routes and tracks of a GPX file to the trees and the
  // map; false (nothing changed) when the file cannot be read.
  bool LoadGpxFile(const QString& path);
  // Points skipped while reading because their lat or lon was not a number.
  int SkippedPoints() const { return mSkipped; }
  int EventNumber() const { return mReader.EventNumber(); }

  // The window's event with key (its prefix added); Nothing when none.
  mo::GeoEvent Event(const QString& key) const;
  QString AddTrackingEvent(const mo::Shape& shape, const QString& kind, const QString& key);
  void RemoveTrackingEvent(const QString& key);
  ctl::Node FindNodeByKey(const QString& key) const;
  void ShowCurrent(const QString& key);
  void CheckNode(const ctl::Node& node);
  void AddSelectedPoint(const ctl::Node& node, bool redraw, bool allowDuplicate);
  void RemoveSelectedPoint(const ctl::Node& node, bool redraw);
  // Takes the first row of each point whose key is given out of the list,
  // without redrawing.
  void RemoveSelectedPoints(QSet<QString> keys);
  // Virtual so that a test can count the redraws of a command.
  virtual void RedrawSelectedPoints();
  // The snapped point's node (Nothing when none).
  ctl::Node SnapNode() const { return mSnapNode; }

  // Commands, named as the buttons.
  void Command1_Click();   // 打开GPX文件
  void Command2_Click();   // 删除所有导入的数据
  void Command8_Click();   // 居中显示
  void Command16_Click();  // 删除所有行
  void Command15_Click();  // 删除选择的行
  void MoveRow(int step);  // 向上 (-1) / 向下 (+1) 移动选择的行
  // The list commands of a tree (1 waypoints, 2 routes, 3 tracks): 全选,
  // 反选, 不选.
  enum class ListCommand { All, Invert, None };
  void ListCommandClick(int tree, ListCommand command);
  virtual void Command3_Click();  // 返回
  virtual void Command4_Click();  // 传输当前选择的坐标

  // Map side.
  void Map1_MouseMove(int button, int shift, double x, double y);
  void Map1_MouseDown(int button, int shift, double x, double y);
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);

  // Controls, named as the window's design names them.
  ctl::SSTab* SSTab1 = nullptr;
  ctl::TreeView* TreeView1 = nullptr;
  ctl::TreeView* TreeView2 = nullptr;
  ctl::TreeView* TreeView3 = nullptr;
  ctl::ListView* ListView1 = nullptr;
  QCheckBox* Check1 = nullptr;
  QCheckBox* Check2 = nullptr;
  QCheckBox* Check3 = nullptr;
  QCheckBox* Check4 = nullptr;
  QToolButton* Command1 = nullptr;
  QToolButton* Command2 = nullptr;
  QToolButton* Command3 = nullptr;
  QToolButton* Command4 = nullptr;
  QToolButton* Command8 = nullptr;
  QToolButton* Command15 = nullptr;
  QToolButton* Command16 = nullptr;
  QToolButton* Command17 = nullptr;
  QToolButton* Command19 = nullptr;

 protected:
  // prefix: the window's tags begin with it.
  frmGPXReader(const QString& prefix, QWidget* parent);
  // Runs on the first showing: the seven symbols, the window's own events
  // removed.
  void Form_Load();
  void Form_Activate();
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  QToolButton* Button(const QString& name, const QString& text, const QString& tip);
  // The rows under the list page and under the window, for added buttons.
  QHBoxLayout* ListButtons() const { return mListButtons; }
  QHBoxLayout* WindowButtons() const { return mWindowButtons; }
  // The first comma-separated pieces of a point node's tag.
  static QString TagPiece(const ctl::Node& node, int index);
  // Hides the tracking layer and refreshes it.
  void HideTrackingLayer();

 private:
  void BuildControls();
  void ConnectMap();
  ctl::TreeView* Tree(int tree) const;
  static bool IsPoint(const ctl::Node& node);
  void TreeNodeClick(ctl::TreeView* tree, const ctl::Node& node);
  void TreeDblClick(ctl::TreeView* tree);
  void TreeNodeCheck(ctl::TreeView* tree, const ctl::Node& node);
  // The nodes from first on and their descendants take their parents'
  // ticks; the nodes without children among them are gathered in tree
  // order.
  void CheckChildren(const ctl::Node& first, std::vector<ctl::Node>* points);
  void CheckParents(const ctl::Node& node);
  void AppendRow(const ctl::Node& node);
  // The list rebuilt from SelectedNodes.
  void FillList();
  void RemoveOwnEvents();
  // The event number whose decimal text key is, when that number has been
  // drawn; 0 otherwise.
  int NumberOfKey(QStringView key) const;
  // Keeps e as the window's event with key (Nothing: forgets the key).
  void Keep(const QString& key, const mo::GeoEvent& e);
  void Refresh();

  QString mPrefix;
  GpxReader mReader;
  int mSkipped = 0;
  bool mLoaded = false;
  // The window's events: those keyed by the decimal text of an event number
  // at that number, the marks by their keys.
  std::vector<mo::GeoEvent> mNumbered;
  QHash<QString, mo::GeoEvent> mMarks;
  // The point nodes at their event numbers.
  std::vector<ctl::Node> mPointNodes;
  // key -> how often the point stands in the list.
  QHash<QString, int> mSelectedCount;
  ctl::Node mSnapNode;
  MoTip* mNameTip = nullptr;
  MoNormal mMoNormal;
  QHBoxLayout* mListButtons = nullptr;
  QHBoxLayout* mWindowButtons = nullptr;
  std::vector<QMetaObject::Connection> mMapConnections;
};
