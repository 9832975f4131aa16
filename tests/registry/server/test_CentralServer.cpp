// Central certificate numbers against the PostgreSQL server that ./test.sh
// starts, reached as the installations reach their unit's server: through
// the central settings of the program folder.

#include <gtest/gtest.h>

#include "registry/mFunctionCentral.h"
#include "tests/registry/test_CentralFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedResponder;
using namespace centraltest;

namespace {

class CentralServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Never skipped: ./test.sh starts the server for these tests.
    ASSERT_TRUE(mCentral.UseServer()) << "no PostgreSQL server in the environment (run ./test.sh)";
    myUnitCode() = TestUnit();
    ASSERT_TRUE(mProject.Create());
    SetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2011"));
  }
  void TearDown() override { myUnitCode().clear(); }

  CentralDatabase mCentral;  // before the project: cleared after it closes
  CentralProject mProject;
};

TEST_F(CentralServer, NumbersFillTheLowestFreeCodesOfTheUnit) {
  ASSERT_TRUE(CentralDatabase::AddCard(1, 2009, QStringLiteral("old1")));
  ASSERT_TRUE(CentralDatabase::AddCard(3, 2010, QStringLiteral("old3")));
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("C'1"), QStringLiteral("O'Brien"), QStringLiteral("待审批")));
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("C2"), QStringLiteral("李四"), QStringLiteral("待审批")));
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("C'1")), QStringLiteral("2011_2"));
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("C2")), QStringLiteral("2011_4"));
  EXPECT_EQ(CentralDatabase::Cards(),
            (QStringList{QStringLiteral("1 2009 old1 苏木一 嘎查一 某人"),
                         QStringLiteral("2 2011 C'1 苏木一 嘎查一 O'Brien"),
                         QStringLiteral("3 2010 old3 苏木一 嘎查一 某人"),
                         QStringLiteral("4 2011 C2 苏木一 嘎查一 李四")}));
}

TEST_F(CentralServer, TheManagementPasswordIsStoredHashedOnTheServer) {
  ScriptedResponder box;
  box.Input(mySettings().DefaultManagementPassword(), QStringLiteral("请输入管理密码:"));
  EXPECT_TRUE(mFunction::AskManagementPassword(QStringLiteral("网络连接失败,无法审批！")));
  ado::Recordset rs = myDbWeb().QueryR(QStringLiteral(
      "select Value from qovantrel.Forest_UnitParameter where UnitID=") + Lit(TestUnit()) + QStringLiteral(" and Name='管理密码'"));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_TRUE(rs.Fields(0).Value().toString().startsWith(QStringLiteral("$sha256i$")));
}

TEST_F(CentralServer, EightInstallationsApprovingAtOnceGetDistinctNumbers) {
  ExpectEightApprovingAtOnceDistinct(mProject, QStringLiteral("2011"));
}

}  // namespace
