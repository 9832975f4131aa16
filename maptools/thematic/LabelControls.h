#pragma once
// Controls that the map marks window and the layer labels window share: the
// font box (a text box that shows a font by its name and carries a colour,
// chosen in the font dialog on a double click), the font dialog routine, and
// the rotation bar with its three orientation options.

#include <QFont>
#include <QLineEdit>
#include <QPointer>

class QLabel;
class QRadioButton;
class QScrollBar;

// The font dialog primed with the font's name, colour, size rounded to a
// whole number (halves to even), italic, bold, underline and strikethrough:
// the chosen font (name, size, italic, bold, underline, strikethrough) and
// in *color the chosen colour. A cancel gives back what it was primed with.
QFont ShowFontDialog(const QString& FontName, int Color, double Size, bool Italic, bool Bold,
                     bool Underline, bool Strikethru, int* color);

// `onto` with the name, size, bold, italic, underline and strikethrough of
// `from` (its other settings kept).
QFont TakeFontFace(QFont onto, const QFont& from);

// A text box that cannot be typed into: its font is the chosen font, its
// fore colour the chosen colour and its text the font's name. When it gets
// the focus, the focus moves on to FocusNext.
class FontBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit FontBox(QWidget* parent = nullptr);

  // 0x00BBGGRR; the plain colour (a system colour is kept as what it shows).
  int ForeColor() const { return mForeColor; }
  void SetForeColor(int bgr);
  // The box's font; its text becomes the font's name.
  void SetBoxFont(const QFont& f);
  QFont BoxFont() const { return mFont; }
  // Opens the font dialog primed with the box's font and colour and takes
  // what it gives back (also after a cancel, which rounds the size).
  void ChooseFont();

  QPointer<QWidget> FocusNext;

 Q_SIGNALS:
  void DblClick();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  QFont mFont;
  int mForeColor = 0;
};

// 竖体 sets the bar to 270 and 横体 to 0; dragging the bar's thumb selects
// 其他; 其他 itself and the bar's arrows and track change nothing else.
void WireOrientation(QScrollBar* HScroll1, QRadioButton* Option1, QRadioButton* Option2,
                     QRadioButton* Option3);
// The rotation rounded to a whole number (halves to even) onto the bar; one
// that the bar cannot take (outside 0 to 360) leaves it as it was.
void SetRotation(QScrollBar* HScroll1, double degrees);

// A caption beside a control: 宋体, 9 points, bold.
QLabel* BoldCaption(const QString& text, QWidget* parent);
