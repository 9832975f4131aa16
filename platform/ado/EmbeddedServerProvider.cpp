// The embedded stand-in of the central server: a SQLite file attached to an
// empty in-memory database under the owner's name, so that statements written
// for the server (qovantrel.Forest_Card) run on it unchanged.

#include <sqlite3.h>

#include <QFileInfo>

#include "platform/ado/Provider.h"
#include "platform/ado/SqliteSession.h"

namespace ado::detail {
namespace {

const QString kSource = QStringLiteral("Tarvokin embedded database");

// Doubles the quotes inside the name and wraps the result, so a"b becomes "a""b". The schema name
// goes through here because SQLite can bind values as parameters but not identifiers.
QString Quoted(const QString& identifier) {
  QString s = identifier;
  s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

class EmbeddedServerProvider : public Provider {
 public:
  explicit EmbeddedServerProvider(ServerTarget target) : mTarget(std::move(target)) {}

  // Works on a local session that the provider takes over at the very end, so after a failure the
  // provider is closed, even if it was open before. The path must name an existing file: the
  // in-memory connection carries the create flag, and ATTACH would otherwise make an empty
  // database for a mistyped path.
  bool Open(const ConnectionParams&, int timeoutSeconds, Error* error) override {
    Close();
    const QString path = mTarget.sqliteFile;
    const QString schema = mTarget.schema.isEmpty() ? QStringLiteral("main") : mTarget.schema;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
      *error = {E_FAIL, QStringLiteral("Could not find file '%1'.").arg(path), kSource};
      return false;
    }
    auto s = std::make_shared<SqliteSession>(kSource);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // A timeout of 0 or less still waits one second; 15 gives 15000 ms.
    const int busyMs = qMax(timeoutSeconds, 1) * 1000;
    if (schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0) {
      // For the schema main the file itself is the connection and nothing is attached. Any other
      // name needs the in-memory database, with the file's path bound as a value.
      if (!s->Open(path, SQLITE_OPEN_READWRITE, busyMs, error)) return false;
    } else if (!s->Open(QStringLiteral(":memory:"), flags, busyMs, error) ||
               !s->Exec(QStringLiteral("ATTACH ? AS %1").arg(Quoted(schema)), nullptr, error,
                        {path})) {
      error->Number = E_FAIL;
      return false;
    }
    // SQLite can open a file without reading its contents, so a file that is no database may only
    // fail at this first read of the catalogue. The text in probe is dropped in favour of the
    // message set below.
    Error probe;
    if (!s->Exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(Quoted(schema)),
                 nullptr, &probe)) {
      *error = {E_FAIL, QStringLiteral("Unrecognized database format '%1'.").arg(path), kSource};
      return false;
    }
    s->Watch(path);
    mSchema = schema;
    mSession = std::move(s);
    return true;
  }

  // Closes the session before letting go of it: the pointer is shared, and reset alone would leave
  // it open while another owner holds it.
  void Close() override {
    if (mSession) mSession->Close();
    mSession.reset();
  }

  bool IsOpen() const override { return mSession && mSession->IsOpen(); }

  bool Execute(const QString& sql, qint64* affected, Error* error) override {
    return Alive(error) && mSession->Exec(sql, affected, error);
  }

  bool Query(const QString& sql, RecordsetData* out, Error* error) override {
    return Alive(error) && mSession->Query(sql, out, error);
  }

  bool ExecuteBound(const QString& sql, const QVariantList& params, qint64* affected,
                    Error* error) override {
    return Alive(error) && mSession->Exec(sql, affected, error, params);
  }

  bool QueryBound(const QString& sql, const QVariantList& params, RecordsetData* out,
                  Error* error) override {
    return Alive(error) && mSession->Query(sql, out, error, {}, params);
  }

  bool Tables(QVector<TableEntry>* out, Error* error) override {
    if (!Alive(error)) return false;
    RecordsetData rows;
    if (!mSession->Query(QStringLiteral("SELECT type, name FROM %1.sqlite_master "
                                        "WHERE type IN ('table','view') ORDER BY rowid")
                             .arg(Quoted(mSchema)),
                         &rows, error))
      return false;
    // Cleared only once the query has succeeded, so a failure leaves the caller's list as it was.
    out->clear();
    for (const QVector<QVariant>& r : rows.rows) {
      const QString name = r[1].toString();
      QString type = r[0].toString() == QLatin1String("view") ? QStringLiteral("VIEW")
                                                              : QStringLiteral("TABLE");
      // SQLite keeps tables of its own in the same catalogue, such as sqlite_sequence for
      // AUTOINCREMENT; the reserved prefix tells them apart.
      if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        type = QStringLiteral("SYSTEM TABLE");
      out->push_back({name, type});
    }
    return true;
  }

  // A server serialises writers that read first (a number taken, then
  // inserted); the file stands in for it by taking the write lock at BEGIN.
  bool BeginTrans(Error* error) override {
    return Alive(error) && mSession->Begin(error, true);
  }
  // The session checks the file itself: a lost transaction still ends.
  bool CommitTrans(Error* error) override { return Opened(error) && mSession->Commit(error); }
  bool RollbackTrans(Error* error) override { return Opened(error) && mSession->Rollback(error); }

  bool TransactionLost() const override { return mSession && mSession->TransactionLost(); }

  bool SchemaStamp(quint64* changes, qint64* version, Error* error) override {
    int cookie = 0;
    // Both outputs are written only after the cookie has been read, so on failure they keep the
    // caller's values.
    if (!Alive(error) || !mSession->SchemaCookie(mSchema, &cookie, error)) return false;
    *changes = mSession->SchemaChanges();
    *version = cookie;
    return true;
  }

 private:
  bool Opened(Error* error) const {
    if (mSession) return true;
    *error = {E_FAIL, QStringLiteral("Operation is not allowed when the object is closed."), kSource};
    return false;
  }
  // Opened comes first, as CheckAlive is called through a pointer that is null before Open and
  // after Close.
  bool Alive(Error* error, bool always = false) const {
    return Opened(error) && mSession->CheckAlive(error, always);
  }

  ServerTarget mTarget;
  QString mSchema;
  std::shared_ptr<SqliteSession> mSession;
};

}  // namespace

std::unique_ptr<Provider> CreateEmbeddedServerProvider(const ServerTarget& target) {
  return std::make_unique<EmbeddedServerProvider>(target);
}

}  // namespace ado::detail
