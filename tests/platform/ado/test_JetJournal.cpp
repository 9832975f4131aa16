// The journal that a stopped process leaves beside a Jet file: one that
// SQLite no longer reads (no bytes, a zeroed header) is removed; the journal
// of a transaction that runs stays.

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

TEST(JetJournal, AZeroedJournalIsRemovedAndALiveOneStays) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("林权.fpd"));
  QString error;
  ASSERT_TRUE(ado::jet::CreateDatabaseFile(path, &error)) << error.toStdString();
  ASSERT_TRUE(Db(path).Run("create table t (a)"));
  const QString journal = path + QStringLiteral("-journal");
  for (const qsizetype size : {qsizetype(0), qsizetype(512)}) {
    SCOPED_TRACE(size);
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, '\0'));
    f.close();
    EXPECT_TRUE(ado::jet::RemoveStaleJournal(path));
    EXPECT_FALSE(QFile::exists(journal));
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
