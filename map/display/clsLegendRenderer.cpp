/*
 * Draws one layer's symbol into a shared picture box, and makes and combines in-memory bitmaps.
 * The box and swatch size are set first; AddEntry then converts the corner to pixels, switches the
 * box to pixels, draws by symbol kind and puts the saved unit back. The Draw methods depend on
 * that, since they read mX and mY and draw in pixels. clsBitmapDC keeps no state: its caller holds
 * the images passed between its methods.
 */
#include "map/display/clsLegendRenderer.h"

#include <QFont>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <cmath>

#include "map/display/MoDrawSymbol.h"
#include "platform/ctl/PictureBox.h"
#include "platform/vb/Ansi.h"

using display::Nearest;

// The unit is saved here and not per entry, so after a change of the box's ScaleMode the box must
// be set again, or the next entry puts back the old unit.
void clsLegendRenderer::SetPictureBox(ctl::PictureBox *box) {
  mBox = box;
  if (mBox)
    mScaleMode = quint8(mBox->ScaleMode());
}

void clsLegendRenderer::AddEntry(bool flag, const mo::Symbol *symbol,
                                 qint32 top, qint32 left) {
  if (!symbol || !mBox)
    return;
  int kind = symbol->SymbolType();
  qint64 colour = symbol->Color();
  int style = symbol->Style();
  // DrawMarker reads the symbol itself and would miss these local overrides, but the forced fill
  // kind never leads there.
  if (flag) {
    kind = mo::moFillSymbol;
    colour = 0xFF00FF;
    style = mo::moSolidFill;
  }
  // The same place, now counted in pixels.
  mX = mBox->ToPixelsX(left);
  mY = mBox->ToPixelsY(top);
  mBox->SetScaleMode(ctl::vbPixels);
  mBox->SetCurrentX(mX);
  mBox->SetCurrentY(mY);
  switch (kind) {
  case mo::moPointSymbol:
    DrawMarker(*symbol);
    break;
  case mo::moLineSymbol:
    DrawLine(colour, symbol->Size());
    break;
  case mo::moFillSymbol:
    DrawFill(colour, style, symbol->OutlineColor());
    break;
  default:
    break;
  }
  mBox->SetScaleMode(mScaleMode);
}

void clsLegendRenderer::DrawMarker(const mo::Symbol &symbol) {
  const qint64 fill = symbol.Color();
  const qint64 edge = symbol.Outline() ? symbol.OutlineColor() : fill;
  const double x = mX, y = mY, W = mWidth, H = mHeight;
  mBox->SetFillStyle(ctl::vbFSSolid);
  mBox->SetFillColor(fill);
  mBox->SetBorderStyle(0);
  switch (symbol.Style()) {
  case mo::moCircleMarker: {
    // With W = H = 16 the centre is at offset 8, 8 and the radius is 4. The disc comes first, then
    // a ring with transparent fill that recolours only the rim.
    const int d = Nearest(W / 2), e = Nearest(H / 2), r = Nearest(d * 0.5);
    mBox->Circle(x + d, y + e, r, fill);
    mBox->SetFillStyle(ctl::vbFSTransparent);
    mBox->Circle(x + d, y + e, r, edge);
    break;
  }
  case mo::moSquareMarker: {
    const int c = Nearest(0.7 * H);
    // With W = H = 13, c = 9: the square between the offsets 4 and 9.
    const QPoint pts[4] = {{Nearest(x + c), Nearest(y + c)},
                           {Nearest(x + W - c), Nearest(y + c)},
                           {Nearest(x + W - c), Nearest(y + H - c)},
                           {Nearest(x + c), Nearest(y + H - c)}};
    display::DrawPolygon(*mBox, pts, 4, edge, fill);
    break;
  }
  case mo::moTriangleMarker: {
    // Sized by the whole box's height, not the swatch's.
    const int b = Nearest(0.35 * mBox->ScaleHeight());
    // ScaleHeight counts pixels here. With a box height of 20 and W = 16, b = 7: the apex is at
    // offset 8, 0 and the base runs from 7 to 9 at depth 7.
    const QPoint pts[3] = {{Nearest(x + W / 2), Nearest(y)},
                           {Nearest(x + W - b), Nearest(y + b)},
                           {Nearest(x + b), Nearest(y + b)}};
    display::DrawPolygon(*mBox, pts, 3, edge, fill);
    break;
  }
  case mo::moCrossMarker:
    // Fixed arms of 16 pixels, whatever the swatch's size.
    mBox->Line(x + 13, y + H / 2, x - 3, y + H / 2, fill);
    mBox->Line(x + W / 2, y + 13, x + W / 2, y - 3, fill);
    break;
  case mo::moTrueTypeMarker:
    DrawCharacter(fill, symbol.Size(), symbol.Font().family(),
                  vb::ansi::Chr(symbol.CharacterIndex()));
    break;
  default:
    break;
  }
  // The circle case ends with a transparent fill; this leaves the box solid in the marker's colour
  // after every style, not with its earlier fill.
  mBox->SetFillStyle(ctl::vbFSSolid);
  mBox->SetFillColor(fill);
}

void clsLegendRenderer::DrawCharacter(qint64 colour, int fontSize,
                                      const QString &fontName,
                                      const QString &text) {
  const qint64 savedFore = mBox->ForeColor();
  const QFont savedFont = mBox->Font();
  QFont f = savedFont;
  f.setFamily(fontName);
  // The size is held as a whole number from 0 to 255; 0 keeps the font's.
  const int points = std::clamp(fontSize, 0, 255);
  if (points > 0)
    f.setPointSize(points);
  mBox->SetForeColor(colour);
  // The font goes in before TextWidth and TextHeight are asked, as they measure with the box's
  // current font; the centring would be off otherwise.
  mBox->SetFont(f);
  mBox->SetCurrentX(mX + mWidth / 2.0 - mBox->TextWidth(text) / 2);
  mBox->SetCurrentY(mY + mHeight / 2.0 - mBox->TextHeight(text) / 2);
  mBox->Print(text);
  mBox->SetForeColor(savedFore);
  mBox->SetFont(savedFont);
}

void clsLegendRenderer::DrawLine(qint64 colour, int size) {
  const qint64 savedFore = mBox->ForeColor();
  const int savedWidth = mBox->DrawWidth();
  // Size 9 draws 9 wide, 10 or more draws 5, and 0 or less keeps the box's own width.
  if (size > 0)
    mBox->SetDrawWidth(size < 10 ? size : 5);
  mBox->SetForeColor(colour);
  const double x = mX, y = mY, W = mWidth, H = mHeight;
  // With W = H = 20 the zigzag runs from 0, 20 to 9, 6 to 11, 14 to 20, 0; each LineTo starts
  // where the last line ended.
  mBox->Line(x, y + H, x + 0.45 * W, y + 0.3 * H);
  mBox->LineTo(x + 0.55 * W, y + 0.7 * H);
  mBox->LineTo(x + W, y);
  mBox->SetForeColor(savedFore);
  mBox->SetDrawWidth(savedWidth);
}

void clsLegendRenderer::DrawFill(qint64 colour, int style,
                                 qint64 outlineColour) {
  const qint64 savedFillColour = mBox->FillColor();
  const int savedFillStyle = mBox->FillStyle();
  mBox->SetFillColor(colour);
  // The box's fill styles go from 0 to 7; higher symbol styles show as solid.
  mBox->SetFillStyle(style > 7 ? ctl::vbFSSolid : style);
  // A transparent fill shows just its border, so the first box below is drawn in the outline
  // colour and the second, framing one is skipped.
  if (style == mo::moTransparentFill) {
    mBox->SetFillColor(outlineColour);
    colour = outlineColour;
  }
  const int a = Nearest(mX), b = Nearest(mY - 1);
  display::FillBox(*mBox, mX, b, mX + mWidth, b + mHeight, colour);
  // The frame always shows the outline colour; the Outline flag is not asked.
  if (style != mo::moTransparentFill) {
    mBox->SetFillStyle(ctl::vbFSTransparent);
    display::FillBox(*mBox, a, b, a + mWidth, b + mHeight, outlineColour);
  }
  mBox->SetFillColor(savedFillColour);
  mBox->SetFillStyle(savedFillStyle);
}

QImage clsBitmapDC::CreateBitmapInMemory(qint32 Width, qint32 Height,
                                         const QImage &hDC) const {
  if (Width < 1 || Height < 1)
    return QImage();
  const QImage::Format format =
      hDC.isNull() ? QImage::Format_RGB32 : hDC.format();
  QImage bitmap(Width, Height, format);
  if (bitmap.isNull())
    return QImage();
  // A new QImage has uninitialised pixels, so without this the bitmap would show random content.
  bitmap.fill(Qt::white);
  return bitmap;
}

qint16 clsBitmapDC::PasteBitmap(QImage &hBitmap, qint32 destLeft,
                                qint32 destTop, const QImage &hdcSource,
                                qint32 sourceLeft, qint32 sourceTop,
                                qint32 width, qint32 height,
                                double rasterOperation) const {
  if (hBitmap.isNull() || hdcSource.isNull() || width < 1 || height < 1)
    return 0;
  QPainter::CompositionMode mode;
  // The code arrives as a double and is rounded to match the cases: 13369376 is 0xCC0020. An
  // unknown code returns before a painter exists, leaving the bitmap untouched.
  switch (qint64(std::llround(rasterOperation))) {
  case 0xCC0020:
    mode = QPainter::CompositionMode_Source;
    break;
  case 0xEE0086:
    mode = QPainter::RasterOp_SourceOrDestination;
    break;
  case 0x8800C6:
    mode = QPainter::RasterOp_SourceAndDestination;
    break;
  case 0x660046:
    mode = QPainter::RasterOp_SourceXorDestination;
    break;
  default:
    return 0;
  }
  QPainter p(&hBitmap);
  p.setCompositionMode(mode);
  p.drawImage(QPoint(destLeft, destTop), hdcSource,
              QRect(sourceLeft, sourceTop, width, height));
  p.end();
  return 0;
}

QImage clsBitmapDC::CreateBitmapPicture(const QImage &hBitmap,
                                        qint64 hPalette) const {
  Q_UNUSED(hPalette);
  QImage picture = hBitmap;
  // Copying a QImage only shares its pixels; detach makes the separate copy now.
  picture.detach();
  return picture;
}
