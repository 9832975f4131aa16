#include "map/windows/LayerOrderFile.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "coords/MoProjection.h"
#include "foundation/VBFile.h"
#include "map/core/MoOpenShp.h"
#include "platform/mo/ImageLayer.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/vb/App.h"

namespace {

// A line that cannot name a file: blank, or holding control characters or
// bytes that are no GBK text.
bool Garbled(const QString& line) {
  if (line.trimmed().isEmpty()) return true;
  for (const QChar c : line)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar(QChar::ReplacementCharacter))
      return true;
  return false;
}

// The key a layer of the map is listed under.
QString KeyOf(const mo::Layer& layer) {
  if (const mo::ImageLayer* image = layer.AsImageLayer()) return image->File();
  return layer.Tag();
}

}  // namespace

QString LayerEntry::DataFile() const {
  return IsImage() ? Key : Key + Text + QStringLiteral(".shp");
}

namespace LayerOrderFile {

QString ShapeTypeText(int shapeType) {
  switch (shapeType) {
    case mo::moShapeTypePoint: return QStringLiteral("点状");
    case mo::moShapeTypeLine: return QStringLiteral("线状");
    case mo::moShapeTypePolygon: return QStringLiteral("面状");
    default: return QStringLiteral("未知");
  }
}

QString FilePath(const QString& module) {
  const QString name = module.trimmed().isEmpty() ? QStringLiteral("未知模块") : module;
  if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0))) return QString();
  return vb::App::Path() + QStringLiteral("/TEMP/MapsOrder_") + name + QStringLiteral(".ini");
}

QStringList Lines(const std::vector<LayerEntry>& entries) {
  QStringList lines;
  lines.reserve(qsizetype(entries.size()));
  for (const LayerEntry& e : entries) lines << e.DataFile();
  return lines;
}

bool Write(const QString& module, const std::vector<LayerEntry>& entries) {
  const QString path = FilePath(module);
  if (path.isEmpty()) return false;
  // The scratch folder is the program's to make; without it nothing is kept.
  if (!QFileInfo(myVBFile().ToPath(path)).isDir()) return false;
  return myVBFile().OutputText(path, Lines(entries));
}

LayerEntry EntryOfMapLayer(const mo::Layer& layer) {
  LayerEntry e;
  e.Text = layer.Name();
  e.Key = KeyOf(layer);
  if (layer.AsImageLayer()) {
    e.Type = LayerEntry::ImageType();
  } else {
    const mo::MapLayer* v = layer.AsMapLayer();
    e.Type = ShapeTypeText(v ? v->ShapeType() : 0);
  }
  e.CoordSys = myMoProjection().GetCoordinateSystemInfo(layer.CoordinateSystem());
  e.Checked = true;
  return e;
}

LayerEntry EntryOfShapefile(const mo::MapLayer& layer, const QString& folder, const QString& name,
                            const QString& coordSys) {
  LayerEntry e;
  e.Text = name;
  e.Key = folder;
  e.Type = ShapeTypeText(layer.ShapeType());
  e.CoordSys = coordSys;
  return e;
}

std::vector<LayerEntry> Build(const QStringList& lines, mo::Map* map, MoOpenShp& shp) {
  const VBFile& files = myVBFile();
  std::vector<LayerEntry> list;
  const int layerCount = map ? map->Layers().Count() : 0;
  for (const QString& line : lines) {
    if (Garbled(line)) continue;
    const QString folder = files.ToPath(line);
    const QString base = files.PathToNameShort(line);

    // A layer of the map with the same folder and name (vector) or file (image).
    std::optional<LayerEntry> onMap;
    for (int k = 0; k < layerCount && !onMap; ++k) {
      const mo::Layer layer = map->Layers().Item(k);
      if (layer.Tag() != folder) continue;
      if (const mo::ImageLayer* image = layer.AsImageLayer()) {
        if (image->File() != line) continue;
        onMap = EntryOfMapLayer(layer);
        onMap->CoordSys =
            myMoProjection().GetCoordinateSystemInfo(myMoProjection().ReadCoordinateSystemFile(line));
      } else if (layer.AsMapLayer() && layer.Name() == base) {
        onMap = EntryOfMapLayer(layer);
      }
    }
    if (onMap) {
      list.push_back(*onMap);
      continue;
    }

    // Off the map the line must name a file by its full path: an empty or
    // relative folder would fall back on whatever folder was used last.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || base.isEmpty()) continue;
    if (files.PathToNameExpand(line).toLower() == QStringLiteral("shp")) {
      QString f = folder;
      if (!shp.OpenDataBase(f, true)) continue;
      const std::optional<mo::MapLayer> layer = shp.GetLayer(base);
      if (!layer) continue;
      list.push_back(EntryOfShapefile(
          *layer, folder, base, myMoProjection().GetCoordinateSystemInfo(layer->CoordinateSystem())));
    } else {
      if (!QFileInfo(line).isFile()) continue;
      LayerEntry e;
      e.Text = base;
      e.Key = line;
      e.Type = LayerEntry::ImageType();
      e.CoordSys =
          myMoProjection().GetCoordinateSystemInfo(myMoProjection().ReadCoordinateSystemFile(line));
      list.push_back(e);
    }
  }

  // Then the map's layers that the file did not list, in the map's order.
  for (int k = 0; k < layerCount; ++k) {
    const mo::Layer layer = map->Layers().Item(k);
    const QString key = KeyOf(layer);
    bool listed = false;
    for (const LayerEntry& e : list)
      if (e.Text == layer.Name() && e.Key == key) {
        listed = true;
        break;
      }
    if (!listed) list.push_back(EntryOfMapLayer(layer));
  }
  return list;
}

std::vector<LayerEntry> Read(const QString& module, mo::Map* map, MoOpenShp& shp) {
  const QString path = FilePath(module);
  // LF alone ends a line too: a file touched by another tool still reads.
  const QStringList lines = path.isEmpty() ? QStringList() : myVBFile().InputText(path, true);
  return Build(lines, map, shp);
}

}  // namespace LayerOrderFile
