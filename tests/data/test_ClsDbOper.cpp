// The second data-access class and the connection dialog loop of both.

#include <gtest/gtest.h>

#include "data/ClsDbOper.h"
#include "data/DataDialogs.h"
#include "data/VBDbOper.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedResponder.h"

using datatest::JetFixture;
using testing_support::ScriptedResponder;

namespace {

// Runs ClsDbOper against the small Jet file that JetFixture makes, and drives the "wrong database,
// connect again" loop of DataBaseLink in both data-access classes. JetFixture::SetUp has to come
// first, because it creates the file and gives mDb the connection string that mCls then opens. The
// two objects therefore see the same tables through separate connections. The loop tests replace
// the connection dialog and the message boxes with scripted answers.
class ClsFixture : public JetFixture {
 protected:
  void SetUp() override {
    JetFixture::SetUp();
    ASSERT_TRUE(mCls.OpenDataBase(mDb.myConnectionString));
  }
  ClsDbOper mCls;
};

TEST_F(ClsFixture, StatementsByLeadingKeyword) {
  ASSERT_TRUE(mCls.Query(QStringLiteral("create table 临时 (a VarChar(20))")));
  // The value holds the word "created" so that the select below, which repeats it, is still
  // recognised by its first word and fills rs.
  ASSERT_TRUE(mCls.Query(QStringLiteral("insert into 临时 values('created')")));
  ado::Recordset rs;
  ASSERT_TRUE(mCls.Query(QStringLiteral("select * from 临时 where a='created'"), rs));
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_TRUE(mCls.Query(QStringLiteral("DROP TABLE 临时")));
  EXPECT_FALSE(mCls.GetTablesName().contains(QStringLiteral("临时")));
  // No prompt by default: a failing statement shows nothing.
  EXPECT_FALSE(mCls.Query(QStringLiteral("select * from 没有这个表")));
}

TEST_F(ClsFixture, QueryFillsTheCallersOwnRecordsetObject) {
  ASSERT_TRUE(mCls.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号")}, {QStringLiteral("a")}));
  ado::Recordset rs = ado::Recordset::New();
  // A second handle to the same recordset object. It sees the row only if Query refills that
  // object; a new recordset assigned to rs would leave this handle behind.
  const ado::Recordset sameObject = rs;
  ASSERT_TRUE(mCls.Query(QStringLiteral("select * from 图斑 where 1=0"), rs));
  ASSERT_TRUE(mCls.Query(QStringLiteral("select * from 图斑"), rs));
  EXPECT_EQ(sameObject.RecordCount(), 1);
  EXPECT_EQ(sameObject.Fields(QStringLiteral("编号")).Value().toString(), QStringLiteral("a"));
}

TEST_F(ClsFixture, TextValuesAreNeverNull) {
  ASSERT_TRUE(mCls.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号"), QStringLiteral("备注")},
                              {QStringLiteral("a"), QString()}));
  EXPECT_EQ(mCls.LastStatement(), QStringLiteral("insert into [图斑] ([编号],[备注])values('a','')"));
  EXPECT_EQ(mDb.QueryR(QStringLiteral("select * from 图斑 where 备注=''")).RecordCount(), 1);
  // The apostrophe in it's is doubled for SQL, and x, being no number, reaches the Double field 面积
  // as null.
  ASSERT_TRUE(mCls.EditUpdate(QStringLiteral("图斑"), {QStringLiteral("备注"), QStringLiteral("面积")},
                              {QStringLiteral("it's"), QStringLiteral("x")}, QStringLiteral("编号='a'")));
  EXPECT_EQ(mCls.LastStatement(),
            QStringLiteral("update [图斑] set [备注]='it''s',[面积]=null where 编号='a'"));
  EXPECT_TRUE(mCls.EqualRecord(QStringLiteral("图斑"), {QStringLiteral("备注")}, {QStringLiteral("it's")},
                               {QStringLiteral("备注")}));
  EXPECT_EQ(mCls.PurposeValues(QStringLiteral("图斑"), QStringLiteral("编号"), QStringLiteral("a"),
                               QStringLiteral("备注")),
            QStringLiteral("it's"));
}

// The connection dialog answered by a script of connection strings ("" =
// cancel); records how often it was shown.
struct DialogScript {
  QStringList answers;
  int shown = 0;
  DataLinkPrompt before;
  explicit DialogScript(QStringList a) : answers(std::move(a)) {
    // The installed function captures this, so the script must outlive each use of the dialog; the
    // destructor puts the earlier prompt back.
    before = SetDataLinkPrompt([this](QString& cs) {
      ++shown;
      // An empty answer is not taken off the list, so later showings are cancelled too and the
      // loop under test can end.
      if (answers.isEmpty() || answers.first().isEmpty()) return false;
      cs = answers.takeFirst();
      return true;
    });
  }
  ~DialogScript() { SetDataLinkPrompt(before); }
};

TEST_F(JetFixture, DataBaseLinkAsksAgainUntilTheTablesAreThere) {
  const QString other = Path(QStringLiteral("other.mdb"));
  ASSERT_TRUE(datatest::MakeDatabase(other, {QStringLiteral("create table 图层标准 (a Long)")}));
  VBDbOper wrongOne;
  ASSERT_TRUE(wrongOne.OpenDataBaseAccess(mPath));
  VBDbOper rightOne;
  ASSERT_TRUE(rightOne.OpenDataBaseAccess(other));

  VBDbOper db;
  // The first answer opens the file with 图斑 but without 图层标准, which brings one message box; the
  // second has the table and ends the loop.
  DialogScript dialog({wrongOne.myConnectionString, rightOne.myConnectionString});
  ScriptedResponder box;
  box.Msg(vb::vbOK, QStringLiteral("您连接的不是您需要的数据库,请重新连接！"));
  EXPECT_TRUE(db.DataBaseLink(QString(), {QStringLiteral("图层标准")}));
  EXPECT_EQ(dialog.shown, 2);
  EXPECT_EQ(db.myConnectionString, rightOne.myConnectionString);
}

TEST_F(JetFixture, DataBaseLinkCancelledIsFalse) {
  VBDbOper db;
  DialogScript dialog({QString()});
  EXPECT_FALSE(db.DataBaseLink(QString(), {QStringLiteral("图层标准")}));
  EXPECT_EQ(dialog.shown, 1);
  // An open database with the tables needs no dialog.
  EXPECT_TRUE(mDb.DataBaseLink(QString(), {QStringLiteral("图斑")}));
  EXPECT_EQ(dialog.shown, 1);
}

TEST_F(ClsFixture, DataBaseLinkNamesTheApplicationWithoutBrackets) {
  DialogScript dialog({mDb.myConnectionString, QString()});
  // Two boxes: one for the database already open, which lacks 图层标准, and one for the same database
  // picked again. The empty second answer then cancels.
  ScriptedResponder box;
  box.Msg(vb::vbOK, QStringLiteral("您连接的不是图层的数据库,请重新连接！"));
  box.Msg(vb::vbOK, QStringLiteral("您连接的不是图层的数据库,请重新连接！"));
  ClsDbOper cls;
  ASSERT_TRUE(cls.OpenDataBase(mDb.myConnectionString));
  EXPECT_FALSE(cls.DataBaseLink(QStringLiteral("图层"), {QStringLiteral("图层标准")}));
}

}  // namespace
