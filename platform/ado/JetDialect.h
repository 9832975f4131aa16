#pragma once
// The Jet dialect on SQLite: rewrites what SQLite lacks in the statements the
// system writes, and registers the Jet functions they call. Everything else
// passes through unchanged.

#include <QString>
#include <QVector>

struct sqlite3;

namespace ado::jet {

// Another database file named inside a statement ("[;DataBase=<path>;Pwd=<pw>].T").
struct Attachment {
  QString alias;     // the schema name the statement now uses for it
  QString path;      // bound as a parameter of ATTACH, never spliced into SQL
  QString password;
};

struct Translation {
  // The SQLite text to run (one statement).
  QString sql;
  // Files to attach before running and to detach afterwards.
  QVector<Attachment> attachments;
  // ALTER TABLE t ALTER COLUMN c <type>: SQLite has no such statement; the
  // caller rebuilds the table with AlterColumn() instead of running `sql`.
  bool alterColumn = false;
  QString table, column, columnType;
  // A translation error (an unterminated literal, …); empty when none.
  QString error;
};

// Rewrites one Jet statement for SQLite: #date# literals (stored as ISO text
// "yyyy-MM-dd HH:mm:ss"), & concatenation (a NULL part adds nothing),
// True/False/Yes/No (-1/0), [;DataBase=…].T, select … into T, delete T from T,
// multi-table and joined update, ALTER COLUMN, CREATE PROCEDURE name as
// select (a view), Jet column types in CREATE/ALTER TABLE.
Translation Translate(const QString& jetSql);

// Registers the Jet functions the system's SQL uses (CLng, CInt, CDbl, CStr,
// Val, Len, Left, Right, Mid, Trim, IsNumeric, Format, Nz, Year, Now, …) on a
// connection. False when SQLite refuses one.
bool RegisterFunctions(sqlite3* db);

// Changes the type of one column by rebuilding the table in a transaction
// (rows, other columns, indexes and the primary key kept). False with
// *error set when the table or column does not exist.
bool AlterColumn(sqlite3* db, const QString& table, const QString& column,
                 const QString& columnType, QString* error);

}  // namespace ado::jet
