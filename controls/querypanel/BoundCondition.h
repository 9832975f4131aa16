#pragma once
// A condition for a database table, as the controls run it: parsed by the
// map layer's expression parser, its names checked against the table's
// columns, and written with every literal bound to a parameter mark. So
// nothing typed or configured reaches the database as SQL text.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace controls {

// A column name between brackets, a "]" inside doubled.
QString Bracketed(const QString& name);

// The condition `text` (empty: no condition, *sql empty) over the columns
// `names` (compared without regard to case); name i is written as
// columns[i]. False with the parser's message in *error when the text does
// not parse or names another column.
bool BoundCondition(const QString& text, const QStringList& names, const QStringList& columns,
                    QString* sql, QVariantList* params, QString* error);

// The same over plain column names, each written bracketed.
bool BoundCondition(const QString& text, const QStringList& names, QString* sql,
                    QVariantList* params, QString* error);

}  // namespace controls
