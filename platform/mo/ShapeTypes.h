#pragma once
// Shape-type codes of the map control and the forward declarations shared by
// the shape classes. A shape's type is read with ShapeType(); a Recordset's
// Fields("shape").Type gives the same codes.

namespace mo {

enum ShapeTypeConstants : int {
  moShapeTypeNull = 0,        // "Nothing": no shape
  moShapeTypePoint = 21,
  moShapeTypeLine = 22,
  moShapeTypePolygon = 23,
  moShapeTypeMultipoint = 24,  // a Points collection used as a shape
  moShapeTypeRectangle = 25,
  moShapeTypeEllipse = 26,
};

class Point;
class Points;
class Parts;
class Line;
class Polygon;
class Rectangle;
class Ellipse;
class Shape;     // any shape, or Nothing (owning)
class ShapeRef;  // any shape, borrowed for one call

}  // namespace mo
