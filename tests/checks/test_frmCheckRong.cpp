// 属性检查 and its repair dialogs on a project holding one fault of each
// kind, driven as a user would: the check lists each faulty record once with
// its reason (values compared by the field's type, dictionary names the
// database lacks left out and named), the checks stay within one field, a
// repair writes one value into the checked records and takes their rows off
// the list only when its run was kept; the head may not repair.

#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <set>
#include <tuple>

#include "checks/PatchHighlight.h"
#include "checks/frmCheckRong.h"
#include "data/Roles.h"
#include "platform/ctl/DTPicker.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "registry/frmHTXX.h"
#include "tests/checks/CheckFixture.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::CheckProject;
using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::kVillage;

const QString kSkipped = QStringLiteral("字段值中的这些字段在工程数据库中没有，没有检查：图斑.没有的字段、没有的表.字段");

class AttributeCheckWindow : public CheckProject {
 protected:
  void SetUp() override {
    CheckProject::SetUp();
    if (HasFatalFailure()) return;
    map.resize(300, 300);
    map.Layers().Add(mo::Layer(*project.Polygon));
    map.Layers().Add(mo::Layer(*project.Line));
    link.PolygonLayer = [this]() -> mo::MapLayer* { return open ? &*project.Polygon : nullptr; };
    link.LineLayer = [this]() -> mo::MapLayer* { return open ? &*project.Line : nullptr; };
    w = frmCheckRong::ShowFor(nullptr, &map, link);
  }
  void TearDown() override {
    if (w) {
      if (w->Repair()) delete w->Repair();
      delete w;
    }
  }
  void Check() {
    ScriptedResponder box;
    box.Msg(vb::vbOK, kSkipped);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
  }
  using ErrorRow = std::tuple<QString, QString, QString, QString, QString>;
  std::set<ErrorRow> Rows() const {
    std::set<ErrorRow> out;
    const ctl::ListView* l = w->ListView1;
    for (int i = 1; i <= l->ListItems().Count(); ++i)
      out.insert({l->CellText(i, 0), l->CellText(i, 1), l->CellText(i, 2), l->CellText(i, 3),
                  l->ListItems().Item(i).Tag().toString()});
    return out;
  }
  // Selects the rows of `field` (with Ctrl after the first) and checks them.
  void SelectField(const QString& field) {
    bool first = true;
    for (int r = Row(w->ListView1, 0, field); r > 0; r = Row(w->ListView1, 0, field, r + 1)) {
      ClickRow(w->ListView1, r, first ? Qt::NoModifier : Qt::ControlModifier);
      first = false;
    }
  }
  frmCheckRongSet* Repair(const QString& field) {
    SelectField(field);
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    return w->Repair();
  }

  mo::Map map;
  MapWindowLink link;
  bool open = true;
  QPointer<frmCheckRong> w;
};

TEST_F(AttributeCheckWindow, ListsEachFaultOnceWithItsReasonComparingValuesByTheirType) {
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
  Check();
  const std::set<ErrorRow> expected = {
      {"嘎查村编号", "", "未识别的嘎查村", "B", "图斑"},
      {"嘎查村编号", "15010201", "未识别的嘎查村", "C", "图斑"},
      {"使用起期", "", "未识别的使用起期", "K2", "合同"},
      {"使用止期", "", "未识别的使用止期", "K3", "合同"},
      {"使用期", "0", "未识别的使用期", "K4", "合同"},
      {"林地权属", "私有", "必须为[国有、集体、]", "D", "图斑"},
      // Forest land only: E (宜林地) and F (no land kind) are not tested.
      {"优势树种", "白桦", "必须为[油松、杨树]", "G", "图斑"},
      // 0.5 is the allowed 0.50, 2012-01-05 the allowed 2012-1-5.
      {"受理日期", "", "必须为[2012-1-5]", "K4", "合同"},
  };
  EXPECT_EQ(Rows(), expected);
  // A second check gives the same list, not a doubled one.
  Check();
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示:您选择了[0]个错误记录！"));
}

TEST_F(AttributeCheckWindow, ChecksStayWithinTheFieldOfTheFirstSelectedRow) {
  Check();
  const int village = Row(w->ListView1, 0, QStringLiteral("嘎查村编号"));
  const int land = Row(w->ListView1, 0, QStringLiteral("林地权属"));
  const int village2 = Row(w->ListView1, 0, QStringLiteral("嘎查村编号"), village + 1);
  ClickRow(w->ListView1, village);
  ClickRow(w->ListView1, land, Qt::ControlModifier);
  ClickRow(w->ListView1, village2, Qt::ControlModifier);
  const int first = std::min({village, land, village2});
  const QString field = w->ListView1->CellText(first, 0);
  for (int i = 1; i <= w->ListView1->ListItems().Count(); ++i) {
    const ctl::ListItem item = w->ListView1->ListItems().Item(i);
    EXPECT_EQ(item.Checked(), item.Text() == field && (i == village || i == land || i == village2)) << i;
  }
  const int n = field == QStringLiteral("嘎查村编号") ? 2 : 1;
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示: 您选择了[%1]个错误记录！").arg(n));
  // A tick on a row of another field is taken away again, and not counted.
  const int other = field == QStringLiteral("嘎查村编号") ? land : village;
  ClickCheckBox(w->ListView1, other);
  EXPECT_FALSE(w->ListView1->ListItems().Item(other).Checked());
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示: 您选择了[%1]个错误记录！").arg(n));
}

// Ticks set by hand with nothing selected are counted on the status line,
// within the field of the first; the reason of a row reads whole in its
// tooltip.
TEST_F(AttributeCheckWindow, TicksByHandAreCountedAndTheReasonReadsWhole) {
  Check();
  const int village = Row(w->ListView1, 0, QStringLiteral("嘎查村编号"));
  const int village2 = Row(w->ListView1, 0, QStringLiteral("嘎查村编号"), village + 1);
  const int land = Row(w->ListView1, 0, QStringLiteral("林地权属"));
  const struct {
    int row;
    bool checked;
    int counted;
  } steps[] = {{village, true, 1}, {village2, true, 2}, {land, false, 2}, {village, false, 1}};
  for (const auto& s : steps) {
    ClickCheckBox(w->ListView1, s.row);
    EXPECT_EQ(w->ListView1->ListItems().Item(s.row).Checked(), s.checked) << s.row;
    EXPECT_EQ(w->Label2->text(), QStringLiteral("提示: 您选择了[%1]个错误记录！").arg(s.counted)) << s.row;
  }
  // With the mouse: a click on a row's check box ticks it and counts it
  // with the one still ticked.
  QTreeView* v = w->ListView1->View();
  for (const int row : {village}) {
    const QModelIndex idx = v->model()->index(row - 1, 0);
    v->scrollTo(idx);
    QStyleOptionViewItem option;
    option.initFrom(v);
    option.rect = v->visualRect(idx);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QPoint box = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, v).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, box);
  }
  EXPECT_TRUE(w->ListView1->ListItems().Item(village).Checked());
  EXPECT_TRUE(w->ListView1->ListItems().Item(village2).Checked());
  EXPECT_EQ(w->Label2->text(), QStringLiteral("提示: 您选择了[2]个错误记录！"));

  w->ListView1->Refresh();
  QAbstractItemModel* m = w->ListView1->View()->model();
  EXPECT_EQ(m->data(m->index(land - 1, 2), Qt::ToolTipRole).toString(), QStringLiteral("必须为[国有、集体、]"));
  EXPECT_EQ(m->data(m->index(land - 1, 0), Qt::ToolTipRole).toString(), QStringLiteral("必须为[国有、集体、]"));
}

TEST_F(AttributeCheckWindow, AVillageRepairWritesTheChosenVillageAndTakesTheRowsOff) {
  Check();
  frmCheckRongSet* d = Repair(QStringLiteral("嘎查村编号"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->kind(), frmCheckRongSet::Village);
  EXPECT_FALSE(w->ListView1->isEnabled());
  EXPECT_EQ(d->Arr, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
  ASSERT_EQ(d->Combo1->count(), 1);
  {
    ScriptedResponder box;
    box.Msg(vb::vbOK, QStringLiteral("请选择嘎查村！"));
    d->Combo1->setCurrentIndex(0);
    Q_EMIT d->Combo1->activated(0);
    QTest::mouseClick(d->Command1, Qt::LeftButton);
  }
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑 where 嘎查村编号 is null")),
            QStringLiteral("1"));
  ASSERT_EQ(d->Combo2->count(), 1);
  d->Combo2->setCurrentIndex(0);
  {
    ScriptedResponder box;  // a repair that went through says nothing
    QTest::mouseClick(d->Command1, Qt::LeftButton);
  }
  EXPECT_EQ(ProjectFixture::Column(QStringLiteral("select 嘎查村编号 from 图斑 where 编号 in ('B','C')")),
            (QStringList{kVillage, kVillage}));
  EXPECT_EQ(Row(w->ListView1, 0, QStringLiteral("嘎查村编号")), 0);
  EXPECT_EQ(w->ListView1->ListItems().Count(), 6);
  EXPECT_TRUE(w->ListView1->isEnabled());
}

TEST_F(AttributeCheckWindow, TheValueDateAndTermDialogsWriteTheFieldTheRowsName) {
  Check();
  {
    frmCheckRongSet* d = Repair(QStringLiteral("林地权属"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("修复=>林地权属"));
    EXPECT_EQ(d->Label1->text(), QStringLiteral("林地权属："));
    // The dictionary's empty value is not offered.
    EXPECT_EQ(d->Combo1->count(), 2);
    ScriptedResponder box;
    box.Msg(vb::vbOK, QStringLiteral("请选择林地权属！"));
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("集体")));
    QTest::mouseClick(d->Command1, Qt::LeftButton);
  }
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 林地权属 from 图斑 where 编号='D'")), QStringLiteral("集体"));
  {
    frmCheckRongSet* d = Repair(QStringLiteral("使用止期"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("修复=>使用止期"));
    ScriptedResponder box;
    box.Msg(vb::vbOK, QStringLiteral("请填写使用起期！"));
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    d->DTPicker1->SetValue(QDate(2080, 6, 15));
    QTest::mouseClick(d->Command1, Qt::LeftButton);
  }
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 使用止期 from 合同 where 编号='K3'")).left(10),
            QStringLiteral("2080-06-15"));
  {
    frmCheckRongSet* d = Repair(QStringLiteral("使用期"));
    ASSERT_TRUE(d);
    // A term the column cannot hold is refused before anything is written.
    d->Text1->setText(QStringLiteral("七十"));
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    EXPECT_TRUE(box.Prompts().back().prompt.contains(QStringLiteral("使用期")));
    EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 使用期 from 合同 where 编号='K4'")), QStringLiteral("0"));
    d->Text1->setText(QStringLiteral("30"));
    QTest::mouseClick(d->Command1, Qt::LeftButton);
  }
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 使用期 from 合同 where 编号='K4'")), QStringLiteral("30"));
  EXPECT_EQ(Row(w->ListView1, 0, QStringLiteral("使用期")), 0);
  // A new check lists what is still wrong.
  Check();
  EXPECT_EQ(w->ListView1->ListItems().Count(), 5);
}

TEST_F(AttributeCheckWindow, ARepairOfManyRowsLeavesTheOthersInTheirOrder) {
  for (int i = 0; i < 250; ++i)
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 图斑 (编号,林地权属,林地种类) values ('N%1','国有','有林地')").arg(i, 3, 10, QLatin1Char('0'))));
  Check();
  ctl::ListView* l = w->ListView1;
  QStringList others;
  for (int i = 1; i <= l->ListItems().Count(); ++i)
    if (l->CellText(i, 0) != QStringLiteral("嘎查村编号")) others << l->CellText(i, 0) + l->CellText(i, 3);
  const int first = Row(l, 0, QStringLiteral("嘎查村编号"));
  ClickRow(l, first);
  ClickRow(l, first + 251, Qt::ShiftModifier);
  QTest::mouseClick(w->Command4, Qt::LeftButton);
  frmCheckRongSet* d = w->Repair();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Arr.size(), 252);
  d->Combo1->setCurrentIndex(0);
  Q_EMIT d->Combo1->activated(0);
  d->Combo2->setCurrentIndex(0);
  {
    ScriptedResponder box;  // a repair that went through says nothing
    QTest::mouseClick(d->Command1, Qt::LeftButton);
  }
  QStringList left;
  for (int i = 1; i <= l->ListItems().Count(); ++i) left << l->CellText(i, 0) + l->CellText(i, 3);
  EXPECT_EQ(left, others);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 图斑 where 嘎查村编号 is null")), QStringLiteral("0"));
}

TEST_F(AttributeCheckWindow, ARepairTheDatabaseRefusesKeepsItsRowsAndWritesNothing) {
  Check();
  frmCheckRongSet* d = Repair(QStringLiteral("林地权属"));
  ASSERT_TRUE(d);
  d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("集体")));
  {
    ReadOnlyPath folder(project.Folder);
    ASSERT_TRUE(folder.Made());
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_TRUE(box.Prompts()[0].prompt.startsWith(QStringLiteral("设置失败：1条记录没有写入")));
  }
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 林地权属 from 图斑 where 编号='D'")), QStringLiteral("私有"));
  EXPECT_GT(Row(w->ListView1, 0, QStringLiteral("林地权属")), 0);
  EXPECT_TRUE(w->ListView1->isEnabled());
}

TEST_F(AttributeCheckWindow, TheHeadMayNotRepair) {
  Check();
  testing_support::UserContextScope head(Roles::Head(), testing_support::kCounty, QStringLiteral("测试县"));
  SelectField(QStringLiteral("林地权属"));
  ScriptedResponder box;
  box.Msg(vb::vbOK, Roles::RefusalText());
  QTest::mouseClick(w->Command4, Qt::LeftButton);
  EXPECT_FALSE(w->Repair());
}

TEST_F(AttributeCheckWindow, RepairWithoutACheckedRowSaysSo) {
  Check();
  ScriptedResponder box;
  box.Msg(vb::vbOK, QStringLiteral("请选择修复的记录！"));
  QTest::mouseClick(w->Command4, Qt::LeftButton);
  EXPECT_FALSE(w->Repair());
}

TEST_F(AttributeCheckWindow, ADoubleClickLocatesThePatchUntilTheWindowOrTheProjectCloses) {
  Check();
  DoubleClickRow(w->ListView1, Row(w->ListView1, 0, QStringLiteral("优势树种")));
  ASSERT_TRUE(w->Highlight->Held());
  EXPECT_EQ(w->Highlight->Held()->Fields(QStringLiteral("图斑编号")).Value().toString(), QStringLiteral("G"));
  // A contract row opens the contract on its own and brings the patch back.
  DoubleClickRow(w->ListView1, Row(w->ListView1, 0, QStringLiteral("使用起期")));
  ASSERT_TRUE(frmHTXX::Instance());
  EXPECT_TRUE(frmHTXX::Instance()->isVisible());
  EXPECT_EQ(frmHTXX::Instance()->SelectID, QStringLiteral("K2"));
  EXPECT_TRUE(frmHTXX::Instance()->isOne);
  frmHTXX::Instance()->close();
  EXPECT_TRUE(w->Highlight->Held());
  // A row whose id names no patch keeps the one located before.
  DoubleClickRow(w->ListView1, Row(w->ListView1, 3, QStringLiteral("B")));
  EXPECT_TRUE(w->Highlight->Held());
  // The project closed: nothing is held and nothing located any more.
  open = false;
  DoubleClickRow(w->ListView1, Row(w->ListView1, 0, QStringLiteral("优势树种")));
  EXPECT_FALSE(w->Highlight->Held());
  open = true;
  DoubleClickRow(w->ListView1, Row(w->ListView1, 0, QStringLiteral("优势树种")));
  EXPECT_TRUE(w->Highlight->Held());
  w->close();
  EXPECT_FALSE(w->Highlight->Held());
  EXPECT_FALSE(w->Highlight->Map());
}

}  // namespace
