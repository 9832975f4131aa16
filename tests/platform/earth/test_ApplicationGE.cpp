// The client's model of loaded KML: features numbered in document order
// (the page numbers them the same way), names, visibility, own views,
// styles through urls and style maps, geometry with bad tuples passed over,
// files in other encodings, and what is not KML.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cstdlib>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/earth/ApplicationGE.h"
#include "platform/earth/EarthClient.h"
#include "platform/vb/Ansi.h"

namespace {

// In document order the numbers are 0 for the document, 1 for the folder, 2 and 3 for its two
// placemarks and 4 for the last placemark. The style map lists its highlight pair first, with a
// url that matches no style, so a reader that took the first pair instead of the normal one would
// be caught.
const char kDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>县</name>
  <Style id="red"><LineStyle><color>ff0000ff</color><width>3</width></LineStyle>
    <PolyStyle><color>7f00ff00</color><fill>0</fill></PolyStyle></Style>
  <StyleMap id="map"><Pair><key>highlight</key><styleUrl>#none</styleUrl></Pair>
    <Pair><key>normal</key><styleUrl>#red</styleUrl></Pair></StyleMap>
  <Folder><name>图层</name><visibility>0</visibility>
    <Placemark><name>甲</name><styleUrl>#map</styleUrl>
      <LookAt><longitude>111.5</longitude><latitude>40.5</latitude><range>800</range><tilt>30</tilt>
        <heading>45</heading></LookAt>
      <Polygon><outerBoundaryIs><LinearRing><coordinates>
        111,40,0 112,40,0 bad 112,41 111,41,0 111,40,0</coordinates></LinearRing></outerBoundaryIs>
        <innerBoundaryIs><LinearRing><coordinates>111.2,40.2 111.4,40.2 111.4,40.4 111.2,40.2
        </coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>
    <Placemark><name>乙</name><Style><LineStyle><color>ffff0000</color></LineStyle></Style>
      <MultiGeometry><Point><coordinates>111.5,40.5,0</coordinates></Point>
        <LineString><coordinates>111,40 112,41</coordinates></LineString></MultiGeometry></Placemark>
  </Folder>
  <Placemark><name>丙</name><styleUrl>#red</styleUrl></Placemark>
</Document></kml>)";

TEST(KmlModel, ReadsFeaturesInDocumentOrderWithTheirViewsStylesAndGeometry) {
  const auto doc = earth::ReadKml(QString::fromUtf8(kDocument), 7);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Name(), QStringLiteral("县"));
  EXPECT_EQ(doc->Number(), 0);
  ASSERT_EQ(doc->Children().size(), 2);
  const auto folder = doc->Children()[0];
  EXPECT_EQ(folder->Name(), QStringLiteral("图层"));
  EXPECT_EQ(folder->Visibility(), 0);
  EXPECT_EQ(folder->Number(), 1);
  const auto a = folder->Children()[0], b = folder->Children()[1], c = doc->Children()[1];
  // Numbering goes down before it goes on: both placemarks in the folder are counted before the
  // folder's next sibling, which therefore gets 4 and not 2.
  EXPECT_EQ(QList<int>({a->Number(), b->Number(), c->Number()}), QList<int>({2, 3, 4}));
  EXPECT_EQ(a->DocumentId(), 7);
  // Showing depends on the features above as well: the placemark sets no visibility itself, but
  // its folder has 0.
  EXPECT_FALSE(a->Showing()) << "its folder is hidden";

  EXPECT_EQ(a->HasView(), 1);
  EXPECT_EQ(a->View().FocusPointLongitude, 111.5);
  EXPECT_EQ(a->View().Range, 800);
  EXPECT_EQ(a->View().Tilt, 30);
  EXPECT_EQ(a->View().Azimuth, 45);
  // A feature without a LookAt reports no view of its own, even when a sibling has one.
  EXPECT_EQ(b->HasView(), 0);

  // The style map's normal style; an inline style; a plain url.
  EXPECT_EQ(a->Style().lineColor, 0xff0000ffu);
  EXPECT_EQ(a->Style().lineWidth, 3);
  // Colours keep KML's digit order of alpha, blue, green, red: 7f00ff00 is green at alpha 127, and
  // ff0000ff above is opaque red. The fill flag is kept apart from the colour, so the colour is
  // still read when fill is 0.
  EXPECT_EQ(a->Style().polyColor, 0x7f00ff00u);
  EXPECT_FALSE(a->Style().fill);
  EXPECT_EQ(b->Style().lineColor, 0xffff0000u);
  EXPECT_EQ(c->Style().lineColor, 0xff0000ffu);

  ASSERT_EQ(a->Geometry().size(), 1);
  const earth::KmlGeometry& polygon = a->Geometry()[0];
  EXPECT_EQ(polygon.kind, earth::KmlGeometry::Polygon);
  ASSERT_EQ(polygon.parts.size(), 2);
  // Six tuples are written and "bad" is dropped, which leaves five. The next one, 112,41, moves up
  // to index 2 and is accepted without an altitude.
  EXPECT_EQ(polygon.parts[0].size(), 5) << "the bad tuple is passed over";
  EXPECT_EQ(polygon.parts[0][2], QPointF(112, 41));
  // The outer ring is part 0 and the hole follows as part 1. The closing point that repeats the
  // first is kept, so a triangle has four points.
  EXPECT_EQ(polygon.parts[1].size(), 4);
  // A MultiGeometry is not an entry itself: its members are laid out in the order they are
  // written.
  ASSERT_EQ(b->Geometry().size(), 2);
  EXPECT_EQ(b->Geometry()[0].kind, earth::KmlGeometry::Point);
  EXPECT_EQ(b->Geometry()[1].kind, earth::KmlGeometry::Line);
  EXPECT_TRUE(c->Geometry().isEmpty());
}

TEST(KmlModel, WrapsSeveralTopFeaturesAndRefusesWhatIsNotKml) {
  const auto doc = earth::ReadKml(QStringLiteral(
      "<kml><Placemark><name>一</name></Placemark><Placemark><name>二</name></Placemark></kml>"), 1);
  ASSERT_TRUE(doc);
  // Two features side by side need a common parent, which borrows the name of the first. As it
  // stands for no element it uses up no number, so the children get 0 and 1.
  EXPECT_EQ(doc->Name(), QStringLiteral("一"));
  EXPECT_EQ(doc->Number(), -1) << "the wrapper has no element";
  EXPECT_EQ(doc->Children().size(), 2);
  EXPECT_EQ(doc->Children()[1]->Number(), 1);
  // In turn: nothing at all, another root element, a document cut off before its end, plain text,
  // and a kml element with no feature in it.
  for (const char* text : {"", "<html><body/></html>", "<kml><Document>", "not xml", "<kml/>"})
    EXPECT_FALSE(earth::ReadKml(QString::fromUtf8(text), 1)) << text;
}

// A client that keeps what it was asked to show.
class Model : public earth::ApplicationGE {
 public:
  QList<QPair<QString, int>> shown;

 protected:
  // Records the value at the moment of the call, so the list shows how often and in which order
  // changes were passed on.
  void ShowVisibility(const earth::FeatureGE& f) override { shown.append({f.Name(), f.Visibility()}); }
};

TEST(KmlModel, OpensFilesInTheirDeclaredEncodingAndFindsFeaturesByName) {
  QTemporaryDir dir;
  const QString gbk = dir.filePath(QStringLiteral("gbk.kml"));
  {
    // The inner block ends the file's life, which closes it and writes out its bytes before the
    // model opens it. The names can be read back only if the encoded bytes fit the GBK
    // declaration.
    QFile f(gbk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vb::ansi::Encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><kml><Document><name>林区</name>"
                                  "<Placemark><name>小班</name></Placemark></Document></kml>")));
  }
  Model model;
  EXPECT_FALSE(model.OpenKmlFile(dir.filePath(QStringLiteral("missing.kml")), 1));
  ASSERT_TRUE(model.OpenKmlFile(gbk, 1));
  ASSERT_TRUE(model.LoadKmlData(QStringLiteral("<kml><Document><name>小班</name></Document></kml>")));
  // The missing file left no document behind, so just the two successful loads count.
  EXPECT_EQ(model.DocumentCount(), 2);
  // Two features have this name: a placemark inside the first document and the second document
  // itself. A search by levels would meet the second document first; going through the first
  // document to its end finds the placemark.
  const auto first = model.GetFeatureByName(QStringLiteral("小班"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->DocumentId(), 1) << "depth first: the placemark of the first document";
  first->SetVisibility(0);
  first->SetVisibility(0);  // no change, nothing shown again
  // One entry means that loading reported nothing, the first call was a change, and the repeated
  // one was dropped.
  EXPECT_EQ(model.shown, (QList<QPair<QString, int>>{{QStringLiteral("小班"), 0}}));
  EXPECT_FALSE(model.GetFeatureByName(QStringLiteral("无")));
}

}  // namespace

namespace {

// An opened file is flown to: its document's view, else over all it holds.
TEST(KmlModel, AnOpenedFileIsFlownTo) {
  QTemporaryDir dir;
  // The file is closed when the lambda returns, so its text is on disk before OpenKmlFile runs
  // with the returned path.
  auto write = [&](const QString& name, const QString& text) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return f.fileName();
  };
  Model model;
  ASSERT_TRUE(model.OpenKmlFile(write(QStringLiteral("points.kml"),
                                      QStringLiteral("<kml><Folder><Placemark><Point><coordinates>111,40</coordinates>"
                                                     "</Point></Placemark><Placemark><Point><coordinates>112,41"
                                                     "</coordinates></Point></Placemark></Folder></kml>")),
                                1));
  earth::CameraInfoGE c = model.GetCamera(2);
  // The centre is the middle of the bounds: 111 and 112 give 111.5, 40 and 41 give 40.5. The range
  // is 1.5 times the one-degree span, with a degree taken as 111320 metres, so about 166980.
  EXPECT_DOUBLE_EQ(c.FocusPointLongitude, 111.5);
  EXPECT_DOUBLE_EQ(c.FocusPointLatitude, 40.5);
  EXPECT_NEAR(c.Range, 1.5 * 111320, 1);
  ASSERT_TRUE(model.OpenKmlFile(write(QStringLiteral("view.kml"),
                                      QStringLiteral("<kml><Document><LookAt><longitude>100</longitude><range>50"
                                                     "</range></LookAt></Document></kml>")),
                                1));
  c = model.GetCamera(2);
  // The document's own LookAt wins and replaces the camera left by the first file.
  EXPECT_EQ(c.FocusPointLongitude, 100);
  EXPECT_EQ(c.Range, 50);
}

}  // namespace

namespace {

// Without WebGL (here: the offscreen platform) the client says so and shows
// the same KML on the flat map, in the styles the globe draws: the fill in
// its PolyStyle colour and alpha unless <fill> is 0, the outline in the
// LineStyle colour unless <outline> is 0, KML's white by default.
TEST(EarthFlat, WithoutWebGlTheKmlShowsOnTheFlatMapInItsStyles) {
  // The colour of the bare map, which shows where nothing is filled and is mixed into
  // half-transparent fills.
  const QColor background(0xD8, 0xE6, 0xF0);
  const struct Case {
    const char* rule;
    const char* style;
    // For the half-transparent green, alpha 7f is 127 of 255, so 128 parts of the map remain: red
    // 216 * 128 / 255 = 108, green (230 * 128 + 255 * 127) / 255 = 242, blue 240 * 128 / 255 =
    // 120.
    QColor inside;   // the colour in the middle of the patch
    // Equal to the inside colour where no separate outline can be seen; the count then finds the
    // patch itself beyond the middle.
    QColor outline;  // the colour counted along its edge
  } cases[] = {
      {"a red outline and a half-transparent green fill",
       "<LineStyle><color>ff0000ff</color></LineStyle><PolyStyle><color>7f00ff00</color></PolyStyle>",
       QColor((0xD8 * 128) / 255, (0xE6 * 128 + 255 * 127) / 255, (0xF0 * 128) / 255), QColor(255, 0, 0)},
      {"no fill: the map shows through", "<LineStyle><color>ffff0000</color></LineStyle>"
       "<PolyStyle><color>ff00ff00</color><fill>0</fill></PolyStyle>", background, QColor(0, 0, 255)},
      {"no outline", "<LineStyle><color>ff0000ff</color></LineStyle>"
       "<PolyStyle><color>ff00ffff</color><outline>0</outline></PolyStyle>", QColor(255, 255, 0), QColor(255, 255, 0)},
      {"no style: KML's white", "", QColor(255, 255, 255), QColor(255, 255, 255)},
  };
  QWidget window;
  window.resize(400, 300);
  // Declared after the window that becomes its widget's parent, so the client is destroyed first,
  // while the window still exists.
  earth::EarthClient client;
  client.GetRenderHwnd()->setParent(&window);
  client.GetRenderHwnd()->setGeometry(0, 0, 400, 300);
  window.show();
  // The client has to be ready before it is asked about WebGL or given KML.
  ASSERT_TRUE(client.WaitReady(60000));
  ASSERT_FALSE(client.HasWebGL());
  const QLabel* notice = client.GetRenderHwnd()->findChild<QLabel*>();
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->text().contains(QStringLiteral("WebGL")));
  // Allows a difference of up to 23 in each channel, which leaves room for rounding and smoothed
  // edges but still separates the colours compared here.
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // The case before is hidden.
    for (const auto& before : client.GetTemporaryPlaces()->Children()) before->SetVisibility(0);
    // The cases draw the same square of 0.1 degrees, so an earlier patch left visible could mix
    // with the colours of this one.
    ASSERT_TRUE(client.LoadKmlData(
        QStringLiteral("<kml><Placemark><name>甲</name><Style>") + QString::fromUtf8(c.style) +
        QStringLiteral("</Style><Polygon><outerBoundaryIs><LinearRing><coordinates>111,40 111.1,40 "
                       "111.1,40.1 111,40.1 111,40</coordinates></LinearRing></outerBoundaryIs>"
                       "</Polygon></Placemark></kml>")));
    earth::CameraInfoGE camera;
    // The middle of the square, 111 to 111.1 by 40 to 40.1, so the centre pixel of the picture
    // lies in the fill, away from the outline.
    camera.FocusPointLongitude = 111.05;
    camera.FocusPointLatitude = 40.05;
    camera.Range = 20000;
    client.SetCamera(camera, 5);
    const QImage picture = client.Picture();
    ASSERT_FALSE(picture.isNull());
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_TRUE(near(middle, c.inside)) << middle.name().toStdString();
    // The edge: the pixels of the outline's colour outside the middle.
    int edge = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        // Leaves out a block of 119 by 119 pixels around the centre, 59 to either side, so the
        // count is taken towards the edge of the patch.
        if (std::abs(x - picture.width() / 2) < 60 && std::abs(y - picture.height() / 2) < 60) continue;
        // An exact match counts in every case. A near match, such as a smoothed line pixel, counts
        // only where the outline differs from the fill.
        edge += picture.pixelColor(x, y) == c.outline ||
                (c.outline != c.inside && near(picture.pixelColor(x, y), c.outline));
      }
    EXPECT_GT(edge, 50) << "the outline is drawn in its colour";
  }
}

}  // namespace
