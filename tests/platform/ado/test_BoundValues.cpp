#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include "platform/ado/Connection.h"
#include "platform/ado/JetFile.h"
#include "tests/platform/ado/BoundCentralCases.h"

namespace {

// A Jet file with two small tables of the register's shape.
class BoundJet : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString path = mDir.filePath(QStringLiteral("t.fpd"));
    QString error;
    ASSERT_TRUE(ado::jet::CreateDatabaseFile(path, &error)) << error.toStdString();
    ASSERT_TRUE(mDb.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"
                                        "Jet OLEDB:Database password=Null")
                             .arg(path)));
    for (const char* sql :
         {"create table 林户 (编号 VarChar(50) primary key, 组社 VarChar(50), 序号 Long)",
          "create table 林户图斑 (林户编号 VarChar(50), 图斑编号 VarChar(50), 序号 Long, "
          "面积 Double, 时间 DateTime)",
          "insert into 林户 values ('H1', '一组', 1)", "insert into 林户 values ('H2', '二组', 2)",
          "insert into 林户图斑 values ('H1', 'P1', 1, 1.5, #2009/5/1#)",
          "insert into 林户图斑 values ('H2', 'P2', 1, 2, #2010/3/5#)"})
      ASSERT_TRUE(mDb.Execute(QString::fromUtf8(sql))) << sql;
  }
  QString Rows(const QString& sql) {
    ado::Recordset rs;
    if (!mDb.OpenRecordset(sql, &rs)) return QStringLiteral("<fail>");
    QStringList rows;
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList row;
      for (int i = 0; i < rs.FieldCount(); ++i) {
        const QVariant v = rs.Fields(i).Value();
        row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
      }
      rows << row.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
  }

  // A statement run with its values, then a query and the rows it must give.
  struct ExecCase {
    const char* sql;
    QVariantList params;
    const char* check;
    const char* rows;
  };
  void RunInOrder(std::initializer_list<ExecCase> cases) {
    for (const ExecCase& c : cases) {
      ASSERT_TRUE(mDb.Execute(QString::fromUtf8(c.sql), c.params))
          << c.sql << ": " << mDb.LastError().Description.toStdString();
      EXPECT_EQ(Rows(QString::fromUtf8(c.check)), QString::fromUtf8(c.rows)) << c.sql;
    }
  }

  QTemporaryDir mDir;
  ado::Connection mDb;
};

// Each value reaches its own mark, also where the dialect adapter rewrites
// the statement and moves its parts (the join's condition after the set
// clause, & into ||, select … into into create table … as).
TEST_F(BoundJet, ExecutedStatementsTakeTheirValuesAsValuesInOrder) {
  RunInOrder({
      {"insert into 林户 (编号, 组社, 序号) values (?, ?, ?)",
       {QStringLiteral("o'k"), QStringLiteral("x' or '1'='1"), 7}, "select * from 林户 where 编号 = 'o''k'",
       "o'k|x' or '1'='1|7"},
      {"insert into 林户 values (?, ?, ?)", {QStringLiteral("H3"), QVariant(), QStringLiteral("8")},
       "select 组社, 序号 + 1 from 林户 where 编号 = 'H3'", "<null>|9"},
      {"update 林户 set 组社 = ? where 编号 = ? and 序号 = ?", {QStringLiteral("三组"), QStringLiteral("H1"), 1},
       "select 组社 from 林户 where 编号 = 'H1'", "三组"},
      {"delete from 林户 where 编号 = ?", {QStringLiteral("H1' or '1'='1")}, "select count(*) from 林户", "4"},
      {"delete from 林户 where 编号 = ?", {QStringLiteral("H2")}, "select 编号, 组社, 序号 from 林户 order by 编号",
       "H1|三组|1;H3|<null>|8;o'k|x' or '1'='1|7"},
  });
}

TEST_F(BoundJet, RewrittenStatementsKeepEachValueAtItsMark) {
  RunInOrder({
      // The join's condition comes after the set clause once rewritten.
      {"update 林户 inner join 林户图斑 on 林户.编号 = 林户图斑.林户编号 and 林户图斑.图斑编号 = ? "
       "set 林户.组社 = ? where 林户图斑.序号 = ?",
       {QStringLiteral("P2"), QStringLiteral("新组"), 1}, "select 编号, 组社 from 林户 order by 编号",
       "H1|一组;H2|新组"},
      {"update 林户 set 组社 = ? & 组社 & ? where 编号 = ?",
       {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("H1")}, "select 组社 from 林户 where 编号 = 'H1'",
       "<一组>"},
      {"delete 林户图斑 from 林户图斑 where 林户编号 = ? and 时间 < #2010/1/1#", {QStringLiteral("H1")},
       "select 图斑编号 from 林户图斑", "P2"},
      {"select 编号, 组社 & ? as 名称 into 备份 from 林户 where 编号 <> ?",
       {QStringLiteral("户"), QStringLiteral("H2")}, "select * from 备份", "H1|<一组>户"},
      // A ? inside a text literal is no mark.
      {"update 林户 set 组社 = '?' where 编号 = ?", {QStringLiteral("H2")},
       "select 组社 from 林户 where 编号 = 'H2'", "?"},
  });
}

// Numbers and dates are stored as their literals would be.
TEST_F(BoundJet, BoundValuesAreStoredAsTheirLiteralsWouldBe) {
  ASSERT_TRUE(mDb.Execute(QStringLiteral("insert into 林户图斑 values (?, ?, ?, ?, ?)"),
                          {QStringLiteral("H9"), QStringLiteral("P9"), qint64(3), 2.25,
                           QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6))}));
  ASSERT_TRUE(mDb.Execute(
      QStringLiteral("insert into 林户图斑 values ('H8', 'P8', 3, 2.25, #2011/2/3 04:05:06#)")));
  EXPECT_EQ(Rows(QStringLiteral("select 序号 * 2, 面积 * 2, 时间, typeof(序号), typeof(时间) from 林户图斑 "
                                "where 林户编号 in ('H8', 'H9') order by 林户编号")),
            QStringLiteral("6|4.5|2011-02-03T04:05:06.000|integer|text;6|4.5|2011-02-03T04:05:06.000|integer|text"));
}

// Bound texts are stored as their UTF-8, each whole beside the others of
// its row, an empty text as an empty text; a lone surrogate is written as
// QString::toUtf8 writes it.
TEST_F(BoundJet, BoundTextsAreStoredAsGiven) {
  const QString longText = QString(3000, QChar(u'林')) + QStringLiteral("end");
  const struct {
    QVariant a, b;
  } rows[] = {
      {QStringLiteral("短"), longText},
      {QString(), QStringLiteral("")},
      {QStringLiteral("😀 x"), QString::fromUtf16(u"a\xD800" u"b")},
      {QString::fromUtf16(u"\xDC00"), 7},
  };
  int n = 0;
  for (const auto& r : rows)
    ASSERT_TRUE(mDb.Execute(QStringLiteral("insert into 林户 (编号, 组社, 序号) values (?, ?, ?)"),
                            {r.a, r.b, ++n}))
        << n;
  ado::Recordset rs;
  ASSERT_TRUE(mDb.OpenRecordset(QStringLiteral("select 编号, 组社, 编号 is null, 组社 is null from 林户 "
                                               "where 序号 <= 4 and 编号 not like 'H_' order by 序号"),
                                &rs));
  for (const auto& r : rows) {
    ASSERT_FALSE(rs.Eof());
    const auto stored = [](const QVariant& v) { return QString::fromUtf8(v.toString().toUtf8()); };
    EXPECT_EQ(rs.Fields(0).Value().toString(), stored(r.a));
    EXPECT_EQ(rs.Fields(1).Value().toString(), stored(r.b));
    EXPECT_EQ(rs.Fields(2).Value().toInt() + rs.Fields(3).Value().toInt(), 0);
    rs.MoveNext();
  }
  EXPECT_TRUE(rs.Eof());
}

// As many values as marks, or the statement does not run.
TEST_F(BoundJet, MarksAndValuesDifferingInNumberFail) {
  const struct {
    const char* sql;
    QVariantList params;
  } cases[] = {
      {"delete from 林户 where 编号 = ? or 编号 = ?", {QStringLiteral("H1")}},
      {"delete from 林户 where 编号 = ?", {QStringLiteral("H1"), QStringLiteral("H2")}},
      {"delete from 林户 where 编号 = '?'", {QStringLiteral("H1")}},
      {"delete from 林户 where 编号 = ?1", {QStringLiteral("H1")}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(mDb.Execute(QString::fromUtf8(c.sql), c.params)) << c.sql;
    EXPECT_EQ(mDb.LastError().Number, ado::DB_E_ERRORSINCOMMAND) << c.sql;
    ado::Recordset rs;
    EXPECT_FALSE(mDb.OpenRecordset(QStringLiteral("select * from 林户 where 编号 = ? or 编号 = ?"),
                                   {QStringLiteral("H1")}, &rs));
  }
  EXPECT_EQ(Rows(QStringLiteral("select count(*) from 林户")), QStringLiteral("2"));
}

// A statement run row after row takes each run's own values, also when the
// caller alternates texts or changes a text in place between runs; one that
// cannot run is refused alike each time.
TEST_F(BoundJet, StatementsRunAgainTakeEachRunsValues) {
  QString insert = QStringLiteral("insert into 林户 (编号, 序号) values (?, ?)");
  const QString update = QStringLiteral("update 林户 set 组社 = ? where 编号 = ?");
  for (int i = 3; i <= 6; ++i) {
    ASSERT_TRUE(mDb.Execute(update, {QStringLiteral("组%1").arg(i - 1), QStringLiteral("H%1").arg(i - 1)}));
    ASSERT_TRUE(mDb.Execute(insert, {QStringLiteral("H%1").arg(i), i}));
  }
  // The same string, of the same length, now names another column.
  insert.replace(QStringLiteral("序号"), QStringLiteral("组社"));
  ASSERT_TRUE(mDb.Execute(insert, {QStringLiteral("H7"), QStringLiteral("七组")}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(mDb.Execute(update, {QStringLiteral("x")}));
    EXPECT_EQ(mDb.LastError().Description, QStringLiteral("The statement has 2 parameter marks for 1 values."));
    EXPECT_FALSE(mDb.Execute(QStringLiteral("update 林户 set 组社 = ?1 where 编号 = ?"),
                             {QStringLiteral("x"), QStringLiteral("H3")}));
    EXPECT_EQ(mDb.LastError().Number, ado::DB_E_ERRORSINCOMMAND);
  }
  EXPECT_EQ(Rows(QStringLiteral("select 编号, 组社, 序号 from 林户 order by 编号")),
            QStringLiteral("H1|一组|1;H2|组2|2;H3|组3|3;H4|组4|4;H5|组5|5;H6|<null>|6;H7|七组|<null>"));
}

// A forward-only read gives the rows, values and column names a recordset of
// the same query holds (dates and expression columns typed alike), stops
// when told, and reports a failure without giving a row.
TEST_F(BoundJet, ReadRowsGivesWhatARecordsetHolds) {
  ASSERT_TRUE(mDb.Execute(QStringLiteral("insert into 林户图斑 values ('H1', 'P3', 2, Null, Null)")));
  const struct {
    const char* sql;
    QVariantList params;
    const char* literal;  // the same query with its values written in
  } cases[] = {
      {"select 林户.编号, 组社, 图斑编号, 面积, 时间, IIf(面积 is null, Null, 时间) as 日期 "
       "from 林户 inner join 林户图斑 on 林户.编号 = 林户图斑.林户编号 where 组社 <> ? "
       "order by 图斑编号 desc",
       {QStringLiteral("x' or '1'='1")},
       "select 林户.编号, 组社, 图斑编号, 面积, 时间, IIf(面积 is null, Null, 时间) as 日期 "
       "from 林户 inner join 林户图斑 on 林户.编号 = 林户图斑.林户编号 where 组社 <> 'x'' or ''1''=''1' "
       "order by 图斑编号 desc"},
      {"select 编号 from 林户 where 编号 = ?", {QStringLiteral("none")},
       "select 编号 from 林户 where 编号 = 'none'"},
  };
  for (const auto& c : cases) {
    QStringList columns, rows;
    ASSERT_TRUE(mDb.ReadRows(QString::fromUtf8(c.sql), c.params, &columns,
                             [&](const QVector<QVariant>& values) {
                               QStringList row;
                               for (const QVariant& v : values)
                                 row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                               rows << row.join(QLatin1Char('|'));
                               return true;
                             }))
        << c.sql << ": " << mDb.LastError().Description.toStdString();
    EXPECT_EQ(rows.join(QLatin1Char(';')), Rows(QString::fromUtf8(c.literal))) << c.sql;
    ado::Recordset rs;
    ASSERT_TRUE(mDb.OpenRecordset(QString::fromUtf8(c.literal), &rs));
    QStringList names;
    for (int i = 0; i < rs.FieldCount(); ++i) names << rs.Fields(i).Name();
    EXPECT_EQ(columns, names) << c.sql;
  }

  int seen = 0;
  EXPECT_TRUE(mDb.ReadRows(QStringLiteral("select * from 林户图斑"), {}, nullptr,
                           [&](const QVector<QVariant>&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);

  seen = 0;
  EXPECT_FALSE(mDb.ReadRows(QStringLiteral("select * from 无此表 where 编号 = ?"), {QStringLiteral("H1")},
                            nullptr, [&](const QVector<QVariant>&) { return ++seen > 0; }));
  EXPECT_EQ(seen, 0);
  EXPECT_NE(mDb.LastError().Number, 0);
}

// Values bound to a query's parameter marks are compared as values: quotes
// and wildcards in them change nothing in the statement.
TEST(BoundValues, AQueryTakesItsValuesAsValues) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.fpd"));
  QString error;
  ASSERT_TRUE(ado::jet::CreateDatabaseFile(path, &error)) << error.toStdString();
  ado::Connection db;
  ASSERT_TRUE(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"
                                     "Jet OLEDB:Database password=Null")
                          .arg(path)));
  ASSERT_TRUE(db.Execute(QStringLiteral("create table T (编号 VarChar(50), 名称 VarChar(50))")));
  ASSERT_TRUE(db.Execute(QStringLiteral(
      "insert into T values ('150121', 'a'), ('150122', 'b'), ('o''k', 'c'), ('1501%', 'd')")));

  const struct {
    const char* sql;
    QVariantList params;
    int rows;
  } cases[] = {
      {"select * from T where 编号 = ?", {QStringLiteral("o'k")}, 1},
      {"select * from T where 编号 = ?", {QStringLiteral("x' or '1'='1")}, 0},
      {"select * from T where 编号 like ? and 名称 <> ?", {QStringLiteral("1501%"), QStringLiteral("a")}, 2},
      {"select * from T where 编号 = ?", {QStringLiteral("1501%")}, 1},
      {"select * from T where 编号 = ?", {QVariant()}, 0},
  };
  for (const auto& c : cases) {
    ado::Recordset rs;
    ASSERT_TRUE(db.OpenRecordset(QString::fromUtf8(c.sql), c.params, &rs))
        << c.sql << ": " << db.LastError().Description.toStdString();
    EXPECT_EQ(rs.RecordCount(), c.rows) << c.sql;
  }
  // The same statement with other values: the kept statement is bound anew.
  ado::Recordset rs;
  ASSERT_TRUE(db.OpenRecordset(QStringLiteral("select 名称 from T where 编号 = ?"),
                               {QStringLiteral("150122")}, &rs));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("b"));
}

// The embedded file that stands in for the central server binds as the
// server does.
TEST(BoundValues, TheEmbeddedCentralDatabaseTakesBoundValues) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("central.db"));
  QString error;
  ASSERT_TRUE(ado::jet::CreateDatabaseFile(file, &error)) << error.toStdString();
  ado::RegisterServer(QStringLiteral("bound.embedded"), {QString(), QString(), 0, QString(), file,
                                                         QStringLiteral("qovantrel")});
  ado::Connection db;
  ASSERT_TRUE(db.Open(QStringLiteral("Provider=SQLOLEDB.1;Password=x;User ID=u;Data Source=bound.embedded")))
      << db.LastError().Description.toStdString();
  ASSERT_TRUE(db.Execute(QStringLiteral(
      "create table qovantrel.Forest_Card (UnitID VarChar(20) NOT NULL, Code Integer, Year Integer, "
      "SystemID VarChar(50), SuMu VarChar(100), GaCha VarChar(100), Name VarChar(255), "
      "UNIQUE (UnitID, Code))")));
  adotest::ExpectBoundStatementsOnTheCard(db, QStringLiteral("150102"));
  db.Close();
  ado::UnregisterServer(QStringLiteral("bound.embedded"));
}

}  // namespace
