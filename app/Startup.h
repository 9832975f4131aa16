#pragma once
// Start-up steps that the main window's load runs: the system database, the
// scratch folder, the layer standards and the central database link.

#include <QString>

namespace Startup {

// Gives the files of the program folder that hold secrets or the register
// (the system database, the central database and its template, the settings
// overrides, the registry store) mode 0600, whoever made them.
void KeepSecretFilesPrivate();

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
// statement); the embedded one is copied, private, on first use.
void LinkCentralDatabase();

// "Tarvokin <version>", the system version and the program folder, as the
// program reports them.
QString VersionText();

}  // namespace Startup
