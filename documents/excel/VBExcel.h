#pragma once
// Tables of records exported into a new formatted workbook, in two phases:
// sheets are collected first (each from a database recordset, a map-control
// recordset or a ready table of texts, with a title, headings and a name),
// then Export writes them all into one workbook under a progress window.
// Every cell is written as text ("@"), centred, with lines on its four edges,
// so numbers, dates and identity numbers keep exactly the text of the table.
//
// Each object that exports keeps its own instance; nothing is shared.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/ado/Recordset.h"

class VBProgressBar;
namespace mo {
class Recordset;
}
namespace office {
class Sheet;
}

class VBExcel {
 public:
  // A table of texts: first index the column, second the row, both from 0.
  // A table without columns counts as missing.
  using Table = std::vector<QStringList>;

  VBExcel();
  ~VBExcel();
  VBExcel(const VBExcel&) = delete;
  VBExcel& operator=(const VBExcel&) = delete;

  // The next AddSheet starts a new list of sheets.
  void ClearSheet();
  // Collects one sheet. An empty name becomes "Sheet1"; a name already
  // collected since ClearSheet becomes "Sheet1", "Sheet2", ... (the first
  // free one, case-sensitive); SheetName receives the name kept.
  void AddSheet1(const Table& data, const QStringList& headings, const QString& title, QString& SheetName);
  // Collects the records; empty headings become the field names.
  void AddSheet2(ado::Recordset& rs, const QStringList& headings, const QString& title, QString& SheetName);
  // Collects the map records; empty headings become the field names, and the
  // headings name the fields read (a heading that is no field gives an empty
  // column).
  void AddSheet3(const std::shared_ptr<mo::Recordset>& rs, const QStringList& headings, const QString& title,
                 QString& SheetName);

  // Writes every collected sheet into a new workbook at WorkbookPath(path),
  // the last collected first. True when the workbook was written; false with
  // no sheets collected or when the save failed (no file is then left: the
  // save is atomic). A cell the workbook refuses stays empty.
  bool Export(const QString& path);
  // The path Export writes: a path ending in ".xls" gets ".xlsx", since the
  // workbook is always written in that format; any other path as it is.
  static QString WorkbookPath(const QString& path);

  // The records as texts (NULL as empty), one column per name of
  // `FieldNames`, or per field of the recordset in its order when the list is
  // empty; the recordset is left after its last record.
  static Table MoRecordsetToArray(const std::shared_ptr<mo::Recordset>& rs, const QStringList& FieldNames = {});
  // The field names of the recordset's table description; empty without one.
  static QStringList GetMoFields(const std::shared_ptr<mo::Recordset>& rs);

 private:
  struct Sheet {
    Table data;
    QStringList headings;
    QString title;
    QString name;
  };

  static Table RecordsetToArray(ado::Recordset& rs);
  static int CountMoRecords(mo::Recordset& rs);
  static QStringList GetRecordsetFields(ado::Recordset& rs);
  void WriteSheet(const Sheet& sheet, office::Sheet& out);

  std::vector<Sheet> mSheets;
  int mCount = 0;
  std::unique_ptr<VBProgressBar> mProgress;  // made on the first export
};
