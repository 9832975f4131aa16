// Legend swatches: a row of every kind against its reference picture, the
// flagged magenta box, the fixed cross arms, the triangle sized by the whole
// box, pen widths, fills, and the box's unit and fill afterwards.

#include <gtest/gtest.h>

#include <QImage>

#include "map/display/MoDrawSymbol.h"
#include "map/display/clsLegendRenderer.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/Symbol.h"
#include "tests/map/display/PreviewCompare.h"

using display::test::Box;
using display::test::ColourBox;
using display::test::InkBox;
using display::test::kBack;
using display::test::MatchesReference;
using display::test::Same;

namespace {

constexpr int kRed = 255, kGreen = 65280, kBlue = 16711680, kMagenta = 0xFF00FF;

mo::Symbol Of(int type, int style, int colour, int size = 1,
              bool outline = true, int outlineColour = 0) {
  mo::Symbol s;
  s.SetSymbolType(type);
  s.SetStyle(style);
  s.SetColor(colour);
  s.SetSize(size);
  s.SetOutline(outline);
  s.SetOutlineColor(outlineColour);
  return s;
}

// A row box in twips, as the layer list makes them, with a 13-pixel renderer.
struct Row {
  std::unique_ptr<ctl::PictureBox> box;
  clsLegendRenderer r;

  explicit Row(double widthTwips = 900, double heightTwips = 375) {
    box = Box(widthTwips, heightTwips);
    r.SetPictureBox(box.get());
    r.SetRendererWidth(13);
    r.SetRendererHeight(13);
  }
  // One entry at pixel (x, y), given in twips as the list does.
  QImage Entry(const mo::Symbol &s, int x = 20, int y = 5, bool flag = false) {
    r.AddEntry(flag, &s, y * 15, x * 15);
    return box->Image();
  }
};

} // namespace

TEST(LegendRenderer, RowMatchesReferencePicture) {
  Row row(3000, 375); // 200 x 25 pixels
  const mo::Symbol entries[] = {
      Of(mo::moPointSymbol, mo::moCircleMarker, kRed, 4, true, kBlue),
      Of(mo::moPointSymbol, mo::moSquareMarker, kGreen, 4, true, 0),
      Of(mo::moPointSymbol, mo::moTriangleMarker, kBlue, 4, false),
      Of(mo::moPointSymbol, mo::moCrossMarker, kRed),
      Of(mo::moLineSymbol, mo::moSolidLine, kBlue, 2),
      Of(mo::moFillSymbol, mo::moDownwardDiagonalFill, kRed, 1, true, kBlue),
      Of(mo::moFillSymbol, mo::moLightGrayFill, kGreen, 1, true, 0),
      Of(mo::moFillSymbol, mo::moTransparentFill, kRed, 1, true, kBlue),
  };
  int x = 5;
  for (const mo::Symbol &s : entries) {
    row.r.AddEntry(false, &s, 6 * 15, x * 15);
    x += 24;
  }
  EXPECT_TRUE(MatchesReference(row.box->Image(), QStringLiteral("legend_row")));
}

TEST(LegendRenderer, NothingDrawsNothingAndKeepsTheUnit) {
  Row row;
  row.r.AddEntry(false, nullptr, 75, 300);
  EXPECT_TRUE(InkBox(row.box->Image()).isNull());
  EXPECT_EQ(row.box->ScaleMode(), ctl::vbTwips);
  // Without a box there is nothing to draw into.
  clsLegendRenderer none;
  const mo::Symbol s;
  none.AddEntry(false, &s, 0, 0);
  EXPECT_EQ(none.PictureBox(), nullptr);
}

TEST(LegendRenderer, FlaggedEntryIsASolidMagentaBoxFramedInTheOutlineColour) {
  for (int type : {mo::moLineSymbol, mo::moPointSymbol}) {
    SCOPED_TRACE(type);
    Row row;
    const QImage img =
        row.Entry(Of(type, 0, kGreen, 3, false, kBlue), 20, 5, true);
    // The box from (20, 4) to (33, 17): frame in blue, magenta inside.
    EXPECT_EQ(ColourBox(img, kBlue), QRect(20, 4, 14, 14));
    EXPECT_EQ(ColourBox(img, kMagenta), QRect(21, 5, 12, 12));
    EXPECT_TRUE(ColourBox(img, kGreen).isNull());
  }
}

TEST(LegendRenderer, CrossArmsAreSixteenPixelsWhateverTheSwatchSize) {
  for (qint16 size : {13, 30}) {
    SCOPED_TRACE(size);
    Row row(900, 900);
    row.r.SetRendererWidth(13);
    row.r.SetRendererHeight(size);
    const QImage img =
        row.Entry(Of(mo::moPointSymbol, mo::moCrossMarker, kRed), 20, 10);
    const QRect ink = ColourBox(img, kRed);
    // Horizontal arm x - 3 .. x + 13 at y + H / 2; vertical arm y - 3 .. y + 13
    // at x + W / 2.
    EXPECT_EQ(ink.left(), 17);
    EXPECT_EQ(ink.right(), 33);
    EXPECT_EQ(ink.top(), 7);
    EXPECT_EQ(ink.bottom(), size == 13 ? 23 : 25);
  }
}

TEST(LegendRenderer, TriangleFollowsTheHeightOfTheWholeBox) {
  const mo::Symbol tri =
      Of(mo::moPointSymbol, mo::moTriangleMarker, kRed, 4, false);
  Row low(900, 300);  // 20 pixels: b = 7
  Row tall(900, 600); // 40 pixels: b = 14
  const QRect small = ColourBox(low.Entry(tri), kRed);
  const QRect large = ColourBox(tall.Entry(tri), kRed);
  EXPECT_EQ(small.height(), 8);
  EXPECT_EQ(large.height(), 15);
  EXPECT_GT(large.width(), small.width());
}

TEST(LegendRenderer, SquareIsTheFivePixelSquareBetweenOffsetsFourAndNine) {
  Row row;
  const QImage img = row.Entry(
      Of(mo::moPointSymbol, mo::moSquareMarker, kRed, 4, true, kBlue));
  EXPECT_EQ(ColourBox(img, kBlue), QRect(24, 9, 6, 6));
}

TEST(LegendRenderer, LinePenWidthRule) {
  auto draw = [](int size, int boxPen) {
    Row row;
    row.box->SetDrawWidth(boxPen);
    return row.Entry(Of(mo::moLineSymbol, mo::moSolidLine, kBlue, size));
  };
  EXPECT_EQ(draw(12, 1), draw(5, 1)); // 10 and above: 5
  EXPECT_NE(draw(9, 1), draw(5, 1));  // below 10: the size itself
  EXPECT_EQ(draw(0, 3), draw(3, 1));  // 0: the box's own pen
  Row row;
  row.box->SetDrawWidth(2);
  row.Entry(Of(mo::moLineSymbol, mo::moSolidLine, kBlue, 7));
  EXPECT_EQ(row.box->DrawWidth(), 2);
}

TEST(LegendRenderer, FillsAndTheFrame) {
  {
    // Grey shows solid in its colour; the frame is the outline colour even
    // with Outline off.
    Row row;
    const QImage img =
        row.Entry(Of(mo::moFillSymbol, mo::moGrayFill, kGreen, 1, false, kRed));
    EXPECT_EQ(ColourBox(img, kRed), QRect(20, 4, 14, 14));
    EXPECT_EQ(ColourBox(img, kGreen), QRect(21, 5, 12, 12));
  }
  {
    // Transparent: only the frame, in the outline colour.
    Row row;
    const QImage img = row.Entry(
        Of(mo::moFillSymbol, mo::moTransparentFill, kGreen, 1, true, kRed));
    EXPECT_EQ(InkBox(img), QRect(20, 4, 14, 14));
    EXPECT_EQ(ColourBox(img, kRed), InkBox(img));
    EXPECT_TRUE(Same(img.pixel(26, 10), kBack, 4));
  }
}

TEST(LegendRenderer, BoxIsBackInItsUnitWithTheMarkerFillAfterwards) {
  Row row;
  row.box->SetFillStyle(ctl::vbFSTransparent);
  row.box->SetFillColor(0);
  row.Entry(Of(mo::moFillSymbol, mo::moCrossFill, kRed, 1, true, kBlue));
  EXPECT_EQ(row.box->ScaleMode(), ctl::vbTwips);
  EXPECT_EQ(row.box->FillStyle(), ctl::vbFSTransparent);
  EXPECT_EQ(row.box->FillColor(), 0);
  row.Entry(Of(mo::moPointSymbol, mo::moCircleMarker, kGreen, 4, true, kBlue));
  EXPECT_EQ(row.box->ScaleMode(), ctl::vbTwips);
  EXPECT_EQ(row.box->FillStyle(), ctl::vbFSSolid);
  EXPECT_EQ(row.box->FillColor(), kGreen);
}

TEST(BitmapDC, PastesBlocksOfARowIntoAMemoryBitmap) {
  clsBitmapDC dc;
  Row row;
  const QImage source =
      row.Entry(Of(mo::moFillSymbol, mo::moSolidFill, kRed, 1, true, kBlue));
  QImage bitmap = dc.CreateBitmapInMemory(40, 60, source);
  ASSERT_EQ(bitmap.size(), QSize(40, 60));
  EXPECT_EQ(bitmap.format(), source.format());
  // The swatch block (20, 4) 14 x 14 to (5, 30).
  EXPECT_EQ(dc.PasteBitmap(bitmap, 5, 30, source, 20, 4, 14, 14, 13369376.0),
            0);
  EXPECT_EQ(ColourBox(bitmap, kBlue), QRect(5, 30, 14, 14));
  EXPECT_EQ(ColourBox(bitmap, kRed), QRect(6, 31, 12, 12));
  // An unknown raster code, a block off the source: nothing copied, still 0.
  QImage untouched = dc.CreateBitmapInMemory(40, 60, source);
  EXPECT_EQ(dc.PasteBitmap(untouched, 0, 0, source, 20, 4, 14, 14, 1.0), 0);
  EXPECT_EQ(
      dc.PasteBitmap(untouched, 0, 0, source, 500, 500, 14, 14, 13369376.0), 0);
  EXPECT_TRUE(ColourBox(untouched, kBlue).isNull());
  EXPECT_TRUE(dc.CreateBitmapInMemory(0, 10, source).isNull());
  // The picture keeps the pixels when the bitmap is drawn on again.
  const QImage picture = dc.CreateBitmapPicture(bitmap);
  bitmap.fill(Qt::black);
  EXPECT_EQ(ColourBox(picture, kBlue), QRect(5, 30, 14, 14));
}
