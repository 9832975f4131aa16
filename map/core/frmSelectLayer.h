#pragma once
// "选择图层", the layer picker: lists the tables of one spatial source with
// their geometry type and coordinate system, lets the user tick and order
// them and adds the ticked ones to a map. TypeKey tells the source: 0 the
// server of MoOpenSDE1, 1 the shapefile folder of MoOpenShp1. The opener
// sets the members and shows the window modally; the list is filled when
// the window is first shown.
//
// For a folder the order of the list is kept in TabelOrder.TXT in the
// folder (GBK, one name a line ended by CR LF; a file of that name in
// another letter case is the same file): read when the window opens —
// remembered names first, in the file's order, then the folder's other
// tables in its order; blank, unknown and repeated lines count for nothing
// — and rewritten with the list's order when it closes.

#include <QDialog>
#include <QString>
#include <QStringList>

class MoOpenSDE;
class MoOpenShp;
class QCheckBox;
class QPushButton;
class QToolButton;

namespace ctl {
class ListView;
}
namespace mo {
class Map;
}

class frmSelectLayer : public QDialog {
  Q_OBJECT
 public:
  explicit frmSelectLayer(QWidget* parent = nullptr);
  ~frmSelectLayer() override;

  // Set by the opener before the window is shown (none owned).
  int TypeKey = 0;  // 0 spatial database server, 1 shapefile folder
  MoOpenSDE* MoOpenSDE1 = nullptr;
  MoOpenShp* MoOpenShp1 = nullptr;
  mo::Map* Map1 = nullptr;

  // The tables, each with a check box: 图层名称, 类型, 坐标系统.
  ctl::ListView* ListView1 = nullptr;
  QPushButton* Command1 = nullptr;  // 添加: the ticked tables onto Map1
  QPushButton* Command2 = nullptr;  // 返回
  QCheckBox* Check1 = nullptr;      // 重新添加: empty Map1 first
  QToolButton* Command3 = nullptr;  // the selected row one place up
  QToolButton* Command4 = nullptr;  // the selected row one place down
  QPushButton* Command5 = nullptr;  // 全选
  QPushButton* Command6 = nullptr;  // 不选
  QPushButton* Command7 = nullptr;  // 反选

  // The name of the order file in a shapefile folder.
  static QString OrderFileName() { return QStringLiteral("TabelOrder.TXT"); }

  // Closing (any way) writes the order file of a folder source.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void Form_Unload();
  void AddRow(const QString& name);
  // The folder of a shapefile source (its connection's folder, ending in a
  // separator); "" for a server.
  QString SourceFolder() const;
  void Command1_Click();
  void MoveRow(int step);  // -1 up, +1 down
  void SetTicks(int how);  // 1 tick, 0 clear, -1 invert

  bool mLoaded = false;
};
