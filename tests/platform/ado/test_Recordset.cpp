/*
 * Tests a recordset built by hand with no connection: Numbers fills one integer column with 1 to n
 * and hands it back on its first row; the tests then move, delete or copy and check which row the
 * fields read.
 */
#include <gtest/gtest.h>

#include "platform/ado/Recordset.h"

namespace {
ado::Recordset Numbers(int n) {
  ado::Recordset rs = ado::Recordset::New();
  rs.AppendField(QStringLiteral("n"), ado::adInteger);
  rs.Open();
  for (int i = 1; i <= n; ++i) {
    rs.AddNew();
    // The field was appended as n, so this also relies on name lookup ignoring case.
    rs.Fields(QStringLiteral("N")).SetValue(i);
    rs.Update();
  }
  // Rewinds so that callers start on row 1; with n = 0 there is no row to go to.
  rs.MoveFirst();
  return rs;
}
}  // namespace

TEST(Recordset, EmptyRecordsetIsAtBothEnds) {
  ado::Recordset rs = Numbers(0);
  EXPECT_TRUE(rs.Eof());
  EXPECT_TRUE(rs.Bof());
  EXPECT_EQ(rs.RecordCount(), 0);
  bool ok = true;
  EXPECT_FALSE(rs.Fields(0).Value(&ok).isValid());
  EXPECT_FALSE(ok);
  EXPECT_FALSE(rs.Delete());
}

TEST(Recordset, MovesAndFieldsFollowTheCurrentRow) {
  ado::Recordset rs = Numbers(3);
  ado::Field f = rs.Fields(0);
  int sum = 0;
  for (; !rs.Eof(); rs.MoveNext()) sum += f.Value().toInt();
  EXPECT_EQ(sum, 6);
  rs.MoveLast();
  EXPECT_EQ(rs.AbsolutePosition(), 3);
  rs.MovePrevious();
  EXPECT_EQ(f.Value().toInt(), 2);
  // From row 2 this reaches row 1; the next call passes it, where the position is -1, not 0.
  rs.MovePrevious();
  rs.MovePrevious();
  EXPECT_TRUE(rs.Bof());
  EXPECT_EQ(rs.AbsolutePosition(), -1);
}

TEST(Recordset, DeleteLeavesTheNextRowCurrent) {
  ado::Recordset rs = Numbers(3);
  rs.MoveNext();
  ASSERT_TRUE(rs.Delete());
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.Fields(0).Value().toInt(), 3);
}

TEST(Recordset, CopiesShareOneRecordsetAndNothingIsNothing) {
  ado::Recordset a = Numbers(2);
  ado::Recordset b = a;
  b.MoveNext();
  EXPECT_EQ(a.Fields(0).Value().toInt(), 2);
  EXPECT_TRUE(ado::Recordset().IsNothing());
  EXPECT_TRUE(a.Fields(QStringLiteral("missing")).IsNothing());
  EXPECT_FALSE(a.AppendField(QStringLiteral("late"), ado::adInteger));  // open
}
