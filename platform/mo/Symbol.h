#pragma once
// The symbols of the map control: how a marker, a line or a fill is drawn
// (Symbol), and how a text is drawn (TextSymbol). Value types: assigning
// copies the settings, as the system expects of a layer's own symbol.
//
// Colours are Windows colour values 0x00BBGGRR (255 red, 65280 green,
// 16711680 blue); the system colours 0x800000nn read as this desktop's
// palette. Sizes: a marker's size in points (1/72 inch) on the output
// device; a line's width and a fill's outline width in screen pixels
// (1/96 inch: size 1 is one pixel on the screen, and as wide on a printer),
// 0 for the device's thinnest line.

#include <QColor>
#include <QFont>
#include <QString>

namespace mo {

enum SymbolTypeConstants : int { moPointSymbol = 0, moLineSymbol = 1, moFillSymbol = 2 };

enum MarkerStyleConstants : int {
  moCircleMarker = 0,
  moSquareMarker = 1,
  moTriangleMarker = 2,
  moCrossMarker = 3,
  moTrueTypeMarker = 4,  // character CharacterIndex of Font
};

enum LineStyleConstants : int {
  moSolidLine = 0,
  moDashLine = 1,
  moDotLine = 2,
  moDashDotLine = 3,
  moDashDotDotLine = 4,
};

enum FillStyleConstants : int {
  moSolidFill = 0,
  moTransparentFill = 1,
  moHorizontalFill = 2,
  moVerticalFill = 3,
  moUpwardDiagonalFill = 4,
  moDownwardDiagonalFill = 5,
  moCrossFill = 6,
  moDiagonalCrossFill = 7,
  moLightGrayFill = 8,
  moGrayFill = 9,
  moDarkGrayFill = 10,
};

// Text alignment codes.
enum AlignmentConstants : int {
  moAlignTop = 1,       // vertical: the anchor at the text's top
  moAlignBottom = 2,    // vertical: the anchor at the text's bottom
  moAlignLeft = 3,      // horizontal: the anchor at the text's left
  moAlignRight = 4,     // horizontal: the anchor at the text's right
  moAlignCenter = 5,    // either: centred on the anchor
  moAlignBaseline = 6,  // vertical: the anchor on the baseline
};

// 0x00BBGGRR <-> QColor (opaque).
QColor ToQColor(int bgr);
int FromQColor(const QColor& c);

class Symbol {
 public:
  // A new symbol: marker, circle, size 4, colour and outline as the map
  // control's defaults (a solid colour, black outline, outline on).
  Symbol();

  int SymbolType() const { return mType; }
  // Resets Style to 0 of the new kind, so set the type before the style.
  void SetSymbolType(int type);
  int Style() const { return mStyle; }
  void SetStyle(int style);  // values outside the kind's list are ignored
  int Size() const { return mSize; }
  void SetSize(int size);
  int Color() const { return mColor; }
  void SetColor(int bgr) { mColor = bgr; }
  bool Outline() const { return mOutline; }
  void SetOutline(bool on) { mOutline = on; }
  int OutlineColor() const { return mOutlineColor; }
  void SetOutlineColor(int bgr) { mOutlineColor = bgr; }
  // TrueType markers.
  QFont Font() const { return mFont; }
  void SetFont(const QFont& f) { mFont = f; }
  int CharacterIndex() const { return mCharacterIndex; }
  void SetCharacterIndex(int code) { mCharacterIndex = code; }
  bool CenterOnAscent() const { return mCenterOnAscent; }
  void SetCenterOnAscent(bool on) { mCenterOnAscent = on; }
  double Rotation() const { return mRotation; }  // degrees, anticlockwise
  void SetRotation(double degrees) { mRotation = degrees; }

  bool operator==(const Symbol& o) const;

 private:
  int mType = moPointSymbol;
  int mStyle = 0;
  int mSize = 4;
  int mColor = 0;
  bool mOutline = true;
  int mOutlineColor = 0;
  QFont mFont;
  int mCharacterIndex = 0;
  bool mCenterOnAscent = false;
  double mRotation = 0;
};

class TextSymbol {
 public:
  TextSymbol();  // black, the default typeface at 10 pt, centred on its anchor

  QFont Font() const { return mFont; }
  void SetFont(const QFont& f) { mFont = f; }
  int Color() const { return mColor; }
  void SetColor(int bgr) { mColor = bgr; }
  // Height of the text in map units; 0 (the default) draws at the font's
  // point size whatever the scale.
  double Height() const { return mHeight; }
  void SetHeight(double h) { mHeight = h; }
  double Rotation() const { return mRotation; }  // degrees, anticlockwise
  void SetRotation(double degrees) { mRotation = degrees; }
  int HorizontalAlignment() const { return mHAlign; }
  void SetHorizontalAlignment(int a) { mHAlign = a; }
  int VerticalAlignment() const { return mVAlign; }
  void SetVerticalAlignment(int a) { mVAlign = a; }

 private:
  QFont mFont;
  int mColor = 0;
  double mHeight = 0;
  double mRotation = 0;
  int mHAlign = moAlignCenter;
  int mVAlign = moAlignCenter;
};

}  // namespace mo
