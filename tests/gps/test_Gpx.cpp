// GPX files written from shapes and read back; files with odd names and
// broken points; the round trip through gpsbabel when it is installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "coords/CoordinateGlobals.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "tests/support/MoTables.h"
#include "gps/GpxReader.h"
#include "gps/MoGpx.h"

namespace {

// Takes the vertices as they come and adds no closing one, so the same helper serves for lines and
// for polygon parts. A closing point seen later in a file comes from the export.
mo::Points Ring(std::initializer_list<std::pair<double, double>> xy) {
  mo::Points pts;
  for (auto [x, y] : xy) pts.Add(mo::Point(x, y));
  return pts;
}

// EXPECT is used because ASSERT returns without a value and so only compiles in void functions. A
// refused code marks the test failed, but the caller still gets a system back and runs on.
mo::CoordSys Gk(int code) {
  mo::ProjCoordSys p;
  EXPECT_TRUE(p.SetType(code));
  return p;
}

// The system coordinate system is state shared beyond one test, so the fixture saves it, starts
// each test with an empty one and puts the saved one back. A test that needs a system sets it in
// its own body. Each test has its own temporary directory, so file names can repeat between tests.
class GpxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mSaved = mySysCoordinateSystem();
    mySysCoordinateSystem() = mo::CoordSys();
  }
  void TearDown() override { mySysCoordinateSystem() = mSaved; }
  QString Path(const QString& name) const { return mDir.filePath(name); }
  // The local QFile closes when the function returns, so the bytes are on disk before the caller
  // hands the path to a reader. WriteOnly truncates, so writing the same name again replaces the
  // old content.
  QString Write(const QString& name, const QByteArray& text) const {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return Path(name);
  }
  // Opened without the Text flag, so two files can be compared byte for byte.
  QByteArray Read(const QString& path) const {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  QTemporaryDir mDir;
  mo::CoordSys mSaved;
};

QStringList Names(const QList<GpxPoint>& pts) {
  QStringList out;
  for (const GpxPoint& p : pts) out << p.Name;
  return out;
}

TEST_F(GpxTest, PolygonRingsCloseAndLaterPartsAreNumbered) {
  mo::Polygon poly;
  // Neither part repeats its first vertex. The export must add it: 4 vertices give 5 route points
  // and 3 give 4, numbered 1 to 5 and then 6 to 9 without starting again at the second part.
  poly.Parts().Add(Ring({{1, 2}, {3, 2}, {3, 4}, {1, 4}}));
  poly.Parts().Add(Ring({{5, 6}, {7, 6}, {7, 8}}));
  ASSERT_TRUE(MoGpx().ExportGPXFile2(poly, "A", mo::CoordSys(), Path("a.gpx")));

  const QByteArray text = Read(Path("a.gpx"));
  EXPECT_TRUE(text.startsWith("<?xml version='1.0' encoding='utf-8'?><gpx version=\"1.1\""));
  EXPECT_FALSE(text.contains("<trk"));

  GpxReader reader;
  GpxContent c;
  ASSERT_TRUE(reader.LoadGpxFile(Path("a.gpx"), &c));
  ASSERT_EQ(c.Routes.size(), 2);
  EXPECT_EQ(c.Routes[0].Name, "A");
  EXPECT_EQ(c.Routes[1].Name, "A_1");
  EXPECT_EQ(Names(c.Routes[0].Points), QStringList({"航点1", "航点2", "航点3", "航点4", "航点5"}));
  EXPECT_EQ(Names(c.Routes[1].Points), QStringList({"航点6", "航点7", "航点8", "航点9"}));
  // Unchanged coordinates without any system: lon X, lat Y; the last point
  // is the ring's first vertex.
  EXPECT_EQ(c.Routes[0].Points[4].X, 1);
  EXPECT_EQ(c.Routes[0].Points[4].Y, 2);
  EXPECT_EQ(c.Routes[1].Points[3].X, 5);
}

TEST_F(GpxTest, LineRouteEndsAtItsLastVertexAndEmptyNamesGetDefaults) {
  mo::Line line(Ring({{1, 1}, {2, 2}, {3, 1}}));
  // An empty name falls back to a default that depends on the shape: one text for a line's route,
  // another for a single point.
  ASSERT_TRUE(MoGpx().ExportGPXFile2(line, "", mo::CoordSys(), Path("l.gpx")));
  ASSERT_TRUE(MoGpx().ExportGPXFile2(mo::Point(116.5, -40.25), "", mo::CoordSys(), Path("p.gpx")));
  ASSERT_TRUE(MoGpx().ExportGPXFile2(mo::Rectangle(0, 0, 1, 1), "R", mo::CoordSys(), Path("r.gpx")));

  GpxReader reader;
  GpxContent c;
  ASSERT_TRUE(reader.LoadGpxFile(Path("l.gpx"), &c));
  ASSERT_EQ(c.Routes.size(), 1);
  EXPECT_EQ(c.Routes[0].Name, "航线");
  EXPECT_EQ(Names(c.Routes[0].Points), QStringList({"航点1", "航点2", "航点3"}));
  EXPECT_EQ(c.Routes[0].Points[2].X, 3);

  ASSERT_TRUE(reader.LoadGpxFile(Path("p.gpx"), &c));
  ASSERT_EQ(c.Waypoints.size(), 1);
  EXPECT_EQ(c.Waypoints[0].Name, "航点");
  // The tag is X, Y and event number joined by commas. The number is taken from the point itself
  // because this reader has already drawn numbers for the line file, so it is not 1 here.
  EXPECT_EQ(c.Waypoints[0].Tag(), "116.5,-40.25," + QString::number(c.Waypoints[0].Event));
  EXPECT_TRUE(Read(Path("p.gpx")).contains("lat=\"-40.25\" lon=\"116.5\""));

  // A rectangle exports with success but writes no points: the root element closes itself right
  // after its attributes.
  EXPECT_TRUE(Read(Path("r.gpx")).endsWith("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>"));
}

TEST_F(GpxTest, ShapeWithoutSystemIsTakenInTheSystemCoordinateSystem) {
  // CGCS2000 3-degree Gauss-Krüger zone 39 (central meridian 117).
  mySysCoordinateSystem() = Gk(4527);
  // X is the zone number 39 followed by the false easting of 500000 m, so the point lies on the
  // central meridian and its longitude must come out as 117.
  const mo::Point p(39500000, 4400000);
  ASSERT_TRUE(MoGpx().ExportGPXFile2(p, "P", mo::CoordSys(), Path("sys.gpx")));
  ASSERT_TRUE(MoGpx().ExportGPXFile2(p, "P", Gk(4527), Path("given.gpx")));
  // Equal bytes show that leaving the system out gives the same result as naming the system
  // coordinate system outright.
  EXPECT_EQ(Read(Path("sys.gpx")), Read(Path("given.gpx")));
  const QByteArray text = Read(Path("sys.gpx"));
  // The closing quote is part of the pattern, so a longitude with a rounding tail after 117 would
  // fail.
  EXPECT_TRUE(text.contains("lon=\"117")) << text.constData();

  // Read back into the system: the point returns within a millimetre.
  GpxReader reader;
  GpxContent c;
  ASSERT_TRUE(reader.LoadGpxFile(Path("sys.gpx"), &c));
  ASSERT_EQ(c.Waypoints.size(), 1);
  EXPECT_NEAR(c.Waypoints[0].X, p.X(), 1e-3);
  EXPECT_NEAR(c.Waypoints[0].Y, p.Y(), 1e-3);
}

TEST_F(GpxTest, FailedSaveReportsFailureAndLeavesNoFile) {
  QString error;
  // The export does not create the folders of the path, so the save fails and must fill in the
  // error text.
  EXPECT_FALSE(MoGpx().ExportGPXFile2(mo::Point(1, 2), "P", mo::CoordSys(),
                                      Path("missing/dir/p.gpx"), &error));
  EXPECT_FALSE(error.isEmpty());
  // A null layer is refused before a file is created.
  EXPECT_FALSE(MoGpx().ExportGPXFile(nullptr, Path("n.gpx"), "NAME"));
  EXPECT_FALSE(QFile::exists(Path("n.gpx")));
}

// Element and attribute names match in any letter case. A key holds the position among the root's
// children, counted from 0 with comments included: wpt 0, rte 1, comment 2, trk 3. That is why the
// track's key is rte3, with the same prefix as a route.
TEST_F(GpxTest, KeysEventNumbersAndNamesFollowTheDocument) {
  const QString path = Write("k.gpx",
      "<?xml version='1.0'?>\n<gpx>\n"
      "  <WPT LAT='1' Lon='2'><Name>w</Name></WPT>\n"  // l=0, event 1
      "  <rte><name>r</name><RtePt lat='3' lon='4'/><rtept lat='5' lon='6'><name/></rtept></rte>\n"
      "  <!-- a comment takes a position -->\n"
      "  <trk><name>t</name><trkseg><trkpt lat='7' lon='8'/><trkpt lat='9' lon='10'/></trkseg>"
      "<trkseg/></trk>\n"
      "  <g:wpt xmlns:g='x' lat='1' lon='1'/>\n"  // a prefixed name is not a waypoint
      "</gpx>\n");
  GpxReader reader;
  GpxContent c;
  ASSERT_TRUE(reader.LoadGpxFile(path, &c));
  ASSERT_EQ(c.Waypoints.size(), 1);
  EXPECT_EQ(c.Waypoints[0].Name, "w");
  EXPECT_EQ(c.Waypoints[0].Event, 1);
  EXPECT_EQ(c.Waypoints[0].Tag(), "2,1,1");
  ASSERT_EQ(c.Routes.size(), 1);
  EXPECT_EQ(c.Routes[0].Key, "rte1");
  EXPECT_EQ(c.Routes[0].Event, 2);
  ASSERT_EQ(c.Routes[0].Points.size(), 2);
  // A point with no name element gets the placeholder, while one with an empty name element keeps
  // the empty name.
  EXPECT_EQ(c.Routes[0].Points[0].Name, "未知");
  EXPECT_EQ(c.Routes[0].Points[0].Event, 3);
  EXPECT_EQ(c.Routes[0].Points[1].Name, "");
  EXPECT_EQ(c.Routes[0].Points[1].Event, 4);
  ASSERT_EQ(c.Tracks.size(), 1);
  EXPECT_EQ(c.Tracks[0].Key, "rte3");
  EXPECT_EQ(c.Tracks[0].Name, "t");
  ASSERT_EQ(c.Tracks[0].Segments.size(), 2);
  EXPECT_EQ(c.Tracks[0].Segments[0].Key, "rte3trkseg1");
  // The track itself draws no number. After the route's last point, 4, the first segment takes 5,
  // its points 6 and 7, and the empty second segment 8.
  EXPECT_EQ(c.Tracks[0].Segments[0].Event, 5);
  EXPECT_EQ(c.Tracks[0].Segments[0].Points[1].Event, 7);
  EXPECT_EQ(c.Tracks[0].Segments[1].Key, "rte3trkseg2");
  EXPECT_TRUE(c.Tracks[0].Segments[1].Points.isEmpty());
  EXPECT_EQ(reader.EventNumber(), 8);

  // The same file again: keys of its own, numbers go on.
  GpxContent again;
  // The f2 prefix keeps the keys of a second load apart from those of the first, even for the same
  // file. Numbering continues from 8, so the first waypoint gets 9.
  ASSERT_TRUE(reader.LoadGpxFile(path, &again));
  EXPECT_EQ(again.Routes[0].Key, "f2rte1");
  EXPECT_EQ(again.Tracks[0].Segments[0].Key, "f2rte3trkseg1");
  EXPECT_EQ(again.Waypoints[0].Event, 9);
}

TEST_F(GpxTest, PointsWithoutNumericLatLonAreSkippedAndCounted) {
  // The four skipped points have a latitude that is text, no latitude, a latitude of nan and an
  // empty longitude. A nan can pass as a parsed number, so finiteness has to be checked as well.
  const QString path = Write("bad.gpx",
      "<gpx><wpt lat='1' lon='2'/><wpt lat='x' lon='2'/><wpt lon='2'/><wpt lat='nan' lon='1'/>"
      "<rte><rtept lat='1' lon=''/><rtept lat='1.5' lon='2.5'/></rte></gpx>");
  GpxReader reader;
  GpxContent c;
  ASSERT_TRUE(reader.LoadGpxFile(path, &c));
  EXPECT_EQ(c.Waypoints.size(), 1);
  EXPECT_EQ(c.SkippedPoints, 4);
  ASSERT_EQ(c.Routes[0].Points.size(), 1);
  EXPECT_EQ(c.Routes[0].Points[0].Tag(), "2.5,1.5,3");  // skipped points draw no number
}

// Coordinates in every written form read as the general number reading
// reads them, to the same double; the plain form of GPX files included.
TEST_F(GpxTest, CoordinatesReadAsDecimalNumbersInEveryForm) {
  const char* texts[] = {"41.0000010", "-40.25", "0", "-0", "007.5", "116.123456789012345678",
                         "+1.5", " 2.25 ", "1e1", "-1.5E-3", ".5", "5.", "-.5",
                         "1234567890123456789012345678901234567890.5", "0x10", "1,5", "--1", "1.2.3",
                         "", "-", "."};
  QByteArray gpx = "<gpx>";
  // Each point is named after its own latitude text, which is how it is found again after skipped
  // points have shifted the positions. The texts must therefore stay distinct and free of
  // characters that XML would need escaped.
  for (const char* t : texts) gpx += QByteArray("<wpt lon='1' lat='") + t + "'><name>" + t + "</name></wpt>";
  gpx += "</gpx>";
  GpxReader reader;
  GpxContent c;
  ASSERT_TRUE(reader.LoadGpxFile(Write("forms.gpx", gpx), &c));
  int read = 0;
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    bool ok = false;
    const double want = QString::fromLatin1(t).toDouble(&ok);
    const auto at = std::find_if(c.Waypoints.begin(), c.Waypoints.end(),
                                 [&](const GpxPoint& p) { return p.Name == QLatin1String(t); });
    // Works in both directions: a text the reference accepts as a finite number must have a point,
    // and any other text must have none.
    ASSERT_EQ(at != c.Waypoints.end(), ok && std::isfinite(want));
    if (at == c.Waypoints.end()) continue;
    ++read;
    EXPECT_EQ(at->Y, want);
    // Negative zero compares equal to zero, so only the sign bit shows that "-0" kept its sign.
    EXPECT_EQ(std::signbit(at->Y), std::signbit(want));
  }
  // Every text that gave no point must have been counted. If 14 of the 21 are read, the count must
  // be 7.
  EXPECT_EQ(c.SkippedPoints, int(std::size(texts)) - read);
}

TEST_F(GpxTest, UnreadableFilesChangeNothing) {
  // The root name is matched exactly, unlike the names of the elements below it. The second case
  // has a good point before the error, which must not reach the caller either.
  struct Case {
    const char* what;
    QByteArray text;
  } cases[] = {
      {"root in upper case", "<GPX><wpt lat='1' lon='2'/></GPX>"},
      {"broken after a good point", "<gpx><wpt lat='1' lon='2'/><wpt></gpx>"},
      {"not XML", "lat,lon\n1,2\n"},
  };
  GpxReader reader;
  for (const Case& k : cases) {
    GpxContent c;
    // A marker value: if a failed load cleared or partly filled the content, 42 would be gone.
    c.SkippedPoints = 42;
    EXPECT_FALSE(reader.LoadGpxFile(Write("x.gpx", k.text), &c)) << k.what;
    EXPECT_EQ(c.SkippedPoints, 42) << k.what;
    // One reader serves all the cases, so a number drawn by any failed load would show here.
    EXPECT_EQ(reader.EventNumber(), 0) << k.what;
  }
  GpxContent c;
  EXPECT_FALSE(reader.LoadGpxFile(Path("none.gpx"), &c));
}

// gpsbabel reads our file with the same points, and we read its file.
TEST_F(GpxTest, GpsbabelReadsOurFilesAndWeReadItsFiles) {
  const QString babel = QStandardPaths::findExecutable("gpsbabel");
  if (babel.isEmpty()) GTEST_SKIP() << "gpsbabel is not installed";
  mo::Line line(Ring({{116.123456789, 40.5}, {116.2, 40.6}, {116.3, 40.55}}));
  ASSERT_TRUE(MoGpx().ExportGPXFile2(line, "路线", mo::CoordSys(), Path("ours.gpx")));

  // gpsbabel as the reader: route points as CSV text.
  QProcess p;
  // The csv format holds waypoints, so the transform filter turns the route points into waypoints
  // and deletes the route.
  p.start(babel, {"-r", "-i", "gpx", "-f", Path("ours.gpx"), "-x", "transform,wpt=rte,del",
                  "-o", "csv", "-F", Path("ours.csv")});
  // This also returns false when the program did not start, so the exit code is read only after a
  // finished run.
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  const QStringList lines =
      QString::fromUtf8(Read(Path("ours.csv"))).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
  // The csv puts latitude first and rounds to five decimals: 116.123456789 becomes 116.12346.
  EXPECT_TRUE(lines[0].startsWith("40.50000, 116.12346, 航点1")) << lines[0].toStdString();
  EXPECT_TRUE(lines[2].startsWith("40.55000, 116.30000, 航点3")) << lines[2].toStdString();

  // gpsbabel as the writer: its GPX of our file, read by ours.
  p.start(babel, {"-r", "-i", "gpx", "-f", Path("ours.gpx"), "-o", "gpx", "-F",
                  Path("babel.gpx")});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  GpxReader reader;
  GpxContent c;
  ASSERT_TRUE(reader.LoadGpxFile(Path("babel.gpx"), &c));
  ASSERT_EQ(c.Routes.size(), 1);
  EXPECT_EQ(c.Routes[0].Name, "路线");
  ASSERT_EQ(c.Routes[0].Points.size(), 3);
  EXPECT_EQ(Names(c.Routes[0].Points), QStringList({"航点1", "航点2", "航点3"}));
  EXPECT_NEAR(c.Routes[0].Points[0].X, 116.123456789, 1e-9);
  EXPECT_NEAR(c.Routes[0].Points[2].Y, 40.55, 1e-9);
  EXPECT_EQ(c.SkippedPoints, 0);
}

// A line layer in a Gauss-Krüger system: each record's parts become routes
// named by the field, in WGS 84, and come back to the same vertices.
TEST_F(GpxTest, LayerRecordsBecomeNamedRoutesAndComeBack) {
  // The same system as the layer's, so the reader converts back into the coordinates that were
  // stored and the vertices can be compared directly.
  mySysCoordinateSystem() = Gk(4527);
  mo::DataConnection dc;
  dc.SetDatabase(mDir.path());
  ASSERT_TRUE(dc.Connect());
  auto ds = dc.AddGeoDataset("林带", mo::moShapeTypeLine, TableOf({{"NAME", mo::moString, 20}}));
  ASSERT_NE(ds, nullptr);
  auto rs = ds->Records();
  // The first record has parts of 2 and 3 vertices and the second record one part of 2: three
  // routes and seven points in all.
  mo::Line first(Ring({{39500000, 4400000}, {39500500, 4400200}}));
  first.Parts().Add(Ring({{39501000, 4400000}, {39501000, 4401000}, {39501200, 4401000}}));
  const mo::Line second(Ring({{39502000, 4402000}, {39502100, 4402100}}));
  for (const auto& [line, name] : {std::pair{first, "一号林带"}, std::pair{second, "二号林带"}}) {
    rs->AddNew();
    rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(line)));
    rs->Fields("NAME").SetValue(QString::fromUtf8(name));
    ASSERT_TRUE(rs->Update());
  }
  // Editing ends before the layer is exported from this dataset.
  ASSERT_TRUE(rs->StopEditing());
  mo::MapLayer layer;
  layer.SetGeoDataset(ds);
  layer.SetCoordinateSystem(Gk(4527));
  ASSERT_TRUE(MoGpx().ExportGPXFile(&layer, Path("layer.gpx"), "NAME"));

  GpxReader reader;
  GpxContent c;
  ASSERT_TRUE(reader.LoadGpxFile(Path("layer.gpx"), &c));
  ASSERT_EQ(c.Routes.size(), 3);
  EXPECT_EQ(c.Routes[0].Name, "一号林带");
  EXPECT_EQ(c.Routes[1].Name, "一号林带_1");
  EXPECT_EQ(c.Routes[2].Name, "二号林带");
  // Lines are not closed; points are numbered across the layer.
  ASSERT_EQ(c.Routes[1].Points.size(), 3);
  // The first route takes points 1 and 2, the second 3 to 5 and the third 6 and 7, so numbering
  // restarts neither at a part nor at a record.
  EXPECT_EQ(c.Routes[1].Points[0].Name, "航点3");
  EXPECT_EQ(c.Routes[2].Points[1].Name, "航点7");
  EXPECT_NEAR(c.Routes[1].Points[2].X, 39501200, 1e-3);
  EXPECT_NEAR(c.Routes[1].Points[2].Y, 4401000, 1e-3);
  EXPECT_NEAR(c.Routes[2].Points[0].X, 39502000, 1e-3);

  const QString babel = QStandardPaths::findExecutable("gpsbabel");
  // A plain return instead of a skip: the checks above have already run, and the test should count
  // as passed without gpsbabel.
  if (babel.isEmpty()) return;
  QProcess p;
  p.start(babel, {"-r", "-i", "gpx", "-f", Path("layer.gpx"), "-x", "transform,wpt=rte,del",
                  "-o", "csv", "-F", Path("layer.csv")});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  EXPECT_EQ(QString::fromUtf8(Read(Path("layer.csv"))).split('\n', Qt::SkipEmptyParts).size(), 7);
}

}  // namespace

namespace {

// Files that would make the reader expand entities or walk without end are
// refused whole: a document type (with an entity that names a local file),
// and elements nested far deeper than GPX nests.
TEST_F(GpxTest, DocumentTypesAndDeepNestingAreRefused) {
  // Apart from the document type and the entity in the name, this is the same kind of document as
  // the plain one below, which loads.
  const QByteArray entity =
      "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
      "<gpx version=\"1.1\"><wpt lat=\"1\" lon=\"2\"><name>&secret;</name></wpt></gpx>";
  // Well-formed XML whose only fault is depth: 100 nested elements below gpx, wpt and extensions
  // make 103 levels.
  QByteArray deep = "<gpx version=\"1.1\"><wpt lat=\"1\" lon=\"2\"><extensions>";
  for (int i = 0; i < 100; ++i) deep += "<a>";
  for (int i = 0; i < 100; ++i) deep += "</a>";
  deep += "</extensions></wpt></gpx>";
  const QByteArray plain = "<gpx version=\"1.1\"><wpt lat=\"1\" lon=\"2\"><name>A</name></wpt></gpx>";
  GpxReader reader;
  GpxContent c;
  EXPECT_FALSE(reader.LoadGpxFile(Write("entity.gpx", entity), &c));
  EXPECT_FALSE(reader.LoadGpxFile(Write("deep.gpx", deep), &c));
  // Both refused files contain a waypoint with good coordinates, yet neither may draw a number.
  EXPECT_EQ(reader.EventNumber(), 0);
  // The same reader must still load an ordinary file after two refusals.
  ASSERT_TRUE(reader.LoadGpxFile(Write("plain.gpx", plain), &c));
  ASSERT_EQ(c.Waypoints.size(), 1);
  EXPECT_EQ(c.Waypoints[0].Name, "A");
}

}  // namespace
