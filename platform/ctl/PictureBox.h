#pragma once
// The picture box: a drawing surface with a persistent image. Every drawing
// method draws into the image (as with AutoRedraw on), which the widget
// paints; so a picture box that is never shown still draws, and a canvas of
// a fixed size (SetCanvasTwips) can be far larger than any screen.
//
// Coordinates are in the scale mode's units (1 twips, 3 pixels) from the
// top-left corner. Colours are VB colour numbers (0x00BBGGRR: 255 is red;
// 0x800000nn are the system colours).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

namespace ctl {

// VB colour number ↔ QColor.
QColor VBColor(qint64 vbColor);
qint64 VBColorNumber(const QColor& c);

enum ScaleModeConstants : int { vbTwips = 1, vbPixels = 3 };
enum FillStyleConstants : int { vbFSSolid = 0, vbFSTransparent = 1 };

class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // A canvas of a fixed size in twips, independent of the widget's size
  // (0, 0: follow the widget's size again). The image keeps what is drawn.
  void SetCanvasTwips(double width, double height);

  int ScaleMode() const { return mScaleMode; }
  void SetScaleMode(int mode);
  // The drawing area in scale units.
  double ScaleWidth() const;
  double ScaleHeight() const;

  double CurrentX() const { return mCurrentX; }
  double CurrentY() const { return mCurrentY; }
  void SetCurrentX(double x) { mCurrentX = x; }
  void SetCurrentY(double y) { mCurrentY = y; }

  qint64 ForeColor() const { return mForeColor; }
  void SetForeColor(qint64 c) { mForeColor = c; }
  // Setting the back colour clears the drawing, as in VB.
  qint64 BackColor() const { return mBackColor; }
  void SetBackColor(qint64 c);
  qint64 FillColor() const { return mFillColor; }
  void SetFillColor(qint64 c) { mFillColor = c; }
  int FillStyle() const { return mFillStyle; }
  void SetFillStyle(int s) { mFillStyle = s; }
  // Pen width in pixels (at least 1).
  int DrawWidth() const { return mDrawWidth; }
  void SetDrawWidth(int w) { mDrawWidth = w < 1 ? 1 : w; }
  QFont Font() const { return mFont; }
  void SetFont(const QFont& f) { mFont = f; }
  // Text drawn without its background box (VB's FontTransparent, default on).
  bool FontTransparent() const { return mFontTransparent; }
  void SetFontTransparent(bool on) { mFontTransparent = on; }
  bool AutoRedraw() const { return mAutoRedraw; }
  void SetAutoRedraw(bool on) { mAutoRedraw = on; }
  int BorderStyle() const { return mBorderStyle; }
  void SetBorderStyle(int s) { mBorderStyle = s; }

  enum LineFlag { Plain, Box, BoxFilled };
  // Line (x1, y1)-(x2, y2), colour (-1: ForeColor), B or BF. A box uses
  // FillColor inside when FillStyle is solid; BF fills with the line colour.
  // CurrentX/Y become (x2, y2).
  void Line(double x1, double y1, double x2, double y2, qint64 color = -1,
            LineFlag flag = Plain);
  // Line -(x2, y2): from CurrentX/Y.
  void LineTo(double x2, double y2, qint64 color = -1, LineFlag flag = Plain);
  // A circle (or an ellipse by `aspect`: height ÷ width) with its centre at
  // x, y; filled as FillStyle/FillColor say. CurrentX/Y become the centre.
  void Circle(double x, double y, double radius, qint64 color = -1, double aspect = 1.0);
  void PSet(double x, double y, qint64 color = -1);
  // The colour at a point, -1 outside the image.
  qint64 Point(double x, double y) const;
  // Draws `text` at CurrentX/Y in Font and ForeColor. With `newLine` (VB's
  // Print "x") CurrentX goes back to 0 and CurrentY down by the text's
  // height; without (Print "x";) CurrentX moves past the text.
  void Print(const QString& text, bool newLine = true);
  double TextWidth(const QString& text) const;
  double TextHeight(const QString& text) const;
  // Clears to BackColor (and Picture), CurrentX/Y to 0.
  void Cls();

  // The background picture: drawn at the top-left under the drawing.
  bool LoadPicture(const QString& path);
  void SetPicture(const QImage& picture);
  void ClearPicture() { SetPicture(QImage()); }
  QImage Picture() const { return mPicture; }
  // The persistent image (what has been drawn).
  QImage Image() const;
  // Saves the image as a Windows bitmap (BMP); false when it cannot be written.
  bool SavePicture(const QString& path) const;

  // Scale units ↔ pixels of the image.
  double ToPixelsX(double v) const;
  double ToPixelsY(double v) const;
  double FromPixelsX(double px) const;
  double FromPixelsY(double px) const;

  // For drawing that the methods above do not cover: the image itself, sized
  // and cleared as needed. Call update() after drawing into it.
  QImage& Canvas();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QSize CanvasSize() const;
  void EnsureImage() const;
  QColor Colour(qint64 c) const;

  mutable QImage mImage;
  QImage mPicture;
  QSize mFixedCanvas;  // pixels, empty when following the widget
  int mScaleMode = vbTwips;
  double mCurrentX = 0, mCurrentY = 0;
  qint64 mForeColor = 0;
  qint64 mBackColor = 0x8000000F;
  qint64 mFillColor = 0;
  int mFillStyle = vbFSTransparent;
  int mDrawWidth = 1;
  int mBorderStyle = 1;
  bool mFontTransparent = true;
  bool mAutoRedraw = false;
  QFont mFont;
};

}  // namespace ctl
