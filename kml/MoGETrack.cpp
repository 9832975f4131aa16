/*
 * Turns a stream of positions into numbered point and route placemarks and keeps their coordinates
 * for saving. A subclass hands each position to PositionStep with a callback that places the
 * point; the numbering, the minimum step, the routes and the hiding are done here. TrackAgain
 * drops the last position and the current track, while the numbers and the list of all points run
 * on. PositionStep yields to events, so its callers raise mBusy around it.
 */
#include "kml/MoGETrack.h"

#include <QStringList>
#include <cmath>
#include <memory>

#include "coords/CoordinateGlobals.h"
#include "coords/MoSiteFormat.h"
#include "gps/MoGpsNavigation.h"
#include "kml/MoGoogleEarth.h"
#include "platform/vb/Interaction.h"

namespace {

// The camera range of the first point of a track.
constexpr double kFirstRange = 500;

mo::Line TwoPointLine(const mo::Point& a, const mo::Point& b) {
  mo::Points part;
  part.Add(a);
  part.Add(b);
  return mo::Line(part);
}

}  // namespace

MoGETrack::MoGETrack(QString pointName, QString routeName, QObject* parent)
    : QObject(parent), mEarth(myMoGoogleEarth()), mPointName(std::move(pointName)),
      mRouteName(std::move(routeName)) {}

MoGETrack::~MoGETrack() = default;

void MoGETrack::PositionStep(const mo::Point& P, const mo::Point& G, const PlacePoint& place) {
  if (!mLastPoint) {
    mLastPoint = P;
    vb::DoEvents();
    ++mPointCount;
    place(PointName(mPointCount), kFirstRange);
    AddToAllPoints(G);
  } else if (!(mMinLength > 0 && std::hypot(P.X() - mLastPoint->X(), P.Y() - mLastPoint->Y()) < mMinLength)) {
    // The track begins with its second point, so after a single position SaveTrackPoints has
    // nothing to write.
    if (!mTrack) {
      mTrack = TwoPointLine(*mLastPoint, P);
    } else {
      mTrack->Parts().Item(0).Add(P);
    }
    // The driver turns the line it is given into its WGS 84 copy, so the
    // route is a line of its own.
    mo::Line route = TwoPointLine(*mLastPoint, P);
    vb::DoEvents();
    // The count is not raised yet, so this hides the point before: with 4 points placed, point 4
    // is hidden, point 5 is placed and route 4 joins them.
    if (!mShowAllPoints) mEarth.SetFeatureVisibility3(PointName(mPointCount), false);
    vb::DoEvents();
    ++mPointCount;
    place(PointName(mPointCount), -1);
    vb::DoEvents();
    mEarth.TrackLine(route, mySysCoordinateSystem(), RouteName(mPointCount - 1));
    AddToAllPoints(G);
  }
  // Reached by a position that was too close as well: with a minimum of 10, two steps of 6 draw
  // nothing although they add up to 12.
  mLastPoint = P;
}

void MoGETrack::AddToAllPoints(const mo::Point& G) {
  if (mAllPoints.Parts().Count() == 0) mAllPoints.Parts().Add(mo::Points());
  mAllPoints.Parts().Item(0).Add(G);
}

void MoGETrack::TrackAgain() {
  mLastPoint.reset();
  mTrack.reset();
  // After 5 points the new track starts at 6; the earlier tracks then cover points 1 to 5 and
  // routes up to 4.
  mTrackStart = mPointCount + 1;
  PointVisible(false);
  LineVisible(false);
}

void MoGETrack::CenterAt() {
  if (!mLastPoint) return;
  MoSiteFormat& site = myMoSiteFormat();
  if (!site.SetProjPoint(std::make_shared<mo::Point>(*mLastPoint))) return;
  mEarth.SetFocusPoint(site.GeoPoint->X(), site.GeoPoint->Y(), -1);
}

void MoGETrack::ShowRange(const QString& prefix, int first, int last, bool visible) {
  // A number without a placemark, such as the route missing between two tracks, is passed over by
  // SetFeatureVisibility3.
  for (int i = first; i <= last; ++i) mEarth.SetFeatureVisibility3(prefix + QString::number(i), visible);
}

void MoGETrack::SetShowAllPoint(bool Value) {
  mShowAllPoints = Value;
  // The newest point is left out of the range and so stays as it is.
  ShowRange(mPointName, mTrackStart, mPointCount - 1, Value);
}

void MoGETrack::PointVisible(bool Visible) { ShowRange(mPointName, 1, mPointCount, Visible); }
void MoGETrack::LineVisible(bool Visible) { ShowRange(mRouteName, 1, mPointCount - 1, Visible); }
void MoGETrack::PointVisibleHs(bool Visible) { ShowRange(mPointName, 1, mTrackStart - 1, Visible); }
void MoGETrack::LineVisibleHs(bool Visible) { ShowRange(mRouteName, 1, mTrackStart - 2, Visible); }

bool MoGETrack::SaveTrackPoints(QString& FilePath) {
  return mTrack && Save(*mTrack, true, FilePath);
}

bool MoGETrack::SaveTrackPointsAll(QString& FilePath) { return Save(mAllPoints, false, FilePath); }

bool MoGETrack::Save(const mo::Line& line, bool projected, QString& FilePath) {
  return line.Parts().Count() > 0 && WriteTrackFile(line.Parts().Item(0), projected, FilePath);
}
