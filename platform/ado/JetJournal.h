#pragma once
// The rollback journal beside a Jet file ("<file>-journal").

#include <QString>

namespace ado::jet {

// Removes the journal of the database file `path` that a stopped process
// left and SQLite no longer reads: one of no bytes or with a zeroed header.
// Done only while no connection writes to the file (its write lock taken
// first, which also rolls back a journal SQLite still needs). True when a
// journal was removed.
bool RemoveStaleJournal(const QString& path);

}  // namespace ado::jet
