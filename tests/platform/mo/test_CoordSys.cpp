// Coordinate systems: predefined systems, .prj files, the undefined and
// wrapped cases, and transformations checked against PROJ's own cs2cs.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFile>

#include <ogr_srs_api.h>
#include <cpl_conv.h>
#include <proj.h>

#include <cmath>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Shape.h"

using namespace mo;

namespace {

// EXPECT, not ASSERT, because an ASSERT may only stand in a function returning void. A refused
// code is therefore recorded as a failure, and the test goes on with whatever SetType left in g.
GeoCoordSys Geo(int code) {
  GeoCoordSys g;
  EXPECT_TRUE(g.SetType(code)) << code;
  return g;
}

ProjCoordSys Proj(int code) {
  ProjCoordSys p;
  EXPECT_TRUE(p.SetType(code)) << code;
  return p;
}

// Tries the code as geographic first and falls back to projected, so a table can mix both kinds.
// 4610 returns from the first test. 2364 is refused there and made by Proj, which also records the
// failure if neither kind knows the code.
CoordSys System(int code) {
  GeoCoordSys g;
  if (g.SetType(code)) return g;
  return Proj(code);
}

// True when the authority's first axis of the system is north (latitude or
// northing): cs2cs reads and writes in the authority's order.
bool NorthFirst(int code) {
  PJ_CONTEXT* ctx = proj_context_create();
  const std::string def = "EPSG:" + std::to_string(code);
  PJ* crs = proj_create(ctx, def.c_str());
  PJ* cs = proj_crs_get_coordinate_system(ctx, crs);
  const char* dir = nullptr;
  // Only the direction of axis 0 is asked for; the null arguments skip the rest. The text behind
  // dir belongs to PROJ, so it has to be compared before cs is destroyed. The context goes last,
  // since the other two objects were made in it.
  proj_cs_get_axis_info(ctx, cs, 0, nullptr, nullptr, &dir, nullptr, nullptr, nullptr, nullptr);
  const bool north = dir && std::string(dir) == "north";
  proj_destroy(cs);
  proj_destroy(crs);
  proj_context_destroy(ctx);
  return north;
}

// cs2cs on the points, easting/longitude first in and out.
std::vector<std::pair<double, double>> Cs2cs(int from, int to,
                                             const std::vector<std::pair<double, double>>& pts) {
  QStringList args;
  // For an EPSG code cs2cs follows the authority's axis order. The -r option swaps the input and
  // -s the output, so both ends stay x first. From 4610 to 2364, for instance, the point 120.3
  // 38.9 can be sent with the longitude in front although 4610 lists latitude first.
  if (NorthFirst(from)) args << "-r";
  if (NorthFirst(to)) args << "-s";
  args << "-f" << "%.10f" << QString("EPSG:%1").arg(from) << QString("EPSG:%1").arg(to);
  QProcess p;
  p.start(QStringLiteral("cs2cs"), args);
  EXPECT_TRUE(p.waitForStarted());
  QByteArray in;
  for (auto [x, y] : pts) in += QByteArray::number(x, 'f', 10) + ' ' + QByteArray::number(y, 'f', 10) + '\n';
  p.write(in);
  // cs2cs reads until its input ends. With the channel left open it would go on waiting for
  // points, and waitForFinished would run into its timeout.
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished());
  std::vector<std::pair<double, double>> out;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    // simplified() turns tabs and runs of blanks into single blanks, so the split gives x, y and a
    // height, which is ignored. The size test drops the empty piece that follows the last newline.
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() >= 2) out.emplace_back(f[0].toDouble(), f[1].toDouble());
  }
  return out;
}

// One row of the comparison: from and to are EPSG codes, and the points are in the units of from,
// with easting or longitude first whatever the authority's order. The text in what only labels a
// failure.
struct Cs2csCase {
  const char* what;
  int from, to;
  std::vector<std::pair<double, double>> points;
};

}  // namespace

// Our transform and cs2cs agree to 1 mm (1e-8 degree for geographic output).
TEST(CoordSysTransform, AgreesWithCs2cs) {
  // A zone prefix is part of the false easting. In the first row 40'512'345.678 lies 12'345.678 m
  // east of the central meridian of zone 40, whose false easting is 40'500'000. The rows without a
  // prefix use plain 500'000 instead, and several rows also change the datum.
  const std::vector<Cs2csCase> cases = {
      {"inverse 3° GK, zone prefix", 2364, 4610, {{40'512'345.678, 4'300'000.5}, {40'380'000, 5'100'000}}},
      {"forward 3° GK, zone prefix", 4610, 2364, {{120.3, 38.9}, {118.6, 45.2}}},
      {"forward 3° GK, no prefix", 4610, 2384, {{117.2, 40.1}, {115.6, 22.3}}},
      {"inverse 6° GK, zone prefix", 21413, 4214, {{13'500'000, 4'000'000}, {13'280'000, 3'500'000}}},
      {"forward 6° GK, no prefix", 4490, 4508, {{111.5, 30.25}, {108.1, 35.0}}},
      {"between zones, 3° CM 75E to 78E", 4534, 4535, {{512'345.6, 4'400'000.0}, {380'000, 3'000'000}}},
      {"between zones with prefix, Xian 39 to 40", 2363, 2364, {{39'600'000, 4'400'000}}},
      {"Xian 1980 3° GK to WGS 84", 2384, 4326, {{500'000, 4'400'000}, {380'000, 3'000'000}}},
      {"Beijing 1954 6° GK to WGS 84 (Ordos)", 21418, 4326, {{18'500'000, 4'200'000}}},
      {"CGCS2000 3° GK to WGS 84", 4527, 4326, {{39'500'000, 4'400'000}}},
      {"WGS 84 UTM 50N to CGCS2000", 32650, 4490, {{450'000, 4'420'000}}},
      {"CGCS2000 to Beijing 1954 3° GK", 4490, 2417, {{123.1, 41.8}}},
  };
  for (const Cs2csCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto expected = Cs2cs(c.from, c.to, c.points);
    // Stops before expected is indexed below. If cs2cs could not be started or printed too little,
    // expected is shorter than the list of points.
    ASSERT_EQ(expected.size(), c.points.size());
    const CoordSys from = System(c.from), to = System(c.to);
    // TransformXY takes x and y as two separate arrays and overwrites them with the result, so the
    // pairs of the case are copied apart first.
    std::vector<double> x, y;
    for (auto [px, py] : c.points) {
      x.push_back(px);
      y.push_back(py);
    }
    QString error;
    ASSERT_TRUE(TransformXY(from, to, x.data(), y.data(), x.size(), &error)) << error.toStdString();
    // The unit of the output decides the tolerance: metres for a projected target, degrees for a
    // geographic one. On the ground 1e-8 degree is about 1.1 mm, so both limits ask for about the
    // same accuracy.
    const double tol = to.IsProjected() ? 1e-3 : 1e-8;
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(x[i], expected[i].first, tol) << i;
      EXPECT_NEAR(y[i], expected[i].second, tol) << i;
    }
  }
}

// Shapes carry every vertex of every part, keep Z, and are new objects.
TEST(CoordSysTransform, ShapesVertexByVertex) {
  const ProjCoordSys gk = Proj(2384);
  const GeoCoordSys base = gk.GeoCoordSys();
  // The Z values alternate 1, 0, 1, so a Z that is dropped or moved to a neighbouring vertex is
  // noticed. The second part lies far from the first and has only two vertices, so the parts
  // cannot be confused either.
  Points ring{{500'000, 4'400'000, 1}, {501'000, 4'400'000, 0}, {501'000, 4'401'000, 1}};
  Points second{{400'000, 3'000'000}, {400'100, 3'000'100}};
  Polygon poly(ring);
  poly.Parts().Add(second);

  // Transform is called on the target system, and the source system is the first argument. Here
  // the polygon goes from gk to its own base, so no change of datum is involved.
  const Shape out = base.Transform(gk, poly);
  ASSERT_NE(out.AsPolygon(), nullptr);
  ASSERT_EQ(out.AsPolygon()->Parts().Count(), 2);
  const Points& r = out.AsPolygon()->Parts().Item(0);
  ASSERT_EQ(r.Count(), 3);
  for (int i = 0; i < r.Count(); ++i) {
    double x = ring.Item(i).X(), y = ring.Item(i).Y();
    // Each vertex is transformed again on its own and must match the one in the shape, so working
    // on a whole shape gives the same numbers as working point by point.
    ASSERT_TRUE(TransformXY(gk, base, &x, &y, 1));
    EXPECT_DOUBLE_EQ(r.Item(i).X(), x);
    EXPECT_DOUBLE_EQ(r.Item(i).Y(), y);
    EXPECT_EQ(r.Item(i).Z(), ring.Item(i).Z());
  }
  EXPECT_NEAR(r.Item(0).X(), 117.0, 1e-9);  // on the central meridian
  EXPECT_EQ(poly.Parts().Item(0).Item(0).X(), 500'000);  // the input is untouched

  // The way back: longitude 117 is the central meridian of 2384, so the easting must be the false
  // easting, 500'000.
  const Shape pt = gk.Transform(base, Point(117.0, 40.0));
  ASSERT_NE(pt.AsPoint(), nullptr);
  EXPECT_NEAR(pt.AsPoint()->X(), 500'000, 1e-6);

  const Shape line = gk.Transform(base, Line(Points{{117, 40}, {117.1, 40.1}}));
  ASSERT_NE(line.AsLine(), nullptr);
  EXPECT_EQ(line.AsLine()->Parts().Item(0).Count(), 2);

  QString error;
  // A shape holding nothing gives nothing back, and the caller learns the reason from the error
  // text.
  EXPECT_TRUE(gk.Transform(base, Shape(), &error).IsNothing());
  EXPECT_FALSE(error.isEmpty());
}

// A system put together from its parts, as the definition dialog does it,
// projects like the predefined system it describes.
TEST(CoordSysTransform, SystemBuiltFromParts) {
  GeoCoordSys g;
  // Datum() and Unit() give access to the part held by g, so SetType on them edits g itself.
  // SetGeoCoordSys then hands the finished base to p.
  g.Datum().SetType(6610);
  g.Unit().SetType(9102);
  ProjCoordSys p;
  p.SetGeoCoordSys(g);
  p.SetParameter(ParameterCode::CentralMeridian, 117);
  p.SetParameter(ParameterCode::FalseEasting, 500'000);
  p.SetParameter(ParameterCode::ScaleFactor, 1);
  p.Unit().SetType(9001);
  Projection tm;
  ASSERT_TRUE(tm.SetType(9807));
  // The projection is set after the parameters, so the meridian, easting and scale set above must
  // survive it. The comparison with 2384 below would fail if SetProjection reset them.
  p.SetProjection(tm);
  // A system put together from parts has no code of its own, even when its numbers match a
  // predefined one.
  EXPECT_EQ(p.Type(), 0);
  EXPECT_EQ(p.Projection().Name(), "Transverse Mercator");

  double x1 = 118.3, y1 = 39.7, x2 = x1, y2 = y1;
  ASSERT_TRUE(TransformXY(Geo(4326), p, &x1, &y1, 1));
  ASSERT_TRUE(TransformXY(Geo(4326), Proj(2384), &x2, &y2, 1));
  EXPECT_NEAR(x1, x2, 1e-6);
  EXPECT_NEAR(y1, y2, 1e-6);

  // Changing a part afterwards changes the transformation.
  p.SetParameter(ParameterCode::FalseEasting, 0);
  double x3 = 118.3, y3 = 39.7;
  ASSERT_TRUE(TransformXY(Geo(4326), p, &x3, &y3, 1));
  // With the false easting at 0 instead of 500'000, x drops by exactly that amount: from roughly
  // 611 km to roughly 111 km for a point 1.3 degrees east of the meridian.
  EXPECT_NEAR(x3, x2 - 500'000, 1e-6);
}

TEST(CoordSysPredefined, SettingTypeFillsTheSystem) {
  const GeoCoordSys wgs = Geo(4326);
  EXPECT_EQ(wgs.Name(), "WGS 84");
  EXPECT_FALSE(wgs.IsProjected());
  EXPECT_EQ(wgs.Unit().Type(), 9102);
  EXPECT_EQ(wgs.Datum().Spheroid().Type(), 7030);

  struct Row {
    int code;
    const char* name;
    int datum, spheroid;
    double cm, fe, k;
  };
  // The rows cover the variants that differ in their numbers. Zone 40 has the false easting 40 x
  // 1'000'000 + 500'000 = 40'500'000, the row for CM 117E has no prefix, and UTM differs in its
  // scale of 0.9996.
  const Row rows[] = {
      {2364, "Xian 1980 / 3-degree Gauss-Kruger zone 40", 6610, 7049, 120, 40'500'000, 1},
      {2384, "Xian 1980 / 3-degree Gauss-Kruger CM 117E", 6610, 7049, 117, 500'000, 1},
      {21413, "Beijing 1954 / Gauss-Kruger zone 13", 6214, 7024, 75, 13'500'000, 1},
      {4534, "CGCS2000 / 3-degree Gauss-Kruger CM 75E", 1043, 1024, 75, 500'000, 1},
      {32650, "WGS 84 / UTM zone 50N", 6326, 7030, 117, 500'000, 0.9996},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    const ProjCoordSys p = Proj(r.code);
    EXPECT_EQ(p.Name(), r.name);
    EXPECT_TRUE(p.IsProjected());
    EXPECT_EQ(p.Unit().Type(), 9001);
    EXPECT_EQ(p.GeoCoordSys().Datum().Type(), r.datum);
    EXPECT_EQ(p.GeoCoordSys().Datum().Spheroid().Type(), r.spheroid);
    EXPECT_EQ(p.Projection().Type(), 9807);
    EXPECT_EQ(p.GetParameter(ParameterCode::CentralMeridian), r.cm);
    EXPECT_EQ(p.GetParameter(ParameterCode::FalseEasting), r.fe);
    EXPECT_EQ(p.GetParameter(ParameterCode::FalseNorthing), 0);
    EXPECT_EQ(p.GetParameter(ParameterCode::ScaleFactor), r.k);
    // Transverse Mercator has no standard parallels and no azimuth.
    EXPECT_EQ(p.GetParameter(ParameterCode::StandardParallel1), 0);
    EXPECT_EQ(p.GetParameter(ParameterCode::Azimuth), 0);
    // The meridian is reported under CentralMeridian only. OriginLongitude is a parameter of its
    // own and stays 0 even though every row has a meridian.
    EXPECT_EQ(p.GetParameter(ParameterCode::OriginLongitude), 0);
  }

  // A refused code must leave the object undefined, not half filled. Both refusals run on the same
  // object, so the final check covers the two together.
  ProjCoordSys p;
  EXPECT_FALSE(p.SetType(4326));  // a geographic code is no projected system
  EXPECT_FALSE(p.SetType(999999));
  EXPECT_TRUE(p.IsUndefined());
}

// Every entry is "Name [code]", and the code makes the system of that name.
TEST(CoordSysPredefined, StringsListsNameAndCode) {
  // minCount is a lower bound, so a list may grow without breaking the test, while a list that
  // comes back empty or cut short still fails.
  const struct {
    Strings::List list;
    int minCount;
  } lists[] = {{Strings::List::GeoCoordSys, 4}, {Strings::List::Datum, 4}, {Strings::List::Spheroid, 5},
               {Strings::List::ProjCoordSys, 200}, {Strings::List::Projection, 10}};
  for (const auto& l : lists) {
    Strings s;
    s.Fill(l.list);
    ASSERT_GE(s.Count(), l.minCount);
    for (int i = 0; i < s.Count(); ++i) {
      const QString e = s.Item(i);
      const int open = e.indexOf('['), close = e.indexOf(']');
      // Also catches an entry without brackets: both positions are then -1, and -1 is not greater
      // than -1.
      ASSERT_GT(close, open) << e.toStdString();
      const int code = e.mid(open + 1, close - open - 1).toInt();
      // Takes the blank before the bracket off as well. For "WGS 84 [4326]" open is 7 and close is
      // 12, so the code is the 4 characters from position 8 and the name the first 6.
      const QString name = e.left(open - 1);
      QString made;
      switch (l.list) {
        case Strings::List::GeoCoordSys: made = Geo(code).Name(); break;
        case Strings::List::ProjCoordSys: made = Proj(code).Name(); break;
        case Strings::List::Datum: { Datum d; d.SetType(code); made = d.Name(); break; }
        case Strings::List::Spheroid: { Spheroid sp; sp.SetType(code); made = sp.Name(); break; }
        case Strings::List::Projection: { Projection p; p.SetType(code); made = p.Name(); break; }
      }
      EXPECT_EQ(made, name) << e.toStdString();
    }
  }
  Strings s;
  s.Fill(Strings::List::GeoCoordSys);
  const int n = s.Count();
  // Clear followed by Fill must give the first count again, so nothing of the earlier content
  // stays behind.
  s.Clear();
  EXPECT_EQ(s.Count(), 0);
  s.Fill(Strings::List::GeoCoordSys);
  EXPECT_EQ(s.Count(), n);
}

// Every test gets a fresh temporary folder, removed together with the fixture, so the fixed file
// names used below cannot meet files of another test.
class CoordSysFiles : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return mDir.path() + "/" + name; }
  // The file is closed when f goes out of scope, so the text is on disk by the time the caller
  // reads it. A failing ASSERT leaves only this function, not the test that called it.
  void Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QTemporaryDir mDir;
};

// Export then read gives an equal system with the same code, for predefined
// systems and for one defined by its parts.
TEST_F(CoordSysFiles, ExportThenReadIsEqual) {
  std::vector<CoordSys> systems = {Geo(4326), Geo(4610), Geo(4214), Geo(4490), Proj(2364),
                                   Proj(2384), Proj(21413), Proj(4534), Proj(2417), Proj(32650)};
  // The meridian 118.5 and the negative false northing make a system that the predefined ones in
  // the list do not cover, so it has to come back from its parts and numbers alone.
  ProjCoordSys custom;
  custom.SetGeoCoordSys(Geo(4610));
  Projection tm;
  tm.SetType(9807);
  custom.SetProjection(tm);
  custom.SetParameter(ParameterCode::CentralMeridian, 118.5);
  custom.SetParameter(ParameterCode::FalseEasting, 500'000);
  custom.SetParameter(ParameterCode::FalseNorthing, -2'000'000);
  systems.push_back(custom);

  for (const CoordSys& cs : systems) {
    SCOPED_TRACE(cs.Name().toStdString());
    // The same file serves every system, so each Export has to replace the earlier text
    // completely. A remainder of a longer definition would spoil the next read.
    const QString path = Path("a.prj");
    QString error;
    ASSERT_TRUE(cs.Export(path, &error)) << error.toStdString();
    const CoordSys back = ReadCoordSysFile(path, &error);
    ASSERT_FALSE(back.IsNothing()) << error.toStdString();
    EXPECT_EQ(back.IsProjected(), cs.IsProjected());
    EXPECT_EQ(back.Type(), cs.Type());
    EXPECT_EQ(back.Name(), cs.Name());
    EXPECT_TRUE(CompareCoordSys(cs, back));
    // Written again, the file is the same text.
    ASSERT_TRUE(back.Export(Path("b.prj")));
    QFile a(path), b(Path("b.prj"));
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    EXPECT_EQ(a.readAll(), b.readAll());
  }
}

// A .prj written by GDAL in the ESRI dialect reads as the predefined system.
TEST_F(CoordSysFiles, FileOfAnotherToolIsIdentified) {
  for (int code : {4610, 4214, 4490, 2364, 2384, 21413, 4527, 4534, 32650}) {
    SCOPED_TRACE(code);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    ASSERT_EQ(OSRImportFromEPSG(srs, code), OGRERR_NONE);
    // ESRI's dialect has its own spelling of names and carries no EPSG code, so the code checked
    // below has to be found from the content of the definition.
    ASSERT_EQ(OSRMorphToESRI(srs), OGRERR_NONE);
    char* wkt = nullptr;
    ASSERT_EQ(OSRExportToWkt(srs, &wkt), OGRERR_NONE);
    Write(Path("gdal.prj"), wkt);
    // The text was allocated by GDAL and must be released with CPLFree. Write has already put it
    // on disk, so the handle can go too.
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);

    QString error;
    const CoordSys cs = ReadCoordSysFile(Path("gdal.prj"), &error);
    ASSERT_FALSE(cs.IsNothing()) << error.toStdString();
    EXPECT_EQ(cs.Type(), code);
    EXPECT_TRUE(CompareCoordSys(cs, System(code)));
  }
}

TEST_F(CoordSysFiles, MissingEmptyAndDamagedFiles) {
  // The error text tells the cases apart: a missing or an empty file means no system and no error,
  // a damaged one sets the text. The damaged file comes after the others because error must still
  // be empty when they are checked.
  QString error;
  EXPECT_TRUE(ReadCoordSysFile(Path("none.prj"), &error).IsNothing());
  EXPECT_TRUE(error.isEmpty());
  Write(Path("empty.prj"), "");
  EXPECT_TRUE(ReadCoordSysFile(Path("empty.prj"), &error).IsNothing());
  EXPECT_TRUE(error.isEmpty());
  Write(Path("bad.prj"), "PROJCS[\"broken\",GEOGCS[");
  EXPECT_TRUE(ReadCoordSysFile(Path("bad.prj"), &error).IsNothing());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(Geo(4326).Export(Path("no/such/folder/x.prj"), &error));
}

// An undefined projected system and a geographic system wrapped as projected
// are defined cases.
TEST_F(CoordSysFiles, UndefinedAndWrappedSystems) {
  ProjCoordSys undefined;
  EXPECT_TRUE(undefined.IsUndefined());
  EXPECT_TRUE(undefined.IsProjected());
  EXPECT_EQ(undefined.Name(), "未知坐标系统");
  EXPECT_EQ(undefined.Type(), 0);
  EXPECT_EQ(undefined.GetParameter(ParameterCode::CentralMeridian), 0);
  double x = 40'500'000, y = 4'400'000;
  // With an undefined system on either side the call succeeds and leaves the numbers alone. Both
  // directions run on the same x and y, so the checks afterwards cover the two.
  EXPECT_TRUE(TransformXY(undefined, Geo(4326), &x, &y, 1));
  EXPECT_TRUE(TransformXY(Proj(2364), undefined, &x, &y, 1));
  EXPECT_EQ(x, 40'500'000);
  EXPECT_EQ(y, 4'400'000);
  const Shape same = Geo(4326).Transform(undefined, Point(1, 2));
  ASSERT_NE(same.AsPoint(), nullptr);
  EXPECT_EQ(same.AsPoint()->X(), 1);
  // Written as an empty file, which reads back as no system.
  ASSERT_TRUE(undefined.Export(Path("u.prj")));
  EXPECT_TRUE(ReadCoordSysFile(Path("u.prj")).IsNothing());
  // Two unknown systems are not the same system.
  EXPECT_FALSE(CompareCoordSys(undefined, ProjCoordSys()));
  // Even the same object does not equal itself while it is undefined, so a caller cannot use the
  // comparison as a test of identity.
  EXPECT_FALSE(CompareCoordSys(undefined, undefined));
  EXPECT_FALSE(CompareCoordSys(CoordSys(), CoordSys()));

  ProjCoordSys wrapped;
  // A projected system given a base but no projection counts as wrapped: it takes the name of its
  // base, and its projection type is 0.
  wrapped.SetGeoCoordSys(Geo(4610));
  EXPECT_TRUE(wrapped.IsWrappedGeographic());
  EXPECT_EQ(wrapped.Name(), "Xian 1980");
  EXPECT_EQ(wrapped.Projection().Type(), 0);
  double wx = 117.5, wy = 40.0, gx = wx, gy = wy;
  ASSERT_TRUE(TransformXY(wrapped, Proj(2384), &wx, &wy, 1));
  ASSERT_TRUE(TransformXY(Geo(4610), Proj(2384), &gx, &gy, 1));
  // Exact equality on purpose: the wrapped system must give the very same numbers as its base, not
  // merely close ones.
  EXPECT_EQ(wx, gx);
  EXPECT_EQ(wy, gy);
  // Written as its geographic system.
  ASSERT_TRUE(wrapped.Export(Path("w.prj")));
  const CoordSys back = ReadCoordSysFile(Path("w.prj"));
  ASSERT_TRUE(back.IsGeoCoordSys());
  EXPECT_TRUE(CompareCoordSys(back, Geo(4610)));
  EXPECT_TRUE(CompareCoordSys(wrapped, wrapped));
}

TEST(CoordSysCompare, KindsPartsAndParameters) {
  const ProjCoordSys gk = Proj(2384);
  EXPECT_TRUE(CompareCoordSys(gk, Proj(2384)));
  EXPECT_FALSE(CompareCoordSys(gk, gk.GeoCoordSys()));  // geographic never equals projected
  EXPECT_FALSE(CompareCoordSys(gk, Proj(2385)));
  EXPECT_FALSE(CompareCoordSys(Geo(4610), Geo(4490)));

  ProjCoordSys shifted = Proj(2384);
  // A shift of 1 mm already makes another system; the comparison does not round it away.
  shifted.SetParameter(ParameterCode::FalseEasting, 500'000.001);
  EXPECT_FALSE(CompareCoordSys(gk, shifted));
  // A parameter the projection does not use is not compared.
  ProjCoordSys unused = Proj(2384);
  unused.SetParameter(ParameterCode::StandardParallel1, 25);
  EXPECT_TRUE(CompareCoordSys(gk, unused));

  // A datum changed in place changes the system that holds it.
  ProjCoordSys edited = Proj(2384);
  // Works only because GeoCoordSys() and Datum() give access to the held objects. If either
  // returned a copy, the edit would be lost and edited would still equal gk.
  edited.GeoCoordSys().Datum().SetType(6214);
  EXPECT_FALSE(CompareCoordSys(gk, edited));
}

// The key of a system says exactly what the comparison says, so that an
// answer remembered by key is the answer the comparison would give.
TEST(CoordSysCompare, KeysAreEqualExactlyWhenSystemsCompareEqual) {
  ProjCoordSys shifted = Proj(2384);
  shifted.SetParameter(ParameterCode::FalseEasting, 500'000.001);
  ProjCoordSys unused = Proj(2384);
  unused.SetParameter(ParameterCode::StandardParallel1, 25);
  ProjCoordSys negativeZero = Proj(2384);
  // Negative zero equals zero as a number but has other bits and prints differently, and a NaN is
  // not even equal to itself. A key built from the digits or bits of a value could disagree with
  // the comparison on both.
  negativeZero.SetParameter(ParameterCode::FalseNorthing, -0.0);
  ProjCoordSys notANumber = Proj(2384);
  notANumber.SetParameter(ParameterCode::FalseNorthing, std::nan(""));
  ProjCoordSys renamed = Proj(2384);
  GeoCoordSys namedByParts;  // WGS 84's datum under no code: another system
  namedByParts.Datum().SetType(6326);
  ProjCoordSys wrapped;
  wrapped.SetGeoCoordSys(Geo(4326));

  // 4326 and 2384 appear twice, so equal systems also meet as separate objects. The loops run over
  // all ordered pairs, each system with itself included, which also shows any dependence on the
  // order of a and b.
  const CoordSys systems[] = {CoordSys(),   ProjCoordSys(), GeoCoordSys(),  Geo(4326),
                              Geo(4326),    namedByParts,   Geo(4490),      Proj(2384),
                              Proj(2384),   Proj(2385),     shifted,        unused,
                              negativeZero, notANumber,     Proj(2384).GeoCoordSys(),
                              wrapped};
  for (const CoordSys& a : systems) {
    for (const CoordSys& b : systems) {
      // An empty key marks a system that equals nothing, itself included. Without the test for
      // empty, two undefined systems would match by key while CompareCoordSys says they differ.
      const std::string ka = CompareKey(a), kb = CompareKey(b);
      EXPECT_EQ(!ka.empty() && ka == kb, CompareCoordSys(a, b))
          << a.Name().toStdString() << " / " << b.Name().toStdString();
    }
  }
}
