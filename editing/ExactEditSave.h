// editing/ExactEditSave.h
#pragma once
#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "platform/mo/Polygon.h"
#include "platform/mo/Shape.h"
class MoEdit;
namespace mo {
class FeatureStore;
}
// What a save of the precise editor starts from and what it tells back.
struct ExactEditSaveInput {
  MoEdit* engine = nullptr;
  int featureId = -1;   // the feature being modified (modes 3, 24); -1 none
  mo::Shape shape;      // the list's shape of the edit layer's type: Points, Line or
                        // Polygon; Nothing when the list gives none
};
struct ExactEditSaveResult {
  enum class After { Nothing, Reload, ClearList, Redraw };
  After after = After::Nothing;  // Reload: LoadEditFeature; ClearList: as 删除所有行
  bool reselect = false;         // run 重新选择 (Command22) before `after`
  int featureId = -1;            // the remembered feature id from now on
  bool saved = false;            // the list's shape was written: the list is saved
};

// The save button of the precise editor: writes `shape` into the engine's
// edit layer by the engine's mode (3 modify, 10 add, 23 add cutting the
// patches it overlaps, 24 modify cutting them) and keeps the patch rows
// 图斑 and 调查 of the project database in step.
//
// The rows and the features of one save are one unit of work on the project
// (ProjectUnit): the statements run in its transaction, the layer's new files
// are prepared beside it, and both are put in place together, so that a stop
// at any moment leaves both saved or neither; a failed statement (its error
// box shown) or a failed layer write (told as "保存失败,请重试！") keeps
// nothing, shows no "保存成功！" and leaves the list as it is.
//
// A modified feature keeps its feature id; featureId in the result follows
// it over a write that renumbers the layer (a cut that removed patches). A
// new polygon's later parts become holes only where they lie inside another
// ring, else islands of their own. A cut recomputes the areas (layer 面积,
// 图斑.面积) of the patches it changes, and refuses, changing nothing, when
// a patch it would remove still has rows in the register.
//
// A new polygon (mode 10) that shares area with existing patches (more than
// the slivers that edges drawn with snapping leave) is saved only after the
// question how many it overlaps is answered Yes; No writes nothing and
// leaves the list as it is.
//
// Only the clerk saves; any other role is refused with the role message.
// A shape that is not sound (ExactEditShapeFault) is refused before anything
// is written, with the message naming its fault.
ExactEditSaveResult SaveExactEdit(const ExactEditSaveInput& input);

// Writes the shapes of features of the engine's edit layer (feature id ->
// shape; ids of records that are gone are passed over), all of them one unit
// of work (SaveUnit: an unsound shape refuses it with its fault, polygons are
// stored turned by nesting; a failure told as "保存失败,请重试！" keeps
// nothing). Features that carry a patch id are the register's: the clerk's
// only, each polygon with its 面积 in the layer and in 图斑. Other layers'
// records are written as they are. False when nothing was kept.
bool SaveEditedShapes(MoEdit& engine, const std::vector<std::pair<int, mo::Shape>>& shapes);
// Deletes features of the engine's edit layer by id: patches with their
// register rows (mFunction::DeletePatchFeatures, the clerk's only) after the
// questions of mFunction::AskBeforePatchFeaturesGo, other records as they
// are. False when refused, answered No or failed (nothing deleted).
bool DeleteEditedFeatures(MoEdit& engine, const std::vector<int>& featureIds);
// The same for the records of a layer's store.
bool SaveLayerShapes(const std::shared_ptr<mo::FeatureStore>& store,
                     const std::vector<std::pair<int, mo::Shape>>& shapes);
// The polygon with its rings turned by nesting: outer rings (and islands)
// clockwise, holes counter-clockwise.
// A ring turned keeps its first vertex.
mo::Polygon OrientedPolygon(const mo::Polygon& polygon);
// The polygon in pieces of one outer ring (or island) each, with the holes
// that lie directly inside it, in the order of their outer rings.
std::vector<mo::Polygon> PolygonPieces(const mo::Polygon& polygon);
// Whether ring `inner` lies inside ring `outer`: it covers some area and
// none of it lies outside.
bool RingInside(const mo::Points& inner, const mo::Points& outer);
// The shape with the repeat of each ring's first vertex at its end (as the
// layer's records hold rings) taken off; other shapes as they are.
mo::Shape OpenRings(const mo::Shape& shape);
// A new line or polygon patch from points gathered elsewhere (the GPX import
// window's 添加小班), saved as the precise editor saves a new patch: the
// feature with 图斑编号, 面积 (a polygon's, in 亩; 0 for a line) and 四至 =
// `boundary`, and its rows in 图斑 and 调查 (with 四至), as one unit of work.
// The clerk's only; an unsound shape (a polygon without area among them) is
// refused with the message naming its fault. True when all was written.
bool SaveImportedPatch(MoEdit& engine, const mo::Shape& shape, const QString& boundary);
