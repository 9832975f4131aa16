#pragma once
// Two services for a window that shows a table in a flex grid: a click on a
// header cell sorts the rows by that column, and the column widths are kept
// per layout name in the table 表格布局 of a database that the owner links.
//
// The header sort goes by what the column holds: numbers by value when every
// cell that is not blank is a number, dates by time when every such cell is
// a date, else texts without regard to case. The first click on a column
// sorts it ascending, the next descending, and so on.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <memory>

class VBDbOper;

namespace ctl {
class FlexGrid;
}

class VBMSHFlexGrid : public QObject {
  Q_OBJECT
 public:
  explicit VBMSHFlexGrid(QObject* parent = nullptr);
  ~VBMSHFlexGrid() override;

  // Sort states kept per column: the FlexGrid codes 3 to 6, and these two for
  // columns of dates.
  enum DateSort { SortDateAscending = 101, SortDateDescending = 102 };
  // Width in twips of a column whose width is not stored.
  static constexpr int kDefaultWidth = 1600;

  // The grid served; header clicks sort it from then on.
  ctl::FlexGrid* MSHFlexGrid1() const { return mGrid; }
  void SetMSHFlexGrid1(ctl::FlexGrid* grid);

  // Stores the widths of all columns of the grid under `TableName`, as one
  // unit (nothing changes when a statement fails).
  void SaveLayout(const QString& TableName);
  // Gives every column its stored width, kDefaultWidth where none is stored.
  void SetLayout(const QString& TableName);
  // Forgets the stored widths of `TableName`: every column gets kDefaultWidth.
  void IniLayout(const QString& TableName);
  // Links the own database (keeping an open one when `ConnectionString` is
  // empty or unchanged); true when it is open and holds 表格布局. With
  // `Prompt` a failure is said in a message box.
  bool DataBaseLink(const QString& ConnectionString, bool Prompt);

  // The click of the grid: sorts by the column when the mouse is on row 0.
  void MSHFlexGrid1_Click();

  // The sort last applied to each column (0 before the first click).
  const QVector<int>& SortStates() const { return mSortStates; }
  // The own data-access object, made on first use.
  VBDbOper& DbOper();

 private:
  QPointer<ctl::FlexGrid> mGrid;
  QMetaObject::Connection mClick;
  std::unique_ptr<VBDbOper> mDb;
  QVector<int> mSortStates;
};
