#pragma once
// The log window: shows, exports and clears the table 系统日志 of a
// database. Column widths are kept per layout name "系统日志" in the table
// 表格布局 of the same database; a click on the header row sorts a column
// (VBMSHFlexGrid).

#include <QString>
#include <QWidget>

#include "data/VBDbOper.h"
#include "databound/VBMSHFlexGrid.h"

class QPushButton;

namespace ctl {
class FlexGrid;
}

class frmLog : public QWidget {
  Q_OBJECT
 public:
  // `ConnectionString` names the database that holds 系统日志 and 表格布局;
  // empty: the system database's (both tables are part of it).
  explicit frmLog(QWidget* parent = nullptr, const QString& ConnectionString = QString());
  ~frmLog() override;

  // Links the window's database and fills the grid; runs when the window is
  // first shown, which closes itself when this fails (after the link's
  // message).
  bool Form_Load();
  // 刷新: fills the grid again from the table.
  void Refresh();
  // 导出: the cells of columns 2 to 5 of every data row, joined by ",", to a
  // file the user picks; reports "导出成功！" or "导出失败！".
  void Export();
  // 清空: deletes every row of the table after asking, and refills the grid.
  void ClearLog();

  ctl::FlexGrid* MSHFlexGrid1 = nullptr;
  QWidget* Picture1 = nullptr;
  QPushButton* Command1 = nullptr;  // 导出
  QPushButton* Command2 = nullptr;  // 清空
  QPushButton* Command3 = nullptr;  // 返回
  QPushButton* Command4 = nullptr;  // 刷新

  // The own data-access object.
  VBDbOper& DbOper() { return mDb; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Fill();

  VBDbOper mDb;
  QString mConnectionString;
  bool mLoaded = false;
  bool mLinked = false;
  VBMSHFlexGrid mLayout;
};
