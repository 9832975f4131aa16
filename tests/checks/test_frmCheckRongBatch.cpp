// The batch-setting windows of patch attributes on the fault project, driven
// as a user would: the list holds the patches of no known village first,
// the checks follow the selection, "修改" writes the editor's value into the
// checked patches only (an apostrophe and an empty text as typed) and the
// cells follow only when the run was kept; columns sort by their type; the
// head may not write; a double click highlights the patch until the window
// closes.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "checks/CheckList.h"
#include "checks/PatchHighlight.h"
#include "checks/frmCheckRongBatch.h"
#include "data/Roles.h"
#include "platform/ctl/DTPicker.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "tests/checks/CheckFixture.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::CheckProject;
using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

class BatchWindow : public CheckProject {
 protected:
  void SetUp() override {
    CheckProject::SetUp();
    if (HasFatalFailure()) return;
    link.PolygonLayer = [this]() -> mo::MapLayer* { return &*project.Polygon; };
    link.LineLayer = [this]() -> mo::MapLayer* { return &*project.Line; };
  }
  void TearDown() override {
    for (const QString& n : frmCheckRongBatch::Names()) delete frmCheckRongBatch::Instance(n);
  }
  frmCheckRongBatch* Open(const QString& name) {
    frmCheckRongBatch* w = frmCheckRongBatch::ShowFor(name, nullptr, &map, link);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    return w;
  }
  // Selects the rows of the patches `ids`, the first by a plain click.
  void Select(frmCheckRongBatch* w, const QStringList& ids) {
    for (int i = 0; i < ids.size(); ++i) ClickRow(w->ListView1, RowOf(w, ids[i]), i ? Qt::ControlModifier : Qt::NoModifier);
  }
  static int RowOf(frmCheckRongBatch* w, const QString& id) {
    for (int i = 1; i <= w->ListView1->ListItems().Count(); ++i)
      if (w->ListView1->ListItems().Item(i).Tag().toString() == id) return i;
    return 0;
  }
  static QString Value(const QString& field, const QString& id) {
    return ProjectFixture::Scalar(QStringLiteral("select %1 from 图斑 where 编号='%2'").arg(field, id));
  }
  // The question only: a run that went through says nothing more. Where
  // checked patches hold another value, the question names how many.
  void Apply(frmCheckRongBatch* w, const QString& question = QStringLiteral("确定要修复选择的记录吗？")) {
    ScriptedResponder box;
    box.Changes(vb::vbYes, question);
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    // The repair writes over the patches' values: Enter would answer 否.
    ASSERT_FALSE(box.Prompts().empty());
    EXPECT_EQ(box.Prompts()[0].buttons & vb::vbDefaultButton2, vb::vbDefaultButton2);
  }

  mo::Map map;
  MapWindowLink link;
};

TEST_F(BatchWindow, EachWindowListsThePatchesOfNoKnownVillageFirst) {
  for (const QString& name : frmCheckRongBatch::Names()) {
    SCOPED_TRACE(name.toStdString());
    frmCheckRongBatch* w = Open(name);
    const frmCheckRongBatch::Config c = frmCheckRongBatch::ConfigOf(name);
    EXPECT_EQ(w->windowTitle(), c.caption);
    ASSERT_EQ(w->ListView1->ListItems().Count(), 7);
    // B (no village) and C (a township code) first, without place names.
    QStringList first = {w->ListView1->ListItems().Item(1).Tag().toString(),
                         w->ListView1->ListItems().Item(2).Tag().toString()};
    first.sort();
    EXPECT_EQ(first, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(w->ListView1->CellText(1, 0), QString());
    EXPECT_EQ(w->ListView1->CellText(3, 0), QStringLiteral("红山镇"));
    EXPECT_EQ(w->ListView1->CellText(3, 1), QStringLiteral("一村"));
    EXPECT_EQ(w->Label2->text(), c.loadLabel ? QStringLiteral("提示: 加载完毕[共7条]！")
                                             : QStringLiteral("提示:您选择了[0]个错误记录！"));
  }
}

TEST_F(BatchWindow, ModifyWritesTheValueIntoTheCheckedPatchesOnly) {
  frmCheckRongBatch* w = Open(QStringLiteral("frmCheckRong12"));
  Select(w, {QStringLiteral("A"), QStringLiteral("D")});
  EXPECT_EQ(CheckedTags(w->ListView1).size(), 2);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示: 您选择了[2]个记录！"));
  auto* combo = qobject_cast<QComboBox*>(w->Editors[0]);
  ASSERT_TRUE(combo);
  combo->setEditText(QStringLiteral("O'Neil沟"));
  Apply(w);
  EXPECT_EQ(Value(QStringLiteral("小地名"), QStringLiteral("A")), QStringLiteral("O'Neil沟"));
  EXPECT_EQ(Value(QStringLiteral("小地名"), QStringLiteral("D")), QStringLiteral("O'Neil沟"));
  EXPECT_EQ(Value(QStringLiteral("小地名"), QStringLiteral("E")), QString());
  EXPECT_EQ(w->List->Cell(w->ListView1->ListItems().Item(RowOf(w, QStringLiteral("A"))), QStringLiteral("小地名")),
            QStringLiteral("O'Neil沟"));
  EXPECT_EQ(CheckedTags(w->ListView1).size(), 2);
  // An empty editor writes an empty text, not NULL, over the two set values.
  combo->setEditText(QString());
  Apply(w, QStringLiteral("将替换[2]个已设置的小地名,是否继续？"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑 where 小地名=''")), QStringLiteral("2"));
  // A reload shows what the database holds.
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  EXPECT_EQ(w->List->Cell(w->ListView1->ListItems().Item(RowOf(w, QStringLiteral("A"))), QStringLiteral("小地名")),
            QString());
}

// A value set before is named in the question, and Enter's answer keeps it.
TEST_F(BatchWindow, EnterOnTheCountQuestionKeepsTheSetValues) {
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 小地名='西河沟' where 编号='A'")));
  frmCheckRongBatch* w = Open(QStringLiteral("frmCheckRong12"));
  Select(w, {QStringLiteral("A"), QStringLiteral("D")});
  qobject_cast<QComboBox*>(w->Editors[0])->setEditText(QStringLiteral("东沟"));
  {
    ScriptedResponder box;
    box.Enter(QStringLiteral("将替换[1]个已设置的小地名,是否继续？"));
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_TRUE(box.Prompts()[0].ChangesStored());
  }
  EXPECT_EQ(Value(QStringLiteral("小地名"), QStringLiteral("A")), QStringLiteral("西河沟"));
  EXPECT_EQ(Value(QStringLiteral("小地名"), QStringLiteral("D")), QString());
}

TEST_F(BatchWindow, NoCheckedRowOrANoWritesNothing) {
  frmCheckRongBatch* w = Open(QStringLiteral("frmCheckRong2"));
  qobject_cast<QLineEdit*>(w->Editors[0])->setText(QStringLiteral("新注记"));
  {
    ScriptedResponder box;
    box.Msg(vb::vbOK, QStringLiteral("请选择修复的记录！"));
    QTest::mouseClick(w->Command4, Qt::LeftButton);
  }
  Select(w, {QStringLiteral("A")});
  {
    ScriptedResponder box;
    box.Msg(vb::vbNo, QStringLiteral("确定要修复选择的记录吗？"));
    QTest::mouseClick(w->Command4, Qt::LeftButton);
  }
  EXPECT_TRUE(w->Command4->isEnabled());
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑 where 注记 is not null")),
            QStringLiteral("0"));
}

TEST_F(BatchWindow, ARefusedRunLeavesTheCellsAsTheDatabaseHoldsThem) {
  frmCheckRongBatch* w = Open(QStringLiteral("frmCheckRong8"));
  Select(w, {QStringLiteral("A"), QStringLiteral("G")});
  qobject_cast<QComboBox*>(w->Editors[0])->setEditText(QStringLiteral("杨树"));
  {
    ReadOnlyPath folder(project.Folder);
    ASSERT_TRUE(folder.Made());
    ScriptedResponder box;
    box.Msg(vb::vbYes).Msg(vb::vbOK);
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    EXPECT_TRUE(box.Prompts().back().prompt.startsWith(QStringLiteral("设置失败：2条记录没有写入")));
  }
  EXPECT_EQ(Value(QStringLiteral("优势树种"), QStringLiteral("A")), QStringLiteral("油松"));
  EXPECT_EQ(w->List->Cell(w->ListView1->ListItems().Item(RowOf(w, QStringLiteral("A"))), QStringLiteral("优势树种")),
            QStringLiteral("油松"));
  EXPECT_TRUE(w->Command4->isEnabled());
}

TEST_F(BatchWindow, TheHeadMayNotSetAttributes) {
  frmCheckRongBatch* w = Open(QStringLiteral("frmCheckRong3"));
  Select(w, {QStringLiteral("A")});
  testing_support::UserContextScope head(Roles::Head(), testing_support::kCounty, QStringLiteral("测试县"));
  qobject_cast<QComboBox*>(w->Editors[0])->setEditText(QStringLiteral("李四"));
  ScriptedResponder box;
  box.Msg(vb::vbOK, Roles::RefusalText());
  QTest::mouseClick(w->Command4, Qt::LeftButton);
  EXPECT_EQ(Value(QStringLiteral("调查人"), QStringLiteral("A")), QString());
}

TEST_F(BatchWindow, TheForestTypeTakesListedValuesOnlyAndTheDateWindowADate) {
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 字段值 (表格,字段,值,检查) values ('图斑','一级林种','防护林','否')")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 一级林种='用材林' where 编号='A'")));
  frmCheckRongBatch* w = Open(QStringLiteral("frmCheckRong5"));
  auto* first = qobject_cast<QComboBox*>(w->Editors[0]);
  ASSERT_TRUE(first && !first->isEditable());
  EXPECT_EQ(first->count(), 1);
  // A value the list lacks leaves it empty, and "修改" writes that.
  Select(w, {QStringLiteral("A")});
  EXPECT_EQ(first->currentIndex(), -1);
  Apply(w, QStringLiteral("将替换[1]个已设置的林种,是否继续？"));
  EXPECT_EQ(Value(QStringLiteral("一级林种"), QStringLiteral("A")), QString());

  frmCheckRongBatch* d = Open(QStringLiteral("frmCheckRong4"));
  Select(d, {QStringLiteral("D")});
  qobject_cast<ctl::DTPicker*>(d->Editors[0])->SetValue(QDate(2011, 3, 4));
  Apply(d);
  EXPECT_EQ(Value(QStringLiteral("调查时间"), QStringLiteral("D")).left(10), QStringLiteral("2011-03-04"));
  QTest::mouseClick(d->Command1, Qt::LeftButton);
  EXPECT_EQ(d->List->Cell(d->ListView1->ListItems().Item(RowOf(d, QStringLiteral("D"))), QStringLiteral("调查时间")),
            QStringLiteral("2011/3/4"));
}

TEST_F(BatchWindow, AColumnOfNumbersSortsAsNumbers) {
  frmCheckRongBatch* w = Open(QStringLiteral("frmCheckRong11"));
  w->List->ColumnClick(w->ListView1->ColumnHeaders().Item(3));  // 小班号
  QStringList numbers;
  for (int i = 1; i <= w->ListView1->ListItems().Count(); ++i) numbers << w->ListView1->CellText(i, 2);
  // Descending first (the direction turns at each click).
  EXPECT_EQ(numbers, (QStringList{"10", "9", "7", "6", "5", "2", "1"}));
  w->List->ColumnClick(w->ListView1->ColumnHeaders().Item(3));
  EXPECT_EQ(w->ListView1->CellText(1, 2), QStringLiteral("1"));
  EXPECT_EQ(w->ListView1->CellText(7, 2), QStringLiteral("10"));
}

TEST_F(BatchWindow, ADoubleClickHighlightsThePatchUntilTheWindowCloses) {
  frmCheckRongBatch* w = Open(QStringLiteral("frmCheckRong6"));
  DoubleClickRow(w->ListView1, RowOf(w, QStringLiteral("A")));
  ASSERT_TRUE(w->Highlight->Held());
  EXPECT_EQ(w->Highlight->Held()->Fields(QStringLiteral("图斑编号")).Value().toString(), QStringLiteral("A"));
  w->close();
  EXPECT_FALSE(w->Highlight->Held());
  EXPECT_FALSE(w->Highlight->Map());
  // Opened again: an empty list and the start text.
  frmCheckRongBatch::ShowFor(QStringLiteral("frmCheckRong6"), nullptr, &map, link);
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
}

}  // namespace
