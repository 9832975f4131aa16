#pragma once
// The rows of an attribute table: one per record of a layer, read from the
// layer's store only when a cell is shown, so that a county's 100,000
// patches open at once. Columns: 0 empty (the fixed column), 1 "FeatureID"
// (the record number), 2 "ID" (the row number in load order), then one per
// field of the layer, in field order. Values are shown as their text, NULL
// as an empty cell.
//
// Sorting follows a header click: numerically when every non-blank cell of
// the column is a number, else as text without regard to case; each further
// click on the same column reverses its order, ascending first, with one
// state per column. Rows of equal keys keep their order.

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace mo {
class FeatureStore;
}

class MapTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kFixedColumns = 3;

  // The records `fids` of `store`, in that (load) order.
  MapTableModel(std::shared_ptr<mo::FeatureStore> store, std::vector<int> fids,
                QObject* parent = nullptr);
  ~MapTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The text of a cell; row from 0 in the present order.
  QString Text(int row, int column) const;
  QString Header(int column) const;
  // The record shown in a row; -1 for none.
  int FeatureId(int row) const;
  // The row (from 0, present order) of the record; -1 when it is not shown.
  int RowOfFeature(int fid) const;
  // The header click on `column`.
  void SortBy(int column);
  // The record's row read again (after an edit).
  void RefreshFeature(int fid);

 private:
  std::shared_ptr<mo::FeatureStore> mStore;
  std::vector<int> mFids;           // load order
  std::vector<int> mOrder;          // present row -> load position
  mutable std::vector<int> mRowOf;  // load position -> present row (made when asked)
  mutable QHash<int, int> mPositionOf;  // fid -> load position (made when asked)
  std::vector<bool> mAscendingNext; // per column: the next click sorts ascending
  QStringList mHeaders;
};
