#pragma once
// The frame that the batch windows share: the checkable list (CheckList)
// filling the window, the red counter line, "加载数据" at the left, the
// window's editors, "修改" and "取消" at the right; and the steps before a
// write: a checked row, the clerk's role, the window's own check of its
// editors and the user's yes.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

#include "checks/CheckList.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

class CheckListWindow : public QDialog {
  Q_OBJECT
 public:
  ctl::ListView* ListView1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Command1 = nullptr;  // 加载数据
  QPushButton* Command4 = nullptr;  // 修改 (null in a window that only lists)
  QPushButton* Command3 = nullptr;  // 取消 / 返回
  CheckList* List = nullptr;
  // The count of the last click in the list; kept while the window object lives.
  int SelectedCount = 0;

  virtual void loadInfo() = 0;

 protected:
  // `writes`: the window has "修改"; `counter`: it has the counter line.
  CheckListWindow(QWidget* parent, const QString& name, const QString& caption, const QStringList& columns,
                  int widthTwips, int heightTwips, bool writes = true, bool counter = true);
  // Lays the strip under the list: the counter (on a line of its own with
  // `ownLine`), 加载数据, `editors` (widgets and labels), 修改, 取消.
  void LayStrip(const QList<QWidget*>& editors, bool ownLine = false);
  // The checked rows when the user may write them: "请选择修复的记录！" without
  // one, the role refused, `valid` false (it told why) or "否" to
  // "确定要修复选择的记录吗？" give none. With `replaces` (true for a row whose
  // set value the write replaces by another), rows of that kind are counted
  // and the question is "将替换[n]个已设置的<what>,是否继续？" instead.
  QList<ctl::ListItem> RowsToWrite(const std::function<bool()>& valid = {},
                                   const std::function<bool(const ctl::ListItem&)>& replaces = {},
                                   const QString& what = QString());
  // Empties the list and puts the counter back to its start text.
  void Reset();

  virtual void Command4_Click() {}
};
