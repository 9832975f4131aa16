#pragma once
// The one write of the editing engine's shape operations (cuts, splits,
// auto-completed and sketched shapes, overlays, merges and joins): new
// records, records that take a new shape and records folded into another,
// as one edit that is kept whole or not at all. The new records go in before
// the old ones go.
//
// On a layer of the open project's patches (its records carry 图斑编号 and it
// lies in the project's folder) the register follows in
// the same unit of work, and only the clerk may write:
// - a record that takes a new shape keeps its patch id; a polygon's 面积 is
//   written into the layer and 图斑;
// - a new record cut from a source record is a patch of its own: a new
//   图斑编号, the source's fields, 图斑 and 调查 rows and co-owners (小班号 and
//   申请编号 left empty for 设置小班号), its own 面积, and the source's
//   household, which is regrouped;
// - a new record of no source is a new patch with its 图斑 and 调查 rows;
// - a record folded into another leaves its rows to it: its co-owners move
//   to the kept patch, its own rows go, and the household is regrouped. A
//   fold is refused, with the reason, when the two patches belong to
//   different households or the folded one stands on a certificate past
//   application (its number would be lost).
// On other layers the records are written as they are: a new record carries
// its source's fields, or none.

#include <utility>
#include <vector>

#include "platform/mo/Shape.h"

class MoEdit;

struct ShapeEdit {
  // Record -> its new shape.
  std::vector<std::pair<int, mo::Shape>> changed;
  struct Piece {
    mo::Shape shape;
    int source = -1;  // the record whose fields it carries; -1 none
  };
  std::vector<Piece> added;
  // Record that goes -> the record it is folded into.
  std::vector<std::pair<int, int>> merged;

  bool Empty() const { return changed.empty() && added.empty() && merged.empty(); }
};

// Writes the edit into the engine's edit layer. True when all of it was
// kept; false when it was refused or failed (told to the user; nothing kept).
bool CommitShapeEdit(MoEdit& engine, const ShapeEdit& edit);
