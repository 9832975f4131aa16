// The attribute join window and its dynamic join: the join file's parsing,
// loading it through "....", the table source, the join itself with text and
// number keys, the condition, the cases where nothing happens, the failure
// path, one write of the layer for a whole run, and the patch key of a
// project layer.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "data/ClsDbOper.h"
#include "data/UserContext.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/FileStager.h"
#include "platform/mo/GeoDataset.h"
#include "tests/maptools/analysis/BufferDeductLayers.h"
#include "maptools/analysis/JoinFile.h"
#include "platform/ctl/ListView.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/maptools/analysis/LinkDataFixture.h"
#include "tests/support/EditProject.h"
#include "tests/support/ScriptedDialogs.h"

using namespace link_test;
using testing_support::ScriptedDialogs;

namespace {

// The name is printed when a case fails; rows holds the expected cells, one list for each line.
struct FileCase {
  const char* name;
  QString text;
  std::vector<QStringList> rows;
};

// Rows end at a CR, with or without an LF after it, and a line break at the end of the text adds
// no row. Quotes have no meaning to the split. In "a\rb\nc,d" the first line fixes one column; the
// second line is "b\nc,d", whose LF stays inside the cell and whose d is cut off.
TEST(JoinFileRows, FirstLineFixesTheColumnsAndCellsAreTrimmed) {
  const std::vector<FileCase> cases = {
      {"padded and cut", QStringLiteral("a,b,c\r\n1,2,3,4\r\n5\r\n"),
       {{"a", "b", "c"}, {"1", "2", "3"}, {"5", "", ""}}},
      {"trimmed", QStringLiteral("  a , b\r\n"), {{"a", "b"}}},
      {"quotes split", QStringLiteral("\"x,y\",z"), {{"\"x", "y\"", "z"}}},
      {"lone CR ends, lone LF stays", QStringLiteral("a\rb\nc,d"), {{"a"}, {"b\nc"}}},
      {"empty line", QStringLiteral("a,b\r\n\r\nc,d"), {{"a", "b"}, {"", ""}, {"c", "d"}}},
      {"one line", QStringLiteral("k"), {{"k"}}},
      {"no line", QString(), {}},
  };
  for (const FileCase& c : cases) EXPECT_EQ(JoinFile::Rows(c.text), c.rows) << c.name;
}

// Texts equal to the default are skipped because it already stands first, but other repeats stay:
// a, b, a with default b gives b, a, a. An empty default adds no entry. Without texts the box is
// still cleared when asked, and the default is not added either.
TEST(FillComboFromArray, AddsTheDefaultFirstAndTheOtherTextsOnce) {
  struct Case {
    const char* name;
    QStringList before, texts;
    bool clear;
    QString defaultText;
    QStringList after;
    QString current;
  };
  const std::vector<Case> cases = {
      {"default first, not repeated", {"x"}, {"a", "b", "a"}, true, "b", {"b", "a", "a"}, "b"},
      {"kept entries", {"x"}, {"a"}, false, QString(), {"x", "a"}, "x"},
      {"no texts: cleared only", {"x"}, {}, true, "d", {}, QString()},
  };
  for (const Case& c : cases) {
    QComboBox box;
    box.addItems(c.before);
    frmLinkData::FillComboFromArray(&box, c.texts, c.clear, c.defaultText);
    EXPECT_EQ(Entries(&box), c.after) << c.name;
    EXPECT_EQ(box.currentText(), c.current) << c.name;
  }
}

// Runs the window in the mode of Option1. LoadFile has to come before Choose, because the columns
// offered in Combo4 and Combo3 come from the loaded list.
class DynamicJoin : public LinkWindow {
 protected:
  void SetUp() override {
    LinkWindow::SetUp();
    window->Option1->setChecked(true);
  }
  // Loads `text` as a join file through the button.
  void LoadFile(const QString& text) {
    // The same path is used each time, so a second call in a test overwrites the first join file.
    const QString path = dir.path() + QStringLiteral("/连接.txt");
    WriteAnsi(path, text);
    ScriptedDialogs dialogs;
    // The answer is queued before the click, as the file dialog opens inside Command1_Click.
    dialogs.Open(path);
    window->Command1_Click();
  }
  // keyField of the layer is compared with keyColumn of the list, and fillField receives
  // valueColumn. The layer is picked first because its fields fill the boxes from which the next
  // two picks are made.
  void Choose(const QString& keyField, const QString& fillField, const QString& keyColumn,
              const QString& valueColumn) {
    Pick(window->comLayName, QStringLiteral("林班"));
    Pick(window->Combo1, keyField);
    Pick(window->Combo2, fillField);
    Pick(window->Combo4, keyColumn);
    Pick(window->Combo3, valueColumn);
  }
  // Column headers count from 1. For a join file the first is the row number, which is not a
  // column of the file.
  QStringList Headers() const {
    QStringList out;
    for (int i = 1; i <= window->ListView1->ColumnHeaders().Count(); ++i)
      out << window->ListView1->ColumnHeaders().Item(i).Text();
    return out;
  }
};

TEST_F(DynamicJoin, LoadsAJoinFileWithNumberedRowsAndColumnNames) {
  // Three cells in the first line fix three columns: the z of the second line is dropped and the
  // B1 line is padded with two empty cells.
  LoadFile(QStringLiteral("A1,甲,x\r\nA2,乙,y,z\r\nB1\r\n"));
  EXPECT_EQ(Headers(), (QStringList{"序号", "字段1", "字段2", "字段3"}));
  EXPECT_EQ(Entries(window->Combo3), (QStringList{"字段1", "字段2", "字段3"}));
  EXPECT_EQ(Entries(window->Combo4), Entries(window->Combo3));
  ASSERT_EQ(window->ListView1->ListItems().Count(), 3);
  const ctl::ListItem third = window->ListView1->ListItems().Item(3);
  EXPECT_EQ(third.Text(), QStringLiteral("3"));
  // The item's own text is the row number, so the first column of the file is sub-item 1.
  EXPECT_EQ(third.SubItems(1), QStringLiteral("B1"));
  EXPECT_EQ(third.SubItems(2), QString());

  // A cancelled dialog empties the path and keeps the list.
  ScriptedDialogs dialogs;
  dialogs.Cancel(ctl::DialogKind::Open);
  window->Command1_Click();
  EXPECT_EQ(window->Text1->text(), QString());
  EXPECT_EQ(window->ListView1->ListItems().Count(), 3);
}

TEST_F(DynamicJoin, WritesEachRowsValueIntoTheFeaturesWithItsKey) {
  // Keys trimmed; a key with a quote matches exactly; the later of two rows wins;
  // a key without feature writes nothing.
  LoadFile(QStringLiteral(" A1 , 甲\r\nO'K,乙\r\nA1,丙\r\nZZ,丁\r\n"));
  Choose(QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("字段1"), QStringLiteral("字段2"));
  window->Command3_Click();
  // The layer's keys are A1, A2, O'K, A1, B1. Both A1 features first get 甲 and then 丙 from the
  // third row; A2 and B1 have no row and stay empty.
  EXPECT_EQ(Values(stands, QStringLiteral("名称")), (QStringList{"丙", "", "乙", "丙", ""}));
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));
}

// Puts every file a write hands over in place at once, and counts the
// tables (.dbf) it placed: one for each write of the layer.
class CountingStager : public mo::shp::FileStager {
 public:
  // Staged beside the target, so that placing it is a rename within one folder.
  QString PreparedPathFor(const QString& target) override { return target + QStringLiteral(".staged"); }
  void Replace(const QString& target, const QString& prepared) override {
    // QFile::rename does not overwrite an existing file, so the old target has to go first.
    QFile::remove(target);
    QFile::rename(prepared, target);
    // A layer is written as several files but has one table, so counting .dbf files counts writes
    // of the layer.
    if (target.endsWith(QStringLiteral(".dbf"))) ++tables;
  }
  void Remove(const QString& target) override { QFile::remove(target); }
  // Replace has already put the files in place, so there is nothing to wait for and done runs at
  // once.
  void WhenPlaced(std::function<void()> done) override { done(); }
  int tables = 0;
};

// A run writes the layer's files once at its end, however many features it
// sets (a write per feature rewrote the whole layer each time).
TEST_F(DynamicJoin, ARunWritesTheLayerOnceForAllItsFeatures) {
  LoadFile(QStringLiteral("A1,甲\r\nA2,乙\r\nO'K,丙\r\nB1,丁\r\n"));
  Choose(QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("字段1"), QStringLiteral("字段2"));
  {
    // Declared before staged, which holds its address, so it is destroyed after it. The block ends
    // the staging before the file is read below.
    CountingStager stager;
    mo::shp::StagedWrites staged(&stager);
    window->Command3_Click();
    EXPECT_EQ(stager.tables, 1);
  }
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));
  const QString shp = dir.path() + QStringLiteral("/林班.shp");
  // ogrinfo reads the file independently of the program's own layer objects. The count is cast
  // because OgrValues matches only columns printed as Real. It is 2 since A1 is the key of two
  // features.
  EXPECT_EQ(analysistest::OgrValues(shp, QStringLiteral("select cast(count(*) as real) as n from 林班 where 名称 = '甲'"),
                                    QStringLiteral("n")),
            std::vector<double>{2});

  // The fixed join of all five features, and the layer join of the layer
  // into itself, the same.
  window->Option2->setChecked(true);
  Pick(window->Combo5, QStringLiteral("林班"));
  Pick(window->Combo6, QStringLiteral("面积"));
  window->Option4->setChecked(true);
  window->Option10->setChecked(true);
  Pick(window->Combo10, QStringLiteral("林班"));
  Pick(window->Combo9, QStringLiteral("编号"));
  Pick(window->Combo12, QStringLiteral("林班"));
  Pick(window->Combo11, QStringLiteral("名称"));
  // The picks for both modes are made beforehand, so the loop only switches mode and runs. A new
  // stager for each pass starts the count at 0.
  for (QRadioButton* mode : {window->Option2, window->Option10}) {
    mode->setChecked(true);
    CountingStager stager;
    mo::shp::StagedWrites staged(&stager);
    window->Command3_Click();
    EXPECT_EQ(stager.tables, 1) << mode->text().toStdString();
    EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));
  }
  // Each square has a side of 18, and 18 × 18 = 324.
  EXPECT_EQ(Values(stands, QStringLiteral("面积")), QStringList(5, QStringLiteral("324")));
  // The layer is joined to itself on 编号, with that field as the value too. The repeated key A1
  // does no harm, as both of its records carry the same value.
  EXPECT_EQ(Values(stands, QStringLiteral("名称")), Values(stands, QStringLiteral("编号")));
}

TEST_F(DynamicJoin, TheConditionNarrowsTheFeaturesOfEachKey) {
  LoadFile(QStringLiteral("A1,甲\r\n"));
  Choose(QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("字段1"), QStringLiteral("字段2"));
  window->Text2->setPlainText(QStringLiteral("序号 > 1"));
  window->Command3_Click();
  // A1 is the key of records 1 and 4, and 序号 > 1 leaves only record 4.
  EXPECT_EQ(Values(stands, QStringLiteral("名称")), (QStringList{"", "", "", "甲", ""}));

  // A condition the layer cannot read fails the run, with nothing written.
  window->Text2->setPlainText(QStringLiteral("没有 = 1"));
  // The text in Text2 survives loading another file, so the unreadable condition applies to this
  // run. B1 is the key of the last record, which is why the last value is checked.
  LoadFile(QStringLiteral("B1,乙\r\n"));
  Choose(QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("字段1"), QStringLiteral("字段2"));
  window->Command3_Click();
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  EXPECT_EQ(Values(stands, QStringLiteral("名称")).last(), QString());
}

TEST_F(DynamicJoin, ANumberKeySkipsRowsThatAreNoNumber) {
  LoadFile(QStringLiteral("2,12.5\r\n,7\r\nx,8\r\n5 ,3\r\n"));
  Choose(QStringLiteral("序号"), QStringLiteral("面积"), QStringLiteral("字段1"), QStringLiteral("字段2"));
  window->Command3_Click();
  // Key 2 sets 12.5 in the second record. The empty key and x are passed over without failing the
  // run, and "5 " is trimmed to 5 and sets 3.
  EXPECT_EQ(Values(stands, QStringLiteral("面积")), (QStringList{"0", "12.5", "0", "0", "3"}));
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));

  // A value the field does not take fails the run; the values set before
  // it are written to the file and stay.
  LoadFile(QStringLiteral("1,4.5\r\n3,很多\r\n4,6\r\n"));
  Choose(QStringLiteral("序号"), QStringLiteral("面积"), QStringLiteral("字段1"), QStringLiteral("字段2"));
  window->Command3_Click();
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  // Key 1 sets 4.5, then 很多 for key 3 stops the run, so key 4 is not reached and its record stays
  // 0. The 12.5 and the 3 come from the first run.
  EXPECT_EQ(Values(stands, QStringLiteral("面积")), (QStringList{"4.5", "12.5", "0", "0", "3"}));
  // Reads the file itself, to show that the values are not just held in memory. The alias v gives
  // OgrValues a simple column name to look for.
  EXPECT_EQ(analysistest::OgrValues(dir.path() + QStringLiteral("/林班.shp"),
                                    QStringLiteral("select 面积 + 0.0 as v from 林班"), QStringLiteral("v")),
            (std::vector<double>{4.5, 12.5, 0, 0, 3}));
}

// 32767 is the largest signed 16-bit number, and the A1 row makes the list one longer. A1 comes
// first on purpose: if the run wrote rows until it met the limit, the first feature would already
// hold 甲.
TEST_F(DynamicJoin, AListOfMoreThan32767RowsFailsBeforeWriting) {
  QString text = QStringLiteral("A1,甲\r\n");
  for (int i = 0; i < 32767; ++i) text += QStringLiteral("Z,z\r\n");
  LoadFile(text);
  ASSERT_EQ(window->ListView1->ListItems().Count(), 32768);
  Choose(QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("字段1"), QStringLiteral("字段2"));
  window->Command3_Click();
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  EXPECT_EQ(Values(stands, QStringLiteral("名称")).first(), QString());
}

TEST_F(DynamicJoin, NothingHappensWithoutRowsChoicesOrAFeatureLayer) {
  LoadFile(QStringLiteral("A1,甲\r\n"));
  Pick(window->comLayName, QStringLiteral("林班"));
  Pick(window->Combo1, QStringLiteral("编号"));
  window->Command3_Click();  // no field to fill
  // Switching the source empties the list.
  window->Option8->setChecked(true);
  // Option8 and back again returns to the file source, but the rows loaded before are gone.
  window->Option7->setChecked(true);
  EXPECT_EQ(window->ListView1->ListItems().Count(), 0);
  Choose(QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("字段1"), QStringLiteral("字段2"));
  window->Command3_Click();
  // Neither the success nor the failure text: a run without rows stops before it reports a result.
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：谢谢使用！"));
  EXPECT_EQ(Values(stands, QStringLiteral("名称")).join(QString()), QString());

  // An image layer is listed but gives no fields.
  ASSERT_TRUE(map.Layers().Add(theme_test::Picture(dir.path() + QStringLiteral("/影像.png"), QStringLiteral("影像"))));
  // The window is made anew after the layer is added, so that its lists include it. The member
  // must point to the new window because TearDown deletes it.
  delete window;
  window = MoLinkData::Show(&map, nullptr, QString());
  for (QComboBox* list : {window->comLayName, window->Combo5, window->Combo10, window->Combo12})
    EXPECT_EQ(Entries(list), (QStringList{"影像", "林班"}));
  Pick(window->comLayName, QStringLiteral("林班"));
  // 林班 is picked first so that Combo1 has entries. Choosing the image then leaves those fields
  // standing, as the next check shows.
  Pick(window->comLayName, QStringLiteral("影像"));
  EXPECT_EQ(Entries(window->Combo1), (QStringList{"编号", "序号", "名称", "面积"}));
}

TEST_F(DynamicJoin, ShowOpensNothingOnAMapWithoutLayers) {
  mo::Map empty;
  EXPECT_EQ(MoLinkData::Show(&empty, nullptr, QString()), nullptr);
  // Each mode shows its own frame; the window is tallest for 动态连接.
  const int dynamic = window->height();
  window->Option10->setChecked(true);
  // isVisibleTo asks about the frame relative to the window, so the answer does not depend on the
  // window being on screen.
  EXPECT_TRUE(window->Frame3->isVisibleTo(window));
  EXPECT_FALSE(window->Frame1->isVisibleTo(window));
  EXPECT_LT(window->height(), dynamic);
}

TEST_F(DynamicJoin, ATableOfTheSystemDatabaseIsASource) {
  const QString db = dir.path() + QStringLiteral("/系统.mdb");
  ASSERT_TRUE(datatest::MakeDatabase(
      db, {QStringLiteral("create table 表 (编号 VarChar(20), 说明 VarChar(20), 名称 VarChar(20))"),
           QStringLiteral("insert into 表 values ('A2', 'x', '乙')"),
           QStringLiteral("insert into 表 values ('B1', null, '丁')"),
           QStringLiteral("create view 视图_名称 as select * from 表")}));
  window->SystemDataConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + db;
  window->Option8->setChecked(true);
  window->Command4_Click();
  EXPECT_EQ(Entries(window->Combo7), QStringList{"视图_名称"});  // views only
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接成功！"));
  Pick(window->Combo7, QStringLiteral("视图_名称"));
  // A table source has no row number column, unlike a join file. The item's text is therefore 编号,
  // and sub-item 1 is the second column, 说明.
  EXPECT_EQ(Headers(), (QStringList{"编号", "说明", "名称"}));
  ASSERT_EQ(window->ListView1->ListItems().Count(), 2);
  EXPECT_EQ(window->ListView1->ListItems().Item(2).SubItems(1), QString());  // a NULL
  Choose(QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("编号"), QStringLiteral("名称"));
  window->Command3_Click();
  // The view's rows have the keys A2 and B1, which are the second and fifth records; the others
  // stay empty.
  EXPECT_EQ(Values(stands, QStringLiteral("名称")), (QStringList{"", "乙", "", "", "丁"}));

  // A system database that does not open leaves the table list empty.
  window->SystemDataConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                       dir.path() + QStringLiteral("/没有.mdb");
  window->Command4_Click();
  // The view found by the first connection is removed as well, not left for picking.
  EXPECT_EQ(window->Combo7->count(), 0);
}

TEST_F(DynamicJoin, AProjectLayerIsWrittenThroughTheRegisterAndKeepsItsPatchKey) {
  edit_project::Project project;
  ASSERT_TRUE(project.Ready());
  using edit_project::Project;
  const int fid = Project::AddPatch(*project.Polygon, QStringLiteral("P1"),
                                    edit_project::Poly({edit_project::Rect(0, 0, 100, 100)}));
  // The fixture's window belongs to its own map, so it is replaced by one over the project's map.
  // Option1 has to be chosen again for the new window.
  delete window;
  window = MoLinkData::Show(&project.map, nullptr, QString());
  window->Option1->setChecked(true);
  LoadFile(QStringLiteral("P1,东沟\r\n"));
  auto choose = [&](const QString& fill) {
    Pick(window->comLayName, QStringLiteral("林区"));
    Pick(window->Combo1, QStringLiteral("图斑编号"));
    Pick(window->Combo2, fill);
    Pick(window->Combo4, QStringLiteral("字段1"));
    Pick(window->Combo3, QStringLiteral("字段2"));
  };
  choose(QStringLiteral("小地名"));
  // A role the program does not know writes nothing there.
  myUserRole() = QStringLiteral("访客");
  window->Command3_Click();
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  EXPECT_EQ(Project::Value(*project.Polygon, fid, QStringLiteral("小地名")).toString(), QString());
  myUserRole() = QStringLiteral("经办人");
  // The list and the picks are the same as in the failed run; only the role differs, so the role
  // decides the result.
  window->Command3_Click();
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接完毕！"));
  EXPECT_EQ(Project::Value(*project.Polygon, fid, QStringLiteral("小地名")).toString(), QStringLiteral("东沟"));
  // The run has saved the store, leaving no pending edits.
  EXPECT_FALSE(Project::Store(*project.Polygon)->Dirty());

  // Now the fill field is the key field itself. The run fails, and the patch keeps P1 instead of
  // taking 东沟.
  choose(QStringLiteral("图斑编号"));
  window->Command3_Click();
  EXPECT_EQ(window->Label7->text(), QStringLiteral("提示：连接失败！"));
  EXPECT_EQ(Project::Id(*project.Polygon, fid), QStringLiteral("P1"));
  // The project is local to this test, so the window over its map has to go first. The pointer is
  // cleared because TearDown deletes it again, which does nothing on null.
  delete window;
  window = nullptr;
}

}  // namespace
