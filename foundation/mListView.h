#pragma once
// Sorting a list-view column by number or by date. The column-click handlers
// of the list windows let the list sort itself as text, then sort by number
// and then by date (ColumnClickSort does all three): a column of numbers ends
// in numeric order, a column of dates in date order, any other column in text
// order.

#include <QString>

#include "platform/ctl/ListView.h"

namespace mListView {

// Sort kinds and orders of SortListView.
enum SortKind : int { SortDates = 0, SortNumbers = 1 };

// Sorts the rows by the cells of column `Index` (0 the item text, n sub-item
// n): `SortKind` 0 as dates, 1 as numbers, any other kind leaves the rows;
// `SortOrder` 0 ascending, 1 descending. Turns the list's own sort off and
// leaves SortKey and SortOrder at the given values. A column in which a
// non-empty cell is not of the kind (for dates: a number is not a date) keeps
// its order; empty cells come before every value in ascending order.
void SortListView(ctl::ListView& ListView1, int Index, int SortKind, int SortOrder);

// The sign of first minus second of two cells as dates (numbers), negated for
// `SortOrder` 1. A cell that does not convert compares below every one that
// does; two such cells compare equal.
int CompareDates(const QString& first, const QString& second, int SortOrder);
int CompareNumbers(const QString& first, const QString& second, int SortOrder);

// The text of the sort column of an item as the comparisons read it: at most
// 31 bytes in the ANSI code page (a double-byte character counts 2).
QString GetItemColumnText(const ctl::ListItem& Item, int Index);

// What a column-click handler does: turn the sort order around (0 becomes 1,
// anything else 0), sort by the clicked column as text, then as numbers, then
// as dates.
void ColumnClickSort(ctl::ListView& ListView1, const ctl::ColumnHeader& ColumnHeader);

// Two rows of one list exchange what they show and hold: the item text,
// every sub-item, the tag and the check state. The row objects stay in place,
// so a caller moves the selection itself.
void ExchangeRows(const ctl::ListItem& a, const ctl::ListItem& b);

// The row alone checked in its list, and selected: what a click on a row of
// a list that holds one chosen row does. Nothing for no row.
void CheckOnly(const ctl::ListItem& item);

}  // namespace mListView
