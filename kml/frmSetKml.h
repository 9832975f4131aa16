#pragma once
// "生成KML文件": the export dialog of MoKml. It asks for the document name,
// the path of the KML file and whether the icons, photos and models are
// copied beside it, and puts them into the MoKml object it is given
// (MoKml1): "确定" with a name and a path sets all three, "返回" empties the
// name and the path (the export then writes nothing). Always shown modal,
// centred on the screen, without a close box; each use is a new dialog.

#include <QDialog>

class MoKml;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSetKml : public QDialog {
  Q_OBJECT
 public:
  explicit frmSetKml(QWidget* parent = nullptr);

  MoKml* MoKml1 = nullptr;  // the export the dialog fills; set before showing

  QLabel* Label1 = nullptr;       // 工程名称：
  QLineEdit* Text1 = nullptr;     // the document name
  QLabel* Label2 = nullptr;       // 保存路径：
  QLineEdit* Text2 = nullptr;     // the KML file; empty when the dialog opens
  QPushButton* Command1 = nullptr;  // 浏览: the save-file dialog, proposing "<name>.kml"
  QPushButton* Command4 = nullptr;  // 系统目录: a name in the program's KML folder
  QCheckBox* Check1 = nullptr;      // 拷贝照片
  QPushButton* Command3 = nullptr;  // 确定
  QPushButton* Command2 = nullptr;  // 返回

  void Command1_Click();
  void Command4_Click();
  // Nothing (the dialog stays open) while the name or the path is blank.
  void Command3_Click();
  void Command2_Click();

 protected:
  void showEvent(QShowEvent* event) override;
  // Esc answers as "返回".
  void reject() override;
};
