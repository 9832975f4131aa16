#pragma once
// 属性同步: writes the registry attributes of every patch (the stored view
// 视图_林相图层) into the fields of its features in the two project layers,
// each layer by its own field list of the layer standard 林相图层 (字段名称 the
// layer field, 字段别名 the view column); fields whose name holds "变更登记"
// are never written. The view is read once; each layer is written as one
// unit of work on the project, the polygon layer before the line layer. A
// feature whose patch has no row in the view keeps its values.

#include <QDialog>
#include <functional>

class QPushButton;
namespace ctl {
class ProgressBar;
}
namespace mo {
class MapLayer;
}

class frmFieldTB : public QDialog {
  Q_OBJECT
 public:
  using Layer = std::function<mo::MapLayer*()>;
  frmFieldTB(Layer polygons, Layer lines, QWidget* parent = nullptr);
  static frmFieldTB* ShowWindow(QWidget* owner, Layer polygons, Layer lines);

  ctl::ProgressBar* ProgressBar1 = nullptr;
  QPushButton* Command2 = nullptr;  // 确定
  QPushButton* Command1 = nullptr;  // 返回

  // "确定": the sync, then "设置完毕！" when it went through.
  void Command2_Click();
  // Both layers; false (the user told why) when a layer cannot be edited or
  // written, or the view or the standard cannot be read.
  bool SyncLayerAttributes();

 private:
  Layer mPolygons, mLines;
};
