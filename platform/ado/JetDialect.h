#pragma once
// The Jet dialect on SQLite: rewrites what SQLite lacks in the statements the
// system writes, and registers the Jet functions they call. Everything else
// passes through unchanged.

#include <QByteArray>
#include <QString>
#include <QStringList>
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

// Numbers the parameter marks ("?") outside literals and names as ?1, ?2, …
// in order, so that each value stays bound to its own mark however Translate
// moves or repeats the parts of the statement. *count: the marks found.
// False with *error when the statement does not scan or already numbers its
// marks.
bool NumberParameterMarks(const QString& jetSql, QString* out, int* count, QString* error);

// "insert into T [(a, b, …)] values (v1, v2, …)" of one row, taken apart so
// that one prepared statement serves every row written into the same columns:
// the values that are plain literals are bound in place of their text.
struct InsertRow {
  enum class Literal : unsigned char {
    None,     // an expression (Null, True, a function call, …): stays in the text
    Text,     // 'text', "text" or #date# (as its stored text); `text` holds UTF-8
    Integer,  // a whole number (with its sign) that fits 64 bits; `integer`
    Real,     // any other number; `text` holds it with its sign, as written
  };
  struct Item {
    qsizetype b = 0, e = 0;  // the value's text in the statement
    Literal kind = Literal::None;
    qint64 integer = 0;
    QByteArray text;
    // In a row that comes without its statement (see `target`): the value as
    // the statement writes it, a Text value without its quotes; when null,
    // the row's given value of the same place.
    QString written;
  };
  // Length of the text before the "(" of the value list: the statement up to
  // VALUES, which names the table and the columns.
  qsizetype head = 0;
  QVector<Item> items;  // every value of the row, in order
  // Set when a builder hands the row over without the statement's text,
  // which is then made only where it is read (InsertText): that text up to
  // VALUES (`head` is its length), and the values the builder was given
  // (at least one for each item); `b` and `e` are then unused.
  QString target;
  QStringList given;
};

// The text of item `i` of a row that carries its `target`, as written.
inline const QString& Written(const InsertRow& row, qsizetype i) {
  const QString& w = row.items[i].written;
  return w.isNull() ? row.given[i] : w;
}
// Appends `value` as a Jet text literal: in single quotes, its own quotes
// doubled.
void AppendTextLiteral(QString& out, QStringView value);
// The statement of a row that carries its `target`: the target, then each
// item as written inside "(…)", a Text item quoted with its quotes doubled.
QString InsertText(const InsertRow& row);

// Splits `jetSql` when it is such an insert: one row, nothing after the value
// list but blanks, comments and a ";", no parameter marks, no other database
// and only #dates# that read as dates. False otherwise (the statement is then
// run as a whole). `out` may be reused from row to row.
bool SplitInsert(const QString& jetSql, InsertRow* out);

// The table and columns named by the head of a split insert (brackets and
// quotes removed; `schema` empty when the table is not qualified, `columns`
// empty when no column list is given). False when `head` is no such text.
bool InsertTarget(const QString& head, QString* schema, QString* table, QStringList* columns);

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
