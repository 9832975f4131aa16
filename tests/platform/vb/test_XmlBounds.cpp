// The bounds on an XML document read from a file: each bound found where it
// is broken, and markup that only looks like elements (comments, CDATA,
// declarations, quoted values) not counted.

#include <gtest/gtest.h>

#include <QStringEncoder>

#include "platform/vb/XmlBounds.h"

namespace {

constexpr vb::XmlLimits kSmall{4096, 4, 3, 16, 10};

TEST(XmlBounds, EachBoundIsFoundAndOnlyMarkupCounts) {
  using vb::XmlBound;
  const struct {
    const char* what;
    QByteArray xml;
    XmlBound bound;
  } cases[] = {
      {"within every bound", R"(<?xml version="1.0"?><a b="1" c='2' d = "3"><b/><c>x</c></a>)", XmlBound::None},
      {"four attributes", R"(<a b="" c="" d="" e=""/>)", XmlBound::Attributes},
      {"four attributes on a later element", R"(<a><b/><c b="" c="" d="" e=""></c></a>)", XmlBound::Attributes},
      {"a '>' inside a value does not end the element", R"(<a b="x>y" c="1" d="2" e="3"/>)", XmlBound::Attributes},
      {"five levels", "<a><b><c><d><e/></d></c></b></a>", XmlBound::Depth},
      {"four levels, many times", "<a><b><c><d/><d/></c><c><d/></c></b></a>", XmlBound::None},
      {"a value of 17 bytes", R"(<a b="12345678901234567"/>)", XmlBound::Attribute},
      {"a name of 17 bytes", R"(<a b2345678901234567=""/>)", XmlBound::Attribute},
      {"an element name of 17 bytes", "<a2345678901234567/>", XmlBound::Attribute},
      {"eleven elements", "<a><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/></a>", XmlBound::Elements},
      {"a document of 4097 bytes", "<a>" + QByteArray(4090, 'x') + "</a>", XmlBound::Bytes},
      {"elements in a comment", R"(<a><!-- <b c="" d="" e="" f=""><c><d><e><f> --></a>)", XmlBound::None},
      {"elements in CDATA", R"(<a><![CDATA[<b c="" d="" e="" f=""><c><d><e><f>]]></a>)", XmlBound::None},
      {"an internal subset",
       R"(<!DOCTYPE a [<!ENTITY x "<b c='' d='' e='' f=''>"> <!-- ] > -->]><a>&x;</a>)", XmlBound::None},
      {"processing instructions", R"(<?p <b c="" d="" e="" f=""> ?><a/>)", XmlBound::None},
      {"elements after a comment", R"(<!-- x --><a b="" c="" d="" e=""/>)", XmlBound::Attributes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vb::CheckXml(c.xml, kSmall), c.bound);
    EXPECT_EQ(vb::CheckXml(QString::fromUtf8(c.xml), kSmall), c.bound) << "the same on the text";
  }
}

// Documents in other encodings are checked in their characters: UTF-16 as
// the parser decodes it, and GBK, where a character's second byte may read
// as "]" and end a CDATA section too early for a check of the bytes.
TEST(XmlBounds, OtherEncodingsAreCheckedInTheirCharacters) {
  QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  const QByteArray wide = utf16(QStringLiteral(R"(<a b="" c="" d="" e=""/>)"));
  EXPECT_EQ(vb::CheckXml(wide, kSmall), vb::XmlBound::Attributes);
  EXPECT_EQ(vb::CheckXml(QByteArray(utf16(QStringLiteral("<a><b/></a>"))), kSmall), vb::XmlBound::None);

  // 0x81 0x5D is one GBK character; the CDATA section ends at the real
  // "]]>" only, and the element after it has four attributes.
  const QByteArray gbk = QByteArray(R"(<?xml version="1.0" encoding="GBK"?><r><![CDATA[)") + "\x81\x5D" +
                         R"(]><!--]]><e a="" b="" c="" d=""/><!---->)" + "</r>";
  EXPECT_EQ(vb::CheckXml(gbk, kSmall), vb::XmlBound::Attributes);
}

TEST(XmlBounds, TheTextNamesTheBound) {
  EXPECT_EQ(vb::XmlBoundText(vb::XmlBound::Bytes, vb::kSettingsXml), QStringLiteral("大于1 MB"));
  EXPECT_EQ(vb::XmlBoundText(vb::XmlBound::Attribute, vb::kSettingsXml), QStringLiteral("有属性长于64 KB"));
  EXPECT_EQ(vb::XmlRefusalText(QStringLiteral("/a/%1.kml"), vb::XmlBound::Attributes, vb::kKmlXml),
            QStringLiteral("文件“/a/%1.kml”有元素的属性超过64个，不予读取。"));
  EXPECT_TRUE(vb::XmlRefusalText(QStringLiteral("x"), vb::XmlBound::None, vb::kKmlXml).isEmpty());
}

}  // namespace
