#pragma once
// VB conversions and tests, under a zh_CN user: decimal point ".", digit group
// separator ",", dates year-month-day. They never consult the C library's
// global locale.
//
// Values are QVariant: an invalid QVariant (or one holding nullptr) is NULL.
// Dates are QDateTime (local, no zone) or QDate.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vb {

// NULL test: an invalid variant or one holding nullptr.
bool IsNull(const QVariant& v);

// Val: the number at the start of the text, blanks, tabs and line feeds
// anywhere being skipped; "&H" and "&O" prefixes; stops at the first character
// that cannot continue a number; 0 when there is none.
double Val(const QString& s);

// True when the value is a number, a Boolean, or a text that the number
// conversion accepts whole (blanks at either end allowed, digit group
// separators, a sign before or after, an exponent, "&H"/"&O"). NULL, ""
// and dates are not numeric.
bool IsNumeric(const QVariant& v);

// True when the value is a date, or a text that the date conversion accepts
// (year-month-day with "-", "/", "." or 年月日, month-day-year where the
// year comes last, an optional time h:mm[:ss]; a time alone).
bool IsDate(const QVariant& v);

// Conversions; `ok` (when given) tells whether the value converted. On
// failure the result is 0, "" or an invalid date. Between dates and numbers
// the conversions use VB's date serials (days since 1899-12-30).
double CDbl(const QVariant& v, bool* ok = nullptr);
// Rounded half to even, as VB. The results are 32-bit (CInt too: no 16-bit
// limit); a value out of range fails.
qint32 CLng(const QVariant& v, bool* ok = nullptr);
qint32 CInt(const QVariant& v, bool* ok = nullptr);
bool CBool(const QVariant& v, bool* ok = nullptr);
QDateTime CDate(const QVariant& v, bool* ok = nullptr);

// CStr: numbers with up to 15 significant digits, in "1E-05"/"1E+15" form
// beyond that range; Booleans "True"/"False"; dates in the short date form
// "yyyy/M/d", with " h:mm:ss" when the time is not midnight; NULL gives "".
QString CStr(const QVariant& v);
// Str: as CStr for numbers, with a leading blank for values >= 0.
QString Str(double d);

// VB Round (half to even on the 15-digit decimal value) to `digits` decimals.
double Round(double d, int digits = 0);
// Int: the largest whole number <= d; Fix: d without its fraction.
double Int(double d);
double Fix(double d);
QString Hex(qint64 n);

// VB Format with the patterns the system uses: numbers ("0", "0.00", "#0.00",
// "##,##0.####", "00", "0%", "General Number", "Fixed", "Standard") and dates
// ("yyyy-mm-dd", "YYYY-MM-DD", "yyyymmdd", "yyyy年mm月dd日",
// "yyyy-mm-dd hh-nn-ss", "hh:mm:ss", "Short Date", "Long Date", ...). An empty
// pattern gives CStr. A text that is numeric is formatted as a number by a
// number pattern, and a text that is a date as a date by a date pattern; any
// other text comes back as it is, NULL as "". Numbers round half away from
// zero on their 15-digit decimal value (Format(1.005, "0.00") = "1.01"); a
// number under a date pattern is a date serial. Number patterns may have
// sections "positive;negative;zero"; "@"/"&" patterns place characters.
QString Format(const QVariant& v, const QString& pattern = QString());

}  // namespace vb
