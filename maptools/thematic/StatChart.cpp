/*
 * Keeps a grid of cell texts and labels and draws it with Qt Charts. The setters store their value
 * and call Changed, which queues one Rebuild; that throws away the series, axes and label items
 * and makes them again from the grid. Point labels and pie names are plain graphics items beside
 * the series, so PlaceLabels has to move them whenever the plot area changes. Picture runs a
 * pending Rebuild at once and settles the layout before it grabs the widget.
 */
#include "maptools/thematic/StatChart.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QGuiApplication>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>

#include "platform/vb/Conversion.h"

namespace {

enum class Kind { Bar, Line, Area, Step, Combination, Pie, Scatter };

// A three-dimensional code gives the same kind as its flat one, so 4 and 5 both draw areas. A code
// that is not listed, such as 12, draws bars.
Kind KindOf(int code) {
  switch (code) {
    case StatChart::Line3d:
    case StatChart::Line2d:
      return Kind::Line;
    case StatChart::Area3d:
    case StatChart::Area2d:
      return Kind::Area;
    case StatChart::Step3d:
    case StatChart::Step2d:
      return Kind::Step;
    case StatChart::Combination3d:
    case StatChart::Combination2d:
      return Kind::Combination;
    case StatChart::Pie2d:
      return Kind::Pie;
    case StatChart::XY2d:
      return Kind::Scatter;
    default:
      return Kind::Bar;
  }
}

// The width of the bars of one category, as a share of the category.
constexpr double kBarWidth = 0.5;

}  // namespace

StatChart::StatChart(QWidget* parent) : QWidget(parent) {
  // One white picture: the chart's own background, the view around it and
  // the footnote under it.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  mChart = new QChart;
  mChart->legend()->setAlignment(Qt::AlignRight);
  mChart->setBackgroundRoundness(0);
  mView = new QChartView(mChart, this);
  mView->setRenderHint(QPainter::Antialiasing);
  mView->setFrameShape(QFrame::NoFrame);
  mView->setBackgroundBrush(Qt::white);
  mFootnoteLabel = new QLabel(this);
  mFootnoteLabel->setAlignment(Qt::AlignCenter);
  mFootnoteLabel->hide();
  // The label items do not follow the plot area by themselves when a resize or wider axis labels
  // move it.
  connect(mChart, &QChart::plotAreaChanged, this, [this] { PlaceLabels(); });
  Rebuild();
}

StatChart::~StatChart() = default;

// The first change queues the rebuild and later ones find mDirty set, so filling 100 cells in a
// row draws once. The timer looks at mDirty again because Picture may have rebuilt in the
// meantime.
void StatChart::Changed() {
  if (mDirty) return;
  mDirty = true;
  QTimer::singleShot(0, this, [this] {
    if (mDirty) Rebuild();
  });
}

void StatChart::SetChartType(int code) {
  mType = code;
  Changed();
}

// Labels and cells are resized together and each row gets ColumnCount entries, so rows and columns
// can be set in either order. A current row beyond the end moves to the last row, or to 0, meaning
// none, when no rows are left.
void StatChart::SetRowCount(int n) {
  n = std::max(n, 0);
  mRowLabels.resize(n);
  mData.resize(n);
  for (QStringList& row : mData) row.resize(ColumnCount());
  if (mRow > n) mRow = n;
  Changed();
}

// The series labels are cut with the columns, so a column that is dropped and added again starts
// with the default labels.
void StatChart::SetColumnCount(int n) {
  n = std::max(n, 0);
  mColumnLabels.resize(n);
  mSeriesLabels.resize(n);
  for (QStringList& row : mData) row.resize(n);
  if (mColumn > n) mColumn = n;
  Changed();
}

void StatChart::SetRow(int r) {
  if (r >= 1 && r <= RowCount()) mRow = r;
}

void StatChart::SetColumn(int c) {
  if (c >= 1 && c <= ColumnCount()) mColumn = c;
}

void StatChart::SetRowLabel(const QString& text) {
  if (mRow < 1) return;
  mRowLabels[mRow - 1] = text;
  Changed();
}

void StatChart::SetColumnLabel(const QString& text) {
  if (mColumn < 1) return;
  mColumnLabels[mColumn - 1] = text;
  Changed();
}

void StatChart::SetData(const QString& text) {
  if (mRow < 1 || mColumn < 1) return;
  mData[mRow - 1][mColumn - 1] = text;
  Changed();
}

// value() answers an index out of range with an empty entry, so row 0 (index -1) needs no check
// here or in the two methods below.
QString StatChart::RowLabelOf(int r) const { return mRowLabels.value(r - 1); }

QString StatChart::ColumnLabelOf(int c) const { return mColumnLabels.value(c - 1); }

QString StatChart::DataOf(int r, int c) const { return mData.value(r - 1).value(c - 1); }

void StatChart::SetShowLegend(bool on) {
  mShowLegend = on;
  Changed();
}

void StatChart::SetStacking(bool on) {
  mStacking = on;
  Changed();
}

void StatChart::SetTitleText(const QString& text) {
  mTitle = text;
  Changed();
}

void StatChart::SetFootnoteText(const QString& text) {
  mFootnote = text;
  Changed();
}

StatChart::DataPointLabel StatChart::SeriesLabel(int c) const { return mSeriesLabels.value(c - 1); }

void StatChart::SetSeriesLabel(int c, const DataPointLabel& label) {
  if (c < 1 || c > ColumnCount()) return;
  mSeriesLabels[c - 1] = label;
  Changed();
}

double StatChart::Value(int r, int c) const {
  bool ok = false;
  const double v = vb::CDbl(DataOf(r, c), &ok);
  return ok ? v : 0.0;
}

QString StatChart::PointLabelText(int r, int c) const {
  const DataPointLabel label = SeriesLabel(c);
  if (label.LocationType == 0 || r < 1 || r > RowCount()) return QString();
  switch (label.Component) {
    case 2: {
      // The total runs over all series of the row: 20, 30 and 50 give the first a share of 0.2,
      // which the default format writes as 20%. A total of 0 gives a share of 0 instead of a
      // division by zero.
      double total = 0;
      for (int k = 1; k <= ColumnCount(); ++k) total += Value(r, k);
      const double share = total == 0 ? 0.0 : Value(r, c) / total;
      return vb::Format(share, label.PercentFormat.isEmpty() ? QStringLiteral("0%") : label.PercentFormat);
    }
    case 4:
      return ColumnLabelOf(c);
    case 8:
      return RowLabelOf(r);
    default:
      return vb::CStr(Value(r, c));
  }
}

// Each repeat gets one more zero-width space than the one before: A, A, A become A, A with one
// mark and A with two, which look the same but compare as different.
QStringList StatChart::Categories() const {
  QStringList out;
  for (const QString& label : mRowLabels) {
    QString unique = label;
    while (out.contains(unique)) unique += QChar(0x200B);
    out << unique;
  }
  return out;
}

// x and y are in the coordinates of the series; PlaceLabels turns them into a position in the
// chart.
void StatChart::AddPointLabel(QAbstractSeries* series, double x, double y, const QString& text) {
  if (text.isEmpty()) return;
  auto* item = new QGraphicsSimpleTextItem(text, mChart);
  item->setZValue(10);
  mLabels.append({item, series, x, y});
}

void StatChart::Rebuild() {
  mDirty = false;
  // The label entries point at series, so they go before removeAllSeries deletes those;
  // PlaceLabels may run during the rebuild and must not meet a deleted series.
  for (const PlacedLabel& l : std::as_const(mLabels)) delete l.item;
  mLabels.clear();
  for (const PieName& n : std::as_const(mPieNames)) delete n.item;
  mPieNames.clear();
  mChart->removeAllSeries();
  for (QAbstractAxis* axis : mChart->axes()) {
    // removeAxis hands the axis back to the caller, which then has to delete it.
    mChart->removeAxis(axis);
    delete axis;
  }
  mChart->setTitle(mTitle);
  mChart->legend()->setVisible(mShowLegend);
  mFootnoteLabel->setText(mFootnote);
  mFootnoteLabel->setVisible(!mFootnote.isEmpty());
  // The footnote may just have appeared or gone, which changes the height left for the view.
  PlaceParts();

  const int rows = RowCount(), cols = ColumnCount();
  if (rows == 0 || cols == 0) return;
  const Kind kind = KindOf(mType);

  if (kind == Kind::Pie) {
    // A pie per row side by side, named under it; a series' slices keep the
    // colour of its slice in the first pie.
    QList<QPieSlice*> first;
    for (int r = 1; r <= rows; ++r) {
      auto* pie = new QPieSeries;
      pie->setName(RowLabelOf(r));
      // Spread over the middle eight tenths, leaving room for outer labels.
      pie->setHorizontalPosition(0.1 + 0.8 * (r - 0.5) / rows);
      // Centres lie 0.8 / rows of the width apart and a diameter is 0.6 / rows of the shorter
      // side, so pies do not overlap: three stand at about 0.23, 0.5 and 0.77 and measure 0.2.
      pie->setPieSize(std::min(0.7, 0.6 / rows));
      for (int c = 1; c <= cols; ++c) {
        // A negative value takes no angle, while its label is still made from the cell's own
        // value.
        QPieSlice* slice = pie->append(PointLabelText(r, c), std::max(Value(r, c), 0.0));
        slice->setLabelVisible(SeriesLabel(c).LocationType != 0);
      }
      // The theme colours the slices and the legend makes its markers when the pie joins the
      // chart, so both are adjusted only after this.
      mChart->addSeries(pie);
      if (r == 1) first = pie->slices();
      for (int c = 0; c < cols; ++c) {
        pie->slices()[c]->setBrush(first[c]->brush());
        pie->slices()[c]->setPen(first[c]->pen());
      }
      // The legend names the series once: by the slices of the first pie.
      const QList<QLegendMarker*> markers = mChart->legend()->markers(pie);
      for (int c = 0; c < markers.size(); ++c) {
        markers[c]->setLabel(ColumnLabelOf(c + 1));
        markers[c]->setVisible(r == 1);
      }
      if (!RowLabelOf(r).isEmpty()) {
        auto* name = new QGraphicsSimpleTextItem(RowLabelOf(r), mChart);
        mPieNames.append({name, pie});
      }
    }
    PlaceLabels();
    return;
  }

  // Row r has its category centred on x = r - 1, reaching half a unit to each side. The x values
  // of the bar labels, lines and steps below rely on this.
  auto* axisX = new QBarCategoryAxis;
  axisX->append(Categories());
  auto* axisY = new QValueAxis;
  axisY->setLabelFormat(QStringLiteral("%g"));
  mChart->addAxis(axisX, Qt::AlignBottom);
  mChart->addAxis(axisY, Qt::AlignLeft);
  // Starting both at 0 keeps the zero line in the range, even when the values run from 50 to 60.
  double low = 0, high = 0;
  // A series can be attached to an axis only when both are in the same chart, so it is added
  // first.
  auto attach = [&](QAbstractSeries* s) {
    mChart->addSeries(s);
    s->attachAxis(axisX);
    s->attachAxis(axisY);
  };

  // A combination of four columns gives three bars and a line; with a single column that one stays
  // a bar. For the other kinds the 0 lets the loop further down start at column 1.
  const int barColumns = kind == Kind::Bar ? cols : kind == Kind::Combination ? std::max(cols - 1, 1) : 0;
  if (barColumns > 0) {
    QAbstractBarSeries* bars = mStacking ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                         : static_cast<QAbstractBarSeries*>(new QBarSeries);
    bars->setBarWidth(kBarWidth);
    QVector<double> top(rows, 0.0), bottom(rows, 0.0);
    for (int c = 1; c <= barColumns; ++c) {
      auto* set = new QBarSet(ColumnLabelOf(c));
      for (int r = 1; r <= rows; ++r) {
        const double v = Value(r, c);
        set->append(v);
        double x = r - 1, y = v;
        if (mStacking) {
          // Positive and negative values pile up apart from each other, as the stacked series
          // draws them: 3, -2 and 4 end at 3, -2 and 7. These ends place the labels and widen the
          // axis range.
          double& end = v < 0 ? bottom[r - 1] : top[r - 1];
          end += v;
          y = end;
        } else {
          // The group of bars is split into equal parts and the label goes to the middle of its
          // part: with two columns the offsets are -0.125 and 0.125.
          x += -kBarWidth / 2 + (c - 0.5) * kBarWidth / barColumns;
        }
        low = std::min(low, y);
        high = std::max(high, y);
        AddPointLabel(bars, x, y, PointLabelText(r, c));
      }
      bars->append(set);
    }
    attach(bars);
  }

  // The lines, steps, areas and points, one series per column; stacked, each
  // stands on the sum of the columns before it.
  QVector<double> base(rows, 0.0);
  QLineSeries* below = nullptr;
  for (int c = barColumns + 1; c <= cols; ++c) {
    QXYSeries* xy = nullptr;
    QLineSeries* upper = nullptr;
    if (kind == Kind::Scatter) {
      auto* points = new QScatterSeries;
      points->setMarkerSize(8);
      xy = points;
    } else {
      upper = new QLineSeries;
      xy = upper;
    }
    // The line of a combination keeps its own values even when the bars are stacked.
    const bool stacked = mStacking && kind != Kind::Combination;
    for (int r = 1; r <= rows; ++r) {
      // One running sum serves both signs here, unlike the bars: 3 and then -2 in a row give
      // points at 3 and 1.
      const double y = Value(r, c) + (stacked ? base[r - 1] : 0.0);
      if (stacked) base[r - 1] = y;
      if (kind == Kind::Step) {
        // A step lies flat across its whole category: row 1 runs from -0.5 to 0.5, and row 2
        // starts at 0.5 too, so the jump falls on the border between them.
        xy->append(r - 1.5, y);
        xy->append(r - 0.5, y);
      } else {
        xy->append(r - 1, y);
      }
      low = std::min(low, y);
      high = std::max(high, y);
    }
    QAbstractSeries* series = xy;
    if (kind == Kind::Area) {
      QLineSeries* lower = nullptr;
      // The lower edge copies the top of the column before: with 2 and then 3 in a row, the second
      // area spans 2 to 5. The first column has no lower line.
      if (stacked && below) {
        lower = new QLineSeries;
        lower->append(below->points());
      }
      auto* area = new QAreaSeries(upper, lower);
      below = upper;
      series = area;
    }
    series->setName(ColumnLabelOf(c));
    attach(series);
    if (kind == Kind::Area && !stacked) {
      // Areas over one another: the ones behind show through.
      auto* area = static_cast<QAreaSeries*>(series);
      // The theme sets the colour when the series is added, so it can be read and thinned only
      // after attach.
      QColor fill = area->color();
      fill.setAlpha(150);
      area->setColor(fill);
    }
    for (int r = 1; r <= rows; ++r) {
      const QString text = PointLabelText(r, c);
      if (text.isEmpty()) continue;
      // Steps hold two points per row, so row 3 is at index 4 there and at index 2 otherwise. The
      // point already includes the stacked sum, which puts the label on the drawn line.
      const double y = xy->at(kind == Kind::Step ? 2 * (r - 1) : r - 1).y();
      AddPointLabel(series, r - 1, y, text);
    }
  }

  // This happens only when both are still 0; the range then becomes 0 to 1, as an axis needs some
  // length.
  if (high == low) high = low + 1;
  axisY->setRange(low, high);
  // Widens the range just set to round tick values, so it has to come after setRange and before
  // the labels are placed.
  axisY->applyNiceNumbers();
  PlaceLabels();
  // Once more when the chart has laid itself out for the new series.
  QTimer::singleShot(0, this, [this] { PlaceLabels(); });
}

void StatChart::PlaceParts() {
  // isVisibleTo counts the footnote even while the chart itself is not yet on screen, where
  // isVisible would say false.
  const int footnote = mFootnoteLabel->isVisibleTo(this) ? mFootnoteLabel->sizeHint().height() : 0;
  mView->setGeometry(0, 0, width(), std::max(height() - footnote, 0));
  mFootnoteLabel->setGeometry(0, height() - footnote, width(), footnote);
}

void StatChart::PlaceLabels() {
  for (const PlacedLabel& l : std::as_const(mLabels)) {
    const QPointF at = mChart->mapToPosition(QPointF(l.x, l.y), l.series);
    const QRectF box = l.item->boundingRect();
    // Centres the text over its point, with the lower edge 2 pixels above it.
    l.item->setPos(at.x() - box.width() / 2, at.y() - box.height() - 2);
  }
  const QRectF plot = mChart->plotArea();
  for (const PieName& n : std::as_const(mPieNames)) {
    // pieSize gives the diameter as a share of the shorter plot side, hence the half. The name
    // goes one text height below the rim.
    const double radius = n.pie->pieSize() * std::min(plot.width(), plot.height()) / 2;
    const QPointF centre(plot.left() + n.pie->horizontalPosition() * plot.width(),
                         plot.top() + n.pie->verticalPosition() * plot.height());
    const QRectF box = n.item->boundingRect();
    n.item->setPos(centre.x() - box.width() / 2, centre.y() + radius + box.height());
  }
}

// No layout manages the view and the footnote, so they are fitted by hand at each new size.
void StatChart::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  PlaceParts();
}

// Events still waiting for the view or the chart could leave the plot area out of date. They are
// delivered and the layout is activated first, so that PlaceLabels works with the final area and
// the grabbed picture has its labels in place.
QImage StatChart::Picture() {
  if (mDirty) Rebuild();
  PlaceParts();
  QCoreApplication::sendPostedEvents(mView);
  QCoreApplication::sendPostedEvents(mChart);
  if (mChart->layout()) mChart->layout()->activate();
  PlaceLabels();
  return grab().toImage();
}

void StatChart::EditCopy() { QGuiApplication::clipboard()->setImage(Picture()); }
