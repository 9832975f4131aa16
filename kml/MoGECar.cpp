/*
 * Follows one vehicle by polling the project database on a one-second timer. OpenCar checks the
 * register row and the tracker number, takes the present number of stored positions as the
 * baseline, queues the first request and starts the timer. Each tick reads the row and the number
 * again; a change draws the newest position through PositionStep of the base class and queues the
 * next request. That number is thus the sole sign by which an answer is noticed.
 */
#include "kml/MoGECar.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>

#include "coords/MoSiteFormat.h"
#include "data/VBDbOper.h"
#include "kml/MoGoogleEarth.h"
#include "platform/vb/Conversion.h"

namespace {

// Requests are queued with this state and waiting duplicates are looked up by it, so both uses
// need the same text.
const QString kWaiting = QStringLiteral("等待");

// A field of the current row as text ("" for NULL).
QString Text(const ado::Recordset& rs, const QString& field) { return vb::CStr(rs.Fields(field).Value()); }

// The first value of a one-row query; invalid when it failed or gave no row.
QVariant One(const QString& sql, const QVariantList& params) {
  // A count(*) gives a row even when nothing matches, so for the counting callers an invalid
  // result means that the query failed, not zero.
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, true) || rs.IsNothing() || rs.RecordCount() == 0) return {};
  return rs.Fields(0).Value();
}

// A coordinate of a position row: a number or numeric text.
bool Degrees(const QVariant& v, double* out) {
  if (!vb::IsNumeric(v)) return false;
  bool ok = false;
  *out = vb::CDbl(v, &ok);
  // The finite test comes after the value is stored, so *out may have changed even when the result
  // is false.
  return ok && std::isfinite(*out);
}

}  // namespace

MoGECar::MoGECar(QObject* parent)
    : MoGETrack(QStringLiteral("车辆定位_"), QStringLiteral("车辆定位路线_"), parent) {
  mPollTimer.setInterval(1000);
  connect(&mPollTimer, &QTimer::timeout, this, &MoGECar::PollTimer_Timer);
}

MoGECar::~MoGECar() = default;

ado::Recordset MoGECar::RegisterRow() {
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select * from 车辆登记 where 编号=?"), QVariantList{mVehicleID}, rs,
                           true) ||
      rs.IsNothing() || rs.RecordCount() == 0)
    return {};
  return rs;
}

int MoGECar::CountPositions(const QString& tracker) {
  const QVariant n = One(QStringLiteral("select count(*) from 视图_车辆定位 where 定位仪号=?"), {tracker});
  return n.isValid() ? n.toInt() : -1;
}

void MoGECar::RequestPosition(const ado::Recordset& row) {
  const QString tracker = Text(row, QStringLiteral("定位仪号"));
  const QString text = QStringLiteral("DWXX,") + Text(row, QStringLiteral("授权密码")) + u'#';
  const QVariant waiting =
      One(QStringLiteral("select count(*) from 短信发送 where 电话号码=? and 内容=? and 状态=?"),
          {tracker, text, kWaiting});
  // A failed check ends here as well: while a waiting duplicate cannot be ruled out, no request is
  // added.
  if (!waiting.isValid() || waiting.toInt() > 0) return;
  myDbProject().Query(QStringLiteral("insert into 短信发送 (电话号码, 内容, 提交时间, 状态) values (?, ?, ?, ?)"),
                      QVariantList{tracker, text,
                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                   kWaiting},
                      true);
}

bool MoGECar::OpenCar(int VehicleID, double MinLength) {
  SetMinLength(MinLength);
  mVehicleID = VehicleID;
  const ado::Recordset row = RegisterRow();
  if (row.IsNothing()) return false;
  const QString tracker = Text(row, QStringLiteral("定位仪号"));
  if (tracker.size() != 11 || !vb::IsNumeric(tracker)) return false;
  const int count = CountPositions(tracker);
  if (count < 0) return false;
  // Positions stored earlier are not drawn: with 40 rows on opening, nothing happens until a tick
  // counts something other than 40.
  mPositionCount = count;
  RequestPosition(row);
  mPollTimer.start();
  return true;
}

void MoGECar::CloseCar() { mPollTimer.stop(); }

void MoGECar::PollTimer_Timer() {
  // Drawing yields to the event loop, so the timer can fire inside a tick; such a tick is dropped,
  // not nested.
  if (mBusy) return;
  mBusy = true;
  const ado::Recordset row = RegisterRow();
  if (!row.IsNothing()) {
    const QString tracker = Text(row, QStringLiteral("定位仪号"));
    const int count = CountPositions(tracker);
    // A fall in the number counts as a change too. The new number is stored before the drawing, so
    // a position that cannot be drawn is not tried again every second.
    if (count >= 0 && count != mPositionCount) {
      mPositionCount = count;
      if (count > 0) DrawNewest(row, tracker);
      // The tracker answered (or its rows changed): ask again, whatever
      // became of the position.
      if (!mStopped) RequestPosition(row);
    }
  }
  mBusy = false;
}

void MoGECar::DrawNewest(const ado::Recordset& row, const QString& tracker) {
  const QVariant newest = One(QStringLiteral("select max(编号) from 视图_车辆定位 where 定位仪号=?"), {tracker});
  // The maximum over no rows is NULL, as when the rows were deleted after the count.
  if (vb::IsNull(newest)) return;
  ado::Recordset pos;
  if (!myDbProject().Query(QStringLiteral("select * from 视图_车辆定位 where 定位仪号=? and 编号=?"),
                           QVariantList{tracker, newest}, pos, true) ||
      pos.IsNothing() || pos.RecordCount() == 0)
    return;
  double longitude = 0, latitude = 0;
  if (!Degrees(pos.Fields(QStringLiteral("经度")).Value(), &longitude) ||
      !Degrees(pos.Fields(QStringLiteral("纬度")).Value(), &latitude))
    return;
  MoSiteFormat& site = myMoSiteFormat();
  if (!site.SetGeoPoint1(longitude, latitude) || !std::isfinite(site.ProjPoint->X()) ||
      !std::isfinite(site.ProjPoint->Y()))
    return;
  // Copies, because the site object is shared and PositionStep yields to events, in which
  // CenterAt, for one, may set its points anew.
  const mo::Point P = *site.ProjPoint;
  const mo::Point G = *site.GeoPoint;
  const QStringList description = {
      QStringLiteral("驾车人员=") + Text(row, QStringLiteral("驾车人员")),
      QStringLiteral("车牌号码=") + Text(row, QStringLiteral("车牌号码")),
      QStringLiteral("联系电话=") + Text(row, QStringLiteral("联系电话")),
      QStringLiteral("经度=") + Text(pos, QStringLiteral("经度")),
      QStringLiteral("纬度=") + Text(pos, QStringLiteral("纬度")),
      QStringLiteral("速度=") + Text(pos, QStringLiteral("速度")),
      QStringLiteral("定位时间=") + Text(pos, QStringLiteral("定位时间"))};
  // The lambda refers to locals of this method; that holds because PositionStep calls it before
  // returning and does not keep it.
  PositionStep(P, G, [&](const QString& label, double range) {
    mEarth.TrackPoint3(longitude, latitude, label, description, range);
  });
}
