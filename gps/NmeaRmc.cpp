/*
 * Turns RMC sentences into stored field texts and derives numbers and formatted strings from those
 * texts on request. Raw bytes enter LineBuffer::Add, which yields whole lines; RmcFields::Parse
 * then tests address and checksum, time and date, and writes its members only once these hold. The
 * getters compute from the stored text at each call. An empty time or date, or a sentence without
 * a usable position, leaves the older value standing, so the stored time, date and position can
 * stem from different sentences.
 */
#include "gps/NmeaRmc.h"

#include <QDate>

namespace nmea {

namespace {

// Fifteen significant digits keep what a double can hold without showing its binary tail, and
// trailing zeros are dropped: 31.50 becomes "31.5".
QString Number(double v) { return QString::number(v, 'g', 15); }

bool IsHexPair(const QString& s) {
  if (s.size() != 2) return false;
  for (QChar c : s)
    if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
      return false;
  return true;
}

// Keeps text in *stored when it is a number.
void TakeNumber(const QString& text, QString* stored) {
  if (IsNumber(text)) *stored = text;
}

// ddmm.mmmm or dddmm.mmmm.
bool IsDegreeMinutes(const QString& text) {
  // IsNumber comes first, so only ASCII digits and points are left; the count then refuses whole
  // numbers such as "3112", which have no point to locate the minutes by.
  if (!IsNumber(text) || text.count(QLatin1Char('.')) != 1) return false;
  const qsizetype whole = text.indexOf(QLatin1Char('.'));
  return whole == 4 || whole == 5;
}

// A latitude (at most 90 degrees) or longitude (180) field that a fix can
// carry: degree-minute form, minutes below 60, the degrees in range.
bool IsPosition(const QString& text, double maxDegrees) {
  if (!IsDegreeMinutes(text)) return false;
  // The two digits before the point are whole minutes, everything before them degrees: "3112.5"
  // has its point at 4, so 2 degree digits and "12.5" minutes; "12107.25" has 3 and "07.25".
  const qsizetype degreeDigits = text.indexOf(QLatin1Char('.')) - 2;
  // The minutes need their own test because DM2DD would carry them over: 75 minutes would simply
  // add 1.25 degrees. The limit itself passes, so "9000.0" is a latitude.
  return text.mid(degreeDigits).toDouble() < 60 && DM2DD(text) <= maxDegrees;
}

// Two digits of text from 0-based position i as a number; -1 when not.
int TwoDigits(const QString& text, int i) {
  // The length is tested before the characters are read. Two digits can never give -1, so callers
  // can use it as the mark for a missing number.
  if (text.size() < i + 2 || !text[i].isDigit() || !text[i + 1].isDigit()) return -1;
  return text.mid(i, 2).toInt();
}

// hhmmss with an optional fraction of a second: a time of day.
bool IsTimeOfDay(const QString& text) {
  // Either exactly six characters, or a point at index 6 with at least one character after it:
  // "123519" and "123519.5" go on, "123519." does not.
  if (text.size() < 6 || (text.size() > 6 && (text[6] != QLatin1Char('.') || text.size() == 7))) return false;
  // QChar::isDigit also accepts digits of other scripts, hence the extra bound of 128.
  for (int i = 0; i < text.size(); ++i)
    if (i != 6 && (!text[i].isDigit() || text[i].unicode() >= 128)) return false;
  // Upper bounds are enough here, since the loop has shown that all these positions hold digits.
  return TwoDigits(text, 0) < 24 && TwoDigits(text, 2) < 60 && TwoDigits(text, 4) < 60;
}

// ddmmyy: a day of the calendar.
bool IsCalendarDay(const QString& text) {
  if (text.size() != 6) return false;
  for (QChar c : text)
    if (!c.isDigit() || c.unicode() >= 128) return false;
  const int y = TwoDigits(text, 4);
  // Years below 80 fall in the 2000s, the others in the 1900s: 79 is 2079, 80 is 1980. UTDate uses
  // the same split and must stay in step. QDate refuses days such as 310224.
  return QDate(y < 80 ? 2000 + y : 1900 + y, TwoDigits(text, 2), TwoDigits(text, 0)).isValid();
}

}  // namespace

// Skips n - 1 separators and returns the text up to the next one. Empty fields count: in "a,,b"
// field 2 is empty and field 3 is "b"; field 4 gives a null string.
QString FieldAt(const QString& text, int n, QChar sep) {
  if (n < 1) return QString();
  int start = 0;
  for (int i = 1; i < n; ++i) {
    const int at = text.indexOf(sep, start);
    if (at < 0) return QString();
    start = at + 1;
  }
  const int end = text.indexOf(sep, start);
  return text.mid(start, end < 0 ? -1 : end - start);
}

// Signs, exponents and blanks are refused, so stored numbers are never negative. ".5" and "5."
// pass; a lone "." fails for want of a digit.
bool IsNumber(const QString& text) {
  if (text.isEmpty()) return false;
  int points = 0, digits = 0;
  for (QChar c : text) {
    if (c == QLatin1Char('.'))
      ++points;
    else if (c.isDigit() && c.unicode() < 128)
      ++digits;
    else
      return false;
  }
  return points <= 1 && digits > 0;
}

// For example "3112.5" gives 31 + 12.5 / 60 = 31.2083 degrees. A result of 0 may also mean an
// unusable text, so a caller that must tell them apart has to test the form first.
double DM2DD(const QString& text) {
  if (!IsDegreeMinutes(text)) return 0;
  const QString whole = FieldAt(text, 1, QLatin1Char('.'));
  int degreeDigits = 0;
  if (whole.size() == 4)
    degreeDigits = 2;
  else if (whole.size() == 5)
    degreeDigits = 3;
  else
    return 0;
  const double degrees = text.left(degreeDigits).toDouble();
  const double minutes = text.mid(degreeDigits).toDouble();
  return degrees + minutes / 60;
}

// Padding to two digits matters for small sums: "AB" gives 0x41 XOR 0x42 = 3, written "03".
QString ChecksumOf(const QString& body) {
  quint8 sum = 0;
  for (QChar c : body) sum ^= static_cast<quint8>(c.unicode() & 0xFF);
  return QStringLiteral("%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper();
}

bool IsRmcSentence(const QString& line) {
  const QString address = FieldAt(line, 1, QLatin1Char(','));
  if (address.size() != 6 || address[0] != QLatin1Char('$') || !address.endsWith(QLatin1String("RMC")))
    return false;
  for (int i = 1; i <= 2; ++i)
    if (address[i] < QLatin1Char('A') || address[i] > QLatin1Char('Z')) return false;
  // The sum is taken over what lies between the first character and the last "*", and compared in
  // upper case, so "4a" and "4A" are equal.
  const int star = line.lastIndexOf(QLatin1Char('*'));
  if (star < 0) return false;
  const QString sum = line.mid(star + 1);
  return IsHexPair(sum) && sum.toUpper() == ChecksumOf(line.mid(1, star - 1));
}

bool RmcFields::Parse(const QString& line) {
  if (!IsRmcSentence(line)) return false;
  const int star = line.lastIndexOf(QLatin1Char('*'));
  // Cutting at the "*" keeps the checksum out of the last field. The address is field 1, so the
  // time is field 2.
  const QString body = line.left(star);
  const auto field = [&](int n) { return FieldAt(body, n, QLatin1Char(',')); };
  // A time or date that is none ("999999": 99 hours) makes the whole sentence
  // invalid: counted, nothing of it kept, so it never passes for a fix.
  const QString time = field(2), date = field(10);
  if ((!time.isEmpty() && !IsTimeOfDay(time)) || (!date.isEmpty() && !IsCalendarDay(date))) {
    ++mInvalid;
    return false;
  }
  mSentence = line;
  mStatus = field(3);
  if (!time.isEmpty()) mTime = time;
  if (!date.isEmpty()) mDate = date;
  // A void fix carries no position: the last valid one stays. A sentence
  // marked valid whose position is no place on earth (minutes of 60 or more,
  // a latitude beyond 90 or a longitude beyond 180 degrees) is no fix either.
  const QString lat = field(4), latHemis = field(5), lon = field(6), lonHemis = field(7);
  const bool carried = (latHemis == QLatin1String("N") || latHemis == QLatin1String("S")) &&
                       (lonHemis == QLatin1String("E") || lonHemis == QLatin1String("W")) &&
                       IsDegreeMinutes(lat) && IsDegreeMinutes(lon);
  // Status "A" with an incomplete position still counts as a fix and leaves the stored position
  // alone; a complete one must also lie in range, so "9100.00" as latitude clears mFix.
  mFix = mStatus == QLatin1String("A") && (!carried || (IsPosition(lat, 90) && IsPosition(lon, 180)));
  if (mFix) {
    // The four texts change together, so a value is never paired with the hemisphere of another
    // sentence.
    if (carried) {
      mLat = lat;
      mLon = lon;
      mLatHemis = latHemis;
      mLonHemis = lonHemis;
      mHasPosition = true;
    }
    TakeNumber(field(8), &mSpeed);
    TakeNumber(field(9), &mTrack);
  }
  // These are taken from a void fix too. The variation keeps its old value when the field is no
  // number, whereas the deviation is overwritten even by an empty field.
  TakeNumber(field(11), &mMagVar);
  mMagDeviation = field(12);
  mCheckSum = line.mid(star + 1);
  return true;
}

double RmcFields::LatitudeValue() const {
  const double v = DM2DD(mLat);
  return mLatHemis == QLatin1String("S") ? -v : v;
}

double RmcFields::LongitudeValue() const {
  const double v = DM2DD(mLon);
  return mLonHemis == QLatin1String("W") ? -v : v;
}

QString RmcFields::Latitude() const { return Number(LatitudeValue()); }
QString RmcFields::Longitude() const { return Number(LongitudeValue()); }

QString RmcFields::Speed() const { return Number(mSpeed.isEmpty() ? 0.0 : mSpeed.toDouble()); }

QString RmcFields::UTC() const {
  // An empty mTime gives -1 for each part and so an empty result.
  const int h = TwoDigits(mTime, 0), m = TwoDigits(mTime, 2), s = TwoDigits(mTime, 4);
  if (h < 0 || m < 0 || s < 0) return QString();
  // The hour wraps at midnight and a fraction of a second is dropped: "180509.25" becomes
  // "02:05:09".
  return QStringLiteral("%1:%2:%3")
      .arg((h + 8) % 24, 2, 10, QLatin1Char('0'))
      .arg(m, 2, 10, QLatin1Char('0'))
      .arg(s, 2, 10, QLatin1Char('0'));
}

QString RmcFields::UTDate() const {
  const int d = TwoDigits(mDate, 0), mo = TwoDigits(mDate, 2), y = TwoDigits(mDate, 4);
  if (d < 0 || mo < 0 || y < 0) return QString();
  QDate date(y < 80 ? 2000 + y : 1900 + y, mo, d);
  if (!date.isValid()) return QString();
  // Uses the same eight hours as UTC(): date 311224 with time 170000 gives 25-01-01. Without a
  // time, -1 + 8 stays below 24 and the date is not moved.
  if (TwoDigits(mTime, 0) + 8 >= 24) date = date.addDays(1);
  return QStringLiteral("%1-%2-%3")
      .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QStringList LineBuffer::Add(const QByteArray& block) {
  mPending.append(block);
  QStringList lines;
  qsizetype start = 0;
  for (;;) {
    const qsizetype end = mPending.indexOf('\n', start);
    if (end < 0) break;
    QByteArray line = mPending.mid(start, end - start);
    // The carriage return goes before the length test, so it does not count towards kMaxLine.
    if (line.endsWith('\r')) line.chop(1);
    // Latin-1 maps each byte to one character, which the checksum relies on.
    if (line.size() <= kMaxLine) lines << QString::fromLatin1(line);
    start = end + 1;
  }
  // The consumed bytes are removed once, after the loop; what stays is the unfinished line.
  mPending.remove(0, start);
  // Bounds the memory when no line feed comes. The bytes that follow are then read as the start of
  // a new line.
  if (mPending.size() > kMaxLine) mPending.clear();
  return lines;
}

}  // namespace nmea
