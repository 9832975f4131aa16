/*
 * Turns the shape of a patch into a numbered text list of its boundary points. ExportShape finds
 * the patch in the polygon or line layer and converts it to the export coordinates, and ListText
 * writes the lines and puts a NUL before those that begin a new column. The three GetPoints
 * methods chain these two and differ in the line numbers at which they break. Failures travel as a
 * Nothing shape, which ListText turns into an empty text.
 */
#include "documents/word/BoundaryPoints.h"

#include <algorithm>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "map/core/MoNormal.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Rings.h"

namespace {

// Points to the shape's own parts, so the shape must outlive the result. Null means neither
// polygon nor line, and both callers test for it.
const mo::Parts* PartsOf(const mo::ShapeRef& s) {
  if (const mo::Polygon* p = s.As<mo::Polygon>()) return &p->Parts();
  if (const mo::Line* l = s.As<mo::Line>()) return &l->Parts();
  return nullptr;
}

// The boundary points of one part: every vertex of a line, the corners of a
// ring (its stored closing vertex is the first point again, not a point of
// its own).
int PointCount(const mo::ShapeRef& s, const mo::Points& part) {
  // A square stored with 5 vertices counts 4 points as a polygon, but a line of 5 vertices counts
  // 5.
  return s.As<mo::Polygon>() ? mo::CornerCount(part) : part.Count();
}

}  // namespace

QString BoundaryPoints::PartSeparator() { return QString(27, u'-'); }

int BoundaryPoints::VertexCount(const mo::ShapeRef& shape) {
  const mo::Parts* parts = PartsOf(shape);
  if (!parts) return 0;
  int n = 0;
  for (int i = 0; i < parts->Count(); ++i) n += PointCount(shape, parts->Item(i));
  return n;
}

mo::Shape BoundaryPoints::ExportShape(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                                      const QString& MapID, const QString& MapType) {
  const LayerRef& layer = MapType == QStringLiteral("面") ? polygonLayer : lineLayer;
  if (!layer) return mo::Shape();
  QString id = MapID;
  // The search takes a text expression, so a quote inside the id is doubled to keep it from ending
  // the literal: A'1 becomes A''1.
  id.replace(u'\'', QStringLiteral("''"));
  const RecordsetPtr found =
      layer->SearchExpression(QStringLiteral("图斑编号='") + id + QStringLiteral("'"));
  if (!found || found->Eof()) return mo::Shape();
  const mo::Shape shape = found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
  if (shape.IsNothing()) return mo::Shape();
  return myMoProjection().ChangeObjectCoordinateSystem(shape, mySysCoordinateSystem(),
                                                       myExportCoordinateSystem());
}

QString BoundaryPoints::ListText(const mo::ShapeRef& shape, const std::vector<int>& breakLines) {
  const mo::Parts* parts = PartsOf(shape);
  if (!parts) return QString();
  const bool projected = myExportCoordinateSystem().IsProjected();
  QString text;
  int line = 0, point = 0;
  // What stands before line `line`.
  auto lead = [&]() {
    if (line == 1) return;
    const bool breaks = std::find(breakLines.begin(), breakLines.end(), line) != breakLines.end();
    text += breaks ? QChar(u'\0') : QChar(u'\n');
  };
  for (int i = 0; i < parts->Count(); ++i) {
    // Tests the text and not i, so empty parts at the start bring no separator before the first
    // point.
    if (!text.isEmpty()) {
      ++line;
      lead();
      text += PartSeparator();
    }
    const mo::Points& part = parts->Item(i);
    for (int k = 0; k < PointCount(shape, part); ++k) {
      const mo::Point& v = part.Item(k);
      ++line;
      ++point;
      lead();
      text += QString::number(point) + u':' +
              MoNormal::ExportCoordinateText(v.X(), projected, true) + u',' +
              MoNormal::ExportCoordinateText(v.Y(), projected, false);
    }
  }
  return text;
}

QString BoundaryPoints::GetPoints(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                                  const QString& MapID, const QString& MapType) {
  // Columns of 15 lines, separators included: 1 to 15, 16 to 30, and the rest from 31 on. A
  // shorter list has fewer NULs.
  return ListText(ExportShape(polygonLayer, lineLayer, MapID, MapType), {16, 31});
}

QString BoundaryPoints::GetPoints3(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                                   const QString& MapID, const QString& MapType) {
  return ListText(ExportShape(polygonLayer, lineLayer, MapID, MapType), {11, 21});
}

QString BoundaryPoints::GetPoints2(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                                   const QString& MapID, const QString& MapType) {
  const mo::Shape shape = ExportShape(polygonLayer, lineLayer, MapID, MapType);
  return ListText(shape, {(VertexCount(shape) + 1) / 2 + 1});
}
