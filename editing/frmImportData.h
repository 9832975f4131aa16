#pragma once
// The window "批量导入数据": a layer of a map (Combo1), one field of it
// (Combo2) and a coordinate text file (...), whose lines it keeps until it
// is closed. "导入" is enabled only while it holds lines and the chosen
// layer can be written; the window defines no import, so clicking it does
// nothing. One instance, reached through the main window's command
// 批量导入数据.

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace mo {
class Map;
}

class frmImportData : public QWidget {
  Q_OBJECT
 public:
  // Shows the one instance over `owner` (made and loaded with `map` when
  // there is none), modeless.
  static void ShowWindow(QWidget* owner, mo::Map* map);
  // The instance when there is one (nothing is created).
  static frmImportData* Existing();
  ~frmImportData() override;

  // The lines of the file chosen last; empty before any.
  const QStringList& Lines() const { return mLines; }

  QPointer<mo::Map> Map1;

  // Controls, named as the window's design names them.
  QFrame* Frame1 = nullptr;
  QComboBox* Combo1 = nullptr;  // 图层名称：
  QComboBox* Combo2 = nullptr;  // 导入字段：
  QLineEdit* Text1 = nullptr;   // 文件路径：
  QPushButton* Command1 = nullptr;  // ...
  QPushButton* Command3 = nullptr;  // 导入
  QPushButton* Command2 = nullptr;  // 返回

 private:
  explicit frmImportData(QWidget* owner);
  void BuildControls();
  void Form_Load();
  void Combo1_Click();
  void Command1_Click();
  // The chosen layer's records can be written; false with no feature layer chosen.
  bool ChosenLayerUpdatable() const;
  bool LayerChosen() const;

  QStringList mLines;
};
