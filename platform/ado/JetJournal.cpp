#include "platform/ado/JetJournal.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>

namespace ado::jet {

namespace {

// No bytes, or the header's first 28 bytes (magic, counts, nonce) all zero.
bool Zeroed(const QString& journal) {
  QFile f(journal);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(28);
  for (char c : head)
    if (c != 0) return false;
  return true;
}

}  // namespace

bool RemoveStaleJournal(const QString& path) {
  const QString journal = path + QStringLiteral("-journal");
  struct stat st;
  if (::lstat(QFile::encodeName(journal).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  bool removed = false;
  // The write lock: no other connection is in a write transaction, and a
  // journal that SQLite still needs has been played back and deleted by it.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    if (::lstat(QFile::encodeName(journal).constData(), &st) == 0 && S_ISREG(st.st_mode) && Zeroed(journal))
      removed = QFile::remove(journal);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return removed;
}

}  // namespace ado::jet
