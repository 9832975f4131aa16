#pragma once
// "打印输出": the current view of one map on paper, into a picture file or
// onto the clipboard, at its screen scale or at a ratio scale 1:N; six tabs
// choose the mode and "确定" carries it out. No mode changes the map.
//
// One instance, opened modal by MoPrintMap::Show; every opening loads it
// afresh (first tab, "横向打印", the ratios "50000", empty file names, no
// factor chosen) and makes the user's default printer current.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace ctl {
class SSTab;
}
namespace mo {
class Map;
}

class frmPrintMap : public QDialog {
  Q_OBJECT
 public:
  explicit frmPrintMap(QWidget* parent = nullptr);
  ~frmPrintMap() override;

  static frmPrintMap& Instance();

  mo::Map* myMap = nullptr;  // the map worked on, not owned

  ctl::SSTab* SSTab1 = nullptr;
  QRadioButton* Option1 = nullptr;  // "横向打印"
  QRadioButton* Option2 = nullptr;  // "纵向打印"
  QLabel* Label1 = nullptr;
  QLineEdit* Text2 = nullptr;       // ratio of "比例尺打印"
  QLabel* Label3 = nullptr;
  QLineEdit* Text1 = nullptr;       // file of "输出图像文件"
  QPushButton* Command3 = nullptr;  // "..."
  QLabel* Label2 = nullptr;
  QComboBox* Combo1 = nullptr;      // factor 1 … 10
  QLabel* Label5 = nullptr;
  QLineEdit* Text3 = nullptr;       // file of "比例尺输出图像"
  QPushButton* Command4 = nullptr;  // "..."
  QLabel* Label6 = nullptr;
  QLineEdit* Text4 = nullptr;       // its ratio
  QLabel* Label4 = nullptr;
  QComboBox* Combo2 = nullptr;      // factor of "复制到剪贴板"
  QLabel* Label7 = nullptr;
  QLineEdit* Text5 = nullptr;       // ratio of "比例尺复制"
  QPushButton* Command1 = nullptr;  // "确定"
  QPushButton* Command2 = nullptr;  // "关闭"

  // Opening: the fields as new and the user's default printer made current
  // (none when no printer is installed: only the print modes need one).
  void Form_Load();
  // "确定": the mode of the current tab, then the beep.
  void Command1_Click();
  // The "..." buttons: the save dialog for Text1 / Text3.
  void Command3_Click();
  void Command4_Click();

  // The map's scale denominator: extent width in inches of ground over the
  // control's width in inches, rounded down.
  long long CurrentScale() const;
  // "Meters", or "Decimal Degrees" / "Feet" for a map in degrees / feet.
  QString MapUnits() const;

  // The map's export type that a picture file's extension asks for (PNG,
  // JPG/JPEG, SVG, BMP, in any case); -1 for a name of no such extension.
  static int PictureExportType(const QString& file);
  // The save dialog's filter: one pair for each of those formats.
  static QString PictureFilter();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PrintPlain();
  void PrintAtScale();
  // With no printer installed the print modes say so before their print
  // dialog, which then offers a PDF file.
  static void WarnWithoutPrinter();
  // Writes the picture in the format of the file's extension and tells the
  // user where it went; a name of another extension writes nothing. At a
  // factor the picture is the map's size on screen in finer detail; at the
  // ratio 1:`ratio` (> 0) it has the factor's pixels and measures the
  // ground shown over the ratio on paper.
  void SavePicture(const QString& file, double factor, double ratio = 0);
  void CopyPicture(double factor);
  // The factor of a ratio box for the picture and clipboard modes; false
  // (after a message for a ratio ≤ 0) when there is none.
  bool RatioFactor(QLineEdit* ratio, double* factor);
  QString PictureFile();
};
