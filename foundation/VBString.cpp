/*
 * Splits, searches, cuts, measures and checks text for its callers. Methods that take the text by
 * plain reference also change it: SelectNum removes what it has read, and SelectNum2 and
 * GetNumArray are built on that. The width methods share one per-character measure, Width, so
 * FixedLengthSting can compare with strLen, cut with cutStr and pad with ChrMore in the same
 * units. The four size methods all end in Measure, which needs a running GUI application.
 */
#include "foundation/VBString.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <cmath>

#include "platform/vb/Ansi.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

namespace {

// Accepts ASCII digits only, where QChar::isDigit would also take digits of other scripts. The
// identity check subtracts u'0' from the character and relies on this.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int Width(QChar c) { return vb::ansi::IsDoubleByte(c.unicode()) ? 2 : 1; }

}  // namespace

QString VBString::TiHuan(const QString& Value, const QString& Str1, const QString& Str2) const {
  if (Value.isEmpty() || Str1.isEmpty()) return Value;
  QString result;
  result.reserve(Value.size());
  qsizetype copied = 0;  // start of the text not copied yet
  // The search goes on behind the match in Value, never in the result, so inserted text is not
  // searched again: replacing "a" by "aa" in "aba" gives "aabaa" and ends.
  for (qsizetype i = Value.indexOf(Str1); i >= 0; i = Value.indexOf(Str1, copied)) {
    result.append(QStringView(Value).mid(copied, i - copied));
    result.append(Str2);
    copied = i + Str1.size();
  }
  result.append(QStringView(Value).mid(copied));
  return result;
}

QStringList VBString::ArrayUnion(const QStringList& Arr1, const QStringList& Arr2) const {
  // Nothing is merged: a text present in both lists appears twice.
  return Arr1 + Arr2;
}

QString VBString::SelectStr(const QString& myStr, int Index, const QString& MidStr) const {
  const QStringList fields = vb::Split(myStr, MidStr);
  if (Index < 1 || Index > fields.size()) return QString();
  return fields[Index - 1];
}

QString VBString::SelectMidStr(const QString& myStr, const QString& StarStr,
                               const QString& EndStr) const {
  const qsizetype s = vb::InStr(myStr, StarStr);
  const qsizetype e = vb::InStr(myStr, EndStr);
  // InStr gives 0 for a missing marker, so a missing end marker also fails s >= e. An end marker
  // standing before the start marker gives "" even when another one follows, as in "]a[b]", where
  // e is 1 and s is 3.
  if (s == 0 || s >= e) return QString();
  const qsizetype length = e - s - StarStr.size();
  // An end marker that begins inside the start marker encloses nothing.
  if (length <= 0) return QString();
  // For "ab[cd]e" s is 3 and e is 6, so the length is 6 - 3 - 1 = 2 and the text from position 4
  // is "cd".
  return vb::Mid(myStr, s + StarStr.size(), length);
}

QString VBString::SelectStrRev(const QString& myStr, int Index, const QString& MidStr) const {
  const QStringList fields = vb::Split(myStr, MidStr);
  if (Index < 1 || Index > fields.size()) return QString();
  return fields[fields.size() - Index];
}

QString VBString::SelectStrSpace(QString& myStr, int Index) const {
  myStr.replace(u'\t', QStringLiteral("  "));
  // " end" ends the last real word with a blank; it is never returned.
  const QString w = vb::Trim(myStr + QStringLiteral(" end"));
  qsizetype start = 0;  // w is walked from here instead of being cut
  // For "a  b" w is "a  b end": word 1 ends at blank 1, start moves over both blanks to 3, and
  // word 2 ends at blank 4. Index 3 finds no blank after "end" and gives "", as does an Index
  // below 1, which n never equals.
  for (int n = 1;; ++n) {
    const qsizetype blank = w.indexOf(u' ', start);
    if (blank < 0) return QString();
    if (n == Index) return w.mid(start, blank - start);
    start = blank;
    while (start < w.size() && w[start] == u' ') ++start;
  }
}

QString VBString::SelectStrf(QString& myStr, int Index, const QString& MidStr) const {
  if (MidStr.isEmpty()) return QString();
  // The appended delimiter closes the last field, so it is found like the others. This changes the
  // caller's text even when the field does not exist.
  myStr = vb::Trim(myStr + MidStr + QStringLiteral(" end"));
  for (int n = 1;; ++n) {
    const qsizetype p = myStr.indexOf(MidStr);
    if (p < 0) return QString();
    // Returns before the field is cut off, so the caller's text still begins with it. Field 2 of
    // "a , b" at "," gives "b" and leaves "b, end".
    if (n == Index) return vb::Trim(myStr.left(p));
    myStr = vb::LTrim(myStr.mid(p + 1));
  }
}

int VBString::SelectStrIndex(const QString& Str, int Index, const QString& MidStr) const {
  // Each search resumes one character after the start of the previous
  // occurrence, so overlapping occurrences count.
  qsizetype from = 0;
  int n = 0;
  while (from < Str.size()) {
    const qsizetype q = Str.indexOf(MidStr, from);
    if (q < 0) break;
    // q counts from 0 and the result from 1. "aa" occurs in "aaa" at 1 and 2; an Index below 1
    // never equals n and ends in 0.
    if (++n == Index) return static_cast<int>(q + 1);
    from = q + 1;
  }
  return 0;
}

int VBString::findStrCount(const QString& s, const QString& FindStr) const {
  if (FindStr.isEmpty()) return static_cast<int>(s.size());
  if (FindStr.size() == 1) return static_cast<int>(s.count(FindStr[0]));
  // A longer text: remove the first character of each occurrence found and
  // search again, where removing can join a new occurrence just before it.
  QString w = s;
  int count = 0;
  qsizetype from = 0;
  for (qsizetype i; (i = w.indexOf(FindStr, from)) >= 0;) {
    w.remove(i, 1);
    ++count;
    // A new occurrence can begin at most FindStr.size() - 1 characters before the removed one.
    // "ab" in "aabb" is found at 1; removing that "a" leaves "abb", where stepping back to 0 finds
    // a second one, so the count is 2. The loop ends because each pass shortens w.
    from = std::max<qsizetype>(0, i - (FindStr.size() - 1));
  }
  return count;
}

int VBString::strLen(const QString& Str) const {
  if (vb::Trim(Str).isEmpty()) return 0;
  int w = 0;
  // Blanks count as soon as the text holds anything else: "中a" is 3 wide and " a" is 2.
  for (QChar c : Str) w += Width(c);
  return w;
}

QString VBString::cutStr(const QString& Str, int Count) const {
  // Prefix widths as strLen counts them: 0 while the prefix is all blanks.
  int sum = 0;
  bool text = false;
  for (qsizetype i = 0; i < Str.size(); ++i) {
    sum += Width(Str[i]);
    if (Str[i] != u' ') text = true;
    // The character that passes the limit is left out whole: "中a中" with Count 4 reaches 2, 3, then
    // 5 and gives "中a". Leading blanks alone never stop the walk, so five blanks and "a" with
    // Count 2 give the five blanks, whose strLen is 0.
    if (text && sum > Count) return Str.left(i);
  }
  return Str;
}

QString VBString::SelectNum(QString& Str) const {
  qsizetype start = -1;
  for (qsizetype i = 0; i < Str.size(); ++i) {
    if (IsDigit(Str[i])) {
      if (start < 0) start = i;
    } else if (start >= 0) {
      // The run is copied before Str is overwritten. Text in front of the run is dropped as well:
      // "ab12cd" gives "12" and leaves "cd".
      const QString run = Str.mid(start, i - start);
      Str = Str.mid(i);
      return run;
    }
  }
  const QString run = start >= 0 ? Str.mid(start) : QString();
  // Reached when the digits run to the end or there are none. Clearing in both cases lets callers
  // loop until Str is empty.
  Str.clear();
  return run;
}

double VBString::SelectNum2(QString& Str) const {
  const QString run = SelectNum(Str);
  // Only digits belong to a run, so "3.14" gives 3 and leaves ".14" for the next call.
  return run.isEmpty() ? 0.0 : run.toDouble();
}

QStringList VBString::GetNumArray(QString& Str) const {
  QStringList runs;
  while (!Str.isEmpty()) {
    QString run = SelectNum(Str);
    // An empty run means that only text without digits was left, as in the last step for "1a".
    if (run.isEmpty()) break;
    runs.append(run);
  }
  return runs;
}

QString VBString::ChrMore(int CharCode, int Count) const {
  if (Count < 1) return QString();
  return vb::ansi::Chr(CharCode).repeated(Count);
}

QString VBString::DeleteStr(QString& Str, const QString& dStr) const {
  // Removing at a position and looking there again, left to right, removes
  // the occurrences of the original text without overlap.
  if (!dStr.isEmpty()) Str.remove(dStr);
  return Str;
}

int VBString::ArrIndex(const QVariant& Arr, const QString& Str) const {
  // Elements are compared as text, so a number 5 in a QVariantList matches "5". The index found
  // counts from 0, unlike the text positions of this class.
  const QStringList elements = VariantToArray(Arr);
  const qsizetype i = elements.indexOf(Str);
  return i < 0 ? -1 : static_cast<int>(i);
}

QStringList VBString::VariantToArray(const QVariant& myVariant) const {
  switch (myVariant.typeId()) {
    case QMetaType::QStringList:
      return myVariant.toStringList();
    case QMetaType::QVariantList: {
      QStringList out;
      for (const QVariant& v : myVariant.toList()) out.append(vb::CStr(v));
      return out;
    }
    // A single text is not wrapped into a list of one; ArrIndex then finds nothing and returns -1.
    default:
      return {};
  }
}

QVariant VBString::ArrayToVariant(const QStringList& myArray) const { return QVariant(myArray); }

int VBString::MonthsDayCount(int Month) const {
  switch (Month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 2: return 28;
    default: return 30;
  }
}

bool VBString::IsTel(const QString& Value) const {
  if (Value.size() < 7) return false;
  for (QChar c : Value)
    if (!IsDigit(c) && c != u'+' && c != u'-') return false;
  return true;
}

bool VBString::IsEmail(const QString& Email) const {
  const QStringList parts = Email.split(u'@');
  // Exactly two parts means exactly one "@".
  if (parts.size() != 2) return false;
  for (const QString& part : parts) {
    if (part.isEmpty()) return false;
    for (QChar c : part) {
      const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
      if (!letter && !IsDigit(c) && c != u'_' && c != u'-' && c != u'.') return false;
    }
    if (part.startsWith(u'.') || part.endsWith(u'.')) return false;
  }
  const QString& domain = parts[1];
  const qsizetype dot = domain.lastIndexOf(u'.');
  if (dot < 0) return false;
  // Length of the part after the last dot: for "b.com" it is 5 - 1 - 1 = 3. Only 2 or 3 pass, so a
  // four-letter ending is refused.
  const qsizetype last = domain.size() - dot - 1;
  if (last < 2 || last > 3) return false;
  return !Email.contains(QStringLiteral(".."));
}

bool VBString::isIdentityCardId(const QString& ID) const {
  // Both forms are brought to 17 digits: the short one gets the century "19" after its first six
  // digits, 6 + 2 + 9 = 17.
  QString body;
  if (ID.size() == 15)
    body = ID.left(6) + QStringLiteral("19") + ID.mid(6);
  else if (ID.size() == 18)
    body = ID.left(17);
  else
    return false;
  static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17; ++i) {
    // A weighted character that is not a digit makes the number invalid.
    if (!IsDigit(body[i])) return false;
    sum += kWeights[i] * (body[i].unicode() - u'0');
  }
  // The short form has no check character, so 15 digits are enough.
  if (ID.size() == 15) return true;
  static constexpr char16_t kCheck[11] = {u'1', u'0', u'X', u'9', u'8', u'7',
                                          u'6', u'5', u'4', u'3', u'2'};
  // The remainder picks the expected character: a 1 followed by sixteen zeros sums to 7, and
  // kCheck[7] is "5". Remainder 2 asks for "X".
  return ID[17] == QChar(kCheck[sum % 11]);
}

void VBString::TextBoxAddItem(QPlainTextEdit* TextBox1, const QString& Text) const {
  if (!TextBox1) return;
  // A separate cursor on the document is used, so text selected in the box is not replaced by the
  // insertion.
  QTextCursor cursor(TextBox1->document());
  cursor.movePosition(QTextCursor::End);
  if (TextBox1->document()->isEmpty())
    cursor.insertText(Text);
  else
    cursor.insertText(QStringLiteral("\r\n\n") + Text);
  cursor.movePosition(QTextCursor::End);
  TextBox1->setTextCursor(cursor);
}

int VBString::Measure(const QString& text, qsizetype byteCount, const QFont& font,
                      Extent extent) const {
  // Fonts need the application's font database.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
  // The cut is made in ANSI bytes, the unit in which strLen counts a double-byte character as 2.
  // It affects the width only, since the height is the font's line height whatever the text.
  const QString measured = vb::ansi::Decode(vb::ansi::Encode(text).left(byteCount));
  const QFontMetricsF metrics(font);
  const double twips = extent == Extent::Width
                           ? metrics.horizontalAdvance(measured) * vb::Screen::TwipsPerPixelX()
                           : metrics.height() * vb::Screen::TwipsPerPixelY();
  // Half to even, as the runtime rounds a value stored into a whole number.
  return static_cast<int>(std::lrint(twips));
}

int VBString::StringWidth(const QString& myStr, const QFont& myFont) const {
  return Measure(myStr, vb::ansi::Encode(myStr).size(), myFont, Extent::Width);
}

int VBString::StringHeight(const QString& myStr, const QFont& myFont) const {
  return Measure(myStr, vb::ansi::Encode(myStr).size(), myFont, Extent::Height);
}

int VBString::StringWidthMo(const QString& myStr, const QFont& myFont) const {
  // strLen is 0 for a text of blanks, so its width is 0 here, while StringWidth measures the
  // blanks.
  return Measure(myStr, strLen(myStr), myFont, Extent::Width);
}

int VBString::StringHeightMo(const QString& myStr, const QFont& myFont) const {
  return Measure(myStr, strLen(myStr), myFont, Extent::Height);
}

QString VBString::FixedLengthSting(const QString& Text, int Length, bool CutString) const {
  const int w = strLen(Text);
  if (w == Length) return Text;
  if (w > Length) return CutString ? cutStr(Text, Length) : Text;
  // "中a" with Length 6 is 3 wide and gets three blanks. A cut text returns earlier and is not
  // padded.
  return Text + ChrMore(u' ', Length - w);
}

VBString& myVBString() {
  static VBString instance;
  return instance;
}
