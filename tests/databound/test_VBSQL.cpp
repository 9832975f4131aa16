// Field-bound controls: which controls a set contributes, filling and
// emptying them from a row, and a household-like window that loads, saves,
// inserts and deletes rows of a Jet database through the shared helper.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <memory>

#include "data/VBDbOper.h"
#include "databound/VBSQL.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/DTPicker.h"
#include "platform/vb/Conversion.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedResponder;

namespace {

template <class W>
W* Bound(QWidget* parent, const QString& field) {
  auto* w = new W(parent);
  VBSQL::SetTag(w, field);
  return w;
}

// A small register table with one household, and a window whose controls are
// bound to its fields: a text box, a drop-down list, a date picker that may
// hold no date, and a label (not a bound kind) that carries a tag anyway.
class BoundWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    const QString path = mDir.path() + QStringLiteral("/林权.fpd");
    ASSERT_TRUE(datatest::MakeDatabase(
        path, {QStringLiteral("create table 林户 (编号 VarChar(50) primary key, "
                              "单位或个人 VarChar(50), 组社 VarChar(50), 文件日期 DateTime, "
                              "面积 Double, 备注 Memo)"),
               QStringLiteral("insert into 林户 values('H1', '张三', '一组', '2021-03-04', "
                              "12.5, '旧备注')")}));
    ASSERT_TRUE(mDb.OpenDataBaseAccess(path, QString(), true));

    mWindow = std::make_unique<QWidget>();
    mName = Bound<QLineEdit>(mWindow.get(), QStringLiteral("单位或个人"));
    mGroup = Bound<QComboBox>(mWindow.get(), QStringLiteral("组社"));
    mGroup->addItems({QStringLiteral("一组"), QStringLiteral("二组")});
    mDate = Bound<ctl::DTPicker>(mWindow.get(), QStringLiteral("文件日期"));
    mDate->SetCheckBox(true);
    mArea = Bound<QLineEdit>(mWindow.get(), QStringLiteral("面积"));
    mNote = Bound<QPlainTextEdit>(mWindow.get(), QStringLiteral("备注"));
    mLabel = Bound<QLabel>(mWindow.get(), QStringLiteral("编号"));
  }

  VBSQL::Controls Controls() const { return {mName, mGroup, mDate, mArea, mNote, mLabel}; }

  ado::Recordset Row(const QString& id) {
    ado::Recordset rs;
    EXPECT_TRUE(mDb.Query(QStringLiteral("select * from 林户 where 编号='") + id +
                              QLatin1Char('\''),
                          rs, true));
    return rs;
  }
  QString Value(const QString& id, const QString& field) {
    ado::Recordset rs = Row(id);
    return rs.Eof() ? QStringLiteral("<no row>") : myVBNormal().FieldValue(rs.Fields(field));
  }
  qsizetype Count() {
    ado::Recordset rs;
    return mDb.Query(QStringLiteral("select * from 林户"), rs, true) ? rs.RecordCount() : -1;
  }

  QTemporaryDir mDir;
  VBDbOper mDb;
  std::unique_ptr<QWidget> mWindow;
  QLineEdit* mName = nullptr;
  QComboBox* mGroup = nullptr;
  ctl::DTPicker* mDate = nullptr;
  QLineEdit* mArea = nullptr;
  QPlainTextEdit* mNote = nullptr;
  QLabel* mLabel = nullptr;
};

TEST_F(BoundWindow, LoadsARowSavesItBackInsertsANewRowAndDeletesAfterAsking) {
  VBSQL& sql = myVBSQL();

  // Load the household into the window.
  sql.SetControlsValue(Row(QStringLiteral("H1")), Controls());
  EXPECT_EQ(mName->text(), QStringLiteral("张三"));
  EXPECT_EQ(mGroup->currentText(), QStringLiteral("一组"));
  EXPECT_EQ(mDate->Value(), QVariant(QDate(2021, 3, 4)));
  EXPECT_EQ(mArea->text(), QStringLiteral("12.5"));
  EXPECT_EQ(mNote->toPlainText(), QStringLiteral("旧备注"));
  EXPECT_TRUE(mLabel->text().isEmpty());

  // Edit and save it back, the duplicate test leaving the row itself out.
  mName->setText(QStringLiteral("张三丰"));
  mGroup->setCurrentIndex(1);
  mDate->SetValue(QDate(2022, 12, 31));
  mArea->clear();
  sql.NewRecords(&mDb, QStringLiteral("林户"), QStringLiteral("编号='H1'"),
                 QStringLiteral("编号<>'H1'"));
  sql.AddRecord_Controls(Controls());
  ASSERT_FALSE(sql.EqualRecord({QStringLiteral("单位或个人")}));
  ASSERT_TRUE(sql.QueryUpdate());
  EXPECT_EQ(Value(QStringLiteral("H1"), QStringLiteral("单位或个人")), QStringLiteral("张三丰"));
  EXPECT_EQ(Value(QStringLiteral("H1"), QStringLiteral("组社")), QStringLiteral("二组"));
  EXPECT_EQ(Value(QStringLiteral("H1"), QStringLiteral("文件日期")), QStringLiteral("2022/12/31"));
  EXPECT_EQ(Value(QStringLiteral("H1"), QStringLiteral("面积")), QString());  // empty number: Null

  // A new row with the same name is a duplicate; with another name it goes in.
  sql.ClearControlsValue(Controls());
  EXPECT_EQ(mGroup->currentIndex(), -1);
  EXPECT_TRUE(vb::IsNull(mDate->Value()));
  mName->setText(QStringLiteral("张三丰"));
  sql.NewRecords(&mDb, QStringLiteral("林户"));
  sql.AddRecord_Controls(Controls());
  sql.AddRecord(QStringLiteral("编号"), QStringLiteral("H2"));
  EXPECT_TRUE(sql.EqualRecord({QStringLiteral("单位或个人")}));

  mName->setText(QStringLiteral("李四"));
  mGroup->setCurrentText(QStringLiteral("一组"));
  sql.NewRecords(&mDb, QStringLiteral("林户"));
  sql.AddRecord_Controls(Controls());
  sql.AddRecord(QStringLiteral("编号"), QStringLiteral("H2"));
  ASSERT_FALSE(sql.EqualRecord({QStringLiteral("单位或个人")}));
  ASSERT_TRUE(sql.QueryInsert());
  EXPECT_EQ(Value(QStringLiteral("H2"), QStringLiteral("单位或个人")), QStringLiteral("李四"));
  EXPECT_EQ(Value(QStringLiteral("H2"), QStringLiteral("文件日期")), QString());  // no date
  EXPECT_EQ(Count(), 2);

  // Delete everything, first declined, then confirmed.
  ScriptedResponder answers;
  answers.Msg(vb::vbNo, QStringLiteral("确定要删除所有的记录吗？"))
      .Msg(vb::vbYes, QStringLiteral("确定要删除所有的记录吗？"));
  EXPECT_FALSE(sql.QueryDelete(&mDb, QStringLiteral("林户"), QString(), true));
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(sql.QueryDelete(&mDb, QStringLiteral("林户"), QString(), true));
  EXPECT_EQ(Count(), 0);
  ASSERT_EQ(answers.Prompts().size(), 2u);
  EXPECT_EQ(answers.Prompts()[1].title, QStringLiteral("选择"));
  EXPECT_EQ(answers.Prompts()[1].buttons, vb::vbYesNo | vb::vbChangesStored | vb::vbDefaultButton2);
  // The record under construction is left alone by the delete.
  EXPECT_EQ(sql.FieldNames().last(), QStringLiteral("编号"));
}

TEST_F(BoundWindow, DeleteWithAConditionAsksAboutTheSelectionOrNotAtAll) {
  ASSERT_TRUE(mDb.Query(QStringLiteral("insert into 林户(编号) values('H2')"), true));
  VBSQL sql;
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, QStringLiteral("确定要删除选择的记录吗？"));
    EXPECT_TRUE(sql.QueryDelete(&mDb, QStringLiteral("林户"), QStringLiteral("编号='H2'"), true));
  }
  EXPECT_EQ(Value(QStringLiteral("H1"), QStringLiteral("单位或个人")), QStringLiteral("张三"));
  EXPECT_EQ(Count(), 1);
  // No prompt: no box (the strict responder would fail the test on one).
  EXPECT_TRUE(sql.QueryDelete(&mDb, QStringLiteral("林户"), QStringLiteral("编号='H1'"), false));
  EXPECT_EQ(Count(), 0);
}

TEST_F(BoundWindow, AControlSetContributesItsTextBoxesCombosAndPickersOnly) {
  QLineEdit* a[3];
  QList<QLineEdit*> array;
  for (int i = 0; i < 3; ++i) {
    a[i] = Bound<QLineEdit>(mWindow.get(), QStringLiteral("f%1").arg(i));
    a[i]->setText(QStringLiteral(" v%1 ").arg(i));
    array << a[i];
  }
  mName->setText(QStringLiteral("  王五  "));
  mDate->SetValue(QVariant());  // no date
  VBSQL sql;
  sql.NewRecords(&mDb, QStringLiteral("林户"));
  sql.AddRecord_Controls({mName, array, mLabel, QList<QLineEdit*>{}, mDate});
  EXPECT_EQ(sql.FieldNames(), (QStringList{QStringLiteral("单位或个人"), QStringLiteral("f0"),
                                           QStringLiteral("f1"), QStringLiteral("f2"),
                                           QStringLiteral("文件日期")}));
  // Texts as typed, blanks kept; a picker without date gives "".
  EXPECT_EQ(sql.Values(), (QStringList{QStringLiteral("  王五  "), QStringLiteral(" v0 "),
                                       QStringLiteral(" v1 "), QStringLiteral(" v2 "), QString()}));
  EXPECT_EQ(sql.Count(), 4);
  EXPECT_FALSE(sql.AddRecord_Control(mLabel));

  // A new record starts empty: nothing of the last one reaches the next.
  sql.NewRecords(&mDb, QStringLiteral("林户"), QStringLiteral("编号='x'"));
  EXPECT_EQ(sql.Count(), -1);
  EXPECT_TRUE(sql.Values().isEmpty());
  EXPECT_EQ(sql.Condition(), QStringLiteral("编号='x'"));
  EXPECT_TRUE(sql.DebarMeCondition().isEmpty());
}

TEST_F(BoundWindow, AFieldTheRowLacksLeavesItsControlAsItWas) {
  auto* stranger = Bound<QLineEdit>(mWindow.get(), QStringLiteral("没有的字段"));
  stranger->setText(QStringLiteral("keep"));
  ado::Recordset rs;
  ASSERT_TRUE(mDb.Query(QStringLiteral("select 编号, 单位或个人 from 林户"), rs, true));
  myVBSQL().SetControlsValue(rs, {stranger, mName, mGroup});
  EXPECT_EQ(stranger->text(), QStringLiteral("keep"));
  EXPECT_EQ(mName->text(), QStringLiteral("张三"));
  // The single-control form tells the caller.
  EXPECT_FALSE(myVBSQL().SetControlValue(rs, stranger));
  EXPECT_FALSE(myVBSQL().SetControlValue(rs, mGroup));
  EXPECT_TRUE(myVBSQL().SetControlValue(rs, mLabel));  // not bound: nothing to do
}

TEST_F(BoundWindow, ComboValuesAndClearingFollowTheComboStyle) {
  // A drop-down list refuses a value it does not hold: no selection.
  ASSERT_TRUE(mDb.Query(QStringLiteral("update 林户 set 组社='三组', 文件日期=Null"), true));
  mGroup->setCurrentIndex(0);
  mDate->SetValue(QDate(2020, 1, 1));
  auto* typed = Bound<QComboBox>(mWindow.get(), QStringLiteral("组社"));
  typed->setEditable(true);
  typed->addItems({QStringLiteral("一组")});
  myVBSQL().SetControlsValue(Row(QStringLiteral("H1")), {mGroup, typed, mDate});
  EXPECT_EQ(mGroup->currentIndex(), -1);
  EXPECT_EQ(mGroup->currentText(), QString());
  EXPECT_EQ(typed->currentText(), QStringLiteral("三组"));
  EXPECT_TRUE(vb::IsNull(mDate->Value()));  // an empty date field: no date

  typed->setCurrentIndex(0);
  myVBSQL().ClearControlsValue({typed});
  EXPECT_EQ(typed->currentText(), QString());

  // A picker without a check box always holds a date: clearing is refused.
  auto* always = Bound<ctl::DTPicker>(mWindow.get(), QStringLiteral("文件日期"));
  always->SetValue(QDate(2019, 9, 9));
  EXPECT_FALSE(myVBSQL().ClearControlValue(always));
  EXPECT_EQ(always->Value(), QVariant(QDate(2019, 9, 9)));
}

TEST_F(BoundWindow, FailingStatementsShowTheirErrorAndAnswerFalse) {
  VBSQL sql;
  sql.NewRecords(&mDb, QStringLiteral("林户"));
  sql.AddRecord(QStringLiteral("编号"), QStringLiteral("H1"));  // the key is taken
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    EXPECT_FALSE(sql.QueryInsert());
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_EQ(answers.Prompts()[0].title, QStringLiteral("错误信息"));
  }
  sql.AddRecord(QStringLiteral("没有的字段"), QStringLiteral("x"));
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    EXPECT_FALSE(sql.QueryUpdate());
  }
  // No database given: nothing runs.
  VBSQL none;
  EXPECT_FALSE(none.QueryInsert());
  EXPECT_FALSE(none.EqualRecord({QStringLiteral("编号")}));
}

}  // namespace
