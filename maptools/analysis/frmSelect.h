#pragma once
// "查询控制器": holds the query panel and shows each of its queries in a
// grid on the caller's window; "打印" exports the records under the caller's
// title. The statements run on the project database, whatever database the
// panel itself is linked to, and always as the panel's bound statement (its
// values as parameters), never as the spliced text.
//
// The caller sets MSHFlexGrid1 and PrintTitle, sets the panel's connection
// and links it, then shows the window. Closing the window ends it, the panel
// and the panel's connection with it.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "controls/querypanel/SelectEdit.h"

namespace ctl {
class FlexGrid;
}

class frmSelect : public QWidget {
  Q_OBJECT
 public:
  explicit frmSelect(QWidget* parent = nullptr);
  ~frmSelect() override;

  QPointer<ctl::FlexGrid> MSHFlexGrid1;  // the results, on the caller's window
  QString PrintTitle;                    // the title of the exported sheet

  SelectEdit* SelectEdit1 = nullptr;

  // The statement of the last query (empty sql before the first).
  const SelectEdit::Statement& LastStatement() const { return mStatement; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void SelectEdit1_SelectInter(qint32& RecordCount);
  void SelectEdit1_PrintInter();

  SelectEdit::Statement mStatement;
  bool mShown = false;
};
