#pragma once
// Vehicle tracking in the earth view: follows one vehicle whose tracker is
// asked for its position by SMS. Outside software sends the requests queued
// in 短信发送 and stores the answers in 视图_车辆定位; once a second the
// object looks at the project database (myDbProject), draws the vehicle's
// newest position as "车辆定位_n" with the route "车辆定位路线_n" from the
// position before (see MoGETrack), and queues the next request.
//
// Tables of the project database:
//   车辆登记      编号 (key), 定位仪号 (11-digit tracker number), 授权密码,
//                 驾车人员, 车牌号码, 联系电话
//   视图_车辆定位 编号 (newer positions greater), 定位仪号, 经度, 纬度, 速度,
//                 定位时间
//   短信发送      电话号码, 内容 ("DWXX,<授权密码>#"), 提交时间, 状态 ("等待")
// At most one request with the same number and text waits at a time.

#include <QTimer>

#include "platform/ado/Recordset.h"
#include "kml/MoGETrack.h"

class MoGECar : public MoGETrack {
  Q_OBJECT
 public:
  explicit MoGECar(QObject* parent = nullptr);
  ~MoGECar() override;

  // Follows vehicle `VehicleID` (编号 of 车辆登记): counts its tracker's
  // stored positions, queues a request and starts polling. False for a
  // vehicle that is not registered or a tracker number that is not 11
  // characters reading as a number; VehicleID and MinLength are taken
  // even then, and polling keeps its state.
  bool OpenCar(int VehicleID, double MinLength);
  // Stops polling; placemarks and the track stay.
  void CloseCar();

  int VehicleID() const { return mVehicleID; }
  int PositionCount() const { return mPositionCount; }
  QTimer& PollTimer() { return mPollTimer; }

  // One look at the database (the timer's tick).
  void PollTimer_Timer();

 private:
  // The register row of the vehicle; Nothing when there is none.
  ado::Recordset RegisterRow();
  // The number of stored positions of `tracker`; -1 when it cannot be read.
  int CountPositions(const QString& tracker);
  // Queues a position request for the register row unless one waits.
  void RequestPosition(const ado::Recordset& row);
  // The newest position of `tracker` drawn.
  void DrawNewest(const ado::Recordset& row, const QString& tracker);

  QTimer mPollTimer;
  int mVehicleID = 0;
  int mPositionCount = 0;
};
