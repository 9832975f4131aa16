/*
 * Cell texts become plain doubles here, so that numbers and dates share one sort and one
 * comparison. Each cell is cut by Cap31 and trimmed, then NumberKey or DateKey converts it or
 * reports that it does not fit. ColumnClickSort chains the passes: the list's own text sort, then
 * SortListView for numbers and for dates, where a pass that meets an unfit cell moves no row. The
 * sort column and direction are kept in the list, not here. The row helpers at the end work on
 * items of one list.
 */
#include "foundation/mListView.h"

#include <QDateTime>
#include <limits>
#include <optional>
#include <vector>

#include "platform/vb/Ansi.h"
#include "platform/vb/Conversion.h"

namespace mListView {

namespace {

// The longest leading part of `text` that fits 31 bytes in the ANSI code
// page, as a 32-character buffer holds it.
QString Cap31(const QString& text) {
  constexpr int kBytes = 31;
  // Even if every character took two bytes, 15 of them make 30, so short texts skip the code page
  // lookup.
  if (text.size() * 2 <= kBytes) return text;
  int bytes = 0;
  qsizetype i = 0;
  for (; i < text.size(); ++i) {
    const int w = vb::ansi::IsDoubleByte(text[i].unicode()) ? 2 : 1;
    // Tested before adding, so a double-byte character is never split: after 15 of them (30 bytes)
    // a 16th would make 32 and ends the loop, while a single-byte one still fits.
    if (bytes + w > kBytes) break;
    bytes += w;
  }
  return text.left(i);
}

std::optional<double> NumberKey(const QString& text) {
  if (!vb::IsNumeric(text)) return std::nullopt;
  bool ok = false;
  const double d = vb::CDbl(text, &ok);
  if (!ok) return std::nullopt;
  return d;
}

// A numeric text is a number, not a date, so that the date sort that follows
// the number sort leaves a column of numbers alone.
std::optional<double> DateKey(const QString& text) {
  if (vb::IsNumeric(text) || !vb::IsDate(text)) return std::nullopt;
  bool ok = false;
  const QDateTime d = vb::CDate(text, &ok);
  if (!ok || !d.isValid()) return std::nullopt;
  // Milliseconds on one continuous scale: noon lies 43200000 above midnight, and the next day
  // 86400000 above it.
  return static_cast<double>(d.date().toJulianDay()) * 86400000.0 + d.time().msecsSinceStartOfDay();
}

int Compare(const std::optional<double>& a, const std::optional<double>& b, int SortOrder) {
  int r = 0;
  if (a && b) r = *a < *b ? -1 : (*a > *b ? 1 : 0);
  else if (a) r = 1;
  else if (b) r = -1;
  // Negating also moves cells without a key: they compare lowest in ascending order and highest in
  // descending order.
  return SortOrder == 1 ? -r : r;
}

}  // namespace

void SortListView(ctl::ListView& ListView1, int Index, int SortKind, int SortOrder) {
  ListView1.SetSorted(false);
  ListView1.SetSortKey(Index);
  ListView1.SetSortOrder(SortOrder);
  if (SortKind != SortDates && SortKind != SortNumbers) return;

  // One key per row, computed once; an empty cell is the lowest key.
  const int n = ListView1.ListItems().Count();
  std::vector<double> keys;
  keys.reserve(n);
  for (int i = 1; i <= n; ++i) {
    const QString text = Cap31(ListView1.CellText(i, Index)).trimmed();
    if (text.isEmpty()) {
      keys.push_back(-std::numeric_limits<double>::infinity());
      continue;
    }
    const std::optional<double> k = SortKind == SortNumbers ? NumberKey(text) : DateKey(text);
    // Keys are collected in full before a row moves, so "12", "abc", "7" sorted as numbers leaves
    // the rows as they were.
    if (!k) return;  // not a column of this kind
    keys.push_back(*k);
  }
  ListView1.SortByKeys(keys, SortOrder == 1 ? ctl::lvwDescending : ctl::lvwAscending);
}

int CompareDates(const QString& first, const QString& second, int SortOrder) {
  return Compare(DateKey(Cap31(first).trimmed()), DateKey(Cap31(second).trimmed()), SortOrder);
}

int CompareNumbers(const QString& first, const QString& second, int SortOrder) {
  return Compare(NumberKey(Cap31(first).trimmed()), NumberKey(Cap31(second).trimmed()), SortOrder);
}

QString GetItemColumnText(const ctl::ListItem& Item, int Index) {
  return Cap31(Index == 0 ? Item.Text() : Item.SubItems(Index));
}

void ColumnClickSort(ctl::ListView& ListView1, const ctl::ColumnHeader& ColumnHeader) {
  if (ColumnHeader.IsNothing()) return;
  const int order = ListView1.SortOrder() == 0 ? 1 : 0;
  // Column headers count from 1 and sort keys from 0, so the first header gives key 0, the item
  // text.
  const int key = ColumnHeader.Index() - 1;
  ListView1.SetSorted(false);
  ListView1.SetSortOrder(order);
  ListView1.SetSortKey(key);
  // The text sort must run before SortListView switches sorting off; its order is what remains
  // when both later passes decline.
  ListView1.SetSorted(true);
  SortListView(ListView1, key, SortNumbers, order);
  SortListView(ListView1, key, SortDates, order);
}

void ExchangeRows(const ctl::ListItem& a, const ctl::ListItem& b) {
  if (a.IsNothing() || b.IsNothing()) return;
  // The header count includes the item text: four columns give sub-items 1 to 3. Both rows are
  // walked with the column count of a's list.
  const int subItems = a.Owner()->ColumnHeaders().Count() - 1;
  const QString text = a.Text();
  a.SetText(b.Text());
  b.SetText(text);
  for (int c = 1; c <= subItems; ++c) {
    const QString cell = a.SubItems(c);
    a.SetSubItems(c, b.SubItems(c));
    b.SetSubItems(c, cell);
  }
  const QVariant tag = a.Tag();
  a.SetTag(b.Tag());
  b.SetTag(tag);
  const bool checked = a.Checked();
  a.SetChecked(b.Checked());
  b.SetChecked(checked);
}

void CheckOnly(const ctl::ListItem& item) {
  if (item.IsNothing()) return;
  ctl::ListView& list = *item.Owner();
  ctl::ListItems& items = list.ListItems();
  for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetChecked(false);
  // Set after the loop, which has cleared this row too.
  item.SetChecked(true);
  list.SetSelectedItem(item);
}

}  // namespace mListView
