// Contract numbering: the contracts of patches still being applied for are
// numbered per village and contract form, filling gaps or renumbering from 1,
// never giving a number another contract of the village and form holds;
// numbering twice changes nothing; two runs at once do not share a number.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <map>
#include <vector>

#include "data/Settings.h"
#include "data/UserContext.h"
#include "platform/ctl/ProgressBar.h"
#include "registry/frmHTCode.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

const QString kV1 = QStringLiteral("1501020101"), kV2 = QStringLiteral("1501020102");
const QString kFamily = QStringLiteral("家庭承包形式"), kOther = QStringLiteral("其它承包形式");
const QString kApplying = QStringLiteral("申请");
const QString kDone = QStringLiteral("设置完毕！");
constexpr int kNone = -1;  // no 合同字号

// Quotes a value for splicing into SQL text, by way of the fixture's own helper; the statements
// below are built as strings, not with bound parameters.
QString Q(const QString& s) { return ProjectFixture::Q(s); }

// One contract on one patch of a village, its certificate in `state`.
struct Contract {
  // Cases fill this by brace lists in field order, so a new field belongs after `state`, with a
  // default of its own; otherwise the lists that stop at `number` change meaning or stop
  // compiling.
  QString id, village, form;
  int number;
  QString state = kApplying;
};

// Gives a test a fixture project with two villages and one household, and the means to plant
// contracts and read their numbers back. Tests call mFunction::NumberContracts directly or through
// the window, then compare the whole id-to-number map, so a contract that is missing, extra or
// changed by mistake shows up as well.
class ContractNumbering : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    // The numbering checks the user's role, so a known one must be set before a test runs it.
    myUserRole() = QStringLiteral("经办人");
    ASSERT_TRUE(ProjectFixture::AddVillage(kV1, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kV2, QStringLiteral("二村")));
    // This household of the first village also gets the patches that Add puts in the second. The
    // cases for two villages therefore hold only if the village is taken from the patch, not from
    // the household. The quote in the id must survive being put into SQL.
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H'1"), kV1, QStringLiteral("甲")));
  }
  // Some tests end with the window still open, and the role is global; both would otherwise carry
  // over into the next test.
  void TearDown() override {
    if (frmHTCode* w = frmHTCode::Instance()) w->close();
    myUserRole() = mRole;
  }

  // Contract "K1" gets patch "P-K1" and certificate "C-K1" of its own, so one contract's state
  // does not touch another's. The link comes last because it names the three rows written before
  // it. A failed ASSERT leaves only this function, not the test that called it.
  static void Add(const Contract& c) {
    const QString patch = QStringLiteral("P-") + c.id, certificate = QStringLiteral("C-") + c.id;
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号) values (%1,'面',%2)")
            .arg(Q(patch), Q(c.village))));
    ASSERT_TRUE(ProjectFixture::AddCertificate(certificate, c.state));
    // kNone is written as SQL null while 0 is stored as 0, so the cases can cover both ways of
    // having no number.
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 合同 (编号,合同形式,合同字号) values (%1,%2,%3)")
            .arg(Q(c.id), Q(c.form),
                 c.number == kNone ? QStringLiteral("null") : QString::number(c.number))));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H'1"), patch, 1, certificate, c.id));
  }
  static void AddAll(const std::vector<Contract>& contracts) {
    for (const Contract& c : contracts) Add(c);
  }

  // 合同字号 of every contract by id (kNone for null).
  static std::map<QString, int> Numbers() {
    std::map<QString, int> out;
    ado::Recordset rs;
    EXPECT_TRUE(myDbProject().Query(QStringLiteral("select 编号, 合同字号 from 合同"), rs, false));
    // Null is tested before the conversion, since toInt would turn it into 0 and hide the
    // difference from a stored zero.
    for (; !rs.Eof(); rs.MoveNext())
      out[rs.Fields(0).Value().toString()] =
          rs.Fields(1).Value().isNull() ? kNone : rs.Fields(1).Value().toInt();
    return out;
  }

  ProjectFixture f;
  // Initialised when the fixture object is built, before SetUp changes the role, so it holds the
  // value to restore.
  QString mRole = myUserRole();
};

struct Case {
  const char* rule;
  bool keep;
  std::vector<Contract> contracts;
  std::map<QString, int> expected;
};

TEST_F(ContractNumbering, NumbersFollowTheRulesOfEachModeAndASecondRunChangesNothing) {
  // With 1, 2 and 4 taken, keeping gives Ka the gap 3 and Kb, whose 0 counts as no number, the
  // next free 5. Renumbering handles Ka and Kb first and then the old 1, 2, 4, which become 3, 4,
  // 5.
  const std::vector<Contract> gaps = {
      {QStringLiteral("K1"), kV1, kFamily, 1}, {QStringLiteral("K2"), kV1, kFamily, 2},
      {QStringLiteral("K4"), kV1, kFamily, 4}, {QStringLiteral("Ka"), kV1, kFamily, kNone},
      {QStringLiteral("Kb"), kV1, kFamily, 0}};
  // In the renumbering case with a finished contract, Done stays at 2. C has no number and goes
  // first, taking 1; A (old 2) must pass over Done's 2 and gets 3; B (old 7) gets 4.
  const std::vector<Case> cases = {
      {"keeping numbers fills the lowest free numbers", true, gaps,
       {{"K1", 1}, {"K2", 2}, {"K4", 4}, {"Ka", 3}, {"Kb", 5}}},
      {"renumbering counts from 1, contracts without a number first, then by old number", false,
       gaps, {{"Ka", 1}, {"Kb", 2}, {"K1", 3}, {"K2", 4}, {"K4", 5}}},
      {"each form and each village counts on its own", true,
       {{QStringLiteral("F"), kV1, kFamily, kNone},
        {QStringLiteral("O"), kV1, kOther, kNone},
        {QStringLiteral("G"), kV2, kFamily, kNone},
        {QStringLiteral("F2"), kV1, kFamily, kNone}},
       {{"F", 1}, {"F2", 2}, {"O", 1}, {"G", 1}}},
      {"a contract past application keeps its number, and no one else gets it (keeping)", true,
       {{QStringLiteral("Done"), kV1, kFamily, 1, QStringLiteral("待审批")},
        {QStringLiteral("New"), kV1, kFamily, kNone}},
       {{"Done", 1}, {"New", 2}}},
      {"a contract past application keeps its number, and no one else gets it (renumbering)", false,
       {{QStringLiteral("Done"), kV1, kFamily, 2, QStringLiteral("正常")},
        {QStringLiteral("A"), kV1, kFamily, 2},
        {QStringLiteral("B"), kV1, kFamily, 7},
        {QStringLiteral("C"), kV1, kFamily, kNone}},
       {{"Done", 2}, {"C", 1}, {"A", 3}, {"B", 4}}},
      {"the same number in two villages is no clash", true,
       {{QStringLiteral("X"), kV1, kFamily, 1}, {QStringLiteral("Y"), kV2, kFamily, 1},
        {QStringLiteral("Z"), kV2, kFamily, kNone}},
       {{"X", 1}, {"Y", 1}, {"Z", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // SetUp runs once for the whole table, so the loop clears the rows itself. The first two cases
    // use the same ids, and leftover contracts would also occupy numbers. Villages and the
    // household stay.
    ProjectFixture::Exec(QStringLiteral("delete from 合同"));
    ProjectFixture::Exec(QStringLiteral("delete from 林户图斑"));
    ProjectFixture::Exec(QStringLiteral("delete from 林权证"));
    ProjectFixture::Exec(QStringLiteral("delete from 图斑"));
    AddAll(c.contracts);
    ASSERT_TRUE(mFunction::NumberContracts(myDbProject(), c.keep));
    EXPECT_EQ(Numbers(), c.expected);
    // Renumbering is stable because the first result, sorted by old number, gives the same order
    // again: C 1, A 3, B 4 around Done's 2.
    ASSERT_TRUE(mFunction::NumberContracts(myDbProject(), c.keep));
    EXPECT_EQ(Numbers(), c.expected) << "a second run";
  }
}

TEST_F(ContractNumbering, TheWriteRefusesANumberThatAnotherContractTookMeanwhile) {
  AddAll({{QStringLiteral("A"), kV1, kFamily, kNone}, {QStringLiteral("B"), kV1, kFamily, kNone}});
  bool planted = false;
  // After A got 1, a contract of the village and form appears holding 2,
  // which the run did not read: B must pass over it.
  ASSERT_TRUE(mFunction::NumberContracts(myDbProject(), true, [&](int value, int) {
    // The callback reports progress; 1 means the first contract is done. The flag limits the
    // planting to once, and the ASSERT after the run proves that it happened at all.
    if (value != 1 || planted) return;
    planted = true;
    Add({QStringLiteral("Late"), kV1, kFamily, 2, QStringLiteral("正常")});
  }));
  ASSERT_TRUE(planted);
  const std::map<QString, int> expected = {{"A", 1}, {"Late", 2}, {"B", 3}};
  EXPECT_EQ(Numbers(), expected);
}

TEST_F(ContractNumbering, ASecondRunOnAnotherConnectionWaitsAndFailsWholeInsteadOfSharingANumber) {
  AddAll({{QStringLiteral("A"), kV1, kFamily, kNone}, {QStringLiteral("B"), kV1, kFamily, kNone},
          {QStringLiteral("C"), kV1, kOther, kNone}});
  // A second window on the same project file: its own connection.
  VBDbOper second;
  second.myConnectionString = myDbProject().myConnectionString;
  second.Connection.SetConnectionString(second.myConnectionString);
  // The second run is started inside the first one's callback, on the same thread, so the first
  // cannot finish while the second waits. A longer wait would gain nothing.
  second.Connection.SetConnectionTimeout(1);
  ASSERT_TRUE(second.Connection.Open());

  ScriptedResponder responder;
  responder.Msg(vb::vbOK);  // the second run's "database is locked"
  // Starts as true so that the later EXPECT_FALSE passes only if the nested run really returned
  // false.
  bool secondRan = false, secondResult = true;
  ASSERT_TRUE(mFunction::NumberContracts(myDbProject(), true, [&](int value, int) {
    if (value != 1 || secondRan) return;
    secondRan = true;
    secondResult = mFunction::NumberContracts(second, true);
  }));
  ASSERT_TRUE(secondRan);
  EXPECT_FALSE(secondResult);
  // Fatal, because the next line indexes the first prompt.
  ASSERT_EQ(responder.Prompts().size(), 1u);
  EXPECT_EQ(responder.Prompts()[0].title, QStringLiteral("错误信息"));
  const std::map<QString, int> expected = {{"A", 1}, {"B", 2}, {"C", 1}};
  EXPECT_EQ(Numbers(), expected);

  // Once the first has committed, the second sees its numbers and keeps them.
  ASSERT_TRUE(mFunction::NumberContracts(second, true));
  EXPECT_EQ(Numbers(), expected);
  // Renumbering finds A 1 and B 2 in one form and C 1 in the other, already dense and in order, so
  // nothing moves.
  ASSERT_TRUE(mFunction::NumberContracts(second, false));
  EXPECT_EQ(Numbers(), expected);
}

// The head numbers as the clerk does; a role the program does not know is
// refused by the run and offered nothing by the window.
TEST_F(ContractNumbering, TheHeadNumbersAndAnUnknownRoleIsRefused) {
  AddAll({{QStringLiteral("A"), kV1, kFamily, kNone}});
  const QString refused = QStringLiteral("当前用户角色无权进行此操作！");
  myUserRole() = QStringLiteral("访客");
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, refused);
    EXPECT_FALSE(mFunction::NumberContracts(myDbProject(), true));
  }
  frmHTCode* w = frmHTCode::ShowWindow(nullptr);
  EXPECT_FALSE(w->Command1->isEnabled());
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, refused);
    // Called directly because a disabled button ignores mouse clicks; the handler has to refuse by
    // itself.
    w->Command1_Click();
  }
  w->close();
  EXPECT_EQ(Numbers().at(QStringLiteral("A")), kNone);

  myUserRole() = QStringLiteral("负责人");
  // The role has changed since the window was last shown, and showing it again must bring the
  // button up to date.
  w = frmHTCode::ShowWindow(nullptr);
  EXPECT_TRUE(w->Command1->isEnabled());
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, kDone);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
  }
  EXPECT_EQ(Numbers().at(QStringLiteral("A")), 1);
}

TEST_F(ContractNumbering, TheWindowNumbersAsItsCheckBoxSaysAndEndsWithItsNotice) {
  AddAll({{QStringLiteral("A"), kV1, kFamily, 5}, {QStringLiteral("B"), kV1, kFamily, kNone}});
  frmHTCode* w = frmHTCode::ShowWindow(nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("设置合同字号"));
  EXPECT_TRUE(w->Check1->isChecked());
  EXPECT_EQ(w->ProgressBar1->Value(), 0);
  EXPECT_TRUE(w->Command1->isEnabled());

  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  // Saving an image does not create missing folders.
  QDir().mkpath(dir);
  EXPECT_TRUE(w->grab().toImage().save(dir + QStringLiteral("/frmHTCode.png")));

  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, kDone);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(responder.Prompts().at(0).title, QStringLiteral("提示"));
  }
  // Only B lacks a number, so the bar counts one contract; A keeps 5 and B takes the lowest free
  // number, 1.
  EXPECT_EQ(w->ProgressBar1->Max(), 1);
  EXPECT_EQ(w->ProgressBar1->Value(), 1);
  std::map<QString, int> expected = {{"A", 5}, {"B", 1}};
  EXPECT_EQ(Numbers(), expected);

  w->Check1->setChecked(false);
  {
    ScriptedResponder responder;
    // Both contracts now hold a number, hence the 2 in the question. Renumbering goes by old
    // number: B (1) stays 1 and A (5) becomes 2.
    responder.Changes(vb::vbYes, QStringLiteral("将替换[2]个已设置的合同字号,是否继续？")).Msg(vb::vbOK, kDone);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
  }
  EXPECT_EQ(w->ProgressBar1->Max(), 2);
  EXPECT_EQ(w->ProgressBar1->Value(), 2);
  expected = {{"B", 1}, {"A", 2}};
  EXPECT_EQ(Numbers(), expected);

  QTest::mouseClick(w->Command2, Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  // Opened again, it keeps the numbers as at first.
  EXPECT_TRUE(frmHTCode::ShowWindow(nullptr)->Check1->isChecked());
  // Read through the old pointer on purpose: the closed window is expected to be the same object
  // that is shown again, with its bar reset.
  EXPECT_EQ(w->ProgressBar1->Value(), 0);
}

TEST_F(ContractNumbering, WithNoContractToNumberTheBarRunsToOneAndTheNoticeStillComes) {
  // The certificate is past application, so the contract is left out of the run even though it has
  // no number, and it must still have none afterwards.
  AddAll({{QStringLiteral("Done"), kV1, kFamily, kNone, QStringLiteral("正常")}});
  frmHTCode* w = frmHTCode::ShowWindow(nullptr);
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, kDone);
    w->Command1_Click();
  }
  EXPECT_EQ(w->ProgressBar1->Max(), 1);
  EXPECT_EQ(Numbers().at(QStringLiteral("Done")), kNone);
}

}  // namespace
