/*
 * Does VB date arithmetic on Qt date types. DateAdd and DateDiff first turn the interval text into
 * an enum; month-based units then go through calendar months, while units of fixed length go
 * through milliseconds counted from 1899-12-30 00:00. DateAdd and DateSerial give an invalid date
 * for a result outside years 100 to 9999, so callers have to test what they get back.
 */
#include "platform/vb/DateTime.h"

#include <cmath>

namespace vb {
namespace {

constexpr qint64 kMsPerDay = 86400000;

const QDate& ZeroDate() {
  static const QDate d(1899, 12, 30);
  return d;
}

// Date arithmetic runs on the wall clock (milliseconds from 1899-12-30
// 00:00), never through a time zone, so that a daylight-saving change in the
// local zone cannot shift a result.
qint64 WallMs(const QDateTime& d) {
  // Before 1899-12-30 the day part is negative but the time still counts forward: 1899-12-29 18:00
  // is -86400000 + 64800000 = -21600000.
  return ZeroDate().daysTo(d.date()) * kMsPerDay + d.time().msecsSinceStartOfDay();
}

// Division rounded down, where C++ rounds toward zero. FloorDiv(-1, 86400000) is -1, not 0, so one
// millisecond before the epoch falls on the day before, at 23:59:59.999.
qint64 FloorDiv(qint64 a, qint64 b) {
  qint64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool InRange(const QDate& d) { return d.isValid() && d.year() >= 100 && d.year() <= 9999; }

QDateTime FromWallMs(qint64 ms) {
  const qint64 days = FloorDiv(ms, kMsPerDay);
  const QDate d = ZeroDate().addDays(days);
  if (!InRange(d)) return QDateTime();
  // Since the day was rounded down, the remainder lies in 0 to 86399999, which fits an int and is
  // a valid time of day.
  return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms - days * kMsPerDay)));
}

// `n` steps of `unitMs` added on the wall clock; beyond the date range (about
// 3.6 million days) the result is invalid, before any overflow.
QDateTime AddWall(const QDateTime& d, qint64 n, qint64 unitMs) {
  // Dividing the limit by the unit tests n without multiplying it first. For days the limit is
  // 4000000 steps, for seconds 345600000000.
  constexpr qint64 kRangeMs = 4000000 * kMsPerDay;
  if (n > kRangeMs / unitMs || n < -kRangeMs / unitMs) return QDateTime();
  return FromWallMs(WallMs(d) + n * unitMs);
}

enum class Interval { None, Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute,
                      Second };

// "m" is months and "n" minutes; "y" is a day unit, not years. Unknown text gives None, which
// DateAdd answers with an invalid date and DateDiff with 0.
Interval IntervalOf(const QString& s) {
  const QString i = s.trimmed().toLower();
  if (i == u"yyyy") return Interval::Year;
  if (i == u"q") return Interval::Quarter;
  if (i == u"m") return Interval::Month;
  if (i == u"y") return Interval::DayOfYear;
  if (i == u"d") return Interval::Day;
  if (i == u"w") return Interval::Weekday;
  if (i == u"ww") return Interval::Week;
  if (i == u"h") return Interval::Hour;
  if (i == u"n") return Interval::Minute;
  if (i == u"s") return Interval::Second;
  return Interval::None;
}

QDateTime AddMonths(const QDateTime& d, qint64 months) {
  // 120000 months are 10000 years, more than the whole valid range, so no usable result is lost
  // and the cast to int below cannot overflow.
  if (months > 120000 || months < -120000) return QDateTime();
  // QDate::addMonths keeps the day, or takes the last day of a shorter month.
  const QDate r = d.date().addMonths(static_cast<int>(months));
  if (!InRange(r)) return QDateTime();
  return QDateTime(r, d.time());
}

// Week number counting Sundays as the first day of a week.
qint64 WeekStartDays(const QDate& d) {
  // Gives the day number of the Sunday that opens the week of d, so two results differ by a
  // multiple of 7. Saturday 1899-12-30 gives -6 and the next day gives 1: one week boundary
  // crossed in one day.
  const qint64 days = ZeroDate().daysTo(d);
  const int weekday = d.dayOfWeek() % 7;  // 0 = Sunday
  return days - weekday;
}

}  // namespace

QDateTime Now() {
  // VB's Now has whole seconds.
  const QDateTime now = QDateTime::currentDateTime();
  // Date and time come from a single clock reading, so they still belong together when midnight
  // passes during the call.
  const QTime t = now.time();
  return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

QDate Date() { return QDate::currentDate(); }

QTime Time() {
  const QTime t = QTime::currentTime();
  return QTime(t.hour(), t.minute(), t.second());
}

double Timer() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

QDateTime DateAdd(const QString& interval, double number, const QDateTime& date) {
  // The bound also keeps the cast to qint64 and the later n * 12 from overflowing; NaN and
  // infinity are refused here too.
  if (!date.isValid() || !std::isfinite(number) || std::fabs(number) > 1e12) return QDateTime();
  // The fraction is dropped toward zero: 1.9 adds 1 and -1.9 adds -1.
  const qint64 n = static_cast<qint64>(std::trunc(number));
  switch (IntervalOf(interval)) {
    case Interval::Year: return AddMonths(date, n * 12);
    case Interval::Quarter: return AddMonths(date, n * 3);
    case Interval::Month: return AddMonths(date, n);
    // "w" adds single days here, although DateDiff counts whole weeks for it.
    case Interval::DayOfYear: case Interval::Day: case Interval::Weekday:
      return AddWall(date, n, kMsPerDay);
    case Interval::Week: return AddWall(date, n, 7 * kMsPerDay);
    case Interval::Hour: return AddWall(date, n, 3600000);
    case Interval::Minute: return AddWall(date, n, 60000);
    case Interval::Second: return AddWall(date, n, 1000);
    case Interval::None: break;
  }
  return QDateTime();
}

qint64 DateDiff(const QString& interval, const QDateTime& d1, const QDateTime& d2) {
  if (!d1.isValid() || !d2.isValid()) return 0;
  const QDate a = d1.date(), b = d2.date();
  switch (IntervalOf(interval)) {
    case Interval::Year: return b.year() - a.year();
    case Interval::Quarter:
      // Quarters are numbered through the years: November 2023 is 8095 and February 2024 is 8096,
      // a difference of 1.
      return (b.year() * 4 + (b.month() - 1) / 3) - (a.year() * 4 + (a.month() - 1) / 3);
    case Interval::Month: return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month());
    case Interval::DayOfYear: case Interval::Day: return a.daysTo(b);
    case Interval::Weekday: return a.daysTo(b) / 7;  // whole weeks, toward zero
    case Interval::Week: return (WeekStartDays(b) - WeekStartDays(a)) / 7;
    // Each side is rounded down before subtracting, so boundaries count and not elapsed time:
    // 10:59 to 11:01 is 1 hour.
    case Interval::Hour: return FloorDiv(WallMs(d2), 3600000) - FloorDiv(WallMs(d1), 3600000);
    case Interval::Minute: return FloorDiv(WallMs(d2), 60000) - FloorDiv(WallMs(d1), 60000);
    case Interval::Second: return FloorDiv(WallMs(d2), 1000) - FloorDiv(WallMs(d1), 1000);
    case Interval::None: break;
  }
  return 0;
}

QDate DateSerial(int year, int month, int day) {
  // Two-digit years as VB reads them: 0-29 in this century, 30-99 in the last.
  if (year >= 0 && year < 30) year += 2000;
  else if (year >= 30 && year < 100) year += 1900;
  // Months are counted from year 0 so that any month carries into the year: 2023 month 13 gives
  // 24288, thus y = 2024 and m = 1; 2024 month 0 gives 24287, thus December 2023.
  const qint64 months = static_cast<qint64>(year) * 12 + (month - 1);
  const qint64 y = FloorDiv(months, 12);
  const int m = static_cast<int>(months - y * 12) + 1;
  if (y < 100 || y > 9999) return QDate();
  // Days are offset from the first of the month, in 64 bits so that the smallest int minus 1 does
  // not overflow.
  const QDate r = QDate(static_cast<int>(y), m, 1).addDays(static_cast<qint64>(day) - 1);
  return InRange(r) ? r : QDate();
}

int Year(const QDateTime& d) { return d.isValid() ? d.date().year() : 0; }
int Month(const QDateTime& d) { return d.isValid() ? d.date().month() : 0; }
int Day(const QDateTime& d) { return d.isValid() ? d.date().day() : 0; }
// 0 stands for an invalid date here, but midnight gives it as well.
int Hour(const QDateTime& d) { return d.isValid() ? d.time().hour() : 0; }
int Minute(const QDateTime& d) { return d.isValid() ? d.time().minute() : 0; }
int Second(const QDateTime& d) { return d.isValid() ? d.time().second() : 0; }
int Weekday(const QDateTime& d) { return d.isValid() ? d.date().dayOfWeek() % 7 + 1 : 0; }

}  // namespace vb
