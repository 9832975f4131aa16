#pragma once
// The list view in report style: column headers with widths in twips, and
// rows of item text, sub-items, tag, check state and fore colour. The rows
// live in vectors of the list's own model; rows added at the end are shown in
// batches (when events run or before the list paints), so 100,000 rows fill
// without a relayout per row. Column 1 shows the item text, column n > 1 its
// sub-item n - 1.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <vector>

class QTreeView;

namespace ctl {

class ListView;

enum ListSortOrder : int { lvwAscending = 0, lvwDescending = 1 };
enum ListColumnAlignment : int { lvwColumnLeft = 0, lvwColumnRight = 1, lvwColumnCenter = 2 };

namespace detail { class ListModel; }

// A handle on a column header; Nothing when default-constructed or removed.
class ColumnHeader {
 public:
  ColumnHeader() = default;
  bool IsNothing() const;
  explicit operator bool() const { return !IsNothing(); }
  bool operator==(const ColumnHeader& o) const { return mList == o.mList && mId == o.mId; }

  QString Text() const;
  void SetText(const QString& text) const;
  // Width in twips.
  double Width() const;
  void SetWidth(double twips) const;
  int Alignment() const;  // ListColumnAlignment
  void SetAlignment(int alignment) const;
  // 1-based position among the headers.
  int Index() const;
  // The sub-item the column shows: Index - 1 (0 for the item text).
  int SubItemIndex() const { return Index() - 1; }

 private:
  friend class ColumnHeaders;
  friend class ListView;
  ColumnHeader(ListView* list, int id) : mList(list), mId(id) {}
  int Position() const;  // 0-based, -1 when gone
  QPointer<ListView> mList;  // null once the list is gone
  int mId = -1;
};

class ColumnHeaders {
 public:
  // Appends a column; a negative width takes the default of 1440 twips.
  ColumnHeader Add(const QString& text = QString(), double width = -1,
                   int alignment = lvwColumnLeft);
  int Count() const;
  ColumnHeader Item(int index) const;  // 1-based; Nothing outside 1..Count
  ColumnHeader operator()(int index) const { return Item(index); }
  // The first header whose text equals `text` exactly; Nothing when none.
  ColumnHeader Find(const QString& text) const;
  bool Remove(int index);
  void Clear();

 private:
  friend class ListView;
  explicit ColumnHeaders(ListView* list) : mList(list) {}
  ListView* mList;
};

// A handle on a row. It follows its row through sorts and removals of other
// rows; it is Nothing once its row was removed or the list cleared. Setters
// of handles are const: they change the row, not the handle.
class ListItem {
 public:
  ListItem() = default;
  bool IsNothing() const;
  explicit operator bool() const { return !IsNothing(); }
  bool operator==(const ListItem& o) const {
    return mList == o.mList && mId == o.mId && mGeneration == o.mGeneration;
  }
  bool operator!=(const ListItem& o) const { return !(*this == o); }

  QString Text() const;
  void SetText(const QString& text) const;
  // Sub-item i >= 1 (shown in column i + 1); "" when never set.
  QString SubItems(int i) const;
  void SetSubItems(int i, const QString& text) const;
  QVariant Tag() const;
  void SetTag(const QVariant& tag) const;
  // Setting Checked from code raises no ItemCheck.
  bool Checked() const;
  void SetChecked(bool checked) const;
  bool Selected() const;
  void SetSelected(bool selected) const;
  // Colour of the row's texts; invalid: the list's colour.
  QColor ForeColor() const;
  void SetForeColor(const QColor& c) const;
  QString ToolTipText() const;
  void SetToolTipText(const QString& text) const;
  // 1-based position of the row in the list as it is sorted now.
  int Index() const;
  void EnsureVisible() const;
  ctl::ListView* Owner() const { return IsNothing() ? nullptr : mList; }

 private:
  friend class ListItems;
  friend class ListView;
  friend class detail::ListModel;
  ListItem(ListView* list, int id, quint64 generation)
      : mList(list), mId(id), mGeneration(generation) {}
  int Position() const;  // 0-based, -1 when gone
  QPointer<ListView> mList;  // null once the list is gone
  int mId = -1;
  quint64 mGeneration = 0;
};

class ListItems {
 public:
  // Appends a row with that item text.
  ListItem Add(const QString& text = QString());
  int Count() const;
  ListItem Item(int index) const;  // 1-based; Nothing outside 1..Count
  ListItem operator()(int index) const { return Item(index); }
  // Removes the row at a 1-based position; false outside 1..Count.
  bool Remove(int index);
  bool Remove(const ListItem& item);
  void Clear();

 private:
  friend class ListView;
  explicit ListItems(ListView* list) : mList(list) {}
  ListView* mList;
};

class ListView : public QWidget {
  Q_OBJECT
 public:
  explicit ListView(QWidget* parent = nullptr);
  ~ListView() override;

  ctl::ColumnHeaders& ColumnHeaders() { return mHeaders; }
  const ctl::ColumnHeaders& ColumnHeaders() const { return mHeaders; }
  ctl::ListItems& ListItems() { return mItems; }
  const ctl::ListItems& ListItems() const { return mItems; }

  // Text of a cell by 1-based row and 0-based column (0 the item text, n
  // sub-item n); "" outside.
  QString CellText(int index, int column) const;

  bool Checkboxes() const { return mCheckboxes; }
  void SetCheckboxes(bool on);
  bool MultiSelect() const { return mMultiSelect; }
  void SetMultiSelect(bool on);
  // Off: only the item text shows the selection (the row is still selected).
  bool FullRowSelect() const { return mFullRowSelect; }
  void SetFullRowSelect(bool on);
  bool GridLines() const { return mGridLines; }
  void SetGridLines(bool on);
  bool HideColumnHeaders() const;
  void SetHideColumnHeaders(bool hide);

  // The selected row (the current one when several are); Nothing when none.
  ListItem SelectedItem() const;
  void SetSelectedItem(const ListItem& item);

  // The list's own sort, by the text of column SortKey (0 the item text),
  // letter case ignored, in a zh_CN user's collation (Chinese by pinyin). Setting Sorted to true sorts
  // at once; while Sorted is true, changing SortKey or SortOrder and adding
  // rows sorts again (added rows before their positions are next read).
  bool Sorted() const { return mSorted; }
  void SetSorted(bool on);
  int SortKey() const { return mSortKey; }
  void SetSortKey(int column);
  int SortOrder() const { return mSortOrder; }
  void SetSortOrder(int order);

  // Reorders the rows by keys computed once per sort: keys[i] belongs to the
  // row now at position i + 1; a stable sort, ascending or (order 1)
  // descending. Does nothing when the key count is not the row count.
  void SortByKeys(const std::vector<double>& keys, int order);

  // The Qt view, for layouts and tests.
  QTreeView* View() const { return mView; }
  // Shows the rows added since the view last learned of them (runs on its own
  // when events are processed and before the list paints).
  void Refresh();

 Q_SIGNALS:
  void ItemClick(ctl::ListItem item);
  // The user changed the check box of a row.
  void ItemCheck(ctl::ListItem item);
  void ColumnClick(ctl::ColumnHeader header);
  void Click();
  void DblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class ctl::ColumnHeader;
  friend class ctl::ColumnHeaders;
  friend class ctl::ListItem;
  friend class ctl::ListItems;
  friend class detail::ListModel;
  void SortByText();
  void EnsureSorted() const;

  ctl::ColumnHeaders mHeaders;
  ctl::ListItems mItems;
  detail::ListModel* mModel;
  QTreeView* mView;
  bool mCheckboxes = false;
  bool mMultiSelect = false;
  bool mFullRowSelect = false;
  bool mGridLines = false;
  bool mSorted = false;
  int mSortKey = 0;
  int mSortOrder = lvwAscending;
};

}  // namespace ctl
