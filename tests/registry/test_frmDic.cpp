// 词典管理 driven as a clerk uses it on a project made from the template:
// the list of the dictionary, adding, changing and deleting values, the check
// flag of a pair, the refusals on the hint line, and the head kept to reading.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <cstdio>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "data/UserContext.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Interaction.h"
#include "registry/frmDic.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

const QString kTuban = QStringLiteral("图斑");
const QString kDiaocha = QStringLiteral("调查");

class DicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mProject.Ready());
    myUserRole() = QStringLiteral("经办人");
    // Pairs of known content: 调查/坡向 has no row, 调查/坡位 two rows flagged "否".
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("delete from 字段值 where 表格='调查'")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 字段值 (表格,字段,值,检查) values ('调查','坡位','上坡','否'),('调查','坡位','下坡','否')")));
    mForm = std::make_unique<frmDic>();
    mForm->show();
    QApplication::processEvents();
  }
  void TearDown() override { myUserRole().clear(); }

  static int Rows(const QString& table, const QString& field, const QString& value) {
    ado::Recordset rs;
    myDbProject().Query(QStringLiteral("select count(*) from 字段值 where 表格=? and 字段=? and 值=?"),
                        QVariantList{table, field, value}, rs, false);
    return rs.Eof() ? -1 : rs.Fields(0).Value().toInt();
  }
  static QStringList Flags(const QString& table, const QString& field) {
    ado::Recordset rs;
    QStringList out;
    myDbProject().Query(QStringLiteral("select 检查 from 字段值 where 表格=? and 字段=? order by 值"),
                        QVariantList{table, field}, rs, false);
    for (; !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Value().toString();
    return out;
  }
  // The 1-based list row with these cells; 0 when none.
  int Row(const QString& table, const QString& field, const QString& value) const {
    const ctl::ListView* l = mForm->ListView1;
    for (int i = 1; i <= l->ListItems().Count(); ++i)
      if (l->CellText(i, 0) == table && l->CellText(i, 1) == field && l->CellText(i, 2) == value) return i;
    return 0;
  }
  // A user's click on the row (its value cell).
  void ClickRow(int row) {
    mForm->ListView1->Refresh();
    QApplication::processEvents();
    QTreeView* v = mForm->ListView1->View();
    const QModelIndex idx = v->model()->index(row - 1, 2);
    v->scrollTo(idx);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(idx).center());
  }
  // A user's click on the row's check box.
  void ClickCheckBox(int row) {
    mForm->ListView1->Refresh();
    QAbstractItemModel* m = mForm->ListView1->View()->model();
    const QModelIndex idx = m->index(row - 1, 0);
    const bool on = m->data(idx, Qt::CheckStateRole).toInt() == Qt::Checked;
    m->setData(idx, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }
  void Choose(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
  }
  void ChoosePair(const QString& table, const QString& field) {
    Choose(mForm->Combo1, table);
    Choose(mForm->Combo2, field);
  }
  void Add(const QString& value) {
    mForm->Text1->setText(value);
    QTest::mouseClick(mForm->Command1, Qt::LeftButton);
  }
  QString HintText() const { return mForm->Label2->text(); }
  QStringList CheckedRows() const {
    QStringList out;
    for (int i = 1; i <= mForm->ListView1->ListItems().Count(); ++i)
      if (mForm->ListView1->ListItems().Item(i).Checked()) out << mForm->ListView1->CellText(i, 2);
    return out;
  }

  ProjectFixture mProject;
  ScriptedResponder mBoxes;
  std::unique_ptr<frmDic> mForm;
};

}  // namespace

TEST_F(DicTest, TheThirtyOnePairsAreOfferedInOrderAndTheListShowsEachDistinctRow) {
  int pairs = 0;
  for (const QString& t : frmDic::PairTables()) pairs += int(frmDic::PairFields(t).size());
  EXPECT_EQ(pairs, 31);
  EXPECT_EQ(mForm->Combo1->count(), 3);
  Choose(mForm->Combo1, QStringLiteral("合同"));
  EXPECT_EQ(mForm->Combo2->count(), 10);
  EXPECT_EQ(mForm->Combo2->itemText(0), QStringLiteral("合同形式"));
  EXPECT_EQ(mForm->Combo2->itemText(9), QStringLiteral("证明文件名"));
  EXPECT_EQ(mForm->Combo2->currentIndex(), -1);

  // The window as it opens: hint "提示:-", boxes empty, one list row per
  // distinct (表格, 字段, 值, 检查), none checked.
  testing_support::CloseGivingUpEdits(mForm.get());
  mForm->show();
  EXPECT_EQ(HintText(), QStringLiteral("提示:-"));
  EXPECT_EQ(mForm->Combo1->currentIndex(), -1);
  EXPECT_EQ(mForm->Combo2->count(), 0);
  const int distinct = ProjectFixture::Scalar(QStringLiteral(
      "select count(*) from (select distinct 表格,字段,值,检查 from 字段值)")).toInt();
  EXPECT_GT(distinct, 2);
  EXPECT_EQ(mForm->ListView1->ListItems().Count(), distinct);
  EXPECT_TRUE(CheckedRows().isEmpty());
  EXPECT_GT(Row(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")), 0);
}

TEST_F(DicTest, AddingTakesThePairsFlagAndRefusesWhatExists) {
  // Refusals before a pair is chosen.
  Add(QStringLiteral("阳坡"));
  EXPECT_EQ(HintText(), QStringLiteral("提示:请选择表格！"));
  Choose(mForm->Combo1, kDiaocha);
  Add(QStringLiteral("阳坡"));
  EXPECT_EQ(HintText(), QStringLiteral("提示:请选择字段！"));
  EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡向"), QStringLiteral("阳坡")), 0);

  // The first value of a pair takes "是"; the box empties, the pair stays.
  Choose(mForm->Combo2, QStringLiteral("坡向"));
  Add(QStringLiteral("阳坡"));
  EXPECT_EQ(HintText(), QStringLiteral("提示:添加成功！"));
  EXPECT_EQ(Flags(kDiaocha, QStringLiteral("坡向")), QStringList{QStringLiteral("是")});
  EXPECT_TRUE(mForm->Text1->text().isEmpty());
  EXPECT_EQ(mForm->Combo2->currentText(), QStringLiteral("坡向"));
  EXPECT_GT(Row(kDiaocha, QStringLiteral("坡向"), QStringLiteral("阳坡")), 0);

  // Twice the same: refused, the text kept.
  Add(QStringLiteral("阳坡"));
  EXPECT_EQ(HintText(), QStringLiteral("提示:该记录已经存在！"));
  EXPECT_EQ(mForm->Text1->text(), QStringLiteral("阳坡"));
  EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡向"), QStringLiteral("阳坡")), 1);

  // Enter in the value box adds too: the same value under a pair flagged "否"
  // takes "否"; an empty value and one with a quote are stored as typed.
  Choose(mForm->Combo2, QStringLiteral("坡位"));
  for (const QString& v : {QStringLiteral("阳坡"), QString(), QStringLiteral("O'Neil 坡 ")}) {
    mForm->Text1->setText(v);
    mForm->Text1->setFocus();
    QTest::keyClick(mForm->Text1, Qt::Key_Return);
    EXPECT_EQ(HintText(), QStringLiteral("提示:添加成功！"));
    EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡位"), v.isNull() ? QStringLiteral("") : v), 1)
        << v.toStdString();
  }
  EXPECT_EQ(Flags(kDiaocha, QStringLiteral("坡位")), QStringList(5, QStringLiteral("否")));
  EXPECT_TRUE(mBoxes.Prompts().empty());
}

TEST_F(DicTest, AfterAddingTheRowAfterThePairIsSelected) {
  ChoosePair(kDiaocha, QStringLiteral("坡位"));
  Add(QStringLiteral("中坡"));
  const ctl::ListItem sel = mForm->ListView1->SelectedItem();
  ASSERT_TRUE(bool(sel));
  const int block = Row(kDiaocha, QStringLiteral("坡位"), QStringLiteral("下坡"));
  ASSERT_GT(block, 0);
  // The pair's rows stand together; the selection is the first row after them
  // (or the last row when they end the list), and nothing is checked.
  const int count = mForm->ListView1->ListItems().Count();
  int after = block;
  while (after <= count && mForm->ListView1->CellText(after, 1) == QStringLiteral("坡位")) ++after;
  EXPECT_EQ(sel.Index(), std::min(after, count));
  EXPECT_TRUE(CheckedRows().isEmpty());
}

TEST_F(DicTest, PickingARowFillsTheBoxesAndKeepsOneRowChecked) {
  const int a = Row(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡"));
  const int b = Row(kDiaocha, QStringLiteral("坡位"), QStringLiteral("下坡"));
  ClickRow(a);
  EXPECT_EQ(mForm->Combo1->currentText(), kDiaocha);
  EXPECT_EQ(mForm->Combo2->count(), 9);
  EXPECT_EQ(mForm->Combo2->currentText(), QStringLiteral("坡位"));
  EXPECT_EQ(mForm->Text1->text(), QStringLiteral("上坡"));
  EXPECT_FALSE(mForm->Check1->isChecked());
  EXPECT_EQ(CheckedRows(), QStringList{QStringLiteral("上坡")});
  ClickCheckBox(b);
  EXPECT_EQ(CheckedRows(), QStringList{QStringLiteral("下坡")});
  ClickCheckBox(b);  // clearing the box checks it again
  EXPECT_EQ(CheckedRows(), QStringList{QStringLiteral("下坡")});
  EXPECT_EQ(mForm->Text1->text(), QStringLiteral("下坡"));
}

TEST_F(DicTest, ChangingMovesTheValueKeepsItsFlagAndRefusesAnotherRowsKey) {
  QTest::mouseClick(mForm->Command2, Qt::LeftButton);
  EXPECT_EQ(HintText(), QStringLiteral("提示:请选择要修改的记录！"));

  ClickRow(Row(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")));
  mForm->Text1->setText(QStringLiteral("下坡"));
  QTest::mouseClick(mForm->Command2, Qt::LeftButton);
  EXPECT_EQ(HintText(), QStringLiteral("提示:该记录已经存在！"));
  EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")), 1);

  mForm->Text1->setText(QStringLiteral("上坡"));
  QTest::mouseClick(mForm->Command2, Qt::LeftButton);
  EXPECT_EQ(HintText(), QStringLiteral("提示:修改成功！"));

  // To another pair and value: the row keeps its own "否"; a second change
  // starts from where the first put it.
  Choose(mForm->Combo2, QStringLiteral("坡向"));
  mForm->Text1->setText(QStringLiteral("阴坡"));
  QTest::mouseClick(mForm->Command2, Qt::LeftButton);
  EXPECT_EQ(HintText(), QStringLiteral("提示:修改成功！"));
  EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")), 0);
  EXPECT_EQ(Flags(kDiaocha, QStringLiteral("坡向")), QStringList{QStringLiteral("否")});
  EXPECT_EQ(mForm->Text1->text(), QStringLiteral("阴坡"));
  mForm->Text1->setText(QStringLiteral("阴坡'"));
  QTest::mouseClick(mForm->Command2, Qt::LeftButton);
  EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡向"), QStringLiteral("阴坡'")), 1);
  EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡向"), QStringLiteral("阴坡")), 0);
}

TEST_F(DicTest, DeletingAsksAndRemovesTheValueWhateverItsFlag) {
  QTest::mouseClick(mForm->Command4, Qt::LeftButton);
  EXPECT_EQ(HintText(), QStringLiteral("提示:请选择要删除的记录！"));
  // Two rows that differ only in 检查 show as two list rows.
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("insert into 字段值 (表格,字段,值,检查) values ('调查','坡位','上坡','是')")));
  mForm->LoadList();
  ASSERT_GT(Row(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")), 0);
  ClickRow(Row(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")));

  mBoxes.Msg(vb::vbNo, QStringLiteral("确定要删除选择的记录吗？"));
  QTest::mouseClick(mForm->Command4, Qt::LeftButton);
  EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")), 2);

  mBoxes.Msg(vb::vbYes, QStringLiteral("确定要删除选择的记录吗？"));
  QTest::mouseClick(mForm->Command4, Qt::LeftButton);
  EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")), 0);
  EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡位"), QStringLiteral("下坡")), 1);
  EXPECT_EQ(Row(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")), 0);
  ASSERT_EQ(mBoxes.Prompts().size(), 2u);
  EXPECT_EQ(mBoxes.Prompts()[1].title, QStringLiteral("选择"));
  EXPECT_EQ(mBoxes.Prompts()[1].buttons, vb::vbYesNo | vb::vbChangesStored | vb::vbDefaultButton2);
}

TEST_F(DicTest, TheCheckBoxSetsTheFlagOfThePairInTheBoxes) {
  QTest::mouseClick(mForm->Check1, Qt::LeftButton);
  EXPECT_EQ(HintText(), QStringLiteral("提示:请选择要设置的记录！"));
  EXPECT_TRUE(mForm->Check1->isChecked());  // the box keeps the click's state

  ClickRow(Row(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")));
  EXPECT_FALSE(mForm->Check1->isChecked());
  QTest::mouseClick(mForm->Check1, Qt::LeftButton);
  EXPECT_EQ(Flags(kDiaocha, QStringLiteral("坡位")), QStringList(2, QStringLiteral("是")));

  // Another pair chosen after the pick: that pair's rows change.
  const QStringList before = Flags(kTuban, QStringLiteral("林木权属"));
  ASSERT_FALSE(before.isEmpty());
  ChoosePair(kTuban, QStringLiteral("林木权属"));
  mForm->Check1->setChecked(true);
  QTest::mouseClick(mForm->Check1, Qt::LeftButton);
  EXPECT_EQ(Flags(kTuban, QStringLiteral("林木权属")), QStringList(before.size(), QStringLiteral("否")));
  EXPECT_EQ(Flags(kDiaocha, QStringLiteral("坡位")), QStringList(2, QStringLiteral("是")));
}

TEST_F(DicTest, ARowOutsideTheOfferedPairsCanOnlyBeDeleted) {
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("insert into 字段值 (表格,字段,值,检查) values ('林户','性别','男','是')")));
  mForm->LoadList();
  ClickRow(Row(QStringLiteral("林户"), QStringLiteral("性别"), QStringLiteral("男")));
  EXPECT_EQ(mForm->Combo1->currentIndex(), -1);
  EXPECT_EQ(mForm->Combo2->currentIndex(), -1);
  EXPECT_EQ(mForm->Text1->text(), QStringLiteral("男"));
  mForm->Check1->setChecked(true);
  QTest::mouseClick(mForm->Check1, Qt::LeftButton);
  EXPECT_EQ(HintText(), QStringLiteral("提示:请选择表格！"));
  QTest::mouseClick(mForm->Command2, Qt::LeftButton);
  EXPECT_EQ(HintText(), QStringLiteral("提示:请选择表格！"));
  EXPECT_EQ(Flags(QStringLiteral("林户"), QStringLiteral("性别")), QStringList{QStringLiteral("是")});

  // A field the table box's table does not offer leaves the field box empty.
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("insert into 字段值 (表格,字段,值,检查) values ('图斑','面积','1','是')")));
  mForm->LoadList();
  ClickRow(Row(kTuban, QStringLiteral("面积"), QStringLiteral("1")));
  EXPECT_EQ(mForm->Combo1->currentText(), kTuban);
  EXPECT_EQ(mForm->Combo2->currentIndex(), -1);
  QTest::mouseClick(mForm->Command2, Qt::LeftButton);
  EXPECT_EQ(HintText(), QStringLiteral("提示:请选择字段！"));

  mBoxes.Msg(vb::vbYes);
  QTest::mouseClick(mForm->Command4, Qt::LeftButton);
  EXPECT_EQ(Rows(kTuban, QStringLiteral("面积"), QStringLiteral("1")), 0);
}

// The head maintains the dictionary as the clerk does; a role the program
// does not know reads it only.
TEST_F(DicTest, TheHeadChangesTheDictionaryAndAnUnknownRoleOnlyReadsIt) {
  const struct {
    const char* role;
    bool edits;
  } cases[] = {{"负责人", true}, {"访客", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    testing_support::CloseGivingUpEdits(mForm.get());
    myUserRole() = QString::fromUtf8(c.role);
    mForm->show();
    EXPECT_GT(mForm->ListView1->ListItems().Count(), 0);
    for (QWidget* w : {static_cast<QWidget*>(mForm->Command1), static_cast<QWidget*>(mForm->Command2),
                       static_cast<QWidget*>(mForm->Command4), static_cast<QWidget*>(mForm->Check1)})
      EXPECT_EQ(w->isEnabled(), c.edits) << w->objectName().toStdString();
    EXPECT_EQ(mForm->Text1->isReadOnly(), !c.edits);
    EXPECT_TRUE(mForm->Command3->isEnabled());

    // Picking a row shows it; Enter in the value box adds it, or is refused
    // in its handler.
    ClickRow(Row(kDiaocha, QStringLiteral("坡位"), QStringLiteral("上坡")));
    EXPECT_EQ(mForm->Text1->text(), QStringLiteral("上坡"));
    ChoosePair(kDiaocha, QStringLiteral("坡向"));
    mForm->Text1->setFocus();
    QTest::keyClick(mForm->Text1, Qt::Key_Return);
    EXPECT_EQ(HintText(), c.edits ? QStringLiteral("提示:添加成功！")
                                  : QStringLiteral("提示:当前用户角色无权进行此操作！"));
    EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡向"), QStringLiteral("上坡")), c.edits ? 1 : 0);
    if (c.edits) {
      // Its flag and its deletion are the head's too.
      ClickRow(Row(kDiaocha, QStringLiteral("坡向"), QStringLiteral("上坡")));
      mBoxes.Msg(vb::vbYes, QStringLiteral("确定要删除选择的记录吗？"));
      QTest::mouseClick(mForm->Command4, Qt::LeftButton);
      EXPECT_EQ(Rows(kDiaocha, QStringLiteral("坡向"), QStringLiteral("上坡")), 0);
    }
  }
}

TEST_F(DicTest, TheCommandShowsOneInstanceThatLoadsAfreshAfterClosing) {
  mForm.reset();
  QWidget owner;
  frmDic* a = frmDic::ShowWindow(&owner);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->parentWidget(), &owner);
  EXPECT_EQ(a->windowTitle(), QStringLiteral("词典管理"));
  a->Combo1->setCurrentIndex(0);
  a->Text1->setText(QStringLiteral("x"));
  EXPECT_EQ(frmDic::ShowWindow(&owner), a);  // still open: the same window, as it was
  EXPECT_EQ(a->Text1->text(), QStringLiteral("x"));
  {
    // The typed value is given up only when the user says so.
    ScriptedResponder yes;
    yes.Msg(vb::vbYes, UnsavedEdits::Question());
    a->Command3->click();
  }
  EXPECT_FALSE(a->isVisible());
  EXPECT_EQ(frmDic::ShowWindow(&owner), a);
  EXPECT_TRUE(a->Text1->text().isEmpty());
  EXPECT_EQ(a->Combo1->currentIndex(), -1);
  EXPECT_EQ(a->Label2->text(), QStringLiteral("提示:-"));

  const int row = [&] {
    for (int i = 1; i <= a->ListView1->ListItems().Count(); ++i)
      if (a->ListView1->CellText(i, 0) == kTuban) return i;
    return 0;
  }();
  ASSERT_GT(row, 0);
  Q_EMIT a->ListView1->ItemClick(a->ListView1->ListItems().Item(row));
  (void)QTest::qWaitForWindowExposed(a);
  QApplication::processEvents();
  const QString shots = QDir::temp().filePath(QStringLiteral("tarvokin-screens"));
  QDir().mkpath(shots);
  const QString path = shots + QStringLiteral("/frmDic.png");
  EXPECT_TRUE(a->grab().save(path));
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  delete a;
}
