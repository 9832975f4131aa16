/*
 * Checks typed values against what a database column or a dBase layer field can hold, and returns
 * the first misfit as a field name with a message. ColumnRule and LayerFieldRule turn column
 * metadata into a Rule, Check applies that rule to one text, and First walks parallel lists of
 * fields and texts until something is refused. The table and layer entry points differ mainly in
 * how they find the rule for a value. Metadata that can't be had yields an empty refusal, so an
 * empty result can also mean that nothing was checked.
 */
#include "registry/FieldCheck.h"

#include <cmath>
#include <functional>
#include <limits>

#include "data/VBDbOper.h"
#include "databound/VBSQL.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Types.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Conversion.h"
#include "standards/MoLayerStandard.h"

namespace FieldCheck {

namespace {

// Columns that hold a number made of digits in a text column.
bool DigitsOnly(const QString& field) { return field == QStringLiteral("一卡通号"); }

// True for an empty text, so a blank card number passes. Only ASCII 0 to 9 count: full-width
// digits, spaces and signs fail.
bool AllDigits(const QString& text) {
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Leaves width at 0, which is what sends Check past its dBase width branch to the whole-number and
// range tests.
Rule IntegerRule(double minimum, double maximum) {
  Rule r;
  r.kind = Rule::Integer;
  r.minimum = minimum;
  r.maximum = maximum;
  return r;
}

QString Message(const QString& field, const QString& rest) {
  return QStringLiteral("提示:") + field + rest;
}

// The number a text stands for, as the record builders write it.
bool NumberOf(const QString& text, double* value) {
  const QString number = myVBNormal().SqlNumValue(text);
  bool ok = false;
  *value = number.toDouble(&ok);
  return ok && std::isfinite(*value);
}

// Stops at the end of the shorter list. When ruleOf returns false the value is skipped altogether,
// the digit test included.
Refusal First(const QStringList& fields, const QStringList& texts,
              const std::function<bool(const QString& field, Rule* rule)>& ruleOf) {
  for (qsizetype i = 0; i < fields.size() && i < texts.size(); ++i) {
    Rule rule;
    if (!ruleOf(fields[i], &rule)) continue;
    QString text = Check(fields[i], texts[i], rule);
    // Runs only after the rule has accepted the text, so a length message takes precedence. "12a"
    // fits a text column of size 10 but is refused here for a card number.
    if (text.isEmpty() && DigitsOnly(fields[i]) && !AllDigits(texts[i]))
      text = Message(fields[i], QStringLiteral("必须是数字！"));
    if (!text.isEmpty()) return {fields[i], text};
  }
  return {};
}

}  // namespace

// A missing column or a type not listed keeps the default kind Any, which Check accepts without
// looking at the text.
Rule ColumnRule(const ado::Field& column) {
  Rule r;
  if (column.IsNothing()) return r;
  switch (column.Type()) {
    case ado::adTinyInt: return IntegerRule(-128, 127);
    case ado::adUnsignedTinyInt: return IntegerRule(0, 255);
    case ado::adSmallInt: return IntegerRule(-32768, 32767);
    case ado::adInteger: return IntegerRule(-2147483648.0, 2147483647.0);
    // Kept just inside the 64-bit limits of about 9.223e18, so that the casts to qint64 in Check's
    // range message can't overflow.
    case ado::adBigInt: return IntegerRule(-9.2e18, 9.2e18);
    case ado::adSingle:
    case ado::adDouble:
    case ado::adCurrency:
    case ado::adDecimal:
    case ado::adNumeric: r.kind = Rule::Real; return r;
    case ado::adDate:
    case ado::adDBDate:
    case ado::adDBTimeStamp: r.kind = Rule::Date; return r;
    case ado::adBSTR:
    case ado::adChar:
    case ado::adWChar:
    case ado::adVarChar:
    case ado::adVarWChar:
      r.kind = Rule::Text;
      r.width = column.DefinedSize();
      return r;
    case ado::adLongVarChar:
    case ado::adLongVarWChar: r.kind = Rule::Text; return r;  // a memo: no limit
    default: return r;
  }
}

Rule LayerFieldRule(const mo::TableDesc& table, int index) {
  Rule r;
  if (index < 0 || index >= table.FieldCount()) return r;
  switch (table.FieldType(index)) {
    case mo::moString:
      r.kind = Rule::Text;
      r.bytes = true;
      r.width = table.FieldLength(index);
      break;
    case mo::moLong:
    case mo::moDouble:
      // The scale decides, not the field type: a moDouble field with no decimals is treated as
      // Integer.
      r.kind = table.FieldScale(index) > 0 ? Rule::Real : Rule::Integer;
      // The length stands in when the table gives no precision. The open range below leaves the
      // width as the real limit.
      r.width = table.FieldPrecision(index) > 0 ? table.FieldPrecision(index) : table.FieldLength(index);
      r.decimals = table.FieldScale(index);
      r.minimum = -std::numeric_limits<double>::max();
      r.maximum = std::numeric_limits<double>::max();
      break;
    case mo::moDate: r.kind = Rule::Date; break;
    default: break;
  }
  return r;
}

// Tests run from cheap to specific: empty text, then text length or date, then number. For numbers
// a positive width means a dBase field, judged by its written text; otherwise an Integer is judged
// by wholeness and range, and a Real only has to be a finite number.
QString Check(const QString& field, const QString& text, const Rule& rule) {
  if (text.isEmpty()) return QString();
  switch (rule.kind) {
    case Rule::Any: return QString();
    case Rule::Text: {
      if (rule.width <= 0) return QString();
      // "林地" is 2 characters but 4 GBK bytes, so a width of 3 accepts it in a table column and
      // refuses it in a layer field.
      const qint64 size = rule.bytes ? vb::ansi::ByteLen(text) : text.size();
      if (size <= rule.width) return QString();
      return Message(field, QStringLiteral("不能超过%1个%2！")
                                .arg(rule.width)
                                .arg(rule.bytes ? QStringLiteral("字节") : QStringLiteral("字符")));
    }
    case Rule::Date:
      return vb::IsDate(text) ? QString() : Message(field, QStringLiteral("必须是日期！"));
    case Rule::Integer:
    case Rule::Real: break;
  }
  double value = 0;
  // Blanks alone are refused here, while a truly empty text has already passed above.
  if (text.trimmed().isEmpty() || !NumberOf(text, &value))
    return Message(field, QStringLiteral("必须是数字！"));
  // A dBase number field holds the number's text in its width; an integer
  // field rounds what it is given, as its writer does.
  if (rule.width > 0) {
    // The text is measured after rounding, since rounding can add a digit: 999.5 becomes "1000"
    // and no longer fits a width of 3. A minus sign takes up a place too.
    const QString written = rule.decimals > 0 ? QString::number(value, 'f', rule.decimals)
                                              : QString::number(std::llround(value));
    // llround has no usable result beyond the long long range, so huge values are refused whatever
    // text came out.
    if (std::fabs(value) >= 9e18 || written.size() > rule.width) {
      // The decimals and their point are taken off the width. With width 8 and 2 decimals,
      // 12345.678 is written "12345.68" and fits; 123456.7 becomes "123456.70", 9 characters, and
      // the message allows 8 - 3 = 5 whole digits.
      const qint64 whole = rule.width - (rule.decimals > 0 ? rule.decimals + 1 : 0);
      return Message(field, QStringLiteral("的整数部分不能超过%1位！").arg(std::max<qint64>(whole, 0)));
    }
    return QString();
  }
  if (rule.kind == Rule::Integer) {
    if (value != std::floor(value)) return Message(field, QStringLiteral("必须是整数！"));
    if (value < rule.minimum || value > rule.maximum)
      return Message(field, QStringLiteral("必须在%1到%2之间！")
                                .arg(qint64(rule.minimum))
                                .arg(qint64(rule.maximum)));
  }
  return QString();
}

Refusal TableRefusal(VBDbOper& db, const QString& table, const QStringList& fields,
                     const QStringList& texts) {
  ado::Recordset columns;
  // The condition is never true, so the query brings back the column definitions without reading
  // rows.
  if (!db.Query(QStringLiteral("select * from [") + table + QStringLiteral("] where 1=0"),
                QVariantList{}, columns, true) ||
      columns.IsNothing())
    return {};  // the write fails on the same table and says so
  // Capturing columns by reference is fine because First calls the lambda only before it returns.
  return First(fields, texts, [&columns](const QString& field, Rule* rule) {
    if (field.isEmpty() || field.contains(QLatin1Char(']'))) return false;
    const ado::Field column = columns.Fields(field);
    if (column.IsNothing()) return false;
    *rule = ColumnRule(column);
    return true;
  });
}

Refusal RecordRefusal(const VBSQL& record) {
  if (!record.Database()) return {};
  return TableRefusal(*record.Database(), record.TableName(), record.FieldNames(), record.Values());
}

Refusal LayerRefusal(const mo::MapLayer* layer, const QStringList& fields, const QStringList& texts) {
  QList<QStringList> sources;
  // Each field is its own single source, which reduces this overload to the general one below.
  for (const QString& field : fields) sources << QStringList{field};
  return LayerRefusal(layer, fields, sources, texts);
}

Refusal LayerRefusal(const mo::MapLayer* layer, const QStringList& fields,
                     const QList<QStringList>& sources, const QStringList& texts) {
  if (!layer || !layer->GeoDataset()) return {};
  const mo::TableDesc table = layer->GeoDataset()->TableDesc();
  const QString standard = QStringLiteral("林相图层");
  const QString type = MoLayerStandard::GeometryWord(layer->ShapeType());
  // names and aliases are parallel: the layer field names[i] is filled from the view column
  // aliases[i]. FeatureValues::Set in PatchData.cpp copies by the same pairs and also skips the
  // 变更登记 fields, so the two must change together.
  const QStringList names = myMoLayerStandard().GetIndeedFields(standard, type);
  const QStringList aliases = myMoLayerStandard().GetAliasFields(standard, type);
  for (qsizetype v = 0; v < fields.size() && v < texts.size() && v < sources.size(); ++v) {
    // The layer fields filled from these columns (the registry sync's pairs).
    for (qsizetype i = 0; i < names.size() && i < aliases.size(); ++i) {
      if (!sources[v].contains(aliases[i]) || names[i].contains(QStringLiteral("变更登记")))
        continue;
      const int index = table.IndexOf(names[i]);
      if (index < 0) continue;
      // One value at a time, under the caller's field name: a 承包方 field too narrow for a
      // household's name is reported as 单位或个人. The card number's digit test therefore also goes by
      // the caller's name.
      const Refusal refused = First({fields[v]}, {texts[v]}, [&](const QString&, Rule* rule) {
        *rule = LayerFieldRule(table, index);
        return true;
      });
      if (!refused.IsEmpty()) return refused;
    }
  }
  return {};
}

Refusal HouseholdLayerRefusal(const QList<const mo::MapLayer*>& layers, const QStringList& fields,
                              const QStringList& texts) {
  // The household's columns that 视图_林相图层 gives the layers, each with
  // the columns of the view it is copied into.
  static const QList<QPair<QString, QStringList>> kIntoLayers = {
      {QStringLiteral("单位或个人"),
       {QStringLiteral("单位或个人"), QStringLiteral("承包方"), QStringLiteral("林地所有权权利人"),
        QStringLiteral("林地使用权权利人"), QStringLiteral("森林或林木所有权权利人"),
        QStringLiteral("森林或林木使用权权利人")}},
      {QStringLiteral("法定代表人"), {QStringLiteral("法定代表人")}},
      {QStringLiteral("身份证编号"), {QStringLiteral("身份证编号")}},
      {QStringLiteral("一卡通号"), {QStringLiteral("一卡通号")}},
      {QStringLiteral("通讯地址"), {QStringLiteral("通讯地址")}},
  };
  QStringList checked, values;
  QList<QStringList> sources;
  // Columns missing from fields are passed over. The three lists grow together, so index i means
  // the same value in each, in the order of kIntoLayers rather than of fields.
  for (const auto& [column, into] : kIntoLayers) {
    const qsizetype at = fields.indexOf(column);
    if (at < 0 || at >= texts.size()) continue;
    checked << fields[at];
    values << texts[at];
    sources << into;
  }
  // The first layer with a misfit decides; later layers are not looked at.
  for (const mo::MapLayer* layer : layers) {
    const Refusal bad = LayerRefusal(layer, checked, sources, values);
    if (!bad.IsEmpty()) return bad;
  }
  return {};
}

}  // namespace FieldCheck
