/*
 * Turns a connection string into key/value parameters, picks the provider they name and runs
 * statements through it, reporting failures as stored errors. Open parses the string, lets
 * CreateProvider choose, and stores the provider in the Impl once it is open. Statements, queries
 * and transactions then fetch it through Ready, which refuses when nothing is open, and finish in
 * Succeed or Fail, which set the last error. Providers that cannot bind values or stream rows
 * inherit fallbacks here. Server targets sit in one process-wide table guarded by a mutex.
 */
#include "platform/ado/Connection.h"

#include <atomic>

#include <QMutex>
#include <QMutexLocker>

#include "platform/ado/Provider.h"
#include "platform/ado/RecordsetData.h"

namespace ado {

namespace detail {

// OLE DB connection strings: "key=value" pairs separated by ";"; a value may
// be quoted with " or ' (a doubled quote inside stands for itself) or, as
// ODBC writes driver names, enclosed in braces. Blanks around keys and
// unquoted values are dropped.
ConnectionParams ConnectionParams::Parse(const QString& s) {
  ConnectionParams p;
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n) {
    // Both searches start at the current part. In "Mode;Driver=x" the semicolon is at 4 and the
    // equals sign at 11, so "Mode" is passed over and parsing resumes at 5.
    const qsizetype eq = s.indexOf(QLatin1Char('='), i);
    const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
    if (eq < 0 || (semi >= 0 && semi < eq)) {  // a part without "=": skipped
      if (semi < 0) break;
      i = semi + 1;
      continue;
    }
    const QString key = s.mid(i, eq - i).trimmed().toLower();
    qsizetype j = eq + 1;
    while (j < n && s[j] == QLatin1Char(' ')) ++j;
    QString value;
    // A quoted or braced value may hold semicolons and keeps its blanks. A doubled closing
    // character yields one: "a""b" in double quotes gives a"b, and {x}}y} gives x}y. Without a
    // closing character the value runs to the end of the string.
    if (j < n && (s[j] == QLatin1Char('"') || s[j] == QLatin1Char('\'') || s[j] == QLatin1Char('{'))) {
      const QChar close = s[j] == QLatin1Char('{') ? QLatin1Char('}') : s[j];
      qsizetype k = j + 1;
      while (k < n) {
        if (s[k] == close) {
          if (k + 1 < n && s[k + 1] == close) {
            value += close;
            k += 2;
            continue;
          }
          break;
        }
        value += s[k++];
      }
      // Anything between the closing quote and the next semicolon is dropped.
      qsizetype end = s.indexOf(QLatin1Char(';'), k);
      i = end < 0 ? n : end + 1;
    } else {
      qsizetype end = s.indexOf(QLatin1Char(';'), j);
      if (end < 0) end = n;
      value = s.mid(j, end - j).trimmed();
      // Without a further semicolon this is n + 1, which ends the loop just as n would.
      i = end + 1;
    }
    // A pair with an empty key is dropped. When a key occurs twice, a lookup gets the later value.
    if (!key.isEmpty()) p.mValues.insert(key, value);
  }
  return p;
}

// The key is normalised as Parse does it, so "Data Source" and "data source" find the same entry.
// An absent key gives an empty string, as an empty value does; Has tells the two apart.
QString ConnectionParams::Value(const QString& key) const {
  return mValues.value(key.trimmed().toLower());
}

bool ConnectionParams::Has(const QString& key) const {
  return mValues.contains(key.trimmed().toLower());
}

namespace {
// Writes through `error` without testing it, so callers of the bound variants must pass a real
// object.
bool CannotBind(Error* error) {
  *error = {DB_E_ERRORSINCOMMAND, QStringLiteral("The provider cannot bind parameter values."),
            QStringLiteral("ADODB.Connection")};
  return false;
}
}  // namespace

// Fallback for a provider without parameter binding: a statement with no values goes to plain
// Query, one with values is refused rather than run unbound.
bool Provider::QueryBound(const QString& sql, const QVariantList& params, RecordsetData* out,
                          Error* error) {
  return params.isEmpty() ? Query(sql, out, error) : CannotBind(error);
}

// Fallback for a provider that cannot stream: the whole result is loaded first, then handed out
// row by row. The rows are moved out of `out`, but its fields stay, because Connection::ReadRows
// takes the column names from them during the first sink call. A sink that stops early still
// counts as success.
bool Provider::ReadRows(const QString& sql, const QVariantList& params, RecordsetData* out,
                        const RowSink& sink, Error* error) {
  if (!QueryBound(sql, params, out, error)) return false;
  RowStore rows;
  rows.swap(out->rows);
  out->source.reset();
  for (const QVector<QVariant>& row : rows)
    if (!sink(row)) break;
  return true;
}

bool Provider::ExecuteBound(const QString& sql, const QVariantList& params, qint64* affected,
                            Error* error) {
  return params.isEmpty() ? Execute(sql, affected, error) : CannotBind(error);
}

// Matches the provider name by its beginning and ignoring case, so a version suffix does not
// matter: "SQLOLEDB.1" and "sqloledb" choose the same one. `error` is written only when nothing
// fits.
std::unique_ptr<Provider> CreateProvider(const ConnectionParams& params, Error* error) {
  const QString provider = params.Provider().trimmed();
  auto starts = [&](const char* prefix) {
    return provider.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
  };
  if (starts("Microsoft.Jet.OLEDB.") || starts("Microsoft.ACE.OLEDB.")) return CreateJetProvider();
  if (starts("SQLOLEDB") || starts("OraOLEDB")) return CreateServerProvider();
  // ODBC (MSDASQL is also ADO's provider when none is named).
  if (starts("MSDASQL") || provider.isEmpty()) {
    // An ODBC string is accepted only for a FoxPro driver; another driver name falls through to
    // the "cannot be found" error.
    if (params.Value(QStringLiteral("Driver")).contains(QLatin1String("foxpro"), Qt::CaseInsensitive))
      return CreateDbfProvider();
  }
  *error = {qint32(0x800A0E7A),
            QStringLiteral("Provider cannot be found. It may not be properly installed."),
            QStringLiteral("ADODB.Connection")};
  return nullptr;
}

namespace {

struct ServerRegistry {
  QMutex mutex;
  QMap<QString, ServerTarget> targets;  // lower-cased Data Source -> target
};

// Built on first use, so a registration made while other static objects are being constructed
// finds it ready.
ServerRegistry& Servers() {
  static ServerRegistry registry;
  return registry;
}

}  // namespace

// Returns a copy, so the result stays valid after the lock is released and the entry is changed.
// An unregistered "db1" gives FreeTDS with host "db1"; an unregistered blank name gives a target
// with no driver and no host.
ServerTarget LookupServer(const QString& dataSource) {
  ServerRegistry& r = Servers();
  QMutexLocker lock(&r.mutex);
  auto it = r.targets.constFind(dataSource.trimmed().toLower());
  if (it != r.targets.constEnd()) return *it;
  ServerTarget t;
  if (!dataSource.trimmed().isEmpty()) {
    t.odbcDriver = QStringLiteral("FreeTDS");
    t.host = dataSource.trimmed();
  }
  return t;
}

}  // namespace detail

// Registering a name again replaces its target. Only later lookups see the change.
void RegisterServer(const QString& dataSource, const ServerTarget& target) {
  detail::ServerRegistry& r = detail::Servers();
  QMutexLocker lock(&r.mutex);
  r.targets.insert(dataSource.trimmed().toLower(), target);
}

void UnregisterServer(const QString& dataSource) {
  detail::ServerRegistry& r = detail::Servers();
  QMutexLocker lock(&r.mutex);
  r.targets.remove(dataSource.trimmed().toLower());
}

// ---------------------------------------------------------------------------

struct Connection::Impl {
  QString connectionString;
  int timeout = 15;  // ADO's default
  std::unique_ptr<detail::Provider> provider;
  Error lastError;
  quint64 opened = 0;  // serial of the open this connection is in (unique in the process)

  bool Fail(const Error& e) {
    lastError = e;
    return false;
  }
  bool Succeed() {
    lastError = Error();
    return true;
  }
  // The open provider, or E_FAIL so that callers reconnect.
  detail::Provider* Ready() {
    // Both tests are needed: the object may exist while the provider itself reports that it is no
    // longer open.
    if (provider && provider->IsOpen()) return provider.get();
    lastError = {E_FAIL, QStringLiteral("Operation is not allowed when the object is closed."),
                 QStringLiteral("ADODB.Connection")};
    return nullptr;
  }
  template <class F>
  bool Run(qint64* recordsAffected, const F& run);
};

namespace {

// A failure without a number (a provider that left it unset) is still one.
Error Checked(Error e) {
  if (e.Number == 0) e.Number = E_FAIL;
  return e;
}

}  // namespace

// A statement without rows run by `run` on the open provider.
template <class F>
bool Connection::Impl::Run(qint64* recordsAffected, const F& run) {
  // `recordsAffected` is written only on success; after a failure the caller's variable keeps its
  // old value.
  detail::Provider* p = Ready();
  if (!p) return false;
  Error e;
  qint64 affected = 0;
  if (!run(p, &affected, &e)) return Fail(Checked(e));
  if (recordsAffected) *recordsAffected = affected;
  return Succeed();
}

Connection::Connection() : mImpl(std::make_shared<Impl>()) {}

QString Connection::ConnectionString() const { return mImpl->connectionString; }
// Takes effect at the next Open; a connection that is already open is not touched.
void Connection::SetConnectionString(const QString& s) { mImpl->connectionString = s; }
int Connection::ConnectionTimeout() const { return mImpl->timeout; }
// Read only by Open, which passes it to the provider.
void Connection::SetConnectionTimeout(int seconds) { mImpl->timeout = seconds; }

// A string passed in replaces the stored one even if opening then fails, so a later Open() without
// an argument retries it. The old connection is closed first, so a failed Open leaves the object
// closed.
bool Connection::Open(const QString& connectionString) {
  Impl& d = *mImpl;
  if (!connectionString.isEmpty()) d.connectionString = connectionString;
  Close();
  const detail::ConnectionParams params = detail::ConnectionParams::Parse(d.connectionString);
  Error e;
  std::unique_ptr<detail::Provider> provider = detail::CreateProvider(params, &e);
  if (!provider) return d.Fail(Checked(e));
  if (!provider->Open(params, d.timeout, &e)) return d.Fail(Checked(e));
  // Stored only after its Open succeeded, so State can go by the pointer alone.
  d.provider = std::move(provider);
  // Shared by all connections and atomic, so opens on different threads get different serials. The
  // first is 1; 0 means never opened.
  static std::atomic<quint64> opens{0};
  d.opened = ++opens;
  return d.Succeed();
}

// Keeps the connection string and the last error. Closing twice is harmless because the pointer is
// reset.
void Connection::Close() {
  if (mImpl->provider) {
    mImpl->provider->Close();
    mImpl->provider.reset();
  }
}

int Connection::State() const { return mImpl->provider ? adStateOpen : adStateClosed; }

bool Connection::Execute(const QString& sql, qint64* recordsAffected) {
  return Execute(sql, QVariantList(), recordsAffected);
}

bool Connection::Execute(const QString& sql, const QVariantList& params, qint64* recordsAffected) {
  return mImpl->Run(recordsAffected, [&](detail::Provider* p, qint64* affected, Error* e) {
    return p->ExecuteBound(sql, params, affected, e);
  });
}

bool Connection::ExecuteInsertRow(const QString& sql, const jet::InsertRow& row,
                                  qint64* recordsAffected) {
  return mImpl->Run(recordsAffected, [&](detail::Provider* p, qint64* affected, Error* e) {
    return p->ExecuteInsertRow(sql, row, affected, e);
  });
}

bool Connection::OpenRecordset(const QString& sql, Recordset* rs) {
  return OpenRecordset(sql, QVariantList(), rs);
}

bool Connection::OpenRecordset(const QString& sql, const QVariantList& params, Recordset* rs) {
  auto data = std::make_shared<detail::RecordsetData>();
  // Handed out before it is filled: the recordset shares this object, so rows, position and errors
  // set below reach `rs`. A null `rs` still runs the query.
  if (rs) *rs = Recordset(data);  // a failed query leaves a new, closed recordset
  detail::Provider* p = mImpl->Ready();
  if (!p) {
    data->lastError = mImpl->lastError;
    return false;
  }
  Error e;
  if (!p->QueryBound(sql, params, data.get(), &e)) {
    // The provider may have filled part of the data before failing; no row of it may remain
    // visible.
    data->open = false;
    data->rows.clear();
    data->source.reset();
    data->lastError = Checked(e);
    return mImpl->Fail(data->lastError);
  }
  data->open = true;
  data->position = 0;  // on the first row; at EOF (and BOF) when there is none
  return mImpl->Succeed();
}

bool Connection::ReadRows(const QString& sql, const QVariantList& params, QStringList* columns,
                          const std::function<bool(const QVector<QVariant>&)>& row) {
  detail::Provider* p = mImpl->Ready();
  if (!p) return false;
  detail::RecordsetData data;
  bool named = false;
  // Runs its body once: before the first row, or after the read when the query gave no rows, so
  // that the caller gets the column names even for an empty result.
  auto name = [&] {
    if (named) return;
    named = true;
    if (!columns) return;
    columns->clear();
    for (const detail::FieldDef& f : data.fields) *columns << f.name;
  };
  Error e;
  const bool ok = p->ReadRows(sql, params, &data,
                              [&](const QVector<QVariant>& values) {
                                name();
                                return row(values);
                              },
                              &e);
  if (!ok) return mImpl->Fail(Checked(e));
  name();
  return mImpl->Succeed();
}

// On failure the recordset returned is a default one and the reason is in LastError.
Recordset Connection::OpenSchema(SchemaEnum schema) {
  if (schema != adSchemaTables) {
    mImpl->lastError = {qint32(0x800A0CB3),
                        QStringLiteral("Object or provider is not capable of performing "
                                       "requested operation."),
                        QStringLiteral("ADODB.Connection")};
    return Recordset();
  }
  detail::Provider* p = mImpl->Ready();
  if (!p) return Recordset();
  QVector<detail::TableEntry> tables;
  Error e;
  if (!p->Tables(&tables, &e)) {
    mImpl->Fail(Checked(e));
    return Recordset();
  }
  auto data = std::make_shared<detail::RecordsetData>();
  for (const char* name : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "DESCRIPTION"})
    data->fields.push_back({QLatin1String(name), adVarWChar, 255, adFldMayBeNull | adFldIsNullable});
  // The values must follow the order of the field names above: name is third, type fourth, and the
  // other three are NULL.
  for (const detail::TableEntry& t : tables)
    data->rows.push_back({QVariant(), QVariant(), t.name, t.type, QVariant()});
  data->open = true;
  data->position = 0;
  data->ResetEdit();
  mImpl->Succeed();
  return Recordset(data);
}

// No nesting level is counted here; whether a second begin is allowed is up to the provider.
bool Connection::BeginTrans() {
  detail::Provider* p = mImpl->Ready();
  Error e;
  if (!p) return false;
  return p->BeginTrans(&e) ? mImpl->Succeed() : mImpl->Fail(Checked(e));
}

bool Connection::CommitTrans() {
  detail::Provider* p = mImpl->Ready();
  Error e;
  if (!p) return false;
  return p->CommitTrans(&e) ? mImpl->Succeed() : mImpl->Fail(Checked(e));
}

bool Connection::RollbackTrans() {
  detail::Provider* p = mImpl->Ready();
  Error e;
  if (!p) return false;
  return p->RollbackTrans(&e) ? mImpl->Succeed() : mImpl->Fail(Checked(e));
}

// Bypasses Ready so that asking does not overwrite the last error; a closed connection answers
// false.
bool Connection::TransactionLost() const {
  return mImpl->provider && mImpl->provider->TransactionLost();
}

Error Connection::LastError() const { return mImpl->lastError; }

// Leaves the last error alone for the same reason: the provider's error goes into `ignored`, and
// the stamp stays not known, which equals no other stamp, so a caller's cached table data counts
// as outdated.
Connection::SchemaStamp Connection::Schema() const {
  SchemaStamp stamp;
  detail::Provider* p = mImpl->provider && mImpl->provider->IsOpen() ? mImpl->provider.get() : nullptr;
  Error ignored;
  if (p && p->SchemaStamp(&stamp.changes, &stamp.version, &ignored)) {
    stamp.known = true;
    stamp.opened = mImpl->opened;
  }
  return stamp;
}

}  // namespace ado
