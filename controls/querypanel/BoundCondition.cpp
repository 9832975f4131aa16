/*
 * Turns a condition text into SQL with bound literals in three steps, each needing the one before:
 * parse, bind the names, write the SQL; the shorter overload first makes a bracketed column of
 * each name.
 */
#include "controls/querypanel/BoundCondition.h"

#include "platform/mo/Expression.h"

namespace controls {

QString Bracketed(const QString& name) {
  return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

bool BoundCondition(const QString& text, const QStringList& names, const QStringList& columns,
                    QString* sql, QVariantList* params, QString* error) {
  QString why;
  mo::Expression e = mo::Expression::Parse(text, &why);
  if (e.IsValid()) e.Bind(names, &why);
  if (!e.IsValid() || !e.IsBound() || !e.ToSql(columns, sql, params)) {
    // ToSql is given no place for a message, so its failure gets this general one.
    if (why.isEmpty()) why = QStringLiteral("查询条件有误");
    if (error) *error = why;
    return false;
  }
  return true;
}

bool BoundCondition(const QString& text, const QStringList& names, QString* sql,
                    QVariantList* params, QString* error) {
  QStringList columns;
  for (const QString& n : names) columns << Bracketed(n);
  return BoundCondition(text, names, columns, sql, params, error);
}

}  // namespace controls
