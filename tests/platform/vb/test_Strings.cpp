// VB string functions with 1-based positions.

#include <gtest/gtest.h>

#include "platform/vb/Strings.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The sample has six characters but twelve UTF-8 bytes, so these results hold only if positions
// and lengths count characters. A comparison with QString() accepts both a null and an empty
// string.
TEST(Strings, LeftRightAndMidCountFromOne) {
  const QString s = U("林权证abc");
  EXPECT_EQ(vb::Left(s, 2), U("林权"));
  EXPECT_EQ(vb::Left(s, 0), QString());
  EXPECT_EQ(vb::Left(s, -1), QString());
  EXPECT_EQ(vb::Left(s, 100), s);
  EXPECT_EQ(vb::Right(s, 3), U("abc"));
  EXPECT_EQ(vb::Right(s, 100), s);
  EXPECT_EQ(vb::Right(s, 0), QString());
  EXPECT_EQ(vb::Mid(s, 1), s);
  EXPECT_EQ(vb::Mid(s, 3), U("证abc"));
  EXPECT_EQ(vb::Mid(s, 3, 2), U("证a"));
  // The count is cut to what is left: position 6 is the last character, so asking for 5 gives 1.
  EXPECT_EQ(vb::Mid(s, 6, 5), U("c"));
  EXPECT_EQ(vb::Mid(s, 7), QString());  // past the end
  EXPECT_EQ(vb::Mid(s, 2, 0), QString());
  // Position 0 lies before the first character and gives nothing; it is not taken as position 1.
  EXPECT_EQ(vb::Mid(s, 0, 2), QString());
  EXPECT_EQ(vb::Len(s), 6);
}

TEST(Strings, InStrGivesOneBasedPositionsAndZeroWhenMissing) {
  const QString s = QStringLiteral("a,b,,c");
  EXPECT_EQ(vb::InStr(s, QStringLiteral(",")), 2);
  // The search starts at 3 and so skips the comma at 2, but the result still counts from the start
  // of the text: 4, not 2.
  EXPECT_EQ(vb::InStr(3, s, QStringLiteral(",")), 4);
  EXPECT_EQ(vb::InStr(s, QStringLiteral(",,")), 4);
  EXPECT_EQ(vb::InStr(s, QStringLiteral(";")), 0);
  EXPECT_EQ(vb::InStr(7, s, QStringLiteral(",")), 0);
  EXPECT_EQ(vb::InStr(s, QString()), 1);        // an empty search text is found at the start
  EXPECT_EQ(vb::InStr(4, s, QString()), 4);
  EXPECT_EQ(vb::InStr(7, s, QString()), 7);     // Len + 1
  EXPECT_EQ(vb::InStr(8, s, QString()), 0);
  EXPECT_EQ(vb::InStr(QStringLiteral("ABC"), QStringLiteral("b")), 0);
  EXPECT_EQ(vb::InStr(1, QStringLiteral("ABC"), QStringLiteral("b"), vb::Compare::Text), 2);
  // The search runs from the end, yet the position is counted from the front: the commas are at 2,
  // 4 and 5.
  EXPECT_EQ(vb::InStrRev(s, QStringLiteral(",")), 5);
  EXPECT_EQ(vb::InStrRev(s, QStringLiteral(";")), 0);
  EXPECT_EQ(vb::InStr(U("林权证"), U("证")), 3);
}

TEST(Strings, TrimRemovesBlanksOnly) {
  EXPECT_EQ(vb::Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
  EXPECT_EQ(vb::LTrim(QStringLiteral("  a  ")), QStringLiteral("a  "));
  EXPECT_EQ(vb::RTrim(QStringLiteral("  a  ")), QStringLiteral("  a"));
  EXPECT_EQ(vb::Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
  EXPECT_EQ(vb::Trim(U("\u3000a")), U("\u3000a"));  // not an ideographic space either
}

TEST(Strings, SplitReplaceAndFillers) {
  EXPECT_EQ(vb::Split(QStringLiteral("a,,b"), QStringLiteral(",")),
            (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
  // Empty text splits into no fields at all, not into one empty field.
  EXPECT_TRUE(vb::Split(QString(), QStringLiteral(",")).isEmpty());
  // With no separator the text comes back whole, as a single field.
  EXPECT_EQ(vb::Split(QStringLiteral("a,b"), QString()), QStringList{QStringLiteral("a,b")});
  EXPECT_EQ(vb::Replace(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("b")),
            QStringLiteral("bAb"));
  EXPECT_EQ(vb::Replace(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("b"),
                        vb::Compare::Text),
            QStringLiteral("bbb"));
  EXPECT_EQ(vb::Space(3), QStringLiteral("   "));
  EXPECT_EQ(vb::Space(-1), QString());
  EXPECT_EQ(vb::StringOf(70000, u'x').size(), 70000);  // no 16-bit limit
}

}  // namespace
