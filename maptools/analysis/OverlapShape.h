#pragma once
// The rules of the overlap analysis that do not need its window: the
// analysed polygon built from the rows of a coordinate list, its measure
// text, the numbered vertices of the report pictures and the degree text of
// the reports.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "platform/mo/Point.h"
#include "platform/mo/Shape.h"

namespace OverlapShape {

// One row of the coordinate list: its first (X) and second (Y) cell.
using Cells = std::pair<QString, QString>;

// The polygon of the rows: rows holding two numbers are vertices; a row of
// two "Part" cells (exactly so) closes a ring, kept when it has more than
// two points; other rows count for nothing. Nothing when no ring is kept.
mo::Shape BuildPolygon(const std::vector<Cells>& rows);

// "对象信息:[" mu "亩," square metres "平方米," perimeter "米]", each "0.00",
// map units taken as metres.
QString MeasureText(const mo::Shape& polygon);

// The vertices of all parts of a line or polygon, in order; empty for
// other kinds.
std::vector<mo::Point> Vertices(const mo::Shape& shape);

// The positions (from 0) of the vertices that get a number on the report
// picture: a vertex is left out when an earlier numbered one lies closer
// than `Tolerance`; every vertex is compared with all earlier ones.
std::vector<int> NumberedVertices(const std::vector<mo::Point>& vertices, double Tolerance);

// Degree text of the reports: signed whole degrees, "°", whole minutes, a
// double quote, the seconds rounded to four decimals written as a plain
// number, an apostrophe. 0 gives 0°0"0'.
QString ToDms(double value);

}  // namespace OverlapShape
