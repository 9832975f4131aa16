#pragma once
// The points listed for a line or polygon feature: its own vertices, or
// points at a fixed distance along every segment (virtual points, as a
// surveyor stakes out a boundary). Each point carries the mark it gets on
// the map: the ends of a walked segment and every vertex are ends, the
// points between them are in between.

#include <vector>

#include "platform/mo/Parts.h"

namespace VirtualSites {

enum Mark { Between = 0, End = 1 };

// A listed point, or the boundary between two parts.
struct Site {
  bool IsPart = false;
  double X = 0;
  double Y = 0;
  int Mark = End;
};

// The vertices of each part as the part holds them (nothing added to close
// a ring), a part entry between two parts and none after the last.
std::vector<Site> Vertices(const mo::Parts& Parts);

// Points every `Distance` (in the coordinate units, at least 1) along each
// segment of each part; a ring (`Closed`) also walks from its last vertex to
// its first. A segment is walked from its end of smaller X to its end of
// larger X, whatever the direction of the feature, with Y on the line
// through its ends; both ends are listed, so a vertex shared by two walked
// segments comes twice. A segment whose ends have the same X gets no points.
// A part entry between two parts, as in Vertices.
std::vector<Site> Walk(const mo::Parts& Parts, bool Closed, double Distance);

}  // namespace VirtualSites
