// The print-record backup: exported from one project and imported into a
// second of the same unit, the certificates waiting for print there with the
// same number become issued with their pages; a backup of another unit, a
// broken file and a "no" change nothing.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "registry/PrintRecordBackup.h"
#include "tests/registry/test_CentralFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;
using namespace centraltest;

namespace {

bool Exec(const QString& sql) { return myDbProject().Query(sql, true); }

QStringList Column(const QString& sql) {
  QStringList out;
  ado::Recordset rs;
  if (!myDbProject().Query(sql, rs, true)) return {QStringLiteral("<failed>")};
  for (; !rs.Eof(); rs.MoveNext()) {
    QStringList row;
    for (int i = 0; i < rs.FieldCount(); ++i) row << rs.Fields(i).Value().toString();
    out << row.join(QLatin1Char(' '));
  }
  return out;
}

// The certificates and pages of the open project.
QStringList State() {
  return Column(QStringLiteral("select 编号,状态,林权证字号,印刷编号,经办人,负责人 from 林权证 order by 编号")) +
         Column(QStringLiteral("select 编号,林权证编号,印刷编号,页号,状态 from 林权证本 order by 编号"));
}

class PrintRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    myUnitCode() = TestUnit();
    ASSERT_TRUE(mDir.isValid());
    mFile = mDir.path() + QStringLiteral("/打印记录.PBak");
    // The exporting side: two issued certificates with their pages, one not
    // issued (its pages travel, its print fields do not).
    ASSERT_TRUE(mFrom.Create());
    for (const char* id : {"P1", "P2", "P3"})
      ASSERT_TRUE(mFrom.AddCertificate(QString::fromUtf8(id), QStringLiteral("户") + QString::fromUtf8(id),
                                       QStringLiteral("申请")));
    ASSERT_TRUE(Exec(QStringLiteral("update 林权证 set 状态='正常',林权证字号='2009_'||Mid(编号,2),"
                                   "印刷编号='S'||编号,经办人='王''一',负责人='李四',发证日期='2012-05-01' "
                                   "where 编号 in ('P1','P2')")));
    for (const char* page : {"P1-1:P1:1", "P1-2:P1:2", "P2-1:P2:1", "P3-1:P3:1"}) {
      const QStringList p = QString::fromUtf8(page).split(QLatin1Char(':'));
      ASSERT_TRUE(Exec(QStringLiteral("insert into 林权证本 (编号,林权证编号,印刷编号,打印时间,页号,状态) values(") +
                      Lit(p[0]) + QLatin1Char(',') + Lit(p[1]) + QStringLiteral(",'S") + p[1] +
                      QStringLiteral("','2012-05-01 10:00:00',") + p[2] + QStringLiteral(",'已打印')")));
    }
    mExported = State();
  }
  void TearDown() override { myUnitCode().clear(); }

  // `again`: the file is there, and the save dialog asks to replace it.
  void Export(bool again = false) {
    ScriptedDialogs dialogs;
    dialogs.Save(mFile);
    ScriptedResponder box;
    if (again) box.Msg(vb::vbYes);
    box.Msg(vb::vbOK, QStringLiteral("导出成功！"));
    PrintRecordBackup::ExportPrintRecords();
  }
  // The receiving side: P1 waits for print with the same number, P2 with
  // another number, P3 is 申请; P1 has an old page of the same id.
  void MakeReceiver() {
    ASSERT_TRUE(mTo.Create());
    for (const char* id : {"P1", "P2", "P3"})
      ASSERT_TRUE(mTo.AddCertificate(QString::fromUtf8(id), QStringLiteral("户") + QString::fromUtf8(id),
                                     QStringLiteral("待打印")));
    ASSERT_TRUE(Exec(QStringLiteral("update 林权证 set 林权证字号='2009_1' where 编号='P1'")));
    ASSERT_TRUE(Exec(QStringLiteral("update 林权证 set 林权证字号='2009_9' where 编号='P2'")));
    ASSERT_TRUE(Exec(QStringLiteral("update 林权证 set 状态='申请' where 编号='P3'")));
    ASSERT_TRUE(Exec(QStringLiteral("insert into 林权证本 (编号,林权证编号,页号,状态) values('P1-1','P1',1,'作废')")));
    ASSERT_TRUE(Exec(QStringLiteral("insert into 林权证本 (编号,林权证编号,页号,状态) values('P1-9','P1',9,'未打印')")));
  }

  QTemporaryDir mDir;
  QString mFile;
  CentralProject mFrom, mTo;
  QStringList mExported;
};

TEST_F(PrintRecords, TheWaitingCertificatesWithTheSameNumberBecomeIssuedWithTheirPages) {
  Export();
  EXPECT_EQ(State(), mExported);  // the export changes nothing
  // Exporting again replaces the file; the export asks nothing of its own.
  Export(true);
  MakeReceiver();
  const QStringList before = State();
  {
    ScriptedDialogs dialogs;
    dialogs.Open(mFile);
    ScriptedResponder box;
    box.Msg(vb::vbNo);
    EXPECT_FALSE(PrintRecordBackup::ImportPrintRecords());
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_TRUE(box.Prompts()[0].prompt.contains(QStringLiteral("其中1个")));
    EXPECT_TRUE(box.Prompts()[0].prompt.contains(QStringLiteral("2009_1")));
  }
  EXPECT_EQ(State(), before);
  {
    ScriptedDialogs dialogs;
    dialogs.Open(mFile);
    ScriptedResponder box;
    box.Msg(vb::vbYes).Msg(vb::vbOK, QStringLiteral("导入成功！"));
    EXPECT_TRUE(PrintRecordBackup::ImportPrintRecords());
  }
  const QStringList imported{"P1 正常 2009_1 SP1 王'一 李四", "P2 待打印 2009_9   ", "P3 申请    ",
                             "P1-1 P1 SP1 1 已打印", "P1-2 P1 SP1 2 已打印", "P1-9 P1  9 未打印"};
  EXPECT_EQ(State(), imported);
  // Imported again: P1 is issued now, so nothing is left to change.
  {
    ScriptedDialogs dialogs;
    dialogs.Open(mFile);
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    EXPECT_FALSE(PrintRecordBackup::ImportPrintRecords());
    EXPECT_TRUE(box.PromptTexts().join(QString()).contains(QStringLiteral("没有导入任何记录")));
  }
  EXPECT_EQ(State(), imported);
}

TEST_F(PrintRecords, ABackupOfAnotherUnitOrABrokenFileIsRefusedWithNothingChanged) {
  Export();
  MakeReceiver();
  const QStringList before = State();
  {
    const QString own = myUnitCode();
    myUnitCode() = QStringLiteral("150999");
    ScriptedDialogs dialogs;
    dialogs.Open(mFile);
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    EXPECT_FALSE(PrintRecordBackup::ImportPrintRecords());
    myUnitCode() = own;
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_TRUE(box.Prompts()[0].prompt.contains(QStringLiteral("不能导入")));
  }
  const QString broken = mDir.path() + QStringLiteral("/坏.PBak");
  for (const QByteArray& bytes : {QByteArray("not a database at all"), QByteArray()}) {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ScriptedDialogs dialogs;
    dialogs.Open(broken);
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    EXPECT_FALSE(PrintRecordBackup::ImportPrintRecords());
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_TRUE(box.Prompts()[0].prompt.contains(QStringLiteral("导入失败！")));
  }
  // A database that is no backup (a project database) too.
  {
    ScriptedDialogs dialogs;
    dialogs.Open(mFrom.Path());
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    EXPECT_FALSE(PrintRecordBackup::ImportPrintRecords());
  }
  EXPECT_EQ(State(), before);
}

}  // namespace
