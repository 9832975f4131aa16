// The one-placemark documents that the Google Earth view loads from
// memory: a point with its icon and label style, a line carried into
// WGS 84, and their descriptions; read back by GDAL's LIBKML driver and
// as XML.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>

#include "tests/kml/KmlFixture.h"
#include "tests/kml/KmlRead.h"

namespace {

using namespace kmltest;

// Builds one-placemark documents with WriteKMLPoint and WriteKMLLine and checks each result along
// two paths. Parse turns the returned text into a DOM, where element order, styles and exact
// strings are compared. Save puts the same text on disk so that GDAL can report the name, geometry
// type and vertices a KML reader gets from it. The line test also inspects the line object after
// the call, because the writer changes it.
class KmlPlacemarkTexts : public KmlFixture {
 protected:
  // The text saved as a file, for GDAL.
  QString Save(const QString& text, const QString& name) {
    // EXPECT is used because ASSERT needs a void function. The file closes when f goes out of
    // scope at the return, so the text is flushed before GDAL opens the path. Saving under a name
    // already used replaces the earlier content, which the description loop relies on for d.kml.
    const QString path = OutPath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }
  // The caller owns doc, so the tree stays alive while the returned root is being walked.
  // Namespace processing is left off, which is why xmlns can be read as an ordinary attribute.
  static QDomElement Parse(const QString& text, QDomDocument& doc) {
    EXPECT_TRUE(doc.setContent(text)) << text.toStdString();
    return doc.documentElement();
  }
  // Gives a null string unless the first child is a CDATA section, so a description written as
  // escaped text fails a comparison with non-empty HTML.
  static QString CData(const QDomElement& placemark) {
    const QDomElement d = placemark.firstChildElement(QStringLiteral("description"));
    return d.firstChild().isCDATASection() ? d.firstChild().toCDATASection().data() : QString();
  }
};

TEST_F(KmlPlacemarkTexts, PointDocumentHasItsStyleViewAndCoordinatesAndLibkmlReadsIt) {
  const QStringList none;
  const QString text = kml.WriteKMLPoint(118.25, 30.5, 500, QStringLiteral("定位点"), &none,
                                         QStringLiteral("ff0000ff"), 0.4,
                                         QStringLiteral("icons/man.png"),
                                         QStringLiteral("ff00ff00"), 0.4);
  QDomDocument doc;
  const QDomElement root = Parse(text, doc);
  EXPECT_EQ(root.tagName(), "kml");
  EXPECT_EQ(root.attribute("xmlns"), "http://www.opengis.net/kml/2.2");
  const QDomElement document = root.firstChildElement("Document");
  EXPECT_EQ(ChildNames(document), QStringList({"name", "Style", "Placemark"}));
  EXPECT_EQ(At(document, "name"), "定位点");
  const QDomElement style = document.firstChildElement("Style");
  EXPECT_EQ(style.attribute("id"), "Style1");
  EXPECT_EQ(At(style, "IconStyle/color"), "ff0000ff");
  EXPECT_EQ(At(style, "IconStyle/scale"), "0.4");
  EXPECT_EQ(At(style, "IconStyle/Icon/href"), "icons/man.png");
  EXPECT_EQ(At(style, "LabelStyle/color"), "ff00ff00");
  EXPECT_EQ(At(style, "LabelStyle/scale"), "0.4");
  const QDomElement p = document.firstChildElement("Placemark");
  // Comparing the whole name list checks the order of the elements as well as their presence.
  EXPECT_EQ(ChildNames(p), QStringList({"name", "LookAt", "description", "styleUrl", "Point"}));
  EXPECT_EQ(ChildNames(p.firstChildElement("LookAt")), QStringList({"longitude", "latitude", "range"}));
  EXPECT_EQ(At(p, "LookAt/range"), "500");
  EXPECT_EQ(At(p, "description"), "");
  EXPECT_EQ(At(p, "styleUrl"), "#Style1");
  // Longitude comes first, then latitude, then a zero altitude; the 500 passed in goes to the
  // LookAt range only. Both 118.25 and 30.5 are exact in binary, so comparing text is reliable.
  EXPECT_EQ(At(p, "Point/coordinates"), "118.25,30.5,0");

  const std::vector<ReadLayer> layers = ReadWithLibkml(Save(text, "point.kml"));
  ASSERT_EQ(layers.size(), 1u);
  ASSERT_EQ(layers[0].features.size(), 1u);
  const ReadFeature& f = layers[0].features[0];
  EXPECT_EQ(f.name, "定位点");
  EXPECT_EQ(f.geometryType, "POINT");
  ASSERT_EQ(f.vertices.size(), 1u);
  EXPECT_DOUBLE_EQ(f.vertices[0].first, 118.25);
  EXPECT_DOUBLE_EQ(f.vertices[0].second, 30.5);
  // The placemark refers to the document's one style.
  EXPECT_EQ(f.style, "@Style1");
}

TEST_F(KmlPlacemarkTexts, DescriptionEntriesBecomeParagraphsAndImages) {
  // An entry becomes an image when it starts with lower-case "picpath", and the rest of it is the
  // source: "picpath/照片/1.jpg" gives "/照片/1.jpg", and "picpath" alone gives an empty src.
  // "Picpath/x.jpg" and "pic" don't match and stay paragraphs. Paragraphs end with a newline,
  // images don't.
  const struct {
    QStringList entries;
    const char* cdata;
  } cases[] = {
      {{"A", "B"}, "<p><font color=red>A</font></p>\n<p><font color=red>B</font></p>\n"},
      {{"picpath/照片/1.jpg"}, "<img src=\"/照片/1.jpg\" width='240' />"},
      {{"Picpath/x.jpg", "pic", "picpath"},
       "<p><font color=red>Picpath/x.jpg</font></p>\n<p><font color=red>pic</font></p>\n<img src=\"\" width='240' />"},
      // Entries are HTML already: written as they are.
      {{"<b>粗</b> & 细"}, "<p><font color=red><b>粗</b> & 细</font></p>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cdata);
    const QString text = kml.WriteKMLPoint(1, 2, 3, "L", &c.entries, "ffffffff", 1, "a.png", "ffffffff", 1);
    QDomDocument doc;
    const QDomElement p = Parse(text, doc).firstChildElement("Document").firstChildElement("Placemark");
    EXPECT_EQ(CData(p), QString::fromUtf8(c.cdata));
    // LIBKML reads the description back whole.
    const std::vector<ReadLayer> layers = ReadWithLibkml(Save(text, "d.kml"));
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].features.size(), 1u);
    EXPECT_EQ(layers[0].features[0].description, QString::fromUtf8(c.cdata));
  }
  // No list at all: an empty description.
  QDomDocument doc;
  const QDomElement p = Parse(kml.WriteKMLPoint(1, 2, 3, "L", nullptr, "", 1, "", "", 1), doc)
                            .firstChildElement("Document")
                            .firstChildElement("Placemark");
  EXPECT_EQ(At(p, "description"), "");
}

TEST_F(KmlPlacemarkTexts, LineDocumentJoinsPartsFramesTheExtentAndHandsBackTheWgs84Line) {
  // Without a system: the coordinates as given, every tuple followed by a
  // blank, the range the larger side of the extent.
  mo::Line line;
  // The extent runs from 1 to 5 in x and from 1 to 4 in y over both parts, so the view centres on
  // 3, 2.5 with range 4. The one-point second part must still count, since it supplies both the
  // largest x and the smallest y.
  line.Parts().Add(Pts({{1, 2}, {3, 4}}));
  line.Parts().Add(Pts({{5, 1}}));
  const QStringList lines{"说明"};
  QString text = kml.WriteKMLLine(&line, mo::CoordSys(), "轨迹", &lines, "ff0000ff", 2.5);
  QDomDocument doc;
  QDomElement document = Parse(text, doc).firstChildElement("Document");
  EXPECT_EQ(ChildNames(document), QStringList({"name", "Style", "Placemark"}));
  EXPECT_EQ(ChildNames(document.firstChildElement("Style")), QStringList({"LineStyle"}));
  EXPECT_EQ(At(document, "Style/LineStyle/width"), "2.5");
  QDomElement p = document.firstChildElement("Placemark");
  EXPECT_EQ(ChildNames(p), QStringList({"name", "LookAt", "description", "styleUrl", "LineString"}));
  EXPECT_EQ(ChildNames(p.firstChildElement("LineString")), QStringList({"coordinates"}));
  EXPECT_EQ(At(p, "LineString/coordinates"), "1,2,0 3,4,0 5,1,0 ");
  EXPECT_EQ(At(p, "LookAt/longitude"), "3");
  EXPECT_EQ(At(p, "LookAt/latitude"), "2.5");
  EXPECT_EQ(At(p, "LookAt/range"), "4");
  EXPECT_EQ(CData(p), "<p><font color=red>说明</font></p>\n");

  // In the system's Gauss-Krüger zone: the caller's line becomes the WGS 84
  // line, where cs2cs puts it; the range stays in metres.
  const mo::CoordSys cs = SysCs();
  ASSERT_FALSE(cs.IsNothing());
  // The input is kept apart from the line because the call overwrites the line's points, and cs2cs
  // needs the projected values. The sides are 300 and 120 metres, hence the range of 300 below;
  // measured after conversion, it would be a tiny fraction of a degree.
  const std::vector<std::pair<double, double>> xy = {{38500000, 4400000}, {38500300, 4400120}};
  mo::Line road;
  road.Parts().Add(Pts({xy[0], xy[1]}));
  text = kml.WriteKMLLine(&road, cs, "林道", nullptr, "ff00ffff", 1);
  const auto wgs84 = Cs2cs(SysPrj(), xy);
  // The conversion must keep the parts and their point counts, and indexing the points below
  // depends on it.
  ASSERT_EQ(road.Parts().Count(), 1);
  ASSERT_EQ(road.Parts().Item(0).Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(road.Parts().Item(0).Item(i).X(), wgs84[i].first, 1e-8);
    EXPECT_NEAR(road.Parts().Item(0).Item(i).Y(), wgs84[i].second, 1e-8);
  }
  document = Parse(text, doc).firstChildElement("Document");
  EXPECT_EQ(At(document, "Placemark/LookAt/range"), "300");
  const std::vector<ReadLayer> layers = ReadWithLibkml(Save(text, "line.kml"));
  ASSERT_EQ(layers.size(), 1u);
  ASSERT_EQ(layers[0].features.size(), 1u);
  EXPECT_EQ(layers[0].features[0].name, "林道");
  EXPECT_EQ(layers[0].features[0].geometryType, "LINESTRING");
  ASSERT_EQ(layers[0].features[0].vertices.size(), 2u);
  // This checks the coordinates as written in the text, so it also fails if the writer prints too
  // few decimals, which the check on the line object can't notice.
  for (int i = 0; i < 2; ++i) {
    // Within a millimetre (1e-8 degrees is about 1 mm).
    EXPECT_NEAR(layers[0].features[0].vertices[i].first, wgs84[i].first, 1e-8);
    EXPECT_NEAR(layers[0].features[0].vertices[i].second, wgs84[i].second, 1e-8);
  }

  // No line: no document.
  EXPECT_EQ(kml.WriteKMLLine(nullptr, cs, "x", nullptr, "", 1), QString());
}

}  // namespace
