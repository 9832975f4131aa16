#pragma once
// The checkable record list of the check and batch windows: a report-view
// list with a check box on every row and multiple selection, whose check
// marks follow the selection, with a red counter line. The row's tag holds
// the record id; a cell is found by its header text.
//
// In the batch windows (Selection) a click makes the checked rows exactly
// the selected ones. In the attribute check (OneField) only the selected rows
// of the first selected row's field (same text and tag) stay checked and
// selected, so that a repair always works on one field of one table. A tick
// set by hand with no row selected makes its row the selected one; the
// counter line always says how many rows are ticked.
// A column click turns the list's one sort direction around and sorts by the
// clicked column as text, then as numbers and as dates, so that a column of
// numbers or dates ends in their order.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ctl/ListView.h"

class QLabel;
class QWidget;

class CheckList : public QObject {
  Q_OBJECT
 public:
  enum Mode { Selection, OneField };

  // `counter` may be null (a list without a counter line); `selectedCount`
  // is the window object's count, which outlives the list.
  CheckList(ctl::ListView* list, QLabel* counter, Mode mode, int* selectedCount);

  // A list view in report view with check boxes, several rows selectable,
  // the given headers.
  static ctl::ListView* Make(QWidget* parent, const QStringList& headers, double width = 1500);

  // The counter line's text for `n` rows.
  QString CounterText(int n) const;
  static QString StartText() { return QStringLiteral("提示:您选择了[0]个错误记录！"); }

  // The checked rows in list order.
  QList<ctl::ListItem> Checked() const;
  // The cell of `item` under the header `header`.
  QString Cell(const ctl::ListItem& item, const QString& header) const;
  void SetCell(const ctl::ListItem& item, const QString& header, const QString& value) const;

  // Takes the rows that `repaired` names off the list, the others keeping
  // their order; many rows at once rebuild the list (removing them one by one
  // would move the rest each time).
  void RemoveRows(const std::function<bool(const ctl::ListItem&)>& repaired);

  // The list handlers (public so that tests can tell what a user did).
  void Click();
  void ItemCheck(const ctl::ListItem& item);
  void ColumnClick(const ctl::ColumnHeader& header);

 private:
  bool SameField(const ctl::ListItem& a, const ctl::ListItem& b) const;
  ctl::ListItem FirstSelected() const;
  void Show(int n);

  ctl::ListView* mList;
  QLabel* mCounter;
  Mode mMode;
  int* mSelectedCount;
};
