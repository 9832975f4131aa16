#include "map/core/MoOpenImage.h"

#include <QFileInfo>

#include "foundation/VBDialog.h"
#include "foundation/VBFile.h"
#include "foundation/VBString.h"

namespace {

bool FolderExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

bool MoOpenImage::OpenDataBase(const QString& path) {
  if (!FolderExists(path)) return false;
  mFolder = path;
  return true;
}

QStringList MoOpenImage::TabelNames() const {
  if (!FolderExists(mFolder)) return {};
  return myVBString().ArrayUnion(myVBDialog().FileDialog(QStringLiteral("*.tif"), mFolder),
                                 myVBDialog().FileDialog(QStringLiteral("*.jpg"), mFolder));
}

std::optional<mo::ImageLayer> MoOpenImage::GetLayer(const QString& name) {
  if (!FolderExists(mFolder)) return std::nullopt;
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
