#pragma once
// The attribute check of the project database: patches whose village code
// names no ten-digit village of 地区管理, contracts without start date, end
// date or term, and every (table, field) that the dictionary 字段值 marks
// for checking (检查 = '是'), tested against the values it allows there.
// Ten fields of 图斑 and twelve of 调查 are tested only on forest land that
// is not "宜林地".
//
// Table and field names from the dictionary are used only when the project
// database has that table and field; a pair naming anything else is left
// out and named in Skipped. Allowed values are compared by the field's
// type: numbers as numbers, dates as dates, texts exactly.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "registry/FieldCheck.h"

class VBDbOper;

// One record found: the row of the error list.
struct CheckError {
  QString field;   // the checked field (the row's text)
  QString value;   // the record's value, trimmed; "" for NULL
  QString reason;  // "未识别的嘎查村", "必须为[a、b]", …
  QString id;      // 编号, or 图斑编号 for a row of 调查
  QString table;   // the row's tag
};

// The project database's tables and their columns, read once per use.
class ProjectSchema {
 public:
  explicit ProjectSchema(VBDbOper& db) : mDb(db) {}
  // True when `table` is a table of the database with the column `field`;
  // *rule (may be null) gets what the column holds.
  bool HasColumn(const QString& table, const QString& field, FieldCheck::Rule* rule = nullptr);

 private:
  struct Table {
    bool exists = false;
    QStringList columns;
    std::vector<FieldCheck::Rule> rules;
  };
  const Table& Read(const QString& table);

  VBDbOper& mDb;
  QStringList mTables;
  bool mTablesRead = false;
  std::vector<std::pair<QString, Table>> mRead;
};

namespace AttributeCheck {

// What one check step found; `caption` is its progress group's caption.
struct Step {
  QString caption;
  std::vector<CheckError> errors;
};

// The dictionary pairs to check, in the order the database gives them.
std::vector<std::pair<QString, QString>> Pairs();

// Runs the whole check: `step` gets each step's findings in order (the four
// fixed checks, then one per dictionary pair). The pairs whose table or field
// the database lacks come back as "表.字段" texts. A failed read shows the
// data layer's box and its step finds nothing.
QStringList Run(const std::vector<std::pair<QString, QString>>& pairs,
                const std::function<void(const Step&)>& step);

// The key column of a checked table: 图斑编号 for 调查, else 编号.
QString KeyOf(const QString& table);

}  // namespace AttributeCheck
