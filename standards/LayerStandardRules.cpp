/*
 * Measures and cuts text by its ANSI byte length, and finds the shipped template layers that a
 * planned change of standards would break. ShippedLayersBrokenBy opens each template whose
 * standard is in the planned list and compares its table twice through Matches: with the fields
 * StandardFields reads now and with the planned ones. The database is only read, so it must still
 * hold the old state of the standard when the call is made.
 */
#include "standards/LayerStandardRules.h"

#include <QFileInfo>
#include <QSet>

#include "data/VBDbOper.h"
#include "map/core/MoNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/App.h"

namespace LayerStandardRules {

namespace {

// The template layers of a new project and the standard each must match.
struct ShippedLayer {
  const char* file;
  const char* standard;
  const char* type;
};
constexpr ShippedLayer kShipped[] = {
    {"林区.shp", "林相图层", "面"},
    {"林带.shp", "林相图层", "线"},
};

// The rule of the project check: as many rows as fields, and every row's name
// among the layer's field names (exactly).
bool Matches(const QStringList& rows, const mo::TableDesc& t) {
  if (rows.size() != t.FieldCount()) return false;
  QSet<QString> names;
  for (int i = 0; i < t.FieldCount(); ++i) names.insert(t.FieldName(i));
  // Order does not count: rows B, A match a layer with fields A, B.
  for (const QString& row : rows)
    if (!names.contains(row)) return false;
  return true;
}

}  // namespace

int AnsiLength(const QString& text) { return int(vb::ansi::ByteLen(text.trimmed())); }

QString AnsiLeft(const QString& text, int limit) {
  // Outer blanks are not counted, so ten letters and a trailing space pass a limit of 10 and come
  // back with the space.
  if (AnsiLength(text) <= limit) return text;
  QString kept;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString next = kept + text.mid(i, step);
    // With limit 10, six Chinese characters stop at the sixth: five make 10 bytes, six would make
    // 12.
    if (AnsiLength(next) > limit) break;
    kept = next;
    i += step;
  }
  return kept;
}

QStringList StandardFields(VBDbOper& db, const QString& name, const QString& type) {
  QStringList out;
  ado::Recordset rs;
  if (!db.Query(QStringLiteral("select 字段名称 from 图层标准 where 图层名称=? and 图层类型=? "
                               "order by 字段序号"),
                QVariantList{name, type}, rs, false))
    return out;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    out << rs.Fields(QStringLiteral("字段名称")).Value().toString();
  return out;
}

QStringList ShippedLayersBrokenBy(VBDbOper& db, const std::vector<StandardAfter>& after) {
  QStringList broken;
  const QString model = vb::App::Path() + QStringLiteral("/Model/");
  for (const ShippedLayer& layer : kShipped) {
    const QString standard = QString::fromUtf8(layer.standard);
    const QString type = QString::fromUtf8(layer.type);
    const StandardAfter* changed = nullptr;
    // The loop runs to the end, so the last entry for the same pair counts.
    for (const StandardAfter& a : after)
      if (a.name == standard && a.type == type) changed = &a;
    if (!changed) continue;
    const QString path = model + QString::fromUtf8(layer.file);
    if (!QFileInfo::exists(path)) continue;
    const RecordsetPtr rs = myMoNormal().PathToRecordset(path);
    if (!rs) continue;
    const mo::TableDesc t = rs->TableDesc();
    // A template that already fails its standard is not reported, since the change does not cause
    // that.
    if (Matches(StandardFields(db, standard, type), t) && !Matches(changed->fields, t))
      broken << QString::fromUtf8(layer.file) + QStringLiteral("(") + standard +
                    QStringLiteral("-") + type + QStringLiteral(")");
  }
  return broken;
}

}  // namespace LayerStandardRules
