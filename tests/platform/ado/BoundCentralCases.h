#pragma once
// Bound values on a central database (the PostgreSQL server of ./test.sh or
// the embedded file standing in for it): the statements the register runs
// on qovantrel.Forest_Card, with values that would break a statement written
// as text. `unit` is a UnitID of the caller's own; its rows are removed
// afterwards.

#include <gtest/gtest.h>

#include "platform/ado/Connection.h"

namespace adotest {

inline void ExpectBoundStatementsOnTheCard(ado::Connection& db, const QString& unit) {
  const QString insert = QStringLiteral(
      "insert into qovantrel.Forest_Card (UnitID,Code,Year,SystemID,SuMu,GaCha,Name) "
      "values(?,?,?,?,?,?,?)");
  const QString hostile = QStringLiteral("x' or '1'='1");
  qint64 n = 0;
  ASSERT_TRUE(db.Execute(insert,
                         {unit, qint64(1), 2009, QStringLiteral("o'k"), QStringLiteral("苏木;--"),
                          QVariant(), hostile},
                         &n))
      << db.LastError().Description.toStdString();
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(db.Execute(insert, {unit, 2, QVariant(), QStringLiteral("id2"), QString(),
                                  QStringLiteral("嘎查"), QStringLiteral("林")}))
      << db.LastError().Description.toStdString();
  // The unique key (UnitID, Code) holds with bound values too.
  EXPECT_FALSE(db.Execute(insert, {unit, 2, 2010, QStringLiteral("id3"), QString(), QString(), QString()}));
  EXPECT_EQ(db.LastError().Number, ado::DB_E_INTEGRITYVIOLATION);

  const QString select = QStringLiteral(
      "select Code,Year,SystemID,SuMu,GaCha,Name from qovantrel.Forest_Card "
      "where UnitID=? and (Code=? or SystemID=?) order by Code");
  ado::Recordset rs;
  ASSERT_TRUE(db.OpenRecordset(select, {unit, 9, QStringLiteral("o'k")}, &rs))
      << db.LastError().Description.toStdString();
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(QStringLiteral("Code")).Value().toInt(), 1);
  EXPECT_EQ(rs.Fields(QStringLiteral("Year")).Value().toInt(), 2009);
  EXPECT_EQ(rs.Fields(QStringLiteral("SuMu")).Value().toString(), QStringLiteral("苏木;--"));
  EXPECT_TRUE(rs.Fields(QStringLiteral("GaCha")).Value().isNull());
  EXPECT_EQ(rs.Fields(QStringLiteral("Name")).Value().toString(), hostile);
  // A value that reads as SQL matches no row; a number compares as a number.
  ASSERT_TRUE(db.OpenRecordset(select, {hostile, 1, hostile}, &rs));
  EXPECT_EQ(rs.RecordCount(), 0);
  ASSERT_TRUE(db.OpenRecordset(
      QStringLiteral("select Code from qovantrel.Forest_Card where UnitID=? and Code<? order by Code"),
      {unit, qint64(2)}, &rs)) << db.LastError().Description.toStdString();
  EXPECT_EQ(rs.RecordCount(), 1);

  ASSERT_TRUE(db.Execute(QStringLiteral("update qovantrel.Forest_Card set Year=?,Name=? "
                                        "where UnitID=? and Code=?"),
                         {2011, QStringLiteral("新'名"), unit, 2}, &n))
      << db.LastError().Description.toStdString();
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(db.OpenRecordset(select, {unit, 2, QString()}, &rs));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(QStringLiteral("Year")).Value().toInt(), 2011);
  EXPECT_EQ(rs.Fields(QStringLiteral("Name")).Value().toString(), QStringLiteral("新'名"));

  // Marks and values differing in number: a failed command, not a lost
  // connection (which would be retried).
  EXPECT_FALSE(db.Execute(QStringLiteral("delete from qovantrel.Forest_Card where UnitID=? and Code=?"),
                          {unit}));
  EXPECT_EQ(db.LastError().Number, ado::DB_E_ERRORSINCOMMAND);
  EXPECT_FALSE(db.OpenRecordset(select, {unit, 1}, &rs));
  EXPECT_EQ(db.LastError().Number, ado::DB_E_ERRORSINCOMMAND);

  ASSERT_TRUE(db.Execute(QStringLiteral("delete from qovantrel.Forest_Card where UnitID=?"), {unit}, &n));
  EXPECT_EQ(n, 2);
}

}  // namespace adotest
