/*
 * Builds the red symbols for selected lines and polygons afresh at each draw, so no state is kept
 * between calls.
 */
#include "map/core/MoHighlight.h"

#include "platform/mo/Map.h"
#include "platform/mo/Shape.h"
#include "platform/mo/ShapeTypes.h"

namespace MoHighlight {

namespace {
constexpr int kRed = 255;
}

mo::Symbol Symbol(int shapeType) {
  mo::Symbol s;
  if (shapeType == mo::moShapeTypePolygon) {
    s.SetSymbolType(mo::moFillSymbol);
    s.SetStyle(mo::moLightGrayFill);
    s.SetSize(2);
    s.SetColor(kRed);
    s.SetOutlineColor(kRed);
  } else if (shapeType == mo::moShapeTypeLine) {
    s.SetSymbolType(mo::moLineSymbol);
    s.SetStyle(mo::moSolidLine);
    s.SetSize(2);
    s.SetColor(kRed);
  }
  return s;
}

void Draw(mo::Map& map, const mo::Shape& line, const mo::Shape& polygon) {
  // The parameter decides the symbol, not the shape's own type: a polygon passed as `line` would
  // get the line symbol.
  if (!line.IsNothing()) map.DrawShape(line, Symbol(mo::moShapeTypeLine));
  if (!polygon.IsNothing()) map.DrawShape(polygon, Symbol(mo::moShapeTypePolygon));
}

}  // namespace MoHighlight
