// The provider of Provider=SQLOLEDB.1 / OraOLEDB connection strings: a
// database server reached through ODBC (FreeTDS for SQL Server, psqlODBC for
// PostgreSQL), or the embedded SQLite stand-in when the Data Source is
// registered with one.

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QRegularExpression>

#include "platform/ado/Odbc.h"
#include "platform/ado/Provider.h"
#include "platform/ado/Types.h"

namespace ado::detail {

namespace {

enum class DriverKind { FreeTds, PostgreSql, Other };

DriverKind KindOf(const QString& driver) {
  const QString d = driver.toLower();
  if (d.contains(QLatin1String("freetds")) || d.contains(QLatin1String("tds")))
    return DriverKind::FreeTds;
  if (d.contains(QLatin1String("postgres")) || d.contains(QLatin1String("psql")))
    return DriverKind::PostgreSql;
  return DriverKind::Other;
}

// The ADO type code, defined size and attributes of a column.
FieldDef FieldOf(const odbc::ColumnInfo& c) {
  FieldDef f;
  f.name = c.name;
  int attr = c.nullable ? (adFldIsNullable | adFldMayBeNull) : 0;
  attr |= adFldUnknownUpdatable;
  auto fixed = [&](int type, qint64 size) {
    f.type = type;
    f.definedSize = size;
    attr |= adFldFixed;
  };
  switch (c.sqlType) {
    case SQL_CHAR:
    case SQL_WCHAR: fixed(adWChar, c.columnSize); break;
    case SQL_VARCHAR:
    case SQL_WVARCHAR: f.type = adVarWChar; f.definedSize = c.columnSize; break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      f.type = adLongVarWChar;
      f.definedSize = c.columnSize > 0 ? c.columnSize : 1073741823;
      attr |= adFldLong;
      break;
    case SQL_TINYINT: fixed(adUnsignedTinyInt, 1); break;
    case SQL_SMALLINT: fixed(adSmallInt, 2); break;
    case SQL_INTEGER: fixed(adInteger, 4); break;
    case SQL_BIGINT: fixed(adBigInt, 8); break;
    case SQL_REAL: fixed(adSingle, 4); break;
    case SQL_FLOAT:
    case SQL_DOUBLE: fixed(adDouble, 8); break;
    case SQL_NUMERIC:
    case SQL_DECIMAL: fixed(adNumeric, 19); break;
    case SQL_BIT: fixed(adBoolean, 2); break;
    case SQL_TYPE_DATE:
    case SQL_DATE: fixed(adDBDate, 6); break;
    case SQL_TYPE_TIME:
    case SQL_TIME: fixed(adDBTime, 6); break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: fixed(adDBTimeStamp, 16); break;
    case SQL_GUID: fixed(adGUID, 16); break;
    case SQL_BINARY: fixed(adBinary, c.columnSize); break;
    case SQL_VARBINARY: f.type = adVarBinary; f.definedSize = c.columnSize; break;
    case SQL_LONGVARBINARY:
      f.type = adLongVarBinary;
      f.definedSize = c.columnSize > 0 ? c.columnSize : 2147483647;
      attr |= adFldLong;
      break;
    default:  // read as text
      f.type = adVarWChar;
      f.definedSize = c.columnSize;
      break;
  }
  f.attributes = attr;
  return f;
}

class ServerProvider final : public Provider {
 public:
  bool Open(const ConnectionParams& params, int timeoutSeconds, Error* error) override;
  void Close() override;
  bool IsOpen() const override;
  bool Execute(const QString& sql, qint64* affected, Error* error) override;
  bool Query(const QString& sql, RecordsetData* out, Error* error) override;
  bool ExecuteBound(const QString& sql, const QVariantList& params, qint64* affected,
                    Error* error) override;
  bool QueryBound(const QString& sql, const QVariantList& params, RecordsetData* out,
                  Error* error) override;
  bool Tables(QVector<TableEntry>* out, Error* error) override;
  bool BeginTrans(Error* error) override;
  bool CommitTrans(Error* error) override;
  bool RollbackTrans(Error* error) override;
  bool TransactionLost() const override { return mEmbedded ? mEmbedded->TransactionLost() : mLost; }
  // Known for the embedded stand-in only: a server's schema may be changed by
  // any client, unseen.
  bool SchemaStamp(quint64* changes, qint64* version, Error* error) override {
    return mEmbedded && mEmbedded->SchemaStamp(changes, version, error);
  }

 private:
  QString ConnectionStringFor(const ServerTarget& target, const QString& dataSource,
                              const QString& catalog, const QString& user) const;
  // The driver's diagnostics as an Error: a lost connection as E_FAIL, a
  // broken constraint as an integrity violation, every other failure as an
  // error in the command. Never holds the password.
  void Report(const odbc::Status& status, bool connecting, Error* error) const;
  bool NotOpen(Error* error) const;
  // A server may end a transaction itself after a failure in it (SQL Server
  // under XACT_ABORT, psqlODBC rolling back on an error); the next statement
  // would then run in a new transaction that the commit keeps. After each
  // failure in a transaction the server is asked whether the one begun
  // still runs; when it does not, the transaction is lost: every statement
  // is refused until the caller rolls back, and its commit fails.
  void NoteEndedTransaction(const Error& failure);
  // Whether the transaction begun by BeginTrans still runs on the server.
  bool TransactionRuns();
  // The first value of a one-row query; false when it fails.
  bool Scalar(const QString& sql, QVariant* value);
  bool CheckNotLost(Error* error) const;
  // Runs `run` unless the transaction is lost, and notes a transaction the
  // server ended when it fails.
  template <class F>
  bool Checked(Error* error, const F& run) {
    if (!CheckNotLost(error)) return false;
    Error e;
    if (run(&e)) {
      if (error) *error = Error();
      return true;
    }
    NoteEndedTransaction(e);
    if (error) *error = e;
    return false;
  }
  // Ends the transaction on the server and goes back to autocommit.
  void EndTransactionMode();
  // Execute, QueryBound and Tables on the server, before the failure check.
  bool RunExecute(const QString& sql, const QVariantList& params, qint64* affected, Error* error);
  bool RunQuery(const QString& sql, const QVariantList& params, RecordsetData* out, Error* error);
  bool RunTables(QVector<TableEntry>* out, Error* error);

  std::unique_ptr<Provider> mEmbedded;
  std::unique_ptr<odbc::DbConnection> mDb;
  QString mPassword;  // kept only to keep it out of error texts
  bool mInTransaction = false;
  DriverKind mKind = DriverKind::Other;
  QVariant mTransactionId;  // PostgreSQL: the id the server gave the transaction
  bool mLost = false;
  QString mLostReason;
};

QString ServerProvider::ConnectionStringFor(const ServerTarget& target, const QString& dataSource,
                                            const QString& catalog, const QString& user) const {
  QString host = target.host.isEmpty() ? dataSource.trimmed() : target.host;
  int port = target.port;
  const DriverKind kind = KindOf(target.odbcDriver);
  // SQL Server's "host,port" form.
  if (port == 0 && host.contains(QLatin1Char(','))) {
    bool ok = false;
    int p = host.section(QLatin1Char(','), 1).trimmed().toInt(&ok);
    if (ok && p > 0) {
      port = p;
      host = host.section(QLatin1Char(','), 0, 0).trimmed();
    }
  }
  const QString database = catalog.isEmpty() ? target.database : catalog;

  QStringList parts;
  parts << QStringLiteral("Driver={%1}").arg(target.odbcDriver);
  parts << QStringLiteral("Server=") + odbc::QuoteValue(host);
  if (port > 0) parts << QStringLiteral("Port=%1").arg(port);
  if (kind == DriverKind::FreeTds) {
    parts << QStringLiteral("TDS_Version=7.3") << QStringLiteral("ClientCharset=UTF-8");
  }
  if (!database.isEmpty()) parts << QStringLiteral("Database=") + odbc::QuoteValue(database);
  if (!target.driverOptions.isEmpty()) parts << target.driverOptions;
  parts << QStringLiteral("Uid=") + odbc::QuoteValue(user);
  parts << QStringLiteral("Pwd=") + odbc::QuoteValue(mPassword);
  if (kind == DriverKind::PostgreSql) {
    // Booleans as SQL_BIT, not as text; varchar(n) of any length as a
    // varchar with its length (not as a long text); no driver log files.
    parts << QStringLiteral("BoolsAsChar=0") << QStringLiteral("MaxVarcharSize=10485760")
          << QStringLiteral("CommLog=0") << QStringLiteral("Debug=0");
  }
  return parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

bool ServerProvider::Open(const ConnectionParams& params, int timeoutSeconds, Error* error) {
  Close();
  const QString dataSource = params.Value(QStringLiteral("Data Source"));
  const ServerTarget target = LookupServer(dataSource);
  if (!target.refusal.isEmpty()) {
    if (error) *error = {E_FAIL, target.refusal, QStringLiteral("ado")};
    return false;
  }
  if (!target.sqliteFile.isEmpty()) {
    mEmbedded = CreateEmbeddedServerProvider(target);
    if (!mEmbedded) {
      if (error) *error = {E_FAIL, QStringLiteral("no embedded database provider"), QStringLiteral("ado")};
      return false;
    }
    return mEmbedded->Open(params, timeoutSeconds, error);
  }

  mPassword = params.Value(QStringLiteral("Password"));
  if (mPassword.isEmpty()) mPassword = params.Value(QStringLiteral("Pwd"));
  QString user = params.Value(QStringLiteral("User ID"));
  if (user.isEmpty()) user = params.Value(QStringLiteral("Uid"));
  const QString catalog = params.Value(QStringLiteral("Initial Catalog"));

  if (target.odbcDriver.isEmpty()) {
    if (error) *error = {E_FAIL, QStringLiteral("no ODBC driver is set for the server"), QStringLiteral("ado")};
    return false;
  }
  auto db = std::make_unique<odbc::DbConnection>();
  if (!db->Connect(ConnectionStringFor(target, dataSource, catalog, user), timeoutSeconds)) {
    Report(db->LastStatus(), true, error);
    mPassword.clear();
    return false;
  }
  mDb = std::move(db);
  mKind = KindOf(target.odbcDriver);
  if (error) *error = Error();
  return true;
}

void ServerProvider::Close() {
  if (mEmbedded) {
    mEmbedded->Close();
    mEmbedded.reset();
  }
  mDb.reset();  // disconnects; an open transaction is rolled back by the server
  mInTransaction = false;
  mLost = false;
  mPassword.clear();
}

bool ServerProvider::IsOpen() const {
  if (mEmbedded) return mEmbedded->IsOpen();
  return mDb && mDb->IsConnected();
}

void ServerProvider::Report(const odbc::Status& status, bool connecting, Error* error) const {
  if (!error) return;
  const QString state = status.State();
  const bool lost = state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
                    (connecting && (state == QLatin1String("HYT00") || state == QLatin1String("HYT01")));
  QString text = status.Text();
  // Drivers may echo parts of the connection string; the password never
  // leaves this provider.
  if (mPassword.size() >= 3) text.replace(mPassword, QStringLiteral("******"));
  static const QRegularExpression pwd(QStringLiteral("(pwd|password)\\s*=\\s*(\\{[^}]*\\}|[^;]*)"),
                                      QRegularExpression::CaseInsensitiveOption);
  text.replace(pwd, QStringLiteral("\\1=******"));
  if (text.isEmpty()) text = connecting ? QStringLiteral("cannot connect to the server")
                                        : QStringLiteral("the server reported an error");
  error->Number = lost ? E_FAIL
                 : state.startsWith(QLatin1String("23")) ? DB_E_INTEGRITYVIOLATION
                                                        : DB_E_ERRORSINCOMMAND;
  error->Description = text;
  error->Source = QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers");
}

bool ServerProvider::NotOpen(Error* error) const {
  if (error) *error = {E_FAIL, QStringLiteral("the connection is closed"), QStringLiteral("ado")};
  return false;
}

bool ServerProvider::Execute(const QString& sql, qint64* affected, Error* error) {
  return ExecuteBound(sql, {}, affected, error);
}

bool ServerProvider::ExecuteBound(const QString& sql, const QVariantList& params,
                                  qint64* affected, Error* error) {
  if (mEmbedded) return mEmbedded->ExecuteBound(sql, params, affected, error);
  if (!IsOpen()) return NotOpen(error);
  return Checked(error, [&](Error* e) { return RunExecute(sql, params, affected, e); });
}

bool ServerProvider::RunExecute(const QString& sql, const QVariantList& params, qint64* affected,
                                Error* error) {
  odbc::Statement st(*mDb);
  if (!st.IsValid() || !(params.isEmpty() ? st.ExecDirect(sql) : st.ExecBound(sql, params))) {
    Report(st.IsValid() ? st.LastStatus() : mDb->LastStatus(), false, error);
    return false;
  }
  qint64 n = st.RowCount();
  // Later results of a batch may carry its errors.
  while (st.MoreResults()) {
    qint64 more = st.RowCount();
    if (more > 0) n = (n > 0 ? n : 0) + more;
  }
  if (!st.LastStatus().ok) {
    Report(st.LastStatus(), false, error);
    return false;
  }
  if (affected) *affected = n;
  if (error) *error = Error();
  return true;
}

bool ServerProvider::Query(const QString& sql, RecordsetData* out, Error* error) {
  return QueryBound(sql, {}, out, error);
}

bool ServerProvider::QueryBound(const QString& sql, const QVariantList& params,
                                RecordsetData* out, Error* error) {
  if (mEmbedded) return mEmbedded->QueryBound(sql, params, out, error);
  if (!IsOpen()) return NotOpen(error);
  return Checked(error, [&](Error* e) { return RunQuery(sql, params, out, e); });
}

bool ServerProvider::RunQuery(const QString& sql, const QVariantList& params, RecordsetData* out,
                              Error* error) {
  odbc::Statement st(*mDb);
  if (!st.IsValid() || !(params.isEmpty() ? st.ExecDirect(sql) : st.ExecBound(sql, params))) {
    Report(st.IsValid() ? st.LastStatus() : mDb->LastStatus(), false, error);
    return false;
  }
  QVector<odbc::ColumnInfo> columns = st.Columns();
  // Skip results without columns (row counts of statements before the select).
  while (columns.isEmpty() && st.MoreResults()) columns = st.Columns();
  if (!st.LastStatus().ok) {
    Report(st.LastStatus(), false, error);
    return false;
  }
  RecordsetData data;
  data.fields.reserve(columns.size());
  for (const odbc::ColumnInfo& c : columns) data.fields.push_back(FieldOf(c));
  while (st.Fetch()) {
    QVector<QVariant> row;
    row.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
      bool ok = true;
      row.push_back(st.Value(i, columns[i], &ok));
      if (!ok) {
        Report(st.LastStatus(), false, error);
        return false;
      }
    }
    data.rows.push_back(std::move(row));
  }
  if (!st.LastStatus().ok) {
    Report(st.LastStatus(), false, error);
    return false;
  }
  data.open = true;
  data.position = data.rows.isEmpty() ? -1 : 0;
  *out = std::move(data);
  if (error) *error = Error();
  return true;
}

bool ServerProvider::Tables(QVector<TableEntry>* out, Error* error) {
  if (mEmbedded) return mEmbedded->Tables(out, error);
  if (!IsOpen()) return NotOpen(error);
  return Checked(error, [&](Error* e) { return RunTables(out, e); });
}

bool ServerProvider::RunTables(QVector<TableEntry>* out, Error* error) {
  odbc::Statement st(*mDb);
  if (!st.IsValid() || !st.Tables(QStringLiteral("TABLE,VIEW"))) {
    Report(st.IsValid() ? st.LastStatus() : mDb->LastStatus(), false, error);
    return false;
  }
  const QVector<odbc::ColumnInfo> columns = st.Columns();
  QVector<TableEntry> tables;
  while (columns.size() >= 4 && st.Fetch()) {
    TableEntry e;
    e.name = st.Value(2, columns[2]).toString();
    e.type = st.Value(3, columns[3]).toString().toUpper();
    tables.push_back(e);
  }
  if (!st.LastStatus().ok) {
    Report(st.LastStatus(), false, error);
    return false;
  }
  *out = std::move(tables);
  if (error) *error = Error();
  return true;
}

bool ServerProvider::BeginTrans(Error* error) {
  if (mEmbedded) return mEmbedded->BeginTrans(error);
  if (!IsOpen()) return NotOpen(error);
  if (!CheckNotLost(error)) return false;
  if (!mDb->SetAutoCommit(false)) {
    Report(mDb->LastStatus(), false, error);
    return false;
  }
  // PostgreSQL names the transaction by the id it gives it (which starts it);
  // a later failure is checked against that id.
  mTransactionId = QVariant();
  if (mKind == DriverKind::PostgreSql &&
      (!Scalar(QStringLiteral("SELECT txid_current()"), &mTransactionId) || mTransactionId.isNull())) {
    Report(mDb->LastStatus(), false, error);
    EndTransactionMode();
    return false;
  }
  mInTransaction = true;
  if (error) *error = Error();
  return true;
}

bool ServerProvider::Scalar(const QString& sql, QVariant* value) {
  odbc::Statement st(*mDb);
  if (!st.IsValid() || !st.ExecDirect(sql)) return false;
  const QVector<odbc::ColumnInfo> columns = st.Columns();
  if (columns.isEmpty() || !st.Fetch()) return false;
  bool ok = true;
  *value = st.Value(0, columns[0], &ok);
  return ok;
}

bool ServerProvider::TransactionRuns() {
  QVariant v;
  switch (mKind) {
    case DriverKind::FreeTds:
      // A select without a table starts no implicit transaction.
      return Scalar(QStringLiteral("SELECT @@TRANCOUNT"), &v) && v.toLongLong() > 0;
    case DriverKind::PostgreSql:
      // A server that refuses even this (an aborted transaction) has ended it
      // for all that can follow.
      return Scalar(QStringLiteral("SELECT txid_current_if_assigned()"), &v) && !v.isNull() &&
             v.toLongLong() == mTransactionId.toLongLong();
    case DriverKind::Other:
      break;
  }
  return true;  // a server that cannot be asked
}

void ServerProvider::NoteEndedTransaction(const Error& failure) {
  if (!mInTransaction || mLost || !IsOpen() || TransactionRuns()) return;
  mLost = true;
  mLostReason = failure.Description;
  // Whatever the question began on the server is undone at once.
  mDb->EndTransaction(false);
}

bool ServerProvider::CheckNotLost(Error* error) const {
  if (!mLost) return true;
  if (error)
    *error = {DB_E_ERRORSINCOMMAND, LostTransactionText(mLostReason),
              QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers")};
  return false;
}

void ServerProvider::EndTransactionMode() {
  mDb->EndTransaction(false);
  mDb->SetAutoCommit(true);
  mInTransaction = false;
  mTransactionId = QVariant();
}

bool ServerProvider::CommitTrans(Error* error) {
  if (mEmbedded) return mEmbedded->CommitTrans(error);
  if (!IsOpen()) return NotOpen(error);
  if (mLost) {
    if (error)
      *error = {DB_E_ERRORSINCOMMAND, LostCommitText(mLostReason),
                QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers")};
    EndTransactionMode();
    mLost = false;
    return false;
  }
  if (!mInTransaction) {
    if (error) *error = {DB_E_ERRORSINCOMMAND, QStringLiteral("no transaction is active"), QStringLiteral("ado")};
    return false;
  }
  const bool committed = mDb->EndTransaction(true);
  const odbc::Status status = mDb->LastStatus();
  mDb->SetAutoCommit(true);
  mInTransaction = false;
  if (!committed) {
    Report(status, false, error);
    return false;
  }
  if (error) *error = Error();
  return true;
}

bool ServerProvider::RollbackTrans(Error* error) {
  if (mEmbedded) return mEmbedded->RollbackTrans(error);
  if (!IsOpen()) return NotOpen(error);
  if (mLost) {  // the server has undone it already
    EndTransactionMode();
    mLost = false;
    if (error) *error = Error();
    return true;
  }
  if (!mInTransaction) {
    if (error) *error = {DB_E_ERRORSINCOMMAND, QStringLiteral("no transaction is active"), QStringLiteral("ado")};
    return false;
  }
  const bool rolledBack = mDb->EndTransaction(false);
  const odbc::Status status = mDb->LastStatus();
  mDb->SetAutoCommit(true);
  mInTransaction = false;
  if (!rolledBack) {
    Report(status, false, error);
    return false;
  }
  if (error) *error = Error();
  return true;
}

}  // namespace

std::unique_ptr<Provider> CreateServerProvider() { return std::make_unique<ServerProvider>(); }

}  // namespace ado::detail
