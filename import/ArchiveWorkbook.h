#pragma once
// The archive workbook: a patch sheet of one row per vertex (the patch's
// attributes on its row whose 坐标序号 is 1) and an optional sheet of
// co-owners, each recognised by the headings of its first row whatever it is
// named; and the empty template that the archives are typed into, whose
// sheet 地区信息 lists the county's townships and villages.
//
// Workbooks are read through the office layer (.xlsx, and legacy .xls
// read-only); the template and its exported copies are .xlsx.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace office {
class Sheet;
}

namespace ArchiveWorkbook {

// The 23 headings of the patch sheet and the 5 of the co-owner sheet, in
// their columns from A.
const QStringList& PatchHeadings();
const QStringList& CoOwnerHeadings();

// Row 1 of the sheet holds exactly these headings in columns 1 to n (texts
// compared as they stand).
bool HasHeadings(const office::Sheet& sheet, const QStringList& headings);

// The file name of the template in Model/Table of the program folder.
QString TemplateFileName();  // 数据模板.xlsx
QString TemplatePath();      // <program folder>/Model/Table/数据模板.xlsx

// Writes the empty template: sheets 图斑信息 (patch headings), 共有权利人
// (co-owner headings) and 地区信息 (苏木镇, 嘎查村), headings as text in
// bold. Empty text on success, else why not.
QString WriteTemplate(const QString& path);

// A copy of the template at `target` (replacing a file there) with the
// townships and villages of 视图_地区管理 whose township code begins with
// `countyCode` appended to 地区信息, ordered by township, then village name.
// Empty text on success, else why not (the copy may stay without the rows
// when only the reading of the villages failed).
QString ExportTemplate(const QString& templatePath, const QString& target,
                       const QString& countyCode);

// One cell as the import uses it: its text as read (numbers in their
// shortest form), and whether the cell holds a number.
struct Cell {
  QString text;
  bool number = false;
  QDate date;  // a number cell formatted as a date, or a text that reads as one
};

// A sheet read as a table whose first row names the columns: the rows below
// it, each a cell per heading. Rows whose cells are all empty are left out.
struct Table {
  QStringList columns;
  std::vector<std::vector<Cell>> rows;
  std::vector<int> sheetRows;  // the sheet's row number of each row

  // Index of the column of that name (compared without regard to case), -1
  // when the table has none.
  int Column(const QString& name) const;
  // The cell of row `row` in the named column; an empty cell when missing.
  const Cell& At(int row, const QString& name) const;
  QString Text(int row, const QString& name) const { return At(row, name).text.trimmed(); }

 private:
  mutable QHash<QString, int> mIndex;
};

Table ReadTable(const office::Sheet& sheet);

}  // namespace ArchiveWorkbook
