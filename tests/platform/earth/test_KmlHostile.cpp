// The globe's KML reader on hostile documents: nesting far deeper than its
// walks may go, positions off the earth, and what the view is then given to
// draw. Plain tests of the model, no globe.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/earth/ApplicationGE.h"

namespace {

// `levels` nested elements `name` between `head` and `tail`, with `inner`
// in the innermost.
QByteArray Nested(const QByteArray& head, const QByteArray& name, int levels, const QByteArray& inner,
                  const QByteArray& tail) {
  QByteArray out = head;
  out.reserve(head.size() + levels * (2 * name.size() + 5) + inner.size() + tail.size());
  for (int i = 0; i < levels; ++i) out += '<' + name + '>';
  out += inner;
  for (int i = 0; i < levels; ++i) out += "</" + name + '>';
  return out + tail;
}

const QByteArray kPoint = "<Placemark><Point><coordinates>111,40</coordinates></Point></Placemark>";

// Elements nest at most 64 levels, the root being the first; deeper
// documents are refused whole instead of being walked level by level.
TEST(KmlHostile, NestingBeyondSixtyFourLevelsIsRefused) {
  const struct {
    const char* name;
    QByteArray text;
    bool read;
  } cases[] = {
      {"63 folders under the root", Nested("<kml>", "Folder", 63, {}, "</kml>"), true},
      {"64 folders under the root", Nested("<kml>", "Folder", 64, {}, "</kml>"), false},
      {"a placemark's name at the 64th level",
       Nested("<kml>", "Folder", 61, "<Placemark><name>a</name></Placemark>", "</kml>"), true},
      {"a point's coordinates at the 65th", Nested("<kml>", "Folder", 61, kPoint, "</kml>"), false},
      {"50,000 folders", Nested("<kml><Document>", "Folder", 50000, kPoint, "</Document></kml>"), false},
      {"200,000 multi-geometries", Nested("<kml><Placemark>", "MultiGeometry", 200000, {}, "</Placemark></kml>"),
       false},
      {"200,000 unknown elements", Nested("<kml><Document>", "x", 200000, {}, "</Document></kml>"), false},
      {"a folder as the root", Nested({}, "Folder", 65, {}, {}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bool(earth::ReadKmlBytes(c.text, 1)), c.read);
  }

  // Opened as a file: refused, nothing loaded.
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("deep.kml")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(cases[4].text);
  file.close();
  earth::ApplicationGE client;
  EXPECT_FALSE(client.OpenKmlFile(file.fileName(), 1));
  EXPECT_EQ(client.DocumentCount(), 0);
}

// A client that keeps the texts it was given to draw.
class Drawn : public earth::ApplicationGE {
 public:
  QList<QByteArray> texts;

 protected:
  void ShowDocument(const std::shared_ptr<earth::FeatureGE>&, const QByteArray& kml, const QString&) override {
    texts.append(kml);
  }
};

// The points of the feature's first geometry.
QList<QPointF> Part(const std::shared_ptr<earth::FeatureGE>& f) {
  if (!f || f->Geometry().isEmpty() || f->Geometry()[0].parts.isEmpty()) return {};
  return f->Geometry()[0].parts[0];
}

// A position is a longitude in -180..180 and a latitude in -90..90; any
// other tuple is passed over, in the model and in what the view draws.
TEST(KmlHostile, PositionsOffTheEarthArePassedOverInTheModelAndTheView) {
  const QByteArray text =
      "<kml><Document><name>县</name>"
      "<Placemark><name>线</name><description><![CDATA[<b>200,100</b>]]></description><LineString><coordinates>"
      "1,2 200,100 1e308,5 -180,-90 181,0 0,90.5 inf,1 180,90 3,4,5 nan,2 0,-91</coordinates></LineString></Placemark>"
      "<Placemark><name>点</name><Point><coordinates>200,100</coordinates></Point></Placemark>"
      "<Placemark><name>面</name><Polygon><outerBoundaryIs><LinearRing><coordinates>"
      "10,10 11,10 11,11 1e308,1e308 10,10</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"
      "</Document></kml>";
  const QList<QPointF> line = {{1, 2}, {-180, -90}, {180, 90}, {3, 4}};
  const QList<QPointF> ring = {{10, 10}, {11, 10}, {11, 11}, {10, 10}};

  Drawn client;
  ASSERT_TRUE(client.LoadKmlData(QString::fromUtf8(text)));
  const auto doc = client.GetTemporaryPlaces()->Children().value(0);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->Children().size(), 3);
  EXPECT_EQ(Part(doc->Children()[0]), line);
  EXPECT_TRUE(doc->Children()[1]->Geometry().isEmpty()) << "a point off the earth is no point";
  EXPECT_EQ(Part(doc->Children()[2]), ring);
  EXPECT_EQ(doc->Extent(), QRectF(QPointF(-180, -90), QPointF(180, 90)));

  // The view draws the same: its text holds the tuples taken and nothing
  // else of the coordinates; the rest of the document is kept.
  ASSERT_EQ(client.texts.size(), 1);
  const QByteArray drawn = client.texts[0];
  EXPECT_TRUE(drawn.contains("<coordinates>1,2 -180,-90 180,90 3,4,5</coordinates>")) << drawn.toStdString();
  EXPECT_TRUE(drawn.contains("<coordinates>10,10 11,10 11,11 10,10</coordinates>"));
  EXPECT_TRUE(drawn.contains("<![CDATA[<b>200,100</b>]]>"));
  EXPECT_FALSE(drawn.contains("1e308"));
  const auto again = earth::ReadKmlBytes(drawn, 2);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->Children().size(), 3);
  EXPECT_EQ(Part(again->Children()[0]), line);
  EXPECT_EQ(again->Children()[1]->Name(), QStringLiteral("点"));

  // A document whose tuples are all taken goes to the view as it came.
  const QByteArray good = "<?xml version=\"1.0\"?>\n<kml> <Placemark><Point><coordinates> 111,40,0 </coordinates>"
                          "</Point></Placemark></kml>";
  ASSERT_TRUE(client.LoadKmlData(QString::fromUtf8(good)));
  EXPECT_EQ(client.texts.value(1), good);
}

}  // namespace
