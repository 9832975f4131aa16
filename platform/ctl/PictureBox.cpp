/*
 * Draws lines, circles, points and text into an image held in memory and paints that image on the
 * widget. A drawing method calls EnsureImage, converts scale units to pixels, paints into mImage
 * and then asks for a repaint. Setting mImage to null is how the drawing is cleared: the next
 * EnsureImage builds it again from the back colour and the picture. The current position is kept
 * in scale units and carries one drawing call on to the next.
 */
#include "platform/ctl/PictureBox.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <cmath>

#include "platform/vb/FileModes.h"
#include "platform/vb/Screen.h"

namespace ctl {

// The top bit marks a system colour, whose low byte is the table index: 0x8000000F gives 15, the
// button colour of the current palette. Indices without a case fall back to the window colour.
QColor VBColor(qint64 vbColor) {
  const quint32 c = quint32(vbColor);
  if (c & 0x80000000u) {
    // System colours by their index in the Windows colour table.
    const QPalette p = QApplication::palette();
    switch (c & 0xFF) {
      case 5: return p.color(QPalette::Base);            // window background
      case 8: return p.color(QPalette::Text);            // window text
      case 13: return p.color(QPalette::Highlight);
      case 14: return p.color(QPalette::HighlightedText);
      case 15: return p.color(QPalette::Button);         // button face
      case 17: return p.color(QPalette::Disabled, QPalette::Text);
      case 18: return p.color(QPalette::ButtonText);
      case 23: return p.color(QPalette::ToolTipText);
      case 24: return p.color(QPalette::ToolTipBase);
      default: return p.color(QPalette::Window);
    }
  }
  // Red sits in the lowest byte, so 0xFF0000 is pure blue here.
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Alpha is dropped. A system colour that went through VBColor comes back as its plain RGB number,
// not as its index.
qint64 VBColorNumber(const QColor& c) {
  return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  // Qt no longer erases the background before a paint, so paintEvent must cover the whole exposed
  // area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::SetCanvasTwips(double width, double height) {
  if (width <= 0 || height <= 0) {
    // A default QSize is invalid, which is what CanvasSize tests to follow the widget.
    mFixedCanvas = QSize();
  } else {
    // At 15 twips per pixel, 1440 twips become 96 pixels.
    mFixedCanvas = QSize(int(std::lround(width / vb::Screen::TwipsPerPixelX())),
                         int(std::lround(height / vb::Screen::TwipsPerPixelY())));
  }
  update();
}

QSize PictureBox::CanvasSize() const {
  QSize s = mFixedCanvas.isValid() ? mFixedCanvas : size();
  // At least 1 by 1, because a QPainter cannot draw on an empty image.
  return QSize(std::max(1, s.width()), std::max(1, s.height()));
}

// A null image has size 0 by 0, which CanvasSize cannot return, so a cleared image fails the size
// test and is rebuilt. Shrinking cuts off what lies outside for good.
void PictureBox::EnsureImage() const {
  const QSize want = CanvasSize();
  if (mImage.size() == want) return;
  QImage fresh(want, QImage::Format_RGB32);
  fresh.fill(VBColor(mBackColor));
  QPainter p(&fresh);
  // The old image is opaque and goes on top, so after a resize the picture shows through just in
  // the area gained.
  if (!mPicture.isNull()) p.drawImage(0, 0, mPicture);
  // What was drawn stays when the surface grows or shrinks.
  if (!mImage.isNull()) p.drawImage(0, 0, mImage);
  p.end();
  mImage = fresh;
}

QImage& PictureBox::Canvas() {
  EnsureImage();
  return mImage;
}

// System colours must arrive as positive 64-bit numbers; any negative value selects the fore
// colour.
QColor PictureBox::Colour(qint64 c) const { return VBColor(c < 0 ? mForeColor : c); }

void PictureBox::SetScaleMode(int mode) { mScaleMode = mode == vbPixels ? vbPixels : vbTwips; }

double PictureBox::ToPixelsX(double v) const {
  return mScaleMode == vbPixels ? v : v / vb::Screen::TwipsPerPixelX();
}
double PictureBox::ToPixelsY(double v) const {
  return mScaleMode == vbPixels ? v : v / vb::Screen::TwipsPerPixelY();
}
double PictureBox::FromPixelsX(double px) const {
  return mScaleMode == vbPixels ? px : px * vb::Screen::TwipsPerPixelX();
}
double PictureBox::FromPixelsY(double px) const {
  return mScaleMode == vbPixels ? px : px * vb::Screen::TwipsPerPixelY();
}

double PictureBox::ScaleWidth() const { return FromPixelsX(CanvasSize().width()); }
double PictureBox::ScaleHeight() const { return FromPixelsY(CanvasSize().height()); }

// The current position stays where it was, unlike in Cls.
void PictureBox::SetBackColor(qint64 c) {
  mBackColor = c;
  // Made again, cleared, on the next use.
  mImage = QImage();
  update();
}

// End points are in scale units, but the pen width is in pixels whatever the scale mode.
void PictureBox::Line(double x1, double y1, double x2, double y2, qint64 color, LineFlag flag) {
  EnsureImage();
  QPainter p(&mImage);
  const QColor c = Colour(color);
  QPen pen(c, mDrawWidth);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  const QPointF a(ToPixelsX(x1), ToPixelsY(y1)), b(ToPixelsX(x2), ToPixelsY(y2));
  if (flag == Plain) {
    p.setPen(pen);
    p.drawLine(a, b);
  } else {
    // The corners may come in any order; normalizing keeps width and height from being negative.
    const QRectF r = QRectF(a, b).normalized();
    if (flag == BoxFilled) {
      // One pixel more each way, so that both corners are covered: (0,0)-(10,10) in pixels fills
      // 11 by 11.
      p.fillRect(r.adjusted(0, 0, 1, 1), c);
    } else {
      p.setPen(pen);
      p.setBrush(mFillStyle == vbFSSolid ? QBrush(VBColor(mFillColor)) : QBrush(Qt::NoBrush));
      p.drawRect(r);
    }
  }
  p.end();
  mCurrentX = x2;
  mCurrentY = y2;
  update();
}

void PictureBox::LineTo(double x2, double y2, qint64 color, LineFlag flag) {
  Line(mCurrentX, mCurrentY, x2, y2, color, flag);
}

void PictureBox::Circle(double x, double y, double radius, qint64 color, double aspect) {
  EnsureImage();
  // The radius is the longer axis: horizontal unless the aspect exceeds 1.
  double rx = radius, ry = radius * aspect;
  // With radius 100, aspect 2 gives rx 50 and ry 100, while aspect 0.5 gives rx 100 and ry 50.
  if (aspect > 1.0) {
    rx = radius / aspect;
    ry = radius;
  }
  QPainter p(&mImage);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Colour(color), mDrawWidth));
  p.setBrush(mFillStyle == vbFSSolid ? QBrush(VBColor(mFillColor)) : QBrush(Qt::NoBrush));
  p.drawEllipse(QPointF(ToPixelsX(x), ToPixelsY(y)), ToPixelsX(rx), ToPixelsY(ry));
  p.end();
  mCurrentX = x;
  mCurrentY = y;
  update();
}

void PictureBox::PSet(double x, double y, qint64 color) {
  EnsureImage();
  QPainter p(&mImage);
  const QPointF at(ToPixelsX(x), ToPixelsY(y));
  if (mDrawWidth <= 1) {
    p.setPen(Colour(color));
    p.drawPoint(at);
  } else {
    // A wide point is a filled disc with the draw width as its diameter, without an outline that
    // would enlarge it.
    p.setPen(Qt::NoPen);
    p.setBrush(Colour(color));
    p.drawEllipse(at, mDrawWidth / 2.0, mDrawWidth / 2.0);
  }
  p.end();
  mCurrentX = x;
  mCurrentY = y;
  update();
}

qint64 PictureBox::Point(double x, double y) const {
  EnsureImage();
  // Rounds down rather than towards zero: -0.5 becomes -1 and counts as outside, where truncation
  // would read pixel 0.
  const int px = int(std::floor(ToPixelsX(x))), py = int(std::floor(ToPixelsY(y)));
  if (!mImage.valid(px, py)) return -1;
  return VBColorNumber(mImage.pixelColor(px, py));
}

void PictureBox::Print(const QString& text, bool newLine) {
  EnsureImage();
  QString t = text;
  // CR LF is replaced first; otherwise the pair would count as two line breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList lines = t.split(QLatin1Char('\n'));
  QPainter p(&mImage);
  p.setFont(mFont);
  p.setPen(VBColor(mForeColor));
  // Measured for the image as paint device, so the advances match what is drawn there.
  const QFontMetricsF fm(mFont, &mImage);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QPointF topLeft(ToPixelsX(mCurrentX), ToPixelsY(mCurrentY));
    const double w = fm.horizontalAdvance(lines[i]);
    if (!mFontTransparent) p.fillRect(QRectF(topLeft, QSizeF(w, fm.height())), VBColor(mBackColor));
    // drawText places the baseline, while the current position is the top of the line.
    p.drawText(topLeft + QPointF(0, fm.ascent()), lines[i]);
    const bool last = i + 1 == lines.size();
    // Breaks inside the text act like newLine. Printing "a", a break and "b" without newLine ends
    // one line down, just right of "b".
    if (!last || newLine) {
      mCurrentX = 0;
      mCurrentY += FromPixelsY(fm.height());
    } else {
      mCurrentX += FromPixelsX(w);
    }
  }
  p.end();
  update();
}

double PictureBox::TextWidth(const QString& text) const {
  EnsureImage();
  const QFontMetricsF fm(mFont, &mImage);
  double w = 0;
  for (const QString& line : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n')))
    w = std::max(w, fm.horizontalAdvance(line));
  return FromPixelsX(w);
}

double PictureBox::TextHeight(const QString& text) const {
  EnsureImage();
  const QFontMetricsF fm(mFont, &mImage);
  // Empty text counts as one line, and a trailing break adds another.
  const qsizetype lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).count(QLatin1Char('\n')) + 1;
  return FromPixelsY(fm.height() * double(lines));
}

void PictureBox::Cls() {
  // Made again, cleared, on the next use.
  mImage = QImage();
  mCurrentX = 0;
  mCurrentY = 0;
  update();
}

bool PictureBox::LoadPicture(const QString& path) {
  QImage img;
  // On failure the old picture and the drawing stay.
  if (!img.load(path)) return false;
  SetPicture(img);
  return true;
}

void PictureBox::SetPicture(const QImage& picture) {
  mPicture = picture;
  // A new picture replaces what was drawn, as in VB.
  // Made again, cleared, on the next use.
  mImage = QImage();
  update();
}

QImage PictureBox::Image() const {
  EnsureImage();
  return mImage;
}

bool PictureBox::SavePicture(const QString& path) const {
  EnsureImage();
  // Asked for before save writes the file, and given to it only after the save succeeded.
  const vb::FileModes::Mode mode = vb::FileModes::For(path);
  if (!mImage.save(path, "BMP")) return false;
  vb::FileModes::Give(path, mode);
  return true;
}

void PictureBox::paintEvent(QPaintEvent* e) {
  EnsureImage();
  QPainter p(this);
  // Covers the part of the widget that a smaller fixed canvas leaves free.
  p.fillRect(e->rect(), VBColor(mBackColor));
  p.drawImage(0, 0, mImage);
}

void PictureBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  EnsureImage();
}

}  // namespace ctl
