#pragma once
// "图层标注": labels the features of one feature layer of a map with the
// values of one of its fields, in a chosen font, colour, rotation and (for
// level text) text height, or takes labels off. The labels are a label
// renderer or a label placer on the layer (MoNormal::DrawLayerLabel and
// DrawLayerLabel2), drawn by the map; they replace whatever renderer the
// layer had, a thematic map's included, and outlive the window.
//
// One window in the program, owned by the main window (SetMainWindow). It is
// loaded when MoLayerLabel::Show first opens it and unloaded by 返回 or its
// close box; the next Show loads it anew.

#include <QDialog>
#include <QPointer>

#include "map/core/MoNormal.h"

class FontBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
namespace mo {
class Map;
}

class frmLayerLabel : public QDialog {
  Q_OBJECT
 public:
  // The loaded window, made and loaded for myMap when none is; null map
  // pointers make none.
  static frmLayerLabel& Instance(mo::Map* myMap);
  static frmLayerLabel* Existing();
  // The owner of the window, the program's main window (none when unset).
  static void SetMainWindow(QWidget* window);
  ~frmLayerLabel() override;

  QPointer<mo::Map> myMap;

  // Loading: the layer list holds the map's layers by name in index order,
  // none selected; the field list is empty.
  void Load();

  QComboBox* Combo1 = nullptr;     // 图层名称: position = layer index
  QComboBox* Combo2 = nullptr;     // 标注字段: "不标注", then the fields
  FontBox* Text1 = nullptr;        // 标注字体
  QLineEdit* Text2 = nullptr;      // 字体高度, "-1" for none
  QScrollBar* HScroll1 = nullptr;  // 旋转度, 0 to 360
  QRadioButton* Option1 = nullptr; // 竖体
  QRadioButton* Option2 = nullptr; // 横体
  QRadioButton* Option3 = nullptr; // 其他
  QPushButton* Command1 = nullptr; // 标注
  QPushButton* Command3 = nullptr; // 清除
  QPushButton* Command2 = nullptr; // 返回

  // The text height that 标注 passes for level text: the height box's
  // number rounded to a whole number (halves to even), else -1.
  int LabelHeight() const;

 private:
  explicit frmLayerLabel(QWidget* owner);
  void Combo1_Click();
  void Command1_Click();
  void Command3_Click();
  void Text1_DblClick();

  MoNormal mMoNormal;
};
