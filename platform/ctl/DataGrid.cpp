/*
 * Shows a recordset in a table view through a model that holds its own text copy of the rows.
 * SetDataSource triggers the one read, and painting, CellText and RowCount are then served from
 * that copy without touching the recordset. Later changes to the data therefore appear only after
 * another SetDataSource.
 */
#include "platform/ctl/DataGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/vb/Conversion.h"

namespace ctl {

// The rows of a recordset read once into text cells.
class DataGrid::Model : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void Load(const ado::Recordset& source) {
    // The reset must enclose every change to headers and cells, so that the view drops its old
    // indexes and asks for the new sizes.
    beginResetModel();
    mHeaders.clear();
    mCells.clear();
    ado::Recordset rs = source;
    if (!rs.IsNothing()) {
      // Headers are filled before the state and row count are checked, so a recordset without rows
      // still shows its columns.
      for (int c = 0; c < rs.FieldCount(); ++c) mHeaders << rs.Fields(c).Name();
      if (rs.State() == ado::adStateOpen && rs.RecordCount() > 0) {
        // Taken before MoveFirst, because the loop below runs the cursor to the end.
        const qsizetype at = rs.AbsolutePosition();
        rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext()) {
          QStringList row;
          row.reserve(mHeaders.size());
          // Each row gets one text per header, which lets Cell check the column against the
          // headers alone.
          for (int c = 0; c < mHeaders.size(); ++c) row << vb::CStr(rs.Fields(c).Value());
          mCells.push_back(std::move(row));
        }
        // Leave the recordset where it stood.
        rs.MoveFirst();
        // Positions count from 1: for 3 the loop runs with i = 1 and 2, two steps on from the
        // first row.
        for (qsizetype i = 1; at > 0 && i < at; ++i) rs.MoveNext();
      }
    }
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    // A table has no child rows, so a valid parent must give 0.
    return parent.isValid() ? 0 : int(mCells.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(mHeaders.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return Cell(index.row(), index.column());
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return section < mHeaders.size() ? mHeaders[section] : QString();
    // Rows are numbered from 1 on screen, while Cell and CellText count from 0.
    return section + 1;
  }
  // Serves both the view and CellText, whose callers may pass any numbers, hence the full range
  // check.
  QString Cell(int r, int c) const {
    if (r < 0 || r >= mCells.size() || c < 0 || c >= mHeaders.size()) return {};
    return mCells[r][c];
  }

 private:
  QStringList mHeaders;
  QVector<QStringList> mCells;
};

// The label, view and model are children of the grid, so Qt deletes them with it.
DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), mCaption(new QLabel(this)), mView(new QTableView(this)), mModel(new Model(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mCaption);
  layout->addWidget(mView);
  mView->setModel(mModel);
  mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Row height follows the view's font, with 6 pixels to spare.
  mView->verticalHeader()->setDefaultSectionSize(mView->fontMetrics().height() + 6);
}

DataGrid::~DataGrid() = default;

void DataGrid::SetDataSource(const ado::Recordset& rs) {
  mSource = rs;
  mModel->Load(rs);
}

QString DataGrid::Caption() const { return mCaption->text(); }
void DataGrid::SetCaption(const QString& caption) { mCaption->setText(caption); }
QString DataGrid::CellText(int row, int column) const { return mModel->Cell(row, column); }
int DataGrid::RowCount() const { return mModel->rowCount(); }

}  // namespace ctl
