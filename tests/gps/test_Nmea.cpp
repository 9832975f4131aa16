// The NMEA receivers fed through a socat pseudo-terminal pair, as a GPS
// receiver on a serial cable feeds them.
#include <gtest/gtest.h>

#include <QSerialPort>
#include <QSignalSpy>
#include <QThread>

#include "gps/VBGPS.h"
#include "gps/VBGprmc.h"
#include "tests/gps/SocatPair.h"

namespace {

const QByteArray kMunich =
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

struct Received {
  int events;
  QString status, latitude, longitude, utc, date;
};

struct Case {
  const char* name;
  QList<QByteArray> reads;  // what the port delivers, one read after another
  Received expected;
};

Received Feed(SocatPair& pair, VBGPS& gps, const QList<QByteArray>& reads) {
  QSignalSpy spy(&gps, &VBGPS::ReturnInfo);
  for (const QByteArray& r : reads) {
    pair.Write(r);
    // Each write arrives as a read of its own.
    SocatPair::RunUntil([] { return false; }, 150);
  }
  return {int(spy.count()), gps.Status(), gps.Latitude(), gps.Longitude(), gps.UTC(), gps.UTDate()};
}

TEST(NmeaReceiver, SentencesThroughASerialPair) {
  const QByteArray valid = kMunich;
  const QByteArray voidFix = Nmea("GPRMC,123520,V,,,,,,,230394,,");
  const QByteArray badSum = QByteArray(kMunich).replace("*6A", "*6B");
  const Case cases[] = {
      {"complete", {valid}, {1, "A", "48.1173", "11.5166666666667", "20:35:19", "94-03-23"}},
      {"void after a fix keeps the fix", {valid, voidFix},
       {2, "V", "48.1173", "11.5166666666667", "20:35:20", "94-03-23"}},
      {"void alone gives no position", {voidFix}, {1, "V", "0", "0", "20:35:20", "94-03-23"}},
      {"split across reads", {valid.left(30), valid.mid(30)},
       {1, "A", "48.1173", "11.5166666666667", "20:35:19", "94-03-23"}},
      {"bad checksum dropped", {badSum}, {0, "", "0", "0", "", ""}},
      {"no checksum dropped", {QByteArray(valid).replace("*6A", "")}, {0, "", "0", "0", "", ""}},
      {"other talkers", {Nmea("GNRMC,010203,A,4807.038,N,01131.000,E,0.0,0.0,010125,,,A"),
                         Nmea("GLRMC,010204,A,4807.038,N,01131.000,E,0.0,0.0,010125,,,A")},
       {2, "A", "48.1173", "11.5166666666667", "09:02:04", "25-01-01"}},
      {"lower case and other sentences ignored",
       {Nmea("gprmc,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
        Nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")},
       {0, "", "0", "0", "", ""}},
      {"southern and western hemispheres",
       {Nmea("GPRMC,081500,A,3351.000,S,15112.000,W,0.5,0.0,150626,,")},
       {1, "A", "-33.85", "-151.2", "16:15:00", "26-06-15"}},
      {"the date rolls over with the eight hours",
       {Nmea("GPRMC,170000,A,4000.000,N,11600.000,E,0.0,0.0,311226,,")},
       {1, "A", "40", "116", "01:00:00", "27-01-01"}},
      {"noise without line ends is dropped, the next sentence taken",
       {QByteArray(5000, 'x'), "\n" + valid},
       {1, "A", "48.1173", "11.5166666666667", "20:35:19", "94-03-23"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocatPair pair;
    if (!pair.Ready()) GTEST_SKIP() << "socat is not installed";
    VBGPS gps;
    ASSERT_TRUE(gps.OpenGPS(pair.Port(), 4800));
    EXPECT_TRUE(gps.LinkState());
    const Received r = Feed(pair, gps, c.reads);
    EXPECT_EQ(r.events, c.expected.events);
    EXPECT_EQ(r.status, c.expected.status);
    EXPECT_EQ(r.latitude, c.expected.latitude);
    EXPECT_EQ(r.longitude, c.expected.longitude);
    EXPECT_EQ(r.utc, c.expected.utc);
    EXPECT_EQ(r.date, c.expected.date);
    gps.CloseGPS();
    EXPECT_FALSE(gps.LinkState());
  }
}

TEST(NmeaReceiver, OneSentenceASecondArrivesAsItIsSent) {
  SocatPair pair;
  if (!pair.Ready()) GTEST_SKIP() << "socat is not installed";
  VBGPS gps;
  ASSERT_TRUE(gps.OpenGPS(pair.Port(), 9600));
  QStringList times;
  QObject::connect(&gps, &VBGPS::ReturnInfo, [&] { times << gps.UTC(); });
  for (int s = 0; s < 3; ++s) {
    pair.Write(Nmea("GPRMC,12000" + QByteArray::number(s) +
                    ",A,4807.038,N,01131.000,E,0.0,0.0,230394,,"));
    SocatPair::RunUntil([&] { return times.size() == s + 1; }, 1000);
    QThread::msleep(1000 - 150);
  }
  EXPECT_EQ(times, QStringList({"20:00:00", "20:00:01", "20:00:02"}));
}

TEST(NmeaReceiver, APortThatDoesNotExistStaysClosed) {
  VBGPS gps;
  EXPECT_FALSE(gps.OpenGPS(QStringLiteral("/dev/tarvokin-no-such-port"), 4800));
  EXPECT_FALSE(gps.LinkState());
  gps.CloseGPS();  // closing a closed port does nothing
  EXPECT_EQ(gps.Latitude(), "0");
  EXPECT_EQ(gps.Speed(), "0");
  EXPECT_EQ(gps.UTDate(), "");
}

TEST(NmeaReceiverWithSearch, StatesAndTheChosenPortOnly) {
  SocatPair pair;
  if (!pair.Ready()) GTEST_SKIP() << "socat is not installed";
  QSerialPort port;
  VBGprmc gprmc;
  EXPECT_FALSE(gprmc.OpenMSComm(pair.Port(), 4800));  // no control yet
  gprmc.Ini(&port);
  // A port that cannot be opened is tried at each rate once, then given up.
  EXPECT_FALSE(gprmc.OpenMSComm(QStringLiteral("/dev/tarvokin-no-such-port"), 4800));
  EXPECT_EQ(gprmc.CurrentRate(), 230400);
  ASSERT_TRUE(gprmc.OpenMSComm(pair.Port(), 9600));
  EXPECT_EQ(gprmc.CurrentPort(), pair.Port());
  EXPECT_EQ(gprmc.CurrentRate(), 9600);
  EXPECT_TRUE(gprmc.OpenMSComm(pair.Port(), 9600));  // open with these settings: unchanged

  QList<QList<QVariant>> events;
  QObject::connect(&gprmc, &VBGprmc::ReturnGprmc,
                   [&](double lon, double lat, double speed, const QString& date,
                       const QString& time, const QString& p, qint32 rate, qint16 state) {
                     events.append({lon, lat, speed, date, time, p, rate, state});
                   });
  pair.Write(Nmea("GPRMC,123518,V,,,,,,,230394,,") + kMunich + Nmea("GPRMC,123520,V,,,,,,,230394,,"));
  ASSERT_TRUE(SocatPair::RunUntil([&] { return events.size() == 3; }));
  EXPECT_EQ(events[0][7].toInt(), VBGprmc::NoPosition);
  EXPECT_EQ(events[0][3].toString(), "00-00-00");
  EXPECT_EQ(events[1][7].toInt(), VBGprmc::Position);
  EXPECT_DOUBLE_EQ(events[1][1].toDouble(), 48.1173);
  EXPECT_DOUBLE_EQ(events[1][2].toDouble(), 22.4);
  EXPECT_EQ(events[1][4].toString(), "20:35:19");
  EXPECT_EQ(events[1][5].toString(), pair.Port());
  EXPECT_EQ(events[1][6].toInt(), 9600);
  EXPECT_EQ(events[2][7].toInt(), VBGprmc::Position);  // the earlier position
  EXPECT_DOUBLE_EQ(events[2][1].toDouble(), 48.1173);

  // A written text that is no RMC sentence: state 1, nothing changed.
  gprmc.SetSentence(QStringLiteral("$GPGGA,1,2,3"));
  ASSERT_EQ(events.size(), 4);
  EXPECT_EQ(events[3][7].toInt(), VBGprmc::NotRmc);
  EXPECT_EQ(gprmc.Status(), "V");
  EXPECT_EQ(gprmc.Sentence(), QString::fromLatin1(Nmea("GPRMC,123520,V,,,,,,,230394,,")).trimmed());
  gprmc.CloseMSComm();
  EXPECT_FALSE(port.isOpen());
}

TEST(NmeaFields, DegreeMinutesAndVersionTwoThreeSentences) {
  EXPECT_DOUBLE_EQ(nmea::DM2DD("4807.038"), 48.1173);
  EXPECT_DOUBLE_EQ(nmea::DM2DD("01131.000"), 11.516666666666667);
  for (const char* bad : {"807.038", "4807", "48.07.038", "", "48a7.0"})
    EXPECT_EQ(nmea::DM2DD(bad), 0) << bad;
  nmea::RmcFields rmc;
  // Version 2.3 adds a mode field after the variation direction.
  ASSERT_TRUE(rmc.Parse(QString::fromLatin1(
      Nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A")).trimmed()));
  EXPECT_EQ(rmc.MagDeviation(), "W");
  EXPECT_EQ(rmc.MagneticVariation(), "003.1");
  EXPECT_EQ(rmc.TrackMadeGood(), "084.4");
}

}  // namespace

namespace {

// A sentence with a right checksum whose position is no place on earth
// (minutes of 60 or more, a latitude above 90 or a longitude above 180
// degrees) is no fix: alone it gives no position; after a fix the earlier
// position stays, and neither receiver reports it as a new one.
TEST(NmeaFields, PositionsOffTheEarthAreNoFix) {
  const struct {
    const char* name;
    QByteArray position;  // fields 4 to 7
    bool fix;
    double latitude, longitude;
  } cases[] = {
      {"all nines", "9999.999,N,99999.999,E", false, 0, 0},
      {"60 minutes of latitude", "4860.000,N,01131.000,E", false, 0, 0},
      {"60 minutes of longitude", "4807.038,N,01160.000,E", false, 0, 0},
      {"91 degrees of latitude", "9100.000,N,01131.000,E", false, 0, 0},
      {"a little beyond the pole", "9000.006,S,01131.000,E", false, 0, 0},
      {"181 degrees of longitude", "4807.038,N,18100.000,W", false, 0, 0},
      {"the pole and the antimeridian", "9000.000,S,18000.000,W", true, -90, -180},
      {"just below 60 minutes", "4859.994,N,17959.994,E", true, 48.9999, 179.9999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray sentence = Nmea("GPRMC,123600,A," + c.position + ",099.0,001.0,230394,,");
    // Alone.
    VBGPS alone;
    QSignalSpy spy(&alone, &VBGPS::ReturnInfo);
    alone.Receive(sentence);
    EXPECT_EQ(spy.count(), 1) << "the sentence is taken";
    EXPECT_EQ(alone.Valid(), c.fix);
    EXPECT_NEAR(alone.Latitude().toDouble(), c.latitude, 1e-9);
    EXPECT_NEAR(alone.Longitude().toDouble(), c.longitude, 1e-9);
    EXPECT_EQ(alone.UTC(), "20:36:00");
    // After a fix.
    VBGPS after;
    after.Receive(kMunich + sentence);
    EXPECT_EQ(after.Valid(), c.fix);
    EXPECT_NEAR(after.Latitude().toDouble(), c.fix ? c.latitude : 48.1173, 1e-9);
    EXPECT_NEAR(after.Longitude().toDouble(), c.fix ? c.longitude : 11.516666666666667, 1e-9);
    EXPECT_EQ(after.Speed(), c.fix ? "99" : "22.4");
    // The receiver with the port search: no position of its own.
    VBGprmc search;
    QList<qint16> states;
    QList<double> latitudes;
    QObject::connect(&search, &VBGprmc::ReturnGprmc,
                     [&](double, double lat, double, const QString&, const QString&, const QString&, qint32,
                         qint16 state) {
                       states << state;
                       latitudes << lat;
                     });
    search.Receive(sentence + kMunich + sentence);
    ASSERT_EQ(states.size(), 3);
    EXPECT_EQ(states[0], c.fix ? VBGprmc::Position : VBGprmc::NoPosition);
    EXPECT_NEAR(latitudes[2], c.fix ? c.latitude : 48.1173, 1e-9);
  }
}

}  // namespace

namespace {

// A sentence whose time or date is none (hour 24, minute 60, day 32, the
// "999999" of a receiver without time) is invalid: counted, nothing of it
// kept, no fix and no event; the sentence after it is taken as usual. The
// boundaries (23:59:59, the 29th of February of a leap year) are times and
// days.
TEST(NmeaFields, TimesAndDatesOutOfRangeMakeTheSentenceInvalid) {
  const struct {
    const char* name;
    QByteArray time, date;
    bool invalid;
  } cases[] = {
      {"all nines", "999999", "999999", true},
      {"all nines in the time alone", "999999", "230394", true},
      {"all nines in the date alone", "123519", "999999", true},
      {"hour 24", "240000", "230394", true},
      {"minute 60", "126000", "230394", true},
      {"second 60", "123560", "230394", true},
      {"a time too short", "12351", "230394", true},
      {"a time with a sign", "-12351", "230394", true},
      {"a time with letters", "12a519", "230394", true},
      {"a point without a fraction", "123519.", "230394", true},
      {"day 32", "123519", "320394", true},
      {"day 0", "123519", "000394", true},
      {"month 13", "123519", "231394", true},
      {"the 29th of February of 2023", "123519", "290223", true},
      {"a date too long", "123519", "2303944", true},
      {"the last second of the day", "235959", "230394", false},
      {"hundredths of a second", "123519.25", "230394", false},
      {"the 29th of February of 2024", "123519", "290224", false},
      {"no time and no date", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray sentence =
        Nmea("GPRMC," + c.time + ",A,3000.000,N,12000.000,E,001.0,002.0," + c.date + ",,");
    VBGPS gps;
    QSignalSpy spy(&gps, &VBGPS::ReturnInfo);
    gps.Receive(kMunich + sentence);
    EXPECT_EQ(gps.InvalidSentences(), c.invalid ? 1 : 0);
    EXPECT_EQ(spy.count(), c.invalid ? 1 : 2);
    EXPECT_TRUE(gps.Valid());
    // An invalid sentence leaves the fix before it whole.
    EXPECT_EQ(gps.Latitude(), c.invalid ? "48.1173" : "30");
    if (c.invalid) {
      EXPECT_EQ(gps.UTC(), "20:35:19");
      EXPECT_EQ(gps.UTDate(), "94-03-23");
      EXPECT_EQ(gps.Sentence(), QString::fromLatin1(kMunich).trimmed());
    }
    if (!c.time.isEmpty()) EXPECT_NE(gps.UTC(), "11:99:99");

    // Alone, an invalid sentence is no fix and gives no position.
    VBGPS alone;
    alone.Receive(sentence);
    EXPECT_EQ(alone.Valid(), !c.invalid);
    EXPECT_EQ(alone.Latitude(), c.invalid ? "0" : "30");

    // The receiver with the port search raises nothing for it, and a written
    // invalid sentence changes nothing.
    VBGprmc search;
    QList<qint16> states;
    QObject::connect(&search, &VBGprmc::ReturnGprmc,
                     [&](double, double, double, const QString&, const QString&, const QString&, qint32,
                         qint16 state) { states << state; });
    search.Receive(sentence + kMunich);
    EXPECT_EQ(search.InvalidSentences(), c.invalid ? 1 : 0);
    EXPECT_EQ(states.size(), c.invalid ? 1 : 2);
    if (c.invalid) {
      search.SetSentence(QString::fromLatin1(sentence).trimmed());
      ASSERT_EQ(states.size(), 2);
      EXPECT_EQ(states.last(), VBGprmc::NotRmc);
      EXPECT_EQ(search.UTC(), "20:35:19");
      EXPECT_EQ(search.InvalidSentences(), 2);
    }
  }
}

}  // namespace
