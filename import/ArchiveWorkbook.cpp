/*
 * Reads the sheets of an archive workbook into tables of cells, and writes the empty template and
 * its exported copy with the regions of a county. ReadTable takes row 1 as headings and passes
 * each later row through ReadCell; users of a Table then find cells by heading through At. The
 * heading lists are shared by WriteTemplate and HasHeadings, so a written template and the
 * recognition of a sheet agree. The writing functions return an empty text on success and
 * otherwise the reason.
 */
#include "import/ArchiveWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/VBDbOper.h"
#include "platform/office/Workbook.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"

namespace ArchiveWorkbook {

namespace {

const QString kPatchSheet = QStringLiteral("图斑信息");
const QString kCoOwnerSheet = QStringLiteral("共有权利人");
const QString kRegionSheet = QStringLiteral("地区信息");

// A number format that shows a date: y or d, or m with no digit places,
// outside quoted texts and [..] parts.
bool IsDateFormat(const QString& format) {
  // Collects what remains outside quotes and brackets. "[Red]0.00" leaves "0.00" and is no date,
  // although the bracket holds a d; "yyyy-mm-dd" is one.
  QString bare;
  bool quoted = false, bracket = false;
  for (const QChar c : format) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    else if (!quoted && c == QLatin1Char('[')) bracket = true;
    else if (!quoted && c == QLatin1Char(']')) bracket = false;
    else if (!quoted && !bracket) bare += c.toLower();
  }
  if (bare.contains(QLatin1Char('y')) || bare.contains(QLatin1Char('d'))) return true;
  return bare.contains(QLatin1Char('m')) && !bare.contains(QLatin1Char('0')) &&
         !bare.contains(QLatin1Char('#'));
}

// A number gets a date only when its format shows one, so a plain 45000 stays a number. A text
// gets a date when it can be read as such. An empty cell gives a default Cell.
Cell ReadCell(const office::Sheet& sheet, int row, int column) {
  Cell c;
  const QVariant v = sheet.Value(row, column);
  if (v.isNull()) return c;
  c.text = sheet.Text(row, column);
  c.number = v.typeId() == QMetaType::Double;
  if (c.number) {
    if (IsDateFormat(sheet.Style(row, column).numberFormat)) {
      bool ok = false;
      const QDateTime d = vb::CDate(v, &ok);
      if (ok) c.date = d.date();
    }
  } else if (!c.text.trimmed().isEmpty() && vb::IsDate(c.text.trimmed())) {
    c.date = vb::CDate(c.text.trimmed()).date();
  }
  return c;
}

// The path of a file as the file system resolves it (links followed), also
// for a file that does not exist yet.
QString Resolved(const QString& path) {
  const QFileInfo f(path);
  if (f.exists()) return f.canonicalFilePath();
  // A file not yet there has no canonical path, so its folder is resolved and the name appended.
  // If the folder is missing too, the absolute path must do.
  const QString folder = QFileInfo(f.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? f.absoluteFilePath() : folder + QLatin1Char('/') + f.fileName();
}

// Whether `path` is `other` or lies inside the folder `other`.
bool SameOrInside(const QString& path, const QString& other) {
  const QString a = Resolved(path), b = Resolved(other);
  // The added slash keeps a sibling apart: "/a/Model2/x" does not lie inside "/a/Model".
  return a == b || a.startsWith(b + QLatin1Char('/'));
}

void WriteHeadings(office::Sheet& sheet, const QStringList& headings) {
  for (int i = 0; i < headings.size(); ++i) {
    sheet.SetText(1, i + 1, headings.at(i));
    // The style is read first and changed in two points, so the rest of it is kept.
    office::CellStyle s = sheet.Style(1, i + 1);
    s.bold = true;
    s.horizontal = 3;
    sheet.SetStyle(1, i + 1, s);
    sheet.SetColumnWidth(i + 1, 12);
  }
}

}  // namespace

// The import looks its columns up by these texts. A heading changed here alone would make At
// return empty cells there.
const QStringList& PatchHeadings() {
  static const QStringList h = {
      QStringLiteral("编号"),     QStringLiteral("坐标序号"),   QStringLiteral("横坐标"),
      QStringLiteral("纵坐标"),   QStringLiteral("苏木镇"),     QStringLiteral("嘎查村"),
      QStringLiteral("嘎查村法人"), QStringLiteral("组社"),     QStringLiteral("小地名"),
      QStringLiteral("户主姓名"), QStringLiteral("身份证号"),   QStringLiteral("一级林种"),
      QStringLiteral("二级林种"), QStringLiteral("造林年度"),   QStringLiteral("主要树种"),
      QStringLiteral("面积"),     QStringLiteral("使用起期"),   QStringLiteral("使用期"),
      QStringLiteral("证明文件名"), QStringLiteral("证明文件号"), QStringLiteral("调查人"),
      QStringLiteral("调查时间"), QStringLiteral("备注")};
  return h;
}

const QStringList& CoOwnerHeadings() {
  static const QStringList h = {QStringLiteral("编号"), QStringLiteral("户主姓名"),
                                QStringLiteral("身份证号"), QStringLiteral("一卡通号"),
                                QStringLiteral("占有面积")};
  return h;
}

// Headings must stand in the given order from column 1 and match exactly; further columns to the
// right do not matter.
bool HasHeadings(const office::Sheet& sheet, const QStringList& headings) {
  for (int i = 0; i < headings.size(); ++i)
    if (sheet.Text(1, i + 1) != headings.at(i)) return false;
  return true;
}

QString TemplateFileName() { return QStringLiteral("数据模板.xlsx"); }

QString TemplatePath() {
  return vb::App::Path() + QStringLiteral("/Model/Table/") + TemplateFileName();
}

QString WriteTemplate(const QString& path) {
  office::Workbook book;
  office::Status st = book.New();
  // The sheets are numbered in the order they are made here, and the headings below rely on
  // positions 1 to 3.
  if (st) st = book.RenameSheet(1, kPatchSheet);
  if (st) st = book.AddSheet(kCoOwnerSheet);
  if (st) st = book.AddSheet(kRegionSheet);
  if (!st) return st.text;
  WriteHeadings(*book.SheetAt(1), PatchHeadings());
  WriteHeadings(*book.SheetAt(2), CoOwnerHeadings());
  WriteHeadings(*book.SheetAt(3), {QStringLiteral("苏木镇"), QStringLiteral("嘎查村")});
  QDir().mkpath(QFileInfo(path).absolutePath());
  st = book.SaveAs(path);
  return st ? QString() : st.text;
}

QString ExportTemplate(const QString& templatePath, const QString& target,
                       const QString& countyCode) {
  if (!QFileInfo::exists(templatePath))
    return QStringLiteral("模板文件[") + templatePath + QStringLiteral("]不存在");
  // Replacing the template (or another file of the program's Model folder)
  // with the copy would delete it first.
  const QString model = vb::App::Path() + QStringLiteral("/Model");
  if (SameOrInside(target, templatePath) || SameOrInside(target, model))
    return QStringLiteral("不能导出到程序的模板文件或其所在的Model文件夹[") +
           QFileInfo(target).absoluteFilePath() + QStringLiteral("],请另选保存位置！");
  if (QFileInfo::exists(target) && !QFile::remove(target))
    return QStringLiteral("无法替换文件[") + target + QStringLiteral("]");
  if (!QFile::copy(templatePath, target))
    return QStringLiteral("无法写入文件[") + target + QStringLiteral("]");
  // The copy takes over the permissions of the template, so from a read-only template it could not
  // be saved below without this.
  QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);

  office::Workbook book;
  office::Status st = book.Open(target);
  if (!st) return st.text;
  office::Sheet* regions = book.SheetNamed(kRegionSheet);
  if (!regions) return QStringLiteral("模板中没有工作表[") + kRegionSheet + QStringLiteral("]");
  ado::Recordset rs;
  // The code is matched as a prefix: "12" takes 1201 and 1234. An empty code takes all regions
  // that have a township code.
  if (!myDbProject().Query(QStringLiteral("select 苏木镇,嘎查村 from 视图_地区管理 "
                                          "where 苏木镇编号 like ? order by 苏木镇,嘎查村"),
                           {countyCode + QLatin1Char('%')}, rs, true))
    return QStringLiteral("无法读取地区信息");
  // Regions are added below the last used row, so the headings and anything already in the sheet
  // stay.
  int row = regions->MaxRow();
  for (; !rs.Eof(); rs.MoveNext()) {
    ++row;
    regions->SetText(row, 1, rs.Fields(0).Value().toString());
    regions->SetText(row, 2, rs.Fields(1).Value().toString());
  }
  st = book.Save();
  return st ? QString() : st.text;
}

// The index is built at the first lookup and ignores case, so columns must be complete by then. Of
// two equal headings the later column wins.
int Table::Column(const QString& name) const {
  if (mIndex.isEmpty())
    for (int i = 0; i < columns.size(); ++i) mIndex.insert(columns.at(i).toLower(), i);
  return mIndex.value(name.toLower(), -1);
}

// A missing column or a row out of range gives a shared empty cell, so callers treat an absent
// column like a blank one.
const Cell& Table::At(int row, const QString& name) const {
  static const Cell empty;
  const int c = Column(name);
  if (c < 0 || row < 0 || row >= int(rows.size())) return empty;
  return rows[std::size_t(row)][std::size_t(c)];
}

Table ReadTable(const office::Sheet& sheet) {
  Table t;
  const int width = sheet.MaxColumn();
  // Only empty headings at the end are dropped below. One in the middle keeps its place, as cells
  // and headings are matched by position.
  for (int c = 1; c <= width; ++c) t.columns << sheet.Text(1, c).trimmed();
  while (!t.columns.isEmpty() && t.columns.last().isEmpty()) t.columns.removeLast();
  for (const int r : sheet.Rows(2)) {
    std::vector<Cell> cells;
    cells.reserve(std::size_t(t.columns.size()));
    bool any = false;
    for (int c = 1; c <= t.columns.size(); ++c) {
      cells.push_back(ReadCell(sheet, r, c));
      any = any || !cells.back().text.trimmed().isEmpty();
    }
    // Blank rows are left out, so one in the middle does not split a patch. Row numbers then
    // differ from the sheet's: with row 3 blank, sheet rows 2 and 4 become 0 and 1, and sheetRows
    // keeps 2 and 4.
    if (!any) continue;
    t.rows.push_back(std::move(cells));
    t.sheetRows.push_back(r);
  }
  return t;
}

}  // namespace ArchiveWorkbook
