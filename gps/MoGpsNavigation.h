#pragma once
// GPS navigation on a map: follows an NMEA receiver (VBGPS), projects each
// valid fix into the system coordinate system, extends a track line when the
// position has moved at least the minimum step from the previous one, and
// once a second redraws the track, its vertices and the blinking position on
// the map's tracking layer. Positions before the first valid fix (and void
// fixes) are ignored, so a track never starts at 0°, 0°.

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "gps/VBGPS.h"
#include "platform/mo/Line.h"
#include "platform/mo/Point.h"

class QTimer;
namespace mo {
class Map;
}

// Writes a track's points as longitude,latitude lines (CR LF), carried
// from the system coordinate system when `projected`, else written as
// they are. An empty `path` is asked for and the answer written back. False
// when there are no points, the dialog is cancelled or the file cannot be
// written.
bool WriteTrackFile(const mo::Points& points, bool projected, QString& path);

class MoGpsNavigation : public QObject {
  Q_OBJECT
 public:
  explicit MoGpsNavigation(QObject* parent = nullptr);
  ~MoGpsNavigation() override;

  // The map drawn on: its tracking layer takes the four symbols of the
  // track, its vertices and the two blink phases. Comes first.
  void Ini(mo::Map* map);
  // Opens the receiver; the ticks run also when the port did not open.
  bool OpenGPS(const QString& port, qint32 rate, double minLength);
  void CenterAt();
  // Closes the receiver, stops the ticks and clears the tracking layer; the
  // track and the position stay.
  void CloseGPS();
  // Forgets the track and the position.
  void TrackAgain();
  void SetMinLength(double minLength) { mMinLength = minLength; }
  // Writes the track's vertices as longitude,latitude lines (CR LF) in the
  // geographic system of the system coordinate system. An empty *path asks
  // for one (written back). False when there is no track, the dialog is
  // cancelled or the file cannot be written.
  bool SaveTrackPoints(QString* path);

  VBGPS& Receiver() { return mGps; }
  const std::optional<mo::Point>& LastPoint() const { return mLastPoint; }
  const std::optional<mo::Line>& TrackLine() const { return mTrackLine; }
  bool BlinkState() const { return mBlink; }
  // One tick of the timer (every 1000 ms while open).
  void Tick();

 private:
  void VBGPS1_ReturnInfo();

  VBGPS mGps;
  QTimer* mTimer;
  QPointer<mo::Map> mMap;
  std::optional<mo::Point> mLastPoint;
  std::optional<mo::Line> mTrackLine;
  double mMinLength = 0;
  bool mBlink = false;
};
