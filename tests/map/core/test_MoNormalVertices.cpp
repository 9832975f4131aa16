// The vertex side of the map helper: four-boundary texts in both stored
// forms, vertex lists and their export forms, shapes from coordinate lines
// and files (and back), rectangle corners, and thinning for display.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "coords/CoordinateFile.h"
#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "map/core/MoNormal.h"

using mo::CoordSys;
using mo::Point;
using mo::Points;

namespace {

// The code is first tried as a geographic system and only then as a projected one, so 4326 ends in
// the first branch and 4547 in the second. A code that neither accepts records a failure, but the
// test still runs on with the unset projected system.
CoordSys System(int code) {
  mo::GeoCoordSys g;
  if (g.SetType(code)) return g;
  mo::ProjCoordSys p;
  EXPECT_TRUE(p.SetType(code)) << code;
  return p;
}

// CGCS2000 3-degree Gauss-Krüger, central meridian 114E, no zone prefix.
CoordSys Gk114() { return System(4547); }
CoordSys Wgs84() { return System(4326); }

// Each inner list becomes one ring through Parts().Add, in the order given. Rings are left open
// here: no closing vertex is added, so vertex counts in the tests are the counts written in the
// braces.
mo::Polygon PolygonOf(std::initializer_list<Points> rings) {
  mo::Polygon p;
  for (const Points& r : rings) p.Parts().Add(r);
  return p;
}
mo::Line LineOf(std::initializer_list<Points> paths) {
  mo::Line l;
  for (const Points& r : paths) l.Parts().Add(r);
  return l;
}

// The vertex order matters. Two vertices tie on every side: east is shared by (10, 0) and (10,
// 10), north by (10, 10) and (0, 10). The expected texts name the first of each pair, so
// reordering the ring would change them.
const mo::Polygon kSquare = PolygonOf({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});

std::string S(const QString& s) { return s.toStdString(); }
// Joins a list into one string so that a mismatch prints the whole list. An empty list and a list
// holding one empty string both come out as empty text, so tests that care about the difference
// check the size or the shape type as well.
std::string S(const QStringList& l) { return l.join(" | ").toStdString(); }

// Sets the three start-up globals for one test and puts them back after.
class ExportSettings : public ::testing::Test {
 protected:
  // Only saves the globals and sets none. A test whose result depends on them has to call
  // Projected or Geographic first, or it sees whatever value the process holds.
  void SetUp() override {
    mOldSys = mySysCoordinateSystem();
    mOldExport = myExportCoordinateSystem();
    mOldDecimal = myExportSiteDecimal();
  }
  // The accessors hand out references to process-wide values, so a setting left behind would reach
  // every later test in the same run. Tests may therefore overwrite the globals directly, as some
  // do after calling Projected.
  void TearDown() override {
    mySysCoordinateSystem() = mOldSys;
    myExportCoordinateSystem() = mOldExport;
    myExportSiteDecimal() = mOldDecimal;
  }
  // System and export system the same projected system.
  void Projected(int decimals) {
    mySysCoordinateSystem() = Gk114().AsProjCoordSys();
    myExportCoordinateSystem() = mySysCoordinateSystem();
    myExportSiteDecimal() = decimals;
  }
  // Only the export side becomes geographic. The system coordinate system stays Gauss-Krüger, so a
  // shape passed without a source system is still read as metres under these settings.
  void Geographic(int decimals) {
    mySysCoordinateSystem() = Gk114().AsProjCoordSys();
    myExportCoordinateSystem() = Wgs84();
    myExportSiteDecimal() = decimals;
  }

  MoNormal mN;

 private:
  CoordSys mOldSys;
  CoordSys mOldExport;
  int mOldDecimal = 2;
};

// ---- Four boundaries --------------------------------------------------------

using FourBoundaries = ExportSettings;

// In this form x gets a "0" in front and y does not: x = 10 is written 010.00 and x = 0 is written
// 00.00. The decimals 0 and -1 look alike here only because the coordinates are whole numbers; the
// export list test further down shows them apart.
TEST_F(FourBoundaries, UsualFormInAProjectedExportSystemFollowsTheDecimals) {
  const struct {
    int decimals;
    const char* text;
  } cases[] = {
      {2, "东至:010.00,0.00\r\n南至:00.00,0.00\r\n西至:00.00,0.00\r\n北至:010.00,10.00"},
      {0, "东至:010,0\r\n南至:00,0\r\n西至:00,0\r\n北至:010,10"},
      {-1, "东至:010,0\r\n南至:00,0\r\n西至:00,0\r\n北至:010,10"},
  };
  for (const auto& c : cases) {
    Projected(c.decimals);
    // East (10, 0) and south (0, 0): of equal values the first vertex wins.
    EXPECT_EQ(S(mN.SiZhi2(kSquare, Gk114())), c.text) << c.decimals;
    // The SQL variant doubles single quotes. Metre texts contain none, so both variants must agree
    // here; the degree texts below show the difference.
    EXPECT_EQ(S(mN.SiZhi_SQL2(kSquare, Gk114())), c.text) << c.decimals;
  }
}

TEST_F(FourBoundaries, ExportNumbersRoundAndAFeatureMayBeALine) {
  Projected(2);
  // The second vertex has both the larger x and the larger y, so it is east and north, and the
  // first is west and south. With two decimals 512345.678 goes up to .68 and 4612345.674 goes down
  // to .67.
  const mo::Line line = LineOf({{{500000, 4600000}, {512345.678, 4612345.674}}});
  EXPECT_EQ(S(mN.SiZhi2(line, Gk114())),
            "东至:0512345.68,4612345.67\r\n南至:0500000.00,4600000.00\r\n"
            "西至:0500000.00,4600000.00\r\n北至:0512345.68,4612345.67");
}

TEST_F(FourBoundaries, UsualFormInAGeographicExportSystemIsDegreeTextLongitudeFirst) {
  Geographic(0);
  // The third vertex is both the westernmost (115.75) and the northernmost (40.5), so two lines
  // repeat it. The fractions are easy to follow: 116.5 is 116°30', 40.25 is 40°15' and 115.75 is
  // 115°45'.
  const mo::Polygon p = PolygonOf({{{116.5, 40.25}, {116.0, 40.0}, {115.75, 40.5}}});
  const QString text = mN.SiZhi2(p, Wgs84());
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 4) << S(text);
  EXPECT_EQ(S(lines[0]), "东至:116°30'0\",40°15'0\"");
  EXPECT_EQ(S(lines[1]), "南至:116°0'0\",40°0'0\"");
  EXPECT_EQ(S(lines[2]), "西至:115°45'0\",40°30'0\"");
  EXPECT_EQ(S(lines[3]), "北至:115°45'0\",40°30'0\"");
  // The minute mark is a single quote, which would end a quoted SQL value. The SQL form doubles it
  // and leaves the double quote of the seconds as it is.
  EXPECT_EQ(S(mN.SiZhi_SQL2(p, Wgs84()).split(QStringLiteral("\r\n"))[0]),
            "东至:116°30''0\",40°15''0\"");
}

TEST_F(FourBoundaries, GpxFormGeographicPutsLatitudeFirstWithWholeSecondsAndLfLines) {
  Projected(3);  // the export settings play no part in this form
  const mo::Polygon p = PolygonOf({{{116.5, 40.25}, {116.0, 40.0}, {115.75, 40.5}}});
  // Seconds are padded to two digits but minutes are not, giving 0'00". The other form writes 0'0"
  // for the same angle, so the two texts can't be swapped for each other even after the
  // coordinates are put in the same order.
  const char* expected =
      "东至:40°15'00\",116°30'00\"\n南至:40°0'00\",116°0'00\"\n"
      "西至:40°30'00\",115°45'00\"\n北至:40°30'00\",115°45'00\"";
  EXPECT_EQ(S(mN.SiZhi(p, Wgs84())), expected);  // into WGS 84 when no target is given
  EXPECT_EQ(S(mN.SiZhi(p, Wgs84(), Wgs84())), expected);
  EXPECT_EQ(S(mN.SiZhi_SQL(p, Wgs84())), S(QString::fromUtf8(expected).replace("'", "''")));
}

TEST_F(FourBoundaries, GpxFormProjectedRoundsHalfToEvenAndJoinsByCrLfLf) {
  Projected(2);
  // Every coordinate ends in .5, so each one tests the rounding rule: 0.5 becomes 0, 10.5 becomes
  // 10 and 11.5 becomes 12. Rounding halves up would give 1, 11 and 12 instead. The "0" before x
  // is kept, so x = 0.5 reads 00.
  const mo::Polygon p = PolygonOf({{{0.5, 0.5}, {10.5, 0.5}, {10.5, 11.5}, {0.5, 11.5}}});
  EXPECT_EQ(S(mN.SiZhi(p, Gk114(), Gk114())),
            "东至:010,0\r\n\n南至:00,0\r\n\n西至:00,0\r\n\n北至:010,12");
}

TEST_F(FourBoundaries, ANothingSourceIsTheSystemCoordinateSystem) {
  Geographic(2);
  // Near 114E 40N in Gauss-Krüger metres.
  const mo::Polygon p = PolygonOf({{{500000, 4430000}, {510000, 4430000}, {505000, 4440000}}});
  // With no source given, the text must equal the one made with Gk114 named, since Geographic
  // leaves that as the system coordinate system. The prefix check then shows that a conversion
  // took place: unconverted metres could not start with 114°.
  const QString byDefault = mN.SiZhi2(p);
  EXPECT_EQ(S(byDefault), S(mN.SiZhi2(p, Gk114())));
  EXPECT_TRUE(byDefault.startsWith(QStringLiteral("东至:114°"))) << S(byDefault);
  EXPECT_EQ(S(mN.SiZhi(p)), S(mN.SiZhi(p, Gk114())));
  // This form puts latitude first, so the longitude is looked for behind the comma and not at the
  // start of the line.
  EXPECT_TRUE(mN.SiZhi(p).contains(QStringLiteral(",114°"))) << S(mN.SiZhi(p));
}

TEST_F(FourBoundaries, ShapesWithoutBoundariesGiveEmptyText) {
  Projected(2);
  // The list covers Nothing, a point, a point set, a polygon with no parts and a rectangle. The
  // last two show that neither the polygon type alone nor having an extent is enough: vertices of
  // a line or polygon are needed.
  const mo::Shape shapes[] = {mo::Shape(), mo::Point(1, 2), Points{{1, 2}, {3, 4}}, mo::Polygon(),
                              mo::Rectangle(0, 10, 10, 0)};
  for (const mo::Shape& s : shapes) {
    EXPECT_EQ(S(mN.SiZhi(s, Gk114())), "") << s.ShapeType();
    EXPECT_EQ(S(mN.SiZhi2(s, Gk114())), "") << s.ShapeType();
    EXPECT_EQ(S(mN.SiZhi_SQL(s, Gk114())), "") << s.ShapeType();
    EXPECT_EQ(S(mN.SiZhi_SQL2(s, Gk114())), "") << s.ShapeType();
  }
  // The same square gives text in the first test, so the empty result here comes from the missing
  // export system and not from the shape. TearDown puts the global back.
  myExportCoordinateSystem() = CoordSys();
  EXPECT_EQ(S(mN.SiZhi2(kSquare, Gk114())), "");  // no export system to write in
}

// ---- Vertex lists -----------------------------------------------------------

using VertexLists = ExportSettings;

TEST_F(VertexLists, PlainListsPutPartLinesBetweenPartsOnly) {
  // A break line stands between two parts and never after the last, so parts of 4 and 3 vertices
  // give 4 + 1 + 3 = 8 lines. Numbers keep all their digits: 512345.678 is not cut to six
  // significant ones.
  const struct {
    const char* name;
    mo::Shape shape;
    QStringList lines;
  } cases[] = {
      {"polygon of 4 and 3",
       PolygonOf({{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{1, 1}, {2, 2}, {2.5, 1}}}),
       {"0,0", "0,4", "4,4", "4,0", "Part,Part", "1,1", "2,2", "2.5,1"}},
      {"polygon of one part", kSquare, {"0,0", "10,0", "10,10", "0,10"}},
      {"line of two paths",
       LineOf({{{-1.25, 2}, {3, 4}}, {{5, 6}, {7, 8}}}),
       {"-1.25,2", "3,4", "Part,Part", "5,6", "7,8"}},
      {"point set", Points{{1, 2}, {3, 4}, {5, 6}}, {"1,2", "3,4", "5,6"}},
      {"point", Point(512345.678, 4612345.674), {"512345.678,4612345.674"}},
      {"nothing", mo::Shape(), {}},
      {"rectangle", mo::Rectangle(0, 10, 10, 0), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S(mN.FeaturePoints(c.shape)), S(c.lines)) << c.name;
    // Conversion needs both a source and a target. With either one Nothing the coordinates come
    // back untouched, which is why these two calls must match the plain list.
    EXPECT_EQ(S(mN.FeaturePoints2(c.shape, Gk114(), CoordSys())), S(c.lines)) << c.name;
    EXPECT_EQ(S(mN.FeaturePoints2(c.shape, CoordSys(), Wgs84())), S(c.lines)) << c.name;
  }
}

TEST_F(VertexLists, ConvertedListsCarryTheShapeIntoTheTargetSystem) {
  // Needed for the third call, which names no source and so reads the system coordinate system.
  // The export system is set to metres as well, yet degrees are expected, so FeaturePoints3 does
  // not follow the export system.
  Projected(2);
  const Points pts{{500000, 4430000}, {500000, 4440000}};
  // On the central meridian the longitude is 114 whatever the latitude.
  for (const QStringList& lines :
       {mN.FeaturePoints2(pts, Gk114(), Wgs84()), mN.FeaturePoints3(pts, Gk114()),
        mN.FeaturePoints3(pts) /* from the system coordinate system */}) {
    ASSERT_EQ(lines.size(), 2) << S(lines);
    for (const QString& line : lines) {
      // The two northings lie 10 km apart, at roughly 40.00 and 40.09 degrees, so the latitude
      // gets a wide tolerance. The longitude can be held to 1e-9 because x = 500000 is the central
      // meridian itself.
      EXPECT_NEAR(line.section(u',', 0, 0).toDouble(), 114.0, 1e-9) << S(line);
      EXPECT_NEAR(line.section(u',', 1, 1).toDouble(), 40.0, 0.1) << S(line);
    }
  }
}

TEST_F(VertexLists, ProjectedExportWritesZeroBeforeXAndTheExportDecimals) {
  // A value of -1 writes the number as it stands, while 0 rounds to whole metres, 3 happens to
  // need no change and 4 pads with a zero. All five keep the "0" in front of x.
  const struct {
    int decimals;
    const char* line;
  } cases[] = {
      {2, "0512345.68,4612345.67"},     {0, "0512346,4612346"},
      {-1, "0512345.678,4612345.674"},  {3, "0512345.678,4612345.674"},
      {4, "0512345.6780,4612345.6740"},
  };
  // The rings hold three vertices and one vertex, so the list has 3 + 1 + 1 = 5 lines, with the
  // break at index 3 and the second ring at index 4. A ring too short to be a polygon is still
  // listed; only building a shape drops it.
  const mo::Polygon p =
      PolygonOf({{{512345.678, 4612345.674}, {512345.678, 4612345.674}, {512345.678, 4612345.674}},
                 {{512345.678, 4612345.674}}});
  for (const auto& c : cases) {
    Projected(c.decimals);
    EXPECT_EQ(S(mN.FeaturePointsExport(Point(512345.678, 4612345.674))), c.line) << c.decimals;
    const QStringList lines = mN.FeaturePointsExport(p);  // from the system coordinate system
    ASSERT_EQ(lines.size(), 5) << c.decimals;
    EXPECT_EQ(S(lines[3]), "Part,Part");
    EXPECT_EQ(S(lines[4]), c.line) << c.decimals;
    // The second export form writes general number text, with no "0".
    EXPECT_EQ(S(mN.FeaturePointsExport2(Point(512345.678, 4612345.674))), "512345.678,4612345.674");
  }
}

TEST_F(VertexLists, GeographicExportWritesDegreeTextsWithTheExportDecimals) {
  Geographic(2);
  // The decimals now apply to the seconds, hence 30'0.00". Longitude comes first and carries no
  // extra "0" in front, unlike x in the projected form.
  EXPECT_EQ(S(mN.FeaturePointsExport(Points{{120.5, 40.25}, {121, 41.5}}, Wgs84())),
            S(QStringList{"120°30'0.00\",40°15'0.00\"", "121°0'0.00\",41°30'0.00\""}));
  // Set directly, after Geographic has chosen the systems. With -1 the seconds lose their trailing
  // zeros: 40.375 is 40° and 22.5 minutes, written 40°22'30".
  myExportSiteDecimal() = -1;
  EXPECT_EQ(S(mN.FeaturePointsExport(Point(120.5, 40.375), Wgs84())), "120°30'0\",40°22'30\"");
}

TEST_F(VertexLists, WithoutAnExportSystemTheExportListIsEmptyAndTheSecondUnconverted) {
  Projected(2);
  myExportCoordinateSystem() = CoordSys();
  EXPECT_TRUE(mN.FeaturePointsExport(kSquare, Gk114()).isEmpty());
  EXPECT_EQ(S(mN.FeaturePointsExport2(kSquare, Gk114())), "0,0 | 10,0 | 10,10 | 0,10");
}

// ---- Shapes from coordinate lines --------------------------------------------

TEST(ShapesFromCoordinateLines, PartsBreaksAndSkippedLinesAsTheTableShows) {
  // Reading rules the rows pin down: a line counts as a vertex when its first two fields are
  // numbers, so "1,2,3,4" gives (1, 2) and "7" is skipped. A break must read exactly Part,Part in
  // its first two fields. "Part, Part" fails that and is skipped as a word line, so the vertices
  // around it stay in one part.
  const struct {
    const char* name;
    // In this table 21 asks for a point, 22 for a line and 23 for a polygon. A point set is 24,
    // which CreateShap does not make.
    int type;
    QStringList input;
    QStringList shape;  // FeaturePoints of the result; empty for no shape
    int shapeType;
  } cases[] = {
      {"a polygon part of two vertices is dropped",
       23,
       {"0,0", "0,1", "1,1", "Part,Part", "5,5", "6,6"},
       {"0,0", "0,1", "1,1"},
       23},
      {"a line part of two vertices stays",
       22,
       {"0,0", "0,1", "1,1", "Part,Part", "5,5", "6,6"},
       {"0,0", "0,1", "1,1", "Part,Part", "5,5", "6,6"},
       22},
      {"no break: one part", 23, {"0,0", "0,1", "1,1", "1,0"}, {"0,0", "0,1", "1,1", "1,0"}, 23},
      {"a point takes the first vertex line", 21, {"a b", "1,2,3,4", "5,6"}, {"1,2"}, 21},
      {"lower case is no break",
       23,
       {"0,0", "0,1", "1,1", "part,part", "5,5", "6,6"},
       {"0,0", "0,1", "1,1", "5,5", "6,6"},
       23},
      {"a blank after the comma is no break",
       22,
       {"0,0", "0,1", "Part, Part", "5,5"},
       {"0,0", "0,1", "5,5"},
       22},
      {"blanks at the end of a break",
       22,
       {"0,0", "0,1", "Part,Part  ", "5,5", "6,6"},
       {"0,0", "0,1", "Part,Part", "5,5", "6,6"},
       22},
      {"a break may carry a third field",
       22,
       {"0,0", "0,1", "Part,Part,x", "5,5", "6,6"},
       {"0,0", "0,1", "Part,Part", "5,5", "6,6"},
       22},
      {"one number, degree texts and words are skipped",
       22,
       {"7", "0,0", "116°30'0\",40°", "x,y", "0,1", ",", "1,"},
       {"0,0", "0,1"},
       22},
      {"signs, exponents and blanks around numbers",
       22,
       {" 1e2 , -3 ", "+2.5,4E-1"},
       {"100,-3", "2.5,0.4"},
       22},
      {"a break before any vertex drops nothing",
       22,
       {"Part,Part", "0,0", "0,1"},
       {"0,0", "0,1"},
       22},
      {"no part reaches the minimum", 23, {"0,0", "0,1", "Part,Part", "2,2"}, {}, 0},
      {"no vertex line for a point", 21, {"Part,Part", "x,1"}, {}, 0},
      {"no lines", 23, {}, {}, 0},
      {"a point set is no type to make", 24, {"0,0", "1,1"}, {}, 0},
  };
  MoNormal n;
  for (const auto& c : cases) {
    const mo::Shape s = n.CreateShap(c.type, QString(), c.input);
    // Nothing has shape type 0 and also lists as empty text. Both checks are needed, because the
    // text alone could not tell Nothing from a shape without vertices.
    EXPECT_EQ(s.ShapeType(), c.shapeType) << c.name;
    EXPECT_EQ(S(n.FeaturePoints(s)), S(c.shape)) << c.name;
  }
}

TEST(ShapesFromCoordinateLines, AListOfValuesCountsAndAnythingElseIsNoLines) {
  MoNormal n;
  // The null value in the middle is skipped like any line that is no vertex. Three vertices
  // remain, just enough for a polygon part.
  const QVariantList values = {QStringLiteral("0,0"), QStringLiteral("2,0"), QVariant(),
                               QStringLiteral("2,2")};
  EXPECT_EQ(S(n.FeaturePoints(n.CreateShap(23, QString(), values))), "0,0 | 2,0 | 2,2");
  EXPECT_TRUE(n.CreateShap(23, QString(), QStringLiteral("0,0")).IsNothing());
  EXPECT_TRUE(n.CreateShap(23, QString()).IsNothing());
}

class ShapesFromCoordinateFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
  // Writes the bytes unchanged, since the file is not opened in text mode, so the tests control
  // the line ends exactly. The file is closed when the function returns, before any reader opens
  // it.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = mDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QTemporaryDir mDir;
  MoNormal mN;
};

TEST_F(ShapesFromCoordinateFiles, AnExistingFileWinsOverTheList) {
  const QString path = Write("a.GPS", "0,0\r\n0,1\n1,1\n");  // LF alone ends a line too
  // The list differs from the file in every vertex, so the result shows which of the two sources
  // was read.
  const QStringList list = {"5,5", "5,6", "6,6"};
  EXPECT_EQ(S(mN.FeaturePoints(mN.CreateShap(23, path, list))), "0,0 | 0,1 | 1,1");
  EXPECT_EQ(S(mN.FeaturePoints(mN.CreateShap(23, mDir.filePath("missing.GPS"), list))),
            "5,5 | 5,6 | 6,6");
  // A folder is no file: the list is used.
  EXPECT_EQ(S(mN.FeaturePoints(mN.CreateShap(21, mDir.path(), list))), "5,5");
}

TEST_F(ShapesFromCoordinateFiles, AShapeWrittenAsAVertexListComesBackTheSame) {
  // The values are chosen to strain the text form: a binary fraction (500000.125), a half and a
  // tiny negative number (-1e-5). Both rings have at least three vertices, otherwise reading them
  // back would drop one.
  const mo::Polygon p =
      PolygonOf({{{500000.125, 4430000}, {510000, 4430000.5}, {505000, 4440000}},
                 {{501000, 4431000}, {502000, 4431000}, {501500, 4432000}, {-1e-5, 3}}});
  const QString path = mDir.filePath("shape.TXT");
  ASSERT_TRUE(CoordinateFile::Write(path, mN.FeaturePoints(p)));
  EXPECT_EQ(S(mN.FeaturePoints(mN.CreateShap(23, path, QVariant()))), S(mN.FeaturePoints(p)));
  EXPECT_EQ(S(mN.FeaturePoints(mN.GPSFileToPolygon(path))), S(mN.FeaturePoints(p)));
  const mo::Line l = LineOf({{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}, {9, 10}}});
  // Writes over the polygon's file. Text left from it would show up as extra vertices in the line
  // read back.
  ASSERT_TRUE(CoordinateFile::Write(path, mN.FeaturePoints(l)));
  const mo::Shape back = mN.CreateShap(22, path, QVariant());
  EXPECT_EQ(back.ShapeType(), 22);
  EXPECT_EQ(S(mN.FeaturePoints(back)), S(mN.FeaturePoints(l)));
}

TEST_F(ShapesFromCoordinateFiles, GpsFileWithoutAPartOfThreeVerticesGivesNoPolygon) {
  const QString good = Write("good.GPS", "0,0\r\n0,1\r\n1,1\r\nPart,Part\r\n7,7\r\n");
  const mo::Shape s = mN.GPSFileToPolygon(good);
  EXPECT_EQ(s.ShapeType(), 23);
  EXPECT_EQ(S(mN.FeaturePoints(s)), "0,0 | 0,1 | 1,1");
  // The first file holds four vertices in all but only two in each part, and the minimum counts
  // per part. The missing file has no list to fall back on here, so it gives Nothing too.
  const QString cases[] = {
      Write("short.GPS", "0,0\r\n0,1\r\nPart,Part\r\n2,2\r\n3,3\r\n"),
      Write("empty.GPS", ""),
      Write("words.GPS", "a,b\r\nc,d\r\ne,f\r\n"),
      mDir.filePath("missing.GPS"),
  };
  for (const QString& path : cases) EXPECT_TRUE(mN.GPSFileToPolygon(path).IsNothing()) << S(path);
}

TEST(RectangleCorners, ScaledAboutTheCentreRightTopFirst) {
  MoNormal n;
  // The arguments are left, top, right, bottom, so the centre is (5, 10) and the half sizes are 5
  // and 10. A factor of 1.2 makes them 6 and 12, hence x from -1 to 11 and y from -2 to 22. The
  // corners run right top, left top, left bottom, right bottom.
  const mo::Rectangle r(0, 20, 10, 0);
  const struct {
    double factor;
    const char* lines;
  } cases[] = {
      {1.2, "11,22 | -1,22 | -1,-2 | 11,-2"},
      {1, "10,20 | 0,20 | 0,0 | 10,0"},
      {0.5, "7.5,15 | 2.5,15 | 2.5,5 | 7.5,5"},
  };
  for (const auto& c : cases) {
    const auto pts = n.RectangleToPoints(r, c.factor);
    ASSERT_TRUE(pts) << c.factor;
    QStringList lines;
    for (const Point& p : pts->Vertices())
      lines << QString::number(p.X(), 'g', 12) + u',' + QString::number(p.Y(), 'g', 12);
    EXPECT_EQ(S(lines), c.lines) << c.factor;
  }
  EXPECT_FALSE(n.RectangleToPoints(mo::Rectangle(), 1));
}

// ---- Thinning ---------------------------------------------------------------

// A square map whose extent is as wide in map units as the control is in
// twips, so that Range twips are Range map units.
class Thinning : public ::testing::Test {
 protected:
  void SetUp() override {
    mMap.resize(200, 200);
    const double w = mMap.WidthTwips();
    mMap.SetExtent(mo::Rectangle(0, w, w, 0));
    // Setting an extent may widen it to the shape of the control. If that happened here, a range
    // would no longer equal the same number of map units, and every distance in these tests would
    // be off.
    ASSERT_EQ(mMap.Extent().Width(), w);
  }
  QStringList Lines(const mo::Shape& s, int range, const CoordSys& cs = CoordSys()) {
    const QStringList lines = mN.ThinningFeature(mMap, s, cs, range);
    // Checked on each call, so every thinning test also proves that the count agrees with the list
    // for the same arguments.
    EXPECT_EQ(mN.ThinningFeatureCount(mMap, s, cs, range), lines.size());
    return lines;
  }
  // The positions (from 1) of the chosen vertices.
  QStringList Numbers(const mo::Shape& s, int range) {
    QStringList numbers;
    for (const QString& line : Lines(s, range)) numbers << line.section(u':', 0, 0);
    return numbers;
  }
  static mo::Line Row(int count, double step = 1) {
    Points pts;
    for (int i = 0; i < count; ++i) pts.Add(Point(i * step, 0));
    return mo::Line(pts);
  }

  mo::Map mMap;
  MoNormal mN;
};

TEST_F(Thinning, ACandidateGoesOnlyWhenAKeptVertexIsStrictlyCloser) {
  // In the third row 160 is only 60 away from the vertex at 100, but that one was dropped, and it
  // is 160 from the start, so it stays. In the fourth, (0, 140) is 331 from the last kept vertex
  // and still goes, because it is 140 from the first: all kept vertices are compared, not just the
  // latest.
  const struct {
    const char* name;
    Points pts;
    int range;
    const char* numbers;
  } cases[] = {
      {"100 is closer than 150", {{0, 0}, {100, 0}, {200, 0}}, 150, "1 | 3"},
      {"a distance equal to the tolerance keeps", {{0, 0}, {100, 0}, {200, 0}}, 100, "1 | 2 | 3"},
      {"a dropped vertex drops nothing", {{0, 0}, {100, 0}, {160, 0}}, 150, "1 | 3"},
      {"every kept vertex counts", {{0, 0}, {300, 0}, {0, 140}, {300, 100}}, 150, "1 | 2"},
      {"no tolerance keeps every candidate", {{0, 0}, {0, 0}, {0, 0}}, 0, "1 | 2 | 3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S(Numbers(mo::Line(c.pts), c.range)), c.numbers) << c.name;
    EXPECT_EQ(S(Numbers(c.pts, c.range)), c.numbers) << c.name << " (point set)";
  }
}

TEST_F(Thinning, OnlyEveryStrideThVertexIsACandidate) {
  // The stride is the count divided by 100, rounded up: 101 gives 2, 250 gives 3, 40000 gives 400.
  // The last vertex is not forced in, so with 102 vertices the run ends at position 101. A range
  // of 0 keeps distance out of the result.
  const struct {
    int count;
    int chosen;
    const char* last;
  } cases[] = {
      {100, 100, "100"},      // stride 1
      {101, 51, "101"},       // stride 2: 0, 2, ..., 100
      {102, 51, "101"},       // the last vertex is no multiple of the stride
      {250, 84, "250"},       // stride 3: 0, 3, ..., 249
      {40000, 100, "39601"},  // stride 400; no 16-bit limit
  };
  for (const auto& c : cases) {
    const QStringList numbers = Numbers(Row(c.count), 0);
    ASSERT_EQ(numbers.size(), c.chosen) << c.count;
    EXPECT_EQ(S(numbers.first()), "1") << c.count;
    EXPECT_EQ(S(numbers.last()), c.last) << c.count;
  }
  EXPECT_EQ(S(Numbers(Row(250), 0).mid(0, 3)), "1 | 4 | 7");
}

TEST_F(Thinning, PositionsRunAcrossParts) {
  const mo::Polygon p =
      PolygonOf({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{20, 20}, {21, 21}, {22, 20}}});
  EXPECT_EQ(S(Numbers(p, 0)), "1 | 2 | 3 | 4 | 5 | 6 | 7");
  // The second ring's first vertex is number 5; its others lie within 5 of it.
  EXPECT_EQ(S(Numbers(p, 5)), "1 | 2 | 3 | 4 | 5");
}

TEST_F(Thinning, LinesAreWholeSecondDegreeTextsInWgs84) {
  const mo::Line l(Points{{116.5, 40.25}, {117, 41.5}});
  // Without a source system the numbers are taken as degrees already, so the text equals the one
  // with WGS 84 named. Longitude comes first here, behind the position and a colon.
  EXPECT_EQ(S(Lines(l, 0)), "1:116°30'00\",40°15'00\" | 2:117°0'00\",41°30'00\"");
  EXPECT_EQ(S(Lines(l, 0, Wgs84())), "1:116°30'00\",40°15'00\" | 2:117°0'00\",41°30'00\"");
  // Gauss-Krüger metres on the central meridian come out at 114E.
  const QStringList gk = Lines(mo::Line(Points{{500000, 4430000}, {500000, 4440000}}), 0, Gk114());
  ASSERT_EQ(gk.size(), 2);
  EXPECT_TRUE(gk[0].startsWith(QStringLiteral("1:114°0'00\",40°"))) << S(gk[0]);
}

TEST_F(Thinning, APointIsOneLineAndOtherShapesNone) {
  EXPECT_EQ(S(Lines(Point(116.5, 40.25), 1000)), "1:116°30'00\",40°15'00\"");
  // Lines also compares the count, so these shapes must give a count of 0 as well as an empty
  // list.
  for (const mo::Shape& s :
       {mo::Shape(), mo::Shape(mo::Rectangle(0, 1, 1, 0)), mo::Shape(Points())}) {
    EXPECT_TRUE(Lines(s, 10).isEmpty()) << s.ShapeType();
  }
}

TEST_F(Thinning, MarksCarriedByThePointsPlayNoPartAndTheShapeStaysAsItWas) {
  // The third argument is the z value. It is 1 on every point so that a walk using z as a "taken"
  // mark would find all of them marked before it starts.
  Points marked{{0, 0, 1}, {100, 0, 1}, {160, 0, 1}};
  const Points before = marked;
  const QStringList first = Lines(marked, 150);
  EXPECT_EQ(S(first), S(Lines(Points{{0, 0}, {100, 0}, {160, 0}}, 150)));
  // A second run on the same points must give the same lines. It would not if the first run had
  // left marks behind that the next one reads.
  EXPECT_EQ(S(Lines(marked, 150)), S(first));
  ASSERT_EQ(marked.Count(), before.Count());
  for (int i = 0; i < marked.Count(); ++i) EXPECT_EQ(marked.Item(i).Z(), 1);
}

}  // namespace
