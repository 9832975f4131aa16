/*
 * Supplies the lists and the sheet jobs for the notice-table export; the base class owns the
 * window, and the reading and writing are left to NoticeTable.
 */
#include "documents/registers/frmExportGS.h"

#include "documents/registers/NoticeTable.h"

frmExportGS::frmExportGS(QWidget* parent)
    : RegisterExportWindow({QStringLiteral("frmExportGS"), QStringLiteral("导出林地使用权公示表"),
                            QStringLiteral("只导出申请记录"), QStringLiteral("林地使用权公示表"),
                            Lists::TownshipAndVillage, 3135},
                           parent) {}

bool frmExportGS::ListTownships(QStringList* out) { return NoticeTable::Townships(out); }

bool frmExportGS::ListVillages(const QString& township, QStringList* out) {
  return NoticeTable::Villages(township, out);
}

bool frmExportGS::Plan(QList<SheetJob>* out) {
  const QString township = Township();
  QStringList villages{Village()};
  // An empty village means the whole township: the single blank entry is replaced by the
  // township's villages, and a failed lookup ends the plan before a job is added.
  if (villages[0].isEmpty() && !NoticeTable::Villages(township, &villages)) return false;
  const bool only = OnlyOption();
  for (const QString& village : villages)
    out->append({village, [=](VBExcelOper& excel, const QString& sheet, const Progress& progress) {
                   return NoticeTable::WriteVillageSheet(excel, township, village, sheet, only, progress);
                 }});
  return true;
}
