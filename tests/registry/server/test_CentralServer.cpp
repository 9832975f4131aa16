// Central certificate numbers against the PostgreSQL server that ./test.sh
// starts, reached as the installations reach their unit's server: through
// the central settings of the program folder.

#include <gtest/gtest.h>

#include <QDate>

#include "registry/mFunctionCentral.h"
#include "tests/registry/test_CentralFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/TestPgServer.h"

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
  EXPECT_TRUE(rs.Fields(0).Value().toString().startsWith(QStringLiteral("$pbkdf2-sha256$")));
}

TEST_F(CentralServer, EightInstallationsApprovingAtOnceGetDistinctNumbers) {
  ExpectEightApprovingAtOnceDistinct(mProject, QStringLiteral("2011"));
}

// Eight installations using a unit for the first time at once: each creates
// the issue year and the management password on its first read, and each
// name is left in one row; every worker's password is the one stored.
TEST_F(CentralServer, EightInstallationsUsingAFreshUnitLeaveOneRowPerParameter) {
  CentralDatabase::Clear();
  AddWorkerCertificates(mProject);
  myDbWeb().CloseDataBase();
  QStringList boxes;
  const QStringList numbers = ApproveAtOnce(mProject.Path(), kWorkers, kEach, &boxes,
                                            mySettings().DefaultManagementPassword());
  EXPECT_EQ(boxes, QStringList(kWorkers, QStringLiteral("password: yes")));
  ExpectDistinctAndComplete(numbers, kWorkers * kEach, QString::number(QDate::currentDate().year()));
  ado::Recordset rs = myDbWeb().QueryR(
      QStringLiteral("select Name,count(*) from qovantrel.Forest_UnitParameter where UnitID=") +
      Lit(TestUnit()) + QStringLiteral(" group by Name order by Name"));
  QStringList rows;
  for (; !rs.Eof(); rs.MoveNext())
    rows << rs.Fields(0).Value().toString() + QLatin1Char(' ') + rs.Fields(1).Value().toString();
  EXPECT_EQ(rows, (QStringList{QStringLiteral("发证年度 1"), QStringLiteral("管理密码 1")}));
}

// ---- a Forest_Card without its unique key ----------------------------------------

// The central tables as a database of the test's own holds them when they were
// made before the key, or by hand: Forest_Card without the key on (UnitID,
// Code). The clerk login may read and write the rows but owns nothing.
class CentralWithoutKey : public ::testing::Test {
 protected:
  void SetUp() override {
    mEnv = ReadEnv();
    ASSERT_TRUE(mEnv.Present()) << "no PostgreSQL server in the environment (run ./test.sh)";
    mClerk = qEnvironmentVariable("TARVOKIN_TEST_PG_CLERK");
    ASSERT_FALSE(mClerk.isEmpty()) << "the server has no clerk login (scripts/pgserver)";
    mDatabase = QStringLiteral("tarvokin_nokey_%1").arg(QRandomGenerator::global()->bounded(1u << 30));
    QString error;
    ASSERT_TRUE(RunPsql(mEnv, QStringLiteral("CREATE DATABASE %1;\n").arg(mDatabase), &error))
        << error.toStdString();
    mCreated = true;
    ASSERT_TRUE(Psql(QStringLiteral(
        "CREATE SCHEMA qovantrel;\n"
        "CREATE TABLE qovantrel.Forest_Card (UnitID varchar(20) NOT NULL, Code integer,"
        " Year integer, SystemID varchar(50), SuMu varchar(100), GaCha varchar(100),"
        " Name varchar(255));\n"
        "CREATE TABLE qovantrel.Forest_UnitParameter (ID varchar(50), Name varchar(100),"
        " Value varchar(1000), UnitID varchar(20),"
        " CONSTRAINT Forest_UnitParameter_UnitID_Name_key UNIQUE (UnitID, Name));\n"
        "GRANT USAGE ON SCHEMA qovantrel TO %1;\n"
        "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA qovantrel TO %1;\n")
                         .arg(mClerk)));
  }
  void TearDown() override {
    mCentral.reset();  // its connection closed before the database goes
    myUnitCode().clear();
    if (mCreated)
      RunPsql(mEnv, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE);\n").arg(mDatabase));
  }

  // Links the installation to the database as `user` (the owner when empty),
  // with a project whose certificates the workers approve.
  void Link(const QString& user = QString()) {
    mCentral = std::make_unique<CentralDatabase>();
    ASSERT_TRUE(mCentral->UseServer(mDatabase, user));
    myUnitCode() = TestUnit();
    ASSERT_TRUE(mProject.Create());
    SetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2011"));
  }
  bool Psql(const QString& sql, QString* error = nullptr) {
    PgEnv e = mEnv;
    e.db = mDatabase;
    QString why;
    const bool ok = RunPsql(e, sql, &why);
    if (error) *error = why;
    EXPECT_TRUE(ok || error) << why.toStdString();
    return ok;
  }
  // The unique keys of Forest_Card on its two columns, as "name" lines.
  QString Keys() {
    ado::Recordset rs = myDbWeb().QueryR(QStringLiteral(
        "select conname from pg_constraint where conrelid='qovantrel.forest_card'::regclass "
        "and contype='u'"));
    QStringList names;
    for (; !rs.Eof(); rs.MoveNext()) names << rs.Fields(0).Value().toString();
    return names.join(QLatin1Char(','));
  }

  PgEnv mEnv;
  QString mClerk, mDatabase;
  bool mCreated = false;
  std::unique_ptr<CentralDatabase> mCentral;
  CentralProject mProject;
};

const QString kNoRights = QStringLiteral(
    "中央数据库的林权证号表qovantrel.Forest_Card缺少(UnitID,Code)唯一键,当前登录无权添加,无法审批！"
    "请管理员运行中央数据库脚本添加唯一键。");
const QString kDuplicates = QStringLiteral(
    "中央数据库的林权证号表qovantrel.Forest_Card缺少(UnitID,Code)唯一键,且其中已有重复的林权证号,"
    "无法添加唯一键,无法审批！请管理员先处理重复的林权证号,再运行中央数据库脚本。");

TEST_F(CentralWithoutKey, EightInstallationsAddTheKeyAndGetDistinctNumbers) {
  Link();
  ExpectEightApprovingAtOnceDistinct(mProject, QStringLiteral("2011"));
  EXPECT_EQ(Keys(), QStringLiteral("forest_card_unitid_code_key"));
}

TEST_F(CentralWithoutKey, EightInstallationsWhoseLoginCannotAddTheKeyAreRefused) {
  Link(mClerk);
  AddWorkerCertificates(mProject);
  myDbWeb().CloseDataBase();
  QStringList boxes;
  const QStringList numbers = ApproveAtOnce(mProject.Path(), kWorkers, kEach, &boxes);
  ASSERT_EQ(numbers.size(), kWorkers * kEach);
  for (const QString& n : numbers) EXPECT_EQ(n, QString());
  // Every allocation is refused with the reason, never with a network fault.
  EXPECT_EQ(boxes.size(), kWorkers * kEach);
  for (const QString& b : boxes) EXPECT_EQ(b, QStringLiteral("box 提示: ") + kNoRights);
  EXPECT_TRUE(CentralDatabase::Cards().isEmpty());
  EXPECT_EQ(Keys(), QString());
}

TEST_F(CentralWithoutKey, NumbersHandedOutTwiceAlreadyKeepTheKeyOutAndRefuse) {
  Link();
  ASSERT_TRUE(CentralDatabase::AddCard(1, 2009, QStringLiteral("a")));
  ASSERT_TRUE(CentralDatabase::AddCard(1, 2010, QStringLiteral("b")));
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("C1"), QStringLiteral("张三"), QStringLiteral("待审批")));
  ScriptedResponder box;
  box.Msg(vb::vbOK, kDuplicates);
  EXPECT_EQ(mFunction::FetchCentralCertificateNumber(QStringLiteral("C1")), QString());
  EXPECT_EQ(CentralDatabase::Cards().size(), 2);
}

// An upload is refused as approval is: without the key it could write a code
// that an approval elsewhere hands out at the same time.
TEST_F(CentralWithoutKey, AnUploadWhoseLoginCannotAddTheKeyIsRefused) {
  Link(mClerk);
  ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("正常"), "2009_1"));
  ScriptedResponder box;
  box.Msg(vb::vbYes, QStringLiteral("确定要上传林权证记录吗？"))
      .Input(mySettings().DefaultManagementPassword(), QStringLiteral("请输入管理密码:"))
      .Msg(vb::vbOK, QStringLiteral("中央数据库的林权证号表qovantrel.Forest_Card缺少(UnitID,Code)唯一键,"
                                    "当前登录无权添加,无法上传数据！请管理员运行中央数据库脚本添加唯一键。"));
  mFunction::UploadCertificatesToCentral();
  EXPECT_EQ(box.Prompts().size(), 3u);
  EXPECT_TRUE(CentralDatabase::Cards().isEmpty());
}

// The unit's script adds the key to a table made without it, keeps the rows,
// and runs again unchanged; numbers handed out twice stop it.
TEST_F(CentralWithoutKey, TheScriptAddsTheKeyToAnExistingTable) {
  QFile f(QStringLiteral(TARVOKIN_TEST_DATA_DIR "/../../sql/central/CentralPostgres.sql"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString script = QStringLiteral("SET client_min_messages = warning;\n") +
                         QString::fromUtf8(f.readAll());
  ASSERT_TRUE(Psql(QStringLiteral("INSERT INTO qovantrel.Forest_Card (UnitID, Code) VALUES "
                                  "('150102', 1), ('150102', 2), ('150103', 1), ('150102', NULL),"
                                  " ('150102', NULL);\n")));
  ASSERT_TRUE(Psql(script));
  ASSERT_TRUE(Psql(script));
  Link();
  EXPECT_EQ(Keys(), QStringLiteral("forest_card_unitid_code_key"));
  ado::Recordset rs = myDbWeb().QueryR(QStringLiteral("select count(*) from qovantrel.Forest_Card"));
  EXPECT_EQ(rs.Fields(0).Value().toInt(), 5);

  ASSERT_TRUE(Psql(QStringLiteral("ALTER TABLE qovantrel.Forest_Card DROP CONSTRAINT "
                                  "Forest_Card_UnitID_Code_key;\n"
                                  "INSERT INTO qovantrel.Forest_Card (UnitID, Code) VALUES ('150102', 2);\n")));
  QString error;
  EXPECT_FALSE(Psql(script, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("(150102, 2)"))) << error.toStdString();
}

// The script mends a parameter table made before its key (one row per name,
// one with a value first) and adds the key.
TEST_F(CentralWithoutKey, TheScriptKeysAnExistingParameterTable) {
  QFile f(QStringLiteral(TARVOKIN_TEST_DATA_DIR "/../../sql/central/CentralPostgres.sql"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString script = QStringLiteral("SET client_min_messages = warning;\n") +
                         QString::fromUtf8(f.readAll());
  ASSERT_TRUE(Psql(QStringLiteral(
      "ALTER TABLE qovantrel.Forest_UnitParameter DROP CONSTRAINT Forest_UnitParameter_UnitID_Name_key;\n"
      "INSERT INTO qovantrel.Forest_UnitParameter VALUES ('a','发证年度','','150199'),"
      " ('b','发证年度','2011','150199'), ('c','发证年度','2012','150199'),"
      " ('d','管理密码','p','150199'), ('e','发证年度','2013','150198');\n")));
  ASSERT_TRUE(Psql(script));
  ASSERT_TRUE(Psql(script));
  Link();
  ado::Recordset rs = myDbWeb().QueryR(QStringLiteral(
      "select UnitID,Name,Value from qovantrel.Forest_UnitParameter where UnitID in ('150198','150199') "
      "order by UnitID,Name"));
  QStringList rows;
  for (; !rs.Eof(); rs.MoveNext())
    rows << rs.Fields(0).Value().toString() + QLatin1Char(' ') + rs.Fields(1).Value().toString() +
                QLatin1Char(' ') + rs.Fields(2).Value().toString();
  EXPECT_EQ(rows, (QStringList{QStringLiteral("150198 发证年度 2013"), QStringLiteral("150199 发证年度 2011"),
                               QStringLiteral("150199 管理密码 p")}));
  QString error;
  EXPECT_FALSE(Psql(QStringLiteral("INSERT INTO qovantrel.Forest_UnitParameter VALUES "
                                   "('f','管理密码','q','150199');\n"),
                    &error));
  EXPECT_TRUE(error.contains(QStringLiteral("forest_unitparameter_unitid_name_key"))) << error.toStdString();
  myDbWeb().Query(QStringLiteral("delete from qovantrel.Forest_UnitParameter where UnitID in "
                                 "('150198','150199')"),
                  false);
}

// ---- a Forest_UnitParameter without its unique key --------------------------------

const QString kNoParameterKey = QStringLiteral(
    "中央数据库的参数表qovantrel.Forest_UnitParameter缺少(UnitID,Name)唯一键,当前登录无权添加,"
    "无法保存参数！请管理员运行中央数据库脚本添加唯一键。");

// The owner's first use mends the names written twice and adds the key; a
// login that may not add it reads the parameters but writes none.
TEST_F(CentralWithoutKey, TheParameterKeyIsAddedWhereTheLoginMayElseWritesAreRefused) {
  ASSERT_TRUE(Psql(QStringLiteral(
      "ALTER TABLE qovantrel.Forest_UnitParameter DROP CONSTRAINT Forest_UnitParameter_UnitID_Name_key;\n"
      "INSERT INTO qovantrel.Forest_UnitParameter VALUES ('a','发证年度','','150199'),"
      " ('b','发证年度','2011','150199'), ('c','发证年度','2012','150199');\n")));
  {
    // The clerk: the year is read, a new one is not stored, nothing changes.
    ScriptedResponder box;
    box.Msg(vb::vbOK, kNoParameterKey);
    mCentral = std::make_unique<CentralDatabase>();
    ASSERT_TRUE(mCentral->UseServer(mDatabase, mClerk));
    myUnitCode() = QStringLiteral("150199");
    EXPECT_EQ(GetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2020")), QStringLiteral("2011"));
    bool ok = true;
    SetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2013"), &ok);
    EXPECT_FALSE(ok);
  }
  const auto years = [this] {
    ado::Recordset rs = myDbWeb().QueryR(QStringLiteral(
        "select Value from qovantrel.Forest_UnitParameter where UnitID='150199' order by Value"));
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Value().toString();
    return out;
  };
  // The clerk may delete rows: the read kept one.
  EXPECT_EQ(years(), QStringList{QStringLiteral("2011")});
  ASSERT_TRUE(Psql(QStringLiteral(
      "INSERT INTO qovantrel.Forest_UnitParameter VALUES ('d','发证年度','2014','150199');\n")));

  // The owner: mended and keyed at the first use.
  mCentral.reset();
  mCentral = std::make_unique<CentralDatabase>();
  ASSERT_TRUE(mCentral->UseServer(mDatabase));
  myUnitCode() = QStringLiteral("150199");
  bool ok = false;
  SetParameterDB_Web(QStringLiteral("管理密码"), QStringLiteral("x"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(years(), (QStringList{QStringLiteral("2011"), QStringLiteral("x")}));
  ado::Recordset rs = myDbWeb().QueryR(QStringLiteral(
      "select conname from pg_constraint where conrelid='qovantrel.forest_unitparameter'::regclass "
      "and contype='u'"));
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("forest_unitparameter_unitid_name_key"));
  myDbWeb().Query(QStringLiteral("delete from qovantrel.Forest_UnitParameter where UnitID='150199'"), false);
}

}  // namespace

namespace {

// A number freed in the central register is taken again, once, while eight
// installations approve at once.
TEST_F(CentralServer, AfterAFreedNumberEightInstallationsApprovingAtOnceGetNoNumberTwice) {
  ExpectEightAfterAFreedNumberDistinct(mProject, QStringLiteral("2011"));
}

// The management password changed on the server is kept as its hash and
// checked exactly.
TEST_F(CentralServer, TheChangedManagementPasswordIsCheckedExactly) {
  ASSERT_TRUE(mFunction::SetManagementPassword(QStringLiteral("新'密")));
  EXPECT_EQ(mFunction::CheckManagementPassword(QStringLiteral("新'密")), mFunction::PasswordCheck::Accepted);
  EXPECT_EQ(mFunction::CheckManagementPassword(QStringLiteral("新'密 ")), mFunction::PasswordCheck::Wrong);
}

}  // namespace
