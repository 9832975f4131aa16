#pragma once
// The print-record backup (.PBak): the booklet pages 林权证本 and the print
// fields of the issued certificates of one project, carried to another
// installation of the unit. The file is an SQLite database with the tables
// 林权证本 (every column of the project's), 林权证 (编号, 印刷编号, 发证日期,
// 林权证字号, 经办人, 经办人日期, 负责人, 负责人日期 of the certificates
// "正常") and 备份信息 (单位编号: the unit code of the exporting side).
//
// The export writes a new file beside the target and puts it in place at
// the end, so a failed export leaves the old file. The import reads the file
// through a connection of its own (no path goes into a statement), refuses a
// file of another unit or one that lacks a table or column, and changes only
// the certificates that are "待打印" here with the same 林权证字号 as in the
// file: after a preview and a question, in one transaction of the project
// database, they become "正常" with the file's print fields, and the file's
// pages of those certificates replace the pages of the same 编号.

#include <QString>
#include <QStringList>

class VBDbOper;

namespace PrintRecordBackup {

// Writes the backup of the project `project` to `path`; false with the
// reason in `error`.
bool Export(VBDbOper& project, const QString& path, QString* error);

// What an import of a file would do.
struct Preview {
  QString unit;             // 单位编号 of the file
  int certificates = 0;     // certificates in the file
  QStringList accepted;     // 编号 of the project certificates it changes
  QStringList numbers;      // their 林权证字号, in the same order
  int pages = 0;            // pages of those certificates in the file
};

// Reads the file at `path`: false with the reason when it is no backup of
// this program or not of `unit`.
bool Read(const QString& path, const QString& unit, VBDbOper& project, Preview* preview,
          QString* error);

// Imports what `Read` previewed, in one transaction; false (nothing
// changed) with the reason.
bool Import(const QString& path, const QString& unit, VBDbOper& project, QString* error);

// The commands 导出打印记录 and 导入打印记录, with their dialogs and messages.
void ExportPrintRecords();
// True when certificates were imported (the trees then need a reload).
bool ImportPrintRecords();

}  // namespace PrintRecordBackup
