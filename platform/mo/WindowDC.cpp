/*
 * Draws toggling figures on a map window. Each Draw call packs the points with the present pen
 * into an XorFigure and hands it to the map, which keeps the list of figures shown. The map is
 * held by a QPointer, so calls after its destruction return false.
 */
#include "platform/mo/WindowDC.h"

#include <algorithm>

#include "platform/mo/Map.h"

namespace mo {

WindowDC::WindowDC(Map* map) : mMap(map) {}

void WindowDC::SetPen(int color, int width) {
  mColor = color;
  mWidth = std::max(1, width);
}

XorFigure WindowDC::Figure(XorFigure::Kind kind, const QPolygon& points) const {
  XorFigure f;
  f.kind = kind;
  f.points = points;
  f.color = mColor;
  f.width = mWidth;
  return f;
}

bool WindowDC::Draw(XorFigure::Kind kind, const QPolygon& points) {
  if (!mMap) return false;
  mMap->DrawXorFigure(Figure(kind, points));
  return true;
}

bool WindowDC::DrawPolyline(const QPolygon& points) { return Draw(XorFigure::kPolyline, points); }

bool WindowDC::DrawPolygon(const QPolygon& points) { return Draw(XorFigure::kPolygon, points); }

bool WindowDC::DrawRectangle(int left, int top, int right, int bottom) {
  return Draw(XorFigure::kRectangle, QPolygon({QPoint(left, top), QPoint(right, bottom)}));
}

bool WindowDC::DrawEllipse(int left, int top, int right, int bottom) {
  return Draw(XorFigure::kEllipse, QPolygon({QPoint(left, top), QPoint(right, bottom)}));
}

bool WindowDC::Shows(XorFigure::Kind kind, const QPolygon& points) const {
  if (!mMap) return false;
  // A figure matches only with the same kind, points, colour and width, so the pen must be set as
  // it was for the drawing before asking.
  const std::vector<XorFigure>& shown = mMap->XorFigures();
  return std::find(shown.begin(), shown.end(), Figure(kind, points)) != shown.end();
}

}  // namespace mo
