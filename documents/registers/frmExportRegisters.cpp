/*
 * Defines the export windows for the registers and the statistics, which supply the lists and the
 * sheets while the RegisterExportWindow base supplies the frame. Plan turns the user's choices
 * into SheetJobs, each a sheet name with a function that writes that sheet later. The village
 * registers read their rows while planning and share them among their jobs; the statistics pass on
 * just a name and the option. The reading and writing of sheets is left to RegisterSheets.
 */
#include "documents/registers/frmExportRegisters.h"

#include <memory>

#include "data/UserContext.h"

using RegisterSheets::Register;

// The frame's texts are looked up with r, since the base class is built before mRegister gets its
// value.
frmExportVillageRegister::frmExportVillageRegister(Register r, const QString& objectName, QWidget* parent)
    : RegisterExportWindow({objectName, QStringLiteral("导出") + RegisterSheets::Of(r).title,
                            RegisterSheets::Of(r).onlyCaption, RegisterSheets::Of(r).title,
                            Lists::TownshipAndVillage, 3135},
                           parent),
      mRegister(r) {}

bool frmExportVillageRegister::ListTownships(QStringList* out) { return RegisterSheets::Townships(mRegister, out); }

bool frmExportVillageRegister::ListVillages(const QString& township, QStringList* out) {
  return RegisterSheets::Villages(mRegister, township, out);
}

bool frmExportVillageRegister::Plan(QList<SheetJob>* out) {
  const QString township = Township();
  // An empty name stands for the whole township; ReadTownship is then given this list to fill with
  // the villages to export.
  QStringList villages{Village()};
  // The rows of every village exported, read at once.
  auto rows = std::make_shared<RegisterSheets::VillageRows>();
  // Either read fills rows, under the village names that the jobs look up below. A failed read
  // returns before a job has been added to out.
  if (villages[0].isEmpty() ? !RegisterSheets::ReadTownship(mRegister, township, OnlyOption(), &villages, rows.get())
                            : !RegisterSheets::ReadRows(mRegister, township, Village(), OnlyOption(), rows.get()))
    return false;
  // A local copy, so that the functions below capture plain values and not this window, which they
  // would do if they named mRegister.
  const Register r = mRegister;
  for (const QString& village : villages)
    out->append({village, [=](VBExcelOper& excel, const QString& sheet, const Progress& progress) {
                   // The jobs share one set of rows through the shared pointer, which lives until
                   // the last job is gone; each takes out its own village's part.
                   return RegisterSheets::WriteRows(r, excel, township, village, sheet, rows->value(village),
                                                    progress);
                 }});
  return true;
}

frmExportFF::frmExportFF(QWidget* parent)
    : frmExportVillageRegister(Register::Issued, QStringLiteral("frmExportFF"), parent) {}
frmExportSL::frmExportSL(QWidget* parent)
    : frmExportVillageRegister(Register::Accepted, QStringLiteral("frmExportSL"), parent) {}
frmExportTZ::frmExportTZ(QWidget* parent)
    : frmExportVillageRegister(Register::Ledger, QStringLiteral("frmExportTZ"), parent) {}

frmExportTJSMZ::frmExportTJSMZ(QWidget* parent)
    : RegisterExportWindow({QStringLiteral("frmExportTJSMZ"), QStringLiteral("导出苏木镇林权数据统计表"),
                            QStringLiteral("只导出已打印林权证的记录"), QStringLiteral("苏木镇林权数据统计表"),
                            Lists::Township, 2895},
                           parent) {}

bool frmExportTJSMZ::ListTownships(QStringList* out) { return RegisterSheets::StatisticTownships(false, out); }

bool frmExportTJSMZ::Plan(QList<SheetJob>* out) {
  // The list starts with one entry, so townships[0] exists even when no township is chosen. That
  // one empty entry is the sign to ask for the full list.
  QStringList townships{Township()};
  // Every township of the view, whatever the option: a township without a
  // printed certificate still gets its sheet of headings.
  if (townships[0].isEmpty() && !RegisterSheets::StatisticTownships(false, &townships)) return false;
  // Read once while planning, so the sheets of one export follow the same setting even if the
  // option is changed meanwhile.
  const bool only = OnlyOption();
  for (const QString& township : townships)
    out->append({township, [=](VBExcelOper& excel, const QString& sheet, const Progress& progress) {
                   return RegisterSheets::WriteTownshipSheet(excel, township, sheet, only, progress);
                 }});
  return true;
}

frmExportTJQX::frmExportTJQX(QWidget* parent)
    : RegisterExportWindow({QStringLiteral("frmExportTJQX"), QStringLiteral("导出旗县林权数据统计表"),
                            QStringLiteral("只导出已打印林权证的记录"), QStringLiteral("旗县林权数据统计表"),
                            Lists::None, 2535},
                           parent) {}

// There is no township to choose here, so an empty list counts as success and not as a failed
// read.
bool frmExportTJQX::ListTownships(QStringList* out) {
  out->clear();
  return true;
}

bool frmExportTJQX::Plan(QList<SheetJob>* out) {
  // The unit's name serves both as the name of the sheet and as the county passed to the writer.
  const QString county = myUnitName();
  const bool only = OnlyOption();
  out->append({county, [=](VBExcelOper& excel, const QString& sheet, const Progress& progress) {
                 return RegisterSheets::WriteCountySheet(excel, county, sheet, only, progress);
               }});
  return true;
}
