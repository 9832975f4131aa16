/*
 * Bars are made in two stages. Ini computes a symbol and a maximum per field once; each drawing
 * event then walks the records again and turns current values into polygons through EachBar, which
 * hands them to a callback. Fields, symbols and maxima are matched by position, so their order
 * must agree. The walks move the recordset's cursor and leave it at the end.
 */
#include "maptools/thematic/MoChart.h"

#include "maptools/thematic/FeatureAnchor.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Conversion.h"

namespace barchart {

double FieldMaximum(mo::Recordset& records, const QString& field) {
  double maximum = 0;
  const mo::Field f = records.Fields(field);
  if (f.IsNothing()) return maximum;
  // The field object follows the cursor, so the same f reads a new value after each MoveNext.
  // Values -5, 12 and NULL give 12.
  for (records.MoveFirst(); !records.Eof(); records.MoveNext()) {
    const QVariant v = f.Value();
    if (vb::IsNumeric(v)) maximum = std::max(maximum, vb::CDbl(v));
  }
  return maximum;
}

std::optional<qint32> BarHeight(const QVariant& value, qint32 fullHeight, double maximum) {
  // Tested before the maximum, so a value that is no number gives 0 even when the maximum is 0.
  if (!vb::IsNumeric(value)) return 0;
  if (maximum == 0) return std::nullopt;
  bool ok = false;
  // Value 30, full height 1000 and maximum 80 give 375; value 5 with maximum 16 gives 312.5,
  // rounded to 312.
  const qint32 h = vb::CLng(vb::CDbl(value) * fullHeight / maximum, &ok);
  if (!ok) return std::nullopt;
  return h;
}

ViewScale ScaleOf(const mo::Map& map) {
  const mo::Rectangle e = map.Extent();
  const double w = map.WidthTwips(), h = map.HeightTwips();
  // A map without a size would mean dividing by zero; the default scale of 0 gives bars without
  // width or height.
  if (w <= 0 || h <= 0) return {};
  return {(e.Right() - e.Left()) / w, (e.Top() - e.Bottom()) / h};
}

void EachBar(mo::Recordset& records, const QStringList& fields, const std::vector<double>& maxima,
             qint32 width, qint32 height, const ViewScale& scale,
             const std::function<void(const mo::Polygon&, int)>& bar) {
  const int n = int(fields.size());
  if (n == 0) return;
  std::vector<mo::Field> values;
  values.reserve(n);
  for (const QString& name : fields) values.push_back(records.Fields(name));
  const mo::Field shape = records.Fields(QStringLiteral("shape"));
  const double w = width * scale.sx;
  for (records.MoveFirst(); !records.Eof(); records.MoveNext()) {
    const std::optional<mo::Point> centre = FeatureAnchor(shape);
    if (!centre) continue;
    const double cx = centre->X(), cy = centre->Y();
    for (int i = 0; i < n; ++i) {
      // A skipped field still keeps its place, because the position below depends on i alone.
      if (values[i].IsNothing() || i >= int(maxima.size())) continue;
      const std::optional<qint32> h = BarHeight(values[i].Value(), height, maxima[i]);
      if (!h) continue;
      const double k = *h * scale.sy;
      // Centres the group on cx: with three fields, w 20 and cx 100 the bars start at 70, 90 and
      // 110 and end at 130. A negative height puts the bar below cy.
      const double x0 = cx - n * w / 2 + i * w;
      bar(mo::Polygon(mo::Points{mo::Point(x0, cy), mo::Point(x0 + w, cy), mo::Point(x0 + w, cy + k),
                                 mo::Point(x0, cy + k)}),
          i);
    }
  }
}

void DrawBars(mo::Map& map, mo::Recordset& records, const QStringList& fields,
              const std::vector<mo::Symbol>& symbols, const std::vector<double>& maxima, qint32 width,
              qint32 height) {
  EachBar(records, fields, maxima, width, height, ScaleOf(map), [&](const mo::Polygon& p, int i) {
    if (i < int(symbols.size())) map.DrawShape(p, symbols[i]);
  });
}

Series SeriesOf(mo::Recordset& records, const QStringList& fields, const std::vector<int>& colors) {
  Series out;
  // Stops at the shorter list, so symbols and maxima have equal length.
  for (qsizetype i = 0; i < fields.size() && i < qsizetype(colors.size()); ++i) {
    mo::Symbol s;
    s.SetColor(colors[i]);
    out.symbols.push_back(s);
    out.maxima.push_back(FieldMaximum(records, fields[i]));
  }
  return out;
}

}  // namespace barchart

MoChart::MoChart(QObject* parent) : QObject(parent) {}
MoChart::~MoChart() = default;

void MoChart::Ini(mo::Map* myMap, int myLayerIndex, const QStringList& myChartFields,
                  const std::vector<int>& myColors, qint32 myWidth, qint32 myHeight) {
  // Reconnects only for a different map; a repeated Ini on the same one would otherwise add a
  // second connection and draw the bars twice.
  if (myMap != mMap) {
    QObject::disconnect(mDraw);
    mMap = myMap;
    if (myMap)
      mDraw = connect(myMap, &mo::Map::AfterLayerDraw, this, [this](int, bool, QPainter*) { Map1_AfterLayerDraw(); });
  }
  mLayerIndex = myLayerIndex;
  mFields = myChartFields;
  mWidth = myWidth;
  mHeight = myHeight;
  // Cleared before the checks below, so an early return leaves no bars from the previous call.
  mSymbols.clear();
  mMaxima.clear();
  if (!myMap || qsizetype(myColors.size()) != myChartFields.size()) return;
  const std::shared_ptr<mo::Recordset> records = FeatureRecords(*myMap, myLayerIndex);
  if (!records) return;
  barchart::Series series = barchart::SeriesOf(*records, myChartFields, myColors);
  mSymbols = std::move(series.symbols);
  mMaxima = std::move(series.maxima);
}

void MoChart::Show() {
  mShown = true;
  if (mMap) mMap->Refresh();
}

void MoChart::Hide() {
  mShown = false;
  if (mMap) mMap->Refresh();
}

void MoChart::Map1_AfterLayerDraw() {
  if (!mShown || !mMap) return;
  // Records are fetched anew for each drawing, while the maxima stay those of the last Ini.
  const std::shared_ptr<mo::Recordset> records = FeatureRecords(*mMap, mLayerIndex);
  if (!records) return;
  barchart::DrawBars(*mMap, *records, mFields, mSymbols, mMaxima, mWidth, mHeight);
}
