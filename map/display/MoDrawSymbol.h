#pragma once
// Symbol previews: a small picture of a map symbol (a marker, a zigzag line
// or a filled box) centred in a picture box, for the style dialog and for
// windows that show which symbol a highlight will use. A new drawer is made
// per preview; nothing is kept beyond the call but what the box shows.

#include <QPoint>
#include <QtGlobal>

#include "platform/mo/Symbol.h"

namespace ctl {
class PictureBox;
}

// Drawing pieces that the previews and the legend swatches share. The box is
// in pixel units while they run.
namespace display {

// A closed polygon through the points: one-pixel solid outline in
// `penColour`, solid inside in `brushColour` (colours 0x00BBGGRR).
void DrawPolygon(ctl::PictureBox &box, const QPoint *points, int count,
                 qint64 penColour, qint64 brushColour);

// The box (x1, y1)-(x2, y2) with its border in `colour` and its inside as the
// picture box's fill style and fill colour say, hatch patterns 2 to 7
// included. CurrentX/Y become (x2, y2).
void FillBox(ctl::PictureBox &box, double x1, double y1, double x2, double y2,
             qint64 colour);

// Nearest whole number, halves to even.
int Nearest(double v);

} // namespace display

class MoDrawSymbol {
public:
  // Draws the preview of `symbol` into `pictureBox`; nothing happens when
  // either is missing. Height and width are twips: -1, or a value larger
  // than the box, becomes two thirds of the box's height (width), and the
  // values used are handed back. The box is cleared first; its scale mode,
  // fore colour, font, line width and (for fills) fill settings come back as
  // they were; a marker leaves the border off and a solid fill in its colour.
  void Draw(ctl::PictureBox *pictureBox, const mo::Symbol *symbol,
            qint32 &height, qint32 &width);

private:
  void DrawMarker(const mo::Symbol &symbol);
  void DrawCharacter(qint64 colour, int size, const QString &fontName,
                     const QString &character);
  void DrawLine(qint64 colour, int size);
  void DrawFill(qint64 colour, int style, qint64 edgeColour);

  ctl::PictureBox *mBox = nullptr;
  qint16 mWidth = 0; // symbol box, pixels
  qint16 mHeight = 0;
  quint8 mScaleMode = 0;
  double mX = 0, mY = 0; // symbol box's top-left corner, pixels
};
