/*
 * Checks how Jet SQL is turned into SQL that SQLite accepts, first as text and then by running it.
 * The text tests compare the output of Translate with an exact expected string, or look at the
 * attachments, column change and error it returns. The database tests start from a fresh in-memory
 * database with the Jet functions registered, send their statements through Translate and compare
 * the rows read back as strings. Some results need a second step by the caller: attachments must
 * be attached under their alias before the SQL runs, and a column change is carried out by
 * AlterColumn.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "platform/ado/JetDialect.h"

using ado::jet::Translate;

namespace {

struct Case {
  const char* jet;
  const char* sqlite;
};

// The comparison is exact, so the spacing, letter case and line order of text that Translate
// leaves alone count as part of its result. EXPECT rather than ASSERT lets the remaining pairs run
// after a mismatch.
void ExpectTranslations(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const ado::jet::Translation t = Translate(QString::fromUtf8(c.jet));
    EXPECT_TRUE(t.error.isEmpty()) << c.jet << ": " << t.error.toStdString();
    EXPECT_EQ(t.sql.toStdString(), std::string(c.sqlite)) << c.jet;
  }
}

// An in-memory database with the Jet functions and a small register.
class JetDb : public ::testing::Test {
 protected:
  // A failed ASSERT inside Run leaves just Run, so later statements here still execute, but
  // GoogleTest skips the test body once SetUp has recorded a fatal failure.
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_TRUE(ado::jet::RegisterFunctions(db));
    Run("create table 图斑 (编号 VarChar PRIMARY KEY, 组社 VarChar, 小班号 VarChar, 调查时间 DateTime)");
    Run("create table 林户 (编号 VarChar PRIMARY KEY, 户主 VarChar, 组社 VarChar)");
    Run("create table 林户图斑 (林户编号 VarChar, 图斑编号 VarChar, 序号 Int, PRIMARY KEY(林户编号,图斑编号))");
    // The gaps in these rows matter: P2 has no 小班号 and a time of day in its date, and P3 has no
    // date at all. Tests below use them for NULL ordering, NULL in & and date ranges.
    Run("insert into 图斑 values ('P1', '一组', '12', #2009-5-1#)");
    Run("insert into 图斑 values ('P2', '二组', NULL, #2010/3/4 8:30#)");
    Run("insert into 图斑 values ('P3', '三组', '7', NULL)");
    Run("insert into 林户 values ('H1', '张三', NULL)");
    Run("insert into 林户 values ('H2', '李四', NULL)");
    // H3 has no row in 林户图斑, so inner joins pass it by; its old value '旧' shows whether an update
    // touched it.
    Run("insert into 林户 values ('H3', '王五', '旧')");
    Run("insert into 林户图斑 values ('H1', 'P1', 1)");
    Run("insert into 林户图斑 values ('H2', 'P2', 1)");
  }
  void TearDown() override { sqlite3_close(db); }

  // Translates and runs a Jet statement; "" on success, else the error.
  std::string Exec(const char* jet) {
    const ado::jet::Translation t = Translate(QString::fromUtf8(jet));
    // The prefix tells a refusal by Translate from an error raised by SQLite, which carries the
    // translated SQL in brackets instead.
    if (!t.error.isEmpty()) return "translate: " + t.error.toStdString();
    char* msg = nullptr;
    // The temporary from toUtf8 lives until the end of this full expression, which covers the
    // whole call.
    if (sqlite3_exec(db, t.sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK) return "";
    // The message is copied before sqlite3_free releases SQLite's buffer.
    std::string e = msg ? msg : "?";
    sqlite3_free(msg);
    return e + " [" + t.sql.toStdString() + "]";
  }
  void Run(const char* jet) { ASSERT_EQ(Exec(jet), "") << jet; }

  // The rows of a translated query, columns joined by "|", NULL as "<null>".
  std::vector<std::string> Rows(const char* jet, std::string* error = nullptr) {
    // With an error pointer, a prepare or step failure is handed to the caller and the test goes
    // on; without one it is recorded as a test failure. A translation error fails the test either
    // way. After a step failure the rows read so far are still returned.
    std::vector<std::string> rows;
    const ado::jet::Translation t = Translate(QString::fromUtf8(jet));
    EXPECT_TRUE(t.error.isEmpty()) << jet;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, t.sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
      if (error) *error = sqlite3_errmsg(db);
      ADD_FAILURE_IF(!error, jet, sqlite3_errmsg(db));
      return rows;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) row += "|";
        // SQLite converts numbers to text here, and the pointer lasts just until the next step, so
        // it is copied into row at once. NULL gives a null pointer, which keeps it distinct from
        // an empty string.
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        row += v ? v : "<null>";
      }
      rows.push_back(row);
    }
    // The loop also ends on a runtime error, such as a Jet function rejecting its argument, so
    // anything but SQLITE_DONE counts as a failure.
    if (rc != SQLITE_DONE) {
      if (error) *error = sqlite3_errmsg(db);
      ADD_FAILURE_IF(!error, jet, sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    return rows;
  }
  // A wrong row count becomes text such as "<0 rows>", so the caller's comparison fails with a
  // readable value instead of indexing an empty vector.
  std::string One(const char* jet) {
    const auto rows = Rows(jet);
    return rows.size() == 1 ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
  }
  static void ADD_FAILURE_IF(bool fail, const char* jet, const char* msg) {
    if (fail) ADD_FAILURE() << jet << ": " << msg;
  }

  sqlite3* db = nullptr;
};

}  // namespace

// A literal with the year last is read month first: #5/1/2009# is 1 May. Missing times become
// 00:00:00, and the fixed-width result sorts as text in time order.
TEST(JetTranslate, DateLiteralsBecomeIsoText) {
  ExpectTranslations({
      {"select * from 图斑 where 调查时间=#2009-5-1#", "select * from 图斑 where 调查时间='2009-05-01 00:00:00'"},
      {"select * from T where d between #2026/1/2 13:05# and #5/1/2009#",
       "select * from T where d between '2026-01-02 13:05:00' and '2009-05-01 00:00:00'"},
  });
}

// A chain of & becomes one jet_concat call with all operands, rather than nested calls. In a & b +
// 1 = c & 'x' the sum is made first and the comparison last, so there are two calls, one on each
// side. Left and Right are join keywords in SQLite, so as function names they are quoted.
TEST(JetTranslate, AmpersandConcatenatesWithJetPrecedence) {
  ExpectTranslations({
      {"select 苏木镇 & '_' & 嘎查村 & '_' & 组社 as 地区名称 from 公益林",
       "select jet_concat(苏木镇, '_', 嘎查村, '_', 组社) as 地区名称 from 公益林"},
      // arithmetic binds tighter, comparison looser
      {"select * from T where a & b + 1 = c & 'x'", "select * from T where jet_concat(a, b + 1) = jet_concat(c, 'x')"},
      {"select iif(序号=1, 苏木镇 & '_' & 嘎查村,'') as 地区名称 from 公益林",
       "select iif(序号=1, jet_concat(苏木镇, '_', 嘎查村),'') as 地区名称 from 公益林"},
      {"update 图斑 set 编号='15' & Right(编号,2) where left(编号,2)='14'",
       "update 图斑 set 编号=jet_concat('15', \"Right\"(编号,2)) where \"left\"(编号,2)='14'"},
  });
}

// True and Yes become -1, Jet's true value, but after a dot or AS the same word is a name and
// stays. Double quotes enclose text in Jet and a name in SQLite, so the text is requoted and its
// apostrophe doubled.
TEST(JetTranslate, BooleanWordsAndDoubleQuotedText) {
  ExpectTranslations({
      {"update T set a=True, b=No where c=false or d=yes", "update T set a=-1, b=0 where c=0 or d=-1"},
      {"select T.No, x as Yes from T", "select T.No, x as Yes from T"},
      {"select Format(小班号,\"00000\") from 图斑", "select Format(小班号,'00000') from 图斑"},
      {"select \"it's\"", "select 'it''s'"},
  });
}

// Operators, dates and words inside quotes or brackets must not be rewritten. The one statement
// here that does change is the table with a Memo column: "Memo Text" contains TEXT, which gives
// text affinity in SQLite, where Memo alone would give numeric.
TEST(JetTranslate, LiteralsBracketsAndPlainSqlPassThroughUnchanged) {
  ExpectTranslations({
      {"select 'a & b #1/1/2000# True [;DataBase=x].T', [a & b], [True], [#1#] from T",
       "select 'a & b #1/1/2000# True [;DataBase=x].T', [a & b], [True], [#1#] from T"},
      {"select 'it''s & more' from T", "select 'it''s & more' from T"},
      {"insert into [林户] ([编号],[户主])values('H''9',Null)", "insert into [林户] ([编号],[户主])values('H''9',Null)"},
      {"update [林户] set [户主]='x' where 1 = 1", "update [林户] set [户主]='x' where 1 = 1"},
      {"select * from 林户 where 组社=null", "select * from 林户 where 组社=null"},
      {"select distinct * from (select distinct * from (select 编号 from 图斑 where 编号 like '1502%'))",
       "select distinct * from (select distinct * from (select 编号 from 图斑 where 编号 like '1502%'))"},
      {"select distinct F from T where F not in(select 值 from 字段值 where 表格='T' and 字段='F')",
       "select distinct F from T where F not in(select 值 from 字段值 where 表格='T' and 字段='F')"},
      {"select 编号 from 地区管理 where len(编号)=10 order by clng(mid(林权证字号,6,len(林权证字号)-5))",
       "select 编号 from 地区管理 where len(编号)=10 order by clng(mid(林权证字号,6,len(林权证字号)-5))"},
      {"DROP VIEW 视图_林户", "DROP VIEW 视图_林户"},
      {"alter table 图斑 drop column 旧字段", "alter table 图斑 drop column 旧字段"},
      {"ALTER TABLE 图斑 ADD COLUMN 造林时间 DateTime", "ALTER TABLE 图斑 ADD COLUMN 造林时间 DateTime"},
      {"create table 小班 (编号 VarChar PRIMARY KEY, 面积 Float, 备注 Memo, 宽 Text(50), 数 Long)",
       "create table 小班 (编号 VarChar PRIMARY KEY, 面积 Float, 备注 Memo Text, 宽 Text(50), 数 Long)"},
      {"create table 林户图斑 (图斑编号 VarChar, 序号 Int, PRIMARY KEY(图斑编号,序号))",
       "create table 林户图斑 (图斑编号 VarChar, 序号 Int, PRIMARY KEY(图斑编号,序号))"},
  });
}

// Aliases are numbered by first appearance, and a repeated path reuses its alias: three references
// here give two attachments. The keywords match in any of the letter cases used, and the password
// goes into the attachment, not the SQL.
TEST(JetTranslate, OtherDatabasesBecomeAttachments) {
  const auto t = Translate(QStringLiteral(
      "insert into [;DataBase=/data/甲.mdb;Pwd=secret].林户(编号) select 编号 from [;database=/data/乙.mdb].林户 "
      "where 编号 not in (select 编号 from [;DATABASE=/data/甲.mdb;PWD=secret].林户)"));
  ASSERT_TRUE(t.error.isEmpty());
  EXPECT_EQ(t.sql, QStringLiteral("insert into jetdb1.林户(编号) select 编号 from jetdb2.林户 "
                                  "where 编号 not in (select 编号 from jetdb1.林户)"));
  // ASSERT, because the indexing below needs both entries to exist.
  ASSERT_EQ(t.attachments.size(), 2);
  EXPECT_EQ(t.attachments[0].alias, QStringLiteral("jetdb1"));
  EXPECT_EQ(t.attachments[0].path, QStringLiteral("/data/甲.mdb"));
  EXPECT_EQ(t.attachments[0].password, QStringLiteral("secret"));
  EXPECT_EQ(t.attachments[1].path, QStringLiteral("/data/乙.mdb"));
  EXPECT_TRUE(t.attachments[1].password.isEmpty());

  // The IN clause names the database for the new table, so the alias goes on the INTO table while
  // FROM still reads the main database.
  const auto in = Translate(QStringLiteral("select * into 林权证 in '/data/丙.mdb' from 林权证 where 1=1"));
  EXPECT_EQ(in.sql, QStringLiteral("create table jetdb1.林权证 as select * from 林权证 where 1=1"));
  ASSERT_EQ(in.attachments.size(), 1);
  EXPECT_EQ(in.attachments[0].path, QStringLiteral("/data/丙.mdb"));
}

// The update target is the table whose column SET assigns, even when listed last, as 林户 is in the
// first update; the others move to FROM. SQLite takes no table prefix on the assigned column, so
// it is dropped. ON conditions join the WHERE, with the old WHERE or an OR condition in
// parentheses: without them, "a and b or c" would let rows through on c alone. A closing semicolon
// stays outside the parentheses.
TEST(JetTranslate, StatementShapesSqliteLacks) {
  ExpectTranslations({
      {"select 编号,户主 into 林户备份 from 林户 where 1 = 1",
       "create table 林户备份 as select 编号,户主 from 林户 where 1 = 1"},
      {"SELECT * INTO [;DataBase=/d/a.mdb].林权证 FROM 林权证", "create table jetdb1.林权证 as SELECT * FROM 林权证"},
      {"delete 林户 from 林户 where 编号 like '15%'", "delete from 林户 where 编号 like '15%'"},
      {"delete 林户.* from 林户 where 编号='H1'", "delete from 林户 where 编号='H1'"},
      {"update 图斑,林户图斑,林户 set 林户.组社=图斑.组社 where 图斑.编号=林户图斑.图斑编号 and 林户图斑.林户编号=林户.编号",
       "update 林户 set 组社=图斑.组社 from 图斑, 林户图斑 where 图斑.编号=林户图斑.图斑编号 and 林户图斑.林户编号=林户.编号"},
      {"update 林户 inner join 林户图斑 on 林户.编号=林户图斑.林户编号 set 林户.组社='x' where 林户图斑.序号=1",
       "update 林户 set 组社='x' from 林户图斑 where 林户.编号=林户图斑.林户编号 and (林户图斑.序号=1)"},
      {"update 林户 inner join 林户图斑 on 林户.编号=林户图斑.林户编号 set 林户.组社='x' where 林户图斑.序号=1 ;",
       "update 林户 set 组社='x' from 林户图斑 where 林户.编号=林户图斑.林户编号 and (林户图斑.序号=1) ;"},
      {"update ((图斑 inner join 林户图斑 on 图斑.编号 = 林户图斑.图斑编号) inner join 视图_地区管理 on "
       "图斑.组社 = 视图_地区管理.名称 or 图斑.组社 is null) set 图斑.小班号 = 视图_地区管理.编号",
       "update 图斑 set 小班号 = 视图_地区管理.编号 from 林户图斑, 视图_地区管理 where 图斑.编号 = 林户图斑.图斑编号 "
       "and (图斑.组社 = 视图_地区管理.名称 or 图斑.组社 is null)"},
      {"update 林权证 set 林权证.状态='正常';", "update 林权证 set 状态='正常';"},
      {"CREATE PROCEDURE 视图_林户 as select * from 林户", "CREATE VIEW 视图_林户 as select * from 林户"},
      {"create table 系统值表 (编号 counter primary key, 值 Text(50))",
       "create table 系统值表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 值 Text(50))"},
      {"alter table 字段管理 add column 编号 AUTOINCREMENT(1,1)",
       "alter table 字段管理 add column 编号 INTEGER PRIMARY KEY AUTOINCREMENT"},
  });
  // SQLite cannot change a column's type in place, so the parts come back with brackets removed,
  // ready to pass to AlterColumn.
  const auto a = Translate(QStringLiteral("ALTER TABLE [图斑] ALTER COLUMN [造林年度] long"));
  EXPECT_TRUE(a.alterColumn);
  EXPECT_EQ(a.table, QStringLiteral("图斑"));
  EXPECT_EQ(a.column, QStringLiteral("造林年度"));
  EXPECT_EQ(a.columnType, QStringLiteral("long"));
}

// The last statement assigns columns of two tables, while a SQLite update writes to one. The SQL
// must be empty on error, so that no half-translated text can be run.
TEST(JetTranslate, BrokenStatementsAreErrors) {
  for (const char* bad : {"select 'abc from T", "select [abc from T", "select * from T where d=#2009-1-1",
                          "select * from T where d=#不是日期#", "select a & from T",
                          "update A, B set A.x = 1, B.y = 2"}) {
    const auto t = Translate(QString::fromUtf8(bad));
    EXPECT_FALSE(t.error.isEmpty()) << bad;
    EXPECT_TRUE(t.sql.isEmpty()) << bad;
  }
}

TEST_F(JetDb, FunctionsFollowVb) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"select CLng(2.5), clng(3.5), CInt('-2.5'), CLng('12')", "2|4|-2|12"},
      {"select Len('林权证号'), Left('内蒙古林',2), Mid('内蒙古林',2,2), Mid('内蒙古林',3), Right('内蒙古林',1)",
       "4|内蒙|蒙古|古林|林"},
      {"select Len('9901010101'), Left('99010101',6), Left('ab',5), Left('ab',0), Len(''), Len(12345), Left(12345,2)",
       "10|990101|ab||0|5|12"},
      {"select IsNumeric('12'), IsNumeric(' 1,200 '), IsNumeric('1a'), IsNumeric(Null), IsNull(Null)",
       "-1|-1|0|0|-1"},
      {"select Format(7,\"00000\"), Format('12','00000'), Format(#2009-5-1#,'yyyy年mm月dd日')",
       "00007|00012|2009年05月01日"},
      {"select Nz(Null,'x'), Nz(Null), Nz(5,0), Nz(Null,0)", "x||5|0"},
      {"select Year(#2009-5-1#), Month('2010-03-04 08:30:00'), Day(#5/1/2009#)", "2009|3|1"},
      {"select Round(2.5), Round(3.5), Round(2.345,2), Int(-2.5), Fix(-2.5), Val('12ab')", "2|4|2.34|-3|-2|12"},
      {"select Trim('  a b  '), UCase('ab'), InStr('内蒙古林','古'), InStr(3,'abcabc','b')", "a b|AB|3|5"},
      {"select CStr(3.0), CDbl('1.5'), CDate('2009-5-1'), DateValue(#2009-5-1 13:00#)",
       "3|1.5|2009-05-01 00:00:00|2009-05-01 00:00:00"},
      {"select 'x' & Null, 1 & 2.0, Null & Null, Len(Null)", "x|12|<null>|<null>"},
      {"select isnumeric(left(trim(' 2009年'),4)), Space(2) & '|', Chr(65), Asc('A')", "-1|  ||A|65"},
  };
  for (const auto& [jet, expected] : cases) EXPECT_EQ(One(jet), expected) << jet;

  std::string error;
  // Passing error turns the expected failure into a value to inspect; the message must name the
  // function that refused the text.
  Rows("select CLng('abc')", &error);
  EXPECT_NE(error.find("CLng"), std::string::npos) << error;
}

// As text '12' would sort before '7'; as numbers 7 comes first. P2's NULL must not raise an error,
// and it sorts ahead of both.
TEST_F(JetDb, OrderByWholeNumberValueOfText) {
  EXPECT_EQ(Rows("select 编号 from 图斑 order by clng(小班号)"),
            (std::vector<std::string>{"P2", "P3", "P1"}));
}

// Stored dates and literals pass through the same translation, so comparing their text compares
// the times. P2, at 08:30 on 4 March 2010, falls below the upper bound, and P3's NULL matches
// nothing.
TEST_F(JetDb, DateLiteralsCompareWithStoredDates) {
  EXPECT_EQ(Rows("select 编号 from 图斑 where 调查时间 >= #2009/5/1# and 调查时间 < #3/5/2010# order by 编号"),
            (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(Rows("select 编号 from 图斑 where 调查时间 = #2009-5-1#"), (std::vector<std::string>{"P1"}));
}

TEST_F(JetDb, MultiTableUpdateChangesOnlyJoinedRows) {
  // The links are H1 to P1 and H2 to P2. With P2 filtered out just H1 changes, so H2 must keep its
  // NULL and H3 its old value.
  Run("update 图斑,林户图斑,林户 set 林户.组社=图斑.组社 where 图斑.编号=林户图斑.图斑编号 and "
      "林户图斑.林户编号=林户.编号 and 图斑.编号<>'P2'");
  EXPECT_EQ(Rows("select 编号, 组社 from 林户 order by 编号"),
            (std::vector<std::string>{"H1|一组", "H2|<null>", "H3|旧"}));

  // P2 has no 小班号, and & treats NULL as empty text, so H2 becomes "二组/" rather than NULL.
  Run("update (林户 inner join 林户图斑 on 林户.编号 = 林户图斑.林户编号) inner join 图斑 on "
      "林户图斑.图斑编号 = 图斑.编号 set 林户.组社 = 图斑.组社 & '/' & 图斑.小班号 where 林户图斑.序号 = 1");
  EXPECT_EQ(Rows("select 编号, 组社 from 林户 order by 编号"),
            (std::vector<std::string>{"H1|一组/12", "H2|二组/", "H3|旧"}));

  // An outer join keeps its rows: H3 has no patch and gets NULL.
  Run("update 林户 left join 林户图斑 on 林户.编号 = 林户图斑.林户编号 set 林户.组社 = 林户图斑.图斑编号");
  EXPECT_EQ(Rows("select 编号, 组社 from 林户 order by 编号"),
            (std::vector<std::string>{"H1|P1", "H2|P2", "H3|<null>"}));
}

TEST_F(JetDb, SelectIntoAndDeleteFrom) {
  Run("select 编号, 户主 & '户' as 名称 into 林户备份 from 林户 where 编号<>'H3'");
  EXPECT_EQ(Rows("select * from 林户备份 order by 编号"), (std::vector<std::string>{"H1|张三户", "H2|李四户"}));

  Run("delete 林户备份 from 林户备份 where 编号='H1'");
  EXPECT_EQ(Rows("select 编号 from 林户备份"), (std::vector<std::string>{"H2"}));

  // 图斑编号 belongs to the joined table, so the join has to decide which 林户 rows go: P2 is linked to
  // H2, which leaves H1 and H3.
  Run("delete 林户.* from 林户 inner join 林户图斑 on 林户.编号 = 林户图斑.林户编号 where 林户图斑.图斑编号 = 'P2'");
  EXPECT_EQ(Rows("select 编号 from 林户 order by 编号"), (std::vector<std::string>{"H1", "H3"}));
}

TEST_F(JetDb, InsertIntoAnotherDatabaseThroughTheAttachment) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("林权.fpd"));
  const auto t = Translate(QStringLiteral("insert into [;DataBase=%1;Pwd=x].林户(编号,户主) select 编号,户主 from 林户 "
                                          "where 编号 like 'H%'")
                               .arg(path));
  ASSERT_EQ(t.attachments.size(), 1);
  sqlite3_stmt* st = nullptr;
  // Translate just names the alias; attaching the file is the caller's task and must come before
  // t.sql is prepared. Binding the path avoids having to quote it inside the statement.
  ASSERT_EQ(sqlite3_prepare_v2(db, "attach ?1 as jetdb1", -1, &st, nullptr), SQLITE_OK);
  const QByteArray p = t.attachments[0].path.toUtf8();
  sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_exec(db, "create table jetdb1.林户 (编号 VarChar, 户主 VarChar)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, t.sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  EXPECT_EQ(One("select count(*) from jetdb1.林户"), "3");
}

TEST_F(JetDb, AlterColumnRebuildsTheTableKeepingRowsKeyAndIndexes) {
  // The composite key, NOT NULL, index and view are each something a rebuilt table could lose, and
  // each is checked below.
  Run("create table 小班 (图斑编号 VarChar, 序号 Int, 造林年度 VarChar(4) not null default '', 备注 Memo, "
      "PRIMARY KEY(图斑编号,序号))");
  Run("create index 小班_年度 on 小班 (造林年度)");
  Run("create view 视图_小班 as select * from 小班");
  Run("insert into 小班 values ('P1', 1, '2010', 'a')");
  Run("insert into 小班 values ('P1', 2, '2011', null)");

  const auto t = Translate(QStringLiteral("ALTER TABLE [小班] ALTER COLUMN [造林年度] long"));
  ASSERT_TRUE(t.alterColumn);
  QString error;
  ASSERT_TRUE(ado::jet::AlterColumn(db, t.table, t.column, t.columnType, &error)) << error.toStdString();

  // Reading through the view shows that it still resolves after the rebuild. The type long has
  // numeric affinity in SQLite, so the text '2010' is now the integer 2010.
  EXPECT_EQ(Rows("select 图斑编号, 序号, 造林年度, typeof(造林年度), 备注 from 视图_小班 order by 序号"),
            (std::vector<std::string>{"P1|1|2010|integer|a", "P1|2|2011|integer|<null>"}));
  EXPECT_EQ(One("select type from pragma_table_info('小班') where name = '造林年度'"), "long");
  EXPECT_EQ(One("select count(*) from sqlite_master where name = '小班_年度' and tbl_name = '小班'"), "1");
  EXPECT_NE(Exec("insert into 小班 values ('P1', 1, 2012, null)"), "");  // the key still holds
  EXPECT_NE(Exec("insert into 小班 (图斑编号, 序号, 造林年度) values ('P1', 3, null)"), "");  // so does not null

  EXPECT_FALSE(ado::jet::AlterColumn(db, QStringLiteral("无此表"), QStringLiteral("a"), QStringLiteral("long"), &error));
  EXPECT_FALSE(error.isEmpty());
  // Cleared so that the next check cannot pass on the message left by the missing table.
  error.clear();
  EXPECT_FALSE(ado::jet::AlterColumn(db, QStringLiteral("小班"), QStringLiteral("无此列"), QStringLiteral("long"), &error));
  EXPECT_FALSE(error.isEmpty());
  // Two rows means that the refused inserts added nothing and the failed column changes lost
  // nothing.
  EXPECT_EQ(One("select count(*) from 小班"), "2");
}

TEST_F(JetDb, TextColumnsKeepDigitTextsWhateverTheirJetTypeName) {
  // Memo, GUID and the like would give SQLite columns numeric affinity.
  Run("create table 附件 (编号 VarChar, 备注 Memo, 号 GUID)");
  Run("alter table 附件 add column 说明 Memo");
  // Numeric affinity would store these as 123, 7 and 0.5. The last value goes into 说明, which was
  // added by ALTER TABLE, so both ways of declaring a column are covered.
  Run("insert into 附件 values ('A', '00123', '007', '0.50')");
  EXPECT_EQ(One("select 备注, 号, 说明, typeof(备注) from 附件"), "00123|007|0.50|text");
  QString error;
  // Here the type arrives as bare Memo without passing through Translate, so AlterColumn itself
  // has to end up with a text column; otherwise '012' would read back as 12.
  ASSERT_TRUE(ado::jet::AlterColumn(db, QStringLiteral("图斑"), QStringLiteral("小班号"), QStringLiteral("Memo"), &error))
      << error.toStdString();
  Run("update 图斑 set 小班号 = '012' where 编号 = 'P1'");
  EXPECT_EQ(One("select 小班号 from 图斑 where 编号 = 'P1'"), "012");
}
