#pragma once
// A small register database for the tests of the controls: households 林户
// and their patches 小班, added to the data tests' scratch Jet file.

#include <gtest/gtest.h>

#include "tests/data/test_DataFixtures.h"

namespace controlstest {

class RegisterDb : public datatest::JetFixture {
 protected:
  void SetUp() override {
    JetFixture::SetUp();
    for (const char* s : {"create table 林户 (户号 VarChar(20), 姓名 VarChar(50), 面积 Double, "
                          "登记日期 DateTime, 照片 LongBinary)",
                          "create table 小班 (户号 VarChar(20), 小班号 VarChar(20), 面积 Double)",
                          "insert into 林户 values ('H1', '张三', 5, #2020-05-01#, null)",
                          "insert into 林户 values ('H2', 'O''Brien', 12.5, #2021-01-02#, null)",
                          "insert into 林户 values ('H3', '李四', 25, #2022-03-04#, null)",
                          "insert into 小班 values ('H1', 'X1', 2)", "insert into 小班 values ('H1', 'X2', 3)",
                          "insert into 小班 values ('H3', 'X3', 25)"})
      ASSERT_TRUE(mDb.Query(QString::fromUtf8(s), true)) << s;
  }
};

}  // namespace controlstest
