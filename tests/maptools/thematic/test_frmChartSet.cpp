// The settings window of the chart of table statistics, driven as a user
// drives it on a small table of stands: fields and aggregates chosen, Y rows
// added and removed, a filter set in the query panel, "显示", "保存" and
// "返回" pressed; the chart's grid, the statements and the saved picture
// checked afterwards.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "data/VBDbOper.h"
#include "maptools/thematic/StatChart.h"
#include "maptools/thematic/frmChart.h"
#include "maptools/thematic/frmChartSet.h"
#include "platform/vb/Screen.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;
using Aggregate = frmChartSet::Aggregate;
using vb::Screen::PxY;

namespace {

// Stands of three townships, in table order; one volume is missing.
const char* const kStands[] = {
    "create table 林木 (乡镇 VarChar(20), 树种 VarChar(20), 面积 Double, 蓄积 Double)",
    "insert into 林木 values ('东乡', '杉木', 10, 100)",
    "insert into 林木 values ('东乡', '马尾松', 20, null)",
    "insert into 林木 values ('西乡', '杉木', 5, 50)",
    "insert into 林木 values ('西乡', '杉木', 7, 70)",
    "insert into 林木 values ('南乡', '马尾松', 3, 30)",
};

class ChartSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    QStringList statements;
    for (const char* s : kStands) statements << QString::fromUtf8(s);
    ASSERT_TRUE(datatest::MakeDatabase(mDir.path() + QStringLiteral("/统计.mdb"), statements));
    mDb = std::make_shared<VBDbOper>();
    ASSERT_TRUE(mDb->OpenDataBaseAccess(mDir.path() + QStringLiteral("/统计.mdb"), QString(), true));
    mWindow = &frmChartSet::ShowFor(QStringLiteral("林木"), mDb, nullptr);
    mChart = mWindow->Chart();
    ASSERT_NE(mChart, nullptr);
  }
  void TearDown() override {
    frmChartSet::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static void Choose(QComboBox* list, const QString& text) {
    const int i = list->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    list->setCurrentIndex(i);
  }
  // Fills Y row k (shown by "添加" when it is not row 0).
  void SetY(int k, const QString& field, Aggregate a) {
    if (k >= mWindow->YRowCount()) mWindow->Command3->click();
    ASSERT_LT(k, mWindow->YRowCount());
    Choose(mWindow->YRows[size_t(k)].Combo3, field);
    mWindow->YRows[size_t(k)].Option[size_t(a)]->click();
  }
  // A condition row of the query panel.
  void Filter(const QString& field, const QString& op, const QString& value) {
    SelectEdit* panel = mWindow->SelectEdit1;
    panel->Command2->click();
    const SelectEdit::Row& r = panel->RowAt(panel->RowCount() - 1);
    Choose(r.field, field);
    Choose(r.op, op);
    r.value->setEditText(value);
  }
  QStringList RowLabels() const {
    QStringList out;
    for (int r = 1; r <= mChart->RowCount(); ++r) out << mChart->RowLabelOf(r);
    return out;
  }
  QStringList ColumnLabels() const {
    QStringList out;
    for (int c = 1; c <= mChart->ColumnCount(); ++c) out << mChart->ColumnLabelOf(c);
    return out;
  }
  QStringList Column(int c) const {
    QStringList out;
    for (int r = 1; r <= mChart->RowCount(); ++r) out << mChart->DataOf(r, c);
    return out;
  }
  QStringList Row(int r) const {
    QStringList out;
    for (int c = 1; c <= mChart->ColumnCount(); ++c) out << mChart->DataOf(r, c);
    return out;
  }

  QTemporaryDir mDir;
  std::shared_ptr<VBDbOper> mDb;
  frmChartSet* mWindow = nullptr;
  StatChart* mChart = nullptr;
};

TEST_F(ChartSettings, LoadsTheTableFieldsAndStartsAsItsOptionsShow) {
  EXPECT_EQ(mWindow->windowTitle(), QStringLiteral("图表设置"));
  const QStringList fields{"乡镇", "树种", "面积", "蓄积"};
  EXPECT_EQ(mWindow->Fields(), fields);
  EXPECT_EQ(mWindow->Combo2->count(), 4);
  for (const frmChartSet::YRow& r : mWindow->YRows) {
    EXPECT_EQ(r.Combo3->count(), 4);
    EXPECT_TRUE(r.Option[0]->isChecked());
  }
  EXPECT_EQ(mWindow->Combo2->currentIndex(), -1);
  EXPECT_TRUE(mWindow->Option7->isChecked());
  EXPECT_TRUE(mWindow->Option23->isChecked());
  EXPECT_TRUE(mWindow->Check1->isChecked());
  EXPECT_FALSE(mWindow->Check3->isChecked());
  EXPECT_TRUE(mWindow->Check7->isChecked());
  // The query panel is linked to the table on the window's database.
  EXPECT_TRUE(mWindow->SelectEdit1->IsLinked());
  EXPECT_EQ(mWindow->SelectEdit1->RowAt(0).field->count(), 4);
  // The chart window is loaded hidden, and the chart as a bar chart with a
  // legend.
  ASSERT_NE(mWindow->ChartWindow(), nullptr);
  EXPECT_FALSE(mWindow->ChartWindow()->isVisible());
  EXPECT_EQ(mWindow->ChartWindow()->windowTitle(), QStringLiteral("图表显示"));
  EXPECT_EQ(mChart->ChartType(), StatChart::Bar2d);
  EXPECT_TRUE(mChart->ShowLegend());
  EXPECT_EQ(mWindow->height(), PxY(4290));
}

TEST_F(ChartSettings, AggregatesPerXGroup) {
  mWindow->Check7->setChecked(false);
  Choose(mWindow->Combo2, QStringLiteral("乡镇"));
  const QStringList groups{"东乡", "南乡", "西乡"};
  struct Case {
    const char* name;
    const char* field;
    Aggregate aggregate;
    QStringList x, y;
  } cases[] = {
      {"every row, X values repeating", "面积", Aggregate::All, {"东乡", "东乡", "西乡", "西乡", "南乡"},
       {"10", "20", "5", "7", "3"}},
      {"a missing value charted as 0", "蓄积", Aggregate::All, {"东乡", "东乡", "西乡", "西乡", "南乡"},
       {"100", "0", "50", "70", "30"}},
      {"average", "面积", Aggregate::Average, groups, {"15", "3", "6"}},
      {"average over the values present", "蓄积", Aggregate::Average, groups, {"100", "30", "60"}},
      {"sum", "面积", Aggregate::Sum, groups, {"30", "3", "12"}},
      {"maximum", "面积", Aggregate::Max, groups, {"20", "3", "7"}},
      {"minimum", "面积", Aggregate::Min, groups, {"10", "3", "5"}},
      {"count", "面积", Aggregate::Count, groups, {"2", "1", "2"}},
      {"count of the values present", "蓄积", Aggregate::Count, groups, {"1", "1", "2"}},
      {"an aggregate of a text field", "树种", Aggregate::Max, groups, {"0", "0", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetY(0, QString::fromUtf8(c.field), c.aggregate);
    mWindow->Command1->click();
    EXPECT_EQ(ColumnLabels(), QStringList{QString::fromUtf8(c.field)});
    EXPECT_EQ(RowLabels(), c.x);
    EXPECT_EQ(Column(1), c.y);
  }
}

TEST_F(ChartSettings, StatementsQuoteTheNamesAndCarryTheConditionBound) {
  const SelectEdit::Statement none;
  const SelectEdit::Statement where{QStringLiteral(" where [树种] = ?"), {QStringLiteral("杉木")}};
  struct Case {
    Aggregate aggregate;
    const char* sql;
  } cases[] = {
      {Aggregate::All, "select [乡镇],[面积] from [林木]"},
      {Aggregate::Average, "select [乡镇],avg([面积]) from [林木] group by [乡镇]"},
      {Aggregate::Sum, "select [乡镇],sum([面积]) from [林木] group by [乡镇]"},
      {Aggregate::Max, "select [乡镇],max([面积]) from [林木] group by [乡镇]"},
      {Aggregate::Min, "select [乡镇],min([面积]) from [林木] group by [乡镇]"},
      {Aggregate::Count, "select [乡镇],count([面积]) from [林木] group by [乡镇]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // No condition: no where clause and no extra blank.
    const SelectEdit::Statement plain =
        frmChartSet::YStatement(QStringLiteral("乡镇"), QStringLiteral("面积"), c.aggregate, QStringLiteral("林木"), none);
    EXPECT_EQ(plain.sql, QString::fromUtf8(c.sql));
    EXPECT_TRUE(plain.params.isEmpty());
    const SelectEdit::Statement filtered =
        frmChartSet::YStatement(QStringLiteral("乡镇"), QStringLiteral("面积"), c.aggregate, QStringLiteral("林木"), where);
    QString expected = QString::fromUtf8(c.sql);
    const qsizetype group = expected.indexOf(QStringLiteral(" group by"));
    expected.insert(group < 0 ? expected.size() : group, where.sql);
    EXPECT_EQ(filtered.sql, expected);
    EXPECT_EQ(filtered.params, where.params);
  }
  // A bracket inside a name stays inside its identifier.
  EXPECT_EQ(frmChartSet::YStatement(QStringLiteral("a] from x --"), QStringLiteral("b"), Aggregate::Sum,
                                    QStringLiteral("t]"), none)
                .sql,
            QStringLiteral("select [a]] from x --],sum([b]) from [t]]] group by [a]] from x --]"));
}

TEST_F(ChartSettings, ThePanelFiltersWithItsValuesBound) {
  mWindow->Check7->setChecked(false);
  Choose(mWindow->Combo2, QStringLiteral("乡镇"));
  SetY(0, QStringLiteral("面积"), Aggregate::Sum);
  Filter(QStringLiteral("树种"), QStringLiteral("等于"), QStringLiteral("杉木"));
  mWindow->Command1->click();
  EXPECT_EQ(RowLabels(), (QStringList{"东乡", "西乡"}));
  EXPECT_EQ(Column(1), (QStringList{"10", "12"}));
  EXPECT_FALSE(mDb->LastStatement().contains(QStringLiteral("杉木")));
  EXPECT_TRUE(mDb->LastStatement().contains(u'?'));

  // A value that would change the statement if it were spliced in is only a
  // value: no stand has that species.
  mWindow->SelectEdit1->RowAt(0).value->setEditText(QStringLiteral("杉木' or '1'='1"));
  mWindow->Command1->click();
  EXPECT_EQ(mChart->RowCount(), 0);
  EXPECT_EQ(ColumnLabels(), QStringList{QStringLiteral("面积")});
}

TEST_F(ChartSettings, FieldSeriesPutsTheYFieldsInRows) {
  Choose(mWindow->Combo2, QStringLiteral("乡镇"));
  SetY(0, QStringLiteral("面积"), Aggregate::Sum);
  SetY(1, QStringLiteral("蓄积"), Aggregate::Sum);
  // Checked: the Y fields are the categories, the X groups the series.
  mWindow->Command1->click();
  EXPECT_EQ(RowLabels(), (QStringList{"面积", "蓄积"}));
  EXPECT_EQ(ColumnLabels(), (QStringList{"东乡", "南乡", "西乡"}));
  EXPECT_EQ(Row(1), (QStringList{"30", "3", "12"}));
  EXPECT_EQ(Row(2), (QStringList{"100", "30", "120"}));
  // Unchecked: the Y fields are the series, the X groups the categories.
  mWindow->Check7->click();
  mWindow->Command1->click();
  EXPECT_EQ(RowLabels(), (QStringList{"东乡", "南乡", "西乡"}));
  EXPECT_EQ(ColumnLabels(), (QStringList{"面积", "蓄积"}));
  EXPECT_EQ(Column(1), (QStringList{"30", "3", "12"}));
  EXPECT_EQ(Column(2), (QStringList{"100", "30", "120"}));
}

TEST_F(ChartSettings, TheCountOfTheLastYRowStands) {
  Choose(mWindow->Combo2, QStringLiteral("乡镇"));
  SetY(0, QStringLiteral("面积"), Aggregate::All);
  SetY(1, QStringLiteral("面积"), Aggregate::Sum);
  mWindow->Check7->setChecked(false);
  mWindow->Command1->click();
  // Three groups of the last row; the first row's first three values stay.
  EXPECT_EQ(RowLabels(), (QStringList{"东乡", "南乡", "西乡"}));
  EXPECT_EQ(Column(1), (QStringList{"10", "20", "5"}));
  EXPECT_EQ(Column(2), (QStringList{"30", "3", "12"}));
  // The other way round the last row's five table rows stand, the
  // aggregate's column holding its three groups and two empty cells.
  SetY(0, QStringLiteral("面积"), Aggregate::Sum);
  SetY(1, QStringLiteral("面积"), Aggregate::All);
  mWindow->Command1->click();
  EXPECT_EQ(RowLabels(), (QStringList{"东乡", "东乡", "西乡", "西乡", "南乡"}));
  EXPECT_EQ(Column(1), (QStringList{"30", "3", "12", "", ""}));
  // Field series: the column count of the last row.
  mWindow->Check7->setChecked(true);
  mWindow->Command1->click();
  EXPECT_EQ(mChart->ColumnCount(), 5);
  EXPECT_EQ(Row(1), (QStringList{"30", "3", "12", "", ""}));
}

TEST_F(ChartSettings, YRowsAreAddedAndRemoved) {
  auto frame = [&] { return mWindow->Frame3->height(); };
  EXPECT_EQ(frame(), PxY(1320));
  // The last shown row has no field: nothing is added.
  mWindow->Command3->click();
  EXPECT_EQ(mWindow->YRowCount(), 1);
  // One row: nothing is removed.
  mWindow->Command4->click();
  EXPECT_EQ(mWindow->YRowCount(), 1);

  SetY(0, QStringLiteral("面积"), Aggregate::Sum);
  SetY(1, QStringLiteral("蓄积"), Aggregate::Min);
  EXPECT_TRUE(mWindow->YRows[1].Picture1->isVisible());
  EXPECT_EQ(frame(), PxY(1320 + 360));
  EXPECT_EQ(mWindow->height(), PxY(4290 + 360));
  EXPECT_EQ(mWindow->SelectEdit1->height(), PxY(4665 + 360 - 455));
  // Removed and added again: its field and aggregate come back.
  mWindow->Command4->click();
  EXPECT_FALSE(mWindow->YRows[1].Picture1->isVisible());
  EXPECT_EQ(mWindow->height(), PxY(4290));
  mWindow->Command3->click();
  EXPECT_EQ(mWindow->YRows[1].Combo3->currentText(), QStringLiteral("蓄积"));
  EXPECT_TRUE(mWindow->YRows[1].Option[size_t(Aggregate::Min)]->isChecked());
  EXPECT_TRUE(mWindow->YRows[0].Option[size_t(Aggregate::Sum)]->isChecked());

  // At most twenty rows.
  for (int k = 2; k < frmChartSet::kYRows; ++k) SetY(k, QStringLiteral("面积"), Aggregate::Count);
  EXPECT_EQ(mWindow->YRowCount(), 20);
  mWindow->Command3->click();
  EXPECT_EQ(mWindow->YRowCount(), 20);
  EXPECT_EQ(frame(), PxY(1320 + 19 * 360));
  Choose(mWindow->Combo2, QStringLiteral("乡镇"));
  mWindow->Command1->click();
  EXPECT_EQ(mChart->RowCount(), 20);
}

TEST_F(ChartSettings, OptionsActOnTheChartAtOnce) {
  // Before the first "显示", on the hidden chart.
  const std::pair<QRadioButton*, int> types[] = {
      {mWindow->Option8, 3},  {mWindow->Option9, 5},  {mWindow->Option10, 7}, {mWindow->Option11, 9},
      {mWindow->Option12, 14}, {mWindow->Option13, 16}, {mWindow->Option18, 0}, {mWindow->Option17, 2},
      {mWindow->Option16, 4}, {mWindow->Option15, 6}, {mWindow->Option14, 8}, {mWindow->Option7, 1}};
  for (const auto& [option, code] : types) {
    option->click();
    EXPECT_EQ(mChart->ChartType(), code) << option->text().toStdString();
  }
  EXPECT_FALSE(mWindow->ChartWindow()->isVisible());
  mWindow->Option12->click();
  mWindow->Check1->click();
  EXPECT_FALSE(mChart->ShowLegend());
  mWindow->Check3->click();
  EXPECT_TRUE(mChart->Stacking());

  Choose(mWindow->Combo2, QStringLiteral("乡镇"));
  SetY(0, QStringLiteral("面积"), Aggregate::Sum);
  mWindow->Text1->setText(QStringLiteral("面积"));
  mWindow->Text2->setText(QStringLiteral("公顷"));
  mWindow->Command1->click();
  // "显示" keeps the type and applies the rest from the controls.
  EXPECT_EQ(mChart->ChartType(), StatChart::Pie2d);
  EXPECT_FALSE(mChart->ShowLegend());
  EXPECT_TRUE(mChart->Stacking());
  EXPECT_EQ(mChart->TitleText(), QStringLiteral("面积"));
  EXPECT_EQ(mChart->FootnoteText(), QStringLiteral("公顷"));
  ASSERT_EQ(mChart->ColumnCount(), 3);

  // The label options, on every series.
  struct Case {
    QRadioButton* option;
    StatChart::DataPointLabel label;
    const char* first;
  } cases[] = {
      {mWindow->Option19, {1, 1, QString()}, "30"},
      {mWindow->Option20, {1, 2, QStringLiteral("0%")}, "67%"},
      {mWindow->Option21, {1, 4, QStringLiteral("0%")}, "东乡"},
      {mWindow->Option22, {1, 8, QStringLiteral("0%")}, "面积"},
      {mWindow->Option23, {0, 8, QStringLiteral("0%")}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option->text().toStdString());
    c.option->click();
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(mChart->SeriesLabel(s), c.label);
    EXPECT_EQ(mChart->PointLabelText(1, 1), QString::fromUtf8(c.first));
  }
  // "显示" applies the selected label option to the series it makes.
  mWindow->Option19->click();
  mWindow->Check7->click();
  mWindow->Command1->click();
  EXPECT_EQ(mChart->SeriesLabel(1).Component, 1);
  EXPECT_EQ(mChart->SeriesLabel(1).LocationType, 1);
}

TEST_F(ChartSettings, AMissingFieldOnlyShowsTheChartWindow) {
  SetY(0, QStringLiteral("面积"), Aggregate::Sum);
  mWindow->Command1->click();
  EXPECT_TRUE(mWindow->ChartWindow()->isVisible());
  EXPECT_EQ(mChart->RowCount(), 0);
  // An X field and a shown Y row without one.
  Choose(mWindow->Combo2, QStringLiteral("乡镇"));
  mWindow->Text1->setText(QStringLiteral("不用"));
  mWindow->Command3->click();
  ASSERT_EQ(mWindow->YRowCount(), 2);
  mWindow->Command1->click();
  EXPECT_EQ(mChart->RowCount(), 0);
  EXPECT_EQ(mChart->TitleText(), QString());
}

TEST_F(ChartSettings, AFailingStatementShowsItsMessageAndTheNextRowGoesOn) {
  Choose(mWindow->Combo2, QStringLiteral("乡镇"));
  SetY(0, QStringLiteral("蓄积"), Aggregate::Sum);
  SetY(1, QStringLiteral("面积"), Aggregate::Sum);
  mWindow->Check7->setChecked(false);
  // The column goes after the window has read the field list.
  ASSERT_TRUE(mDb->Query(QStringLiteral("alter table 林木 drop column 蓄积"), true));
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);
  mWindow->Command1->click();
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("错误信息"));
  EXPECT_EQ(ColumnLabels(), (QStringList{"蓄积", "面积"}));
  EXPECT_EQ(Column(2), (QStringList{"30", "3", "12"}));
}

TEST_F(ChartSettings, SaveWritesTheChartAsABmpPicture) {
  testing_support::NoLastFolder noFolder;
  Choose(mWindow->Combo2, QStringLiteral("乡镇"));
  SetY(0, QStringLiteral("面积"), Aggregate::Sum);
  mWindow->Command1->click();
  const QString path = mDir.path() + QStringLiteral("/面积图");
  {
    ScriptedDialogs dialogs;
    dialogs.Save(path);
    EXPECT_TRUE(mWindow->Command2_Click());
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const ctl::DialogRequest& r = dialogs.Requests()[0];
    EXPECT_EQ(r.kind, ctl::DialogKind::Save);
    EXPECT_EQ(r.title, QStringLiteral("请选择保存文件的位置"));
    EXPECT_EQ(r.filter, QStringLiteral("图片文件(*.BMP)|*.BMP"));
    EXPECT_EQ(r.initDir, QString());
    EXPECT_EQ(r.fileName, QString());
  }
  // Exactly under the name chosen, as a BMP picture of the chart.
  EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files).filter(QStringLiteral("面积图")), QStringList{"面积图"});
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), QByteArray("bmp"));
  const QImage saved = reader.read();
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), mChart->size());
  // The picture stays on the clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), mChart->size());

  // A cancelled dialog writes nothing.
  QFile::remove(path);
  ScriptedDialogs dialogs;
  dialogs.Cancel(ctl::DialogKind::Save);
  EXPECT_TRUE(mWindow->Command2_Click());
  EXPECT_FALSE(QFileInfo::exists(path));

  // A path that cannot be written is reported.
  dialogs.Save(mDir.path() + QStringLiteral("/没有/图.bmp"));
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);
  EXPECT_FALSE(mWindow->Command2_Click());
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("错误信息"));
}

TEST_F(ChartSettings, ReturnUnloadsBothWindows) {
  QPointer<frmChart> chartWindow = mWindow->ChartWindow();
  mWindow->Command5->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frmChartSet::Existing(), nullptr);
  EXPECT_TRUE(chartWindow.isNull());
  // Loaded again, the window starts afresh.
  frmChartSet& again = frmChartSet::ShowFor(QStringLiteral("林木"), mDb, nullptr);
  EXPECT_EQ(again.YRowCount(), 1);
  EXPECT_FALSE(again.ChartWindow()->isVisible());
}

}  // namespace
