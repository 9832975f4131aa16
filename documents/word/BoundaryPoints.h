#pragma once
// The boundary-point lists (界址点) of the Word forms of a patch: every vertex
// of the patch's shape (each corner of a ring once, without the closing
// vertex that repeats the first), numbered from 1 across all parts, with its
// coordinates in the export coordinate system and export number form, as one
// text of lines:
//   point line      n ":" X text "," Y text
//   part separator  27 minus signs, before every part but the first
// Line 1 has nothing before it; every further line has one character before
// it: a line feed, or a NUL where a new column begins (the Word forms cut
// the text at the NULs and put each piece into its own table cell).
//
// The three lists differ only in their column breaks: GetPoints before lines
// 16 and 31, GetPoints3 before lines 11 and 21, GetPoints2 once, before line
// (N + 1) / 2 + 1 for N vertices. The patch is looked up by its Patch id
// (图斑编号) in the project's polygon layer when its type is "面", else in
// its line layer; the text is empty when the patch has no feature or no
// shape there.

#include <QString>
#include <optional>
#include <vector>

#include "platform/mo/MapLayer.h"
#include "platform/mo/Shape.h"

class BoundaryPoints {
 public:
  using LayerRef = std::optional<mo::MapLayer>;

  static QString GetPoints(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                           const QString& MapID, const QString& MapType);
  static QString GetPoints2(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                            const QString& MapID, const QString& MapType);
  static QString GetPoints3(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                            const QString& MapID, const QString& MapType);

  // The shape of the patch in the layer of its type, carried from
  // mySysCoordinateSystem() into myExportCoordinateSystem() (unchanged when
  // either is missing); Nothing when it is not found or has no shape.
  static mo::Shape ExportShape(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                               const QString& MapID, const QString& MapType);
  // The list of a line or polygon already in export coordinates, with a
  // column break before each of `breakLines` (lines numbered from 1). ""
  // for other shapes.
  static QString ListText(const mo::ShapeRef& shape, const std::vector<int>& breakLines);
  // The number of boundary points of all parts of a line or polygon (the
  // corners of its rings); 0 otherwise.
  static int VertexCount(const mo::ShapeRef& shape);

  // "---------------------------": 27 minus signs.
  static QString PartSeparator();
};
