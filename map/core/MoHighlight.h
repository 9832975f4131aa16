#pragma once
// The red highlight of selected patches on a map's tracking layer, as the
// main window and the register's windows draw it: a line solid, size 2; a
// polygon in fill style 8 with a red outline, size 2.

#include "platform/mo/Symbol.h"

namespace mo {
class Map;
class Shape;
}  // namespace mo

namespace MoHighlight {

// The highlight symbol of a line or a polygon shape type (moShapeTypeLine,
// moShapeTypePolygon); a default symbol for any other type.
mo::Symbol Symbol(int shapeType);
// Draws `line`, then `polygon`, on the map's tracking layer; a Nothing shape
// is left out.
void Draw(mo::Map& map, const mo::Shape& line, const mo::Shape& polygon);

}  // namespace MoHighlight
