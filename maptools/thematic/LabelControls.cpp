/*
 * Font choices pass through a shared dialog and come back to a FontBox, which keeps the chosen
 * font and colour apart from what it displays. The rotation helpers tie a scroll bar to three
 * options, with the bar holding the angle.
 */
#include "maptools/thematic/LabelControls.h"

#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>

#include "foundation/VBDialog.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Conversion.h"

QFont ShowFontDialog(const QString& FontName, int Color, double Size, bool Italic, bool Bold,
                     bool Underline, bool Strikethru, int* color) {
  VBDialog& dialog = myVBDialog();
  const QFont f = dialog.FontDialog(FontName, Color, vb::CInt(Size), Italic, Bold, Underline, Strikethru);
  // The dialog object is shared and keeps the colour of its last use, so the colour is read right
  // after the call.
  if (color) *color = int(dialog.ForeColor());
  return f;
}

QFont TakeFontFace(QFont onto, const QFont& from) {
  onto.setFamily(from.family());
  // A font sized in pixels reports a point size of -1, which must not be set.
  if (from.pointSizeF() > 0) onto.setPointSizeF(from.pointSizeF());
  onto.setBold(from.bold());
  onto.setItalic(from.italic());
  onto.setUnderline(from.underline());
  onto.setStrikeOut(from.strikeOut());
  return onto;
}

FontBox::FontBox(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setContextMenuPolicy(Qt::NoContextMenu);
  mForeColor = mo::FromQColor(palette().color(QPalette::Text));
  setFixedHeight(sizeHint().height());
}

void FontBox::SetForeColor(int bgr) {
  mForeColor = bgr;
  QPalette p = palette();
  p.setColor(QPalette::Text, mo::ToQColor(bgr));
  setPalette(p);
}

void FontBox::SetBoxFont(const QFont& f) {
  // The full size is kept here: a 20 point font shows at 12, but ChooseFont still opens the dialog
  // with 20.
  mFont = f;
  // The box shows the font at no more than 12 points: it keeps its height.
  QFont shown = f;
  if (shown.pointSizeF() > 12) shown.setPointSizeF(12);
  setFont(shown);
  setText(f.family());
}

void FontBox::ChooseFont() {
  int color = mForeColor;
  const QFont f = ShowFontDialog(mFont.family(), mForeColor, mFont.pointSizeF(), mFont.italic(),
                                 mFont.bold(), mFont.underline(), mFont.strikeOut(), &color);
  SetBoxFont(TakeFontFace(mFont, f));
  SetForeColor(color);
}

void FontBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (FocusNext) FocusNext->setFocus(Qt::OtherFocusReason);
}

void FontBox::mouseDoubleClickEvent(QMouseEvent* e) {
  QLineEdit::mouseDoubleClickEvent(e);
  Q_EMIT DblClick();
}

void WireOrientation(QScrollBar* HScroll1, QRadioButton* Option1, QRadioButton* Option2,
                     QRadioButton* Option3) {
  QObject::connect(Option1, &QRadioButton::clicked, HScroll1, [HScroll1] { HScroll1->setValue(270); });
  QObject::connect(Option2, &QRadioButton::clicked, HScroll1, [HScroll1] { HScroll1->setValue(0); });
  // sliderMoved comes only while the thumb is held down, so the values set by the two options
  // above do not select Option3.
  QObject::connect(HScroll1, &QScrollBar::sliderMoved, Option3, [Option3] { Option3->setChecked(true); });
}

void SetRotation(QScrollBar* HScroll1, double degrees) {
  bool ok = false;
  const qint32 whole = vb::CInt(degrees, &ok);
  // The range is tested first because setValue would clamp: with a maximum of 360, 400 would
  // become 360 instead of being ignored.
  if (ok && whole >= HScroll1->minimum() && whole <= HScroll1->maximum()) HScroll1->setValue(whole);
}

QLabel* BoldCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  f.setBold(true);
  label->setFont(f);
  return label;
}
