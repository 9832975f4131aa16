// GPS navigation in the earth view: NMEA fixes fed to the receiver become
// numbered points and routes in the globe client, shown and hidden by track
// and saved as coordinate files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include "kml/MoGENavigation.h"
#include "tests/gps/SocatPair.h"
#include "tests/kml/TrackFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using namespace tracktest;

// ddmm.mmmmmm (or dddmm.mmmmmm) of decimal degrees.
QByteArray Dm(double degrees, int width) {
  const int d = int(degrees);
  return QByteArray::number(d).rightJustified(width, '0') +
         QByteArray::number((degrees - d) * 60, 'f', 6).rightJustified(9, '0');
}

// An RMC sentence at the projected point x, y (metres from the fixture's
// origin), status A unless given.
QByteArray Fix(double x, double y, char status = 'A') {
  const QPointF g = Geo(kX0 + x, kY0 + y);
  return Nmea("GPRMC,120000," + QByteArray(1, status) + "," + Dm(g.y(), 2) + ",N," + Dm(g.x(), 3) +
              ",E,0.0,0.0,161226,,");
}

QPointF GeoAt(double x, double y) { return Geo(kX0 + x, kY0 + y); }

QStringList FileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromLatin1(f.readAll());
  EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
  text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

class GENavigation : public TrackFixture {
 protected:
  void Feed(double x, double y) { nav.Receiver().Receive(Fix(x, y)); }
  MoGENavigation nav;
};

TEST_F(GENavigation, TheFirstValidFixOpensTheTrackAtRange500AndEarlierSentencesDrawNothing) {
  // A receiver still without a position: a void sentence without fields,
  // and one that names a position but says it is void.
  nav.Receiver().Receive(Nmea("GPRMC,120000,V,,,,,,,161226,,"));
  nav.Receiver().Receive(Fix(0, 0, 'V'));
  EXPECT_EQ(nav.PointCount(), 0);
  EXPECT_TRUE(fake->kml.isEmpty());

  Feed(0, 0);
  EXPECT_EQ(Loaded(), QStringList{"GPS点_1"});
  ExpectAt(Where("GPS点_1").value(0), GeoAt(0, 0));
  ASSERT_FALSE(fake->cameras.isEmpty());
  EXPECT_EQ(fake->cameras.last().camera.Range, 500);
  EXPECT_DOUBLE_EQ(fake->cameras.last().speed, 0.3);
  EXPECT_FALSE(nav.Track().has_value());
  EXPECT_FALSE(nav.Busy());

  // No track yet: nothing to save, and no dialog asked. All points: the one.
  QString path;
  EXPECT_FALSE(nav.SaveTrackPoints(path));
  EXPECT_TRUE(path.isEmpty());
  path = dir.filePath("all.txt");
  EXPECT_TRUE(nav.SaveTrackPointsAll(path));
  ASSERT_EQ(FileLines(path).size(), 1);
}

TEST_F(GENavigation, ASecondFixAtTheSamePlaceIsDrawnOnlyWithoutAMinimumStep) {
  for (const double minLength : {0.0, -1.0, 0.5}) {
    SCOPED_TRACE(minLength);
    MoGENavigation one;
    one.SetMinLength(minLength);
    const int cameras = fake->cameras.size();
    one.Receiver().Receive(Fix(0, 0));
    one.Receiver().Receive(Fix(0, 0));
    if (minLength > 0) {
      EXPECT_EQ(one.PointCount(), 1);
      EXPECT_FALSE(one.Track().has_value());
      continue;
    }
    EXPECT_EQ(one.PointCount(), 2);
    // The route has no length; the camera keeps the range it had.
    const QVector<QPointF> route = Where("GPS导航路线_1");
    ASSERT_EQ(route.size(), 2);
    ExpectAt(route[0], route[1]);
    ASSERT_EQ(fake->cameras.size(), cameras + 2);
    EXPECT_EQ(fake->cameras.last().camera.Range, 500);
    fake->kml.clear();
    myMoGoogleEarth().SetControl(&host, nullptr);  // a fresh client for the next case
  }
}

TEST_F(GENavigation, EachFixIsMeasuredFromTheFixBeforeEvenWhenThatOneWasDropped) {
  nav.SetMinLength(10);
  Feed(0, 0);
  for (int k = 1; k <= 3; ++k) Feed(0, 6 * k);  // 6, 12, 18 m from the drawn point
  EXPECT_EQ(nav.PointCount(), 1);
  EXPECT_FALSE(nav.Track().has_value());
  ASSERT_TRUE(nav.LastPoint().has_value());
  EXPECT_NEAR(nav.LastPoint()->Y(), kY0 + 18, 0.01);
}

TEST_F(GENavigation, ARouteRunsFromTheDroppedFixWhileAllPointsKeepOnlyTheDrawnOnes) {
  nav.SetMinLength(10);
  Feed(0, 0);    // A: point 1
  Feed(0, 4);    // B: dropped, 4 m from A
  Feed(0, 20);   // C: 16 m from B
  EXPECT_EQ(nav.PointCount(), 2);
  ExpectAt(Where("GPS点_2").value(0), GeoAt(0, 20));
  const QVector<QPointF> route = Where("GPS导航路线_1");
  ASSERT_EQ(route.size(), 2);
  ExpectAt(route[0], GeoAt(0, 4));
  ExpectAt(route[1], GeoAt(0, 20));
  ASSERT_TRUE(nav.Track().has_value());
  const mo::Points& track = nav.Track()->Parts().Item(0);
  ASSERT_EQ(track.Count(), 2);
  EXPECT_NEAR(track.Item(0).Y(), kY0 + 4, 0.01);
  EXPECT_NEAR(track.Item(1).Y(), kY0 + 20, 0.01);
  const mo::Points& all = nav.AllPoints().Parts().Item(0);
  ASSERT_EQ(all.Count(), 2);
  ExpectAt({all.Item(0).X(), all.Item(0).Y()}, GeoAt(0, 0));
  ExpectAt({all.Item(1).X(), all.Item(1).Y()}, GeoAt(0, 20));

  // Centring goes to the last fix, dropped or not.
  Feed(0, 25);
  fake->cameras.clear();
  nav.CenterAt();
  ASSERT_EQ(fake->cameras.size(), 1);
  EXPECT_NEAR(fake->cameras[0].camera.FocusPointLatitude, GeoAt(0, 25).y(), 1e-7);
}

TEST_F(GENavigation, CentringBeforeAnyFixAndFixesWhileStoppedDoNothing) {
  nav.CenterAt();
  nav.SetStop(true);
  Feed(0, 0);
  EXPECT_EQ(nav.PointCount(), 0);
  EXPECT_TRUE(fake->cameras.isEmpty());
  nav.SetStop(false);
  Feed(0, 0);
  EXPECT_EQ(nav.PointCount(), 1);
}

TEST_F(GENavigation, OnlyTheNewestPointOfTheTrackStaysShownUnlessAllPointsAreAsked) {
  for (int k = 0; k < 4; ++k) Feed(0, 10 * k);
  EXPECT_EQ(QList<bool>({Shown("GPS点_1"), Shown("GPS点_2"), Shown("GPS点_3"), Shown("GPS点_4")}),
            QList<bool>({false, false, false, true}));
  for (const char* route : {"GPS导航路线_1", "GPS导航路线_2", "GPS导航路线_3"}) EXPECT_TRUE(Shown(route));

  nav.TrackAgain();
  Feed(100, 0);
  Feed(100, 10);
  nav.SetShowAllPoint(true);
  // The earlier points of this track come back; the old track stays hidden.
  EXPECT_TRUE(Shown("GPS点_5"));
  EXPECT_TRUE(Shown("GPS点_6"));
  EXPECT_FALSE(Shown("GPS点_4"));
  Feed(100, 20);
  EXPECT_TRUE(Shown("GPS点_6"));
  EXPECT_TRUE(Shown("GPS点_7"));
}

TEST_F(GENavigation, NewTracksContinueTheNumberingAndTheEarlierTracksShowByTheirOwnRanges) {
  for (int k = 0; k < 4; ++k) Feed(0, 10 * k);  // points 1-4, routes 1-3
  nav.TrackAgain();
  EXPECT_EQ(nav.TrackStart(), 5);
  const int cameras = fake->cameras.size();
  for (int k = 0; k < 3; ++k) Feed(500, 10 * k);  // points 5-7, routes 5-6
  EXPECT_EQ(fake->cameras[cameras].camera.Range, 500);  // the new track opens as a first fix
  nav.TrackAgain();
  EXPECT_EQ(nav.TrackStart(), 8);
  EXPECT_FALSE(Exists("GPS导航路线_4"));  // no route joins two tracks
  for (int n = 1; n <= 7; ++n) EXPECT_FALSE(Shown(QStringLiteral("GPS点_%1").arg(n))) << n;

  nav.PointVisibleHs(true);
  nav.LineVisibleHs(true);
  for (int n = 1; n <= 7; ++n) EXPECT_TRUE(Shown(QStringLiteral("GPS点_%1").arg(n))) << n;
  for (int n : {1, 2, 3, 5, 6}) EXPECT_TRUE(Shown(QStringLiteral("GPS导航路线_%1").arg(n))) << n;

  nav.PointVisible(false);
  nav.LineVisible(false);
  for (const auto& d : fake->GetTemporaryPlaces()->Children()) EXPECT_EQ(d->Visibility(), 0) << d->Name().toStdString();
}

TEST_F(GENavigation, SavingWithoutAPathAsksOnceAndHandsTheChosenPathBack) {
  Feed(0, 0);
  Feed(0, 10);
  Feed(0, 20);
  const QString chosen = dir.filePath("track.txt");
  testing_support::NoLastFolder noLastFolder;  // nothing remembered for later tests
  QString path;
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Save(chosen);
    EXPECT_TRUE(nav.SaveTrackPoints(path));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
  }
  EXPECT_EQ(path, chosen);
  QStringList lines = FileLines(chosen);
  ASSERT_EQ(lines.size(), 3);
  const QStringList first = lines[0].split(',');
  ASSERT_EQ(first.size(), 2);
  ExpectAt({first[0].toDouble(), first[1].toDouble()}, GeoAt(0, 0));

  // The variable now names the file: written again without a dialog.
  Feed(0, 30);
  EXPECT_TRUE(nav.SaveTrackPoints(path));
  EXPECT_EQ(FileLines(chosen).size(), 4);

  // A cancelled dialog leaves the path empty and writes nothing.
  QString none;
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Save);
    EXPECT_FALSE(nav.SaveTrackPointsAll(none));
  }
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(GENavigation, AFixDuringAYieldIsDroppedAndThePlacemarkTakesTheNewestPosition) {
  Feed(0, 0);
  // While the second fix is handled, the receiver parses a third.
  QTimer::singleShot(0, &nav, [&] { Feed(0, 50); });
  Feed(0, 20);
  EXPECT_EQ(nav.PointCount(), 2);
  ExpectAt(Where("GPS点_2").value(0), GeoAt(0, 50));
  // The track and the list of points keep the fix that started the step.
  EXPECT_NEAR(nav.LastPoint()->Y(), kY0 + 20, 0.01);
  ExpectAt({nav.AllPoints().Parts().Item(0).Item(1).X(), nav.AllPoints().Parts().Item(0).Item(1).Y()},
           GeoAt(0, 20));
}

TEST_F(GENavigation, FixesFromASerialPortAreDrawn) {
  SocatPair pair;
  if (!pair.Ready()) GTEST_SKIP() << "socat is not installed";
  EXPECT_FALSE(nav.OpenGPS(dir.filePath("no-such-port"), 4800, 7));
  EXPECT_EQ(nav.MinLength(), 7);
  ASSERT_TRUE(nav.OpenGPS(pair.Port(), 4800, 0));
  pair.Write(Fix(0, 0) + Fix(0, 10));
  ASSERT_TRUE(SocatPair::RunUntil([&] { return nav.PointCount() == 2; }));
  EXPECT_TRUE(Exists("GPS导航路线_1"));
  nav.CloseGPS();
  EXPECT_TRUE(Exists("GPS点_2"));
}

}  // namespace
