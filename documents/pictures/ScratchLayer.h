#pragma once
// The scratch layer of a picture, in memory: shapes of one kind with the one
// text field 备注 that a scratch shapefile would have.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/mo/CoordSys.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Shape.h"

// The shapes of `shapeType` (shapes of another kind or Nothing are left out),
// note i in 备注 of shape i (none when `notes` is shorter), the field
// `noteWidth` characters wide; empty when no shape is left.
std::optional<mo::MapLayer> ScratchLayer(int shapeType, const std::vector<mo::Shape>& shapes,
                                         const QStringList& notes, const mo::CoordSys& cs, int noteWidth = 10);
