// The ANSI code page (GBK): encoding, decoding, byte lengths and Asc/Chr.

#include <gtest/gtest.h>

#include <string>

#include "platform/vb/Ansi.h"
#include "platform/vb/Strings.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }
QByteArray B(std::initializer_list<int> bytes) {
  QByteArray b;
  for (int x : bytes) b.append(static_cast<char>(x));
  return b;
}

TEST(Ansi, EncodesChineseInTwoBytesAndAsciiInOne) {
  EXPECT_EQ(vb::ansi::Encode(U("林权证abc")),
            B({0xC1, 0xD6, 0xC8, 0xA8, 0xD6, 0xA4, 'a', 'b', 'c'}));
  EXPECT_EQ(vb::ansi::Encode(U("·—")), B({0xA1, 0xA4, 0xA1, 0xAA}));
  EXPECT_EQ(vb::ansi::Encode(U("￥")), B({0xA3, 0xA4}));
  EXPECT_EQ(vb::ansi::Encode(QString()), QByteArray());
}

TEST(Ansi, CharactersOutsideGbkBecomeOneQuestionMark) {
  EXPECT_EQ(vb::ansi::Encode(U("a한b")), QByteArray("a?b"));
  EXPECT_EQ(vb::ansi::Encode(U("林😀")), B({0xC1, 0xD6, '?'}));  // a surrogate pair: one "?"
}

TEST(Ansi, ByteLengthIsTheLengthOfTheEncodedText) {
  const char* texts[] = {"", "abc", "林权证abc", "嘎查村 12-3号", "a한b", "林😀", "·—￥"};
  for (const char* t : texts) {
    EXPECT_EQ(vb::ansi::ByteLen(U(t)), vb::ansi::Encode(U(t)).size()) << t;
  }
  EXPECT_EQ(vb::ansi::ByteLen(U("林权证abc")), 9);
  EXPECT_TRUE(vb::ansi::IsDoubleByte(U("林")[0].unicode()));
  EXPECT_FALSE(vb::ansi::IsDoubleByte(u'a'));
  EXPECT_FALSE(vb::ansi::IsDoubleByte(U("한")[0].unicode()));
}

TEST(Ansi, DecodeReversesEncodeAndMarksInvalidBytes) {
  const QString mixed = U("内蒙古 林权证 No.12 ·—￥");
  EXPECT_EQ(vb::ansi::Decode(vb::ansi::Encode(mixed)), mixed);
  // 0xFF is no GBK byte; a lead byte at the end of the data has no trail.
  EXPECT_EQ(vb::ansi::Decode(B({'a', 0xFF, 'b'})), U("a\xEF\xBF\xBD" "b"));
  EXPECT_EQ(vb::ansi::Decode(B({'a', 0xC1})), U("a\xEF\xBF\xBD"));
  // An invalid trail byte: the lead byte alone is invalid, the next byte reads on its own.
  EXPECT_EQ(vb::ansi::Decode(B({0xC1, 0x20})), U("\xEF\xBF\xBD "));
}

TEST(Ansi, AscAndChrOfADoubleByteCharacter) {
  // 林 is C1 D6: Asc gives the code as a signed 16-bit number.
  EXPECT_EQ(vb::Asc(U("林权")), static_cast<qint16>(0xC1D6));
  EXPECT_EQ(vb::Asc(U("林")), -15914);
  EXPECT_EQ(vb::Asc(U("A")), 65);
  EXPECT_EQ(vb::Asc(QString()), 0);
  EXPECT_EQ(vb::Asc(U("한")), 63);  // not in GBK: "?"
  EXPECT_EQ(vb::Chr(-15914), U("林"));
  EXPECT_EQ(vb::Chr(0xC1D6), U("林"));
  EXPECT_EQ(vb::Chr(65), U("A"));
  EXPECT_EQ(vb::Chr(0xC1), QString());  // a lead byte alone decodes to nothing
  EXPECT_EQ(vb::Chr(vb::Asc(U("证"))), U("证"));
  EXPECT_EQ(vb::AscW(U("林")), 0x6797);
  EXPECT_EQ(vb::ChrW(0x6797), U("林"));
}

}  // namespace
