/*
 * Checks one extra text per point against the type and width of its target field, then appends the
 * points to a feature store as a single edit. Add runs ValueFault over all entries before the
 * first Append, remembers the id of each record it adds, and removes those records again if a
 * later Append or the final Commit fails.
 */
#include "editing/BatchPoints.h"

#include <QDate>
#include <QDateTime>
#include <QVariantList>

#include "coords/DegreeText.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Shape.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Conversion.h"

namespace BatchPoints {

namespace {

// Eight digits are read only as yyyyMMdd: "20240315" passes, and "20240230" fails because there is
// no such day. Other forms go through the VB date rules.
bool IsDateText(const QString& text) {
  const QString s = text.trimmed();
  QDate d;
  if (s.size() == 8 && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); }))
    d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
  else if (vb::IsDate(s))
    d = vb::CDate(s).date();
  return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

bool IsLogicalText(const QString& text) {
  static const QStringList words = {"t", "y", "true", "yes", "1", "f", "n", "false", "no", "0", "?"};
  return words.contains(text.trimmed().toLower());
}

QString RefusedText(int row, const QString& value, const QString& field, const QString& reason) {
  // The three texts go in with one arg call, so a "%3" typed by the user stays as it is instead of
  // being filled with the field name.
  return QStringLiteral("第%1行的附加字段“%2”不能写入字段“%3”：%4。\n没有保存任何点。")
      .arg(row)
      .arg(value, field, reason);
}

}  // namespace

QString ValueFault(const mo::TableDesc& table, int field, const QString& value) {
  if (value.isEmpty()) return QString();
  switch (table.FieldType(field)) {
    case mo::moLong:
    case mo::moDouble: {
      double v = 0;
      if (value.trimmed().isEmpty()) return QString();
      return DegreeText::NumberValue(value, v) ? QString() : QStringLiteral("不是数字");
    }
    case mo::moDate:
      if (value.trimmed().isEmpty()) return QString();
      return IsDateText(value) ? QString() : QStringLiteral("不是日期");
    case mo::moBoolean:
      if (value.trimmed().isEmpty()) return QString();
      return IsLogicalText(value) ? QString() : QStringLiteral("不是是/否值");
    default: {
      // Width counts bytes, not characters: six Chinese characters take 12 GBK bytes and do not
      // fit a width of 10. A width of 0 sets no limit.
      const int width = table.FieldLength(field);
      if (width > 0 && vb::ansi::ByteLen(value) > width)
        return QStringLiteral("长度超过字段宽度%1字节").arg(width);
      return QString();
    }
  }
}

Result Add(mo::FeatureStore& store, const std::vector<Entry>& entries, int field,
           const std::function<void(int row)>& step) {
  Result result;
  const mo::TableDesc& table = store.TableDesc();
  // An index past the last field means shapes only, just like -1.
  if (field >= table.FieldCount()) field = -1;
  const QString fieldName = field >= 0 ? table.FieldName(field) : QString();
  if (field >= 0)
    for (const Entry& e : entries) {
      const QString fault = ValueFault(table, field, e.Extra);
      if (fault.isEmpty()) continue;
      result.Row = e.Row;
      result.Message = RefusedText(e.Row, e.Extra, fieldName, fault);
      return result;
    }

  std::vector<int> added;
  added.reserve(entries.size());
  auto takeBack = [&] {
    for (int fid : added) store.Remove(fid);
  };
  // One null value per field, reused for all records; only the chosen slot changes, so the other
  // fields stay unset.
  QVariantList values;
  for (int i = 0; i < table.FieldCount(); ++i) values << QVariant();
  for (const Entry& e : entries) {
    if (field >= 0) values[field] = e.Extra;
    QString error;
    const int fid = store.Append(values, mo::Shape(e.Place), &error);
    if (fid < 0) {
      takeBack();
      result.Row = e.Row;
      result.Message = field >= 0 ? RefusedText(e.Row, e.Extra, fieldName, QStringLiteral("图层无法存入该值"))
                                  : QStringLiteral("第%1行的点无法写入图层。\n没有保存任何点。").arg(e.Row);
      return result;
    }
    added.push_back(fid);
    // Runs before Commit, so reaching the last row does not yet mean that anything is saved.
    if (step) step(e.Row);
  }
  QString error;
  if (!store.Commit(&error)) {
    takeBack();
    // Row stays 0, because no single entry is to blame.
    result.Message = QStringLiteral("保存失败,没有保存任何点！");
    if (!error.isEmpty()) result.Message += QChar(10) + error;
    return result;
  }
  // An empty list gets here too, after a Commit without new records.
  result.Saved = true;
  return result;
}

}  // namespace BatchPoints
