#pragma once
// "地图合并工具": merges shapefiles of one kind (the same fields by name and
// position) into one new shapefile. Files are listed and ticked; the field
// grid holds one row per field of the first file listed, with a value that,
// when typed, goes into that field of every record of the result. The merge
// itself is MoMapMerge: the target is written in full beside its place and
// put there at the end, and a typed value is checked against its field's
// type and width before anything is written.
//
// One instance (Instance()); the list and the grid keep their content while
// the window lives.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ctl {
class FlexGrid;
class ListView;
}  // namespace ctl

class frmHB : public QDialog {
  Q_OBJECT
 public:
  explicit frmHB(QWidget* parent = nullptr);
  ~frmHB() override;

  static frmHB& Instance();
  // Shows the window modeless, owned by `owner`.
  void Show(QWidget* owner);

  ctl::ListView* ListView1 = nullptr;   // 文件目录 | 状态, with ticks
  QPushButton* Command9 = nullptr;      // 打开
  QPushButton* Command4 = nullptr;      // 清空
  QPushButton* Command11 = nullptr;     // 全选
  QPushButton* Command12 = nullptr;     // 不选
  QPushButton* Command13 = nullptr;     // 反选
  QLabel* Label1 = nullptr;             // 保存路径：
  QLineEdit* Text1 = nullptr;           // the target .shp
  QPushButton* Command3 = nullptr;      // ...
  QPushButton* Command2 = nullptr;      // 开始
  QPushButton* Command1 = nullptr;      // 退出
  ctl::FlexGrid* MSHFlexGrid1 = nullptr;  // field | value
  QLineEdit* Text2 = nullptr;           // in-place editor of the value cells

  // The events, public so that tests read as the user's steps.
  void Command9_Click();
  void Command4_Click();
  void Command11_Click();
  void Command12_Click();
  void Command13_Click();
  void ListView1_ItemCheck(int index);
  void Command3_Click();
  void MSHFlexGrid1_DblClick(int row);
  void Text2_Click();
  void Text2_LostFocus();
  void Command2_Click();
  void Command1_Click();

  static QString Ready() { return QStringLiteral("就绪"); }
  static QString Waiting() { return QStringLiteral("准备"); }
  static QString Running() { return QStringLiteral("执行"); }
  static QString Done() { return QStringLiteral("完成"); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddRow(const QString& path);
  void Tick(int index, bool on);

  bool mBusy = false;
};
