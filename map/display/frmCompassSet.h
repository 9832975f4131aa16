#pragma once
// "设置" of a north arrow: the font size and colour of the letter "N", the
// outline and the two fill colours, whether the arrow is shown and whether
// it keeps its place on the screen. Every change takes effect at once and
// is written to the arrow's settings file, except 显示, which only shows or
// hides the arrow. Made by the arrow's Ini, shown and filled by its
// ShowSetForm; modeless, closed by its close box or with its owner window.

#include <QDialog>
#include <QPointer>

class MoCompass;
class QCheckBox;
class QComboBox;

namespace ctl {
class CommonDialog;
class PictureBox;
}  // namespace ctl

class frmCompassSet : public QDialog {
  Q_OBJECT
 public:
  explicit frmCompassSet(QWidget* parent = nullptr);
  ~frmCompassSet() override;

  // Set by MoCompass::Ini.
  MoCompass* MoCompass1 = nullptr;
  QPointer<QWidget> m_OwnerForm;
  // On while code sets the font-size list, 窗体上固定 and 显示, so that the
  // change is not taken as the user's.
  bool KeyCombo1 = false;
  bool KeyCheck1 = false;
  bool KeyCheck2 = false;

  QComboBox* Combo1 = nullptr;       // 字体大小: "2" to "50"
  ctl::PictureBox* Picture1 = nullptr;  // 字体颜色 (ForeColor)
  ctl::PictureBox* Picture2 = nullptr;  // 外线颜色 (OutlineColor)
  ctl::PictureBox* Picture3 = nullptr;  // 左边填充颜色 (CompassLeftColor)
  ctl::PictureBox* Picture4 = nullptr;  // 右边填充颜色 (CompassRightColor)
  QCheckBox* Check2 = nullptr;  // 显示
  QCheckBox* Check1 = nullptr;  // 窗体上固定 (PegMap)
  ctl::CommonDialog* CommonDialog1 = nullptr;

  // Sends the window's settings to the arrow, which redraws and writes them.
  void ApplySettings();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void Combo1_Click();
  void Check1_Click();
  void Check2_Click();
  void Picture_Click(ctl::PictureBox* swatch);
};
