#pragma once
// "设置" of a coordinate grid: the label size, the label colour and the line
// colour, each change applied at once (written and redrawn). One window for
// every grid; the grid created last owns it (MoGrid1).

#include <QDialog>
#include <QPointer>

class MoGrid;
class QComboBox;
class QPushButton;
namespace ctl {
class CommonDialog;
class PictureBox;
}  // namespace ctl

class frmGridSet : public QDialog {
  Q_OBJECT
 public:
  // The one window, made on first use.
  static frmGridSet& Instance();
  ~frmGridSet() override;

  QPointer<MoGrid> MoGrid1;
  // On while a grid fills the window, so that the size list does not apply.
  bool Combo1Key = false;

  QComboBox* Combo1 = nullptr;          // 字体大小: "2" to "50"
  ctl::PictureBox* Picture1 = nullptr;  // 文字颜色
  ctl::PictureBox* Picture2 = nullptr;  // 网格颜色
  QPushButton* Command1 = nullptr;      // 恢复 (the line colour only)
  ctl::CommonDialog* CommonDialog1 = nullptr;

  // The grid's settings into the controls (the size list without applying).
  void Fill(int lineColor, int textColor, int fontSize);
  void ApplyGridSettings();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit frmGridSet(QWidget* parent = nullptr);
  void Picture_Click(ctl::PictureBox* swatch);
};
