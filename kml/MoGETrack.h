#pragma once
// A course followed in the earth view: every accepted position becomes a
// numbered point placemark ("<point name>n"), every step between two accepted
// positions of a track a route placemark ("<route name>n", drawn with point
// n + 1), the camera follows the newest point, earlier placemarks are shown
// or hidden by track, and the course is saved as a coordinate file.
//
// The GPS navigation (MoGENavigation) and the vehicle tracker (MoGECar) are
// this course fed from a receiver and from a position table. Positions come
// in as P (in the system coordinate system: the track, the routes and the
// distance test) and G (longitude, latitude: the list of all points).
//
// Numbers run on over the object's life; a new track continues them. The
// current track holds the points TrackStart() to PointCount() and the routes
// TrackStart() to PointCount() - 1; no route joins two tracks.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/mo/Line.h"
#include "platform/mo/Point.h"

class MoGoogleEarth;

class MoGETrack : public QObject {
  Q_OBJECT
 public:
  MoGETrack(QString pointName, QString routeName, QObject* parent = nullptr);
  ~MoGETrack() override;

  // The least step from the position before for a new one to be drawn, in
  // the units of the system coordinate system; 0 or less draws every one.
  void SetMinLength(double MinLength) { mMinLength = MinLength; }
  void SetStop(bool Value) { mStopped = Value; }
  // A new track: the next position opens it (camera range 500, no route);
  // every placemark made so far is hidden.
  void TrackAgain();
  // The camera to the last position (its range kept); nothing without one.
  void CenterAt();
  // Whether the earlier points of the current track stay visible; shows or
  // hides them now.
  void SetShowAllPoint(bool Value);
  // Points 1 to PointCount, routes 1 to PointCount - 1.
  void PointVisible(bool Visible);
  void LineVisible(bool Visible);
  // The points and routes of the earlier tracks.
  void PointVisibleHs(bool Visible);
  void LineVisibleHs(bool Visible);
  // Writes the current track (SaveTrackPoints) or every point placed
  // (SaveTrackPointsAll) as longitude,latitude lines. An empty FilePath asks
  // for the file and takes the answer. False when there is nothing to
  // write, the dialog was cancelled or the file could not be written; no
  // message either way.
  bool SaveTrackPoints(QString& FilePath);
  bool SaveTrackPointsAll(QString& FilePath);

  QString PointName(int n) const { return mPointName + QString::number(n); }
  QString RouteName(int n) const { return mRouteName + QString::number(n); }
  int PointCount() const { return mPointCount; }
  int TrackStart() const { return mTrackStart; }
  double MinLength() const { return mMinLength; }
  bool ShowAllPoints() const { return mShowAllPoints; }
  bool Stopped() const { return mStopped; }
  bool Busy() const { return mBusy; }
  const std::optional<mo::Point>& LastPoint() const { return mLastPoint; }
  const std::optional<mo::Line>& Track() const { return mTrack; }
  // Longitude, latitude of every point placed, over all tracks.
  const mo::Line& AllPoints() const { return mAllPoints; }

 protected:
  // Places point placemark `label` with the camera range `range` (-1 keeps
  // the range), at the position as the caller has it at that moment.
  using PlacePoint = std::function<void(const QString& label, double range)>;
  // One position: the first of a track, or drawn, or dropped as closer than
  // the minimum step to the position before (the next one is then measured
  // from this one). Yields to the event loop on the way.
  void PositionStep(const mo::Point& P, const mo::Point& G, const PlacePoint& place);
  // The ascending run of placemarks first..last shown or hidden by name.
  void ShowRange(const QString& prefix, int first, int last, bool visible);

  MoGoogleEarth& mEarth;
  bool mStopped = false;
  bool mBusy = false;

 private:
  void AddToAllPoints(const mo::Point& G);
  bool Save(const mo::Line& line, bool projected, QString& FilePath);

  QString mPointName, mRouteName;
  std::optional<mo::Point> mLastPoint;
  std::optional<mo::Line> mTrack;
  mo::Line mAllPoints;
  double mMinLength = 0;
  int mPointCount = 0;
  int mTrackStart = 1;
  bool mShowAllPoints = false;
};
