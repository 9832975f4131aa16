#pragma once
// Files of the Jet provider: SQLite files that stand in for Access databases.
// They are not encrypted; a database password is kept as a stamp (a salted
// hash in the internal table MSysPassword) that a connection's
// "Jet OLEDB:Database password" must match. A file without a stamp opens with
// any password.

#include <QByteArray>
#include <QString>

namespace ado::jet {

// The internal table holding the password stamp (listed as a SYSTEM TABLE).
inline constexpr char kPasswordTable[] = "MSysPassword";

// Creates an empty database file at `path` (replacing nothing: false when
// the file exists).
bool CreateDatabaseFile(const QString& path, QString* error);

// Stamps the closed file at `path` with `password`; an empty password
// removes the stamp.
bool SetDatabasePassword(const QString& path, const QString& password, QString* error);

// How many open connections of this process hold the database file at
// `path` (compared by canonical path); 0 for a file none holds. A file that
// is held must not be replaced: those connections would go on writing to the
// old one.
int OpenConnections(const QString& path);

// The salted hash of a password as the stamp keeps it (SHA-256, iterated).
// Older installations hashed their accounts and the management password the
// same way; those are still checked with it (new ones: win::HashPassword).
QByteArray PasswordHash(const QByteArray& salt, const QString& password);
// 16 random bytes from the system's generator.
QByteArray NewPasswordSalt();
// Compares two hashes in a time that does not depend on where they differ.
bool SamePasswordHash(const QByteArray& a, const QByteArray& b);

}  // namespace ado::jet
