/*
 * Gives the user six ways to output myMap from one tabbed window: two that print, two that save a
 * picture and two that copy to the clipboard. Command1_Click picks the action from the current
 * tab's caption. Printing goes through clsPrintDialog and then PrintMapPage or clsPTSobj, while
 * pictures and copies take an enlargement factor, which RatioFactor derives from CurrentScale when
 * the user typed a ratio. The window is a single reused object, so showEvent resets its fields
 * each time the program shows it.
 */
#include "output/frmPrintMap.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/SingleWindow.h"
#include "map/core/WaitCursor.h"
#include "output/clsPTSobj.h"
#include "output/clsPrintDialog.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/SSTab.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Printer.h"
#include "platform/vb/Screen.h"

namespace {

// The print dialog's flags of both print modes: page numbers, no selection,
// no printing to a file (offered all the same when no printer is installed).
constexpr int kPrintFlags = ctl::cdlPDPageNums | ctl::cdlPDNoSelection | ctl::cdlPDDisablePrintToFile;

const QString kError = QStringLiteral("错误信息");

// The picture formats offered, by their file extensions: the name's extension
// decides what is written.
struct PictureFormat {
  // UTF-8 text shown in the save dialog; PictureFilter decodes it as such.
  const char* name;
  const char* extensions;  // upper case, separated by ";"
  int exportType;
};
// Both PictureFilter and PictureExportType read this table, so a new row is offered and recognised
// at once. The row order is the order in the save dialog.
constexpr PictureFormat kPictureFormats[] = {
    {"PNG图片", "PNG", mo::moExportPNG},
    {"JPEG图片", "JPG;JPEG", mo::moExportJPEG},
    {"SVG图片", "SVG", mo::moExportEMF},  // the vector picture
    {"BMP图片", "BMP", mo::moExportBMP},
};

// The list cannot be typed into, so its text is one of 1 to 10, or empty while nothing is
// selected.
QComboBox* FactorList(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  for (int i = 1; i <= 10; ++i) combo->addItem(QString::number(i));
  combo->setFont(QFont(QStringLiteral("宋体"), 9));
  combo->setEditable(false);
  return combo;
}

// A tab page laid out as rows of label, field and an optional button.
QGridLayout* Page(QWidget* page) {
  auto* grid = new QGridLayout(page);
  grid->setColumnStretch(1, 1);
  // The empty row 3 takes the spare height and keeps the field rows together at the top.
  grid->setRowStretch(3, 1);
  grid->setContentsMargins(vb::Screen::PxX(360), vb::Screen::PxY(360), vb::Screen::PxX(360), 0);
  grid->setVerticalSpacing(vb::Screen::PxY(240));
  return grid;
}

}  // namespace

frmPrintMap::frmPrintMap(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmPrintMap"));
  setWindowTitle(QStringLiteral("打印输出"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
  setFixedSize(vb::Screen::PxX(7245), vb::Screen::PxY(3660));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, vb::Screen::PxX(120), vb::Screen::PxY(60));

  SSTab1 = new ctl::SSTab(this);
  SSTab1->setFixedHeight(vb::Screen::PxY(3180));
  // All six tabs in one row, as narrow as their captions.
  SSTab1->setUsesScrollButtons(false);
  SSTab1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 5px; }"));
  layout->addWidget(SSTab1);

  // The tab captions double as keys: Command1_Click compares them literally, so a caption changed
  // here must be changed there too, or its tab does nothing but beep.
  QWidget* plain = SSTab1->AddTab(QStringLiteral("普通打印"));
  QGridLayout* g = Page(plain);
  // Radio buttons with the same parent exclude each other, which is why PrintPlain needs to look
  // at Option2 only.
  Option1 = new QRadioButton(QStringLiteral("横向打印"), plain);
  Option2 = new QRadioButton(QStringLiteral("纵向打印"), plain);
  g->addWidget(Option1, 0, 0);
  g->addWidget(Option2, 1, 0);

  QWidget* scaled = SSTab1->AddTab(QStringLiteral("比例尺打印"));
  g = Page(scaled);
  Label1 = new QLabel(QStringLiteral("比例尺 1："), scaled);
  Text2 = new QLineEdit(scaled);
  g->addWidget(Label1, 0, 0);
  g->addWidget(Text2, 0, 1);

  QWidget* picture = SSTab1->AddTab(QStringLiteral("输出图像文件"));
  g = Page(picture);
  Label3 = new QLabel(QStringLiteral("文件名："), picture);
  Text1 = new QLineEdit(picture);
  Command3 = new QPushButton(QStringLiteral("..."), picture);
  Label2 = new QLabel(QStringLiteral("比    例："), picture);
  Combo1 = FactorList(picture);
  g->addWidget(Label3, 0, 0);
  g->addWidget(Text1, 0, 1);
  g->addWidget(Command3, 0, 2);
  g->addWidget(Label2, 1, 0);
  g->addWidget(Combo1, 1, 1);

  QWidget* scaledPicture = SSTab1->AddTab(QStringLiteral("比例尺输出图像"));
  g = Page(scaledPicture);
  Label5 = new QLabel(QStringLiteral("文  件  名："), scaledPicture);
  Text3 = new QLineEdit(scaledPicture);
  Command4 = new QPushButton(QStringLiteral("..."), scaledPicture);
  Label6 = new QLabel(QStringLiteral("比例尺 1："), scaledPicture);
  Text4 = new QLineEdit(scaledPicture);
  g->addWidget(Label5, 0, 0);
  g->addWidget(Text3, 0, 1);
  g->addWidget(Command4, 0, 2);
  g->addWidget(Label6, 1, 0);
  g->addWidget(Text4, 1, 1);

  QWidget* copy = SSTab1->AddTab(QStringLiteral("复制到剪贴板"));
  g = Page(copy);
  Label4 = new QLabel(QStringLiteral("比    例："), copy);
  Combo2 = FactorList(copy);
  g->addWidget(Label4, 0, 0);
  g->addWidget(Combo2, 0, 1);

  QWidget* scaledCopy = SSTab1->AddTab(QStringLiteral("比例尺复制"));
  g = Page(scaledCopy);
  Label7 = new QLabel(QStringLiteral("比例尺 1："), scaledCopy);
  Text5 = new QLineEdit(scaledCopy);
  g->addWidget(Label7, 0, 0);
  g->addWidget(Text5, 0, 1);

  for (QPushButton* b : {Command3, Command4}) b->setFixedWidth(vb::Screen::PxX(400));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Command1 = new QPushButton(QStringLiteral("确定"), this);
  Command2 = new QPushButton(QStringLiteral("关闭"), this);
  for (QPushButton* b : {Command1, Command2}) {
    // Without this, Enter in a text field could press one of these two buttons, since a QDialog
    // makes its push buttons auto-default.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { close(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

frmPrintMap::~frmPrintMap() = default;

frmPrintMap& frmPrintMap::Instance() {
  // The QPointer turns null if the window is deleted, and the next call then builds a new one
  // instead of using a dangling pointer.
  static QPointer<frmPrintMap> one;
  if (!one) one = new frmPrintMap;
  return *one;
}

void frmPrintMap::showEvent(QShowEvent* event) {
  // A spontaneous show comes from the window system, for example on restoring a minimised window;
  // resetting then would wipe what the user has typed.
  if (!event->spontaneous()) {
    CentreOnScreen(this);
    Form_Load();
  }
  QDialog::showEvent(event);
}

void frmPrintMap::Form_Load() {
  SSTab1->SetTab(0);
  Option1->setChecked(true);
  for (QLineEdit* ratio : {Text2, Text4, Text5}) ratio->setText(QStringLiteral("50000"));
  Text1->clear();
  Text3->clear();
  // No factor is preselected. Until the user picks one the text is empty, and Command1_Click skips
  // the picture and copy modes that need it.
  Combo1->setCurrentIndex(-1);
  Combo2->setCurrentIndex(-1);
  // The user's default printer. With none installed nothing is said here:
  // pictures and the clipboard need no printer, and the print modes warn.
  const QStringList printers = vb::PrinterObject::Printers();
  if (printers.isEmpty()) return;
  const QString preferred = vb::PrinterObject::DefaultPrinterName();
  // Makes the default printer current again at each opening, replacing a printer chosen in an
  // earlier print dialog; without a named default the first in the list is used.
  vb::Printer().SetDeviceName(preferred.isEmpty() ? printers.front() : preferred);
}

// Missing input in the picture and copy modes is passed over without a message. The beep at the
// end sounds in every case, so it marks the end of the handling and not success.
void frmPrintMap::Command1_Click() {
  const QString mode = SSTab1->Caption();
  if (mode == QStringLiteral("普通打印")) {
    PrintPlain();
  } else if (mode == QStringLiteral("比例尺打印")) {
    PrintAtScale();
  } else if (mode == QStringLiteral("输出图像文件")) {
    if (!Text1->text().trimmed().isEmpty() && !Combo1->currentText().trimmed().isEmpty())
      SavePicture(Text1->text(), vb::Val(Combo1->currentText()));
  } else if (mode == QStringLiteral("比例尺输出图像")) {
    double factor = 0;
    // The order of the tests matters: RatioFactor can show a message, so it runs only once the
    // ratio is numeric and a file name is there.
    if (vb::IsNumeric(Text4->text()) && !Text3->text().trimmed().isEmpty() &&
        RatioFactor(Text4, &factor))
      SavePicture(Text3->text(), factor, vb::CDbl(Text4->text()));
  } else if (mode == QStringLiteral("复制到剪贴板")) {
    if (!Combo2->currentText().trimmed().isEmpty()) CopyPicture(vb::Val(Combo2->currentText()));
  } else if (mode == QStringLiteral("比例尺复制")) {
    double factor = 0;
    if (RatioFactor(Text5, &factor)) CopyPicture(factor);
  }
  vb::Beep();
}

// The N of 1:N at which the map now stands on the screen, taking the extent in metres. A map 960
// pixels wide at 15 twips per pixel is 10 inches wide; an extent of 5000 then gives 5000 × 39.37 /
// 10 = 19685. The result is 0 without a map or width, which also avoids dividing by zero.
long long frmPrintMap::CurrentScale() const {
  if (!myMap || myMap->width() <= 0) return 0;
  const double inches = myMap->width() * vb::Screen::TwipsPerPixelX() / 1440.0;
  return static_cast<long long>(std::floor(myMap->Extent().Width() * 39.37 / inches));
}

// The strings must match those in clsPTSobj::InchesPerUnit to the letter, because PrintNow refuses
// to print when that returns 0. A projected system with a unit other than the two tested codes
// counts as Meters.
QString frmPrintMap::MapUnits() const {
  const mo::CoordSys cs = myMap ? myMap->CoordinateSystem() : mo::CoordSys();
  if (cs.IsGeoCoordSys()) return QStringLiteral("Decimal Degrees");
  if (cs.IsProjected()) {
    const int unit = cs.AsProjCoordSys().Unit().Type();
    if (unit == 9002 || unit == 9003) return QStringLiteral("Feet");
  }
  return QStringLiteral("Meters");
}

// Only informs and does not stop the caller, since the dialog that follows can still print to a
// PDF file.
void frmPrintMap::WarnWithoutPrinter() {
  if (vb::PrinterObject::Printers().isEmpty())
    vb::MsgBox(QStringLiteral("您没有安装打印机,请安装打印机！"), vb::vbExclamation, QStringLiteral("系统提示"));
}

void frmPrintMap::PrintPlain() {
  WarnWithoutPrinter();
  clsPrintDialog dialog;
  dialog.Flags = kPrintFlags;
  if (!dialog.ShowPrinter() || !myMap) return;  // a cancelled dialog prints nothing
  vb::PrinterObject& printer = vb::Printer();
  // Read after the dialog has stored its own orientation. The radio buttons override that for this
  // page only, and it is put back whether or not printing worked, before any message appears.
  const int orientation = printer.Orientation();
  printer.SetOrientation(Option2->isChecked() ? vb::vbPRORPortrait : vb::vbPRORLandscape);
  QString why;
  // The empty rectangle makes PrintMapPage fill the whole printable area.
  const bool printed = PrintMapPage(*myMap, dialog.OutputFile, QRectF(), &why);
  printer.SetOrientation(orientation);
  if (!printed) vb::MsgBox(why, vb::vbCritical, kError);
}

void frmPrintMap::PrintAtScale() {
  if (Text2->text().trimmed().isEmpty()) return;
  WarnWithoutPrinter();
  clsPrintDialog dialog;
  dialog.Flags = kPrintFlags;
  if (!dialog.ShowPrinter()) return;
  clsPTSobj pts;
  // No null check is needed here, as PrintNow reports a missing map itself.
  pts.myMap = myMap;
  pts.MapUnits = MapUnits();
  pts.OutputFile = dialog.OutputFile;
  // Stays false when the text is not numeric and CLng is never called, so the one test below
  // covers that case along with a failed conversion.
  bool ok = false;
  const qint32 ratio = vb::IsNumeric(Text2->text()) ? vb::CLng(Text2->text(), &ok) : 0;
  if (!ok) {
    vb::MsgBox(QStringLiteral("请输入您的打印比例尺."), vb::vbCritical, QStringLiteral("Stop"));
    return;
  }
  if (ratio <= 0) {
    vb::MsgBox(QStringLiteral("比例尺必须大于0."), vb::vbCritical, QStringLiteral("Stop"));
    return;
  }
  pts.RatioScale = ratio;
  QString why;
  // An empty text means a check or the user stopped the print inside PrintNow, which has already
  // dealt with it; a second message would be wrong.
  if (!pts.PrintNow(&why) && !why.isEmpty()) vb::MsgBox(why, vb::vbCritical, kError);
}

// The factor is the current scale divided by the wanted one: from 1:20000 on the screen, 1:50000
// gives 0.4 and 1:10000 gives 2. Text that is not numeric fails silently, a ratio of 0 or less
// fails with a message, and *factor is left untouched in both cases.
bool frmPrintMap::RatioFactor(QLineEdit* ratio, double* factor) {
  const long long scale = CurrentScale();
  if (!vb::IsNumeric(ratio->text())) return false;
  const double n = vb::CDbl(ratio->text());
  // Written as a negation so that a NaN would be refused as well.
  if (!(n > 0)) {
    vb::MsgBox(QStringLiteral("比例尺必须大于0."), vb::vbCritical, kError);
    return false;
  }
  *factor = static_cast<double>(scale) / n;
  return true;
}

// Takes what follows the last dot, in upper case, and compares it with whole entries: "a.b.jpeg"
// gives JPEG and matches "JPG;JPEG", while "x.jp" matches nothing. A name without an extension or
// with an unlisted one gives -1, which SavePicture tests for.
int frmPrintMap::PictureExportType(const QString& file) {
  const QString ext = QFileInfo(file.trimmed()).suffix().toUpper();
  if (ext.isEmpty()) return -1;
  for (const PictureFormat& f : kPictureFormats)
    if (QString::fromLatin1(f.extensions).split(QLatin1Char(';')).contains(ext)) return f.exportType;
  return -1;
}

// Builds description and pattern pairs joined by "|". The second row, for instance, becomes
// "JPEG图片(*.JPG;*.JPEG)|*.JPG;*.JPEG".
QString frmPrintMap::PictureFilter() {
  QStringList pairs;
  for (const PictureFormat& f : kPictureFormats) {
    QStringList patterns;
    for (const QString& ext : QString::fromLatin1(f.extensions).split(QLatin1Char(';')))
      patterns << QStringLiteral("*.") + ext;
    const QString joined = patterns.join(QLatin1Char(';'));
    pairs << QString::fromUtf8(f.name) + QLatin1Char('(') + joined + QLatin1Char(')') << joined;
  }
  return pairs.join(QLatin1Char('|'));
}

// A ratio above 0 chooses ExportMapAtRatio, which gets the ratio along with the factor; otherwise
// the factor alone sets the size. The type is settled from the trimmed path before anything is
// written, so an unsuitable name creates no file.
void frmPrintMap::SavePicture(const QString& file, double factor, double ratio) {
  if (!myMap) return;
  const QString path = file.trimmed();
  const int type = PictureExportType(path);
  if (type < 0) {
    vb::MsgBox(QStringLiteral("图片文件“%1”的扩展名不是可以输出的图片格式,请用 .png、.jpg、.svg 或 .bmp。")
                   .arg(QDir::toNativeSeparators(path)),
               vb::vbExclamation, QStringLiteral("提示"));
    return;
  }
  bool written = false;
  {
    // The inner block ends the wait cursor before either message box opens.
    WaitCursor wait;
    written = ratio > 0 ? myMap->ExportMapAtRatio(type, path, factor, ratio)
                        : myMap->ExportMap(type, path, factor, 2);
  }
  if (!written) {
    vb::MsgBox(QStringLiteral("图片文件“%1”不能写入。").arg(QDir::toNativeSeparators(path)),
               vb::vbCritical, kError);
    return;
  }
  vb::MsgBox(QStringLiteral("图片已保存到：\n") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
             vb::vbInformation, QStringLiteral("提示"));
}

void frmPrintMap::CopyPicture(double factor) {
  if (!myMap) return;
  WaitCursor wait;
  myMap->CopyMap(factor);
}

// Returns an empty string when the dialog is cancelled. The filter the user picked is not passed
// back, since the extension of the name alone decides the format.
QString frmPrintMap::PictureFile() {
  ctl::CommonDialog dialog;
  dialog.SetFileName(QString());
  dialog.SetFilter(PictureFilter());
  dialog.SetDialogTitle(QStringLiteral("请选择保存文件的位置"));
  dialog.SetFilterIndex(0);
  dialog.SetInitDir(QString());
  dialog.SetOwner(this);
  return dialog.ShowSave() ? dialog.FileName().trimmed() : QString();
}

// A cancelled dialog therefore empties the field, and the confirm button then saves nothing until
// a name is entered.
void frmPrintMap::Command3_Click() { Text1->setText(PictureFile()); }

void frmPrintMap::Command4_Click() { Text3->setText(PictureFile()); }
