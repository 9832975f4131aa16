#pragma once
// A feature layer of a map (LayerType 0): a dataset with a name, a tag and
// searches. This is the data side; the map widget adds drawing. Copies
// share one layer, as the entries of a map's layer list do.
//
// Searches answer from the layer's in-memory indexes: the spatial index for
// the shape of the search, the field indexes for plain equalities (an
// expression "图斑编号 = '…'" never walks the records). Each returns a new
// recordset over the matching records in record-number order, or null for
// an expression with a syntax error or an unknown field, and for a layer
// without a dataset.

#include <QString>
#include <QVariantList>
#include <memory>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Rectangle.h"
#include "platform/mo/Renderers.h"
#include "platform/mo/Shape.h"
#include "platform/mo/Symbol.h"

namespace mo {

class GeoDataset;
class Recordset;

// The relations of SearchShape between a layer's feature F and the search
// shape S, with the map control's numbers.
enum SearchMethodConstants : int {
  moExtentOverlap = 0,              // the extents of F and S overlap
  moCommonPoint = 1,                // F and S share a point
  moLineCross = 2,                  // F crosses S
  moCommonLine = 3,                 // F and S share a stretch of line
  moCommonPointOrLineCross = 4,     // 1 or 2
  moEdgeTouchOrAreaIntersect = 5,   // F and S touch or overlap
  moAreaIntersect = 6,              // F and S share a point (area or edge)
  moAreaIntersectNoEdgeTouch = 7,   // F and S overlap and do not only touch
  moContainedBy = 8,                // S covers F
  moContainedByNoEdgeTouch = 9,     // F lies inside S, off its edge
  moContaining = 10,                // F covers S
  moContainingNoEdgeTouch = 11,     // S lies inside F, off its edge
  moPointInPolygon = 12,            // F covers S (the polygons that hold the point)
  moCentroidInPolygon = 13,         // S covers F's centroid
  moIdentical = 14,                 // F and S are the same shape
};

class MapLayer {
 public:
  MapLayer();  // a new layer with no dataset, visible
  ~MapLayer();
  MapLayer(const MapLayer&) = default;
  MapLayer& operator=(const MapLayer&) = default;

  std::shared_ptr<mo::GeoDataset> GeoDataset() const;
  void SetGeoDataset(std::shared_ptr<mo::GeoDataset> dataset);
  bool Valid() const;  // has a dataset whose records read

  QString Name() const;
  void SetName(const QString& name);
  QString Tag() const;
  void SetTag(const QString& tag);
  bool Visible() const;
  void SetVisible(bool visible);
  int LayerType() const { return 0; }
  int ShapeType() const;  // the dataset's; 0 without one
  Rectangle Extent() const;  // of the live records; empty without any
  // The system of the dataset's .prj unless one was set; Nothing when none.
  CoordSys CoordinateSystem() const;
  void SetCoordinateSystem(const CoordSys& cs);

  // How the layer draws: its own symbol (a new layer gets a marker, line or
  // fill symbol after its shape type when the dataset is set), and the
  // renderer, shared with whoever set it; null draws with the symbol alone.
  mo::Symbol& Symbol();
  const mo::Symbol& Symbol() const;
  void SetSymbol(const mo::Symbol& s);
  RendererPtr Renderer() const;
  void SetRenderer(RendererPtr r);

  std::shared_ptr<Recordset> Records() const;
  // Records matching the expression (empty: every record).
  std::shared_ptr<Recordset> SearchExpression(const QString& expression) const;
  // Records whose field `field` (any case) equals one of `values` by the
  // language's "=", answered from the field's index as one set; null when
  // the layer has no such field. For long id lists, where an expression of
  // thousands of "or" terms would be parsed for nothing.
  std::shared_ptr<Recordset> SearchValues(const QString& field, const QVariantList& values) const;
  // Records within `distance` of `shape` (0: touching or overlapping it)
  // that match the expression, newest (largest feature id) first, so that a
  // pick among overlapping records takes the one drawn on top.
  std::shared_ptr<Recordset> SearchByDistance(const ShapeRef& shape, double distance,
                                              const QString& expression) const;
  // Records in relation `method` (SearchMethodConstants) to `shape` that
  // match the expression; null for an unknown method.
  std::shared_ptr<Recordset> SearchShape(const ShapeRef& shape, int method,
                                         const QString& expression) const;
  // The rectangle the searches keep to: records whose extents miss it are
  // not found (drawing and Records ignore it). Empty (the default): none.
  Rectangle AreaOfInterest() const;
  void SetAreaOfInterest(const Rectangle& area);
  // The records of the layer inside `area`, for drawing (live, ascending).
  std::vector<int> IdsIn(const Rectangle& area) const;

  bool operator==(const MapLayer& other) const { return d == other.d; }

 private:
  struct Impl;
  std::shared_ptr<Impl> d;
};

}  // namespace mo
