#pragma once
// Runs the record that VBSQL collects from a window's bound controls (field
// names and value texts) as statements with bound values: the texts never
// become part of the statement. Each value is bound by the type of its
// field in the table, as the record builders write literals: a number field
// takes the number when the text reads as one and NULL otherwise, a date
// field NULL for an empty text and the date when it reads as one, any other
// field the text itself or NULL when it is empty. A field the table lacks,
// or a date field given no date, fails the statement (error box "错误信息").

#include <QString>
#include <QStringList>
#include <QVariantList>

class VBSQL;

namespace BoundRecord {

// Inserts the record as a new row of its table.
bool Insert(const VBSQL& record);
// Updates the rows of the record's table meeting `where` (with its own
// parameter marks, bound to `whereParams`) with every field of the record.
bool Update(const VBSQL& record, const QString& where, const QVariantList& whereParams);
// True when a row meeting `exclusion` (none when empty; bound to
// `exclusionParams`) has the record's values in every field of `fields`.
// A failed query counts as no such row (its error box shown).
bool Exists(const VBSQL& record, const QStringList& fields, const QString& exclusion = QString(),
            const QVariantList& exclusionParams = {});

}  // namespace BoundRecord
