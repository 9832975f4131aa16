#pragma once
// "图层标准": the editor of the layer standards of the table 图层标准. A
// standard (图层名称, 图层类型) is added, renamed or given another type, or
// deleted; its fields are added, changed, deleted and moved up or down. Every
// change is written to the table at once. "草牧场图层" is defined by the
// system: it keeps its name, type and fields (its fields may still be
// moved). A change that would make a project template layer under Model fail
// its standard is asked about first, naming the layer.
//
// The lower half of the editor column holds the layer tools: the standard of
// a shapefile recognised strictly (types, widths and decimals too), a
// shapefile's fields taken as a new standard, an empty layer created to a
// standard in the system coordinate system, and the standardization window
// and the map merge tool opened.
//
// The opener sets ADO1 to an open link holding 图层标准 and shows the window
// (MoLayerStandard::ShowLayerStandard). One instance (Instance()); each
// showing loads from the table again.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "standards/LayerStandardRules.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ROButton;
class VBDbOper;

namespace ctl {
class FlexGrid;
class ImageList;
class TreeView;
}  // namespace ctl

class frmLayerStandard : public QDialog {
  Q_OBJECT
 public:
  explicit frmLayerStandard(QWidget* parent = nullptr);
  ~frmLayerStandard() override;

  // The one instance, made on first use (again after its owner deleted it).
  static frmLayerStandard& Instance();
  // Loads the window and shows it modeless, owned by `owner`.
  void Show(QWidget* owner);

  // The link to the database that holds 图层标准; set before the window loads.
  VBDbOper* ADO1 = nullptr;

  // Loads the window from the table; false when the link holds no 图层标准
  // (the window is then closed).
  bool Form_Load();

  // ---- the tree, the grid, the standard and field editors ----
  ctl::TreeView* TreeView1 = nullptr;
  ctl::ImageList* ImageList1 = nullptr;
  ctl::FlexGrid* MSHFlexGrid1 = nullptr;
  QLineEdit* Text2 = nullptr;         // 图层名称
  QComboBox* Combo5 = nullptr;        // 图层类型
  ROButton* ROButton8 = nullptr;   // add the standard
  ROButton* ROButton3 = nullptr;   // rename / retype the current standard
  ROButton* ROButton2 = nullptr;   // delete the current standard
  QComboBox* Combo4 = nullptr;        // 字段序号
  ROButton* ROButton1 = nullptr;   // next free number
  QLineEdit* Text1 = nullptr;         // 字段名称
  QLabel* Label14 = nullptr;          // the characters cut from Text1
  QLineEdit* Text7 = nullptr;         // 别名
  QPushButton* Command1 = nullptr;    // 上移
  QPushButton* Command2 = nullptr;    // 下移
  QComboBox* Combo1 = nullptr;        // 字段类型
  QComboBox* Combo2 = nullptr;        // 字段宽度
  QComboBox* Combo3 = nullptr;        // 小数位数
  ROButton* ROButton7 = nullptr;   // add the field
  ROButton* ROButton6 = nullptr;   // change the selected field
  ROButton* ROButton4 = nullptr;   // delete the selected field

  // ---- the layer tools ----
  QLineEdit* Text3 = nullptr;         // 文件路径 of the shapefile to define from
  ROButton* ROButton9 = nullptr;   // choose it
  QLineEdit* Text4 = nullptr;         // 图层名称: typed or recognised
  ROButton* ROButton11 = nullptr;  // recognise
  ROButton* ROButton10 = nullptr;  // take its fields as a new standard
  QComboBox* Combo6 = nullptr;        // standard of the new layer
  QLineEdit* Text5 = nullptr;         // 保存路径 of the new layer
  ROButton* ROButton12 = nullptr;  // choose it
  ROButton* ROButton5 = nullptr;   // create the empty layer
  QComboBox* Combo7 = nullptr;        // standard to standardize to
  QLineEdit* Text6 = nullptr;         // 原始文件路径
  ROButton* ROButton15 = nullptr;  // choose it
  ROButton* ROButton16 = nullptr;  // open 标准化图层
  ROButton* ROButton13 = nullptr;  // open 地图合并工具

  // The events, public so that tests read as the user's steps.
  void TreeView1_DblClick();
  void MSHFlexGrid1_DblClick(int row);
  void Combo1_Click();
  void Combo2_Click();
  void Text1_Change();
  void ROButton1_Click();
  void ROButton8_Click();
  void ROButton3_Click();
  void ROButton2_Click();
  void ROButton7_Click();
  void ROButton6_Click();
  void ROButton4_Click();
  void Command1_Click();
  void Command2_Click();
  void ROButton9_Click();
  void ROButton11_Click();
  void ROButton10_Click();
  void ROButton12_Click();
  void ROButton5_Click();
  void ROButton15_Click();
  void ROButton16_Click();
  void ROButton13_Click();

  // The standard the grid shows ("" when none) and the 编号 of the field
  // taken into the editors (-1 when none).
  QString CurrentName() const { return mName; }
  QString CurrentType() const { return mType; }
  int SelectedField() const { return mSelected; }

  static QString Protected() { return QStringLiteral("草牧场图层"); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct FieldRow {
    int id = 0;
    QVariant number;
    QString name;
    QString alias;
  };
  void LoadStandards();
  void ShowStandardFields();
  void RefreshStandardFields();
  void SelectFieldRow();
  void NextFieldNumber();
  // The grid for the query of one standard (or none); steps 1 to 4 of
  // ShowStandardFields.
  bool ShowFieldsOfNode();
  std::vector<FieldRow> CurrentRows() const;
  QStringList Names(const std::vector<FieldRow>& rows) const;
  // Asks before a change that would make a template layer fail its standard;
  // true when nothing fails or the user goes on.
  bool ConfirmShippedLayers(const std::vector<LayerStandardRules::StandardAfter>& after);
  // The checked name of Text1 for an add or change (`verb` "添加"/"修改"):
  // within 10 ANSI bytes; "" after a refusal.
  QString CheckedFieldName(const QString& verb);
  bool AddFieldRow();
  void MoveField(int direction);
  QString OpenShpDialog() const;
  QString SaveShpDialog() const;
  // ItemPart: the index-th piece (from 1) of the text split at `sep`. The
  // entries of Combo6 and Combo7 are split by MoLayerStandard::EntryName and
  // EntryType, since a standard's name may hold "-".
  static QString ItemPart(const QString& text, int index, const QString& sep);

  QString mName, mType;
  int mSelected = -1;
  bool mRewriting = false;
};
