#pragma once
// GPS navigation in the earth view: follows an NMEA receiver on a serial
// port (VBGPS) and draws its course as the points "GPS点_n" and the routes
// "GPS导航路线_n" (see MoGETrack). Fixes before the receiver's first valid
// one, and void fixes (the receiver keeps its last position then), are
// ignored; a fix that arrives while one is being handled is dropped.

#include <QString>

#include "gps/VBGPS.h"
#include "kml/MoGETrack.h"

class MoGENavigation : public MoGETrack {
  Q_OBJECT
 public:
  explicit MoGENavigation(QObject* parent = nullptr);
  ~MoGENavigation() override;

  // Sets the minimum step, then opens the receiver on `Port` (a device
  // path) at `Baud`; false when the port cannot be opened.
  bool OpenGPS(const QString& Port, qint32 Baud, double MinLength);
  // Closes the port; placemarks and the track stay.
  void CloseGPS();

  VBGPS& Receiver() { return VBGPS1; }

 private:
  // One fix, on every sentence the receiver parsed.
  void VBGPS1_ReturnInfo();

  VBGPS VBGPS1;
};
