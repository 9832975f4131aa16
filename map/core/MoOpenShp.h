#pragma once
// Shapefiles of a folder as map layers, through one data connection to the
// folder. Every layer made here carries the layer identity (Name the file
// name without extension, Tag the folder ending in a separator) and the
// symbol of its symbol file <Tag><Name>.xml; a file without a readable
// symbol file gets the default symbol of its shape type and a new symbol
// file holding it. No operation shows a message, but for a shapefile that
// is there and cannot be read (a damaged set): it gives no layer, says why
// in the box "错误信息" and writes nothing beside the file.
//
// Symbols are passed in and out as std::optional<mo::Symbol>&: empty means
// "none given", and on return it holds the symbol applied to the layer.
// Overloads without a symbol give none and drop the one applied.
//
// Callers make a new object for each use. The folder dialog, the open-file
// dialog and the layer picker (DataLink, SelectLayer, OpenShp) are reached
// by no command of the program.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/mo/DataConnection.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"

namespace mo {
class Map;
}

class MoOpenShp {
 public:
  MoOpenShp();
  ~MoOpenShp();
  MoOpenShp(const MoOpenShp&) = delete;
  MoOpenShp& operator=(const MoOpenShp&) = delete;

  // The connection to the folder, created on first use; its Database is the
  // folder connected last.
  mo::DataConnection& myDataConnection();

  // Points the connection at the folder `Path` and connects it. A non-empty
  // Path without a trailing separator gets "/" (also in the caller's
  // variable). OpenAgain drops the connection first, so the folder's files
  // are listed anew. While still connected, the connection is kept (true at
  // once) when Path is empty or equals the folder used last exactly (case
  // counts); another folder drops it. A non-blank Path becomes the folder
  // used last; an empty one means that folder. True when connected.
  bool OpenDataBase(QString& Path, bool OpenAgain);
  // The shapefiles of the folder used last (without extension, in the
  // connection's order), connected afresh, under the hourglass; empty when
  // it cannot connect.
  QStringList TabelNames();
  // The records of GetLayer2(Path); null without that layer.
  std::shared_ptr<mo::Recordset> GetRecordset(const QString& Path);
  // The layer of the shapefile at the full path `Path` (its folder connected
  // without OpenAgain), with its symbol file's symbol.
  std::optional<mo::MapLayer> GetLayer2(const QString& Path);
  // The layer, not on any map, of the shapefile `name` (no extension) of the
  // folder used last, connected afresh. With no symbol given the symbol file
  // is read; when it gives none, the default symbol of the shape type is
  // applied and written to a new symbol file (the layer comes back whether
  // or not that write works). A given symbol is applied and no file is read
  // or written. Nothing when the folder cannot be connected or holds no such
  // file (then no symbol file is written).
  std::optional<mo::MapLayer> GetLayer(const QString& name, std::optional<mo::Symbol>& mySymbol);
  std::optional<mo::MapLayer> GetLayer(const QString& name);
  // GetLayer(name, mySymbol) of the folder used last put on top of myMap's
  // layers; the map refreshed when isRefresh. Nothing happens without a
  // layer.
  void AddToMap1(mo::Map& myMap, const QString& name, std::optional<mo::Symbol>& mySymbol,
                 bool isRefresh);
  void AddToMap1(mo::Map& myMap, const QString& name, bool isRefresh);
  // The shapefile at the full path `Path` (its folder connected afresh) put
  // on top of myMap's layers, hidden unless Visible, the map refreshed when
  // isRefresh. The layer added; nothing, and the map unchanged, when the
  // folder cannot be connected, the file is not there or the map refuses it.
  std::optional<mo::MapLayer> AddToMap2(mo::Map& myMap, const QString& Path,
                                        std::optional<mo::Symbol>& mySymbol, bool isRefresh,
                                        bool Visible);
  std::optional<mo::MapLayer> AddToMap2(mo::Map& myMap, const QString& Path, bool isRefresh,
                                        bool Visible);
  // The user picks a folder; when one is picked and connects, and
  // isSelectLayer, the layer picker follows. Cancelling does nothing.
  void DataLink(mo::Map& myMap, bool isSelectLayer);
  // The layer picker (modal) over the folder used last when it connects;
  // otherwise, with isDataLink, DataLink(myMap, true).
  void SelectLayer(mo::Map& myMap, bool isDataLink);
  // The user picks one shapefile, added with AddToMap2 (no refresh,
  // visible). A cancelled dialog does nothing.
  void OpenShp(mo::Map& myMap, std::optional<mo::Symbol>& mySymbol);

  // The folder used last, ending in a separator; "" until a non-blank folder
  // was given.
  QString FolderPath() const { return myFolderPath; }

 private:
  // The file name without folder and extension, and the folder with its
  // trailing separator ("" for a bare name).
  static QString PathToName(const QString& path);
  static QString PathToFolder(const QString& path);
  // The open-file dialog of frmDataLink; the chosen path trimmed, "" when
  // cancelled.
  static QString ShowOpenFile(const QString& filterName, const QString& extension,
                              const QString& filter, const QString& title, int filterIndex,
                              const QString& initDir);
  // The folder browser "选择目录：" (file-system folders only), owned by a
  // hidden frmDataLink: the chosen folder ending in a separator (a root such
  // as "/" or "C:\" keeps its one), "" when cancelled.
  static QString BrowseFolder();
  // Line files as the map helper reads and writes them.
  static bool WriteLines(const QString& path, const QStringList& lines);
  static QStringList ReadLines(const QString& path);

  std::unique_ptr<mo::DataConnection> mConnection;
  QString myFolderPath;
};
