#pragma once
// The chart of the statistics window, drawn with Qt Charts: a grid of rows
// and columns whose cells hold values written as text. Every column is one
// series, named by its column label (the legend lists them); every row is one
// data point of each series, named by its row label (the category axis). A
// cell is addressed by choosing the current row and column (from 1) and then
// setting its value or the labels of that row and column; a text that is no
// number is drawn as 0.
//
// The chart type takes the codes of the statistics window: 1 bar, 3 line,
// 5 area, 7 step, 9 combination (bars, the last series a line), 14 pie (one
// pie per row, a slice per series), 16 XY scatter, and the three-dimensional
// codes 0 bar, 2 line, 4 area, 6 step, 8 combination, drawn flat. Each series
// carries the labels of its data points: position 0 none, 1 shown (above the
// point, beside a slice); content 1 the value, 2 the percentage of the row's
// total in the series' percent format, 4 the series name, 8 the data point's
// name.
//
// Changes are drawn together on the next turn of the event loop, or at once
// by Picture and EditCopy.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLabel;
class QAbstractSeries;
class QPieSeries;

class StatChart : public QWidget {
  Q_OBJECT

 public:
  enum ChartTypes {
    Bar3d = 0,
    Bar2d = 1,
    Line3d = 2,
    Line2d = 3,
    Area3d = 4,
    Area2d = 5,
    Step3d = 6,
    Step2d = 7,
    Combination3d = 8,
    Combination2d = 9,
    Pie2d = 14,
    XY2d = 16,
  };
  // The labels of a series' data points.
  struct DataPointLabel {
    int LocationType = 0;  // 0 none, 1 shown
    int Component = 1;     // 1 value, 2 percentage, 4 series name, 8 point name
    QString PercentFormat;
    bool operator==(const DataPointLabel&) const = default;
  };

  explicit StatChart(QWidget* parent = nullptr);
  ~StatChart() override;

  int ChartType() const { return mType; }
  void SetChartType(int code);

  // Counts of the grid. Cells beyond a smaller count are dropped; new ones
  // are empty, with empty labels.
  int RowCount() const { return int(mRowLabels.size()); }
  int ColumnCount() const { return int(mColumnLabels.size()); }
  void SetRowCount(int n);
  void SetColumnCount(int n);

  // The current cell, from 1; a number outside the grid is refused (the
  // current cell stays).
  int Row() const { return mRow; }
  int Column() const { return mColumn; }
  void SetRow(int r);
  void SetColumn(int c);

  // Labels of the current row and column, and the value of the current
  // cell; setters do nothing while no cell is current.
  QString RowLabel() const { return RowLabelOf(mRow); }
  QString ColumnLabel() const { return ColumnLabelOf(mColumn); }
  QString Data() const { return DataOf(mRow, mColumn); }
  void SetRowLabel(const QString& text);
  void SetColumnLabel(const QString& text);
  void SetData(const QString& text);
  // The same by number (from 1); "" outside the grid.
  QString RowLabelOf(int r) const;
  QString ColumnLabelOf(int c) const;
  QString DataOf(int r, int c) const;

  bool ShowLegend() const { return mShowLegend; }
  void SetShowLegend(bool on);
  bool Stacking() const { return mStacking; }
  void SetStacking(bool on);
  QString TitleText() const { return mTitle; }
  void SetTitleText(const QString& text);
  QString FootnoteText() const { return mFootnote; }
  void SetFootnoteText(const QString& text);

  // The data-point labels of series `c` (column, from 1); the default
  // (none) outside the grid.
  DataPointLabel SeriesLabel(int c) const;
  void SetSeriesLabel(int c, const DataPointLabel& label);
  // The label text drawn at cell (r, c); "" when its series shows none.
  QString PointLabelText(int r, int c) const;

  // The chart as it is drawn now, at the widget's size.
  QImage Picture();
  // Puts the picture on the system clipboard.
  void EditCopy();

  QChart* Chart() const { return mChart; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Changed();
  void Rebuild();
  void PlaceParts();
  void PlaceLabels();
  double Value(int r, int c) const;
  // Row labels made distinct for the category axis (repeats get invisible
  // marks), which refuses a repeated category.
  QStringList Categories() const;
  void AddPointLabel(QAbstractSeries* series, double x, double y, const QString& text);

  int mType = Bar2d;
  QStringList mRowLabels, mColumnLabels;
  QVector<QStringList> mData;  // [row][column]
  QVector<DataPointLabel> mSeriesLabels;
  int mRow = 0, mColumn = 0;
  bool mShowLegend = true, mStacking = false;
  QString mTitle, mFootnote;

  QChartView* mView = nullptr;
  QChart* mChart = nullptr;
  QLabel* mFootnoteLabel = nullptr;
  struct PlacedLabel {
    QGraphicsSimpleTextItem* item;
    QAbstractSeries* series;
    double x, y;
  };
  QVector<PlacedLabel> mLabels;
  // The row label under each pie.
  struct PieName {
    QGraphicsSimpleTextItem* item;
    QPieSeries* pie;
  };
  QVector<PieName> mPieNames;
  bool mDirty = false;
};
