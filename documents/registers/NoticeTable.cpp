/*
 * Fills one worksheet per village with the public notice table of forest land use, read from
 * 视图_公示表. Townships and Villages supply the names to choose from, SheetName turns a village name
 * into one the workbook accepts, and WriteVillageSheet writes headings and rows to a sheet that
 * must already exist under that name. Rows 1 to 4 hold the title, region line and two-row heading;
 * data starts at row 5.
 */
#include "documents/registers/NoticeTable.h"

#include <QRegularExpression>
#include <climits>

#include "data/VBDbOper.h"
#include "documents/excel/VBExcelOper.h"
#include "foundation/VBNormal.h"
#include "platform/office/Workbook.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"

namespace NoticeTable {

namespace {

// Excel's horizontal alignment codes.
constexpr int kLeft = 2, kCentred = 3;
constexpr int kLastColumn = 14;  // N
// Excel allows no longer sheet name.
constexpr int kMaxSheetName = 31;

bool FirstColumn(const QString& sql, const QVariantList& params, QStringList* out) {
  // Emptied first, so a failed query does not leave the names of an earlier one.
  out->clear();
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, true)) return false;
  for (; !rs.Eof(); rs.MoveNext()) out->append(myVBNormal().FieldValue(rs.Fields(0)));
  return true;
}

// One text cell of font size 9.
void Cell(VBExcelOper& x, int column, int row, const QString& text, int alignment) {
  // The text format "@" keeps long digit strings such as identity numbers whole; as numbers, Excel
  // would hold only 15 significant digits.
  x.AddText(column, row, text, 9, alignment, -1, QString(), QStringLiteral("@"));
}

void WriteHeadings(VBExcelOper& x, const QString& township, const QString& village) {
  x.MergeTable(1, 1, kLastColumn, 1);
  x.MergeTable(1, 2, kLastColumn, 2);
  // Every heading but 四至 spans rows 3 and 4; 四至 spans F to I over its
  // four directions.
  for (int c : {1, 2, 3, 4, 5, 10, 11, 12, 13, 14}) x.MergeTable(c, 3, c, 4);
  x.MergeTable(6, 3, 9, 3);

  x.AddText(1, 1, QStringLiteral("林地使用权公示表"), 12, kCentred, -1, QString(), QStringLiteral("@"));
  Cell(x, 1, 2, QStringLiteral("苏木镇:") + township + QStringLiteral("   嘎查村:") + village, kLeft);
  static const QStringList row3{QStringLiteral("序号"),     QStringLiteral("法人"),     QStringLiteral("身份证号"),
                                QStringLiteral("小地名"),   QStringLiteral("面积"),     QStringLiteral("四至"),
                                QString(),                  QString(),                  QString(),
                                QStringLiteral("林地种类"), QStringLiteral("林种"),     QStringLiteral("主要树种"),
                                QStringLiteral("林地使用期"), QStringLiteral("申请编号")};
  // The three empty entries are columns 7 to 9, which the merged 四至 heading covers.
  for (int c = 1; c <= kLastColumn; ++c)
    if (!row3[c - 1].isEmpty()) Cell(x, c, 3, row3[c - 1], kCentred);
  static const QStringList row4{QStringLiteral("东至"), QStringLiteral("南至"), QStringLiteral("西至"),
                                QStringLiteral("北至")};
  for (int k = 0; k < 4; ++k) Cell(x, 6 + k, 4, row4[k], kCentred);
}

}  // namespace

bool Townships(QStringList* out) {
  return FirstColumn(QStringLiteral("select distinct 苏木镇 from 视图_公示表"), {}, out);
}

bool Villages(const QString& township, QStringList* out) {
  return FirstColumn(QStringLiteral("select distinct 嘎查村 from 视图_公示表 where 苏木镇 = ?"), {township}, out);
}

std::array<QString, 4> Boundaries(const QString& fourSides) {
  std::array<QString, 4> cells;
  const QStringList lines = vb::Split(fourSides, QStringLiteral("\n"));
  for (int k = 0; k < 4 && k < lines.size(); ++k) {
    QString line = lines[k];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.size() > 3) cells[size_t(k)] = line.mid(3);
  }
  return cells;
}

QString AreaText(const QString& area) {
  // An empty area stays blank instead of showing as 0.00; 12.5 becomes 12.50.
  return area.isEmpty() ? QString() : vb::Format(area, QStringLiteral("0.00"));
}

QString SheetName(const office::Workbook* book, const QString& village) {
  // The characters Excel refuses in a sheet name; A/B becomes A_B. An apostrophe is refused only
  // at either end, so it is handled separately below.
  static const QRegularExpression refused(QStringLiteral("[:\\\\/?*\\[\\]]"));
  QString base = village;
  base.replace(refused, QStringLiteral("_"));
  if (base.startsWith(QLatin1Char('\''))) base[0] = QLatin1Char('_');
  if (base.endsWith(QLatin1Char('\''))) base[base.size() - 1] = QLatin1Char('_');
  if (base.isEmpty()) base = QStringLiteral("Sheet1");
  base = base.left(kMaxSheetName);
  if (!book) return base;
  QString name = base;
  for (int n = 2; !book->SheetNameError(name).isEmpty(); ++n) {
    const QString counter = QStringLiteral("(%1)").arg(n);
    // The base is shortened by the counter's length to stay within the limit: a 31-character name
    // keeps 28 characters before "(2)" and 27 before "(10)".
    name = base.left(kMaxSheetName - int(counter.size())) + counter;
  }
  return name;
}

bool WriteVillageSheet(VBExcelOper& excel, const QString& township, const QString& village,
                       const QString& sheetName, bool onlyApplied, const Progress& progress) {
  // Two townships may each have a village of the same name: the sheet holds
  // the rows of this township's village alone.
  QString sql = QStringLiteral("select * from 视图_公示表 where 苏木镇 = ? and 嘎查村 = ?");
  QVariantList params{township, village};
  if (onlyApplied) {
    sql += QStringLiteral(" and 状态 = ?");
    params << QStringLiteral("申请");
  }
  sql += QStringLiteral(" order by 组社, 小地名, 法定代表人");
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, true)) return false;
  // The cap leaves room for the sums below, such as n + 4 and k + 4, which would otherwise
  // overflow an int.
  const int n = int(std::min<qsizetype>(rs.RecordCount(), INT_MAX - 5));
  // The headings count as one step: three rows report 0, then 1 for the headings, then 2 to 4.
  if (progress) progress(0, n + 1);
  // Comes after the query, so a failed read leaves the sheet unwritten.
  if (!excel.WorksheetActive(sheetName)) return false;

  WriteHeadings(excel, township, village);
  // The grid starts below the title and region line. Two rows of data give rows 3 to 6; none gives
  // just the headings, 3 and 4.
  excel.SetLineStyle(1, 3, kLastColumn, n + 4, 1);
  if (progress) progress(1, n + 1);

  const VBNormal& normal = myVBNormal();
  auto value = [&](const char16_t* field) { return normal.FieldValue(rs.Fields(QString::fromUtf16(field))); };
  // Both limits hold: no row is written beyond the ruled grid, and no field is read past the last
  // record. k restarts at 1 on each sheet as the 序号.
  for (int k = 1; k <= n && !rs.Eof(); ++k, rs.MoveNext()) {
    const int row = k + 4;
    Cell(excel, 1, row, QString::number(k), kCentred);
    Cell(excel, 2, row, value(u"法定代表人"), kLeft);
    Cell(excel, 3, row, value(u"身份证编号"), kLeft);
    Cell(excel, 4, row, value(u"小地名"), kLeft);
    Cell(excel, 5, row, AreaText(value(u"面积")), kLeft);
    const std::array<QString, 4> sides = Boundaries(value(u"四至"));
    for (int d = 0; d < 4; ++d)
      if (!sides[size_t(d)].isEmpty()) Cell(excel, 6 + d, row, sides[size_t(d)], kLeft);
    Cell(excel, 10, row, value(u"林地种类"), kLeft);
    Cell(excel, 11, row, value(u"一级林种"), kLeft);
    Cell(excel, 12, row, value(u"优势树种"), kLeft);
    Cell(excel, 13, row, value(u"使用期"), kCentred);
    Cell(excel, 14, row, value(u"申请编号"), kLeft);
    if (progress) progress(k + 1, n + 1);
  }
  return true;
}

}  // namespace NoticeTable
