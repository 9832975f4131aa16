// The view side of the map helper: centring the map on features, the
// position text of the pointer, the scale, north arrow and corner texts, and
// drawing over the map (features with their vertex markers and numbers,
// selections, flashes) and layer labels.

#include <QFont>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <memory>
#include <vector>

#include "coords/MoProjection.h"
#include "map/core/MoNormal.h"
#include "map/display/MoDrawSymbol.h"
#include "platform/mo/Expression.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Renderers.h"
#include "platform/mo/Rings.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

const QString kErrorTitle = QStringLiteral("错误信息");

// ---- texts of the position
// ---------------------------------------------------

// Rounded half to even and written as plain digits.
QString WholeNumber(double v) {
  const double r = vb::Round(v, 0);
  return QString::number(r == 0 ? 0.0 : r, 'f', 0);  // no "-0"
}

// Whole-second degree text; exactly 0 is shown as nothing.
QString StatusDms(double v) { return v == 0 ? QString() : myMoProjection().ToDms(v); }

// ---- screen offsets
// ----------------------------------------------------------

// Map units per twip across and down the control; false when the map shows
// nothing or has no size.
bool UnitsPerTwip(const mo::Map &map, double *u, double *v) {
  // The outputs are written only on success, so callers start them at 0 and test the result. The
  // negated comparisons also turn away a size that is not a number. An extent 1000 units wide on a
  // control 5000 twips wide gives 0.2 units per twip across.
  const mo::Rectangle e = map.Extent();
  const double w = map.WidthTwips(), h = map.HeightTwips();
  if (e.IsEmpty() || !(w > 0) || !(h > 0)) return false;
  *u = e.Width() / w;
  *v = e.Height() / h;
  return true;
}

// `twips` across the screen in map units at the present scale.
double TwipsAcross(const mo::Map &map, double twips) {
  // Gives 0 when there is no usable scale. As a tolerance, 0 suppresses nothing, because the test
  // in Numbered is strictly "less than".
  double u = 0, v = 0;
  return UnitsPerTwip(map, &u, &v) ? u * twips : 0;
}

// Starts from the font a new symbol carries and changes only size and weight, so the family stays
// the symbol's default unless the caller replaces it afterwards, as DrawTextAtCenterBottom does.
mo::TextSymbol TextStyle(double pointSize, bool bold, int hAlign, int vAlign) {
  mo::TextSymbol t;
  t.SetColor(0);
  QFont f = t.Font();
  f.setPointSizeF(pointSize);
  f.setBold(bold);
  t.SetFont(f);
  t.SetHorizontalAlignment(hAlign);
  t.SetVerticalAlignment(vAlign);
  return t;
}

// The scale denominator as its digits, every digit after the second made
// "0"; empty when it cannot be computed.
QString ScaleDigits(const mo::Map &map) {
  const mo::Rectangle e = map.Extent();
  const float widthTwips = static_cast<float>(map.WidthTwips());  // single, as the control
  if (e.IsEmpty() || !(widthTwips > 0)) return QString();
  // Ground width over screen width, both in inches: 39.37 inches to the metre, so map units count
  // as metres, and 1440 twips to the inch. An extent 1000 wide on a control of 7200 twips gives
  // 39370 / 5 = 7874.
  const double raw = e.Width() * 39.37 / (double(widthTwips) / 1440.0);
  if (!std::isfinite(raw)) return QString();
  bool ok = false;
  const qint32 n = vb::CLng(QVariant(raw), &ok);  // half to even; out of range fails
  if (!ok) return QString();
  QString digits = QString::number(n);
  // The digits are cut, not rounded: 7874 becomes "7800" and 7990 becomes "7900". Values of one or
  // two digits stay as they are.
  if (digits.size() > 2) digits = digits.left(2) + QString(digits.size() - 2, u'0');
  return digits;
}

// ---- default symbols of the drawing
// --------------------------------------------

mo::Symbol DefaultPolygonSymbol() {
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetStyle(mo::moLightGrayFill);
  s.SetSize(1);
  s.SetColor(255);
  s.SetOutlineColor(16711680);
  return s;
}

mo::Symbol DefaultLineSymbol() {
  mo::Symbol s;
  s.SetSymbolType(mo::moLineSymbol);
  s.SetStyle(mo::moSolidLine);
  s.SetSize(1);
  s.SetColor(65280);
  return s;
}

mo::Symbol DefaultPointSymbol() {
  mo::Symbol s;
  s.SetSymbolType(mo::moPointSymbol);
  s.SetStyle(mo::moCircleMarker);
  s.SetSize(3);
  s.SetColor(255);
  s.SetOutlineColor(65280);
  return s;
}

// The vertex numbers: black, bold 7 pt, to the upper right of the vertex.
mo::TextSymbol NumberSymbol() { return TextStyle(7, true, mo::moAlignLeft, mo::moAlignBottom); }

// ---- the vertex walk
// -------------------------------------------------------------

struct Candidate {
  int index;  // in the combined vertex list
  mo::Point p;
};

// The vertex lists of a line or polygon (its parts in order) or of a point
// set, each with the number of its vertices that count: a ring's corners,
// without the closing vertex that repeats its first; none for other kinds.
std::vector<std::pair<const mo::Points *, qsizetype>> VertexLists(const mo::ShapeRef &shape) {
  // The pointers lead into the shape itself, so the result may be used only while the shape lives
  // and its parts are not changed.
  std::vector<std::pair<const mo::Points *, qsizetype>> lists;
  if (const mo::Polygon *p = shape.As<mo::Polygon>()) {
    // Leaving out the closing vertex keeps the first corner of a ring from getting a second marker
    // and number. It also means that a list may hold more vertices than the count stored beside
    // it.
    for (int i = 0; i < p->Parts().Count(); ++i)
      lists.emplace_back(&p->Parts().Item(i), mo::CornerCount(p->Parts().Item(i)));
  } else if (const mo::Line *l = shape.As<mo::Line>()) {
    for (int i = 0; i < l->Parts().Count(); ++i)
      lists.emplace_back(&l->Parts().Item(i), l->Parts().Item(i).Count());
  } else if (const mo::Points *pts = shape.As<mo::Points>()) {
    lists.emplace_back(pts, pts->Count());
  }
  return lists;
}

// Every stride-th vertex of the combined list, without copying the rest.
std::vector<Candidate> Candidates(const mo::ShapeRef &shape) {
  const auto lists = VertexLists(shape);
  qsizetype n = 0;
  for (const auto &l : lists) n += l.second;
  std::vector<Candidate> out;
  if (n == 0) return out;
  // Keeps the result to 100 candidates at most: 100 vertices give stride 1, 101 give stride 2 and
  // 51 candidates, 250 give stride 3 and 84 candidates. MoNormal::VertexStride repeats this
  // formula, so the two have to change together.
  const qsizetype stride = (n - 1) / 100 + 1;
  out.reserve(static_cast<size_t>((n - 1) / stride + 1));
  // Both count in the combined numbering: base is where the current list starts, next is the
  // vertex to take. next is not reset between lists, so the stride runs on across parts. With
  // parts of 151 and 100 vertices the stride is 3, the first part ends with vertex 150, and the
  // second starts at 153, its own position 2.
  qsizetype base = 0, next = 0;
  for (const auto &[list, count] : lists) {
    const std::vector<mo::Point> &v = list->Vertices();
    // An empty part has end equal to base, so the inner loop is skipped and next waits for the
    // following part.
    const qsizetype end = base + count;
    for (; next < end; next += stride)
      out.push_back({static_cast<int>(next), v[static_cast<size_t>(next - base)]});
    base = end;
  }
  return out;
}

// Which candidates get a number: one is left out when a numbered candidate
// before it lies strictly closer than the tolerance.
std::vector<bool> Numbered(const std::vector<Candidate> &c, double tolerance) {
  // Greedy, in vertex order: the first candidate is always marked, and only marked ones can
  // suppress later ones. With a tolerance of 10 and candidates at 0, 6 and 12 along a line, 6 is
  // dropped for being near 0, but 12 is kept, since 6 carries no number. Each candidate is
  // compared with those before it, which stays cheap because Candidates limits their count.
  std::vector<bool> marked(c.size(), false);
  for (size_t i = 0; i < c.size(); ++i) {
    bool near = false;
    for (size_t j = 0; j < i && !near; ++j)
      near = marked[j] && std::hypot(c[i].p.X() - c[j].p.X(), c[i].p.Y() - c[j].p.Y()) < tolerance;
    marked[i] = !near;
  }
  return marked;
}

// Markers (when `marker`) and numbers (when `number`) on the candidates.
void DrawVertices(mo::Map &map, const mo::ShapeRef &shape, const mo::Symbol *marker,
                  const mo::TextSymbol *number, double tolerance) {
  // The marker goes on each candidate, while the number appears only where Numbered allows it, so
  // crowded vertices still show their markers.
  const std::vector<Candidate> c = Candidates(shape);
  std::vector<bool> numbered;
  if (number) numbered = Numbered(c, tolerance);
  for (size_t i = 0; i < c.size(); ++i) {
    // The marker is drawn before the number of the same vertex, so that number is not covered by
    // its own marker.
    if (marker) map.DrawShape(c[i].p, *marker);
    // The test of number has to come first, because numbered stays empty when no numbers are
    // wanted. The text counts from 1, while the index counts from 0 over all parts.
    if (number && numbered[i]) map.DrawText(QString::number(c[i].index + 1), c[i].p, *number);
  }
}

bool IsLineOrPolygon(int type) {
  return type == mo::moShapeTypeLine || type == mo::moShapeTypePolygon;
}

// ---- centring
// --------------------------------------------------------------------

// Extents gathered by kind, and the kind of the last one seen.
struct Gathered {
  mo::Rectangle parts;   // lines and polygons
  mo::Rectangle points;  // points
  // 0 stands for no kind seen, and Show then does nothing.
  int lastKind = 0;

  // A kind other than line, polygon or point adds no extent but still becomes lastKind, so if it
  // comes last, Show leaves the map alone.
  void Add(int kind, const mo::Rectangle &extent) {
    if (IsLineOrPolygon(kind))
      parts = parts.Union(extent);
    else if (kind == mo::moShapeTypePoint)
      points = points.Union(extent);
    lastKind = kind;
  }
  // The last kind alone decides what is shown. After two polygons and then a point, the map is
  // centred on the points and the polygon extents are ignored. Lines and polygons set a new
  // extent, while points only move the centre and keep the scale, having no size to fit.
  void Show(mo::Map &map) const {
    if (IsLineOrPolygon(lastKind) && !parts.IsEmpty()) {
      // Scaling changes the rectangle in place, so it is done on a copy and the gathered extent
      // stays as it was.
      mo::Rectangle r = parts;
      r.ScaleRectangle(2);
      map.SetExtent(r);
    } else if (lastKind == mo::moShapeTypePoint && !points.IsEmpty()) {
      const mo::Point c = points.Center();
      map.CenterAt(c.X(), c.Y());
    }
  }
};

// What a failed search of the layer was about, for the error box.
QString SearchFailure(const mo::MapLayer &layer, const QString &expression) {
  // The search itself reports only that it failed, so the expression is taken through parsing and
  // then binding to the layer's field names to obtain a message. A syntax error shows up in the
  // first step, an unsuitable field name in the second. If neither leaves a text, a general one
  // with the expression is returned.
  QString error;
  mo::Expression e = mo::Expression::Parse(expression, &error);
  if (e.IsValid()) {
    QStringList names;
    if (const auto records = layer.Records()) {
      const mo::TableDesc t = records->TableDesc();
      for (int i = 0; i < t.FieldCount(); ++i) names << t.FieldName(i);
    }
    e.Bind(names, &error);
  }
  if (error.isEmpty()) error = QStringLiteral("图层无法查询: ") + expression;
  return error;
}

}  // namespace

// ---- centring and the pointer position
// ---------------------------------------------

std::optional<mo::Point> MoNormal::CenterPoint(const mo::Points &Points) const {
  // The centre of the bounding box, not the mean of the vertices: (0,0), (0,0) and (10,4) give
  // (5,2). An empty set has no centre and gives no value.
  if (Points.Count() == 0) return std::nullopt;
  const mo::Rectangle e = Points.Extent();
  return mo::Point(e.MinX() + (e.MaxX() - e.MinX()) / 2, e.MinY() + (e.MaxY() - e.MinY()) / 2);
}

QString MoNormal::SiteInfo(const mo::Map &Map1, double X, double Y,
                           std::optional<mo::Point> &SnapPoint, bool SimpleInfo) const {
  // SnapPoint works both ways. A point passed in is used and X and Y are ignored; an empty one is
  // filled from X and Y and handed back. A caller that keeps the same object for the next pointer
  // position must reset it first, or the old position is reported again.
  if (!SnapPoint) SnapPoint = Map1.ToMapPoint(X, Y);
  const mo::Point p = *SnapPoint;
  // SimpleInfo chooses whole numbers and degree text. Otherwise lengths and angles both go through
  // DegreeText::NumberText.
  auto number = [&](double v) { return SimpleInfo ? WholeNumber(v) : DegreeText::NumberText(v); };
  auto angle = [&](double v) { return SimpleInfo ? StatusDms(v) : DegreeText::NumberText(v); };

  // The map's own system object: its definition and the transformer to its
  // base are cached, so a mouse move builds no system.
  const mo::CoordSys cs = Map1.CoordinateSystem();
  // In a geographic system the map coordinates already are longitude and latitude, so nothing is
  // transformed.
  if (cs.IsGeoCoordSys())
    return QStringLiteral("Lo=") + angle(p.X()) + QStringLiteral(",La=") + angle(p.Y());
  const QString xy = QStringLiteral("X=") + number(p.X()) + QStringLiteral(",Y=") + number(p.Y());
  if (!cs.IsProjected()) return xy;
  const mo::GeoCoordSys geo = cs.AsProjCoordSys().GeoCoordSys();
  if (!geo.IsDefined()) return xy;
  // The transform works in place: the variables go in as projected x and y and come out as
  // longitude and latitude. p itself is kept, and if the transform fails the text falls back to X
  // and Y alone.
  double lon = p.X(), lat = p.Y();
  if (!mo::TransformXY(cs, mo::CoordSys(geo), &lon, &lat, 1)) return xy;
  return xy + QStringLiteral(",Lo=") + angle(lon) + QStringLiteral(",La=") + angle(lat);
}

// Starts with an empty snap point that is dropped afterwards, so the position comes from X and Y
// on each call.
QString MoNormal::SiteInfo(const mo::Map &Map1, double X, double Y, bool SimpleInfo) const {
  std::optional<mo::Point> none;
  return SiteInfo(Map1, X, Y, none, SimpleInfo);
}

void MoNormal::CenterShowPoint(mo::Map &myMap, const mo::Point &myPoint) const {
  myMap.CenterAt(myPoint.X(), myPoint.Y());
}

// X and Y are positions on the control and are converted to map units first. CenterShowPoint is
// the counterpart for a point already in map units.
void MoNormal::CenterShowSite(mo::Map &myMap, double X, double Y) const {
  const mo::Point p = myMap.ToMapPoint(X, Y);
  myMap.CenterAt(p.X(), p.Y());
}

void MoNormal::CenterShowMap(mo::Map &myMap) const {
  const mo::Rectangle e = myMap.Extent();
  if (e.IsEmpty()) return;
  const float x = static_cast<float>(e.Left() + e.Width() / 2);
  const float y = static_cast<float>(e.Top() + e.Height() / 2);
  CenterShowSite(myMap, x, y);
}

void MoNormal::CenterAtRecordset(mo::Map &Map1, const RecordsetPtr &Recordset1) const {
  // An empty recordset, or one already past its end, leaves the map and the cursor untouched.
  if (!Recordset1 || Recordset1->Eof()) return;
  mo::Recordset &rs = *Recordset1;
  const std::shared_ptr<mo::FeatureStore> store = rs.Store();
  // Fetched once before the loop and read again for each record, so the field object has to follow
  // the recordset's cursor.
  const mo::Field fid = rs.Fields(QStringLiteral("featureid"));
  Gathered g;
  // Runs from the current record, not from the first, so records before the cursor do not count.
  for (; !rs.Eof(); rs.MoveNext()) {
    // With a feature store, kind and extent are read by feature id and no mo::Shape has to be
    // taken from the record. Without one, the shape field supplies both. In either case a record
    // without geometry ends the method before the map is moved.
    if (store) {
      const int id = fid.Value().toInt();
      const mo::shp::Geometry &geometry = store->GeometryOf(id);
      if (geometry.IsNull()) return;
      g.Add(geometry.shapeType, store->ExtentOf(id));
    } else {
      const mo::Shape s = rs.Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
      if (s.IsNothing()) return;
      g.Add(s.ShapeType(), s.Extent());
    }
  }
  g.Show(Map1);
  // The loop leaves the cursor at the end, so it is put back to the first record for the caller.
  rs.MoveFirst();
}

void MoNormal::CenterAtFeatures(mo::Map &Map1, const std::vector<mo::Shape> &Polygons) const {
  if (Polygons.empty()) return;
  Gathered g;
  for (const mo::Shape &s : Polygons) {
    // An empty shape does not stop the loop, but it clears the last kind. A polygon followed by an
    // empty shape moves nothing, while an empty shape followed by a polygon shows the polygon.
    if (s.IsNothing()) {
      g.lastKind = 0;
      continue;
    }
    g.Add(s.ShapeType(), s.Extent());
  }
  g.Show(Map1);
}

void MoNormal::CenterAtFeature(mo::Map &Map1, const mo::ShapeRef &Object1) const {
  const int kind = Object1.ShapeType();
  if (IsLineOrPolygon(kind)) {
    const mo::Polygon *polygon = Object1.As<mo::Polygon>();
    // The kind is known to be line or polygon here, so a shape that is not a polygon is taken as a
    // line without a further test.
    mo::Rectangle r = polygon ? polygon->Extent() : Object1.As<mo::Line>()->Extent();
    if (r.IsEmpty()) return;
    r.ScaleRectangle(2);
    Map1.SetExtent(r);
  } else if (const mo::Point *p = Object1.As<mo::Point>()) {
    Map1.CenterAt(p->X(), p->Y());
  }
}

// ---- scale, compass and corner texts
// ---------------------------------------------

double MoNormal::GetScale(const mo::Map &Map1) const {
  // The value is the shortened one that DrawScale writes, such as 7800 for a computed 7874. 0
  // means that no scale could be computed.
  const QString digits = ScaleDigits(Map1);
  return digits.isEmpty() ? 0 : digits.toDouble();
}

void MoNormal::DrawScale(mo::Map &Map1) const {
  const QString digits = ScaleDigits(Map1);
  if (digits.isEmpty()) return;
  const mo::Rectangle e = Map1.Extent();
  // Anchored at the lower right corner and aligned to it, so the text runs inward.
  // DrawTextAtRightBottom uses the same corner, so the two texts would overlap.
  Map1.DrawText(QStringLiteral("比例尺 1:") + digits, mo::Point(e.MaxX(), e.MinY()),
                TextStyle(9, false, mo::moAlignRight, mo::moAlignBottom));
}

void MoNormal::DrawCompass(mo::Map &Map1) const {
  double u = 0, v = 0;
  if (!UnitsPerTwip(Map1, &u, &v)) return;
  const mo::Rectangle e = Map1.Extent();
  // The arrow is laid out in twips from the upper right corner, which keeps its size on screen the
  // same at any scale. Map y grows upwards, so moving down means subtracting. The tip lies 400
  // twips in and 400 down, the feet 600 twips below the tip and 150 to either side, and the notch
  // 400 below the tip.
  const double r = e.MaxX(), t = e.MaxY();
  const mo::Point tip(r - 400 * u, t - 400 * v);
  const mo::Point notch(r - 400 * u, t - 800 * v);
  const mo::Point left(r - 550 * u, t - 1000 * v);
  const mo::Point right(r - 250 * u, t - 1000 * v);

  mo::Symbol s;  // a solid fill, black outline
  s.SetSymbolType(mo::moFillSymbol);
  s.SetStyle(mo::moSolidFill);
  s.SetColor(0);
  s.SetOutlineColor(0);
  Map1.DrawShape(mo::Polygon(mo::Points{tip, left, notch}), s);
  // The same symbol is reused for the right half with only the fill changed, so the black outline
  // stays and the two halves form one arrow.
  s.SetColor(16777215);
  Map1.DrawShape(mo::Polygon(mo::Points{tip, right, notch}), s);
  // Bottom alignment places the letter above the tip, in the 400 twips left free there.
  Map1.DrawText(QStringLiteral("N"), tip,
                TextStyle(11, false, mo::moAlignCenter, mo::moAlignBottom));
}

void MoNormal::DrawTextAtRightTop(mo::Map &Map1, const QString &Text1) const {
  const mo::Rectangle e = Map1.Extent();
  if (e.IsEmpty()) return;
  Map1.DrawText(Text1, mo::Point(e.MaxX(), e.MaxY()),
                TextStyle(9, true, mo::moAlignRight, mo::moAlignTop));
}

void MoNormal::DrawTextAtRightBottom(mo::Map &Map1, const QString &Text1) const {
  const mo::Rectangle e = Map1.Extent();
  if (e.IsEmpty()) return;
  Map1.DrawText(Text1, mo::Point(e.MaxX(), e.MinY()),
                TextStyle(9, false, mo::moAlignRight, mo::moAlignBottom));
}

void MoNormal::DrawTextAtCenterBottom(mo::Map &Map1, const QString &Text1) const {
  double u = 0, v = 0;
  if (!UnitsPerTwip(Map1, &u, &v)) return;
  const mo::Rectangle e = Map1.Extent();
  mo::TextSymbol t = TextStyle(9, false, mo::moAlignCenter, mo::moAlignBottom);
  QFont f = t.Font();
  // TextStyle sets only size and weight, so the family is changed by taking the font out, editing
  // it and putting it back.
  f.setFamily(QStringLiteral("Times New Roman"));
  t.SetFont(f);
  // Centred on the width of the extent and raised 50 twips from the lower edge, a distance that
  // does not depend on the scale.
  Map1.DrawText(Text1, mo::Point(e.MinX() + e.Width() / 2, e.MinY() + 50 * v), t);
}

// ---- drawing features
// ------------------------------------------------------------

int MoNormal::VertexStride(int Count) { return Count > 0 ? (Count - 1) / 100 + 1 : 1; }

std::vector<int> MoNormal::NumberedVertices(const mo::ShapeRef &Feature1, double Tolerance) {
  // Uses the same two steps as DrawVertices, so the result matches the numbers that would be
  // drawn. The indices count from 0, while the drawn texts are one higher. Tolerance is in map
  // units, not twips.
  const std::vector<Candidate> c = Candidates(Feature1);
  const std::vector<bool> numbered = Numbered(c, Tolerance);
  std::vector<int> out;
  for (size_t i = 0; i < c.size(); ++i)
    if (numbered[i]) out.push_back(c[i].index);
  return out;
}

void MoNormal::DrawFeature(mo::Map &Map1, const mo::ShapeRef &Feature1,
                           std::optional<mo::Symbol> &FeatureSymbol,
                           std::optional<mo::Symbol> &PointSymbol,
                           std::optional<mo::TextSymbol> &TextSymbol1, bool ShowPoint,
                           bool ShowLable, int Range) const {
  // Symbols left empty are filled with defaults and handed back, so a caller that passes the same
  // objects again keeps them. A default made for a polygon is then also used for a following line,
  // since the choice by kind is made only while the symbol is empty.
  const int kind = Feature1.ShapeType();
  if (IsLineOrPolygon(kind)) {
    if (!FeatureSymbol)
      FeatureSymbol = kind == mo::moShapeTypePolygon ? DefaultPolygonSymbol() : DefaultLineSymbol();
    if (!PointSymbol) PointSymbol = DefaultPointSymbol();
    if (ShowLable && !TextSymbol1) TextSymbol1 = NumberSymbol();
    Map1.DrawShape(Feature1, *FeatureSymbol);
    // Range is in twips and is converted at the present scale, so numbers thin out by their
    // distance on screen: zooming in can bring back numbers that were left out.
    if (ShowPoint || ShowLable)
      DrawVertices(Map1, Feature1, ShowPoint ? &*PointSymbol : nullptr,
                   ShowLable ? &*TextSymbol1 : nullptr, TwipsAcross(Map1, Range));
  } else if (kind == mo::moShapeTypeMultipoint) {
    // Drawing the point set already puts a symbol on its points, so no extra vertex markers are
    // passed and ShowPoint and PointSymbol have no effect here.
    if (!FeatureSymbol) FeatureSymbol = DefaultPointSymbol();
    if (ShowLable && !TextSymbol1) TextSymbol1 = NumberSymbol();
    Map1.DrawShape(Feature1, *FeatureSymbol);
    if (ShowLable) DrawVertices(Map1, Feature1, nullptr, &*TextSymbol1, TwipsAcross(Map1, Range));
  } else if (kind == mo::moShapeTypePoint) {
    if (!FeatureSymbol) FeatureSymbol = DefaultPointSymbol();
    Map1.DrawShape(Feature1, *FeatureSymbol);
  }
}

void MoNormal::DrawFeature(mo::Map &Map1, const mo::ShapeRef &Feature1, bool ShowPoint,
                           bool ShowLable, int Range) const {
  // New empty symbols on each call, so the defaults fit the kind of this feature and nothing
  // carries over to the next.
  std::optional<mo::Symbol> feature, point;
  std::optional<mo::TextSymbol> text;
  DrawFeature(Map1, Feature1, feature, point, text, ShowPoint, ShowLable, Range);
}

void MoNormal::DrawFeatures(mo::Map &Map1, const std::vector<mo::Shape> &Features,
                            std::optional<mo::Symbol> &FeatureSymbol,
                            std::optional<mo::Symbol> &PointSymbol, bool ShowPoint,
                            bool ShowLable) const {
  // The last shape that has a kind sets the kind for the whole list. For a line, a polygon and an
  // empty shape it is polygon, and the line is then skipped when drawing.
  int kind = 0;
  for (auto it = Features.rbegin(); it != Features.rend() && kind == 0; ++it)
    kind = it->ShapeType();
  // Point sets are not handled here: if one decides the kind, nothing is drawn and the symbols
  // stay as passed.
  if (!IsLineOrPolygon(kind) && kind != mo::moShapeTypePoint) return;
  if (!FeatureSymbol) {
    FeatureSymbol = kind == mo::moShapeTypePolygon ? DefaultPolygonSymbol()
                    : kind == mo::moShapeTypeLine  ? DefaultLineSymbol()
                                                   : DefaultPointSymbol();
  }
  const bool vertices = IsLineOrPolygon(kind) && (ShowPoint || ShowLable);
  if (IsLineOrPolygon(kind) && !PointSymbol) PointSymbol = DefaultPointSymbol();
  const mo::TextSymbol number = NumberSymbol();
  // A fixed 300 twips, about a fifth of an inch on screen, converted once because the scale stays
  // the same during the loop.
  const double tolerance = TwipsAcross(Map1, 300);
  for (const mo::Shape &s : Features) {
    if (s.ShapeType() != kind) continue;  // empty or of another kind: skipped
    Map1.DrawShape(s, *FeatureSymbol);
    if (vertices)
      DrawVertices(Map1, s, ShowPoint ? &*PointSymbol : nullptr, ShowLable ? &number : nullptr,
                   tolerance);
  }
}

// ---- flashing and selections
// ---------------------------------------------------------

void MoNormal::FlashMap(mo::Map &myMap, int LayerIndex, double X, double Y, int flashCount) const {
  const mo::Layer layer = myMap.Layers().Item(LayerIndex);
  // Null for a layer that holds no features, such as an image layer; there is nothing to search
  // then.
  const mo::MapLayer *features = layer.AsMapLayer();
  if (!features) return;
  const mo::Point p = myMap.ToMapPoint(X, Y);
  // Three screen pixels turned into twips and then into map units, so the reach of a click stays
  // the same on screen at any scale. At 15 twips to the pixel that is 45 twips.
  const double tolerance = myMap.ToMapDistance(3 * vb::Screen::TwipsPerPixelX());
  const auto found = features->SearchByDistance(p, tolerance, QString());
  if (!found || found->Eof()) return;
  // Only the first record found is flashed, even if several features lie within reach.
  const mo::Shape s = found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
  if (!s.IsNothing()) myMap.FlashShape(s, flashCount);
}

void MoNormal::DrawSelect(mo::Map &myMap, int LayerIndex, const QString &Expression,
                          std::optional<mo::Symbol> &mySymbol) const {
  // An index outside the layers is passed over silently, while an image layer or a failed search
  // is reported to the user.
  if (LayerIndex < 0 || LayerIndex > myMap.Layers().Count() - 1) return;
  const mo::Layer layer = myMap.Layers().Item(LayerIndex);
  const mo::MapLayer *features = layer.AsMapLayer();
  if (!features) {
    vb::MsgBox(QStringLiteral("影像图层不能按条件查询！"), vb::vbCritical, kErrorTitle);
    return;
  }
  const auto found = features->SearchExpression(Expression);
  // No recordset means that the search failed, which differs from a recordset without records:
  // that is a valid answer and draws nothing.
  if (!found) {
    vb::MsgBox(SearchFailure(*features, Expression), vb::vbCritical, kErrorTitle);
    return;
  }
  // Filled before the test for records, so the caller gets a symbol back even when nothing
  // matched.
  if (!mySymbol) mySymbol = mo::Symbol();
  if (found->Eof()) return;
  myMap.DrawShape(*found, *mySymbol);
}

// ---- labels
// ----------------------------------------------------------------------

mo::Symbol MoNormal::CircleMarker(int size, int color, int outlineColor) {
  mo::Symbol s;
  s.SetSymbolType(mo::moPointSymbol);
  s.SetStyle(mo::moCircleMarker);
  s.SetSize(size);
  s.SetColor(color);
  s.SetOutline(true);
  s.SetOutlineColor(outlineColor);
  return s;
}

void MoNormal::CopyFontProperties(const QFont &from, QFont *to) {
  // A Qt font has its size either in points or in pixels, and the other getter returns -1. Copying
  // only the one that is set keeps the unit of the source font.
  if (from.pointSizeF() > 0)
    to->setPointSizeF(from.pointSizeF());
  else if (from.pixelSize() > 0)
    to->setPixelSize(from.pixelSize());
  to->setBold(from.bold());
  to->setItalic(from.italic());
  to->setFamily(from.family());
  to->setStrikeOut(from.strikeOut());
  to->setUnderline(from.underline());
  // Has to come after setBold, which itself sets the weight to normal or bold. A DemiBold font
  // counts as bold and would end up as full bold without this line.
  to->setWeight(from.weight());
}

void MoNormal::DrawLayerLabel(const mo::Layer &myLayer, const QString &myField, const QFont &myFont,
                              int FontColor, int FontRotation, bool AllowDuplicates,
                              int LableHeight) const {
  // The non-const copy allows the renderer to be changed although the layer is passed as const.
  mo::Layer layer = myLayer;  // shares the map's layer
  mo::MapLayer *features = layer.AsMapLayer();
  if (!features) return;
  auto renderer = std::make_shared<mo::LabelRenderer>();
  // With an empty field the new renderer is still installed, without a field, and takes the place
  // of the earlier one. DrawLayerLabel2 removes the renderer in that case.
  if (!myField.isEmpty()) {
    renderer->SetField(myField);
    // A reference into the renderer, so the settings below take effect without being stored back.
    // The font is different: it is edited as a copy and has to be set again.
    mo::TextSymbol &t = renderer->Symbol(0);
    t.SetColor(FontColor);
    t.SetRotation(FontRotation);
    QFont f = t.Font();
    CopyFontProperties(myFont, &f);
    t.SetFont(f);
    // Zero or a negative height keeps the symbol's own. DrawLayerLabel2 treats only -1 that way
    // and passes on other values.
    if (LableHeight > 0) t.SetHeight(LableHeight);
    renderer->SetAllowDuplicates(AllowDuplicates);
  }
  features->SetRenderer(renderer);
}

void MoNormal::DrawLayerLabel2(const mo::Layer &MapLayer1, const QString &Field1,
                               const QFont &Font1, int FontColor, int FontRotation,
                               bool AllowDuplicates, int LableHeight) const {
  mo::Layer layer = MapLayer1;
  mo::MapLayer *features = layer.AsMapLayer();
  if (!features) return;
  if (Field1.isEmpty()) {
    features->SetRenderer(nullptr);
    return;
  }
  auto placer = std::make_shared<mo::LabelPlacer>();
  placer->SetField(Field1);
  mo::TextSymbol &t = placer->DefaultSymbol();
  // The font is taken over whole, whereas DrawLayerLabel copies selected properties into the
  // symbol's existing font.
  t.SetFont(Font1);
  t.SetColor(FontColor);
  t.SetRotation(FontRotation);
  if (LableHeight != -1) t.SetHeight(LableHeight);
  placer->SetAllowDuplicates(AllowDuplicates);
  features->SetRenderer(placer);
}

void MoNormal::ClearLayerLabel(const mo::Layer &myLayer) const {
  // Clears whatever renderer the layer has, not only one set by the two label methods. Layers
  // without features are left alone.
  mo::Layer layer = myLayer;
  if (mo::MapLayer *features = layer.AsMapLayer()) features->SetRenderer(nullptr);
}

void MoNormal::OnPictureBoxDrawSymbol(ctl::PictureBox *PictureBox, const mo::Symbol *Symbol,
                                      qint32 &Height, qint32 &Width) const {
  MoDrawSymbol drawer;
  drawer.Draw(PictureBox, Symbol, Height, Width);
}
