// A transaction that SQLite rolls back on its own (the disk fills under it):
// the connection refuses every statement until the caller has ended each
// level it began, so that nothing runs outside the transaction the caller
// believes open; its rollback then succeeds and its commit fails.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/ado/Connection.h"
#include "platform/ado/JetFile.h"
#include "tests/support/FullDisk.h"

using testing_support::FullDisk;

namespace {

constexpr int kRows = 60;

class LostTransaction : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FullDisk::Install());
    ASSERT_TRUE(mDir.isValid());
    const QString path = mDir.filePath(QStringLiteral("林权.fpd"));
    QString error;
    ASSERT_TRUE(ado::jet::CreateDatabaseFile(path, &error)) << error.toStdString();
    ASSERT_TRUE(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"
                                       "Jet OLEDB:Database password=Null")
                            .arg(path)));
    // Rows of a kilobyte: updating all of them journals some fifteen pages.
    ASSERT_TRUE(db.Execute(QStringLiteral("create table T (k Long primary key, v Memo)")));
    ASSERT_TRUE(db.BeginTrans());
    for (int k = 0; k < kRows; ++k)
      ASSERT_TRUE(db.Execute(QStringLiteral("insert into T values (?, ?)"), {k, QString(1000, u'a')}));
    ASSERT_TRUE(db.CommitTrans());
  }

  // Updates the rows one by one until a statement fails; the failed row.
  int UpdateUntilFull() {
    for (int k = 0; k < kRows; ++k)
      if (!db.Execute(QStringLiteral("update T set v = ? where k = ?"), {QString(1000, u'b'), k})) return k;
    return -1;
  }
  int Changed() {
    ado::Recordset rs;
    EXPECT_TRUE(db.OpenRecordset(QStringLiteral("select count(*) from T where v <> ?"),
                                 {QString(1000, u'a')}, &rs));
    return rs.Eof() ? -1 : rs.Fields(0).Value().toInt();
  }
  void ExpectRefused() {
    EXPECT_FALSE(db.Execute(QStringLiteral("update T set v = 'c' where k = 0")));
    EXPECT_TRUE(db.LastError().Description.contains(QLatin1String("rolled back by the database")))
        << db.LastError().Description.toStdString();
    EXPECT_NE(db.LastError().Number, ado::E_FAIL);  // no reconnect and retry
    ado::Recordset rs;
    EXPECT_FALSE(db.OpenRecordset(QStringLiteral("select * from T"), &rs));
    EXPECT_FALSE(db.BeginTrans());
  }

  QTemporaryDir mDir;
  ado::Connection db;
};

TEST_F(LostTransaction, StatementsAreRefusedUntilTheRollbackWhichSucceeds) {
  {
    FullDisk disk(mDir.path(), 16 * 1024);
    ASSERT_TRUE(db.BeginTrans());
    const int failed = UpdateUntilFull();
    ASSERT_GT(failed, 0);
    EXPECT_TRUE(db.LastError().Description.contains(QLatin1String("full")))
        << db.LastError().Description.toStdString();
    EXPECT_TRUE(db.TransactionLost());
    ExpectRefused();
    EXPECT_TRUE(db.RollbackTrans());
    EXPECT_FALSE(db.TransactionLost());
    EXPECT_EQ(Changed(), 0);
    // The connection works again, on a disk that still has room for one.
    EXPECT_TRUE(db.Execute(QStringLiteral("update T set v = 'c' where k = 0")));
  }
  EXPECT_EQ(Changed(), 1);
}

TEST_F(LostTransaction, ALostNestedTransactionStaysRefusedUntilItsOuterLevelEndsAndItsCommitFails) {
  FullDisk disk(mDir.path(), 16 * 1024);
  ASSERT_TRUE(db.BeginTrans());
  ASSERT_TRUE(db.BeginTrans());
  ASSERT_GT(UpdateUntilFull(), 0);
  EXPECT_TRUE(db.RollbackTrans());  // the inner level
  EXPECT_TRUE(db.TransactionLost());
  ExpectRefused();
  EXPECT_FALSE(db.CommitTrans());  // the outer level: nothing was kept
  EXPECT_TRUE(db.LastError().Description.contains(QLatin1String("nothing of it was kept")))
      << db.LastError().Description.toStdString();
  EXPECT_FALSE(db.TransactionLost());
  EXPECT_EQ(Changed(), 0);
}

}  // namespace
