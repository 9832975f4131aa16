/*
 * Converts variants to numbers, dates, Booleans and texts and formats them by pattern, following
 * VB's rules and without the process locale. KindOf sorts a variant into a few kinds, and the
 * public functions then branch on that kind. Numbers in text go through ParseNumber or the more
 * lenient Val, and dates in text go through DateReader. Format tries the named formats first, then
 * a parsed pattern from a per-thread cache, and works on Decimal digits instead of doubles so that
 * rounding follows the digits shown. Failures are reported through a bool or the optional `ok`,
 * with a zero or empty result.
 */
#include "platform/vb/Conversion.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vb {
namespace {

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

enum class Kind { Null, Bool, Signed, Unsigned, Double, Float, Text, Date, DateTime, Time, Other };

// Reduces the variant's type to the kind that the conversions switch on. The null test comes
// first, so a typed NULL counts as Null whatever its type. Types not listed become Other, which
// the converters treat as text through QVariant::toString.
Kind KindOf(const QVariant& v) {
  if (v.isNull()) return Kind::Null;  // invalid, nullptr, or a typed NULL
  switch (v.typeId()) {
    case QMetaType::Bool: return Kind::Bool;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Long:
    case QMetaType::LongLong: case QMetaType::Char: case QMetaType::SChar:
      return Kind::Signed;
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::ULong:
    case QMetaType::ULongLong: case QMetaType::UChar:
      return Kind::Unsigned;
    case QMetaType::Double: return Kind::Double;
    case QMetaType::Float: return Kind::Float;
    case QMetaType::QString: case QMetaType::QByteArray: case QMetaType::QChar:
      return Kind::Text;
    case QMetaType::QDate: return Kind::Date;
    case QMetaType::QDateTime: return Kind::DateTime;
    case QMetaType::QTime: return Kind::Time;
    default: return Kind::Other;
  }
}

// Booleans count as numbers here, so IsNumeric is true for them.
bool IsNumberKind(Kind k) {
  return k == Kind::Bool || k == Kind::Signed || k == Kind::Unsigned || k == Kind::Double ||
         k == Kind::Float;
}
bool IsDateKind(Kind k) { return k == Kind::Date || k == Kind::DateTime || k == Kind::Time; }

// A text variant without a copy where it already holds a QString.
QString TextOf(const QVariant& v) {
  // Reading the stored QString in place skips the variant's conversion code. The returned QString
  // shares its data with the variant.
  if (v.typeId() == QMetaType::QString) return *static_cast<const QString*>(v.constData());
  return v.toString();
}

// Blanks around numbers and dates. Val has its own, narrower set.
inline bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
         c == 0x00A0 || c == 0x3000;
}
inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Gives -1 both for a character that is no hex digit and for a digit too large for the radix, so
// "8" ends an octal number. Callers use the negative result as their stop condition.
int DigitValue(char16_t c, int radix) {
  int d;
  if (c >= u'0' && c <= u'9') d = c - u'0';
  else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
  else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
  else return -1;
  return d < radix ? d : -1;
}

// Characters of a number being collected for std::from_chars; short numbers
// never touch the heap.
class CharBuf {
 public:
  // The first 96 characters stay in the array. The 97th copies them into the string, and from then
  // on only the string grows, so Data must choose by the total size.
  void Push(char c) {
    if (mSize < sizeof mSmall) {
      mSmall[mSize] = c;
    } else {
      if (mSize == sizeof mSmall) mBig.assign(mSmall, mSize);
      mBig.push_back(c);
    }
    ++mSize;
  }
  const char* Data() const { return mSize <= sizeof mSmall ? mSmall : mBig.data(); }
  size_t Size() const { return mSize; }

 private:
  char mSmall[96];
  std::string mBig;
  size_t mSize = 0;
};

// The digits of a decimal number as collected: mantissa digits with an
// optional point, an optional exponent. Converted with from_chars, which
// never looks at a locale.
struct NumberText {
  // Holds only what from_chars accepts: no sign, no blanks and no group separators. The callers
  // filter these out before they call Digit or Point.
  CharBuf chars;
  qsizetype digits = 0;      // mantissa digits
  // Together with fracZeros this gives the number's order of magnitude, which Value needs when the
  // conversion goes out of range.
  qsizetype intSig = 0;      // integer digits after leading zeros
  qsizetype fracZeros = 0;   // zeros after the point before the first other digit
  bool fracNonZero = false;
  bool point = false;
  qint64 exponent = 0;

  // Keeps the counts while it collects the digit. For "0.0012" intSig stays 0 and fracZeros
  // becomes 2; for "0120" intSig becomes 3. Zeros after the point matter only while no other digit
  // has been seen on either side of it.
  void Digit(char16_t c) {
    ++digits;
    if (!point) {
      if (intSig > 0 || c != u'0') ++intSig;
    } else if (!fracNonZero && intSig == 0) {
      if (c == u'0') ++fracZeros; else fracNonZero = true;
    }
    chars.Push(static_cast<char>(c));
  }
  void Point() {
    point = true;
    chars.Push('.');
  }

  // The value; false when it is too large for a double (a value too small
  // becomes 0).
  bool Value(bool negative, double* out) {
    // Call it once per number, because it appends the exponent to the collected characters. `out`
    // is left untouched when it returns false.
    if (exponent != 0) {
      chars.Push('e');
      char tmp[24];
      auto r = std::to_chars(tmp, tmp + sizeof tmp, exponent);
      for (char* p = tmp; p < r.ptr; ++p) chars.Push(*p);
    }
    double d = 0;
    auto r = std::from_chars(chars.Data(), chars.Data() + chars.Size(), d,
                             std::chars_format::general);
    // from_chars reports the same error for too large and too small, so the decimal magnitude
    // decides. "1E400" gives 1 + 400, which is positive, and fails. "0.001E-400" gives -2 - 400
    // and becomes 0.
    if (r.ec == std::errc::result_out_of_range) {
      const qint64 magnitude = (intSig > 0 ? intSig : -fracZeros) + exponent;
      if (magnitude > 0) return false;
      d = 0;
    } else if (r.ec != std::errc()) {
      d = 0;
    }
    *out = negative ? -d : d;
    return true;
  }
};

// Applied after each exponent digit, so a long run of digits cannot overflow the 64-bit value. The
// cap is far beyond a double's exponent range.
qint64 ClampExponent(qint64 e) { return e > 100000 ? 100000 : e; }

// Number conversion of a whole text, as VB's: blanks at either end, one sign
// before or after, digit group separators "," in the whole part, one decimal
// point, an exponent E or D, or "&H"/"&O" with hex or octal digits (read as a
// signed 32-bit value).
bool ParseNumber(QStringView s, double* out) {
  // Reads the text by index from front to back and succeeds only if nothing is left over. That
  // makes it stricter than Val, which stops at the first character it cannot use.
  const char16_t* p = s.utf16();
  const qsizetype n = s.size();
  qsizetype i = 0;
  bool negative = false, sign = false;
  for (;;) {
    while (i < n && IsBlank(p[i])) ++i;
    // `sign` remembers that a sign was seen, and the loop after the digits tests it too. So "-5"
    // and "5-" both give -5, while "-5-" leaves a character over and fails.
    if (i < n && !sign && (p[i] == u'+' || p[i] == u'-')) {
      sign = true;
      negative = p[i] == u'-';
      ++i;
      continue;
    }
    break;
  }
  if (i >= n) return false;

  if (p[i] == u'&') {
    ++i;
    int radix = 0;
    if (i < n && (p[i] == u'H' || p[i] == u'h')) radix = 16;
    else if (i < n && (p[i] == u'O' || p[i] == u'o')) radix = 8;
    else return false;
    ++i;
    quint64 value = 0;
    qsizetype count = 0;
    for (int d; i < n && (d = DigitValue(p[i], radix)) >= 0; ++i, ++count) {
      value = value * radix + d;
      // Checked after each digit, so `value` stays within 32 bits before the next multiplication
      // and cannot wrap.
      if (value > 0xFFFFFFFFull) return false;
    }
    while (i < n && IsBlank(p[i])) ++i;
    // "&H" without digits fails, as does any text after the digits other than blanks.
    if (count == 0 || i != n) return false;
    // The bits are read as signed 32-bit: "&HFFFFFFFF" gives -1, while "&HFFFF" gives 65535. Val
    // differs here and gives -1 for "&HFFFF".
    double d = static_cast<qint32>(static_cast<quint32>(value));
    *out = negative ? -d : d;
    return true;
  }

  NumberText t;
  // A comma is skipped once a digit has been read and until the point, with no check of group
  // sizes: "1,23,4" reads as 1234. A comma before the first digit or after the point ends the
  // digits, and the text then fails.
  while (i < n) {
    const char16_t c = p[i];
    if (IsDigit(c)) t.Digit(c);
    else if (c == u',' && !t.point && t.digits > 0) {}
    else if (c == u'.' && !t.point) t.Point();
    else break;
    ++i;
  }
  // A lone point or sign is not a number, but ".5" and "5." are.
  if (t.digits == 0) return false;
  if (i < n && (p[i] == u'E' || p[i] == u'e' || p[i] == u'D' || p[i] == u'd')) {
    ++i;
    bool expNegative = false;
    if (i < n && (p[i] == u'+' || p[i] == u'-')) expNegative = p[i++] == u'-';
    // An exponent letter needs at least one digit after it, so "1E" fails here while Val reads it
    // as 1.
    if (i >= n || !IsDigit(p[i])) return false;
    qint64 e = 0;
    for (; i < n && IsDigit(p[i]); ++i) e = ClampExponent(e * 10 + (p[i] - u'0'));
    t.exponent = expNegative ? -e : e;
  }
  for (;;) {
    while (i < n && IsBlank(p[i])) ++i;
    if (i < n && !sign && (p[i] == u'+' || p[i] == u'-')) {
      sign = true;
      negative = p[i] == u'-';
      ++i;
      continue;
    }
    break;
  }
  if (i != n) return false;
  return t.Value(negative, out);
}

// ---------------------------------------------------------------------------
// Dates: VB date serials count days from 1899-12-30; the fraction is the
// time of day, taken by its absolute value before that day.
// ---------------------------------------------------------------------------

constexpr qint64 kMsPerDay = 86400000;
// The smallest and largest serials match the years 100 to 9999 that InVbRange allows.
constexpr double kMinSerial = -657434.0;   // 0100-01-01
constexpr double kMaxSerial = 2958466.0;   // 10000-01-01, exclusive

const QDate& ZeroDate() {
  static const QDate d(1899, 12, 30);
  return d;
}

// A date and a time of day, without a zone: what the conversions work on. A
// QDateTime is made only for callers, since its local-time set-up is slow.
struct Stamp {
  // Both parts are invalid until set, so a default Stamp fails isValid.
  QDate d;
  QTime t;
  QDate date() const { return d; }
  QTime time() const { return t; }
  bool isValid() const { return d.isValid() && t.isValid(); }
};

Stamp MakeStamp(const QDate& d, const QTime& t) { return Stamp{d, t}; }

bool InVbRange(const QDate& d) { return d.isValid() && d.year() >= 100 && d.year() <= 9999; }

// Subtracts the time of day before the zero date, because the fraction counts by its absolute
// value there. 1899-12-29 06:00 is day -1 with fraction 0.25, so its serial is -1.25 and not
// -0.75.
double ToSerial(const QDate& d, const QTime& t) {
  const double days = static_cast<double>(ZeroDate().daysTo(d));
  const double frac = (t.isValid() ? t.msecsSinceStartOfDay() : 0) / double(kMsPerDay);
  return days < 0 ? days - frac : days + frac;
}

bool FromSerial(double serial, Stamp* out) {
  // The extra day below the minimum lets in times on the first day: -657434.5 is noon of
  // 0100-01-01. InVbRange later refuses anything that truly falls before that day. NaN and
  // infinities stop here, ahead of the integer conversions.
  if (!std::isfinite(serial) || serial < kMinSerial - 1 || serial >= kMaxSerial) return false;
  // Truncation, not floor, keeps the fraction's meaning for negative serials: -1.25 gives day -1
  // and 0.25 of a day, which is 06:00 on 1899-12-29.
  double days = std::trunc(serial);
  qint64 ms = std::llround(std::fabs(serial - days) * kMsPerDay);
  if (ms >= kMsPerDay) {  // rounding reached the next midnight
    ms -= kMsPerDay;
    days += serial < 0 ? -1 : 1;
  }
  QDate d = ZeroDate().addDays(static_cast<qint64>(days));
  if (!InVbRange(d)) return false;
  *out = MakeStamp(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
  return true;
}

// `digits` is the length as typed, not the size of the value. "29" gives 2029 and "30" gives 1930,
// while "0029" has four digits, stays year 29 and is refused later by the range check.
int WindowYear(int year, int digits) {
  if (digits > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

// Date text reader. Accepted: a date (y-m-d with "-", "/" or "."; m/d/y or
// d/m/y when the year comes last; y年m月[d日]) optionally followed by a time,
// or a time alone (h:mm[:ss[.fff]], optionally with AM/PM or 上午/下午).
class DateReader {
 public:
  // The reader keeps a pointer into the caller's text, so that text must outlive it. ParseDate
  // uses the reader within a single expression.
  explicit DateReader(QStringView s) : p(s.utf16()), n(s.size()) {}

  // Looks at the first number to decide between a time and a date. The outputs are written only
  // after the whole text has been used up. A time alone gets the zero date and a date alone gets
  // midnight, so either one yields a complete Stamp.
  bool Read(QDate* outDate, QTime* outTime) {
    SkipBlanks();
    if (i >= n) return false;
    QDate date = ZeroDate();
    QTime time(0, 0);
    const qsizetype start = i;
    int firstLen = 0;
    int first = Number(&firstLen);
    if (firstLen == 0) {
      // A time may begin with its AM/PM marker.
      if (!ReadTime(&time)) return false;
    } else if (i < n && p[i] == u':') {
      // The number just read was an hour, so the reader goes back to let ReadTime see it from the
      // start.
      i = start;
      if (!ReadTime(&time)) return false;
    } else {
      if (!ReadDate(first, firstLen, &date)) return false;
      const qsizetype afterDate = i;
      SkipBlanks();
      // A time needs a separator from the date: blanks, or a "T" straight after it as in
      // "2024-05-06T07:08". Only a date that ends in 日 may be followed by the time directly.
      if (i < n && i == afterDate && (p[i] == u'T' || p[i] == u't')) ++i;
      else if (i < n && i == afterDate && p[i - 1] != u'日') return false;
      // Whatever still follows has to be a time, so "2024-5-6 abc" is refused.
      if (i < n && !ReadTime(&time)) return false;
    }
    SkipBlanks();
    if (i != n) return false;
    *outDate = date;
    *outTime = time;
    return true;
  }

 private:
  const char16_t* p;
  qsizetype n;
  qsizetype i = 0;

  void SkipBlanks() {
    while (i < n && IsBlank(p[i])) ++i;
  }

  // Up to 4 digits (a longer run fails via len 0 and position reset).
  int Number(int* len) {
    // Reads up to five digits so that a longer run can be told from a year. "12345" puts the
    // position back and reports length 0, which callers treat as no number.
    const qsizetype start = i;
    int v = 0;
    while (i < n && IsDigit(p[i]) && i - start < 5) v = v * 10 + (p[i++] - u'0');
    *len = static_cast<int>(i - start);
    if (*len > 4) {
      i = start;
      *len = 0;
      return 0;
    }
    return v;
  }

  // Refuses years outside 100 to 9999 and days that the calendar lacks, such as 30 February. `out`
  // changes only on success, which lets ReadDate try several orders one after another.
  static bool Valid(int y, int m, int d, QDate* out) {
    if (y < 100 || y > 9999 || !QDate::isValid(y, m, d)) return false;
    *out = QDate(y, m, d);
    return true;
  }

  // Takes over after the first number: `a` is its value and `la` its digit count. Digit counts,
  // not values, decide which number can be the year, since "05" and "2005" are told apart only by
  // length.
  bool ReadDate(int a, int la, QDate* out) {
    if (i >= n) return false;
    const char16_t sep = p[i];
    if (sep == u'年') {
      ++i;
      int lb, lc;
      int b = Number(&lb);
      if (lb == 0 || lb > 2 || i >= n || p[i] != u'月') return false;
      ++i;
      int c = 1;
      // The day is optional, so "2024年5月" means the first of that month. The position is restored
      // when no digits follow, and the rest is left for Read to judge.
      qsizetype save = i;
      c = Number(&lc);
      if (lc == 0) {
        c = 1;
        i = save;
      } else {
        if (lc > 2) return false;
        if (i < n && (p[i] == u'日' || p[i] == u'号')) ++i;
      }
      return Valid(WindowYear(a, la), b, c, out);
    }
    if (sep != u'-' && sep != u'/' && sep != u'.') return false;
    ++i;
    int lb, lc;
    int b = Number(&lb);
    // Both separators must be the same, so "2024-5/6" is not a date.
    if (lb == 0 || i >= n || p[i] != sep) return false;
    ++i;
    int c = Number(&lc);
    if (lc == 0) return false;
    // Three or four digits in front can only be the year, and then the order is fixed as year,
    // month, day.
    if (la >= 3) return lb <= 2 && lc <= 2 && Valid(a, b, c, out);
    if (lb > 2) return false;
    // "5/6/2024" is 6 May, since month first is tried before day first. "13/6/2024" has no month
    // 13 and so becomes 13 June.
    if (lc >= 3) {
      // The year comes last: month/day/year, else day/month/year.
      return Valid(c, a, b, out) || Valid(c, b, a, out);
    }
    // Three short numbers: the points form wants a full year.
    if (sep == u'.') return false;
    // The first order that gives a real date wins. "24/5/6" is 2024-05-06 with the year in front.
    // "5/25/06" fails that way, as there is no month 25, and becomes 2006-05-25.
    return Valid(WindowYear(a, la), b, c, out) || Valid(WindowYear(c, lc), a, b, out) ||
           Valid(WindowYear(c, lc), b, a, out);
  }

  // 0 none, 1 AM, 2 PM.
  int Meridian() {
    // Skips blanks even when no marker follows, so ReadTime saves and restores the position around
    // its second call.
    SkipBlanks();
    if (i + 1 < n && (p[i] == u'上' || p[i] == u'下') && p[i + 1] == u'午') {
      int r = p[i] == u'上' ? 1 : 2;
      i += 2;
      return r;
    }
    if (i + 1 < n && (p[i + 1] == u'M' || p[i + 1] == u'm')) {
      if (p[i] == u'A' || p[i] == u'a') { i += 2; return 1; }
      if (p[i] == u'P' || p[i] == u'p') { i += 2; return 2; }
    }
    return 0;
  }

  // Reads an optional marker, the hour and minute, optional seconds and an optional fraction, then
  // looks for a marker after the time if none came before. Hour and minute are required, so "7 PM"
  // is not a time.
  bool ReadTime(QTime* out) {
    SkipBlanks();
    int meridian = Meridian();
    SkipBlanks();
    int lh, lm, ls = 0;
    int h = Number(&lh);
    if (lh == 0 || lh > 2 || i >= n || p[i] != u':') return false;
    ++i;
    int m = Number(&lm);
    if (lm == 0 || lm > 2) return false;
    int s = 0, ms = 0;
    if (i < n && p[i] == u':') {
      ++i;
      s = Number(&ls);
      if (ls == 0 || ls > 2) return false;
      if (i < n && p[i] == u'.' && i + 1 < n && IsDigit(p[i + 1])) {
        ++i;
        // The first three digits after the point give the milliseconds: ".25" adds 200 and 50. The
        // scale then reaches 0, so further digits are accepted but add nothing.
        int scale = 100;
        for (; i < n && IsDigit(p[i]); ++i, scale /= 10) ms += (p[i] - u'0') * scale;
      }
    }
    if (meridian == 0) {
      const qsizetype save = i;
      meridian = Meridian();
      if (meridian == 0) i = save;
    }
    if (meridian != 0) {
      // With a marker the hour must be 1 to 12, so "13:00 PM" is refused. The remainder by 12
      // turns 12 AM into 0 and 12 PM into 12.
      if (h < 1 || h > 12) return false;
      h = h % 12 + (meridian == 2 ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59) return false;
    *out = QTime(h, m, s, ms);
    return true;
  }
};

bool ParseDate(QStringView s, Stamp* out) { return DateReader(s).Read(&out->d, &out->t); }

// A value as a date: date values as they are; numbers as date serials;
// texts through the date reader.
bool ToDate(const QVariant& v, Kind k, Stamp* out) {
  // Date kinds are handled here without CDbl and numbers go through it. CDbl in turn calls ToDate
  // only for date kinds, so the two never call each other in a circle.
  switch (k) {
    case Kind::DateTime: {
      const QDateTime d = v.toDateTime();
      if (!d.isValid()) return false;
      *out = MakeStamp(d.date(), d.time());
      return true;
    }
    case Kind::Date: {
      QDate d = v.toDate();
      if (!d.isValid()) return false;
      *out = MakeStamp(d, QTime(0, 0));
      return true;
    }
    case Kind::Time: {
      QTime t = v.toTime();
      // A time alone lands on the zero date, which gives it a serial between 0 and 1.
      if (!t.isValid()) return false;
      *out = MakeStamp(ZeroDate(), t);
      return true;
    }
    case Kind::Text: case Kind::Other: return ParseDate(TextOf(v), out);
    case Kind::Null: return false;
    // Reached by the number kinds only. CDbl cannot fail for these, so its result needs no `ok`
    // check, and FromSerial does the range test.
    default: return FromSerial(CDbl(v), out);
  }
}

// ---------------------------------------------------------------------------
// Rounding and number texts
// ---------------------------------------------------------------------------

double RoundHalfEven(double x) {
  // Floor makes the fraction non-negative for negative input too. 2.5 gives 2 and 3.5 gives 4;
  // -2.5 has floor -3, which is odd, so it goes up to -2.
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// A decimal number: value = 0.digits × 10^point, digits without leading or
// trailing zeros ("" for zero).
struct Decimal {
  // 12.5 is stored as "125" with point 2, and 0.05 as "5" with point -1. Moving the point
  // multiplies by powers of ten without touching the digits.
  std::string digits;
  int point = 0;
  bool negative = false;

  bool IsZero() const { return digits.empty(); }

  // Restores the form that the other methods rely on. Dropping a leading zero moves the point
  // along with it, so "0012" with point 4 becomes "12" with point 2. Trailing zeros go without a
  // change of the point. `negative` is kept even for zero, so callers test IsZero before they
  // write a sign.
  void Normalise() {
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    if (lead == digits.size()) {
      digits.clear();
      point = 0;
      return;
    }
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
  }

  // Keeps `keep` digits (0 or more), rounding half away from zero or half to
  // even.
  void RoundDigits(qint64 keep, bool halfEven) {
    if (keep >= static_cast<qint64>(digits.size())) return;
    // The rounding place lies left of the first possible digit, so the value is less than a tenth
    // of a unit there and becomes zero. 0.004 rounded to one decimal has keep -1.
    if (keep < 0) {
      digits.clear();
      point = 0;
      return;
    }
    const size_t k = static_cast<size_t>(keep);
    bool up = digits[k] >= '5';
    // A tie is a 5 that is the last digit, a test that holds only because trailing zeros have been
    // removed. With no digit kept the neighbour counts as 0, which is even, so 0.5 rounds down to
    // 0.
    if (halfEven && digits[k] == '5' && k + 1 == digits.size()) {
      up = k > 0 && ((digits[k - 1] - '0') & 1);
    }
    digits.resize(k);
    if (up) {
      // Carries through nines. 9.96 to one decimal keeps "99", which turns into "00"; a "1" is put
      // in front and the point moves from 1 to 2. Normalise then leaves "1" with point 2, which is
      // 10.
      size_t j = k;
      while (j > 0 && digits[j - 1] == '9') digits[--j] = '0';
      if (j == 0) {
        digits.insert(digits.begin(), '1');
        ++point;
      } else {
        ++digits[j - 1];
      }
    }
    Normalise();
  }

  // Rounds to `decimals` places after the point.
  void RoundDecimals(int decimals, bool halfEven) {
    if (IsZero()) return;
    // `point` counts the digits before the decimal point, so adding `decimals` gives the digits to
    // keep. For 12.345 and two decimals that is 2 + 2 = 4.
    RoundDigits(static_cast<qint64>(point) + decimals, halfEven);
  }

  // The digit at index `pos` of `digits`, "0" outside them.
  char At(qint64 pos) const {
    // Digits outside the stored ones are zeros that normalising removed or that were never there.
    // This lets "12" with point 4 write out as 1200.
    return pos >= 0 && pos < static_cast<qint64>(digits.size()) ? digits[size_t(pos)] : '0';
  }
  std::string IntegerDigits() const {
    std::string s;
    for (int j = 0; j < point; ++j) s.push_back(At(j));
    return s;
  }
  std::string FractionDigits(int count) const {
    std::string s;
    for (int j = 0; j < count; ++j) s.push_back(At(static_cast<qint64>(point) + j));
    return s;
  }
};

// A double as a decimal of up to `significant` digits.
Decimal DecimalOf(double d, int significant) {
  // Limiting the digits drops binary noise: 0.1 + 0.2 with 15 digits becomes "3" with point 0. NaN
  // and infinities give zero here, so a caller that must tell them apart has to test beforehand.
  Decimal r;
  if (!std::isfinite(d) || d == 0) return r;
  r.negative = d < 0;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific,
                           significant - 1);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  const size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (c != '.') r.digits.push_back(c);
  int exp = 0;
  // from_chars refuses a leading "+", so that character is skipped. A "-" is left in and read as
  // part of the exponent.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exp);
  // Scientific form has one digit before the point, whereas Decimal has none, hence one more. 1250
  // is written as 1.25e+03 and gets point 4.
  r.point = exp + 1;
  r.Normalise();
  return r;
}

Decimal DecimalOf(qint64 v) {
  Decimal r;
  r.negative = v < 0;
  // Negating as unsigned avoids overflow for the smallest 64-bit value, whose magnitude does not
  // fit in a qint64.
  const quint64 u = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
  r.digits = std::to_string(u);
  r.point = static_cast<int>(r.digits.size());
  r.Normalise();
  return r;
}

Decimal DecimalOf(quint64 v) {
  Decimal r;
  r.digits = std::to_string(v);
  r.point = static_cast<int>(r.digits.size());
  r.Normalise();
  return r;
}

double DoubleOf(const Decimal& dec) {
  if (dec.IsZero()) return 0;
  // Writes the stored form as it is, for example "0.125e2" for 12.5, so that from_chars picks the
  // nearest double in one step.
  std::string s = "0." + dec.digits + "e" + std::to_string(dec.point);
  double d = 0;
  std::from_chars(s.data(), s.data() + s.size(), d);
  return dec.negative ? -d : d;
}

// VB's general number text of a decimal: plain when the exponent is within
// -5 < e < 15, else "1.5E-07" form.
QString GeneralText(const Decimal& dec) {
  if (dec.IsZero()) return QStringLiteral("0");
  std::string out;
  if (dec.negative) out.push_back('-');
  // The exponent of scientific form, with one digit before the point. 0.0001 has -4 and stays
  // plain, while 0.00001 has -5 and becomes "1E-05". 1E+15 is the first power of ten written with
  // an exponent.
  const int exp = dec.point - 1;
  if (exp >= 15 || exp < -4) {
    out.push_back(dec.digits[0]);
    if (dec.digits.size() > 1) {
      out.push_back('.');
      out.append(dec.digits, 1, std::string::npos);
    }
    out.push_back('E');
    out.push_back(exp < 0 ? '-' : '+');
    const int a = exp < 0 ? -exp : exp;
    // The exponent is written with at least two digits.
    if (a < 10) out.push_back('0');
    out.append(std::to_string(a));
  } else if (dec.point <= 0) {
    out.append("0.");
    // A point of -1 means one zero between the decimal point and the first digit, so "5" becomes
    // "0.05".
    out.append(static_cast<size_t>(-dec.point), '0');
    out.append(dec.digits);
  } else {
    out.append(dec.IntegerDigits());
    if (static_cast<int>(dec.digits.size()) > dec.point) {
      out.push_back('.');
      out.append(dec.digits, static_cast<size_t>(dec.point), std::string::npos);
    }
  }
  return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString DoubleText(double d, int significant) {
  // Both special cases have to be caught before DecimalOf, which would turn them into "0".
  if (std::isnan(d)) return QStringLiteral("NaN");
  if (std::isinf(d)) return d < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  return GeneralText(DecimalOf(d, significant));
}

// Two digits with a leading zero (v < 100).
QString Two(int v) {
  const QChar b[2] = {QChar(u'0' + v / 10 % 10), QChar(u'0' + v % 10)};
  return QString(b, 2);
}

QString DateText(const Stamp& dt) {
  if (!dt.isValid()) return QString();
  const QDate d = dt.date();
  const QTime t = dt.time();
  // The zero date stands for "no date", so a time alone is shown without one.
  const bool showDate = d != ZeroDate();
  // Compared in whole seconds, so a time under one second counts as midnight and is left out after
  // a date.
  const bool showTime = t.isValid() && t.msecsSinceStartOfDay() / 1000 != 0;
  QString s;
  if (showDate)
    s = QString::number(d.year()) + u'/' + QString::number(d.month()) + u'/' +
        QString::number(d.day());
  // The zero date at midnight would otherwise give an empty text; it gives "0:00:00".
  if (showTime || !showDate) {
    if (!s.isEmpty()) s += u' ';
    s += QString::number(t.hour()) + u':' + Two(t.minute()) + u':' + Two(t.second());
  }
  return s;
}

// A value as a number for Format: numbers, Booleans, dates (as serials) and
// numeric texts. Integers keep every digit.
bool ToDecimal(const QVariant& v, Kind k, Decimal* out, double* value) {
  // Fills both outputs: `out` holds the digits that patterns print, and `value` is the number as a
  // double. Integers go to `out` straight from their 64-bit value, because a double would lose
  // digits beyond about 15. Kinds that come from doubles are cut to 15 digits and floats to 7.
  switch (k) {
    case Kind::Bool:
      *out = DecimalOf(qint64(v.toBool() ? -1 : 0));
      *value = v.toBool() ? -1 : 0;
      return true;
    case Kind::Signed:
      *out = DecimalOf(v.toLongLong());
      *value = static_cast<double>(v.toLongLong());
      return true;
    case Kind::Unsigned:
      *out = DecimalOf(v.toULongLong());
      *value = static_cast<double>(v.toULongLong());
      return true;
    case Kind::Float:
      *value = v.toFloat();
      *out = DecimalOf(*value, 7);
      return true;
    case Kind::Double:
      *value = v.toDouble();
      // NaN and infinities have no decimal digits. Failing here makes FormatWithPattern fall back
      // to CStr, which names them.
      if (!std::isfinite(*value)) return false;
      *out = DecimalOf(*value, 15);
      return true;
    case Kind::Date: case Kind::DateTime: case Kind::Time: {
      Stamp dt;
      if (!ToDate(v, k, &dt)) return false;
      *value = ToSerial(dt.date(), dt.time());
      *out = DecimalOf(*value, 15);
      return true;
    }
    case Kind::Text: case Kind::Other:
      if (!ParseNumber(TextOf(v), value)) return false;
      *out = DecimalOf(*value, 15);
      return true;
    case Kind::Null: return false;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Format patterns
// ---------------------------------------------------------------------------

// One section of a number pattern.
struct NumberSection {
  // Lets FormatWithPattern tell "0;;" from a section that holds something, so that an empty
  // negative or zero section falls back to the first one.
  bool empty = false;          // the section's text is empty
  enum ItemKind { Zero, Hash, Literal };
  struct Item {
    ItemKind kind;
    QString text;
  };
  std::vector<Item> whole;     // before the point
  std::vector<Item> fraction;  // after the point
  bool point = false;
  bool group = false;
  int scaleThousands = 0;      // commas right of the whole digits
  // Counts the "%" signs; each one multiplies the value by 100, and each is also kept as a literal
  // in its place.
  int percent = 0;
  bool scientific = false;
  bool expPlus = false;        // "E+": the sign is always written
  QChar expChar = u'E';
  int expDigits = 0;
  std::vector<Item> afterExp;  // literals after the exponent digits

  // Counts the digit places without the literals between them. FormatNumber rounds to this many
  // decimals, so rounding and display agree.
  int FractionPlaces() const {
    int c = 0;
    for (const Item& it : fraction) c += it.kind != Literal;
    return c;
  }
  int WholePlaces() const {
    int c = 0;
    for (const Item& it : whole) c += it.kind != Literal;
    return c;
  }
};

// One piece of a date pattern. `text` is used by Literal only; the other kinds say which part of
// the date or time to write.
struct DateToken {
  enum Kind {
    Literal, Year4, Year2, DayOfYear, Month, Month2, MonthAbbr, MonthName, Day, Day2,
    WeekdayAbbr, WeekdayName, ShortDate, LongDate, WeekdayNum, WeekOfYear, Quarter, Hour,
    Hour2, Minute, Minute2, Second, Second2, AmPmUpper, AmPmLower, APUpper, APLower,
    AmPmLocale, GeneralDate, LongTime
  };
  Kind kind;
  QString text;
};

// A text pattern: "@" (a character or a blank) and "&" (a character or
// nothing) places, "<" lower case, ">" upper case, "!" fill from the left.
struct TextPattern {
  struct Item {
    bool place;
    bool blank;  // "@"
    QString text;
  };
  std::vector<Item> items;
  int places = 0;
  int letterCase = 0;  // -1 lower, 1 upper
  bool fromLeft = false;
};

// Exactly one of three forms applies. `text` selects textPattern, otherwise `date` selects
// dateTokens together with twelveHour, and with neither set the number sections are used. Only
// number patterns keep more than one section.
struct Pattern {
  bool text = false;
  TextPattern textPattern;
  bool date = false;
  bool twelveHour = false;
  std::vector<DateToken> dateTokens;
  std::vector<NumberSection> sections;
};

// Splits a pattern at ";" outside quotes and escapes.
QStringList SplitSections(const QString& pattern) {
  QStringList parts;
  QString cur;
  bool quoted = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // Quotes and backslashes stay in the parts, since the section parsers interpret them again.
    // Inside quotes a backslash is an ordinary character. The result has at least one part, even
    // for an empty pattern, so callers may take the first without a check.
    if (c == u'"') quoted = !quoted;
    if (!quoted && c == u'\\' && i + 1 < pattern.size()) {
      cur += c;
      cur += pattern[++i];
      continue;
    }
    if (!quoted && c == u';') {
      parts << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  parts << cur;
  return parts;
}

// True when the pattern holds a date or time placeholder outside literals.
bool IsDatePattern(const QString& pattern) {
  bool quoted = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i].unicode();
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == u'\\') {
      ++i;
      continue;
    }
    // A single such letter outside quotes is enough, so `0 days` is a date pattern while `0
    // "days"` is a number pattern.
    switch (c) {
      case u'y': case u'Y': case u'm': case u'M': case u'd': case u'D': case u'h': case u'H':
      case u'n': case u'N': case u's': case u'S': case u'w': case u'W': case u'q': case u'Q':
      case u'c': case u'C': case u't': case u'T':
        return true;
      default: break;
    }
    if (pattern.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0 ||
        pattern.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0 ||
        pattern.mid(i, 4).compare(u"AMPM", Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

void AddLiteral(std::vector<NumberSection::Item>& items, const QString& text) {
  // Neighbouring literals are merged, so a run of plain characters becomes one item.
  if (!items.empty() && items.back().kind == NumberSection::Literal) items.back().text += text;
  else items.push_back({NumberSection::Literal, text});
}

NumberSection ParseNumberSection(const QString& s) {
  NumberSection sec;
  sec.empty = s.isEmpty();
  enum { Whole, Fraction, Exponent } part = Whole;
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = s[i];
    // Chosen anew for each character because `part` changes along the way. Literals therefore end
    // up in the list of the part where they stand.
    auto& items = part == Whole ? sec.whole : part == Fraction ? sec.fraction : sec.afterExp;
    if (c == u'"') {
      const qsizetype end = s.indexOf(u'"', i + 1);
      const qsizetype stop = end < 0 ? n : end;
      AddLiteral(items, s.mid(i + 1, stop - i - 1));
      // The loop's own increment then steps over the closing quote. Without a closing quote the
      // rest of the section is literal.
      i = stop;
    } else if (c == u'\\') {
      if (i + 1 < n) AddLiteral(items, QString(s[++i]));
    } else if (c == u'0' || c == u'#') {
      // The first digit places after "E+" or "E-" set the exponent's minimum length. Once a
      // literal follows them, later "0" and "#" are plain text.
      if (part == Exponent) {
        if (sec.afterExp.empty()) {
          ++sec.expDigits;
          continue;
        }
        AddLiteral(items, QString(c));
        continue;
      }
      items.push_back({c == u'0' ? NumberSection::Zero : NumberSection::Hash, {}});
    } else if (c == u'.' && part == Whole) {
      sec.point = true;
      part = Fraction;
    } else if (c == u',' && part == Whole) {
      // Between digit places it groups thousands; right of them it scales.
      qsizetype j = i;
      while (j < n && s[j] == u',') ++j;
      // In "#,##0" a place follows the comma, so the digits are grouped. In "0,," none follows and
      // the run adds 2 to the scale, which divides by a million: 1234567 shows as 1. A comma ahead
      // of the first place is ignored.
      const bool placesBefore = sec.WholePlaces() > 0;
      const bool placeNext = j < n && (s[j] == u'0' || s[j] == u'#');
      if (placeNext || !placesBefore) {
        if (placesBefore) sec.group = true;
      } else {
        sec.scaleThousands += static_cast<int>(j - i);
      }
      i = j - 1;
    } else if (c == u'%') {
      ++sec.percent;
      AddLiteral(items, QStringLiteral("%"));
    } else if ((c == u'E' || c == u'e') && part != Exponent && i + 1 < n &&
               (s[i + 1] == u'+' || s[i + 1] == u'-')) {
      // An "E" counts as an exponent only with a sign right after it; any other "E" is a literal.
      // The increment below skips that sign.
      sec.scientific = true;
      sec.expChar = c;
      sec.expPlus = s[i + 1] == u'+';
      part = Exponent;
      ++i;
    } else {
      AddLiteral(items, QString(c));
    }
  }
  return sec;
}

// Writes `digits` into the whole-number places, right to left; extra digits
// go before the first place. Literals stay where they stand.
QString FillWhole(const std::vector<NumberSection::Item>& items, const std::string& digitsIn,
                  bool group) {
  // Strip leading zeros: the places decide how many zeros are shown.
  size_t lead = 0;
  while (lead < digitsIn.size() && digitsIn[lead] == '0') ++lead;
  // May be empty, for zero or a value below 1. Then "0" places still write a zero and "#" places
  // write nothing, so 0.5 shows as "0.5" with "0.0" but as ".5" with "#.0".
  const std::string digits = digitsIn.substr(lead);

  int places = 0;
  for (const auto& it : items) places += it.kind != NumberSection::Literal;
  if (places == 0) {
    // No places ("￥.00"): the whole digits still show, after the literals.
    QString s;
    for (const auto& it : items) s += it.text;
    return s + QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
  }

  // The digit text that the places produce, before literals are put back.
  std::vector<QString> perPlace(static_cast<size_t>(places));
  const qsizetype len = static_cast<qsizetype>(digits.size());
  int placeIndex = places - 1;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->kind == NumberSection::Literal) continue;
    // Aligns the last digit with the last place. For 4 places and 7 digits the last place gets
    // index 6 and the one before it index 5. A negative index means that the digits have run out.
    const qsizetype idx = len - (places - placeIndex);
    if (idx >= 0) perPlace[size_t(placeIndex)] = QChar(digits[size_t(idx)]);
    else if (it->kind == NumberSection::Zero) perPlace[size_t(placeIndex)] = QStringLiteral("0");
    --placeIndex;
  }
  if (len > places)
    perPlace[0] = QString::fromLatin1(digits.data(), len - places + 1);

  if (group) {
    // Grouped: the places form one run of digits; literals before the first
    // place and after the last stay.
    QString run;
    for (const QString& d : perPlace) run += d;
    QString grouped;
    const qsizetype rl = run.size();
    for (qsizetype k = 0; k < rl; ++k) {
      // A comma goes in where the count of digits still to come is a multiple of three. For
      // 1234567 that is at k = 1 and k = 4, which gives "1,234,567".
      if (k > 0 && (rl - k) % 3 == 0) grouped += u',';
      grouped += run[k];
    }
    QString s;
    bool placed = false;
    int seen = 0;
    for (const auto& it : items) {
      if (it.kind == NumberSection::Literal) {
        // Literals between the first and the last place are dropped, because the grouped digits
        // are written as one run at the first place.
        if (!placed || seen == places) s += it.text;
      } else {
        if (!placed) {
          s += grouped;
          placed = true;
        }
        ++seen;
      }
    }
    return s;
  }

  QString s;
  int k = 0;
  for (const auto& it : items) {
    if (it.kind == NumberSection::Literal) s += it.text;
    else s += perPlace[size_t(k++)];
  }
  return s;
}

// The fraction places: trailing zeros in "#" places are dropped.
QString FillFraction(const std::vector<NumberSection::Item>& items, const std::string& digits) {
  // `digits` must hold one character for each place, as the code indexes it by place number.
  // FormatNumber ensures this by asking FractionDigits for the same count.
  int places = 0;
  for (const auto& it : items) places += it.kind != NumberSection::Literal;
  // Last place that shows its digit.
  int shown = places;
  {
    // Walks back from the last place while it finds "#" places with a zero digit. For ".0##" with
    // digits "500" it drops two places and leaves "5". A "0" place or a nonzero digit stops the
    // walk.
    int k = places - 1;
    for (auto it = items.rbegin(); it != items.rend() && shown > 0; ++it) {
      if (it->kind == NumberSection::Literal) continue;
      if (it->kind == NumberSection::Hash && digits[size_t(k)] == '0') {
        shown = k;
        --k;
        continue;
      }
      break;
    }
  }
  QString s;
  int k = 0;
  for (const auto& it : items) {
    if (it.kind == NumberSection::Literal) {
      s += it.text;
    } else {
      // Literals are written even after the last shown place, so the "%" in "0.##%" survives when
      // both places are empty.
      if (k < shown) s += QChar(digits[size_t(k)]);
      ++k;
    }
  }
  return s;
}

QString FormatNumber(const NumberSection& sec, Decimal dec, bool writeSign) {
  // Scales by moving the decimal point: two to the right for each "%", three to the left for each
  // scaling comma. This happens before rounding, so 0.12345 with "0.00%" becomes 12.345 first and
  // then "12.35%".
  dec.point += 2 * sec.percent - 3 * sec.scaleThousands;
  const int fracPlaces = sec.FractionPlaces();
  QString out;
  if (sec.scientific) {
    const int wholePlaces = std::max(1, sec.WholePlaces());
    int exp = 0;
    if (!dec.IsZero()) {
      // Rounding comes before the exponent is taken, because it can carry into a new digit. 9.996
      // with "0.00E+00" rounds to 10, so the point is 2, the exponent 1 and the text "1.00E+01".
      // Taken earlier, the exponent would be 0.
      dec.RoundDigits(wholePlaces + fracPlaces, false);
      exp = dec.point - wholePlaces;
      // Puts the point after the whole places, so the mantissa can be filled like an ordinary
      // number. 12345 with "0.00E+00" has digits "123" and the exponent 4, and gives "1.23E+04".
      dec.point = wholePlaces;
    }
    QString mantissa = FillWhole(sec.whole, dec.IntegerDigits(), sec.group);
    if (sec.point) mantissa += u'.' + FillFraction(sec.fraction, dec.FractionDigits(fracPlaces));
    QString e = QString::number(exp < 0 ? -exp : exp);
    while (e.size() < sec.expDigits) e.prepend(u'0');
    out = mantissa + sec.expChar +
          (exp < 0       ? QStringLiteral("-")
           : sec.expPlus ? QStringLiteral("+")
                         : QString()) +
          e;
    for (const auto& it : sec.afterExp) out += it.text;
  } else {
    // Rounds half away from zero, unlike Round and CLng: 2.5 with "0" shows as 3.
    dec.RoundDecimals(fracPlaces, false);
    out = FillWhole(sec.whole, dec.IntegerDigits(), sec.group);
    if (sec.point) out += u'.' + FillFraction(sec.fraction, dec.FractionDigits(fracPlaces));
  }
  // A value that rounds to zero shows no sign.
  if (writeSign && dec.negative && !dec.IsZero()) out.prepend(u'-');
  return out;
}

// Scans from left to right, taking the longest placeholder that fits, and then decides in a second
// pass which "m" tokens are minutes. That needs the neighbours on both sides, so it cannot be done
// during the scan.
std::vector<DateToken> ParseDateTokens(const QString& s, bool* twelveHour) {
  std::vector<DateToken> t;
  auto literal = [&t](const QString& text) {
    if (!t.empty() && t.back().kind == DateToken::Literal) t.back().text += text;
    else t.push_back({DateToken::Literal, text});
  };
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = s[i];
    const char16_t lc = c.toLower().unicode();
    // Counts repeats of a letter from the current position in either case, without moving. Each
    // branch caps the count and advances by what it used, so the rest of a longer run starts a new
    // token.
    auto run = [&](char16_t ch) {
      qsizetype j = i;
      while (j < n && s[j].toLower() == QChar(ch)) ++j;
      return static_cast<int>(j - i);
    };
    if (c == u'"') {
      const qsizetype end = s.indexOf(u'"', i + 1);
      const qsizetype stop = end < 0 ? n : end;
      literal(s.mid(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    if (c == u'\\') {
      if (i + 1 < n) literal(QString(s[i + 1]));
      i += 2;
      continue;
    }
    // The AM/PM markers are tested ahead of the single letters; otherwise the "a" would become a
    // literal and the "m" a month. The case of the first letter decides the case of the output.
    if (s.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
      t.push_back({c.isUpper() ? DateToken::AmPmUpper : DateToken::AmPmLower, {}});
      *twelveHour = true;
      i += 5;
      continue;
    }
    if (s.mid(i, 4).compare(u"AMPM", Qt::CaseInsensitive) == 0) {
      t.push_back({DateToken::AmPmLocale, {}});
      *twelveHour = true;
      i += 4;
      continue;
    }
    if (s.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
      t.push_back({c.isUpper() ? DateToken::APUpper : DateToken::APLower, {}});
      *twelveHour = true;
      i += 3;
      continue;
    }
    int r;
    switch (lc) {
      case u'y':
        r = run(u'y');
        // One "y" is the day of the year, two give a two-digit year, and three or four the full
        // year.
        if (r >= 3) { t.push_back({DateToken::Year4, {}}); i += r >= 4 ? 4 : 3; }
        else if (r == 2) { t.push_back({DateToken::Year2, {}}); i += 2; }
        else { t.push_back({DateToken::DayOfYear, {}}); i += 1; }
        continue;
      case u'm': {
        r = std::min(run(u'm'), 4);
        static const DateToken::Kind kinds[] = {DateToken::Month, DateToken::Month2,
                                                DateToken::MonthAbbr, DateToken::MonthName};
        t.push_back({kinds[r - 1], {}});
        i += r;
        continue;
      }
      case u'd': {
        r = std::min(run(u'd'), 6);
        static const DateToken::Kind kinds[] = {DateToken::Day, DateToken::Day2,
                                                DateToken::WeekdayAbbr, DateToken::WeekdayName,
                                                DateToken::ShortDate, DateToken::LongDate};
        t.push_back({kinds[r - 1], {}});
        i += r;
        continue;
      }
      case u'h':
        r = std::min(run(u'h'), 2);
        t.push_back({r == 2 ? DateToken::Hour2 : DateToken::Hour, {}});
        i += r;
        continue;
      case u'n':
        r = std::min(run(u'n'), 2);
        t.push_back({r == 2 ? DateToken::Minute2 : DateToken::Minute, {}});
        i += r;
        continue;
      case u's':
        r = std::min(run(u's'), 2);
        t.push_back({r == 2 ? DateToken::Second2 : DateToken::Second, {}});
        i += r;
        continue;
      case u'w':
        r = std::min(run(u'w'), 2);
        t.push_back({r == 2 ? DateToken::WeekOfYear : DateToken::WeekdayNum, {}});
        i += r;
        continue;
      case u'q':
        t.push_back({DateToken::Quarter, {}});
        i += 1;
        continue;
      case u'c':
        t.push_back({DateToken::GeneralDate, {}});
        i += 1;
        continue;
      case u't':
        r = run(u't');
        // Only five in a row mean the long time. A shorter run falls out of the switch and is
        // added as literal text, one letter at a time.
        if (r >= 5) {
          t.push_back({DateToken::LongTime, {}});
          i += 5;
          continue;
        }
        break;
      default: break;
    }
    literal(QString(c));
    ++i;
  }
  // "m"/"mm" right after an hour, or right before a second, is the minute.
  auto isHour = [](DateToken::Kind k) { return k == DateToken::Hour || k == DateToken::Hour2; };
  auto isSecond = [](DateToken::Kind k) {
    return k == DateToken::Second || k == DateToken::Second2;
  };
  for (size_t k = 0; k < t.size(); ++k) {
    if (t[k].kind != DateToken::Month && t[k].kind != DateToken::Month2) continue;
    // Looks past literals for the nearest placeholder on each side. In "yyyy-mm-dd hh:mm" the
    // first "mm" stands between year and day and stays a month, while the second follows an hour
    // and becomes minutes. In "mm:ss" the following second decides.
    const DateToken::Kind* prev = nullptr;
    for (size_t j = k; j-- > 0;)
      if (t[j].kind != DateToken::Literal) { prev = &t[j].kind; break; }
    const DateToken::Kind* next = nullptr;
    for (size_t j = k + 1; j < t.size(); ++j)
      if (t[j].kind != DateToken::Literal) { next = &t[j].kind; break; }
    if ((prev && isHour(*prev)) || (next && isSecond(*next)))
      t[k].kind = t[k].kind == DateToken::Month ? DateToken::Minute : DateToken::Minute2;
  }
  return t;
}

// True when the pattern has "@" or "&" places and no digit places.
bool IsTextPattern(const QString& pattern) {
  // Any "0" or "#" outside quotes and escapes rules out a text pattern at once, even after an "@".
  // ParsePattern asks this before it looks for date letters, so "@ d" is a text pattern with a
  // literal "d".
  bool quoted = false, places = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == u'\\') ++i;
    else if (c == u'0' || c == u'#') return false;
    else if (c == u'@' || c == u'&') places = true;
  }
  return places;
}

TextPattern ParseTextPattern(const QString& s) {
  TextPattern tp;
  auto literal = [&tp](const QString& text) {
    if (!tp.items.empty() && !tp.items.back().place) tp.items.back().text += text;
    else tp.items.push_back({false, false, text});
  };
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = s[i];
    if (c == u'"') {
      const qsizetype end = s.indexOf(u'"', i + 1);
      const qsizetype stop = end < 0 ? n : end;
      literal(s.mid(i + 1, stop - i - 1));
      i = stop;
    } else if (c == u'\\') {
      if (i + 1 < n) literal(QString(s[++i]));
    } else if (c == u'@' || c == u'&') {
      tp.items.push_back({true, c == u'@', {}});
      ++tp.places;
    } else if (c == u'<') {
      // The case setting applies to the whole text wherever the sign stands, and the last of
      // several wins.
      tp.letterCase = -1;
    } else if (c == u'>') {
      tp.letterCase = 1;
    } else if (c == u'!') {
      tp.fromLeft = true;
    } else {
      literal(QString(c));
    }
  }
  return tp;
}

QString FormatText(const TextPattern& tp, QString s) {
  if (tp.letterCase < 0) s = s.toLower();
  else if (tp.letterCase > 0) s = s.toUpper();
  // Measured after the case change, since that can alter the length.
  const qsizetype len = s.size();
  const qsizetype extra = len > tp.places ? len - tp.places : 0;
  QString out;
  qsizetype place = 0;  // index of the place, left to right
  for (const TextPattern::Item& it : tp.items) {
    if (!it.place) {
      out += it.text;
      continue;
    }
    // Characters fill the places from the right, or from the left with "!";
    // characters beyond the places go with the first (or last) place.
    qsizetype idx = tp.fromLeft ? place : len - (tp.places - place);
    // "@@" with "abcd" writes "abc" at the first place and "d" at the second, so no character is
    // lost. With "!@@" the last place takes the surplus instead: "a", then "bcd".
    if (!tp.fromLeft && place == 0 && extra > 0) {
      out += s.left(extra + 1);
    } else if (tp.fromLeft && place == tp.places - 1 && extra > 0) {
      out += s.mid(idx);
    } else if (idx >= 0 && idx < len) {
      // The index may be negative when the text is shorter than the places. "@@@@" with "ab" gives
      // two blanks and then "ab"; with "&" places the blanks are left out.
      out += s[idx];
    } else if (it.blank) {
      out += u' ';
    }
    ++place;
  }
  return out;
}

std::shared_ptr<const Pattern> ParsePattern(const QString& pattern) {
  auto p = std::make_shared<Pattern>();
  // The order of the tests matters: text patterns first, then dates, then numbers, since the same
  // letters may occur in each. Text and date patterns use only the part before the first ";".
  p->text = IsTextPattern(pattern);
  if (p->text) {
    p->textPattern = ParseTextPattern(SplitSections(pattern).front());
    return p;
  }
  p->date = IsDatePattern(pattern);
  if (p->date) {
    p->dateTokens = ParseDateTokens(SplitSections(pattern).front(), &p->twelveHour);
  } else {
    for (const QString& s : SplitSections(pattern)) p->sections.push_back(ParseNumberSection(s));
  }
  return p;
}

// Patterns parsed once and kept; a loop formats with the same few patterns.
std::shared_ptr<const Pattern> CachedPattern(const QString& pattern) {
  // One cache per thread needs no lock. It is emptied when it reaches 256 patterns, which bounds
  // its size. Callers hold a shared pointer, so a pattern in use outlives the clearing.
  thread_local QHash<QString, std::shared_ptr<const Pattern>> cache;
  auto it = cache.constFind(pattern);
  if (it != cache.constEnd()) return it.value();
  if (cache.size() >= 256) cache.clear();
  auto p = ParsePattern(pattern);
  cache.insert(pattern, p);
  return p;
}

// Sunday comes first, matching the weekday numbers that FormatDate computes, less one.
const char16_t* const kWeekdayNames[] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                         u"星期四", u"星期五", u"星期六"};
const char16_t* const kWeekdayAbbr[] = {u"周日", u"周一", u"周二", u"周三",
                                        u"周四", u"周五", u"周六"};
const char16_t* const kMonthNames[] = {u"一月", u"二月", u"三月", u"四月", u"五月",   u"六月",
                                       u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};

QString LongDateText(const QDate& d) {
  return QString::number(d.year()) + u'年' + QString::number(d.month()) + u'月' +
         QString::number(d.day()) + u'日';
}
QString ShortDateText(const QDate& d) {
  return QString::number(d.year()) + u'/' + QString::number(d.month()) + u'/' +
         QString::number(d.day());
}
QString LongTimeText(const QTime& t) {
  return QString::number(t.hour()) + u':' + Two(t.minute()) + u':' + Two(t.second());
}

// Expects a valid date, because month and weekday are used as indexes into the name tables. Its
// callers pass only stamps that were read or converted successfully.
QString FormatDate(const Pattern& p, const Stamp& dt) {
  const QDate d = dt.date();
  const QTime t = dt.time();
  // Qt counts Monday as 1 and Sunday as 7. The remainder turns 7 into 0, so Sunday becomes 1 and
  // Monday 2.
  const int weekday = d.dayOfWeek() % 7 + 1;  // 1 = Sunday
  int hour = t.hour();
  // Any AM/PM marker in the pattern switches the hours to 12-hour form, including those written
  // before the marker. Hour 0 shows as 12 and 13 as 1; `pm` is taken from the unchanged hour.
  if (p.twelveHour) {
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  const bool pm = t.hour() >= 12;
  QString out;
  for (const DateToken& k : p.dateTokens) {
    switch (k.kind) {
      case DateToken::Literal: out += k.text; break;
      case DateToken::Year4: out += QString::number(d.year()); break;
      case DateToken::Year2: out += Two(d.year() % 100); break;
      case DateToken::DayOfYear: out += QString::number(d.dayOfYear()); break;
      case DateToken::Month: out += QString::number(d.month()); break;
      case DateToken::Month2: out += Two(d.month()); break;
      case DateToken::MonthAbbr: out += QString::number(d.month()) + u'月'; break;
      case DateToken::MonthName: out += QString::fromUtf16(kMonthNames[d.month() - 1]); break;
      case DateToken::Day: out += QString::number(d.day()); break;
      case DateToken::Day2: out += Two(d.day()); break;
      case DateToken::WeekdayAbbr: out += QString::fromUtf16(kWeekdayAbbr[weekday - 1]); break;
      case DateToken::WeekdayName: out += QString::fromUtf16(kWeekdayNames[weekday - 1]); break;
      case DateToken::ShortDate: out += ShortDateText(d); break;
      case DateToken::LongDate: out += LongDateText(d); break;
      case DateToken::WeekdayNum: out += QString::number(weekday); break;
      case DateToken::WeekOfYear: {
        const QDate jan1(d.year(), 1, 1);
        const int first = jan1.dayOfWeek() % 7;  // 0 = Sunday
        // Week 1 is the one that contains 1 January, and weeks start on Sunday. In 2024 that day
        // was a Monday, so `first` is 1; 7 January gives (6 + 1) / 7 + 1 = 2.
        out += QString::number((d.dayOfYear() - 1 + first) / 7 + 1);
        break;
      }
      case DateToken::Quarter: out += QString::number((d.month() - 1) / 3 + 1); break;
      case DateToken::Hour: out += QString::number(hour); break;
      case DateToken::Hour2: out += Two(hour); break;
      case DateToken::Minute: out += QString::number(t.minute()); break;
      case DateToken::Minute2: out += Two(t.minute()); break;
      case DateToken::Second: out += QString::number(t.second()); break;
      case DateToken::Second2: out += Two(t.second()); break;
      case DateToken::AmPmUpper: out += pm ? QStringLiteral("PM") : QStringLiteral("AM"); break;
      case DateToken::AmPmLower: out += pm ? QStringLiteral("pm") : QStringLiteral("am"); break;
      case DateToken::APUpper: out += pm ? u'P' : u'A'; break;
      case DateToken::APLower: out += pm ? u'p' : u'a'; break;
      case DateToken::AmPmLocale:
        out += pm ? QStringLiteral("下午") : QStringLiteral("上午");
        break;
      case DateToken::GeneralDate: out += DateText(dt); break;
      case DateToken::LongTime: out += LongTimeText(t); break;
    }
  }
  return out;
}

// Named formats, as a zh_CN user has them.
enum class Named { None, GeneralNumber, Currency, Fixed, Standard, Percent, Scientific, YesNo,
                   TrueFalse, OnOff, GeneralDate, LongDate, MediumDate, ShortDate, LongTime,
                   MediumTime, ShortTime };

Named NamedFormat(const QString& pattern) {
  static const QHash<QString, Named> names = {
      {QStringLiteral("general number"), Named::GeneralNumber},
      {QStringLiteral("currency"), Named::Currency},
      {QStringLiteral("fixed"), Named::Fixed},
      {QStringLiteral("standard"), Named::Standard},
      {QStringLiteral("percent"), Named::Percent},
      {QStringLiteral("scientific"), Named::Scientific},
      {QStringLiteral("yes/no"), Named::YesNo},
      {QStringLiteral("true/false"), Named::TrueFalse},
      {QStringLiteral("on/off"), Named::OnOff},
      {QStringLiteral("general date"), Named::GeneralDate},
      {QStringLiteral("long date"), Named::LongDate},
      {QStringLiteral("medium date"), Named::MediumDate},
      {QStringLiteral("short date"), Named::ShortDate},
      {QStringLiteral("long time"), Named::LongTime},
      {QStringLiteral("medium time"), Named::MediumTime},
      {QStringLiteral("short time"), Named::ShortTime},
  };
  // The shortest name has 5 characters and the longest 14, so other lengths skip the lower-casing
  // and the lookup. A new name outside these lengths needs the limits changed too.
  if (pattern.size() < 5 || pattern.size() > 14) return Named::None;
  return names.value(pattern.toLower(), Named::None);
}

// Declared ahead because FormatNamed passes its numeric formats on to it.
QString FormatWithPattern(const QVariant& v, Kind k, const QString& pattern);

// Three helpers cover the names: `number` reuses a pattern, `choice` picks one of two words, and
// `date` converts the value and hands it to a small formatter.
QString FormatNamed(const QVariant& v, Kind k, Named named) {
  auto number = [&](const char16_t* pattern) {
    return FormatWithPattern(v, k, QString::fromUtf16(pattern));
  };
  auto choice = [&](const char* yes, const char* no) {
    Decimal dec;
    double d = 0;
    // A value that is not a number is returned as its own text, not as the "no" word.
    if (!ToDecimal(v, k, &dec, &d)) return k == Kind::Null ? QString() : TextOf(v);
    return QString::fromLatin1(d != 0 ? yes : no);
  };
  auto date = [&](auto&& f) {
    Stamp dt;
    if (k == Kind::Text || k == Kind::Other) {
      // Text that is no date comes back unchanged. Numbers outside the date range go through CStr
      // below.
      if (!ParseDate(TextOf(v), &dt)) return TextOf(v);
    } else if (!ToDate(v, k, &dt)) {
      return CStr(v);
    }
    return f(dt);
  };
  switch (named) {
    case Named::GeneralNumber: {
      Decimal dec;
      double d = 0;
      if (!ToDecimal(v, k, &dec, &d)) return TextOf(v);
      return GeneralText(dec);
    }
    // The second section carries its own "-", since negative values are formatted there without a
    // sign: -1234.5 gives "￥-1,234.50".
    case Named::Currency: return number(u"￥#,##0.00;￥-#,##0.00");
    case Named::Fixed: return number(u"0.00");
    case Named::Standard: return number(u"#,##0.00");
    case Named::Percent: return number(u"0.00%");
    case Named::Scientific: return number(u"0.00E+00");
    case Named::YesNo: return choice("Yes", "No");
    case Named::TrueFalse: return choice("True", "False");
    case Named::OnOff: return choice("On", "Off");
    case Named::GeneralDate: return date([](const Stamp& dt) { return DateText(dt); });
    case Named::LongDate:
      return date([](const Stamp& dt) { return LongDateText(dt.date()); });
    case Named::MediumDate:
      return date([](const Stamp& dt) {
        const QDate d = dt.date();
        return Two(d.year() % 100) + u'-' + Two(d.month()) + u'-' + Two(d.day());
      });
    case Named::ShortDate:
      return date([](const Stamp& dt) { return ShortDateText(dt.date()); });
    case Named::LongTime:
      return date([](const Stamp& dt) { return LongTimeText(dt.time()); });
    case Named::MediumTime:
      return date([](const Stamp& dt) {
        QTime t = dt.time();
        // Midnight and noon leave 0 here and are written as 12.
        int h = t.hour() % 12;
        return (t.hour() >= 12 ? QStringLiteral("下午 ") : QStringLiteral("上午 ")) +
               Two(h == 0 ? 12 : h) + u':' + Two(t.minute());
      });
    case Named::ShortTime:
      return date([](const Stamp& dt) {
        return Two(dt.time().hour()) + u':' + Two(dt.time().minute());
      });
    case Named::None: break;
  }
  return CStr(v);
}

QString FormatWithPattern(const QVariant& v, Kind k, const QString& pattern) {
  const std::shared_ptr<const Pattern> p = CachedPattern(pattern);
  // Text patterns work on the value's CStr form, so numbers and dates can be padded as well.
  if (p->text) return FormatText(p->textPattern, CStr(v));
  if (p->date) {
    Stamp dt;
    if (k == Kind::Text || k == Kind::Other) {
      if (!ParseDate(TextOf(v), &dt)) return TextOf(v);
    } else if (!ToDate(v, k, &dt)) {
      return CStr(v);
    }
    return FormatDate(*p, dt);
  }
  Decimal dec;
  double value = 0;
  // Without a number the pattern is not applied, and the value appears as plain text.
  if (!ToDecimal(v, k, &dec, &value))
    return k == Kind::Text || k == Kind::Other ? TextOf(v) : CStr(v);
  const auto& secs = p->sections;
  // Sections: positive; negative (written without a sign); zero.
  if (dec.IsZero() && secs.size() >= 3 && !secs[2].empty) return FormatNumber(secs[2], dec, true);
  // The choice follows the value before rounding, so -0.004 with "0.00;(0.00)" gives "(0.00)".
  // Clearing the sign leaves the section's own marks to show that the value is negative.
  if (dec.negative && secs.size() >= 2 && !secs[1].empty) {
    dec.negative = false;
    return FormatNumber(secs[1], dec, false);
  }
  // The first section exists for every number pattern. Here the sign is written by FormatNumber,
  // so -5 with "0.00" gives "-5.00".
  return FormatNumber(secs[0], dec, true);
}

}  // namespace

// ---------------------------------------------------------------------------

bool IsNull(const QVariant& v) { return v.isNull(); }

// Reads the longest number at the start and ignores the rest, so "12abc" gives 12 and text without
// a number gives 0. Blanks are skipped between digits too: "1 2 3" is 123. A comma is not a
// separator here, so "1,234" gives 1.
double Val(const QString& s) {
  const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
  const qsizetype n = s.size();
  qsizetype i = 0;
  auto skip = [&] {
    while (i < n && (p[i] == u' ' || p[i] == u'\t' || p[i] == u'\n')) ++i;
  };
  skip();
  if (i + 1 < n && p[i] == u'&') {
    int radix = 0;
    if (p[i + 1] == u'H' || p[i + 1] == u'h') radix = 16;
    else if (p[i + 1] == u'O' || p[i + 1] == u'o') radix = 8;
    if (radix == 0) return 0;
    i += 2;
    quint64 value = 0;
    bool overflow = false;
    for (;;) {
      skip();
      int d;
      if (i >= n || (d = DigitValue(p[i], radix)) < 0) break;
      // Tested before the multiplication, while the top four bits still show whether another hex
      // digit fits. The loop goes on to the end of the digits, and the result is then 0.
      if (value > (std::numeric_limits<quint64>::max() >> 4)) overflow = true;
      value = value * radix + d;
      ++i;
    }
    if (overflow) return 0;
    // As VB's hex constants: up to 16 bits signed 16-bit, up to 32 bits signed
    // 32-bit.
    if (value <= 0xFFFF) return static_cast<qint16>(static_cast<quint16>(value));
    // "&HFFFF" has already returned -1 above, whereas "&H10000" comes here and gives 65536.
    // "&HFFFFFFFF" gives -1, and a larger value stays positive.
    if (value <= 0xFFFFFFFFull) return static_cast<qint32>(static_cast<quint32>(value));
    return static_cast<double>(value);
  }
  bool negative = false;
  if (i < n && (p[i] == u'+' || p[i] == u'-')) {
    negative = p[i] == u'-';
    ++i;
  }
  NumberText t;
  for (;;) {
    skip();
    if (i >= n) break;
    if (IsDigit(p[i])) t.Digit(p[i]);
    else if (p[i] == u'.' && !t.point) t.Point();
    else break;
    ++i;
  }
  if (t.digits == 0) return 0;
  if (i < n && (p[i] == u'E' || p[i] == u'e' || p[i] == u'D' || p[i] == u'd')) {
    ++i;
    skip();
    bool expNegative = false;
    if (i < n && (p[i] == u'+' || p[i] == u'-')) expNegative = p[i++] == u'-';
    // A missing exponent counts as 0, so "12E" is 12 and not an error.
    qint64 e = 0;
    for (;;) {
      skip();
      if (i >= n || !IsDigit(p[i])) break;
      e = ClampExponent(e * 10 + (p[i] - u'0'));
      ++i;
    }
    t.exponent = expNegative ? -e : e;
  }
  double d = 0;
  // A number too large for a double gives 0.
  if (!t.Value(negative, &d)) return 0;
  return d;
}

// Dates, nulls and other types are not numeric, even where CDbl would convert them. Texts are
// judged by ParseNumber, so "12abc" is not numeric although Val reads it.
bool IsNumeric(const QVariant& v) {
  const Kind k = KindOf(v);
  if (IsNumberKind(k)) return true;
  if (k != Kind::Text) return false;
  double d;
  return ParseNumber(TextOf(v), &d);
}

bool IsDate(const QVariant& v) {
  const Kind k = KindOf(v);
  Stamp dt;
  // A date variant counts only if it holds a valid date. Numbers give false below, although CDate
  // accepts them as serials.
  if (IsDateKind(k)) return ToDate(v, k, &dt);
  if (k != Kind::Text) return false;
  return ParseDate(TextOf(v), &dt);
}

double CDbl(const QVariant& v, bool* ok) {
  const Kind k = KindOf(v);
  double d = 0;
  bool good = true;
  switch (k) {
    case Kind::Null: good = false; break;
    // True converts to -1, not 1.
    case Kind::Bool: d = v.toBool() ? -1 : 0; break;
    case Kind::Signed: d = static_cast<double>(v.toLongLong()); break;
    case Kind::Unsigned: d = static_cast<double>(v.toULongLong()); break;
    case Kind::Double: case Kind::Float: d = v.toDouble(); break;
    case Kind::Date: case Kind::DateTime: case Kind::Time: {
      Stamp dt;
      good = ToDate(v, k, &dt);
      if (good) d = ToSerial(dt.date(), dt.time());
      break;
    }
    case Kind::Text: case Kind::Other: good = ParseNumber(TextOf(v), &d); break;
  }
  // ParseNumber may have failed after `d` was set up, so the result is forced to 0. `ok` is
  // optional, and a caller without it cannot tell a failure from a real 0.
  if (!good) d = 0;
  if (ok) *ok = good;
  return d;
}

qint32 CLng(const QVariant& v, bool* ok) {
  const Kind k = KindOf(v);
  bool good = false;
  qint32 r = 0;
  // Integers are compared with the limits as integers, without a detour through double, which
  // could not hold every 64-bit value exactly.
  if (k == Kind::Signed || k == Kind::Unsigned) {
    if (k == Kind::Signed) {
      const qint64 x = v.toLongLong();
      good = x >= std::numeric_limits<qint32>::min() && x <= std::numeric_limits<qint32>::max();
      if (good) r = static_cast<qint32>(x);
    } else {
      const quint64 x = v.toULongLong();
      good = x <= static_cast<quint64>(std::numeric_limits<qint32>::max());
      if (good) r = static_cast<qint32>(x);
    }
  } else {
    bool converted = false;
    const double d = CDbl(v, &converted);
    if (converted && std::isfinite(d)) {
      // The range is checked after rounding. 2147483647.4 rounds down and fits, while 2147483647.5
      // goes to the even 2147483648 and fails. The check also has to precede the cast, which is
      // undefined for values out of range.
      const double rounded = RoundHalfEven(d);
      good = rounded >= -2147483648.0 && rounded <= 2147483647.0;
      if (good) r = static_cast<qint32>(rounded);
    }
  }
  if (!good) r = 0;
  if (ok) *ok = good;
  return r;
}

// Has the 32-bit range of CLng, so values above 32767 are accepted.
qint32 CInt(const QVariant& v, bool* ok) { return CLng(v, ok); }

bool CBool(const QVariant& v, bool* ok) {
  const Kind k = KindOf(v);
  bool good = true, r = false;
  if (k == Kind::Bool) {
    r = v.toBool();
  } else if (k == Kind::Text) {
    // The words are compared without regard to case or surrounding blanks. Any other text has to
    // be a number, where nonzero means true, so "yes" fails.
    const QString t = TextOf(v).trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0 ||
        t.compare(u"#TRUE#", Qt::CaseInsensitive) == 0) {
      r = true;
    } else if (t.compare(u"False", Qt::CaseInsensitive) == 0 ||
               t.compare(u"#FALSE#", Qt::CaseInsensitive) == 0) {
      r = false;
    } else {
      double d = 0;
      good = ParseNumber(t, &d);
      r = good && d != 0;
    }
  } else {
    // Numbers and dates are true when their value or serial is nonzero. A null fails and gives
    // false.
    const double d = CDbl(v, &good);
    r = good && d != 0;
  }
  if (ok) *ok = good;
  return good && r;
}

QDateTime CDate(const QVariant& v, bool* ok) {
  Stamp dt;
  const bool good = ToDate(v, KindOf(v), &dt);
  if (ok) *ok = good;
  // The result is in local time, and a failed conversion gives an invalid QDateTime.
  return good ? QDateTime(dt.d, dt.t) : QDateTime();
}

QString CStr(const QVariant& v) {
  const Kind k = KindOf(v);
  switch (k) {
    case Kind::Null: return QString();
    case Kind::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Signed: return QString::number(v.toLongLong());
    case Kind::Unsigned: return QString::number(v.toULongLong());
    // 15 digits for a double and 7 for a float hide binary noise, so 0.1 + 0.2 reads "0.3".
    case Kind::Double: return DoubleText(v.toDouble(), 15);
    case Kind::Float: return DoubleText(v.toFloat(), 7);
    case Kind::Date: case Kind::DateTime: case Kind::Time: {
      Stamp dt;
      return ToDate(v, k, &dt) ? DateText(dt) : QString();
    }
    case Kind::Text: case Kind::Other: return TextOf(v);
  }
  return QString();
}

QString Str(double d) {
  QString s = DoubleText(d, 15);
  // A value without a minus sign gets a blank in the sign's place, so 5 gives " 5". The test is
  // written so that NaN gets the blank as well.
  if (!(d < 0) && !s.startsWith(u'-')) s.prepend(u' ');
  return s;
}

double Round(double d, int digits) {
  if (!std::isfinite(d)) return d;
  if (digits < 0) digits = 0;
  // Rounds the decimal digits, not the binary value. 2.675 is stored slightly below that in
  // binary, but here it is an exact tie; its neighbour 7 is odd, so two places give 2.68. 2.665
  // gives 2.66.
  Decimal dec = DecimalOf(d, 15);
  dec.RoundDecimals(digits, true);
  const double r = DoubleOf(dec);
  return r == 0 ? 0.0 : r;  // no negative zero
}

// Int goes down and Fix goes towards zero: for -1.5 they give -2 and -1.
double Int(double d) { return std::floor(d); }
double Fix(double d) { return std::trunc(d); }

QString Hex(qint64 n) {
  // Negative values within 32 bits are written with 8 digits, so -1 gives "FFFFFFFF". Lower ones
  // use the full 64-bit form.
  if (n < 0 && n >= std::numeric_limits<qint32>::min())
    return QString::number(static_cast<quint32>(static_cast<qint32>(n)), 16).toUpper();
  return QString::number(static_cast<quint64>(n), 16).toUpper();
}

QString Format(const QVariant& v, const QString& pattern) {
  const Kind k = KindOf(v);
  // Null is settled before the pattern is looked at, so it gives an empty text for named formats
  // and text patterns too.
  if (k == Kind::Null) return QString();
  if (pattern.isEmpty()) return CStr(v);
  // Names are tried before the pattern is parsed, because their letters would otherwise be read as
  // date placeholders, such as the "d" in "Fixed".
  const Named named = NamedFormat(pattern);
  if (named != Named::None) return FormatNamed(v, k, named);
  return FormatWithPattern(v, k, pattern);
}

}  // namespace vb
