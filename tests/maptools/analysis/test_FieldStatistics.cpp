// The statistics window over a caller's grid: the column list, each
// computation on the cases where the rules differ from plain SQL aggregates,
// and the figures of a grid filled from a database checked against SQLite's
// own aggregates over the same table.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <iterator>

#include "data/VBDbOper.h"
#include "maptools/analysis/frmStatis.h"
#include "platform/ado/JetFile.h"
#include "platform/ctl/FlexGrid.h"

namespace {

// A grid with a title row and one data row per cell of `col2`; column 1
// holds a text, column 2 the cells.
void FillGrid(ctl::FlexGrid& grid, const QStringList& col2, const QString& title = QStringLiteral("面积")) {
  grid.SetCols(3);
  grid.SetRows(int(col2.size()) + 1);
  grid.SetTextMatrix(0, 1, QStringLiteral("小班号"));
  grid.SetTextMatrix(0, 2, title);
  for (int r = 0; r < col2.size(); ++r) {
    grid.SetTextMatrix(r + 1, 1, QStringLiteral("X%1").arg(r + 1));
    grid.SetTextMatrix(r + 1, 2, col2[r]);
  }
}

class Statis : public ::testing::Test {
 protected:
  void Open() {
    mForm = new frmStatis();
    mForm->MSHFlexGrid1 = &mGrid;
    mForm->show();
  }
  void TearDown() override { delete mForm.data(); }
  // The label after choosing the column entry at `entry` and `kind`.
  QString Result(const QString& kind, int entry = 2) {
    mForm->Combo1->setCurrentIndex(entry);
    mForm->Combo2->setCurrentIndex(mForm->Combo2->findText(kind));
    mForm->Command1->click();
    return mForm->Label1->text();
  }

  ctl::FlexGrid mGrid;
  QPointer<frmStatis> mForm;
};

TEST_F(Statis, ColumnListOffersEveryColumnButTheFixedOne) {
  FillGrid(mGrid, {QStringLiteral("1")}, QStringLiteral("面积_亩"));
  Open();
  EXPECT_EQ(mForm->windowTitle(), QStringLiteral("统计"));
  ASSERT_EQ(mForm->Combo1->count(), 3);
  EXPECT_EQ(mForm->Combo1->currentText(), QStringLiteral("请选择统计的字段..."));
  EXPECT_EQ(mForm->Combo1->itemText(1), QStringLiteral("1_小班号"));
  EXPECT_EQ(mForm->Combo1->itemText(2), QStringLiteral("2_面积_亩"));
  QStringList kinds;
  for (int i = 0; i < mForm->Combo2->count(); ++i) kinds << mForm->Combo2->itemText(i);
  EXPECT_EQ(kinds, (QStringList{"合计", "平均", "最大", "最小", "个数"}));
  EXPECT_EQ(mForm->Combo2->currentIndex(), -1);
  EXPECT_EQ(mForm->Label1->text(), QStringLiteral("结果：0"));
  // A title holding "_" still names its column by the part before the first "_".
  EXPECT_EQ(Result(QStringLiteral("合计")), QStringLiteral("结果：1"));
  // The window reads the grid only.
  EXPECT_EQ(mGrid.TextMatrix(0, 2), QStringLiteral("面积_亩"));
  EXPECT_EQ(mGrid.Rows(), 2);
  // "返回" ends the window.
  mForm->Command2->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(mForm.isNull());
}

TEST_F(Statis, FiguresOfEachComputation) {
  struct Case {
    const char* name;
    QStringList cells;
    const char* kind;
    const char* label;
  } cases[] = {
      {"an empty cell does not count in the total", {"2", "", "4"}, "合计", "结果：6"},
      {"the average weighs a cell that is no number as 0", {"2", "", "4"}, "平均", "结果：2"},
      {"largest of 2, empty, 4", {"2", "", "4"}, "最大", "结果：4"},
      {"an empty cell after a positive minimum makes it 0", {"2", "", "4"}, "最小", "结果：0"},
      {"every data row counts", {"2", "", "4"}, "个数", "结果：3"},
      {"the largest never goes below 0", {"-5", "-3"}, "最大", "结果：0"},
      {"smallest of negatives", {"-5", "-3"}, "最小", "结果：-5"},
      {"smallest of 5, 3, 7", {"5", "3", "7"}, "最小", "结果：3"},
      {"largest of 5, 3, 7", {"5", "3", "7"}, "最大", "结果：7"},
      {"average of 5, 3, 7", {"5", "3", "7"}, "平均", "结果：5"},
      {"a first cell that is no number seeds the minimum with 0", {"abc", "3"}, "最小", "结果：0"},
      {"a text is never converted", {"12abc", "1"}, "合计", "结果：1"},
      {"decimals in plain form", {"0.1", "0.2"}, "合计", "结果：0.3"},
      {"very large totals in exponent form", {"1E+20", "1E+20"}, "合计", "结果：2E+20"},
      {"no grouping of thousands", {"1234567", "1"}, "合计", "结果：1234568"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillGrid(mGrid, c.cells);
    Open();
    EXPECT_EQ(Result(QString::fromUtf8(c.kind)), QString::fromUtf8(c.label));
    delete mForm.data();
  }
}

TEST_F(Statis, NothingChosenOrNoDataRows) {
  FillGrid(mGrid, {QStringLiteral("2"), QStringLiteral("4")});
  Open();
  // No computation chosen: only the bare label.
  mForm->Combo1->setCurrentIndex(2);
  mForm->Command1->click();
  EXPECT_EQ(mForm->Label1->text(), QStringLiteral("结果："));
  // A computation over no column.
  EXPECT_EQ(Result(QStringLiteral("合计"), 0), QStringLiteral("结果："));
  // "个数" needs no column.
  EXPECT_EQ(Result(QStringLiteral("个数"), 0), QStringLiteral("结果：2"));
  delete mForm.data();

  mGrid.SetRows(1);  // the title row alone
  Open();
  EXPECT_EQ(Result(QStringLiteral("个数")), QStringLiteral("结果："));
  EXPECT_EQ(Result(QStringLiteral("平均")), QStringLiteral("结果：0"));
  EXPECT_EQ(Result(QStringLiteral("最小")), QStringLiteral("结果：0"));
  EXPECT_EQ(Result(QStringLiteral("合计")), QStringLiteral("结果：0"));
}

TEST_F(Statis, GridFromDatabaseAgreesWithSqliteAggregates) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.path() + QStringLiteral("/stat.mdb");
  QString error;
  ASSERT_TRUE(ado::jet::CreateDatabaseFile(path, &error)) << error.toStdString();
  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(path, QString(), true));
  ASSERT_TRUE(db.Query(QStringLiteral("create table 小班 (小班号 VarChar(20), 面积 Double)"), true));
  const double areas[] = {12.345678901, 0.125, 3.5, 1024.75, 7.0000001, 56.1, 0.3};
  for (int i = 0; i < int(std::size(areas)); ++i)
    ASSERT_TRUE(db.Query(QStringLiteral("insert into 小班 values (?, ?)"),
                         QVariantList{QStringLiteral("X%1").arg(i), areas[i]}, true));
  db.MSHFlexGridShow(&mGrid, QStringLiteral("select 小班号, 面积 from 小班"), true);
  ASSERT_EQ(mGrid.Rows(), int(std::size(areas)) + 1);

  ado::Recordset rs;
  ASSERT_TRUE(db.Query(QStringLiteral("select sum(面积), sum(面积) / count(*), max(面积), min(面积), count(*) "
                                      "from 小班"),
                       rs, true));
  Open();
  const char* kinds[] = {"合计", "平均", "最大", "最小", "个数"};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(kinds[k]);
    const QString label = Result(QString::fromUtf8(kinds[k]));
    ASSERT_TRUE(label.startsWith(QStringLiteral("结果：")));
    bool ok = false;
    const double figure = label.mid(3).toDouble(&ok);
    ASSERT_TRUE(ok) << label.toStdString();
    EXPECT_NEAR(figure, rs.Fields(k).Value().toDouble(), 1e-9);
  }
}

}  // namespace
