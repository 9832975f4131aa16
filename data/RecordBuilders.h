#pragma once
// The statement texts the data-access classes (VBDbOper, ClsDbOper) build
// from field names and values, the type tables they look field types up in,
// and the small helpers they share. Only texts are built here; running them
// is left to the class.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace records {

// The type word ("数字", "文本", "日期" …) of field `name`; false when the
// table has no such field.
using FieldTypeLookup = std::function<bool(const QString& name, QString* word)>;

// Where the two classes write values differently.
struct BuildRules {
  // True: an empty value of any field that is not a number is written as
  // Null. False: only an empty date is Null; an empty text is ''.
  bool emptyTextIsNull = true;
  // True: an update also sets fields that are neither number, text nor date
  // (in quotes). False: such fields are left out.
  bool setEveryType = false;
};

// A built statement, or why none was built. `error` is the text for the
// error box; it is empty when the builder fails without a message.
struct Statement {
  QString sql;
  QString error;
  // Built into the row handed to the builder only (InsertPlan): no text.
  bool inRow = false;
  bool ok() const { return inRow || !sql.isEmpty(); }
};

// True when `st` was built; otherwise shows its error (with `Prompt`).
bool Ready(const Statement& st, bool Prompt);

// "insert into [T] ([a],[b])values(…)". With `row`, the statement is also
// taken apart as ado::jet::SplitInsert would take it, for
// Connection::ExecuteInsertRow; row->head is 0 when it is left to be read
// from the text.
Statement InsertStatement(const QString& TableName, const QStringList& Field,
                          const QStringList& Value, const FieldTypeLookup& types,
                          const BuildRules& rules, ado::jet::InsertRow* row = nullptr);
// InsertStatement for the rows of a batch: what stays the same from row to
// row of one table and field list (the text up to the values, each field's
// type word) is learned once from the field types in `rs` and used again
// while `rs` still holds those fields, checked by name and type for each row
// (a recordset opened again may hold others). The statements are those
// InsertStatement builds, errors included; but a statement that goes over
// taken apart is built into `row` only, which then carries its target
// (ado::jet::InsertText makes the text where it is needed) and comes
// without `sql` (Statement::inRow).
enum class InsertValueKind : unsigned char { Number, Date, Other };
class InsertPlan {
 public:
  Statement Build(const QString& TableName, const QStringList& Field, const QStringList& Value,
                  const ado::Recordset& rs, const BuildRules& rules, ado::jet::InsertRow* row);

 private:
  bool Fits(const QString& TableName, const QStringList& Field, const ado::Recordset& rs) const;
  bool Learn(const QString& TableName, const QStringList& Field, const ado::Recordset& rs);

  bool mValid = false;
  QString mTable;
  QStringList mFields;
  int mFieldCount = 0;            // of the recordset learned from
  QVector<int> mIndex, mType;     // each field's index and type there
  QStringList mNames;             // and its name there
  QVector<InsertValueKind> mKinds;
  QString mHead;                  // "insert into [T] ([a],…)values("
  QString mTarget;                // mHead without its "("
  bool mSplit = false;            // the names can go into a split row
};

// "update [T] set [a]=…,[b]=… where <condition or 1 = 1>".
Statement UpdateStatement(const QString& TableName, const QStringList& Field,
                          const QStringList& Value, const QString& debarMeCondition,
                          const FieldTypeLookup& types, const BuildRules& rules);
// "select * from T where a=… and b=…[ and <condition>]" over the fields of
// `CantnEqualFeilds` that `Field` names.
Statement EqualRecordStatement(const QString& TableName, const QStringList& Field,
                               const QStringList& Value, const QStringList& CantnEqualFeilds,
                               const QString& debarMeCondition, const FieldTypeLookup& types);
// The literal `value` takes in a comparison with a field of type `word`;
// false when the value does not fit the type or the type is not compared.
bool KeyLiteral(const QString& word, const QString& value, QString* literal);

// The value a row copied from another table binds into a field of type
// `word`, by the rule InsertStatement writes literals with: a number field
// takes the number when the value reads as one and Null otherwise; a date
// field takes Null for an empty value and the date when it reads as one.
// Other fields take the value as it is. False for a date field given a value
// that is no date: the insert of such a literal is refused, so the row fails.
bool CopiedValue(const QString& word, const QVariant& value, QVariant* out);

// The type word of field `name` of `rs`; false when `rs` is Nothing or the
// field is missing. Names go between brackets into statements, so one
// holding "]" is refused as well.
bool FieldTypeWord(const ado::Recordset& rs, const QString& name, QString* word);
// A lookup over the fields of `rs` (which must outlive it).
FieldTypeLookup TypesOf(const ado::Recordset& rs);

// The fields of tables as one connection sees them, each learned once: a
// table is read again only after the connection's schema may have changed
// (Connection::Schema), and never kept when the provider cannot tell.
class TableTypes {
 public:
  // The fields of `table` (a recordset without rows) on `connection`, from
  // `probe` ("select * from T where 1=0") when they are not known. When the
  // probe fails (Nothing), a recordset without fields, so that a builder
  // fails on the field without probing again. The recordset is the cache's
  // own: never handed to callers that could change it.
  ado::Recordset Of(const ado::Connection& connection, const QString& table,
                    const std::function<ado::Recordset()>& probe);

 private:
  ado::Connection::SchemaStamp mStamp;
  QHash<QString, ado::Recordset> mTables;
};

// Type word (ReturnType 2) or second number (3) of an ADO type code.
QVariant DataTypeInfo(qint32 TypeID, int ReturnType);
// Chinese (2) or English (3) word of a map field or shape code.
QVariant MoTypeInfo(qint32 TypeID, int ReturnType);

// A text literal: quoted, every single quote doubled.
QString TextLiteral(const QString& value);
// True for an empty or all-blank text.
bool Blank(const QString& s);
// "表[T]中没有字段[F]".
QString MissingField(const QString& table, const QString& field);
// With `Prompt`, shows `text` in the "错误信息" box.
void ShowError(bool Prompt, const QString& text);

}  // namespace records
