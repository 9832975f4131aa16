#pragma once
// 设置图斑编号: brings the patch ids of the two project layers and the
// registry table 图斑 into step (module mFunction). Every feature ends with a
// valid id (10 characters or more, NUL characters not counted) that has a
// 图斑 row and a 调查 row; a feature without one gets a new record id, and
// ids without a row get a row ("面" or "线" after the layer, 面积 0) and a
// 调查 row. Every 图斑 row that no feature carries goes with its 调查 and
// 林户图斑 rows; co-owners, contracts and certificates stay.
//
// All or nothing: the ids of both layers are read completely before any row
// is removed; the rows and the new ids of each layer's files are one unit of
// work on the project (ProjectUnit), which a stop at any moment leaves whole
// or undone, and a failed statement or layer write rolls the database back
// and puts the layers' ids back. A layer
// that is not open or cannot be read stops the run before anything changes.
// The trees, the selection and the map are not touched; no household is
// regrouped. Only the clerk (经办人) runs it.

namespace mo {
class MapLayer;
}  // namespace mo

namespace mFunction {

// `polygons` and `lines`: the project's polygon and line layers (null when not
// open). True when both sides are in step; False when refused or failed (a
// notice says which), with nothing changed.
bool SyncPatchIDs(mo::MapLayer* polygons, mo::MapLayer* lines);

}  // namespace mFunction
