/*
 * Runs SQL over one private connection that opens on demand, and builds record edits, lookups and
 * picture storage on top of it. Nearly everything passes through Query or QueryR, which call
 * OpenDataBase first, so a caller need not open the connection once a connection string is
 * remembered. Those two let VBDbOper::Classify decide between executing and opening rows, and note
 * the text in mLastStatement. The edit methods first learn a table's field types, then have the
 * records functions write the SQL. Errors are read from Connection.LastError() and shown through
 * Fail only when Prompt asks for it.
 */
#include "data/ClsDbOper.h"


#include "data/AppSettings.h"
#include "data/BinaryFields.h"
#include "data/DataDialogs.h"
#include "data/RecordBuilders.h"
#include "data/Settings.h"
#include "foundation/VBNormal.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Strings.h"

using records::Blank;

ClsDbOper::~ClsDbOper() { CloseDataBase(); }

void ClsDbOper::Fail(bool Prompt, const QString& text) const { records::ShowError(Prompt, text); }

// A blank string means the remembered one. An open connection is reused for a blank or identical
// string; any other string closes it first, so recordsets that still depend on the old connection
// must be finished with by then.
bool ClsDbOper::OpenDataBase(const QString& ConnectionString, bool Prompt) {
  if (Connection.State() == ado::adStateOpen) {
    if (Blank(ConnectionString) || ConnectionString == mConnectionString) {
      State = true;
      return true;
    }
    Connection.Close();
  }
  // Remembered before the attempt, so after a failed open later calls with a blank string try this
  // new one, not the one that worked before.
  if (!Blank(ConnectionString)) mConnectionString = ConnectionString;
  Connection.SetConnectionString(mConnectionString);
  if (!Connection.Open()) {
    Fail(Prompt, Connection.LastError().Description);
    State = false;
    return false;
  }
  State = true;
  return true;
}

// The connection string is kept, so the next Query opens the same database again.
void ClsDbOper::CloseDataBase() {
  if (Connection.State() == ado::adStateOpen) Connection.Close();
  State = false;
}

// An empty list can mean a failed schema read as well as no matching tables; RightBase treats both
// as the wrong database.
QStringList ClsDbOper::GetTablesName(bool TABLE, bool view, bool Prompt) {
  QStringList names;
  ado::Recordset rs = Connection.OpenSchema(ado::adSchemaTables);
  if (rs.IsNothing() || rs.State() != ado::adStateOpen) {
    Fail(Prompt, Connection.LastError().Description);
    return names;
  }
  // The two Field objects are fetched once and read again after each MoveNext, as they follow the
  // current row.
  const ado::Field type = rs.Fields(QStringLiteral("TABLE_TYPE"));
  const ado::Field name = rs.Fields(QStringLiteral("TABLE_NAME"));
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const QString t = type.Value().toString();
    // The exact comparison leaves out other schema types, such as "SYSTEM TABLE".
    if ((TABLE && t == QStringLiteral("TABLE")) || (view && t == QStringLiteral("VIEW")))
      names << name.Value().toString();
  }
  return names;
}

// With no names given, being able to connect is enough. Otherwise each name must be present in
// exactly the same case, and a view serves as well as a table.
bool ClsDbOper::RightBase(const QStringList& IncludeTableNames) {
  if (!OpenDataBase(QString(), false)) return false;
  if (IncludeTableNames.isEmpty()) return true;
  const QStringList names = GetTablesName(true, true, false);
  if (names.isEmpty()) return false;
  for (const QString& n : IncludeTableNames)
    if (!names.contains(n, Qt::CaseSensitive)) return false;
  return true;
}

// Tries the saved connection first, then keeps asking until a database with the required tables is
// reached or the user cancels. LinkAgain skips the saved setting and starts the dialog from the
// string now in use.
bool ClsDbOper::DataBaseLink(const QString& AppName, const QStringList& IncludeTableNames,
                             bool LinkAgain) {
  const QString section = QStringLiteral("DataBaseLink"), key = QStringLiteral("ConnectionString");
  const QString wrong = QStringLiteral("您连接的不是") +
                        (AppName.isEmpty() ? QStringLiteral("您需要") : AppName) +
                        QStringLiteral("的数据库,请重新连接！");
  QString working = LinkAgain ? mConnectionString : GetConnectionSetting(AppName, section, key);
  if (!LinkAgain && OpenDataBase(working, true)) {
    if (RightBase(IncludeTableNames)) return true;
    vb::MsgBox(wrong, vb::vbInformation, QStringLiteral("系统提示"));
  }
  for (;;) {
    if (Blank(working))
      working = QStringLiteral(
                    "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;"
                    "Initial Catalog=ORVEX;Data Source=") +
                mySettings().DefaultSqlServer();
    // The dialog edits a copy, and a string that fails to open or leads to the wrong database
    // stays in `working`, so the next round offers it for correction.
    QString chosen = working;
    if (!PromptDataLink(chosen)) return false;
    working = chosen;
    if (!OpenDataBase(working, true)) continue;
    if (RightBase(IncludeTableNames)) {
      // Saved only after the table check, so a string for the wrong database never replaces the
      // stored one; without an AppName nothing is saved.
      if (!AppName.isEmpty()) SaveConnectionSetting(AppName, section, key, working);
      return true;
    }
    vb::MsgBox(wrong, vb::vbInformation, QStringLiteral("系统提示"));
  }
}

// For a statement that executes, myRs is left untouched, so rows from an earlier query may still
// be in it. Text that Classify reports as bare is taken as a table name: Forest_Card becomes
// "select * from Forest_Card".
bool ClsDbOper::Query(const QString& s, ado::Recordset& myRs, bool Prompt) {
  if (!OpenDataBase(QString(), Prompt)) return false;
  bool bare = false;
  bool ok;
  if (VBDbOper::Classify(s, &bare) == VBDbOper::Kind::Execute) {
    mLastStatement = s;
    ok = Connection.Execute(s);
  } else {
    mLastStatement = bare ? QStringLiteral("select * from ") + s : s;
    if (myRs.IsNothing()) {
      myRs = ado::Recordset::New();
      ok = Connection.OpenRecordset(mLastStatement, &myRs);
    } else {
      // The caller's own recordset object receives the rows.
      if (myRs.State() == ado::adStateOpen) myRs.Close();
      ok = myRs.Open(mLastStatement, Connection);
    }
  }
  if (!ok) Fail(Prompt, Connection.LastError().Description);
  return ok;
}

bool ClsDbOper::Query(const QString& s, bool Prompt) {
  ado::Recordset rs;
  return Query(s, rs, Prompt);
}

// Nothing is returned for an executed statement as well as for a failure, so a caller that must
// tell them apart needs the bool overloads of Query.
ado::Recordset ClsDbOper::QueryR(const QString& s, bool Prompt) {
  if (!OpenDataBase(QString(), Prompt)) return ado::Recordset();
  bool bare = false;
  if (VBDbOper::Classify(s, &bare) == VBDbOper::Kind::Execute) {
    mLastStatement = s;
    if (!Connection.Execute(s)) Fail(Prompt, Connection.LastError().Description);
    return ado::Recordset();
  }
  mLastStatement = bare ? QStringLiteral("select * from ") + s : s;
  ado::Recordset rs = ado::Recordset::New();
  if (!Connection.OpenRecordset(mLastStatement, &rs)) {
    Fail(Prompt, Connection.LastError().Description);
    return ado::Recordset();
  }
  return rs;
}

// The text is not classified, so a bare table name is not expanded here. mLastStatement keeps the
// "?" marks, not the values bound to them.
bool ClsDbOper::ReadRows(const QString& s, const QVariantList& params, QStringList* columns,
                         const std::function<bool(const QVector<QVariant>&)>& row, bool Prompt) {
  if (!OpenDataBase(QString(), Prompt)) return false;
  mLastStatement = s;
  if (Connection.ReadRows(s, params, columns, row)) return true;
  Fail(Prompt, Connection.LastError().Description);
  return false;
}

// ---- binary fields ----------------------------------------------------------

void ClsDbOper::SaveImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                          QLabel* myImageBox, bool Prompt) {
  std::optional<QString> failure;
  // The opener queries without a prompt and hands its text back through `notOpened`, so a failure
  // is shown once, at the end, and not from inside StoreImage as well.
  const bool stored = binaryfields::StoreImage(
      FieldName, myFileName, myImageBox,
      [&](ado::Recordset& rs, std::optional<QString>* notOpened) {
        if (Query(SQL, rs, false) && !rs.Eof()) return true;
        *notOpened = rs.IsNothing() ? Connection.LastError().Description
                                    : QStringLiteral("没有找到记录");
        return false;
      },
      &failure);
  if (!stored && failure && !failure->isEmpty()) Fail(Prompt, *failure);
}

void ClsDbOper::OpenImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                          QLabel* myImageBox, bool Prompt) {
  // Cleared before the query, so a missing row does not leave the previous picture standing as if
  // it belonged to this one.
  if (myImageBox) myImageBox->clear();
  ado::Recordset rs;
  if (!Query(SQL, rs, false) || rs.Eof()) {
    Fail(Prompt, rs.IsNothing() ? Connection.LastError().Description : QStringLiteral("没有找到记录"));
    return;
  }
  QString failure;
  // A NULL field is a normal outcome and brings no message; only Failed does.
  if (binaryfields::ShowImage(rs, FieldName, myFileName, myImageBox,
                              binaryfields::ScratchName::FixedInProgramFolder,
                              &failure) == binaryfields::ImageShown::Failed)
    Fail(Prompt, failure);
}

QString ClsDbOper::AddImage(QLabel* myImageBox, bool Prompt) {
  return binaryfields::PickImage(myImageBox, Prompt);
}

bool ClsDbOper::OpenFile(const ado::Field& blobColumn, const QString& FileName, bool Prompt) {
  return binaryfields::WriteToFile(blobColumn, FileName, Prompt);
}

bool ClsDbOper::SaveFile(ado::Field& blobColumn, const QString& pathName, bool Prompt) {
  return binaryfields::ReadFromFile(blobColumn, pathName, Prompt);
}

// ---- builders -----------------------------------------------------------------

QVariant ClsDbOper::ReturnDataType(qint32 TypeID, int ReturnType) const {
  return records::DataTypeInfo(TypeID, ReturnType);
}

QVariant ClsDbOper::ReturnMoType(qint32 TypeID, int ReturnType) const {
  return records::MoTypeInfo(TypeID, ReturnType);
}

// The condition 1=0 yields the columns and their types without any rows. A recordset the caller
// already has is used as it is, so it must describe TableName; a new one is handed back through
// `rs` for the next call.
void ClsDbOper::LearnTypes(const QString& TableName, ado::Recordset& rs) {
  if (rs.IsNothing())
    rs = QueryR(QStringLiteral("select * from ") + TableName + QStringLiteral(" where 1=0"), false);
}

// The probe goes through QueryR and so overwrites mLastStatement; if the builder then refuses the
// record, LastStatement() shows the probe.
ado::Recordset ClsDbOper::KnownTypes(const QString& TableName) {
  return mTypes.Of(Connection, TableName, [&] {
    ado::Recordset probe;
    LearnTypes(TableName, probe);
    return probe;
  });
}

namespace {

// A text value is written as given ('' when empty); update sets fields of
// every type.
const records::BuildRules kRules{false, true};

}  // namespace

// Prompt reaches only the check in records::Ready. A statement the database rejects returns false
// without a box, and its reason is in Connection.LastError().
bool ClsDbOper::EditInsert(const QString& TableName, const QStringList& Field,
                           const QStringList& Value, ado::Recordset& rs, bool Prompt) {
  LearnTypes(TableName, rs);
  const records::Statement st =
      records::InsertStatement(TableName, Field, Value, records::TypesOf(rs), kRules);
  if (!records::Ready(st, Prompt)) return false;
  return Query(st.sql, false);
}

bool ClsDbOper::EditInsert(const QString& TableName, const QStringList& Field,
                           const QStringList& Value, bool Prompt) {
  ado::Recordset rs = KnownTypes(TableName);
  return EditInsert(TableName, Field, Value, rs, Prompt);
}

// Takes the same steps as EditInsert, including the silent failure when the statement runs.
bool ClsDbOper::EditUpdate(const QString& TableName, const QStringList& Field,
                           const QStringList& Value, const QString& debarMeCondition,
                           ado::Recordset& rs, bool Prompt) {
  LearnTypes(TableName, rs);
  const records::Statement st = records::UpdateStatement(TableName, Field, Value, debarMeCondition,
                                                         records::TypesOf(rs), kRules);
  if (!records::Ready(st, Prompt)) return false;
  return Query(st.sql, false);
}

bool ClsDbOper::EditUpdate(const QString& TableName, const QStringList& Field,
                           const QStringList& Value, const QString& debarMeCondition, bool Prompt) {
  ado::Recordset rs = KnownTypes(TableName);
  return EditUpdate(TableName, Field, Value, debarMeCondition, rs, Prompt);
}

// False covers no match, a refused statement and a failed query alike, so it does not by itself
// prove that the record is absent.
bool ClsDbOper::EqualRecord(const QString& TableName, const QStringList& Field,
                            const QStringList& Value, const QStringList& CantnEqualFeilds,
                            const QString& debarMeCondition, ado::Recordset& rs, bool Prompt) {
  LearnTypes(TableName, rs);
  const records::Statement st = records::EqualRecordStatement(
      TableName, Field, Value, CantnEqualFeilds, debarMeCondition, records::TypesOf(rs));
  if (!records::Ready(st, Prompt)) return false;
  const ado::Recordset found = QueryR(st.sql, false);
  return !found.IsNothing() && found.RecordCount() > 0;
}

bool ClsDbOper::EqualRecord(const QString& TableName, const QStringList& Field,
                            const QStringList& Value, const QStringList& CantnEqualFeilds,
                            const QString& debarMeCondition, bool Prompt) {
  ado::Recordset rs = KnownTypes(TableName);
  return EqualRecord(TableName, Field, Value, CantnEqualFeilds, debarMeCondition, rs, Prompt);
}

// Needs two queries: the first returns no rows and only tells the type of FieldY, which decides
// how ValuesY is written as a literal in the second. Only the first matching row is read.
QString ClsDbOper::PurposeValues(const QString& TableName, const QString& FieldY,
                                 const QString& ValuesY, const QString& FieldMD, bool Prompt) {
  ado::Recordset rs;
  if (!Query(QStringLiteral("select ") + FieldY + QStringLiteral(" from ") + TableName +
                 QStringLiteral(" where 1=0"),
             rs, false)) {
    Fail(Prompt, Connection.LastError().Description);
    return QString();
  }
  ado::Field key = rs.Fields(FieldY);
  // The name lookup can miss when FieldY is an expression; the select has one column, so position
  // 0 is the same field. FieldMD gets the same fallback below.
  if (key.IsNothing()) key = rs.Fields(0);
  QString literal;
  // A value that cannot be written for the key's type ends the lookup without a message, even with
  // Prompt.
  if (!records::KeyLiteral(ReturnDataType(key.Type(), 2).toString(), ValuesY, &literal))
    return QString();
  ado::Recordset found;
  if (!Query(QStringLiteral("select ") + FieldMD + QStringLiteral(" from ") + TableName +
                 QStringLiteral(" where ") + FieldY + QLatin1Char('=') + literal,
             found, false)) {
    Fail(Prompt, Connection.LastError().Description);
    return QString();
  }
  if (found.Eof()) return QString();
  ado::Field f = found.Fields(FieldMD);
  if (f.IsNothing()) f = found.Fields(0);
  // A Null result is reported as an error while a missing row is not, yet both return an empty
  // string.
  if (vb::IsNull(f.Value())) {
    Fail(Prompt, QStringLiteral("无效使用 Null"));
    return QString();
  }
  return myVBNormal().FieldValue(f);
}
