// VB conversions under a zh_CN user: numeric and date tests, Val, CLng, CStr,
// Format and Round.

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cmath>
#include <string>

#include "platform/vb/Conversion.h"

namespace {

// Runs the VB conversion functions over tables of inputs and expected results. T() wraps UTF-8
// text as a QVariant, At() builds a local date and time, and S() turns results into std::string so
// that a failed comparison prints readably. The tests loop over their rows and name the failing
// input, so one bad row does not hide the next. Functions that report success through a bool are
// checked for both the flag and the value returned on failure. The last fixture repeats a few
// conversions with foreign Qt and C locales set.
std::string S(const QString& s) { return s.toStdString(); }
QVariant T(const char* utf8) { return QVariant(QString::fromUtf8(utf8)); }
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The whole text has to fit one number after trimming blanks and tabs. A sign may lead or trail
// but not both, a comma may not lead, and an exponent needs digits. "1e400" fails because it
// overflows a double, and "&HFFFFFFFFF" has nine hex digits where eight fill 32 bits. Full-width
// digits do not count as digits.
TEST(IsNumeric, TextsAreNumericWhenTheWholeTextIsANumber) {
  struct Case { const char* text; bool numeric; } cases[] = {
      {"1,000", true},      {"1.2.3", false},   {"12abc", false},  {".", false},
      {"  -3.5  ", true},   {"", false},        {"   ", false},    {"+7", true},
      {"3.5-", true},       {"-3.5-", false},   {"--1", false},    {".5", true},
      {"5.", true},         {"1e3", true},      {"2.5E-3", true},  {"1D3", true},
      {"1e", false},        {"1e400", false},   {"1 000", false},  {",5", false},
      {"&H1F", true},       {"&h1f", true},     {"&O17", true},    {"&O8", false},
      {"&H", false},        {"&HFFFFFFFFF", false}, {"\t12\t", true}, {"-", false},
      {"1.5.", false},      {"12 abc", false},  {"１２", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vb::IsNumeric(T(c.text)), c.numeric) << '"' << c.text << '"';
}

TEST(IsNumeric, NumbersAndBooleansAreNumericNullAndDatesAreNot) {
  EXPECT_TRUE(vb::IsNumeric(true));
  EXPECT_TRUE(vb::IsNumeric(42));
  // 2^40 does not fit 32 bits: being numeric is a wider test than being convertible by CLng.
  EXPECT_TRUE(vb::IsNumeric(qint64(1) << 40));
  EXPECT_TRUE(vb::IsNumeric(-0.5));
  EXPECT_FALSE(vb::IsNumeric(QVariant()));
  EXPECT_FALSE(vb::IsNumeric(QVariant::fromValue(nullptr)));
  // A NULL as a database driver hands it over: typed, without a value.
  EXPECT_FALSE(vb::IsNumeric(QVariant(QMetaType::fromType<double>())));
  // A null string counts as text without a number, just as "" does.
  EXPECT_FALSE(vb::IsNumeric(QVariant(QString())));
  EXPECT_FALSE(vb::IsNumeric(QDate(2026, 1, 2)));
  EXPECT_FALSE(vb::IsNumeric(At(2026, 1, 2)));
}

// Blanks are skipped even between digits, so " 1 2 3" gives 123, and reading stops at the first
// character that cannot continue the number, so "1,000" gives 1. An exponent without digits is
// dropped: "1e" is 1. Hex is signed by its width: &HFFFF fills 16 bits and is -1, &H10000 needs
// more and is 65536, and &HFFFFFFFF fills 32 bits and is -1 again.
TEST(Val, ReadsTheNumberAtTheStartSkippingBlanksTabsAndLineFeeds) {
  struct Case { const char* text; double value; } cases[] = {
      {"12.5abc", 12.5}, {" 1 2 3", 123},  {"&H10", 16},     {"abc", 0},
      {"1e3", 1000},     {"1,000", 1},     {"", 0},          {"  -3.5", -3.5},
      {"\t\n7", 7},      {"&O17", 15},     {"1.2.3", 1.2},   {".5", 0.5},
      {"-.5e1", -5},     {"1e", 1},        {"12\r3", 12},    {"5days", 5},
      {"+4", 4},         {"- 4", -4},      {"&HFFFF", -1},   {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Rounding comes before the range check, which the two limits show. 2147483647.5 goes to the even
// 2147483648, one above the largest value, and fails; -2147483648.5 goes to the even -2147483648,
// the smallest value, and passes. A failure returns 0, so a caller can tell it from a real 0 by
// the flag alone.
TEST(CLng, RoundsHalfToEvenAndFailsOutsideThe32BitRange) {
  struct Case { QVariant value; bool ok; qint32 result; } cases[] = {
      {2.5, true, 2},           {3.5, true, 4},          {-2.5, true, -2},
      {-3.5, true, -4},         {0.5, true, 0},          {1.5, true, 2},
      {2.4999, true, 2},        {T("2.5"), true, 2},     {T(" 1,234 "), true, 1234},
      {true, true, -1},         {false, true, 0},        {100000, true, 100000},
      {2147483647.0, true, 2147483647},                  {2147483647.5, false, 0},
      {-2147483648.5, true, std::numeric_limits<qint32>::min()},
      {4e9, false, 0},          {qint64(5000000000), false, 0},
      {T("&H10000"), true, 65536},                       {T("&HFFFFFFFF"), true, -1},
      {T("abc"), false, 0},     {T(""), false, 0},       {QVariant(), false, 0},
      {std::nan(""), false, 0},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so a call that leaves it unwritten fails the
    // test.
    bool ok = !c.ok;
    EXPECT_EQ(vb::CLng(c.value, &ok), c.result) << S(c.value.toString());
    EXPECT_EQ(ok, c.ok) << S(c.value.toString());
    ok = !c.ok;
    // CInt is held to the same rows and so to the same 32-bit range: 100000 succeeds, though it
    // would not fit 16 bits.
    EXPECT_EQ(vb::CInt(c.value, &ok), c.result) << "CInt " << S(c.value.toString());
    EXPECT_EQ(ok, c.ok);
  }
}

TEST(CDbl, ConvertsNumericTextsBooleansAndDateSerials) {
  bool ok = false;
  EXPECT_DOUBLE_EQ(vb::CDbl(T("1,234.5"), &ok), 1234.5);
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(vb::CDbl(T("3.5-")), -3.5);
  EXPECT_DOUBLE_EQ(vb::CDbl(true), -1);
  // Days count from 1899-12-30 and the time is the fraction of a day: 2023-03-15 is day 45000 and
  // noon adds 0.5.
  EXPECT_DOUBLE_EQ(vb::CDbl(At(2023, 3, 15, 12)), 45000.5);
  // 1899-12-29 is day -1 and 6:00 is a quarter of a day, which gives -1.25 and not -0.75.
  EXPECT_DOUBLE_EQ(vb::CDbl(At(1899, 12, 29, 6)), -1.25);  // the fraction counts away from day 0
  // A value too small for a double becomes 0 and still succeeds, unlike the overflowing "1e400",
  // which is not numeric at all.
  EXPECT_DOUBLE_EQ(vb::CDbl(T("1e-400"), &ok), 0);
  EXPECT_TRUE(ok);
  // A date held as text is not turned into its serial; the date values above are.
  EXPECT_EQ(vb::CDbl(T("2026-01-02"), &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(vb::CDbl(QVariant(), &ok), 0);
  EXPECT_FALSE(ok);
}

TEST(CBool, ReadsTrueFalseTextsAndNumbers) {
  bool ok = false;
  EXPECT_TRUE(vb::CBool(T("True"), &ok));
  EXPECT_TRUE(ok);
  EXPECT_FALSE(vb::CBool(T(" false "), &ok));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(vb::CBool(T("-1")));
  EXPECT_FALSE(vb::CBool(T("0")));
  // Tested against zero without rounding to a whole number first, which would make 0.5 false.
  EXPECT_TRUE(vb::CBool(0.5));
  EXPECT_FALSE(vb::CBool(T("abc"), &ok));
  EXPECT_FALSE(ok);
}

// The value is rounded to 15 digits before the form is chosen. 999999999999999.9 rounds up to
// 10^15 and so prints as 1E+15, while 10^14 stays plain; at the small end 0.0001 is plain and
// 0.00001 is scientific. The same rounding hides binary noise: 0.1 + 0.2 is 0.30000000000000004
// and prints as 0.3. Exponents have at least two digits, and a negative zero loses its sign.
TEST(CStr, DoublesHaveFifteenSignificantDigitsAndScientificFormOutsideTheirRange) {
  struct Case { double value; const char* text; } cases[] = {
      {1e-5, "1E-05"},
      {1e15, "1E+15"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {-1.5e-7, "-1.5E-07"},
      {0.0001, "0.0001"},
      {100000000000000.0, "100000000000000"},
      {999999999999999.9, "1E+15"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {M_PI, "3.14159265358979"},
      {2.0 / 3.0, "0.666666666666667"},
      {-12.5, "-12.5"},
      {1.0, "1"},
      {-0.0, "0"},
      {1e100, "1E+100"},
      {1.5e-100, "1.5E-100"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(vb::CStr(c.value)), c.text);
}

TEST(CStr, OtherValuesBooleansDatesAndNull) {
  EXPECT_EQ(S(vb::CStr(0.1f)), "0.1");  // single precision: 7 digits
  // 2^53 + 1, which a double cannot hold. An integer must therefore not pass through a double, nor
  // be cut to 15 digits.
  EXPECT_EQ(S(vb::CStr(qint64(9007199254740993))), "9007199254740993");
  EXPECT_EQ(S(vb::CStr(-42)), "-42");
  EXPECT_EQ(S(vb::CStr(true)), "True");
  EXPECT_EQ(S(vb::CStr(false)), "False");
  EXPECT_EQ(S(vb::CStr(QVariant())), "");
  EXPECT_EQ(S(vb::CStr(T("  as is "))), "  as is ");
  EXPECT_EQ(S(vb::CStr(At(2026, 1, 2, 3, 4, 5))), "2026/1/2 3:04:05");
  EXPECT_EQ(S(vb::CStr(At(2026, 12, 31, 23, 59, 59))), "2026/12/31 23:59:59");
  // A time of midnight is left out on an ordinary day.
  EXPECT_EQ(S(vb::CStr(At(2026, 1, 2))), "2026/1/2");
  EXPECT_EQ(S(vb::CStr(QDate(2026, 1, 2))), "2026/1/2");
  EXPECT_EQ(S(vb::CStr(QTime(13, 5, 9))), "13:05:09");
  // 1899-12-30 is day 0 and stands for a time without a date, so the time alone is printed, even
  // when it is midnight.
  EXPECT_EQ(S(vb::CStr(At(1899, 12, 30, 7, 0, 0))), "7:00:00");
  EXPECT_EQ(S(vb::CStr(At(1899, 12, 30))), "0:00:00");
}

// The blank takes the place of the minus sign, so zero gets one too.
TEST(Str, PutsABlankBeforeValuesNotBelowZero) {
  EXPECT_EQ(S(vb::Str(5)), " 5");
  EXPECT_EQ(S(vb::Str(0)), " 0");
  EXPECT_EQ(S(vb::Str(0.5)), " 0.5");
  EXPECT_EQ(S(vb::Str(-5)), "-5");
  EXPECT_EQ(S(vb::Str(1e-5)), " 1E-05");
}

// Each row goes through IsDate and CDate together, so the two cannot drift apart. A text with a
// time alone lands on day 0, 1899-12-30, and a year and month written with 年 and 月 get day 1. 下午
// works like PM, and 12:30 AM is half past midnight.
TEST(IsDate, AcceptsTheDateAndTimeFormsOfAZhCnUser) {
  struct Case { const char* text; QDateTime value; } cases[] = {
      {"2026-01-02", At(2026, 1, 2)},
      {"2026/1/2", At(2026, 1, 2)},
      {"2026.1.2", At(2026, 1, 2)},
      {"2026年1月2日", At(2026, 1, 2)},
      {"2026年1月", At(2026, 1, 1)},
      {"2026-1-2 13:05", At(2026, 1, 2, 13, 5)},
      {"2026/01/02 13:05:09", At(2026, 1, 2, 13, 5, 9)},
      {"2026-01-02T13:05:09", At(2026, 1, 2, 13, 5, 9)},
      {"2026年1月2日 13:05", At(2026, 1, 2, 13, 5)},
      {"2026-01-02 1:05:09 PM", At(2026, 1, 2, 13, 5, 9)},
      {"2026-01-02 下午 1:05", At(2026, 1, 2, 13, 5)},
      {"2026-01-02 12:30 AM", At(2026, 1, 2, 0, 30)},
      {"  2026-01-02  ", At(2026, 1, 2)},
      {"1/2/2026", At(2026, 1, 2)},    // month/day/year when the year comes last
      {"13/1/2026", At(2026, 1, 13)},  // 13 is no month: day/month/year
      {"13:05", At(1899, 12, 30, 13, 5)},
      {"2024-02-29", At(2024, 2, 29)},
      {"26-1-2", At(2026, 1, 2)},  // two-digit years: 00-29 this century
      {"99-1-2", At(1999, 1, 2)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(vb::IsDate(T(c.text))) << c.text;
    bool ok = false;
    EXPECT_EQ(vb::CDate(T(c.text), &ok), c.value) << c.text;
    EXPECT_TRUE(ok) << c.text;
  }
  // Checked apart from the table because At() has no milliseconds; .250 is read as 250 ms.
  EXPECT_EQ(vb::CDate(T("2026-01-02 13:05:09.250")).time(), QTime(13, 5, 9, 250));
}

// Near misses of the accepted forms. "2026-01" lacks its day, though 2026年1月 passes; "2026-01/02"
// mixes separators; "2026-01-02 13" has an hour without minutes; "2026-01-0213:05" lacks the blank
// before the time. Bare digits such as "20260102" are numbers, not dates.
TEST(IsDate, RejectsInvalidDatesPlainNumbersAndOtherTexts) {
  const char* rejected[] = {"2026-02-30", "2025-02-29", "abc", "", "  ", "12", "2026", "20260102",
                            "2026-13-01", "2026-01-02 25:00", "2026-01-02 13", "2026-01-02x",
                            "2026-01", "12:60", "1.2.3", "2026-01/02", "1.5", "2026-01-0213:05",
                            "0013:00"};
  for (const char* t : rejected) {
    EXPECT_FALSE(vb::IsDate(T(t))) << t;
    // Starts true, so a failed conversion has to clear it.
    bool ok = true;
    EXPECT_FALSE(vb::CDate(T(t), &ok).isValid()) << t;
    EXPECT_FALSE(ok) << t;
  }
}

TEST(IsDate, DateValuesAreDatesNumbersAndNullAreNot) {
  EXPECT_TRUE(vb::IsDate(QDate(2026, 1, 2)));
  EXPECT_TRUE(vb::IsDate(At(2026, 1, 2, 3, 4, 5)));
  EXPECT_FALSE(vb::IsDate(QDateTime()));
  EXPECT_FALSE(vb::IsDate(QVariant()));
  // A number is no date here although CDate converts one as a serial, so IsDate returning false
  // does not mean that CDate would fail.
  EXPECT_FALSE(vb::IsDate(45000));
  EXPECT_FALSE(vb::IsDate(true));
}

TEST(CDate, NumbersAreDateSerials) {
  EXPECT_EQ(vb::CDate(45000.5), At(2023, 3, 15, 12));
  // The inverse of the CDbl case: the whole part goes back one day to 1899-12-29, then the
  // fraction 0.25 counts forward to 6:00.
  EXPECT_EQ(vb::CDate(-1.25), At(1899, 12, 29, 6));
  EXPECT_EQ(vb::CDate(QDate(2026, 1, 2)), At(2026, 1, 2));
  bool ok = true;
  // A billion days is over two million years, far outside the date range.
  EXPECT_FALSE(vb::CDate(1e9, &ok).isValid());
  EXPECT_FALSE(ok);
}

// One row for the Format tests. The text is the expected result in UTF-8, the encoding that S()
// produces.
struct FormatCase {
  QVariant value;
  const char* pattern;
  const char* text;
};

// Takes the pattern as UTF-8, since many rows hold Chinese literals, and reports the value with
// its pattern when a row fails.
void ExpectFormats(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases)
    EXPECT_EQ(S(vb::Format(c.value, QString::fromUtf8(c.pattern))), c.text)
        << S(c.value.toString()) << " with \"" << c.pattern << '"';
}

// Halves go away from zero here, so 2.5 gives 3 where CLng and Round give 2. The rounding works on
// the decimal digits of the value: 1.005 is a half at the third place and gives 1.01, while
// rounding the stored binary value, slightly below it, would give 1.00.
TEST(Format, NumberPatternsRoundHalfAwayFromZeroOnTheDecimalValue) {
  ExpectFormats({
      {3.14159, "0.00", "3.14"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {0.125, "0.00", "0.13"},
      {1.005, "0.00", "1.01"},   // binary 1.00499999999999989...
      {2.675, "0.00", "2.68"},
      {1234.6, "0", "1235"},
      {0.5, "0", "1"},
      {-0.001, "0.00", "0.00"},  // no sign when nothing but zeros is left
      {999.999, "0.00", "1000.00"},
      {1e20, "0", "100000000000000000000"},
      {qint64(9007199254740993), "0", "9007199254740993"},
  });
}

// Digits fill the places from the right, with literals kept between them, and surplus digits go
// before the first place: 1234567 in "00:00:00" becomes 123:45:67. A 0 prints a missing digit as
// zero and a # prints nothing, so 0.5 with "#.##" is ".5" and 0 with "#" is empty. Each comma just
// left of the point divides by 1000 before rounding: 1234567890 with "0,," is 1234.56789 and
// prints as 1235.
TEST(Format, DigitPlacesGroupingAndLiterals) {
  ExpectFormats({
      {3.14159, "#0.00", "3.14"},
      {0.5, "#0.00", "0.50"},
      {1234.5, "##,##0.####", "1,234.5"},
      {0.5, "##,##0.####", "0.5"},
      {10, "##,##0.####", "10."},   // the point stays when no decimal follows
      {1234567.891, "##,##0.####", "1,234,567.891"},
      {-1234567, "##,##0", "-1,234,567"},
      {20, "##,##0.9998", "20.9998"},  // 9 and 8 are not digit places
      {20, "##,##0.9999", "20.9999"},
      {5, "00", "05"},
      {123, "00", "123"},
      {7, "00000", "00007"},
      {5, "0.", "5."},
      {12.345, "0.0", "12.3"},
      {0.5, "#.##", ".5"},
      {0, "#", ""},
      {1.5, "0.0#", "1.5"},
      {1, "0.0#", "1.0"},
      {83519, "00:00:00", "08:35:19"},
      {260102, "00-00-00", "26-01-02"},
      {1234567, "00:00:00", "123:45:67"},
      {1234.5, "￥#,###.00", "￥1,234.50"},
      {0.5, "￥#,###.00", "￥.50"},
      {12.5, "0.00 \"元\"", "12.50 元"},
      {12.5, "0.00\\m", "12.50m"},
      {1234567, "#,##0,.0", "1,234.6"},  // a comma left of the point divides by 1000
      {1234567890, "0,,", "1235"},
  });
}

// A percent sign multiplies by 100 before rounding: 0.256 becomes 25.6 and then 26%. E+ prints the
// sign of the exponent in either case, while E- leaves out a plus, as in 1.2E04. Sections
// separated by semicolons serve positive, negative and zero values; the negative one gets the
// number without its sign, so -5 with "0;(0)" prints (5) and not (-5).
TEST(Format, PercentScientificSectionsAndNamedNumberFormats) {
  ExpectFormats({
      {0.256, "0%", "26%"},
      {0.5, "0.00%", "50.00%"},
      {12345, "0.00E+00", "1.23E+04"},
      {0.00012, "0.00E+00", "1.20E-04"},
      {12345, "0.0E-00", "1.2E04"},
      {-5, "0;(0)", "(5)"},
      {5, "0;(0)", "5"},
      {0, "0;-0;零", "零"},
      {1234.5, "Standard", "1,234.50"},
      {1234.5, "Fixed", "1234.50"},
      {0.256, "Percent", "25.60%"},
      {0.256, "percent", "25.60%"},
      {1234.5, "General Number", "1234.5"},
      {1e15, "General Number", "1E+15"},
      {0, "Yes/No", "No"},
      {-1234.5, "Currency", "￥-1,234.50"},
  });
}

// In "yyyy-mm-dd hh:mm:ss" the first mm is the month and the second, after hh, the minute; in
// "mm:ss" the seconds that follow make it the minute, while a lone m is the month. nn is the
// minute in each row that uses it. "w q y" gives weekday 6 counted from Sunday, quarter 1 and day
// 2 of the year.
TEST(Format, DatePatternsAreCaseInsensitiveAndMmAfterAnHourIsTheMinute) {
  const QDateTime dt = At(2026, 1, 2, 13, 5, 9);  // a Friday
  ExpectFormats({
      {dt, "yyyy-mm-dd", "2026-01-02"},
      {dt, "YYYY-MM-DD", "2026-01-02"},
      {dt, "yyyymmdd", "20260102"},
      {dt, "yyyy年mm月dd日", "2026年01月02日"},
      {dt, "YYYY年MM月DD日", "2026年01月02日"},
      {dt, "yyyy-mm-dd hh-nn-ss", "2026-01-02 13-05-09"},
      {dt, "hh:mm:ss", "13:05:09"},
      {dt, "hh:nn:ss", "13:05:09"},
      {dt, "yyyy-mm-dd hh:mm:ss", "2026-01-02 13:05:09"},
      {dt, "HH:MM", "13:05"},
      {dt, "mm:ss", "05:09"},
      {dt, "m", "1"},
      {dt, "d", "2"},
      {dt, "yy", "26"},
      {dt, "h:mm AM/PM", "1:05 PM"},
      {dt, "dddd", "星期五"},
      {dt, "w q y", "6 1 2"},
      {dt, "\"Year\" yyyy", "Year 2026"},
      {dt, "Short Date", "2026/1/2"},
      {dt, "Long Date", "2026年1月2日"},
      {dt, "Long Time", "13:05:09"},
      {dt, "General Date", "2026/1/2 13:05:09"},
      {QDate(2026, 1, 2), "yyyy-mm-dd hh:nn:ss", "2026-01-02 00:00:00"},
      {At(2026, 1, 2, 0, 30), "h:mm AM/PM", "12:30 AM"},
  });
}

// The pattern decides the conversion. A number pattern reads text as a number and turns a date
// value into its serial; a date pattern reads text as a date and a number as a serial. Text that
// does not convert comes back unchanged: "20260102" stays as it is under a date pattern although
// the number 45000.5 is formatted. Null gives an empty text, and an empty pattern gives the plain
// text of the value.
TEST(Format, ValuesAreConvertedByThePatternsKindOrComeBackAsTheirText) {
  ExpectFormats({
      {T("1234.5"), "##,##0.####", "1,234.5"},
      {T(" 3.14159 "), "0.00", "3.14"},
      {T("abc"), "0.00", "abc"},
      {T("2026-01-02"), "0.00", "2026-01-02"},
      {T("2026/1/2 13:05:09"), "yyyy-mm-dd", "2026-01-02"},
      {T("2026年1月2日"), "YYYY-MM-DD", "2026-01-02"},
      {T("abc"), "yyyy-mm-dd", "abc"},
      {T("20260102"), "yyyy-mm-dd", "20260102"},
      {45000.5, "yyyy-mm-dd hh:nn", "2023-03-15 12:00"},  // a number is a date serial
      {At(2023, 3, 15, 12), "0.00", "45000.50"},
      {true, "0", "-1"},
      {QVariant(), "0.00", ""},
      {QVariant(), "yyyy-mm-dd", ""},
      {0.1, "", "0.1"},
      {At(2026, 1, 2, 3, 4, 5), "", "2026/1/2 3:04:05"},
  });
}

// Places fill from the right, so "ab" in "@@@@" gets two blanks in front; & leaves a missing
// character out, and ! fills from the left instead. Characters beyond the places are kept: "abc"
// with ">@@" is still three letters, in upper case.
TEST(Format, TextPatternsFillCharacterPlaces) {
  ExpectFormats({
      {T("ab"), "@@@@", "  ab"},
      {T("ab"), "&&&&", "ab"},
      {T("ab"), "!@@@@", "ab  "},
      {T("abc"), ">@@", "ABC"},
      {T("13912345678"), "@@@-@@@@-@@@@", "139-1234-5678"},
      {123, "@", "123"},
  });
}

// Ties are found on the decimal digits and go to the even neighbour: 0.125 to two digits gives
// 0.12 and 0.135 gives 0.14, whatever the binary values are. Format differs on purpose-built ties:
// it prints 0.125 as 0.13.
TEST(Round, RoundsHalfToEvenOnTheDecimalValue) {
  struct Case { double value; int digits; double result; } cases[] = {
      {2.5, 0, 2},      {3.5, 0, 4},        {-2.5, 0, -2},      {0.5, 0, 0},
      {1.5, 0, 2},      {0.125, 2, 0.12},   {0.135, 2, 0.14},   {2.675, 2, 2.68},
      {1.23456, 3, 1.235}, {1.2345, 3, 1.234}, {123.456, 0, 123}, {99.95, 1, 100},
      {1e300, 2, 1e300},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(vb::Round(c.value, c.digits), c.result) << c.value << " to " << c.digits;
  // Needs its own check, because a comparison with 0 treats -0.0 and 0.0 as equal.
  EXPECT_FALSE(std::signbit(vb::Round(-0.4)));
}

// Int goes down to the next whole number and Fix cuts towards zero, so they differ below zero. Hex
// writes -1 as 32 bits, eight F digits, but keeps the full width of a larger value: 2^40 is a 1
// with ten zeros.
TEST(NumberHelpers, IntFixAndHex) {
  EXPECT_EQ(vb::Int(-2.5), -3);
  EXPECT_EQ(vb::Fix(-2.5), -2);
  EXPECT_EQ(vb::Int(2.5), 2);
  EXPECT_EQ(S(vb::Hex(255)), "FF");
  EXPECT_EQ(S(vb::Hex(-1)), "FFFFFFFF");
  EXPECT_EQ(S(vb::Hex(qint64(1) << 40)), "10000000000");
}

// Conversions follow the zh_CN rules whatever locale the process runs in.
class ForeignLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    mQtBefore = QLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A null name asks for the current locale without changing it. The answer is copied at once,
    // since a later setlocale call may overwrite the buffer it points to.
    if (const char* c = std::setlocale(LC_ALL, nullptr)) mCBefore = c;
    // The first locale installed on the machine is taken. If none is, the C locale stays as it was
    // and the test runs with just the Qt default changed.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
      if (std::setlocale(LC_ALL, name)) break;
  }
  // Both locales belong to the whole process, so leaving them changed would reach the tests that
  // run later.
  void TearDown() override {
    QLocale::setDefault(mQtBefore);
    std::setlocale(LC_ALL, mCBefore.c_str());
  }
  QLocale mQtBefore;
  std::string mCBefore = "C";
};

TEST_F(ForeignLocale, NumbersAndDatesKeepThePointAndTheZhCnForms) {
  EXPECT_TRUE(vb::IsNumeric(T("1,000.5")));
  EXPECT_DOUBLE_EQ(vb::CDbl(T("1,000.5")), 1000.5);
  // Val stops at the comma and gives 1; reading it as the German decimal sign would give 1.5.
  EXPECT_DOUBLE_EQ(vb::Val(QStringLiteral("1,5")), 1);
  EXPECT_EQ(S(vb::CStr(1234.5)), "1234.5");
  EXPECT_EQ(S(vb::Format(1234.5, QStringLiteral("##,##0.00"))), "1,234.50");
  EXPECT_EQ(S(vb::Format(At(2026, 1, 2), QStringLiteral("Long Date"))), "2026年1月2日");
  EXPECT_EQ(S(vb::CStr(At(2026, 1, 2, 3, 4, 5))), "2026/1/2 3:04:05");
  EXPECT_TRUE(vb::IsDate(T("2026/1/2")));
}

}  // namespace
