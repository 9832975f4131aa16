#pragma once
// The region workbook: the county's townships and villages as one sheet
// "地区信息" with "名称" in A1, "编号" in B1 and one region a row. Exported
// as .xlsx; read from .xlsx or legacy .xls, every sheet whose A1 and B1
// hold those headers, whatever it is called.
//
// A workbook is read and checked whole before anything is written: a row
// of the county that is not one of its townships or villages (a code that
// is not 8 or 10 digits, or without a name) refuses the file. The county's
// own row, rows of other counties and empty rows are passed over; a code
// given twice is taken once, with its first name.

#include <QString>
#include <QStringList>
#include <vector>

namespace RegionWorkbook {

struct Region {
  QString name, code;
};

struct Sheet {
  QString name;
  std::vector<Region> regions;
};

// Writes the rows of 地区管理 whose code begins with `countyCode` (the
// county first, each township followed by its villages) to `path`; "" on
// success, else why not.
QString Export(const QString& path, const QString& countyCode);

// Reads the workbook `path`: the sheets that carry the headers, each with
// its regions (none when no sheet carries them). False with *error set when the file cannot be read or a row
// is refused (up to five faults named by sheet and row).
bool Read(const QString& path, const QString& countyCode, std::vector<Sheet>* sheets, QString* error);

}  // namespace RegionWorkbook
