/*
 * Builds VB's 1-based string functions on QString's 0-based ones: positions shift by one on the
 * way in and out, so Qt's -1 for not found becomes 0. Lengths count UTF-16 units.
 */
#include "platform/vb/Strings.h"

#include "platform/vb/Ansi.h"

namespace vb {

qsizetype Len(const QString& s) { return s.size(); }

QString Left(const QString& s, qsizetype n) { return n <= 0 ? QString() : s.left(n); }

QString Right(const QString& s, qsizetype n) { return n <= 0 ? QString() : s.right(n); }

QString Mid(const QString& s, qsizetype start, qsizetype length) {
  if (start < 1 || start > s.size() || length == 0) return QString();
  // A negative length means the rest of the string. Mid("abcd", 2, 2) takes two units from index
  // 1: "bc".
  return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}

qsizetype InStr(const QString& s, const QString& find) { return InStr(1, s, find); }

qsizetype InStr(qsizetype start, const QString& s, const QString& find, Compare compare) {
  if (start < 1) start = 1;
  // One past the end is still allowed, for an empty find: InStr(4, "abc", "") is 4, while a start
  // of 5 gives 0.
  if (start > s.size() + 1) return 0;
  if (find.isEmpty()) return start;
  qsizetype i = s.indexOf(find, start - 1,
                          compare == Compare::Text ? Qt::CaseInsensitive : Qt::CaseSensitive);
  return i < 0 ? 0 : i + 1;
}

qsizetype InStrRev(const QString& s, const QString& find) {
  if (find.isEmpty()) return s.size();
  qsizetype i = s.lastIndexOf(find);
  return i < 0 ? 0 : i + 1;
}

QString LTrim(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  return s.mid(i);
}

QString RTrim(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  return s.left(n);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }

QString UCase(const QString& s) { return s.toUpper(); }
QString LCase(const QString& s) { return s.toLower(); }

QString Space(qsizetype n) { return n <= 0 ? QString() : QString(n, u' '); }

QString StringOf(qsizetype n, QChar c) { return n <= 0 ? QString() : QString(n, c); }

QString Replace(const QString& s, const QString& find, const QString& with, Compare compare) {
  // Qt would insert the replacement between all characters for an empty find.
  if (find.isEmpty()) return s;
  QString r = s;
  return r.replace(find, with,
                   compare == Compare::Text ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

QStringList Split(const QString& s, const QString& delimiter) {
  // Qt would give one empty element here, and would cut between characters for an empty delimiter.
  if (s.isEmpty()) return {};
  if (delimiter.isEmpty()) return {s};
  return s.split(delimiter, Qt::KeepEmptyParts);
}

int Asc(const QString& s) { return s.isEmpty() ? 0 : ansi::Asc(s[0].unicode()); }
QString Chr(int code) { return ansi::Chr(code); }
// Signed 16 bits as in VB: U+FFFF gives -1, and the mask in ChrW turns -1 back into U+FFFF.
int AscW(const QString& s) { return s.isEmpty() ? 0 : static_cast<qint16>(s[0].unicode()); }
QString ChrW(int code) { return QString(QChar(static_cast<char16_t>(code & 0xFFFF))); }

}  // namespace vb
