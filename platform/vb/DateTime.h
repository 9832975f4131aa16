#pragma once
// VB date and time functions. Dates are local and carry no time zone.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace vb {

QDateTime Now();
QDate Date();        // today, without time
QTime Time();
double Timer();      // seconds since midnight, with fractions

// DateAdd with the intervals "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n",
// "s" (any letter case). Adding months or years to the 29th-31st of a month
// gives the last day of the shorter month (29 February + 1 year = 28 February).
QDateTime DateAdd(const QString& interval, double number, const QDateTime& date);
// DateDiff counts interval boundaries crossed from d1 to d2, as VB does.
qint64 DateDiff(const QString& interval, const QDateTime& d1, const QDateTime& d2);
// DateSerial normalises out-of-range months and days (month 13 = January of
// the next year, day 0 = the last day of the month before).
QDate DateSerial(int year, int month, int day);

int Year(const QDateTime& d);
int Month(const QDateTime& d);
int Day(const QDateTime& d);
int Hour(const QDateTime& d);
int Minute(const QDateTime& d);
int Second(const QDateTime& d);
// 1 = Sunday … 7 = Saturday.
int Weekday(const QDateTime& d);

}  // namespace vb
