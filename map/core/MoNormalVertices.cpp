// The vertex side of the map helper: four-boundary texts of a patch, vertex
// lists in the coordinate-file form, shapes from coordinate lines and
// rectangles, and the thinning of vertices for display.

#include <QFileInfo>
#include <QVariant>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "coords/CoordinateFile.h"
#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "foundation/VBString.h"
#include "map/core/MoNormal.h"
#include "platform/mo/Rings.h"
#include "platform/vb/Conversion.h"

namespace {

// The four directions in the order of the text.
const std::array<QString, 4> kBoundaryLabels = {QStringLiteral("东至:"), QStringLiteral("南至:"),
                                                QStringLiteral("西至:"), QStringLiteral("北至:")};

const mo::Parts* PartsOf(const mo::ShapeRef& s) {
  if (const mo::Polygon* p = s.As<mo::Polygon>()) return &p->Parts();
  if (const mo::Line* l = s.As<mo::Line>()) return &l->Parts();
  return nullptr;
}

// General number text (15 significant digits), as the plain vertex lists
// write it.
QString Plain(double v) { return DegreeText::NumberText(v); }

// A number in the export form: -1 (or below) general number text, 0 whole,
// n exactly n decimals.
QString ExportNumber(double v, int decimals) {
  if (decimals < 0) return Plain(v);
  const QString pattern =
      decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
  return vb::Format(QVariant(v), pattern);
}

// Rounded half to even and written as plain digits.
QString WholeNumber(double v) {
  const double r = vb::Round(v, 0);
  return QString::number(r == 0 ? 0.0 : r, 'f', 0);  // no "-0"
}

// A line of an export list or boundary text: projected systems get the
// export number form with "0" before X, geographic ones degree texts.
QString ExportPair(bool projected, double x, double y) {
  return MoNormal::ExportCoordinateText(x, projected, true) + u',' +
         MoNormal::ExportCoordinateText(y, projected, false);
}

// East, south, west and north vertex of a line or polygon, the first visited
// winning a tie; nothing for other shapes and when a direction has no vertex
// within the start values.
std::optional<std::array<mo::Point, 4>> ExtremeVertices(const mo::ShapeRef& shape) {
  if (shape.ShapeType() != mo::moShapeTypeLine && shape.ShapeType() != mo::moShapeTypePolygon)
    return std::nullopt;
  const mo::Parts* parts = PartsOf(shape);
  if (!parts) return std::nullopt;
  double east = -99999999, north = -99999999, west = 99999999, south = 99999999;
  std::array<std::optional<mo::Point>, 4> found;  // east, south, west, north
  for (int i = 0; i < parts->Count(); ++i) {
    for (const mo::Point& v : parts->Item(i).Vertices()) {
      if (v.Y() > north) {
        north = v.Y();
        found[3] = v;
      }
      if (v.Y() < south) {
        south = v.Y();
        found[1] = v;
      }
      if (v.X() < west) {
        west = v.X();
        found[2] = v;
      }
      if (v.X() > east) {
        east = v.X();
        found[0] = v;
      }
    }
  }
  std::array<mo::Point, 4> result;
  for (int k = 0; k < 4; ++k) {
    if (!found[k]) return std::nullopt;
    result[k] = *found[k];
  }
  return result;
}

// The four extreme vertices carried from source into target; nothing when a
// vertex is missing or cannot be transformed.
std::optional<std::array<mo::Point, 4>> BoundaryPoints(const mo::ShapeRef& shape,
                                                       const mo::CoordSys& source,
                                                       const mo::CoordSys& target) {
  auto extremes = ExtremeVertices(shape);
  if (!extremes) return std::nullopt;
  for (mo::Point& p : *extremes) {
    p = myMoProjection().ChangePointCoordinateSystem(p.X(), p.Y(), source, target);
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y())) return std::nullopt;
  }
  return extremes;
}

// The lines of a shape's vertices, each written by `line`: parts of a line
// or polygon with "Part,Part" between them, the points of a point set, or
// one point. Empty for every other shape.
QStringList VertexLines(const mo::Shape& shape,
                        const std::function<QString(const mo::Point&)>& line) {
  QStringList lines;
  if (const mo::Parts* parts = PartsOf(shape)) {
    for (int i = 0; i < parts->Count(); ++i) {
      if (i > 0) lines.append(CoordinateFile::PartLine);
      for (const mo::Point& v : parts->Item(i).Vertices()) lines.append(line(v));
    }
  } else if (const mo::Points* points = shape.AsPoints()) {
    for (const mo::Point& v : points->Vertices()) lines.append(line(v));
  } else if (const mo::Point* point = shape.AsPoint()) {
    lines.append(line(*point));
  }
  return lines;
}

QString PlainLine(const mo::Point& v) { return CoordinateFile::PointLine(v.X(), v.Y()); }

// The shape carried from source into target (a copy when either is
// Nothing); Nothing when the transformation fails.
mo::Shape Converted(const mo::ShapeRef& shape, const mo::CoordSys& source,
                    const mo::CoordSys& target) {
  return myMoProjection().ChangeObjectCoordinateSystem(shape, source, target);
}

mo::CoordSys OrSystem(const mo::CoordSys& cs) {
  return cs.IsNothing() ? mo::CoordSys(mySysCoordinateSystem()) : cs;
}

// The first two fields of a coordinate line.
struct LineFields {
  QString x;
  QString y;
};

// A vertex line: both fields are numbers.
bool VertexOf(const LineFields& f, mo::Point& vertex) {
  double x = 0, y = 0;
  if (!DegreeText::NumberValue(f.x, x) || !DegreeText::NumberValue(f.y, y)) return false;
  vertex = mo::Point(x, y);
  return true;
}

// A part break: both fields "Part" as the coordinate file's shape rule has it.
bool IsPartBreak(const LineFields& f) { return CoordinateFile::IsPartBreak(f.x, f.y); }

// The parts that coordinate lines make, parts of fewer than `minPoints`
// vertices dropped.
std::vector<mo::Points> PartsOfLines(const std::vector<LineFields>& lines, int minPoints) {
  std::vector<mo::Points> parts;
  mo::Points current;
  auto closePart = [&] {
    if (current.Count() >= minPoints && current.Count() > 0) parts.push_back(current);
    current.Clear();
  };
  for (const LineFields& line : lines) {
    mo::Point v;
    if (VertexOf(line, v))
      current.Add(v);
    else if (IsPartBreak(line))
      closePart();
  }
  closePart();
  return parts;
}

mo::Shape ShapeOfParts(int shapeType, std::vector<mo::Points> parts) {
  if (parts.empty()) return mo::Shape();
  if (shapeType == mo::moShapeTypeLine) {
    mo::Line line;
    for (mo::Points& p : parts) line.Parts().Add(std::move(p));
    return mo::Shape(std::move(line));
  }
  mo::Polygon polygon;
  for (mo::Points& p : parts) polygon.Parts().Add(std::move(p));
  return mo::Shape(std::move(polygon));
}

// A list value (QVariantList or QStringList); anything else is no lines.
bool IsList(const QVariant& value) {
  return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// The vertex at `index` (from 0) counted across the parts of a line or
// polygon, or of a point set.
mo::Point VertexAt(const mo::ShapeRef& shape, int index) {
  // Counted as the vertex walk counts them: a ring's corners only.
  const bool rings = shape.As<mo::Polygon>() != nullptr;
  if (const mo::Parts* parts = PartsOf(shape)) {
    for (int i = 0; i < parts->Count(); ++i) {
      const mo::Points& part = parts->Item(i);
      const int count = rings ? mo::CornerCount(part) : part.Count();
      if (index < count) return part.Item(index);
      index -= count;
    }
    return mo::Point();
  }
  if (const mo::Points* points = shape.As<mo::Points>()) return points->Item(index);
  return mo::Point();
}

// The screen distance `range` (twips) in map units at the map's scale.
double Tolerance(const mo::Map& map, int range) {
  const double width = map.WidthTwips();
  if (!(width > 0)) return 0;
  return map.Extent().Width() * range / width;
}

// "n:" and the vertex carried from cs into wgs84, as whole-second degree
// texts.
QString ThinnedLine(int number, const mo::Point& v, const mo::CoordSys& cs,
                    const mo::CoordSys& wgs84) {
  const MoProjection& mp = myMoProjection();
  const mo::Point g = mp.ChangePointCoordinateSystem(v.X(), v.Y(), cs, wgs84);
  return QString::number(number) + u':' + mp.ToDms(g.X()) + u',' + mp.ToDms(g.Y());
}

}  // namespace

QString MoNormal::ExportCoordinateText(double value, bool projected, bool easting) {
  const int decimals = myExportSiteDecimal();
  if (!projected) return myMoProjection().ToDms3(value, decimals);
  return easting ? u'0' + ExportNumber(value, decimals) : ExportNumber(value, decimals);
}

// ---- Four boundaries ------------------------------------------------------

QString MoNormal::SiZhi(const mo::ShapeRef& Object1, const mo::CoordSys& CoordinateSystem,
                        const mo::CoordSys& ExportCoordinateSystem) const {
  const mo::CoordSys target = ExportCoordinateSystem.IsNothing()
                                  ? mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84())
                                  : ExportCoordinateSystem;
  const auto points = BoundaryPoints(Object1, OrSystem(CoordinateSystem), target);
  if (!points) return QString();
  QStringList lines;
  const MoProjection& mp = myMoProjection();
  for (int k = 0; k < 4; ++k) {
    const mo::Point& p = (*points)[k];
    if (target.IsProjected())
      lines.append(kBoundaryLabels[k] + u'0' + WholeNumber(p.X()) + u',' + WholeNumber(p.Y()));
    else
      lines.append(kBoundaryLabels[k] + mp.ToDms(p.Y()) + u',' + mp.ToDms(p.X()));
  }
  return lines.join(target.IsProjected() ? QStringLiteral("\r\n\n") : QStringLiteral("\n"));
}

QString MoNormal::SiZhi2(const mo::ShapeRef& Object1, const mo::CoordSys& CoordinateSystem) const {
  const mo::CoordSys target = myExportCoordinateSystem();
  if (target.IsNothing()) return QString();
  const auto points = BoundaryPoints(Object1, OrSystem(CoordinateSystem), target);
  if (!points) return QString();
  QStringList lines;
  for (int k = 0; k < 4; ++k)
    lines.append(kBoundaryLabels[k] +
                 ExportPair(target.IsProjected(), (*points)[k].X(), (*points)[k].Y()));
  return lines.join(QStringLiteral("\r\n"));
}

QString MoNormal::SiZhi_SQL(const mo::ShapeRef& Object1,
                            const mo::CoordSys& CoordinateSystem) const {
  return myVBString().TiHuan(SiZhi(Object1, CoordinateSystem), QStringLiteral("'"),
                             QStringLiteral("''"));
}

QString MoNormal::SiZhi_SQL2(const mo::ShapeRef& Object1,
                             const mo::CoordSys& CoordinateSystem) const {
  return myVBString().TiHuan(SiZhi2(Object1, CoordinateSystem), QStringLiteral("'"),
                             QStringLiteral("''"));
}

// ---- Vertex lists ---------------------------------------------------------

QStringList MoNormal::FeaturePoints(const mo::ShapeRef& Feature1) const {
  return VertexLines(MoProjection::Copy(Feature1), PlainLine);
}

QStringList MoNormal::FeaturePoints2(const mo::ShapeRef& Feature1,
                                     const mo::CoordSys& CoordinateSystem1,
                                     const mo::CoordSys& CoordinateSystem2) const {
  return VertexLines(Converted(Feature1, CoordinateSystem1, CoordinateSystem2), PlainLine);
}

QStringList MoNormal::FeaturePoints3(const mo::ShapeRef& Feature1,
                                     const mo::CoordSys& CoordinateSystem1) const {
  const mo::CoordSys wgs84(myMoProjection().New_GeoCoordSys_WGS84());
  return VertexLines(Converted(Feature1, OrSystem(CoordinateSystem1), wgs84), PlainLine);
}

QStringList MoNormal::FeaturePointsExport(const mo::ShapeRef& Feature1,
                                          const mo::CoordSys& CoordinateSystem1) const {
  const mo::CoordSys target = myExportCoordinateSystem();
  if (target.IsNothing()) return {};
  const bool projected = target.IsProjected();
  return VertexLines(
      Converted(Feature1, OrSystem(CoordinateSystem1), target),
      [projected](const mo::Point& v) { return ExportPair(projected, v.X(), v.Y()); });
}

QStringList MoNormal::FeaturePointsExport2(const mo::ShapeRef& Feature1,
                                           const mo::CoordSys& CoordinateSystem1) const {
  return VertexLines(Converted(Feature1, OrSystem(CoordinateSystem1), myExportCoordinateSystem()),
                     PlainLine);
}

// ---- Shapes from points ---------------------------------------------------

std::optional<mo::Points> MoNormal::RectangleToPoints(const mo::Rectangle& Rectangle1,
                                                      double ScaleFactor) const {
  if (Rectangle1.IsEmpty()) return std::nullopt;
  mo::Rectangle r = Rectangle1;
  r.ScaleRectangle(ScaleFactor);
  return mo::Points{mo::Point(r.Right(), r.Top()), mo::Point(r.Left(), r.Top()),
                    mo::Point(r.Left(), r.Bottom()), mo::Point(r.Right(), r.Bottom())};
}

mo::Shape MoNormal::GPSFileToPolygon(const QString& Path) const {
  return ShapeOfParts(mo::moShapeTypePolygon, CoordinateFile::ReadParts(Path, 3));
}

mo::Shape MoNormal::CreateShap(int CreateShapeType, const QString& PointsPath,
                               const QVariant& Points) const {
  if (CreateShapeType != mo::moShapeTypePoint && CreateShapeType != mo::moShapeTypeLine &&
      CreateShapeType != mo::moShapeTypePolygon)
    return mo::Shape();
  QStringList texts;
  if (!PointsPath.isEmpty() && QFileInfo(PointsPath).isFile())
    texts = CoordinateFile::ReadLines(PointsPath);
  else if (IsList(Points))
    texts = ToStringArray(Points.toList());
  std::vector<LineFields> lines;
  lines.reserve(texts.size());
  const QString comma = QStringLiteral(",");
  for (const QString& t : texts) lines.push_back({SplitItem(t, 1, comma), SplitItem(t, 2, comma)});
  if (CreateShapeType == mo::moShapeTypePoint) {
    for (const LineFields& line : lines) {
      mo::Point v;
      if (VertexOf(line, v)) return mo::Shape(v);
    }
    return mo::Shape();
  }
  return ShapeOfParts(CreateShapeType,
                      PartsOfLines(lines, CreateShapeType == mo::moShapeTypeLine ? 2 : 3));
}

// ---- Thinning -------------------------------------------------------------

QStringList MoNormal::ThinningFeature(const mo::Map& Map1, const mo::ShapeRef& Feature1,
                                      const mo::CoordSys& CoordinateSystem1, int Range) const {
  const mo::CoordSys wgs84(myMoProjection().New_GeoCoordSys_WGS84());
  if (const mo::Point* p = Feature1.As<mo::Point>())
    return {ThinnedLine(1, *p, CoordinateSystem1, wgs84)};
  QStringList lines;
  for (int i : NumberedVertices(Feature1, Tolerance(Map1, Range)))
    lines.append(ThinnedLine(i + 1, VertexAt(Feature1, i), CoordinateSystem1, wgs84));
  return lines;
}

int MoNormal::ThinningFeatureCount(const mo::Map& Map1, const mo::ShapeRef& Feature1,
                                   const mo::CoordSys& /*CoordinateSystem1*/, int Range) const {
  if (Feature1.As<mo::Point>()) return 1;
  return static_cast<int>(NumberedVertices(Feature1, Tolerance(Map1, Range)).size());
}
