/*
 * Drives a flex grid and the layout helper attached to it, first through real mouse clicks and
 * then through a Jet database. The sorting tests fill a one-column grid, click its header or a
 * data cell and read the column back. The width tests save column widths to a table in a temporary
 * database and load them into a fresh grid, so that the table is the only path between the two.
 * The window tests do the same through a form that takes its connection from the shared project
 * database, which has to be open before the form is shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "data/VBDbOper.h"
#include "databound/VBMSHFlexGrid.h"
#include "databound/frmMSHFlexGrid.h"
#include "platform/ctl/FlexGrid.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedResponder.h"

namespace {

const QString kNoLayouts = QStringLiteral("您要连接的数据库里没有表格[表格布局],无法正常运行！");

// A click on the header cell of grid column `col` (the fixed column 0 is the
// view's vertical header, so grid column c is view column c - 1).
void HeaderClick(ctl::FlexGrid& g, int col) {
  // Section positions are in viewport coordinates, so the click goes to the viewport, 3 pixels
  // inside the section's left edge.
  QHeaderView* h = g.View()->horizontalHeader();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(col - 1) + 3, h->height() / 2));
}

// Takes grid coordinates; the view's model leaves out the fixed row and column, so grid cell (2,
// 1) is model index (1, 0).
void DataClick(ctl::FlexGrid& g, int row, int col) {
  QTableView* v = g.View();
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                    v->visualRect(v->model()->index(row - 1, col - 1)).center());
}

// Starts at row 1 to leave the header text out of the comparison.
QStringList Column(const ctl::FlexGrid& g, int col) {
  QStringList out;
  for (int r = 1; r < g.Rows(); ++r) out << g.TextMatrix(r, col);
  return out;
}

// A shown grid of one column holding `cells` below its header.
void Fill(ctl::FlexGrid& g, const QStringList& cells) {
  // Column 0 and row 0 are fixed, hence one extra of each: four cells need 5 rows and land in rows
  // 1 to 4.
  g.SetCols(2);
  g.SetRows(int(cells.size()) + 1);
  g.SetTextMatrix(0, 1, QStringLiteral("列"));
  for (int i = 0; i < cells.size(); ++i) g.SetTextMatrix(i + 1, 1, cells[i]);
}

}  // namespace

TEST(VBMSHFlexGridSort, AHeaderClickSortsByWhatTheColumnHolds) {
  struct Case {
    const char* rule;
    QStringList cells, ascending, descending;
  };
  // Where the column counts as text, "10" comes before "2" because the first characters decide; as
  // numbers, 2 comes before 10.
  const Case cases[] = {
      {"numbers by value, blanks counting as nought",
       {"10", "", "2", "33"}, {"", "2", "10", "33"}, {"33", "10", "2", ""}},
      {"one text among numbers makes it a text column",
       {"10", "abc", "2", "33"}, {"10", "2", "33", "abc"}, {"abc", "33", "2", "10"}},
      {"dates by time, not by their text",
       {"2024/1/10", "2023/12/31", "", "2024/1/2"},
       {"", "2023/12/31", "2024/1/2", "2024/1/10"},
       {"2024/1/10", "2024/1/2", "2023/12/31", ""}},
      {"a number among dates makes it a text column",
       {"2024/1/10", "5", "2024/1/2"}, {"2024/1/10", "2024/1/2", "5"}, {"5", "2024/1/2", "2024/1/10"}},
      {"texts without regard to case", {"b", "C", "a"}, {"a", "b", "C"}, {"C", "b", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ctl::FlexGrid g;
    g.resize(400, 300);
    Fill(g, c.cells);
    VBMSHFlexGrid layout;
    layout.SetMSHFlexGrid1(&g);
    g.show();
    // The header needs its final geometry before a click position can be computed from it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    HeaderClick(g, 1);
    EXPECT_EQ(Column(g, 1), c.ascending) << "the first click sorts ascending";
    HeaderClick(g, 1);
    EXPECT_EQ(Column(g, 1), c.descending) << "the next one descending";
    // A third click shows that the direction alternates instead of staying descending.
    HeaderClick(g, 1);
    EXPECT_EQ(Column(g, 1), c.ascending);
  }
}

TEST(VBMSHFlexGridSort, AClickOnADataRowDoesNotSort) {
  ctl::FlexGrid g;
  g.resize(400, 300);
  Fill(g, {"b", "a", "c"});
  VBMSHFlexGrid layout;
  layout.SetMSHFlexGrid1(&g);
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  DataClick(g, 2, 1);
  EXPECT_EQ(Column(g, 1), (QStringList{"b", "a", "c"}));
  // One entry per grid column, the fixed one included; 0 is the state of a column not sorted.
  EXPECT_EQ(layout.SortStates(), (QVector<int>{0, 0}));
}

// A database with the layout table, as the owner of a grid links it.
class GridLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mPath = mDir.path() + QStringLiteral("/layouts.mdb");
    ASSERT_TRUE(datatest::MakeDatabase(
        mPath, {QStringLiteral("create table 表格布局 (表名 VarChar(50), 列号 Long, 宽度 Long)")}));
    mLink = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + mPath;
  }
  void DropLayouts() {
    VBDbOper db;
    ASSERT_TRUE(db.OpenDataBaseAccess(mPath, QString(), true));
    ASSERT_TRUE(db.Query(QStringLiteral("drop table 表格布局"), true));
  }
  // Counts the rows saved under a name over a connection of its own. The checks are EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  int Stored(const QString& name) {
    VBDbOper db;
    EXPECT_TRUE(db.OpenDataBaseAccess(mPath, QString(), true));
    ado::Recordset rs;
    EXPECT_TRUE(db.Query(QStringLiteral("select * from 表格布局 where 表名=") +
                             VBDbOper::TextLiteral(name),
                         rs, true));
    return int(rs.RecordCount());
  }

  QTemporaryDir mDir;
  QString mPath, mLink;
};

TEST_F(GridLayouts, WidthsGoThroughTheTableAndBack) {
  const QString name = QStringLiteral("O'Brien 的表");  // a quote in the name is data
  {
    ctl::FlexGrid g;
    g.SetCols(3);
    VBMSHFlexGrid layout;
    layout.SetMSHFlexGrid1(&g);
    ASSERT_TRUE(layout.DataBaseLink(mLink, true));
    layout.SetLayout(name);
    EXPECT_EQ(g.ColWidth(2), 1600) << "a name never saved gives 1600 twips";
    g.SetColWidth(0, 400);
    // Zero is a width like any other and must come back as 0, not as the 1600 default.
    g.SetColWidth(1, 0);
    g.SetColWidth(2, 2500);
    layout.SaveLayout(name);
    layout.SaveLayout(name);  // saving again replaces, never adds
  }
  // One row per column, the fixed one included; a second save that added rows would give 6.
  EXPECT_EQ(Stored(name), 3);

  ctl::FlexGrid wider;
  wider.SetCols(5);
  VBMSHFlexGrid again;
  again.SetMSHFlexGrid1(&wider);
  ASSERT_TRUE(again.DataBaseLink(mLink, true));
  again.SetLayout(name);
  EXPECT_EQ((QVector<int>{wider.ColWidth(0), wider.ColWidth(1), wider.ColWidth(2), wider.ColWidth(3),
                          wider.ColWidth(4)}),
            (QVector<int>{400, 0, 2500, 1600, 1600}))
      << "columns beyond those saved get 1600 twips";
  again.SetLayout(QStringLiteral("O'Brien"));
  EXPECT_EQ(wider.ColWidth(2), 1600) << "another name has widths of its own";

  // Deletes the stored rows and also resets the grid at once: column 1 goes from 0 to 1600.
  again.IniLayout(name);
  EXPECT_EQ(Stored(name), 0);
  EXPECT_EQ(wider.ColWidth(1), 1600);
}

TEST_F(GridLayouts, ADatabaseWithoutTheTableDoesNotLink) {
  DropLayouts();
  VBMSHFlexGrid quiet;
  EXPECT_FALSE(quiet.DataBaseLink(mLink, false));  // no message scripted: none may come
  ctl::FlexGrid g;
  quiet.SetMSHFlexGrid1(&g);
  // 777 differs from the 1600 default, so a layout applied by mistake would show.
  g.SetColWidth(1, 777);
  quiet.SetLayout(QStringLiteral("x"));
  EXPECT_EQ(g.ColWidth(1), 777) << "an unlinked layout changes nothing";

  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbOK, kNoLayouts);
  VBMSHFlexGrid told;
  EXPECT_FALSE(told.DataBaseLink(mLink, true));
}

// The grid window links the project database.
class GridWindow : public GridLayouts {
 protected:
  // The project database is shared by the whole process: left open, it would reach the next test
  // and still hold the file when the temporary folder is removed.
  void TearDown() override {
    myDbProject().CloseDataBase();
    myDbProject().myConnectionString.clear();
  }
  void OpenProject() { ASSERT_TRUE(myDbProject().OpenDataBase(mLink, true)); }
};

TEST_F(GridWindow, KeepsItsWidthsFromOneOpeningToTheNext) {
  OpenProject();
  {
    frmMSHFlexGrid w;
    w.SetTableName(QStringLiteral("林户"));
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.isVisible());
    // Widths are set per column, so the columns must exist before the layout is applied.
    w.MSHFlexGrid1->SetCols(4);
    w.SetLayout(true);
    EXPECT_EQ(w.MSHFlexGrid1->ColWidth(0), 400);
    EXPECT_EQ(w.MSHFlexGrid1->ColWidth(1), 0);
    EXPECT_EQ(w.MSHFlexGrid1->ColWidth(2), 1600);
    w.MSHFlexGrid1->SetColWidth(3, 3000);
    EXPECT_EQ(w.MSHFlexGrid1->geometry(), w.rect()) << "the grid fills the window";
    // Closing is what stores the widths; the test makes no explicit save.
    w.close();
  }
  frmMSHFlexGrid again;
  again.SetTableName(QStringLiteral("林户"));
  ASSERT_TRUE(again.Form_Load());
  again.MSHFlexGrid1->SetCols(4);
  // Passing false here still gives column 1 width 0, since a stored width wins over the default.
  again.SetLayout(false);
  EXPECT_EQ(again.MSHFlexGrid1->ColWidth(3), 3000);
  EXPECT_EQ(again.MSHFlexGrid1->ColWidth(1), 0) << "as it was saved";
  // With nothing stored any more, false leaves column 1 visible at 1600, while column 0 keeps its
  // own default of 400.
  again.IniLayout(false);
  EXPECT_EQ(again.MSHFlexGrid1->ColWidth(1), 1600);
  EXPECT_EQ(again.MSHFlexGrid1->ColWidth(3), 1600);
  EXPECT_EQ(again.MSHFlexGrid1->ColWidth(0), 400);
}

TEST_F(GridWindow, AFailedLinkClosesTheWindowAfterSayingSo) {
  struct Case {
    const char* what;
    bool open, dropTable;
    QString message;
  };
  const Case cases[] = {
      {"no project open", false, false, QStringLiteral("请先打开工程！")},
      {"a project database without the layout table", true, true, kNoLayouts},
  };
  // The order matters: the cases share one database and one project connection, so the case
  // without an open project has to run first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.dropTable) DropLayouts();
    if (c.open) OpenProject();
    frmMSHFlexGrid w;
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbOK, c.message);
    w.show();
    QApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
  }
  // A project database that does not open: the provider's error is shown.
  myDbProject().CloseDataBase();
  // The folder "none" does not exist, so opening must fail. The connection left by the last case
  // was closed first, or the window would use it.
  myDbProject().myConnectionString =
      QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + mDir.path() + QStringLiteral("/none/x.fpd");
  frmMSHFlexGrid w;
  testing_support::ScriptedResponder answers;
  // No text is given because the wording comes from the provider; the title is checked below
  // instead.
  answers.Msg(vb::vbOK);
  w.show();
  QApplication::processEvents();
  EXPECT_FALSE(w.isVisible());
  ASSERT_EQ(answers.Prompts().size(), 1u);
  EXPECT_EQ(answers.Prompts()[0].title, QStringLiteral("错误信息"));
}
