/*
 * Shows rows of text in a QTreeView through a table model that lets rows be added in bulk at low
 * cost. Added rows go into mRows at once but reach the view later, when Publish announces them in
 * one insert; a zero timer, a paint or a call that needs the view triggers it. Sorting is put off
 * in the same way: changes set mNeedSort, and Publish or EnsureSorted does the work before an
 * order is shown or an index is used. Handles store an id and a generation instead of a position,
 * and the model turns these into the current position.
 */
#include "platform/ctl/ListView.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <numeric>

#include "platform/vb/Screen.h"

namespace ctl {
namespace detail {

namespace {
constexpr double kDefaultColumnWidth = 1440;  // twips

// At 15 twips per pixel the default width of 1440 twips gives 96 pixels; negative results become
// 0.
int TwipsToPixels(double twips) {
  return qMax(0, qRound(twips / vb::Screen::TwipsPerPixelX()));
}
}  // namespace

// The rows and columns of a list view. Rows appended at the end are announced
// to the view in one insert by Publish.
class ListModel : public QAbstractTableModel {
 public:
  struct Row {
    int id = 0;
    bool checked = false;
    bool hasFore = false;
    // Has a meaning only while hasFore is true, as 0 is also a valid colour value.
    QRgb fore = 0;
    QString text;
    QStringList sub;  // sub-items 1..n at 0..n-1
    QVariant tag;
    QString tip;
  };
  struct Column {
    int id = 0;
    QString text;
    int alignment = lvwColumnLeft;
  };

  explicit ListModel(ListView* list) : QAbstractTableModel(list), mList(list) {
    mTimer.setSingleShot(true);
    // With interval 0 the timer fires once control is back in the event loop, so a loop that adds
    // a thousand rows leads to one insert in the view.
    mTimer.setInterval(0);
    QObject::connect(&mTimer, &QTimer::timeout, this, [this] { Publish(); });
  }

  // ---- Qt model ------------------------------------------------------------
  int rowCount(const QModelIndex& parent) const override {
    // Reports the announced rows and not mRows.size(), because Qt requires the row count to change
    // only between the begin and end calls. Rows have no children, which keeps the tree view flat.
    return parent.isValid() ? 0 : mPublished;
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(mColumns.size());
  }
  QVariant data(const QModelIndex& idx, int role) const override {
    if (!idx.isValid() || idx.row() >= static_cast<int>(mRows.size())) return QVariant();
    const Row& r = mRows[idx.row()];
    switch (role) {
      case Qt::DisplayRole:
        return Cell(r, idx.column());
      case Qt::CheckStateRole:
        if (idx.column() != 0 || !mList->Checkboxes()) return QVariant();
        return r.checked ? Qt::Checked : Qt::Unchecked;
      case Qt::ForegroundRole:
        if (r.hasFore) return QColor(r.fore);
        return QVariant();
      case Qt::ToolTipRole:
        if (!r.tip.isEmpty()) return r.tip;
        return QVariant();
      case Qt::TextAlignmentRole:
        return Alignment(idx.column());
      default:
        return QVariant();
    }
  }
  bool setData(const QModelIndex& idx, const QVariant& value, int role) override {
    if (!idx.isValid() || role != Qt::CheckStateRole || !mList->Checkboxes()) return false;
    Row& r = mRows[idx.row()];
    r.checked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(idx, idx, {Qt::CheckStateRole});
    // Tells the clicked handler that the mouse action was spent on the check box. It is set before
    // ItemCheck is emitted, and the view emits clicked after this call returns.
    mUserChecked = true;
    Q_EMIT mList->ItemCheck(Handle(idx.row()));
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& idx) const override {
    if (!idx.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (idx.column() == 0 && mList->Checkboxes()) f |= Qt::ItemIsUserCheckable;
    return f;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || section < 0 || section >= static_cast<int>(mColumns.size()))
      return QVariant();
    if (role == Qt::DisplayRole) return mColumns[section].text;
    if (role == Qt::TextAlignmentRole) return Alignment(section);
    return QVariant();
  }

  // ---- rows ----------------------------------------------------------------
  static QString Cell(const Row& r, int column) {
    if (column == 0) return r.text;
    if (column < 1 || column > r.sub.size()) return QString();
    return r.sub[column - 1];
  }
  QVariant Alignment(int column) const {
    if (column < 0 || column >= static_cast<int>(mColumns.size())) return QVariant();
    switch (mColumns[column].alignment) {
      case lvwColumnRight: return int(Qt::AlignRight | Qt::AlignVCenter);
      case lvwColumnCenter: return int(Qt::AlignHCenter | Qt::AlignVCenter);
      default: return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
  }

  // Pairs the id with the present generation, so the handle follows its row through sorts and
  // removals.
  ListItem Handle(int pos) const {
    if (pos < 0 || pos >= static_cast<int>(mRows.size())) return ListItem();
    return ListItem(mList, mRows[pos].id, mGeneration);
  }
  int PositionOf(int id, quint64 generation) const {
    // ClearRows starts the ids at 0 again, so a handle with id 0 from before a clear would match a
    // new row if the generation were not compared.
    if (generation != mGeneration || id < 0 || id >= static_cast<int>(mPosOfId.size())) return -1;
    return mPosOfId[id];
  }
  // The pointer goes into mRows and is good only until rows are added, removed or reordered.
  Row* RowOf(int id, quint64 generation) {
    const int p = PositionOf(id, generation);
    return p < 0 ? nullptr : &mRows[p];
  }

  int Append(const QString& text) {
    Row r;
    // mPosOfId gets one entry for each row appended since the last clear and keeps it after
    // removal, so its size is the next unused id.
    r.id = static_cast<int>(mPosOfId.size());
    r.text = text;
    mPosOfId.push_back(static_cast<int>(mRows.size()));
    mRows.push_back(std::move(r));
    if (!mTimer.isActive()) mTimer.start();
    return static_cast<int>(mRows.size()) - 1;
  }

  void Publish() {
    mTimer.stop();
    const int size = static_cast<int>(mRows.size());
    if (mPublished < size) {
      beginInsertRows(QModelIndex(), mPublished, size - 1);
      // The count must change between the begin and end calls. With 3 rows announced and 10
      // stored, rows 3 to 9 are inserted and mPublished becomes 10.
      mPublished = size;
      endInsertRows();
    }
    if (mNeedSort) {
      // Cleared before sorting, because SortByText ends in Reorder, which calls Publish again; a
      // flag still set would make the two call each other without end.
      mNeedSort = false;
      mList->SortByText();
    }
  }

  void RemoveAt(int pos) {
    // The row has to be known to the view before its removal can be announced, and the removal
    // lowers mPublished by one.
    Publish();
    beginRemoveRows(QModelIndex(), pos, pos);
    mPosOfId[mRows[pos].id] = -1;
    mRows.erase(mRows.begin() + pos);
    // Rows behind the gap move down by one. Removing position 1 from rows with ids 0, 1 and 2
    // leaves mPosOfId as 0, -1, 1.
    for (int i = pos; i < static_cast<int>(mRows.size()); ++i) mPosOfId[mRows[i].id] = i;
    --mPublished;
    endRemoveRows();
  }

  void ClearRows() {
    mTimer.stop();
    beginResetModel();
    mRows.clear();
    mPosOfId.clear();
    mPublished = 0;
    mNeedSort = false;
    // Turns all handles given out so far into Nothing, although their ids will be used again.
    ++mGeneration;
    endResetModel();
  }

  // Puts the rows in the order `order` (old positions in their new order),
  // keeping selection and current row on their rows.
  void Reorder(const std::vector<int>& order) {
    // The order covers all rows, so pending ones are announced first. No sort may be pending here,
    // or Publish would move the rows and the positions in the order would be stale; SortByText
    // clears the flag and SortByKeys calls EnsureSorted for that reason.
    Publish();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after layoutAboutToBeChanged, since the selection model and the view create persistent
    // indexes in answer to that signal.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> ids;
    ids.reserve(before.size());
    // The ids are taken while the old positions still hold; after the move they lead to the new
    // ones through mPosOfId.
    for (const QModelIndex& i : before) ids.push_back(mRows[i.row()].id);
    std::vector<Row> sorted;
    sorted.reserve(mRows.size());
    // An order of 2, 0, 1 puts old row 2 first. The order must name each position once, because a
    // row is moved out when it is used.
    for (int old : order) sorted.push_back(std::move(mRows[old]));
    mRows.swap(sorted);
    for (int i = 0; i < static_cast<int>(mRows.size()); ++i) mPosOfId[mRows[i].id] = i;
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k)
      after.push_back(index(mPosOfId[ids[k]], before[k].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

  void RowChanged(int pos) {
    // A pending row is unknown to the view and will be read in full when announced; without
    // columns there is no last cell to name.
    if (pos >= mPublished || mColumns.empty()) return;
    Q_EMIT dataChanged(index(pos, 0), index(pos, static_cast<int>(mColumns.size()) - 1));
  }
  // Reads and resets the flag in one step, so one check box click suppresses one ItemClick at
  // most.
  bool TakeUserChecked() {
    const bool b = mUserChecked;
    mUserChecked = false;
    return b;
  }

  // ---- columns -------------------------------------------------------------
  int AddColumn(const QString& text, int alignment) {
    const int pos = static_cast<int>(mColumns.size());
    beginInsertColumns(QModelIndex(), pos, pos);
    // Column ids keep counting up even after ClearColumns, so an old header handle does not match
    // a new column.
    mColumns.push_back(Column{mNextColumnId++, text, alignment});
    endInsertColumns();
    return pos;
  }
  void RemoveColumn(int pos) {
    beginRemoveColumns(QModelIndex(), pos, pos);
    mColumns.erase(mColumns.begin() + pos);
    endRemoveColumns();
  }
  void ClearColumns() {
    // With no columns the range would be 0 to -1, which beginRemoveColumns does not accept.
    if (mColumns.empty()) return;
    beginRemoveColumns(QModelIndex(), 0, static_cast<int>(mColumns.size()) - 1);
    mColumns.clear();
    endRemoveColumns();
  }
  int ColumnPosition(int id) const {
    for (int i = 0; i < static_cast<int>(mColumns.size()); ++i)
      if (mColumns[i].id == id) return i;
    return -1;
  }
  void ColumnChanged(int pos) { Q_EMIT headerDataChanged(Qt::Horizontal, pos, pos); }

  std::vector<Row> mRows;
  std::vector<int> mPosOfId;  // row id -> position, -1 once removed
  std::vector<Column> mColumns;
  int mNextColumnId = 0;
  // Rows from 0 to mPublished - 1 are known to the view; those from mPublished on wait in mRows.
  int mPublished = 0;
  quint64 mGeneration = 1;
  // A text sort is due. It is carried out by the next Publish, so many changes in a row cost one
  // sort.
  bool mNeedSort = false;

 private:
  ListView* mList;
  QTimer mTimer;
  bool mUserChecked = false;
};

// Without full-row select only the item text shows the selection.
class ListDelegate : public QStyledItemDelegate {
 public:
  ListDelegate(ListView* list) : QStyledItemDelegate(list), mList(list) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The row stays selected in the selection model; only the look of the sub-item cells changes.
    if (!mList->FullRowSelect() && index.column() > 0) option->state &= ~QStyle::State_Selected;
  }

 private:
  ListView* mList;
};

}  // namespace detail

using detail::ListModel;

// ---- ColumnHeader -------------------------------------------------------------

int ColumnHeader::Position() const { return mList ? mList->mModel->ColumnPosition(mId) : -1; }
bool ColumnHeader::IsNothing() const { return Position() < 0; }

QString ColumnHeader::Text() const {
  const int p = Position();
  return p < 0 ? QString() : mList->mModel->mColumns[p].text;
}

void ColumnHeader::SetText(const QString& text) const {
  const int p = Position();
  if (p < 0) return;
  mList->mModel->mColumns[p].text = text;
  mList->mModel->ColumnChanged(p);
}

double ColumnHeader::Width() const {
  const int p = Position();
  return p < 0 ? 0 : mList->mView->header()->sectionSize(p) * vb::Screen::TwipsPerPixelX();
}

// Widths are rounded to whole pixels, so they may read back differently: at 15 twips per pixel
// 1000 becomes 67 pixels, which Width returns as 1005.
void ColumnHeader::SetWidth(double twips) const {
  const int p = Position();
  if (p >= 0) mList->mView->header()->resizeSection(p, detail::TwipsToPixels(twips));
}

int ColumnHeader::Alignment() const {
  const int p = Position();
  return p < 0 ? lvwColumnLeft : mList->mModel->mColumns[p].alignment;
}

void ColumnHeader::SetAlignment(int alignment) const {
  const int p = Position();
  if (p < 0) return;
  mList->mModel->mColumns[p].alignment = alignment;
  mList->mModel->ColumnChanged(p);
  // headerDataChanged covers the header alone, while the cells take their alignment from the same
  // column and need a repaint.
  mList->mView->viewport()->update();
}

int ColumnHeader::Index() const { return Position() + 1; }

// ---- ColumnHeaders ------------------------------------------------------------

ColumnHeader ColumnHeaders::Add(const QString& text, double width, int alignment) {
  ListModel* m = mList->mModel;
  // The column is added first because the header has no section to resize before that. A negative
  // width asks for the default.
  const int pos = m->AddColumn(text, alignment);
  mList->mView->header()->resizeSection(
      pos, detail::TwipsToPixels(width < 0 ? detail::kDefaultColumnWidth : width));
  return ColumnHeader(mList, m->mColumns[pos].id);
}

int ColumnHeaders::Count() const { return static_cast<int>(mList->mModel->mColumns.size()); }

ColumnHeader ColumnHeaders::Item(int index) const {
  if (index < 1 || index > Count()) return ColumnHeader();
  return ColumnHeader(mList, mList->mModel->mColumns[index - 1].id);
}

ColumnHeader ColumnHeaders::Find(const QString& text) const {
  for (const auto& c : mList->mModel->mColumns)
    if (c.text == text) return ColumnHeader(mList, c.id);
  return ColumnHeader();
}

bool ColumnHeaders::Remove(int index) {
  if (index < 1 || index > Count()) return false;
  mList->mModel->RemoveColumn(index - 1);
  return true;
}

void ColumnHeaders::Clear() { mList->mModel->ClearColumns(); }

// ---- ListItem -----------------------------------------------------------------

int ListItem::Position() const {
  return mList ? mList->mModel->PositionOf(mId, mGeneration) : -1;
}

bool ListItem::IsNothing() const { return Position() < 0; }

QString ListItem::Text() const {
  const int p = Position();
  return p < 0 ? QString() : mList->mModel->mRows[p].text;
}

void ListItem::SetText(const QString& text) const {
  const int p = Position();
  if (p < 0) return;
  mList->mModel->mRows[p].text = text;
  mList->mModel->RowChanged(p);
  // The row may now belong elsewhere, but it stays in place until the next Publish so that a
  // series of edits is sorted once.
  if (mList->mSorted) mList->mModel->mNeedSort = true;
}

QString ListItem::SubItems(int i) const {
  const int p = Position();
  if (p < 0 || i < 1) return QString();
  return ListModel::Cell(mList->mModel->mRows[p], i);
}

void ListItem::SetSubItems(int i, const QString& text) const {
  const int p = Position();
  if (p < 0 || i < 1) return;
  QStringList& sub = mList->mModel->mRows[p].sub;
  if (sub.size() < i) {
    // A missing sub-item already reads as empty, so storing nothing gives the same result and
    // saves the memory.
    if (text.isEmpty()) return;
    // Room for every column at once: rows are filled left to right.
    sub.reserve(qMax<qsizetype>(i, mList->mModel->mColumns.size() - 1));
    // Setting sub-item 3 on a row that has one grows the list to three and leaves sub-item 2
    // empty.
    sub.resize(i);
  }
  sub[i - 1] = text;
  mList->mModel->RowChanged(p);
  // A sub-item that is not the sort column cannot change the order.
  if (mList->mSorted && mList->mSortKey == i) mList->mModel->mNeedSort = true;
}

QVariant ListItem::Tag() const {
  const int p = Position();
  return p < 0 ? QVariant() : mList->mModel->mRows[p].tag;
}

void ListItem::SetTag(const QVariant& tag) const {
  const int p = Position();
  if (p >= 0) mList->mModel->mRows[p].tag = tag;
}

bool ListItem::Checked() const {
  const int p = Position();
  return p >= 0 && mList->mModel->mRows[p].checked;
}

void ListItem::SetChecked(bool checked) const {
  const int p = Position();
  if (p < 0 || mList->mModel->mRows[p].checked == checked) return;
  mList->mModel->mRows[p].checked = checked;
  // A repaint is enough, as data reads the flag anew. ItemCheck is not emitted here; it comes from
  // setData, when the view changes the box.
  if (p < mList->mModel->mPublished) mList->mView->viewport()->update();
}

bool ListItem::Selected() const {
  const int p = Position();
  // A row not yet announced cannot be selected, so there is no need to publish just to answer.
  if (p < 0 || p >= mList->mModel->mPublished) return false;
  return mList->mView->selectionModel()->isRowSelected(p, QModelIndex());
}

void ListItem::SetSelected(bool selected) const {
  if (IsNothing()) return;
  mList->mModel->Publish();
  // Read after Publish, which may sort and so move the row.
  const int p = Position();
  const QModelIndex idx = mList->mModel->index(p, 0);
  QItemSelectionModel* sel = mList->mView->selectionModel();
  if (!selected) {
    sel->select(idx, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  } else if (mList->mMultiSelect) {
    sel->select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // With multiple selection the row joins those already selected, and NoUpdate moves the current
    // row without touching them.
    sel->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
  } else {
    sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

QColor ListItem::ForeColor() const {
  const int p = Position();
  if (p < 0 || !mList->mModel->mRows[p].hasFore) return QColor();
  return QColor(mList->mModel->mRows[p].fore);
}

void ListItem::SetForeColor(const QColor& c) const {
  const int p = Position();
  if (p < 0) return;
  auto& r = mList->mModel->mRows[p];
  // An invalid colour removes the row's own colour, and data then leaves the choice to the view.
  r.hasFore = c.isValid();
  r.fore = c.isValid() ? c.rgb() : 0;
  mList->mModel->RowChanged(p);
}

QString ListItem::ToolTipText() const {
  const int p = Position();
  return p < 0 ? QString() : mList->mModel->mRows[p].tip;
}

void ListItem::SetToolTipText(const QString& text) const {
  const int p = Position();
  if (p >= 0) mList->mModel->mRows[p].tip = text;
}

int ListItem::Index() const {
  if (IsNothing()) return 0;
  // A due sort is done first, so the index matches the order on screen and can be passed to Item.
  mList->EnsureSorted();
  return Position() + 1;
}

void ListItem::EnsureVisible() const {
  if (IsNothing()) return;
  mList->mModel->Publish();
  mList->mView->scrollTo(mList->mModel->index(Position(), 0));
}

// ---- ListItems ----------------------------------------------------------------

ListItem ListItems::Add(const QString& text) {
  ListModel* m = mList->mModel;
  // Append starts the timer that announces the row. The handle stays right even when the later
  // sort moves the row, since it holds the id.
  const int pos = m->Append(text);
  if (mList->mSorted) m->mNeedSort = true;
  return m->Handle(pos);
}

int ListItems::Count() const { return static_cast<int>(mList->mModel->mRows.size()); }

ListItem ListItems::Item(int index) const {
  if (index < 1 || index > Count()) return ListItem();
  // Without this the index would count in the order before the due sort and could name another
  // row.
  mList->EnsureSorted();
  return mList->mModel->Handle(index - 1);
}

bool ListItems::Remove(int index) {
  if (index < 1 || index > Count()) return false;
  mList->EnsureSorted();
  mList->mModel->RemoveAt(index - 1);
  return true;
}

bool ListItems::Remove(const ListItem& item) {
  if (item.IsNothing() || item.mList != mList) return false;
  mList->mModel->RemoveAt(item.Position());
  return true;
}

void ListItems::Clear() { mList->mModel->ClearRows(); }

// ---- ListView -----------------------------------------------------------------

ListView::ListView(QWidget* parent)
    : QWidget(parent), mHeaders(this), mItems(this), mModel(nullptr), mView(new QTreeView(this)) {
  mModel = new ListModel(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mView);
  mView->setRootIsDecorated(false);
  mView->setItemsExpandable(false);
  mView->setUniformRowHeights(true);
  mView->setAllColumnsShowFocus(true);
  mView->setSortingEnabled(false);
  mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  mView->setSelectionBehavior(QAbstractItemView::SelectRows);
  mView->setSelectionMode(QAbstractItemView::SingleSelection);
  mView->setItemDelegate(new detail::ListDelegate(this));
  mView->setModel(mModel);
  mView->header()->setStretchLastSection(false);
  mView->header()->setSectionsClickable(true);
  mView->header()->setSectionsMovable(false);
  // Lets eventFilter see paint and mouse events of the cell area before the view handles them.
  mView->viewport()->installEventFilter(this);
  setFocusProxy(mView);

  // Drops a mark left by a check box change made with the keyboard, which no click follows;
  // otherwise the next click on a row would emit no ItemClick.
  connect(mView, &QTreeView::pressed, this, [this](const QModelIndex&) { mModel->TakeUserChecked(); });
  connect(mView, &QTreeView::clicked, this, [this](const QModelIndex& idx) {
    if (mModel->TakeUserChecked()) return;  // the click went to the check box
    Q_EMIT ItemClick(mModel->Handle(idx.row()));
  });
  connect(mView->header(), &QHeaderView::sectionClicked, this, [this](int section) {
    // Sections cannot be moved by the user, so the section number is also the column position.
    if (section >= 0 && section < static_cast<int>(mModel->mColumns.size()))
      Q_EMIT ColumnClick(ColumnHeader(this, mModel->mColumns[section].id));
  });
}

ListView::~ListView() {
  // The view lets go of the model first, so the clearing below does not reach it.
  mView->setModel(nullptr);
  mModel->ClearRows();  // handles that outlive the list become Nothing
  mModel->ClearColumns();
}

QString ListView::CellText(int index, int column) const {
  if (index < 1 || index > mItems.Count()) return QString();
  EnsureSorted();
  return ListModel::Cell(mModel->mRows[index - 1], column);
}

void ListView::SetCheckboxes(bool on) {
  if (mCheckboxes == on) return;
  mCheckboxes = on;
  mModel->Publish();
  // Check boxes change the width and flags of the first column's cells; this pair of signals makes
  // the view lay out its rows again.
  Q_EMIT mModel->layoutAboutToBeChanged();
  Q_EMIT mModel->layoutChanged();
  mView->viewport()->update();
}

void ListView::SetMultiSelect(bool on) {
  mMultiSelect = on;
  mView->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                             : QAbstractItemView::SingleSelection);
}

void ListView::SetFullRowSelect(bool on) {
  mFullRowSelect = on;
  // ListDelegate reads the setting while painting, so a repaint applies it.
  mView->viewport()->update();
}

void ListView::SetGridLines(bool on) { mGridLines = on; }

bool ListView::HideColumnHeaders() const { return mView->isHeaderHidden(); }
void ListView::SetHideColumnHeaders(bool hide) { mView->setHeaderHidden(hide); }

ListItem ListView::SelectedItem() const {
  mModel->Publish();
  QItemSelectionModel* sel = mView->selectionModel();
  const QModelIndex cur = sel->currentIndex();
  // The current row wins if it is selected. With multiple selection it may be current but
  // deselected, and then the first row that selectedRows lists is taken.
  if (cur.isValid() && sel->isRowSelected(cur.row(), QModelIndex())) return mModel->Handle(cur.row());
  const QModelIndexList rows = sel->selectedRows();
  if (rows.isEmpty()) return ListItem();
  return mModel->Handle(rows.front().row());
}

void ListView::SetSelectedItem(const ListItem& item) {
  if (item.IsNothing() || item.mList != this) {
    // Nothing, or an item of another list, clears both the selection and the current row.
    mView->selectionModel()->clear();
    return;
  }
  mModel->Publish();
  const QModelIndex idx = mModel->index(item.Position(), 0);
  mView->selectionModel()->setCurrentIndex(
      idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListView::SetSorted(bool on) {
  mSorted = on;
  // Turning sorting on sorts at once; turning it off does not bring back an earlier order.
  if (on) SortByText();
}

void ListView::SetSortKey(int column) {
  // 0 sorts by the item text and n by sub-item n; a negative column counts as 0.
  mSortKey = qMax(0, column);
  if (mSorted) SortByText();
}

void ListView::SetSortOrder(int order) {
  // Any value other than lvwDescending means ascending.
  mSortOrder = order == lvwDescending ? lvwDescending : lvwAscending;
  if (mSorted) SortByText();
}

void ListView::SortByText() {
  // This sort covers whatever was due. The flag must be down before Reorder calls Publish, or the
  // sort would start again from there.
  mModel->mNeedSort = false;
  const int n = static_cast<int>(mModel->mRows.size());
  // The order a zh_CN user's list has: letter case ignored, Chinese by pinyin.
  QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<QCollatorSortKey> keys;
  keys.reserve(n);
  // One collation key is built per row up front, as comparing ready keys is much cheaper than
  // collating the strings in each comparison.
  for (const auto& r : mModel->mRows) keys.push_back(collator.sortKey(ListModel::Cell(r, mSortKey)));
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Descending swaps the operands instead of reversing the result, so rows with equal text keep
  // their order both ways. For b, A, a the ascending order is 1, 2, 0 and the descending one 0, 1,
  // 2.
  if (mSortOrder == lvwDescending)
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[b].compare(keys[a]) < 0; });
  else
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
  mModel->Reorder(order);
}

void ListView::EnsureSorted() const {
  // Pending rows alone do not matter here, since mRows already holds them; Publish is called just
  // for the due sort.
  if (mModel->mNeedSort) mModel->Publish();
}

void ListView::SortByKeys(const std::vector<double>& keys, int order) {
  // Done before the keys are used, so that keys[i] belongs to the row at index i + 1 as Item gives
  // it.
  EnsureSorted();
  const int n = static_cast<int>(mModel->mRows.size());
  // Keys that do not match the rows one to one leave the list unchanged.
  if (static_cast<int>(keys.size()) != n) return;
  std::vector<int> idx(n);
  std::iota(idx.begin(), idx.end(), 0);
  if (order == lvwDescending)
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return keys[b] < keys[a]; });
  else
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return keys[a] < keys[b]; });
  // Ascending keys 3, 1, 2 give the order 1, 2, 0. The result lasts until the next text sort.
  mModel->Reorder(idx);
}

void ListView::Refresh() { mModel->Publish(); }

bool ListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mView->viewport()) {
    switch (event->type()) {
      case QEvent::Paint:
        // Pending rows and a due sort are brought in before the view paints, so an outdated order
        // is not drawn.
        mModel->Publish();
        break;
      case QEvent::MouseButtonRelease:
        // Emitted for a release anywhere in the cell area, also below the last row. The filter
        // runs ahead of the view, so Click comes before ItemClick.
        Q_EMIT Click();
        break;
      case QEvent::MouseButtonDblClick:
        Q_EMIT DblClick();
        break;
      default:
        break;
    }
  }
  // The events are watched and not consumed, so the view still handles them.
  return QWidget::eventFilter(watched, event);
}

}  // namespace ctl
