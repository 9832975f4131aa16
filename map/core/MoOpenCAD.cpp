#include "map/core/MoOpenCAD.h"

#include "foundation/VBFile.h"
#include "map/core/LayerOpenError.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Symbol.h"

bool MoOpenCAD::AddCAD(mo::Map& map, const QString& path, bool CADArea, bool CADLine,
                       bool CADPoint, bool CADText) {
  struct Kind {
    bool wanted;
    const char* name;
    int color;  // 0x00BBGGRR
  };
  // A colour of its own for each kind; areas are outlines only, so that they
  // hide neither the lines, points and texts nor each other.
  const Kind kinds[] = {{CADArea, "CADArea", 0x008000},
                        {CADLine, "CADLine", 0xFF0000},
                        {CADPoint, "CADPoint", 0x0000FF},
                        {CADText, "CADText", 0xFF00FF}};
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
    mo::Symbol& symbol = layer.Symbol();
    if (symbol.SymbolType() == mo::moFillSymbol) {
      symbol.SetStyle(1);  // transparent
      symbol.SetOutline(true);
      symbol.SetOutlineColor(kind.color);
    } else {
      symbol.SetColor(kind.color);
    }
    if (!map.Layers().Add(layer)) return false;
  }
  return true;
}
