/*
 * Checks DegreeText from both sides: tables of doubles with the exact text they must be written
 * as, and tables of texts with the kind and value they must be read as. Writer rows go through
 * Write, which picks one of the five writing methods, while reader rows hand the same string to
 * SiteType and to SiteValue. The round-trip tests join the halves by reading back what was
 * written, within a tolerance that fits the rounding of each form. The tests share one const
 * DegreeText, so the methods they call have to be const.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "coords/DegreeText.h"

namespace {

std::string S(const QString& s) { return s.toStdString(); }

const DegreeText dt;

enum class Writer { D, Dm, Dms, Dms2, Dms3 };

struct WriteCase {
  double value;
  Writer writer;
  int decimals;  // ToDms3 only
  const char* text;
};

QString Write(Writer w, double v, int n) {
  switch (w) {
    case Writer::D: return dt.ToD(v);
    case Writer::Dm: return dt.ToDm(v);
    case Writer::Dms: return dt.ToDms(v);
    case Writer::Dms2: return dt.ToDms2(v);
    case Writer::Dms3: return dt.ToDms3(v, n);
  }
  // Reached when w holds none of the five enumerators; the switch covers those without a default.
  return {};
}

// Unrounded parts show 15 significant digits, so the binary error of 116.51 surfaces as
// 30.6000000000003 minutes. ToDms pads seconds to two digits ("0°0'00\""), while ToDms3 with 0
// decimals does not pad them; minutes are unpadded in both.
TEST(DegreeTextWriters, WriteEachFormAsTheTableShows) {
  const WriteCase cases[] = {
      {116.5, Writer::D, 0, "116.5°"},
      {0, Writer::D, 0, "0°"},
      {-0.5, Writer::D, 0, "-0.5°"},
      {0.00001, Writer::D, 0, "1E-05°"},
      {116.25, Writer::Dm, 0, "116°15'"},
      {116.51, Writer::Dm, 0, "116°30.6000000000003'"},
      {0, Writer::Dm, 0, "0°0'"},
      {-116.25, Writer::Dm, 0, "-116°15'"},
      {116.5, Writer::Dms, 0, "116°30'00\""},
      {116.0125, Writer::Dms, 0, "116°0'45\""},
      {-116.5, Writer::Dms, 0, "-116°30'00\""},
      {0, Writer::Dms, 0, "0°0'00\""},
      {0, Writer::Dms3, 2, "0°0'0.00\""},
      {116.0125, Writer::Dms3, 0, "116°0'45\""},
      {116.0125, Writer::Dms3, 2, "116°0'45.00\""},
      {116.0125, Writer::Dms3, -1, "116°0'45.0000000000102\""},
      {116.0125, Writer::Dms2, 0, "116°0'45.0000000000102\""},
      {116.99999, Writer::Dms3, 2, "116°59'59.96\""},
      // Unrounded seconds just below 60 stay as they are.
      {116.1, Writer::Dms3, -1, "116°5'59.9999999999795\""},
      // Decimals outside -1..10 are taken as the nearest of them.
      {116.0125, Writer::Dms3, -7, "116°0'45.0000000000102\""},
      {116.0125, Writer::Dms3, 12, "116°0'45.0000000000\""},
      // A value above -1 and below 0 keeps its sign on the zero degrees.
      {-0.5, Writer::Dm, 0, "-0°30'"},
      {-0.5, Writer::Dms, 0, "-0°30'00\""},
  };
  for (const WriteCase& c : cases)
    EXPECT_EQ(S(Write(c.writer, c.value, c.decimals)), c.text) << c.value << " n=" << c.decimals;
}

// For 116.99999 the minutes are 59.9994 and the seconds 59.964. Whole seconds round to 60, which
// becomes 0 and lifts minute 59 to 60, which in turn becomes 0 and lifts the degrees to 117. With
// two decimals the same value stays at 59.96, as the table above shows.
TEST(DegreeTextWriters, SecondsOrMinutesThatRoundTo60CarryUpward) {
  // At 15 significant digits these minutes would print as 60, so ToDm has to carry too, although
  // it writes no seconds.
  const double below1 = std::nextafter(1.0, 0.0);  // minutes 59.99999999999999
  const WriteCase cases[] = {
      {116.99999, Writer::Dms, 0, "117°0'00\""},
      {116.1, Writer::Dms, 0, "116°6'00\""},
      {-116.99999, Writer::Dms, 0, "-117°0'00\""},
      {-0.99999, Writer::Dms, 0, "-1°0'00\""},
      {116.99999, Writer::Dms3, 0, "117°0'0\""},
      {116.1, Writer::Dms3, 2, "116°6'0.00\""},
      {116.1, Writer::Dms3, 10, "116°6'0.0000000000\""},
      {below1, Writer::Dms, 0, "1°0'00\""},
      {below1 - 0.5, Writer::Dms, 0, "0°30'00\""},
      {below1, Writer::Dm, 0, "1°0'"},
      {359.9999999, Writer::Dms3, 3, "360°0'0.000\""},
  };
  for (const WriteCase& c : cases)
    EXPECT_EQ(S(Write(c.writer, c.value, c.decimals)), c.text) << c.value << " n=" << c.decimals;
}

TEST(DegreeTextWriters, ValuesThatAreNoNumberGiveEmptyText) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()})
    for (Writer w : {Writer::D, Writer::Dm, Writer::Dms, Writer::Dms2, Writer::Dms3})
      EXPECT_TRUE(Write(w, v, 2).isEmpty()) << v;
}

struct ParseCase {
  const char* text;
  // 4 is degrees, minutes and seconds, 3 degrees and minutes, 2 degrees with their sign, 1 a bare
  // number up to 360, 0 a bare number above 360, and -1 refused text.
  int kind;
  // It is -1 for kind 0 as well as for kind -1, so the value alone cannot tell a large number from
  // refused text.
  double value;
};

TEST(DegreeTextParsers, ClassifyAndValueAsTheTableShows) {
  const ParseCase cases[] = {
      {"116°30'20\"", 4, 116.50555555555556},
      {"116°30'", 3, 116.5},
      {"116.5°30'", 3, 116.5},
      {"116.5°", 2, 116.5},
      {"116", 1, 116},
      {"360°", 2, 360},
      {"4500000", 0, -1},
      {"-5", -1, -1},
      {"", -1, -1},
      {"Part", -1, -1},
      {"360.5°", -1, -1},
      {"116°60'", -1, -1},
      {"116°30'60\"", -1, -1},
      {"116°30'20\"N", 4, 116.50555555555556},
      {"116°30'abc", 3, 116.5},
      {"30'116°", -1, -1},
      {"116°°", -1, -1},
      {"-116°30'00\"", -1, -1},
      {"116°30\"20'", -1, -1},  // angle-entry text: marks the other way round
      // Blanks around a number part are allowed; a trailing one after a
      // final degree sign is not.
      {" 116 °30'", 3, 116.5},
      {"116.5 °", 2, 116.5},
      {"116.5° ", -1, -1},
      {" 40.25 ", 1, 40.25},
      {"+116", 1, 116},
      {"360", 1, 360},
      {"360.0001", 0, -1},
      {"4.5E+06", 0, -1},
      {"1E-05°", 2, 0.00001},
      {"0°0'0\"", 4, 0},
      {"116°59'59.999\"", 4, 116 + 59.0 / 60 + 59.999 / 3600},
      {"116°30.5'", 3, 116 + 30.5 / 60},
  };
  for (const ParseCase& c : cases) {
    const QString t = QString::fromUtf8(c.text);
    EXPECT_EQ(dt.SiteType(t), c.kind) << c.text;
    // A few units in the last place are allowed, because the expected sums may be added up in
    // another order than the reader uses.
    EXPECT_DOUBLE_EQ(dt.SiteValue(t), c.value) << c.text;
  }
}

// Several rows are texts that a lenient number conversion could accept: hexadecimal prefixes, a
// comma, "nan", full-width digits. "1e400" overflows a double. A minus sign is refused even on
// zero, while the table above accepts a plus sign.
TEST(DegreeTextParsers, MalformedTextIsRefusedNotGuessed) {
  for (const char* text :
       {"116.5.5", "&H10", "0x10", "1,5", "116 5", "nan", "inf", "1e400", "5-", "--5", ".",
        "1e", "１１６", "116°'", "°30'", "116°30'\"", "116°-0'", "-0", "-0°30'", "-0°30'00\"",
        "116°30'20\"5'", "116'30°", "116°30'20\"°"}) {
    const QString t = QString::fromUtf8(text);
    EXPECT_EQ(dt.SiteType(t), -1) << text;
    EXPECT_EQ(dt.SiteValue(t), -1) << text;
  }
}

TEST(DegreeTextRoundTrip, EveryWrittenAngleReadsBackToItsValue) {
  const double values[] = {0,       0.0001,    0.00001, 1,          45.0125,    116.1,
                           116.5,   116.51,    116.99999, 119.999999999, 179.75, 359.9999999,
                           360,     std::nextafter(1.0, 0.0)};
  for (double v : values) {
    EXPECT_EQ(dt.SiteType(dt.ToD(v)), DegreeText::siteD) << v;
    EXPECT_NEAR(dt.SiteValue(dt.ToD(v)), v, 1e-12) << v;
    EXPECT_EQ(dt.SiteType(dt.ToDm(v)), DegreeText::siteDM) << S(dt.ToDm(v));
    EXPECT_NEAR(dt.SiteValue(dt.ToDm(v)), v, 1e-12) << S(dt.ToDm(v));
    EXPECT_EQ(dt.SiteType(dt.ToDms(v)), DegreeText::siteDMS) << S(dt.ToDms(v));
    EXPECT_NEAR(dt.SiteValue(dt.ToDms(v)), v, 0.5 / 3600 + 1e-12) << S(dt.ToDms(v));
    EXPECT_NEAR(dt.SiteValue(dt.ToDms2(v)), v, 1e-12) << S(dt.ToDms2(v));
    for (int n = -1; n <= 10; ++n) {
      const QString text = dt.ToDms3(v, n);
      // Half a unit of the last decimal written, turned from seconds into degrees: n = 2 allows
      // 0.005 / 3600, about 1.4e-6. With n = -1 nothing is rounded, so just floating-point noise
      // is allowed. Rounding 359.9999999 up gives 360 degrees, which still reads back because the
      // upper limit is inclusive.
      const double tolerance = n < 0 ? 1e-12 : 0.5 * std::pow(10.0, -n) / 3600 + 1e-12;
      EXPECT_EQ(dt.SiteType(text), DegreeText::siteDMS) << S(text);
      EXPECT_NEAR(dt.SiteValue(text), v, tolerance) << S(text);
    }
  }
}

TEST(DegreeTextRoundTrip, NegativeValuesAreWrittenButRefusedOnReading) {
  for (double v : {-116.5, -0.5, -0.0001}) {
    for (const QString& text : {dt.ToD(v), dt.ToDm(v), dt.ToDms(v), dt.ToDms3(v, 2)}) {
      // -0.0001 degrees is 0.36 seconds, which ToDms rounds to zero; the minus sign must survive
      // even then, or the text would read back as a valid 0.
      EXPECT_TRUE(text.startsWith(u'-')) << S(text);
      EXPECT_EQ(dt.SiteType(text), -1) << S(text);
      EXPECT_EQ(dt.SiteValue(text), -1) << S(text);
    }
  }
}

}  // namespace
