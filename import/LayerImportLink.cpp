/*
 * Runs a layer import against the project layer the main window hands out for the layer type, then
 * shows the result and has the trees and map reloaded.
 */
#include "import/LayerImportLink.h"

#include "platform/mo/MapLayer.h"

mo::MapLayer* LayerImportLink::ProjectLayer(const QString& layerType) const {
  if (layerType == QStringLiteral("面")) return PolygonLayer ? PolygonLayer() : nullptr;
  if (layerType == QStringLiteral("线")) return LineLayer ? LineLayer() : nullptr;
  return nullptr;
}

LayerImport::Counts RunLayerImport(const mo::MapLayer& importLayer, const QString& layerType,
                                   const LayerImportLink& link, const QString& sourceFile) {
  LayerImport run;
  const mo::MapLayer* project = link.ProjectLayer(layerType);
  // A layer without data: the run refuses it, counts the records as failed
  // and logs "工程图层无法编辑".
  const mo::MapLayer none;
  const LayerImport::Counts counts = run.Run(importLayer, layerType, project ? *project : none, sourceFile);
  run.ShowResult(counts);
  // Reloads whatever the counts are: a run with failed records may still have written others.
  if (link.LoadTreeView1) link.LoadTreeView1(true);
  if (link.RefreshMap) link.RefreshMap();
  return counts;
}
