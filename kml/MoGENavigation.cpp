#include "kml/MoGENavigation.h"

#include <cmath>

#include "coords/MoSiteFormat.h"
#include "kml/MoGoogleEarth.h"

MoGENavigation::MoGENavigation(QObject* parent)
    : MoGETrack(QStringLiteral("GPS点_"), QStringLiteral("GPS导航路线_"), parent) {
  connect(&VBGPS1, &VBGPS::ReturnInfo, this, &MoGENavigation::VBGPS1_ReturnInfo);
}

MoGENavigation::~MoGENavigation() = default;

bool MoGENavigation::OpenGPS(const QString& Port, qint32 Baud, double MinLength) {
  SetMinLength(MinLength);
  return VBGPS1.OpenGPS(Port, Baud);
}

void MoGENavigation::CloseGPS() { VBGPS1.CloseGPS(); }

void MoGENavigation::VBGPS1_ReturnInfo() {
  if (mBusy || mStopped) return;
  // A receiver without a position reports 0, 0: such a fix is no position.
  if (!VBGPS1.Valid()) return;
  mBusy = true;
  MoSiteFormat& site = myMoSiteFormat();
  if (site.SetGeoPoint1(VBGPS1.Longitude().toDouble(), VBGPS1.Latitude().toDouble()) &&
      std::isfinite(site.ProjPoint->X()) && std::isfinite(site.ProjPoint->Y())) {
    const mo::Point P = *site.ProjPoint;
    const mo::Point G = *site.GeoPoint;
    // The placemark stands where the receiver is when it is placed: a newer
    // sentence may have come in during a yield.
    PositionStep(P, G, [this](const QString& label, double range) {
      mEarth.TrackPoint(VBGPS1.Longitude().toDouble(), VBGPS1.Latitude().toDouble(), label, range);
    });
  }
  mBusy = false;
}
