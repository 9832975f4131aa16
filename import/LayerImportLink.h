#pragma once
// What the layer import wizard needs of the main window, which import/
// cannot reach: the project layers (asked when needed, so a project opened
// or closed meanwhile is seen), the reload of the household and
// certificate trees and the refresh of the main map.

#include <QString>
#include <functional>

#include "import/LayerImport.h"

namespace mo {
class MapLayer;
}

struct LayerImportLink {
  // The project layers 林区 and 林带; null while none is open.
  std::function<mo::MapLayer*()> PolygonLayer, LineLayer;
  // frmMain::LoadTreeView1 (with LoadNext: the certificate trees too).
  std::function<void(bool LoadNext)> LoadTreeView1;
  // Redraws the main map.
  std::function<void()> RefreshMap;

  // The project layer of a layer type: 林区 for "面", 林带 for "线"; null
  // for another type or while no project is open.
  mo::MapLayer* ProjectLayer(const QString& layerType) const;
};

// The import button of the wizard's last step: imports `importLayer` (of
// the standard 导入图层, in the system coordinate system) into the open
// project's register and its project layer of `layerType`, shows the counts
// of imported, skipped and failed records (and the log when it holds
// lines), then reloads the trees and refreshes the main map. Without an
// open project every record counts as failed and the log says why.
// `sourceFile` is the file the user chose (see LayerImport::Run).
LayerImport::Counts RunLayerImport(const mo::MapLayer& importLayer, const QString& layerType,
                                   const LayerImportLink& link,
                                   const QString& sourceFile = QString());
