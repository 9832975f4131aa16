// Vehicle tracking in the earth view: positions stored in the project
// database become points and routes in the globe client, and each one
// queues the next position request in the SMS outbox.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "kml/MoGECar.h"
#include "platform/vb/App.h"
#include "tests/kml/TrackFixture.h"

namespace {

using namespace tracktest;

constexpr char kTracker[] = "13900000001";

class GECar : public TrackFixture {
 protected:
  void SetUp() override {
    TrackFixture::SetUp();
    const QString db = dir.filePath(QStringLiteral("林权.fpd"));
    ASSERT_TRUE(QFile::copy(vb::App::Path() + QStringLiteral("/Model/林权.fpd"), db));
    ASSERT_TRUE(myDbProject().OpenDataBaseAccess(db, mySettings().DatabasePassword(), false));
    vehicle = Register(QString::fromLatin1(kTracker));
  }
  void TearDown() override {
    myDbProject().CloseDataBase();
    TrackFixture::TearDown();
  }

  static void Exec(const QString& sql, const QVariantList& params = {}) {
    ASSERT_TRUE(myDbProject().Query(sql, params, false)) << sql.toStdString();
  }
  static QStringList Column(const QString& sql) {
    QStringList out;
    ado::Recordset rs;
    EXPECT_TRUE(myDbProject().Query(sql, rs, false)) << sql.toStdString();
    for (; !rs.IsNothing() && !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Value().toString();
    return out;
  }
  // A vehicle with that tracker; its 编号. The password carries a quote.
  static int Register(const QString& tracker) {
    Exec(QStringLiteral("insert into 车辆登记 (定位仪号, 授权密码, 驾车人员, 车牌号码, 联系电话) "
                        "values (?, 'o''k', '张三', '蒙A12345', null)"),
         {tracker});
    return Column(QStringLiteral("select max(编号) from 车辆登记")).value(0).toInt();
  }
  // A position of the tracker at x, y metres from the fixture's origin.
  static void Position(double x, double y, const QString& tracker = QString::fromLatin1(kTracker)) {
    const QPointF g = Geo(kX0 + x, kY0 + y);
    Exec(QStringLiteral("insert into 视图_车辆定位 (定位仪号, 经度, 纬度, 速度, 定位时间) "
                        "values (?, ?, ?, 36.5, '2026-12-16 08:30:00')"),
         {tracker, g.x(), g.y()});
  }
  static QStringList Requests() {
    return Column(QStringLiteral("select 电话号码 || '|' || 内容 || '|' || 状态 from 短信发送 order by 编号"));
  }
  static QString Waiting() { return QString::fromLatin1(kTracker) + QStringLiteral("|DWXX,o'k#|等待"); }
  // The outside sender has sent every waiting request.
  static void Sent() { Exec(QStringLiteral("update 短信发送 set 状态='已发送' where 状态='等待'")); }

  int vehicle = 0;
  MoGECar car;
};

TEST_F(GECar, StoredPositionsDrawNothingAndTheSixthIsTheFirstOfTheTrack) {
  for (int k = 0; k < 5; ++k) Position(0, 10 * k);
  ASSERT_TRUE(car.OpenCar(vehicle, 0));
  EXPECT_TRUE(car.PollTimer().isActive());
  EXPECT_EQ(car.PollTimer().interval(), 1000);
  EXPECT_EQ(car.PositionCount(), 5);
  EXPECT_TRUE(fake->kml.isEmpty());
  EXPECT_EQ(Requests(), QStringList{Waiting()});
  // The text as stored (a blank made visible, so that it does not read as a date).
  const QString queued = Column(QStringLiteral("select replace(提交时间, ' ', '_') from 短信发送")).value(0);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d:\\d\\d:\\d\\d$")).match(queued).hasMatch())
      << queued.toStdString();

  car.PollTimer_Timer();  // nothing new
  EXPECT_TRUE(fake->kml.isEmpty());

  Position(0, 100);
  car.PollTimer_Timer();
  EXPECT_EQ(Loaded(), QStringList{"车辆定位_1"});
  ExpectAt(Where("车辆定位_1").value(0), Geo(kX0, kY0 + 100));
  EXPECT_EQ(fake->cameras.last().camera.Range, 500);
  const QString text = fake->kml.last();
  for (const char* line : {"驾车人员=张三", "车牌号码=蒙A12345", "速度=36.5", "定位时间=2026/12/16 8:30:00"})
    EXPECT_TRUE(text.contains(MoGoogleEarth::EncodeNonAscii(QString::fromUtf8(line)))) << line;
  EXPECT_TRUE(text.contains(MoGoogleEarth::EncodeNonAscii(QStringLiteral("联系电话=<"))));
  // The request of OpenCar still waits: no second one.
  EXPECT_EQ(Requests(), QStringList{Waiting()});

  // Once it has been sent, the next position queues a new one.
  Sent();
  Position(0, 130);
  car.PollTimer_Timer();
  EXPECT_TRUE(Exists("车辆定位_2"));
  EXPECT_TRUE(Exists("车辆定位路线_1"));
  EXPECT_FALSE(Shown("车辆定位_1"));
  EXPECT_EQ(Requests().size(), 2);
  EXPECT_EQ(Requests().last(), Waiting());
  EXPECT_FALSE(car.Busy());
}

TEST_F(GECar, RowsArrivingBetweenTicksGiveOnePlacemarkForTheGreatestNumber) {
  ASSERT_TRUE(car.OpenCar(vehicle, 0));
  Position(0, 0);
  Position(0, 10, QStringLiteral("13900000002"));  // another vehicle's
  Position(0, 20);
  Position(0, 30);
  car.PollTimer_Timer();
  EXPECT_EQ(Loaded(), QStringList{"车辆定位_1"});
  ExpectAt(Where("车辆定位_1").value(0), Geo(kX0, kY0 + 30));
  EXPECT_EQ(car.PositionCount(), 3);
}

TEST_F(GECar, FewerRowsAlsoCountAsANewPosition) {
  struct Case {
    double minLength;
    int points;  // after the newest row went
  };
  for (const Case c : {Case{5, 1}, Case{0, 2}, Case{-1, 2}}) {
    SCOPED_TRACE(c.minLength);
    Exec(QStringLiteral("delete from 视图_车辆定位"));
    MoGECar one;
    ASSERT_TRUE(one.OpenCar(vehicle, c.minLength));
    Position(0, 0);
    Position(0, 0);
    one.PollTimer_Timer();
    ASSERT_EQ(one.PointCount(), 1);
    // The newest row goes: the one before, at the position drawn, is
    // taken anew.
    Exec(QStringLiteral("delete from 视图_车辆定位 where 编号=(select max(编号) from 视图_车辆定位)"));
    one.PollTimer_Timer();
    EXPECT_EQ(one.PositionCount(), 1);
    EXPECT_EQ(one.PointCount(), c.points);
  }
}

TEST_F(GECar, TicksWithoutAUsablePositionEndQuietly) {
  struct Case {
    const char* what;
    const char* change;  // after one drawn position
  };
  const Case cases[] = {
      {"the vehicle left the register", "delete from 车辆登记"},
      {"every position deleted", "delete from 视图_车辆定位"},
      {"no longitude", "insert into 视图_车辆定位 (定位仪号, 经度, 纬度) values ('13900000001', null, 40)"},
      {"a latitude that is no number",
       "insert into 视图_车辆定位 (定位仪号, 经度, 纬度) values ('13900000001', 117, '北纬四十度')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exec(QStringLiteral("delete from 视图_车辆定位"));
    Exec(QStringLiteral("delete from 车辆登记"));
    vehicle = Register(QString::fromLatin1(kTracker));
    MoGECar one;
    ASSERT_TRUE(one.OpenCar(vehicle, 0));
    Position(0, 0);
    one.PollTimer_Timer();
    ASSERT_EQ(one.PointCount(), 1);
    Exec(QString::fromUtf8(c.change));
    one.PollTimer_Timer();  // no message box: the strict responder would fail
    EXPECT_FALSE(one.Busy());
    EXPECT_EQ(one.PointCount(), 1);
    // The next usable position is drawn.
    if (QByteArray(c.what) != "the vehicle left the register") {
      Position(0, 40);
      one.PollTimer_Timer();
      EXPECT_EQ(one.PointCount(), 2);
    }
  }
}

TEST_F(GECar, TrackerNumbersThatAreNot11DigitsAreRefused) {
  const char* const refused[] = {"1390000000", "1390000000a", "139000000012"};
  for (const char* tracker : refused) {
    SCOPED_TRACE(tracker);
    const int id = Register(QString::fromLatin1(tracker));
    MoGECar one;
    EXPECT_FALSE(one.OpenCar(id, 3));
    EXPECT_EQ(one.VehicleID(), id);
    EXPECT_EQ(one.MinLength(), 3);
    EXPECT_FALSE(one.PollTimer().isActive());
  }
  MoGECar none;
  EXPECT_FALSE(none.OpenCar(vehicle + 1000, 0));
  EXPECT_TRUE(Requests().isEmpty());

  // A running object refused another vehicle polls that one from now on.
  ASSERT_TRUE(car.OpenCar(vehicle, 0));
  const int refusedId = Register(QStringLiteral("1390000000"));
  EXPECT_FALSE(car.OpenCar(refusedId, 0));
  EXPECT_TRUE(car.PollTimer().isActive());
  EXPECT_EQ(car.VehicleID(), refusedId);
}

TEST_F(GECar, WhileStoppedPositionsAreStillDrawnButNothingIsQueued) {
  car.SetStop(true);
  ASSERT_TRUE(car.OpenCar(vehicle, 0));  // this request goes all the same
  Sent();
  Position(0, 0);
  car.PollTimer_Timer();
  Position(0, 20);
  car.PollTimer_Timer();
  EXPECT_EQ(car.PointCount(), 2);
  EXPECT_EQ(Requests().size(), 1);
  car.SetStop(false);
  Position(0, 40);
  car.PollTimer_Timer();
  EXPECT_EQ(Requests().size(), 2);
}

TEST_F(GECar, ATickFallingDueDuringAYieldReturnsAndTheNextOneCatchesUp) {
  ASSERT_TRUE(car.OpenCar(vehicle, 0));
  Position(0, 0);
  car.PollTimer_Timer();
  Sent();
  Position(0, 20);
  // In the middle of drawing, the sender sends the new request, the
  // tracker answers and the timer falls due.
  bool ran = false;
  QTimer::singleShot(0, &car, [&] {
    ran = true;
    EXPECT_TRUE(car.Busy());
    Sent();
    Position(0, 40);
    car.PollTimer_Timer();
  });
  car.PollTimer_Timer();
  ASSERT_TRUE(ran);
  EXPECT_EQ(car.PointCount(), 2);
  EXPECT_EQ(Column(QStringLiteral("select count(*) from 短信发送 where 状态='等待'")), QStringList{"1"});
  car.PollTimer_Timer();
  EXPECT_EQ(car.PointCount(), 3);
  ExpectAt(Where("车辆定位_3").value(0), Geo(kX0, kY0 + 40));
}

TEST_F(GECar, TheTrackIsSavedAsGeographicCoordinates) {
  ASSERT_TRUE(car.OpenCar(vehicle, 0));
  for (int k = 0; k < 3; ++k) {
    Position(0, 10 * k);
    car.PollTimer_Timer();
  }
  QString path = dir.filePath(QStringLiteral("车辆.txt"));
  ASSERT_TRUE(car.SaveTrackPoints(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  ASSERT_EQ(lines.size(), 4);  // three lines and the end
  const QList<QByteArray> last = lines[2].trimmed().split(',');
  ASSERT_EQ(last.size(), 2);
  ExpectAt({last[0].toDouble(), last[1].toDouble()}, Geo(kX0, kY0 + 20));
}

}  // namespace
