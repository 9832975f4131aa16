// The Jet provider: an Access database is a SQLite file under the same name,
// spoken to in the Jet dialect (JetDialect.h). Dates are stored as ISO text
// and Yes/No values as -1/0; temporary triggers make every write to a date or
// Yes/No column store that form, whatever text the statement gave.
// Statements are translated once per text; an insert of one row of literals
// runs on a statement prepared once for its table and columns, with the
// literals bound (in their stored form), so that batches are parsed once.

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include "platform/ado/JetDialect.h"
#include "platform/ado/JetFile.h"
#include "platform/ado/Provider.h"
#include "platform/ado/SqliteSession.h"
#include "platform/vb/Conversion.h"

namespace ado::detail {
namespace {

const QString kSource = QStringLiteral("Microsoft JET Database Engine");
const char kTriggerPrefix[] = "jet_norm_";

QString Quoted(const QString& identifier) {
  QString s = identifier;
  s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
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
    if (!jet::SamePasswordHash(jet::PasswordHash(r[0].toByteArray(), password),
                                r[1].toByteArray())) {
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

// The stored form of a date text in the forms statements write (SplitDate):
// its length in iso[], 0 when the text is that form already, -1 when the text
// is not in those forms.
int StoredDateText(const char* p, int n, char iso[32]) {
  int f[6];
  if (!SplitDate(p, n, f)) return -1;
  if (n == 19 && p[10] == ' ') return 0;
  if (f[0] > 9999) return std::snprintf(iso, 32, "%04d-%02d-%02d %02d:%02d:%02d", f[0], f[1], f[2],
                                        f[3], f[4], f[5]);
  // "yyyy-MM-dd HH:mm:ss", written out: this runs for every date inserted.
  const auto two = [](char* at, int v) {
    at[0] = char('0' + v / 10);
    at[1] = char('0' + v % 10);
  };
  two(iso, f[0] / 100);
  two(iso + 2, f[0] % 100);
  iso[4] = '-';
  two(iso + 5, f[1]);
  iso[7] = '-';
  two(iso + 8, f[2]);
  iso[10] = ' ';
  two(iso + 11, f[3]);
  iso[13] = ':';
  two(iso + 14, f[4]);
  iso[16] = ':';
  two(iso + 17, f[5]);
  iso[19] = 0;
  return 19;
}

// The stored Yes/No (-1/0) of a text: the words True/Yes/On and False/No/Off
// and numbers. False for any other text (kept as written).
bool StoredBoolText(const QString& text, int* flag) {
  const QString t = text.trimmed();
  for (const char* w : {"true", "yes", "on", "false", "no", "off"}) {
    if (t.compare(QLatin1String(w), Qt::CaseInsensitive) != 0) continue;
    *flag = (w[0] == 't' || w[0] == 'y' || w[1] == 'n') ? -1 : 0;
    return true;
  }
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (ok) *flag = d != 0 ? -1 : 0;
  return ok;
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
    char iso[32];
    const int stored = StoredDateText(p, n, iso);
    if (stored >= 0) {
      if (stored == 0) sqlite3_result_value(ctx, v);
      else sqlite3_result_text(ctx, iso, stored, SQLITE_TRANSIENT);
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
      int flag = 0;
      if (StoredBoolText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                           sqlite3_value_bytes(v)),
                         &flag))
        sqlite3_result_int(ctx, flag);
      else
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

// Whether a column declared `declared` has numeric affinity (NUMERIC,
// INTEGER or REAL), by SQLite's reading of the type's name.
bool NumericAffinity(const QString& declared) {
  if (declared.isEmpty()) return false;  // BLOB
  enum { Numeric, Text, Blob, Real, Integer } aff = Numeric;
  quint32 h = 0;
  for (const char c : declared.toUtf8()) {
    h = (h << 8) + quint32(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : static_cast<unsigned char>(c));
    if (h == 0x63686172u || h == 0x636c6f62u || h == 0x74657874u) {  // char, clob, text
      aff = Text;
    } else if (h == 0x626c6f62u && (aff == Numeric || aff == Real)) {  // blob
      aff = Blob;
    } else if ((h == 0x7265616cu || h == 0x666c6f61u || h == 0x646f7562u) &&
               aff == Numeric) {  // real, floa, doub
      aff = Real;
    } else if ((h & 0x00ffffffu) == 0x00696e74u) {  // int
      aff = Integer;
      break;
    }
  }
  return aff == Numeric || aff == Real || aff == Integer;
}

// Names as SQLite compares them: ASCII letters without regard to case.
QString NameKey(const QString& name) {
  QString k = name;
  for (QChar& c : k)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return k;
}

constexpr int kTranslations = 512;
constexpr int kShapes = 256;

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
    // ADO's read-only mode: the file is opened so, and every write refused.
    const bool readOnly =
        params.Value(QStringLiteral("Mode")).trimmed().compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0;
    auto s = std::make_shared<SqliteSession>(kSource);
    if (!s->Open(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE,
                 qMax(timeoutSeconds, 1) * 1000, error))
      return false;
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

  ~JetProvider() override {
    if (mSession) mSession->BeforeNextStatement(nullptr);
  }

  void Close() override {
    if (mSession) mSession->Close();
    mSession.reset();
    mDroppedTable.clear();
    ForgetSchema();
  }

  bool IsOpen() const override { return mSession && mSession->IsOpen(); }

  bool Execute(const QString& sql, qint64* affected, Error* error) override {
    return ExecuteBound(sql, {}, affected, error);
  }

  bool ExecuteBound(const QString& jetSql, const QVariantList& params, qint64* affected,
                    Error* error) override {
    if (!Alive(error)) return false;
    QString sql = jetSql;
    if (!params.isEmpty()) {
      if (!Numbered(jetSql, params, &sql, error)) return false;
    } else {
      switch (RunInsertRow(sql, nullptr, affected, error)) {
        case Ran::Done: return true;
        case Ran::Failed: return false;
        case Ran::No: break;
      }
    }
    mCheckedIn = 0;  // a rollback to a savepoint, say, is seen by the next check
    const jet::Translation tr = Translated(sql);
    if (!tr.error.isEmpty()) {
      *error = mSession->MakeError(DB_E_ERRORSINCOMMAND, tr.error);
      return false;
    }
    if (tr.alterColumn && !params.isEmpty()) {
      *error = mSession->MakeError(DB_E_ERRORSINCOMMAND,
                                   QStringLiteral("ALTER COLUMN takes no parameter values."));
      return false;
    }
    if (!Attach(tr, error)) return false;
    const quint64 before = mSession->SchemaChanges();
    bool ok;
    if (tr.alterColumn) {
      QString message;
      ok = jet::AlterColumn(mSession->Handle(), tr.table, tr.column, tr.columnType, &message);
      if (!ok) {
        *error = mSession->MakeError(DB_E_ERRORSINCOMMAND, message);
        mSession->NoteAutomaticRollback(*error);
      }
      if (ok && affected) *affected = 0;
    } else {
      ok = mSession->Exec(tr.sql, affected, error, params);
    }
    const bool changed = mSession->SchemaChanges() != before;
    Detach(tr);
    if (changed) {
      Error e;
      if (!SchemaChanged(&e) && ok) {
        *error = e;
        ok = false;
      }
    }
    return ok;
  }

  bool ExecuteInsertRow(const QString& sql, const jet::InsertRow& row, qint64* affected,
                        Error* error) override {
    if (!Alive(error)) return false;
    switch (RunInsertRow(sql, &row, affected, error)) {
      case Ran::Done: return true;
      case Ran::Failed: return false;
      case Ran::No: break;
    }
    return ExecuteBound(row.target.isNull() ? sql : jet::InsertText(row), {}, affected, error);
  }

  bool Query(const QString& sql, RecordsetData* out, Error* error) override {
    return QueryBound(sql, {}, out, error);
  }

  bool QueryBound(const QString& jetSql, const QVariantList& params, RecordsetData* out,
                  Error* error) override {
    return RunQuery(jetSql, params, out, nullptr, error);
  }

  bool ReadRows(const QString& jetSql, const QVariantList& params, RecordsetData* out,
                const RowSink& sink, Error* error) override {
    return RunQuery(jetSql, params, out, &sink, error);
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
  // The session checks the file itself: a lost transaction still ends.
  bool CommitTrans(Error* error) override { return Opened(error) && mSession->Commit(error); }
  bool RollbackTrans(Error* error) override {
    mCheckedIn = 0;  // what it undoes is seen by the next check
    return Opened(error) && mSession->Rollback(error);
  }

  bool TransactionLost() const override { return mSession && mSession->TransactionLost(); }

  bool SchemaStamp(quint64* changes, qint64* version, Error* error) override {
    if (!Alive(error)) return false;
    int cookie = 0;
    if (!mSession->SchemaCookie(QStringLiteral("main"), &cookie, error)) return false;
    *changes = mSession->SchemaChanges();
    *version = cookie;
    return true;
  }

 private:
  // What is known of a table of the file: its columns in order, which have
  // numeric affinity, and the form its trigger keeps each column in (Date,
  // Bool, or Auto for none).
  struct TableInfo {
    QStringList columns;  // NameKey of each
    QVector<bool> numeric;
    QVector<ValueKind> stored;
    QVector<bool> nullDefault;  // the column's default is Null
    bool otherTriggers = false;  // triggers of the table other than ours
    // Our insert trigger: its name, and the statement that makes it again.
    QString insertTrigger, insertTriggerSql;
  };
  // The columns of the values of an insert (by position; empty when the
  // target is not a table of the file). `quiet`: the table's triggers find
  // nothing to do when each value is in its stored form (no trigger but
  // ours, and every column left out has a Null default).
  struct InsertColumns {
    QVector<bool> numeric;
    QVector<ValueKind> stored;
    bool quiet = false;
    QString table;  // NameKey
  };
  enum class Ran { No, Done, Failed };

  bool Opened(Error* error) const {
    if (mSession) return true;
    *error = {E_FAIL, QStringLiteral("Operation is not allowed when the object is closed."), kSource};
    return false;
  }
  bool Alive(Error* error, bool always = false) const {
    return Opened(error) && mSession->CheckAlive(error, always);
  }

  // `sql` with its parameter marks numbered (see jet::NumberParameterMarks);
  // false when they are not as many as the values.
  // A text met before is numbered as then.
  bool Numbered(const QString& sql, const QVariantList& params, QString* out, Error* error) {
    int marks = 0;
    if (const auto it = mNumbered.constFind(sql); it != mNumbered.constEnd()) {
      *out = it->first;
      marks = it->second;
    } else {
      QString message;
      if (!jet::NumberParameterMarks(sql, out, &marks, &message)) {
        *error = mSession->MakeError(DB_E_ERRORSINCOMMAND, message);
        return false;
      }
      if (mNumbered.size() >= kTranslations) mNumbered.clear();
      mNumbered.insert(sql, {*out, marks});
    }
    if (marks != params.size()) {
      *error = mSession->MakeError(
          DB_E_ERRORSINCOMMAND, QStringLiteral("The statement has %1 parameter marks for %2 values.")
                                    .arg(marks)
                                    .arg(params.size()));
      return false;
    }
    return true;
  }

  // A query in the Jet dialect, its rows into *out or to `sink`.
  bool RunQuery(const QString& jetSql, const QVariantList& params, RecordsetData* out,
                const RowSink* sink, Error* error) {
    if (!Alive(error)) return false;
    QString sql = jetSql;
    if (!params.isEmpty() && !Numbered(jetSql, params, &sql, error)) return false;
    mCheckedIn = 0;
    const jet::Translation tr = Translated(sql);
    if (!tr.error.isEmpty()) {
      *error = mSession->MakeError(DB_E_ERRORSINCOMMAND, tr.error);
      return false;
    }
    if (!Attach(tr, error)) return false;
    QStringList aliases;
    for (const jet::Attachment& a : tr.attachments) aliases << a.alias;
    const quint64 before = mSession->SchemaChanges();
    bool ok = mSession->Query(tr.sql, out, error, aliases, params, sink);
    const bool changed = mSession->SchemaChanges() != before;
    Detach(tr);
    if (changed) {  // a make-table query
      Error e;
      if (!SchemaChanged(&e) && ok) {
        *error = e;
        ok = false;
      }
    }
    return ok;
  }

  jet::Translation Translated(const QString& sql) {
    const auto it = mTranslations.constFind(sql);
    if (it != mTranslations.constEnd()) return *it;
    if (mTranslations.size() >= kTranslations) mTranslations.clear();
    return *mTranslations.insert(sql, jet::Translate(sql));
  }

  // An insert of one row of literals runs on a statement prepared once for
  // its table, columns and kinds of value, the literals bound to it: a batch
  // of inserts is parsed once. Dates and Yes/No values that the table's
  // trigger would rewrite are bound in the stored form already, so that the
  // trigger finds nothing to do. Ran::No: not such an insert, or one better
  // left to the whole-statement path (which then reports its errors).
  // `split`: the statement taken apart already (else it is split here).
  Ran RunInsertRow(const QString& sql, const jet::InsertRow* split, qint64* affected, Error* error) {
    if (!split) {
      if (!jet::SplitInsert(sql, &mRow)) return Ran::No;
      split = &mRow;
    }
    const jet::InsertRow& row = *split;
    Error e;
    if (!SchemaIsCurrent(&e)) return Ran::No;
    // Rows of a batch come one after the other in the same shape.
    if (!SameShapeAsLast(sql, row)) {
      const QString headText =
          row.target.isNull() ? QString(sql.constData(), row.head) : row.target;
      auto head = mHeads.constFind(headText);
      if (head == mHeads.constEnd()) {
        if (mHeads.size() >= kShapes) mHeads.clear();
        head = mHeads.insert(headText, ColumnsOf(headText));
      }
      mLast.cols = *head;
      mLast.shape = ShapeOf(sql, row, mLast.cols);
      mLast.head = headText;
      mLast.marks.resize(0);
      mLast.literals.clear();
      for (int i = 0; i < row.items.size(); ++i) {
        const jet::InsertRow::Item& item = row.items[i];
        mLast.marks.push_back(MarkOf(item, i, mLast.cols));
        if (item.kind == jet::InsertRow::Literal::None)
          mLast.literals << Written(sql, row, i).toString();
      }
    }
    const InsertColumns& cols = mLast.cols;
    const QString* shape = &mLast.shape;
    if (shape->isEmpty()) return Ran::No;
    // The stored forms of the dates and Yes/No values, and whether every
    // value of a normalised column is in its stored form already.
    bool quiet = cols.quiet;
    mStored.resize(row.items.size());
    for (int i = 0; i < row.items.size(); ++i) {
      const jet::InsertRow::Item& item = row.items[i];
      const ValueKind stored = i < cols.stored.size() ? cols.stored[i] : ValueKind::Auto;
      StoredForm& form = mStored[i];
      form.length = -1;
      if (stored == ValueKind::Auto) continue;
      switch (item.kind) {
        case jet::InsertRow::Literal::None:
          quiet = quiet && Written(sql, row, i).compare(QLatin1String("Null"),
                                                           Qt::CaseInsensitive) == 0;
          break;
        case jet::InsertRow::Literal::Integer:
          if (stored == ValueKind::Bool) form.flag = item.integer != 0 ? -1 : 0, form.length = 0;
          else quiet = false;
          break;
        case jet::InsertRow::Literal::Text:
          if (stored == ValueKind::Date) {
            form.length = StoredDate(item.text, &form);
          } else if (StoredBoolText(QString::fromUtf8(item.text), &form.flag)) {
            form.length = 0;
          }
          quiet = quiet && form.length >= 0;
          break;
        default: quiet = false;
      }
    }
    if (quiet) NoteQuietInsert(cols.table);
    sqlite3_stmt* st = mSession->CachedInsert(*shape, quiet, &e);
    if (!st) return Ran::No;
    const int marks = sqlite3_bind_parameter_count(st);
    int bound = 0;
    for (int i = 0; i < row.items.size(); ++i) {
      const jet::InsertRow::Item& item = row.items[i];
      if (item.kind == jet::InsertRow::Literal::None) continue;
      ++bound;
      if (bound > marks) break;
      const ValueKind stored = i < cols.stored.size() ? cols.stored[i] : ValueKind::Auto;
      const StoredForm& form = mStored[i];
      if (stored == ValueKind::Bool && form.length == 0) {
        sqlite3_bind_int(st, bound, form.flag);
      } else if (item.kind == jet::InsertRow::Literal::Integer) {
        sqlite3_bind_int64(st, bound, item.integer);
      } else if (stored == ValueKind::Date && form.length > 0) {
        sqlite3_bind_text(st, bound, form.iso, form.length, SQLITE_STATIC);
      } else {
        sqlite3_bind_text(st, bound, item.text.constData(), int(item.text.size()), SQLITE_STATIC);
      }
    }
    if (bound != marks) {
      sqlite3_clear_bindings(st);
      return Ran::No;
    }
    return mSession->Run(st, affected, error) ? Ran::Done : Ran::Failed;
  }

  // A run of inserts into one table in one transaction whose values need no
  // trigger: after kQuietRun of them, the table's insert trigger is taken out
  // (a trigger that finds nothing to do costs about as much as the insert),
  // and put back before any other statement runs (SqliteSession::
  // BeforeNextStatement), so that every other write is normalised as ever.
  // Taking it out and putting it back make the inserts prepare again, hence
  // not for short runs. A rollback that undoes the drop leaves the trigger
  // in place, which putting it back then finds.
  static constexpr int kQuietRun = 64;
  void NoteQuietInsert(const QString& table) {
    if (mSession->TransactionDepth() == 0) return;
    if (mQuietTable != table || mQuietIn != mSession->TransactionSerial() ||
        mQuietOthers != mSession->OtherStatements()) {
      mQuietTable = table;
      mQuietIn = mSession->TransactionSerial();
      mQuietOthers = mSession->OtherStatements();
      mQuietRun = 0;
    }
    if (++mQuietRun != kQuietRun || mDroppedTable == table) return;
    const auto t = mTables.constFind(table);
    if (t == mTables.constEnd() || t->insertTrigger.isEmpty()) return;
    PutTriggerBack();
    Error ignored;
    if (!mSession->ExecDirect(QStringLiteral("DROP TRIGGER temp.%1").arg(Quoted(t->insertTrigger)),
                              &ignored))
      return;
    mDroppedTable = table;
    mDroppedSql = t->insertTriggerSql;
    mTempCookie = mSession->CookieDirect("temp");
    mSession->BeforeNextStatement([this] { PutTriggerBack(); });
  }
  void PutTriggerBack() {
    if (mDroppedTable.isEmpty()) return;
    mSession->BeforeNextStatement(nullptr);
    mDroppedTable.clear();
    Error e;
    const bool ok = mSession->ExecDirect(mDroppedSql, &e);
    mTempCookie = mSession->CookieDirect("temp");
    // Should it ever fail, the tables are read again and every trigger made
    // anew before the next insert.
    if (!ok) mCookie = -1;
  }

  // The SQLite text of the insert `row` of `sql` with its literals as
  // parameters ("" when it is not a plain insert of the file).
  QString ShapeOf(const QString& sql, const jet::InsertRow& row, const InsertColumns& cols) {
    mShape.resize(0);
    mShape.append(HeadOf(sql, row));
    mShape.append(u'(');
    for (int i = 0; i < row.items.size(); ++i) {
      const jet::InsertRow::Item& item = row.items[i];
      if (i > 0) mShape.append(u',');
      switch (MarkOf(item, i, cols)) {
        case Mark::Literal: mShape.append(Written(sql, row, i)); break;
        case Mark::Real: mShape.append(QLatin1String("CAST(? AS REAL)")); break;
        case Mark::Parameter: mShape.append(u'?'); break;
      }
    }
    mShape.append(u')');
    auto shape = mShapes.constFind(mShape);
    if (shape == mShapes.constEnd()) {
      if (mShapes.size() >= kShapes) mShapes.clear();
      const jet::Translation tr = jet::Translate(mShape);
      const bool plain = tr.error.isEmpty() && tr.attachments.isEmpty() && !tr.alterColumn;
      shape = mShapes.insert(mShape, plain ? tr.sql : QString());
    }
    return *shape;
  }

  // What stands in the shape for value `i`: its literal, a parameter, or a
  // parameter cast to a real (see ShapeOf).
  enum class Mark : unsigned char { Literal, Parameter, Real };
  // A numeric column reads a real number's text as the literal would be
  // read; elsewhere the cast makes the same real of it.
  static Mark MarkOf(const jet::InsertRow::Item& item, int i, const InsertColumns& cols) {
    if (item.kind == jet::InsertRow::Literal::None) return Mark::Literal;
    if (item.kind != jet::InsertRow::Literal::Real || (i < cols.numeric.size() && cols.numeric[i]))
      return Mark::Parameter;
    return Mark::Real;
  }

  // The text of `row` up to VALUES, and the text of one of its values.
  static QStringView HeadOf(const QString& sql, const jet::InsertRow& row) {
    return row.target.isNull() ? QStringView(sql).left(row.head) : QStringView(row.target);
  }
  static QStringView Written(const QString& sql, const jet::InsertRow& row, qsizetype i) {
    const jet::InsertRow::Item& item = row.items[i];
    return row.target.isNull() ? QStringView(sql).mid(item.b, item.e - item.b)
                               : QStringView(jet::Written(row, i));
  }

  bool SameShapeAsLast(const QString& sql, const jet::InsertRow& row) const {
    if (mLast.marks.size() != row.items.size()) return false;
    // The rows of one builder share its target's text.
    const QStringView head = HeadOf(sql, row);
    if ((head.data() != mLast.head.constData() || head.size() != mLast.head.size()) &&
        head != mLast.head)
      return false;
    qsizetype literal = 0;
    for (int i = 0; i < row.items.size(); ++i) {
      const jet::InsertRow::Item& item = row.items[i];
      if (MarkOf(item, i, mLast.cols) != mLast.marks[i]) return false;
      if (item.kind == jet::InsertRow::Literal::None &&
          Written(sql, row, i) != mLast.literals[literal++])
        return false;
    }
    return true;
  }

  InsertColumns ColumnsOf(const QString& head) const {
    InsertColumns out;
    QString schema, table;
    QStringList columns;
    if (!jet::InsertTarget(head, &schema, &table, &columns)) return out;
    const QString key = NameKey(table);
    if (schema.isEmpty() ? mTempTables.contains(key)
                         : NameKey(schema) != QLatin1String("main"))
      return out;  // a temporary table or another database
    const auto t = mTables.constFind(key);
    if (t == mTables.constEnd()) return out;
    out.quiet = !t->otherTriggers;
    out.table = key;
    if (columns.isEmpty()) {
      out.numeric = t->numeric;
      out.stored = t->stored;
      return out;
    }
    QVector<bool> given(t->columns.size(), false);
    for (const QString& c : std::as_const(columns)) {
      const qsizetype i = t->columns.indexOf(NameKey(c));
      out.numeric << (i >= 0 && t->numeric[i]);
      out.stored << (i >= 0 ? t->stored[i] : ValueKind::Auto);
      if (i >= 0) given[i] = true;
    }
    for (qsizetype i = 0; i < given.size(); ++i)
      if (!given[i] && t->stored[i] != ValueKind::Auto && !t->nullDefault[i]) out.quiet = false;
    return out;
  }

  // Whether what is known of the tables is still so: another connection may
  // have changed the schema, a rollback may have undone a change. Checked
  // before each insert outside a transaction; in a transaction (whose read
  // lock keeps others from changing the file until it ends) once, and again
  // after any other statement or a rollback.
  bool SchemaIsCurrent(Error* error) {
    const bool inTransaction = mSession->TransactionDepth() > 0;
    if (inTransaction && mCheckedIn == mSession->TransactionSerial()) return true;
    int cookie = 0;
    if (!mSession->SchemaCookie(QStringLiteral("main"), &cookie, error)) return false;
    if (cookie != mCookie && !SchemaChanged(error)) return false;
    mCheckedIn = inTransaction ? mSession->TransactionSerial() : 0;
    return true;
  }

  void ForgetSchema() {
    mLast = {};
    mTranslations.clear();
    mHeads.clear();
    mShapes.clear();
    mCheckedIn = 0;
  }

  // After a statement that may have changed the schema: translations and
  // prepared statements are dropped, and the tables are read again when the
  // file's or this connection's schema moved.
  bool SchemaChanged(Error* error) {
    ForgetSchema();
    mSession->ClearCache();
    int main = 0, temp = 0;
    if (mSession->SchemaCookie(QStringLiteral("main"), &main, error) &&
        mSession->SchemaCookie(QStringLiteral("temp"), &temp, error) && main == mCookie &&
        temp == mTempCookie)
      return true;
    return RefreshNormalisers(error);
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
  // The tables' columns are kept for the inserts of single rows.
  bool RefreshNormalisers(Error* error) {
    ForgetSchema();
    mTables.clear();
    mTempTables.clear();
    RecordsetData old;
    if (!mSession->Query(QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type='trigger' "
                                        "AND name LIKE '%1%'").arg(QLatin1String(kTriggerPrefix)),
                         &old, error))
      return false;
    for (const QVector<QVariant>& r : old.rows)
      if (!mSession->Exec(QStringLiteral("DROP TRIGGER temp.%1").arg(Quoted(r[0].toString())),
                          nullptr, error))
        return false;
    RecordsetData temps;
    if (!mSession->Query(QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type='table'"),
                         &temps, error))
      return false;
    for (const QVector<QVariant>& r : temps.rows) mTempTables.insert(NameKey(r[0].toString()));
    RecordsetData tables;
    if (!mSession->Query(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table' "
                                        "AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"),
                         &tables, error))
      return false;
    // Triggers of the file, and temporary ones other than ours, by table.
    RecordsetData triggers;
    if (!mSession->Query(QStringLiteral("SELECT tbl_name FROM main.sqlite_master WHERE type='trigger' "
                                        "UNION SELECT tbl_name FROM temp.sqlite_master WHERE "
                                        "type='trigger'"),
                         &triggers, error))
      return false;
    QSet<QString> triggered;
    for (const QVector<QVariant>& r : triggers.rows) triggered.insert(NameKey(r[0].toString()));
    int serial = 0;
    for (const QVector<QVariant>& t : tables.rows) {
      const QString table = t[0].toString();
      RecordsetData cols;
      QString literal = table;
      literal.replace(QLatin1Char('\''), QStringLiteral("''"));
      if (!mSession->Query(QStringLiteral("SELECT name, type, dflt_value IS NULL FROM "
                                          "pragma_table_info('%1')").arg(literal),
                           &cols, error))
        return false;
      TableInfo info;
      info.otherTriggers = triggered.contains(NameKey(table));
      QStringList sets, tests, names;
      for (const QVector<QVariant>& c : cols.rows) {
        const QString col = Quoted(c[0].toString());
        const ValueKind kind = MapDeclaredType(c[1].toString()).kind;
        const bool normalised = kind == ValueKind::Date || kind == ValueKind::Bool;
        info.columns << NameKey(c[0].toString());
        info.numeric << NumericAffinity(c[1].toString());
        info.stored << (normalised ? kind : ValueKind::Auto);
        info.nullDefault << (c[2].toInt() != 0);
        if (!normalised) continue;
        const char* fn = kind == ValueKind::Date ? "jet_norm_date" : "jet_norm_bool";
        sets << QStringLiteral("%1=%2(%1)").arg(col, QLatin1String(fn));
        tests << QStringLiteral("NEW.%1 IS NOT %2(NEW.%1)").arg(col, QLatin1String(fn));
        names << col;
      }
      if (!sets.isEmpty()) {
        const QString body =
            QStringLiteral("WHEN %1 BEGIN UPDATE %2 SET %3 WHERE rowid=NEW.rowid; END")
                .arg(tests.join(QStringLiteral(" OR ")), Quoted(table), sets.join(QLatin1Char(',')));
        ++serial;
        const QString insName = QStringLiteral("%1i%2").arg(QLatin1String(kTriggerPrefix)).arg(serial);
        const QString ins =
            QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER INSERT ON main.%2 FOR EACH ROW %3")
                .arg(Quoted(insName), Quoted(table), body);
        const QString upd =
            QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE OF %2 ON main.%3 FOR EACH ROW %4")
                .arg(Quoted(QStringLiteral("%1u%2").arg(QLatin1String(kTriggerPrefix)).arg(serial)),
                     names.join(QLatin1Char(',')), Quoted(table), body);
        // A table without rowid cannot take them; its values stay as written.
        Error ignored;
        if (mSession->Exec(ins, nullptr, &ignored)) {
          mSession->Exec(upd, nullptr, &ignored);
          info.insertTrigger = insName;
          info.insertTriggerSql = ins;
        } else {
          info.stored.fill(ValueKind::Auto);
        }
      }
      mTables.insert(NameKey(table), info);
    }
    return mSession->SchemaCookie(QStringLiteral("main"), &mCookie, error) &&
           mSession->SchemaCookie(QStringLiteral("temp"), &mTempCookie, error);
  }

  std::shared_ptr<SqliteSession> mSession;
  // The schema as last read, and the values of the files' schema versions then.
  QHash<QString, TableInfo> mTables;  // by NameKey
  QSet<QString> mTempTables;
  int mCookie = 0, mTempCookie = 0;
  quint64 mCheckedIn = 0;  // the transaction in which the schema was found current (0: none)
  // Statements already translated or shaped (dropped with the schema).
  QHash<QString, jet::Translation> mTranslations;
  // Texts with parameter marks -> numbered, with their count (kept with any schema).
  QHash<QString, std::pair<QString, int>> mNumbered;
  QHash<QString, InsertColumns> mHeads;  // insert text before the values -> their columns
  QHash<QString, QString> mShapes;       // Jet text with parameters -> SQLite text ("": not so)
  jet::InsertRow mRow;  // scratch of RunInsertRow, kept for its buffers
  QString mShape;
  // The last insert run on a shape: its head, the kinds of its values and
  // the text of those that are no literal, its columns and shape.
  struct LastShape {
    QString head;
    QVector<Mark> marks;
    QStringList literals;
    InsertColumns cols;
    QString shape;
  } mLast;
  // The run of quiet inserts (NoteQuietInsert), and the table whose insert
  // trigger is out, with the statement that puts it back.
  QString mQuietTable;
  quint64 mQuietIn = 0, mQuietOthers = 0;
  int mQuietRun = 0;
  QString mDroppedTable, mDroppedSql;
  // The stored form of each value of the row RunInsertRow binds: a date's
  // text (length > 0; 0: the text is that form) or a Yes/No value (length 0).
  struct StoredForm {
    int length = -1;
    int flag = 0;
    char iso[32];
    // The date text last read into iso[] (a batch often writes one date
    // row after row), and what StoredDateText gave for it.
    char date[32];
    int dateSize = -1, dateLength = -1;
  };
  static int StoredDate(const QByteArray& text, StoredForm* form) {
    const int n = int(text.size());
    if (n == form->dateSize && std::memcmp(text.constData(), form->date, size_t(n)) == 0)
      return form->dateLength;
    const int length = StoredDateText(text.constData(), n, form->iso);
    if (n <= int(sizeof form->date)) {
      std::memcpy(form->date, text.constData(), size_t(n));
      form->dateSize = n;
      form->dateLength = length;
    } else {
      form->dateSize = -1;
    }
    return length;
  }
  QVector<StoredForm> mStored;
};

}  // namespace

std::unique_ptr<Provider> CreateJetProvider() { return std::make_unique<JetProvider>(); }

}  // namespace ado::detail

namespace ado::jet {

namespace {
constexpr int kHashRounds = 20000;
}  // namespace

QByteArray PasswordHash(const QByteArray& salt, const QString& password) {
  QByteArray h = QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
  for (int i = 0; i < kHashRounds; ++i)
    h = QCryptographicHash::hash(h + salt, QCryptographicHash::Sha256);
  return h;
}

QByteArray NewPasswordSalt() {
  QByteArray salt(16, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
  return salt;
}

bool SamePasswordHash(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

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
    const QByteArray salt = NewPasswordSalt();
    ok = s.Exec(QStringLiteral("CREATE TABLE %1 (salt BLOB NOT NULL, hash BLOB NOT NULL)")
                    .arg(QLatin1String(kPasswordTable)), nullptr, &e) &&
         s.Exec(QStringLiteral("INSERT INTO %1 (salt, hash) VALUES (?, ?)")
                    .arg(QLatin1String(kPasswordTable)),
                nullptr, &e, {salt, PasswordHash(salt, password)});
  }
  if (ok) ok = s.Exec(QStringLiteral("COMMIT"), nullptr, &e);
  if (!ok) *error = e.Description;
  return ok;
}

}  // namespace ado::jet
