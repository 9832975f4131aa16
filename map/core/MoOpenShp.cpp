/*
 * Opens the shapefiles of a folder as map layers, each drawn with a symbol from the caller, from
 * an XML file beside the shapefile, or from the default of its shape type. Access runs through
 * OpenDataBase, which remembers the folder in myFolderPath; an empty path means the remembered
 * one. Methods that take a full path split it into folder and name, open the folder and then go on
 * to GetLayer, which reopens that folder and builds the layer. DataLink and SelectLayer add the
 * folder browser and the layer picker on top of this.
 */
#include "map/core/MoOpenShp.h"

#include "foundation/VBFile.h"
#include "map/core/LayerOpenError.h"
#include "map/core/WaitCursor.h"
#include "map/core/frmDataLink.h"
#include "map/core/frmSelectLayer.h"
#include "map/display/MoSymbol.h"
#include "map/display/ORVEXSymbol.h"
#include "platform/mo/Map.h"

namespace {

bool EndsWithSeparator(const QString& s) { return s.endsWith(u'/') || s.endsWith(u'\\'); }

}  // namespace

MoOpenShp::MoOpenShp() = default;
MoOpenShp::~MoOpenShp() = default;

mo::DataConnection& MoOpenShp::myDataConnection() {
  // Made on first use and kept, so later calls work on the same connection.
  if (!mConnection) mConnection = std::make_unique<mo::DataConnection>();
  return *mConnection;
}

// Path is also an output: a missing trailing separator is added to the caller's string. This is
// why callers without a folder pass a named empty string.
bool MoOpenShp::OpenDataBase(QString& Path, bool OpenAgain) {
  mo::DataConnection& c = myDataConnection();
  // Done before the comparison below, so "D:/data" and a remembered "D:/data/" count as the same
  // folder.
  if (!Path.isEmpty() && !EndsWithSeparator(Path)) Path += u'/';
  // Dropping the connection here bypasses the shortcut below, so even the same folder is connected
  // anew.
  if (OpenAgain) c.Disconnect();
  if (c.Connected()) {
    if (Path.isEmpty() || Path == myFolderPath) return true;
    c.Disconnect();
  }
  // Stored before connecting, so a folder whose connection fails is still the remembered one
  // afterwards. A blank Path keeps the previous folder.
  if (!Path.trimmed().isEmpty()) myFolderPath = Path;
  // No folder was ever given: there is nothing to connect to.
  if (myFolderPath.isEmpty()) return false;
  c.SetDatabase(myFolderPath);
  return c.Connect();
}

QStringList MoOpenShp::TabelNames() {
  QString last;
  // The empty path with OpenAgain reconnects to the remembered folder before its tables are
  // listed.
  if (!OpenDataBase(last, true)) return {};
  WaitCursor wait;
  return myDataConnection().GeoDatasets();
}

std::shared_ptr<mo::Recordset> MoOpenShp::GetRecordset(const QString& Path) {
  // Reading records goes through the full layer opening, so it too can write a default symbol file
  // beside the shapefile. A layer that cannot be opened gives null.
  const std::optional<mo::MapLayer> layer = GetLayer2(Path);
  return layer ? layer->Records() : nullptr;
}

std::optional<mo::MapLayer> MoOpenShp::GetLayer2(const QString& Path) {
  QString folder = PathToFolder(Path);
  // Makes this folder the remembered one; GetLayer takes only a name and looks for it there.
  if (!OpenDataBase(folder, false)) return std::nullopt;
  return GetLayer(PathToName(Path));
}

// The symbol is chosen in order: the caller's, the one in the XML file, the default. mySymbol is
// filled with the choice, so a caller that reuses the variable for another layer passes this
// layer's symbol on to it.
std::optional<mo::MapLayer> MoOpenShp::GetLayer(const QString& name,
                                                std::optional<mo::Symbol>& mySymbol) {
  QString last;
  if (!OpenDataBase(last, true)) return std::nullopt;
  std::shared_ptr<mo::GeoDataset> dataset = myDataConnection().FindGeoDataset(name);
  if (!dataset) {
    // A file that is there but damaged: refused with its reason, and no
    // symbol file is written beside it.
    const QString why = myDataConnection().LastError();
    // Without a reason from the connection the name is simply not found, and the result is empty
    // with no message.
    if (!why.isEmpty()) ShowLayerOpenError(myFolderPath + name + QStringLiteral(".shp"), why);
    return std::nullopt;
  }
  mo::MapLayer layer;
  layer.SetGeoDataset(std::move(dataset));
  layer.SetName(name);
  // The folder with its trailing separator, so a file name can be appended to the Tag directly.
  layer.SetTag(myFolderPath);

  const MoSymbol symbols;
  const QString symbolFile = myFolderPath + name + QStringLiteral(".xml");
  if (!mySymbol) {
    // The file is read only when the caller gave no symbol; a given one neither reads nor writes
    // it.
    if (std::optional<ORVEXSymbol> record = symbols.ReadSymbol(symbolFile))
      mySymbol = record->MoSymbol;
  }
  if (!mySymbol) {
    // No usable display part: the default symbol of the shape type is
    // written into the file, keeping a KML style the file may already hold.
    // A failed write leaves the layer with the default and no file.
    symbols.SetLayerSymbol(layer, mySymbol);
    ORVEXSymbol record;
    // Relies on SetLayerSymbol having put the default into mySymbol, which was still empty before
    // that call.
    record.MoSymbol = *mySymbol;
    symbols.WriteDefaultSymbol(symbolFile, record);
  } else {
    symbols.SetLayerSymbol(layer, mySymbol);
  }
  return layer;
}

std::optional<mo::MapLayer> MoOpenShp::GetLayer(const QString& name) {
  // A fresh empty symbol for each call lets the file or the default decide, and the choice is
  // dropped afterwards.
  std::optional<mo::Symbol> none;
  return GetLayer(name, none);
}

void MoOpenShp::AddToMap1(mo::Map& myMap, const QString& name, std::optional<mo::Symbol>& mySymbol,
                          bool isRefresh) {
  // The name is looked up in the remembered folder; AddToMap2 takes a full path and changes that
  // folder.
  const std::optional<mo::MapLayer> layer = GetLayer(name, mySymbol);
  if (!layer) return;
  myMap.Layers().Add(*layer);
  if (isRefresh) myMap.Refresh();
}

void MoOpenShp::AddToMap1(mo::Map& myMap, const QString& name, bool isRefresh) {
  std::optional<mo::Symbol> none;
  AddToMap1(myMap, name, none, isRefresh);
}

std::optional<mo::MapLayer> MoOpenShp::AddToMap2(mo::Map& myMap, const QString& Path,
                                                 std::optional<mo::Symbol>& mySymbol,
                                                 bool isRefresh, bool Visible) {
  QString folder = PathToFolder(Path);
  if (!OpenDataBase(folder, true)) return std::nullopt;
  std::optional<mo::MapLayer> layer = GetLayer(PathToName(Path), mySymbol);
  if (!layer) return std::nullopt;
  // Set before the layer is added, so a hidden layer enters the map already hidden.
  if (!Visible) layer->SetVisible(false);
  // An empty result can therefore also mean that the map refused a layer that opened well.
  if (!myMap.Layers().Add(*layer)) return std::nullopt;
  if (isRefresh) myMap.Refresh();
  return layer;
}

std::optional<mo::MapLayer> MoOpenShp::AddToMap2(mo::Map& myMap, const QString& Path,
                                                 bool isRefresh, bool Visible) {
  std::optional<mo::Symbol> none;
  return AddToMap2(myMap, Path, none, isRefresh, Visible);
}

void MoOpenShp::DataLink(mo::Map& myMap, bool isSelectLayer) {
  QString folder = BrowseFolder();
  // A cancelled browser leaves the remembered folder and the connection as they were.
  if (folder.isEmpty()) return;
  // The false keeps SelectLayer from calling back here if its own reopening of the folder fails.
  if (OpenDataBase(folder, true) && isSelectLayer) SelectLayer(myMap, false);
}

void MoOpenShp::SelectLayer(mo::Map& myMap, bool isDataLink) {
  QString last;
  if (OpenDataBase(last, true)) {
    frmSelectLayer picker;
    picker.TypeKey = 1;
    picker.MoOpenShp1 = this;
    picker.Map1 = &myMap;
    picker.exec();
  } else if (isDataLink) {
    DataLink(myMap, true);
  }
}

void MoOpenShp::OpenShp(mo::Map& myMap, std::optional<mo::Symbol>& mySymbol) {
  const QString path = ShowOpenFile(QStringLiteral("SHP文件"), QStringLiteral("SHP"), QString(),
                                    QStringLiteral("请选择打开文件的位置"), 0, QString());
  if (path.isEmpty()) return;
  // Added visible but without a refresh, so redrawing is left to the caller. mySymbol may come
  // back filled.
  AddToMap2(myMap, path, mySymbol, false, true);
}

// For "D:/data/roads.shp" this gives "roads", the name GetLayer expects and extends with ".shp" or
// ".xml" itself.
QString MoOpenShp::PathToName(const QString& path) { return myVBFile().PathToNameShort(path); }

QString MoOpenShp::PathToFolder(const QString& path) { return myVBFile().ToPath(path); }

QString MoOpenShp::ShowOpenFile(const QString& filterName, const QString& extension,
                                const QString& filter, const QString& title, int filterIndex,
                                const QString& initDir) {
  return frmDataLink::OpenFile(filterName, extension, filter, title, filterIndex, initDir);
}

QString MoOpenShp::BrowseFolder() {
  frmDataLink host;  // never shown: the owner of the folder browser
  // Cancelling and an empty choice both return "", which DataLink takes as nothing chosen.
  if (!host.CommonDialog1->ShowFolder(QStringLiteral("选择目录："), &host)) return QString();
  QString folder = host.CommonDialog1->FileName();
  if (folder.isEmpty()) return QString();
  if (!EndsWithSeparator(folder)) folder += u'/';
  return folder;
}

bool MoOpenShp::WriteLines(const QString& path, const QStringList& lines) {
  // No lines counts as success without touching the disk, so a file already at path keeps its
  // content.
  if (lines.isEmpty()) return true;
  return myVBFile().OutputText(path, lines);
}

QStringList MoOpenShp::ReadLines(const QString& path) { return myVBFile().InputText(path); }
