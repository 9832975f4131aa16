// The description of a placemark: the photo fields first (a heading and an
// image each, the photo copied into the photo folder when asked), then a
// line per text field, in the colour of the style, joined by line feeds in
// one CDATA section that keeps the document well-formed whatever the values
// hold.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "tests/kml/KmlFixture.h"

namespace {

using namespace kmltest;

class KmlDescription : public KmlFixture {
 protected:
  void SetUp() override {
    KmlFixture::SetUp();
    mPhoto = mData + QStringLiteral("/照片/a.jpg");
    ASSERT_TRUE(QDir().mkpath(mData + QStringLiteral("/照片")));
    QFile f(mPhoto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
  }

  // A point layer of two records with `style`: 甲 with the photo and a
  // value full of markup, 乙 with a photo that is not there and empty or
  // null values.
  void MakePoints(const ORVEXSymbol& style, const QString& name = QStringLiteral("点")) {
    MakeLayer(name, mo::moShapeTypePoint,
              {{"名称", mo::moString, 20}, {"照片", mo::moString, 200}, {"照片2", mo::moString, 200},
               {"备注", mo::moString, 40}, {"面积", mo::moDouble, 12, 2}},
              {{mo::Point(1, 1), {{"名称", "甲"}, {"照片", mPhoto}, {"照片2", mPhoto},
                                  {"备注", "<b>&amp;</b> ]]> 后"}, {"面积", 2.5}}},
               {mo::Point(2, 2), {{"名称", "乙"}, {"照片", mData + "/照片/无.jpg"}, {"照片2", ""},
                                  {"备注", ""}}}},
              mo::CoordSys(), style);
  }

  // The descriptions of the placemarks in the one folder; a null text for
  // a placemark without one.
  QStringList Descriptions(const QString& path) {
    QStringList out;
    const std::vector<QDomElement> folders = Folders(Document(path));
    if (folders.size() != 1) {
      ADD_FAILURE() << folders.size() << " folders";
      return out;
    }
    for (const QDomElement& p : Placemarks(folders[0])) {
      const QDomElement d = p.firstChildElement(QStringLiteral("description"));
      out << (d.isNull() ? QString() : d.text());
    }
    return out;
  }

  QString mPhoto;
};

QString Line(const QString& color, const QString& text) {
  return QStringLiteral("<p><font color=") + color + QLatin1Char('>') + text + QStringLiteral("</font></p>");
}

QString Image(const QString& link, int width = 240) {
  return QStringLiteral("<img src=\"") + link + QStringLiteral("\" width='") + QString::number(width) +
         QStringLiteral("' />");
}

// The lines of each record's description by the style's lists and flags.
TEST_F(KmlDescription, LinesFollowTheStylesListsInOrder) {
  const QString missing = mData + QStringLiteral("/照片/无.jpg");
  const struct {
    const char* name;
    QStringList textFields, pictureFields;
    QString color;
    int width, loadMissing;
    QStringList first, second;  // lines of the two records; empty: no description
  } cases[] = {
      {"the defaults: the record number in red", {"FeatureID"}, {}, "红色", 240, 0,
       {Line("red", "FeatureID=0")}, {Line("red", "FeatureID=1")}},
      {"nothing to show", {}, {}, "红色", 240, 0, {}, {}},
      {"fields the records lack", {"编号"}, {"图片"}, "红色", 240, 1, {}, {}},
      {"photos, then texts; values as HTML text", {"备注", "面积"}, {"照片"}, "绿色", 240, 0,
       {Line("green", "照片:"), Image(mPhoto), Line("green", "备注=&lt;b&gt;&amp;amp;&lt;/b&gt; ]]&gt; 后"),
        Line("green", "面积=2.5")},
       {Line("green", "备注="), Line("green", "面积=")}},
      {"a missing photo is listed when asked, by its stored path", {}, {"照片", "照片2"}, "紫色", 0, 1,
       {Line("blue", "照片:"), Image(mPhoto, 0), Line("blue", "照片2:"), Image(mPhoto, 0)},
       {Line("blue", "照片:"), Image(missing, 0), Line("blue", "照片2:"), Image(QString(), 0)}},
      {"a missing photo is left out otherwise", {}, {"照片", "照片2"}, "白色", 120, 0,
       {Line("white", "照片:"), Image(mPhoto, 120), Line("white", "照片2:"), Image(mPhoto, 120)}, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    map = std::make_unique<mo::Map>();
    ORVEXSymbol style;
    style.DescriptionTextFields = c.textFields;
    style.DescriptionPictureFields = c.pictureFields;
    style.DescriptionColor = c.color;
    style.DescriptionPictureWidth = c.width;
    style.DescriptionLoadNoFilePictureInfo = c.loadMissing;
    MakePoints(style, QStringLiteral("点%1").arg(n));
    const QString path = OutPath(QStringLiteral("d%1.kml").arg(n++));
    Export(path);
    const QStringList texts = Descriptions(path);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], c.first.isEmpty() ? QString() : c.first.join(QLatin1Char('\n')));
    EXPECT_EQ(texts[1], c.second.isEmpty() ? QString() : c.second.join(QLatin1Char('\n')));
  }
  EXPECT_EQ(FilesBelow(mOut).filter(QStringLiteral("_Files")), QStringList());
}

// With copying, every image line that links an existing photo gets its own
// copy under the next free name; a missing photo is linked by its stored
// path and not copied.
TEST_F(KmlDescription, CopiedPhotosEachTakeTheNextFreeName) {
  InstallSymbols();
  ORVEXSymbol style;
  style.DescriptionTextFields = {};
  style.DescriptionPictureFields = {QStringLiteral("照片"), QStringLiteral("照片2")};
  style.DescriptionLoadNoFilePictureInfo = 1;
  MakePoints(style);
  Export(OutPath("forest.kml"), true);
  const QStringList texts = Descriptions(OutPath("forest.kml"));
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[0], QStringList({Line("red", "照片:"), Image("forest_Files/a.jpg"), Line("red", "照片2:"),
                                   Image("forest_Files/a(1).jpg")})
                          .join('\n'));
  EXPECT_EQ(texts[1], QStringList({Line("red", "照片:"), Image(mData + "/照片/无.jpg"), Line("red", "照片2:"),
                                   Image(QString())})
                          .join('\n'));
  EXPECT_EQ(FilesBelow(OutPath("forest_Files")), QStringList({"a(1).jpg", "a.jpg", "man.png"}));
  EXPECT_EQ(ReadBytes(OutPath("forest_Files/a(1).jpg")), "jpeg");
}

// Markup in a value, a field name or a photo's path is text to the viewer:
// the description read from the file (XML) and shown as HTML gives the
// value as typed, and an image keeps its whole path.
TEST_F(KmlDescription, MarkupInValuesShowsAsTyped) {
  const QString folder = mData + QStringLiteral("/a&b \"c\" 'd'");
  const QString photo = folder + QStringLiteral("/<x>.jpg");
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile f(photo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ORVEXSymbol style;
  style.DescriptionTextFields = {QStringLiteral("名称"), QStringLiteral("<i>")};
  style.DescriptionPictureFields = {QStringLiteral("照片")};
  const QString typed[] = {QStringLiteral("<b>&\"'"), QStringLiteral("a]]>b &amp; <!-- c --> </font></p>")};
  MakeLayer("点", mo::moShapeTypePoint, {{"名称", mo::moString, 60}, {"<i>", mo::moString, 60}, {"照片", mo::moString, 200}},
            {{mo::Point(1, 1), {{"名称", typed[0]}, {"<i>", typed[1]}, {"照片", photo}}}}, mo::CoordSys(), style);
  Export(OutPath("forest.kml"));

  QFile file(OutPath("forest.kml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader reader(&file);
  QString html;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QStringLiteral("description")) html = reader.readElementText();
  }
  ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  QTextDocument shown;
  shown.setHtml(html);
  QStringList lines;
  for (QTextBlock block = shown.begin(); block.isValid(); block = block.next())
    if (!block.text().trimmed().isEmpty()) lines << block.text().trimmed();
  // The heading with its image (shown as one object), then the two values.
  EXPECT_EQ(lines, QStringList({QStringLiteral("照片:") + QChar(QChar::ObjectReplacementCharacter),
                                QStringLiteral("名称=") + typed[0], QStringLiteral("<i>=") + typed[1]}));
  // The image is the photo's whole path.
  const QString source = html.section(QStringLiteral("src=\""), 1).section(QLatin1Char('"'), 0, 0);
  QTextDocument link;
  link.setHtml(source);
  EXPECT_EQ(link.toPlainText(), photo);
}

// A value that holds "]]>" or characters XML cannot carry still gives a
// well-formed document whose texts read back as written, less those
// characters.
TEST_F(KmlDescription, AnyValueKeepsTheDocumentWellFormed) {
  QByteArray bytes;
  {
    QXmlStreamWriter xml(&bytes);
    xml.writeStartElement(QStringLiteral("Placemark"));
    MoKml::AddElement(xml, QStringLiteral("name"), QStringLiteral("a") + QChar(0) + QStringLiteral("b\x01<&>"));
    xml.writeStartElement(QStringLiteral("description"));
    MoKml::AddCData(xml, QStringLiteral("x]]>y]]]]>z") + QChar(0xD800));
    xml.writeEndElement();
    MoKml::AddElement(xml, QStringLiteral("styleUrl"), QString());
    xml.writeEndElement();
  }
  QXmlStreamReader reader(bytes);
  QStringList texts;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() != QStringLiteral("Placemark"))
      texts << reader.readElementText();
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << bytes.constData();
  EXPECT_EQ(texts, QStringList({"ab<&>", "x]]>y]]]]>z", ""}));
  EXPECT_TRUE(bytes.contains("<styleUrl/>"));
}

}  // namespace
