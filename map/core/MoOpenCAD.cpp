#include "map/core/MoOpenCAD.h"

#include "foundation/VBFile.h"
#include "map/core/LayerOpenError.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"

bool MoOpenCAD::AddCAD(mo::Map& map, const QString& path, bool CADArea, bool CADLine,
                       bool CADPoint, bool CADText) {
  struct Kind {
    bool wanted;
    const char* name;
  };
  const Kind kinds[] = {{CADArea, "CADArea"}, {CADLine, "CADLine"}, {CADPoint, "CADPoint"},
                        {CADText, "CADText"}};
  const QString folder = myVBFile().ToPath(path);
  const QString drawing = myVBFile().PathToNameLong(path);
  for (const Kind& kind : kinds) {
    if (!kind.wanted) continue;
    const QString name = QString::fromLatin1(kind.name);
    mo::DataConnection connection;
    connection.SetDatabase(QLatin1Char('[') + name + QLatin1Char(']') + folder);
    if (!connection.Connect()) return false;
    auto dataset = connection.FindGeoDataset(drawing);
    if (!dataset) {
      // Every kind reads the same file: a damaged one is said once.
      const QString why = connection.LastError();
      if (!why.isEmpty()) ShowLayerOpenError(path, why);
      return false;
    }
    mo::MapLayer layer;
    layer.SetGeoDataset(std::move(dataset));
    layer.SetName(name);
    if (!map.Layers().Add(layer)) return false;
  }
  return true;
}
