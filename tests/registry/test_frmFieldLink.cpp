// 字段关联 on a small register: households, contracts and patches get their
// derived fields (a contract of mixed ownership ends with every right and
// 其它承包形式), the land without trees loses its stand values, co-owners'
// shares become numbers with their decimals, and a failing statement keeps
// nothing of the run.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "data/UserContext.h"
#include "platform/ctl/ProgressBar.h"
#include "registry/frmFieldLink.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

// The SQL literals in SetUp repeat this code, so a change here has to be made there too.
const QString kVillage = QStringLiteral("1501020101");
// The question before the run.
const QString kAsk = QStringLiteral(
    "关联字段将按登记数据重新计算林户、合同、图斑、调查和共有权利人的关联字段,替换其中原有的值,是否继续？");

// A small register with two contracts that differ in one point: K1 joins a 个体 and a 集体 patch, K2
// has a 个体 patch only. The tests run the whole linking through the window's button and read the
// results from the tables.
class FieldLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    // myUnitName() gives access to a value shared by the whole program, so it is kept here and put
    // back in TearDown. The quote in the new name checks that it is escaped when it becomes part
    // of an address.
    mUnit = myUnitName();
    myUnitName() = QStringLiteral("某'县");
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("红山镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H2"), kVillage, QStringLiteral("李四")));
    // No village is registered under this code, and H3 gets no patch either, so nothing is there
    // to build an address from.
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H3"), QStringLiteral("9999999999"), QStringLiteral("王五")));
    // H1 holds P1 (个体) and P2 (集体) under contract K1; H2 holds P3 (个体,
    // 宜林地) under K2 and has an address already.
    for (const char* sql : {
             "insert into 图斑 (编号,嘎查村编号,林木权属,组社,小班号) values ('P1','1501020101','个体','三组',7)",
             "insert into 图斑 (编号,嘎查村编号,林木权属,组社,小班号) values ('P2','1501020101','集体','三组',8)",
             "insert into 图斑 (编号,嘎查村编号,林木权属,林地种类,起源,优势树种,小班号) values "
             "('P3','1501020101','个体','宜林地','人工','杨树',9)",
             "insert into 调查 (图斑编号,郁闭度,坡向) values ('P3',0.5,'东')",
             "insert into 合同 (编号) values ('K1')",
             "insert into 合同 (编号) values ('K2')",
             "update 林户 set 通讯地址='旧地址' where 编号='H2'",
             "insert into 共有权利人 (编号,图斑编号,占有面积) values ('G1','P1','1.5亩')",
             "insert into 共有权利人 (编号,图斑编号,占有面积) values ('G2','P1','2.5')",
             "insert into 共有权利人 (编号,图斑编号,占有面积) values ('G3','P1',null)",
             "insert into 共有权利人 (编号,图斑编号,占有面积) values ('G4','P1','约亩')",
         })
      ASSERT_TRUE(ProjectFixture::Exec(QString::fromUtf8(sql))) << sql;
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), QStringLiteral("P1"), 1, QString(), QStringLiteral("K1")));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), QStringLiteral("P2"), 2, QString(), QStringLiteral("K1")));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H2"), QStringLiteral("P3"), 1, QString(), QStringLiteral("K2")));
  }
  void TearDown() override { myUnitName() = mUnit; }
  // The arguments go into the statement as they are, so ids with quotes cannot be used here.
  // QString treats null and empty as equal, so an expected "" in the tables below matches a NULL
  // column as well.
  static QString Value(const char* table, const char* column, const char* key, const char* id) {
    return ProjectFixture::Scalar(QStringLiteral("select %1 from %2 where %3='%4'")
                                      .arg(QString::fromUtf8(column), QString::fromUtf8(table),
                                           QString::fromUtf8(key), QString::fromUtf8(id)));
  }

  ProjectFixture project;
  QString mUnit;
};

// Runs the linking once and compares fields in all five tables. Fields with a source are filled,
// the address H2 already had is kept, and the stand values of the 宜林地 patch P3 are emptied.
TEST_F(FieldLinks, TheDerivedFieldsFollowTheirSources) {
  frmFieldLink w;
  ScriptedResponder responder;
  responder.Msg(vb::vbYes, kAsk);
  responder.Msg(vb::vbOK, QStringLiteral("关联完毕！"));
  QTest::mouseClick(w.Command2, Qt::LeftButton);
  EXPECT_EQ(responder.Pending(), 0u);
  EXPECT_EQ(w.ProgressBar1->Value(), 8);

  // P1 is 个体 but shares K1 with a 集体 patch, so its number takes the letters GDSYMSY from the
  // contract; P3 under K2 gets GDYMSY. Both end in the padded patch number, 7 as 00007 and 9 as
  // 00009. The address of H1 joins the unit, township, village and group: 某'县 + 红山镇 + 一村 + 三组.
  const struct {
    const char *table, *column, *key, *id, *value;
  } expected[] = {
      {"林户", "法定代表人", "编号", "H1", "张三"},
      {"林户", "通讯地址", "编号", "H1", "某'县红山镇一村三组"},
      {"林户", "通讯地址", "编号", "H2", "旧地址"},
      {"林户", "通讯地址", "编号", "H3", ""},  // village unknown, no patch
      {"林户", "组社", "编号", "H1", "三组"},
      // K1 has a 集体 patch too: every right, the other form.
      {"合同", "林地所有权", "编号", "K1", "是"},
      {"合同", "合同形式", "编号", "K1", "其它承包形式"},
      {"合同", "林地所有权权利人", "编号", "K1", "张三"},
      {"合同", "林地所有权", "编号", "K2", "否"},
      {"合同", "林地所有权权利人", "编号", "K2", "一村"},
      {"合同", "林地使用权权利人", "编号", "K2", "李四"},
      {"合同", "合同形式", "编号", "K2", "家庭承包形式"},
      {"合同", "发包方", "编号", "K2", "一村"},
      {"合同", "承包方", "编号", "K2", "李四"},
      {"图斑", "座落", "编号", "P1", "红山镇一村三组"},
      {"图斑", "申请编号", "编号", "P1", "01501020101GDSYMSY00007"},
      {"图斑", "申请编号", "编号", "P3", "01501020101GDYMSY00009"},
      {"图斑", "起源", "编号", "P3", ""},
      {"图斑", "优势树种", "编号", "P3", ""},
      {"调查", "郁闭度", "图斑编号", "P3", ""},
      {"调查", "坡向", "图斑编号", "P3", "东"},  // never cleared
      {"共有权利人", "占有面积", "编号", "G1", "1.5"},
      {"共有权利人", "占有面积", "编号", "G2", "2.5"},
      {"共有权利人", "占有面积", "编号", "G3", "0"},
      {"共有权利人", "占有面积", "编号", "G4", "0"},
  };
  for (const auto& e : expected)
    EXPECT_EQ(Value(e.table, e.column, e.key, e.id), QString::fromUtf8(e.value))
        << e.table << "." << e.column << " of " << e.id;
}

TEST_F(FieldLinks, AFailingStatementKeepsNothing) {
  // The trigger makes every update of a 图斑 row fail, while 林户 and 合同 can still be written.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "create trigger 拒绝 before update on 图斑 begin select raise(abort, '拒绝写入'); end")));
  frmFieldLink w;
  ScriptedResponder responder;
  responder.Msg(vb::vbYes, kAsk);
  // No text is given because the message ends with the reason of the failure; its fixed beginning
  // is checked below.
  responder.Msg(vb::vbOK);
  QTest::mouseClick(w.Command2, Qt::LeftButton);
  ASSERT_EQ(responder.PromptTexts().size(), 2);
  EXPECT_TRUE(responder.PromptTexts().last().startsWith(QStringLiteral("设置失败：")));
  // Neither table is touched by the trigger, so their empty fields show that the run is undone as
  // a whole and not just the statement that failed.
  EXPECT_EQ(Value("林户", "法定代表人", "编号", "H1"), QString());
  EXPECT_EQ(Value("合同", "林地所有权", "编号", "K1"), QString());
}

// Text before and after the number is skipped, a trailing point is allowed, and a text without
// digits gives 0. The doubles can be compared exactly because 1.5 and 3.25 have exact binary
// forms.
TEST(ShareNumbers, TheFirstNumberWithItsDecimals) {
  const struct {
    const char* text;
    double number;
  } cases[] = {{"1.5亩", 1.5}, {"12亩", 12}, {"约3.25亩多", 3.25}, {"", 0}, {"亩", 0}, {"2.", 2}};
  for (const auto& c : cases) EXPECT_EQ(mFunction::ShareNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

}  // namespace
