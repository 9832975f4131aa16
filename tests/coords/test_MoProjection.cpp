// The coordinate-system service: library names, the comparison, ".prj"
// files beside data files, descriptions, and carrying shapes between systems.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <proj.h>

#include <cmath>

#include "coords/MoProjection.h"
#include "platform/vb/App.h"

using mo::CoordSys;
using mo::GeoCoordSys;
using mo::ProjCoordSys;

namespace {

// Tries the code as a geographic system first and as a projected one when that is refused. An
// unknown code fails the test through EXPECT, which lets the function go on and return the
// undefined projected system; ASSERT cannot be used in a function that returns a value.
CoordSys System(int code) {
  GeoCoordSys g;
  if (g.SetType(code)) return g;
  ProjCoordSys p;
  EXPECT_TRUE(p.SetType(code)) << code;
  return p;
}

// Gives the projected type itself, whose parameters and base system a test can then reach. The
// code has to be that of a projected system.
ProjCoordSys Proj(int code) { return System(code).AsProjCoordSys(); }

// A Gauss-Krüger system outside every library: CGCS2000, central meridian
// 114.5, under the given name (a name is compared with regard to case).
const char* kCustomWkt =
    "PROJCS[\"%1\",GEOGCS[\"GCS_China_Geodetic_Coordinate_System_2000\","
    "DATUM[\"D_China_2000\",SPHEROID[\"CGCS2000\",6378137.0,298.257222101]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Gauss_Kruger\"],PARAMETER[\"False_Easting\",500000.0],"
    "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",114.5],"
    "PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";

// The name is the one part of the text that varies, so two results with different names have the
// same datum, projection and parameters. The comparison tests rely on this to separate a
// difference in name from a difference in system.
CoordSys Custom(const QString& name) {
  QString error;
  const CoordSys cs = mo::CoordSysFromWkt(QString::fromLatin1(kCustomWkt).arg(name), &error);
  EXPECT_FALSE(cs.IsNothing()) << error.toStdString();
  return cs;
}

// A projected system with no projection over a geographic one, as the
// start-up loader wraps a geographic SysProjection.prj.
ProjCoordSys Wrapped(int geoCode) {
  // No projection code or parameter is set, so the object counts as projected by its type while
  // just its base system carries a definition.
  ProjCoordSys p;
  p.SetGeoCoordSys(System(geoCode).AsGeoCoordSys());
  return p;
}

// Opening for writing empties an existing file, so this also rewrites in place. The file is closed
// when f goes out of scope, which means a reader called afterwards finds the whole text.
bool WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A program folder of its own for one test, with the library folders empty.
class OwnLibrary : public ::testing::Test {
 protected:
  // The order matters: the variable is set, then the path is reset, and then the library folders
  // are asked for. Asked for earlier, they could still lie under the installed program, and the
  // test would write its files there.
  void SetUp() override {
    mSavedHome = qgetenv("TARVOKIN_HOME");
    // A Model of its own, so that the installed one is not copied in.
    QDir().mkpath(mHome.path() + "/Model");
    qputenv("TARVOKIN_HOME", mHome.path().toLocal8Bit());
    vb::App::ResetPath();
    QDir().mkpath(MoProjection::GeoLibraryFolder());
    QDir().mkpath(MoProjection::ProjLibraryFolder());
  }
  void TearDown() override {
    // Puts the previous program folder back and resets the path again, since other tests in this
    // program read the shipped library and the files under Model through the same process-wide
    // setting.
    qputenv("TARVOKIN_HOME", mSavedHome);
    vb::App::ResetPath();
  }
  // Writes cs as a library file; name includes the ".prj" ending. ASSERT leaves just this helper,
  // so after a failed export the test body continues, already marked as failed.
  void Put(const QString& folder, const QString& name, const CoordSys& cs) {
    ASSERT_TRUE(cs.Export(folder + "/" + name)) << name.toStdString();
  }
  QString Geo() const { return MoProjection::GeoLibraryFolder(); }
  QString Prj() const { return MoProjection::ProjLibraryFolder(); }

  // A fresh folder for each test, because the framework builds a new fixture object every time; it
  // is deleted with the fixture, after TearDown has run.
  QTemporaryDir mHome;
  QByteArray mSavedHome;
  // Constructed before SetUp runs, hence before the program folder is switched. The tests
  // therefore need the service to look up its folders at the time of a call and not in its
  // constructor.
  MoProjection mp;
};

}  // namespace

// ---- names from the shipped library ------------------------------------------

TEST(MoProjectionLibrary, PredefinedSystemsAreNamedAfterTheirLibraryFile) {
  // 4526 and 4547 share the central meridian 114 and differ in the false easting, 38,500,000
  // against 500,000, yet each must find its own file. The Xian 1980 pair 2362 and 2383 is the same
  // case on another datum.
  const struct {
    int code;
    const char* name;
  } rows[] = {
      {4326, "WGS 84 [4326]"},
      {4490, "China Geodetic Coordinate System 2000 [4490]"},
      {4214, "Beijing 1954 [4214]"},
      {4610, "Xian 1980 [4610]"},
      {4526, "CGCS2000 3-degree Gauss-Kruger zone 38 [4526]"},
      {4547, "CGCS2000 3-degree Gauss-Kruger CM 114E [4547]"},
      {4502, "CGCS2000 Gauss-Kruger CM 75E [4502]"},
      {2383, "Xian 1980 3-degree Gauss-Kruger CM 114E [2383]"},
      {2362, "Xian 1980 3-degree Gauss-Kruger zone 38 [2362]"},
      {2333, "Xian 1980 Gauss-Kruger zone 19 [2333]"},
      {2401, "Beijing 1954 3-degree Gauss-Kruger zone 25 [2401]"},
      {21413, "Beijing 1954 Gauss-Kruger zone 13 [21413]"},
      {21463, "Beijing 1954 Gauss-Kruger CM 135E [21463]"},
      {32650, "WGS 84 UTM zone 50N [32650]"},
  };
  MoProjection mp;
  for (const auto& r : rows) EXPECT_EQ(mp.CoordinateSystemName(System(r.code)), r.name) << r.code;
}

TEST(MoProjectionLibrary, SystemsOutsideTheLibraryAreUnknown) {
  MoProjection mp;
  EXPECT_EQ(mp.CoordinateSystemName(CoordSys()), "未知坐标系统");
  EXPECT_EQ(mp.CoordinateSystemName(ProjCoordSys()), "未知坐标系统");  // undefined
  EXPECT_EQ(mp.CoordinateSystemName(Custom("GK_114_5")), "未知坐标系统");
  // A valid code that PROJ knows is not enough: the name comes from an equal file in the library,
  // and there is none for this system.
  EXPECT_EQ(mp.CoordinateSystemName(System(3857)), "未知坐标系统");
}

// A ".prj" that another program wrote (ArcGIS's spelling of the ESRI form,
// or WKT2 with axes and authority) is named like the library's own file.
TEST(MoProjectionLibrary, FilesOfOtherProgramsGetTheLibraryName) {
  QTemporaryDir dir;
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* crs = proj_create(ctx, "EPSG:2383");
  // The text returned by PROJ belongs to the crs object, so it is copied into the byte array
  // before that object is destroyed.
  const QByteArray wkt2 = proj_as_wkt(ctx, crs, PJ_WKT2_2019, nullptr);
  proj_destroy(crs);
  proj_context_destroy(ctx);
  const QByteArray arcgis =
      "PROJCS[\"Xian_1980_3_Degree_GK_CM_114E\",GEOGCS[\"GCS_Xian_1980\",DATUM[\"D_Xian_1980\","
      "SPHEROID[\"Xian_1980\",6378140,298.257]],PRIMEM[\"Greenwich\",0],"
      "UNIT[\"Degree\",0.017453292519943295]],PROJECTION[\"Transverse_Mercator\"],"
      "PARAMETER[\"False_Easting\",500000],PARAMETER[\"False_Northing\",0],"
      "PARAMETER[\"Central_Meridian\",114],PARAMETER[\"Scale_Factor\",1],"
      "PARAMETER[\"Latitude_Of_Origin\",0],UNIT[\"Meter\",1]]";
  MoProjection mp;
  for (const QByteArray& text : {arcgis, wkt2}) {
    // Both texts are written to the same path in turn, so the second pass also needs the new
    // content to be read. No ".shp" is created; the ".prj" beside its name is sufficient.
    ASSERT_TRUE(WriteText(dir.path() + "/林区.prj", text));
    const CoordSys cs = mp.ReadCoordinateSystemFile(dir.path() + "/林区.shp");
    EXPECT_EQ(mp.CoordinateSystemName(cs), "Xian 1980 3-degree Gauss-Kruger CM 114E [2383]");
  }
}

// The fixed files shipped under Model.
TEST(MoProjectionLibrary, ShippedSystemAndExportFiles) {
  MoProjection mp;
  // Path() has to point at the installed program here, which is why the OwnLibrary fixture
  // restores it after each of its tests.
  const CoordSys sys = mp.ReadCoordinateSystemFile(vb::App::Path() + "/Model/SysProjection.prj");
  EXPECT_TRUE(sys.IsProjected());
  EXPECT_EQ(mp.CoordinateSystemName(sys), "CGCS2000 3-degree Gauss-Kruger zone 38 [4526]");
  const CoordSys exp =
      mp.ReadCoordinateSystemFile(vb::App::Path() + "/Model/ExportSiteCoordinateSystem.prj");
  EXPECT_EQ(mp.CoordinateSystemName(exp), "WGS 84 [4326]");
}

// ---- the search order of the library -------------------------------------------

TEST_F(OwnLibrary, FoldersAreSearchedInOrderWhateverTheyHold) {
  // A projected system in the geographic folder is found there first.
  Put(Geo(), "放错位置的投影.prj", System(4526));
  // An equal system in the folder where it belongs. Without this second candidate the test would
  // show that the misplaced file is found, but not that its folder comes first.
  Put(Prj(), "CGCS2000 zone 38.prj", System(4526));
  EXPECT_EQ(mp.CoordinateSystemName(System(4526)), "放错位置的投影");
}

TEST_F(OwnLibrary, FirstFileByNameWinsAndDotsStayInTheName) {
  // Written before the file that has to win, so an answer taken in order of creation would be "b"
  // and fail.
  Put(Prj(), "b.prj", System(2383));
  Put(Prj(), "A.Xian.1980.prj", System(2383));  // sorts first, ignoring case
  Put(Prj(), "c.prj", System(4526));
  EXPECT_EQ(mp.CoordinateSystemName(System(2383)), "A.Xian.1980");
  EXPECT_EQ(mp.CoordinateSystemName(System(4526)), "c");
}

// The search order holds also when a file carries the system's code in its
// name: the first equal system met gives the name.
TEST_F(OwnLibrary, AnEqualSystemEarlierInTheLibraryGivesTheName) {
  Put(Prj(), "CGCS2000 3-degree Gauss-Kruger zone 38 [4526].prj", System(4526));
  // A digit sorts ahead of "C", so this file is met first although the other one carries the code
  // 4526 in its name.
  Put(Prj(), "1 本县.prj", System(4526));
  EXPECT_EQ(mp.CoordinateSystemName(System(4526)), "1 本县");
  // "z" would sort last of the three, but the geographic folder is searched before the projected
  // one, and the order by name applies within a folder.
  Put(Geo(), "z.prj", System(4526));
  EXPECT_EQ(mp.CoordinateSystemName(System(4526)), "z");
}

// Names are remembered between calls, but never past a change of the library.
TEST_F(OwnLibrary, ARememberedNameFollowsTheLibraryFiles) {
  // Writes the text directly instead of through Export, which keeps the size under the test's
  // control: "GK_A" and "GK_B" are equally long, so the two versions of b.prj have the same number
  // of bytes.
  const auto rewrite = [](const QString& path, const QString& name) {
    ASSERT_TRUE(WriteText(path, QString::fromLatin1(kCustomWkt).arg(name).toLatin1()));
  };
  Put(Prj(), "c.prj", Custom("GK_A"));
  EXPECT_EQ(mp.CoordinateSystemName(Custom("GK_A")), "c");
  EXPECT_EQ(MoProjection().CoordinateSystemName(Custom("GK_A")), "c");  // any instance

  // c.prj, the file that gave the remembered name, is untouched here. Checking that file alone
  // would miss the change; the arrival of an earlier match has to count as well.
  rewrite(Prj() + "/b.prj", "GK_A");  // an earlier file
  EXPECT_EQ(mp.CoordinateSystemName(Custom("GK_A")), "b");
  // A memory that is checked by file names and sizes alone would still answer "b" for GK_A. The
  // right answer falls back to c.prj, the next file that holds an equal system.
  rewrite(Prj() + "/b.prj", "GK_B");  // rewritten in place, same size
  EXPECT_EQ(mp.CoordinateSystemName(Custom("GK_A")), "c");
  EXPECT_EQ(mp.CoordinateSystemName(Custom("GK_B")), "b");

  // A rename leaves the content as it was, so the list of file names has to be part of what is
  // checked.
  ASSERT_TRUE(QFile::rename(Prj() + "/c.prj", Prj() + "/a.prj"));
  EXPECT_EQ(mp.CoordinateSystemName(Custom("GK_A")), "a");
  ASSERT_TRUE(QFile::remove(Prj() + "/a.prj"));
  EXPECT_EQ(mp.CoordinateSystemName(Custom("GK_A")), "未知坐标系统");
  // An "unknown" answer was given just before, so a remembered miss must expire in the same way as
  // a remembered name.
  rewrite(Geo() + "/g.prj", "GK_A");  // an unknown system becomes known
  EXPECT_EQ(mp.CoordinateSystemName(Custom("GK_A")), "g");
}

TEST_F(OwnLibrary, MissingGeographicFolderAndDamagedFilesAreNoMatch) {
  QDir(Geo()).removeRecursively();
  // The damaged and the empty file both sort ahead of "c.prj", so the search has to step over them
  // instead of ending there.
  ASSERT_TRUE(WriteText(Prj() + "/a 损坏.prj", "PROJCS[\"broken\",GEOGCS["));
  ASSERT_TRUE(WriteText(Prj() + "/b 空.prj", ""));
  Put(Prj(), "c.prj", System(2383));
  EXPECT_EQ(mp.CoordinateSystemName(System(2383)), "c");
  // With the geographic folder gone the search still runs through the projected one and ends
  // without a match, not with a failure.
  EXPECT_EQ(mp.CoordinateSystemName(System(4326)), "未知坐标系统");
  // A file added to the library, or changed, is seen by the next call.
  QDir().mkpath(Geo());
  Put(Geo(), "WGS84.prj", System(4326));
  EXPECT_EQ(mp.CoordinateSystemName(System(4326)), "WGS84");
  // Overwrites the file that gave 2383 its name with another system: the old system must become
  // unknown and the new one must be found under the same file name.
  Put(Prj(), "c.prj", System(4526));
  EXPECT_EQ(mp.CoordinateSystemName(System(2383)), "未知坐标系统");
  EXPECT_EQ(mp.CoordinateSystemName(System(4526)), "c");
}

TEST_F(OwnLibrary, GetCoordinateSystemLooksOnlyIntoTheGeographicFolder) {
  Put(Geo(), "WGS84.prj", System(4326));
  Put(Prj(), "GK38.prj", System(4526));
  EXPECT_TRUE(mp.CompareCoordinateSystem(mp.GetCoordinateSystem("WGS84"), System(4326)));
  // The file exists and can be read, but it lies in the projected folder. The name is passed
  // without folder or ending.
  EXPECT_TRUE(mp.GetCoordinateSystem("GK38").IsNothing());
}

// ---- comparison ---------------------------------------------------------------

TEST(MoProjectionCompare, SameSystemTable) {
  ProjCoordSys otherEasting = Proj(4526);
  // One millimetre more than the 38,500,000 of zone 38. The comparison has to treat even this as
  // another system, so it may not round the parameters or allow a tolerance.
  otherEasting.SetParameter(mo::ParameterCode::FalseEasting, 38'500'000.001);
  ProjCoordSys unusedParameter = Proj(4526);  // Transverse Mercator has no standard parallel
  unusedParameter.SetParameter(mo::ParameterCode::StandardParallel1, 25);

  const struct {
    const char* what;
    CoordSys a, b;
    bool same;
  } rows[] = {
      {"two absent systems", CoordSys(), CoordSys(), false},
      {"absent and WGS 84", CoordSys(), System(4326), false},
      {"two undefined systems", ProjCoordSys(), ProjCoordSys(), false},
      {"two empty geographic systems", GeoCoordSys(), GeoCoordSys(), false},
      {"WGS 84, two objects", System(4326), System(4326), true},
      {"geographic and projected on it", System(4490), System(4526), false},
      {"a projection's own base and the projection", Proj(4526).GeoCoordSys(), System(4526), false},
      {"other datum", System(4490), System(4326), false},
      {"zone prefix and none", System(4526), System(4547), false},
      {"zone 38 and zone 39", System(4526), System(4527), false},
      {"false easting differs", System(4526), otherEasting, false},
      {"parameter the projection lacks differs", System(4526), unusedParameter, true},
      {"names differ only in case", Custom("GK_114_5"), Custom("gk_114_5"), false},
      {"same custom system", Custom("GK_114_5"), Custom("GK_114_5"), true},
      {"wrapped WGS 84 and WGS 84", Wrapped(4326), System(4326), true},
      {"wrapped WGS 84 and CGCS2000", Wrapped(4326), System(4490), false},
  };
  MoProjection mp;
  for (const auto& r : rows) {
    // An absent or undefined system equals nothing, not even another one like it, so a false
    // result does not prove that two usable systems differ. A projected object without a
    // projection counts as its base system.
    EXPECT_EQ(mp.CompareCoordinateSystem(r.a, r.b), r.same) << r.what;
    // The comparison has to be symmetric, so each pair is also tried the other way round; this
    // matters most for pairs of different types, such as the wrapped and the plain WGS 84.
    EXPECT_EQ(mp.CompareCoordinateSystem(r.b, r.a), r.same) << r.what << " (swapped)";
  }
}

// The project-opening test asks PROJ, not the names: systems outside the
// library all share the name "未知坐标系统", and one system may come under
// several names.
TEST(MoProjectionCompare, SameSystemIsDecidedByProjNotByName) {
  // The system coordinate system as another program writes it: zone 38 of
  // CGCS2000 under a name of its own.
  const CoordSys zone38Renamed = mo::CoordSysFromWkt(
      "PROJCS[\"CGCS2000_3_Degree_GK_Zone_38\",GEOGCS[\"GCS_China_Geodetic_Coordinate_System_2000\","
      "DATUM[\"D_China_2000\",SPHEROID[\"CGCS2000\",6378137.0,298.257222101]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
      "PROJECTION[\"Gauss_Kruger\"],PARAMETER[\"False_Easting\",38500000.0],"
      "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",114.0],"
      "PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]");
  // The custom zone on the Beijing 1954 datum: unknown too, another system.
  QString bj = QString::fromLatin1(kCustomWkt).arg("GK_114_5");
  // Changes the geographic name, the datum and the ellipsoid, but leaves the name of the projected
  // system and its parameters alone. The result can then be told from Custom("GK_114_5") by its
  // base system alone.
  bj.replace("GCS_China_Geodetic_Coordinate_System_2000", "GCS_Beijing_1954")
      .replace("DATUM[\"D_China_2000\",SPHEROID[\"CGCS2000\",6378137.0,298.257222101]]",
               "DATUM[\"D_Beijing_1954\",SPHEROID[\"Krasovsky_1940\",6378245.0,298.3]]");
  const CoordSys beijingCustom = mo::CoordSysFromWkt(bj);
  // If the edited text could not be parsed, the first row below could come out false merely
  // because one system is absent, and would say nothing about the datum.
  ASSERT_FALSE(beijingCustom.IsNothing());

  struct Row {
    const char* what;
    CoordSys a, b;
    bool same;
  };
  // The pair "GK_114_5" and "gk_114_5" is equal here but not in CompareCoordinateSystem above,
  // which regards the name. Absent and undefined systems are treated alike by both: not the same
  // as anything, themselves included.
  const Row rows[] = {
      {"two unknown systems on other datums", Custom("GK_114_5"), beijingCustom, false},
      {"an unknown system and an undefined one", Custom("GK_114_5"), ProjCoordSys(), false},
      {"two undefined systems", ProjCoordSys(), ProjCoordSys(), false},
      {"nothing and nothing", CoordSys(), CoordSys(), false},
      {"one unknown system under two names", Custom("GK_114_5"), Custom("gk_114_5"), true},
      {"a library system under another name", System(4526), zone38Renamed, true},
      {"a code and its projected object", System(4526), Proj(4526), true},
      {"zone 38 of CGCS2000 and of Xian 1980", System(4526), System(2362), false},
      {"a zone and its central-meridian form", System(4526), System(4547), false},
      // A geographic system chosen as the system coordinate system (wrapped
      // at start-up) is the geographic system of a project written with it.
      {"wrapped WGS 84 and WGS 84", Wrapped(4326), System(4326), true},
      {"WGS 84 and CGCS2000", System(4326), System(4490), false},
  };
  MoProjection mp;
  for (const auto& r : rows) {
    EXPECT_EQ(mp.SameCoordinateSystem(r.a, r.b), r.same) << r.what;
    EXPECT_EQ(mp.SameCoordinateSystem(r.b, r.a), r.same) << r.what << " (swapped)";
  }

  // The names still come back, for the question to the user.
  QString a, b;
  // Both names are the same text while the result is false, so a caller cannot infer the result
  // from the names.
  EXPECT_FALSE(mp.SameCoordinateSystem(Custom("GK_114_5"), beijingCustom, &a, &b));
  EXPECT_EQ(a, "未知坐标系统");
  EXPECT_EQ(b, "未知坐标系统");
  EXPECT_FALSE(mp.SameCoordinateSystem(System(4526), System(2362), &a, &b));
  EXPECT_EQ(b, "Xian 1980 3-degree Gauss-Kruger zone 38 [2362]");
  // The names are filled in when the systems agree too, and the second pointer may be left out.
  // The wrapped system is given the name of the geographic one.
  EXPECT_TRUE(mp.SameCoordinateSystem(Wrapped(4326), System(4326), &a));
  EXPECT_EQ(a, "WGS 84 [4326]");
}

// ---- ".prj" files beside data files ----------------------------------------------

TEST(MoProjectionFiles, DataFilePrjAndBareNameReadTheSameFile) {
  QTemporaryDir dir;
  MoProjection mp;
  const QString shp = dir.path() + "/林区.shp";
  ASSERT_TRUE(mp.WriteCoordinateSystemFile(shp, System(2383)));
  EXPECT_TRUE(QFile::exists(dir.path() + "/林区.prj"));
  // The path may name the data file, the ".prj" itself or neither, and may use a backslash before
  // the file name. All four forms must lead to the single file just written.
  for (const QString& path : {shp, dir.path() + "/林区.prj", dir.path() + "/林区",
                              dir.path() + "\\林区.shp"}) {
    const CoordSys cs = mp.ReadCoordinateSystemFile(path);
    EXPECT_TRUE(mp.CompareCoordinateSystem(cs, System(2383))) << path.toStdString();
  }
  // Only the last "." starts the extension.
  ASSERT_TRUE(mp.WriteCoordinateSystemFile(dir.path() + "/a.b.shp", System(4326)));
  EXPECT_TRUE(QFile::exists(dir.path() + "/a.b.prj"));
}

TEST(MoProjectionFiles, RoundTripKeepsEveryKindOfSystem) {
  QTemporaryDir dir;
  MoProjection mp;
  const CoordSys systems[] = {System(4326), System(4214), System(4610), System(4490),
                              System(4526), System(2383), System(21413), System(32650),
                              Custom("GK_114_5"), Wrapped(4490)};
  for (const CoordSys& cs : systems) {
    // The same path serves each system in turn, so a stale or partly replaced file would bring
    // back the previous system and fail the comparison below.
    const QString path = dir.path() + "/layer.shp";
    ASSERT_TRUE(mp.WriteCoordinateSystemFile(path, cs)) << cs.Name().toStdString();
    const CoordSys back = mp.ReadCoordinateSystemFile(path);
    // This comparison regards the case of names, so the custom system must come back from the file
    // with its name intact, not just with the same parameters.
    EXPECT_TRUE(mp.CompareCoordinateSystem(cs, back)) << cs.Name().toStdString();
    EXPECT_EQ(mp.CoordinateSystemName(back), mp.CoordinateSystemName(cs));
  }
}

TEST(MoProjectionFiles, WritingNothingOrNowhereCreatesNoFile) {
  QTemporaryDir dir;
  MoProjection mp;
  QString error;
  // These three requests are declined without being attempted: the result is false, but error
  // stays empty. A caller can tell them from a write that was tried and failed, which fills in a
  // reason, as the last case here shows.
  EXPECT_FALSE(mp.WriteCoordinateSystemFile("", System(4326), &error));
  EXPECT_FALSE(mp.WriteCoordinateSystemFile(dir.path() + "/x.shp", CoordSys(), &error));
  EXPECT_FALSE(mp.WriteCoordinateSystemFile("x.shp", System(4326), &error));  // no folder
  EXPECT_TRUE(error.isEmpty());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  // "x.shp" has no folder, so a service that resolved it anyway would have left this file in the
  // working directory.
  EXPECT_FALSE(QFile::exists("x.prj"));
  // A failed write is reported.
  EXPECT_FALSE(mp.WriteCoordinateSystemFile(dir.path() + "/missing/x.shp", System(4326), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(MoProjectionFiles, SecondWriteReplacesTheFirstAlsoInOtherCase) {
  QTemporaryDir dir;
  MoProjection mp;
  ASSERT_TRUE(mp.WriteCoordinateSystemFile(dir.path() + "/林带.shp", System(4526)));
  ASSERT_TRUE(mp.WriteCoordinateSystemFile(dir.path() + "/林带.shp", System(2383)));
  EXPECT_TRUE(mp.CompareCoordinateSystem(mp.ReadCoordinateSystemFile(dir.path() + "/林带.shp"),
                                         System(2383)));
  // A ".PRJ" from another system is the layer's file: found, and replaced.
  ASSERT_TRUE(System(4326).Export(dir.path() + "/Roads.PRJ"));
  EXPECT_TRUE(mp.CompareCoordinateSystem(mp.ReadCoordinateSystemFile(dir.path() + "/Roads.shp"),
                                         System(4326)));
  ASSERT_TRUE(mp.WriteCoordinateSystemFile(dir.path() + "/Roads.shp", System(4490)));
  // Name filters ignore case unless told otherwise, so a second "Roads.prj" beside the old file
  // would be listed too. Expecting one entry shows that the existing file was overwritten and kept
  // its spelling.
  EXPECT_EQ(QDir(dir.path()).entryList({"Roads.*"}, QDir::Files, QDir::Name | QDir::IgnoreCase),
            QStringList{"Roads.PRJ"});
  EXPECT_TRUE(mp.CompareCoordinateSystem(mp.ReadCoordinateSystemFile(dir.path() + "/Roads.shp"),
                                         System(4490)));
}

TEST(MoProjectionFiles, ReadingGivesNothingWithoutFileFolderOrSense) {
  QTemporaryDir dir;
  MoProjection mp;
  QString error;
  // A missing file or folder is an ordinary outcome: the result is nothing and error stays empty.
  // A file that exists but cannot be understood also gives nothing, but with a reason, so error is
  // what separates the two.
  EXPECT_TRUE(mp.ReadCoordinateSystemFile(dir.path() + "/none.shp", &error).IsNothing());
  EXPECT_TRUE(mp.ReadCoordinateSystemFile(dir.path() + "/no/such/folder/a.shp", &error).IsNothing());
  EXPECT_TRUE(mp.ReadCoordinateSystemFile("林区.shp", &error).IsNothing());
  EXPECT_TRUE(error.isEmpty());
  ASSERT_TRUE(WriteText(dir.path() + "/bad.prj", "GEOGCS[\"no end\""));
  EXPECT_TRUE(mp.ReadCoordinateSystemFile(dir.path() + "/bad.shp", &error).IsNothing());
  EXPECT_FALSE(error.isEmpty());
}

// ---- descriptions -----------------------------------------------------------------

TEST(MoProjectionInfo, OneLineDescriptions) {
  MoProjection mp;
  // Taken from the system itself, so that the expectation does not depend on how the PROJ database
  // in use spells this datum.
  const QString wgsDatum = System(4326).AsGeoCoordSys().Datum().Name();
  // With an empty name the last check of this test would accept a description that ends after the
  // equals sign.
  EXPECT_FALSE(wgsDatum.isEmpty());
  EXPECT_EQ(mp.GetCoordinateSystemInfo(CoordSys()), "未知坐标系统");
  EXPECT_EQ(mp.GetCoordinateSystemInfo(System(4526)), "投影=Transverse Mercator,基准=China 2000");
  EXPECT_EQ(mp.GetCoordinateSystemInfo(System(2383)), "投影=Transverse Mercator,基准=Xian 1980");
  EXPECT_EQ(mp.GetCoordinateSystemInfo(System(4214)), "基准=Beijing 1954");
  EXPECT_EQ(mp.GetCoordinateSystemInfo(System(4326)), "基准=" + wgsDatum);
}

// A system that is there but has no names set is described by its kind, with
// the names empty; only the absence of a system is "未知坐标系统".
TEST(MoProjectionInfo, NamesNotSetAreEmpty) {
  MoProjection mp;
  const QString wgsDatum = System(4326).AsGeoCoordSys().Datum().Name();
  // CoordinateSystemName calls this same undefined object "未知坐标系统"; the description keeps that
  // text for an absent system and shows an undefined one with empty fields.
  EXPECT_EQ(mp.GetCoordinateSystemInfo(ProjCoordSys()), "投影=,基准=");
  EXPECT_EQ(mp.GetCoordinateSystemInfo(GeoCoordSys()), "基准=");
  // The projection is unset, but the datum is still taken from the base system.
  EXPECT_EQ(mp.GetCoordinateSystemInfo(Wrapped(4326)), "投影=,基准=" + wgsDatum);
}

// ---- carrying shapes ---------------------------------------------------------------

namespace {
// A map layer as far as the service sees one.
struct FakeLayer {
  // The layer functions take a pointer to this type, and all they can use of it is
  // CoordinateSystem(). A default FakeLayer stands for a layer without a coordinate system.
  CoordSys cs;
  CoordSys CoordinateSystem() const { return cs; }
};
}  // namespace

namespace {

// PROJ's own answer, longitude/easting first.
std::pair<double, double> Reference(int from, int to, double x, double y) {
  // Works directly with PROJ in a context of its own, so the expected values owe nothing to the
  // service being tested. It takes EPSG codes, which limits it to predefined systems.
  PJ_CONTEXT* ctx = proj_context_create();
  const std::string a = "EPSG:" + std::to_string(from), b = "EPSG:" + std::to_string(to);
  PJ* raw = proj_create_crs_to_crs(ctx, a.c_str(), b.c_str(), nullptr);
  // EPSG defines 4326 and the Gauss-Krüger systems with latitude or northing first; without this
  // step x and y would be swapped. It returns a new object and leaves raw to be destroyed
  // separately.
  PJ* op = proj_normalize_for_visualization(ctx, raw);
  const PJ_COORD c = proj_trans(op, PJ_FWD, proj_coord(x, y, 0, 0));
  proj_destroy(op);
  proj_destroy(raw);
  proj_context_destroy(ctx);
  return {c.xy.x, c.xy.y};
}

void ExpectVertices(const mo::Points& out, const mo::Points& in, int from, int to, double tol) {
  // Has to stop here on a mismatch, because the loop reads out at the indices of in. The tolerance
  // tol is in the units of the target: degrees for a geographic system, metres for a projected
  // one.
  ASSERT_EQ(out.Count(), in.Count());
  for (int i = 0; i < in.Count(); ++i) {
    const auto [x, y] = Reference(from, to, in.Item(i).X(), in.Item(i).Y());
    EXPECT_NEAR(out.Item(i).X(), x, tol) << i;
    EXPECT_NEAR(out.Item(i).Y(), y, tol) << i;
  }
}

}  // namespace

// Every kind of shape is carried from the source into the target, part by
// part, and the shape passed stays as it was.
TEST(MoProjectionTransform, ShapesGoFromSourceIntoTarget) {
  MoProjection mp;
  const CoordSys gk = System(4526), wgs = mp.New_GeoCoordSys_WGS84();
  // The leading 38 of the eastings is the zone prefix in the false easting of 4526, so the first
  // vertex lies exactly on the central meridian 114.
  const mo::Points ring{{38'500'000, 4'400'000}, {38'501'000, 4'400'000}, {38'501'000, 4'401'000}};
  const mo::Points hole{{38'500'200, 4'400'100}, {38'500'300, 4'400'100}, {38'500'300, 4'400'200}};
  mo::Polygon poly(ring);
  poly.Parts().Add(hole);
  QString error;

  const mo::Shape p = mp.ChangeObjectCoordinateSystem(poly, gk, wgs, &error);
  ASSERT_NE(p.AsPolygon(), nullptr) << error.toStdString();
  ASSERT_EQ(p.AsPolygon()->Parts().Count(), 2);
  // 1e-9 degrees is about a tenth of a millimetre on the ground. Both parts are checked in order,
  // since a part lost or swapped would turn the hole into something else.
  ExpectVertices(p.AsPolygon()->Parts().Item(0), ring, 4526, 4326, 1e-9);
  ExpectVertices(p.AsPolygon()->Parts().Item(1), hole, 4526, 4326, 1e-9);
  // The shape passed in must keep its coordinates in metres; the transformation works on a copy.
  EXPECT_EQ(poly.Parts().Item(0).Item(0).X(), 38'500'000);

  const mo::Line line(ring);
  const mo::Shape l = mp.ChangeObjectCoordinateSystem(line, gk, wgs);
  ASSERT_NE(l.AsLine(), nullptr);
  ExpectVertices(l.AsLine()->Parts().Item(0), ring, 4526, 4326, 1e-9);

  // Here the vertex list itself is the shape, so a multipoint must come back and not a line or a
  // polygon.
  const mo::Shape pts = mp.ChangeObjectCoordinateSystem(ring, gk, wgs);
  ASSERT_NE(pts.AsPoints(), nullptr);
  ExpectVertices(*pts.AsPoints(), ring, 4526, 4326, 1e-9);

  // Back the other way, and between two zones.
  const mo::Shape pt = mp.ChangeObjectCoordinateSystem(mo::Point(114.2, 41.5), wgs, gk);
  ASSERT_NE(pt.AsPoint(), nullptr);
  ExpectVertices(mo::Points{*pt.AsPoint()}, mo::Points{{114.2, 41.5}}, 4326, 4526, 1e-3);
  // Zone 39 has the central meridian 117. A point 100 km east of 114 lies roughly 153 km west of
  // that line, so the new easting starts with 39 and is below 39,500,000.
  const mo::Point z = mp.ChangePointCoordinateSystem(38'600'000, 4'500'000, gk, System(4527));
  ExpectVertices(mo::Points{z}, mo::Points{{38'600'000, 4'500'000}}, 4526, 4527, 1e-3);

  // The arguments are left, top, right, bottom. The left edge lies on the central meridian, so its
  // longitude must be 114, and top must still be above bottom after the change.
  const mo::Shape r = mp.ChangeObjectCoordinateSystem(mo::Rectangle(38'500'000, 4'401'000, 38'501'000, 4'400'000), gk, wgs);
  ASSERT_NE(r.AsRectangle(), nullptr);
  EXPECT_NEAR(r.AsRectangle()->Left(), 114.0, 1e-6);
  EXPECT_GT(r.AsRectangle()->Top(), r.AsRectangle()->Bottom());
}

TEST(MoProjectionTransform, AbsentSystemGivesTheShapeUnchanged) {
  MoProjection mp;
  const mo::Polygon poly(mo::Points{{1.5, 2.5}, {3, 2.5}, {3, 4}});
  for (const auto& [from, to] : {std::pair{CoordSys(), System(4326)}, std::pair{System(4526), CoordSys()},
                                 std::pair{CoordSys(), CoordSys()}}) {
    const mo::Shape out = mp.ChangeObjectCoordinateSystem(poly, from, to);
    ASSERT_NE(out.AsPolygon(), nullptr);
    // Compared exactly, not within a tolerance: with a system missing, the coordinates may not
    // take a detour through any arithmetic.
    EXPECT_EQ(out.AsPolygon()->Parts().Item(0).Vertices(), poly.Parts().Item(0).Vertices());
    const mo::Point p = mp.ChangePointCoordinateSystem(38'512'345.6789, 4'400'000.123, from, to);
    EXPECT_EQ(p.X(), 38'512'345.6789);
    EXPECT_EQ(p.Y(), 4'400'000.123);
  }
  // Even a shape that cannot be transformed passes through.
  EXPECT_NE(mp.ChangeObjectCoordinateSystem(mo::Ellipse(0, 1, 1, 0), CoordSys(), System(4326)).AsEllipse(),
            nullptr);
}

// Held by handle, a shape that a missing system leaves alone comes back as
// the very object: a change through the result is a change of the original.
TEST(MoProjectionTransform, AnAbsentSystemHandsBackTheSameShapeObject) {
  MoProjection mp;
  using Handle = MoProjection::ShapeHandle;
  const Handle poly = std::make_shared<mo::Shape>(
      mo::Polygon(mo::Points{{38'500'000, 4'400'000}, {38'501'000, 4'400'000}, {38'501'000, 4'401'000}}));
  const FakeLayer none{}, geo{System(4490)}, gk{System(4526)};
  // The ways to have nothing to do: no source, no target, neither, a system that is already
  // geographic, a layer without a system, and no layer at all. The casts on nullptr are needed
  // because a bare nullptr gives no layer type to deduce.
  const Handle same[] = {
      mp.ChangeObjectCoordinateSystem(poly, CoordSys(), System(4326)),
      mp.ChangeObjectCoordinateSystem(poly, System(4526), CoordSys()),
      mp.ChangeObjectCoordinateSystem(poly, CoordSys(), CoordSys()),
      mp.GetGeoCoordSysObject(CoordSys(), poly),
      mp.GetGeoCoordSysObject(System(4490), poly),
      mp.GetGeoCoordSysObject(&geo, poly),
      mp.GetGeoCoordSysObject(static_cast<const FakeLayer*>(nullptr), poly),
      mp.GetGeoCoordSys_WGS84Object2(CoordSys(), poly),
      mp.GetGeoCoordSys_WGS84Object(&none, poly),
      mp.GetGeoCoordSys_WGS84Object(static_cast<const FakeLayer*>(nullptr), poly),
  };
  // Compares the pointers, so an equal copy would fail.
  for (const Handle& h : same) EXPECT_EQ(h, poly);
  // Moves the shape one metre east through a returned handle; the original must show the shift,
  // which proves that both refer to one object.
  same[0]->AsPolygon()->Offset(1, 0);
  EXPECT_EQ(poly->AsPolygon()->Parts().Item(0).Item(0).X(), 38'500'001);

  // With both systems there, a new shape in the target; the original stays.
  const Handle changed[] = {mp.ChangeObjectCoordinateSystem(poly, System(4526), System(4326)),
                            mp.GetGeoCoordSysObject(&gk, poly),
                            mp.GetGeoCoordSys_WGS84Object2(System(4526), poly)};
  for (const Handle& h : changed) {
    ASSERT_TRUE(h && h->AsPolygon());
    EXPECT_NE(h, poly);
    // The source now starts at 38,500,001, one metre from the meridian. That is about 0.00001
    // degrees, well inside the tolerance.
    EXPECT_NEAR(h->AsPolygon()->Parts().Item(0).Item(0).X(), 114.0, 1e-3);
  }
  // Still holds the one-metre shift and nothing more, so the three transformations did not write
  // into the original.
  EXPECT_EQ(poly->AsPolygon()->Parts().Item(0).Item(0).X(), 38'500'001);

  // A failure is a null handle with the reason.
  QString error;
  const Handle ellipse = std::make_shared<mo::Shape>(mo::Ellipse(0, 1, 1, 0));
  EXPECT_EQ(mp.ChangeObjectCoordinateSystem(ellipse, System(4526), System(4326), &error), nullptr);
  EXPECT_FALSE(error.isEmpty());
  // The same ellipse that just failed passes through here, because no transformation is attempted
  // when a system is absent.
  EXPECT_EQ(mp.ChangeObjectCoordinateSystem(ellipse, CoordSys(), System(4326)), ellipse);
}

TEST(MoProjectionTransform, FailuresComeBackAsNothingWithTheReason) {
  MoProjection mp;
  QString error;
  EXPECT_TRUE(mp.ChangeObjectCoordinateSystem(mo::Ellipse(0, 1, 1, 0), System(4526), System(4326), &error)
                  .IsNothing());
  EXPECT_FALSE(error.isEmpty());
  // Cleared so that the next check cannot pass on the reason left by the ellipse.
  error.clear();
  const mo::Point p = mp.ChangePointCoordinateSystem(1e30, 1e30, System(4526), System(4326), &error);
  // A bare point has no "nothing" state, so failure is shown by NaN in both coordinates; a caller
  // has to test for that before using them.
  EXPECT_TRUE(std::isnan(p.X()) && std::isnan(p.Y()));
  EXPECT_FALSE(error.isEmpty());
}

TEST(MoProjectionTransform, NewWgs84IsLongitudeLatitude) {
  MoProjection mp;
  const GeoCoordSys a = mp.New_GeoCoordSys_WGS84(), b = mp.New_GeoCoordSys_WGS84();
  EXPECT_FALSE(a.SameObject(b));  // a new object every time
  EXPECT_EQ(a.Type(), 4326);
  EXPECT_EQ(a.Name(), "WGS 84");
  EXPECT_EQ(a.Unit().Type(), 9102);
  EXPECT_EQ(mp.CoordinateSystemName(a), "WGS 84 [4326]");
  // Beijing, about 116.4 E 39.9 N: X is the longitude.
  const mo::Point p = mp.ChangePointCoordinateSystem(116.4, 39.9, a, System(4526));
  // 2.4 degrees east of the meridian 114 at latitude 39.9 is about 205 km, added to the false
  // easting of 38,500,000. Swapped axes would miss both values by far more than these margins.
  EXPECT_NEAR(p.X(), 38'500'000 + 204'700, 1'000);
  EXPECT_NEAR(p.Y(), 4'421'000, 2'000);
}

TEST(MoProjectionTransform, GeographicAndWgs84FormsOfALayersShape) {
  MoProjection mp;
  const mo::Point onMeridian(38'500'000, 4'400'000);
  const FakeLayer gk{System(4526)}, geo{System(4490)}, none{};

  const mo::Shape g = mp.GetGeoCoordSysObject(&gk, onMeridian);
  ASSERT_NE(g.AsPoint(), nullptr);
  // The target is the system's own base, CGCS2000, so no datum change is involved and the meridian
  // gives 114.
  EXPECT_NEAR(g.AsPoint()->X(), 114.0, 1e-9);  // on CGCS2000 itself
  ExpectVertices(mo::Points{*g.AsPoint()}, mo::Points{onMeridian}, 4526, 4490, 1e-9);
  // A layer that is already geographic, one without a system and no layer at all must give the
  // point back exactly, so the plain equality below is intended.
  for (const FakeLayer* layer : {&geo, &none, static_cast<const FakeLayer*>(nullptr)}) {
    const mo::Shape same = mp.GetGeoCoordSysObject(layer, mo::Point(114.25, 40.5));
    ASSERT_NE(same.AsPoint(), nullptr);
    EXPECT_EQ(*same.AsPoint(), mo::Point(114.25, 40.5));
  }

  const mo::Shape w = mp.GetGeoCoordSys_WGS84Object(&gk, onMeridian);
  ASSERT_NE(w.AsPoint(), nullptr);
  ExpectVertices(mo::Points{*w.AsPoint()}, mo::Points{onMeridian}, 4526, 4326, 1e-9);
  // Without a system the coordinates stay in metres: the result is then not WGS 84, and nothing in
  // it says so.
  EXPECT_EQ(*mp.GetGeoCoordSys_WGS84Object(&none, onMeridian).AsPoint(), onMeridian);
  const mo::Shape w2 = mp.GetGeoCoordSys_WGS84Object2(System(4326), mo::Point(114.25, 40.5));
  // Source and target are both present here, so the point may really pass through PROJ; the check
  // therefore allows a tiny deviation where the cases above demand equality.
  EXPECT_NEAR(w2.AsPoint()->X(), 114.25, 1e-12);
}
