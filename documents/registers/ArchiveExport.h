#pragma once
// 导出产权档案: writes the property archives of the households of one
// archive year. Each household gets three archive copies in three folders of
// its village (档案_林业局, 档案_<township>, 档案_<village>), which differ
// only in the archive number of their first cell (the county's, the
// township's, the village's); the county, every township and every village
// get a catalogue (归档文件目录) with a row per household.
//
// Every document is filled in memory from its template (Model/Table) and
// written under its name only when it is complete, so an earlier file of
// that name is replaced only by a whole new one. A document that cannot be
// written is logged and the run goes on with the next.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class VBLog;

namespace ArchiveExport {

// What to export. `folder` is the new export folder (created by the run).
struct Request {
  QString folder;
  QString year;          // the archive year, 4 digits
  QString townshipCode;  // "" for every township
  QString villageCode;   // "" for every village of the township
  QString countyCode;    // myUnitCode
  QString countyName;    // myUnitName
  QString upperName;     // the region above the county ("" when none)
  QString templates;     // folder of the templates; "" for Model/Table
};

struct Result {
  int households = 0;
  int written = 0;  // documents written completely
  int failed = 0;   // documents that could not be written
  bool stopped = false;  // the progress asked the run to stop
  QString error;         // why the households could not be read ("" when they were)
};

// The export folder for a click at `when`: `parent` (ending in a separator)
// followed by "产权档案_" and the date and time; "(1)", "(2)" … behind it
// when a folder of that name is there already (two exports in one second).
QString ExportFolder(const QString& parent, const QDateTime& when);

// 档案编号 of the 地区管理 row whose 编号 is `code`, trimmed; "" when there
// is no such row or no value. An empty code stands for `countyCode`.
QString RegionArchiveNumber(const QString& code, const QString& countyCode);

// The name of the region above the county: 名称 of the 地区管理 row whose
// 编号 is the first four characters of the county code; "" when none.
QString UpperName(const QString& countyCode);

// Called with (0, households) before the first household and (i, households)
// after the i-th; the caller lets window events run there. False after the
// i-th stops the run there: the catalogues are written with the households
// so far.
using Progress = std::function<bool(int value, int max)>;

// Runs the export; each document that failed has a line in `log`. Every
// folder and file lies inside `request.folder`: the names of townships,
// villages and holders are made safe file names first. When the households
// cannot be read, nothing is made and `error` says why.
Result Export(const Request& request, VBLog& log, const Progress& progress = {});

// The date of a 文件日期 value; invalid when it holds none.
QDate FileDate(const QVariant& value);

}  // namespace ArchiveExport
