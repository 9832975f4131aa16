/*
 * Keeps the ticks and the selection of a list in step and passes the number of ticked rows to a
 * label and to an int that the window owns. The list's signals drive it: a click derives the ticks
 * from the selection, a tick by hand changes the selection, a header click sorts. A window then
 * reads the result with Checked and takes repaired rows away with RemoveRows. Row numbers start at
 * 1 throughout.
 */
#include "checks/CheckList.h"

#include <QLabel>
#include <vector>

#include "foundation/VBNormal.h"
#include "foundation/mListView.h"

CheckList::CheckList(ctl::ListView* list, QLabel* counter, Mode mode, int* selectedCount)
    : QObject(list), mList(list), mCounter(counter), mMode(mode), mSelectedCount(selectedCount) {
  connect(list, &ctl::ListView::Click, this, &CheckList::Click);
  connect(list, &ctl::ListView::ItemCheck, this, &CheckList::ItemCheck);
  connect(list, &ctl::ListView::ColumnClick, this, &CheckList::ColumnClick);
}

ctl::ListView* CheckList::Make(QWidget* parent, const QStringList& headers, double width) {
  auto* list = new ctl::ListView(parent);
  list->SetCheckboxes(true);
  list->SetMultiSelect(true);
  list->SetFullRowSelect(true);
  list->SetGridLines(true);
  for (const QString& h : headers) list->ColumnHeaders().Add(h, width);
  return list;
}

QString CheckList::CounterText(int n) const {
  return QStringLiteral("提示: 您选择了[") + QString::number(n) +
         (mMode == OneField ? QStringLiteral("]个错误记录！") : QStringLiteral("]个记录！"));
}

QList<ctl::ListItem> CheckList::Checked() const {
  QList<ctl::ListItem> out;
  const ctl::ListItems& items = mList->ListItems();
  for (int i = 1, n = items.Count(); i <= n; ++i) {
    const ctl::ListItem item = items.Item(i);
    if (item.Checked()) out.append(item);
  }
  return out;
}

QString CheckList::Cell(const ctl::ListItem& item, const QString& header) const {
  return myVBNormal().GetListViewValue(*mList, item, header);
}

void CheckList::SetCell(const ctl::ListItem& item, const QString& header, const QString& value) const {
  myVBNormal().SetListViewValue(*mList, item, header, value);
}

// The tag is compared too, because two tables can have a field of the same name.
bool CheckList::SameField(const ctl::ListItem& a, const ctl::ListItem& b) const {
  return a.Text() == b.Text() && a.Tag().toString() == b.Tag().toString();
}

// Gives an empty item when no row is selected; callers test it with IsNothing.
ctl::ListItem CheckList::FirstSelected() const {
  const ctl::ListItems& items = mList->ListItems();
  for (int i = 1, n = items.Count(); i <= n; ++i)
    if (const ctl::ListItem item = items.Item(i); item.Selected()) return item;
  return {};
}

void CheckList::Show(int n) {
  if (mCounter) mCounter->setText(CounterText(n));
}

void CheckList::RemoveRows(const std::function<bool(const ctl::ListItem&)>& repaired) {
  ctl::ListItems& items = mList->ListItems();
  std::vector<int> gone;
  for (int i = 1, n = items.Count(); i <= n; ++i)
    if (repaired(items.Item(i))) gone.push_back(i);
  if (gone.size() < 200) {
    // From the back, so that the numbers still to come stay right: with rows 2 and 5 to go,
    // removing 5 first leaves row 2 where it was.
    for (auto i = gone.rbegin(); i != gone.rend(); ++i) items.Remove(*i);
    return;
  }
  // A copy of what the rebuild puts back, taken before Clear empties the list. Selection is not
  // part of it.
  struct Row {
    QStringList cells;
    QVariant tag;
    QString tip;
    bool checked;
  };
  std::vector<Row> kept;
  const int columns = mList->ColumnHeaders().Count();
  // Both i and the numbers in gone ascend, so one pass with the cursor g is enough: with gone
  // holding 2 and 5, g steps on at row 2, then waits for row 5.
  for (int i = 1, n = items.Count(), g = 0; i <= n; ++i) {
    if (g < int(gone.size()) && gone[size_t(g)] == i) {
      ++g;
      continue;
    }
    const ctl::ListItem item = items.Item(i);
    Row row{{}, item.Tag(), item.ToolTipText(), item.Checked()};
    for (int c = 0; c < columns; ++c) row.cells << mList->CellText(i, c);
    kept.push_back(std::move(row));
  }
  items.Clear();
  for (const Row& row : kept) {
    const ctl::ListItem item = items.Add(row.cells.value(0));
    for (int c = 1; c < row.cells.size(); ++c) item.SetSubItems(c, row.cells[c]);
    item.SetTag(row.tag);
    if (!row.tip.isEmpty()) item.SetToolTipText(row.tip);
    if (row.checked) item.SetChecked(true);
  }
}

// One pass in list order, with the first selected row as the reference. In OneField, selected rows
// of the fields A, B, A with equal tags end with both A rows ticked, B neither ticked nor
// selected, and a count of 2.
void CheckList::Click() {
  int count = 0;
  ctl::ListItem reference;
  const ctl::ListItems& items = mList->ListItems();
  for (int i = 1, n = items.Count(); i <= n; ++i) {
    const ctl::ListItem item = items.Item(i);
    if (!item.Selected()) {
      if (item.Checked()) item.SetChecked(false);
      continue;
    }
    if (reference.IsNothing()) reference = item;
    if (mMode == Selection || SameField(item, reference)) {
      item.SetChecked(true);
      ++count;
    } else {
      item.SetChecked(false);
      item.SetSelected(false);
    }
  }
  *mSelectedCount = count;
  Show(count);
}

void CheckList::ItemCheck(const ctl::ListItem& item) {
  if (item.IsNothing()) return;
  if (!item.Checked()) {
    // The selection goes with the tick; a row left selected would be ticked again by the next
    // Click.
    item.SetSelected(false);
  } else if (const ctl::ListItem first = FirstSelected(); first.IsNothing() || SameField(item, first)) {
    // The first tick with no row selected makes its row the reference.
    item.SetSelected(true);
  } else {
    item.SetChecked(false);
    item.SetSelected(false);
  }
  // The line says how many rows are ticked, whatever the order of the ticks.
  *mSelectedCount = int(Checked().size());
  Show(*mSelectedCount);
}

void CheckList::ColumnClick(const ctl::ColumnHeader& header) {
  mListView::ColumnClickSort(*mList, header);
}
