#pragma once
// Moves of one vertex of a line or polygon: to a given distance from a
// neighbour, or along a track until the shape's measure (a polygon's area in
// 亩, a line's length in metres) meets a target.

#include <optional>

#include "platform/mo/Shape.h"

namespace VertexSearch {

// The measure of a shape: |area| × 3 / 2000 (亩) of a polygon, |length| of a
// line; 0 for anything else.
double Measure(const mo::Shape& shape);

// The point on the straight line through `anchor` and `old`, |length| from
// the anchor, on the side of the anchor where `old` lies. None only when the
// arithmetic finds no such point (a length of zero or nearly so).
std::optional<mo::Point> PlaceAtDistance(const mo::Point& anchor, const mo::Point& old, double length);

// `shape` with vertex `index` of part `part` put at `at`; none when the
// address lies outside the shape or the shape is no line or polygon.
std::optional<mo::Shape> WithVertex(const mo::Shape& shape, int part, int index, const mo::Point& at);

// Slides vertex (part, index) along the track segment t1–t2, scanning from
// the segment's lower coordinate to its higher one (along Y for a vertical
// segment, else along X), until |Measure − target| <= tolerance; the shape
// with the vertex there, or none. For a polygon both ends are tried first and
// a segment whose ends lie on one side of the target is passed over; the
// first step is the polygon's extent width (height along Y), a line's is 1;
// each crossing is refined with a tenth of the step.
std::optional<mo::Shape> SearchTrackSegment(const mo::Shape& shape, int part, int index, const mo::Point& t1,
                                            const mo::Point& t2, double target, double tolerance);

}  // namespace VertexSearch
