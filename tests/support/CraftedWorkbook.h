#pragma once
// Workbooks that our writer would never make, for the readers' tests: a part
// of a saved workbook edited as text (a row past the sheet's end, a cell
// reference beyond its columns, a shared string that is not there).

#include <QByteArray>
#include <QString>
#include <string>

#include "platform/office/Package.h"

namespace testing_support {

// Puts `rows` (row elements as the sheet part holds them) at the end of the
// rows of the first sheet of the workbook at `path`.
inline bool AppendSheetRows(const QString& path, const QByteArray& rows) {
  office::Package pk;
  if (!pk.Read(path)) return false;
  const std::string part = "xl/worksheets/sheet1.xml";
  QByteArray xml = pk.Part(part);
  const qsizetype end = xml.indexOf("</sheetData>");
  if (end < 0) return false;
  xml.insert(end, rows);
  pk.SetPart(part, xml);
  return bool(pk.Write(path));
}

}  // namespace testing_support
