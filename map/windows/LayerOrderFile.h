#pragma once
// The entries of the layer manager and the layer order file that keeps them
// between two openings: TEMP/MapsOrder_<module>.ini of the program folder,
// GBK, one line per entry in list order (a shapefile's .shp path, an image's
// own path), no check states. On opening, the file's entries are merged with
// the layers the map holds: the file's entries first, in its order, checked
// when their layer is on the map and unchecked when they only lie on disk,
// then the map's other layers, checked, in the map's order.
//
// The file is read leniently: a line that is blank, garbled or names no
// layer that can be opened gives no entry, and the rest of the file still
// counts. It is written whole (the old file stays when a write fails).

#include <QString>
#include <QStringList>
#include <vector>

class MoOpenShp;

namespace mo {
class Layer;
class Map;
class MapLayer;
}  // namespace mo

// One row of the layer manager.
struct LayerEntry {
  QString Text;      // the layer name: file name without folder and extension
  QString Type;      // 点状, 线状, 面状, 未知, or 影像 for an image
  QString Key;       // shapefile: its folder ending in a separator; image: its path
  QString CoordSys;  // the coordinate-system text; "" for a layer just created
  bool Checked = false;

  bool IsImage() const { return Type == ImageType(); }
  // The data file: the image itself, or Key, Text and ".shp".
  QString DataFile() const;
  static QString ImageType() { return QStringLiteral("影像"); }
};

namespace LayerOrderFile {

// The text of a shape type as the list shows it: 点状 21, 线状 22, 面状 23,
// 未知 for any other.
QString ShapeTypeText(int shapeType);

// The order file of a module; a blank module is "未知模块". "" when the
// module cannot be part of a file name (it holds a separator or a NUL), so
// that such a module reads and writes no file.
QString FilePath(const QString& module);

// The lines of the file for these entries, in their order.
QStringList Lines(const std::vector<LayerEntry>& entries);
// Writes the entries' lines (an empty list: an empty file). False when the
// file could not be written (a missing TEMP folder among others).
bool Write(const QString& module, const std::vector<LayerEntry>& entries);

// The checked entry of a layer of the map: vector layers keyed by their tag,
// images by their file.
LayerEntry EntryOfMapLayer(const mo::Layer& layer);
// The unchecked entry of a shapefile layer opened from disk.
LayerEntry EntryOfShapefile(const mo::MapLayer& layer, const QString& folder,
                            const QString& name, const QString& coordSys);

// The list built from the file's lines and the map's layers (see above).
// Shapefiles that are not on the map are opened through `shp` (which writes
// a missing symbol file beside them). `map` may be null: the lines alone.
std::vector<LayerEntry> Build(const QStringList& lines, mo::Map* map, MoOpenShp& shp);
// Build on the module's file; no file, or one that cannot be read, gives the
// map's layers alone.
std::vector<LayerEntry> Read(const QString& module, mo::Map* map, MoOpenShp& shp);

}  // namespace LayerOrderFile
