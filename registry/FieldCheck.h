#pragma once
// The check of typed values against the columns and fields they are written
// to, before anything is written. A project table's column takes what its
// type holds: a whole number within its range (Int, Long), a number (Double),
// a date, or a text of at most its size in characters, as Jet counts them
// (VarChar(n)). A field of a project layer's dBase table takes a text of at
// most its width in GBK bytes (C), a number whose text fits its width with
// its decimals (N), or a date (D). A card number (一卡通号) takes digits only.
//
// A refusal names the field as the window shows it, in the windows' style:
// "提示:单位或个人不能超过255个字符！", "提示:株数必须是数字！".

#include <QList>
#include <QString>
#include <QStringList>

class VBDbOper;
class VBSQL;
namespace ado {
class Field;
}
namespace mo {
class MapLayer;
class TableDesc;
}  // namespace mo

namespace FieldCheck {

// What a column or a field takes.
struct Rule {
  enum Kind { Any, Text, Integer, Real, Date };
  Kind kind = Any;
  // Text: the most characters (GBK bytes when `bytes`), 0 for no limit.
  // Integer and Real in a dBase field: the characters of the number's text.
  qint64 width = 0;
  bool bytes = false;
  int decimals = 0;  // dBase number fields: the decimals the text carries
  // Integer columns: the range of the stored number.
  double minimum = 0;
  double maximum = 0;
};

// A refused value: the field and the message; empty when every value fits.
struct Refusal {
  QString field;
  QString text;
  bool IsEmpty() const { return text.isEmpty(); }
};

// The rule of a column of a project table, from its ADO type and size.
Rule ColumnRule(const ado::Field& column);
// The rule of field `index` of a layer's dBase table.
Rule LayerFieldRule(const mo::TableDesc& table, int index);
// The message for `text` in the field `field` under `rule`; "" when it fits.
// An empty text always fits (it is written as NULL).
QString Check(const QString& field, const QString& text, const Rule& rule);

// The first of the values (`texts`, parallel to `fields`) that its column of
// `table` on `db` refuses. A field the table lacks is left to the write,
// which reports it.
Refusal TableRefusal(VBDbOper& db, const QString& table, const QStringList& fields,
                     const QStringList& texts);
// The same for the record that VBSQL collected from a window.
Refusal RecordRefusal(const VBSQL& record);
// The first of the values that the field of the project layer `layer` filled
// from it (by the layer standard 林相图层 of the layer's shape) refuses. A
// null layer, or a field the layer lacks, refuses nothing.
Refusal LayerRefusal(const mo::MapLayer* layer, const QStringList& fields,
                     const QStringList& texts);
// The same for values that reach the layer through other columns too:
// value i is checked against the layer fields filled from each column of
// `sources[i]` (e.g. a household's name, copied into the contract's 承包方),
// and a refusal names `fields[i]`.
Refusal LayerRefusal(const mo::MapLayer* layer, const QStringList& fields,
                     const QList<QStringList>& sources, const QStringList& texts);
// The first of a household's values (columns of 林户 in `fields`) that a
// field of one of the project layers `layers` refuses: the layers take them
// once the household has patches (its name also as the contract's 承包方 and
// the holder of its rights). Null layers refuse nothing.
Refusal HouseholdLayerRefusal(const QList<const mo::MapLayer*>& layers, const QStringList& fields,
                              const QStringList& texts);

}  // namespace FieldCheck
