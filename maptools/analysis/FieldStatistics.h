#pragma once
// One figure over one column of a caller's flex grid, as the statistics
// window computes it: row 0 holds the column titles, rows 1 to Rows() - 1
// the data. The grid is only read.

#include <QString>
#include <QStringList>

namespace ctl {
class FlexGrid;
}

namespace fieldstat {

// The computations in the order the window lists them.
inline const QStringList& Kinds() {
  static const QStringList kinds{QStringLiteral("合计"), QStringLiteral("平均"), QStringLiteral("最大"),
                                 QStringLiteral("最小"), QStringLiteral("个数")};
  return kinds;
}

// The first entry of the column list: no column chosen.
inline QString NoColumn() { return QStringLiteral("请选择统计的字段..."); }

// NoColumn(), then "<i>_<title of column i>" for columns 1 to Cols() - 1.
QStringList ColumnEntries(const ctl::FlexGrid& grid);

// The text after "结果：" for the computation `kind` over the column that
// `columnEntry` names (its number before the first "_"). "个数" needs no
// column. Empty when there is nothing to show: no computation or no column
// chosen, or "个数" over a grid without data rows.
//   合计  the sum of the cells that read as numbers (empty cells do not);
//   平均  that sum over the number of data rows (other cells weigh 0);
//   最大  a running maximum from 0, so never below 0;
//   最小  seeded by the first data row (0 when it is no number); a later
//         number below it replaces it, a later other cell sets a positive
//         minimum to 0.
QString Compute(const ctl::FlexGrid& grid, const QString& kind, const QString& columnEntry);

}  // namespace fieldstat
