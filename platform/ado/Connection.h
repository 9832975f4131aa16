#pragma once
// A database connection, as ADO's Connection object. The provider is chosen
// from the connection string:
//   Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>;…;Jet OLEDB:Database password=<pw|Null>
//       a SQLite file under the same name, spoken to in the Jet dialect;
//       with ";Mode=Read" opened read-only (every write refused);
//   Provider=SQLOLEDB.1;Password=…;User ID=…;Data Source=<server>  (also OraOLEDB…)
//       a database server through ODBC (see RegisterServer); an empty Data
//       Source is the embedded default registered for "";
//   Provider=MSDASQL.1;Driver=Microsoft Visual Foxpro Driver;SourceDB=<folder>;SourceType=DBF
//       the .dbf files of a folder as tables.
// Copies share one connection, as object references do. Nothing is thrown:
// operations answer false and keep the provider's error in LastError().

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/ado/Recordset.h"
#include "platform/ado/Types.h"

namespace ado {

namespace jet {
struct InsertRow;
}

// E_FAIL and Error are in Types.h (recordsets report errors too).

// A database server as the installation's settings describe it. A server
// named in a connection string's Data Source is looked up here; one that was
// never registered is reached with the default driver (FreeTDS).
struct ServerTarget {
  QString odbcDriver;   // "FreeTDS", "PostgreSQL Unicode", …; empty with sqliteFile
  QString host;         // empty: the Data Source itself
  int port = 0;         // 0: the driver's default
  QString database;     // empty: the login's default database
  // The embedded default: a SQLite file standing in for the server. Its
  // tables are reached with the owner prefix (qovantrel.T) as on the server.
  QString sqliteFile;
  QString schema;       // the owner that sqliteFile stands for ("qovantrel")
  // Not empty: the settings of this server are wrong; every open fails with
  // this text (naming the setting) and nothing is tried on the network.
  QString refusal;
  // Further "key=value" pairs handed to the ODBC driver as they are (for
  // example psqlODBC's Protocol=7.4-1, which rolls the whole transaction
  // back on an error as SQL Server does under XACT_ABORT). Set by code only.
  QString driverOptions;
};
void RegisterServer(const QString& dataSource, const ServerTarget& target);
void UnregisterServer(const QString& dataSource);

enum SchemaEnum : int { adSchemaTables = 20 };

class Connection {
 public:
  // A new, closed connection object.
  Connection();

  QString ConnectionString() const;
  void SetConnectionString(const QString& s);
  int ConnectionTimeout() const;
  void SetConnectionTimeout(int seconds);

  // Opens with `connectionString`, or with ConnectionString() when it is
  // empty. False on failure (LastError() tells why).
  bool Open(const QString& connectionString = QString());
  void Close();
  int State() const;  // adStateOpen or adStateClosed

  // Runs a statement that returns no rows.
  bool Execute(const QString& sql, qint64* recordsAffected = nullptr);
  // The same with `params` bound to the statement's parameter marks ("?") in
  // order: texts, whole and decimal numbers, booleans, dates, bytes; an
  // invalid QVariant is NULL. Fails when the marks and the values differ in
  // number.
  bool Execute(const QString& sql, const QVariantList& params, qint64* recordsAffected = nullptr);
  // Execute of an insert of one row whose builder has taken it apart already
  // (`row` as jet::SplitInsert gives it for `sql`), so that a provider that
  // binds the values need not read the text again. The same results as
  // Execute(sql). A row that carries its target comes without `sql` (empty):
  // its text is made from the row (jet::InsertText) only where one is run.
  bool ExecuteInsertRow(const QString& sql, const jet::InsertRow& row,
                        qint64* recordsAffected = nullptr);
  // Runs a query into a client-side snapshot: all rows read, the first row
  // current. A recordset whose rows come from one table keeps the table's
  // key, so that AddNew/Update/Delete and field assignments are written back.
  bool OpenRecordset(const QString& sql, Recordset* rs);
  // The same with `params` bound to the statement's parameter marks ("?") in
  // order, so that values never become part of the statement's text.
  bool OpenRecordset(const QString& sql, const QVariantList& params, Recordset* rs);
  // Reads a query's rows forward only, one at a time, without keeping them:
  // cheaper than a recordset for one pass over many rows. `columns` gets the
  // column names before the first row reaches `row`, which sees the row's
  // values in that order (valid during the call only) and returns false to
  // stop. `params` are bound as OpenRecordset binds them.
  bool ReadRows(const QString& sql, const QVariantList& params, QStringList* columns,
                const std::function<bool(const QVector<QVariant>&)>& row);
  // adSchemaTables: fields TABLE_NAME and TABLE_TYPE ("TABLE", "VIEW",
  // "SYSTEM TABLE", …), in the provider's order.
  Recordset OpenSchema(SchemaEnum schema);

  bool BeginTrans();
  bool CommitTrans();
  bool RollbackTrans();
  // True when the database itself rolled back the transaction begun, after a
  // failure (a full disk, an I/O error): nothing of it is kept, and every
  // statement fails until RollbackTrans (which then succeeds) or CommitTrans
  // (which fails) has ended each level begun.
  bool TransactionLost() const;

  // The error of the last failed operation (Number 0 after a success).
  Error LastError() const;

  // Identifies the schema the connection sees, so that what a caller learned
  // about tables (their fields and types) is kept only while it holds: two
  // stamps differ when a table may have changed since (a statement of this
  // or another connection created, altered or dropped something, a rollback
  // may have undone that, the connection was opened again). A stamp that is
  // not `known` (a closed connection, a provider that cannot tell) matches
  // none.
  struct SchemaStamp {
    bool known = false;
    quint64 opened = 0, changes = 0;
    qint64 version = 0;
    bool operator==(const SchemaStamp& o) const {
      return known && o.known && opened == o.opened && changes == o.changes && version == o.version;
    }
    bool operator!=(const SchemaStamp& o) const { return !(*this == o); }
  };
  SchemaStamp Schema() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> mImpl;
};

}  // namespace ado
