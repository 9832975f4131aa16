#pragma once
// The public-welfare forest tables (公益林明细表): the work table 公益林 of
// the project database, refilled from the register, and the workbook of its
// three sheets written from it.
//
// The work table holds, per patch of 视图_林相图层 (in the county), one row per
// boundary vertex of its feature in the export coordinate system and one per
// co-owner: row 1 the household with all the patch's attributes, then the
// co-owners; the rows beyond carry the patch's keys and the coordinates. The
// separators between the parts of a multi-part feature take no row. The
// refill is one transaction: a statement that fails leaves the table as it
// was.
//
// The workbook is a copy of the template Model/Table/公益林明细表.xlsx:
// 附表7-1 (every row), 附表7-2 (林木权属 集体) and 附表7-3 (个体), each with its
// title, label, two heading rows, lines and number formats, the rows sorted by
// 苏木镇, 嘎查村, 小班号 (as a number where it is one, numbers first, else as
// text), 图斑编号, 序号. Rows are not limited to 65,536 or 32,767, nor to a
// sheet: a longer table goes on over further sheets of the same headings,
// each taking whole patches.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/mo/MapLayer.h"
#include "platform/office/Status.h"

namespace PublicWelfare {

using Progress = std::function<void(int value, int max)>;

struct RefillInputs {
  const mo::MapLayer* polygon = nullptr;  // 林区 of the project
  const mo::MapLayer* line = nullptr;     // 林带
  const mo::MapLayer* sheets = nullptr;   // the map sheets (none: no 图幅号)
  QString sheetField;                     // the field of the sheet number (empty: no 图幅号)
  QString standard;                       // 补偿标准 in 元 per 亩, as typed
};

struct RefillResult {
  bool ok = false;       // committed
  int patches = 0;       // patches that got rows
  int rows = 0;          // rows written
  int failed = 0;        // statements that failed (then nothing is kept)
  QString error;         // the first failure's reason
};

// Refills 公益林 from the register.
RefillResult BuildWorkTable(const RefillInputs& in, const Progress& progress = {});

// The money texts of a row: "￥" + the standard as typed, and "￥" + standard
// × area with one decimal; both empty when the standard is no number.
QStringList Compensation(const QString& standard, double area);

// The template's path: Model/Table/公益林明细表.xlsx of the program folder.
QString TemplatePath();
// Writes the template: the three sheets with the column names of their rows
// in row 1.
office::Status WriteTemplate(const QString& path);

// The data rows of a sheet: its 1,048,576 rows less the title, the label
// and the two heading rows.
inline constexpr int kRowsPerSheet = 1048576 - 4;

struct ExportResult {
  office::Status status;
  int rows[3] = {0, 0, 0};    // data rows of 附表7-1, 7-2, 7-3
  int sheets[3] = {0, 0, 0};  // the sheets each took
};
// Writes the workbook at `path` (made .xlsx) from 公益林 and the template. A
// table of more than `rowsPerSheet` rows (at most kRowsPerSheet) goes on
// over further sheets after its first, named like it with their number
// ("附表7-1(2)", ...), each with the same title and headings. A patch is not
// split: a sheet ends before a patch that does not fit on it whole, so every
// sheet opens on a patch's first row (only a patch longer than a sheet goes
// on over the next). The rows are streamed to the sheets, so memory does not
// grow with the table.
ExportResult ExportWorkbook(const QString& path, const Progress& progress = {}, int rowsPerSheet = kRowsPerSheet);

// The standard map sheets: Model/标准图幅.shp of the program folder.
QString MapSheetPath();

}  // namespace PublicWelfare
