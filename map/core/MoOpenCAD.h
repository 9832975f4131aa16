#pragma once
// A CAD drawing (DXF, or DWG where GDAL reads it) on a map as up to four
// layers, one per kind of feature: "CADArea", "CADLine", "CADPoint" and
// "CADText", added in that order (the texts end on top). Each kind is read
// through its own CAD data connection on the drawing's folder
// ("[CADArea]<folder>" …). The layers carry no tag and no symbol file: they
// are not shapefile layers; each kind is drawn in a colour of its own, the
// areas as outlines. Nothing else is done to the map (no redraw, no
// extent, no coordinate system).

#include <QString>

namespace mo {
class Map;
}

class MoOpenCAD {
 public:
  // Adds the requested kinds of the drawing at `path` (full path) to the
  // map. True when every requested kind was added (also when none was
  // requested); a kind the drawing holds nothing of is added empty. False
  // at the first kind whose connection cannot be opened (the drawing's
  // folder is missing), the kinds before it staying on the map; False too
  // when the drawing is not in its folder, and when it is there but cannot
  // be read (damaged, cut short), which is said once in "错误信息".
  bool AddCAD(mo::Map& map, const QString& path, bool CADArea, bool CADLine, bool CADPoint,
              bool CADText);
};
