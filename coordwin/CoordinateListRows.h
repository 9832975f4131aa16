#pragma once
// Row operations of the coordinate lists (columns 序号, 横坐标, 纵坐标; a row
// "Part","Part" between parts) that the windows editing such lists share.

#include <QString>

#include "platform/ctl/ListView.h"
#include "platform/mo/Point.h"
#include "platform/vb/Conversion.h"

namespace CoordinateListRows {

// Sets the X and Y cells of a row.
inline void SetCells(const ctl::ListItem& item, const QString& x, const QString& y) {
  item.SetSubItems(1, x);
  item.SetSubItems(2, y);
}

// Numbers every row by its position: "n", or " n" with `blank` (the form
// of the runtime's Str).
inline void Renumber(ctl::ListView& list, bool blank) {
  ctl::ListItems& items = list.ListItems();
  for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetText(blank ? vb::Str(i) : QString::number(i));
}

// Appends `p` as a new last row numbered row count + 1, selects it and
// scrolls it into view.
inline ctl::ListItem AppendPoint(ctl::ListView& list, const mo::Point& p) {
  ctl::ListItems& items = list.ListItems();
  const ctl::ListItem item = items.Add(QString::number(items.Count() + 1));
  SetCells(item, vb::CStr(p.X()), vb::CStr(p.Y()));
  list.SetSelectedItem(item);
  item.EnsureVisible();
  return item;
}

// Makes room at row `at` (from 1): the rows from there on move one place
// down with their texts and colours; the row at `at` keeps its old texts,
// in the list's own colour, and is returned.
inline ctl::ListItem OpenRow(ctl::ListView& list, int at) {
  ctl::ListItems& items = list.ListItems();
  items.Add();
  for (int i = items.Count(); i > at; --i) {
    const ctl::ListItem from = items.Item(i - 1);
    const ctl::ListItem to = items.Item(i);
    to.SetText(from.Text());
    SetCells(to, from.SubItems(1), from.SubItems(2));
    to.SetForeColor(from.ForeColor());
  }
  const ctl::ListItem opened = items.Item(at);
  opened.SetForeColor(QColor());
  return opened;
}

// Exchanges the texts of sub-items 1 to `columns` and the check states of
// two rows; the item texts (the row numbers) stay.
inline void ExchangeRows(const ctl::ListItem& a, const ctl::ListItem& b, int columns) {
  for (int c = 1; c <= columns; ++c) {
    const QString text = a.SubItems(c);
    a.SetSubItems(c, b.SubItems(c));
    b.SetSubItems(c, text);
  }
  const bool checked = a.Checked();
  a.SetChecked(b.Checked());
  b.SetChecked(checked);
}

// Exchanges the texts of the selected row (the X and Y, or sub-items 1 to
// `columns`) and its check with those of the row `step` places on and moves
// the selection with them (the numbers stay); false, and nothing moved,
// without a selected row or at the end. The list gets the focus.
inline bool MoveSelectedCells(ctl::ListView& list, int step, int columns = 2) {
  list.setFocus();
  const ctl::ListItem selected = list.SelectedItem();
  if (!selected) return false;
  const ctl::ListItem other = list.ListItems().Item(selected.Index() + step);
  if (!other) return false;
  ExchangeRows(selected, other, columns);
  list.SetSelectedItem(other);
  other.EnsureVisible();
  return true;
}

}  // namespace CoordinateListRows
