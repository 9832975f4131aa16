#pragma once
// The public-notice table of forest-land use rights (林地使用权公示表): the
// rows of 视图_公示表 of one village written into one sheet of a workbook,
// with its title, region row and two heading rows, every cell a text cell
// ("@") so that areas and identity numbers keep the text they have.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class VBExcelOper;
namespace office {
class Workbook;
}

namespace NoticeTable {

// Called with (0, max) once the rows are read and (value, max) after the
// headings and after each row; max is the number of rows + 1.
using Progress = std::function<void(int value, int max)>;

// The townships of the view, in the order returned. False when the query
// failed (its error box shown).
bool Townships(QStringList* out);
// The villages of `township` in the view, in the order returned.
bool Villages(const QString& township, QStringList* out);

// The cells F to I (东至, 南至, 西至, 北至) of a 四至 value: line k of the
// value (lines end at a line feed, a carriage return before it belongs to
// the break) without its first three characters, the label "东至:" and so
// on. An empty text for a line that is missing or holds no more than its
// label: that cell stays unwritten.
std::array<QString, 4> Boundaries(const QString& fourSides);
// 面积 as written in column E: two decimals ("1.50"); empty stays empty.
QString AreaText(const QString& area);

// The name under which the village's sheet goes into `book` (nullptr: a
// workbook with no other sheet yet). The village's name itself where Excel
// takes it; otherwise the characters Excel refuses in a sheet name become
// "_", the name is cut to 31 characters, and a name that another sheet has
// gets "(2)", "(3)", ... so that every village keeps a sheet of its own.
QString SheetName(const office::Workbook* book, const QString& village);

// Writes the village's sheet `sheetName` of `excel`: the rows of the village
// of `township` (only those whose certificate is "申请" with `onlyApplied`),
// by 组社, 小地名 and 法定代表人. False when the rows could not be read (the
// error box shown) or the workbook has no such sheet; the sheet is then
// incomplete.
bool WriteVillageSheet(VBExcelOper& excel, const QString& township, const QString& village,
                       const QString& sheetName, bool onlyApplied, const Progress& progress = {});

}  // namespace NoticeTable
