// The data-access class: which statements run and which open recordsets,
// the reconnect after a lost connection, the record builders' statements and
// the values they carry to the database.

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <iterator>
#include <utility>

#include "data/RecordBuilders.h"
#include "data/VBDbOper.h"
#include "platform/ado/JetDialect.h"
#include "foundation/VBNormal.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedResponder.h"

using datatest::JetFixture;
using testing_support::ScriptedResponder;

namespace {

// One statement as UTF-8 text with the kind expected of it; bare is true where the text is just a
// table name and not a statement.
struct KindCase {
  const char* sql;
  VBDbOper::Kind kind;
  bool bare;
};

TEST(StatementKind, ByLeadingKeywordNotByWordsInside) {
  using K = VBDbOper::Kind;
  // A word counts only as a whole and at the top level. "selectx" and "updates" merely begin like
  // keywords and are table names. INTO makes a select an action, but not inside a subquery, in a
  // quoted value or between brackets. Comments and blanks ahead of the first keyword are passed
  // over.
  const KindCase cases[] = {
      {"图斑", K::Query, true},
      {"[图斑]", K::Query, true},
      {"   SELECT * from 图斑", K::Query, false},
      {"select * from 图斑 where 备注='update me'", K::Query, false},
      {"select created, dropped from t", K::Query, false},
      {"select * into 新表 from 图斑", K::Execute, false},
      {"SELECT a INTO b FROM c", K::Execute, false},
      {"select * from t where a in (select x into y from z)", K::Query, false},
      {"select '[into]' as x, [into] from t", K::Query, false},
      {"-- note\n/* block */ delete from 图斑", K::Execute, false},
      {"  drop table x", K::Execute, false},
      {"CREATE TABLE t (a int)", K::Execute, false},
      {"insert into t values(1)", K::Execute, false},
      {"update t set a='select'", K::Execute, false},
      {"selectx", K::Query, true},
      {"updates", K::Query, true},
  };
  for (const KindCase& c : cases) {
    // Set anew for each case, so a true from the case before cannot stand in for an answer.
    bool bare = false;
    EXPECT_EQ(VBDbOper::Classify(QString::fromUtf8(c.sql), &bare), c.kind) << c.sql;
    EXPECT_EQ(bare, c.bare) << c.sql;
  }
}

TEST_F(JetFixture, BareNameReadsTheWholeTable) {
  // This overload takes no recordset: it is for statements whose rows, if there are any, nobody
  // wants.
  ASSERT_TRUE(mDb.Query(QStringLiteral("insert into 图斑(编号) values('a')"), true));
  ado::Recordset rs;
  ASSERT_TRUE(mDb.Query(QStringLiteral("图斑"), rs, true));
  // The bare name is sent as a full select, and LastStatement gives the text as sent, not as
  // passed in.
  EXPECT_EQ(mDb.LastStatement(), QStringLiteral("select * from 图斑"));
  EXPECT_EQ(rs.RecordCount(), 1);
  ASSERT_TRUE(mDb.Query(QStringLiteral("  SELECT 编号 FROM 图斑"), rs, true));
  // Text that already is a statement goes out untouched, with its leading blanks and capitals.
  EXPECT_EQ(mDb.LastStatement(), QStringLiteral("  SELECT 编号 FROM 图斑"));
}

TEST_F(JetFixture, SelectWithActionWordInsideValueIsAQuery) {
  // The stored value is itself an action keyword, so a search for such words anywhere in the
  // select below would take it for an update.
  ASSERT_TRUE(mDb.Query(QStringLiteral("insert into 图斑(编号,备注) values('a','update')"), true));
  ado::Recordset rs;
  ASSERT_TRUE(mDb.Query(QStringLiteral("select * from 图斑 where 备注='update'"), rs, true));
  EXPECT_EQ(rs.RecordCount(), 1);
  // QueryR gives back Nothing for an action, so a recordset here shows that the select was taken
  // as a query.
  EXPECT_FALSE(mDb.QueryR(QStringLiteral("select * from 图斑 where 备注='update'")).IsNothing());
}

TEST_F(JetFixture, SelectIntoMakesATableAndLeavesTheRecordset) {
  ASSERT_TRUE(mDb.Query(QStringLiteral("insert into 图斑(编号) values('a')"), true));
  ado::Recordset before = ado::Recordset::New();
  ado::Recordset rs = before;
  ASSERT_TRUE(mDb.Query(QStringLiteral("select * into 图斑副本 from 图斑"), rs, true));
  // The new table can be read and holds the one row, so the statement was executed and not just
  // accepted.
  EXPECT_EQ(Count(QStringLiteral("图斑副本")), 1);
  // An action yields no rows, so QueryR returns Nothing even on success. A caller cannot tell
  // success from failure by this result; the count below does.
  EXPECT_TRUE(mDb.QueryR(QStringLiteral("select * into 图斑副本2 from 图斑")).IsNothing());
  EXPECT_EQ(Count(QStringLiteral("图斑副本2")), 1);
}

TEST_F(JetFixture, FailedQueryShowsTheProviderTextAndLeavesANewClosedRecordset) {
  ado::Recordset rs;
  ASSERT_TRUE(mDb.Query(QStringLiteral("图斑"), rs, true));
  // A second handle on the open recordset. After the failure rs must refer to another object,
  // otherwise the two states checked below could not differ.
  ado::Recordset earlier = rs;
  {
    // The responder lives only in this block; the calls after it are made without the prompt flag
    // and need no answer.
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    // The condition after "where" is missing, which the provider reports as a syntax error.
    EXPECT_FALSE(mDb.Query(QStringLiteral("select * from 图斑 where"), rs, true));
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("错误信息"));
    EXPECT_FALSE(box.Prompts()[0].prompt.isEmpty());
    EXPECT_EQ(box.Prompts()[0].buttons, vb::vbCritical);
  }
  // After a failure rs is a closed recordset and not Nothing, so a caller can still ask for its
  // State.
  EXPECT_FALSE(rs.IsNothing());
  EXPECT_NE(rs.State(), ado::adStateOpen);
  EXPECT_EQ(earlier.State(), ado::adStateOpen);
  // Without the prompt flag nothing is shown.
  EXPECT_FALSE(mDb.Query(QStringLiteral("drop table 没有这个表"), false));
  // QueryR reports a failure in another way than Query: it returns Nothing instead of a closed
  // recordset.
  EXPECT_TRUE(mDb.QueryR(QStringLiteral("没有这个表"), false).IsNothing());
}

TEST_F(JetFixture, ClosedConnectionReopensWithTheRememberedString) {
  // Closing drops the connection but not the connection string, which the next Query uses to open
  // the file again by itself.
  mDb.CloseDataBase();
  EXPECT_FALSE(mDb.State);
  EXPECT_TRUE(mDb.Query(QStringLiteral("图斑"), true));
  EXPECT_TRUE(mDb.State);
}

TEST_F(JetFixture, LostConnectionIsReopenedOnceAndTheStatementRunsAgain) {
  // Another file takes the place of the open one: the connection is lost.
  const QString other = Path(QStringLiteral("other.fpd"));
  // The other file has a row 'x', while the table of the fixture is still empty. The count at the
  // end therefore tells which of the two files was read.
  ASSERT_TRUE(datatest::MakeDatabase(other, {QStringLiteral("create table 图斑 (编号 VarChar(50))"),
                                             QStringLiteral("insert into 图斑 values('x')")}));
  // QFile::rename does not overwrite, so the open file has to be removed before the other one can
  // take its name.
  ASSERT_TRUE(QFile::remove(mPath));
  ASSERT_TRUE(QFile::rename(other, mPath));
  ado::Recordset rs;
  ASSERT_TRUE(mDb.Query(QStringLiteral("图斑"), rs, true));
  // The one row can only be the 'x' of the new file, so the statement really ran again after the
  // reconnect.
  EXPECT_EQ(rs.RecordCount(), 1);
}

// Executed statements take bound values as queries do, with the same one
// reconnect and the same "错误信息" box on failure.
TEST_F(JetFixture, BoundStatementsRunOnceMoreAfterALostConnectionAndShowTheirFailure) {
  // The apostrophe needs no doubling, because a bound value does not become part of the
  // statement's text.
  ASSERT_TRUE(mDb.Query(QStringLiteral("insert into 图斑 (编号, 面积) values (?, ?)"),
                        QVariantList{QStringLiteral("o'k"), 2.5}, true));
  const QString other = Path(QStringLiteral("other.fpd"));
  ASSERT_TRUE(datatest::MakeDatabase(other, {QStringLiteral("create table 图斑 (编号 VarChar(50), 面积 Double)")}));
  ASSERT_TRUE(QFile::remove(mPath));
  ASSERT_TRUE(QFile::rename(other, mPath));
  // This is the first statement after the exchange and so the one that meets the lost connection.
  // It matches no row in the new file; changing nothing is still a success.
  ASSERT_TRUE(mDb.Query(QStringLiteral("update 图斑 set 面积 = ? where 编号 = ?"),
                        QVariantList{1, QStringLiteral("none")}, true));
  ASSERT_TRUE(mDb.Query(QStringLiteral("insert into 图斑 values (?, ?)"),
                        QVariantList{QStringLiteral("x' or '1'='1"), 3}, true));
  ado::Recordset rs;
  // The value looks like a piece of a condition, but it is bound and so compared as plain text. It
  // finds the one row stored with exactly this text.
  ASSERT_TRUE(mDb.Query(QStringLiteral("select 面积 from 图斑 where 编号 = ?"),
                        QVariantList{QStringLiteral("x' or '1'='1")}, rs, true));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(0).Value().toDouble(), 3.0);

  ScriptedResponder box;
  box.Msg(vb::vbOK);
  // Two placeholders and one value: the statement must fail and not run with a condition half
  // filled.
  EXPECT_FALSE(mDb.Query(QStringLiteral("delete from 图斑 where 编号 = ? and 面积 = ?"),
                         QVariantList{QStringLiteral("a")}, true));
  ASSERT_EQ(box.Prompts().size(), 1u);
  EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("错误信息"));
  EXPECT_EQ(box.Prompts()[0].buttons, vb::vbCritical);
  EXPECT_FALSE(mDb.Query(QStringLiteral("delete from 图斑 where 编号 = ? and 面积 = ?"),
                         QVariantList{QStringLiteral("a")}, false));
  // The row inserted after the exchange is still there, so neither of the failed deletes took
  // anything. The "o'k" row went away with the first file.
  EXPECT_EQ(Count(QStringLiteral("图斑")), 1);
}

TEST_F(JetFixture, LostConnectionThatCannotBeReopenedFailsWithOneMessage) {
  // Nothing takes the place of the file this time, so the one attempt to reconnect fails as well.
  ASSERT_TRUE(QFile::remove(mPath));
  ScriptedResponder box;
  box.Msg(vb::vbOK);
  EXPECT_FALSE(mDb.Query(QStringLiteral("图斑"), true));
  // The statement and the reconnect both fail, but the user sees a single box.
  EXPECT_EQ(box.Prompts().size(), 1u);
  EXPECT_FALSE(mDb.State);
  // QueryR does not reconnect: the file is back, but the call still fails.
  ASSERT_TRUE(datatest::MakeDatabase(mPath, {QStringLiteral("create table 图斑 (编号 VarChar(50))")}));
  // A fresh object, since mDb has lost its connection. It is opened on the new file, which is then
  // exchanged under it as in the tests above.
  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(mPath));
  const QString other = Path(QStringLiteral("other.fpd"));
  ASSERT_TRUE(datatest::MakeDatabase(other, {QStringLiteral("create table 图斑 (编号 VarChar(50))")}));
  ASSERT_TRUE(QFile::remove(mPath));
  ASSERT_TRUE(QFile::rename(other, mPath));
  // The file at the path has the table, so Query would get its rows after reconnecting; QueryR
  // gives up at the first failure.
  EXPECT_TRUE(db.QueryR(QStringLiteral("图斑"), false).IsNothing());
}

TEST(OpenDataBase, BadFilesAndPasswordsFailWithTheProviderText) {
  QTemporaryDir dir;
  const QString damaged = dir.path() + QStringLiteral("/damaged.mdb");
  {
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has a plausible size but nothing of a database in it, so it fails by its content
    // and not by being absent or empty.
    f.write(QByteArray(4096, 'x'));
  }
  const QString locked = dir.path() + QStringLiteral("/locked.mdb");
  ASSERT_TRUE(datatest::MakeDatabase(locked, {QStringLiteral("create table t (a Long)")},
                                     QStringLiteral("right")));
  // Three different reasons to fail: a damaged file, a missing one and a wrong password.
  struct Case {
    QString path, password;
  } cases[] = {{damaged, QString()},
               {dir.path() + QStringLiteral("/missing.mdb"), QString()},
               {locked, QStringLiteral("wrong")}};
  for (const Case& c : cases) {
    VBDbOper db;
    // The silent call comes before the responder exists, so a box shown here would have no
    // scripted answer.
    EXPECT_FALSE(db.OpenDataBaseAccess(c.path, c.password, false)) << qPrintable(c.path);
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    EXPECT_FALSE(db.OpenDataBaseAccess(c.path, c.password, true));
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("错误信息"));
    // The password given must not turn up in the text shown to the user. The word is in just one
    // of the three cases, and there it is the password itself.
    EXPECT_FALSE(box.Prompts()[0].prompt.contains(QStringLiteral("wrong")));
    EXPECT_FALSE(db.State);
  }
  VBDbOper db;
  // The same file opens with the right password, so it was the password that made the third case
  // fail.
  EXPECT_TRUE(db.OpenDataBaseAccess(locked, QStringLiteral("right"), false));
}

TEST(OpenDataBase, ConnectionStringsOfTheOpeners) {
  VBDbOper db;
  // Only the string matters here, so the result is not looked at. The string is kept even if the
  // file cannot be opened, and an empty password is written into it as Null.
  db.OpenDataBaseAccess(QStringLiteral("/nowhere/a.mdb"), QString(), false);
  EXPECT_EQ(db.myConnectionString,
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nowhere/a.mdb;Persist "
                           "Security Info=False;Jet OLEDB:Database password=Null"));
  // This opener is given a folder as its SourceDB, not a single file, and it replaces the string
  // of the opener before it.
  db.OpenDataBaseFoxpro(QStringLiteral("/nowhere"), false);
  EXPECT_EQ(db.myConnectionString,
            QStringLiteral("Provider=MSDASQL.1;Driver=Microsoft Visual Foxpro Driver;SourceDB=/nowhere;"
                           "SourceType=DBF"));
}

TEST_F(JetFixture, TablesAndRightBase) {
  ASSERT_TRUE(mDb.Query(QStringLiteral("create view 视图_图斑 as select * from 图斑"), true));
  // The first flag asks for tables and the second for views. With both off the list is empty.
  EXPECT_EQ(mDb.GetTablesName(true, false), QStringList{QStringLiteral("图斑")});
  EXPECT_EQ(mDb.GetTablesName(false, true), QStringList{QStringLiteral("视图_图斑")});
  EXPECT_TRUE(mDb.GetTablesName(false, false).isEmpty());
  // With an open connection an empty list of wanted names is met at once. Views count like tables,
  // and a single name that is not there makes the answer False.
  EXPECT_TRUE(mDb.RightBase({}));
  EXPECT_TRUE(mDb.RightBase({QStringLiteral("图斑"), QStringLiteral("视图_图斑")}));
  EXPECT_FALSE(mDb.RightBase({QStringLiteral("图斑"), QStringLiteral("林户")}));
  VBDbOper closed;
  // Without an open connection the answer is False even for the empty list, which succeeded above.
  EXPECT_FALSE(closed.RightBase({}));
}

// ---- record builders ------------------------------------------------------

TEST_F(JetFixture, EditInsertWritesTheStatementExactly) {
  // Handed in empty; the builder fills it while it looks up the types of the fields.
  ado::Recordset rs;
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"),
                             {QStringLiteral("面积"), QStringLiteral("备注"), QStringLiteral("调查时间")},
                             {QStringLiteral("12.5"), QString(), QStringLiteral("2009-5-1")}, rs));
  // The type of the field decides the form: the number goes in bare, the empty text becomes Null
  // and the date is quoted just as it was given.
  EXPECT_EQ(mDb.LastStatement(),
            QStringLiteral("insert into [图斑] ([面积],[备注],[调查时间])values(12.5,Null,'2009-5-1')"));
  EXPECT_FALSE(rs.IsNothing());  // the field types stay with the caller
}

// One value for one field, with the literal expected from each of the two builders. They do not
// agree in every case, hence two columns.
struct LiteralCase {
  const char* field;
  const char* value;
  const char* insert;  // the value as EditInsert writes it
  const char* update;  // the assignment EditUpdate writes ("" = left out)
};

TEST_F(JetFixture, BuildersWriteEachValueByItsFieldType) {
  // The builders part ways in two places. A text that is no date is quoted as it stands by the
  // insert but set to null by the update, and a Boolean is quoted by the insert but left out by
  // the update. In a number the thousands comma and the blanks go, so "1,000" becomes 1000.
  const LiteralCase cases[] = {
      {"面积", "1,000", "1000", "[面积]=1000"},
      {"面积", " 2.5 ", "2.5", "[面积]=2.5"},
      {"面积", "abc", "Null", "[面积]=null"},
      {"面积", "", "Null", "[面积]=null"},
      {"备注", "it's", "'it''s'", "[备注]='it''s'"},
      {"备注", "", "Null", "[备注]=null"},
      {"调查时间", "2009-5-1", "'2009-5-1'", "[调查时间]='2009-5-1'"},
      {"调查时间", "not a date", "'not a date'", "[调查时间]=null"},
      {"已发证", "True", "'True'", ""},
  };
  ado::Recordset rs;
  for (const LiteralCase& c : cases) {
    const QString f = QString::fromUtf8(c.field), v = QString::fromUtf8(c.value);
    // The result is ignored on purpose: only the text is compared, and LastStatement has it
    // whether or not the database takes the row.
    mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号"), f}, {QStringLiteral("k"), v}, rs, false);
    EXPECT_EQ(mDb.LastStatement(), QStringLiteral("insert into [图斑] ([编号],[") + f +
                                       QStringLiteral("])values('k',") + QString::fromUtf8(c.insert) +
                                       QLatin1Char(')'))
        << c.field << " " << c.value;
    // Every case uses the key 'k', so the row has to go before the next insert; otherwise that one
    // would meet a duplicate.
    mDb.Query(QStringLiteral("delete from 图斑"), true);
    const QString update = QString::fromUtf8(c.update);
    // The table is empty again, so the update touches no row; it still counts as built and run.
    const bool built = mDb.EditUpdate(QStringLiteral("图斑"), {QStringLiteral("编号"), f},
                                      {QStringLiteral("k"), v}, QString(), rs, false);
    EXPECT_TRUE(built);
    // An assignment that is left out takes its comma with it. The empty condition passed in is
    // written as "1 = 1".
    EXPECT_EQ(mDb.LastStatement(), QStringLiteral("update [图斑] set [编号]='k'") +
                                       (update.isEmpty() ? QString() : QLatin1Char(',') + update) +
                                       QStringLiteral(" where 1 = 1"))
        << c.field << " " << c.value;
  }
}

// The builder hands an insert's values over already taken apart; they must
// be what the dialect reads from the statement's text, or the row would be
// written otherwise than its statement says.
TEST(InsertBuilder, TakesTheRowApartAsTheDialectReadsTheText) {
  // Stands in for the table's own field types. It returns false for an unknown name and otherwise
  // writes the type word through the pointer, so the builder can run without a database.
  const records::FieldTypeLookup types = [](const QString& name, QString* word) {
    static const QHash<QString, QString> words = {
        {QStringLiteral("面积"), QStringLiteral("数字")}, {QStringLiteral("备注"), QStringLiteral("文本")},
        {QStringLiteral("调查时间"), QStringLiteral("日期")}, {QStringLiteral("已发证"), QStringLiteral("Bool")},
        {QStringLiteral("a]b"), QStringLiteral("文本")}, {QStringLiteral("c;d"), QStringLiteral("文本")}};
    if (!words.contains(name)) return false;
    *word = words.value(name);
    return true;
  };
  struct Case {
    const char* field;
    const char* value;
  };
  // The long numbers lie on both sides of the limits of a signed 64-bit integer: ...807 and
  // -...808 still fit, ...808 and -...809 do not. The rest are other ways to write a number, texts
  // that are none, and quotes, brackets and comment signs inside texts.
  const Case values[] = {
      {"面积", "12"}, {"面积", "-12"}, {"面积", "0.25"}, {"面积", " 2.5 "}, {"面积", "1,000"},
      {"面积", "1e5"}, {"面积", "-1.5E-7"}, {"面积", "000123"}, {"面积", ".5"}, {"面积", "5."},
      {"面积", "9223372036854775807"}, {"面积", "9223372036854775808"},
      {"面积", "-9223372036854775808"}, {"面积", "-9223372036854775809"}, {"面积", "&H10"},
      {"面积", "+5"}, {"面积", "abc"}, {"面积", ""}, {"面积", "1e400"},
      {"备注", "it's"}, {"备注", "''"}, {"备注", ""}, {"备注", "a;b -- c /* d */ ?"}, {"备注", "小班 1 的备注"},
      {"备注", "x]y"}, {"调查时间", "2009-5-1"}, {"调查时间", ""}, {"调查时间", "not a date"},
      {"已发证", "True"}, {"已发证", ""},
  };
  // Counts the rows that came over taken apart, so that a builder which always fell back to the
  // text could not pass unnoticed. Of the nine pairs of table and other field only 图斑 with 备注 is
  // plain; it gives 30 values less "+5", which is 29.
  int split = 0;
  const QString tables[] = {QStringLiteral("图斑"), QStringLiteral("a]b"), QStringLiteral("x;y")};
  for (const QString& table : tables) {
    for (const Case& c : values) {
      for (const char* other : {"备注", "a]b", "c;d"}) {
        const QStringList fields = {QString::fromUtf8(other), QString::fromUtf8(c.field)};
        const QStringList given = {QStringLiteral("k"), QString::fromUtf8(c.value)};
        // Made anew for each row, so that a head of 0 can only come from this call.
        ado::jet::InsertRow row;
        const records::Statement st =
            records::InsertStatement(table, fields, given, types, records::BuildRules{true, false}, &row);
        ASSERT_TRUE(st.ok()) << c.value;
        // Names with a bracket or a semicolon, and the value "+5", stay with the statement's text;
        // there is then no row to compare.
        if (row.head == 0) continue;  // left to the text
        ++split;
        ado::jet::InsertRow read;
        // The dialect takes the same text apart on its own, and its result is the measure for the
        // builder's row.
        ASSERT_TRUE(ado::jet::SplitInsert(st.sql, &read)) << st.sql.toStdString();
        EXPECT_EQ(row.head, read.head) << st.sql.toStdString();
        ASSERT_EQ(row.items.size(), read.items.size()) << st.sql.toStdString();
        for (qsizetype i = 0; i < row.items.size(); ++i) {
          const auto &a = row.items[i], &b = read.items[i];
          // Compared as int so that GoogleTest can print the two values when they differ.
          EXPECT_EQ(int(a.kind), int(b.kind)) << st.sql.toStdString() << " item " << i;
          EXPECT_EQ(a.b, b.b) << st.sql.toStdString() << " item " << i;
          EXPECT_EQ(a.e, b.e) << st.sql.toStdString() << " item " << i;
          // An item carries its value according to its kind: integers are compared as numbers,
          // texts and reals by their text. For other kinds the kind itself and the place in the
          // statement are enough.
          if (a.kind == ado::jet::InsertRow::Literal::Integer) {
            EXPECT_EQ(a.integer, b.integer);
          }
          if (a.kind == ado::jet::InsertRow::Literal::Text || a.kind == ado::jet::InsertRow::Literal::Real) {
            EXPECT_EQ(a.text, b.text) << st.sql.toStdString() << " item " << i;
          }
        }
      }
    }
  }
  // Plain names and the values above but "+5" go over taken apart.
  EXPECT_EQ(split, int(std::size(values)) - 1);
}

// The plan of a batch hands the same rows over without their text: the text
// made from such a row is the statement InsertStatement writes, and its
// values are those the dialect reads from that text. One plan serves every
// case, so that what a row leaves in the kept items cannot reach the next.
TEST(InsertBuilder, APlansRowWithoutItsTextIsTheStatementTakenApart) {
  // Holds no rows; it is only there to tell the plan the types of the fields.
  ado::Recordset rs = ado::Recordset::New();
  // The same six fields are described twice, here by type words for InsertStatement and below by
  // type numbers for the plan. The two must agree, or the results would differ for reasons that
  // have nothing to do with the plan.
  const QHash<QString, QString> words = {
      {QStringLiteral("编号"), QStringLiteral("文本")}, {QStringLiteral("面积"), QStringLiteral("数字")},
      {QStringLiteral("序号"), QStringLiteral("数字")}, {QStringLiteral("备注"), QStringLiteral("文本")},
      {QStringLiteral("调查时间"), QStringLiteral("日期")}, {QStringLiteral("已发证"), QStringLiteral("Bool")}};
  for (const auto& [name, type] : {std::pair{"编号", 202}, {"面积", 5}, {"序号", 3}, {"备注", 203},
                                   {"调查时间", 7}, {"已发证", 11}})
    ASSERT_TRUE(rs.AppendField(QString::fromUtf8(name), type));
  const records::FieldTypeLookup types = [&](const QString& name, QString* word) {
    if (!words.contains(name)) return false;
    *word = words.value(name);
    return true;
  };
  const char* const numbers[] = {"12", "-0.25", "1,000", " 2.5 ", "000123", "1e5", "9223372036854775808",
                                 "abc", "", "+5", "&H10"};
  // Texts in UTF-8 of one, two, three and four bytes a character, and one
  // with a lone surrogate (which UTF-8 writes as a replacement character).
  const QString texts[] = {QStringLiteral("小班 1 的备注"), QStringLiteral("it's '' é"), QString(),
                           QStringLiteral("a;b -- c"), QString::fromUtf8("\xF0\x9F\x8C\xB2 林"),
                           QStringLiteral("x") + QChar(0xD800) + QStringLiteral("林")};
  // An ISO date with and without a time, no date at all, and a text that is not one.
  const char* const dates[] = {"2009-5-1", "", "not a date", "2009-05-01 00:00:00"};
  // Two lists with different fields in a different order. With the second target the plan has to
  // notice the change of fields while the table stays the same.
  const QStringList one = {QStringLiteral("编号"), QStringLiteral("面积"), QStringLiteral("备注"),
                           QStringLiteral("调查时间"), QStringLiteral("序号")},
                    other = {QStringLiteral("调查时间"), QStringLiteral("已发证"), QStringLiteral("编号"),
                             QStringLiteral("面积"), QStringLiteral("备注")};
  // A table whose name cannot go between brackets as one name goes as text.
  const std::pair<QString, QStringList> targets[] = {
      {QStringLiteral("图斑"), one}, {QStringLiteral("图斑"), other}, {QStringLiteral("x;y"), one}};
  // Plan and row are declared outside the loops on purpose and reused for all combinations; a new
  // pair for each would hide values left over from the row before.
  records::InsertPlan plan;
  ado::jet::InsertRow row;
  // inRow counts the rows handed over without text. Two of the three targets are plain, so 2 * 6
  // texts * 4 dates * (11 - 1) numbers = 480 of the 792 combinations are expected, the one number
  // left out being "+5".
  int inRow = 0, k = 0;
  for (const auto& [table, fields] : targets) {
    for (const char* number : numbers) {
      for (const QString& text : texts) {
        for (const char* date : dates) {
          ++k;
          QStringList given;
          for (const QString& f : fields) {
            const QString w = words.value(f);
            // The value is chosen by the type of the field. 编号 gets a new key in every round, and
            // the fields that are left, 备注 and 已发证, share the text.
            given << (w == QStringLiteral("数字")   ? QString::fromUtf8(number)
                      : w == QStringLiteral("日期") ? QString::fromUtf8(date)
                      : f == QStringLiteral("编号") ? QStringLiteral("P%1").arg(k)
                                                     : text);
          }
          const std::string label = given.join(QLatin1Char('|')).toStdString();
          // The reference: the same row built as text, without a row to fill.
          const records::Statement expected =
              records::InsertStatement(table, fields, given, types, records::BuildRules{true, false});
          const records::Statement st =
              plan.Build(table, fields, given, rs, records::BuildRules{true, false}, &row);
          ASSERT_TRUE(expected.ok() && st.ok()) << label;
          // The plan answers in one of two ways. Without inRow the statement is in sql and the row
          // is marked unused by a head of 0.
          if (!st.inRow) {
            EXPECT_EQ(st.sql, expected.sql) << label;
            EXPECT_EQ(row.head, 0) << label;
            continue;
          }
          ++inRow;
          // With inRow the text is not made at all; whoever needs it gets it from InsertText,
          // which must give the same statement character for character.
          EXPECT_TRUE(st.sql.isEmpty());
          ASSERT_EQ(ado::jet::InsertText(row), expected.sql) << label;
          ado::jet::InsertRow read;
          // The text is read back by the dialect, so that the items are checked as well and not
          // only the text made from them.
          ASSERT_TRUE(ado::jet::SplitInsert(expected.sql, &read)) << label;
          EXPECT_EQ(row.head, read.head) << label;
          ASSERT_EQ(row.items.size(), read.items.size()) << label;
          for (qsizetype i = 0; i < row.items.size(); ++i) {
            const auto &a = row.items[i], &b = read.items[i];
            ASSERT_EQ(int(a.kind), int(b.kind)) << label << " item " << i;
            if (a.kind == ado::jet::InsertRow::Literal::Integer) EXPECT_EQ(a.integer, b.integer) << label;
            if (a.kind == ado::jet::InsertRow::Literal::Text || a.kind == ado::jet::InsertRow::Literal::Real)
              EXPECT_EQ(a.text, b.text) << label << " item " << i;
          }
        }
      }
    }
  }
  // The rows of plain names go over taken apart but those with "+5".
  EXPECT_EQ(inRow, 2 * int(std::size(texts) * std::size(dates)) * (int(std::size(numbers)) - 1));
}

TEST_F(JetFixture, TextValuesRoundTripExactly) {
  // Quotes that must be doubled, a text of 10000 characters, both kinds of line end, and the signs
  // that would end a statement or begin a comment if they stood outside the quotes.
  const QString values[] = {QStringLiteral("O'Brien's ''x''"), QString(10000, QChar(u'林')),
                            QStringLiteral("line 1\r\nline 2\nline 3"), QStringLiteral("a;b -- c /* d */")};
  int k = 0;
  for (const QString& v : values) {
    const QString id = QString::number(++k);
    ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号"), QStringLiteral("备注")},
                               {id, v}, true));
    ado::Recordset rs;
    ASSERT_TRUE(mDb.Query(QStringLiteral("select 备注 from 图斑 where 编号='") + id + QLatin1Char('\''), rs));
    ASSERT_EQ(rs.RecordCount(), 1);
    // The comparison is exact: no blank trimmed, no line end changed and no long text cut.
    EXPECT_EQ(rs.Fields(0).Value().toString(), v);
  }
}

TEST_F(JetFixture, UnknownFieldOrShortValueListFailsAndWritesNothing) {
  ScriptedResponder box;
  // One answer is enough, because only the first of the failing calls passes the prompt flag.
  box.Msg(vb::vbOK);
  // The second name carries the rest of a statement. Names are looked up among the fields of the
  // table, and this one is not there, so the call fails instead of putting it into the text.
  EXPECT_FALSE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号"), QStringLiteral("面积) values(1);--")},
                              {QStringLiteral("a"), QStringLiteral("1")}, true));
  EXPECT_EQ(box.Prompts().size(), 1u);
  // Two fields but one value: the call fails rather than filling the gap with Null.
  EXPECT_FALSE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号"), QStringLiteral("面积")},
                              {QStringLiteral("a")}, false));
  EXPECT_FALSE(mDb.EditUpdate(QStringLiteral("图斑"), {QStringLiteral("没有")}, {QStringLiteral("a")},
                              QString(), false));
  EXPECT_FALSE(mDb.EditInsert(QStringLiteral("图斑"), {}, {}, false));
  // Checked once for all of the calls above: none of them left a row behind.
  EXPECT_EQ(Count(QStringLiteral("图斑")), 0);
}

// An insert that goes over taken apart has its text made only when it is
// asked for: it is still the last statement sent, whatever was built since.
TEST_F(JetFixture, LastStatementIsTheLastInsertSentThoughItsTextIsMadeLater) {
  const QString table = QStringLiteral("图斑");
  const QStringList fields = {QStringLiteral("编号"), QStringLiteral("面积")};
  // Writes down the statement expected for a pair of values; the area is inserted bare, so "Null"
  // can be passed as well.
  const auto text = [](const char* id, const char* area) {
    return QStringLiteral("insert into [图斑] ([编号],[面积])values('%1',%2)")
        .arg(QString::fromUtf8(id), QString::fromUtf8(area));
  };
  ASSERT_TRUE(mDb.EditInsert(table, fields, {QStringLiteral("a"), QStringLiteral("1")}));
  ASSERT_TRUE(mDb.EditInsert(table, fields, {QStringLiteral("b"), QStringLiteral("2.5")}));
  // Too few values: nothing is sent.
  EXPECT_FALSE(mDb.EditInsert(table, fields, {QStringLiteral("c")}, false));
  // The failed 'c' was built after 'b' but not sent, so it must not replace it.
  EXPECT_EQ(mDb.LastStatement(), text("b", "2.5"));
  // Asked a second time, since the text is made at the first request and has to stay the same
  // after that.
  EXPECT_EQ(mDb.LastStatement(), text("b", "2.5"));
  ASSERT_TRUE(mDb.Query(QStringLiteral("select * from 图斑"), true));
  EXPECT_EQ(mDb.LastStatement(), QStringLiteral("select * from 图斑"));
  // An insert the table refuses (a second "a") was still sent.
  ScriptedResponder box;
  box.Msg(vb::vbOK);
  // The empty area is written as Null, and the key 'a' is taken, so the database refuses the row
  // after the statement has been sent.
  EXPECT_FALSE(mDb.EditInsert(table, fields, {QStringLiteral("a"), QStringLiteral("")}, true));
  EXPECT_EQ(mDb.LastStatement(), text("a", "Null"));
  ASSERT_TRUE(mDb.EditInsert(table, fields, {QStringLiteral("d"), QStringLiteral("4")}));
  EXPECT_EQ(mDb.LastStatement(), text("d", "4"));
  // 'a', 'b' and 'd': the short list and the second 'a' added nothing.
  EXPECT_EQ(Count(QStringLiteral("图斑")), 3);
}

TEST_F(JetFixture, BuildersWithoutARecordsetFollowTheTablesFieldsAsTheyChange) {
  // A second connection to the same file, which can change the table without mDb running the
  // statement.
  VBDbOper other;
  ASSERT_TRUE(other.OpenDataBaseAccess(mPath, QString(), true));
  struct Step {
    const char* change;  // run before the insert; "other:" on the second connection
    const char* field, *value;
    const char* literal;  // as the insert writes the value; "" when it fails
  };
  // The literal shows which type the builder believed in. After the table is dropped and made
  // anew, 面积 is a text and 5 becomes '5'. 新 starts as a number, and once the other connection has
  // made it a text, 7 becomes '7'. Types remembered from an earlier insert would give a bare
  // number in both places.
  const Step steps[] = {
      {"", "面积", "1", "1"},
      {"", "面积", "2", "2"},  // the types known from the first insert
      {"other:alter table 图斑 add column 新 Long", "新", "3", "3"},
      {"drop table 图斑", "面积", "4", ""},
      {"create table 图斑 (编号 Text(20), 面积 Text(20))", "面积", "5", "'5'"},
      {"alter table 图斑 add column 新 Double", "新", "6", "6"},
      {"other:alter table 图斑 alter column 新 Text(10)", "新", "7", "'7'"},
  };
  ScriptedResponder box;
  // Raised in every step, the failing one too, so no two rows share a key.
  int k = 0;
  for (const Step& st : steps) {
    const QString change = QString::fromUtf8(st.change);
    if (change.startsWith(QLatin1String("other:"))) {
      // Skips the six characters of "other:" and sends the rest over the second connection.
      ASSERT_TRUE(other.Query(change.mid(6), true));
    } else if (!change.isEmpty()) {
      ASSERT_TRUE(mDb.Query(change, true));
    }
    const QString id = QString::number(++k);
    const QString literal = QString::fromUtf8(st.literal);
    if (literal.isEmpty()) {
      box.Msg(vb::vbOK);  // the probe's error: no such table
      EXPECT_FALSE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号"), QString::fromUtf8(st.field)},
                                  {id, QString::fromUtf8(st.value)}, false)) << st.change;
      // Nothing was inserted, so there is no statement to compare.
      continue;
    }
    EXPECT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号"), QString::fromUtf8(st.field)},
                               {id, QString::fromUtf8(st.value)}, true)) << st.change;
    EXPECT_EQ(mDb.LastStatement(), QStringLiteral("insert into [图斑] ([编号],[") + QString::fromUtf8(st.field) +
                                       QStringLiteral("])values('") + id + QStringLiteral("',") + literal +
                                       QLatin1Char(')'))
        << st.change;
  }
}

TEST_F(JetFixture, EditUpdateChangesOnlyTheRowsOfTheCondition) {
  // Both rows start with the same area, so the counts below depend only on which rows each update
  // reached.
  for (const char* id : {"a", "b"})
    ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号"), QStringLiteral("面积")},
                               {QString::fromUtf8(id), QStringLiteral("1")}));
  ASSERT_TRUE(mDb.EditUpdate(QStringLiteral("图斑"), {QStringLiteral("面积")}, {QStringLiteral("2")},
                             QStringLiteral("编号='a'")));
  EXPECT_EQ(Count(QStringLiteral("select * from 图斑 where 面积=2")), 1);
  // A condition of blanks alone counts as no condition, and the update reaches both rows. A caller
  // that loses its condition changes the whole table.
  ASSERT_TRUE(mDb.EditUpdate(QStringLiteral("图斑"), {QStringLiteral("面积")}, {QStringLiteral("3")},
                             QStringLiteral("  ")));
  EXPECT_EQ(Count(QStringLiteral("select * from 图斑 where 面积=3")), 2);
  // Only a Boolean field: nothing to assign, the builder fails.
  EXPECT_FALSE(mDb.EditUpdate(QStringLiteral("图斑"), {QStringLiteral("已发证")}, {QStringLiteral("True")},
                              QString(), false));
}

TEST_F(JetFixture, EqualRecordComparesTheNamedFieldsAndLeavesOutTheRecordItself) {
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"),
                             {QStringLiteral("编号"), QStringLiteral("面积"), QStringLiteral("备注")},
                             {QStringLiteral("x"), QStringLiteral("5"), QStringLiteral("it's")}));
  // fields and values belong together by position; the list passed after them only picks which of
  // the pairs are compared.
  const QStringList fields = {QStringLiteral("编号"), QStringLiteral("面积"), QStringLiteral("备注")};
  const QStringList values = {QStringLiteral("y"), QStringLiteral("5"), QStringLiteral("it's")};
  // 不在列表中 is not among the fields and is skipped, so 备注 alone decides. The key differs ('y'
  // against 'x'), but it is not among the names compared.
  EXPECT_TRUE(mDb.EqualRecord(QStringLiteral("图斑"), fields, values,
                              {QStringLiteral("备注"), QStringLiteral("不在列表中")}));
  EXPECT_EQ(mDb.LastStatement(), QStringLiteral("select * from 图斑 where  备注='it''s'"));
  // The only row that matches is 'x' itself, and the added condition excludes it. This is how a
  // record being edited avoids being reported as its own duplicate.
  EXPECT_FALSE(mDb.EqualRecord(QStringLiteral("图斑"), fields, values,
                               {QStringLiteral("备注"), QStringLiteral("面积")}, QStringLiteral("编号<>'x'")));
  EXPECT_EQ(mDb.LastStatement(),
            QStringLiteral("select * from 图斑 where  备注='it''s' and 面积=5 and 编号<>'x'"));
  // An empty number compares with =null: never a duplicate.
  EXPECT_FALSE(mDb.EqualRecord(QStringLiteral("图斑"), fields, {QStringLiteral("y"), QString(), QString()},
                               {QStringLiteral("面积")}));
  // None of the names is among the fields, so there is nothing to compare. The answer is False,
  // not a match with whatever row the table holds.
  EXPECT_FALSE(mDb.EqualRecord(QStringLiteral("图斑"), fields, values, {QStringLiteral("不在列表中")}, QString(),
                               false));
}

TEST_F(JetFixture, PurposeValuesLooksUpOneFieldByAnother) {
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"),
                             {QStringLiteral("编号"), QStringLiteral("面积"), QStringLiteral("备注")},
                             {QStringLiteral("x'1"), QStringLiteral("5"), QStringLiteral(" 备注一 ")}));
  // The quote in the key is doubled for the search, and the value found comes back without its
  // outer blanks.
  EXPECT_EQ(mDb.PurposeValues(QStringLiteral("图斑"), QStringLiteral("编号"), QStringLiteral("x'1"),
                              QStringLiteral("备注")),
            QStringLiteral("备注一"));
  // The key is written by the type of its field, so 5 is compared as a number. The value returned
  // keeps its inner quote.
  EXPECT_EQ(mDb.PurposeValues(QStringLiteral("图斑"), QStringLiteral("面积"), QStringLiteral("5"),
                              QStringLiteral("编号")),
            QStringLiteral("x'1"));
  // "five" is no number and matches nothing; the result is empty, as for the key that does not
  // exist below.
  EXPECT_EQ(mDb.PurposeValues(QStringLiteral("图斑"), QStringLiteral("面积"), QStringLiteral("five"),
                              QStringLiteral("编号")),
            QString());
  EXPECT_EQ(mDb.PurposeValues(QStringLiteral("图斑"), QStringLiteral("编号"), QStringLiteral("none"),
                              QStringLiteral("备注")),
            QString());
  // A NULL value is a failure, shown with the prompt flag.
  ScriptedResponder box;
  box.Msg(vb::vbOK);
  // The row is found, but its date was never set. The caller gets the same empty text as for a
  // missing row, so only the box tells the two apart.
  EXPECT_EQ(mDb.PurposeValues(QStringLiteral("图斑"), QStringLiteral("编号"), QStringLiteral("x'1"),
                              QStringLiteral("调查时间"), true),
            QString());
}

TEST(TypeTables, WordsNumbersAndOperators) {
  VBDbOper db;
  // The second argument picks what is returned for a type number: 2 gives the word the builders
  // use, 3 gives another number.
  EXPECT_EQ(db.ReturnDataType(135, 2).toString(), QStringLiteral("日期"));
  EXPECT_EQ(db.ReturnDataType(204, 3).toInt(), 17);
  EXPECT_EQ(db.ReturnDataType(202, 2).toString(), QStringLiteral("文本"));
  EXPECT_EQ(db.ReturnDataType(131, 2).toString(), QStringLiteral("数字"));
  // A type number without an entry gives an invalid variant, and so does a form without one in the
  // next line.
  EXPECT_FALSE(db.ReturnDataType(12, 2).isValid());
  EXPECT_FALSE(db.ReturnDataType(3, 1).isValid());
  EXPECT_EQ(db.ReturnMoType(23, 2).toString(), QStringLiteral("面"));
  EXPECT_EQ(db.ReturnMoType(24, 3).toString(), QStringLiteral("Points collection"));
  // The blanks on both sides are part of the result, so it can be put straight between a field and
  // a value.
  EXPECT_EQ(db.ReturnOperationSymbol(QStringLiteral("不包含")), QStringLiteral(" not like "));
  EXPECT_EQ(db.ReturnOperationSymbol(QStringLiteral("小于等于")), QStringLiteral(" <= "));
  // An unknown word gives an empty text, which a caller has to check for before building a
  // condition with it.
  EXPECT_EQ(db.ReturnOperationSymbol(QStringLiteral("包括")), QString());
}

TEST_F(JetFixture, CompactRefusesAFileThatAConnectionHoldsSoItsLaterWritesAreKept) {
  // The fixture's connection is in the middle of a batch on the file.
  ASSERT_TRUE(mDb.Connection.BeginTrans());
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号")}, {QStringLiteral("before")}));
  // Has no connection of its own, so what stops the compacting is the hold that mDb has on the
  // file.
  VBDbOper other;
  {
    testing_support::ScriptedResponder box;
    box.Msg(vb::vbOK);
    EXPECT_FALSE(other.CompactAccessDatabase(mPath, QString(), true));
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_TRUE(box.Prompts()[0].prompt.contains(QStringLiteral("不能压缩")));
    EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("错误提示"));
    EXPECT_EQ(box.Prompts()[0].buttons, int(vb::vbInformation));
  }
  // The refusal comes without leaving the scratch copy next to the database.
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("林权.~fpd"))));
  // Written after the refusal, in the same batch. Had the file been replaced meanwhile, this row
  // would have gone to the old one and been lost.
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号")}, {QStringLiteral("later")}));
  EXPECT_TRUE(mDb.Connection.CommitTrans());
  // Its own open connection holds the file too; without a prompt nothing is said.
  EXPECT_FALSE(mDb.CompactAccessDatabase(mPath, QString(), false));
  // Only when the last connection lets go of the file can it be replaced.
  mDb.CloseDataBase();
  EXPECT_TRUE(other.CompactAccessDatabase(mPath, QString(), false));
  // 'before' and 'later' are both in the compacted file.
  EXPECT_EQ(Count(QStringLiteral("图斑")), 2);
}

TEST_F(JetFixture, CompactReplacesTheFileAndKeepsItsRows) {
  ASSERT_TRUE(mDb.EditInsert(QStringLiteral("图斑"), {QStringLiteral("编号")}, {QStringLiteral("a")}));
  // The object's own connection would make the call refuse, so it is closed first.
  mDb.CloseDataBase();
  EXPECT_TRUE(mDb.CompactAccessDatabase(mPath, QString(), false));
  // The scratch copy has taken the place of the database and is not left beside it.
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("林权.~fpd"))));
  EXPECT_EQ(Count(QStringLiteral("图斑")), 1);
  // A base name with a dot is left alone.
  EXPECT_TRUE(mDb.CompactAccessDatabase(Path(QStringLiteral("a.b.mdb")), QString(), false));
}

}  // namespace
