// Point conversion: both forms of the last point, the objects the fields
// hold, the system a fresh instance works in, and the angle-entry writers.
// Projections are checked against PROJ itself.

#include <gtest/gtest.h>

#include <proj.h>

#include <cmath>

#include "coords/MoSiteFormat.h"

namespace {

// Xian 1980 3-degree Gauss-Kruger zone 40 (central meridian 120°E, zone
// prefix) and its geographic base.
constexpr int kGk = 2364;
constexpr const char* kGkCode = "EPSG:2364";
constexpr const char* kBaseCode = "EPSG:4610";

mo::ProjCoordSys Gk() {
  mo::ProjCoordSys p;
  EXPECT_TRUE(p.SetType(kGk));
  return p;
}

// lon/lat -> easting/northing by PROJ directly.
std::pair<double, double> ProjForward(double lon, double lat) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* op = proj_create_crs_to_crs(ctx, kBaseCode, kGkCode, nullptr);
  PJ* norm = proj_normalize_for_visualization(ctx, op);
  const PJ_COORD c = proj_trans(norm, PJ_FWD, proj_coord(lon, lat, 0, 0));
  proj_destroy(norm);
  proj_destroy(op);
  proj_context_destroy(ctx);
  return {c.xy.x, c.xy.y};
}

TEST(MoSiteFormat, GeographicPointIsProjectedAndComesBack) {
  MoSiteFormat f;
  f.SetProjCoordSysValue(Gk());
  const auto [e, n] = ProjForward(119.5, 31.25);

  ASSERT_TRUE(f.SetGeoPoint1(119.5, 31.25));
  EXPECT_NEAR(f.ProjPoint->X(), e, 1e-3);
  EXPECT_NEAR(f.ProjPoint->Y(), n, 1e-3);
  EXPECT_LT(f.ProjPoint->X(), 40'500'000);  // west of the central meridian

  // The projected form set back gives the longitude and latitude again.
  ASSERT_TRUE(f.SetProjPoint(f.ProjPoint.Object()));
  EXPECT_NEAR(f.GeoPoint->X(), 119.5, 1e-9);
  EXPECT_NEAR(f.GeoPoint->Y(), 31.25, 1e-9);

  ASSERT_TRUE(f.SetProjPoint1(e, n));
  EXPECT_NEAR(f.GeoPoint->X(), 119.5, 1e-9);
  EXPECT_NEAR(f.GeoPoint->Y(), 31.25, 1e-9);
}

TEST(MoSiteFormat, FieldsHoldTheCallersObjects) {
  MoSiteFormat f;
  const mo::ProjCoordSys cs = Gk();
  f.SetProjCoordSysValue(cs);
  EXPECT_TRUE(f.ProjCoordSysValue.SameObject(cs));

  auto geo = std::make_shared<mo::Point>(120.0, 30.0);
  ASSERT_TRUE(f.SetGeoPoint(geo));
  EXPECT_EQ(f.GeoPoint.Object(), geo);
  geo->SetX(121.0);  // moving the caller's point moves the stored one
  EXPECT_EQ(f.GeoPoint->X(), 121.0);
  EXPECT_NE(f.ProjPoint.Object(), geo);

  auto proj = std::make_shared<mo::Point>(40'500'000.0, 3'320'000.0);
  ASSERT_TRUE(f.SetProjPoint(proj));
  EXPECT_EQ(f.ProjPoint.Object(), proj);
  EXPECT_NE(f.GeoPoint.Object(), geo);  // a new point for the other form
}

TEST(MoSiteFormat, ChangingTheSystemDoesNotConvertAgain) {
  MoSiteFormat f;
  f.SetProjCoordSysValue(Gk());
  ASSERT_TRUE(f.SetGeoPoint1(120.0, 30.0));
  const auto geo = f.GeoPoint.Object();
  const auto proj = f.ProjPoint.Object();
  const mo::Point before = *proj;
  EXPECT_NEAR(before.X(), 40'500'000, 1e-6);  // on the central meridian

  mo::ProjCoordSys other;
  ASSERT_TRUE(other.SetType(2385));  // the same zone without the prefix
  f.SetProjCoordSysValue(other);
  EXPECT_EQ(f.GeoPoint.Object(), geo);
  EXPECT_EQ(f.ProjPoint.Object(), proj);
  EXPECT_EQ(*f.ProjPoint, before);

  ASSERT_TRUE(f.SetGeoPoint(geo));
  EXPECT_NEAR(f.ProjPoint->X(), 500'000, 1e-6);
}

// With no system set, or one set to nothing, a new undefined system is used:
// the coordinates pass through unchanged.
TEST(MoSiteFormat, WithoutASystemPointsPassThroughAnUndefinedOne) {
  MoSiteFormat fresh;
  ASSERT_TRUE(fresh.SetGeoPoint1(119.5, 31.25));
  EXPECT_EQ(*fresh.ProjPoint, mo::Point(119.5, 31.25));
  EXPECT_TRUE(fresh.ProjCoordSysValue.IsUndefined());

  MoSiteFormat cleared;
  cleared.SetProjCoordSysValue(Gk());
  cleared.SetProjCoordSysValue(mo::CoordSys().AsProjCoordSys());
  ASSERT_TRUE(cleared.SetProjPoint1(40'380'000, 3'900'000));
  EXPECT_EQ(*cleared.GeoPoint, mo::Point(40'380'000, 3'900'000));
  EXPECT_TRUE(cleared.ProjCoordSysValue.IsUndefined());
}

TEST(MoSiteFormat, AFieldSetToNothingWorksOnAFreshPoint) {
  MoSiteFormat f;
  f.GeoPoint = nullptr;
  EXPECT_TRUE(f.GeoPoint.IsNothing());
  EXPECT_EQ(*f.GeoPoint, mo::Point(0, 0));
  EXPECT_FALSE(f.GeoPoint.IsNothing());

  f.ProjPoint = nullptr;
  ASSERT_TRUE(f.SetProjPoint(nullptr));  // converts a new, empty point
  EXPECT_EQ(*f.GeoPoint, mo::Point(0, 0));
}

TEST(MoSiteFormat, AFailedConversionKeepsThePreviousOtherForm) {
  MoSiteFormat f;
  f.SetProjCoordSysValue(Gk());
  ASSERT_TRUE(f.SetGeoPoint1(120.0, 30.0));
  const auto proj = f.ProjPoint.Object();
  const mo::Point before = *proj;

  QString error;
  EXPECT_FALSE(f.SetGeoPoint1(120.0, 95.0, &error));  // beyond the pole
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(*f.GeoPoint, mo::Point(120.0, 95.0));
  EXPECT_EQ(f.ProjPoint.Object(), proj);
  EXPECT_EQ(*f.ProjPoint, before);
}

TEST(MoSiteFormat, SharedInstanceIsOne) { EXPECT_EQ(&myMoSiteFormat(), &myMoSiteFormat()); }

// Angle-entry text: minutes before a double quote, seconds before an
// apostrophe; only the degrees are signed, as a whole number.
TEST(MoSiteFormat, AngleEntryWriters) {
  struct Case {
    double value;
    const char* d;
    const char* dm;
    const char* dms;
  };
  const Case cases[] = {
      {0, "0°", "0°0\"", "0°0\"0'"},
      {116.5, "116.5°", "116°30\"", "116°30\"0'"},
      {116.0125, "116.0125°", "116°0.750000000000171\"", "116°0\"45.0000000000102'"},
      {-116.5, "-116.5°", "-116°30\"", "-116°30\"0'"},
      {0.5, "0.5°", "0°30\"", "0°30\"0'"},
      {-0.5, "-0.5°", "0°30\"", "0°30\"0'"},  // the sign goes with the zero degrees
      {32767.5, "32767.5°", "32767°30\"", "32767°30\"0'"},
      {-32767.5, "-32767.5°", "-32767°30\"", "-32767°30\"0'"},
  };
  MoSiteFormat f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(f.ToD(c.value), QString::fromUtf8(c.d));
    EXPECT_EQ(f.ToDm(c.value), QString::fromUtf8(c.dm));
    EXPECT_EQ(f.ToDms(c.value), QString::fromUtf8(c.dms));
  }
}

TEST(MoSiteFormat, DegreesBeyondSixteenBitsAreRefused) {
  MoSiteFormat f;
  for (double v : {32768.0, -32768.0, 1e9, std::nan("")}) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(f.ToDm(v).isEmpty());
    EXPECT_TRUE(f.ToDms(v).isEmpty());
  }
  EXPECT_EQ(f.ToD(32768.0), QStringLiteral("32768°"));
}

}  // namespace
