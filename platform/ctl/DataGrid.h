#pragma once
// The data grid: a recordset shown as a table under a caption.

#include <QWidget>

#include "platform/ado/Recordset.h"

class QLabel;
class QTableView;

namespace ctl {

class DataGrid : public QWidget {
  Q_OBJECT
 public:
  explicit DataGrid(QWidget* parent = nullptr);
  ~DataGrid() override;

  // Shows the rows of `rs` (a snapshot of its rows when it is bound).
  void SetDataSource(const ado::Recordset& rs);
  const ado::Recordset& DataSource() const { return mSource; }
  QString Caption() const;
  void SetCaption(const QString& caption);

  // Cell text of a row and column of the shown rows, 0-based ("" outside).
  QString CellText(int row, int column) const;
  int RowCount() const;

 private:
  class Model;
  ado::Recordset mSource;
  QLabel* mCaption;
  QTableView* mView;
  Model* mModel;
};

}  // namespace ctl
