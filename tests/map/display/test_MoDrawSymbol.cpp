// Symbol previews: the size rule (automatic and oversized requests become two
// thirds of the box and are handed back), the centred symbol box, reference
// pictures of each kind, and what the box keeps afterwards.

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <vector>

#include "map/core/MoNormal.h"
#include "map/display/MoDrawSymbol.h"
#include "platform/ctl/PictureBox.h"
#include "platform/mo/Symbol.h"
#include "tests/map/display/PreviewCompare.h"

using display::test::Box;
using display::test::ColourBox;
using display::test::InkBox;
using display::test::kBack;
using display::test::MatchesReference;

namespace {

constexpr int kRed = 255, kGreen = 65280, kBlue = 16711680, kWhite = 16777215;

mo::Symbol Fill(int colour, int style, bool outline, int outlineColour = 0) {
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetStyle(style);
  s.SetColor(colour);
  s.SetOutline(outline);
  s.SetOutlineColor(outlineColour);
  return s;
}

mo::Symbol Marker(int style, int colour, bool outline, int outlineColour = 0) {
  mo::Symbol s;
  s.SetSymbolType(mo::moPointSymbol);
  s.SetStyle(style);
  s.SetColor(colour);
  s.SetOutline(outline);
  s.SetOutlineColor(outlineColour);
  return s;
}

mo::Symbol Line(int colour, int size, int style = mo::moSolidLine) {
  mo::Symbol s;
  s.SetSymbolType(mo::moLineSymbol);
  s.SetStyle(style);
  s.SetColor(colour);
  s.SetSize(size);
  return s;
}

QImage Preview(const mo::Symbol &s, double boxW = 900, double boxH = 675,
               const std::function<void(ctl::PictureBox &)> &setup = {}) {
  auto box = Box(boxW, boxH);
  if (setup)
    setup(*box);
  qint32 h = -1, w = -1;
  MoDrawSymbol().Draw(box.get(), &s, h, w);
  return box->Image();
}

} // namespace

TEST(SymbolPreviewSize, AutomaticAndOversizedRequestsBecomeTwoThirdsOfTheBox) {
  struct Case {
    qint32 height, width; // requested, twips
    qint32 wantH, wantW;  // used and handed back
  };
  // A box of 1500 by 900 twips (100 by 60 pixels).
  const Case cases[] = {
      {-1, -1, 600, 1000},
      {1200, 600, 600, 600},  // too high: two thirds; the width fits
      {450, 2000, 450, 1000}, // too wide
      {900, 1500, 900, 1500}, // exactly the box: used unchanged
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
    auto box = Box(1500, 900);
    const mo::Symbol s = Fill(kRed, mo::moSolidFill, true, kBlue);
    qint32 h = c.height, w = c.width;
    MoDrawSymbol().Draw(box.get(), &s, h, w);
    EXPECT_EQ(h, c.wantH);
    EXPECT_EQ(w, c.wantW);
    // The box outline covers the symbol box's pixels plus its closing edge,
    // centred (the top one pixel above the centred position).
    const int pw = display::Nearest(c.wantW / 15.0),
              ph = display::Nearest(c.wantH / 15.0);
    if (pw >= 100 || ph >= 60)
      continue; // the whole box: the frame runs off its edges
    const QRect ink = InkBox(box->Image());
    EXPECT_EQ(ink.size(), QSize(pw + 1, ph + 1));
    EXPECT_EQ(ink.left(), display::Nearest((100 - pw) / 2.0));
    EXPECT_EQ(ink.top(), display::Nearest((60 - ph) / 2.0 - 1));
  }
}

TEST(SymbolPreviewSize, TheAutomaticBoxIsCentredAndOutlinedInItsOutlineColour) {
  auto box = Box(1500, 900);
  const mo::Symbol s = Fill(kRed, mo::moSolidFill, true, kBlue);
  qint32 h = -1, w = -1;
  MoDrawSymbol().Draw(box.get(), &s, h, w);
  const QImage img = box->Image();
  // 1000 x 600 twips = 67 x 40 pixels at x 16.5 (16, halves to even), y 10 - 1.
  EXPECT_EQ(ColourBox(img, kBlue), QRect(16, 9, 68, 41));
  EXPECT_EQ(ColourBox(img, kRed), QRect(17, 10, 66, 39));
}

TEST(SymbolPreview, MissingBoxOrSymbolDoesNothing) {
  auto box = Box(1500, 900);
  const mo::Symbol s;
  qint32 h = -1, w = -1;
  MoDrawSymbol().Draw(nullptr, &s, h, w);
  MoDrawSymbol().Draw(box.get(), nullptr, h, w);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(w, -1);
  EXPECT_TRUE(InkBox(box->Image()).isNull());
}

TEST(SymbolPreview, MatchesReferencePictures) {
  struct Case {
    const char *name;
    mo::Symbol symbol;
  };
  const std::vector<Case> cases = {
      {"preview_circle", Marker(mo::moCircleMarker, kRed, true, 0)},
      {"preview_square_no_outline",
       Marker(mo::moSquareMarker, kGreen, false, kRed)},
      {"preview_triangle", Marker(mo::moTriangleMarker, kBlue, true, kRed)},
      {"preview_cross", Marker(mo::moCrossMarker, 0, true, kRed)},
      {"preview_line", Line(kBlue, 3)},
      {"preview_fill_cross_hatch", Fill(kGreen, mo::moCrossFill, true, 0)},
      {"preview_fill_up_diagonal",
       Fill(kRed, mo::moUpwardDiagonalFill, true, kBlue)},
      {"preview_fill_grey", Fill(kBlue, mo::moGrayFill, true, kRed)},
      {"preview_fill_transparent", Fill(kRed, mo::moTransparentFill, false)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(
        MatchesReference(Preview(c.symbol), QString::fromLatin1(c.name)));
  }
}

TEST(SymbolPreview, FillStylesShowAsTheyShould) {
  // Grey fills preview solid in their colour; a transparent fill without
  // outline is an empty white frame on the background.
  const QImage grey = Preview(Fill(kBlue, mo::moGrayFill, true, kRed));
  EXPECT_TRUE(display::test::Same(grey.pixel(30, 22), kBlue, 4));
  const QImage empty = Preview(Fill(kRed, mo::moTransparentFill, false));
  const QRect frame = ColourBox(empty, kWhite);
  EXPECT_EQ(frame, InkBox(empty));
  EXPECT_TRUE(display::test::Same(
      empty.pixel(frame.center().x(), frame.center().y()), kBack, 4));
  // A solid fill without outline is framed in white.
  const QImage plain = Preview(Fill(kRed, mo::moSolidFill, false));
  EXPECT_EQ(ColourBox(plain, kWhite), InkBox(plain));
  EXPECT_TRUE(display::test::Same(plain.pixel(30, 22), kRed, 4));
}

TEST(SymbolPreview, MarkerWithoutOutlineIsEdgedInItsOwnColour) {
  for (int style :
       {mo::moCircleMarker, mo::moSquareMarker, mo::moTriangleMarker}) {
    SCOPED_TRACE(style);
    const QImage img = Preview(Marker(style, kGreen, false, kRed));
    EXPECT_TRUE(ColourBox(img, kRed).isNull());
    EXPECT_EQ(ColourBox(img, kGreen), InkBox(img));
  }
}

TEST(SymbolPreview, LineWidthFollowsSizeUpToThirtyPixels) {
  auto withPen = [](int width) {
    return [width](ctl::PictureBox &b) { b.SetDrawWidth(width); };
  };
  // Size 0 keeps the box's own pen width; 45 is drawn 30 wide.
  EXPECT_EQ(Preview(Line(kBlue, 0), 1500, 1200, withPen(4)),
            Preview(Line(kBlue, 4), 1500, 1200));
  EXPECT_EQ(Preview(Line(kBlue, 45), 1500, 1200),
            Preview(Line(kBlue, 30), 1500, 1200));
  EXPECT_NE(Preview(Line(kBlue, 29), 1500, 1200),
            Preview(Line(kBlue, 30), 1500, 1200));
  // The line style is not shown.
  EXPECT_EQ(Preview(Line(kBlue, 2, mo::moDashLine)), Preview(Line(kBlue, 2)));
}

TEST(SymbolPreview, TrueTypeMarkerOfSizeZeroPrintsAtTenPoints) {
  auto character = [](int size) {
    mo::Symbol s = Marker(mo::moTrueTypeMarker, kRed, false);
    s.SetCharacterIndex(65); // "A"
    s.SetSize(size);
    return s;
  };
  const QImage zero = Preview(character(0), 1500, 1200);
  EXPECT_FALSE(ColourBox(zero, kRed).isNull());
  EXPECT_EQ(zero, Preview(character(10), 1500, 1200));
  EXPECT_NE(zero, Preview(character(20), 1500, 1200));
}

TEST(SymbolPreview, BoxSettingsAfterwards) {
  auto box = Box(1500, 900);
  box->SetForeColor(kGreen);
  box->SetDrawWidth(2);
  box->SetFillStyle(ctl::vbFSTransparent);
  box->SetFillColor(kWhite);
  qint32 h = -1, w = -1;
  // Lines and fills put back what they change; the scale unit comes back.
  const mo::Symbol line = Line(kRed, 7);
  MoDrawSymbol().Draw(box.get(), &line, h, w);
  EXPECT_EQ(box->ScaleMode(), ctl::vbTwips);
  EXPECT_EQ(box->ForeColor(), kGreen);
  EXPECT_EQ(box->DrawWidth(), 2);
  const mo::Symbol fill = Fill(kRed, mo::moCrossFill, true, kBlue);
  MoDrawSymbol().Draw(box.get(), &fill, h, w);
  EXPECT_EQ(box->FillStyle(), ctl::vbFSTransparent);
  EXPECT_EQ(box->FillColor(), kWhite);
  // A marker leaves the border off and a solid fill in its colour.
  const mo::Symbol marker = Marker(mo::moCrossMarker, kBlue, true);
  MoDrawSymbol().Draw(box.get(), &marker, h, w);
  EXPECT_EQ(box->BorderStyle(), 0);
  EXPECT_EQ(box->FillStyle(), ctl::vbFSSolid);
  EXPECT_EQ(box->FillColor(), kBlue);
  EXPECT_EQ(box->ScaleMode(), ctl::vbTwips);
}

TEST(SymbolPreview, MapHelperDrawsThroughANewDrawer) {
  auto box = Box(1500, 900);
  const mo::Symbol s = Fill(kRed, mo::moSolidFill, true, kBlue);
  qint32 h = -1, w = 450;
  MoNormal().OnPictureBoxDrawSymbol(box.get(), &s, h, w);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(w, 450);
  EXPECT_EQ(ColourBox(box->Image(), kBlue).size(), QSize(31, 41));
}
