/*
 * Computes one statistic over a grid column and returns it as text. Row 0 holds the captions, so
 * data starts at row 1; a kind or column that cannot be resolved gives an empty string.
 */
#include "maptools/analysis/FieldStatistics.h"

#include <optional>

#include "foundation/VBString.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/vb/Conversion.h"

namespace fieldstat {

// Column 3 captioned "面积" becomes "3_面积". Compute reads the leading number back, so captions may
// repeat.
QStringList ColumnEntries(const ctl::FlexGrid& grid) {
  QStringList out{NoColumn()};
  for (int i = 1; i < grid.Cols(); ++i) out << QString::number(i) + QLatin1Char('_') + grid.TextMatrix(0, i);
  return out;
}

namespace {

// The cell's number, when its text reads as one.
std::optional<double> CellNumber(const ctl::FlexGrid& grid, int row, int col) {
  const QString text = grid.TextMatrix(row, col);
  if (!vb::IsNumeric(text)) return std::nullopt;
  return vb::CDbl(text);
}

}  // namespace

QString Compute(const ctl::FlexGrid& grid, const QString& kind, const QString& columnEntry) {
  const int rows = grid.Rows() - 1;
  if (kind == QStringLiteral("个数")) return rows < 1 ? QString() : QString::number(rows);
  const qsizetype which = Kinds().indexOf(kind);
  if (which < 0 || columnEntry == NoColumn()) return QString();
  bool ok = false;
  const int col = vb::CInt(myVBString().SelectStr(columnEntry, 1, QStringLiteral("_")), &ok);
  if (!ok) return QString();

  double sum = 0, max = 0, min = 0;
  for (int r = 1; r <= rows; ++r) {
    const std::optional<double> v = CellNumber(grid, r, col);
    if (v) {
      sum += *v;
      if (*v > max) max = *v;
    }
    // A cell that is not a number counts as 0: for 4, "x", 8 the minimum drops to 0, and the mean
    // is 12 / 3 = 4.
    if (r == 1)
      min = v.value_or(0);
    else if (v && *v < min)
      min = *v;
    else if (!v && min > 0)
      min = 0;
  }
  double result = 0;
  // The cases follow the order of Kinds().
  switch (which) {
    case 0: result = sum; break;
    case 1: result = rows > 0 ? sum / rows : 0; break;
    case 2: result = max; break;
    default: result = min; break;
  }
  return vb::CStr(result);
}

}  // namespace fieldstat
