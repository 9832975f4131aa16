/*
 * Connects to a spatial database server with six remembered texts and turns its tables into map
 * layers. TabelNames, GetLayer and SelectLayer first call OpenDataBase with six empty texts, which
 * returns at once when connected and otherwise tries again with the remembered ones. DataLink
 * clears those texts and hands this object to the connection dialog. The object's own mConnected
 * flag, changed only in OpenDataBase and Disconnect, decides whether a connection counts as open.
 */
#include "map/core/MoOpenSDE.h"

#include "map/core/WaitCursor.h"
#include "map/core/frmDataLink.h"
#include "map/core/frmSelectLayer.h"
#include "map/display/MoSymbol.h"
#include "platform/mo/Map.h"

namespace {

MoOpenSDE::Connector& InstalledConnector() {
  // One function for the whole process, created empty at the first call.
  static MoOpenSDE::Connector connector;
  return connector;
}

bool IsBlank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

MoOpenSDE::MoOpenSDE() = default;
MoOpenSDE::~MoOpenSDE() = default;

MoOpenSDE::Connector MoOpenSDE::SetConnector(Connector connector) {
  // The old function is moved out and the slot is assigned straight afterwards, because a
  // moved-from std::function has no defined content.
  Connector before = std::move(InstalledConnector());
  InstalledConnector() = std::move(connector);
  return before;
}

mo::DataConnection& MoOpenSDE::myDataConnection() {
  if (!mConnection) mConnection = std::make_unique<mo::DataConnection>();
  return *mConnection;
}

void MoOpenSDE::Disconnect() {
  myDataConnection().Disconnect();
  mConnected = false;
}

bool MoOpenSDE::OpenDataBase(const QString& Server, const QString& Instance,
                             const QString& Database, const QString& User, const QString& Password,
                             const QString& SDEVersion) {
  // The two arrays must list the texts in the same order: index i pairs an argument with its
  // member in both loops below.
  const QString given[] = {Server, Instance, Database, User, Password, SDEVersion};
  QString* kept[] = {&mServer, &mInstance, &mDatabase, &mUser, &mPassword, &mSDEVersion};

  if (mConnected) {
    // All six texts are compared, so a partial call can reconnect: passing only the remembered
    // User still differs when the remembered Server is not empty.
    bool anyGiven = false, anyDiffers = false;
    for (int i = 0; i < 6; ++i) {
      anyGiven = anyGiven || !given[i].isEmpty();
      anyDiffers = anyDiffers || given[i] != *kept[i];
    }
    // Nothing new, or exactly the remembered texts: keep the connection.
    if (!anyGiven || !anyDiffers) return true;
    Disconnect();
  }
  // A text of spaces counts as given in the test above but is not stored here, so it forces a
  // reconnect with the old value.
  for (int i = 0; i < 6; ++i)
    if (!IsBlank(given[i])) *kept[i] = given[i];

  WaitCursor wait;
  mo::DataConnection& c = myDataConnection();
  c.SetServer(mSDEVersion + u':' + mServer);
  c.SetUser(mUser);
  c.SetPassword(mPassword);
  QString database = QStringLiteral("Instance=") + mInstance;
  if (!mDatabase.isEmpty()) database += QStringLiteral(";database=") + mDatabase;
  c.SetDatabase(database);
  const Connector& connector = InstalledConnector();
  // An empty std::function tests false, which selects the connection's own Connect.
  mConnected = connector ? connector(c) : c.Connect();
  return mConnected;
}

QStringList MoOpenSDE::TabelNames() {
  if (!OpenDataBase({}, {}, {}, {}, {}, {})) return {};
  WaitCursor wait;
  return myDataConnection().GeoDatasets();
}

std::optional<mo::MapLayer> MoOpenSDE::GetLayer(const QString& Name,
                                                const std::optional<mo::Symbol>& mySymbol) {
  if (!OpenDataBase({}, {}, {}, {}, {}, {})) return std::nullopt;
  std::shared_ptr<mo::GeoDataset> table = myDataConnection().FindGeoDataset(Name);
  if (!table) return std::nullopt;
  mo::MapLayer layer;
  layer.SetGeoDataset(std::move(table));
  layer.SetName(Name);
  if (mySymbol) {
    // The caller's symbol is const, so the layer is styled from a copy.
    mo::Symbol symbol = *mySymbol;
    MoSymbol().SetLayerSymbol(layer, symbol);
  }
  return layer;
}

void MoOpenSDE::AddToMap(mo::Map& myMap, const QString& Name,
                         const std::optional<mo::Symbol>& mySymbol, bool isRefresh) {
  std::optional<mo::MapLayer> layer = GetLayer(Name, mySymbol);
  if (!layer) return;
  myMap.Layers().Add(*layer);
  if (isRefresh) myMap.Refresh();
}

void MoOpenSDE::DataLink(mo::Map& myMap, bool isSelectLayer) {
  // Cleared before the dialog, because OpenDataBase keeps the old value for a blank argument; a
  // field left blank would otherwise bring back the earlier server's text.
  for (QString* s : {&mServer, &mInstance, &mDatabase, &mUser, &mPassword, &mSDEVersion})
    s->clear();
  Disconnect();
  {
    // The inner block destroys the dialog before the layer picker opens.
    frmDataLink dialog;
    dialog.MoOpenSDE1 = this;
    dialog.exec();
  }
  // Passing false ends the chain: SelectLayer may call DataLink, which calls SelectLayer once
  // more, and that call cannot open the dialog again.
  if (isSelectLayer) SelectLayer(myMap, false);
}

void MoOpenSDE::SelectLayer(mo::Map& myMap, bool isDataLink) {
  if (OpenDataBase({}, {}, {}, {}, {}, {})) {
    frmSelectLayer picker;
    // TypeKey 0 goes with MoOpenSDE1; the shapefile opener passes 1 with MoOpenShp1.
    picker.TypeKey = 0;
    picker.MoOpenSDE1 = this;
    picker.Map1 = &myMap;
    picker.exec();
  } else if (isDataLink) {
    DataLink(myMap, true);
  }
}
