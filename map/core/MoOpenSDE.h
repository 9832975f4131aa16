#pragma once
// Layers from a spatial database server: one data connection made with six
// connection texts (server, instance, database, user, password, server
// version), the server's tables, a map layer of one table, and the two
// windows of the workflow — the connection dialog frmDataLink and the layer
// picker frmSelectLayer.
//
// The connection texts the data connection receives:
//   Server   <version>:<server>
//   User     <user>,  Password <password>
//   Database Instance=<instance>[;database=<database>] (the part in brackets
//            only when a database is remembered)
// The password is passed to the connection only; it is never shown or
// logged.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/mo/DataConnection.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Symbol.h"

namespace mo {
class Map;
}

class MoOpenSDE {
 public:
  MoOpenSDE();
  ~MoOpenSDE();
  MoOpenSDE(const MoOpenSDE&) = delete;
  MoOpenSDE& operator=(const MoOpenSDE&) = delete;

  // The connection to the server, created on first use.
  mo::DataConnection& myDataConnection();

  // Connects with the given texts. While connected: true at once when all
  // six are empty or every one equals the remembered value of its kind;
  // otherwise the connection is dropped first. Then each argument that is
  // not blank becomes the remembered value of its kind (a blank one keeps
  // it), the connection gets the texts above and connects, under the
  // hourglass. True when connected. No message.
  bool OpenDataBase(const QString& Server, const QString& Instance, const QString& Database,
                    const QString& User, const QString& Password, const QString& SDEVersion);
  // The server's tables in its order, with the remembered texts; empty when
  // no connection can be made.
  QStringList TabelNames();
  // A new layer (Name = the table, no Tag) on the table `Name`, with
  // `mySymbol` applied when one is given; no symbol file is read or
  // written. Nothing when no connection can be made or there is no such
  // table.
  std::optional<mo::MapLayer> GetLayer(const QString& Name,
                                       const std::optional<mo::Symbol>& mySymbol = std::nullopt);
  // Puts GetLayer's layer on top of myMap's layers and refreshes the map
  // when isRefresh; nothing happens without a layer.
  void AddToMap(mo::Map& myMap, const QString& Name, const std::optional<mo::Symbol>& mySymbol,
                bool isRefresh);
  // Forgets the remembered texts, drops the connection and shows the
  // connection dialog modally; afterwards, with isSelectLayer, the layer
  // picker (SelectLayer without a second dialog).
  void DataLink(mo::Map& myMap, bool isSelectLayer);
  // The layer picker over the server's tables when a connection can be
  // made; otherwise, with isDataLink, DataLink(myMap, true).
  void SelectLayer(mo::Map& myMap, bool isDataLink);

  // Whether the connection is made (the last connect succeeded and nothing
  // dropped it since).
  bool Connected() const { return mConnected; }
  // The remembered texts (the password is for the connection only).
  QString Server() const { return mServer; }
  QString Instance() const { return mInstance; }
  QString Database() const { return mDatabase; }
  QString User() const { return mUser; }
  QString Password() const { return mPassword; }
  QString SDEVersion() const { return mSDEVersion; }

  // How the data connection is connected: its own Connect unless a stand-in
  // is installed (tests without a server: it sees the texts the opener set
  // and answers for the server). Process-wide; an empty function restores
  // the connection's own. Returns the one installed before.
  using Connector = std::function<bool(mo::DataConnection&)>;
  static Connector SetConnector(Connector connector);

 private:
  void Disconnect();

  std::unique_ptr<mo::DataConnection> mConnection;
  bool mConnected = false;
  QString mServer, mInstance, mDatabase, mUser, mPassword, mSDEVersion;
};
