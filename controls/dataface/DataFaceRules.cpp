/*
 * Decides which editor a cell gets, which keys it accepts, how ownership codes and dates are
 * stepped part by part, and whether e-mail addresses and identity numbers are well formed. The
 * step functions first normalise the text through their entry function, change one part, then pass
 * the result through the entry function again, so text and selection come back consistent. No
 * state is kept: callers supply the text, the part and today's date.
 */
#include "controls/dataface/DataFaceRules.h"

#include <QRegularExpression>
#include <QStringList>

namespace dataface {

namespace {

const QString kCycle = QStringLiteral("国集个合它");
const QString kFreshCode = QStringLiteral("国-国-国-国");

bool IsDigit(int key) { return key >= '0' && key <= '9'; }

// FindPart counts parts and positions from 1, while callers and the selection count from 0, hence
// the shifts by one. A missing part leaves nothing selected.
Stepped Select(const QString& text, int part) {
  Stepped s;
  s.text = text;
  int start = 1, length = 0;
  if (FindPart(text, part + 1, &start, &length)) {
    s.selStart = start - 1;
    s.selLength = length;
  }
  return s;
}

// The text with part `part` replaced by `value`.
QString ReplacePart(const QString& text, int part, const QString& value) {
  QStringList parts = text.split(u'-');
  if (part < 0 || part >= parts.size()) return text;
  parts[part] = value;
  return parts.join(u'-');
}

}  // namespace

// Only the exact word 无 means no list, so an empty ValueTable also leads to a combo. Unknown types
// fall back to the plain text editor.
Editor EditorFor(const FieldDefinition& def) {
  if (def.ValueTable != QStringLiteral("无")) return def.ListOnly ? Editor::Combo1 : Editor::Combo2;
  if (def.DataType == QStringLiteral("数字")) return Editor::TextNum;
  if (def.DataType == QStringLiteral("日期")) return Editor::TextDate;
  if (def.DataType == QStringLiteral("权属")) return Editor::TextQS;
  if (def.DataType == QStringLiteral("Email")) return Editor::TextEmail;
  if (def.DataType == QStringLiteral("身份证号")) return Editor::TextSFZ;
  return Editor::TextText;
}

int FilterKey(Editor editor, const QString& text, int key) {
  const qsizetype L = text.size();
  switch (editor) {
    case Editor::TextNum:
      if (key == '.' && text.contains(u'.')) return 0;
      // The caret position is not known here, so a minus is accepted only while the editor is
      // empty.
      if (key == '-' && L > 0) return 0;
      if (key != 13 && key != 8 && key != '.' && key != '-' && !IsDigit(key)) return 0;
      return key;
    case Editor::TextSFZ:
      // Enter and Backspace pass before the length test; otherwise a full 18-character number
      // could not be corrected.
      if (key == 13 || key == 8) return key;
      if (L >= 18) return 0;
      if (L == 17) {
        if (key == 'x') return 'X';  // stored upper-case
        return IsDigit(key) || key == 'X' ? key : 0;
      }
      return IsDigit(key) ? key : 0;
    case Editor::TextQS:
    case Editor::TextDate:
      return key == 13 ? key : 0;  // Enter goes on to its handling, which then drops it
    default:
      return key;
  }
}

bool FindPart(const QString& text, int k, int* start, int* length) {
  // The added "-ok" gives the last real part a closing dash. In "国-集", part 2 is found at start 3
  // with length 1, while part 3 finds no further dash and returns false.
  const QString s = text + QStringLiteral("-ok");
  int p = 1, part = 1;
  qsizetype from = 0;
  for (;;) {
    const qsizetype dash = s.indexOf(u'-', from);
    if (dash < 0) return false;
    if (part == k) {
      *start = p;
      *length = int(dash - from);
      return true;
    }
    p += int(dash - from) + 1;
    from = dash + 1;
    ++part;
  }
}

Stepped OwnershipEntry(const QString& text, int part) {
  QString t = text.count(u'-') == 3 ? text : kFreshCode;
  // Four one-character parts and three dashes make seven characters, so a longer prefix on the
  // first part is cut off.
  t = t.right(7);
  return Select(t, part);
}

Stepped OwnershipStep(const QString& text, int part, bool up) {
  const Stepped now = OwnershipEntry(text, part);
  const QString value = now.text.split(u'-').value(part);
  // The size test matters because indexOf would also find an empty string or a run such as 国集.
  const qsizetype at = value.size() == 1 ? kCycle.indexOf(value) : -1;
  QString next;
  // Down adds 4 modulo 5, which avoids a negative index: from 国 (0) it gives 4, 它, and Up from 它
  // returns to 0.
  if (at < 0) next = up ? QStringLiteral("集") : QStringLiteral("它");
  else next = kCycle.at((at + (up ? 1 : kCycle.size() - 1)) % kCycle.size());
  return OwnershipEntry(ReplacePart(now.text, part, next), part);
}

// Adding parts - 1 steps left without going negative: from part 0 of 4, (0 + 3) % 4 is 3.
int NextPart(int part, int parts, bool right) { return (part + (right ? 1 : parts - 1)) % parts; }

QString DateText(const QDate& d) {
  return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

bool ReadDate(const QString& text, QDate* date) {
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!d.isValid()) return false;  // QDate knows the leap years
  if (date) *date = d;
  return true;
}

Stepped DateEntry(const QString& text, int part, const QDate& today) {
  // ReadDate tolerates surrounding blanks, so they are trimmed before the parts are measured.
  // Leading zeros stay until their part is stepped.
  return Select(ReadDate(text) ? text.trimmed() : DateText(today), part);
}

Stepped DateStep(const QString& text, int part, bool up, const QDate& today) {
  const Stepped now = DateEntry(text, part, today);
  bool ok = false;
  int n = now.text.split(u'-').value(part).toInt(&ok);
  // DateEntry has already ensured a valid date, so this fails only for a part the text does not
  // have.
  if (!ok) return DateEntry(DateText(today), part, today);
  n += up ? 1 : -1;
  if (part == 0) {
    if (n == 2051) n = 1900;
    else if (n == 1899) n = 2050;
  } else if (part == 1) {
    if (n == 13) n = 1;
    else if (n == 0) n = 12;
  } else {
    if (n == 32) n = 1;
    else if (n == 0) n = 31;
  }
  // DateEntry checks the combined date again: stepping the month up from 2024-1-31 gives
  // 2024-2-31, which is replaced by today.
  return DateEntry(ReplacePart(now.text, part, QString::number(n)), part, today);
}

bool IsEmail(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      "^[A-Za-z0-9_+-]+(\\.[A-Za-z0-9_+-]+)*@([A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\\.)+"
      "[A-Za-z]{2,63}$"));
  return re.match(text).hasMatch();
}

bool IsIdentityCard(const QString& text) {
  if (text.size() == 15) {
    // isDigit also accepts digits of other scripts; the comparison with '9' limits them to ASCII.
    // The 15-digit form has no check character to verify.
    for (QChar c : text)
      if (!c.isDigit() || c.unicode() > '9') return false;
    return true;
  }
  if (text.size() != 18) return false;
  static const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  // Indexed by the weighted sum modulo 11. A 1 followed by sixteen zeros sums to 7, so its check
  // character is '5'.
  static const char kCheck[] = "10X98765432";
  int sum = 0;
  for (int i = 0; i < 17; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return false;
    sum += (c - u'0') * kWeights[i];
  }
  return text[17].toUpper() == QLatin1Char(kCheck[sum % 11]);
}

}  // namespace dataface
