#pragma once
// Bar charts over a map: one group of vertical bars per feature of a feature
// layer, one bar per chosen field, its height proportional to the feature's
// value divided by the field's largest value on the layer, the group standing
// on the feature's centre. MoChart takes its layer, fields, colours and bar
// size from its host through Ini; the window frmMoChart draws the same bars
// from its own choices (the functions of barchart are their one drawing).
// Both draw after every layer the map draws, so the bars end up on top.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "platform/mo/Polygon.h"
#include "platform/mo/Symbol.h"

namespace mo {
class Map;
class Recordset;
}  // namespace mo

namespace barchart {

// The largest numeric value of `field` over the records, starting at 0, so
// that negative values never lower it and a field without positive values
// gives 0. 0 as well for a field the records do not have.
double FieldMaximum(mo::Recordset& records, const QString& field);

// A bar's height in control units: value × full height ÷ maximum, rounded
// half to even; 0 for a value that is no number (NULL, text). Nothing when it
// cannot be computed: a maximum of 0 under a number, or a height beyond 32
// bits.
std::optional<qint32> BarHeight(const QVariant& value, qint32 fullHeight, double maximum);

// Map units per control unit across and up the map's current view.
struct ViewScale {
  double sx = 0, sy = 0;
};
ViewScale ScaleOf(const mo::Map& map);

// Every bar of every record, from the first record, fields in order: `bar`
// receives the bar's polygon (map units) and the field's position. Field i
// takes maxima[i]; a field without a maximum, a field the records do not
// have and a bar whose height cannot be computed give no bar, the others
// are given as usual. Records without a feature centre are passed over.
void EachBar(mo::Recordset& records, const QStringList& fields, const std::vector<double>& maxima,
             qint32 width, qint32 height, const ViewScale& scale,
             const std::function<void(const mo::Polygon&, int)>& bar);

// EachBar drawn on the map (inside its drawing event) with symbols[i] for
// field i (a field without a symbol draws nothing).
void DrawBars(mo::Map& map, mo::Recordset& records, const QStringList& fields,
              const std::vector<mo::Symbol>& symbols, const std::vector<double>& maxima, qint32 width,
              qint32 height);

// For each field in order: a new map symbol of the colour at the same
// position (every other property the map's default) and the field's maximum
// over the records.
struct Series {
  std::vector<mo::Symbol> symbols;
  std::vector<double> maxima;
};
Series SeriesOf(mo::Recordset& records, const QStringList& fields, const std::vector<int>& colors);

}  // namespace barchart

class MoChart : public QObject {
  Q_OBJECT
 public:
  explicit MoChart(QObject* parent = nullptr);
  ~MoChart() override;

  // Binds the map and keeps the layer, a copy of the fields, the bar width and
  // the height of a bar at the field's maximum (control units, twips); then
  // builds each field's symbol from the colour at the same position and the
  // fields' maxima over the layer. Those stay unbuilt (no bars) when the layer
  // index is below 0 or names no feature layer, or when the two lists differ
  // in length. Draws nothing until Show and does not redraw.
  void Ini(mo::Map* myMap, int myLayerIndex, const QStringList& myChartFields, const std::vector<int>& myColors,
           qint32 myWidth, qint32 myHeight);
  // Sets or clears the shown flag and redraws a bound map.
  void Show();
  void Hide();
  bool Shown() const { return mShown; }
  // The maxima Ini computed, one per field (empty when unbuilt).
  const std::vector<double>& Maxima() const { return mMaxima; }

 private:
  void Map1_AfterLayerDraw();

  QPointer<mo::Map> mMap;
  QMetaObject::Connection mDraw;
  int mLayerIndex = -1;
  QStringList mFields;
  std::vector<mo::Symbol> mSymbols;
  std::vector<double> mMaxima;
  qint32 mWidth = 0, mHeight = 0;
  bool mShown = false;
};
