/*
 * Carries the township and village rows of one county between 地区管理 and a workbook. Export writes
 * the rows it queries to a single sheet under two header cells, and Read finds its sheets by those
 * same two cells, so an exported file can be read back. Read sorts rows into passed over, accepted
 * and faulty, and one faulty row empties the whole result.
 */
#include "registry/RegionWorkbook.h"

#include <QSet>

#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/office/Workbook.h"

namespace RegionWorkbook {

namespace {

const QString kSheet = QStringLiteral("地区信息");
const QString kName = QStringLiteral("名称");
const QString kCode = QStringLiteral("编号");

// Takes only the ASCII digits 0 to 9, so full-width digits fail. An empty code fails too, which
// makes a row with a name but no code a fault in Read instead of another county's row.
bool AllDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

}  // namespace

QString Export(const QString& path, const QString& countyCode) {
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 名称, 编号 from 地区管理 where substr(编号, 1, ?) = ? "
                                          "order by 编号"),
                           {int(countyCode.size()), countyCode}, rs))
    return QStringLiteral("无法读取地区管理");
  office::Workbook book;
  office::Status status = book.New();
  if (status) status = book.RenameSheet(1, kSheet);
  if (!status) return status.text;
  office::Sheet* sheet = book.SheetAt(1);
  sheet->SetText(1, 1, kName);
  sheet->SetText(1, 2, kCode);
  sheet->SetColumnWidth(1, 24);
  sheet->SetColumnWidth(2, 14);
  int row = 2;
  for (; !rs.Eof(); rs.MoveNext(), ++row) {
    sheet->SetText(row, 1, myVBNormal().FieldValue(rs.Fields(0)));
    // Codes stay text, so that leading zeros survive.
    sheet->SetText(row, 2, myVBNormal().FieldValue(rs.Fields(1)));
  }
  status = book.SaveAs(path);
  return status ? QString() : status.text;
}

bool Read(const QString& path, const QString& countyCode, std::vector<Sheet>* sheets, QString* error) {
  sheets->clear();
  office::Workbook book;
  if (const office::Status status = book.Open(path); !status) {
    *error = QStringLiteral("无法读取工作簿：") + status.text;
    return false;
  }
  QStringList faults;
  int faultCount = 0;
  // Shared by all sheets: a code met on one sheet is dropped on a later one, which may then be
  // returned with no regions.
  QSet<QString> seen;
  for (int i = 1; i <= book.SheetCount(); ++i) {
    const office::Sheet& source = *book.SheetAt(i);
    if (source.Text(1, 1) != kName || source.Text(1, 2) != kCode) continue;
    Sheet sheet{source.Name(), {}};
    for (const int r : source.Rows(2)) {
      const QString name = source.Text(r, 1).trimmed(), code = source.Text(r, 2).trimmed();
      if (name.isEmpty() && code.isEmpty()) continue;
      if (code == countyCode) continue;  // the county's own row
      // A list of several counties is read for this county's rows alone.
      if (AllDigits(code) && !code.startsWith(countyCode)) continue;
      // With county 123456, the code 12345601 passes and 1234567 is a fault.
      const bool ok = !name.isEmpty() && AllDigits(code) && (code.size() == 8 || code.size() == 10);
      if (!ok) {
        // Every fault is counted but only five are spelled out: with 7, the message gives the
        // number 7, five rows and an ellipsis.
        if (++faultCount <= 5)
          faults.append(QStringLiteral("[%1]第%2行(%3,%4)").arg(sheet.name).arg(r).arg(name, code));
        continue;
      }
      if (seen.contains(code)) continue;
      seen.insert(code);
      sheet.regions.push_back({name, code});
    }
    sheets->push_back(std::move(sheet));
  }
  if (faultCount > 0) {
    *error = QStringLiteral("以下%1行不是本旗县的苏木镇或嘎查村(名称不能为空,编号为%2开头的8位或10位数字)：\n%3%4")
                 .arg(faultCount)
                 .arg(countyCode, faults.join(QLatin1Char('\n')),
                      faultCount > 5 ? QStringLiteral("\n……") : QString());
    sheets->clear();
    return false;
  }
  return true;
}

}  // namespace RegionWorkbook
