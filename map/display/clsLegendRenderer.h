#pragma once
// The legend swatch of one layer's symbol in a row of the layer list: a
// marker, a zigzag line or a filled box, W by H pixels, whose top-left
// corner the caller gives in the picture box's own unit.

#include <QImage>
#include <QString>
#include <QtGlobal>

#include "platform/mo/Symbol.h"

namespace ctl {
class PictureBox;
}

class clsLegendRenderer {
public:
  // The box to draw into, shared (never owned). Setting it saves its scale
  // mode, which is put back after every entry.
  ctl::PictureBox *PictureBox() const { return mBox; }
  void SetPictureBox(ctl::PictureBox *box);

  // Swatch size in pixels; 0 until set.
  qint16 RendererWidth() const { return mWidth; }
  void SetRendererWidth(qint16 w) { mWidth = w; }
  qint16 RendererHeight() const { return mHeight; }
  void SetRendererHeight(qint16 h) { mHeight = h; }

  // Draws one swatch at (left, top), in the box's own unit. A missing symbol
  // (or box) draws nothing. With `flag` the swatch is a solid magenta box
  // whatever the symbol's kind, framed in its outline colour.
  void AddEntry(bool flag, const mo::Symbol *symbol, qint32 top, qint32 left);

private:
  void DrawMarker(const mo::Symbol &symbol);
  void DrawCharacter(qint64 colour, int fontSize, const QString &fontName,
                     const QString &text);
  void DrawLine(qint64 colour, int size);
  void DrawFill(qint64 colour, int style, qint64 outlineColour);

  ctl::PictureBox *mBox = nullptr;
  qint16 mWidth = 0;
  qint16 mHeight = 0;
  quint8 mScaleMode = 0;
  double mX = 0, mY = 0; // the swatch's top-left corner, pixels
};

// Memory bitmaps for exporting the whole layer list as one picture. A bitmap
// is an image; a device context is the image that is drawn on (a picture
// box's Image()).
class clsBitmapDC {
public:
  // A new Width x Height bitmap in the pixel format of `hDC` (cleared to
  // white); an empty image for sizes below 1.
  QImage CreateBitmapInMemory(qint32 Width, qint32 Height,
                              const QImage &hDC) const;
  // Copies the width x height block at (sourceLeft, sourceTop) of the source
  // to (destLeft, destTop) of the bitmap with a raster operation (SRCCOPY
  // 0xCC0020, SRCPAINT 0xEE0086, SRCAND 0x8800C6, SRCINVERT 0x660046; other
  // codes copy nothing). Always 0, whether or not anything was copied.
  qint16 PasteBitmap(QImage &hBitmap, qint32 destLeft, qint32 destTop,
                     const QImage &hdcSource, qint32 sourceLeft,
                     qint32 sourceTop, qint32 width, qint32 height,
                     double rasterOperation) const;
  // The picture of a bitmap; it holds the bitmap's pixels itself. The
  // palette is not used (bitmaps here are true colour).
  QImage CreateBitmapPicture(const QImage &hBitmap, qint64 hPalette = 0) const;
};
