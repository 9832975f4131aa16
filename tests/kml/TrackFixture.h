#pragma once
// Shared by the tests of GPS navigation and vehicle tracking in the earth
// view: the system coordinate system set to a Gauss-Krüger zone (metres, so
// that steps are easy to state), the driver running a recording test double
// of the globe client, and the placemarks read back from its model by name.

#include <gtest/gtest.h>

#include <QPointF>
#include <QTemporaryDir>
#include <QWidget>

#include "coords/CoordinateGlobals.h"
#include "coords/MoSiteFormat.h"
#include "kml/MoGoogleEarth.h"
#include "tests/kml/FakeEarth.h"

namespace tracktest {

// CGCS2000 3-degree Gauss-Krüger zone 39, central meridian 117°E.
constexpr int kZone = 4527;
constexpr double kX0 = 39500000;
constexpr double kY0 = 4429000;

// Longitude and latitude of the point x, y of the zone.
inline QPointF Geo(double x, double y) {
  mo::ProjCoordSys gk;
  EXPECT_TRUE(gk.SetType(kZone));
  MoSiteFormat site;
  site.SetProjCoordSysValue(gk);
  EXPECT_TRUE(site.SetProjPoint1(x, y));
  return {site.GeoPoint->X(), site.GeoPoint->Y()};
}

class TrackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    mSavedSys = mySysCoordinateSystem();
    mSavedSite = myMoSiteFormat().ProjCoordSysValue;
    mo::ProjCoordSys gk;
    ASSERT_TRUE(gk.SetType(kZone));
    mySysCoordinateSystem() = gk;
    myMoSiteFormat().SetProjCoordSysValue(gk);
    FakeEarth::Install(&fake);
    myMoGoogleEarth().SetControl(&host, nullptr);
    ASSERT_NE(fake, nullptr);
  }
  void TearDown() override {
    myMoGoogleEarth().Quit();
    MoGoogleEarth::SetClientFactory(nullptr);
    mySysCoordinateSystem() = mSavedSys;
    myMoSiteFormat().SetProjCoordSysValue(mSavedSite);
  }

  // The loaded document of that name; null when none was loaded.
  std::shared_ptr<earth::FeatureGE> Feature(const QString& name) const { return fake->GetFeatureByName(name); }
  bool Exists(const QString& name) const { return Feature(name) != nullptr; }
  bool Shown(const QString& name) const {
    const auto f = Feature(name);
    return f && f->Visibility() == 1;
  }
  // The vertices (longitude, latitude) of the placemark of that document.
  QVector<QPointF> Where(const QString& name) const {
    const auto f = Feature(name);
    if (!f || f->Children().isEmpty() || f->Children().first()->Geometry().isEmpty()) return {};
    return f->Children().first()->Geometry().first().parts.value(0);
  }
  // The names of the documents loaded, in order.
  QStringList Loaded() const {
    QStringList names;
    for (const auto& d : fake->GetTemporaryPlaces()->Children()) names << d->Name();
    return names;
  }

  QWidget host;
  FakeEarth* fake = nullptr;
  QTemporaryDir dir;

 private:
  mo::CoordSys mSavedSys;
  mo::ProjCoordSys mSavedSite;
};

// Within a centimetre or so, in degrees.
inline void ExpectAt(const QPointF& actual, const QPointF& expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-7);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-7);
}

}  // namespace tracktest
