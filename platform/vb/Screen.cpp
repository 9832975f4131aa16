/*
 * Converts twips to screen pixels by the primary screen's logical dpi, read anew at each call.
 */
#include "platform/vb/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace vb::Screen {
namespace {
double TwipsPerPixel(bool horizontal) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      double dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
      if (dpi > 0) return 1440.0 / dpi;
    }
  }
  // Without a GUI application or screen, 96 dpi is assumed: 1440 / 96 = 15.
  return 15.0;
}
}  // namespace

double TwipsPerPixelX() { return TwipsPerPixel(true); }
double TwipsPerPixelY() { return TwipsPerPixel(false); }

// At 15 twips per pixel, 100 twips are 6.67, so 7 pixels.
int PxX(double twips) { return qRound(twips / TwipsPerPixelX()); }
int PxY(double twips) { return qRound(twips / TwipsPerPixelY()); }

}  // namespace vb::Screen
