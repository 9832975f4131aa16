#pragma once
// The rollback journal beside a Jet file ("<file>-journal").

#include <QString>

namespace ado::jet {

// Removes the journal of the database file `path` that a stopped process
// left and that can no longer be replayed: one shorter than its header, with
// a header that is not well-formed (zeroed in part or whole, sizes
// that are none). Only its header is read.
// Done only while no connection writes to the file (its write lock taken
// first, which also rolls back a journal SQLite still needs). True when a
// journal was removed.
bool RemoveStaleJournal(const QString& path);

}  // namespace ado::jet
