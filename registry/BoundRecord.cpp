/*
 * Writes and looks up records with SQL whose values travel as bound parameters, while table and
 * field names are put into the text in brackets. Insert, Update and Exists all start with
 * BoundValues, which converts the record's texts by the column types of the table. The parameters
 * must then follow the question marks in order: field values first, those of the caller's
 * condition after them.
 */
#include "registry/BoundRecord.h"

#include <QVariant>

#include "data/RecordBuilders.h"
#include "data/VBDbOper.h"
#include "databound/VBSQL.h"
#include "platform/ado/Recordset.h"

namespace BoundRecord {

namespace {

QString Bracketed(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

// The record's values bound by the types of their fields; false (error shown)
// when a field is missing from the table or a date field gets no date.
bool BoundValues(const VBSQL& record, const QStringList& fields, QVariantList* out) {
  // The callers use record.Database() without a test of their own, because a true result here
  // means that it is not null.
  VBDbOper* db = record.Database();
  if (!db) return false;
  ado::Recordset types;
  // The condition is never true, so the query returns no rows but still describes the table's
  // fields.
  if (!db->Query(QStringLiteral("select * from ") + Bracketed(record.TableName()) +
                     QStringLiteral(" where 1=0"),
                 types, true))
    return false;
  for (const QString& field : fields) {
    const qsizetype i = record.FieldNames().indexOf(field);
    // A field the record does not name, or one without a value at its position, counts as empty
    // text and so becomes NULL.
    const QString text = i >= 0 && i < record.Values().size() ? record.Values().at(i) : QString();
    QString word;
    if (!records::FieldTypeWord(types, field, &word)) {
      records::ShowError(true, records::MissingField(record.TableName(), field));
      return false;
    }
    QVariant value;
    if (!records::CopiedValue(word, text, &value)) {
      records::ShowError(true, QStringLiteral("字段[") + field + QStringLiteral("]的值[") + text +
                                   QStringLiteral("]不是日期"));
      return false;
    }
    if (text.isEmpty()) value = QVariant();  // an empty text is NULL in every field
    // The values keep the order of the fields. After a failure the list may be partly filled, and
    // the callers drop it.
    out->append(value);
  }
  return true;
}

}  // namespace

bool Insert(const VBSQL& record) {
  const QStringList& fields = record.FieldNames();
  QVariantList values;
  if (fields.isEmpty() || !BoundValues(record, fields, &values)) return false;
  QStringList names, marks;
  for (const QString& f : fields) {
    names << Bracketed(f);
    marks << QStringLiteral("?");
  }
  // Fields A and B of table T give "insert into [T] ([A],[B]) values (?,?)", with the two values
  // in the same order.
  return record.Database()->Query(QStringLiteral("insert into ") + Bracketed(record.TableName()) +
                                      QStringLiteral(" (") + names.join(QLatin1Char(',')) +
                                      QStringLiteral(") values (") + marks.join(QLatin1Char(',')) +
                                      QLatin1Char(')'),
                                  values, true);
}

// Sets every field of the record, those with empty text to NULL. An empty condition means that all
// rows of the table are updated.
bool Update(const VBSQL& record, const QString& where, const QVariantList& whereParams) {
  const QStringList& fields = record.FieldNames();
  QVariantList values;
  if (fields.isEmpty() || !BoundValues(record, fields, &values)) return false;
  QStringList sets;
  for (const QString& f : fields) sets << Bracketed(f) + QStringLiteral("=?");
  QString sql = QStringLiteral("update ") + Bracketed(record.TableName()) +
                QStringLiteral(" set ") + sets.join(QLatin1Char(','));
  if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
  // The marks of the set list come before those of the condition, so the values have to be joined
  // in that order.
  return record.Database()->Query(sql, values + whereParams, true);
}

// False means either that no row matches or that the lookup could not be made.
bool Exists(const VBSQL& record, const QStringList& fields, const QString& exclusion,
            const QVariantList& exclusionParams) {
  QVariantList values;
  if (fields.isEmpty() || !BoundValues(record, fields, &values)) return false;
  QStringList tests;
  // In SQL a comparison with NULL is never true, so an empty value needs its own test. With A as
  // "x" and B empty the tests are "[A]=? and [B] is null".
  for (qsizetype i = 0; i < fields.size(); ++i)
    tests << (values.at(i).isNull() ? Bracketed(fields.at(i)) + QStringLiteral(" is null")
                                    : Bracketed(fields.at(i)) + QStringLiteral("=?"));
  QVariantList params;
  // A NULL value has no question mark in the text, so passing it on would shift every later
  // parameter.
  for (const QVariant& v : values)
    if (!v.isNull()) params << v;
  QString sql = QStringLiteral("select count(*) from ") + Bracketed(record.TableName()) +
                QStringLiteral(" where ") + tests.join(QStringLiteral(" and "));
  // The brackets hold the exclusion together: an "or" inside it would otherwise undo the field
  // tests before it.
  if (!exclusion.isEmpty()) sql += QStringLiteral(" and (") + exclusion + QLatin1Char(')');
  ado::Recordset rs;
  if (!record.Database()->Query(sql, params + exclusionParams, rs, true) || rs.Eof()) return false;
  return rs.Fields(0).Value().toLongLong() > 0;
}

}  // namespace BoundRecord
