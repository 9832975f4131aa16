// Parameter stores: system and project tables, the central table per unit
// (embedded default and a real PostgreSQL server), the registry and config
// files; version texts; the installation settings behind them.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSettings>

#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "foundation/VBFile.h"
#include "platform/ado/Connection.h"
#include "platform/vb/App.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SettingsOverride.h"

using testing_support::ScriptedResponder;

namespace {

using testing_support::SettingsOverride;

// Checks the stores that keep named parameters: the system and project tables, the central table
// per unit, the registry and a text file, along with version comparison and the settings they
// depend on. The usual pattern is that reading a missing key writes the given default and returns
// it, while a store that cannot be opened answers with an empty text. The databases sit behind
// shared objects (myDbSystem, myDbWeb) and the unit comes from the shared myUnitCode, so fixtures
// close the connection, replace the file and link again, in that order.
QString SystemDatabasePath() { return vb::App::Path() + QStringLiteral("/Model/Database.mdb"); }

// Puts the shipped system database back (kept aside on first use); built
// from its source when the program folder has none.
bool FreshSystemDatabase() {
  // Copy of the system database as it was at first use. Tests write into the working file, and
  // each fresh start is copied from here.
  const QString pristine = vb::App::Path() + QStringLiteral("/Database.shipped");
  if (!QFile::exists(pristine)) {
    // The database is built from its SQL source only when the file is missing. It gets the
    // password from the settings, since OpenSystemDataBase opens it with that one.
    if (!QFile::exists(SystemDatabasePath()) &&
        !datatest::MakeDatabase(SystemDatabasePath(),
                                datatest::SqlStatements(datatest::ModelSource("Database.sql")),
                                mySettings().DatabasePassword()))
      return false;
    if (!QFile::copy(SystemDatabasePath(), pristine)) return false;
  }
  // QFile::copy does not overwrite, so the used file has to go first; if it could not be removed,
  // the copy fails and the function returns false.
  QFile::remove(SystemDatabasePath());
  // QFile::copy also carries over the permissions of the source, so a read-only shipped file would
  // give a database the tests cannot write to.
  return QFile::copy(pristine, SystemDatabasePath()) &&
         QFile(SystemDatabasePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The shipped system database, fresh for each test, opened on myDbSystem
// with the installation's database password.
class SystemStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closed before the file is exchanged, so that no connection is still holding the old one.
    myDbSystem().CloseDataBase();
    ASSERT_TRUE(FreshSystemDatabase());
    ASSERT_TRUE(OpenSystemDataBase(true));
  }
  void TearDown() override { myDbSystem().CloseDataBase(); }
  // Counts the rows directly. Asking through GetParameterDB would itself write a missing key and
  // so change the number being checked.
  qsizetype Rows(const QString& key) {
    return myDbSystem()
        .QueryR(QStringLiteral("select * from 系统参数 where 参数名称=") + VBDbOper::TextLiteral(key))
        .RecordCount();
  }
};

TEST_F(SystemStore, ShippedParameters) {
  EXPECT_EQ(GetParameterDB(QStringLiteral("系统版本"), QStringLiteral("x")), QStringLiteral("5.1.0"));
  EXPECT_EQ(GetParameterDB(QStringLiteral("ExportSiteDecimal"), QStringLiteral("x")), QStringLiteral("2"));
  EXPECT_EQ(GetParameterDB(QStringLiteral("档案责任者"), QStringLiteral("x")), QStringLiteral("林业局"));
  // This key exists with an empty value, so the answer is empty and not the default x.
  EXPECT_EQ(GetParameterDB(QStringLiteral("注册旗县编号"), QStringLiteral("x")), QString());
  for (const char* table : {"用户管理", "图层标准", "表格布局", "系统日志"})
    EXPECT_TRUE(myDbSystem().RightBase({QString::fromUtf8(table)})) << table;
}

TEST_F(SystemStore, MissingKeyIsWrittenWithItsDefaultOnce) {
  EXPECT_EQ(GetParameterDB(QStringLiteral("新键"), QStringLiteral("默认")), QStringLiteral("默认"));
  EXPECT_EQ(Rows(QStringLiteral("新键")), 1);
  // The first read stored 默认, so a different default has no effect now and no second row is added.
  EXPECT_EQ(GetParameterDB(QStringLiteral("新键"), QStringLiteral("另一个")), QStringLiteral("默认"));
  EXPECT_EQ(Rows(QStringLiteral("新键")), 1);
}

TEST_F(SystemStore, NullReadsEmptyAndTwoRowsBecomeOne) {
  ASSERT_TRUE(myDbSystem().Query(QStringLiteral("insert into 系统参数 values('空', Null)")));
  // A Null value is not a missing key: it reads as empty, the default d is neither returned nor
  // written, and the row count stays 1.
  EXPECT_EQ(GetParameterDB(QStringLiteral("空"), QStringLiteral("d")), QString());
  EXPECT_EQ(Rows(QStringLiteral("空")), 1);
  ASSERT_TRUE(myDbSystem().Query(QStringLiteral("insert into 系统参数 values('双', '1')")));
  ASSERT_TRUE(myDbSystem().Query(QStringLiteral("insert into 系统参数 values('双', '2')")));
  bool ok = false;
  // One write replaces both rows, 1 and 2, with a single row holding 3, so later reads no longer
  // depend on which row comes first.
  EXPECT_EQ(SetParameterDB(QStringLiteral("双"), QStringLiteral("3"), &ok), QStringLiteral("3"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(Rows(QStringLiteral("双")), 1);
  EXPECT_EQ(GetParameterDB(QStringLiteral("双")), QStringLiteral("3"));
}

TEST_F(SystemStore, ApostrophesAndLongValuesAreKept) {
  // The apostrophes would end the SQL literal early if they were not doubled, and with over 10000
  // characters the value would show any cut at a short text length.
  const QString key = QStringLiteral("O'key"), value = QStringLiteral("it's ") + QString(10000, u'x');
  SetParameterDB(key, value);
  EXPECT_EQ(GetParameterDB(key), value);
}

TEST_F(SystemStore, AFailedWriteIsReportedAndLeavesTheOldValue) {
  VBDbOper project;
  const QString path = vb::App::Path() + QStringLiteral("/project.fpd");
  // The check constraint makes the database itself refuse one particular value, which gives a
  // write that fails on an open, working connection.
  ASSERT_TRUE(datatest::MakeDatabase(
      path, {QStringLiteral("create table 系统参数 (参数名称 VarChar(50), 参数值 VarChar(255) "
                            "check (参数值 <> 'refused'))"),
             QStringLiteral("insert into 系统参数 values('数据版本','4.1.1')")}));
  ASSERT_TRUE(project.OpenDataBaseAccess(path));
  ScriptedResponder box;
  box.Msg(vb::vbOK);
  // Starts as true, so the check below proves that the failed call sets it to false.
  bool ok = true;
  SetParameterDB2(project, QStringLiteral("数据版本"), QStringLiteral("refused"), &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(box.Prompts().size(), 1u);
  // The old row must survive the refused write; had it been lost, this read would return the
  // default d.
  EXPECT_EQ(GetParameterDB2(project, QStringLiteral("数据版本"), QStringLiteral("d")), QStringLiteral("4.1.1"));
}

TEST_F(SystemStore, SystemVersionKeepsANewerOneAndRepairsOthers) {
  // An older version such as 4.2.0 and a text that is no version both become 5.1.0, while the
  // newer 5.2.0 stays.
  struct Case {
    const char* stored;
    const char* result;
  } cases[] = {{"4.2.0", "5.1.0"}, {"abc", "5.1.0"}, {"5.2.0", "5.2.0"}, {"5.1.0", "5.1.0"}};
  for (const Case& c : cases) {
    SetParameterDB(QStringLiteral("系统版本"), QString::fromUtf8(c.stored));
    EXPECT_EQ(GetSystemVersion(), QString::fromUtf8(c.result)) << c.stored;
    // The corrected version must also be in the table, not just in the returned value.
    EXPECT_EQ(GetParameterDB(QStringLiteral("系统版本")), QString::fromUtf8(c.result)) << c.stored;
  }
}

TEST(SystemStoreSettings, WrongPasswordSettingFailsWithoutShowingIt) {
  myDbSystem().CloseDataBase();
  ASSERT_TRUE(FreshSystemDatabase());
  // Comes after FreshSystemDatabase, which may build the file with the password from the settings;
  // set earlier, the wrong password would become the file's own.
  SettingsOverride wrong({{QStringLiteral("Database/Password"), QStringLiteral("not-the-one")}});
  ScriptedResponder box;
  // Two boxes: one for the failed opening and one for the parameter read, which fails as well.
  box.Msg(vb::vbOK).Msg(vb::vbOK);
  EXPECT_FALSE(OpenSystemDataBase(true));
  // Empty and not the default d, so a store that cannot be opened is not taken for one that lacks
  // the key.
  EXPECT_EQ(GetParameterDB(QStringLiteral("系统版本"), QStringLiteral("d")), QString());
  ASSERT_EQ(box.Prompts().size(), 2u);
  for (const auto& p : box.Prompts()) {
    EXPECT_EQ(p.title, QStringLiteral("错误信息"));
    EXPECT_FALSE(p.prompt.contains(QStringLiteral("not-the-one")));
  }
  myDbSystem().CloseDataBase();
  // The connection string would otherwise stay on the shared object with the wrong password in it.
  myDbSystem().myConnectionString.clear();
}

TEST(Settings, DefaultsComeFromTheShippedFileAndOverridesWin) {
  EXPECT_FALSE(mySettings().DatabasePassword().isEmpty());
  EXPECT_EQ(mySettings().CentralUser(), QStringLiteral("qovantrel"));
  EXPECT_EQ(mySettings().CentralOdbcDriver(), QStringLiteral("FreeTDS"));
  EXPECT_TRUE(mySettings().CentralServer().isEmpty());
  // No management password is built in: the administrator sets the first.
  EXPECT_TRUE(mySettings().DefaultManagementPassword().isEmpty());
  // QSettings reads an unquoted comma in an ini value as a list separator, so the name with a
  // comma shows that the value arrives whole. The driver, not overridden, still comes from the
  // shipped file.
  SettingsOverride o({{QStringLiteral("Central/User"), QStringLiteral("other,user")}});
  EXPECT_EQ(mySettings().CentralUser(), QStringLiteral("other,user"));
  EXPECT_EQ(mySettings().CentralOdbcDriver(), QStringLiteral("FreeTDS"));
}

// ---- versions ----------------------------------------------------------------

TEST(CompareVersion, PartsCompareAsNumbers) {
  // Results: 1 when the first version is newer, 3 when it is older, 2 when both are equal and 0
  // when one of them is not three numbers. For 5.10.0 against 5.9.0 the second parts give 10 > 9
  // and so 1, where a text comparison would put "10" before "9". Leading zeros and spaces do not
  // count, so 05.1.0 equals 5.1.0.
  struct Case {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"5.1.0", "5.1.0", 2}, {"5.1.1", "5.1.0", 1}, {"6.0.0", "5.9.9", 1}, {"5.10.0", "5.9.0", 1},
      {"5.10.0", "5.9.9", 1}, {"5.0.9", "5.1.0", 3}, {"05.1.0", "5.1.0", 2}, {" 5.1.0", "5.1.0", 2},
      {"5.1", "5.1.0", 0},   {"5.1.0.0", "5.1.0", 0}, {"5.1.x", "5.1.0", 0}, {"5..1", "5.1.0", 0},
      {"5.1.0", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareVersion(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.result)
        << c.a << " vs " << c.b;
}

// ---- registry and file store ---------------------------------------------------

TEST(FileStore, LinesWithTheSeparatorOnceAnswerTheirKey) {
  const QString path = vb::App::Path() + QStringLiteral("/store.ini");
  // b=x=y holds the separator twice and so does not answer for b, which leaves the line b=2. The
  // key of the last line is "d" with a space after it, which is not the key d.
  ASSERT_TRUE(myVBFile().OutputText(path, {QStringLiteral("a=1"), QStringLiteral("b=x=y"),
                                           QStringLiteral("b=2"), QStringLiteral("d =4")}));
  EXPECT_EQ(GetParameterFile(QStringLiteral("b"), QStringLiteral("d"), path), QStringLiteral("2"));
  SetParameterFile(QStringLiteral("c"), QStringLiteral("3"), path);
  // An existing key is changed on its own line, so a=9 stays at the top, whereas the new key c was
  // added at the end.
  SetParameterFile(QStringLiteral("a"), QStringLiteral("9"), path);
  // Reading d finds no matching line and appends d=dflt, which therefore comes after c=3 in the
  // comparison below.
  EXPECT_EQ(GetParameterFile(QStringLiteral("d"), QStringLiteral("dflt"), path), QStringLiteral("dflt"));
  EXPECT_EQ(myVBFile().InputText(path),
            (QStringList{QStringLiteral("a=9"), QStringLiteral("b=x=y"), QStringLiteral("b=2"),
                         QStringLiteral("d =4"), QStringLiteral("c=3"), QStringLiteral("d=dflt")}));
  // The default file is config.ini in the program folder.
  QFile::remove(vb::App::Path() + QStringLiteral("/config.ini"));
  // The file is gone at this point, so the read also has to create it with the default as its one
  // line.
  EXPECT_EQ(GetParameterFile(QStringLiteral("k"), QStringLiteral("v")), QStringLiteral("v"));
  EXPECT_EQ(myVBFile().InputText(vb::App::Path() + QStringLiteral("/config.ini")),
            QStringList{QStringLiteral("k=v")});
}

TEST(RegistryStore, MissingValueIsWrittenWithTheDefault) {
  EXPECT_EQ(GetParameter(QStringLiteral("试验键"), QStringLiteral("默认")), QStringLiteral("默认"));
  // Returns the value stored by the read before it; the second default is ignored.
  EXPECT_EQ(GetParameter(QStringLiteral("试验键"), QStringLiteral("别的")), QStringLiteral("默认"));
  bool ok = false;
  SetParameter(QStringLiteral("试验键"), QStringLiteral("新值"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(GetParameter(QStringLiteral("试验键")), QStringLiteral("新值"));
}

// ---- central store -------------------------------------------------------------

// The checks of the central store, on whatever myDbWeb is linked to.
void CheckCentralStore() {
  const QString unitA = QStringLiteral("990001"), unitB = QStringLiteral("990002");
  // Removes what an interrupted run may have left, because on a real server the table outlives the
  // test.
  for (const QString& u : {unitA, unitB})
    myDbWeb().Query(QStringLiteral("delete from qovantrel.Forest_UnitParameter where UnitID='") + u +
                        QLatin1Char('\''),
                    true);
  // One key, kept separately per unit; a missing key is written with its default.
  myUnitCode() = unitA;
  EXPECT_EQ(GetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2024")), QStringLiteral("2024"));
  // The apostrophe checks that the value is quoted correctly on the way in; it is read back below
  // after a change of unit.
  EXPECT_EQ(SetParameterDB_Web(QStringLiteral("管理密码"), QStringLiteral("a'1")), QStringLiteral("a'1"));
  myUnitCode() = unitB;
  // Unit B has no 管理密码 yet, so it gets its own default b and not the a'1 of unit A.
  EXPECT_EQ(GetParameterDB_Web(QStringLiteral("管理密码"), QStringLiteral("b")), QStringLiteral("b"));
  EXPECT_EQ(GetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2025")), QStringLiteral("2025"));
  myUnitCode() = unitA;
  // Back at unit A, both values are as they were: what unit B wrote went into rows of its own.
  EXPECT_EQ(GetParameterDB_Web(QStringLiteral("管理密码"), QStringLiteral("x")), QStringLiteral("a'1"));
  EXPECT_EQ(GetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("x")), QStringLiteral("2024"));
  // The key keeps a second row of a name out; a write replaces the value.
  EXPECT_FALSE(myDbWeb().Query(QStringLiteral("insert into qovantrel.Forest_UnitParameter (ID,Name,Value,UnitID) "
                                              "values('dup','发证年度','1999','990001')"),
                               false));
  bool ok = false;
  EXPECT_EQ(SetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2026"), &ok), QStringLiteral("2026"));
  EXPECT_TRUE(ok);
  // Reads the table directly to show that the write replaced 2024 and left one row for this unit
  // and name.
  const ado::Recordset rs = myDbWeb().QueryR(
      QStringLiteral("select Value from qovantrel.Forest_UnitParameter where UnitID='990001' and Name='发证年度'"));
  ASSERT_FALSE(rs.IsNothing());
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("2026"));
  for (const QString& u : {unitA, unitB})
    myDbWeb().Query(QStringLiteral("delete from qovantrel.Forest_UnitParameter where UnitID='") + u +
                        QLatin1Char('\''),
                    true);
}

// Starts each test with no working Central.db in the program folder and a closed connection, then
// lets SetWebDBLink set up the embedded store. The source under Model is built from its SQL only
// if it is missing.
class CentralStore : public ::testing::Test {
 protected:
  void SetUp() override {
    myDbWeb().CloseDataBase();
    const QString shipped = vb::App::Path() + QStringLiteral("/Model/Central.db");
    if (!QFile::exists(shipped)) {
      ASSERT_TRUE(datatest::MakeDatabase(shipped, datatest::SqlStatements(datatest::ModelSource("Central.sql"))));
    }
    // The working file goes before SetWebDBLink is called, so values written by an earlier test
    // cannot be read again.
    QFile::remove(vb::App::Path() + QStringLiteral("/Central.db"));
    SetWebDBLink();
  }
  void TearDown() override { myDbWeb().CloseDataBase(); }
};

TEST_F(CentralStore, EmbeddedDefaultKeepsKeysPerUnit) {
  // SetUp removed this file, so its presence shows that linking put it back.
  EXPECT_TRUE(QFile::exists(vb::App::Path() + QStringLiteral("/Central.db")));
  // With no server in the settings the Data Source part stays empty.
  EXPECT_EQ(myDbWeb().myConnectionString,
            QStringLiteral("Provider=SQLOLEDB.1;Password=") + mySettings().CentralPassword() +
                QStringLiteral(";Persist Security Info=True;User ID=") + mySettings().CentralUser() +
                QStringLiteral(";Data Source="));
  EXPECT_FALSE(myDbWeb().State);  // opened by the first statement
  CheckCentralStore();
}

// A central file from before the key on (UnitID, Name), with a parameter
// written twice: the key goes on at the first use, each name keeps one row
// (one with a value), and writes are single from then on.
TEST_F(CentralStore, AFileFromBeforeTheKeyGetsItAndKeepsOneRowPerName) {
  myDbWeb().CloseDataBase();
  const QString file = vb::App::Path() + QStringLiteral("/Central.db");
  QFile::remove(file);
  // Forest_UnitParameter is made here without a unique key. 管理密码 stands three times for unit
  // 990001, with an empty value, p2 and p3, and 发证年度 twice for unit 990002, with 2001 and 2002.
  ASSERT_TRUE(datatest::MakeDatabase(
      file, {QStringLiteral("create table Forest_Card (UnitID VarChar(20) not null, Code Integer, "
                            "Year Integer, SystemID VarChar(50), SuMu VarChar(100), GaCha VarChar(100), "
                            "Name VarChar(255), unique (UnitID, Code))"),
             QStringLiteral("create table Forest_UnitParameter (ID VarChar(50), Name VarChar(100), "
                            "Value Memo, UnitID VarChar(20))"),
             QStringLiteral("insert into Forest_UnitParameter values('a','管理密码','','990001')"),
             QStringLiteral("insert into Forest_UnitParameter values('b','管理密码','p2','990001')"),
             QStringLiteral("insert into Forest_UnitParameter values('c','管理密码','p3','990001')"),
             QStringLiteral("insert into Forest_UnitParameter values('d','发证年度','2001','990002')"),
             QStringLiteral("insert into Forest_UnitParameter values('e','发证年度','2002','990002')")}));
  myUnitCode() = QStringLiteral("990001");
  // This first use mends the table. The empty row a is passed over and p2, the first with a value,
  // is kept.
  EXPECT_EQ(GetParameterDB_Web(QStringLiteral("管理密码"), QStringLiteral("x")), QStringLiteral("p2"));
  const auto rows = [] {
    QStringList out;
    // The file's table was created without the qovantrel prefix, yet the statement uses it; the
    // same text serves the embedded file and a server.
    ado::Recordset rs = myDbWeb().QueryR(QStringLiteral(
        "select UnitID,Name,Value from qovantrel.Forest_UnitParameter order by UnitID,Name"));
    for (; !rs.Eof(); rs.MoveNext())
      out << rs.Fields(0).Value().toString() + QLatin1Char(' ') + rs.Fields(1).Value().toString() +
                 QLatin1Char(' ') + rs.Fields(2).Value().toString();
    return out;
  };
  // Every doubled name was mended before the key went on, the other unit's too.
  EXPECT_EQ(rows(), (QStringList{QStringLiteral("990001 管理密码 p2"), QStringLiteral("990002 发证年度 2001")}));
  // The write must change the kept row in place of adding one, and the insert after it is refused
  // by the new key.
  bool ok = false;
  SetParameterDB_Web(QStringLiteral("管理密码"), QStringLiteral("p4"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(myDbWeb().Query(QStringLiteral("insert into qovantrel.Forest_UnitParameter values"
                                              "('f','发证年度','2003','990002')"),
                               false));
  EXPECT_EQ(rows(), (QStringList{QStringLiteral("990001 管理密码 p4"), QStringLiteral("990002 发证年度 2001")}));
  // The unit code is shared, so it is emptied again for the tests that follow.
  myUnitCode().clear();
}

TEST_F(CentralStore, UnreachableServerAnswersEmpty) {
  // Set before SetWebDBLink, which builds the link from the settings. Port 1 on the local machine
  // is expected to have no server listening.
  SettingsOverride server({{QStringLiteral("Central/Server"), QStringLiteral("127.0.0.1")},
                           {QStringLiteral("Central/Port"), QStringLiteral("1")},
                           {QStringLiteral("Central/OdbcDriver"), QStringLiteral("PostgreSQL Unicode")}});
  myDbWeb().CloseDataBase();
  SetWebDBLink();
  ScriptedResponder box;
  // One box for the failed read and one for the failed write.
  box.Msg(vb::vbOK).Msg(vb::vbOK);
  myUnitCode() = QStringLiteral("990001");
  // The default d is not returned, so an unreachable store is not mistaken for a missing key.
  EXPECT_EQ(GetParameterDB_Web(QStringLiteral("管理密码"), QStringLiteral("d")), QString());
  bool ok = true;
  EXPECT_EQ(SetParameterDB_Web(QStringLiteral("管理密码"), QStringLiteral("v"), &ok), QString());
  EXPECT_FALSE(ok);
  EXPECT_EQ(box.Prompts().size(), 2u);
  // The connection string holds the password, so the error texts are checked for it.
  for (const auto& p : box.Prompts()) EXPECT_FALSE(p.prompt.contains(mySettings().CentralPassword()));
  // Drops the registration of this address, so that later tests do not find it.
  ado::UnregisterServer(QStringLiteral("127.0.0.1"));
}

// A port that is no port is refused, naming the setting, and no connection is
// tried; the driver's default (empty or 0) and 1–65535 are ports.
TEST_F(CentralStore, APortThatIsNoPortIsRefusedNamingTheSetting) {
  struct Case {
    const char* port;
    bool refused;
  };
  // 65536 is one above the highest port and 99999999999 does not fit in 32 bits. 0, the empty text
  // and 1 pass the check, and their connection then fails in the ordinary way.
  const Case cases[] = {{"99999999999", true}, {"65536", true}, {"-1", true}, {"54x", true},
                        {"5432.0", true},      {"0", false},    {"", false},  {"1", false}};
  myUnitCode() = QStringLiteral("990001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    SettingsOverride server({{QStringLiteral("Central/Server"), QStringLiteral("127.0.0.1")},
                             {QStringLiteral("Central/Port"), QString::fromLatin1(c.port)},
                             {QStringLiteral("Central/OdbcDriver"), QStringLiteral("PostgreSQL Unicode")}});
    // Closed and linked again for each case, so that the port just set is the one in use.
    myDbWeb().CloseDataBase();
    SetWebDBLink();
    ScriptedResponder box;
    // One box is scripted in either case: the refusal that names the setting, or the error of a
    // connection that was tried. Its text tells the two apart.
    box.Msg(vb::vbOK);
    EXPECT_EQ(GetParameterDB_Web(QStringLiteral("管理密码"), QStringLiteral("d")), QString());
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("错误信息"));
    const QString refusal = QStringLiteral("中央数据库设置有误:Settings.ini [Central] Port=") +
                            QString::fromLatin1(c.port) +
                            QStringLiteral(" 不是有效的端口,应为1–65535(0或空:驱动程序的默认端口)。");
    if (c.refused)
      EXPECT_EQ(box.Prompts()[0].prompt, refusal);
    else
      EXPECT_FALSE(box.Prompts()[0].prompt.contains(QStringLiteral("Port=")));
  }
  ado::UnregisterServer(QStringLiteral("127.0.0.1"));
}

// Links myDbWeb to a real PostgreSQL server described by TARVOKIN_TEST_PG_ environment variables.
// Without a host the test is skipped, but TearDown still runs, so it has to cope with a setup that
// stopped halfway.
class ServerCentralStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("TARVOKIN_TEST_PG_HOST"))
      GTEST_SKIP() << "no PostgreSQL server (TARVOKIN_TEST_PG_HOST)";
    mOverride = std::make_unique<SettingsOverride>(QList<QPair<QString, QString>>{
        {QStringLiteral("Central/Server"), qEnvironmentVariable("TARVOKIN_TEST_PG_HOST")},
        {QStringLiteral("Central/Port"), qEnvironmentVariable("TARVOKIN_TEST_PG_PORT")},
        {QStringLiteral("Central/OdbcDriver"), QStringLiteral("PostgreSQL Unicode")},
        {QStringLiteral("Central/Database"), qEnvironmentVariable("TARVOKIN_TEST_PG_DB")},
        {QStringLiteral("Central/User"), qEnvironmentVariable("TARVOKIN_TEST_PG_USER")},
        {QStringLiteral("Central/Password"), qEnvironmentVariable("TARVOKIN_TEST_PG_PASSWORD")}});
    myDbWeb().CloseDataBase();
    SetWebDBLink();
    // Opens the connection here and not at the first statement, so a server that cannot be reached
    // fails the setup and not a check in the middle of the test.
    ASSERT_TRUE(myDbWeb().OpenDataBase(QString(), true));
  }
  void TearDown() override {
    myDbWeb().CloseDataBase();
    // Nothing was registered when the test was skipped, and mOverride is then empty.
    if (mOverride) ado::UnregisterServer(qEnvironmentVariable("TARVOKIN_TEST_PG_HOST"));
    // The settings are given back last, after the connection that was made with them is closed.
    mOverride.reset();
  }
  // A pointer, because the override may be made only after the host variable has been checked.
  std::unique_ptr<SettingsOverride> mOverride;
};

// Runs the same checks as the embedded store, so both kinds of database have to behave alike.
TEST_F(ServerCentralStore, PostgreSqlKeepsKeysPerUnit) { CheckCentralStore(); }

}  // namespace
