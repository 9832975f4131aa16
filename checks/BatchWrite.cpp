/*
 * Turns an edited text into a typed value and writes it to a list of records with one statement
 * text, run once per id. The caller first converts with ColumnValue, then hands the values to
 * SetEach, whose closing Finish decides whether the run as a whole is kept.
 */
#include "checks/BatchWrite.h"

#include <QDate>
#include <QLocale>

#include "platform/vb/Conversion.h"
#include "registry/RegisterRun.h"

namespace BatchWrite {

QVariant ColumnValue(const QString& text, const FieldCheck::Rule& rule) {
  switch (rule.kind) {
    case FieldCheck::Rule::Integer:
    case FieldCheck::Rule::Real:
      if (text.trimmed().isEmpty()) return QVariant();
      // Read in the C locale, so the decimal mark is a point whatever the system's language.
      return QLocale::c().toDouble(text.trimmed());
    case FieldCheck::Rule::Date: {
      bool ok = false;
      const QDateTime d = vb::CDate(text, &ok);
      return ok ? QVariant(d.date()) : QVariant();
    }
    default:
      return text;
  }
}

bool SetEach(const QString& table, const QStringList& fields, const QVariantList& values,
             const QString& key, const QStringList& ids, const std::function<void()>& step,
             const std::function<void()>& written) {
  QStringList sets;
  for (const QString& f : fields) sets << QStringLiteral("[%1]=?").arg(f);
  const QString sql = QStringLiteral("update [%1] set %2 where [%3]=?").arg(table, sets.join(QLatin1Char(',')), key);
  RegisterRun run;
  if (!run.Open()) return false;
  QVariantList params = values;
  // The last place belongs to the key: two fields give "set [a]=?,[b]=? where [k]=?", and the loop
  // changes just the third value.
  params << QVariant();
  for (const QString& id : ids) {
    params.last() = id;
    run.Exec(sql, params);
    if (step) step();
  }
  if (written) written();
  return run.Finish(QStringLiteral("这些记录"), QString());
}

}  // namespace BatchWrite
