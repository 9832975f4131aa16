// GPS navigation on a map, fed a recorded 1 Hz track through a socat pair.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "coords/CoordinateGlobals.h"
#include "coords/MoSiteFormat.h"
#include "gps/MoGpsNavigation.h"
#include "platform/mo/Map.h"
#include "platform/mo/TrackingLayer.h"
#include "tests/gps/SocatPair.h"

namespace {

// A fix at `north` metres north of 40°N on the meridian 117°E.
QByteArray Fix(int second, double north, char status = 'A') {
  const double lat = 40.0 + north / 111000.0;
  const int deg = int(lat);
  const QByteArray minutes = QByteArray::number((lat - deg) * 60, 'f', 6).rightJustified(9, '0');
  const QByteArray time = QByteArray::number(10000 + second / 60 * 100 + second % 60).rightJustified(6, '0');
  return Nmea("GPRMC," + time + "," + status + "," + QByteArray::number(deg) + minutes +
              ",N,11700.000000,E,2.0,0.0,161226,,");
}

class GpsNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mSaved = mySysCoordinateSystem();
    mSavedSite = myMoSiteFormat().ProjCoordSysValue;
    mo::ProjCoordSys gk;
    ASSERT_TRUE(gk.SetType(4527));
    mySysCoordinateSystem() = gk;
    myMoSiteFormat().SetProjCoordSysValue(gk);
  }
  void TearDown() override {
    mySysCoordinateSystem() = mSaved;
    myMoSiteFormat().SetProjCoordSysValue(mSavedSite);
  }
  mo::CoordSys mSaved;
  mo::ProjCoordSys mSavedSite;
};

TEST_F(GpsNavigationTest, AnHourAtOneHertzGrowsTheTrackByTheMinimumStep) {
  SocatPair pair;
  if (!pair.Ready()) GTEST_SKIP() << "socat is not installed";
  mo::Map map;
  map.resize(400, 300);
  MoGpsNavigation nav;
  nav.Ini(&map);
  ASSERT_TRUE(nav.OpenGPS(pair.Port(), 4800, 5.0));
  int received = 0;
  QObject::connect(&nav.Receiver(), &VBGPS::ReturnInfo, [&] { ++received; });

  // A receiver without a fix yet, then half an hour at 6 m a second and
  // half an hour at 2 m a second: 3,600 fixes of which the first 1,800 are
  // track vertices.
  QList<QByteArray> sentences;
  for (int s = 0; s < 5; ++s)
    sentences << Nmea("GPRMC,00000" + QByteArray::number(s) + ",V,,,,,,,161226,,");
  for (int s = 0; s < 3600; ++s) sentences << Fix(s, s < 1800 ? 6.0 * s : 6.0 * 1799 + 2.0 * (s - 1799));
  for (int i = 0; i < sentences.size(); i += 100) {
    QByteArray block;
    for (int k = i; k < std::min<int>(i + 100, sentences.size()); ++k) block += sentences[k];
    pair.Write(block);
    const int expected = std::min<int>(i + 100, sentences.size());
    ASSERT_TRUE(SocatPair::RunUntil([&] { return received == expected; }));
  }

  ASSERT_TRUE(nav.TrackLine().has_value());
  const mo::Points& part = nav.TrackLine()->Parts().Item(0);
  ASSERT_EQ(part.Count(), 1800);
  // No vertex at 0°, 0°: the track starts at the first fix.
  EXPECT_NEAR(part.Item(0).X(), 39500000, 1);
  EXPECT_NEAR(part.Item(0).Y(), 4429000, 2000);

  nav.Tick();
  mo::TrackingLayer& t = map.TrackingLayer();
  ASSERT_EQ(t.EventCount(), 1 + 1800 + 1);
  EXPECT_EQ(t.Event(0).SymbolIndex(), 0);
  EXPECT_EQ(t.Event(1).SymbolIndex(), 1);
  EXPECT_EQ(t.Event(1801).SymbolIndex(), 2);
  nav.Tick();
  EXPECT_EQ(t.Event(t.EventCount() - 1).SymbolIndex(), 3);

  nav.CloseGPS();
  EXPECT_EQ(t.EventCount(), 0);
  QTemporaryDir dir;
  QString path = dir.filePath("track.txt");
  ASSERT_TRUE(nav.SaveTrackPoints(&path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_EQ(text.count("\r\n"), 1800);
  EXPECT_EQ(text.count('\n'), 1800);  // CR LF only, no extra line feeds
  const QList<QByteArray> first = text.left(text.indexOf("\r\n")).split(',');
  ASSERT_EQ(first.size(), 2);
  EXPECT_NEAR(first[0].toDouble(), 117.0, 1e-7);
  EXPECT_NEAR(first[1].toDouble(), 40.0, 1e-7);

  nav.TrackAgain();
  EXPECT_FALSE(nav.TrackLine().has_value());
  QString none;
  EXPECT_FALSE(nav.SaveTrackPoints(&none));  // no track: no dialog
}

}  // namespace
