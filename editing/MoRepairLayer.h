#pragma once
// The repair of the project layers (林区, 林带): vertices of a feature that lie
// closer together than a tolerance, vertices of neighbouring features that
// nearly coincide, the turning sense of polygon rings, and features that
// duplicate another feature of their layer.
//
// Changes are written through the register's path (SaveLayerShapes): a
// patch whose polygon changes gets its new 面积 in the layer and in 图斑 in
// the same unit of work. A feature whose repaired shape would not be sound
// (ShapeWriteFault: a ring crossing itself, ...) keeps its shape. Duplicates are deleted by feature id, after the
// list is shown and the user says Yes, together with the register rows of
// each patch none of whose features is left (mFunction::DeletePatchFeatures);
// of a group of duplicates one feature always stays.
//
// Each pass shows a progress window, which holds the other commands until
// the pass ends. A layer that is missing, is not a line or polygon layer
// (where the operation needs one) or cannot be written is left untouched,
// silently. The commands do not redraw the map.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace mo {
class MapLayer;
class Shape;
}  // namespace mo

class MoRepairLayer {
 public:
  // Removes, in every part of every feature, the vertices within `t` (in X
  // and in Y) of their predecessor; a ring's first vertex follows its last,
  // a line's ends are not compared. A ring keeps at least 3 vertices, a
  // line part 2.
  void DeleteEqualPoint_Feature(const mo::MapLayer* layer, double t) const;
  // Moves every vertex of another feature that lies within `t` (0 < d < t)
  // of a vertex onto that vertex, in record order: onto the first such
  // vertex of the feature, once; a vertex already on one of its vertices
  // stays.
  void DeleteEqualPoint_Layer(const mo::MapLayer* layer, double t) const;
  // Turns the rings of every polygon by nesting: outer rings and islands
  // clockwise, holes counter-clockwise. Lines are left as drawn.
  void SetPointsOrder(const mo::MapLayer* layer) const;
  // The feature ids of the features that duplicate an earlier one (whose
  // state is not "已导入"), in the order found; a feature that is kept for
  // a group is never listed.
  std::vector<int> EqualFeatureIds(const mo::MapLayer* layer) const;
  // The same, where a candidate that passes the shape test is a duplicate of
  // the starting feature only when `alsoEqual(start, candidate)` holds too.
  std::vector<int> EqualFeatureIds(const mo::MapLayer* layer,
                                   const std::function<bool(int, int)>& alsoEqual) const;
  // The same as the values of `idField` (without repeats and blanks).
  QStringList EqualFeatures(const mo::MapLayer* layer, const QString& idField) const;
  // Deletes the features whose `idField` holds one of `ids` (matched as a
  // set), with the register rows of the patches that go.
  void DeleteFeatures(const mo::MapLayer* layer, const QStringList& ids,
                      const QString& idField) const;
  // Whether two shapes count as equal: polygons when what only one of them
  // covers is under 1 % of the smaller area, or when their Hausdorff
  // distance is within `t`; lines when their lengths differ by at most `t`
  // and their Hausdorff distance is within `t`; points closer than `t`.
  static bool CompareShape(const mo::Shape& a, const mo::Shape& b, double t);
  // Shows the `count` duplicates of layer `layerName` by their `names` (the
  // first 20 of them) and asks whether to delete them; true after Yes.
  static bool ConfirmDeletion(const QString& layerName, const QStringList& names,
                              qsizetype count);
  // The duplicates of both layers, shown and, after Yes, deleted. False when
  // the user said No to a list.
  bool DeleteEqualFeatures(const mo::MapLayer* polygons, const mo::MapLayer* lines) const;
  // Every repair on both layers: the duplicates, then on each layer the
  // vertices of a feature, of the layer and the ring order.
  void RepairMap(const mo::MapLayer* polygons, const mo::MapLayer* lines, double t) const;

 private:
  bool DeleteDuplicates(const mo::MapLayer* layer) const;
};
