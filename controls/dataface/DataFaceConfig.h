#pragma once
// The configuration database of the data-entry control: which cells a
// DataFace shows, in which order, with which caption, editor and value list.
// A Jet file (default DataFace.ini in the program folder, a database despite
// its name) with the tables 字段管理 (field definitions) and 系统值表 (value
// lists), protected by the configuration password (setting DataFace/Password).

#include <QString>
#include <QStringList>
#include <QVector>

class VBDbOper;

namespace dataface {

// One loaded row of 字段管理, per cell.
struct FieldDefinition {
  QString Caption;      // 显示字段
  QString Text;         // display text, gathered before a write
  QString Field;        // 实际字段: the column the cell edits ("" for NULL)
  QString Value;        // stored value, resolved before a write
  QString DataType;     // 类型
  QString ValueTable;   // 值表: "无", "系统值表" or a table of the host's connection
  QString ValueField;   // 值表字段
  QString Filter;       // 筛选条件
  QString ReturnField;  // 返回字段 ("" for NULL)
  bool ListOnly = false;  // 只选 is "是"
  QString Required;       // 必填 ("是": required)
  bool Locked = false;
};

// Per cell: the stored values of its list entries and the chosen entry.
struct CellList {
  QStringList ReturnValues;
  int ChosenIndex = -1;
};

// The configuration password (a setting; "qovantrel" as shipped).
QString ConfigPassword();
// The default path: the program folder and DataFace.ini.
QString DefaultDataPath();

// Creates the configuration database with its two tables at `path`,
// password-stamped. False (and nothing left at path) when it cannot.
bool CreateConfigDatabase(const QString& path, QString* error = nullptr);

// Reads the definitions of the configuration (objectName, tableName) in
// 顺序 order into `defs`, keeping the existing entries by position (their
// Locked, Text and Value) and overwriting every loaded member. `limit` > 0
// reads at most that many rows (the number of cells). The row count, or 0
// when the query fails or finds nothing.
int LoadDefinitions(VBDbOper& db, const QString& objectName, const QString& tableName,
                    QVector<FieldDefinition>& defs, int limit = 0);

}  // namespace dataface
