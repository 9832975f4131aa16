#pragma once
// "标准化图层": copies an outside shapefile (the source) into a new shapefile
// (the target) made empty to a chosen layer standard, through a field
// mapping: for every field of the standard the user names the source field
// whose values it takes, or "未设定". Shapes are copied unchanged; the
// target's .prj is the source's, or the system coordinate system when the
// source has none.
//
// The opener sets ADO1 (the link whose 图层标准 lists the standards) and,
// where it presets them, LayerName/LayerType, Path1 (source) and Path2
// (target), then shows the window; a preset standard or path is locked (the
// browse buttons still replace a path). The result is the target file at
// the path of Text2, which the opener examines after the window closed.
//
// The window is the one instance of its type (Instance()); each showing
// loads its controls anew while the public members keep their values.

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;
class QLineEdit;
class ROButton;
class VBDbOper;

namespace mo {
class Recordset;
}
namespace ctl {
class FlexGrid;
class ProgressBar;
}  // namespace ctl

class frmLayerStandardize : public QDialog {
  Q_OBJECT
 public:
  explicit frmLayerStandardize(QWidget* parent = nullptr);
  ~frmLayerStandardize() override;

  // The one instance, made on first use (again after its owner deleted it).
  static frmLayerStandardize& Instance();
  // Loads the controls and shows the window: modal without an owner (the
  // call returns when it is closed), else modeless and owned by `owner`.
  void Show(QWidget* owner);

  // ---- set by the opener before the window loads ----
  VBDbOper* ADO1 = nullptr;
  QString LayerName;  // standard to preset; "": the user chooses
  QString LayerType;  // its geometry word; the standardize action stores the source's here
  QString Path1;      // source .shp to preset
  QString Path2;      // target .shp to preset

  // Fills the standards list and applies the presets (loading the window).
  void Form_Load();

  // ---- controls ----
  ctl::FlexGrid* MSHFlexGrid1 = nullptr;  // standard field | source field or "未设定"
  QComboBox* Combo1 = nullptr;            // cell editor of column 1, normally hidden
  QComboBox* Combo2 = nullptr;            // 图层名称-图层类型
  QLineEdit* Text1 = nullptr;             // 源文件路径 (read-only)
  ROButton* ROButton3 = nullptr;          // browse for the source
  QLineEdit* Text2 = nullptr;             // 保存路径 (read-only)
  ROButton* ROButton4 = nullptr;          // browse for the target
  ROButton* ROButton1 = nullptr;          // 标准化
  ROButton* Command1 = nullptr;           // 自动匹配: map fields by equal names
  ROButton* ROButton2 = nullptr;          // 关闭
  ctl::ProgressBar* ProgressBar1 = nullptr;

  // The events, public so that tests and the opener's flow read as the window's.
  void Combo2_Click();
  void ROButton3_Click();
  void ROButton4_Click();
  void Text1_Change();
  void MSHFlexGrid1_Click();
  void Combo1_Click();
  void Combo1_LostFocus();
  void Command1_Click();
  void ROButton1_Click();
  void ROButton2_Click();

  // The row whose source field Combo1 is choosing.
  int EditingRow() const { return mRow; }

  static QString NotSet() { return QStringLiteral("未设定"); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Copies the source records with a shape into the target through the
  // mapping; false when the copy stopped on an error (*why names a damaged
  // source record, which is never left out unsaid).
  bool CopyRecords(QString* why, const std::shared_ptr<mo::Recordset>& from,
                   const std::shared_ptr<mo::Recordset>& to);
  void ResetMapping();

  int mRow = 0;
  bool mLoading = false;
};
