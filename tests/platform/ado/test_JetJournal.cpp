// The journal that a stopped process leaves beside a Jet file: one that can
// no longer be replayed (no bytes, a header zeroed in whole or in part or
// otherwise not well-formed) is removed; the
// journal of a transaction that runs stays.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/ado/JetFile.h"
#include "platform/ado/JetJournal.h"

namespace {

struct Db {
  explicit Db(const QString& path) { sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr); }
  ~Db() { sqlite3_close(db); }
  bool Run(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  sqlite3* db = nullptr;
};

TEST(JetJournal, AJournalThatCannotBeReplayedIsRemovedAndALiveOneStays) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("林权.fpd"));
  QString error;
  ASSERT_TRUE(ado::jet::CreateDatabaseFile(path, &error)) << error.toStdString();
  ASSERT_TRUE(Db(path).Run("create table t (a)"));
  const QString journal = path + QStringLiteral("-journal");
  const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  auto be = [](quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
  };
  // magic, page count, nonce, initial pages, sector size, page size.
  auto header = [&](quint32 sector, quint32 page) {
    return (magic + be(0) + be(0x1234) + be(1) + be(sector) + be(page)).leftJustified(512, '\0');
  };
  const struct {
    const char* what;
    QByteArray bytes;
  } stale[] = {
      {"no bytes", QByteArray()},
      {"a zeroed header", QByteArray(512, '\0')},
      {"the first 12 bytes zeroed, not the first 28",
       (QByteArray(12, '\0') + be(0x1234) + be(1) + be(512) + be(4096)).leftJustified(512, '\0')},
      {"shorter than its header", magic + be(1)},
      {"a page size that is none", header(512, 1000)},
  };
  for (const auto& c : stale) {
    SCOPED_TRACE(c.what);
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    // Gone, by this or by SQLite itself as the write lock was taken.
    ado::jet::RemoveStaleJournal(path);
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_TRUE(Db(path).Run("select * from t")) << "the database as it was";
  }
  // A writer in its transaction: its journal stays and its commit holds.
  Db writer(path);
  ASSERT_TRUE(writer.Run("begin; insert into t values (1)"));
  ASSERT_TRUE(QFile::exists(journal));
  EXPECT_FALSE(ado::jet::RemoveStaleJournal(path));
  EXPECT_TRUE(QFile::exists(journal));
  ASSERT_TRUE(writer.Run("commit"));
  EXPECT_FALSE(QFile::exists(journal));
  EXPECT_FALSE(ado::jet::RemoveStaleJournal(path));  // none left
}

}  // namespace
