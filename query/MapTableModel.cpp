/*
 * Presents the records of a layer as a table whose cell texts are fetched from the store on
 * request. A row goes through mOrder to a load position and through mFids to a record number.
 * Sorting replaces mOrder and leaves mFids alone, so the set of rows stays as it was at
 * construction. RowOfFeature goes the other way, with two lookup tables built at first use.
 */
#include "query/MapTableModel.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/mo/FeatureStore.h"
#include "platform/vb/Conversion.h"

MapTableModel::MapTableModel(std::shared_ptr<mo::FeatureStore> store, std::vector<int> fids,
                             QObject* parent)
    : QAbstractTableModel(parent), mStore(std::move(store)), mFids(std::move(fids)) {
  mOrder.resize(mFids.size());
  for (size_t i = 0; i < mOrder.size(); ++i) mOrder[i] = int(i);
  mHeaders << QString() << QStringLiteral("FeatureID") << QStringLiteral("ID");
  if (mStore) {
    const mo::TableDesc& desc = mStore->TableDesc();
    for (int k = 0; k < desc.FieldCount(); ++k) mHeaders << desc.FieldName(k);
  }
  mAscendingNext.assign(size_t(mHeaders.size()), true);
}

MapTableModel::~MapTableModel() = default;

// A table's cells have no children, so a valid parent has no rows.
int MapTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(mOrder.size());
}

int MapTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(mHeaders.size());
}

QVariant MapTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return Text(index.row(), index.column());
}

QVariant MapTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return Header(section);
}

QString MapTableModel::Header(int column) const { return mHeaders.value(column); }

int MapTableModel::FeatureId(int row) const {
  if (row < 0 || row >= int(mOrder.size())) return -1;
  return mFids[size_t(mOrder[size_t(row)])];
}

QString MapTableModel::Text(int row, int column) const {
  if (row < 0 || row >= int(mOrder.size()) || column < 0 || column >= mHeaders.size()) return {};
  const int position = mOrder[size_t(row)];
  const int fid = mFids[size_t(position)];
  if (column == 0) return {};
  if (column == 1) return QString::number(fid);
  // Counted from the load position, not the row: the record loaded third shows 3 wherever sorting
  // puts it.
  if (column == 2) return QString::number(position + 1);
  // A record that is no longer live keeps its row, with its two numbers shown and its field cells
  // empty.
  if (!mStore || !mStore->Live(fid)) return {};
  return vb::CStr(mStore->Value(fid, column - kFixedColumns));
}

int MapTableModel::RowOfFeature(int fid) const {
  // Built once and kept, since mFids does not change after construction. Should a record be listed
  // twice, its last position wins.
  if (mPositionOf.isEmpty() && !mFids.empty()) {
    mPositionOf.reserve(qsizetype(mFids.size()));
    for (size_t i = 0; i < mFids.size(); ++i) mPositionOf.insert(mFids[i], int(i));
  }
  const auto found = mPositionOf.constFind(fid);
  if (found == mPositionOf.cend()) return -1;
  if (mRowOf.empty()) {
    mRowOf.resize(mOrder.size());
    // The inverse of mOrder: with mOrder {2, 0, 1} the record loaded first stands in row 1, and
    // mRowOf becomes {1, 2, 0}.
    for (size_t r = 0; r < mOrder.size(); ++r) mRowOf[size_t(mOrder[r])] = int(r);
  }
  return mRowOf[size_t(*found)];
}

void MapTableModel::SortBy(int column) {
  if (column < 0 || column >= mHeaders.size()) return;
  const bool ascending = mAscendingNext[size_t(column)];
  mAscendingNext[size_t(column)] = !ascending;
  const size_t n = mFids.size();

  // The key of each load position: a number when the whole column is
  // numeric (blanks first), else the case-folded text.
  std::vector<double> numbers;
  QStringList texts;
  bool numeric = true;
  const int field = column - kFixedColumns;
  // Type 0 stands for the fixed columns. Without a store there are no other columns, so the
  // branches below that read a field can rely on mStore.
  const int type = field >= 0 && mStore ? mStore->TableDesc().FieldType(field) : 0;
  if (column <= 2 || type == mo::moLong || type == mo::moDouble) {
    numbers.resize(n);
    for (size_t i = 0; i < n; ++i) {
      // Equal keys for all rows: a click on the empty column brings back the load order, whichever
      // direction is due.
      if (column == 0) numbers[i] = 0;
      else if (column == 1) numbers[i] = mFids[i];
      else if (column == 2) numbers[i] = double(i + 1);
      else {
        const QVariant v = mStore->Live(mFids[i]) ? mStore->Value(mFids[i], field) : QVariant();
        // Minus infinity puts blanks before every finite number when ascending, and last when
        // descending.
        numbers[i] = v.isValid() ? v.toDouble() : -std::numeric_limits<double>::infinity();
      }
    }
  } else if (type == mo::moDate) {
    // Dates by their time, blanks first: their text would put 2024/1/10
    // before 2024/1/2.
    numbers.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const QVariant v = mStore->Live(mFids[i]) ? mStore->Value(mFids[i], field) : QVariant();
      bool ok = false;
      const QDateTime t = v.isValid() && !vb::CStr(v).trimmed().isEmpty() ? vb::CDate(v, &ok) : QDateTime();
      // A value that cannot be read as a date sorts with the blanks.
      numbers[i] = ok ? double(t.toMSecsSinceEpoch()) : -std::numeric_limits<double>::infinity();
    }
  } else {
    texts.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
      const QVariant v = mStore->Live(mFids[i]) ? mStore->Value(mFids[i], field) : QVariant();
      texts << vb::CStr(v);
    }
    numbers.resize(n);
    // One cell that is no number turns the whole column to text: 9 and 10 sort as numbers, but
    // with "9a" among them "10" comes before "9".
    for (size_t i = 0; i < n && numeric; ++i) {
      const QString& t = texts[qsizetype(i)];
      if (t.trimmed().isEmpty()) {
        numbers[i] = -std::numeric_limits<double>::infinity();
      } else if (vb::IsNumeric(t)) {
        numbers[i] = vb::Val(t);
      } else {
        numeric = false;
      }
    }
    if (!numeric) {
      numbers.clear();
      for (QString& t : texts) t = t.toCaseFolded();
    }
  }

  std::vector<int> order(n);
  // Each sort starts from the load order, not from the present rows, so rows of equal keys fall
  // back to load order and not to that of an earlier sort.
  for (size_t i = 0; i < n; ++i) order[i] = int(i);
  if (numeric) {
    if (ascending)
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return numbers[a] < numbers[b]; });
    else
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return numbers[b] < numbers[a]; });
  } else {
    // Descending swaps the operands instead of reversing the result, which would also turn round
    // the rows of equal keys.
    if (ascending)
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return texts[a] < texts[b]; });
    else
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return texts[b] < texts[a]; });
  }
  beginResetModel();
  mOrder = std::move(order);
  // Emptied before endResetModel, so that a view asking RowOfFeature in answer to the reset gets
  // the new rows.
  mRowOf.clear();
  endResetModel();
}

// No cell text is cached here, so the signal is enough to have views read the row again. The row
// keeps its place even when the edited column is the sorted one.
void MapTableModel::RefreshFeature(int fid) {
  const int row = RowOfFeature(fid);
  if (row < 0) return;
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}
