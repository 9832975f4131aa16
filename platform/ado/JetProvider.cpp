// The Jet provider: an Access database is a SQLite file under the same name,
// spoken to in the Jet dialect (JetDialect.h). Dates are stored as ISO text
// and Yes/No values as -1/0; temporary triggers make every write to a date or
// Yes/No column store that form, whatever text the statement gave.

#include <sqlite3.h>

#include <cstdio>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>

#include "platform/ado/JetDialect.h"
#include "platform/ado/JetFile.h"
#include "platform/ado/Provider.h"
#include "platform/ado/SqliteSession.h"
#include "platform/vb/Conversion.h"

namespace ado::detail {
namespace {

const QString kSource = QStringLiteral("Microsoft JET Database Engine");
const char kTriggerPrefix[] = "jet_norm_";
constexpr int kHashRounds = 20000;

QString Quoted(const QString& identifier) {
  QString s = identifier;
  s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

QByteArray PasswordHash(const QByteArray& salt, const QString& password) {
  QByteArray h = QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
  for (int i = 0; i < kHashRounds; ++i)
    h = QCryptographicHash::hash(h + salt, QCryptographicHash::Sha256);
  return h;
}

bool SameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The password of a connection string: the word Null is the empty password.
QString PasswordOf(const QString& value) {
  return value.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0 ? QString() : value;
}

// Whether `password` opens the database attached as `schema`. *error is set
// when the stamp cannot be read.
bool PasswordMatches(SqliteSession& s, const QString& schema, const QString& password,
                     bool* matches, Error* error) {
  *matches = true;
  RecordsetData rows;
  const QString sql = QStringLiteral("SELECT salt, hash FROM %1.%2")
                          .arg(Quoted(schema), QLatin1String(jet::kPasswordTable));
  // A file without the table has no stamp.
  RecordsetData has;
  if (!s.Query(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name='%2'")
                   .arg(Quoted(schema), QLatin1String(jet::kPasswordTable)),
               &has, error))
    return false;
  if (has.rows.isEmpty()) return true;
  if (!s.Query(sql, &rows, error)) return false;
  for (const QVector<QVariant>& r : rows.rows) {
    if (!SameBytes(PasswordHash(r[0].toByteArray(), password), r[1].toByteArray())) {
      *matches = false;
      return true;
    }
  }
  return true;
}

// The numbers of a date text in the forms statements write: year, month and
// day separated by "-" or "/", then optionally hours, minutes and seconds.
// False for anything else (left to the full date conversion).
bool SplitDate(const char* p, int n, int out[6]) {
  int part = 0, i = 0;
  for (int k = 0; k < 6; ++k) out[k] = 0;
  while (i < n && part < 6) {
    if (p[i] < '0' || p[i] > '9') return false;
    int v = 0, digits = 0;
    while (i < n && p[i] >= '0' && p[i] <= '9' && digits < 5) v = v * 10 + (p[i++] - '0'), ++digits;
    out[part++] = v;
    if (i == n) break;
    const char sep = p[i];
    const bool ok = part < 3 ? (sep == '-' || sep == '/')
                  : part == 3 ? (sep == ' ' || sep == 'T')
                  : (sep == ':' && part < 6);
    if (!ok) return false;
    ++i;
  }
  return i == n && (part == 3 || part >= 5) && out[0] >= 1000 &&
         QDate::isValid(out[0], out[1], out[2]) && QTime::isValid(out[3], out[4], out[5]);
}

void ResultIso(sqlite3_context* ctx, const int f[6]) {
  char iso[32];
  const int n = std::snprintf(iso, sizeof iso, "%04d-%02d-%02d %02d:%02d:%02d", f[0], f[1], f[2],
                              f[3], f[4], f[5]);
  sqlite3_result_text(ctx, iso, n, SQLITE_TRANSIENT);
}

// Stored forms of date and Yes/No values, used by the triggers.
void NormaliseDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL || type == SQLITE_BLOB) {
    sqlite3_result_value(ctx, v);
    return;
  }
  QDateTime d;
  if (type == SQLITE_TEXT) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    int f[6];
    if (SplitDate(p, n, f)) {
      if (n == 19 && p[10] == ' ') sqlite3_result_value(ctx, v);  // already stored form
      else ResultIso(ctx, f);
      return;
    }
    bool ok = false;
    d = vb::CDate(QVariant(QString::fromUtf8(p, n).trimmed()), &ok);
    if (!ok) d = QDateTime();
  } else {
    bool ok = false;
    d = vb::CDate(QVariant(sqlite3_value_double(v)), &ok);
    if (!ok) d = QDateTime();
  }
  if (!d.isValid()) {  // not a date: kept as written
    sqlite3_result_value(ctx, v);
    return;
  }
  const QByteArray iso = IsoDateText(d).toUtf8();
  sqlite3_result_text(ctx, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
}

void NormaliseBool(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: case SQLITE_FLOAT:
      sqlite3_result_int(ctx, sqlite3_value_double(v) != 0 ? -1 : 0);
      return;
    case SQLITE_TEXT: {
      const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)).trimmed();
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
          t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
          t.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) {
        sqlite3_result_int(ctx, -1);
        return;
      }
      if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
          t.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 ||
          t.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        sqlite3_result_int(ctx, 0);
        return;
      }
      bool ok = false;
      const double d = t.toDouble(&ok);
      if (ok) {
        sqlite3_result_int(ctx, d != 0 ? -1 : 0);
        return;
      }
      sqlite3_result_value(ctx, v);
      return;
    }
    default: sqlite3_result_value(ctx, v);
  }
}

bool RegisterNormalisers(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  return sqlite3_create_function_v2(db, "jet_norm_date", 1, flags, nullptr, NormaliseDate, nullptr,
                                    nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, "jet_norm_bool", 1, flags, nullptr, NormaliseBool, nullptr,
                                    nullptr, nullptr) == SQLITE_OK;
}

bool IsSchemaChange(const QString& sql) {
  const QString t = sql.trimmed();
  return t.startsWith(QLatin1String("create"), Qt::CaseInsensitive) ||
         t.startsWith(QLatin1String("alter"), Qt::CaseInsensitive) ||
         t.startsWith(QLatin1String("drop"), Qt::CaseInsensitive);
}

class JetProvider : public Provider {
 public:
  bool Open(const ConnectionParams& params, int timeoutSeconds, Error* error) override {
    Close();
    QString path = params.Value(QStringLiteral("Data Source"));
    if (!QFileInfo(path).isFile() && path.contains(QLatin1Char('\\'))) {
      const QString slashed = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
      if (QFileInfo(slashed).isFile()) path = slashed;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
      *error = {E_FAIL, QStringLiteral("Could not find file '%1'.").arg(path), kSource};
      return false;
    }
    auto s = std::make_shared<SqliteSession>(kSource);
    if (!s->Open(path, SQLITE_OPEN_READWRITE, qMax(timeoutSeconds, 1) * 1000, error)) return false;
    Error probe;
    if (!s->Exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), nullptr, &probe)) {
      *error = {E_FAIL, QStringLiteral("Unrecognized database format '%1'.").arg(path), kSource};
      return false;
    }
    bool matches = true;
    if (!PasswordMatches(*s, QStringLiteral("main"),
                         PasswordOf(params.Value(QStringLiteral("Jet OLEDB:Database password"))),
                         &matches, error))
      return false;
    if (!matches) {
      *error = {E_FAIL, QStringLiteral("Not a valid password."), kSource};
      return false;
    }
    if (!jet::RegisterFunctions(s->Handle()) || !RegisterNormalisers(s->Handle())) {
      *error = s->ErrorFor(sqlite3_errcode(s->Handle()));
      error->Number = E_FAIL;
      return false;
    }
    s->Watch(path);
    mSession = std::move(s);
    if (!RefreshNormalisers(error)) {
      Close();
      return false;
    }
    return true;
  }

  void Close() override {
    if (mSession) mSession->Close();
    mSession.reset();
  }

  bool IsOpen() const override { return mSession && mSession->IsOpen(); }

  bool Execute(const QString& sql, qint64* affected, Error* error) override {
    if (!Alive(error)) return false;
    const jet::Translation tr = jet::Translate(sql);
    if (!tr.error.isEmpty()) {
      *error = mSession->MakeError(DB_E_ERRORSINCOMMAND, tr.error);
      return false;
    }
    if (!Attach(tr, error)) return false;
    bool ok;
    if (tr.alterColumn) {
      QString message;
      ok = jet::AlterColumn(mSession->Handle(), tr.table, tr.column, tr.columnType, &message);
      if (!ok) *error = mSession->MakeError(DB_E_ERRORSINCOMMAND, message);
      if (ok && affected) *affected = 0;
    } else {
      ok = mSession->Exec(tr.sql, affected, error);
    }
    Detach(tr);
    if (ok && (tr.alterColumn || IsSchemaChange(tr.sql))) {
      mSession->ClearCache();
      ok = RefreshNormalisers(error);
    }
    return ok;
  }

  bool Query(const QString& sql, RecordsetData* out, Error* error) override {
    if (!Alive(error)) return false;
    const jet::Translation tr = jet::Translate(sql);
    if (!tr.error.isEmpty()) {
      *error = mSession->MakeError(DB_E_ERRORSINCOMMAND, tr.error);
      return false;
    }
    if (!Attach(tr, error)) return false;
    QStringList aliases;
    for (const jet::Attachment& a : tr.attachments) aliases << a.alias;
    const bool ok = mSession->Query(tr.sql, out, error, aliases);
    Detach(tr);
    return ok;
  }

  bool Tables(QVector<TableEntry>* out, Error* error) override {
    if (!Alive(error)) return false;
    RecordsetData rows;
    if (!mSession->Query(QStringLiteral("SELECT type, name FROM main.sqlite_master "
                                        "WHERE type IN ('table','view') ORDER BY rowid"),
                         &rows, error))
      return false;
    out->clear();
    for (const QVector<QVariant>& r : rows.rows) {
      const QString name = r[1].toString();
      QString type = QStringLiteral("TABLE");
      if (r[0].toString() == QLatin1String("view")) type = QStringLiteral("VIEW");
      else if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
               name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
        type = QStringLiteral("SYSTEM TABLE");
      out->push_back({name, type});
    }
    return true;
  }

  bool BeginTrans(Error* error) override { return Alive(error) && mSession->Begin(error); }
  bool CommitTrans(Error* error) override { return Alive(error, true) && mSession->Commit(error); }
  bool RollbackTrans(Error* error) override { return Alive(error) && mSession->Rollback(error); }

 private:
  bool Alive(Error* error, bool always = false) const {
    if (!mSession) {
      *error = {E_FAIL, QStringLiteral("Operation is not allowed when the object is closed."),
                kSource};
      return false;
    }
    return mSession->CheckAlive(error, always);
  }

  // Attaches the other files a statement names, each checked like an open:
  // the file must exist and its password stamp must match.
  bool Attach(const jet::Translation& tr, Error* error) {
    for (qsizetype i = 0; i < tr.attachments.size(); ++i) {
      const jet::Attachment& a = tr.attachments[i];
      auto fail = [&](const Error& e) {
        *error = e;
        Detach(tr, i);
        return false;
      };
      if (!QFileInfo(a.path).isFile())
        return fail(mSession->MakeError(DB_E_ERRORSINCOMMAND,
                                        QStringLiteral("Could not find file '%1'.").arg(a.path)));
      Error e;
      if (!mSession->Exec(QStringLiteral("ATTACH ? AS %1").arg(Quoted(a.alias)), nullptr, &e,
                          {a.path}))
        return fail(e);
      bool matches = true;
      if (!PasswordMatches(*mSession, a.alias, PasswordOf(a.password), &matches, &e)) {
        Detach(tr, i + 1);
        *error = e;
        error->Description = QStringLiteral("Unrecognized database format '%1'.").arg(a.path);
        return false;
      }
      if (!matches) {
        Detach(tr, i + 1);
        *error = mSession->MakeError(DB_E_ERRORSINCOMMAND, QStringLiteral("Not a valid password."));
        return false;
      }
    }
    return true;
  }

  void Detach(const jet::Translation& tr, qsizetype count = -1) {
    if (count < 0) count = tr.attachments.size();
    Error ignored;
    for (qsizetype i = count - 1; i >= 0; --i)
      mSession->Exec(QStringLiteral("DETACH %1").arg(Quoted(tr.attachments[i].alias)), nullptr,
                     &ignored);
  }

  // One pair of temporary triggers per table with date or Yes/No columns:
  // after an insert or an update of those columns, values not in the stored
  // form are rewritten ('2009-5-1' -> '2009-05-01 00:00:00', 'True' -> -1).
  bool RefreshNormalisers(Error* error) {
    RecordsetData old;
    if (!mSession->Query(QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type='trigger' "
                                        "AND name LIKE '%1%'").arg(QLatin1String(kTriggerPrefix)),
                         &old, error))
      return false;
    for (const QVector<QVariant>& r : old.rows)
      if (!mSession->Exec(QStringLiteral("DROP TRIGGER temp.%1").arg(Quoted(r[0].toString())),
                          nullptr, error))
        return false;
    RecordsetData tables;
    if (!mSession->Query(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table' "
                                        "AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"),
                         &tables, error))
      return false;
    int serial = 0;
    for (const QVector<QVariant>& t : tables.rows) {
      const QString table = t[0].toString();
      RecordsetData cols;
      QString literal = table;
      literal.replace(QLatin1Char('\''), QStringLiteral("''"));
      if (!mSession->Query(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(literal),
                           &cols, error))
        return false;
      QStringList sets, tests, names;
      for (const QVector<QVariant>& c : cols.rows) {
        const QString col = Quoted(c[0].toString());
        const ValueKind kind = MapDeclaredType(c[1].toString()).kind;
        const char* fn = kind == ValueKind::Date ? "jet_norm_date"
                       : kind == ValueKind::Bool ? "jet_norm_bool" : nullptr;
        if (!fn) continue;
        sets << QStringLiteral("%1=%2(%1)").arg(col, QLatin1String(fn));
        tests << QStringLiteral("NEW.%1 IS NOT %2(NEW.%1)").arg(col, QLatin1String(fn));
        names << col;
      }
      if (sets.isEmpty()) continue;
      const QString body =
          QStringLiteral("WHEN %1 BEGIN UPDATE %2 SET %3 WHERE rowid=NEW.rowid; END")
              .arg(tests.join(QStringLiteral(" OR ")), Quoted(table), sets.join(QLatin1Char(',')));
      ++serial;
      const QString ins = QStringLiteral("CREATE TEMP TRIGGER %1 AFTER INSERT ON main.%2 FOR EACH ROW %3")
                              .arg(Quoted(QStringLiteral("%1i%2").arg(QLatin1String(kTriggerPrefix)).arg(serial)),
                                   Quoted(table), body);
      const QString upd =
          QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE OF %2 ON main.%3 FOR EACH ROW %4")
              .arg(Quoted(QStringLiteral("%1u%2").arg(QLatin1String(kTriggerPrefix)).arg(serial)),
                   names.join(QLatin1Char(',')), Quoted(table), body);
      // A table without rowid cannot take them; its values stay as written.
      Error ignored;
      if (mSession->Exec(ins, nullptr, &ignored)) mSession->Exec(upd, nullptr, &ignored);
    }
    return true;
  }

  std::shared_ptr<SqliteSession> mSession;
};

}  // namespace

std::unique_ptr<Provider> CreateJetProvider() { return std::make_unique<JetProvider>(); }

}  // namespace ado::detail

namespace ado::jet {

int OpenConnections(const QString& path) { return detail::SqliteSession::HoldersOf(path); }

bool CreateDatabaseFile(const QString& path, QString* error) {
  if (QFileInfo::exists(path)) {
    *error = QStringLiteral("The file '%1' already exists.").arg(path);
    return false;
  }
  detail::SqliteSession s(QStringLiteral("Microsoft JET Database Engine"));
  Error e;
  if (!s.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 5000, &e) ||
      !s.Exec(QStringLiteral("PRAGMA user_version = 0; VACUUM"), nullptr, &e)) {
    *error = e.Description;
    return false;
  }
  return true;
}

bool SetDatabasePassword(const QString& path, const QString& password, QString* error) {
  if (!QFileInfo(path).isFile()) {
    *error = QStringLiteral("Could not find file '%1'.").arg(path);
    return false;
  }
  detail::SqliteSession s(QStringLiteral("Microsoft JET Database Engine"));
  Error e;
  bool ok = s.Open(path, SQLITE_OPEN_READWRITE, 5000, &e) &&
            s.Exec(QStringLiteral("BEGIN; DROP TABLE IF EXISTS %1;").arg(QLatin1String(kPasswordTable)),
                   nullptr, &e);
  if (ok && !password.isEmpty()) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    ok = s.Exec(QStringLiteral("CREATE TABLE %1 (salt BLOB NOT NULL, hash BLOB NOT NULL)")
                    .arg(QLatin1String(kPasswordTable)), nullptr, &e) &&
         s.Exec(QStringLiteral("INSERT INTO %1 (salt, hash) VALUES (?, ?)")
                    .arg(QLatin1String(kPasswordTable)),
                nullptr, &e, {salt, detail::PasswordHash(salt, password)});
  }
  if (ok) ok = s.Exec(QStringLiteral("COMMIT"), nullptr, &e);
  if (!ok) *error = e.Description;
  return ok;
}

}  // namespace ado::jet
