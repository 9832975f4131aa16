#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

#include "foundation/UserDocuments.h"
#include "map/display/MoScaleBar.h"
#include "output/MoPrintMap.h"
#include "output/clsPTSobj.h"
#include "output/clsPrintDialog.h"
#include "output/frmPrintMap.h"
#include "platform/ctl/SSTab.h"
#include "platform/mo/Map.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/App.h"
#include "platform/vb/Printer.h"
#include "platform/vb/Screen.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/PdfPages.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

bool NoPrinter() { return vb::PrinterObject::Printers().isEmpty(); }

// The printer object as a test found it, put back at its end.
struct PrinterScope {
  PrinterScope()
      : name(vb::Printer().DeviceName()),
        orientation(vb::Printer().Orientation()),
        copies(vb::Printer().Copies()) {}
  ~PrinterScope() {
    vb::Printer().SetDeviceName(name);
    vb::Printer().SetOrientation(orientation);
    vb::Printer().SetCopies(copies);
    vb::Printer().SetScaleMode(vb::vbTwips);
  }
  QString name;
  int orientation, copies;
};

// A project with one patch 1000 m wide and 600 m high, drawn in black
// outline only, on a map of 600 × 400 pixels showing 1500 × 1000 m with the
// patch in the middle.
class MapOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("P1"), kX0, kY0, 1000, 600));
    mo::Symbol outline;
    outline.SetSymbolType(mo::moFillSymbol);
    outline.SetStyle(mo::moTransparentFill);
    outline.SetOutline(true);
    outline.SetOutlineColor(0);
    project.Polygon->SetSymbol(outline);
    map.resize(600, 400);
    map.SetBackColor(0xFFFFFF);
    map.SetCoordinateSystem(project.Polygon->CoordinateSystem());
    ASSERT_TRUE(map.Layers().Add(*project.Polygon));
    map.SetExtent(mo::Rectangle(kX0 - 250, kY0 + 800, kX0 + 1250, kY0 - 200));
    window.myMap = &map;
    window.Form_Load();
  }
  void TearDown() override { window.hide(); }

  static constexpr double kX0 = 500000, kY0 = 4500000;
  testing_support::ProjectFixture project;
  mo::Map map;
  frmPrintMap window;
  QTemporaryDir dir;
  PrinterScope printer;
};

}  // namespace

// --- the print dialog's page numbers ------------------------------------------

TEST(clsPrintDialog, PageNumbersKeepTheirOrder) {
  struct Case {
    const char* name;
    int from, to;            // set first, in this order
    char set;                // then this one
    int value;
    int min, fromPage, toPage, max;
  };
  const Case cases[] = {
      {"negative min", 0, 0, 'n', -5, 0, 0, 0, 0},
      {"min raises the rest", 2, 4, 'n', 6, 6, 6, 6, 6},
      {"max lowers the rest", 7, 9, 'x', 3, 0, 3, 3, 3},
      {"from raises to and max", 1, 2, 'f', 5, 0, 5, 5, 5},
      {"to lowers from", 4, 8, 't', 2, 0, 2, 2, 8},
  };
  for (const Case& c : cases) {
    clsPrintDialog d;
    d.SetFromPage(c.from);
    d.SetToPage(c.to);
    switch (c.set) {
      case 'n': d.SetMin(c.value); break;
      case 'f': d.SetFromPage(c.value); break;
      case 't': d.SetToPage(c.value); break;
      case 'x': d.SetMax(c.value); break;
    }
    EXPECT_EQ(d.Min(), c.min) << c.name;
    EXPECT_EQ(d.FromPage(), c.fromPage) << c.name;
    EXPECT_EQ(d.ToPage(), c.toPage) << c.name;
    EXPECT_EQ(d.Max(), c.max) << c.name;
  }
}

TEST(clsPrintDialog, ConfirmedChoiceBecomesTheCurrentPrinterCancelledOneChangesNothing) {
  PrinterScope scope;
  vb::Printer().SetOrientation(vb::vbPRORPortrait);
  vb::Printer().SetCopies(1);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("chosen.pdf"));
  {
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Print);
    clsPrintDialog d;
    d.Flags = ctl::cdlPDDisablePrintToFile;
    EXPECT_FALSE(d.ShowPrinter());
    EXPECT_EQ(vb::Printer().Orientation(), vb::vbPRORPortrait);
    EXPECT_EQ(vb::Printer().Copies(), 1);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    // With no printer installed a PDF file is offered all the same.
    EXPECT_EQ(dialogs.Requests()[0].printToFile, NoPrinter());

    dialogs.Cancel(ctl::DialogKind::Print);
    d.CancelError = true;
    EXPECT_THROW(d.ShowPrinter(), PrintDialogCancelled);
  }
  if (!NoPrinter()) GTEST_SKIP() << "a printer is installed: the file choice is not offered";
  ScriptedDialogs dialogs;
  dialogs.Print(QString(), pdf, vb::vbPRORLandscape, 3);
  clsPrintDialog d;
  ASSERT_TRUE(d.ShowPrinter());
  EXPECT_EQ(d.OutputFile, pdf);
  EXPECT_EQ(vb::Printer().Orientation(), vb::vbPRORLandscape);
  EXPECT_EQ(vb::Printer().Copies(), 3);
  EXPECT_TRUE(vb::Printer().OutputFileName().isEmpty()) << "the file is for one document only";
}

// --- printing at a scale -------------------------------------------------------

TEST(clsPTSobj, ChecksComeInOrderBeforeThePrinterIsTouched) {
  struct Case {
    const char* units;
    bool map;
    int ratio;
    double inch;
    const char* message;
  };
  const Case cases[] = {
      {"meters", false, 5000, 0, "Map units property not correctly set.\r\nSet it as a string, FEET, METERS, or DD."},
      {"Meters", false, 5000, 0, "Please set mymap property before using\r\nthe PrintNow method."},
      {"Meters", true, 0, 0, "Please set the RatioScale or OneInchToScale property\r\nbefore using the PrintNow method."},
      {"Meters", true, -10, 0, "比例尺必须大于0."},
  };
  mo::Map map;
  for (const Case& c : cases) {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, QString::fromUtf8(c.message));
    clsPTSobj pts;
    pts.MapUnits = QString::fromUtf8(c.units);
    pts.myMap = c.map ? &map : nullptr;
    pts.RatioScale = c.ratio;
    pts.OneInchToUnits = c.inch;
    EXPECT_FALSE(pts.PrintNow()) << c.units;
  }
}

TEST(clsPTSobj, PlacesTheMapInTheMiddleOfThePrintableArea) {
  // 1000 × 700 m at 1:5000 on 8.00 × 10.50 inches at 2.4 twips per pixel.
  const double w = 39.37 * 1000 / 5000, h = 39.37 * 700 / 5000;
  // In whole pixels, 38, 1496, 4724 and 3307; drawn unrounded, so that the
  // map keeps its ratio exactly.
  const QRectF place = clsPTSobj::PagePlacement(8.0, 10.5, 2.4, 2.4, w, h);
  EXPECT_EQ(place.toRect(), QRect(38, 1496, 4724, 3307));
  EXPECT_DOUBLE_EQ(place.width(), w * 600);
  EXPECT_EQ(clsPTSobj::InchesPerUnit(QStringLiteral("Feet")), 12);
  EXPECT_EQ(clsPTSobj::InchesPerUnit(QStringLiteral("Decimal Degrees")), 4322893.46);
  EXPECT_EQ(clsPTSobj::InchesPerUnit(QStringLiteral("DD")), 0);
}

TEST_F(MapOutput, PaperCheckAndConfirmationStopThePrint) {
  const QString pdf = dir.filePath(QStringLiteral("scale.pdf"));
  clsPTSobj pts;
  pts.myMap = &map;
  pts.MapUnits = QStringLiteral("Meters");
  pts.OutputFile = pdf;
  // 1500 m across at 1:1200 is 49 inches: wider than any sheet; only the
  // width is named although the map is higher than the sheet too.
  pts.RatioScale = 1200;
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    EXPECT_FALSE(pts.PrintNow());
    const QString said = answers.PromptTexts().value(0);
    EXPECT_TRUE(said.startsWith(QStringLiteral("您给的比例尺太大，已经超出了打印纸的范围.\r\n\r\n您的打印机支持 ")));
    EXPECT_TRUE(said.contains(QStringLiteral(" inches 宽,\r\n但是您给的比例尺是 1:1200 使此图的宽度为 49.21 inches.")))
        << said.toStdString();
  }
  EXPECT_DOUBLE_EQ(pts.OneInchToUnits, 1200 / 39.37);
  // From the ratio given as one inch of paper; "No" prints nothing.
  pts.RatioScale = 0;
  pts.OneInchToUnits = 254;
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbNo);
    EXPECT_FALSE(pts.PrintNow());
    EXPECT_EQ(pts.RatioScale, 10000) << "254 × 39.37 = 9999.98";
    const QString said = answers.PromptTexts().value(0);
    EXPECT_TRUE(said.startsWith(QStringLiteral("你想继续吗？\r\n纸张: \r\n")));
    EXPECT_TRUE(said.contains(QStringLiteral("将要打印的图形: \r\n5.91 inches 宽\r\n3.94 inches 高\r\n")));
    EXPECT_TRUE(said.endsWith(QStringLiteral("当前比例尺：\r\n1:10000\r\n\r\nSCALE TO MAP UNITS\r\n一 inch 等于 254.00米")))
        << said.toStdString();
  }
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(MapOutput, ConfirmationNamesTheMapUnit) {
  clsPTSobj pts;
  pts.myMap = &map;
  pts.MapUnits = QStringLiteral("Feet");
  pts.RatioScale = 5000;
  ScriptedResponder answers;
  answers.Msg(vb::vbNo);
  EXPECT_FALSE(pts.PrintNow());
  EXPECT_TRUE(answers.PromptTexts().value(0).endsWith(QStringLiteral("英尺")));
}

// --- the window --------------------------------------------------------------

// Opening says nothing of the printer, installed or not: a picture or the
// clipboard needs none (the print modes warn, below).
TEST_F(MapOutput, OpensAfreshWithoutAPrinterWarning) {
  window.Text2->setText(QStringLiteral("1"));
  window.Text1->setText(QStringLiteral("x.svg"));
  window.Combo1->setCurrentIndex(3);
  window.SSTab1->SetTab(4);
  window.Option2->setChecked(true);
  {
    ScriptedResponder answers;
    window.show();
    EXPECT_TRUE(answers.Prompts().empty());
  }
  EXPECT_EQ(window.SSTab1->Caption(), QStringLiteral("普通打印"));
  EXPECT_TRUE(window.Option1->isChecked());
  for (QLineEdit* ratio : {window.Text2, window.Text4, window.Text5})
    EXPECT_EQ(ratio->text(), QStringLiteral("50000"));
  EXPECT_TRUE(window.Text1->text().isEmpty());
  EXPECT_EQ(window.Combo1->currentIndex(), -1);
  EXPECT_EQ(window.Combo1->count(), 10);
  EXPECT_EQ(window.Combo2->currentText(), QString());
}

TEST_F(MapOutput, ShowOpensNothingForAMapWithoutLayers) {
  mo::Map empty;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    shown = frmPrintMap::Instance().isVisible();
    frmPrintMap::Instance().reject();
  });
  MoPrintMap().Show(&empty);
  QApplication::processEvents();
  EXPECT_FALSE(shown);
}

TEST_F(MapOutput, CurrentScaleIsTheExtentOverTheControlWidth) {
  // 1500 m over 600 pixels.
  const double inches = 600 * vb::Screen::TwipsPerPixelX() / 1440.0;
  EXPECT_EQ(window.CurrentScale(), static_cast<long long>(std::floor(1500 * 39.37 / inches)));
  EXPECT_EQ(window.MapUnits(), QStringLiteral("Meters"));
}

TEST_F(MapOutput, PicturesAndClipboardAtAFactorOrARatio) {
  const QString svg = dir.filePath(QStringLiteral("map.svg"));
  const long long scale = window.CurrentScale();
  ScriptedResponder answers;
  ScriptedDialogs dialogs;

  // No factor chosen, or no file: nothing.
  window.SSTab1->SetTab(2);
  window.Text1->setText(svg);
  window.Command1_Click();
  EXPECT_FALSE(QFile::exists(svg));
  window.Combo1->setCurrentIndex(1);  // 2
  answers.Msg(vb::vbOK, QStringLiteral("图片已保存到：\n") + QDir::toNativeSeparators(svg));
  window.Command1_Click();
  QFile file(svg);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray picture = file.readAll();
  EXPECT_TRUE(picture.contains("<svg"));
  EXPECT_TRUE(picture.contains("width=\"1200\"")) << "twice the map's size";
  file.close();
  QFile::remove(svg);

  // The save dialog offers the picture formats; a cancelled one empties the box.
  dialogs.Save(svg).Cancel(ctl::DialogKind::Save);
  window.SSTab1->SetTab(3);
  window.Command4_Click();
  EXPECT_EQ(window.Text3->text(), svg);
  EXPECT_EQ(dialogs.Requests()[0].filter,
            QStringLiteral("PNG图片(*.PNG)|*.PNG|JPEG图片(*.JPG;*.JPEG)|*.JPG;*.JPEG|"
                           "SVG图片(*.SVG)|*.SVG|BMP图片(*.BMP)|*.BMP"));
  EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择保存文件的位置"));
  // At the ratio of half the current scale the picture is twice as large.
  window.Text4->setText(QString::number(scale / 2.0, 'f', 1));
  answers.Msg(vb::vbOK);
  window.Command1_Click();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("width=\"1200\""));
  file.close();
  // A ratio of 0 is refused.
  answers.Msg(vb::vbOK, QStringLiteral("比例尺必须大于0."));
  window.Text4->setText(QStringLiteral("0"));
  window.Command1_Click();
  EXPECT_EQ(answers.Prompts().back().title, QStringLiteral("错误信息"));
  window.Command4_Click();
  EXPECT_TRUE(window.Text3->text().isEmpty());
  // A picture that cannot be written says so.
  window.SSTab1->SetTab(2);
  window.Text1->setText(dir.filePath(QStringLiteral("no/such/folder/map.svg")));
  answers.Msg(vb::vbOK);
  window.Command1_Click();
  EXPECT_TRUE(answers.Prompts().back().prompt.contains(QStringLiteral("不能写入")));

  // The clipboard gets an image of the map at the factor or the ratio.
  QApplication::clipboard()->clear();
  window.SSTab1->SetTab(4);
  window.Command1_Click();
  EXPECT_TRUE(QApplication::clipboard()->image().isNull()) << "no factor chosen";
  window.Combo2->setCurrentIndex(2);  // 3
  window.Command1_Click();
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(1800, 1200));
  window.SSTab1->SetTab(5);
  window.Text5->setText(QString::number(scale));
  window.Command1_Click();
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(600, 400));
  const mo::Rectangle e = map.Extent();
  EXPECT_DOUBLE_EQ(e.Width(), 1500) << "no mode changes the map";
}

// A picture's size on paper, read back from the file: a raster picture's
// pixels over the resolution it declares, an SVG's width and height in mm.
QSizeF PaperSizeMm(const QString& path) {
  if (path.endsWith(QStringLiteral(".svg"))) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QSizeF();
    const QString head = QString::fromUtf8(file.read(2000));
    const QRegularExpression w(QStringLiteral("<svg[^>]*\\swidth=\"([0-9.]+)mm\"")),
        h(QStringLiteral("<svg[^>]*\\sheight=\"([0-9.]+)mm\""));
    return QSizeF(w.match(head).captured(1).toDouble(), h.match(head).captured(1).toDouble());
  }
  const QImage img(path);
  if (img.isNull() || img.dotsPerMeterX() <= 0 || img.dotsPerMeterY() <= 0) return QSizeF();
  return QSizeF(img.width() * 1000.0 / img.dotsPerMeterX(), img.height() * 1000.0 / img.dotsPerMeterY());
}

// At a ratio the picture measures the ground shown over the ratio on paper,
// in every format: the 1500 × 1000 m shown make 150 × 100 mm at 1:10,000,
// twice that at 1:5,000 and half at 1:20,000, and the scale bar drawn on it
// names the ratio. At a factor the picture keeps the map's size on screen.
TEST_F(MapOutput, PictureAtARatioMeasuresTheGroundOverTheRatio) {
  QWidget owner;
  MoScaleBar bar(vb::App::Path() + QStringLiteral("/Model/ScaleBarSymbol.XML"));
  bar.Ini(&map, &owner);
  bar.ShowAtRightBotton(true, 3000, 300);
  const struct {
    int ratio;
    QSizeF mm;
  } ratios[] = {{10000, {150, 100}}, {5000, {300, 200}}, {20000, {75, 50}}};
  for (const char* extension : {"png", "jpg", "bmp", "svg"}) {
    for (const auto& r : ratios) {
      const QString path = dir.filePath(QStringLiteral("ratio%1.%2").arg(r.ratio).arg(QLatin1String(extension)));
      SCOPED_TRACE(path.toStdString());
      ScriptedResponder answers;
      answers.Msg(vb::vbOK, QStringLiteral("图片已保存到：\n") + QDir::toNativeSeparators(path));
      window.SSTab1->SetTab(3);
      window.Text3->setText(path);
      window.Text4->setText(QString::number(r.ratio));
      window.Command1_Click();
      const QSizeF mm = PaperSizeMm(path);
      EXPECT_NEAR(mm.width(), r.mm.width(), 0.5);
      EXPECT_NEAR(mm.height(), r.mm.height(), 0.5);
      if (QLatin1String(extension) == QLatin1String("svg")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The texts of the picture, whose runs the SVG writes one by one.
        QString texts;
        static const QRegularExpression run(QStringLiteral(">([^<]*)</text>"));
        for (auto it = run.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
          texts += it.next().captured(1).simplified().remove(u' ');
        EXPECT_TRUE(texts.contains(QStringLiteral("比例尺1：%1").arg(r.ratio)))
            << "the scale bar names the picture's ratio: " << texts.toStdString();
      }
    }
  }
  // At the factor 3 the picture has three times the pixels and the map's
  // size on screen.
  const QString png = dir.filePath(QStringLiteral("factor.png"));
  ScriptedResponder answers;
  answers.Msg(vb::vbOK);
  window.SSTab1->SetTab(2);
  window.Text1->setText(png);
  window.Combo1->setCurrentIndex(2);
  window.Command1_Click();
  EXPECT_EQ(QImage(png).size(), QSize(1800, 1200));
  const double screenMm = 600 * vb::Screen::TwipsPerPixelX() / 1440.0 * 25.4;
  EXPECT_NEAR(PaperSizeMm(png).width(), screenMm, 0.5);
}

// The picture is written in the format its name's extension asks for, in
// either mode, and the user is told where it went; a name of no picture
// extension writes nothing and says which extensions there are.
TEST_F(MapOutput, PictureFormatFollowsTheFileExtension) {
  const struct {
    const char* name;
    QByteArray magic;  // the file's first bytes; empty: no file
  } cases[] = {
      {"map_out.png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
      {"map.PNG", QByteArray("\x89PNG", 4)},
      {"map.jpg", QByteArray("\xFF\xD8\xFF", 3)},
      {"map.jpeg", QByteArray("\xFF\xD8\xFF", 3)},
      {"map.bmp", QByteArray("BM")},
      {"map.svg", QByteArray("<?xml")},
      {"map.gif", QByteArray()},
      {"map", QByteArray()},
  };
  for (int tab : {2, 3}) {
    for (const auto& c : cases) {
      const QString path = dir.filePath(QString::fromUtf8(c.name));
      SCOPED_TRACE((path + QStringLiteral(" on tab %1").arg(tab)).toStdString());
      QFile::remove(path);
      ScriptedResponder answers;
      answers.Msg(vb::vbOK);
      window.SSTab1->SetTab(tab);
      if (tab == 2) {
        window.Text1->setText(path);
        window.Combo1->setCurrentIndex(0);
      } else {
        window.Text3->setText(path);
        window.Text4->setText(QString::number(window.CurrentScale()));
      }
      window.Command1_Click();
      ASSERT_EQ(answers.Prompts().size(), 1u);
      QFile file(path);
      if (c.magic.isEmpty()) {
        EXPECT_FALSE(file.exists());
        EXPECT_TRUE(answers.Prompts()[0].prompt.contains(QStringLiteral(".png、.jpg、.svg 或 .bmp")))
            << answers.Prompts()[0].prompt.toStdString();
        continue;
      }
      EXPECT_EQ(answers.Prompts()[0].prompt,
                QStringLiteral("图片已保存到：\n") + QDir::toNativeSeparators(path));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.read(c.magic.size()), c.magic);
      if (QByteArray(c.name).endsWith("png") || QByteArray(c.name).endsWith("PNG")) {
        file.close();
        EXPECT_EQ(QImage(path).size(), QSize(600, 400)) << "the map's size at factor 1";
      }
    }
  }
}

const QString kNoPrinter = QStringLiteral("您没有安装打印机,请安装打印机！");

// With no printer installed each print mode warns before its print dialog.
TEST_F(MapOutput, CancelledPrintDialogPrintsNothing) {
  ScriptedResponder answers;
  ScriptedDialogs dialogs;
  // A blank ratio: not even the dialog.
  window.SSTab1->SetTab(1);
  window.Text2->setText(QStringLiteral("  "));
  window.Command1_Click();
  EXPECT_EQ(dialogs.Requests().size(), 0u);
  // Cancelled in either mode: no job, no file.
  dialogs.Cancel(ctl::DialogKind::Print).Cancel(ctl::DialogKind::Print);
  if (NoPrinter()) answers.Msg(vb::vbOK, kNoPrinter).Msg(vb::vbOK, kNoPrinter);
  window.Text2->setText(QStringLiteral("10000"));
  window.Command1_Click();
  window.SSTab1->SetTab(0);
  window.Command1_Click();
  EXPECT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].flags, 0x80006);
  EXPECT_TRUE(QDir(UserDocumentFolder()).entryList({vb::App::EXEName() + QStringLiteral("*.pdf")}).isEmpty());
  EXPECT_EQ(answers.Prompts().size(), NoPrinter() ? 2u : 0u);
  for (const ScriptedResponder::Prompt& p : answers.Prompts()) {
    EXPECT_EQ(p.title, QStringLiteral("系统提示"));
    EXPECT_EQ(p.buttons, vb::vbExclamation);
  }
  // A ratio that is no number: the dialog, then the message.
  if (!NoPrinter()) return;
  dialogs.Print(QString(), dir.filePath(QStringLiteral("never.pdf")));
  answers.Msg(vb::vbOK, kNoPrinter).Msg(vb::vbOK, QStringLiteral("请输入您的打印比例尺."));
  window.SSTab1->SetTab(1);
  window.Text2->setText(QStringLiteral("abc"));
  window.Command1_Click();
  EXPECT_EQ(answers.Prompts().back().title, QStringLiteral("Stop"));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.pdf"))));
}

// The patch 1000 m wide printed at 1:10,000 measures 10 cm on the page.
TEST_F(MapOutput, PrintsAtARatioScaleToPdf) {
  if (!NoPrinter()) GTEST_SKIP() << "a printer is installed: its dialog offers no PDF file";
  const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
  // The map's scale bar, which names the scale the map is printed at.
  QWidget owner;
  MoScaleBar bar(vb::App::Path() + QStringLiteral("/Model/ScaleBarSymbol.XML"));
  bar.Ini(&map, &owner);
  bar.ShowAtRightBotton(true, 3000, 300);
  ScriptedResponder answers;
  ScriptedDialogs dialogs;
  dialogs.Print(QString(), pdf, vb::vbPRORPortrait);
  answers.Msg(vb::vbOK, kNoPrinter).Msg(vb::vbYes);  // the confirmation
  window.SSTab1->SetTab(1);
  window.Text2->setText(QStringLiteral("10000"));
  window.Command1_Click();
  ASSERT_TRUE(answers.PromptTexts().value(1).contains(QStringLiteral("1:10000")));
  ASSERT_TRUE(QFile::exists(pdf));

  const int dpi = 300;
  const QImage page = testing_support::PdfPageImage(pdf, dpi);
  ASSERT_FALSE(page.isNull());
  // The vertical edges of the patch on the row through its middle: their
  // centres, so that the line width does not count.
  std::vector<double> edges;
  const int y = page.height() / 2;
  // The map is centred on the page, so the page's middle row crosses the
  // patch.
  int runStart = -1;
  for (int x = 0; x <= page.width(); ++x) {
    const bool dark = x < page.width() && qGray(page.pixel(x, y)) < 128;
    if (dark && runStart < 0) runStart = x;
    if (!dark && runStart >= 0) {
      edges.push_back((runStart + x - 1) / 2.0);
      runStart = -1;
    }
  }
  ASSERT_EQ(edges.size(), 2u) << "the two vertical edges of the patch";
  const double mm = (edges[1] - edges[0]) / dpi * 25.4;
  EXPECT_NEAR(mm, 100.0, 0.5);
  EXPECT_TRUE(testing_support::FindWord(testing_support::PdfWords(pdf), QStringLiteral("1：10000")))
      << "the scale bar names the printed scale, not the window's";
  EXPECT_NE(bar.GetScale(), 10000);
}

// "普通打印" fills one page in the orientation chosen on the tab.
TEST_F(MapOutput, PlainPrintFollowsTheOrientationOption) {
  if (!NoPrinter()) GTEST_SKIP() << "a printer is installed: its dialog offers no PDF file";
  for (const bool portrait : {false, true}) {
    const QString pdf = dir.filePath(portrait ? QStringLiteral("portrait.pdf") : QStringLiteral("landscape.pdf"));
    ScriptedDialogs dialogs;
    dialogs.Print(QString(), pdf);
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, kNoPrinter);
    window.SSTab1->SetTab(0);
    (portrait ? window.Option2 : window.Option1)->setChecked(true);
    window.Command1_Click();
    const QImage page = testing_support::PdfPageImage(pdf, 30);
    ASSERT_FALSE(page.isNull()) << pdf.toStdString();
    EXPECT_EQ(page.width() < page.height(), portrait) << pdf.toStdString();
  }
  EXPECT_EQ(vb::Printer().Orientation(), vb::vbPRORPortrait) << "the printer's own orientation is kept";
}
