/*
 * Runs SQL over ODBC through the wide-character (W) functions and turns result columns into Qt
 * values. A DbConnection owns the environment and connection handles, and a Statement allocates
 * its own handle from a connection. Callers execute with ExecDirect, ExecBound or Tables, describe
 * the result with Columns, then step rows with Fetch and read cells with Value. A failed ODBC call
 * is usually turned into diagnostic records kept in mStatus, which later calls may reset. Destroy
 * a Statement before its connection disconnects, because SQLDisconnect frees the statement handles
 * allocated on it.
 */
#include "platform/ado/Odbc.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>

// The reinterpret_casts between SQLWCHAR and char16_t buffers depend on this. A driver manager
// built with 4-byte wide characters must fail here rather than misread text.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

namespace ado::odbc {

namespace {

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// A QString as the W functions take it.
struct WText {
  explicit WText(const QString& s) : text(s) {}
  SQLWCHAR* data() { return reinterpret_cast<SQLWCHAR*>(text.data()); }
  SQLINTEGER length() const { return SQLINTEGER(text.size()); }
  QString text;
};

QString FromW(const SQLWCHAR* s, qsizetype n) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), n);
}

// Reads each record twice, first with no buffer to learn the message length, then with room for
// the text plus its terminator. Records are numbered from 1, and the loop ends at the first number
// the driver has no record for, or after 51 records.
QVector<Diagnostic> Collect(SQLSMALLINT type, SQLHANDLE handle) {
  QVector<Diagnostic> out;
  if (!handle) return out;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, nullptr, 0, &len);
    if (!Succeeded(rc)) break;
    QVector<SQLWCHAR> msg(len + 1);
    SQLSMALLINT got = 0;
    rc = SQLGetDiagRecW(type, handle, i, state, &native, msg.data(), SQLSMALLINT(msg.size()), &got);
    if (!Succeeded(rc)) break;
    Diagnostic d;
    d.sqlState = FromW(state, 5);
    d.nativeError = native;
    // The smaller length wins, so the copy stays inside msg even if the two calls report different
    // sizes.
    d.message = FromW(msg.data(), qMin<qsizetype>(got, len)).trimmed();
    out.push_back(d);
    if (i > 50) break;
  }
  return out;
}

// Must run before any other call on the same handle, since the next ODBC call replaces its
// diagnostics. The result holds at least one record: when the driver offers none, or the handle is
// null, a general HY000 record is made from the return code.
Status Failure(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc) {
  Status s;
  s.ok = false;
  s.records = Collect(type, handle);
  if (s.records.isEmpty()) {
    Diagnostic d;
    d.sqlState = QStringLiteral("HY000");
    d.message = rc == SQL_INVALID_HANDLE ? QStringLiteral("invalid ODBC handle")
                                         : QStringLiteral("ODBC call failed (%1)").arg(rc);
    s.records.push_back(d);
  }
  return s;
}

}  // namespace

// States in class 01 are warnings. They are shown only when no error has a message, so a real
// error is not buried under informational text.
QString Status::Text() const {
  QStringList errors, warnings;
  for (const Diagnostic& d : records) {
    if (d.message.isEmpty()) continue;
    (d.sqlState.startsWith(QLatin1String("01")) ? warnings : errors).append(d.message);
  }
  errors.removeDuplicates();
  warnings.removeDuplicates();
  return (errors.isEmpty() ? warnings : errors).join(QLatin1Char('\n'));
}

// Gives the first state that is not a warning, or an empty string when there are only warnings or
// no records.
QString Status::State() const {
  for (const Diagnostic& d : records)
    if (!d.sqlState.startsWith(QLatin1String("01"))) return d.sqlState;
  return QString();
}

// Braces keep a value from ending early at a semicolon in a connection string, and keep outer
// spaces. Inside them a closing brace is doubled: a;b}c becomes {a;b}}c}. Values with no
// semicolon, brace or outer space pass unchanged.
QString QuoteValue(const QString& value) {
  bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
               !value.contains(QLatin1Char('}')) && value.trimmed() == value;
  if (plain) return value;
  QString v = value;
  v.replace(QLatin1String("}"), QLatin1String("}}"));
  return QLatin1Char('{') + v + QLatin1Char('}');
}

// --- DbConnection -----------------------------------------------------------

DbConnection::DbConnection() {
  SQLHENV env = SQL_NULL_HENV;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return;
  // The version has to be declared before a connection handle can be allocated from the
  // environment. It also decides behaviour seen later, such as SQL_NO_DATA from an update that
  // touches no rows.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    // The diagnostics live on the environment handle, so they are copied out before it is freed.
    mStatus = Failure(SQL_HANDLE_ENV, env, SQL_ERROR);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return;
  }
  mEnv = env;
  mDbc = dbc;
}

// ODBC requires this order: a connection handle can be freed only once disconnected, and the
// environment only after its connections are gone.
DbConnection::~DbConnection() {
  Disconnect();
  if (mDbc) SQLFreeHandle(SQL_HANDLE_DBC, mDbc);
  if (mEnv) SQLFreeHandle(SQL_HANDLE_ENV, mEnv);
}

void DbConnection::Fail(short rc) { mStatus = Failure(SQL_HANDLE_DBC, mDbc, rc); }

bool DbConnection::Connect(const QString& connectionString, int loginTimeoutSeconds) {
  mStatus = Status();
  if (!mDbc) {
    mStatus.ok = false;
    mStatus.records.push_back({QStringLiteral("HY001"), 0, QStringLiteral("no ODBC environment")});
    return false;
  }
  // The same connection handle is reused, and it must be disconnected before it can connect again.
  Disconnect();
  // The login timeout only matters if set before connecting. Zero or less leaves the attribute as
  // it is.
  if (loginTimeoutSeconds > 0) {
    SQLSetConnectAttrW(mDbc, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeoutSeconds)), 0);
  }
  WText in(connectionString);
  SQLWCHAR out[1024];
  SQLSMALLINT outLen = 0;
  SQLRETURN rc = SQLDriverConnectW(mDbc, nullptr, in.data(), SQLSMALLINT(in.length()), out,
                                   SQLSMALLINT(sizeof out / sizeof out[0]), &outLen,
                                   SQL_DRIVER_NOPROMPT);
  // The completed connection string holds the password: it is not kept.
  std::memset(out, 0, sizeof out);
  if (!Succeeded(rc)) {
    Fail(rc);
    return false;
  }
  // Set only after success, so Disconnect never calls SQLDisconnect on a handle that failed to
  // connect.
  mConnected = true;
  return true;
}

void DbConnection::Disconnect() {
  if (mConnected) {
    SQLDisconnect(mDbc);
    mConnected = false;
  }
}

bool DbConnection::SetAutoCommit(bool on) {
  mStatus = Status();
  // ODBC passes integer attributes by value in the pointer argument, hence the cast. With
  // autocommit off, work stays pending until EndTransaction commits or rolls it back.
  SQLRETURN rc = SQLSetConnectAttrW(
      mDbc, SQL_ATTR_AUTOCOMMIT,
      reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
  if (!Succeeded(rc)) {
    Fail(rc);
    return false;
  }
  return true;
}

bool DbConnection::EndTransaction(bool commit) {
  mStatus = Status();
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, mDbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
  if (!Succeeded(rc)) {
    Fail(rc);
    return false;
  }
  return true;
}

// --- Statement --------------------------------------------------------------

struct Statement::Bound {
  QString text;
  QByteArray bytes;
  SQLBIGINT whole = 0;
  double real = 0;
  unsigned char bit = 0;
  SQL_TIMESTAMP_STRUCT stamp{};
  SQLLEN indicator = 0;
};

Statement::Statement(DbConnection& connection) {
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  // A connection without a handle yields SQL_INVALID_HANDLE, which Failure turns into a readable
  // record. mStmt then stays null and the other methods return early, most leaving that record in
  // mStatus.
  SQLRETURN rc = connection.mDbc ? SQLAllocHandle(SQL_HANDLE_STMT, connection.mDbc, &stmt)
                                 : SQLRETURN(SQL_INVALID_HANDLE);
  if (!Succeeded(rc)) {
    mStatus = Failure(SQL_HANDLE_DBC, connection.mDbc, rc);
    return;
  }
  mStmt = stmt;
}

Statement::~Statement() {
  if (mStmt) SQLFreeHandle(SQL_HANDLE_STMT, mStmt);
}

void Statement::Fail(short rc) { mStatus = Failure(SQL_HANDLE_STMT, mStmt, rc); }

bool Statement::ExecDirect(const QString& sql) {
  if (!mStmt) return false;
  mStatus = Status();
  WText text(sql);
  SQLRETURN rc = SQLExecDirectW(mStmt, text.data(), text.length());
  // SQL_NO_DATA means an update or delete matched no rows, which counts as success.
  if (rc == SQL_NO_DATA || Succeeded(rc)) return true;
  Fail(rc);
  return false;
}

// Copies the value into b, picks the matching C and SQL types, then binds b's own storage. The
// index starts at 1. An invalid or null QVariant is bound as a wide-character NULL through the
// indicator alone.
bool Statement::BindValue(int index, const QVariant& v, Bound* b) {
  SQLSMALLINT cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR, digits = 0;
  SQLULEN size = 1;
  SQLPOINTER data = nullptr;
  SQLLEN capacity = 0;
  if (!v.isValid() || v.isNull()) {
    b->indicator = SQL_NULL_DATA;
  } else {
    switch (v.typeId()) {
      case QMetaType::Bool:
        b->bit = v.toBool() ? 1 : 0;
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        data = &b->bit;
        break;
      case QMetaType::Int: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar:
      case QMetaType::UChar: case QMetaType::UShort: case QMetaType::UInt: case QMetaType::Long:
      case QMetaType::LongLong: case QMetaType::ULong:
        b->whole = v.toLongLong();
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        // A 64-bit integer has up to 19 decimal digits.
        size = 19;
        data = &b->whole;
        break;
      case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
        b->real = v.toDouble();
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        size = 15;
        data = &b->real;
        break;
      case QMetaType::QDate: case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        b->stamp.year = SQLSMALLINT(d.date().year());
        b->stamp.month = SQLUSMALLINT(d.date().month());
        b->stamp.day = SQLUSMALLINT(d.date().day());
        b->stamp.hour = SQLUSMALLINT(d.time().hour());
        b->stamp.minute = SQLUSMALLINT(d.time().minute());
        b->stamp.second = SQLUSMALLINT(d.time().second());
        b->stamp.fraction = 0;
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // Length of yyyy-mm-dd hh:mm:ss, matching the zero fraction.
        size = 19;
        data = &b->stamp;
        capacity = sizeof b->stamp;
        break;
      }
      case QMetaType::QByteArray:
        b->bytes = v.toByteArray();
        cType = SQL_C_BINARY;
        sqlType = SQL_VARBINARY;
        // An empty value still declares a column size of 1, because a size of 0 can be rejected;
        // the indicator carries the true length of 0.
        size = SQLULEN(qMax<qsizetype>(b->bytes.size(), 1));
        data = b->bytes.data();
        capacity = SQLLEN(b->bytes.size());
        break;
      default:
        b->text = v.toString();
        size = SQLULEN(qMax<qsizetype>(b->text.size(), 1));
        data = b->text.data();
        // ODBC counts buffer lengths in bytes but column size in characters: "abc" has size 3 and
        // capacity 6.
        capacity = SQLLEN(b->text.size() * qsizetype(sizeof(SQLWCHAR)));
        break;
    }
    if (b->indicator != SQL_NULL_DATA) b->indicator = capacity;
  }
  const SQLRETURN rc = SQLBindParameter(mStmt, SQLUSMALLINT(index), SQL_PARAM_INPUT, cType,
                                        sqlType, size, digits, data, capacity, &b->indicator);
  if (Succeeded(rc)) return true;
  Fail(rc);
  return false;
}

bool Statement::ExecBound(const QString& sql, const QVariantList& params) {
  if (!mStmt) return false;
  mStatus = Status();
  // Drops the driver's pointers into mBound before that storage is released.
  SQLFreeStmt(mStmt, SQL_RESET_PARAMS);
  mBound.clear();
  WText text(sql);
  SQLRETURN rc = SQLPrepareW(mStmt, text.data(), text.length());
  if (!Succeeded(rc)) {
    Fail(rc);
    return false;
  }
  SQLSMALLINT marks = 0;
  // Catches a count mismatch before anything is bound. If the driver cannot count the marks, the
  // check is skipped and execution reports any problem.
  if (Succeeded(SQLNumParams(mStmt, &marks)) && marks != params.size()) {
    mStatus.ok = false;
    mStatus.records.push_back(
        {QStringLiteral("07002"), 0,
         QStringLiteral("The statement has %1 parameter marks for %2 values.")
             .arg(marks)
             .arg(params.size())});
    return false;
  }
  mBound.resize(params.size());  // never resized again while bound
  for (int i = 0; i < params.size(); ++i)
    if (!BindValue(i + 1, params[i], &mBound[i])) return false;
  rc = SQLExecute(mStmt);
  if (rc == SQL_NO_DATA || Succeeded(rc)) return true;
  Fail(rc);
  return false;
}

// Null catalog, schema and table names leave those unrestricted, so only the type list filters.
// The tables come back as an ordinary result set to Fetch.
bool Statement::Tables(const QString& tableTypes) {
  if (!mStmt) return false;
  mStatus = Status();
  WText types(tableTypes);
  SQLRETURN rc = SQLTablesW(mStmt, nullptr, 0, nullptr, 0, nullptr, 0, types.data(),
                            SQLSMALLINT(types.length()));
  if (Succeeded(rc)) return true;
  Fail(rc);
  return false;
}

// Gives -1 on failure; a driver may also report -1 when it does not know the count.
qint64 Statement::RowCount() {
  if (!mStmt) return -1;
  SQLLEN n = -1;
  if (!Succeeded(SQLRowCount(mStmt, &n))) return -1;
  return qint64(n);
}

// A statement that produced no result set has zero columns and gives an empty list. An error while
// describing a column also gives an empty list, but with records in mStatus.
QVector<ColumnInfo> Statement::Columns() {
  QVector<ColumnInfo> out;
  if (!mStmt) return out;
  SQLSMALLINT n = 0;
  if (!Succeeded(SQLNumResultCols(mStmt, &n))) return out;
  for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
    SQLWCHAR name[512];
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    SQLRETURN rc = SQLDescribeColW(mStmt, i, name, SQLSMALLINT(sizeof name / sizeof name[0]),
                                   &nameLen, &type, &size, &digits, &nullable);
    if (!Succeeded(rc)) {
      Fail(rc);
      return {};
    }
    ColumnInfo c;
    // The driver reports the full name length even when it cut the name to fit, so the copy is
    // capped at 511 characters.
    c.name = FromW(name, qMin<qsizetype>(nameLen, qsizetype(sizeof name / sizeof name[0]) - 1));
    c.sqlType = type;
    c.columnSize = qint64(size);
    c.decimalDigits = digits;
    // Unknown nullability counts as nullable.
    c.nullable = nullable != SQL_NO_NULLS;
    out.push_back(c);
  }
  return out;
}

// False means either the end of the rows or an error; only an error leaves records in mStatus.
bool Statement::Fetch() {
  if (!mStmt) return false;
  mStatus = Status();
  SQLRETURN rc = SQLFetch(mStmt);
  if (Succeeded(rc)) return true;
  if (rc != SQL_NO_DATA) Fail(rc);
  return false;
}

bool Statement::MoreResults() {
  if (!mStmt) return false;
  SQLRETURN rc = SQLMoreResults(mStmt);
  if (Succeeded(rc)) return true;
  if (rc != SQL_NO_DATA) Fail(rc);
  return false;
}

void Statement::CloseCursor() {
  if (mStmt) SQLFreeStmt(mStmt, SQL_CLOSE);
}

// Collects a value of any length in pieces, as each SQLGetData call on the same column continues
// where the last stopped. NULL gives an invalid QVariant with ok untouched, while an empty string
// gives a valid one.
QVariant Statement::ReadText(int column, bool* ok) {
  QString text;
  SQLWCHAR buf[4096];
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(mStmt, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!Succeeded(rc)) {
      Fail(rc);
      *ok = false;
      return {};
    }
    if (ind == SQL_NULL_DATA) return {};
    const qsizetype cap = qsizetype(sizeof buf / sizeof buf[0]) - 1;  // room for the terminator
    // The indicator is the bytes left before this call, not the bytes delivered. For 5000
    // characters the first call reports 10000 bytes and yields 4095 characters; the second reports
    // 1810 and yields the last 905. SQL_NO_TOTAL means the length is unknown and the buffer was
    // filled.
    qsizetype chars = (ind == SQL_NO_TOTAL || ind / qsizetype(sizeof(SQLWCHAR)) > cap)
                          ? cap
                          : qsizetype(ind / qsizetype(sizeof(SQLWCHAR)));
    text += FromW(buf, chars);
    // SQL_SUCCESS marks the last piece; SQL_SUCCESS_WITH_INFO signals truncation, so the loop goes
    // on.
    if (rc == SQL_SUCCESS) break;
  }
  return text;
}

QVariant Statement::ReadBinary(int column, bool* ok) {
  QByteArray bytes;
  char buf[8192];
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(mStmt, SQLUSMALLINT(column + 1), SQL_C_BINARY, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!Succeeded(rc)) {
      Fail(rc);
      *ok = false;
      return {};
    }
    if (ind == SQL_NULL_DATA) return {};
    // Works as in ReadText, but binary data has no terminator, so the whole buffer is usable:
    // 10000 bytes arrive as 8192 and then 1808.
    qsizetype n = (ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof buf)) ? qsizetype(sizeof buf)
                                                                      : qsizetype(ind);
    bytes.append(buf, n);
    if (rc == SQL_SUCCESS) break;
  }
  return bytes;
}

// Converts one cell of the current row by its SQL type. The column counts from 0, and info must
// describe that column of the current result set. NULL and failure both give an invalid QVariant;
// only ok tells them apart. Read a cell once per row, since the driver does not hand out the same
// data again.
QVariant Statement::Value(int column, const ColumnInfo& info, bool* okOut) {
  bool okLocal = true;
  bool* ok = okOut ? okOut : &okLocal;
  *ok = true;
  if (!mStmt) {
    *ok = false;
    return {};
  }
  const SQLUSMALLINT col = SQLUSMALLINT(column + 1);
  // Returns 1 for a value, 0 for NULL and -1 for failure. Fixed-size C types ignore the buffer
  // length, so numeric callers pass 0.
  auto get = [&](SQLSMALLINT ctype, void* target, SQLLEN size) -> int {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(mStmt, col, ctype, target, size, &ind);
    if (!Succeeded(rc)) {
      Fail(rc);
      *ok = false;
      return -1;
    }
    return ind == SQL_NULL_DATA ? 0 : 1;
  };
  switch (info.sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
      SQLBIGINT v = 0;
      int r = get(SQL_C_SBIGINT, &v, 0);
      if (r <= 0) return {};
      if (info.sqlType == SQL_BIGINT) return QVariant(qint64(v));
      return QVariant(int(v));
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
      double v = 0;
      int r = get(SQL_C_DOUBLE, &v, 0);
      if (r <= 0) return {};
      return QVariant(v);
    }
    case SQL_BIT: {
      unsigned char v = 0;
      int r = get(SQL_C_BIT, &v, 0);
      if (r <= 0) return {};
      return QVariant(v != 0);
    }
    case SQL_NUMERIC:
    case SQL_DECIMAL: {
      // Decimals travel as text. With no decimal digits, "42" becomes a 64-bit integer; one too
      // large for that falls through to double. "12.50" becomes 12.5, and text that is no number
      // is returned as it stands.
      QVariant t = ReadText(column, ok);
      if (!t.isValid()) return {};
      const QString s = t.toString().trimmed();
      if (info.decimalDigits == 0) {
        bool whole = false;
        qint64 v = s.toLongLong(&whole);
        if (whole) return QVariant(v);
      }
      bool num = false;
      double d = s.toDouble(&num);
      return num ? QVariant(d) : QVariant(s);
    }
    case SQL_TYPE_DATE:
    case SQL_DATE: {
      SQL_DATE_STRUCT v{};
      int r = get(SQL_C_TYPE_DATE, &v, sizeof v);
      if (r <= 0) return {};
      return QVariant(QDate(v.year, v.month, v.day));
    }
    case SQL_TYPE_TIME:
    case SQL_TIME: {
      SQL_TIME_STRUCT v{};
      int r = get(SQL_C_TYPE_TIME, &v, sizeof v);
      if (r <= 0) return {};
      return QVariant(QTime(v.hour, v.minute, v.second));
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: {
      SQL_TIMESTAMP_STRUCT v{};
      int r = get(SQL_C_TYPE_TIMESTAMP, &v, sizeof v);
      if (r <= 0) return {};
      // The fraction is in nanoseconds and QTime takes milliseconds: 123456789 becomes 123.
      return QVariant(QDateTime(QDate(v.year, v.month, v.day),
                                QTime(v.hour, v.minute, v.second, int(v.fraction / 1000000))));
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return ReadBinary(column, ok);
    // Other types, character columns among them, are read as text, relying on the driver's
    // conversion to wide characters.
    default:
      return ReadText(column, ok);
  }
}

}  // namespace ado::odbc
