#pragma once
// Raster images of a folder as map image layers, in the manner of the
// shapefile opener: a remembered folder, the images it holds and one layer
// by file name. A layer's Name is its file name without extension, File the
// full path and Tag the folder ending in a separator. Callers make a new
// object for each use.

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/mo/ImageLayer.h"

namespace mo {
class Map;
}

class MoOpenImage {
 public:
  // True when `path` is an existing folder, which is then remembered; false
  // leaves the remembered folder as it was.
  bool OpenDataBase(const QString& path);
  // The names of the remembered folder's "*.tif" files followed by its
  // "*.jpg" files, each list in file-list order; empty when the folder does
  // not exist (or none was opened).
  QStringList TabelNames() const;
  // A new layer, not on any map, for the file `name` of the remembered
  // folder (which gets a trailing separator when it lacks one). Nothing
  // when the folder or the file does not exist, or the file cannot be
  // opened as an image.
  std::optional<mo::ImageLayer> GetLayer(const QString& name);

  // Puts the image at `path` on top of myMap's layers (Name the file name
  // without extension, File the path, Tag its folder, hidden unless
  // Visible) and refreshes the map when isRefresh. Nothing happens for a
  // missing file or an image the map refuses.
  void AddToMap(mo::Map& myMap, const QString& path, bool isRefresh, bool Visible);
  // Lets the user pick one image and adds it, refreshed and visible; a
  // cancelled dialog adds nothing.
  void OpenImage(mo::Map& myMap);

  // The remembered folder; "" until OpenDataBase succeeds.
  QString Folder() const { return mFolder; }

 private:
  // The open-file dialog of frmDataLink (its CommonDialog1): the chosen
  // path trimmed, "" when cancelled. The filter is `filter`, or when that
  // is empty filterName(*.extension)|*.extension.
  QString OpenFileDialog(const QString& filterName, const QString& extension, const QString& filter,
                         const QString& title, int filterIndex, const QString& initDir);

  QString mFolder;
};
