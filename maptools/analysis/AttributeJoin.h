#pragma once
// The runs of the attribute join window, over layers and plain values: the
// dynamic join (rows of key and value into the features with that key), the
// fixed join (a fixed text, another field or a value from the shape into the
// features that meet a condition) and the layer join (a field of one layer
// into the features of another at the same place). A run sets each value in
// the layer's records as it goes and writes the layer's files once, at its
// end; the values set before a failure are written too and stay.
//
// On a layer of the open project's patches (林区, 林带) that write is one
// unit of work of the register (a stop leaves the files with all of the
// run's values or none), only with a role the program knows, and never into
// the patch key 图斑编号. A text wider than its field is refused rather than
// cut.

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class VBProgressBar;
namespace mo {
class MapLayer;
class Recordset;
class Shape;
}  // namespace mo

namespace AttributeJoin {

enum class Outcome { Done, Failed };

// One row of the dynamic join: its key and its value.
using Row = std::pair<QString, QString>;

// Each row's value into the features of `layer` whose `keyField` equals the
// key (a text field compares the text, another field the number the key
// reads as; a key that is no number finds none), narrowed by `condition`
// when it is not blank. More than 32,767 rows fail before anything is
// written.
Outcome Dynamic(const mo::MapLayer& layer, const QString& keyField, const QString& fillField,
                const QString& condition, const std::vector<Row>& rows, VBProgressBar& progress);

enum class ValueKind { FixedText, AreaSquareMetres, AreaMu, Perimeter, FieldValue, FourBoundaries };

// `field` of every feature that meets `condition` (as entered; empty: all)
// set by `kind`: `text`, the area, the perimeter or length, the value of
// `sourceField`, or the four-boundary text. A shape the kind does not cover
// keeps its value.
Outcome Fixed(const mo::MapLayer& layer, const QString& field, const QString& condition, ValueKind kind,
              const QString& text, const QString& sourceField, VBProgressBar& progress);

// `sourceField` of each feature of `source` into `targetField` of the
// features of `target` that hold it (a point) or whose centroid it holds (a
// line or polygon), in the source's order. No target (an image layer) fails.
Outcome Layers(const mo::MapLayer& source, const QString& sourceField, const mo::MapLayer* target,
               const QString& targetField, VBProgressBar& progress);

// The four-boundary text of a line or polygon: "东至:", "南至:", "西至:",
// "北至:" lines (joined by LF) with the latitude and longitude of the
// easternmost, southernmost, westernmost and northernmost vertex in WGS 84
// (on the layer's system; as they are without one); a coordinate of 0 has
// no degree text. False when the shape has no vertex within ±99,999,999 on
// an axis.
bool FourBoundaryText(const mo::MapLayer* layer, const mo::Shape& shape, QString* text);

// Sets `field` of the current record of `rs` to `value` and writes the
// layer. False when the layer (or the register) refuses it.
bool WriteValue(const std::shared_ptr<mo::Recordset>& rs, const QString& field, const QVariant& value);

}  // namespace AttributeJoin
