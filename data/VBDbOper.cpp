/*
 * Runs statements on one ADO connection and builds inserts, updates and comparisons on top of
 * that. Statement text passes through Classify, which decides between executing it and opening a
 * recordset, and failures are shown through Fail when Prompt is set. The Edit methods learn the
 * field types first, let a records builder make the statement and then run it. The connection and
 * its remembered string are shared state: a connection must have been opened with a string once
 * before calls that pass an empty one can reopen it. Table import tries one insert with a select
 * and falls back to single rows.
 */
#include "data/VBDbOper.h"

#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <filesystem>

#include "data/AppSettings.h"
#include "data/BinaryFields.h"
#include "data/DataDialogs.h"
#include "data/RecordBuilders.h"
#include "data/Settings.h"
#include "foundation/VBNormal.h"
#include "platform/ado/JetFile.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Strings.h"

namespace {

const QString kErrorTitle = QStringLiteral("错误信息");

using records::Blank;

// isLetterOrNumber also accepts Chinese characters, so a Chinese table name counts as one word.
// Classify adds its own ASCII limit when it cuts out the keyword.
bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@';
}

// Skips blanks and comments from `i`; returns the index of the first other
// character (s.size() at the end).
qsizetype SkipBlanks(const QString& s, qsizetype i) {
  const qsizetype n = s.size();
  while (i < n) {
    if (s[i].isSpace()) {
      ++i;
    } else if (s[i] == u'-' && i + 1 < n && s[i + 1] == u'-') {
      while (i < n && s[i] != u'\n' && s[i] != u'\r') ++i;
    } else if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? n : end + 2;
    } else {
      break;
    }
  }
  return i;
}

// True when the select starting at `i` has an INTO clause at its own level
// (a make-table query). Literals, bracketed names, comments and
// parenthesised sub-queries are passed over.
bool HasTopLevelInto(const QString& s, qsizetype i) {
  const qsizetype n = s.size();
  // Counts open parentheses; an INTO counts only at depth 0, the level of the select itself.
  int depth = 0;
  while (i < n) {
    const QChar c = s[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
      // A quoted literal or name; a doubled quote stays inside it.
      ++i;
      while (i < n) {
        if (s[i] == c) {
          // A doubled quote is stepped over as a pair: in 'it''s' the scan stops at the last quote
          // and not in the middle.
          if (i + 1 < n && s[i + 1] == c) { i += 2; continue; }
          break;
        }
        ++i;
      }
      // Steps past the closing quote. After an unclosed literal `i` ends at n + 1, which the `i <
      // n` test still stops on.
      ++i;
    } else if (c == u'[') {
      const qsizetype end = s.indexOf(QLatin1Char(']'), i + 1);
      i = end < 0 ? n : end + 1;
    } else if ((c == u'-' && i + 1 < n && s[i + 1] == u'-') ||
               (c == u'/' && i + 1 < n && s[i + 1] == u'*')) {
      i = SkipBlanks(s, i);
    } else if (c == u'(') {
      ++depth; ++i;
    } else if (c == u')') {
      --depth; ++i;
    } else if (IsWordChar(c)) {
      // The run is taken whole before it is compared, so a name such as into_date does not match.
      // `select * into B from A` returns true here.
      const qsizetype start = i;
      while (i < n && IsWordChar(s[i])) ++i;
      if (depth == 0 && QStringView(s).mid(start, i - start).compare(u"into", Qt::CaseInsensitive) == 0)
        return true;
    } else {
      ++i;
    }
  }
  return false;
}

}  // namespace

// ---- construction ----------------------------------------------------------

VBDbOper::VBDbOper() { InitOperationSymbols(); }

VBDbOper::~VBDbOper() { CloseDataBase(); }

// Each symbol carries a blank on both sides, so it can be put straight between a field and a value
// without running into them.
void VBDbOper::InitOperationSymbols() {
  mOperationSymbols = {
      {QStringLiteral("等于"), QStringLiteral(" = ")},
      {QStringLiteral("不等于"), QStringLiteral(" <> ")},
      {QStringLiteral("小于"), QStringLiteral(" < ")},
      {QStringLiteral("小于等于"), QStringLiteral(" <= ")},
      {QStringLiteral("大于"), QStringLiteral(" > ")},
      {QStringLiteral("大于等于"), QStringLiteral(" >= ")},
      {QStringLiteral("包含"), QStringLiteral(" like ")},
      {QStringLiteral("不包含"), QStringLiteral(" not like ")},
      {QStringLiteral("或"), QStringLiteral(" or ")},
      {QStringLiteral("与"), QStringLiteral(" and ")},
  };
}

void VBDbOper::Fail(bool Prompt, const QString& text) const { records::ShowError(Prompt, text); }

// ---- statements ------------------------------------------------------------

VBDbOper::Kind VBDbOper::Classify(const QString& s, bool* bareName) {
  // Cleared first, so the flag stays false on the keyword returns below and is set only when the
  // text starts with no known keyword.
  if (bareName) *bareName = false;
  const qsizetype start = SkipBlanks(s, 0);
  qsizetype end = start;
  while (end < s.size() && s[end].unicode() < 128 && IsWordChar(s[end])) ++end;
  // The word is ASCII; lower-cased into a buffer (no keyword is longer).
  char word[16] = {};
  // At most 15 characters go into the zero-filled buffer of 16, so the word is always terminated
  // for strcmp. The longest keyword compared here, "parameters", has 10. A new keyword of 16 or
  // more letters would never match.
  const bool shortWord = end - start < qsizetype(sizeof word);
  for (qsizetype i = start; shortWord && i < end; ++i) {
    // The narrowing loses nothing, because the scan above stopped at the first character outside
    // ASCII.
    const char c = char(s[i].unicode());
    word[i - start] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
  }
  // A word that goes on with other letters (a Chinese table name) is a name.
  const bool wholeWord = end >= s.size() || !IsWordChar(s[end]);
  if (wholeWord && shortWord) {
    // A select with INTO makes a table and brings no rows back, so it must be executed and not
    // opened as a recordset.
    if (std::strcmp(word, "select") == 0)
      return HasTopLevelInto(s, end) ? Kind::Execute : Kind::Query;
    static const char* const queries[] = {"with", "transform", "parameters",
                                          "values", "pragma", "explain"};
    for (const char* q : queries)
      if (std::strcmp(word, q) == 0) return Kind::Query;
    static const char* const actions[] = {
        "drop",     "create",   "insert",  "update", "delete",  "alter",    "backup",
        "kill",     "restore",  "into",    "truncate", "exec",  "execute",  "grant",
        "revoke",   "merge",    "replace", "vacuum", "reindex", "analyze",  "attach",
        "detach",   "begin",    "commit",  "rollback", "set",   "declare",  "use"};
    for (const char* a : actions)
      if (std::strcmp(word, a) == 0) return Kind::Execute;
  }
  // A table name, a text starting with a bracket and an empty text all end here. The callers that
  // pass `bareName` then put "select * from " in front.
  if (bareName) *bareName = true;
  return Kind::Query;
}

QString VBDbOper::TextLiteral(const QString& value) { return records::TextLiteral(value); }

// With LinkAgain an open connection is closed and opened again. Without it, an open connection is
// kept when the string is blank or unchanged, and replaced when the string is another one. A blank
// string stands for the last one used, which is how the statement methods ask for a working
// connection.
bool VBDbOper::OpenDataBase(const QString& ConnectionString, bool Prompt, bool LinkAgain) {
  const bool open = Connection.State() == ado::adStateOpen;
  if (LinkAgain) {
    if (open) Connection.Close();
  } else if (open) {
    if (Blank(ConnectionString) || ConnectionString == myConnectionString) {
      State = true;
      return true;
    }
    Connection.Close();
  }
  // The string is remembered before the open is tried, so a later call with a blank string repeats
  // this one even if the open fails now.
  if (!Blank(ConnectionString)) myConnectionString = ConnectionString;
  Connection.SetConnectionString(myConnectionString);
  // In ADO the timeout is counted in seconds and applies to the opening, so it is set before Open.
  Connection.SetConnectionTimeout(5);
  if (!Connection.Open()) {
    Fail(Prompt, Connection.LastError().Description);
    State = false;
    return false;
  }
  State = true;
  return true;
}

// An empty password is written as the word Null. LinkAgain is false, so a second call with the
// same arguments keeps the open connection, while a change of ReadOnly changes the string and
// therefore reopens it.
bool VBDbOper::OpenDataBaseAccess(const QString& DataBasePath, const QString& DataBasePassword,
                                  bool Prompt, bool ReadOnly) {
  return OpenDataBase(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                          DataBasePath +
                          QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database password=") +
                          (DataBasePassword.isEmpty() ? QStringLiteral("Null") : DataBasePassword) +
                          (ReadOnly ? QStringLiteral(";Mode=Read") : QString()),
                      Prompt, false);
}

// SourceType=DBF tells the FoxPro driver that SourceDB is a folder of free tables and not a
// database container.
bool VBDbOper::OpenDataBaseFoxpro(const QString& DataBasePath, bool Prompt) {
  return OpenDataBase(QStringLiteral("Provider=MSDASQL.1;Driver=Microsoft Visual Foxpro Driver;SourceDB=") +
                          DataBasePath + QStringLiteral(";SourceType=DBF"),
                      Prompt, false);
}

// The login becomes part of the remembered string, which is why a lost connection can be reopened
// later without asking for it again.
bool VBDbOper::OpenDataBaseOracle(const QString& DataSource, const QString& UserID,
                                  const QString& Password, bool Prompt) {
  return OpenDataBase(QStringLiteral("Provider=OraOLEDB.Oracle.1;Password=") + Password +
                          QStringLiteral(";Persist Security Info=True;User ID=") + UserID +
                          QStringLiteral(";Data Source=") + DataSource,
                      Prompt, false);
}

// The string names no Initial Catalog, so the server chooses the login's default database.
bool VBDbOper::OpenDataBaseSqlServer(const QString& DataSource, const QString& UserID,
                                     const QString& Password, bool Prompt) {
  return OpenDataBase(QStringLiteral("Provider=SQLOLEDB.1;Password=") + Password +
                          QStringLiteral(";Persist Security Info=True;User ID=") + UserID +
                          QStringLiteral(";Data Source=") + DataSource,
                      Prompt, false);
}

// The remembered string is kept, so the next statement reopens the same database through
// OpenDataBase.
void VBDbOper::CloseDataBase() {
  if (Connection.State() == ado::adStateOpen) Connection.Close();
  State = false;
}

// Filters the provider's table list by its type word, so entries of other types are left out
// whatever the flags. An empty result can mean a failure as well as no match.
QStringList VBDbOper::GetTablesName(bool TABLE, bool view, bool Prompt) {
  QStringList names;
  ado::Recordset rs = Connection.OpenSchema(ado::adSchemaTables);
  if (rs.IsNothing() || rs.State() != ado::adStateOpen) {
    Fail(Prompt, Connection.LastError().Description);
    return QStringList();
  }
  // Both fields are fetched once before the loop; their Value is read again after each move and
  // follows the current row.
  const ado::Field type = rs.Fields(QStringLiteral("TABLE_TYPE"));
  const ado::Field name = rs.Fields(QStringLiteral("TABLE_NAME"));
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const QString t = type.Value().toString();
    if ((TABLE && t == QStringLiteral("TABLE")) || (view && t == QStringLiteral("VIEW")))
      names << name.Value().toString();
  }
  return names;
}

// Checks the database of the current connection, opening it if needed. An empty list accepts a
// database that opens; otherwise each name must be present as a table or view in exactly the same
// case.
bool VBDbOper::RightBase(const QStringList& IncludeTableNames) {
  if (!OpenDataBase(QString(), false, false)) return false;
  if (IncludeTableNames.isEmpty()) return true;
  const QStringList names = GetTablesName(true, true, false);
  if (names.isEmpty()) return false;
  for (const QString& n : IncludeTableNames)
    if (!names.contains(n, Qt::CaseSensitive)) return false;
  return true;
}

// Tries the stored string first and then asks with the data-link dialog until a database fits or
// the user cancels. With LinkAgain the stored string is passed over and the dialog starts from the
// current one.
bool VBDbOper::DataBaseLink(const QString& AppName, const QStringList& IncludeTableNames,
                            bool LinkAgain) {
  const QString section = QStringLiteral("DataBaseLink"), key = QStringLiteral("ConnectionString");
  const QString wrong = QStringLiteral("您连接的不是") +
                        (AppName.isEmpty() ? QStringLiteral("您需要")
                                           : QLatin1Char('[') + AppName + QLatin1Char(']')) +
                        QStringLiteral("的数据库,请重新连接！");
  QString working = LinkAgain ? myConnectionString : GetConnectionSetting(AppName, section, key);
  if (!LinkAgain && OpenDataBase(working, false, false)) {
    if (RightBase(IncludeTableNames)) return true;
    vb::MsgBox(wrong, vb::vbInformation, QStringLiteral("系统提示"));
  }
  for (;;) {
    // With nothing stored, the dialog gets a complete template that points at the configured
    // default server.
    if (Blank(working))
      working = QStringLiteral(
                    "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;"
                    "Initial Catalog=ORVEX;Data Source=") +
                mySettings().DefaultSqlServer();
    QString chosen = working;
    // Cancelling leaves the loop with the stored setting unchanged.
    if (!PromptDataLink(chosen)) return false;
    working = chosen;
    // LinkAgain is true here, so even an unchanged string is opened afresh. On failure the loop
    // goes on with `working` as the user left it, and the next dialog starts from that text.
    if (!OpenDataBase(working, false, true)) continue;
    if (RightBase(IncludeTableNames)) {
      // Saved only after RightBase has accepted the database, so a string that opened the wrong
      // one does not replace the stored one. Without an AppName nothing is saved.
      if (!AppName.isEmpty()) SaveConnectionSetting(AppName, section, key, working);
      return true;
    }
    vb::MsgBox(wrong, vb::vbInformation, QStringLiteral("系统提示"));
  }
}

// `myRs` is replaced only when the statement is one that returns rows; after an insert or update
// it is still what the caller passed in.
bool VBDbOper::Query(const QString& s, ado::Recordset& myRs, bool Prompt) {
  return RunQuery(s, myRs, Prompt, true);
}

bool VBDbOper::Query(const QString& s, bool Prompt) {
  ado::Recordset rs;
  return RunQuery(s, rs, Prompt, true);
}

// The values go to the connection beside the text and are not written into it here.
bool VBDbOper::Query(const QString& s, const QVariantList& params, ado::Recordset& myRs,
                     bool Prompt) {
  return RunQuery(s, myRs, Prompt, true, params);
}

bool VBDbOper::Query(const QString& s, const QVariantList& params, bool Prompt) {
  ado::Recordset rs;
  return RunQuery(s, rs, Prompt, true, params);
}

// A split insert leaves only the index of its row in mLastRow. The text is made here when somebody
// asks for it and then kept, so inserts do not spend time on a text that nobody reads; -1 means
// mLastStatement is already current.
const QString& VBDbOper::LastStatement() const {
  if (mLastRow >= 0) {
    mLastStatement = ado::jet::InsertText(mRows[mLastRow]);
    mLastRow = -1;
  }
  return mLastStatement;
}

bool VBDbOper::RunQuery(const QString& s, ado::Recordset& myRs, bool Prompt, bool mayRetry,
                        const QVariantList& params, const ado::jet::InsertRow* row) {
  // A blank string keeps an open connection and reopens a closed one with the remembered string.
  if (!OpenDataBase(QString(), Prompt, false)) return false;
  bool bare = false;
  bool ok;
  // A split insert is a statement without rows.
  if (row || Classify(s, &bare) == Kind::Execute) {
    NoteStatement(s);
    // Marks the row only when it lies in this object's own buffer and carries a target, since
    // LastStatement makes the text from it later. EditInsert reads the same mark to see that the
    // buffer must not be filled again yet. A retry still finds the same index, because EditInsert
    // switches buffers after this method has returned.
    if (row == &mRows[mNextRow] && !row->target.isNull()) mLastRow = mNextRow;
    ok = row ? Connection.ExecuteInsertRow(s, *row) : Connection.Execute(s, params);
  } else {
    // A bare name T is run as "select * from T", and the completed text is what gets noted and
    // opened below.
    NoteStatement(bare ? QStringLiteral("select * from ") + s : s);
    // A new recordset for each run, so a retry does not open into the one the failed attempt used.
    myRs = ado::Recordset::New();
    ok = Connection.OpenRecordset(mLastStatement, params, &myRs);
  }
  if (ok) return true;
  // Taken before the connection is reopened, which may change what LastError reports.
  const ado::Error error = Connection.LastError();
  if (error.Number == ado::E_FAIL && mayRetry) {
    // The connection was lost: reopen it and run the statement once more.
    if (!OpenDataBase(QString(), Prompt, true)) return false;
    // mayRetry is false this time, so a second loss ends in Fail and not in an endless recursion.
    // The same parameters and row go along, and the text is classified again.
    return RunQuery(s, myRs, Prompt, false, params, row);
  }
  Fail(Prompt, error.Description);
  return false;
}

bool VBDbOper::ReadRows(const QString& s, const QVariantList& params, QStringList* columns,
                        const std::function<bool(const QVector<QVariant>&)>& row, bool Prompt) {
  // At most two passes are made. The first keeps an open connection; the second passes LinkAgain
  // as true and so forces a new one.
  for (bool mayRetry = true;; mayRetry = false) {
    if (!OpenDataBase(QString(), Prompt, !mayRetry)) return false;
    NoteStatement(s);
    bool any = false;
    if (Connection.ReadRows(s, params, columns, [&](const QVector<QVariant>& values) {
          // Notes that the caller has already been handed a row. From then on the statement is not
          // repeated, because a second pass would deliver the first rows twice.
          any = true;
          return row(values);
        }))
      return true;
    const ado::Error error = Connection.LastError();
    if (!(error.Number == ado::E_FAIL && mayRetry && !any)) {
      Fail(Prompt, error.Description);
      return false;
    }
  }
}

// Returns Nothing both on failure and after a statement without rows, so the result alone does not
// tell the two apart. There is no second attempt after a lost connection here; RunQuery has that.
ado::Recordset VBDbOper::QueryR(const QString& s, bool Prompt) {
  if (!OpenDataBase(QString(), Prompt, false)) return ado::Recordset();
  bool bare = false;
  if (Classify(s, &bare) == Kind::Execute) {
    NoteStatement(s);
    if (!Connection.Execute(s)) Fail(Prompt, Connection.LastError().Description);
    return ado::Recordset();
  }
  NoteStatement(bare ? QStringLiteral("select * from ") + s : s);
  ado::Recordset rs = ado::Recordset::New();
  if (!Connection.OpenRecordset(mLastStatement, &rs)) {
    Fail(Prompt, Connection.LastError().Description);
    return ado::Recordset();
  }
  return rs;
}

// Writes a compacted copy beside the file and then renames it over the original, so the original
// stays in place until the copy is complete.
bool VBDbOper::CompactAccessDatabase(const QString& DataBasePath, const QString& DataBasePassword,
                                     bool Prompt) {
  static const QRegularExpression split(QStringLiteral(R"(^(.*)[\\/]([^.\\/]+)(\.[^.\\/]*)?$)"),
                                        QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = split.match(DataBasePath);
  // A bare file name, a file directly under the root or a name with two dots gives no match or an
  // empty folder part. The file is then left alone and the result is true.
  if (!m.hasMatch() || m.captured(1).isEmpty()) return true;
  const QString ext = m.captured(3);
  // For /data/a.mdb the parts are "/data", "a" and ".mdb", which gives /data/a.~mdb. The copy lies
  // in the same folder so that the rename stays within one file system.
  const QString scratch = m.captured(1) + QLatin1Char('/') + m.captured(2) + QStringLiteral(".~") +
                          ext.mid(1);
  // Common exit for failures once the work has begun: it shows the text if wanted and removes the
  // unfinished copy.
  auto failed = [&](const QString& text) {
    if (Prompt) vb::MsgBox(text, vb::vbInformation, QStringLiteral("错误提示"));
    QFile::remove(scratch);
    return false;
  };
  // The compacted copy replaces the file: a connection that holds it open
  // (this instance's own included) would go on writing to the old one.
  if (ado::jet::OpenConnections(DataBasePath) > 0) {
    if (Prompt)
      vb::MsgBox(QStringLiteral("数据库“") + DataBasePath +
                     QStringLiteral("”正在被打开使用，不能压缩。请先关闭它的所有连接。"),
                 vb::vbInformation, QStringLiteral("错误提示"));
    return false;
  }
  // A separate object does the work, so this instance keeps its own connection and remembered
  // string.
  VBDbOper db;
  if (!db.OpenDataBaseAccess(DataBasePath, DataBasePassword, false))
    return failed(db.Connection.LastError().Description);
  // SQLite's VACUUM INTO refuses a target file that already has content, so a leftover from an
  // interrupted run must go first.
  QFile::remove(scratch);
  if (!db.Connection.Execute(QStringLiteral("VACUUM INTO ") + TextLiteral(scratch)))
    return failed(db.Connection.LastError().Description);
  // Closed before the rename, so this connection does not hold the file that is being replaced.
  db.CloseDataBase();
  // Replace the file with its compacted copy in one step.
  std::error_code ec;
  // The overload with an error code reports a failure in `ec` and does not throw, so the copy can
  // still be removed through `failed`.
  std::filesystem::rename(QFile::encodeName(scratch).toStdString(),
                          QFile::encodeName(DataBasePath).toStdString(), ec);
  if (ec) return failed(QString::fromLocal8Bit(ec.message().c_str()));
  return true;
}

// ---- record builders -------------------------------------------------------

QVariant VBDbOper::ReturnDataType(qint32 TypeID, int ReturnType) const {
  // The callers in this file ask with ReturnType 2, the type word.
  return records::DataTypeInfo(TypeID, ReturnType);
}

QVariant VBDbOper::ReturnMoType(qint32 TypeID, int ReturnType) const {
  return records::MoTypeInfo(TypeID, ReturnType);
}

// Looks for the exact word: "等于" gives " = " with its blanks, and an unknown word gives an empty
// string.
QString VBDbOper::ReturnOperationSymbol(const QString& Str) const {
  for (const auto& p : mOperationSymbols)
    if (p.first == Str) return p.second;
  return QString();
}

// The condition 1=0 brings the fields without any rows. The probe runs only when `rs` is Nothing,
// so a caller that passes the same recordset again pays for it once.
bool VBDbOper::LearnTypes(const QString& TableName, ado::Recordset& rs) {
  if (rs.IsNothing())
    rs = QueryR(QStringLiteral("select * from ") + TableName + QStringLiteral(" where 1=0"), true);
  return !rs.IsNothing();
}

// The probe is handed over as a function, so its query runs only when the cache does not know the
// table's fields yet.
ado::Recordset VBDbOper::KnownTypes(const QString& TableName) {
  return mTypes.Of(Connection, TableName, [&] {
    ado::Recordset probe;
    LearnTypes(TableName, probe);
    return probe;
  });
}

namespace {

// An empty value other than a number is written as Null; update leaves out
// fields that are not number, text or date.
const records::BuildRules kRules{true, false};

}  // namespace

bool VBDbOper::EditInsert(const QString& TableName, const QStringList& Field,
                          const QStringList& Value, ado::Recordset& rs, bool Prompt) {
  LearnTypes(TableName, rs);
  // The row buffer for this insert. The index is switched by `^= 1` below, from 0 to 1 and back,
  // so the row noted by the previous insert is still whole while this one is being built.
  ado::jet::InsertRow& row = mRows[mNextRow];
  const records::Statement st = mInsertPlan.Build(TableName, Field, Value, rs, kRules, &row);
  if (!records::Ready(st, Prompt)) return false;
  ado::Recordset unused;
  // A head above 0 means the statement was taken apart and is sent as a row, in which case
  // `st.sql` may be empty. Otherwise the null pointer makes RunQuery use the text.
  const bool ok = RunQuery(st.sql, unused, Prompt, true, {}, row.head > 0 ? &row : nullptr);
  // The row sent stays for LastStatement; the next one is built in the other.
  if (mLastRow == mNextRow) mNextRow ^= 1;
  return ok;
}

bool VBDbOper::EditInsert(const QString& TableName, const QStringList& Field,
                          const QStringList& Value, bool Prompt) {
  // Takes the fields from the cache, so a run of inserts into one table does not probe it each
  // time.
  ado::Recordset rs = KnownTypes(TableName);
  return EditInsert(TableName, Field, Value, rs, Prompt);
}

// With an empty debarMeCondition the builder writes `where 1 = 1`, so the update sets all rows of
// the table.
bool VBDbOper::EditUpdate(const QString& TableName, const QStringList& Field,
                          const QStringList& Value, const QString& debarMeCondition,
                          ado::Recordset& rs, bool Prompt) {
  LearnTypes(TableName, rs);
  const records::Statement st = records::UpdateStatement(TableName, Field, Value, debarMeCondition,
                                                         records::TypesOf(rs), kRules);
  if (!records::Ready(st, Prompt)) return false;
  // Runs with the prompt on whatever the caller passed: Prompt governs the builder's errors, while
  // a failing update is shown in either case.
  return Query(st.sql, true);
}

bool VBDbOper::EditUpdate(const QString& TableName, const QStringList& Field,
                          const QStringList& Value, const QString& debarMeCondition, bool Prompt) {
  ado::Recordset rs = KnownTypes(TableName);
  return EditUpdate(TableName, Field, Value, debarMeCondition, rs, Prompt);
}

// Tells whether a row already holds these values in the fields of CantnEqualFeilds. False also
// comes back when the statement could not be built or the query failed, so it does not prove that
// there is no such row.
bool VBDbOper::EqualRecord(const QString& TableName, const QStringList& Field,
                           const QStringList& Value, const QStringList& CantnEqualFeilds,
                           const QString& debarMeCondition, ado::Recordset& rs, bool Prompt) {
  LearnTypes(TableName, rs);
  const records::Statement st = records::EqualRecordStatement(
      TableName, Field, Value, CantnEqualFeilds, debarMeCondition, records::TypesOf(rs));
  if (!records::Ready(st, Prompt)) return false;
  const ado::Recordset found = QueryR(st.sql, true);
  return !found.IsNothing() && found.RecordCount() > 0;
}

bool VBDbOper::EqualRecord(const QString& TableName, const QStringList& Field,
                           const QStringList& Value, const QStringList& CantnEqualFeilds,
                           const QString& debarMeCondition, bool Prompt) {
  ado::Recordset rs = KnownTypes(TableName);
  return EqualRecord(TableName, Field, Value, CantnEqualFeilds, debarMeCondition, rs, Prompt);
}

// Works in two steps: a query without rows tells the type of FieldY, by which KeyLiteral writes
// ValuesY, and PurposeValues2 then reads FieldMD with the finished condition. A value that does
// not fit the type gives an empty string without a message.
QString VBDbOper::PurposeValues(const QString& TableName, const QString& FieldY,
                                const QString& ValuesY, const QString& FieldMD, bool Prompt) {
  ado::Recordset rs;
  if (!Query(QStringLiteral("select ") + FieldY + QStringLiteral(" from ") + TableName +
                 QStringLiteral(" where 1=0"),
             rs, true))
    return QString();
  ado::Field key = rs.Fields(FieldY);
  // FieldY may be written in a form that is not the name of the result field, such as an
  // expression. Only that one column was selected, so column 0 is the right one.
  if (key.IsNothing()) key = rs.Fields(0);
  if (key.IsNothing()) return QString();
  QString literal;
  if (!records::KeyLiteral(ReturnDataType(key.Type(), 2).toString(), ValuesY, &literal))
    return QString();
  return PurposeValues2(TableName, FieldY + QLatin1Char('=') + literal, FieldMD, Prompt);
}

// Takes the first row the database delivers; no order is asked for, so the condition should single
// out one record. `whereStr` goes into the statement as it stands.
QString VBDbOper::PurposeValues2(const QString& TableName, const QString& whereStr,
                                 const QString& FieldMD, bool Prompt) {
  QString sql = QStringLiteral("select ") + FieldMD + QStringLiteral(" from ") + TableName;
  if (!whereStr.isEmpty()) sql += QStringLiteral(" where ") + whereStr;
  ado::Recordset rs;
  if (!Query(sql, rs, true) || rs.Eof()) return QString();
  ado::Field f = rs.Fields(FieldMD);
  if (f.IsNothing()) f = rs.Fields(0);
  // Null is caught before the conversion. With Prompt off the caller gets the same empty string as
  // for a missing row.
  if (vb::IsNull(f.Value())) {
    Fail(Prompt, QStringLiteral("无效使用 Null"));
    return QString();
  }
  return myVBNormal().FieldValue(f);
}

// ---- table copy -------------------------------------------------------------

namespace {

// The brackets keep names with blanks or reserved words valid: fields a and b give [a],[b].
QString ColumnList(const ado::Recordset& rs) {
  QStringList cols;
  for (int i = 0; i < rs.FieldCount(); ++i)
    cols << QLatin1Char('[') + rs.Fields(i).Name() + QLatin1Char(']');
  return cols.join(QLatin1Char(','));
}

// Jet's notation for a table in another file: [;DataBase=path;Pwd=password].table.
QString OtherTable(const QString& path, const QString& password, const QString& table) {
  return QStringLiteral("[;DataBase=") + path + QStringLiteral(";Pwd=") + password +
         QStringLiteral("].") + table;
}

}  // namespace

// The column list is read from this database and written on both sides, so values are matched by
// name even if the other file orders its columns differently.
bool VBDbOper::ExportTable(const QString& Path, const QString& Password, const QString& TableName,
                           const QString& Where) {
  ado::Recordset rs;
  if (!Query(QStringLiteral("select * from ") + TableName + QStringLiteral(" where 1=0"), rs, true))
    return false;
  const QString cols = ColumnList(rs);
  QString sql = QStringLiteral("insert into ") + OtherTable(Path, Password, TableName) +
                QLatin1Char('(') + cols + QStringLiteral(") select ") + cols +
                QStringLiteral(" from ") + TableName;
  if (!Where.isEmpty()) sql += QStringLiteral(" where ") + Where;
  return Query(sql, true);
}

bool VBDbOper::ImportTable(const QString& Path, const QString& Password, const QString& TableName,
                           const QString& Where, bool Prompt) {
  // Emptied first, so that the list holds only the errors of this import.
  LastImportErrors.clear();
  ado::Recordset rs;
  if (!Query(QStringLiteral("select * from ") + TableName + QStringLiteral(" where 1=0"), rs, Prompt))
    return false;
  const QString cols = ColumnList(rs);
  QString sql = QStringLiteral("insert into ") + TableName + QLatin1Char('(') + cols +
                QStringLiteral(") select ") + cols + QStringLiteral(" from ") +
                OtherTable(Path, Password, TableName);
  if (!Where.isEmpty()) sql += QStringLiteral(" where ") + Where;
  // The fallback starts again from the first row, so it relies on the failed statement having left
  // no rows behind.
  if (Query(sql, Prompt)) return true;
  return CopyRowByRow(Path, Password, TableName, Where, Prompt);
}

bool VBDbOper::CopyRowByRow(const QString& Path, const QString& Password, const QString& TableName,
                            const QString& Where, bool Prompt) {
  // The other file gets an object of its own, so this object's connection, and the transaction
  // below, stay with the target.
  VBDbOper source;
  if (!source.OpenDataBaseAccess(Path, Password, Prompt)) return false;
  QString select = QStringLiteral("select * from ") + TableName;
  if (!Where.isEmpty()) select += QStringLiteral(" where ") + Where;
  ado::Recordset from;
  if (!source.Query(select, from, Prompt)) return false;

  // The empty recordset serves twice: it tells the target's field names and types, and the new
  // rows are added through it.
  const QString probe = QStringLiteral("select * from ") + TableName + QStringLiteral(" where 1=0");
  ado::Recordset to = QueryR(probe, Prompt);
  if (to.IsNothing()) return false;
  // Target field i takes source field from[i] (same name), or stays NULL;
  // its value is converted by the target field's type, as EditInsert writes
  // it.
  QVector<int> sourceIndex(to.FieldCount(), -1);
  QStringList words;
  for (int i = 0; i < to.FieldCount(); ++i) {
    const QString name = to.Fields(i).Name();
    // `words` and `sourceIndex` share the index i with the fields of `to`, so the three must stay
    // in step. The search below runs to the end; if several source names differ only in case, the
    // last one counts.
    words << ReturnDataType(to.Fields(i).Type(), 2).toString();
    for (int j = 0; j < from.FieldCount(); ++j)
      if (from.Fields(j).Name().compare(name, Qt::CaseInsensitive) == 0) sourceIndex[i] = j;
  }

  // Every row in one transaction; a row that cannot be written is left out
  // and reported, the others are kept.
  const bool ownTransaction = Connection.BeginTrans();
  qsizetype row = 0;
  for (from.MoveFirst(); !from.Eof(); from.MoveNext()) {
    ++row;
    QString why;
    // `ok` carries through the steps: after a failed AddNew no field is set and Update is not
    // called.
    bool ok = to.AddNew();
    for (int i = 0; ok && i < to.FieldCount(); ++i) {
      if (sourceIndex[i] < 0) continue;
      ado::Field target = to.Fields(i);
      const QVariant given = from.Fields(sourceIndex[i]).Value();
      QVariant value;
      if (!records::CopiedValue(words[i], given, &value)) {
        why = QStringLiteral("字段[") + target.Name() + QStringLiteral("]的值[") + vb::CStr(given) +
              QStringLiteral("]不是日期");
        ok = false;
        break;
      }
      ok = target.SetValue(value);
    }
    if (ok) ok = to.Update();
    if (!ok) {
      // `why` is already filled for a value that is no date. Other failures take the recordset's
      // own text, read before CancelUpdate can change it.
      if (why.isEmpty()) why = to.LastError().Description;
      // Rows are counted from 1 in the order in which the source delivers them.
      LastImportErrors << QStringLiteral("行 ") + QString::number(row) + QStringLiteral(": ") +
                              (why.isEmpty() ? QStringLiteral("无法写入") : why);
      // Drops the half-filled row, so that the next AddNew does not meet one still pending.
      to.CancelUpdate();
      // The database rolled the rows back itself: none is kept, and the
      // transaction's end below says so.
      if (Connection.TransactionLost()) break;
    }
  }
  bool committed = true;
  // Only a transaction begun here is ended here. When BeginTrans returned false, the rows are left
  // for whoever controls the connection, and `committed` stays true.
  if (ownTransaction) committed = Connection.CommitTrans();
  if (!committed) {
    LastImportErrors << Connection.LastError().Description;  // the commit's, not the rollback's
    Connection.RollbackTrans();
  }
  // Rows left out are always shown, as the inserts of single rows show
  // their failures whatever the caller's prompt flag.
  if (!LastImportErrors.isEmpty())
    vb::MsgBox(QStringLiteral("有 ") + QString::number(LastImportErrors.size()) +
                   QStringLiteral(" 行没有导入:\n") + LastImportErrors.mid(0, 10).join(QLatin1Char('\n')),
               vb::vbCritical, kErrorTitle);
  // One row left out is enough for false, although the others may have been committed. The box
  // lists at most ten errors: with 25 it names the number 25 and shows the first ten, while
  // LastImportErrors keeps them all.
  return committed && LastImportErrors.isEmpty();
}

// ---- binary fields ------------------------------------------------------------

bool VBDbOper::OpenFile(const ado::Field& blobColumn, const QString& FileName, bool Prompt) {
  // Goes from the field to the file; SaveFile below goes the other way.
  return binaryfields::WriteToFile(blobColumn, FileName, Prompt);
}

bool VBDbOper::SaveFile(ado::Field& blobColumn, const QString& pathName, bool Prompt) {
  return binaryfields::ReadFromFile(blobColumn, pathName, Prompt);
}

bool VBDbOper::SaveImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                         QLabel* myImageBox, bool Prompt) {
  // Stays unset when there is no message to show. The query in the function below runs with its
  // prompt on and so reports its own error; an empty result counts as failure there too.
  std::optional<QString> failure;
  const bool stored = binaryfields::StoreImage(
      FieldName, myFileName, myImageBox,
      [&](ado::Recordset& rs, std::optional<QString>*) { return Query(SQL, rs, true) && !rs.Eof(); },
      &failure);
  if (!stored && failure) Fail(Prompt, *failure);
  return stored;
}

bool VBDbOper::OpenImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                         QLabel* myImageBox, bool Prompt) {
  // Cleared before the query, so that a failure or a missing record does not leave the previous
  // picture standing.
  if (myImageBox) myImageBox->clear();
  ado::Recordset rs;
  if (!Query(SQL, rs, true)) return false;
  if (rs.Eof()) {
    Fail(Prompt, QStringLiteral("没有找到记录"));
    return false;
  }
  QString failure;
  switch (binaryfields::ShowImage(rs, FieldName, myFileName, myImageBox,
                                  binaryfields::ScratchName::UniqueInTemp, &failure)) {
    case binaryfields::ImageShown::Shown:
      return true;
    case binaryfields::ImageShown::NullField:
      // An empty picture field is no error and shows no message. With an image box the result is
      // false, since nothing is displayed; without one it is true.
      if (myImageBox) {
        myImageBox->clear();
        return false;
      }
      return true;
    case binaryfields::ImageShown::Failed:
      break;
  }
  Fail(Prompt, failure);
  return false;
}

QString VBDbOper::AddImage(QLabel* myImageBox, bool Prompt) {
  return binaryfields::PickImage(myImageBox, Prompt);
}

// ---- shared instances -------------------------------------------------------

VBDbOper& myDbProject() {
  // Created on the first call, so it does not depend on the order in which files set up their
  // statics. The three instances each have their own connection and remembered string, so
  // reopening one does not touch the others.
  static VBDbOper instance;
  return instance;
}

VBDbOper& myDbSystem() {
  static VBDbOper instance;
  return instance;
}

VBDbOper& myDbWeb() {
  static VBDbOper instance;
  return instance;
}
