#pragma once
// The village registers of the registration procedure and the statistics of
// the register, written into sheets of a workbook:
// - 林权证发放登记表 (certificates issued), 受理林权登记申请登记表 (applications
//   accepted) and 林权登记台帐表 (the registration ledger): one sheet per
//   village of a township, its title, place line, headings and rows, every
//   written cell a text cell ("@"), lines from the headings to the last row;
// - 旗县林权数据统计表 (one row per township of the county) and
//   苏木镇林权数据统计表 (one sheet per township, one row per village): the
//   households, patches and area in total, by tree ownership and by land
//   class.
// Every query is limited to the villages of the county (myUnitCode) and names
// a village together with its township, so two villages of one name in two
// townships stay apart.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class VBExcelOper;

namespace RegisterSheets {

// Called with (0, max) once the rows are read and (value, max) after the
// headings and after each row; max is the number of rows + 1.
using Progress = std::function<void(int value, int max)>;

enum class Register { Issued, Accepted, Ledger };

// What tells the three registers apart.
struct Member {
  QString view;         // the view the lists and rows are read from
  QString title;        // row 1, and the default file name
  QString onlyStatus;   // the status that the first option keeps
  QString onlyCaption;  // the first option's caption
};
const Member& Of(Register r);

// The condition (with one parameter: the county code and "%") that keeps the
// rows of a view whose township and village lie in the county.
QString InCounty(const QString& alias = QString());
QString CountyPattern();

// The townships of the member's view, in the order returned; the villages of
// one of them. False when the query failed (its error box shown).
bool Townships(Register r, QStringList* out);
bool Villages(Register r, const QString& township, QStringList* out);

// A stored date as "yyyy-mm-dd"; empty stays empty, a text that reads as no
// date is kept as it is.
QString DateText(const QString& value);
// The rights cell of the accepted applications: four lines "√ 林地所有权" or
// "× 林地所有权" (and so on), joined by line feeds.
QString RightsCell(const QString& landOwner, const QString& landUser, const QString& treeOwner,
                   const QString& treeUser);

// The cells of the data rows (from column 2) of the member's sheets, by
// village, in sheet order.
using VillageRows = QHash<QString, QVector<QStringList>>;
// Reads the rows of the villages of `township` (of `village` alone unless it
// is empty; only the rows of the member's status with `onlyStatus`) in one
// query. False when the query failed (its error box shown).
bool ReadRows(Register r, const QString& township, const QString& village, bool onlyStatus, VillageRows* out);
// The villages of `township` as Villages lists them and the rows of every
// one as ReadRows reads them, from one query (each query of the view joins
// the whole register).
bool ReadTownship(Register r, const QString& township, bool onlyStatus, QStringList* villages, VillageRows* out);
// Writes the sheet `sheetName` of `excel` for the village of `township` from
// `rows` (the village's rows of ReadRows). False when the workbook has no
// such sheet.
bool WriteRows(Register r, VBExcelOper& excel, const QString& township, const QString& village,
               const QString& sheetName, const QVector<QStringList>& rows, const Progress& progress = {});
// ReadRows of the village and WriteRows.
bool WriteVillageSheet(Register r, VBExcelOper& excel, const QString& township, const QString& village,
                       const QString& sheetName, bool onlyStatus, const Progress& progress = {});

// ---- statistics -------------------------------------------------------------

// The townships of 视图_林权数据统计表 in the county (those with a certificate
// "正常" with `onlyIssued`).
bool StatisticTownships(bool onlyIssued, QStringList* out);
// The county's sheet: one row per township; row 2 names `county`.
bool WriteCountySheet(VBExcelOper& excel, const QString& county, const QString& sheetName, bool onlyIssued,
                      const Progress& progress = {});
// A township's sheet: one row per village.
bool WriteTownshipSheet(VBExcelOper& excel, const QString& township, const QString& sheetName, bool onlyIssued,
                        const Progress& progress = {});
// An area sum as written: rounded to two decimals, trailing zeros dropped;
// empty stays empty.
QString AreaSum(const QString& value);

}  // namespace RegisterSheets
