#pragma once
// The general grid window: one flex grid filling the window, sorted by a
// click on its header row, with its column widths kept under the window's
// layout name in the table 表格布局 of the project database.
//
// The window links the project database when it is first shown; when that
// fails (the database does not open, or holds no 表格布局) it says so and
// closes itself.

#include <QString>
#include <QWidget>

#include "databound/VBMSHFlexGrid.h"

namespace ctl {
class FlexGrid;
}

class frmMSHFlexGrid : public QWidget {
  Q_OBJECT
 public:
  explicit frmMSHFlexGrid(QWidget* parent = nullptr);
  ~frmMSHFlexGrid() override;

  // Links the project database and binds the grid; false (after the link's
  // message) when the link fails. Runs when the window is first shown.
  bool Form_Load();

  // Forgets the stored widths (every column 1600 twips) / gives the stored
  // ones; then column 0 gets 400 twips and, with `HideFirstCol`, column 1 is
  // hidden.
  void IniLayout(bool HideFirstCol);
  void SetLayout(bool HideFirstCol);

  // The layout name the widths are kept under.
  QString TableName() const { return mTableName; }
  void SetTableName(const QString& name) { mTableName = name; }

  ctl::FlexGrid* MSHFlexGrid1 = nullptr;
  VBMSHFlexGrid& Layout() { return mLayout; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FixedColumns(bool HideFirstCol);

  VBMSHFlexGrid mLayout;
  QString mTableName;
  bool mLoaded = false;
  bool mLinked = false;
};
