#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include "documents/certificate/VBPrint.h"
#include "platform/ctl/PictureBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Printer.h"
#include "platform/vb/Screen.h"
#include "tests/support/PdfPages.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::FindWord;
using testing_support::PdfPageImage;
using testing_support::PdfWords;

namespace {

// A page box of a size in twips, white, with labels placed in twips.
struct PageBox {
  PageBox(double widthTwips, double heightTwips) {
    box.SetBackColor(0xFFFFFF);
    box.SetAutoRedraw(true);
    box.resize(vb::Screen::PxX(widthTwips), vb::Screen::PxY(heightTwips));
  }
  QLabel* AddLabel(const QString& text, double leftTwips, double topTwips) {
    auto* l = new QLabel(text, &box);
    QFont f = l->font();
    f.setPointSize(12);
    l->setFont(f);
    l->move(vb::Screen::PxX(leftTwips), vb::Screen::PxY(topTwips));
    l->adjustSize();
    return l;
  }
  // A solid black square of `side` twips drawn on the box at (x, y).
  void Mark(double x, double y, double side) {
    box.Line(x, y, x + side, y + side, 0, ctl::PictureBox::BoxFilled);
  }
  ctl::PictureBox box;
};

// Pages of one test go to PDF files of its own folder, never to a printer.
struct PdfPrinter {
  PdfPrinter() { vb::Printer().SetOutputFileName(Next()); }
  ~PdfPrinter() { vb::Printer().SetOutputFileName(QString()); }
  QString Next() {
    file = dir.path() + QStringLiteral("/page%1.pdf").arg(++count);
    vb::Printer().SetOutputFileName(file);
    return file;
  }
  QTemporaryDir dir;
  QString file;
  int count = 0;
};

bool Dark(const QImage& img, double xTwips, double yTwips, double twipsPerPixel) {
  const QColor c = img.pixelColor(int(xTwips / twipsPerPixel), int(yTwips / twipsPerPixel));
  return c.lightness() < 80;
}

}  // namespace

// Labels keep their twips positions on paper: flush left, 350 twips above the
// top of the printable area (a PDF page has no margin).
TEST(VBPrint, PrintsLabelsAtTheirTwipsPositions) {
  PdfPrinter pdf;
  PageBox page(19320, 13500);
  struct Case {
    const char* text;
    double left, top;
  };
  const Case cases[] = {{"Alpha", 2910, 2090}, {"Bravo", 10780, 4580}, {"Charlie", 7005, 12120}};
  for (const Case& c : cases) page.AddLabel(QString::fromLatin1(c.text), c.left, c.top);
  VBPrint print;
  ASSERT_TRUE(print.PrintPictureBox(&page.box, true, false, false));
  EXPECT_EQ(vb::Printer().LastFile(), pdf.file);
  const auto words = PdfWords(pdf.file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto w = FindWord(words, QString::fromLatin1(c.text));
    ASSERT_TRUE(w);
    EXPECT_NEAR(w->left, c.left, 45);
    EXPECT_NEAR(w->top, c.top - 350, 90);
  }
}

// A quarter turn clockwise: a box point (x, y) lands at (H - y, x), so the
// top edge becomes the right edge; the text turns with the page.
TEST(VBPrint, TurnedPageMovesEveryLabelAQuarterTurn) {
  PdfPrinter pdf;
  PageBox page(19320, 13500);
  QLabel* a = page.AddLabel(QStringLiteral("林权证"), 10590, 6645);
  QLabel* b = page.AddLabel(QStringLiteral("1234567890"), 2000, 11000);
  VBPrint print;
  ASSERT_TRUE(print.PrintPictureBox(&page.box, false, true, false));
  const auto words = PdfWords(pdf.file);
  const double tx = vb::Screen::TwipsPerPixelX(), ty = vb::Screen::TwipsPerPixelY();
  for (QLabel* l : {a, b}) {
    SCOPED_TRACE(l->text().toStdString());
    const auto w = FindWord(words, l->text());
    ASSERT_TRUE(w);
    const double x = l->x() * tx, y = l->y() * ty, wd = l->width() * tx, ht = l->height() * ty;
    // The label's box turned: its centre (x + w/2, y + h/2) goes to
    // (H - y - h/2, x + w/2), less 350 twips vertically.
    EXPECT_NEAR(w->CenterX(), 13500 - y - ht / 2, 120);
    EXPECT_NEAR(w->CenterY(), x + wd / 2 - 350, 120);
    // The turned text runs down the page.
    EXPECT_GT(w->bottom - w->top, w->right - w->left);
  }
}

// A 9000 × 6000 twips box printed turned is 6000 wide and 9000 high on Legal
// paper: the top-left corner comes out top right, the bottom-left corner top
// left, the bottom-right corner bottom left.
TEST(VBPrint, TurnedBoxCornersAndSizeOnLegalPaper) {
  PdfPrinter pdf;
  PageBox page(9000, 6000);
  page.Mark(0, 0, 900);        // top left
  page.Mark(0, 5100, 900);     // bottom left
  page.Mark(8100, 5100, 900);  // bottom right
  VBPrint print;
  ASSERT_TRUE(print.PrintPictureBox(&page.box, true, true, false));
  const int dpi = 72;
  const double tpp = 1440.0 / dpi;
  const QImage img = PdfPageImage(pdf.file, dpi);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), 612);    // 8.5 inches
  EXPECT_EQ(img.height(), 1008);  // 14 inches
  // Printed positions, 350 twips above the top of the page.
  EXPECT_TRUE(Dark(img, 6000 - 450, 450 - 350 + 100, tpp));  // top left → top right
  EXPECT_TRUE(Dark(img, 450, 450 - 350 + 100, tpp));         // bottom left → top left
  EXPECT_TRUE(Dark(img, 450, 8550 - 350, tpp));              // bottom right → bottom left
  EXPECT_FALSE(Dark(img, 6000 - 450, 8550 - 350, tpp));      // top right stays empty
  EXPECT_FALSE(Dark(img, 6000 + 450, 450, tpp));             // nothing beyond the width
  EXPECT_FALSE(Dark(img, 450, 9000 - 350 + 450, tpp));       // nothing below the height
}

// Without the background, the picture and the back colour stay off the
// paper, while what was drawn and the labels print; the box keeps its
// picture and its drawing.
TEST(VBPrint, WithoutBackgroundPrintsOnlyDrawingAndLabels) {
  PdfPrinter pdf;
  PageBox page(6000, 4000);
  QImage form(page.box.size(), QImage::Format_RGB32);
  form.fill(QColor(255, 0, 0));
  page.box.SetPicture(form);
  page.Mark(1000, 1000, 1000);
  page.AddLabel(QStringLiteral("Note"), 3000, 2000);
  const QImage before = page.box.Image();
  VBPrint print;
  ASSERT_TRUE(print.PrintPictureBox(&page.box, false, false, false));
  const int dpi = 72;
  const QImage img = PdfPageImage(pdf.file, dpi);
  ASSERT_FALSE(img.isNull());
  EXPECT_TRUE(Dark(img, 1500, 1500 - 350, 20));
  const QColor paper = img.pixelColor(4500 / 20, 3000 / 20);
  EXPECT_EQ(paper, QColor(Qt::white));
  EXPECT_TRUE(FindWord(PdfWords(pdf.file), QStringLiteral("Note")));
  EXPECT_EQ(page.box.Picture(), form);
  EXPECT_EQ(page.box.Image(), before);

  // With the background the red form prints under the mark.
  pdf.Next();
  ASSERT_TRUE(print.PrintPictureBox(&page.box, true, false, false));
  const QImage withBack = PdfPageImage(pdf.file, dpi);
  const QColor red = withBack.pixelColor(4500 / 20, 3000 / 20);
  EXPECT_GT(red.red(), 200);
  EXPECT_LT(red.green(), 60);
}

// A print that the printer does not take is a failure: false, and a message
// only when asked for. No box at all fails the same way.
TEST(VBPrint, FailedPrintReturnsFalseAndSaysSoOnlyWhenAsked) {
  PageBox page(3000, 3000);
  page.AddLabel(QStringLiteral("X"), 100, 100);
  vb::Printer().SetOutputFileName(QStringLiteral("/nonexistent-folder/x/page.pdf"));
  VBPrint print;
  {
    testing_support::ScriptedResponder none;
    EXPECT_FALSE(print.PrintPictureBox(&page.box, false, true, false));
    EXPECT_TRUE(none.Prompts().empty());
  }
  {
    testing_support::ScriptedResponder r;
    r.Msg(vb::vbOK);
    EXPECT_FALSE(print.PrintPictureBox(nullptr, false, true, true));  // the current box
    ASSERT_EQ(r.Prompts().size(), 1u);
    EXPECT_TRUE(r.Prompts()[0].prompt.startsWith(QStringLiteral("打印失败！")));
    EXPECT_GT(r.Prompts()[0].prompt.size(), QStringLiteral("打印失败！").size());
    EXPECT_EQ(r.Prompts()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(r.Prompts()[0].buttons, vb::vbInformation);
  }
  vb::Printer().SetOutputFileName(QString());
  VBPrint fresh;
  EXPECT_FALSE(fresh.PrintPictureBox(nullptr, true, false, false));
}

// With no printer installed and no file set, each page becomes a new PDF in
// the documents folder of the program folder, which the next start leaves.
TEST(VBPrint, WithoutAPrinterPagesGoToNewPdfFilesInTheDocumentsFolder) {
  vb::Printer().SetOutputFileName(QString());
  if (vb::Printer().PrintsToDevice()) GTEST_SKIP() << "a printer is installed here";
  PageBox page(3000, 3000);
  page.AddLabel(QStringLiteral("Temp"), 100, 500);
  VBPrint print;
  ASSERT_TRUE(print.PrintPictureBox(&page.box, true, false, false));
  const QString first = vb::Printer().LastFile();
  ASSERT_TRUE(print.PrintPictureBox(&page.box, true, false, false));
  const QString second = vb::Printer().LastFile();
  const QString documents = vb::App::Path() + QStringLiteral("/文档/");
  EXPECT_EQ(first, documents + QStringLiteral("Print.pdf"));
  EXPECT_EQ(second, documents + QStringLiteral("Print(1).pdf"));
  EXPECT_TRUE(FindWord(PdfWords(second), QStringLiteral("Temp")));
  QFile::remove(first);
  QFile::remove(second);
}

// The preview is the whole page shrunk into the preview box, background and
// labels included.
TEST(VBPrint, GetImageShrinksThePageIntoThePreview) {
  PageBox page(6000, 4000);
  QImage form(page.box.size(), QImage::Format_RGB32);
  form.fill(QColor(0, 0, 255));
  page.box.SetPicture(form);
  page.Mark(0, 0, 1500);
  QLabel* l = page.AddLabel(QStringLiteral("██████"), 3000, 2400);
  l->setStyleSheet(QStringLiteral("color: black"));
  ctl::PictureBox preview;
  preview.SetBackColor(0xFFFFFF);
  preview.resize(page.box.width() / 2, page.box.height() / 2);
  VBPrint print;
  print.GetImage(&page.box, &preview);
  const QImage shown = preview.Image();
  ASSERT_EQ(shown.size(), preview.size());
  auto at = [&](double xTw, double yTw) {
    return shown.pixelColor(vb::Screen::PxX(xTw) / 2, vb::Screen::PxY(yTw) / 2);
  };
  EXPECT_EQ(at(5500, 500), QColor(0, 0, 255));   // the background, shrunk
  EXPECT_LT(at(700, 700).lightness(), 40);       // the mark
  EXPECT_LT(at(3000 + l->width() * 7.5, 2400 + l->height() * 7.5).lightness(), 80);  // the label
  EXPECT_EQ(print.CurrentPicture(), nullptr);  // previews leave the current box alone

  const QImage full = print.GetImage2(&page.box);
  EXPECT_EQ(full.size(), page.box.size());
  EXPECT_EQ(full.pixelColor(vb::Screen::PxX(5500), vb::Screen::PxY(500)), QColor(0, 0, 255));
}

// Composing a page: text and pictures placed in twips, printed unturned at
// 500 twips from the left and 20 above the top.
TEST(VBPrint, ComposedPagePrintsAtItsOffset) {
  PdfPrinter pdf;
  ctl::PictureBox box;
  box.SetBackColor(0xFFFFFF);
  box.resize(vb::Screen::PxX(8000), vb::Screen::PxY(6000));
  VBPrint print;
  print.IniPictureBox(&box);
  QFont f = box.Font();
  f.setPointSize(12);
  box.SetFont(f);
  print.SetText(1000, 2000, QStringLiteral("Composed"));
  QLabel image;
  QPixmap black(40, 40);
  black.fill(Qt::black);
  image.setPixmap(black);
  image.resize(40, 40);
  print.SetImage(4000, 3000, &image);
  ASSERT_TRUE(print.PrintPictureBox2());
  const auto w = FindWord(PdfWords(pdf.file), QStringLiteral("Composed"));
  // Composed text is part of the picture: no text on the page.
  EXPECT_FALSE(w);
  const QImage img = PdfPageImage(pdf.file, 72);
  ASSERT_FALSE(img.isNull());
  EXPECT_TRUE(Dark(img, 500 + 4000 + 300, 3000 - 20 + 300, 20));
  EXPECT_FALSE(Dark(img, 500 + 4000 - 200, 3000 - 20 + 300, 20));
  EXPECT_EQ(print.CurrentPicture(), &box);
}

// A picture stretched over its control (a patch map made at print
// resolution) keeps its own resolution on paper.
TEST(VBPrint, StretchedPicturesPrintAtTheirOwnResolution) {
  PdfPrinter pdf;
  PageBox page(6000, 4000);
  // 1 inch square at 300 dpi: black and white columns one dot wide.
  QImage stripes(300, 300, QImage::Format_RGB32);
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 300; ++y) stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  auto* image = new QLabel(&page.box);
  image->setScaledContents(true);
  image->setPixmap(QPixmap::fromImage(stripes));
  image->setGeometry(vb::Screen::PxX(1440), vb::Screen::PxY(1440), vb::Screen::PxX(1440),
                     vb::Screen::PxY(1440));
  VBPrint print;
  ASSERT_TRUE(print.PrintPictureBox(&page.box, false, false, false));
  const QImage img = PdfPageImage(pdf.file, 300);
  ASSERT_FALSE(img.isNull());
  // Across the picture's middle row the columns alternate dot by dot.
  const int y = (1440 + 720 - 350) * 300 / 1440;
  int changes = 0;
  for (int x = 310; x < 590; ++x)
    changes += (img.pixelColor(x, y).lightness() < 128) != (img.pixelColor(x + 1, y).lightness() < 128);
  EXPECT_GT(changes, 200);
}
