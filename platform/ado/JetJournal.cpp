#include "platform/ado/JetJournal.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>
#include <cstring>

namespace ado::jet {

namespace {

// SQLite's rollback journal: a header of 28 bytes (the 8 magic bytes, the
// page count of the first segment, the checksum nonce, the database's
// initial size in pages, the sector size and the page size, each a 4-byte
// big-endian number), padded to the sector size. A journal whose header is
// not well-formed is never replayed: a commit may end one by zeroing it.
const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr int kHeader = 28;

quint32 BigEndian(const QByteArray& bytes, int at) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | quint8(bytes[at + i]);
  return v;
}

bool PowerOfTwo(quint32 v, quint32 low, quint32 high) { return v >= low && v <= high && (v & (v - 1)) == 0; }

// Whether the journal can still be replayed: a well-formed header.
bool Replayable(const QString& journal) {
  QFile f(journal);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return true;  // unread: not decided
  // The header alone, whatever the size of the file.
  const QByteArray head = f.read(kHeader);
  if (head.size() < kHeader || std::memcmp(head.constData(), kMagic, sizeof kMagic) != 0) return false;
  if (!PowerOfTwo(BigEndian(head, 24), 512, 65536) || !PowerOfTwo(BigEndian(head, 20), 32, 65536)) return false;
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
    if (::lstat(QFile::encodeName(journal).constData(), &st) == 0 && S_ISREG(st.st_mode) && !Replayable(journal))
      removed = QFile::remove(journal);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return removed;
}

}  // namespace ado::jet
