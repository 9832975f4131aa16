// Combo boxes, combo tools and grids filled from a table; the combo fillers of
// VBNormal over the project database.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>
#include <functional>

#include "data/ClsDbOper.h"
#include "data/ProjectCombos.h"
#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Fills combo boxes, combo tools and grids from small Jet tables and compares what the controls
// hold afterwards. The first group calls the fillers of VBDbOper and ClsDbOper on the fixture's
// own file; the second calls ComboAddList and ComboAddList2, which read the shared project
// database, so that one has to be opened before and closed after each test. The rows are chosen to
// contain duplicates, Null, blank text and padded text. Row order is not relied on where a
// statement gives none, so such results are sorted or looked up by text.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Item texts from top to bottom, so that a comparison checks order and duplicates as well as
// content.
QStringList Items(const QComboBox& c) {
  QStringList l;
  for (int i = 0; i < c.count(); ++i) l << c.itemText(i);
  return l;
}

// Adds four rows to the empty 图斑. P1 and P3 share the 备注 甲, and P4 has none, so the distinct
// values are 甲, 乙 and a Null; the 面积 values 1.5 to 4.5 let conditions cut the set at a known
// place.
class FillFixture : public datatest::JetFixture {
 protected:
  void SetUp() override {
    JetFixture::SetUp();
    for (const char* row : {"('P1', 1.5, '甲')", "('P2', 2.5, '乙')", "('P3', 3.5, '甲')", "('P4', 4.5, NULL)"})
      ASSERT_TRUE(mDb.Query(QStringLiteral("insert into 图斑 (编号, 面积, 备注) values ") + QString::fromUtf8(row)));
  }
};

// Stands in for a toolbar combo and keeps what the fillers send it. Clearing drops the items but
// leaves the text, so a text seen afterwards was either set by the filler or left from before.
class RecordingTool : public ctl::ComboTool {
 public:
  void CBClear() override { items.clear(); }
  void CBAddItem(const QString& item) override { items << item; }
  QString Text() const override { return text; }
  void SetText(const QString& t) override { text = t; }
  QStringList items;
  QString text;
};

}  // namespace

TEST_F(FillFixture, DistinctValuesWithTheGivenTextOnceAtTheTop) {
  QComboBox combo;
  combo.addItem(QStringLiteral("旧"));
  // 乙 is both the given text and the 备注 of P2. It must move to the top and not appear a second
  // time among the table's values.
  mDb.ComboAddValues(&combo, QStringLiteral("图斑"), QStringLiteral("备注"), QString(), true,
                     QStringLiteral("乙"));
  QStringList items = Items(combo);
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(items.first(), QStringLiteral("乙"));
  EXPECT_EQ(items.count(QStringLiteral("乙")), 1);
  EXPECT_TRUE(items.contains(QStringLiteral("甲")));
  EXPECT_FALSE(items.contains(QString()));  // the NULL is left out
  EXPECT_FALSE(items.contains(QStringLiteral("旧")));
  EXPECT_EQ(combo.currentText(), QStringLiteral("乙"));

  // Without a text of its own, only the values; a condition narrows them.
  mDb.ComboAddValues(&combo, QStringLiteral("图斑"), QStringLiteral("备注"), QStringLiteral("面积 < 2"));
  // Of the four rows only P1, with 面积 1.5, is below 2, so 甲 remains; the 乙 of the first fill is
  // gone because the box is cleared by default.
  EXPECT_EQ(Items(combo), QStringList{QStringLiteral("甲")});

  // The combo tool form keeps the NULL as an empty item.
  RecordingTool tool;
  mDb.ABComboAddValues(&tool, QStringLiteral("图斑"), QStringLiteral("备注"));
  EXPECT_TRUE(tool.items.contains(QString()));
}

// QComboBox makes the first item added to an empty box the current one by itself, so a filler
// given no text has to take that choice back to index -1.
TEST_F(FillFixture, WithoutATextOfItsOwnNoItemIsChosen) {
  ClsDbOper cls;
  ASSERT_TRUE(cls.OpenDataBase(mDb.myConnectionString));
  const QString table = QStringLiteral("图斑"), field = QStringLiteral("备注");
  struct Case {
    const char* name;
    std::function<void(QComboBox*)> fill;
  };
  const Case cases[] = {
      {"VBDbOper::ComboAddValues", [&](QComboBox* c) { mDb.ComboAddValues(c, table, field); }},
      {"ClsDbOper::ComboAddValues", [&](QComboBox* c) { cls.ComboAddValues(c, table, field); }},
      {"VBDbOper::ComboAddFields", [&](QComboBox* c) { mDb.ComboAddFields(c, table); }},
      {"VBDbOper::ComboAddArr",
       [&](QComboBox* c) { mDb.ComboAddArr(c, QStringList{QStringLiteral("a"), QStringLiteral("b")}, true, QString()); }},
  };
  for (const Case& c : cases) {
    // An editable box shows the text of its line edit, which is separate from the current index,
    // so both kinds are checked for a leftover 旧.
    for (const bool editable : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (editable ? " editable" : ""));
      QComboBox combo;
      combo.setEditable(editable);
      combo.addItem(QStringLiteral("旧"));  // chosen, then cleared away
      c.fill(&combo);
      EXPECT_GT(combo.count(), 0);
      EXPECT_EQ(combo.currentIndex(), -1);
      EXPECT_EQ(combo.currentText(), QString());
    }
  }
  // Items added to a box that keeps its choice leave the choice alone.
  QComboBox combo;
  combo.addItem(QStringLiteral("旧"));
  // With clearing switched off, 旧 stays in the box and stays current, although the given text is
  // empty.
  mDb.ComboAddArr(&combo, QStringList{QStringLiteral("a")}, false, QString());
  EXPECT_EQ(combo.currentText(), QStringLiteral("旧"));
}

TEST_F(FillFixture, ArraysAndFieldNames) {
  QComboBox combo;
  combo.addItem(QStringLiteral("x"));
  // For a combo box an empty list ends the call after the clearing, so 请选择 is not added. The tool
  // form further down differs: it still receives its text as an item.
  mDb.ComboAddArr(&combo, QStringList(), true, QStringLiteral("请选择"));
  EXPECT_EQ(combo.count(), 0);  // an empty list only clears
  // b is second in the list and also the given text, so it is put first once and the result is b,
  // a.
  mDb.ComboAddArr(&combo, QStringList{QStringLiteral("a"), QStringLiteral("b")}, true, QStringLiteral("b"));
  EXPECT_EQ(Items(combo), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

  RecordingTool tool;
  mDb.ABComboAddArr(&tool, QStringList(), true, QStringLiteral("全部"));
  EXPECT_EQ(tool.items, QStringList{QStringLiteral("全部")});
  EXPECT_EQ(tool.text, QStringLiteral("全部"));

  mDb.ComboAddFields(&combo, QStringLiteral("图斑"));
  EXPECT_EQ(Items(combo).mid(0, 3),
            (QStringList{QStringLiteral("编号"), QStringLiteral("面积"), QStringLiteral("备注")}));
}

// A statement on a table that does not exist must not leave the old items standing: the control is
// cleared and ends with 全部 as its one item and its text. This holds for both classes and both
// kinds of control; they differ in whether a message box appears.
TEST_F(FillFixture, AFailedStatementStillClearsTheControlAndPutsTheTextFirst) {
  ClsDbOper cls;
  ASSERT_TRUE(cls.OpenDataBase(mDb.myConnectionString));
  const QString none = QStringLiteral("没有这个表"), field = QStringLiteral("备注");
  const QString all = QStringLiteral("全部");
  struct Case {
    const char* name;
    bool onTool;
    int boxes;  // VBDbOper's statements show their failure; ClsDbOper's only with the prompt
    std::function<void(QComboBox*, ctl::ComboTool*)> fill;
  };
  // The fillers take either a box or a tool, so each entry ignores the argument it does not need
  // and onTool tells the loop which control to read. The last entry passes the prompt flag, which
  // is why a ClsDbOper call expects one box there.
  const Case cases[] = {
      {"VBDbOper::ComboAddValues", false, 1,
       [&](QComboBox* c, ctl::ComboTool*) { mDb.ComboAddValues(c, none, field, QString(), true, all); }},
      {"VBDbOper::ABComboAddValues", true, 1,
       [&](QComboBox*, ctl::ComboTool* t) { mDb.ABComboAddValues(t, none, field, QString(), true, all); }},
      {"VBDbOper::ComboAddFields", false, 1,
       [&](QComboBox* c, ctl::ComboTool*) { mDb.ComboAddFields(c, none, true, all); }},
      {"VBDbOper::ABComboAddFields", true, 1,
       [&](QComboBox*, ctl::ComboTool* t) { mDb.ABComboAddFields(t, none, true, all); }},
      {"ClsDbOper::ComboAddValues", false, 0,
       [&](QComboBox* c, ctl::ComboTool*) { cls.ComboAddValues(c, none, field, QString(), true, all); }},
      {"ClsDbOper::ABComboAddValues", true, 0,
       [&](QComboBox*, ctl::ComboTool* t) { cls.ABComboAddValues(t, none, field, QString(), true, all); }},
      {"ClsDbOper::ComboAddFields", false, 0,
       [&](QComboBox* c, ctl::ComboTool*) { cls.ComboAddFields(c, none, true, all); }},
      {"ClsDbOper::ABComboAddFields with prompt", true, 1,
       [&](QComboBox*, ctl::ComboTool* t) { cls.ABComboAddFields(t, none, true, all, true); }},
  };
  for (const Case& c : cases) {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem(QStringLiteral("旧"));
    RecordingTool tool;
    tool.items = QStringList{QStringLiteral("旧")};
    testing_support::ScriptedResponder box;
    // Scripts as many OK answers as boxes are expected; the count is compared after the fill.
    for (int i = 0; i < c.boxes; ++i) box.Msg(vb::vbOK);
    c.fill(&combo, &tool);
    EXPECT_EQ(c.onTool ? tool.items : Items(combo), QStringList{all}) << c.name;
    EXPECT_EQ(c.onTool ? tool.text : combo.currentText(), all) << c.name;
    // Has to stop the test on a mismatch, because the title check below reads the first prompt.
    ASSERT_EQ(int(box.Prompts().size()), c.boxes) << c.name;
    if (c.boxes) {
      EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("错误信息")) << c.name;
    }
  }
}

TEST_F(FillFixture, SecondFieldListParallelToTheComboItems) {
  QComboBox combo;
  // 无 in the place of the condition filters nothing, so all four rows arrive. The returned list
  // has the 面积 values at the same indexes as the combo items.
  const QStringList second = mDb.ComboAddValues2(&combo, QStringLiteral("图斑"), QStringLiteral("编号"),
                                                 QStringLiteral("无"), true, QStringLiteral("面积"));
  ASSERT_EQ(combo.count(), 4);
  ASSERT_EQ(second.size(), 4);
  // Goes through findText because the statement names no order: wherever P3 stands, the same index
  // must give 3.5.
  EXPECT_EQ(second[combo.findText(QStringLiteral("P3"))], QStringLiteral("3.5"));
  combo.clear();
  // The last argument false leaves the combo untouched while the values are still returned, here
  // 3.5 and 4.5 for the rows above 3.
  const QStringList only = mDb.ComboAddValues2(&combo, QStringLiteral("图斑"), QStringLiteral("编号"),
                                               QStringLiteral("面积 > 3"), true, QStringLiteral("面积"), false);
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(only.size(), 2);
}

TEST_F(FillFixture, GridShowsRowsOrAHeaderOfTheFieldNames) {
  ctl::FlexGrid grid;
  ado::Recordset rs;
  mDb.MSHFlexGridShow(&grid, QStringLiteral("select 编号, 面积 from 图斑"), rs);
  // The grid's Tag tells whether rows were found: 1 here, 0 for the empty result below.
  EXPECT_EQ(grid.Tag().toInt(), 1);
  EXPECT_EQ(rs.RecordCount(), 4);
  EXPECT_EQ(grid.TextMatrix(0, 1), QStringLiteral("编号"));

  ado::Recordset none;
  mDb.MSHFlexGridShow(&grid, QStringLiteral("select * from 图斑 where 1=0"), none);
  EXPECT_EQ(grid.Tag().toInt(), 0);
  // An empty result still leaves a header and one blank row under it.
  EXPECT_EQ(grid.Rows(), 2);
  EXPECT_EQ(grid.Cols(), 6);  // five fields without the long-binary 照片, and the fixed column
  EXPECT_EQ(grid.TextMatrix(0, 5), QStringLiteral("已发证"));
  EXPECT_EQ(grid.TextMatrix(1, 1), QString());

  // The second data-access class lists the long-binary field too.
  ClsDbOper cls;
  ASSERT_TRUE(cls.OpenDataBase(mDb.myConnectionString));
  ado::Recordset clsRs;
  cls.MSHFlexGridShow(&grid, QStringLiteral("select * from 图斑 where 1=0"), clsRs);
  // Six fields and the fixed column make 7, with 照片 last.
  EXPECT_EQ(grid.Cols(), 7);
  EXPECT_EQ(grid.TextMatrix(0, 6), QStringLiteral("照片"));
}

TEST_F(FillFixture, DataGridCaptionCountsTheRows) {
  ctl::DataGrid grid;
  ado::Recordset rs;
  mDb.DataGridShow(&grid, QStringLiteral("图斑"), rs);
  EXPECT_EQ(grid.Caption(), QStringLiteral("共4条记录。"));
  EXPECT_EQ(grid.RowCount(), 4);
}

// Opens a file of its own on the shared myDbProject. In 字段值 the rows for 图斑 and 地类 include a blank
// value, and one row belongs to 户主; in 图斑 there are a padded value, a Null and a value of spaces,
// so each filter of the fillers has something to drop or keep.
class ComboTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    const QString path = mDir.path() + QStringLiteral("/林权.fpd");
    ASSERT_TRUE(datatest::MakeDatabase(path, {
        S("create table 字段值 (表格 VarChar(50), 字段 VarChar(50), 值 VarChar(50), 检查 Bit)"),
        S("create table 图斑 (编号 VarChar(50), 地类 VarChar(50), 林种 VarChar(50))"),
        S("insert into 字段值 values ('图斑','地类','乔木林地',0)"),
        S("insert into 字段值 values ('图斑','地类','',0)"),
        S("insert into 字段值 values ('图斑','地类','灌木林地',0)"),
        S("insert into 字段值 values ('户主','地类','其他',0)"),
        S("insert into 图斑 values ('1','乔木林地','防护林')"),
        S("insert into 图斑 values ('2','未成林地','用材林')"),
        S("insert into 图斑 values ('3',' 宜林地 ','防护林')"),
        S("insert into 图斑 values ('4',Null,'  ')"),
    }));
    ASSERT_TRUE(myDbProject().OpenDataBaseAccess(path, QString(), true));
  }
  // Closes the database before mDir, destroyed after this, removes the folder with the file in it.
  void TearDown() override { myDbProject().CloseDataBase(); }
  QTemporaryDir mDir;
};

TEST_F(ComboTables, AddListAppendsDistinctValuesOfTheProjectDatabase) {
  QComboBox c;
  c.addItem(S("防护林"));
  // 防护林 is in the box already and in two rows, yet stays single; 用材林 is appended and the value of
  // two spaces is left out.
  ComboAddList(&c, S("图斑"), S("林种"), true);
  EXPECT_EQ(Items(c), (QStringList{S("防护林"), S("用材林")}));
  QComboBox w;
  ComboAddList(&w, S("图斑"), S("地类"), false, S("编号<>'1'"));
  w.model()->sort(0);
  // The condition drops row 1 and the Null of row 4 is skipped. The spaces around 宜林地 are kept,
  // which puts it first in the sort.
  EXPECT_EQ(Items(w), (QStringList{S(" 宜林地 "), S("未成林地")}));
}

TEST_F(ComboTables, AddList2PutsDictionaryValuesFirstAndExpandsWithTheTable) {
  QComboBox c;
  c.addItem(QStringLiteral("old"));
  // With false only the dictionary counts: the blank value and the 其他 of 户主 are left out, and the
  // old item is cleared.
  ComboAddList2(&c, S("图斑"), S("地类"), false);
  EXPECT_EQ(Items(c), (QStringList{S("乔木林地"), S("灌木林地")}));
  // With true the table's own values follow. 乔木林地 is in both places and is not repeated, so two
  // dictionary values and two new ones make 4.
  ComboAddList2(&c, S("图斑"), S("地类"), true);
  ASSERT_EQ(c.count(), 4);
  EXPECT_EQ(Items(c).mid(0, 2), (QStringList{S("乔木林地"), S("灌木林地")}));
  QStringList rest = Items(c).mid(2);
  rest.sort();
  EXPECT_EQ(rest, (QStringList{S(" 宜林地 "), S("未成林地")}));
  // 林种 has no dictionary rows, and the box must still lose the four items of the previous fill.
  ComboAddList2(&c, S("图斑"), S("林种"), false);  // no dictionary rows
  EXPECT_EQ(c.count(), 0);
}

TEST_F(ComboTables, AFailingStatementAddsNothingAndShowsTheError) {
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbOK);
  QComboBox c;
  ComboAddList(&c, S("无此表"), S("值"));
  EXPECT_EQ(c.count(), 0);
  EXPECT_EQ(answers.Prompts().size(), 1u);
  EXPECT_EQ(answers.Prompts().front().title, S("错误信息"));
}
