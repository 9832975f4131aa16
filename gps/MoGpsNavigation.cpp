/*
 * Receiver fixes build up a position and a track line, and a timer paints them. The two signals
 * meet only in mLastPoint and mTrackLine: VBGPS1_ReturnInfo changes them, and Tick redraws the
 * tracking layer from them. Ini has to run first, because Tick refers to the symbols by the
 * indexes set there. SaveTrackPoints hands the finished line to WriteTrackFile, which turns
 * projected points back into longitude and latitude.
 */
#include "gps/MoGpsNavigation.h"

#include <QStringList>
#include <QTimer>
#include <cmath>

#include "coords/CoordinateFile.h"
#include "coords/MoSiteFormat.h"
#include "foundation/VBDialog.h"
#include "platform/mo/Map.h"
#include "platform/mo/Symbol.h"
#include "platform/mo/TrackingLayer.h"

namespace {

// Red sits in the lowest byte: Rgb(255, 255, 0) is 255 + 65280 = 65535.
constexpr int Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The outline counts for point symbols only; for those, no value switches the outline off.
void SetSymbol(mo::Symbol& s, int type, int size, int color, std::optional<int> outline) {
  s.SetSymbolType(type);
  s.SetStyle(0);
  s.SetSize(size);
  s.SetColor(color);
  if (type == mo::moPointSymbol) {
    s.SetOutline(outline.has_value());
    if (outline) s.SetOutlineColor(*outline);
  }
}

}  // namespace

MoGpsNavigation::MoGpsNavigation(QObject* parent) : QObject(parent), mTimer(new QTimer(this)) {
  mTimer->setInterval(1000);
  connect(mTimer, &QTimer::timeout, this, &MoGpsNavigation::Tick);
  connect(&mGps, &VBGPS::ReturnInfo, this, &MoGpsNavigation::VBGPS1_ReturnInfo);
}

MoGpsNavigation::~MoGpsNavigation() = default;

void MoGpsNavigation::Ini(mo::Map* map) {
  mMap = map;
  if (!map) return;
  mo::TrackingLayer& t = map->TrackingLayer();
  t.SetSymbolCount(4);
  SetSymbol(t.Symbol(0), mo::moLineSymbol, 1, Rgb(255, 255, 0), std::nullopt);
  SetSymbol(t.Symbol(1), mo::moPointSymbol, 4, Rgb(255, 0, 0), Rgb(255, 255, 0));
  SetSymbol(t.Symbol(2), mo::moPointSymbol, 5, Rgb(255, 0, 0), Rgb(0, 0, 255));
  SetSymbol(t.Symbol(3), mo::moPointSymbol, 5, Rgb(0, 0, 255), std::nullopt);
}

bool MoGpsNavigation::OpenGPS(const QString& port, qint32 rate, double minLength) {
  mMinLength = minLength;
  const bool opened = mGps.OpenGPS(port, rate);
  mTimer->start();
  return opened;
}

void MoGpsNavigation::CenterAt() {
  if (mMap && mLastPoint) mMap->CenterAt(mLastPoint->X(), mLastPoint->Y());
}

void MoGpsNavigation::CloseGPS() {
  mGps.CloseGPS();
  // A timer left running would redraw the track on its next tick, since the track and position
  // outlive the close.
  mTimer->stop();
  if (mMap) mMap->TrackingLayer().ClearEvents();
}

void MoGpsNavigation::TrackAgain() {
  // With the position gone, the next valid fix counts as a first one, and the new track is not
  // joined to the old.
  mLastPoint.reset();
  mTrackLine.reset();
  if (mMap) mMap->TrackingLayer().ClearEvents();
}

void MoGpsNavigation::VBGPS1_ReturnInfo() {
  // Nothing before the first valid fix, and nothing from a void one.
  if (!mGps.Valid()) return;
  MoSiteFormat& site = myMoSiteFormat();
  // The projected result is left in site.ProjPoint, so it may be read only after this call has
  // succeeded.
  if (!site.SetGeoPoint1(mGps.Longitude().toDouble(), mGps.Latitude().toDouble())) return;
  const mo::Point p(site.ProjPoint->X(), site.ProjPoint->Y());
  if (!std::isfinite(p.X()) || !std::isfinite(p.Y())) return;
  // A first fix has nothing to be joined to; the line starts with a later one.
  if (!mLastPoint) {
    mLastPoint = p;
    return;
  }
  if (mMinLength > 0) {
    mo::Points step;
    step.Add(*mLastPoint);
    step.Add(p);
    if (std::abs(mo::Line(step).Length()) < mMinLength) {
      // The position moves on although the track does not, so each step is measured from the
      // previous fix and not from the last vertex. With a minimum of 10 and fixes at 0, 6, 12 and
      // 25 along a line, the steps 6 and 6 add nothing, and the step of 13 starts the track with
      // 12 and 25.
      mLastPoint = p;
      return;
    }
  }
  if (!mTrackLine) {
    mo::Points part;
    part.Add(*mLastPoint);
    part.Add(p);
    mTrackLine = mo::Line(part);
  } else {
    // The track has a single part, which takes all later vertices.
    mTrackLine->Parts().Item(0).Add(p);
  }
  mLastPoint = p;
}

void MoGpsNavigation::Tick() {
  mBlink = !mBlink;
  if (!mMap) return;
  mo::TrackingLayer& t = mMap->TrackingLayer();
  // The layer is emptied and rebuilt on each tick, so events put there by other code go too.
  t.ClearEvents();
  if (mTrackLine) {
    t.AddEvent(mo::Shape(*mTrackLine), 0);
    const mo::Parts& parts = mTrackLine->Parts();
    for (int i = 0; i < parts.Count(); ++i)
      for (int k = 0; k < parts.Item(i).Count(); ++k) t.AddEvent(mo::Shape(parts.Item(i).Item(k)), 1);
  }
  // The first tick turns mBlink to true and shows symbol 2, the next shows symbol 3, and so on in
  // turn.
  if (mLastPoint) t.AddEvent(mo::Shape(*mLastPoint), mBlink ? 2 : 3);
}

bool WriteTrackFile(const mo::Points& points, bool projected, QString& path) {
  if (points.Count() == 0) return false;
  if (path.isEmpty()) {
    path = myVBDialog().SaveDialog(QStringLiteral("坐标文件"), QStringLiteral("TXT"), QString(),
                                   QStringLiteral("请选择保存文件的位置"), 0, QString(), QString());
    if (path.isEmpty()) return false;
  }
  MoSiteFormat& site = myMoSiteFormat();
  QStringList lines;
  lines.reserve(points.Count());
  for (const mo::Point& p : points.Vertices()) {
    if (projected) {
      // Setting the projected point yields its geographic counterpart in site.GeoPoint, read at
      // once before the next vertex replaces it.
      site.SetProjPoint(std::make_shared<mo::Point>(p));
      lines << CoordinateFile::PointLine(site.GeoPoint->X(), site.GeoPoint->Y());
    } else {
      lines << CoordinateFile::PointLine(p.X(), p.Y());
    }
  }
  return CoordinateFile::Write(path, lines);
}

bool MoGpsNavigation::SaveTrackPoints(QString* path) {
  if (!mTrackLine || !path) return false;
  // Part 0 is the whole track, as VBGPS1_ReturnInfo adds no other part.
  return WriteTrackFile(mTrackLine->Parts().Item(0), true, *path);
}
