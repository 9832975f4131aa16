// The points of a KML or KMZ placemark read back: files written by GDAL
// (its KML and LIBKML drivers) and by gpsbabel, in the system coordinate
// system where cs2cs puts them; the placemark taken; the tuples; and the
// broken files, each refused with its reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "coords/CoordinateGlobals.h"
#include "kml/MoKml.h"
#include "kml/MoReadKml.h"
#include "tests/kml/KmlFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/ZipBomb.h"

namespace {

using namespace kmltest;
using XY = std::vector<std::pair<double, double>>;

class ReadKml : public KmlFixture {
 protected:
  void SetUp() override {
    KmlFixture::SetUp();
    mSaved = mySysCoordinateSystem();
    mySysCoordinateSystem() = SysCs();
    ASSERT_FALSE(mySysCoordinateSystem().IsNothing());
  }
  void TearDown() override { mySysCoordinateSystem() = mSaved; }

  QString Write(const QString& name, const QByteArray& text) {
    const QString path = OutPath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
  }
  // A KML document whose first placemark has `geometry`.
  QString Placemark(const QString& name, const QByteArray& geometry) {
    return Write(name, "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
                       "<Placemark><name>a</name>" + geometry + "</Placemark></Document></kml>");
  }
  // Runs a converter; false (with a failure) when it does not succeed.
  static bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitCode() != 0) {
      ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
      return false;
    }
    return true;
  }
  // One feature of WKT in WGS 84, written by ogr2ogr with `driver`.
  QString ByGdal(const QString& name, const QString& driver, const QString& wkt) {
    const QString csv = Write(name + QStringLiteral(".csv"), "WKT,name\n\"" + wkt.toUtf8() + "\",a\n");
    const QString out = OutPath(name);
    Run(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), driver, out, csv, QStringLiteral("-oo"),
                                    QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-a_srs"),
                                    QStringLiteral("EPSG:4326")});
    return out;
  }
  // Longitude/latitude into the system coordinate system by cs2cs.
  static XY Cs2csToSys(const XY& lonlat) {
    QByteArray input;
    for (const auto& [lon, lat] : lonlat)
      input += QByteArray::number(lat, 'f', 12) + ' ' + QByteArray::number(lon, 'f', 12) + '\n';
    QProcess p;
    p.start(QStringLiteral("cs2cs"), {QStringLiteral("-f"), QStringLiteral("%.6f"), QStringLiteral("EPSG:4326"),
                                      QString::fromUtf8(ReadBytes(SysPrj()))});
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished());
    XY out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
      const QList<QByteArray> f = line.simplified().split(' ');
      if (f.size() >= 2) out.emplace_back(f[0].toDouble(), f[1].toDouble());
    }
    return out;
  }
  static XY Parse(const QStringList& points) {
    XY out;
    for (const QString& p : points) out.emplace_back(p.section(',', 0, 0).toDouble(), p.section(',', 1, 1).toDouble());
    return out;
  }
  // The points within a millimetre of where cs2cs puts `lonlat`.
  static void ExpectSys(const QStringList& points, const XY& lonlat) {
    const XY got = Parse(points), want = Cs2csToSys(lonlat);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, want[i].first, 0.001) << i;
      EXPECT_NEAR(got[i].second, want[i].second, 0.001) << i;
    }
  }

  mo::CoordSys mSaved;
  MoReadKml reader;
};

TEST_F(ReadKml, FilesOfGdalAndGpsbabelGiveThePointsWhereCs2csPutsThem) {
  const XY outer = {{114.1, 30.1}, {114.2, 30.1}, {114.2, 30.2}, {114.1, 30.1}};
  const XY line = {{114.11, 30.11}, {114.123456789, 30.15}, {114.13, 30.19}};
  const struct {
    const char* wkt;
    XY expected;
  } features[] = {
      // A polygon with a hole: its outer ring, closed.
      {"POLYGON ((114.1 30.1,114.2 30.1,114.2 30.2,114.1 30.1),(114.15 30.12,114.17 30.12,114.17 30.14,114.15 30.12))",
       outer},
      // A multi-polygon: the outer ring of its first polygon.
      {"MULTIPOLYGON (((114.1 30.1,114.2 30.1,114.2 30.2,114.1 30.1)),((115 31,115.1 31,115.1 31.1,115 31)))", outer},
      {"LINESTRING (114.11 30.11,114.123456789 30.15,114.13 30.19)", line},
      {"MULTILINESTRING ((114.11 30.11,114.123456789 30.15,114.13 30.19),(116 32,116.1 32.1))", line},
      {"POINT (114.05 30.05)", {{114.05, 30.05}}},
  };
  int n = 0;
  for (const auto& f : features)
    for (const char* driver : {"KML", "LIBKML"})
      for (const char* ext : {".kml", ".kmz"}) {
        if (QLatin1String(driver) == QLatin1String("KML") && QLatin1String(ext) == QLatin1String(".kmz")) continue;
        const QString path = ByGdal(QStringLiteral("g%1%2").arg(n++).arg(QLatin1String(ext)),
                                    QLatin1String(driver), QLatin1String(f.wkt));
        SCOPED_TRACE(std::string(driver) + " " + f.wkt + ext);
        MoReadKml::Report report;
        ExpectSys(reader.GetKmlPoints(path, &report), f.expected);
        EXPECT_EQ(report.error, "");
        EXPECT_EQ(report.skipped, 0);
      }

  // gpsbabel: waypoints without altitude, and a track whose tuples are
  // one a line with the heights.
  const QString csv = Write("w.csv", "name,lat,lon\nA,30.1,114.1\nB,30.2,114.2\n");
  ASSERT_TRUE(Run("gpsbabel", {"-i", "unicsv", "-f", csv, "-o", "kml", "-F", OutPath("w.kml")}));
  ExpectSys(reader.GetKmlPoints(OutPath("w.kml")), {{114.1, 30.1}});
  const QString gpx = Write("t.gpx",
                            "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
                            "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>T</name><trkseg>"
                            "<trkpt lat=\"30.1\" lon=\"114.1\"><ele>12.5</ele></trkpt>"
                            "<trkpt lat=\"30.11\" lon=\"114.12\"><ele>13</ele></trkpt>"
                            "<trkpt lat=\"30.12\" lon=\"114.125\"><ele>14</ele></trkpt></trkseg></trk></gpx>");
  ASSERT_TRUE(Run("gpsbabel", {"-i", "gpx", "-f", gpx, "-o", "kml,points=0", "-F", OutPath("t.kml")}));
  ExpectSys(reader.GetKmlPoints(OutPath("t.kml")), {{114.1, 30.1}, {114.12, 30.11}, {114.125, 30.12}});
  // Without conversion: the degrees as read.
  EXPECT_EQ(reader.GetKmlPoints2(OutPath("t.kml")), QStringList({"114.1,30.1", "114.12,30.11", "114.125,30.12"}));
}

// Our own export puts each layer's placemarks into a folder: read back.
TEST_F(ReadKml, OurExportIsReadBack) {
  mo::Polygon field;
  const XY sys = {{38500000, 4400000}, {38500300, 4400000}, {38500300, 4399880}};
  field.Parts().Add(Pts({sys[0], sys[1], sys[2]}));
  MakeLayer("面", mo::moShapeTypePolygon, {{"名称", mo::moString, 20}}, {{field, {}}}, SysCs());
  Export(OutPath("forest.kml"));
  const XY got = Parse(reader.GetKmlPoints(OutPath("forest.kml")));
  ASSERT_EQ(got.size(), 4u);  // closed
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i].first, sys[i % 3].first, 0.001);
    EXPECT_NEAR(got[i].second, sys[i % 3].second, 0.001);
  }
}

// Which placemark and which geometry of it: the first placemark of the
// first Document (through folders), a polygon before a line before a
// point, in a MultiGeometry its first member of that order; letter case of
// names does not count, the root's does.
TEST_F(ReadKml, TheFirstPlacemarkAndItsGeometryAreTaken) {
  const QByteArray head = "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">";
  const struct {
    const char* body;
    QStringList points;  // degrees
  } cases[] = {
      {"<Document><Folder><Folder><Placemark><Point><coordinates>1,2,0</coordinates></Point></Placemark>"
       "</Folder></Folder><Placemark><Point><coordinates>3,4</coordinates></Point></Placemark></Document>",
       {"1,2"}},
      {"<Document><Placemark><LineString><coordinates>5,6 7,8</coordinates></LineString><Polygon><outerBoundaryIs>"
       "<LinearRing><coordinates>1,1 2,2 3,1 1,1</coordinates></LinearRing></outerBoundaryIs></Polygon>"
       "</Placemark></Document>",
       {"1,1", "2,2", "3,1", "1,1"}},
      {"<Document><Placemark><MultiGeometry><Point><coordinates>9,9</coordinates></Point><LineString>"
       "<coordinates>5,6 7,8</coordinates></LineString></MultiGeometry></Placemark></Document>",
       {"5,6", "7,8"}},
      {"<document><placemark><point><coordinates>1.5,2.5</coordinates></point></placemark></document>", {"1.5,2.5"}},
      // The first placemark has no geometry: nothing, though the next has.
      {"<Document><Placemark><name>x</name></Placemark><Placemark><Point><coordinates>1,2</coordinates></Point>"
       "</Placemark></Document>",
       {}},
      // No Document, or not the first one.
      {"<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>", {}},
      {"<Document/><Document><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark></Document>", {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const QString path = Write(QStringLiteral("c%1.kml").arg(n++), head + c.body + "</kml>");
    EXPECT_EQ(reader.GetKmlPoints2(path), c.points);
  }
  const QString upper = Write("upper.kml", "<KML><Document><Placemark><Point><coordinates>1,2</coordinates>"
                                           "</Point></Placemark></Document></KML>");
  MoReadKml::Report report;
  EXPECT_TRUE(reader.GetKmlPoints2(upper, &report).isEmpty());
  EXPECT_TRUE(report.error.contains("不是KML文件")) << report.error.toStdString();
}

// Tuples: the altitude optional, white space of any kind between tuples
// (and around commas), a tuple that is not a longitude and a latitude in
// range skipped and counted, never read as 0.
TEST_F(ReadKml, TuplesAreReadOneByOneAndBadOnesAreSkippedAndCounted) {
  const struct {
    const char* coordinates;
    QStringList points;
    int skipped;
  } cases[] = {
      {"1,2,0 3,4,0 5,6,0", {"1,2", "3,4", "5,6"}, 0},
      {"1,2,0 3,4,0 ", {"1,2", "3,4"}, 0},
      {"1,2,0 3,4", {"1,2", "3,4"}, 0},
      {"\n\t1,2,10.5\r\n\t3,4,-2\n\n", {"1,2", "3,4"}, 0},
      {"1, 2, 0   3 ,4", {"1,2", "3,4"}, 0},
      {"1,,0 3,4,0", {"3,4"}, 1},
      {"abc 1,2 x,y,0 1,2,3,4 NaN,1 1e400,2", {"1,2"}, 5},
      {"181,0 0,91 -180,-90", {"-180,-90"}, 2},
      {"1,2,z", {}, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coordinates);
    const QString path = Placemark(QStringLiteral("t%1.kml").arg(n++),
                                   QByteArray("<Point><coordinates>") + c.coordinates + "</coordinates></Point>");
    MoReadKml::Report report;
    EXPECT_EQ(reader.GetKmlPoints2(path, &report), c.points);
    EXPECT_EQ(report.skipped, c.skipped);
    EXPECT_EQ(report.error.isEmpty(), !c.points.isEmpty()) << report.error.toStdString();
  }
}

// A KMZ: the placemark of doc.kml wherever it stands in the archive, else
// of the first other KML member (in archive order, any letter case of the
// extension) that has one; members that are not KML are not read.
TEST_F(ReadKml, AKmzIsReadFromDocKmlFirstThenItsOtherKmlMembers) {
  const auto doc = [](const char* coordinates) {
    return QByteArray("<?xml version=\"1.0\"?><kml><Document>") +
           (coordinates ? QByteArray("<Placemark><Point><coordinates>") + coordinates +
                              "</coordinates></Point></Placemark>"
                        : QByteArray()) +
           "</Document></kml>";
  };
  using Members = std::vector<std::pair<const char*, QByteArray>>;
  const struct {
    const char* name;
    Members members;
    QStringList points;
  } cases[] = {
      {"doc-second.kmz", {{"a.kml", doc("3,4")}, {"doc.kml", doc("1,2")}}, {"1,2"}},
      {"layers.kmz",
       {{"doc.kml", doc(nullptr)}, {"notes.txt", doc("9,9")}, {"layers/b.KML", doc("5,6")}, {"layers/c.kml", doc("7,8")}},
       {"5,6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = OutPath(QString::fromUtf8(c.name));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_TRUE(z);
    for (const auto& [name, text] : c.members) {
      zip_source_t* s = zip_source_buffer(z, text.constData(), zip_uint64_t(text.size()), 0);
      ASSERT_TRUE(s && zip_file_add(z, name, s, 0) >= 0);
    }
    ASSERT_EQ(zip_close(z), 0);
    MoReadKml::Report report;
    EXPECT_EQ(reader.GetKmlPoints2(path, &report), c.points);
    EXPECT_EQ(report.error, "");
  }
}

// Broken files give no points and say why; nothing is expanded, nothing
// crashes.
TEST_F(ReadKml, BrokenFilesAreRefusedWithTheirReason) {
  const QByteArray good = "<?xml version=\"1.0\"?><kml><Document><Placemark><Point><coordinates>1,2,0"
                          "</coordinates></Point></Placemark><Placemark><name>second</name></Placemark></Document></kml>";
  QByteArray deep = "<kml><Document><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>";
  for (int i = 0; i < 100; ++i) deep += "<Folder>";
  for (int i = 0; i < 100; ++i) deep += "</Folder>";
  deep += "</Document></kml>";
  ASSERT_TRUE(testing_support::WriteZeroZip(OutPath("bomb.kmz"), "doc.kml", 300));
  {
    QFile notZip(OutPath("cut.kmz"));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write(QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'));
  }
  ASSERT_TRUE(testing_support::WriteZeroZip(OutPath("nokml.kmz"), "readme.txt", 1));
  const struct {
    const char* name;
    QByteArray text;  // empty: the file is made above
    const char* reason;
  } cases[] = {
      {"missing.kml", {}, "不存在或不能读取"},
      {"empty.kml", "", "不是完整的XML文档"},
      {"cut.kml", good.left(good.size() - 30), "不是完整的XML文档"},
      {"laughs.kml",
       "<?xml version=\"1.0\"?><!DOCTYPE kml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><kml><Document><Placemark><name>&c;</name><Point><coordinates>"
       "1,2</coordinates></Point></Placemark></Document></kml>",
       "DTD"},
      {"external.kml",
       "<?xml version=\"1.0\"?><!DOCTYPE kml [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><kml><Document>"
       "<Placemark><name>&x;</name><Point><coordinates>1,2</coordinates></Point></Placemark></Document></kml>",
       "DTD"},
      {"undeclared.kml",
       "<kml><Document><Placemark><name>&x;</name><Point><coordinates>1,2</coordinates></Point></Placemark>"
       "</Document></kml>",
       "x"},
      {"deep.kml", deep, "嵌套超过64层"},
      {"html.kml", "<html><body>404</body></html>", "根元素是“html”"},
      {"nocoords.kml", "<kml><Document><Placemark><name>a</name></Placemark></Document></kml>", "没有坐标"},
      {"bad.kml", "<kml><Document><Placemark><Point><coordinates>a,b c,d</coordinates></Point></Placemark></Document></kml>",
       "都无法识别（2个）"},
      {"bomb.kmz", {}, "解压后大于256 MB"},
      {"cut.kmz", {}, "不是完整的压缩文件"},
      {"nokml.kmz", {}, "没有KML文件"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = OutPath(QString::fromUtf8(c.name));
    if (!c.text.isNull() || QString::fromUtf8(c.name).endsWith(".kml")) {
      if (QLatin1String(c.name) != QLatin1String("missing.kml")) Write(QString::fromUtf8(c.name), c.text);
    }
    MoReadKml::Report report;
    EXPECT_TRUE(reader.GetKmlPoints(path, &report).isEmpty());
    EXPECT_TRUE(report.error.contains(QString::fromUtf8(c.reason))) << report.error.toStdString();
    EXPECT_TRUE(report.error.contains(QFileInfo(path).fileName())) << report.error.toStdString();
  }
  // The good file itself reads.
  EXPECT_EQ(reader.GetKmlPoints2(Write("good.kml", good)), QStringList({"1,2"}));
}

TEST_F(ReadKml, KmlToGpsWritesTheCoordinateFileAndSaysHowItWent) {
  const QString kml = Placemark("p.kml", "<LineString><coordinates>114.1,30.1,0 114.2,30.2,0</coordinates></LineString>");
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("转换成功！"));
  reader.KmlToGps(kml, OutPath("p.GPS"), true);
  const QByteArray bytes = ReadBytes(OutPath("p.GPS"));
  const QList<QByteArray> lines = bytes.split('\n');
  ASSERT_EQ(lines.size(), 3);  // two lines ended by CR LF
  EXPECT_TRUE(lines[0].endsWith('\r'));
  EXPECT_EQ(QStringList({QString::fromLatin1(lines[0].trimmed()), QString::fromLatin1(lines[1].trimmed())}),
            reader.GetKmlPoints(kml));
  // A folder that does not exist: a failure, told.
  answers.Msg(vb::vbOK, QStringLiteral("转换失败！"));
  reader.KmlToGps(kml, OutPath("no/such/p.GPS"), true);
}

// A placemark is read up to the length of a coordinate file and no
// further: the points up to there, the tuples after it never parsed (a bad
// one there is not counted); the conversion fails as for the whole list.
TEST_F(ReadKml, APlacemarkIsReadUpToTheLengthOfACoordinateFile) {
  const int limit = MoReadKml::kMaxGpsLines;
  const auto tuples = [](int n) {
    QByteArray out;
    out.reserve(n * 24);
    for (int i = 0; i < n; ++i)
      out += QByteArray::number(100 + i * 1e-5, 'f', 5) + ',' + QByteArray::number(30 + i * 1e-5, 'f', 5) + ",0 ";
    return out;
  };
  const struct {
    const char* name;
    QByteArray coordinates;
    int points, skipped;
    bool converted;
  } cases[] = {
      {"as long as a coordinate file", "x " + tuples(limit), limit, 1, true},
      {"one point more", tuples(limit + 1), limit, 0, false},
      {"200,000 points and a bad tuple after the limit", tuples(200000) + "x,y", limit, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString kml = Placemark(QStringLiteral("long.kml"),
                                  "<LineString><coordinates>" + c.coordinates + "</coordinates></LineString>");
    MoReadKml::Report report;
    const QStringList points = reader.GetKmlPoints2(kml, &report);
    ASSERT_EQ(points.size(), c.points);
    EXPECT_EQ(points.first(), "100,30");
    EXPECT_EQ(points.last(), QStringLiteral("%1,%2").arg(100 + (limit - 1) * 1e-5, 0, 'f', 5).arg(30 + (limit - 1) * 1e-5, 0, 'f', 5));
    EXPECT_EQ(report.skipped, c.skipped);
    EXPECT_EQ(reader.GetKmlPoints(kml).size(), c.points);
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbOK, c.converted ? QStringLiteral("转换成功！") : QStringLiteral("转换失败！"));
    reader.KmlToGps(kml, OutPath("long.GPS"), true);
    EXPECT_EQ(ReadBytes(OutPath("long.GPS")).count('\n'), c.converted ? limit : 0);
  }
}

TEST_F(ReadKml, TextOperations) {
  EXPECT_EQ(reader.SelectStr("a,b,,c", 3, ","), "");
  EXPECT_EQ(reader.SelectStr("a,b,,c", 4, ","), "c");
  EXPECT_EQ(reader.SelectStr("a,b", 0, ","), "");
  EXPECT_EQ(reader.SelectStr("a,b", 3, ","), "");
  EXPECT_EQ(reader.SelectStr("", 1, ","), "");
  EXPECT_EQ(reader.findStrCount("1,2,0 3,4,0", ","), 4);
  EXPECT_EQ(reader.findStrCount("aab", "ab"), 2);  // the cut joins a new one
  QString s = "1,2,0 3,4,0";
  EXPECT_EQ(reader.DeleteStr(s, "0 "), "1,2,3,4,0");
  EXPECT_EQ(s, "1,2,3,4,0");
  s = "00  ";
  EXPECT_EQ(reader.DeleteStr(s, "0 "), "0 ");  // formed across the cut: stays
}

}  // namespace
