// The chart of the statistics window: its grid of rows and columns
// addressed through the current cell, the texts of its data-point labels,
// and its drawing compared with reference pictures.

#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QClipboard>
#include <QGuiApplication>
#include <QStackedBarSeries>

#include "maptools/thematic/StatChart.h"
#include "tests/support/ReferenceImage.h"

namespace {

const QString kPictures = QStringLiteral(TARVOKIN_TEST_DATA_DIR "/maptools/thematic");

// Fills the grid through the current cell, as the settings window does.
void Fill(StatChart& chart, const QStringList& rows, const QStringList& columns,
          const QVector<QStringList>& values) {
  chart.SetRowCount(int(rows.size()));
  chart.SetColumnCount(int(columns.size()));
  for (int r = 1; r <= rows.size(); ++r)
    for (int c = 1; c <= columns.size(); ++c) {
      chart.SetRow(r);
      chart.SetColumn(c);
      chart.SetRowLabel(rows[r - 1]);
      chart.SetColumnLabel(columns[c - 1]);
      chart.SetData(values[r - 1][c - 1]);
    }
}

void LabelAll(StatChart& chart, int component, const QString& format = {}) {
  for (int c = 1; c <= chart.ColumnCount(); ++c) chart.SetSeriesLabel(c, {1, component, format});
}

TEST(StatChart, GridKeepsItsCellsThroughCountChanges) {
  StatChart chart;
  EXPECT_EQ(chart.ChartType(), StatChart::Bar2d);
  EXPECT_TRUE(chart.ShowLegend());
  EXPECT_FALSE(chart.Stacking());
  // No cell is current in an empty grid: setters change nothing.
  chart.SetRow(1);
  chart.SetData(QStringLiteral("5"));
  EXPECT_EQ(chart.Row(), 0);
  EXPECT_EQ(chart.Data(), QString());

  Fill(chart, {"东乡", "西乡"}, {"面积", "蓄积"}, {{"1", "2"}, {"3", "4"}});
  EXPECT_EQ(chart.DataOf(2, 1), QStringLiteral("3"));
  EXPECT_EQ(chart.RowLabelOf(2), QStringLiteral("西乡"));
  // A number outside the grid leaves the current cell.
  chart.SetRow(3);
  EXPECT_EQ(chart.Row(), 2);
  // Shrinking drops the cells beyond; growing again gives empty ones, and
  // the current cell follows the smaller count.
  chart.SetColumnCount(1);
  EXPECT_EQ(chart.Column(), 1);
  chart.SetColumnCount(2);
  EXPECT_EQ(chart.DataOf(1, 2), QString());
  EXPECT_EQ(chart.ColumnLabelOf(2), QString());
  EXPECT_EQ(chart.DataOf(1, 1), QStringLiteral("1"));
  // New series start without labels.
  EXPECT_EQ(chart.SeriesLabel(2), StatChart::DataPointLabel());
}

TEST(StatChart, DataPointLabelTexts) {
  StatChart chart;
  Fill(chart, {"东乡", "西乡"}, {"面积", "蓄积"}, {{"1", "3"}, {"2.5", "x"}});
  struct Case {
    const char* name;
    int component;
    const char* format;
    int r, c;
    const char* text;
  } cases[] = {
      {"the value", 1, "", 2, 1, "2.5"},
      {"a text that is no number as 0", 1, "", 2, 2, "0"},
      {"the share of the row's total", 2, "0%", 1, 2, "75%"},
      {"the share of a row whose other value is no number", 2, "0%", 2, 1, "100%"},
      {"the share in another format", 2, "0.0%", 1, 1, "25.0%"},
      {"the series name", 4, "", 1, 2, "蓄积"},
      {"the data point's name", 8, "", 2, 1, "西乡"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LabelAll(chart, c.component, QString::fromUtf8(c.format));
    EXPECT_EQ(chart.PointLabelText(c.r, c.c), QString::fromUtf8(c.text));
  }
  chart.SetSeriesLabel(2, {0, 1, {}});
  EXPECT_EQ(chart.PointLabelText(1, 2), QString());
  EXPECT_EQ(chart.PointLabelText(1, 1), QStringLiteral("东乡"));
}

TEST(StatChart, StackingAndRepeatedCategories) {
  StatChart chart;
  chart.resize(300, 200);
  // Repeated row labels (every row of a table, X values repeating) each
  // keep their own category.
  Fill(chart, {"东乡", "东乡", "西乡"}, {"面积", "蓄积"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
  chart.Picture();
  ASSERT_EQ(chart.Chart()->series().size(), 1);
  auto* bars = qobject_cast<QBarSeries*>(chart.Chart()->series()[0]);
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(bars->count(), 2);
  EXPECT_EQ(bars->barSets()[0]->count(), 3);
  chart.SetStacking(true);
  chart.Picture();
  EXPECT_NE(qobject_cast<QStackedBarSeries*>(chart.Chart()->series()[0]), nullptr);
  // A pie per row.
  chart.SetChartType(StatChart::Pie2d);
  chart.Picture();
  EXPECT_EQ(chart.Chart()->series().size(), 3);
}

struct PictureCase {
  const char* name;
  int type;
  bool stacked;
  int component;  // 0: no labels
};

class ChartPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ChartPictures, DrawnAsTheReference) {
  const PictureCase& p = GetParam();
  StatChart chart;
  chart.resize(360, 260);
  Fill(chart, {"东乡", "南乡", "西乡"}, {"面积", "蓄积"}, {{"30", "100"}, {"3", "30"}, {"12", "120"}});
  chart.SetChartType(p.type);
  chart.SetStacking(p.stacked);
  if (p.component) LabelAll(chart, p.component, QStringLiteral("0%"));
  chart.SetTitleText(QStringLiteral("各乡面积蓄积"));
  chart.SetFootnoteText(QStringLiteral("单位：公顷"));
  const QImage picture = chart.Picture();
  EXPECT_EQ(picture.size(), QSize(360, 260));
  EXPECT_TRUE(MatchesReferenceIn(kPictures, picture, QString::fromUtf8(p.name), 48, 100));
}

INSTANTIATE_TEST_SUITE_P(
    Types, ChartPictures,
    ::testing::Values(PictureCase{"chart-bar", StatChart::Bar2d, false, 1},
                      PictureCase{"chart-line-stacked", StatChart::Line2d, true, 0},
                      PictureCase{"chart-pie", StatChart::Pie2d, false, 2}),
    [](const ::testing::TestParamInfo<PictureCase>& info) {
      QString name = QString::fromUtf8(info.param.name);
      return name.remove(u'-').toStdString();
    });

TEST(StatChart, EditCopyPutsThePictureOnTheClipboard) {
  StatChart chart;
  chart.resize(200, 150);
  Fill(chart, {"东乡"}, {"面积"}, {{"4"}});
  QGuiApplication::clipboard()->clear();
  chart.EditCopy();
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), QSize(200, 150));
  EXPECT_EQ(DifferingPixels(copied.convertToFormat(QImage::Format_RGB32),
                            chart.Picture().convertToFormat(QImage::Format_RGB32), 0),
            0);
}

}  // namespace
