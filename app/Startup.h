#pragma once
// Start-up of the program: the program folder and its scratch folder, the
// coordinate systems and the central database link.

#include <QString>

namespace Startup {

// Creates the scratch folder TEMP in the program folder; on failure shows
// "创建临时文件夹失败！" and returns false.
bool CreateTempFolder();

// Opens the system database Model/Database.mdb; on failure shows
// "数据库连接失败！" and returns false.
bool OpenSystemDatabase();

// Links the layer standards (myMoLayerStandard) to the system database as a
// second connection; without its table 图层标准 shows "图层标准组件连接失败！"
// and returns false, which ends the start.
bool LinkLayerStandards();

// Gives the central database its connection string (opened by its first
// statement).
void LinkCentralDatabase();

// The second step of start-up, in this order: empties the scratch folder,
// loads the system coordinate system (Model/SysProjection.prj) and then the
// export one (Model/ExportSiteCoordinateSystem.prj, else the system one)
// with the export decimals, sets the system one into the point conversion
// service, and links the central database.
void PrepareSession();

// "Tarvokin <version>", the system version and the program folder, as the
// program reports them.
QString VersionText();

}  // namespace Startup
