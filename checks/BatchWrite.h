#pragma once
// The one write of the check and batch windows: the same values set in the
// named columns of every record of a list, one UPDATE per record, all in one
// run of the register (RegisterRun): a statement that fails is counted, and
// then nothing of the run is kept and the user is told how many failed.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "registry/FieldCheck.h"

namespace BatchWrite {

// `text` as the column holds it: a number for a number column (an empty text
// NULL), a date for a date column, the text itself otherwise.
QVariant ColumnValue(const QString& text, const FieldCheck::Rule& rule);

// UPDATE [table] SET [fields…] = values WHERE [key] = id, for every id;
// `step` runs after each statement, `written` after the last one, before a
// failure is told (a progress window is closed there, so that it does not
// hide the message). True when the run was kept, without a word: the window
// shows the new values; false, with nothing changed and the user told why,
// otherwise.
bool SetEach(const QString& table, const QStringList& fields, const QVariantList& values,
             const QString& key, const QStringList& ids, const std::function<void()>& step = {},
             const std::function<void()>& written = {});

}  // namespace BatchWrite
