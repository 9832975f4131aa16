#pragma once
// "设置": the settings window of the scale bar, and the measuring of texts
// for its caption. MoScaleBar::Ini makes it (never shown) and hands it the
// owner window and the scale bar; MoScaleBar::ShowSetForm fills its controls
// and shows it modal; "设置" passes the values back through
// MoScaleBar::SetParameter and the window stays open; "返回" closes it, and
// so does the end of the owner window. Closing only hides it: shown again,
// it still edits the same scale bar.

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>

#include "platform/ctl/CommonDialog.h"

class MoScaleBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmScaleBarSet : public QDialog {
  Q_OBJECT
 public:
  explicit frmScaleBarSet(QWidget* parent = nullptr);
  ~frmScaleBarSet() override;

  // The scale bar that the window edits (not owned).
  MoScaleBar* MoScaleBar1 = nullptr;
  // The owner window; its end closes this window.
  QWidget* OwnerForm() const { return m_OwnerForm; }
  void SetOwnerForm(QWidget* owner);

  // Width and height of the text in the font, in twips, rounded half to
  // even. The measured text is as many characters from the start as the
  // text has without its blanks at either end.
  int StringWidth(const QString& myStr, const QFont& myFont);
  int StringHeight(const QString& myStr, const QFont& myFont);
  // Bytes of the text in the ANSI code page (GBK: a double-byte character
  // counts 2), over as many characters from the start as the trimmed text
  // has; 0 for a blank text.
  static int AnsiLength(const QString& text);

  // The caption's text colour shown by Text1 (0x00BBGGRR).
  int Text1ForeColor() const { return mText1ForeColor; }
  void SetText1ForeColor(int bgr);

  QLineEdit* Text1 = nullptr;       // font box, read-only; double click: font dialog
  QComboBox* Combo1 = nullptr;      // "KM", "M"
  QCheckBox* Check1 = nullptr;      // 比例尺图
  QCheckBox* Check2 = nullptr;      // 比例尺文字
  QCheckBox* Check3 = nullptr;      // 窗体上固定
  QLabel* Label1 = nullptr;         // "当前是  1 : " and the current scale
  QLineEdit* Text2 = nullptr;       // the denominator to set or show
  QRadioButton* Option1 = nullptr;  // 设置比例尺
  QRadioButton* Option2 = nullptr;  // 不设置,只按设置数字显示
  QPushButton* Command1 = nullptr;  // 设置
  QPushButton* Command2 = nullptr;  // 返回
  ctl::CommonDialog* CommonDialog1 = nullptr;

  void Command1_Click();
  void Command2_Click();
  void Option2_Click();
  void Text1_DblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void m_OwnerForm_Unload();

  QPointer<QWidget> m_OwnerForm;
  QMetaObject::Connection mOwnerWatch;
  int mText1ForeColor = 0;
};
