/*
 * Checks the text helpers reached through myVBString() with tables of inputs and expected results,
 * from replacing and splitting to display widths, digit runs, arrays, format checks and text
 * measuring. Several helpers change the text they are given, so those loops pass a fresh copy and
 * check both the result and what is left in the copy. Positions and field numbers in texts count
 * from 1, while array indexes count from 0. Widths follow the GBK encoding, where a Chinese
 * character takes two units.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPlainTextEdit>

#include <cmath>

#include "foundation/VBString.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Screen.h"

namespace {

// Turns both sides into UTF-8 so that a failure prints readable text. A null and an empty QString
// become the same empty string, so comparisons through it do not tell them apart.
std::string S(const QString& s) { return s.toStdString(); }

// "中", "文", "字" are two bytes each in GBK.
const QString kZhong = QStringLiteral("中");

// The search goes on behind the matched text: in "aaa" the first two letters become "b", one "a"
// is left over, and the result is "ba". A zero character is ordinary text here and can be searched
// for; an empty replacement removes the matches.
TEST(VBStringTiHuan, ReplacesLeftToRightWithoutOverlap) {
  struct Case { QString value, str1, str2, expected; };
  const Case cases[] = {
      {"it's", "'", "''", "it''s"},
      {"''", "'", "''", "''''"},
      {"aaa", "aa", "b", "ba"},
      {"", "a", "b", ""},
      {QStringLiteral("a") + QChar(0) + "b" + QChar(0), QString(QChar(0)), "", "ab"},
      {"abc", "x", "y", "abc"},
      {"abab", "ab", "ab-ab", "ab-abab-ab"},  // a replacement is never scanned again
  };
  for (const Case& c : cases)
    EXPECT_EQ(S(myVBString().TiHuan(c.value, c.str1, c.str2)), S(c.expected)) << S(c.value);
}

// 40000 quotes double to 80000, beyond what a 16-bit length or position can hold. The count equal
// to the size shows that nothing but quotes came out.
TEST(VBStringTiHuan, HandlesTextsBeyondSixteenBits) {
  const QString value = QString(40000, u'\'');
  const QString result = myVBString().TiHuan(value, "'", "''");
  EXPECT_EQ(result.size(), 80000);
  EXPECT_EQ(result.count(u'\''), 80000);
}

// Both number the fields from 1, one from the front and the other from the back. "a,,b" has the
// fields "a", "" and "b", so 3 gives "b" forward and "a" in reverse. An empty result may mean an
// empty field or a number out of range. An empty delimiter leaves the whole text as a single
// field.
TEST(VBStringFields, SelectStrAndSelectStrRev) {
  struct Case { QString text; int index; QString delimiter, forward, reverse; };
  const Case cases[] = {
      {"a,,b", 3, ",", "b", "a"},
      {"a,,b", 1, ",", "a", "b"},
      {"a,,b", 2, ",", "", ""},
      {"a,,b", 0, ",", "", ""},
      {"a,,b", 4, ",", "", ""},  // one above the number of fields
      {"", 1, ",", "", ""},      // no fields at all
      {"a,b", 1, "", "a,b", "a,b"},
      {"x||y||z", 2, "||", "y", "y"},
      {"a,", 2, ",", "", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(myVBString().SelectStr(c.text, c.index, c.delimiter)), S(c.forward))
        << S(c.text) << " " << c.index;
    EXPECT_EQ(S(myVBString().SelectStrRev(c.text, c.index, c.delimiter)), S(c.reverse))
        << S(c.text) << " " << c.index;
  }
}

// The result ends at the first end marker that follows the complete start marker, so "a<<b>>c>>"
// gives "b". A marker that is missing or in the wrong order gives an empty text, the same as two
// markers with nothing between them.
TEST(VBStringFields, SelectMidStr) {
  struct Case { QString text, start, end, expected; };
  const Case cases[] = {
      {"x[12]y", "[", "]", "12"},
      {"x]1[2", "[", "]", ""},     // end marker only before the start marker
      {"x[12", "[", "]", ""},      // no end marker
      {"x12]", "[", "]", ""},      // no start marker
      {"a<<b>>c>>", "<<", ">>", "b"},
      {"[]", "[", "]", ""},
      {"<a>", "<a>", "a>", ""},  // end marker begins inside the start marker
  };
  for (const Case& c : cases)
    EXPECT_EQ(S(myVBString().SelectMidStr(c.text, c.start, c.end)), S(c.expected)) << S(c.text);
}

// A run of blanks separates two fields once, unlike the delimiter of SelectStr, where two in a row
// enclose an empty field. The tab after "12" turns into two blanks and joins the one already
// there, which makes three.
TEST(VBStringFields, SelectStrSpaceSplitsAtBlanksAndTabs) {
  const QString text = QStringLiteral("12\t 34  x");
  struct Case { int index; QString expected; };
  const Case cases[] = {{1, "12"}, {2, "34"}, {3, "x"}, {4, ""}, {0, ""}, {-1, ""}};
  for (const Case& c : cases) {
    // Copied for each index, because the call rewrites its argument.
    QString s = text;
    EXPECT_EQ(S(myVBString().SelectStrSpace(s, c.index)), S(c.expected)) << c.index;
    EXPECT_EQ(S(s), "12   34  x");  // each tab became two blanks in the caller's text
  }
  // Leading blanks do not produce an empty first field, and a text of blanks has no field at all.
  QString lead = QStringLiteral("   a b ");
  EXPECT_EQ(S(myVBString().SelectStrSpace(lead, 1)), "a");
  QString blank = QStringLiteral("   ");
  EXPECT_EQ(S(myVBString().SelectStrSpace(blank, 1)), "");
}

// The caller's text comes back with ", end" added and the fields before the selected one removed.
// For field 4 of "a, b,,c" the parts "a", "b" and "" are taken off and "c, end" is left. Index 0
// and an index past the last field use up everything down to "end" and return an empty text.
TEST(VBStringFields, SelectStrfTrimsFieldsAndLeavesTheRemainder) {
  struct Case { QString text; int index; QString expected, remainder; };
  const Case cases[] = {
      {"a, b,,c", 1, "a", "a, b,,c, end"},
      {"a, b,,c", 2, "b", "b,,c, end"},
      {"a, b,,c", 3, "", ",c, end"},
      {"a, b,,c", 4, "c", "c, end"},
      {"a, b,,c", 5, "", "end"},
      {"a, b,,c", 0, "", "end"},
      {"  x  ", 1, "x", "x  , end"},
  };
  for (const Case& c : cases) {
    QString s = c.text;
    EXPECT_EQ(S(myVBString().SelectStrf(s, c.index, ",")), S(c.expected)) << c.index;
    EXPECT_EQ(S(s), S(c.remainder)) << c.index;
  }
}

// The search for the next occurrence starts one character after the last one, so "aa" is found in
// "aaa" at 1 and at 2, where TiHuan would match once. Positions count characters and not bytes:
// the second comma of the last case is the fifth character. 0 means not found.
TEST(VBStringFields, SelectStrIndexCountsOverlappingOccurrences) {
  struct Case { QString text; int index; QString find; int expected; };
  const Case cases[] = {
      {"aaa", 1, "aa", 1}, {"aaa", 2, "aa", 2}, {"aaa", 3, "aa", 0},
      {"a,b,c", 2, ",", 4}, {"a,b,c", 0, ",", 0}, {"a,b,c", -1, ",", 0},
      {"", 1, ",", 0},      {"x中,中,", 2, ",", 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(myVBString().SelectStrIndex(c.text, c.index, c.find), c.expected)
        << S(c.text) << " " << c.index;
}

// An empty search text is counted once per character, which gives 3 for "abc"; a caller cannot
// take a count above 0 as proof of a real match.
TEST(VBStringFields, FindStrCount) {
  EXPECT_EQ(myVBString().findStrCount("1,2,,3", ","), 3);
  EXPECT_EQ(myVBString().findStrCount(QStringLiteral("度°分°"), QStringLiteral("°")), 2);
  EXPECT_EQ(myVBString().findStrCount("abc", "x"), 0);
  EXPECT_EQ(myVBString().findStrCount("abc", ""), 3);
  EXPECT_EQ(myVBString().findStrCount("", ","), 0);
}

// Width is the GBK byte count, so three Chinese characters give 6. Blanks lose their width only
// when there is nothing else: two blanks, a Chinese character, "a" and a blank give 2 + 2 + 1 + 1
// = 6.
TEST(VBStringWidth, StrLenCountsDoubleByteCharactersTwice) {
  struct Case { QString text; int expected; };
  const Case cases[] = {
      {kZhong + "a", 3},
      {"abc", 3},
      {QStringLiteral("林权证"), 6},
      {"", 0},
      {"   ", 0},                      // a text of blanks has no width
      {"  " + kZhong + "a ", 6},       // outer blanks count with the whole text
      {QStringLiteral("한"), 1},       // not in GBK: one unit
      {QStringLiteral("，"), 2},       // a full-width comma is double-byte
  };
  for (const Case& c : cases) EXPECT_EQ(myVBString().strLen(c.text), c.expected) << S(c.text);
}

// The longest beginning whose width stays within the limit is kept. With limit 3 the second
// Chinese character would reach 4, so it is dropped whole. Four blanks before "a" pass a limit of
// 2, because a text of blanks has width 0; adding "a" raises the width to 5 and ends the result.
TEST(VBStringWidth, CutStrLeavesOutACharacterThatCrossesTheLimit) {
  const QString zw = QStringLiteral("中文");
  struct Case { QString text; int count; QString expected; };
  const Case cases[] = {
      {zw, 3, kZhong},
      {zw, 4, zw},
      {zw, 5, zw},
      {zw, 1, ""},
      {"a" + zw, 3, "a" + kZhong},
      {"abcdef", 4, "abcd"},
      {"  ab", 3, "  a"},
      {"    a", 2, "    "},  // leading blanks count only once a character follows
      {"", 2, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(S(myVBString().cutStr(c.text, c.count)), S(c.expected)) << S(c.text) << c.count;
}

// The padding is the length minus the display width: two Chinese characters and "A" are 5 wide, so
// a length of 10 adds five blanks. The flag matters just for texts that are too wide, which stay
// whole without it. After a cut the result can be one unit short, so callers that line up columns
// cannot count on the exact width.
TEST(VBStringWidth, FixedLengthStingPadsOrCutsToDisplayWidth) {
  const QString three = QStringLiteral("中文字");
  struct Case { QString text; int length; bool cut; QString expected; };
  const Case cases[] = {
      {kZhong, 4, false, kZhong + "  "},
      {three, 4, true, QStringLiteral("中文")},
      {three, 4, false, three},
      {three, 5, true, QStringLiteral("中文")},  // one unit narrower, not padded
      {three, 6, true, three},
      {"ab", 5, false, "ab   "},
      {"", 3, false, "   "},
      {QStringLiteral("户主") + "A", 10, false, QStringLiteral("户主") + "A" + "     "},
  };
  for (const Case& c : cases) {
    const QString result = myVBString().FixedLengthSting(c.text, c.length, c.cut);
    EXPECT_EQ(S(result), S(c.expected)) << S(c.text) << " " << c.length;
  }
  // Padding beyond 16-bit counts.
  EXPECT_EQ(myVBString().FixedLengthSting("a", 40000, false).size(), 40000);
}

// Skips to the first run of digits, returns it and leaves what follows it in the caller's text, so
// a repeated call would get the next run. Signs, points and commas are not part of a number:
// "-3,000" gives "3" and leaves ",000". Without digits the whole text is used up.
TEST(VBStringDigits, SelectNumConsumesTheCallersText) {
  struct Case { QString text, run, rest; };
  const Case cases[] = {
      {"abc", "", ""},
      {"a1b22", "1", "b22"},
      {"12", "12", ""},
      {"d12.5m", "12", ".5m"},
      {"-3,000", "3", ",000"},
      {"", "", ""},
      {QStringLiteral("第5页"), "5", QStringLiteral("页")},
  };
  for (const Case& c : cases) {
    QString s = c.text;
    EXPECT_EQ(S(myVBString().SelectNum(s)), S(c.run)) << S(c.text);
    EXPECT_EQ(S(s), S(c.rest)) << S(c.text);
  }
}

// SelectNum2 returns the run as a number, so the leading zeros of "0042" are lost. A text without
// digits gives 0.0, the same as a real zero, and is emptied. GetNumArray keeps the runs as texts
// and empties its argument.
TEST(VBStringDigits, SelectNum2AndGetNumArray) {
  QString s = QStringLiteral("x0042y7");
  EXPECT_EQ(myVBString().SelectNum2(s), 42.0);
  EXPECT_EQ(S(s), "y7");
  QString none = QStringLiteral("none");
  EXPECT_EQ(myVBString().SelectNum2(none), 0.0);
  EXPECT_TRUE(none.isEmpty());

  struct Case { QString text; QStringList runs; };
  const Case cases[] = {
      {"a1b22c333", {"1", "22", "333"}},
      {"10-20 m", {"10", "20"}},
      {"abc", {}},
      {"", {}},
      {"7", {"7"}},
  };
  for (const Case& c : cases) {
    QString t = c.text;
    EXPECT_EQ(myVBString().GetNumArray(t), c.runs) << S(c.text);
    EXPECT_TRUE(t.isEmpty()) << S(c.text);
  }
}

// A count of zero or less gives an empty text and no error.
TEST(VBStringText, ChrMore) {
  EXPECT_EQ(S(myVBString().ChrMore(32, 3)), "   ");
  EXPECT_EQ(S(myVBString().ChrMore(48, 4)), "0000");
  EXPECT_EQ(S(myVBString().ChrMore(48, 0)), "");
  EXPECT_EQ(S(myVBString().ChrMore(48, -2)), "");
  // A double-byte code: its GBK code, positive or as a negative 16-bit value.
  const int code = vb::ansi::Asc(kZhong[0].unicode());
  // In GBK this character is 0xD6D0, which is -10544 as a signed 16-bit value and 54992 once
  // masked; both forms must give the same character.
  EXPECT_EQ(S(myVBString().ChrMore(code, 2)), S(kZhong + kZhong));
  EXPECT_EQ(S(myVBString().ChrMore(code & 0xFFFF, 1)), S(kZhong));
  EXPECT_EQ(myVBString().ChrMore(32, 40000).size(), 40000);
}

// The changed text is both returned and left in the argument. Removal is a single pass: taking
// "ab" out of the middle of "aabb" joins a new "ab", which stays.
TEST(VBStringText, DeleteStrChangesTheCallersText) {
  struct Case { QString text, remove, expected; };
  const Case cases[] = {
      {"a b c ", " ", "abc"},
      {QStringLiteral("x\a\ay"), "\a", "xy"},
      {"l1\rl2\r", "\r", "l1l2"},
      {"aabb", "ab", "ab"},  // an occurrence joined by a removal stays
      {"", " ", ""},
  };
  for (const Case& c : cases) {
    QString s = c.text;
    EXPECT_EQ(S(myVBString().DeleteStr(s, c.remove)), S(c.expected)) << S(c.text);
    EXPECT_EQ(S(s), S(c.expected));
  }
}

// The result is the index of the first match, counted from 0, so 0 is a hit and -1 means none. A
// value that holds no array gives -1 even if its own text equals the one searched for.
TEST(VBStringArrays, ArrIndex) {
  EXPECT_EQ(myVBString().ArrIndex(QStringList{}, "a"), -1);
  EXPECT_EQ(myVBString().ArrIndex(QStringList{"a", "b"}, "b"), 1);
  EXPECT_EQ(myVBString().ArrIndex(QStringList{"b", "a", "b"}, "b"), 0);
  EXPECT_EQ(myVBString().ArrIndex(QStringList{"A"}, "a"), -1);  // exact comparison
  EXPECT_EQ(myVBString().ArrIndex(QVariantList{1, "x"}, "x"), 1);
  EXPECT_EQ(myVBString().ArrIndex(QVariant(QStringLiteral("b")), "b"), -1);  // not an array
  EXPECT_EQ(myVBString().ArrIndex(QVariant(), "b"), -1);
}

// The lists are put one after the other and duplicates are kept: joining 40000 entries with
// themselves gives 80000, and entry 40000 is the first of the second copy.
TEST(VBStringArrays, ArrayUnionAndVariants) {
  EXPECT_EQ(myVBString().ArrayUnion({"a"}, {}), QStringList{"a"});
  EXPECT_EQ(myVBString().ArrayUnion({}, {"b"}), QStringList{"b"});
  EXPECT_EQ(myVBString().ArrayUnion({}, {}), QStringList{});
  EXPECT_EQ(myVBString().ArrayUnion({"a"}, {"b", "c"}), (QStringList{"a", "b", "c"}));
  QStringList big;
  for (int i = 0; i < 40000; ++i) big << QString::number(i);
  const QStringList both = myVBString().ArrayUnion(big, big);
  ASSERT_EQ(both.size(), 80000);
  EXPECT_EQ(S(both[40000]), "0");

  const QVariant v = myVBString().ArrayToVariant({"x", "y"});
  EXPECT_EQ(myVBString().VariantToArray(v), (QStringList{"x", "y"}));
  // An empty element turns into an empty text and keeps its place, so indexes agree before and
  // after.
  EXPECT_EQ(myVBString().VariantToArray(QVariantList{1, 2.5, "t", QVariant()}),
            (QStringList{"1", "2.5", "t", ""}));
  EXPECT_TRUE(myVBString().VariantToArray(QVariant()).isEmpty());
}

TEST(VBStringChecks, MonthsDayCount) {
  // Indexed by month, with the first and last entries standing for the invalid months 0 and 13,
  // which give 30. February has 28 days, as no year is passed in.
  const int expected[] = {30, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 30};
  for (int month = 0; month <= 13; ++month)
    EXPECT_EQ(myVBString().MonthsDayCount(month), expected[month]) << month;
  EXPECT_EQ(myVBString().MonthsDayCount(-1), 30);
}

// The length is counted over the signs too: "+86-1234" has six digits but eight characters and
// passes, while "123456" is too short. Blanks, brackets, letters and full-width digits are
// refused.
TEST(VBStringChecks, IsTel) {
  struct Case { QString value; bool expected; };
  const Case cases[] = {
      {"123456", false},       {"1234567", true},    {"+86-1234", true},
      {"", false},             {"0591-8765432", true}, {"0591 876543", false},
      {"(0591)876543", false}, {"1234567a", false},  {QStringLiteral("１２３４５６７"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(myVBString().IsTel(c.value), c.expected) << S(c.value);
}

// The dots must separate parts that are not empty on both sides of the single "@", and the last
// part has two or three characters. A longer ending such as ".info" is therefore refused.
TEST(VBStringChecks, IsEmail) {
  struct Case { QString email; bool expected; };
  const Case cases[] = {
      {"Lin_Quan-01@Forest.GOV.cn", true},
      {"a@b.cn", true},
      {"a@b.com", true},
      {"a.b@c.org", true},
      {"ab.cn", false},          // no "@"
      {"a@b@c.cn", false},       // two
      {"a@localhost", false},    // domain without "."
      {"a@b.c", false},          // last label of one character
      {"a@b.info", false},       // of four
      {"a..b@c.cn", false},
      {"a@b..cn", false},
      {".a@b.cn", false},
      {"a.@b.cn", false},
      {"a@.b.cn", false},
      {"a@b.cn.", false},
      {"@b.cn", false},
      {"a@", false},
      {"a+b@c.cn", false},
      {"a b@c.cn", false},
      {QStringLiteral("林@c.cn"), false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(myVBString().IsEmail(c.email), c.expected) << S(c.email);
}

// The 18-character number of `body` (17 digits) with its check character.
QString WithCheck(const QString& body) {
  const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  // The weighted sum modulo 11 picks the check character. For 11010519491231002 the sum is 167,
  // the remainder is 2, and position 2 of the table is "X".
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += weights[i] * body[i].digitValue();
  return body + QChar(u"10X98765432"[sum % 11]);
}

TEST(VBStringChecks, IdentityNumberCheckCharacter) {
  // The last nine bodies differ in a digit of weight 2, so the sum grows by 2 from one to the next
  // and they reach nine different remainders.
  const QString bodies[] = {"11010519491231002", "44052418800101001", "32010619900307123",
                            "35012119851212000", "35012119851212001", "35012119851212002",
                            "35012119851212003", "35012119851212004", "35012119851212005",
                            "35012119851212006", "35012119851212007", "35012119851212008"};
  for (const QString& body : bodies) {
    const QString valid = WithCheck(body);
    EXPECT_TRUE(myVBString().isIdentityCardId(valid)) << S(valid);
    // Every other check character is rejected.
    for (QChar other : QStringLiteral("0123456789Xx")) {
      // Lower-case "x" stays among the wrong characters even where "X" is right, so the comparison
      // is exact.
      if (other == valid[17]) continue;
      EXPECT_FALSE(myVBString().isIdentityCardId(body + other)) << S(body + other);
    }
  }
  // Published examples, the first with the check character X.
  EXPECT_TRUE(myVBString().isIdentityCardId("11010519491231002X"));
  EXPECT_FALSE(myVBString().isIdentityCardId("11010519491231002x"));
  EXPECT_TRUE(myVBString().isIdentityCardId("440524188001010014"));
}

// Fifteen digits pass without a check character, even fifteen zeros; the weighted check applies to
// 18 characters. Other lengths are refused.
TEST(VBStringChecks, IdentityNumberLengths) {
  struct Case { QString id; bool expected; };
  const Case cases[] = {
      {"110105491231002", true},   // any 15 digits
      {"000000000000000", true},
      {"11010549123100A", false},  // 15 characters, not all digits
      {"1101051949123100", false},
      {"11010519491231002", false},    // 17
      {"11010519491231002X1", false},  // 19
      {"", false},
      {"1101051949123A002X", false},   // a weighted character that is not a digit
  };
  for (const Case& c : cases)
    EXPECT_EQ(myVBString().isIdentityCardId(c.id), c.expected) << S(c.id);
}

TEST(VBStringTextBox, TextBoxAddItemAppendsAParagraph) {
  // A widget can exist only while a QApplication does, so the test program has to create one
  // first.
  QPlainTextEdit box;
  myVBString().TextBoxAddItem(&box, "first");
  EXPECT_EQ(S(box.toPlainText()), "first");
  myVBString().TextBoxAddItem(&box, QStringLiteral("第二"));
  // CR LF and LF: the line break and an empty line before the new text.
  EXPECT_EQ(S(box.toPlainText()), S(QStringLiteral("first\n\n第二")));
  // characterCount includes the closing paragraph separator, so the last cursor position is one
  // less: here 10 characters and position 9.
  EXPECT_EQ(box.textCursor().position(), box.document()->characterCount() - 1);
  EXPECT_FALSE(box.textCursor().hasSelection());
}

TEST(VBStringMeasure, SizesInTwips) {
  // The expected sizes are computed from this same font object, so the test also holds where the
  // family is not installed and Qt substitutes another.
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(20);
  const QFontMetricsF m(font);
  const QString text = QStringLiteral("林权ab");
  // The pixel width is multiplied by the twips per pixel first and rounded afterwards; rounding
  // the pixels first could shift the result by several twips.
  EXPECT_EQ(myVBString().StringWidth(text, font),
            std::lrint(m.horizontalAdvance(text) * vb::Screen::TwipsPerPixelX()));
  EXPECT_EQ(myVBString().StringHeight(text, font), std::lrint(m.height() * vb::Screen::TwipsPerPixelY()));
  // For a text that is not blank the Mo variants agree with the plain ones.
  EXPECT_EQ(myVBString().StringWidthMo(text, font), myVBString().StringWidth(text, font));
  EXPECT_EQ(myVBString().StringHeightMo(text, font), myVBString().StringHeight(text, font));
  EXPECT_GT(myVBString().StringWidth(QStringLiteral("林权林权"), font),
            myVBString().StringWidth(QStringLiteral("林权"), font));
  // A blank text has no display width, so its Mo width is 0.
  EXPECT_EQ(myVBString().StringWidthMo("   ", font), 0);
  EXPECT_GT(myVBString().StringWidth("   ", font), 0);
  // Beyond 32,767 twips.
  EXPECT_GT(myVBString().StringWidth(QString(5000, u'W'), font), 32767);
}

}  // namespace
