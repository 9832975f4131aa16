/*
 * Keeps a table of text cells in an item model and shows it through a table view, translating
 * between grid coordinates, which count the fixed rows and columns, and view coordinates, which
 * leave out the one row and column drawn as headers. Setters write to the model, which notifies
 * the view; the grid itself holds the current cell, the widths that were set and the last mouse
 * position. After a change of shape or a model reset, most paths call SyncHeaders to put widths
 * back and SyncCurrent to put the selection back. Mouse and key events arrive through one event
 * filter, which updates this state before it emits signals.
 */
#include "platform/ctl/FlexGrid.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ado/Field.h"
#include "platform/ctl/PictureBox.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"

namespace ctl {
namespace {

// Colours are held in 64 bits so that -1 stays apart from every 32-bit colour number: 0 is a real
// black, and numbers with the top bit set, such as the one below, remain positive.
constexpr qint64 kNoColor = -1;
// Fixed cells that are not shown as headers are painted as VB paints them.
constexpr qint64 kFixedBack = 0x8000000F;

// Twips and pixels are converted by rounding to the nearest whole number, so a round trip can
// change a value: at 15 twips per pixel, 1000 twips become 67 pixels, and 67 pixels become 1005
// twips.
int ToPixelsX(int twips) { return int(std::lround(twips / vb::Screen::TwipsPerPixelX())); }
int ToPixelsY(int twips) { return int(std::lround(twips / vb::Screen::TwipsPerPixelY())); }
int ToTwipsX(int px) { return int(std::lround(px * vb::Screen::TwipsPerPixelX())); }
int ToTwipsY(int px) { return int(std::lround(px * vb::Screen::TwipsPerPixelY())); }

// A number as the numeric sorts read a cell: the whole text when it is a
// number, else its leading number (0 when none).
double SortNumber(const QString& s) {
  // The whole text is tried first, without regard to the user's locale, so "1e3" sorts as 1000. A
  // text such as "12 km" fails that test and falls back to its leading 12.
  bool ok = false;
  const double d = s.trimmed().toDouble(&ok);
  return ok ? d : vb::Val(s);
}

// Starts from left and vertically centred, so flexAlignLeftCenter needs no case of its own and an
// unknown code gets the same result.
Qt::Alignment QtAlignment(int a, const QString& text) {
  Qt::Alignment h = Qt::AlignLeft;
  Qt::Alignment v = Qt::AlignVCenter;
  switch (a) {
    case flexAlignLeftTop: v = Qt::AlignTop; break;
    case flexAlignLeftBottom: v = Qt::AlignBottom; break;
    case flexAlignCenterTop: h = Qt::AlignHCenter; v = Qt::AlignTop; break;
    case flexAlignCenterCenter: h = Qt::AlignHCenter; break;
    case flexAlignCenterBottom: h = Qt::AlignHCenter; v = Qt::AlignBottom; break;
    case flexAlignRightTop: h = Qt::AlignRight; v = Qt::AlignTop; break;
    case flexAlignRightCenter: h = Qt::AlignRight; break;
    case flexAlignRightBottom: h = Qt::AlignRight; v = Qt::AlignBottom; break;
    case flexAlignGeneral: {
      // Numbers right, texts left.
      bool ok = false;
      // Decided for each cell by its own text, so one column can hold both alignments. An empty
      // text is not a number and goes left.
      text.trimmed().toDouble(&ok);
      if (ok) h = Qt::AlignRight;
      break;
    }
    default: break;
  }
  return h | v;
}

// The cell where the header row meets the fixed column, shown as a header
// section with the text of cell (0, 0) (a table view leaves its corner blank).
class CornerCell : public QWidget {
 public:
  // The text is fetched through a function at each paint, so no copy has to be kept in step with
  // the model. Mouse events pass through to the widget beneath.
  CornerCell(QWidget* parent, std::function<QString()> text) : QWidget(parent), mText(std::move(text)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = rect();
    opt.orientation = Qt::Horizontal;
    opt.position = QStyleOptionHeader::OnlyOneSection;
    opt.textAlignment = Qt::AlignCenter;
    opt.text = mText();
    style()->drawControl(QStyle::CE_Header, &opt, &p, this);
  }

 private:
  std::function<QString()> mText;
};

// Exposes the geometry update, so that scrolling works before the grid is
// shown, and keeps the corner cell over the corner between the headers.
class GridView : public QTableView {
 public:
  using QTableView::QTableView;
  void Layout() { updateGeometries(); }
  void SetCorner(CornerCell* corner) { mCorner = corner; }

 protected:
  // The view runs this on its own layout changes as well as through Layout(), so the corner
  // follows the headers when their width or height changes.
  void updateGeometries() override {
    QTableView::updateGeometries();
    PlaceCorner();
  }

 private:
  void PlaceCorner() {
    if (!mCorner) return;
    const QHeaderView* hh = horizontalHeader();
    const QHeaderView* vh = verticalHeader();
    // Asks isHidden rather than isVisible, because a header in a window not yet shown is not
    // visible although nobody has hidden it.
    const bool both = !hh->isHidden() && !vh->isHidden();
    if (both) {
      mCorner->setGeometry(vh->geometry().x(), hh->geometry().y(), vh->width(), hh->height());
      // Raised so that the header widgets, its siblings in the view, do not cover it.
      mCorner->raise();
    }
    mCorner->setVisible(both);
    mCorner->update();
  }

  CornerCell* mCorner = nullptr;
};

}  // namespace

// The cells, row by row; colours only for rows that got one.
class FlexGrid::Model : public QAbstractTableModel {
 public:
  struct RowData {
    QVector<QString> text;
    QVector<qint64> back, fore;  // empty, or one per column
  };

  using QAbstractTableModel::QAbstractTableModel;

  std::vector<RowData> rows;
  int cols = 2;
  // The grid keeps the same two numbers in mFixedRows and mFixedCols; both copies must change
  // together.
  int fixedRows = 1, fixedCols = 1;
  QVector<int> alignment;  // per column
  // While set, changes to single cells and to column alignments send no signal. Refresh makes up
  // for them afterwards. Inserting, removing, sorting and resetting still notify the view.
  bool quiet = false;

  // Grid rows/columns shown as the view's headers.
  int H() const { return fixedRows > 0 ? 1 : 0; }
  // At most one row and one column become headers, however many are fixed. With three fixed rows,
  // row 0 is the header, and rows 1 and 2 are ordinary view rows that scroll and only get the
  // fixed background.
  int V() const { return fixedCols > 0 ? 1 : 0; }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : std::max(0, int(rows.size()) - H());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : std::max(0, cols - V());
  }

  QString Text(int r, int c) const {
    if (r < 0 || r >= int(rows.size()) || c < 0 || c >= cols) return {};
    // A row may hold fewer texts than there are columns, since Resize adds rows without cells and
    // SetText fills them on first use. A missing entry reads as empty.
    const RowData& row = rows[size_t(r)];
    return c < row.text.size() ? row.text[c] : QString();
  }
  qint64 Back(int r, int c) const {
    if (r < 0 || r >= int(rows.size()) || c < 0 || c >= cols) return kNoColor;
    const RowData& row = rows[size_t(r)];
    return c < row.back.size() ? row.back[c] : kNoColor;
  }
  qint64 Fore(int r, int c) const {
    if (r < 0 || r >= int(rows.size()) || c < 0 || c >= cols) return kNoColor;
    const RowData& row = rows[size_t(r)];
    return c < row.fore.size() ? row.fore[c] : kNoColor;
  }

  // For a cell shown in a header the view row or column is -1, which gives an invalid index.
  // Callers use that to tell header cells from body cells.
  QModelIndex IndexOf(int r, int c) const { return index(r - H(), c - V()); }

  void Changed(int r, int c) {
    if (quiet) return;
    // Header cells have no model index, so they are announced as header sections. The cell in the
    // corner belongs to neither header and gets no signal here; SetTextMatrix redraws it through
    // Layout().
    if (r < H() || c < V()) {
      if (r < H() && c >= V()) Q_EMIT headerDataChanged(Qt::Horizontal, c - V(), c - V());
      if (c < V() && r >= H()) Q_EMIT headerDataChanged(Qt::Vertical, r - H(), r - H());
      return;
    }
    const QModelIndex i = IndexOf(r, c);
    Q_EMIT dataChanged(i, i);
  }

  void SetText(int r, int c, const QString& s) {
    // Neither this nor SetColour checks its row and column; the caller must do so.
    RowData& row = rows[size_t(r)];
    if (row.text.size() < cols) row.text.resize(cols);
    row.text[c] = s;
    Changed(r, c);
  }
  void SetColour(int r, int c, qint64 v, bool back) {
    RowData& row = rows[size_t(r)];
    QVector<qint64>& list = back ? row.back : row.fore;
    // The list stays empty until the row gets its first colour, then has an entry for each column,
    // with the others marked as having none.
    if (list.size() < cols) list.resize(cols, kNoColor);
    list[c] = v;
    Changed(r, c);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // From view coordinates back to grid coordinates: with one header row and column, view cell
    // (0, 0) is grid cell (1, 1).
    const int r = index.row() + H(), c = index.column() + V();
    switch (role) {
      case Qt::DisplayRole: return Text(r, c);
      case Qt::BackgroundRole: {
        qint64 b = Back(r, c);
        // A colour set on the cell itself wins over the background for fixed cells.
        if (b == kNoColor && (r < fixedRows || c < fixedCols)) b = kFixedBack;
        return b == kNoColor ? QVariant() : QVariant(VBColor(b));
      }
      case Qt::ForegroundRole: {
        const qint64 f = Fore(r, c);
        return f == kNoColor ? QVariant() : QVariant(VBColor(f));
      }
      case Qt::TextAlignmentRole: {
        const int a = c < alignment.size() ? alignment[c] : flexAlignGeneral;
        return int(QtAlignment(a, Text(r, c)));
      }
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return Text(0, section + V());
    return Text(section + H(), 0);
  }

  void Resize(int newRows, int newCols) {
    newRows = std::max(0, newRows);
    newCols = std::max(0, newCols);
    // A change in the number of columns resets the whole model, while a change in rows alone is
    // announced as an insertion or removal, which lets the view keep its state.
    if (newCols != cols) {
      beginResetModel();
      cols = newCols;
      // Cut now, so that old texts and colours do not come back if the columns are added again
      // later.
      for (RowData& row : rows) {
        if (row.text.size() > cols) row.text.resize(cols);
        if (row.back.size() > cols) row.back.resize(cols);
        if (row.fore.size() > cols) row.fore.resize(cols);
      }
      alignment.resize(cols, flexAlignGeneral);
      endResetModel();
    }
    const int have = int(rows.size());
    if (newRows > have) {
      // Grid rows turned into view rows: going from 2 to 5 rows under one header row inserts view
      // rows 1 to 3. Going from 0 to 1 gives 0 to -1, as only the header row is added, and Qt must
      // not be told of an empty range.
      const int first = std::max(0, have - H()), last = newRows - H() - 1;
      if (last >= first) beginInsertRows({}, first, last);
      rows.resize(size_t(newRows));
      if (last >= first) endInsertRows();
    } else if (newRows < have) {
      const int first = std::max(0, newRows - H()), last = have - H() - 1;
      if (last >= first) beginRemoveRows({}, first, last);
      rows.resize(size_t(newRows));
      if (last >= first) endRemoveRows();
    }
  }

  void Replace(std::vector<RowData> fresh, int newCols) {
    beginResetModel();
    rows = std::move(fresh);
    cols = newCols;
    alignment = QVector<int>(cols, flexAlignGeneral);
    endResetModel();
  }

  void SetFixed(int r, int c) {
    // Changing the fixed counts can shift every view coordinate by one through H() and V(), so the
    // view has to read everything afresh.
    beginResetModel();
    fixedRows = r;
    fixedCols = c;
    endResetModel();
  }

  void Refresh() {
    beginResetModel();
    endResetModel();
  }

  void Sort(int col, int code) {
    const int first = fixedRows, n = int(rows.size()) - fixedRows;
    if (n < 2 || col < 0 || col >= cols || code <= flexSortNone || code > flexSortStringDescending)
      return;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = first + i;
    // Relies on the numbering of the sort codes, in which each descending code is even.
    const bool descending = code % 2 == 0;
    auto cell = [&](int r) { return Text(r, col); };
    if (code == flexSortNumericAscending || code == flexSortNumericDescending) {
      SortByKey(col, SortNumber, descending);
      return;
    }
    if (code == flexSortGenericAscending || code == flexSortGenericDescending) {
      // Numbers by value before texts; texts among themselves ignoring case.
      struct Key { bool number; double d; QString s; };
      std::vector<Key> key(rows.size());
      for (int r = first; r < int(rows.size()); ++r) {
        bool ok = false;
        const QString s = cell(r);
        const double d = s.trimmed().toDouble(&ok);
        key[size_t(r)] = {ok, d, s};
      }
      auto less = [](const Key& a, const Key& b) {
        // Ascending, "10", "abc", "9" become 9, 10, abc; descending swaps the arguments, so texts
        // come first: abc, 10, 9.
        if (a.number != b.number) return a.number;
        if (a.number) return a.d < b.d;
        return QString::compare(a.s, b.s, Qt::CaseInsensitive) < 0;
      };
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Descending swaps the operands instead of reversing the result, so rows with equal keys
        // keep their order in both directions.
        return descending ? less(key[size_t(b)], key[size_t(a)]) : less(key[size_t(a)], key[size_t(b)]);
      });
    } else {
      const Qt::CaseSensitivity cs =
          code <= flexSortStringNoCaseDescending ? Qt::CaseInsensitive : Qt::CaseSensitive;
      // Keys are read once before sorting, not in each comparison. They are indexed by grid row,
      // so the entries for the fixed rows stay unused.
      std::vector<QString> key(rows.size());
      for (int r = first; r < int(rows.size()); ++r) key[size_t(r)] = cell(r);
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = QString::compare(key[size_t(a)], key[size_t(b)], cs);
        return descending ? c > 0 : c < 0;
      });
    }
    Reorder(order);
  }

  // Sorts the scrollable rows by a number made from each cell of `col`;
  // equal keys keep their order.
  void SortByKey(int col, const std::function<double(const QString&)>& toKey, bool descending) {
    const int first = fixedRows, n = int(rows.size()) - fixedRows;
    if (n < 2 || col < 0 || col >= cols) return;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = first + i;
    std::vector<double> key(rows.size());
    // `toKey` runs once for each scrollable row, in row order, before any row moves.
    for (int r = first; r < int(rows.size()); ++r) key[size_t(r)] = toKey(Text(r, col));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return descending ? key[size_t(a)] > key[size_t(b)] : key[size_t(a)] < key[size_t(b)];
    });
    Reorder(order);
  }

  // Puts the scrollable rows in `order` (row numbers of the present rows).
  void Reorder(const std::vector<int>& order) {
    const int first = fixedRows, n = int(order.size());
    Q_EMIT layoutAboutToBeChanged();
    std::vector<RowData> sorted;
    sorted.reserve(size_t(n));
    // Whole rows are moved, so colours travel with their texts. `order` must name each scrollable
    // row exactly once: a row named twice would already be emptied, and one left out would be
    // lost.
    for (int r : order) sorted.push_back(std::move(rows[size_t(r)]));
    for (int i = 0; i < n; ++i) rows[size_t(first + i)] = std::move(sorted[size_t(i)]);
    Q_EMIT layoutChanged();
  }
};

// The model, the view and the corner are created with Qt parents, which delete them; the raw
// pointers own nothing.
FlexGrid::FlexGrid(QWidget* parent) : QWidget(parent), mModel(new Model(this)) {
  auto* view = new GridView(this);
  mView = view;
  view->SetCorner(new CornerCell(view, [this] { return mModel->Text(0, 0); }));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mView);
  mModel->Resize(2, 2);
  // Setting the model also creates the selection model that SyncCurrent needs, so it has to come
  // before any call to that method.
  mView->setModel(mModel);
  mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  mView->setSelectionMode(QAbstractItemView::SingleSelection);
  mView->setSelectionBehavior(QAbstractItemView::SelectItems);
  mView->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  mView->setWordWrap(false);
  mView->horizontalHeader()->setSectionsClickable(false);
  mView->verticalHeader()->setSectionsClickable(false);
  mView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Fixed row heights keep a grid of 100,000 rows quick.
  mView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // At 15 twips per pixel, 255 twips are 17 pixels, and with the 2 added a row is 19 pixels high.
  mView->verticalHeader()->setDefaultSectionSize(ToPixelsY(255) + 2);
  mView->horizontalHeader()->setDefaultSectionSize(ToPixelsX(960));
  // Keys are caught on the view itself, mouse events on the three viewports that receive them.
  mView->installEventFilter(this);
  mView->viewport()->installEventFilter(this);
  mView->horizontalHeader()->viewport()->installEventFilter(this);
  mView->verticalHeader()->viewport()->installEventFilter(this);
  // Without tracking, moves would arrive only while a button is held, and MouseRow and MouseCol
  // would not follow the pointer.
  mView->viewport()->setMouseTracking(true);
  // Emitted for each change of a scroll bar's value, whether the user or SetTopRow caused it.
  connect(mView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Q_EMIT Scroll(); });
  connect(mView->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Q_EMIT Scroll(); });
  mColWidth.assign(2, -1);
  SyncHeaders();
}

FlexGrid::~FlexGrid() = default;

int FlexGrid::Rows() const { return int(mModel->rows.size()); }
int FlexGrid::Cols() const { return mModel->cols; }

void FlexGrid::SetRows(int n) {
  // A count below the fixed rows is raised to it. If the current row is cut off, it moves to the
  // last row left without a RowColChange.
  n = std::max(n, mFixedRows);
  mModel->Resize(n, mModel->cols);
  if (mRow >= n) mRow = std::max(0, n - 1);
  SyncCurrent();
}

void FlexGrid::SetCols(int n) {
  n = std::max(n, mFixedCols);
  mModel->Resize(int(mModel->rows.size()), n);
  // There must be an entry for each column before SyncHeaders and SetColWidth index this list.
  mColWidth.resize(size_t(n), -1);
  if (mCol >= n) mCol = std::max(0, n - 1);
  SyncHeaders();
  SyncCurrent();
}

void FlexGrid::SetFixedRows(int n) {
  if (n < 0 || n > Rows()) return;
  mFixedRows = n;
  mModel->SetFixed(n, mFixedCols);
  // Moves the current row out of the fixed block if a scrollable row exists. When all rows are
  // fixed it stays where it is.
  if (mRow < n && n < Rows()) mRow = n;
  SyncHeaders();
  SyncCurrent();
}

void FlexGrid::SetFixedCols(int n) {
  if (n < 0 || n > Cols()) return;
  mFixedCols = n;
  mModel->SetFixed(mFixedRows, n);
  if (mCol < n && n < Cols()) mCol = n;
  SyncHeaders();
  SyncCurrent();
}

QString FlexGrid::TextMatrix(int row, int col) const { return mModel->Text(row, col); }

void FlexGrid::SetTextMatrix(int row, int col, const QString& text) {
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return;
  mModel->SetText(row, col, text);
  if (row == 0 && col == 0) static_cast<GridView*>(mView)->Layout();
}

void FlexGrid::SetRow(int row) {
  // Setting the row it already has emits nothing, so a RowColChange handler may set it again
  // without looping. Fixed rows are accepted.
  if (row < 0 || row >= Rows() || row == mRow) return;
  mRow = row;
  SyncCurrent();
  Q_EMIT RowColChange();
}

void FlexGrid::SetCol(int col) {
  if (col < 0 || col >= Cols() || col == mCol) return;
  mCol = col;
  SyncCurrent();
  Q_EMIT RowColChange();
}

void FlexGrid::SyncCurrent() {
  const QModelIndex i = mModel->IndexOf(mRow, mCol);
  // A current cell in a header has no index, so the view keeps its former selection.
  if (!i.isValid()) return;
  // Keeps the view from hearing of the move, as it would otherwise scroll to the cell, and SetRow
  // or a sort would disturb the top row.
  QSignalBlocker block(mView->selectionModel());
  mView->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

int FlexGrid::TopRow() const {
  static_cast<GridView*>(mView)->Layout();
  // The view scrolls by whole items, so the bar's value is a view row: value 0 under one header
  // row means grid row 1.
  return mView->verticalScrollBar()->value() + mModel->H();
}

void FlexGrid::SetTopRow(int row) {
  // The scroll bar limits a value to its range, and that range is only current after a layout;
  // without it, a row set just after filling could be cut short.
  static_cast<GridView*>(mView)->Layout();
  mView->verticalScrollBar()->setValue(std::max(0, row - mModel->H()));
}

int FlexGrid::ShownRows() const {
  static_cast<GridView*>(mView)->Layout();
  const QHeaderView* vh = mView->verticalHeader();
  const int height = mView->viewport()->height();
  int n = 0;
  // Stops at the first row whose lower edge passes the viewport: with rows of 19 pixels in 100
  // pixels, five fit (95) and the sixth ends at 114. The result is at least 1, so paging still
  // moves in a very low grid.
  for (int r = mView->verticalScrollBar()->value(); r < mModel->rowCount(); ++r, ++n)
    if (vh->sectionViewportPosition(r) + vh->sectionSize(r) > height) break;
  return std::max(1, n);
}

bool FlexGrid::PageKey(const QKeyEvent& key) {
  if (key.modifiers() != Qt::NoModifier) return false;
  const int dir = key.key() == Qt::Key_PageDown ? 1 : key.key() == Qt::Key_PageUp ? -1 : 0;
  if (dir == 0) return false;
  const int page = ShownRows();
  // Read before SetRow, because a RowColChange handler could scroll the grid.
  const int top = TopRow();
  // The current row stops at the first or last scrollable row: from row 95 of 101 rows, a page of
  // 10 goes to 100, not 105. The check matters because clamp needs a lower bound that is not above
  // the upper one.
  if (Rows() > mFixedRows) SetRow(std::clamp(mRow + dir * page, mFixedRows, Rows() - 1));
  SetTopRow(top + dir * page);
  return true;
}

int FlexGrid::ColWidth(int col) const {
  if (col < 0 || col >= Cols()) return 0;
  int px = 0;
  if (col < mModel->V()) {
    if (mView->verticalHeader()->isHidden()) return 0;
    px = mView->verticalHeader()->width();
  } else {
    const int v = col - mModel->V();
    if (mView->isColumnHidden(v)) return 0;
    px = mView->columnWidth(v);
  }
  // The width set, while the user has not dragged the column to another.
  const int set = col < int(mColWidth.size()) ? mColWidth[size_t(col)] : -1;
  // Gives back the exact number set, not the rounded one: 1000 twips are shown as 67 pixels, which
  // would read as 1005. Once the user drags to another pixel width, the measured width counts.
  if (set > 0 && ToPixelsX(set) == px) return set;
  return ToTwipsX(px);
}

void FlexGrid::SetColWidth(int col, int twips) {
  if (col < 0 || col >= Cols()) return;
  mColWidth[size_t(col)] = twips;
  ApplyColumnWidth(col);
}

// Puts the stored width on screen. The fixed column shown as a header takes its width from the
// header widget; other columns are view sections.
void FlexGrid::ApplyColumnWidth(int col) {
  const int twips = mColWidth[size_t(col)];
  if (col < mModel->V()) {
    QHeaderView* h = mView->verticalHeader();
    h->setVisible(twips != 0);
    if (twips > 0) {
      h->setFixedWidth(ToPixelsX(twips));
    } else {
      h->setMinimumWidth(0);
      h->setMaximumWidth(QWIDGETSIZE_MAX);
      // The default for the header column, 32 pixels at 15 twips per pixel.
      h->setFixedWidth(ToPixelsX(480));
    }
    static_cast<GridView*>(mView)->Layout();
    return;
  }
  const int v = col - mModel->V();
  mView->setColumnHidden(v, twips == 0);
  mView->setColumnWidth(v, twips > 0 ? ToPixelsX(twips) : mView->horizontalHeader()->defaultSectionSize());
}

int FlexGrid::RowHeight(int row) const {
  if (row < 0 || row >= Rows()) return 0;
  if (row < mModel->H()) return ToTwipsY(mView->horizontalHeader()->height());
  return ToTwipsY(mView->rowHeight(row - mModel->H()));
}

void FlexGrid::SetRowHeight(int row, int twips) {
  if (row < 0 || row >= Rows() || twips < 0) return;
  // The header row's height belongs to the header widget. Heights are not remembered as widths
  // are, so RowHeight returns the rounded value: 100 twips read back as 105 at 15 twips per pixel.
  if (row < mModel->H()) {
    mView->horizontalHeader()->setFixedHeight(ToPixelsY(twips));
    return;
  }
  mView->setRowHeight(row - mModel->H(), ToPixelsY(twips));
}

int FlexGrid::ColAlignment(int col) const {
  return col >= 0 && col < mModel->alignment.size() ? mModel->alignment[col] : flexAlignGeneral;
}

void FlexGrid::SetColAlignment(int col, int alignment) {
  if (col < 0 || col >= mModel->alignment.size()) return;
  mModel->alignment[col] = alignment;
  // One signal covers the whole column. A column shown as the header needs none, since headerData
  // does not use the alignment.
  if (!mModel->quiet && mModel->rowCount() > 0 && col >= mModel->V())
    Q_EMIT mModel->dataChanged(mModel->index(0, col - mModel->V()),
                               mModel->index(mModel->rowCount() - 1, col - mModel->V()));
}

qint64 FlexGrid::CellBackColor() const {
  const qint64 c = mModel->Back(mRow, mCol);
  // A cell without a colour reads as 0, the same as one set to black. Setting -1 stores the mark
  // for no colour and so removes the cell's own colour.
  return c == kNoColor ? 0 : c;
}
void FlexGrid::SetCellBackColor(qint64 c) {
  if (mRow < Rows() && mCol < Cols()) mModel->SetColour(mRow, mCol, c, true);
}
qint64 FlexGrid::CellForeColor() const {
  const qint64 c = mModel->Fore(mRow, mCol);
  return c == kNoColor ? 0 : c;
}
void FlexGrid::SetCellForeColor(qint64 c) {
  if (mRow < Rows() && mCol < Cols()) mModel->SetColour(mRow, mCol, c, false);
}

namespace {
// The current cell's rectangle in the grid widget's pixels.
QRect CellRect(const QTableView* view, const QModelIndex& i, int row, int col, int H, int V) {
  const QHeaderView* hh = view->horizontalHeader();
  const QHeaderView* vh = view->verticalHeader();
  // visualRect counts from the viewport, while callers want positions in the grid widget, the
  // view's parent, so the viewport's origin is added.
  const QPoint origin = view->viewport()->mapTo(view->parentWidget(), QPoint(0, 0));
  if (i.isValid()) return view->visualRect(i).translated(origin);
  // A cell of the header row or column.
  const int x = col < V ? origin.x() - vh->width()
                        : origin.x() + hh->sectionViewportPosition(col - V);
  const int w = col < V ? vh->width() : hh->sectionSize(col - V);
  // Header cells lie outside the viewport, above or to the left of its origin. The other
  // coordinate comes from the header's section position, which already takes scrolling into
  // account.
  const int y = row < H ? origin.y() - hh->height()
                        : origin.y() + vh->sectionViewportPosition(row - H);
  const int h = row < H ? hh->height() : vh->sectionSize(row - H);
  return QRect(x, y, w, h);
}
}  // namespace

int FlexGrid::CellLeft() const {
  return ToTwipsX(CellRect(mView, mModel->IndexOf(mRow, mCol), mRow, mCol, mModel->H(), mModel->V()).left());
}
int FlexGrid::CellTop() const {
  return ToTwipsY(CellRect(mView, mModel->IndexOf(mRow, mCol), mRow, mCol, mModel->H(), mModel->V()).top());
}
int FlexGrid::CellWidth() const {
  return ToTwipsX(CellRect(mView, mModel->IndexOf(mRow, mCol), mRow, mCol, mModel->H(), mModel->V()).width());
}
int FlexGrid::CellHeight() const {
  return ToTwipsY(CellRect(mView, mModel->IndexOf(mRow, mCol), mRow, mCol, mModel->H(), mModel->V()).height());
}

void FlexGrid::SetBackColorBkg(qint64 c) {
  mBackColorBkg = c;
  QPalette p = mView->palette();
  p.setColor(QPalette::Window, VBColor(c));
  mView->setPalette(p);
}

void FlexGrid::SetSort(int code) {
  mModel->Sort(mCol, code);
  // The current cell keeps its row number and does not follow its record, so after a sort it
  // usually holds other text.
  SyncCurrent();
}

void FlexGrid::SortByKey(const std::function<double(const QString&)>& key, bool descending) {
  mModel->SortByKey(mCol, key, descending);
  SyncCurrent();
}

void FlexGrid::SetRedraw(bool on) {
  if (on == mRedraw) return;
  mRedraw = on;
  mModel->quiet = !on;
  // One reset shows all the changes held back. It also clears the view's current cell, which is
  // why SyncCurrent follows.
  if (on) mModel->Refresh();
  SyncHeaders();
  SyncCurrent();
}

void FlexGrid::SetRecordset(const ado::Recordset& source) {
  // Taken before the rows are replaced, as the reset may move the scroll bar.
  const int top = TopRow();
  mRecordset = source;
  std::vector<Model::RowData> rows;
  int cols = 2;
  ado::Recordset rs = source;
  if (!rs.IsNothing()) {
    const int n = rs.FieldCount();
    cols = n + 1;
    Model::RowData header;
    header.text.resize(cols);
    std::vector<bool> binary(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
      ado::Field f = rs.Fields(c);
      header.text[c + 1] = f.Name();
      const int t = f.Type();
      // Binary fields keep their column and heading, but their cells stay empty.
      binary[size_t(c)] = t == ado::adBinary || t == ado::adVarBinary || t == ado::adLongVarBinary;
    }
    rows.reserve(size_t(rs.RecordCount()) + 1);
    rows.push_back(std::move(header));
    if (rs.State() == ado::adStateOpen && rs.RecordCount() > 0) {
      const qsizetype at = rs.AbsolutePosition();
      std::vector<ado::Field> fields;
      // The fields are fetched once and read again after each MoveNext, giving the value of the
      // record the cursor is on.
      for (int c = 0; c < n; ++c) fields.push_back(rs.Fields(c));
      for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        Model::RowData row;
        row.text.resize(cols);
        for (int c = 0; c < n; ++c)
          if (!binary[size_t(c)]) row.text[c + 1] = vb::CStr(fields[size_t(c)].Value());
        rows.push_back(std::move(row));
      }
      // Leave the recordset on the row where it stood.
      rs.MoveFirst();
      // A position of 3 takes two steps from the first record. A position of 0 or below leaves the
      // cursor on the first.
      for (qsizetype i = 1; at > 0 && i < at; ++i) rs.MoveNext();
    }
  } else {
    rows.emplace_back();
  }
  // Guarantees a row below the header, so that the current row 1 set further down exists.
  if (rows.size() < 2) rows.emplace_back();
  for (Model::RowData& r : rows) r.text.resize(cols);
  mFixedRows = mModel->fixedRows = 1;
  mFixedCols = mModel->fixedCols = 1;
  mModel->Replace(std::move(rows), cols);
  mColWidth.assign(size_t(cols), -1);
  mRow = 1;
  mCol = 1;
  SyncHeaders();
  SyncCurrent();
  if (top < Rows()) SetTopRow(top);
}

void FlexGrid::Clear() {
  // Clears the texts directly and notifies the view once at the end, not cell by cell. Header
  // texts go too; colours, widths and alignments stay.
  for (Model::RowData& row : mModel->rows) {
    for (QString& s : row.text) s.clear();
  }
  mModel->Refresh();
  SyncHeaders();
}

void FlexGrid::SyncHeaders() {
  // Visibility comes first, because applying a stored width of 0 to the fixed column hides its
  // header again.
  mView->horizontalHeader()->setVisible(mModel->H() > 0);
  mView->verticalHeader()->setVisible(mModel->V() > 0);
  for (int c = 0; c < Cols() && c < int(mColWidth.size()); ++c)
    if (mColWidth[size_t(c)] >= 0) ApplyColumnWidth(c);
  static_cast<GridView*>(mView)->Layout();
}

void FlexGrid::MouseAt(QObject* watched, const QPoint& pos) {
  const int H = mModel->H(), V = mModel->V();
  if (watched == mView->viewport()) {
    // Past the last row or column the view reports -1, which is kept and not shifted by the header
    // offset.
    const int r = mView->rowAt(pos.y()), c = mView->columnAt(pos.x());
    mMouseRow = r < 0 ? -1 : r + H;
    mMouseCol = c < 0 ? -1 : c + V;
  } else if (watched == mView->horizontalHeader()->viewport()) {
    const int c = mView->horizontalHeader()->logicalIndexAt(pos);
    mMouseRow = 0;
    mMouseCol = c < 0 ? -1 : c + V;
  } else {
    const int r = mView->verticalHeader()->logicalIndexAt(pos);
    mMouseRow = r < 0 ? -1 : r + H;
    mMouseCol = 0;
  }
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
      MouseAt(watched, static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      MouseAt(watched, me->position().toPoint());
      if (me->button() == Qt::LeftButton) {
        if (watched == mView->viewport() && mMouseRow >= 0 && mMouseCol >= 0) {
          // Compared before the current cell is overwritten. The new cell is in place before
          // either signal goes out, and RowColChange comes before Click, so handlers of both read
          // the clicked cell.
          const bool moved = mMouseRow != mRow || mMouseCol != mCol;
          mRow = mMouseRow;
          mCol = mMouseCol;
          SyncCurrent();
          if (moved) Q_EMIT RowColChange();
        }
        // Also emitted for clicks on headers and on empty ground, which leave the current cell
        // alone; handlers can tell them apart by MouseRow and MouseCol.
        Q_EMIT Click();
      }
      break;
    }
    case QEvent::MouseButtonDblClick:
      MouseAt(watched, static_cast<QMouseEvent*>(event)->position().toPoint());
      Q_EMIT DblClick();
      break;
    case QEvent::KeyPress:
      // Returning true keeps the key from the view, which would otherwise page a second time in
      // its own way.
      if (watched == mView && PageKey(*static_cast<QKeyEvent*>(event))) return true;
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ctl
