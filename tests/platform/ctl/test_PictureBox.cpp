/*
 * Draws on a control that is not shown and reads the result back as single points, as an image or
 * from a saved bitmap. Coordinates follow the scale mode, twips or pixels, and colours are numbers
 * with red in the lowest byte. Drawing calls share state: the fill settings and the current
 * position carry over from one call to the next, so their order matters.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "platform/ctl/PictureBox.h"
#include "platform/vb/Screen.h"

using ctl::PictureBox;

namespace {

// A hidden 20000 × 20000 twips canvas, white, as the printing uses.
struct Canvas {
  Canvas() {
    box.SetBackColor(0xFFFFFF);
    box.SetAutoRedraw(true);
    box.SetCanvasTwips(20000, 20000);
  }
  PictureBox box;
};

}  // namespace

TEST(PictureBox, DrawsOffScreenOnALargeCanvas) {
  Canvas c;
  PictureBox& p = c.box;
  ASSERT_FALSE(p.isVisible());
  EXPECT_NEAR(p.ScaleWidth(), 20000, vb::Screen::TwipsPerPixelX());
  // At 15 twips per pixel, 20000 twips round to 1333 pixels, which measure 19995 twips; hence the
  // one-pixel tolerance on ScaleWidth.
  EXPECT_EQ(p.Image().width(), int(std::lround(20000 / vb::Screen::TwipsPerPixelX())));

  p.Line(1000, 1000, 19000, 1000, 255);                       // red line
  // The fill settings stay in force for later shapes: the framed box and the circle take them,
  // while BoxFilled uses its own line colour.
  p.SetFillStyle(ctl::vbFSSolid);
  p.SetFillColor(0xFF0000);                                   // blue inside
  p.Line(3000, 3000, 6000, 6000, 0, PictureBox::Box);         // black frame
  p.Line(15000, 15000, 18000, 18000, 0x00FF00, PictureBox::BoxFilled);
  p.Circle(10000, 10000, 1500, 0);
  p.PSet(500, 19500, 0x00FFFF);

  EXPECT_EQ(p.Point(10000, 1000), 255);
  EXPECT_EQ(p.Point(3000, 4500), 0);          // the frame
  EXPECT_EQ(p.Point(4500, 4500), 0xFF0000);   // filled with FillColor
  EXPECT_EQ(p.Point(16500, 16500), 0x00FF00); // BF fills with the line colour
  EXPECT_EQ(p.Point(10000, 10000), 0xFF0000); // the circle takes the fill too
  // The centre x of 10000 plus the radius of 1500 gives the rightmost point of the outline.
  EXPECT_EQ(p.Point(11500, 10000), 0);        // its outline
  EXPECT_EQ(p.Point(500, 19500), 0x00FFFF);
  EXPECT_EQ(p.Point(12000, 5000), 0xFFFFFF);  // untouched
  // A point outside the canvas has no colour and reads as -1.
  EXPECT_EQ(p.Point(-1, 5), -1);
  EXPECT_EQ(p.CurrentX(), 500);
}

TEST(PictureBox, PrintAdvancesCurrentYAndMeasuresInScaleUnits) {
  PictureBox p;
  p.SetBackColor(0xFFFFFF);
  p.SetScaleMode(ctl::vbPixels);
  p.SetCanvasTwips(3000, 3000);
  QFont f;
  f.setPixelSize(20);
  p.SetFont(f);
  const double h = p.TextHeight(QStringLiteral("林权"));
  const double w = p.TextWidth(QStringLiteral("林权"));
  EXPECT_GT(h, 15);
  EXPECT_GT(w, 20);
  EXPECT_NEAR(p.TextHeight(QStringLiteral("a\r\nb")), 2 * h, 0.01);
  p.SetCurrentX(10);
  p.SetCurrentY(10);
  p.Print(QStringLiteral("林权"));
  // Print ends the line, so x returns to 0 and y grows by one text height. With false as the
  // second argument the position stays on the line, just behind the text.
  EXPECT_EQ(p.CurrentX(), 0);
  EXPECT_NEAR(p.CurrentY(), 10 + h, 0.01);
  p.Print(QStringLiteral("甲"), false);
  EXPECT_NEAR(p.CurrentX(), p.TextWidth(QStringLiteral("甲")), 0.01);
  // Some ink where the text went, none beyond it.
  const QImage img = p.Image();
  // Counts the non-white pixels in the box that starts at 10, 10 and has the measured size. The
  // second text lies below that box and doesn't add to the count.
  int ink = 0;
  for (int y = 10; y < 10 + int(h); ++y)
    for (int x = 10; x < 10 + int(w); ++x) ink += img.pixelColor(x, y) != Qt::white;
  EXPECT_GT(ink, 20);
  // In twips the same text measures TwipsPerPixel times more.
  p.SetScaleMode(ctl::vbTwips);
  EXPECT_NEAR(p.TextWidth(QStringLiteral("林权")), w * vb::Screen::TwipsPerPixelX(), 0.01);
}

TEST(PictureBox, ClsAndBackColourClearButKeepThePicture) {
  PictureBox p;
  p.SetScaleMode(ctl::vbPixels);
  p.SetCanvasTwips(1500, 1500);
  QImage picture(10, 10, QImage::Format_RGB32);
  picture.fill(Qt::red);
  p.SetPicture(picture);
  // The background is set before the point is drawn because setting it clears the drawing. The
  // picture set earlier must survive both this and Cls.
  p.SetBackColor(0xFFFFFF);
  p.PSet(50, 50, 0);
  p.SetCurrentX(30);
  p.Cls();
  EXPECT_EQ(p.Point(50, 50), 0xFFFFFF);
  EXPECT_EQ(p.Point(5, 5), 255);  // the picture, under the drawing
  EXPECT_EQ(p.CurrentX(), 0);
  p.ClearPicture();
  EXPECT_EQ(p.Point(5, 5), 0xFFFFFF);
}

TEST(PictureBox, SavePictureWritesABitmapThatReadsBack) {
  QTemporaryDir dir;
  PictureBox p;
  p.SetScaleMode(ctl::vbPixels);
  p.SetBackColor(0xFFFFFF);
  p.SetCanvasTwips(1500, 750);
  // At 15 twips per pixel the canvas is 100 by 50 pixels, so x from 0 to 99 covers the whole top
  // row.
  p.Line(0, 0, 99, 0, 255);
  const QString path = dir.filePath(QStringLiteral("彩图.bmp"));
  ASSERT_TRUE(p.SavePicture(path));
  QImage back(path, "BMP");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), p.Image().size());
  EXPECT_EQ(back.pixelColor(50, 0), QColor(Qt::red));
  // A missing folder is not created; the save reports failure.
  EXPECT_FALSE(p.SavePicture(dir.filePath(QStringLiteral("no/such/folder/x.bmp"))));
}

TEST(PictureBox, VBColourNumbersAreBlueGreenRed) {
  EXPECT_EQ(ctl::VBColor(255), QColor(255, 0, 0));
  EXPECT_EQ(ctl::VBColor(0xFF0000), QColor(0, 0, 255));
  // A colour number is red + 256 × green + 65536 × blue, so full green is 255 × 256 = 65280.
  EXPECT_EQ(ctl::VBColorNumber(QColor(0, 255, 0)), 65280);
}
