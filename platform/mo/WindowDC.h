#pragma once
// Transient feedback drawn straight onto a map window, outside the map's own
// drawing: snap markers, rubber bands, drag outlines. Figures are in window
// pixels and drawn in "not (pen xor screen)", so a figure drawn a second
// time removes itself and leaves the picture under it as it was.
//
// The map keeps the figures shown and paints them over its picture on every
// paint. A redraw of the layers and a refresh of the tracking layer with
// erasing wipe them all, as they paint the window afresh.

#include <QPolygon>
#include <QPointer>

namespace mo {

class Map;

// One figure as it was drawn: a polyline (open), a polygon outline (closed
// from the last vertex back to the first), or the outline of a rectangle or
// an ellipse given by its box (left, top) to (right, bottom), the right and
// bottom edges of the box outside it, as a window context has them.
struct XorFigure {
  enum Kind : int { kPolyline, kPolygon, kRectangle, kEllipse };
  Kind kind = kPolyline;
  QPolygon points;  // the vertices; a rectangle or ellipse: (left, top), (right, bottom)
  int color = 0;    // Windows RGB of the pen
  int width = 1;    // pen width in pixels

  friend bool operator==(const XorFigure& a, const XorFigure& b) = default;
};

// The device context of a map window, taken for one mouse event: a solid
// pen and the figures drawn with it. Each drawing toggles the figure on the
// window (see Map::DrawXorFigure). Every call is False once the map is gone.
class WindowDC {
 public:
  explicit WindowDC(Map* map);

  bool IsValid() const { return !mMap.isNull(); }
  // A solid pen of `color` (Windows RGB) and `width` pixels (at least 1).
  void SetPen(int color, int width = 1);

  bool DrawPolyline(const QPolygon& points);
  bool DrawPolygon(const QPolygon& points);
  bool DrawRectangle(int left, int top, int right, int bottom);
  bool DrawEllipse(int left, int top, int right, int bottom);

  // Whether this figure, drawn with the present pen, is on the window now.
  bool Shows(XorFigure::Kind kind, const QPolygon& points) const;

 private:
  XorFigure Figure(XorFigure::Kind kind, const QPolygon& points) const;
  bool Draw(XorFigure::Kind kind, const QPolygon& points);

  QPointer<Map> mMap;
  int mColor = 0;
  int mWidth = 1;
};

}  // namespace mo
