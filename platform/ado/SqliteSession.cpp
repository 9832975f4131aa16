/*
 * Runs SQL on one SQLite connection and hands the results back as ADO recordsets with ADO field
 * types. Open makes the connection; Exec and Query then compile their text, or take it from a
 * small statement cache, bind the values, step and reset. Query describes the columns, packs the
 * rows or passes them to a sink, and gives a plain one-table select a writer that stores edits by
 * rowid. The methods share the cache, the transaction depth, the mark of a lost transaction and a
 * count of schema changes. Counts of held files are shared by the sessions of the process under a
 * mutex.
 */
#include "platform/ado/SqliteSession.h"

#include <algorithm>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include "platform/ado/Provider.h"
#include "platform/vb/Conversion.h"

namespace ado::detail {

// The v2 form tolerates statements that are still open: the connection then lingers until the last
// of them is finalized.
void SqliteDbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqliteStmtFinalizer::operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }

namespace {

// Statements one session keeps prepared; at this size Keep drops the least recently used before
// adding another.
constexpr int kCacheSize = 48;
// Distinct dates one query remembers (see DateReader).
constexpr int kMaxDates = 65536;
// Reported by Update and Delete when no row has the key. The hex value does not fit a signed
// 32-bit number, hence the cast, which makes it negative.
constexpr qint32 kRowNotFound = qint32(0x80040E38);
// The alias WithRowid gives the key. ColumnsOf and Query skip that column by position, so the name
// does not show up among a recordset's fields.
const char kKeyColumn[] = "__ado_rowid__";

// A null pointer becomes a null string. SQLite returns one for the table or origin name of an
// expression column, for example.
QString Utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Doubling the inner quotes keeps the name one identifier: a"b becomes "a""b".
QString Quoted(const QString& identifier) {
  QString s = identifier;
  s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

// Reads exactly n digits, so "07" gives 7, and returns -1 at the first other character, a sign or
// blank included. The callers ask for at most four digits, which cannot overflow.
int Digits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

// Skips blanks and SQL comments at the start of a statement.
qsizetype SkipLead(const QString& s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n) {
    if (s[i].isSpace()) { ++i; continue; }
    // The inner loop stops on the newline itself, which the blank test above then consumes.
    if (s.mid(i, 2) == QLatin1String("--")) {
      while (i < n && s[i] != QLatin1Char('\n')) ++i;
      continue;
    }
    if (s.mid(i, 2) == QLatin1String("/*")) {
      qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
      i = e < 0 ? n : e + 2;
      continue;
    }
    break;
  }
  return i;
}

// The statement with the rowid as its first column, when it is a plain
// select whose rows could be rows of one table; empty otherwise.
QString WithRowid(const QString& sql) {
  // "select a from t" becomes "select rowid AS __ado_rowid__, a from t". Leading blanks and
  // comments stay in front, since only the text after the keyword is changed.
  const qsizetype i = SkipLead(sql);
  if (sql.mid(i, 6).compare(QLatin1String("select"), Qt::CaseInsensitive) != 0) return {};
  // A blank must follow the keyword, which rules out longer words; "select*" is turned away too
  // and simply runs without a key.
  if (i + 6 >= sql.size() || !sql[i + 6].isSpace()) return {};
  // These words are looked for anywhere in the text, even in a literal or as a column name. Such a
  // match only costs the rowid: Query runs the statement as written and its rows cannot be written
  // back.
  static const QRegularExpression grouped(
      QStringLiteral("\\b(distinct|group\\s+by|union|intersect|except|having|"
                     "count|sum|avg|min|max|total|group_concat)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  if (grouped.match(sql).hasMatch()) return {};
  return sql.left(i + 6) + QStringLiteral(" rowid AS ") + QLatin1String(kKeyColumn) +
         QLatin1Char(',') + sql.mid(i + 6);
}

bool IsLost(int rc) {
  // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff
  // is 10, SQLITE_IOERR. The moved-database code is compared whole, because other read-only errors
  // do not mean that the file is gone.
  const int primary = rc & 0xff;
  return primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_NOTADB ||
         rc == SQLITE_READONLY_DBMOVED || primary == SQLITE_MISUSE;
}

// What a storage class says about an expression column's field.
DeclaredType FromValue(int storage, const char* text, int length) {
  // Integers and reals keep the kind Auto, so their later values are read by their own storage
  // class and not forced into the type of the first.
  switch (storage) {
    case SQLITE_INTEGER: return {adInteger, 4, adFldFixed, ValueKind::Auto};
    case SQLITE_FLOAT: return {adDouble, 8, adFldFixed, ValueKind::Auto};
    case SQLITE_BLOB: return {adLongVarBinary, 1073741823, adFldLong, ValueKind::Blob};
    case SQLITE_TEXT:
      // Only the full 19-character form makes a date here. A bare day such as 2024-01-31 has 10
      // characters and stays text, although ParseIsoDate would accept it.
      if (length == 19 && ParseIsoDate(text, length).isValid())
        return {adDate, 8, adFldFixed, ValueKind::Date};
      return {adVarWChar, 255, 0, ValueKind::Text};
    default: return {adVarWChar, 255, 0, ValueKind::Text};
  }
}


// The dates of one query, made once each (StoredDates).
class DateReader {
 public:
  // Tries the cheapest way first: the text just read, then the table of dates by key, then the
  // general conversion. One reader serves all date columns of a query, so the last text may come
  // from another column.
  QVariant Read(sqlite3_stmt* st, int c) {
    quint64 key = 0;
    if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
      // The text is fetched before its length, as the length must be that of the UTF-8 form SQLite
      // has just provided.
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      const int length = sqlite3_column_bytes(st, c);
      // The same text as the last date: rows of one day follow one another.
      if (mLastLength > 0 && length == mLastLength && std::memcmp(text, mLastText, length) == 0)
        return mLast;
      if (IsoDateKey(text, length, &key)) {
        std::memcpy(mLastText, text, length);  // 10 or 19 bytes
        mLastLength = length;
        mLast = mDates.Of(key);
        return mLast;
      }
    }
    // Numbers, nulls, blobs and texts of another form come here; they are not remembered.
    return SqliteSession::ReadValue(st, c, ValueKind::Date);
  }

 private:
  StoredDates mDates;
  char mLastText[20] = {};
  int mLastLength = 0;  // 0: none
  QVariant mLast;
};

// Writes rows back to one table by rowid.
class SqliteRowWriter : public RowWriter {
 public:
  // The columns and kinds run parallel to the recordset's fields. Schema and table are quoted once
  // here, because mTable goes into each statement as it is.
  SqliteRowWriter(std::weak_ptr<SqliteSession> session, QString schema, QString table,
                  QVector<QString> columns, QVector<ValueKind> kinds)
      : mSession(std::move(session)), mTable(Quoted(schema) + QLatin1Char('.') + Quoted(table)),
        mColumns(std::move(columns)), mKinds(std::move(kinds)) {}

  // An expression has no column of its own, so its name is empty and it is left out of every write
  // and of the reading back.
  bool Writable(int index) const override {
    return index >= 0 && index < mColumns.size() && !mColumns[index].isEmpty();
  }

  // Names only the fields that were set, so that the table's defaults fill the others, then
  // fetches the new rowid as the key and reads the stored row back into the caller's row.
  bool Insert(QVector<QVariant>* row, const QVector<bool>& set, QVariant* key,
              Error* error) override {
    auto s = Session(error);
    if (!s) return false;
    QStringList names, marks;
    QVariantList values;
    for (int i = 0; i < mColumns.size(); ++i) {
      // Names, marks and values are appended together and so stay in step. Fields beyond the end
      // of the set list count as not set.
      if (!Writable(i) || i >= set.size() || !set[i]) continue;
      names << Quoted(mColumns[i]);
      marks << QStringLiteral("?");
      values << row->at(i);
    }
    // SQL has no form with an empty column list, so a row with nothing set needs DEFAULT VALUES.
    const QString sql = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(mTable)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(mTable, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // The rowid is taken right after this run, before another insert on the connection can replace
    // it.
    if (!Run(*s, sql, values, error)) return false;
    *key = QVariant(qint64(sqlite3_last_insert_rowid(s->Handle())));
    return Reread(*s, *key, row, error);
  }

  // Writes only the changed fields. With Name changed, the text is UPDATE "main"."t" SET "Name"=?
  // WHERE rowid=?, bound to the name and then the key.
  bool Update(const QVariant& key, QVector<QVariant>* row, const QVector<bool>& changed,
              Error* error) override {
    auto s = Session(error);
    if (!s) return false;
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < mColumns.size(); ++i) {
      if (!Writable(i) || i >= changed.size() || !changed[i]) continue;
      sets << Quoted(mColumns[i]) + QStringLiteral("=?");
      values << row->at(i);
    }
    // With no writable change the call succeeds without touching the table, and the row is not
    // read back.
    if (sets.isEmpty()) return true;
    // The key comes last because its mark is the last in the statement.
    values << key;
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(mTable, sets.join(QLatin1Char(',')));
    if (!Run(*s, sql, values, error)) return false;
    // SQLite counts a matched row even when its values stay the same, so zero means that no row
    // has this key any more.
    if (sqlite3_changes(s->Handle()) == 0) return NotFound(*s, error);
    return Reread(*s, key, row, error);
  }

  bool Delete(const QVariant& key, Error* error) override {
    auto s = Session(error);
    if (!s) return false;
    if (!Run(*s, QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(mTable), {key}, error))
      return false;
    if (sqlite3_changes(s->Handle()) == 0) return NotFound(*s, error);
    return true;
  }

 private:
  // The shared pointer returned keeps the session alive for the length of one write. A session
  // already destroyed or closed is reported as a closed object.
  std::shared_ptr<SqliteSession> Session(Error* error) const {
    auto s = mSession.lock();
    if (!s || !s->IsOpen()) {
      *error = {E_FAIL, QStringLiteral("Operation is not allowed when the object is closed."),
                QStringLiteral("ADODB.Recordset")};
      return nullptr;
    }
    if (!s->CheckAlive(error)) return nullptr;
    return s;
  }

  // Returns false in every case, so that callers can return its result directly.
  static bool NotFound(SqliteSession& s, Error* error) {
    *error = s.MakeError(kRowNotFound,
                         QStringLiteral("Row cannot be located for updating. Some values may "
                                        "have been changed since it was last read."));
    return false;
  }

  static bool Run(SqliteSession& s, const QString& sql, const QVariantList& values, Error* error) {
    // Going through Cached means that work waiting in mBeforeNext runs before the row is written.
    sqlite3_stmt* st = s.Cached(sql, error);
    if (!st) return false;
    for (int i = 0; i < values.size(); ++i) SqliteSession::Bind(st, i + 1, values[i]);
    const int rc = sqlite3_step(st);
    // The reset frees the statement's hold on the database. It repeats the failure of the step, so
    // ErrorFor still finds the message.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      *error = s.ErrorFor(rc);
      return false;
    }
    return true;
  }

  // Reads the stored row back: defaults, generated keys and normalised
  // values then show in the recordset as they are in the table.
  bool Reread(SqliteSession& s, const QVariant& key, QVector<QVariant>* row, Error* error) {
    // The column list cannot change during the writer's life, so the text is built once. With no
    // writable column there is nothing to read.
    if (mReread.isEmpty()) {
      QStringList names;
      for (int i = 0; i < mColumns.size(); ++i)
        if (Writable(i)) names << Quoted(mColumns[i]);
      if (names.isEmpty()) return true;
      mReread = QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                    .arg(names.join(QLatin1Char(',')), mTable);
    }
    sqlite3_stmt* st = s.Cached(mReread, error);
    if (!st) return false;
    SqliteSession::Bind(st, 1, key);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      // The index i counts fields and c counts the columns selected. With the fields Id, an
      // expression and Name, Name is field 2 but result column 1.
      int c = 0;
      for (int i = 0; i < mColumns.size(); ++i)
        if (Writable(i)) (*row)[i] = SqliteSession::ReadValue(st, c++, mKinds[i]);
    }
    sqlite3_reset(st);
    // Finding no row under the key is not an error here; the caller's values then stay as they
    // were.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      *error = s.ErrorFor(rc);
      return false;
    }
    return true;
  }

  // Weak, so that an open recordset does not keep the connection open after its session is
  // dropped.
  std::weak_ptr<SqliteSession> mSession;
  QString mTable;
  QVector<QString> mColumns;  // the table's column of each field; "" for expressions
  // Indexed like mColumns; tells Reread how each stored value is to be read.
  QVector<ValueKind> mKinds;
  // Empty until the first Reread, which fills it.
  QString mReread;
};

}  // namespace

// ---------------------------------------------------------------------------
// Declared types and stored dates
// ---------------------------------------------------------------------------

DeclaredType MapDeclaredType(const QString& declared) {
  // Takes the words up to a bracket and the first number in it: VARCHAR(50) gives VARCHAR and 50,
  // DECIMAL(10,2) gives DECIMAL and 10.
  static const QRegularExpression form(
      QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_ ]*)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?"));
  const QRegularExpressionMatch m = form.match(declared);
  QString word = m.hasMatch() ? m.captured(1).toUpper().simplified() : QString();
  const bool hasSize = m.hasMatch() && !m.captured(2).isEmpty();
  const qint64 size = hasSize ? m.captured(2).toLongLong() : 0;
  // Words after the type name (PRIMARY KEY, NOT NULL, …) never reach the
  // declared type; "DOUBLE PRECISION", "CHARACTER VARYING" do.
  const QString first = word.section(QLatin1Char(' '), 0, 0);

  const int fixedAttr = adFldFixed;
  // This default is also what ColumnsOf uses for a column without a declaration, so such a column
  // is typed by its values.
  if (word.isEmpty()) return {};
  // The exact names must be tested before the substring rules at the end: TINYINT contains INT and
  // would otherwise become a four-byte integer.
  if (first == u"BIT" || first == u"BOOLEAN" || first == u"BOOL" || first == u"YESNO" ||
      first == u"LOGICAL" || first == u"LOGICAL1")
    return {adBoolean, 2, fixedAttr, ValueKind::Bool};
  if (first == u"BYTE" || first == u"TINYINT" || first == u"INTEGER1")
    return {adUnsignedTinyInt, 1, fixedAttr, ValueKind::Int};
  if (first == u"SMALLINT" || first == u"SHORT" || first == u"INTEGER2" || first == u"INT2")
    return {adSmallInt, 2, fixedAttr, ValueKind::Int};
  if (first == u"INT" || first == u"INTEGER" || first == u"LONG" || first == u"INTEGER4" ||
      first == u"INT4" || first == u"COUNTER" || first == u"AUTOINCREMENT" ||
      first == u"MEDIUMINT" || first == u"IDENTITY")
    return {adInteger, 4, fixedAttr, ValueKind::Int};
  if (first == u"BIGINT" || first == u"INT8" || first == u"INTEGER8")
    return {adBigInt, 8, fixedAttr, ValueKind::BigInt};
  if (first == u"SINGLE" || first == u"REAL" || first == u"FLOAT4" || first == u"IEEESINGLE")
    return {adSingle, 4, fixedAttr, ValueKind::Double};
  if (first == u"FLOAT" || first == u"DOUBLE" || first == u"FLOAT8" || first == u"NUMBER" ||
      first == u"IEEEDOUBLE")
    return {adDouble, 8, fixedAttr, ValueKind::Double};
  if (first == u"CURRENCY" || first == u"MONEY" || first == u"SMALLMONEY")
    return {adCurrency, 8, fixedAttr, ValueKind::Double};
  // The declared precision is not used: DECIMAL(10,2) is reported with size 19 as well.
  if (first == u"DECIMAL" || first == u"NUMERIC" || first == u"DEC")
    return {adNumeric, 19, fixedAttr, ValueKind::Double};
  if (first == u"DATETIME" || first == u"DATE" || first == u"TIME" || first == u"TIMESTAMP" ||
      first == u"SMALLDATETIME" || first == u"DATETIME2")
    return {adDate, 8, fixedAttr, ValueKind::Date};
  if (first == u"GUID" || first == u"UNIQUEIDENTIFIER")
    return {adGUID, 16, fixedAttr, ValueKind::Text};
  if (first == u"MEMO" || first == u"LONGTEXT" || first == u"LONGCHAR" || first == u"NOTE" ||
      first == u"NTEXT" || first == u"CLOB" || first == u"MEDIUMTEXT")
    return {adLongVarWChar, 536870910, adFldLong, ValueKind::Text};
  // CHARACTER alone has a fixed width, while CHARACTER VARYING(40) passes on to the next test and
  // becomes adVarWChar of size 40.
  if (first == u"CHAR" || first == u"NCHAR" || (first == u"CHARACTER" && !word.contains(u"VARYING")))
    return {adWChar, hasSize ? size : 255, fixedAttr, ValueKind::Text};
  if (first == u"TEXT" || first == u"VARCHAR" || first == u"NVARCHAR" || first == u"STRING" ||
      first == u"ALPHANUMERIC" || first == u"CHARACTER" || first == u"VARCHAR2" ||
      first == u"NVARCHAR2")
    return {adVarWChar, hasSize ? size : 255, 0, ValueKind::Text};
  if (first == u"BLOB" || first == u"LONGBINARY" || first == u"OLEOBJECT" || first == u"IMAGE" ||
      first == u"GENERAL" || first == u"LONGBLOB")
    return {adLongVarBinary, 1073741823, adFldLong, ValueKind::Blob};
  if (first == u"BINARY" || first == u"VARBINARY")
    return {adVarBinary, hasSize ? size : 510, 0, ValueKind::Blob};
  // SQLite's affinity rules for anything else.
  if (word.contains(u"INT")) return {adInteger, 4, fixedAttr, ValueKind::Int};
  // Reached when the first word is unknown and no word contains INT: NATIVE CHARACTER(70) becomes
  // adVarWChar of size 70.
  if (word.contains(u"CHAR") || word.contains(u"CLOB") || word.contains(u"TEXT"))
    return {adVarWChar, hasSize ? size : 255, 0, ValueKind::Text};
  if (word.contains(u"BLOB")) return {adLongVarBinary, 1073741823, adFldLong, ValueKind::Blob};
  if (word.contains(u"REAL") || word.contains(u"FLOA") || word.contains(u"DOUB"))
    return {adDouble, 8, fixedAttr, ValueKind::Double};
  // With the kind Auto, a value in a column of unknown type is returned by the way it is stored.
  return {adNumeric, 19, fixedAttr, ValueKind::Auto};
}

// Writes 19 characters and drops milliseconds. ParseIsoDate reads this form back, and as text it
// sorts in order of time for four-digit years.
QString IsoDateText(const QDateTime& d) {
  return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime ParseIsoDate(const char* p, int n) {
  // The length is settled first because the fixed offsets below rely on it. In 2024-01-31 08:05:00
  // the month starts at 5, the day at 8, the hour at 11, the minute at 14 and the second at 17.
  if (n != 10 && n != 19) return {};
  if (p[4] != '-' || p[7] != '-') return {};
  const int y = Digits(p, 4), mo = Digits(p + 5, 2), d = Digits(p + 8, 2);
  if (y < 0 || mo < 0 || d < 0) return {};
  // QDate knows the calendar: 2023-02-29 has good digits but is refused here.
  const QDate date(y, mo, d);
  if (!date.isValid()) return {};
  // A bare day means midnight, the same moment as its long form with 00:00:00.
  if (n == 10) return QDateTime(date, QTime(0, 0));
  if ((p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':') return {};
  const int h = Digits(p + 11, 2), mi = Digits(p + 14, 2), s = Digits(p + 17, 2);
  if (h < 0 || mi < 0 || s < 0) return {};
  const QTime time(h, mi, s);
  if (!time.isValid()) return {};
  return QDateTime(date, time);
}

// Packs a date text into one number without building Qt objects. It has to agree with ParseIsoDate
// on which texts are dates, since DateReader takes its value from the key alone; on false the key
// is left untouched.
bool IsoDateKey(const char* p, int n, quint64* key) {
  if ((n != 10 && n != 19) || p[4] != '-' || p[7] != '-') return false;
  const int y = Digits(p, 4), mo = Digits(p + 5, 2), d = Digits(p + 8, 2);
  // A day of the Gregorian calendar (which has no year 0), as QDate has it:
  // this runs for every date of every row read.
  if (y <= 0 || mo < 1 || mo > 12 || d < 1) return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year through the rule of 400, 1900 is not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0)) return false;
  // Each part gets a radix above its largest value, 13 for the month and 32 for the day, so
  // different moments never share a key. For 2024-01-31 08:05:00 the steps give 26313, 842047,
  // 20209136, 1212548165 and at last 72752889900. A bare day gets the key of its midnight.
  int h = 0, mi = 0, sec = 0;
  if (n == 19) {
    if ((p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':') return false;
    h = Digits(p + 11, 2), mi = Digits(p + 14, 2), sec = Digits(p + 17, 2);
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return false;
  }
  *key = ((((quint64(y) * 13 + mo) * 32 + d) * 24 + h) * 60 + mi) * 60 + sec;
  return true;
}

QVariant StoredDates::Of(quint64 key) {
  // Equal dates get copies of one stored value, so a repeated date is not built again.
  if (const auto it = mSeen.constFind(key); it != mSeen.constEnd()) return *it;
  // The parts IsoDateKey put together; the value ParseIsoDate makes of them.
  quint64 k = key;
  // The divisors must mirror those in IsoDateKey, in reverse order. 72752889900 gives second 0,
  // minute 5, hour 8, day 31 and month 1, and what is left is the year 2024.
  const int sec = int(k % 60); k /= 60;
  const int mi = int(k % 60); k /= 60;
  const int h = int(k % 24); k /= 24;
  const int d = int(k % 32); k /= 32;
  const int mo = int(k % 13); k /= 13;
  const QVariant v(QDateTime(QDate(int(k), mo, d), QTime(h, mi, sec)));
  // Once full, the table keeps what it has; further dates are still built, but not remembered.
  if (mSeen.size() < kMaxDates) mSeen.insert(key, v);
  return v;
}

// ---------------------------------------------------------------------------
// The session
// ---------------------------------------------------------------------------

namespace {

// Open sessions per canonical file path. Never destroyed: a connection held
// by a process-wide object is closed by its destructor at exit, after the
// statics constructed later than that object are gone.
std::mutex gHeldMutex;
// Callers must hold gHeldMutex for as long as they use the reference, as HoldersOf, Watch and
// Close do.
QHash<QString, int>& HeldFiles() {
  static auto* held = new QHash<QString, int>;
  return *held;
}

}  // namespace

int SqliteSession::HoldersOf(const QString& path) {
  // The canonical path gives one key to a file reached by a link or by a relative name. It is
  // empty for a file that does not exist, which therefore has no holders.
  const QString key = QFileInfo(path).canonicalFilePath();
  if (key.isEmpty()) return 0;
  std::lock_guard<std::mutex> lock(gHeldMutex);
  // Unlike the index operator, value() gives 0 for a missing key without adding an entry.
  return HeldFiles().value(key);
}

SqliteSession::SqliteSession(QString errorSource) : mSource(std::move(errorSource)) {}

// The counts in HeldFiles outlive the session, so they have to be given back here.
SqliteSession::~SqliteSession() { Close(); }

bool SqliteSession::Open(const QString& path, int flags, int busyTimeoutMs, Error* error) {
  // Closing also forgets the watched files, so Watch must be called after Open, not before.
  Close();
  sqlite3* db = nullptr;
  // A session belongs to the thread that opened it, so the connection needs
  // no lock of its own around every call.
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                 flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite usually hands out a handle even when opening fails. It carries the message and must
  // still be closed, which the owner does on the early return.
  std::unique_ptr<sqlite3, SqliteDbCloser> owner(db);
  if (rc != SQLITE_OK) {
    *error = MakeError(E_FAIL, db ? Utf8(sqlite3_errmsg(db)) : Utf8(sqlite3_errstr(rc)));
    return false;
  }
  // IsLost needs the extended codes to tell a moved database from other read-only errors; the code
  // that wants the primary code masks the low byte.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busyTimeoutMs);
  // SQLite keeps this pointer for its callbacks, so the session must stay at its address while the
  // connection is open.
  sqlite3_set_authorizer(db, &SqliteSession::Authorize, this);
  mDb = std::move(owner);
  return true;
}

// SQLite calls this while it compiles a statement, not while it runs one. It forbids nothing and
// serves only to notice statements that change the schema.
int SqliteSession::Authorize(void* self, int action, const char*, const char*, const char*,
                             const char*) {
  switch (action) {
    case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE: case SQLITE_CREATE_TEMP_TRIGGER: case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_VIEW: case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE: case SQLITE_DROP_TEMP_INDEX: case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER: case SQLITE_DROP_TEMP_VIEW: case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW: case SQLITE_ALTER_TABLE: case SQLITE_ATTACH: case SQLITE_DETACH:
    case SQLITE_CREATE_VTABLE: case SQLITE_DROP_VTABLE:
      // One statement may raise the count several times. Exec and ColumnsOf only ask whether it
      // has moved, so the amount does not matter. ExecDirect sets mDirect to keep its own changes
      // out.
      if (!static_cast<SqliteSession*>(self)->mDirect) ++static_cast<SqliteSession*>(self)->mSchemaChanges;
      break;
    default:
      break;
  }
  return SQLITE_OK;
}

void SqliteSession::NoteAutomaticRollback(const Error& failure) {
  // Autocommit is back on although levels are still open: SQLite has ended the transaction by
  // itself, as it may after a full disk or an I/O error. The first reason is kept; later failures
  // do not replace it.
  if (mDepth == 0 || mLost || !sqlite3_get_autocommit(mDb.get())) return;
  // SQLite rolled the transaction back: what follows would run on its own.
  mLost = true;
  mLostReason = failure.Description;
}

bool SqliteSession::CheckNotLost(Error* error) const {
  // While the mark stands, statements are refused, so that none takes effect outside the
  // transaction it was meant for. EndLostLevel takes the mark away once the outermost level has
  // ended.
  if (!mLost) return true;
  *error = MakeError(DB_E_ERRORSINCOMMAND, Provider::LostTransactionText(mLostReason));
  return false;
}

void SqliteSession::Close() {
  if (!mHeld.isEmpty()) {
    std::lock_guard<std::mutex> lock(gHeldMutex);
    for (const QString& key : std::as_const(mHeld)) {
      auto it = HeldFiles().find(key);
      // The entry goes when its last holder does, so the table lists only files that some session
      // holds.
      if (it != HeldFiles().end() && --it.value() <= 0) HeldFiles().erase(it);
    }
    mHeld.clear();
  }
  // The cached statements are finalized before the connection they belong to is closed.
  ClearCache();
  mWatched.clear();
  mDepth = 0;
  mLost = false;
  // Work still waiting for the next statement is dropped here, not run.
  mBeforeNext = nullptr;
  mDb.reset();
}

void SqliteSession::Watch(const QString& path) {
  struct stat st {};
  const QByteArray name = QFile::encodeName(path);
  // A file that cannot be examined is neither watched nor counted.
  if (::stat(name.constData(), &st) != 0) return;
  // Device and inode identify the file itself, so CheckAlive also notices another file put in its
  // place under the same name.
  mWatched.push_back({path, name, quint64(st.st_dev), quint64(st.st_ino)});
  const QString key = QFileInfo(path).canonicalFilePath();
  // A file may be watched under several names, but each session counts it once; Close gives back
  // exactly one count for each key.
  if (key.isEmpty() || mHeld.contains(key)) return;
  mHeld << key;
  std::lock_guard<std::mutex> lock(gHeldMutex);
  ++HeldFiles()[key];
}

bool SqliteSession::CheckAlive(Error* error, bool always) const {
  if (!mDb) {
    *error = MakeError(E_FAIL, QStringLiteral("Operation is not allowed when the object is closed."));
    return false;
  }
  if (!CheckNotLost(error)) return false;
  // Inside a transaction the files are not examined for each statement. Commit passes always to
  // have them examined all the same.
  if (mDepth > 0 && !always) return true;
  for (const Watched& w : mWatched) {
    struct stat st {};
    // A deleted file fails stat; a replaced one shows another device or inode.
    if (::stat(w.name.constData(), &st) != 0 || quint64(st.st_dev) != w.device ||
        quint64(st.st_ino) != w.inode) {
      *error = MakeError(E_FAIL, QStringLiteral("The database file '%1' is no longer available.")
                                     .arg(w.path));
      return false;
    }
  }
  return true;
}

Error SqliteSession::MakeError(qint32 number, const QString& text) const {
  return {number, text, mSource};
}

// Call it straight after the failing call: the connection keeps only the message of its latest
// error, and another SQLite call may replace it.
Error SqliteSession::ErrorFor(int rc) const {
  QString text = mDb ? Utf8(sqlite3_errmsg(mDb.get())) : QString();
  // "not an error" is SQLite's text for a connection whose last call succeeded; the general text
  // for the code says more.
  if (text.isEmpty() || text == QLatin1String("not an error")) text = Utf8(sqlite3_errstr(rc));
  // The tests below work on the primary code, so a unique violation, 2067, counts as a constraint:
  // 2067 & 0xff is 19.
  qint32 number = DB_E_ERRORSINCOMMAND;
  // A lost file is reopened and the statement tried again, which inside a
  // transaction would run it, and the ones after it, outside it.
  if (IsLost(rc) && mDepth == 0) number = E_FAIL;
  else if ((rc & 0xff) == SQLITE_CONSTRAINT) number = DB_E_INTEGRITYVIOLATION;
  return MakeError(number, text);
}

// The statement comes back reset and unbound but stays the cache's property: do not finalize it,
// and do not keep it past later lookups, which may evict it.
sqlite3_stmt* SqliteSession::Cached(const QString& sql, Error* error) {
  BeforeStatement();
  return Lookup(sql, error);
}

// Values bound earlier may still be in place, so the caller has to bind every mark. With quiet
// set, neither the waiting callback nor the count in mOthers is touched.
sqlite3_stmt* SqliteSession::CachedInsert(const QString& sql, bool quiet, Error* error) {
  if (!quiet) BeforeStatement();
  return Lookup(sql, error, true);
}

void SqliteSession::BeforeStatement() {
  ++mOthers;
  if (!mBeforeNext) return;
  // The callback is taken out before it runs because it may itself run statements, which lead back
  // here; left in place it would call itself without end. A moved-from function has no certain
  // state, hence the explicit null.
  const std::function<void()> f = std::move(mBeforeNext);
  mBeforeNext = nullptr;
  f();
}

bool SqliteSession::ExecDirect(const QString& sql, Error* error) {
  if (!mDb || !CheckNotLost(error)) return false;
  // The flag is up only during this call, in which both compiling and running happen, so Authorize
  // leaves these schema changes uncounted. The waiting callback is not run either.
  mDirect = true;
  const int rc = sqlite3_exec(mDb.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  mDirect = false;
  if (rc != SQLITE_OK) *error = ErrorFor(rc);
  return rc == SQLITE_OK;
}

// Compiled afresh outside the cache, so asking for the cookie neither runs the waiting callback
// nor evicts a statement. Any failure gives -1.
int SqliteSession::CookieDirect(const char* schema) {
  if (!mDb) return -1;
  sqlite3_stmt* raw = nullptr;
  const QByteArray sql = QByteArray("PRAGMA \"") + schema + "\".schema_version";
  if (sqlite3_prepare_v2(mDb.get(), sql.constData(), -1, &raw, nullptr) != SQLITE_OK) return -1;
  SqliteStmtPtr st(raw);
  return sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : -1;
}

// Looks at the entry used last, then in the cache, and compiles the text only when both fail. It
// does not call BeforeStatement; that is left to the callers.
sqlite3_stmt* SqliteSession::Lookup(const QString& sql, Error* error, bool bindsAll) {
  // The statements of a batch are asked for one after the other, often by
  // the text the cache keeps (shared with it).
  CachedStmt* hit =
      mLastEntry && ((sql.constData() == mLastSql.constData() && sql.size() == mLastSql.size()) ||
                     sql == mLastSql)
          ? mLastEntry
          : nullptr;
  if (!hit) {
    auto it = mCache.find(sql);
    if (it != mCache.end()) {
      hit = &it->second;
      // The copy shares its characters with the cache's key, so a caller passing that same string
      // is recognised next time by comparing pointers.
      mLastSql = it->first;
      mLastEntry = hit;
    }
  }
  if (hit) {
    sqlite3_stmt* st = hit->st.get();
    // The rising number is the entry's age for Keep, which evicts the lowest.
    hit->used = ++mUses;
    if (bindsAll) {
      // Run leaves it reset; only a run left midway needs it.
      if (sqlite3_stmt_busy(st)) sqlite3_reset(st);
      return st;
    }
    // A reset alone keeps the bindings, so old values would show through marks the caller leaves
    // unbound.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return st;
  }
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* raw = nullptr;
  // The flag tells SQLite that the statement will be kept for long. Only the first statement of
  // the text is compiled; what follows it is not looked at here.
  const int rc = sqlite3_prepare_v3(mDb.get(), text.constData(), int(text.size()),
                                    SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  SqliteStmtPtr st(raw);
  // Success without a statement means that the text holds only blanks or comments.
  if (rc != SQLITE_OK || !raw) {
    *error = rc != SQLITE_OK ? ErrorFor(rc) : MakeError(DB_E_ERRORSINCOMMAND,
                                                        QStringLiteral("The statement is empty."));
    return nullptr;
  }
  return Keep(sql, std::move(st));
}

sqlite3_stmt* SqliteSession::Keep(const QString& sql, SqliteStmtPtr st) {
  if (int(mCache.size()) >= kCacheSize) {
    auto oldest = mCache.begin();
    for (auto i = mCache.begin(); i != mCache.end(); ++i)
      if (i->second.used < oldest->second.used) oldest = i;
    // The erase below destroys the entry, so the shortcut must not go on pointing to it.
    if (&oldest->second == mLastEntry) mLastEntry = nullptr;
    mCache.erase(oldest);
  }
  const auto kept = mCache.emplace(sql, CachedStmt{std::move(st), ++mUses}).first;
  mLastSql = kept->first;
  // An entry's address is kept here, so the cache must be a map whose elements stay in place while
  // others come and go.
  mLastEntry = &kept->second;
  return mLastEntry->st.get();
}

void SqliteSession::ClearCache() {
  mLastEntry = nullptr;
  mCache.clear();
}

// Steps an already bound statement to its end and discards any rows. The error is built before the
// reset, and affected is set only on success.
bool SqliteSession::Run(sqlite3_stmt* st, qint64* affected, Error* error) {
  if (!CheckNotLost(error)) return false;
  int step;
  while ((step = sqlite3_step(st)) == SQLITE_ROW) {}
  if (step != SQLITE_DONE) *error = ErrorFor(step);
  // Left bound: Cached unbinds it, a CachedInsert caller binds every value.
  sqlite3_reset(st);
  if (step != SQLITE_DONE) {
    // Comes after the error is built, since its description is kept as the reason for the loss.
    NoteAutomaticRollback(*error);
    return false;
  }
  // SQLite changes this count only on an insert, update or delete; after any other statement it is
  // still that of the last such one.
  if (affected) *affected = sqlite3_changes64(mDb.get());
  return true;
}

// Reads the same number as CookieDirect but through the cache, so waiting work runs first and may
// itself move the cookie. On failure the cookie is left as it was.
bool SqliteSession::SchemaCookie(const QString& schema, int* cookie, Error* error) {
  QString sql = QStringLiteral("PRAGMA ");
  sql += Quoted(schema);
  sql += QStringLiteral(".schema_version");
  sqlite3_stmt* st = Cached(sql, error);
  if (!st) return false;
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) *cookie = sqlite3_column_int(st, 0);
  else *error = ErrorFor(rc);
  sqlite3_reset(st);
  if (rc != SQLITE_ROW) NoteAutomaticRollback(*error);
  return rc == SQLITE_ROW;
}

// Marks are numbered from 1. Text and blobs are copied by SQLite (SQLITE_TRANSIENT), as the
// buffers here end with the call.
void SqliteSession::Bind(sqlite3_stmt* st, int index, const QVariant& v) {
  if (!v.isValid() || v.isNull()) {
    sqlite3_bind_null(st, index);
    return;
  }
  switch (v.typeId()) {
    // True is stored as -1, the value it has in Visual Basic; StoredValue takes any number but 0
    // as true.
    case QMetaType::Bool: sqlite3_bind_int(st, index, v.toBool() ? -1 : 0); return;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::UShort: case QMetaType::UInt: case QMetaType::Long:
    case QMetaType::LongLong: case QMetaType::ULong:
      sqlite3_bind_int64(st, index, v.toLongLong());
      return;
    // The upper half of the unsigned range does not fit SQLite's signed 64-bit integer, so the
    // value goes in as a real, exact only up to 2^53.
    case QMetaType::ULongLong: sqlite3_bind_double(st, index, v.toDouble()); return;
    case QMetaType::Double: case QMetaType::Float: sqlite3_bind_double(st, index, v.toDouble()); return;
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      sqlite3_bind_blob64(st, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
      return;
    }
    case QMetaType::QDateTime:
    // A date without a time is stored with 00:00:00, so the column holds one form of text
    // throughout.
    case QMetaType::QDate: {
      const QByteArray t = IsoDateText(v.toDateTime()).toUtf8();
      sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
      return;
    }
    default: {
      const QByteArray t = v.toString().toUtf8();
      sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
      return;
    }
  }
}

bool SqliteSession::BindAll(sqlite3_stmt* st, const QVariantList& params, Error* error) const {
  // An empty list is not compared with the marks; any marks stay unbound, and SQLite reads them as
  // NULL.
  if (params.isEmpty()) return true;
  if (!SameCount(st, params, error)) return false;
  for (int i = 0; i < params.size(); ++i) Bind(st, i + 1, params[i]);
  return true;
}

bool SqliteSession::SameCount(sqlite3_stmt* st, const QVariantList& params, Error* error) const {
  // SQLite returns the highest parameter number, which for plain question marks is how many there
  // are.
  const int marks = sqlite3_bind_parameter_count(st);
  if (marks == params.size()) return true;
  *error = MakeError(DB_E_ERRORSINCOMMAND,
                     QStringLiteral("The statement has %1 parameter marks for %2 values.")
                         .arg(marks)
                         .arg(params.size()));
  return false;
}

// Writes all strings into one buffer that SQLite reads in place, without a copy for each. The
// statement must therefore be run and unbound before the next call here reuses the buffer, as
// RunBound and Exec do.
bool SqliteSession::BindForRun(sqlite3_stmt* st, const QVariantList& params, Error* error) {
  if (params.isEmpty()) return true;
  if (!SameCount(st, params, error)) return false;
  // Room for every text's UTF-8, made first: the buffer must not move once
  // a text in it is bound.
  qsizetype room = 0;
  for (const QVariant& v : params)
    if (v.typeId() == QMetaType::QString)
      room += mUtf8.requiredSpace(static_cast<const QString*>(v.constData())->size());
  // The buffer only grows. The space asked for is an upper bound, so the texts may leave part of
  // it unused.
  if (mBoundTexts.size() < room) mBoundTexts.resize(room);
  char* out = mBoundTexts.data();
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& v = params[i];
    // Other types go through Bind, which has SQLite copy what it needs, so they take no room in
    // the buffer.
    if (v.typeId() != QMetaType::QString) {
      Bind(st, i + 1, v);
      continue;
    }
    const QString& text = *static_cast<const QString*>(v.constData());
    char* end = mUtf8.appendToBuffer(out, text);
    if (mUtf8.hasError()) {
      // A lone surrogate: written as QString::toUtf8 writes it, which takes
      // no more room.
      mUtf8.resetState();
      const QByteArray utf8 = text.toUtf8();
      std::memcpy(out, utf8.constData(), size_t(utf8.size()));
      end = out + utf8.size();
    }
    // An empty text is bound as one, never as Null.
    sqlite3_bind_text(st, i + 1, end == out ? "" : out, int(end - out), SQLITE_STATIC);
    // The texts lie end to end with no terminator, since each is bound with its length: "ab" takes
    // bytes 0 and 1, and "é" after it bytes 2 and 3.
    out = end;
  }
  return true;
}

// Unbinds after a failed run as well, because the statement must not keep pointers into a buffer
// that is about to be overwritten.
bool SqliteSession::RunBound(sqlite3_stmt* st, qint64* affected, Error* error) {
  const bool ok = Run(st, affected, error);
  // Its texts are bound where the next run's go.
  sqlite3_clear_bindings(st);
  return ok;
}

// Combines how a value is stored with how its column is declared, as SQLite lets a column hold
// values of any storage class. Only the argument that fits the storage class is used.
QVariant StoredValue(int storage, ValueKind kind, qint64 integer, double real, const char* p,
                     int n) {
  switch (storage) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: {
      const qint64 v = integer;
      switch (kind) {
        case ValueKind::Bool: return QVariant(v != 0);
        case ValueKind::Double: return QVariant(double(v));
        case ValueKind::BigInt: return QVariant(v);
        case ValueKind::Date: return vb::CDate(QVariant(double(v)));
        case ValueKind::Text: return QVariant(QString::number(v));
        // Gives an int where the value fits and 64 bits otherwise: 5 comes back as int, 3000000000
        // as qint64. Only BigInt is 64 bits wide whatever its value.
        default: return (v >= INT_MIN && v <= INT_MAX) ? QVariant(int(v)) : QVariant(v);
      }
    }
    case SQLITE_FLOAT:
      if (kind == ValueKind::Bool) return QVariant(real != 0);
      if (kind == ValueKind::Date) return vb::CDate(QVariant(real));
      return QVariant(real);
    case SQLITE_BLOB: return QVariant(QByteArray(p, n));
    default: {
      if (kind == ValueKind::Date) {
        // The ISO form is tried first, then the wider rules of vb::CDate. A text that neither
        // understands is returned unchanged, so the stored value is not lost.
        QDateTime d = ParseIsoDate(p, n);
        if (!d.isValid()) {
          bool ok = false;
          d = vb::CDate(QVariant(QString::fromUtf8(p, n)), &ok);
          if (!ok) return QVariant(QString::fromUtf8(p, n));
        }
        return QVariant(d);
      }
      if (kind == ValueKind::Blob) return QVariant(QByteArray(p, n));
      // Text in a number or boolean column arrives here too and stays text.
      return QVariant(QString::fromUtf8(p, n));
    }
  }
}

QVariant SqliteSession::ReadValue(sqlite3_stmt* st, int c, ValueKind kind) {
  // The value is fetched in the form it is stored in, so SQLite converts nothing; StoredValue does
  // the conversion.
  switch (const int storage = sqlite3_column_type(st, c)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return StoredValue(storage, kind, sqlite3_column_int64(st, c), 0, nullptr, 0);
    case SQLITE_FLOAT: return StoredValue(storage, kind, 0, sqlite3_column_double(st, c), nullptr, 0);
    case SQLITE_BLOB: {
      // For an empty blob SQLite returns a null pointer with length 0, which makes an empty byte
      // array.
      const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
      return StoredValue(storage, kind, 0, 0, p, sqlite3_column_bytes(st, c));
    }
    default: {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      return StoredValue(SQLITE_TEXT, kind, 0, 0, p, sqlite3_column_bytes(st, c));
    }
  }
}

bool SqliteSession::Exec(const QString& sql, qint64* affected, Error* error,
                         const QVariantList& params) {
  if (!CheckAlive(error)) return false;
  // Called once for the whole text, which is why the cache is then asked through Lookup and not
  // through Cached.
  BeforeStatement();
  // A statement run before runs again on its kept prepared form.
  if (const auto it = mCache.find(sql); it != mCache.end() && it->second.whole) {
    // Only entries marked whole may be used: one made through Cached can stand for just the first
    // statement of a longer text, and the rest would be skipped.
    sqlite3_stmt* st = Lookup(sql, error);
    return st && BindForRun(st, params, error) && RunBound(st, affected, error);
  }
  const QByteArray text = sql.toUtf8();
  const char* p = text.constData();
  const char* end = p + text.size();
  bool first = true;
  while (p < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // Taken before compiling, because Authorize raises the count during the prepare call.
    const quint64 schemaChanges = mSchemaChanges;
    const int rc = sqlite3_prepare_v2(mDb.get(), p, int(end - p), &raw, &tail);
    SqliteStmtPtr st(raw);
    if (rc != SQLITE_OK) {
      *error = ErrorFor(rc);
      return false;
    }
    // The tail starts after the statement's semicolon. For "INSERT …; DELETE …" it holds the
    // DELETE, so the first statement is not alone and both run through this loop, one after the
    // other.
    p = tail;
    if (!raw) continue;  // blanks or a comment
    // The values belong to the first statement; marks in later ones stay unbound and read as NULL.
    if (first && !BindForRun(raw, params, error)) return false;
    // A lone statement that changes no schema is kept for the next time
    // (a schema change must be counted each time it is prepared).
    if (first && schemaChanges == mSchemaChanges &&
        std::all_of(tail, end, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
    {
      sqlite3_stmt* kept = Keep(sql, std::move(st));
      mCache.at(sql).whole = true;
      return RunBound(kept, affected, error);
    }
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {}
    // Its texts lie in the shared buffer, so it must not stay bound to them.
    if (first) sqlite3_clear_bindings(raw);
    first = false;
    if (step != SQLITE_DONE) {
      *error = ErrorFor(step);
      NoteAutomaticRollback(*error);
      // Statements of the batch that already ran are not undone here; that is left to the
      // transaction, if there is one.
      return false;
    }
    // Overwritten after each statement, so a batch reports the count of its last one.
    if (affected) *affected = sqlite3_changes64(mDb.get());
  }
  return true;
}

std::shared_ptr<const SqliteSession::Columns> SqliteSession::ColumnsOf(sqlite3_stmt* st, bool keyed,
                                                                       bool keep) {
  // SQLite raises this counter when it compiles a stale statement again by itself; the 0 reads it
  // without clearing it.
  const int prepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
  // The statement's entry: the last handed out, unless a call in between
  // (a function of the statement, say) has run another.
  CachedStmt* entry = mLastEntry && mLastEntry->st.get() == st ? mLastEntry : nullptr;
  for (auto it = mCache.begin(); !entry && it != mCache.end(); ++it)
    if (it->second.st.get() == st) entry = &it->second;
  // The kept description holds only while neither the statement was compiled again nor a schema
  // change was counted since; otherwise it is built anew.
  if (entry && entry->columns && entry->prepared == prepared &&
      entry->schemaChanges == mSchemaChanges)
    return entry->columns;

  auto d = std::make_shared<Columns>();
  const int first = keyed ? 1 : 0;
  const int n = sqlite3_column_count(st) - first;
  // The rowid has a table name only when it is a real table's column. That table then becomes the
  // one the other columns are compared with.
  if (keyed && sqlite3_column_table_name(st, 0)) {
    d->rowidTable = true;
    d->schema = Utf8(sqlite3_column_database_name(st, 0));
    d->table = Utf8(sqlite3_column_table_name(st, 0));
  }
  d->oneTable = true;
  d->fields.reserve(n);
  d->kinds.fill(ValueKind::Auto, n);
  d->origins.resize(n);
  d->fromValues.fill(false, n);
  for (int i = 0; i < n; ++i) {
    const int c = i + first;
    FieldDef f;
    f.name = Utf8(sqlite3_column_name(st, c));
    const char* decl = sqlite3_column_decltype(st, c);
    const char* colTable = sqlite3_column_table_name(st, c);
    if (colTable) {
      // A column of another table ends the one-table state. Expressions have no table and do not,
      // so a select of a, a+1 can still be written back, except for the second field.
      if (d->schema != Utf8(sqlite3_column_database_name(st, c)) || d->table != Utf8(colTable))
        d->oneTable = false;
      d->origins[i] = Utf8(sqlite3_column_origin_name(st, c));
    }
    DeclaredType t = decl ? MapDeclaredType(Utf8(decl)) : DeclaredType();
    // No usable declaration: Query takes the type from the first value that is not null.
    if (t.type == 0) d->fromValues[i] = true;
    f.type = t.type;
    f.definedSize = t.size;
    d->kinds[i] = t.kind;
    f.attributes = t.attributes | adFldUnknownUpdatable | adFldMayBeNull | adFldIsNullable;
    if (colTable) {
      // A column that is NOT NULL or part of the primary key loses the nullable flag set above.
      int notNull = 0, primaryKey = 0, autoInc = 0;
      const QByteArray origin = d->origins[i].toUtf8();
      if (sqlite3_table_column_metadata(mDb.get(), sqlite3_column_database_name(st, c), colTable,
                                        origin.constData(), nullptr, nullptr, &notNull,
                                        &primaryKey, &autoInc) == SQLITE_OK &&
          (notNull || primaryKey))
        f.attributes &= ~adFldIsNullable;
    }
    d->fields.push_back(f);
  }
  // Query passes keep only if its first step succeeded, so the description of a statement that
  // could not run is not stored.
  if (entry && keep) {
    entry->columns = d;
    entry->prepared = prepared;
    entry->schemaChanges = mSchemaChanges;
  }
  return d;
}

bool SqliteSession::Query(const QString& sql, RecordsetData* out, Error* error,
                          const QStringList& transientSchemas, const QVariantList& params,
                          const RowSink* sink) {
  if (!CheckAlive(error)) return false;
  // A plain select is tried with the rowid in front, so that its rows can be
  // written back; anything SQLite refuses so runs as written. Rows handed to
  // a sink are not written back.
  sqlite3_stmt* st = nullptr;
  bool keyed = false;
  const QString withKey = sink ? QString() : WithRowid(sql);
  if (!withKey.isEmpty()) {
    // A refusal here is expected, so its error is dropped; the text as written is tried next and
    // reports its own.
    Error ignored;
    st = Cached(withKey, &ignored);
    keyed = st != nullptr;
  }
  if (!st) st = Cached(sql, error);
  if (!st) return false;
  // This binds by copy, so the statement needs nothing from the caller's values while its rows are
  // read.
  if (!BindAll(st, params, error)) return false;

  // The first step comes before the columns are read: it prepares again a
  // kept statement that a change of the schema (by any connection) made stale.
  int rc = sqlite3_step(st);
  const int first = keyed ? 1 : 0;
  const std::shared_ptr<const Columns> described =
      ColumnsOf(st, keyed, rc == SQLITE_ROW || rc == SQLITE_DONE);
  const Columns& d = *described;
  const int columns = d.fields.size() + first;
  const int n = d.fields.size();

  // One source table: the rowid's table, shared by every column of a table.
  const QString& schema = d.schema;
  const QString& table = d.table;
  // Rows can be written back only if each table column comes from the rowid's table. The temp
  // schema and the schemas the caller calls transient are left out.
  const bool single = keyed && d.rowidTable && d.oneTable &&
                      !transientSchemas.contains(schema, Qt::CaseInsensitive) &&
                      schema.compare(QLatin1String("temp"), Qt::CaseInsensitive) != 0;

  out->fields = d.fields;
  out->rows.clear();
  // Copies, since the loop below refines them while the description may be shared with the cache
  // entry.
  QVector<ValueKind> kinds = d.kinds;
  const QVector<QString>& origins = d.origins;
  QVector<bool> fromValues = d.fromValues;
  DateReader dates;
  QVector<QVariant> row;  // reused for every row handed to a sink
  QVector<ValueKind> cellKinds = kinds;  // how this row's values read
  qsizetype untyped = std::count(fromValues.cbegin(), fromValues.cend(), true);
  RowStore& rows = out->rows;
  bool stopped = false;
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    // An expression column is typed by its first value that is not NULL;
    // that row's value still reads as before, unless it is a date.
    if (untyped > 0) {
      // For a select of x+1 whose first row is NULL and second is 5, the field stays open after
      // the first row and becomes adInteger at the second.
      for (int i = 0; i < n; ++i) {
        cellKinds[i] = kinds[i];
        if (!fromValues[i]) continue;
        const int storage = sqlite3_column_type(st, i + first);
        if (storage == SQLITE_NULL) continue;
        const char* text = storage == SQLITE_TEXT
            ? reinterpret_cast<const char*>(sqlite3_column_text(st, i + first)) : nullptr;
        DeclaredType t = FromValue(storage, text, text ? sqlite3_column_bytes(st, i + first) : 0);
        FieldDef& f = out->fields[i];
        f.type = t.type;
        f.definedSize = t.size;
        f.attributes |= t.attributes;
        kinds[i] = t.kind;
        // A date must apply to this very row, or the first cell would be text and the rest dates.
        if (t.kind == ValueKind::Date) cellKinds[i] = t.kind;
        fromValues[i] = false;
        --untyped;
      }
    } else if (cellKinds.constData() != kinds.constData()) {
      cellKinds = kinds;  // shared from here on
    }
    const ValueKind* kind = cellKinds.constData();
    if (!sink) {
      // Packed as stored; made into values when they are read.
      rows.Begin(single);
      // Added exactly when Begin was told of a key, and before the values, which follow in field
      // order, one for each field.
      if (single) rows.AddKey(sqlite3_column_int64(st, 0));
      for (int i = 0; i < n; ++i) {
        const int c = i + first;
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_NULL: rows.AddNull(); break;
          case SQLITE_INTEGER: rows.AddInteger(sqlite3_column_int64(st, c), kind[i]); break;
          case SQLITE_FLOAT: rows.AddReal(sqlite3_column_double(st, c), kind[i]); break;
          case SQLITE_BLOB: rows.AddBlob(sqlite3_column_blob(st, c), sqlite3_column_bytes(st, c)); break;
          default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            rows.AddText(text, sqlite3_column_bytes(st, c), kind[i]);
          }
        }
      }
      rows.End();
      continue;
    }
    if (row.size() != n) row = QVector<QVariant>(n);
    for (int i = 0; i < n; ++i)
      row[i] = kind[i] == ValueKind::Date ? dates.Read(st, i + first) : ReadValue(st, i + first, kind[i]);
    // A sink ends the reading by returning false. That counts as success, so the code is set to
    // SQLITE_DONE after the loop.
    if (!(*sink)(row)) {
      stopped = true;
      break;
    }
  }
  sqlite3_reset(st);
  if (stopped) rc = SQLITE_DONE;
  if (rc != SQLITE_DONE) {
    *error = ErrorFor(rc);
    NoteAutomaticRollback(*error);
    // An error midway leaves no partial result behind.
    out->rows.clear();
    return false;
  }
  for (int i = 0; i < n; ++i)
    if (fromValues[i]) {  // no value at all: a text column, as Jet reports it
      out->fields[i].type = adVarWChar;
      out->fields[i].definedSize = 255;
    }

  // A source from an earlier query must not stay: it would write to the wrong table.
  out->source.reset();
  if (single) {
    // Fields without a table column behind them stay read-only, in line with the writer's
    // Writable.
    for (int i = 0; i < n; ++i)
      if (!origins[i].isEmpty()) out->fields[i].attributes |= adFldUpdatable;
    // weak_from_this needs the session to be owned by a shared_ptr; otherwise the writer would
    // find it closed at its first write.
    out->source = std::make_shared<SqliteRowWriter>(weak_from_this(), schema, table, origins, kinds);
  }
  // A statement that returns no columns, such as an insert, leaves the recordset closed.
  out->open = columns > 0;
  out->position = 0;
  out->adding = false;
  out->ResetEdit();
  return true;
}

bool SqliteSession::Begin(Error* error, bool immediate) {
  // Only the outermost level is a real transaction; deeper ones are savepoints named by the depth
  // they start from. Three calls give BEGIN, ado_level_1 and ado_level_2. The immediate flag
  // matters only for the first.
  const QString sql = mDepth == 0 ? (immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                               : QStringLiteral("BEGIN"))
                                  : QStringLiteral("SAVEPOINT ado_level_%1").arg(mDepth);
  if (!Exec(sql, nullptr, error)) return false;
  if (mDepth == 0) ++mTransactions;
  // Raised only after the statement succeeded, so a failed Begin needs no matching end.
  ++mDepth;
  return true;
}

// Ends one level of a lost transaction: there is nothing left to undo.
bool SqliteSession::EndLostLevel() {
  // The result tells whether the transaction was lost at all. One lost at depth 2 needs two calls;
  // the second clears the mark and the session takes statements again.
  if (!mLost) return false;
  if (--mDepth <= 0) {
    mDepth = 0;
    mLost = false;
  }
  return true;
}

bool SqliteSession::Commit(Error* error) {
  // The work is already gone, so the commit fails, but it still ends its level and the caller's
  // calls stay paired.
  if (mLost) {
    CheckNotLost(error);
    error->Description = Provider::LostCommitText(mLostReason);
    EndLostLevel();
    return false;
  }
  // The files are examined even inside the transaction, so a commit into a deleted or replaced
  // file is refused.
  if (!CheckAlive(error, true)) return false;
  // Autocommit being on shows that the transaction was ended in some other way, by a COMMIT passed
  // to Exec for instance; the depth is then corrected to match.
  if (mDepth == 0 || sqlite3_get_autocommit(mDb.get())) {
    mDepth = 0;
    *error = MakeError(qint32(0x8004D00E), QStringLiteral("No transaction is active."));
    return false;
  }
  // The savepoint's number is one below the depth: at depth 3 this releases ado_level_2, the last
  // one Begin made.
  const QString sql = mDepth == 1 ? QStringLiteral("COMMIT")
                                  : QStringLiteral("RELEASE ado_level_%1").arg(mDepth - 1);
  if (!Exec(sql, nullptr, error)) {
    // Acts only if Exec found the transaction lost. After other failures, such as a busy database,
    // the depth stays and the caller can commit again or roll back.
    EndLostLevel();  // the commit made and failed ends its level too
    return false;
  }
  --mDepth;
  return true;
}

bool SqliteSession::Rollback(Error* error) {
  // For a lost transaction this is a success, as SQLite has undone the work already.
  if (EndLostLevel()) return true;
  if (!CheckAlive(error)) return false;
  if (mDepth == 0 || sqlite3_get_autocommit(mDb.get())) {
    mDepth = 0;
    *error = MakeError(qint32(0x8004D00E), QStringLiteral("No transaction is active."));
    return false;
  }
  // Statements still reading would keep the rollback from finishing.
  for (auto& entry : mCache) sqlite3_reset(entry.second.st.get());
  // Rolling back to a savepoint leaves it in place, so it must be released too, or its name would
  // not match the depth any more. Exec runs the two statements in turn.
  const QString sql = mDepth == 1
      ? QStringLiteral("ROLLBACK")
      : QStringLiteral("ROLLBACK TO ado_level_%1; RELEASE ado_level_%1").arg(mDepth - 1);
  if (!Exec(sql, nullptr, error)) return false;
  --mDepth;
  return true;
}

}  // namespace ado::detail
