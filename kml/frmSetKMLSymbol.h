#pragma once
// "样式设置": the KML style of one layer (the KML part of its style record),
// opened from the style dialog's "KML样式" with the path of the layer's
// symbol file. The layer is opened from the shapefile beside it (not taken
// from the map); its geometry picks one of three groups: "点状样式" (icon,
// label, description and the 3D model), "线状样式" or "面状样式". "确定"
// writes the KML part alone into the symbol file (the display part stays
// byte for byte) and closes; "返回" and the close box write nothing.
//
// One window for the run: ShowForm fills it when it is not open; a call
// while it is open for the same layer only shows it, for another layer
// fills it afresh for that layer (the edits not yet written are dropped).
// Values that do not read ("照片宽度" not a whole number in the 16-bit range,
// a "视图" box that is not a number, a size list without selection) keep
// the record's value.

#include <QDialog>
#include <QPointer>
#include <QPushButton>

#include <optional>

#include "map/display/ORVEXSymbol.h"
#include "platform/mo/MapLayer.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace ctl {
class ImageCombo;
class ImageList;
class ListView;
}  // namespace ctl

class frmSetKMLSymbol : public QDialog {
  Q_OBJECT
 public:
  // A colour swatch: shows its colour (0x00BBGGRR) as its background; a
  // click offers the colour dialog.
  class Swatch : public QPushButton {
   public:
    explicit Swatch(QWidget* parent);
    int Color() const { return mColor; }
    void SetColor(int bgr);

   private:
    int mColor = 0;
  };

  // The one window; created on first use, owned by `owner`.
  static frmSetKMLSymbol& Instance(QWidget* owner = nullptr);
  // Opens the layer of the symbol file `path` (folder and base name alone
  // count) and its record, and shows the window modeless; nothing is shown
  // when the layer does not open.
  static void ShowForm(const QString& path, QWidget* owner = nullptr);

  QString SymbolPath() const { return mSymbolPath; }
  // The window height of the group shown, in twips.
  int FormHeightTwips() const { return mHeightTwips; }

  // ---- Point group ----
  QGroupBox* Frame1 = nullptr;  // 点状样式
  QLineEdit* Text1 = nullptr;
  QCheckBox* Check1 = nullptr;  // 使用模型
  QGroupBox* Frame3 = nullptr;  // 图标
  QLabel* Image1 = nullptr;
  ctl::ImageCombo* ImageCombo1 = nullptr;
  ctl::ImageList* ImageList1 = nullptr;
  QPushButton* Command1 = nullptr;  // 浏览 (icons)
  QComboBox* Combo1 = nullptr;      // icon size
  Swatch* Picture1 = nullptr;       // icon colour
  QGroupBox* Frame2 = nullptr;      // 标签
  QComboBox* Combo2 = nullptr;      // label field
  QComboBox* Combo3 = nullptr;      // label size
  Swatch* Picture2 = nullptr;       // label colour
  QGroupBox* Frame4 = nullptr;      // 说明信息
  QComboBox* Combo4 = nullptr;
  ctl::ListView* ListView1 = nullptr;
  ctl::ListView* ListView2 = nullptr;
  QLineEdit* Text11 = nullptr;
  QCheckBox* Check2 = nullptr;
  QPushButton* Command8 = nullptr;  // 全选
  QPushButton* Command9 = nullptr;  // 不选
  QGroupBox* Frame5 = nullptr;      // 模型
  QLineEdit* Text2 = nullptr;
  QPushButton* Command2 = nullptr;  // 浏览 (model)
  ctl::ListView* ListView3 = nullptr;
  QPushButton* Command4 = nullptr;  // 浏览 (resource files)
  QPushButton* Command3 = nullptr;  // 删除
  QGroupBox* Frame6 = nullptr;      // 视图
  QLineEdit* Text3 = nullptr;       // 高度
  QLineEdit* Text4 = nullptr;       // 范围
  QLineEdit* Text5 = nullptr;       // 方位
  QLineEdit* Text6 = nullptr;       // 倾斜

  // ---- Line group ----
  QGroupBox* Frame9 = nullptr;  // 线状样式
  QLineEdit* Text8 = nullptr;
  QGroupBox* Frame14 = nullptr;  // 样式
  QComboBox* Combo9 = nullptr;   // line width
  Swatch* Picture5 = nullptr;    // line colour
  QGroupBox* Frame10 = nullptr;  // 标签
  QComboBox* Combo10 = nullptr;
  QGroupBox* Frame13 = nullptr;  // 说明信息
  QComboBox* Combo11 = nullptr;
  ctl::ListView* ListView6 = nullptr;
  ctl::ListView* ListView7 = nullptr;
  QLineEdit* Text10 = nullptr;
  QCheckBox* Check4 = nullptr;
  QPushButton* Command12 = nullptr;  // 全选
  QPushButton* Command11 = nullptr;  // 不选

  // ---- Polygon group ----
  QGroupBox* Frame7 = nullptr;  // 面状样式
  QLineEdit* Text7 = nullptr;
  QGroupBox* Frame11 = nullptr;  // 样式
  QComboBox* Combo5 = nullptr;   // line width
  Swatch* Picture3 = nullptr;    // line colour
  QComboBox* Combo6 = nullptr;   // fill style
  Swatch* Picture4 = nullptr;    // fill colour
  QGroupBox* Frame8 = nullptr;   // 标签
  QComboBox* Combo7 = nullptr;
  QGroupBox* Frame12 = nullptr;  // 说明信息
  QComboBox* Combo8 = nullptr;
  ctl::ListView* ListView4 = nullptr;
  ctl::ListView* ListView5 = nullptr;
  QLineEdit* Text9 = nullptr;
  QCheckBox* Check3 = nullptr;
  QPushButton* Command10 = nullptr;  // 全选
  QPushButton* Command7 = nullptr;   // 不选

  QPushButton* Command6 = nullptr;  // 确定
  QPushButton* Command5 = nullptr;  // 返回

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  explicit frmSetKMLSymbol(QWidget* parent);
  // The description frame of a group: its controls into the pointers.
  struct Description {
    QGroupBox** frame;
    QComboBox** color;
    ctl::ListView** texts;
    ctl::ListView** pictures;
    QLineEdit** width;
    QCheckBox** loadNoFile;
    QPushButton** all;
    QPushButton** none;
    QComboBox** labelField;
  };
  QGroupBox* MakeDescription(QWidget* parent, const Description& d);
  void BuildPointGroup();
  void BuildLineGroup();
  void BuildPolygonGroup();
  void Fill();
  void ApplyModelLayout();
  void PlaceButtons(int topTwips, int heightTwips);
  void FillDescription(const Description& d);
  void CollectDescription(const Description& d);
  void Collect();
  void Command6_Click();
  void Unload();
  void ChooseColor(Swatch* swatch);
  void ImageCombo1_Click();
  void Command1_Click();
  void Command2_Click();
  void Command4_Click();
  void Command3_Click();

  QString mSymbolPath;
  std::optional<mo::MapLayer> mLayer;
  ORVEXSymbol mRecord;
  QString mIconPath;  // the preview's path
  bool mLoaded = false;
  int mHeightTwips = 5950;
  Description mPointDescription{}, mLineDescription{}, mPolygonDescription{};
};
