/*
 * Draws a preview of a map symbol centred in a picture box, and supplies the polygon, box and
 * rounding helpers it needs. Draw works out the symbol's rectangle in pixels, keeps it with the
 * box pointer in the members, switches the box to pixel units and hands over to the marker, line
 * or fill drawer. Those drawers read the shared rectangle, so they depend on Draw having set it
 * first. Some shapes go through the picture box's own methods, others through a QPainter opened on
 * its canvas, after which the box has to be told to repaint.
 */
#include "map/display/MoDrawSymbol.h"

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "platform/ctl/PictureBox.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Screen.h"

namespace display {

int Nearest(double v) { return int(std::nearbyint(v)); }

void DrawPolygon(ctl::PictureBox &box, const QPoint *points, int count,
                 qint64 penColour, qint64 brushColour) {
  if (!points || count < 2)
    return;
  QPainter p(&box.Canvas());
  // Without antialiasing the one-pixel outline keeps its exact colour instead of blending with the
  // inside.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(ctl::VBColor(penColour), 1));
  p.setBrush(QBrush(ctl::VBColor(brushColour)));
  p.drawPolygon(points, count);
  p.end();
  box.update();
}

namespace {

// The picture box's hatch fill styles 2 to 7 as brush patterns.
Qt::BrushStyle Hatch(int fillStyle) {
  switch (fillStyle) {
  case 2:
    return Qt::HorPattern;
  case 3:
    return Qt::VerPattern;
  case 4:
    return Qt::BDiagPattern; // upward diagonal: "/"
  case 5:
    return Qt::FDiagPattern; // downward diagonal: "\"
  case 6:
    return Qt::CrossPattern;
  case 7:
    return Qt::DiagCrossPattern;
  default:
    // Solid, transparent and unknown styles end here; FillBox takes NoBrush as the sign to let the
    // picture box draw the box itself.
    return Qt::NoBrush;
  }
}

} // namespace

void FillBox(ctl::PictureBox &box, double x1, double y1, double x2, double y2,
             qint64 colour) {
  const Qt::BrushStyle hatch = Hatch(box.FillStyle());
  if (hatch == Qt::NoBrush) {
    box.Line(x1, y1, x2, y2, colour, ctl::PictureBox::Box);
    return;
  }
  // The picture box draws solid and transparent insides only; hatches here,
  // with the same pen as its own boxes.
  QPainter p(&box.Canvas());
  // A negative colour stands for the box's fore colour.
  QPen pen(ctl::VBColor(colour < 0 ? box.ForeColor() : colour),
           box.DrawWidth());
  // Square caps and mitred joins keep the corners sharp when the pen is wider than one pixel.
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(QBrush(ctl::VBColor(box.FillColor()), hatch));
  // The corners may come in any order: x1 = 10 and x2 = 4 become left 4, width 6.
  p.drawRect(QRectF(QPointF(box.ToPixelsX(x1), box.ToPixelsY(y1)),
                    QPointF(box.ToPixelsX(x2), box.ToPixelsY(y2)))
                 .normalized());
  p.end();
  // The current point is kept in the box's own units, so the second corner goes in as given, not
  // in pixels.
  box.SetCurrentX(x2);
  box.SetCurrentY(y2);
  box.update();
}

} // namespace display

using display::Nearest;

void MoDrawSymbol::Draw(ctl::PictureBox *pictureBox, const mo::Symbol *symbol,
                        qint32 &height, qint32 &width) {
  if (!pictureBox || !symbol)
    return;
  mBox = pictureBox;
  const double tx = vb::Screen::TwipsPerPixelX(),
               ty = vb::Screen::TwipsPerPixelY();
  // The box's outer size: its pixels in twips.
  const double boxPxW = mBox->ToPixelsX(mBox->ScaleWidth());
  const double boxPxH = mBox->ToPixelsY(mBox->ScaleHeight());
  // With 15 twips to a pixel, a box 100 pixels high has 1500 twips. A height of -1 then becomes
  // 1000 twips, mHeight 67 pixels and mY 16.5.
  const double boxTwW = boxPxW * tx, boxTwH = boxPxH * ty;
  if (boxTwH < height || height == -1)
    height = Nearest(boxTwH * 2 / 3);
  if (boxTwW < width || width == -1)
    width = Nearest(boxTwW * 2 / 3);
  mHeight = qint16(Nearest(height / ty));
  mWidth = qint16(Nearest(width / tx));

  // The sizes above were converted under the caller's scale mode, so the switch to pixels has to
  // come after them. The old mode goes back at the end, whichever symbol type was drawn.
  mScaleMode = quint8(mBox->ScaleMode());
  mBox->SetScaleMode(ctl::vbPixels);
  mBox->Cls();
  mX = (boxTwW / tx - mWidth) / 2;
  mY = (boxTwH / ty - mHeight) / 2;
  mBox->SetCurrentX(mX);
  mBox->SetCurrentY(mY);

  switch (symbol->SymbolType()) {
  case mo::moPointSymbol:
    DrawMarker(*symbol);
    break;
  case mo::moLineSymbol:
    DrawLine(symbol->Color(), symbol->Size());
    break;
  case mo::moFillSymbol:
    // Without an outline the edge colour is 16777215, that is 0xFFFFFF or white; DrawFill still
    // draws that edge.
    DrawFill(symbol->Color(), symbol->Style(),
             symbol->Outline() ? symbol->OutlineColor() : 16777215);
    break;
  default:
    break;
  }
  mBox->SetScaleMode(mScaleMode);
}

void MoDrawSymbol::DrawMarker(const mo::Symbol &symbol) {
  const qint64 colour = symbol.Color();
  // Without an outline the edge takes the marker's own colour, so the shapes below need no
  // separate case.
  const qint64 edge = symbol.Outline() ? symbol.OutlineColor() : colour;
  const double x = mX, y = mY, w = mWidth, h = mHeight;
  const int a = Nearest(w / 2), b = Nearest(h / 2);
  mBox->SetBorderStyle(0);
  mBox->SetFillStyle(ctl::vbFSSolid);
  mBox->SetFillColor(colour);
  switch (symbol.Style()) {
  case mo::moCircleMarker:
    // The radius comes from the width alone; the height just moves the centre.
    mBox->Circle(x + a, y + b, a, colour);
    // The second circle is transparent inside, so it lays the edge over the first without covering
    // its fill.
    mBox->SetFillStyle(ctl::vbFSTransparent);
    mBox->Circle(x + a, y + b, a, edge);
    break;
  case mo::moSquareMarker: {
    const QPoint pts[4] = {{Nearest(x), Nearest(y)},
                           {Nearest(x + w), Nearest(y)},
                           {Nearest(x + w), Nearest(y + h)},
                           {Nearest(x), Nearest(y + h)}};
    // The polygon brings its own pen and brush and does not use the fill style set above.
    display::DrawPolygon(*mBox, pts, 4, edge, colour);
    break;
  }
  case mo::moTriangleMarker: {
    const QPoint pts[3] = {{Nearest(x + a), Nearest(y)},
                           {Nearest(x), Nearest(y + h)},
                           {Nearest(x + w), Nearest(y + h)}};
    display::DrawPolygon(*mBox, pts, 3, edge, colour);
    break;
  }
  case mo::moCrossMarker:
    mBox->Line(x + a, y, x + a, y + h, colour);
    mBox->Line(x, y + b, x + w, y + b, colour);
    break;
  case mo::moTrueTypeMarker:
    DrawCharacter(colour, symbol.Size(), symbol.Font().family(),
                  vb::ansi::Chr(symbol.CharacterIndex()));
    break;
  default:
    break;
  }
  // The circle leaves the transparent style behind; setting the fill again gives the same end
  // state for every marker style.
  mBox->SetFillStyle(ctl::vbFSSolid);
  mBox->SetFillColor(colour);
}

void MoDrawSymbol::DrawCharacter(qint64 colour, int size,
                                 const QString &fontName,
                                 const QString &character) {
  const qint64 savedFore = mBox->ForeColor();
  const QFont savedFont = mBox->Font();
  QFont f = savedFont;
  f.setFamily(fontName);
  f.setPointSizeF(size == 0 ? 10 : size);
  mBox->SetForeColor(colour);
  mBox->SetFont(f);
  // The text is measured with the font just set, so SetFont has to come first. Taking off half the
  // text's size centres it in the symbol's rectangle.
  mBox->SetCurrentX(mX + mWidth / 2.0 - mBox->TextWidth(character) / 2);
  mBox->SetCurrentY(mY + mHeight / 2.0 - mBox->TextHeight(character) / 2);
  mBox->Print(character);
  QFont restored = savedFont;
  // A font sized in pixels reports a point size of -1 and goes back without this step.
  if (savedFont.pointSizeF() > 0)
    restored.setPointSize(std::max(1, Nearest(savedFont.pointSizeF())));
  mBox->SetForeColor(savedFore);
  mBox->SetFont(restored);
}

void MoDrawSymbol::DrawLine(qint64 colour, int size) {
  const qint64 savedFore = mBox->ForeColor();
  const int savedWidth = mBox->DrawWidth();
  // A size of 0 or less keeps the box's present line width; larger sizes stop at 30.
  if (size > 0)
    mBox->SetDrawWidth(std::min(size, 30));
  mBox->SetForeColor(colour);
  const double x = mX, y = mY, w = mWidth, h = mHeight;
  // In a 100 by 100 rectangle at the origin the zigzag runs (0,100), (45,30), (55,70), (100,0).
  // Each LineTo starts where the line before it ended.
  mBox->Line(x, y + h, x + 0.45 * w, y + 0.3 * h);
  mBox->LineTo(x + 0.55 * w, y + 0.7 * h);
  mBox->LineTo(x + w, y);
  mBox->SetForeColor(savedFore);
  mBox->SetDrawWidth(savedWidth);
}

void MoDrawSymbol::DrawFill(qint64 colour, int style, qint64 edgeColour) {
  const qint64 savedFillColour = mBox->FillColor();
  const int savedFillStyle = mBox->FillStyle();
  mBox->SetFillColor(colour);
  // Styles above 7 have no pattern here and are drawn solid.
  mBox->SetFillStyle(style > 7 ? ctl::vbFSSolid : style);
  // A transparent fill is drawn in one pass, with the edge colour as its border.
  if (style == mo::moTransparentFill) {
    mBox->SetFillColor(edgeColour);
    colour = edgeColour;
  }
  const int left = Nearest(mX), top = Nearest(mY - 1);
  display::FillBox(*mBox, left, top, left + mWidth, top + mHeight, colour);
  // The first pass drew the border in the fill's colour; this one draws the edge over it and
  // leaves the inside alone.
  if (style != mo::moTransparentFill) {
    mBox->SetFillStyle(ctl::vbFSTransparent);
    display::FillBox(*mBox, left, top, left + mWidth, top + mHeight,
                     edgeColour);
  }
  mBox->SetFillColor(savedFillColour);
  mBox->SetFillStyle(savedFillStyle);
}
