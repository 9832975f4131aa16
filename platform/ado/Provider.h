#pragma once
// What a data source provides to Connection and Recordset (internal to the
// ado layer). One provider instance serves one open connection.

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

#include "platform/ado/Connection.h"
#include "platform/ado/JetDialect.h"
#include "platform/ado/RecordsetData.h"

namespace ado::detail {

// The connection string split into its keys (names compared ignoring case,
// values as written).
class ConnectionParams {
 public:
  static ConnectionParams Parse(const QString& connectionString);
  QString Value(const QString& key) const;  // "" when absent
  bool Has(const QString& key) const;
  QString Provider() const { return Value(QStringLiteral("Provider")); }
 private:
  QMap<QString, QString> mValues;  // lower-cased key -> value
};

struct TableEntry {
  QString name;
  QString type;  // "TABLE", "VIEW", "SYSTEM TABLE"
};

class Provider {
 public:
  virtual ~Provider() = default;

  virtual bool Open(const ConnectionParams& params, int timeoutSeconds, Error* error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  virtual bool Execute(const QString& sql, qint64* affected, Error* error) = 0;
  // Execute with values bound to the statement's parameter marks ("?"), in
  // order; a provider that cannot bind refuses any value.
  virtual bool ExecuteBound(const QString& sql, const QVariantList& params, qint64* affected,
                            Error* error);
  // Execute of an insert of one row already taken apart (`row`, as
  // jet::SplitInsert gives it for `sql`, or carrying its target without
  // `sql`). By default the text is run.
  virtual bool ExecuteInsertRow(const QString& sql, const jet::InsertRow& row,
                                qint64* affected, Error* error) {
    return Execute(row.target.isNull() ? sql : jet::InsertText(row), affected, error);
  }
  // Fills `out` with the fields (ADO type codes, defined sizes, attributes)
  // and every row. When the rows come from one table with a key, sets
  // out->source so that the recordset can write rows back.
  virtual bool Query(const QString& sql, RecordsetData* out, Error* error) = 0;
  // Query with values bound to the statement's parameter marks ("?"), in
  // order; a provider that cannot bind refuses any value.
  virtual bool QueryBound(const QString& sql, const QVariantList& params, RecordsetData* out,
                          Error* error);
  // QueryBound forward only: out gets the fields (set before the first row
  // reaches `sink`), the rows go to `sink` one by one. By default the rows
  // are read whole first.
  virtual bool ReadRows(const QString& sql, const QVariantList& params, RecordsetData* out,
                        const RowSink& sink, Error* error);
  virtual bool Tables(QVector<TableEntry>* out, Error* error) = 0;

  virtual bool BeginTrans(Error* error) = 0;
  virtual bool CommitTrans(Error* error) = 0;
  virtual bool RollbackTrans(Error* error) = 0;
  // True when the database rolled back the transaction begun on its own
  // after a failure, and refuses every statement until the caller has
  // rolled back (see SqliteSession).
  virtual bool TransactionLost() const { return false; }
  // The texts of a statement refused in a lost transaction and of its
  // failed commit; reason is the failure after which it was lost.
  static QString LostTransactionText(const QString& reason) {
    return QStringLiteral("The transaction was rolled back by the database after a failure (%1); "
                          "nothing more runs until it is rolled back.")
        .arg(reason);
  }
  static QString LostCommitText(const QString& reason) {
    return QStringLiteral("The transaction was rolled back by the database after a failure (%1); "
                          "nothing of it was kept.")
        .arg(reason);
  }

  // Where the schema stands: *changes counts this connection's statements
  // that may have changed it, *version is the version the database keeps
  // (moved by any connection). False when the provider cannot tell.
  virtual bool SchemaStamp(quint64* /*changes*/, qint64* /*version*/, Error* /*error*/) {
    return false;
  }
};

// The provider for a connection string; null with *error set when the
// provider named is not one this layer has.
std::unique_ptr<Provider> CreateProvider(const ConnectionParams& params, Error* error);

// Providers (each in its own file).
std::unique_ptr<Provider> CreateJetProvider();     // SQLite with the Jet dialect
std::unique_ptr<Provider> CreateServerProvider();  // ODBC, or the embedded SQLite default
std::unique_ptr<Provider> CreateDbfProvider();     // a folder of .dbf tables
// The embedded stand-in of a server: target.sqliteFile reached as schema
// target.schema (used by the server provider for such targets).
std::unique_ptr<Provider> CreateEmbeddedServerProvider(const ServerTarget& target);
// The target registered for a Data Source (the default driver when none).
ServerTarget LookupServer(const QString& dataSource);

}  // namespace ado::detail
