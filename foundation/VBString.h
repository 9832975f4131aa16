#pragma once
// The system's toolbox for text: fields of delimited text, replacing and
// deleting, digit runs, padding and cutting to a display width (a character
// that the ANSI code page writes in two bytes counts 2), arrays of text,
// checks of telephone numbers, e-mail addresses and identity numbers, and the
// on-screen size of a text in a font. Positions are 1-based and comparisons
// exact. The class holds no state; `myVBString()` is the shared instance.

#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPlainTextEdit;

class VBString {
 public:
  // `Value` with every occurrence of `Str1` replaced by `Str2`, left to right
  // and without overlap ("aaa", "aa" -> "b" gives "ba"). An empty `Str1`
  // leaves `Value` as it is.
  QString TiHuan(const QString& Value, const QString& Str1, const QString& Str2) const;
  // The elements of `Arr1` followed by those of `Arr2`.
  QStringList ArrayUnion(const QStringList& Arr1, const QStringList& Arr2) const;

  // Field `Index` (from 1) of `myStr` split at `MidStr`; "" outside 1..count.
  QString SelectStr(const QString& myStr, int Index, const QString& MidStr) const;
  // The text between the first `StarStr` and the first `EndStr`; "" when the
  // start marker is missing or the end marker does not come after it.
  QString SelectMidStr(const QString& myStr, const QString& StarStr, const QString& EndStr) const;
  // As SelectStr, counted from the end: `Index` 1 is the last field.
  QString SelectStrRev(const QString& myStr, int Index, const QString& MidStr) const;
  // Word `Index` of a text separated by blanks and tabs; the tabs of the
  // caller's `myStr` become two blanks each.
  QString SelectStrSpace(QString& myStr, int Index) const;
  // Trimmed field `Index` of a `MidStr`-separated text. The caller's `myStr`
  // is left holding the remainder the walk reached (with the delimiter and
  // the sentinel word " end" appended to it).
  QString SelectStrf(QString& myStr, int Index, const QString& MidStr) const;
  // 1-based position of occurrence `Index` of `MidStr` in `Str`, overlapping
  // occurrences counted; 0 when there are fewer.
  int SelectStrIndex(const QString& Str, int Index, const QString& MidStr) const;
  // Number of occurrences of the character `FindStr` in `s`; an empty
  // `FindStr` gives the length of `s`.
  int findStrCount(const QString& s, const QString& FindStr) const;

  // Display width of `Str`; 0 for a text that is empty or all blanks.
  int strLen(const QString& Str) const;
  // The longest prefix of `Str` whose display width is at most `Count`.
  QString cutStr(const QString& Str, int Count) const;

  // The first run of digits 0-9 in `Str`; the caller's `Str` keeps the text
  // after the run ("" when the run ends the text or there is none).
  QString SelectNum(QString& Str) const;
  // SelectNum's run as a number, 0 when there is none.
  double SelectNum2(QString& Str) const;
  // Every digit run of `Str` in order; `Str` ends empty.
  QStringList GetNumArray(QString& Str) const;

  // The character of ANSI code `CharCode` (above 255: a double-byte code),
  // `Count` times.
  QString ChrMore(int CharCode, int Count) const;
  // `Str` without the occurrences of `dStr`; the caller's `Str` gets the
  // result too.
  QString DeleteStr(QString& Str, const QString& dStr) const;

  // Index of the first element of the array in `Arr` (a QStringList or
  // QVariantList) equal to `Str`; -1 when none or `Arr` holds no array.
  int ArrIndex(const QVariant& Arr, const QString& Str) const;
  // The elements of the array in `myVariant` as text.
  QStringList VariantToArray(const QVariant& myVariant) const;
  QVariant ArrayToVariant(const QStringList& myArray) const;

  // Days of `Month` (February 28); 30 for any other value.
  int MonthsDayCount(int Month) const;
  // At least 7 characters, each "+", "-" or a digit.
  bool IsTel(const QString& Value) const;
  bool IsEmail(const QString& Email) const;
  // A resident identity number: 15 digits, or 18 characters with the
  // ISO 7064 MOD 11-2 check character last (upper-case "X" only).
  bool isIdentityCardId(const QString& ID) const;

  // Appends `Text` to the box as a new paragraph and puts the caret at the end.
  void TextBoxAddItem(QPlainTextEdit* TextBox1, const QString& Text) const;

  // Size of `myStr` in `myFont`, in twips. The Mo forms measure as many
  // ANSI bytes of the text as its display width.
  int StringWidth(const QString& myStr, const QFont& myFont) const;
  int StringHeight(const QString& myStr, const QFont& myFont) const;
  int StringWidthMo(const QString& myStr, const QFont& myFont) const;
  int StringHeightMo(const QString& myStr, const QFont& myFont) const;

  // `Text` padded with blanks to `Length` display units; a wider text is
  // cut (when `CutString`, possibly one unit narrower) or left unchanged.
  QString FixedLengthSting(const QString& Text, int Length, bool CutString) const;

 private:
  enum class Extent { Width, Height };
  // The text's ANSI form cut to `byteCount` bytes, measured in `font`, in twips.
  int Measure(const QString& text, qsizetype byteCount, const QFont& font, Extent extent) const;
};

// The shared instance, created on first use.
VBString& myVBString();
