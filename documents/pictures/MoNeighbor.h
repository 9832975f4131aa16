#pragma once
// The neighbour sketch of a patch: the patch outline with its vertices marked
// and numbered, and around it, at a small distance, a ring cut into arcs by
// the neighbouring patches, each arc labelled with the neighbour's label
// (normally the legal representative of its household). The ring and a frame
// are drawn as a thin white dashed line: they do not show on a white map but
// carry the labels and set the picture's extent. The neighbours themselves
// are not drawn.
//
// The neighbours come from the layer's spatial index; the arcs live in a
// layer in memory that replaces the map's layers. The patch is drawn in the
// map's after-tracking-layer-draw event while Ini exports the picture, as a
// PNG at print resolution; afterwards redraws of the map draw nothing more.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Point.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Rectangle.h"

class QPainter;

class MoNeighbor : public QObject {
  Q_OBJECT
 public:
  explicit MoNeighbor(QObject* parent = nullptr);

  // Draws the sketch of patch pFeatureID (图斑编号) of the polygon layer
  // pMapLayer on pMap and writes it to SavePictruePath (PNG, ExportDpi).
  // Returns the labels of the neighbours in the order the search found them:
  // field pFieldName of 视图_林相图层 for the neighbour ("" without a row).
  // Without the patch, or when the ring cannot be made, the list is empty,
  // no picture is written and the map is left as it was.
  QStringList Ini(mo::Map* pMap, const mo::MapLayer& pMapLayer, const QString& pFeatureID,
                  const QString& pFieldName, const QString& SavePictruePath);
  // The same with the PNG put into `picture` in place of a file (empty when
  // none is made).
  QStringList Ini(mo::Map* pMap, const mo::MapLayer& pMapLayer, const QString& pFeatureID,
                  const QString& pFieldName, QByteArray* picture);

  static constexpr int ExportDpi = 300;
  // The ring distance: the larger side of the patch's extent / 20, rounded
  // to a whole number (halves to even).
  static double RingDistance(const mo::Rectangle& extent);
  // The vertices marked and numbered on the sketch: the corners of all
  // parts in order, each once (a stored ring's closing vertex is its first
  // one again), so that the numbers are those of the boundary-point list.
  static std::vector<mo::Point> Corners(const mo::Polygon& patch);
  // The positions (from 0) of the vertices that get a number: each vertex
  // considered that lies at least `spacing` from every vertex numbered
  // before it. Below 100 vertices every vertex is considered; from 100 on
  // every tenth (1, 11, 21, ...), so that large patches keep readable numbers.
  static std::vector<int> NumberedVertices(const std::vector<mo::Point>& vertices, double spacing);

  // The layer of the last sketch (its arcs with their labels in 备注, then
  // the frame), on the map since then; empty before the first one.
  const std::optional<mo::MapLayer>& Arcs() const { return mArcs; }

 private:
  // Draws the sketch and has `exportPicture` write it at that scale.
  QStringList Draw(mo::Map* pMap, const mo::MapLayer& pMapLayer, const QString& pFeatureID,
                   const QString& pFieldName, const std::function<void(double scale)>& exportPicture);
  void OnAfterTrackingLayerDraw(QPainter* hDC);

  QPointer<mo::Map> mMap;
  QMetaObject::Connection mConnection;
  std::optional<mo::Polygon> mPatch;
  std::optional<mo::MapLayer> mArcs;
};
