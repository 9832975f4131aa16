/*
 * Checks the picker's two modes: with a check box an empty value means no date, and without one an
 * empty or unreadable value is refused and the old date stays.
 */
#include <gtest/gtest.h>

#include "platform/ctl/DTPicker.h"

using ctl::DTPicker;

TEST(DTPicker, WithCheckBoxUncheckedMeansNoDate) {
  DTPicker p;
  p.SetCheckBox(true);
  ASSERT_TRUE(p.SetValue(QDate(2008, 5, 12)));
  EXPECT_EQ(p.Value(), QVariant(QDate(2008, 5, 12)));
  EXPECT_TRUE(p.SetValue(QVariant()));
  EXPECT_TRUE(p.Value().isNull());
  EXPECT_FALSE(p.Value().isValid());
  // A date checks the box again.
  ASSERT_TRUE(p.SetValue(QStringLiteral("2010-01-02")));
  EXPECT_EQ(p.Value(), QVariant(QDate(2010, 1, 2)));
}

TEST(DTPicker, WithoutCheckBoxAlwaysHoldsADate) {
  DTPicker p;
  ASSERT_TRUE(p.SetValue(QDate(2008, 5, 12)));
  EXPECT_FALSE(p.SetValue(QVariant()));
  EXPECT_EQ(p.Value(), QVariant(QDate(2008, 5, 12)));
  EXPECT_FALSE(p.SetValue(QStringLiteral("不是日期")));
  EXPECT_EQ(p.Value(), QVariant(QDate(2008, 5, 12)));
  // Turning the check box off while unchecked gives a date again.
  p.SetCheckBox(true);
  // Unchecking only hides the date, so switching the box off brings back 2008-05-12.
  p.SetValue(QVariant());
  p.SetCheckBox(false);
  EXPECT_EQ(p.Value(), QVariant(QDate(2008, 5, 12)));
}
