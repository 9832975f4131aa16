#pragma once
// VB string functions with 1-based positions. Positions and lengths are
// qsizetype: no 16-bit limits.

#include <QString>
#include <QStringList>

namespace vb {

enum class Compare { Binary, Text };

qsizetype Len(const QString& s);
QString Left(const QString& s, qsizetype n);
QString Right(const QString& s, qsizetype n);
// Mid(s, start) and Mid(s, start, length); start is 1-based, a start past the
// end gives "".
QString Mid(const QString& s, qsizetype start, qsizetype length = -1);

// 1-based position of `find` in `s` from `start`, 0 when not found. An empty
// `find` gives `start` (as VB does) when start <= Len(s) + 1.
qsizetype InStr(const QString& s, const QString& find);
qsizetype InStr(qsizetype start, const QString& s, const QString& find,
                Compare compare = Compare::Binary);
// 1-based position of the last `find`, 0 when not found.
qsizetype InStrRev(const QString& s, const QString& find);

// Blanks (character 32) only, as VB's Trim family.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);

QString UCase(const QString& s);
QString LCase(const QString& s);
QString Space(qsizetype n);
QString StringOf(qsizetype n, QChar c);
QString Replace(const QString& s, const QString& find, const QString& with,
                Compare compare = Compare::Binary);
// VB Split: "" gives an empty list; an empty delimiter gives one element.
QStringList Split(const QString& s, const QString& delimiter);

// ANSI code of the first character (see ansi::Asc); 0 for "".
int Asc(const QString& s);
// Character of an ANSI code.
QString Chr(int code);
int AscW(const QString& s);
QString ChrW(int code);

}  // namespace vb
