#pragma once
// "设置" of the on-map legend: which layers it lists and under which
// captions, its title, the fonts and colours of title and captions, its
// gaps, the swatches' width to height, and the board under it. "设置" hands
// the values to the legend named in MoLegend1 (stored, redrawn, written to
// the settings file); "返回" and the close box unload the window. One window
// in the program, shown without blocking; the legend created last owns it.
// It also measures texts for the legend's layout.

#include <QDialog>
#include <QPointer>
#include <QStringList>

class MoLegend;
struct LegendSettings;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
namespace ctl {
class CommonDialog;
class FlexGrid;
class PictureBox;
}  // namespace ctl

class frmLegendSet : public QDialog {
  Q_OBJECT
 public:
  // The one window, loaded (not shown) on first use.
  static frmLegendSet& Instance();
  static frmLegendSet* Existing();
  // Unloads the window when it is loaded: what was not applied is lost.
  static void Unload();
  ~frmLegendSet() override;

  // Width and height of a text in a font, in twips: the characters up to
  // the last one that is not blank; 0 for an empty or blank text.
  static int StringWidth(const QString& myStr, const QFont& myFont);
  static int StringHeight(const QString& myStr, const QFont& myFont);

  // The legend that "设置" applies to.
  QPointer<MoLegend> MoLegend1;

  // Fills the controls from a legend's settings and its map's layer names
  // (map order).
  void Fill(const LegendSettings& s, const QStringList& layerNames);
  // "设置": the settings of the controls, handed to MoLegend1.
  void SetParameter();
  // The settings the controls hold now.
  LegendSettings Collect() const;

  // Clicks and double clicks of the controls, as the user makes them.
  void MSHFlexGrid1_Click();
  void Text4_LostFocus();
  void FontBox_DblClick(QLineEdit* box);
  void Picture_Click(ctl::PictureBox* box);

  QGroupBox *Frame5 = nullptr, *Frame2 = nullptr, *Frame1 = nullptr, *Frame4 = nullptr, *Frame3 = nullptr;
  QCheckBox* Check5 = nullptr;  // 显示图例
  QCheckBox* Check6 = nullptr;  // 窗体上固定
  QCheckBox* Check2 = nullptr;  // 显示标题
  QLineEdit* Text3 = nullptr;   // 标题文字
  QLineEdit* Text1 = nullptr;   // 标题字体 (read-only: its font and text colour)
  QComboBox *Combo1 = nullptr, *Combo2 = nullptr;  // 宽度高度比例
  QComboBox* Combo3 = nullptr;  // 纵向距离
  QComboBox* Combo6 = nullptr;  // 横向距离
  QLineEdit* Text2 = nullptr;   // 图层名称字体
  ctl::FlexGrid* MSHFlexGrid1 = nullptr;  // 图层名称, 别名, 图例
  QLineEdit* Text4 = nullptr;   // the caption editor over a cell of 别名
  QCheckBox* Check1 = nullptr;  // 显示底板
  QCheckBox* Check3 = nullptr;  // 底板边框
  QComboBox* Combo5 = nullptr;  // 边框宽度
  ctl::PictureBox* Picture2 = nullptr;  // 边框颜色
  QCheckBox* Check4 = nullptr;  // 底板填充
  QComboBox* Combo4 = nullptr;  // 填充样式
  ctl::PictureBox* Picture1 = nullptr;  // 填充颜色
  QPushButton* Command2 = nullptr;  // 设置
  QPushButton* Command1 = nullptr;  // 返回
  ctl::CommonDialog* CommonDialog1 = nullptr;

  // The text colour of a font box.
  static int BoxColor(const QLineEdit* box);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit frmLegendSet(QWidget* parent = nullptr);
  void WireRules();

  int mEditRow = 0;  // the grid row whose caption is being edited
  bool mUnloading = false;
};
