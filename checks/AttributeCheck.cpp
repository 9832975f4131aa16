/*
 * Finds the records of the open project whose values are missing or not among those allowed, and
 * hands them over step by step. Pairs reads from 字段值 which table and field pairs are to be
 * checked; Run takes such a list, makes four fixed checks first, then builds one query for each
 * pair and reports each check through the callback. ProjectSchema stands between the two: names
 * from the table become part of SQL text only after it has found them in the database, and its
 * column rules decide how allowed values are bound.
 */
#include "checks/AttributeCheck.h"

#include <QLocale>

#include "data/VBDbOper.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"

// ---- the schema ---------------------------------------------------------------

const ProjectSchema::Table& ProjectSchema::Read(const QString& table) {
  // Each name is looked up once and kept, a table that does not exist included, so tables or
  // columns added later are not seen by this object.
  for (const auto& [name, t] : mRead)
    if (name == table) return t;
  if (!mTablesRead) {
    mTables = mDb.GetTablesName(true, false, false);
    mTablesRead = true;
  }
  Table t;
  for (const QString& name : mTables)
    if (name.compare(table, Qt::CaseInsensitive) == 0) t.exists = true;
  // A closing bracket would end the quoted name early, so such a table keeps an empty column list
  // and HasColumn answers false for it.
  if (t.exists && !table.contains(QLatin1Char(']'))) {
    ado::Recordset rs;
    // The condition is never true: the query brings the field definitions without any rows.
    if (mDb.Query(QStringLiteral("select * from [%1] where 1=0").arg(table), rs, false))
      for (int i = 0; i < rs.FieldCount(); ++i) {
        t.columns << rs.Fields(i).Name();
        // Rules and columns grow together, so one index serves both in HasColumn.
        t.rules.push_back(FieldCheck::ColumnRule(rs.Fields(i)));
      }
  }
  mRead.emplace_back(table, t);
  return mRead.back().second;
}

// Names are compared without regard to case. The rule may be null and is written only when the
// result is true.
bool ProjectSchema::HasColumn(const QString& table, const QString& field, FieldCheck::Rule* rule) {
  if (table.isEmpty() || field.isEmpty() || field.contains(QLatin1Char(']'))) return false;
  const Table& t = Read(table);
  for (int i = 0; i < t.columns.size(); ++i)
    if (t.columns[i].compare(field, Qt::CaseInsensitive) == 0) {
      if (rule) *rule = t.rules[size_t(i)];
      return true;
    }
  return false;
}

namespace AttributeCheck {

namespace {

const QString kPatch = QStringLiteral("图斑");
const QString kSurvey = QStringLiteral("调查");
const QString kContract = QStringLiteral("合同");

// Checked on forest land other than 宜林地 only.
const QStringList& PatchForestFields() {
  static const QStringList f = {
      QStringLiteral("工程类别"), QStringLiteral("森林类别"), QStringLiteral("一级林种"),
      QStringLiteral("二级林种"), QStringLiteral("公益林类型"), QStringLiteral("事权级"),
      QStringLiteral("起源"), QStringLiteral("优势树种"), QStringLiteral("树种组成"),
      QStringLiteral("造林年度")};
  return f;
}
// These fields are in 调查 but the land type is in 图斑, so Run has to join the two tables to apply
// the same condition.
const QStringList& SurveyForestFields() {
  static const QStringList f = {
      QStringLiteral("郁闭度"), QStringLiteral("整地方式"), QStringLiteral("造林方式"),
      QStringLiteral("株行距"), QStringLiteral("成活率"), QStringLiteral("保存率"),
      QStringLiteral("平均年龄"), QStringLiteral("龄级"), QStringLiteral("平均树高"),
      QStringLiteral("平均直径"), QStringLiteral("小班蓄积量"), QStringLiteral("公顷蓄积量")};
  return f;
}

QString Text(const QVariant& v) { return vb::IsNull(v) ? QString() : vb::Trim(vb::CStr(v)); }

// The rows of `sql` (id, value) as errors of the field.
void Collect(const QString& sql, const QVariantList& params, const QString& field,
             const QString& table, const QString& reason, Step* step) {
  QStringList columns;
  myDbProject().ReadRows(sql, params, &columns, [&](const QVector<QVariant>& row) {
    // The query must select the record's key first and the checked value second.
    step->errors.push_back({field, Text(row.value(1)), reason, Text(row.value(0)), table});
    return true;
  });
}

// An allowed value as the column holds it; false when no stored value can
// equal it (a text that is no number in a number column, no date in a date
// column).
bool Typed(const QString& value, const FieldCheck::Rule& rule, QVariant* out) {
  switch (rule.kind) {
    case FieldCheck::Rule::Integer:
    case FieldCheck::Rule::Real: {
      bool ok = false;
      // The C locale reads a decimal point the same way on every machine. The text "3.50" becomes
      // 3.5 and so matches a stored 3.5, which a comparison of texts would miss.
      const double d = QLocale::c().toDouble(value.trimmed(), &ok);
      if (!ok) return false;
      *out = d;
      return true;
    }
    case FieldCheck::Rule::Date: {
      bool ok = false;
      const QDateTime d = vb::CDate(value, &ok);
      if (!ok || !d.isValid()) return false;
      *out = d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      return true;
    }
    default:
      *out = value;
      return true;
  }
}

}  // namespace

// A survey record is identified by the patch it belongs to; other tables use their own 编号. Run
// checks that the column exists before using it.
QString KeyOf(const QString& table) {
  return table == kSurvey ? QStringLiteral("图斑编号") : QStringLiteral("编号");
}

std::vector<std::pair<QString, QString>> Pairs() {
  std::vector<std::pair<QString, QString>> out;
  ado::Recordset rs;
  // 字段值 holds one row for each allowed value, so distinct reduces a field with several values to
  // one pair. A failed query gives an empty list.
  if (!myDbProject().Query(QStringLiteral("select distinct 表格,字段 from 字段值 where 检查='是'"), rs, true))
    return out;
  for (; !rs.Eof(); rs.MoveNext())
    out.emplace_back(myVBNormal().FieldValue(rs.Fields(0)), myVBNormal().FieldValue(rs.Fields(1)));
  return out;
}

// The callback runs once for each check, also when nothing was found or the pair was skipped, so
// there are 4 + pairs.size() calls. The result lists the skipped pairs as "table.field".
QStringList Run(const std::vector<std::pair<QString, QString>>& pairs,
                const std::function<void(const Step&)>& step) {
  {
    Step s{QStringLiteral("检查[嘎查村]..."), {}};
    // Null is asked for separately because in SQL null "not in" a list is not true. Only ten-digit
    // codes count, so a patch that names a township is reported too.
    Collect(QStringLiteral("select 编号,嘎查村编号 from 图斑 where 嘎查村编号 is null or 嘎查村编号 not in "
                           "(Select 编号 from 地区管理 where len(编号)=10)"),
            {}, QStringLiteral("嘎查村编号"), kPatch, QStringLiteral("未识别的嘎查村"), &s);
    step(s);
  }
  const struct {
    const char* field;
    const char* where;
  } terms[] = {{"使用起期", "使用起期 is null"},
               {"使用止期", "使用止期 is null"},
               {"使用期", "使用期 is null or 使用期=0"}};
  for (const auto& t : terms) {
    const QString field = QString::fromUtf8(t.field);
    Step s{QStringLiteral("检查[") + field + QStringLiteral("]..."), {}};
    Collect(QStringLiteral("select 编号,%1 from 合同 where %2").arg(field, QString::fromUtf8(t.where)), {},
            field, kContract, QStringLiteral("未识别的") + field, &s);
    step(s);
  }

  // One schema serves all the pairs, so several fields of one table cost a single reading of its
  // columns.
  ProjectSchema schema(myDbProject());
  QStringList skipped;
  for (const auto& [table, field] : pairs) {
    Step s{QStringLiteral("检查[") + field + QStringLiteral("]..."), {}};
    QStringList allowed;
    ado::Recordset rs;
    if (myDbProject().Query(QStringLiteral("select 值 from 字段值 where 表格=? and 字段=?"), {table, field}, rs,
                            true))
      for (; !rs.Eof(); rs.MoveNext()) allowed << myVBNormal().FieldValue(rs.Fields(0));
    // Without allowed values there is nothing to compare with; the step is reported without errors
    // and the pair does not count as skipped.
    if (allowed.isEmpty()) {
      step(s);
      continue;
    }
    FieldCheck::Rule rule;
    const QString key = KeyOf(table);
    // Table and column names cannot be bound as parameters, so both columns must be known before
    // their names go into the SQL.
    if (!schema.HasColumn(table, field, &rule) || !schema.HasColumn(table, key)) {
      skipped << table + QLatin1Char('.') + field;
      step(s);
      continue;
    }
    QVariantList params;
    for (const QString& v : allowed) {
      QVariant typed;
      // A value the column cannot hold is left out, since it can match no record; the message
      // below still names it.
      if (Typed(v, rule, &typed)) params << typed;
    }
    const QString column = QStringLiteral("[%1].[%2]").arg(table, field);
    // With three usable values for 起源 this becomes "[图斑].[起源] is null or [图斑].[起源] not in
    // (?,?,?)", with the parameters in the order of the marks.
    QString outside = column + QStringLiteral(" is null");
    if (!params.isEmpty()) {
      QStringList marks;
      for (int i = 0; i < params.size(); ++i) marks << QStringLiteral("?");
      outside += QStringLiteral(" or %1 not in (%2)").arg(column, marks.join(QLatin1Char(',')));
    } else {
      // When no allowed value fits the column type, every record is wrong, and an empty "in ()"
      // would not be valid SQL.
      outside = QStringLiteral("1=1");
    }
    QString sql;
    // The brackets around %2 matter: "and" binds tighter than "or", so without them the land type
    // would limit only the null test. A patch whose 林地种类 is null fails the comparison and is not
    // checked.
    if (table == kPatch && PatchForestFields().contains(field))
      sql = QStringLiteral("select [图斑].[编号],%1 from [图斑] where [图斑].[林地种类]<>'宜林地' and (%2)")
                .arg(column, outside);
    else if (table == kSurvey && SurveyForestFields().contains(field))
      sql = QStringLiteral(
                "select [调查].[图斑编号],%1 from [调查] inner join [图斑] on [图斑].[编号]=[调查].[图斑编号] "
                "where [图斑].[林地种类]<>'宜林地' and (%2)")
                .arg(column, outside);
    else
      sql = QStringLiteral("select [%1].[%2],%3 from [%1] where %4").arg(table, key, column, outside);
    Collect(sql, params, field, table, QStringLiteral("必须为[") + allowed.join(QStringLiteral("、")) + QLatin1Char(']'),
            &s);
    step(s);
  }
  return skipped;
}

}  // namespace AttributeCheck
