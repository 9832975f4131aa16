#pragma once
// One SQLite connection, wrapped once for the SQLite providers (the Jet files
// and the embedded stand-in of the central server): the handle and its
// statements have one owner each, errors become ado::Error (a lost file is
// E_FAIL), and query results become recordsets whose field types come from
// the declared column types, since SQLite keeps no type per column.

#include <unordered_map>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/ado/RecordsetData.h"
#include "platform/ado/Types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ado::detail {

struct SqliteDbCloser { void operator()(sqlite3* db) const; };
struct SqliteStmtFinalizer { void operator()(sqlite3_stmt* st) const; };
using SqliteStmtPtr = std::unique_ptr<sqlite3_stmt, SqliteStmtFinalizer>;

// How a stored value is read into a QVariant; chosen per field from its
// declared type.
enum class ValueKind : unsigned char { Auto, Int, BigInt, Double, Bool, Date, Text, Blob };

// The ADO field for a declared column type ("VARCHAR(50)", "DATETIME",
// "Long", "Memo", …; Jet's and SQL's names both): type code, defined size,
// the fixed/long attributes and how values are read.
struct DeclaredType {
  int type = 0;
  qint64 size = 0;
  int attributes = 0;
  ValueKind kind = ValueKind::Auto;
};
DeclaredType MapDeclaredType(const QString& declared);

// Dates are stored as "yyyy-MM-dd HH:mm:ss".
QString IsoDateText(const QDateTime& d);
// The stored text of a date (also "yyyy-MM-dd" and "yyyy-MM-ddTHH:mm:ss");
// an invalid date when it is none of these.
QDateTime ParseIsoDate(const char* text, int length);
// The key of a stored date text in the forms ParseIsoDate reads, when it is a
// valid date: texts with the same key read as the same date.
bool IsoDateKey(const char* text, int length, quint64* key);
// How a value stored in SQLite (`storage`: SQLITE_INTEGER, SQLITE_FLOAT,
// SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL; the value in `integer`, `real` or
// `text`/`bytes`) reads as `kind`.
QVariant StoredValue(int storage, ValueKind kind, qint64 integer, double real, const char* text,
                     int bytes);

class SqliteSession : public std::enable_shared_from_this<SqliteSession> {
 public:
  // `errorSource` names the provider in errors.
  explicit SqliteSession(QString errorSource);
  ~SqliteSession();
  SqliteSession(const SqliteSession&) = delete;
  SqliteSession& operator=(const SqliteSession&) = delete;

  // Opens `path` with sqlite3_open_v2 `flags`. False with *error.
  bool Open(const QString& path, int flags, int busyTimeoutMs, Error* error);
  void Close();
  bool IsOpen() const { return mDb != nullptr; }
  // How many open sessions of this process watch the database file at `path`
  // (compared by canonical path): the sessions that hold it.
  static int HoldersOf(const QString& path);
  // The handle, for calls the session does not wrap (the call set by
  // BeforeNextStatement is made first).
  sqlite3* Handle() {
    BeforeStatement();
    return mDb.get();
  }

  // Files whose disappearance (deleted, moved, replaced) makes the session
  // lost: every operation checks them first and fails with E_FAIL.
  void Watch(const QString& path);
  // False (E_FAIL) when the session is closed or its file was deleted or
  // replaced. Inside a transaction the file is checked only when `always`
  // (at commit), so that a batch of statements does not stat it each time.
  bool CheckAlive(Error* error, bool always = false) const;

  // The error of the handle's last failure with result code `rc`.
  Error ErrorFor(int rc) const;
  Error MakeError(qint32 number, const QString& text) const;

  // Runs every statement of `sql`; `params` are bound to the first one.
  // *affected: rows changed by the last statement.
  bool Exec(const QString& sql, qint64* affected, Error* error, const QVariantList& params = {});
  // Runs a query into *out (fields, all rows, open, on the first row). When
  // the rows come from one table with a rowid, and that table's schema is not
  // in `transientSchemas`, out->source writes them back by rowid.
  // `params` are bound to the statement's parameter marks in order.
  // With `sink`, the rows go to it one by one instead of into *out, which
  // then gets the fields only (and no write-back).
  bool Query(const QString& sql, RecordsetData* out, Error* error,
             const QStringList& transientSchemas = {}, const QVariantList& params = {},
             const RowSink* sink = nullptr);

  // A prepared statement of one statement's text, kept for reuse (reset and
  // unbound when handed out); null with *error. The least recently used one
  // is dropped when too many are kept.
  sqlite3_stmt* Cached(const QString& sql, Error* error);
  // The same for an insert whose caller binds every parameter: handed out
  // reset, with the values of its last run still bound. `quiet`: an insert
  // that a provider has found needs no trigger (its values are in their
  // stored form already): the call set by BeforeNextStatement waits for the
  // next other statement.
  sqlite3_stmt* CachedInsert(const QString& sql, bool quiet, Error* error);
  // `f` is called once, before the next statement other than those of
  // a quiet CachedInsert is handed out or run (Cached, Exec, Query, Handle, a
  // transaction's begin or end): a provider that took out a table's triggers
  // for a run of such inserts puts them back there. Null clears it.
  void BeforeNextStatement(std::function<void()> f) { mBeforeNext = std::move(f); }
  // Counts the statements other than quiet inserts handed out or run.
  quint64 OtherStatements() const { return mOthers; }
  // Runs `sql` straight on the handle: not cached, without the call above,
  // not counted in SchemaChanges. For a provider's own bookkeeping.
  bool ExecDirect(const QString& sql, Error* error);
  // The schema version of `schema`, read as ExecDirect runs; -1 on failure.
  int CookieDirect(const char* schema);
  void ClearCache();
  // Steps a statement (from Cached, parameters bound) to its end, then resets
  // it, its values left bound (Cached unbinds it when it hands it out again,
  // CachedInsert leaves them to be bound anew); fails as Exec does.
  // *affected: rows it changed.
  bool Run(sqlite3_stmt* st, qint64* affected, Error* error);

  // Counts the statements prepared on this connection that create, alter or
  // drop something or attach or detach a database: what was learned about
  // the schema may be stale when the count has moved. (A rollback that undoes
  // such a statement moves SchemaCookie back.)
  quint64 SchemaChanges() const { return mSchemaChanges; }
  // The schema version stored in the file of `schema` ("main", an attached
  // name): it moves when any connection changes that schema. False with
  // *error when it cannot be read.
  bool SchemaCookie(const QString& schema, int* cookie, Error* error);
  // Counts the outermost transactions begun; a transaction is one and the
  // same while TransactionDepth() > 0 and this stays.
  quint64 TransactionSerial() const { return mTransactions; }

  // Transactions, nested ones as savepoints. An `immediate` outermost
  // transaction takes the file's write lock at once (BEGIN IMMEDIATE), so
  // that what it reads cannot change before it writes.
  //
  // After some failures (a full disk, an I/O error, no memory, a lock in
  // some cases) SQLite rolls the whole transaction back on its own. The
  // transaction is then lost: every statement is refused, so that none of
  // the caller's later ones runs on its own outside it, until the caller has
  // ended each level it began: Rollback succeeds (there is nothing left to
  // undo), Commit fails.
  bool Begin(Error* error, bool immediate = false);
  bool Commit(Error* error);
  bool Rollback(Error* error);
  int TransactionDepth() const { return mDepth; }
  bool TransactionLost() const { return mLost; }
  // After `failure` of a statement run on the handle: a rollback SQLite made
  // on its own loses the transaction (the session's own runs note it).
  void NoteAutomaticRollback(const Error& failure);

  static void Bind(sqlite3_stmt* st, int index, const QVariant& v);
  // Binds `params` to marks 1…n; false with *error when the statement has
  // another number of marks.
  bool BindAll(sqlite3_stmt* st, const QVariantList& params, Error* error) const;
  static QVariant ReadValue(sqlite3_stmt* st, int column, ValueKind kind);

 private:
  struct Watched {
    QString path;
    QByteArray name;  // the path as the file system takes it
    quint64 device = 0, inode = 0;
  };
  QString mSource;
  QStringList mHeld;  // canonical paths of the watched files, counted in HoldersOf
  std::unique_ptr<sqlite3, SqliteDbCloser> mDb;
  QVector<Watched> mWatched;
  // What a query's columns say before any row is read: fields, how values
  // read, the table column behind each, and the table of the rowid.
  struct Columns {
    QVector<FieldDef> fields;
    QVector<ValueKind> kinds;
    QVector<QString> origins;  // "" for expressions
    QVector<bool> fromValues;  // typed by the first value (no declared type)
    bool rowidTable = false;  // the rowid column is a table's
    QString schema, table;  // that table's
    bool oneTable = false;  // every table column is of that table
  };
  struct CachedStmt {
    SqliteStmtPtr st;
    quint64 used = 0;  // mUses when last handed out
    bool whole = false;  // the whole text of an Exec: one statement
    // The columns as read after the statement's preparation numbered
    // `prepared` (SQLite prepares a stale statement again on its own), with
    // the connection's schema changes then.
    std::shared_ptr<const Columns> columns = nullptr;
    int prepared = -1;
    quint64 schemaChanges = 0;
  };
  // The columns of `st`, a cached statement stepped once (`keyed`: its first
  // column is the rowid), read from the statement or kept from its last run;
  // kept for the next when `keep`.
  std::shared_ptr<const Columns> ColumnsOf(sqlite3_stmt* st, bool keyed, bool keep);
  // Keeps `st`, the prepared form of `sql`, dropping the least recently
  // used one when too many are kept.
  sqlite3_stmt* Keep(const QString& sql, SqliteStmtPtr st);
  // `bindsAll`: the caller binds every parameter (see CachedInsert).
  sqlite3_stmt* Lookup(const QString& sql, Error* error, bool bindsAll = false);
  void BeforeStatement();
  static int Authorize(void* self, int action, const char*, const char*, const char*, const char*);
  bool EndLostLevel();
  // False with the refusal when the transaction is lost.
  bool CheckNotLost(Error* error) const;

  std::unordered_map<QString, CachedStmt> mCache;
  // The statement last found in the cache, and its text.
  QString mLastSql;
  CachedStmt* mLastEntry = nullptr;
  quint64 mUses = 0;
  int mDepth = 0;
  bool mLost = false;
  QString mLostReason;  // the failure that lost it
  quint64 mSchemaChanges = 0;
  quint64 mTransactions = 0;
  std::function<void()> mBeforeNext;
  quint64 mOthers = 0;
  bool mDirect = false;  // in ExecDirect: schema changes not counted
};

}  // namespace ado::detail
