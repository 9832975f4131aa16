// editing/ExactEditCheck.h
#pragma once
#include <QString>

#include "platform/mo/Shape.h"

// Whether the shape the precise editor's list gives may be saved into an
// edit layer of `shapeType` (21 point, 22 line, 23 polygon). Returns the
// message that names the fault, empty when the shape is sound:
// - too few points for the layer's kind (a missing shape; an empty point set
//   only when `modifying`, since adding no points is a save of nothing);
// - a coordinate that is not a finite number;
// - a line part without length;
// - a ring whose points lie on one line (no area), a ring that crosses
//   itself, two rings that overlap or cross (islands laid over each other, a
//   hole reaching out of its island), or anything else GEOS finds invalid.
// A ring wholly inside another is a hole, as the save makes it.
QString ExactEditShapeFault(const mo::Shape& shape, int shapeType, bool modifying);

// The same check for every shape on its way into a layer of `shapeType`
// (every save of the editing modes, splits, overlays, repairs): a point
// needs finite coordinates, lines and polygons as above.
QString ShapeWriteFault(const mo::Shape& shape, int shapeType);
