/*
 * Makes map layers from raster files in two independent ways. One remembers a folder with
 * OpenDataBase, lists its images and builds a layer by file name, leaving it to the caller to add
 * it to a map. The other takes a full path, given or picked in a dialog, and puts the layer on the
 * map directly without touching the remembered folder.
 */
#include "map/core/MoOpenImage.h"

#include <QFileInfo>

#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "foundation/VBString.h"
#include "map/core/frmDataLink.h"
#include "platform/mo/Map.h"

namespace {

bool FolderExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

bool MoOpenImage::OpenDataBase(const QString& path) {
  if (!FolderExists(path)) return false;
  mFolder = path;
  return true;
}

QStringList MoOpenImage::TabelNames() const {
  // The folder is tested again on each use, since it may have disappeared after OpenDataBase
  // accepted it.
  if (!FolderExists(mFolder)) return {};
  // Only these two patterns are listed, while GetLayer accepts other file names in the folder too,
  // such as a .bmp.
  return myVBString().ArrayUnion(myVBDialog().FileDialog(QStringLiteral("*.tif"), mFolder),
                                 myVBDialog().FileDialog(QStringLiteral("*.jpg"), mFolder));
}

std::optional<mo::ImageLayer> MoOpenImage::GetLayer(const QString& name) {
  if (!FolderExists(mFolder)) return std::nullopt;
  // The separator is added to the member itself, so Folder() and the layer's Tag show it from then
  // on. "D:/img" becomes "D:/img/", and "a.tif" then gives "D:/img/a.tif".
  if (!mFolder.endsWith(u'/') && !mFolder.endsWith(u'\\')) mFolder += u'/';
  const QString path = mFolder + name;
  if (name.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
  mo::ImageLayer layer;
  // An image the layer cannot read is no layer (the map would refuse it).
  if (!layer.SetFile(path)) return std::nullopt;
  layer.SetName(myVBFile().PathToNameShort(path));
  layer.SetTag(mFolder);
  return layer;
}

void MoOpenImage::AddToMap(mo::Map& myMap, const QString& path, bool isRefresh, bool Visible) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  mo::ImageLayer layer;
  layer.SetFile(path);  // an unreadable image is refused by the map below
  layer.SetName(myVBFile().PathToNameShort(path));
  layer.SetTag(myVBFile().ToPath(path));
  layer.SetVisible(Visible);
  // A refused layer leaves the map unchanged, so the refresh is skipped as well.
  if (!myMap.Layers().Add(layer)) return;
  if (isRefresh) myMap.Refresh();
}

void MoOpenImage::OpenImage(mo::Map& myMap) {
  // A complete filter text is passed, so the filter name and extension before it are not used to
  // build one.
  const QString path = OpenFileDialog(
      QStringLiteral("所有文件"), QStringLiteral("*"),
      QStringLiteral(
          "常用影像格式(*.jpg;*.bmp;*.jpeg;*.tif;*.tff;*.tiff;*.gis;*.lan;*.bil;*.bip;*.bsq;*.sid;"
          "*.sun;*.rs;*.ras;*.rlc;*.svf;*.img;*.gif;*.ovr;*.ntf;*.jff;*.dib)|*.jpg;*.bmp;*.jpeg;"
          "*.tif;*.tff;*.tiff;*.gis;*.lan;*.bil;*.bip;*.bsq;*.sid;*.sun;*.rs;*.ras;*.rlc;*.svf;"
          "*.img;*.gif;*.ovr;*.ntf;*.jff;*.dib"),
      QStringLiteral("请选择打开文件的位置"), 0, QString());
  if (path.trimmed().isEmpty()) return;
  AddToMap(myMap, path, true, true);
}

QString MoOpenImage::OpenFileDialog(const QString& filterName, const QString& extension,
                                    const QString& filter, const QString& title, int filterIndex,
                                    const QString& initDir) {
  return frmDataLink::OpenFile(filterName, extension, filter, title, filterIndex, initDir);
}
