#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/ado/Connection.h"
#include "platform/ado/JetFile.h"

namespace {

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

}  // namespace
