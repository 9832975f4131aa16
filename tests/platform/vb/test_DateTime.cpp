// VB date functions: DateAdd, DateDiff, DateSerial and the date parts.

#include <gtest/gtest.h>

#include <string>

#include "platform/vb/DateTime.h"

namespace {

// Checks the VB date arithmetic, the date parts and the clock functions. The first tests compare
// tables of fixed dates, built with At() and printed by S() in ISO form when a row fails. DateAdd,
// DateDiff and DateSerial each have rows around month ends, leap days or year changes, where
// calendar arithmetic differs from adding a number of days. The clock test cannot expect fixed
// values, so it checks ranges and how the functions agree with each other.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}
std::string S(const QDateTime& d) { return d.toString(Qt::ISODate).toStdString(); }

// Months are added first and the day is then cut to the length of the new month: 30 November plus
// one quarter would be 30 February and becomes 28 February. The time of day is kept. Both "y" and
// "w" add single days, so "w" with 2 goes from 1 to 3 January; "ww" adds whole weeks. Interval
// names ignore case.
TEST(DateAdd, MonthsAndYearsKeepTheDayOrTakeTheLastDayOfAShorterMonth) {
  struct Case { const char* interval; double number; QDateTime from, to; } cases[] = {
      {"yyyy", 70, At(2024, 2, 29), At(2094, 2, 28)},
      {"yyyy", 4, At(2024, 2, 29), At(2028, 2, 29)},
      {"YYYY", -1, At(2024, 2, 29, 8, 30), At(2023, 2, 28, 8, 30)},
      {"m", 1, At(2026, 1, 31), At(2026, 2, 28)},
      {"m", 1, At(2024, 1, 31), At(2024, 2, 29)},
      {"m", 13, At(2026, 1, 15), At(2027, 2, 15)},
      {"m", -2, At(2026, 1, 15), At(2025, 11, 15)},
      {"q", 1, At(2026, 11, 30), At(2027, 2, 28)},
      {"d", 1, At(2026, 12, 31, 23, 0), At(2027, 1, 1, 23, 0)},
      {"y", -1, At(2026, 3, 1), At(2026, 2, 28)},
      {"w", 2, At(2026, 1, 1), At(2026, 1, 3)},
      {"ww", 2, At(2026, 1, 1), At(2026, 1, 15)},
      {"h", 25, At(2026, 1, 1, 0, 0), At(2026, 1, 2, 1, 0)},
      {"n", -1, At(2026, 1, 1), At(2025, 12, 31, 23, 59)},
      {"s", 90, At(2026, 1, 1), At(2026, 1, 1, 0, 1, 30)},
      {"d", 1.9, At(2026, 1, 1), At(2026, 1, 2)},  // the fraction is dropped
  };
  for (const Case& c : cases)
    EXPECT_EQ(S(vb::DateAdd(QString::fromUtf8(c.interval), c.number, c.from)), S(c.to))
        << c.interval << ' ' << c.number << " on " << S(c.from);
}

TEST(DateAdd, AnUnknownIntervalOrAResultOutsideTheDateRangeIsInvalid) {
  EXPECT_FALSE(vb::DateAdd(QStringLiteral("x"), 1, At(2026, 1, 1)).isValid());
  // 2026 + 8000 is the year 10026, past the last year, 9999.
  EXPECT_FALSE(vb::DateAdd(QStringLiteral("yyyy"), 8000, At(2026, 1, 1)).isValid());
  EXPECT_FALSE(vb::DateAdd(QStringLiteral("d"), 1, QDateTime()).isValid());
  // 1e11 does not fit 32 bits, so the number must be checked before it is narrowed; the weeks
  // below grow by another factor of seven.
  EXPECT_FALSE(vb::DateAdd(QStringLiteral("d"), 1e11, At(2026, 1, 1)).isValid());
  EXPECT_FALSE(vb::DateAdd(QStringLiteral("ww"), -1e11, At(2026, 1, 1)).isValid());
}

// Calendar borders are counted, not elapsed time: 31 December to 1 January is a whole "yyyy", and
// 10:59:59 to 11:00:00 a whole "h". "w" is different and counts full spans of seven days, so 13
// days give 1, while "ww" counts the Sundays reached. An earlier second date gives a negative
// count. The last row crosses day 0, where date serials change sign, and must still give 2 hours.
TEST(DateDiff, CountsTheBoundariesCrossed) {
  struct Case { const char* interval; QDateTime d1, d2; qint64 diff; } cases[] = {
      {"yyyy", At(2025, 12, 31), At(2026, 1, 1), 1},
      {"yyyy", At(2026, 1, 1), At(2026, 12, 31), 0},
      {"yyyy", At(2026, 1, 1), At(2024, 12, 31), -2},
      {"q", At(2026, 3, 31), At(2026, 4, 1), 1},
      {"m", At(2026, 1, 31), At(2026, 2, 1), 1},
      {"m", At(2026, 1, 1), At(2026, 1, 31), 0},
      {"d", At(2026, 1, 1, 23, 59, 59), At(2026, 1, 2, 0, 0, 1), 1},  // one midnight
      {"d", At(2026, 1, 1, 0, 0, 1), At(2026, 1, 1, 23, 59, 59), 0},
      {"d", At(2026, 1, 10), At(2026, 1, 1), -9},
      {"y", At(2025, 1, 1), At(2026, 1, 1), 365},
      {"w", At(2026, 1, 1), At(2026, 1, 14), 1},
      {"ww", At(2026, 1, 3), At(2026, 1, 4), 1},  // Saturday to Sunday
      {"ww", At(2026, 1, 4), At(2026, 1, 10), 0},
      {"h", At(2026, 1, 1, 10, 59, 59), At(2026, 1, 1, 11, 0, 0), 1},
      {"n", At(2026, 1, 1, 10, 0, 59), At(2026, 1, 1, 10, 1, 0), 1},
      {"s", At(2026, 1, 1), At(2026, 1, 2), 86400},
      {"h", At(1899, 12, 29, 23), At(1899, 12, 30, 1), 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vb::DateDiff(QString::fromUtf8(c.interval), c.d1, c.d2), c.diff)
        << c.interval << ' ' << S(c.d1) << " to " << S(c.d2);
}

// Months out of range carry into the year: month 25 of 2026 is two years and one month, January
// 2028. Days then count on from that month, so day 0 is the last day of the month before and day
// -1 the one before that, 30 December for January 2026.
TEST(DateSerial, NormalisesMonthsAndDaysOutOfRange) {
  struct Case { int y, m, d; QDate date; } cases[] = {
      {2026, 1, 2, QDate(2026, 1, 2)},
      {2025, 13, 1, QDate(2026, 1, 1)},
      {2026, 3, 0, QDate(2026, 2, 28)},
      {2024, 3, 0, QDate(2024, 2, 29)},
      {2026, 0, 1, QDate(2025, 12, 1)},
      {2026, -1, 1, QDate(2025, 11, 1)},
      {2026, 1, 32, QDate(2026, 2, 1)},
      {2026, 1, -1, QDate(2025, 12, 30)},
      {2026, 25, 1, QDate(2028, 1, 1)},
      {26, 1, 2, QDate(2026, 1, 2)},  // two-digit years
      {99, 1, 2, QDate(1999, 1, 2)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vb::DateSerial(c.y, c.m, c.d), c.date) << c.y << '-' << c.m << '-' << c.d;
  EXPECT_FALSE(vb::DateSerial(10000, 1, 1).isValid());
}

TEST(DateParts, YearToSecondAndWeekdayFromSunday) {
  const QDateTime d = At(2026, 1, 2, 13, 5, 9);  // a Friday
  EXPECT_EQ(vb::Year(d), 2026);
  EXPECT_EQ(vb::Month(d), 1);
  EXPECT_EQ(vb::Day(d), 2);
  EXPECT_EQ(vb::Hour(d), 13);
  EXPECT_EQ(vb::Minute(d), 5);
  EXPECT_EQ(vb::Second(d), 9);
  // Qt counts Monday as 1 and Sunday as 7, VB here Sunday as 1 and Saturday as 7, so Qt's 5 for a
  // Friday has to become 6.
  EXPECT_EQ(vb::Weekday(d), 6);
  EXPECT_EQ(vb::Weekday(At(2026, 1, 4)), 1);   // Sunday
  EXPECT_EQ(vb::Weekday(At(2026, 1, 10)), 7);  // Saturday
  // An invalid date gives 0 rather than a failure.
  EXPECT_EQ(vb::Year(QDateTime()), 0);
}

TEST(Clock, NowHasWholeSecondsAndAgreesWithDateTimeAndTimer) {
  // Read before Date() on purpose: the day can then be the same or one later, but not earlier,
  // which the two checks below rely on.
  const QDateTime now = vb::Now();
  EXPECT_EQ(now.time().msec(), 0);
  const QDate today = vb::Date();
  EXPECT_LE(now.date().daysTo(today), 1);  // a run across midnight
  EXPECT_GE(now.date().daysTo(today), 0);
  EXPECT_EQ(vb::Time().msec(), 0);
  // Seconds since midnight, so 86400 itself is never reached.
  const double t = vb::Timer();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 86400);
}

}  // namespace
