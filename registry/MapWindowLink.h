#pragma once
// What the register's map windows (the household patch window, the contract
// and the certificate windows) need of the main window, which registry/
// cannot reach: each function is asked when needed, so a project opened or
// closed meanwhile is seen.

#include <QString>
#include <functional>

#include "platform/mo/Shape.h"

namespace ctl {
class ListItem;
class ListView;
}  // namespace ctl
namespace mo {
class Map;
class MapLayer;
}  // namespace mo

struct MapWindowLink {
  // The project layers 林区 and 林带; null while none is open.
  std::function<mo::MapLayer*()> PolygonLayer, LineLayer;
  // Empties the main window's picked patch and its selected patches
  // (SelectRecordset, SelectPolygonRecordset, SelectLineRecordset).
  std::function<void()> ClearSelection;
  // Tool 选择 of band 地图工具栏 is checked.
  std::function<bool()> SelectToolChecked;
  // The tool controller re-applies the layers' display scales.
  std::function<void()> AutoSet;

  mo::MapLayer* Polygons() const { return PolygonLayer ? PolygonLayer() : nullptr; }
  mo::MapLayer* Lines() const { return LineLayer ? LineLayer() : nullptr; }
};

// The shape of the patch `patchId` of the type `type` ("面" in the polygon
// layer, "线" in the line layer); Nothing when the patch has no feature there
// or the type is neither. *polygon tells which layer it belongs to. When a
// shape is found and `map` is given, the map is zoomed to three times its
// extent and the layers' display scales are applied again.
mo::Shape ShowPatchOnMap(const MapWindowLink& link, mo::Map* map, const QString& patchId,
                         const QString& type, bool* polygon);

// The patch of a row of a patch list (its tag the patch's 编号, its column
// 图斑类型 the type) shown as ShowPatchOnMap shows it, after the main
// window's selection is emptied: its shape goes into *polygonShape or
// *lineShape, and the other one is left Nothing.
void ShowPatchOfRow(const MapWindowLink& link, mo::Map* map, const ctl::ListView& list,
                    const ctl::ListItem& row, mo::Shape* polygonShape, mo::Shape* lineShape);
