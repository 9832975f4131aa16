/*
 * Converts colours between Windows values and Qt ones and guards the settings of a symbol. Style
 * limits depend on the current symbol type, so setters keep what they hold when given a type or
 * style outside the lists.
 */
#include "platform/mo/Symbol.h"

#include <QGuiApplication>
#include <QPalette>

namespace mo {

namespace {

// Windows system colours (0x800000nn) as the palette of this desktop shows
// them; windows pass them where the user has not picked a colour yet.
bool SystemColor(int value, QColor* out) {
  // The top byte must be exactly 0x80; the cast is needed because such a value is negative as an
  // int.
  if ((static_cast<unsigned>(value) & 0xFF000000u) != 0x80000000u) return false;
  const QPalette pal = QGuiApplication::palette();
  switch (value & 0xFF) {
    case 5:  // window background
      *out = pal.color(QPalette::Base);
      return true;
    case 8:  // window text
      *out = pal.color(QPalette::Text);
      return true;
    case 15:  // button face
      *out = pal.color(QPalette::Button);
      return true;
    case 18:  // button text
      *out = pal.color(QPalette::ButtonText);
      return true;
    default:
      *out = pal.color(QPalette::Window);
      return true;
  }
}

// The last style of each kind plus one; 0 marks an unknown type, which SetSymbolType relies on to
// refuse it.
int StyleCount(int type) {
  switch (type) {
    case moPointSymbol:
      return moTrueTypeMarker + 1;
    case moLineSymbol:
      return moDashDotDotLine + 1;
    case moFillSymbol:
      return moDarkGrayFill + 1;
    default:
      return 0;
  }
}

}  // namespace

QColor ToQColor(int bgr) {
  QColor system;
  // System colours go first, as their low bytes would otherwise be read as red: 0x80000005 would
  // give red 5.
  if (SystemColor(bgr, &system)) return system;
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int FromQColor(const QColor& c) {
  // Alpha is dropped, and a palette colour comes back as plain BGR.
  const QColor rgb = c.toRgb();
  return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

Symbol::Symbol() { mFont.setPointSize(10); }

void Symbol::SetSymbolType(int type) {
  if (StyleCount(type) == 0) return;
  mType = type;
  mStyle = 0;
}

void Symbol::SetStyle(int style) {
  if (style >= 0 && style < StyleCount(mType)) mStyle = style;
}

void Symbol::SetSize(int size) { mSize = size < 0 ? 0 : size; }

bool Symbol::operator==(const Symbol& o) const {
  return mType == o.mType && mStyle == o.mStyle && mSize == o.mSize && mColor == o.mColor &&
         mOutline == o.mOutline && mOutlineColor == o.mOutlineColor && mFont == o.mFont &&
         mCharacterIndex == o.mCharacterIndex && mCenterOnAscent == o.mCenterOnAscent &&
         mRotation == o.mRotation;
}

TextSymbol::TextSymbol() { mFont.setPointSize(10); }

}  // namespace mo
