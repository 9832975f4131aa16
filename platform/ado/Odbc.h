#pragma once
// The ODBC C API (unixODBC), wrapped once: each handle has one owner that
// frees it, texts cross the boundary as UTF-16 through the W functions, and
// every failure keeps the driver's diagnostic records. Used by the server
// provider; tests may use it to reach a server directly.

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

namespace ado::odbc {

// One diagnostic record (SQLGetDiagRec).
struct Diagnostic {
  QString sqlState;   // five characters, "08S01", "42P01", …
  qint32 nativeError = 0;
  QString message;
};

// The diagnostics of the last failed call of a handle owner.
struct Status {
  bool ok = true;
  QVector<Diagnostic> records;
  // The messages, one a line, warnings (class 01) left out when there are
  // errors.
  QString Text() const;
  // The SQLSTATE of the first error record, "" when none.
  QString State() const;
};

// A column of a result set as the driver describes it (SQLDescribeCol).
struct ColumnInfo {
  QString name;
  int sqlType = 0;          // SQL_INTEGER, SQL_WVARCHAR, …
  qint64 columnSize = 0;    // characters of a text, digits of a number
  int decimalDigits = 0;
  bool nullable = true;
};

class Statement;

// A connection handle with its own environment.
class DbConnection {
 public:
  DbConnection();
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // SQLDriverConnect without prompting; `loginTimeoutSeconds` > 0 limits the
  // wait for the server.
  bool Connect(const QString& connectionString, int loginTimeoutSeconds);
  void Disconnect();
  bool IsConnected() const { return mConnected; }

  bool SetAutoCommit(bool on);
  bool EndTransaction(bool commit);

  const Status& LastStatus() const { return mStatus; }
  void* Handle() const { return mDbc; }

 private:
  friend class Statement;
  void Fail(short rc);

  void* mEnv = nullptr;
  void* mDbc = nullptr;
  bool mConnected = false;
  Status mStatus;
};

// A statement handle on a connection; one result set at a time.
class Statement {
 public:
  explicit Statement(DbConnection& connection);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool IsValid() const { return mStmt != nullptr; }

  // SQLExecDirect; a statement that touches no row is a success.
  bool ExecDirect(const QString& sql);
  // Prepares `sql`, binds `params` to its parameter marks ("?") in order and
  // executes it: texts as SQL_C_WCHAR, whole numbers as SQL_C_SBIGINT,
  // decimals as SQL_C_DOUBLE, booleans as SQL_C_BIT, dates as timestamps,
  // bytes as binaries; an invalid QVariant is NULL. Fails (07002) when the
  // statement has another number of marks.
  bool ExecBound(const QString& sql, const QVariantList& params);
  // SQLTables for the given table types ("TABLE,VIEW"); rows: catalog,
  // schema, name, type, remarks.
  bool Tables(const QString& tableTypes);
  // Rows affected by the last ExecDirect, -1 when unknown.
  qint64 RowCount();

  // Columns of the current result set (none for a statement without rows).
  QVector<ColumnInfo> Columns();
  // Moves to the next row; false at the end or on failure (LastStatus).
  bool Fetch();
  // The value of a column (0-based) of the current row, read according to
  // its SQL type: texts as QString, whole numbers as qint64, approximate
  // numbers as double, decimals as qint64 (scale 0) or double, dates and
  // times as QDate/QTime/QDateTime, bits as bool, binaries as QByteArray.
  // NULL is an invalid QVariant.
  QVariant Value(int column, const ColumnInfo& info, bool* ok = nullptr);
  // Goes to the next result set; false when there is none.
  bool MoreResults();
  void CloseCursor();

  const Status& LastStatus() const { return mStatus; }

 private:
  void Fail(short rc);
  QVariant ReadText(int column, bool* ok);
  QVariant ReadBinary(int column, bool* ok);

  // A bound value, kept alive until the statement has run.
  struct Bound;
  bool BindValue(int index, const QVariant& v, Bound* b);

  void* mStmt = nullptr;
  Status mStatus;
  std::vector<Bound> mBound;
};

// Quotes a connection-string value when it holds characters that would end
// or confuse it (";", "{", "}", leading or trailing blanks).
QString QuoteValue(const QString& value);

}  // namespace ado::odbc
