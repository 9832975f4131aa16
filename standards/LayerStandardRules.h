#pragma once
// Rules the standards editor keeps when it changes 图层标准: the length of a
// field name in the ANSI code page (a shapefile's table holds at most 10
// bytes of it), and the project template layers under Model (林区.shp and
// 林带.shp, which every new project copies and which project opening checks
// against 林相图层) that a change of their standard would make fail.

#include <QString>
#include <QStringList>
#include <vector>

class VBDbOper;

namespace LayerStandardRules {

// The longest field name a shapefile's table keeps, in ANSI bytes.
constexpr int kFieldNameBytes = 10;

// Bytes of the text in the ANSI code page, leading and trailing blanks left
// out: a Chinese character counts 2, any other character 1.
int AnsiLength(const QString& text);
// The longest leading part of the text whose AnsiLength is at most `limit`
// (never cut inside a character); the whole text when it is within it.
QString AnsiLeft(const QString& text, int limit);

// A standard as it would be after a change: its pair and its field names in
// order (none when the change removes the standard).
struct StandardAfter {
  QString name;
  QString type;
  QStringList fields;
};

// The template layers that match their standard now (read through `db`) and
// would not once the standards in `after` hold the given fields; each named
// as "林区.shp(林相图层-面)". Empty when nothing would fail.
QStringList ShippedLayersBrokenBy(VBDbOper& db, const std::vector<StandardAfter>& after);

// The field names of a standard, in 字段序号 order, read through `db`.
QStringList StandardFields(VBDbOper& db, const QString& name, const QString& type);

}  // namespace LayerStandardRules
