#include <gtest/gtest.h>

#include "foundation/VBUtf8Format.h"

namespace {

std::string S(const QString& s) { return s.toStdString(); }

QString Decode(const QString& s) { return VBUtf8Format().UTF8Decode(s).toString(); }

TEST(VBUtf8Format, EncodeKeepsLettersAndDigitsAndEscapesTheRest) {
  struct Case { QString text, encoded; };
  const Case cases[] = {
      {"a b", "a%20b"},
      {QStringLiteral("中文"), "%E4%B8%AD%E6%96%87"},
      {"Az09", "Az09"},
      {"a/b?c=1&d", "a%2Fb%3Fc%3D1%26d"},
      {"%", "%25"},
      {QStringLiteral("x\ty\r"), "x%09y%0D"},  // below 0x10: two hex digits
      {QString(QChar(0x7F)), "%7F"},
      {QStringLiteral("é"), "%C3%A9"},          // 0x80-0x7FF: two bytes
      {QString(QChar(0x7FF)), "%DF%BF"},
      {QString(QChar(0x800)), "%E0%A0%80"},     // three bytes from 0x800
      {QStringLiteral("ａ"), "%EF%BD%81"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    QString s = c.text;
    EXPECT_EQ(S(VBUtf8Format().UTF8Encode(s)), S(c.encoded)) << S(c.text);
  }
}

TEST(VBUtf8Format, EncodeTrimsTheCallersText) {
  QString s = QStringLiteral("  x  ");
  EXPECT_EQ(S(VBUtf8Format().UTF8Encode(s)), "x");
  EXPECT_EQ(S(s), "x");
  QString inner = QStringLiteral(" a b ");
  EXPECT_EQ(S(VBUtf8Format().UTF8Encode(inner)), "a%20b");
  EXPECT_EQ(S(inner), "a b");
}

TEST(VBUtf8Format, DecodeTurnsThreeByteGroupsBack) {
  struct Case { QString encoded, decoded; };
  const Case cases[] = {
      {"%E4%B8%AD%E6%96%87", QStringLiteral("中文")},
      {"a%20b", "a%20b"},                          // single escapes stay
      {"%E4%B8%ADx%E6%96", QStringLiteral("中x%E6%96")},  // the incomplete group stays
      {"%E4x%E4%B8%AD", "%E4x%E4%B8%AD"},          // an incomplete group first: nothing decoded
      {"%e4%B8%AD", "%e4%B8%AD"},                  // "%E" is exact
      {"%E4%b8%ad", QStringLiteral("中")},         // the other digits in either case
      {"a\r%E4%B8%AD\r\n", QStringLiteral("a\r中\r\n")},
      {"%C3%A9%E4%B8%AD", QStringLiteral("%C3%A9中")},  // two-byte groups are not decoded
      {"", ""},
      // An overlong group decoding to "%" starts a new group with the text after it.
      {"%E0%80%A5E4%B8%AD", QStringLiteral("中")},
      // One decoding to "E" completes a "%E" with the "%" before it.
      {"%%E0%81%854%B8%AD", QStringLiteral("中")},
  };
  for (const Case& c : cases) EXPECT_EQ(S(Decode(c.encoded)), S(c.decoded)) << S(c.encoded);
}

TEST(VBUtf8Format, EncodedTextDecodesToTheSameText) {
  // Everything from 0x800 up encodes as three-byte groups, which decode back.
  QString text = QStringLiteral("林权证编号");
  text += QChar(0x800);
  text += QChar(0xFFFF);
  text += QStringLiteral("😀");  // each UTF-16 half is a group of its own
  QString s = text;
  EXPECT_EQ(S(Decode(VBUtf8Format().UTF8Encode(s))), S(text));

  QString longText = QString(40000, QChar(0x6797));
  QString encoded = VBUtf8Format().UTF8Encode(longText);
  EXPECT_EQ(encoded.size(), 40000 * 9);
  EXPECT_EQ(Decode(encoded), longText);
}

TEST(VBUtf8Format, DecodeKeepsNull) {
  EXPECT_FALSE(VBUtf8Format().UTF8Decode(QVariant()).isValid());
  EXPECT_EQ(VBUtf8Format().UTF8Decode(QVariant(12)).toString(), QStringLiteral("12"));
}

}  // namespace
