#pragma once

#include <functional>
#include <vector>
// Drawing map content into a QPainter: the one place that turns shapes,
// symbols, renderers and layers into pixels, used by the map widget for the
// screen, exports and printing alike.

#include <QPainter>
#include <QRectF>
#include <QString>

#include "platform/mo/CoordSys.h"
#include "platform/mo/ImageLayer.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Rectangle.h"
#include "platform/mo/Renderers.h"
#include "platform/mo/Shape.h"
#include "platform/mo/Symbol.h"

namespace mo {

class Recordset;

// The placement of a map area on a device: `extent` (Top > Bottom) fills
// `device` (painter coordinates) with one scale for X and Y (the caller has
// fitted the extent to the device's shape). `dpi` is the device's
// resolution, for sizes in points.
struct MapView {
  Rectangle extent;
  QRectF device;
  double dpi = 96;

  double PixelsPerUnit() const;  // device units per map unit
  QPointF ToDevice(double x, double y) const;
  Point ToMap(const QPointF& p) const;
  double PointsToPixels(double pt) const { return pt * dpi / 72.0; }
};

// A shape with a symbol: points, point sets and the vertices of nothing
// else as markers; lines as lines; polygons, rectangles and ellipses as
// fills (a line symbol draws their outline; holes stay open). Nothing draws
// nothing. Areas are not smoothed, lines, markers and texts are.
void DrawShape(QPainter& p, const MapView& v, const ShapeRef& shape, const Symbol& symbol);
// One shape of DrawShapes with its symbol: a point given by its
// coordinates (shape null), or any shape.
struct DrawItem {
  const Symbol* symbol = nullptr;
  const Shape* shape = nullptr;
  double x = 0, y = 0;
};
// Shapes in a row, each with its symbol (the events of a tracking layer):
// one drawer for each run of shapes of one symbol, shapes outside the view
// passed over, and a point whose marker lands on the pixel of an earlier
// point of the same run drawn once, so that a day's track of points draws at
// the cost of the pixels it covers. Items without a symbol are passed over.
void DrawShapes(QPainter& p, const MapView& v, const std::vector<DrawItem>& items);
// Every live record of the recordset with one symbol.
void DrawRecordset(QPainter& p, const MapView& v, Recordset& records, const Symbol& symbol);
// A text at an anchor: a point's place, a line's middle, a polygon's or
// rectangle's centre; aligned, rotated and sized as the text symbol says.
void DrawText(QPainter& p, const MapView& v, const QString& text, const ShapeRef& anchor,
              const TextSymbol& symbol);

// A visible feature layer with its renderer, else its symbol: only the
// records in the view, shapes carried into `mapCs` when the layer has
// another system (both defined; the carried shapes are kept for the next
// draws). Value-map and class-breaks renderers draw instead of the layer's
// symbol (records of no class are not drawn); a label renderer or placer, a
// dot-density or chart renderer draws over the layer's symbol; a group over
// it when DrawBackground, its members in order. Labels come last, placed
// once per call: a label placer leaves out a label that would overlap one
// already placed, and without AllowDuplicates a text is written once.
void DrawLayer(QPainter& p, const MapView& v, const MapLayer& layer, const CoordSys& mapCs);
// An image layer (nothing when not Valid or not in the view).
void DrawImageLayer(QPainter& p, const MapView& v, const ImageLayer& layer);

}  // namespace mo
