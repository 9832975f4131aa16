/*
 * Makes a picture of one patch with its neighbours' labels around it. The two Ini forms differ
 * only in the export step they hand to Draw, which finds the patch, grows it, cuts the grown ring
 * by each neighbour and makes the labelled arcs the map's only layer. mPatch is set just before
 * the layers change and reset after the export; while it is set, OnAfterTrackingLayerDraw paints
 * the outline, markers and numbers. Geometry comes from the layer and labels from the database,
 * matched by 图斑编号.
 */
#include "documents/pictures/MoNeighbor.h"

#include <QBuffer>
#include <QFont>
#include <QVariantList>
#include <cmath>

#include "data/VBDbOper.h"
#include "documents/pictures/ScratchLayer.h"
#include "foundation/VBNormal.h"
#include "map/core/MoNormal.h"
#include "platform/mo/Line.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Points.h"
#include "platform/mo/Renderers.h"
#include "platform/mo/Rings.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/Screen.h"

namespace {

// The label of a neighbour: field `field` of its row of 视图_林相图层. Only
// that column is read (the view joins a hundred columns of six tables);
// when it cannot be, the whole row is, which names a field the view lacks
// "" and shows the database's own error.
QString NeighbourLabel(const QString& id, const QString& field) {
  ado::Recordset rs;
  // A query that succeeds without a row ends here with an empty label; only a failed one goes on
  // to the full read.
  if (myDbProject().Query(QStringLiteral("select [%1] from 视图_林相图层 where 图斑编号=?").arg(field),
                          QVariantList{id}, rs, false))
    return rs.Eof() ? QString() : myVBNormal().FieldValue(rs.Fields(0));
  if (!myDbProject().Query(QStringLiteral("select * from 视图_林相图层 where 图斑编号=?"), QVariantList{id}, rs,
                           true) ||
      rs.Eof())
    return QString();
  return myVBNormal().FieldValue(rs.Fields(field));
}

}  // namespace

MoNeighbor::MoNeighbor(QObject* parent) : QObject(parent) {}

double MoNeighbor::RingDistance(const mo::Rectangle& extent) {
  // Sides of 410 and 250 give 20.5, rounded to 20; a larger side of 430 gives 21.5, rounded to 22.
  return std::nearbyint(std::max(extent.Width(), extent.Height()) / 20.0);
}

std::vector<mo::Point> MoNeighbor::Corners(const mo::Polygon& patch) {
  std::vector<mo::Point> corners;
  for (int p = 0; p < patch.Parts().Count(); ++p) {
    const mo::Points& part = patch.Parts().Item(p);
    // Positions run on across parts: after a first part of 4 corners, the second part starts at
    // position 4 and is numbered from 5.
    for (int i = 0; i < mo::CornerCount(part); ++i) corners.push_back(part.Item(i));
  }
  return corners;
}

std::vector<int> MoNeighbor::NumberedVertices(const std::vector<mo::Point>& vertices, double spacing) {
  const int step = vertices.size() >= 100 ? 10 : 1;
  std::vector<int> numbered;
  for (int i = 0; i < int(vertices.size()); i += step) {
    bool tooClose = false;
    // Compared with numbered vertices only, so a rejected one blocks nobody. With spacing 5 and
    // vertices at 0, 3 and 6 along a line, 0 is kept, 3 rejected and 6 kept. Spacing 0 rejects
    // none.
    for (int j : numbered)
      if (std::hypot(vertices[j].X() - vertices[i].X(), vertices[j].Y() - vertices[i].Y()) < spacing) {
        tooClose = true;
        break;
      }
    if (!tooClose) numbered.push_back(i);
  }
  return numbered;
}

QStringList MoNeighbor::Ini(mo::Map* pMap, const mo::MapLayer& pMapLayer, const QString& pFeatureID,
                            const QString& pFieldName, const QString& SavePictruePath) {
  return Draw(pMap, pMapLayer, pFeatureID, pFieldName, [&](double scale) {
    pMap->ExportMap(mo::moExportPNG, SavePictruePath, scale);
  });
}

QStringList MoNeighbor::Ini(mo::Map* pMap, const mo::MapLayer& pMapLayer, const QString& pFeatureID,
                            const QString& pFieldName, QByteArray* picture) {
  // Emptied first, so that an early return from Draw does not leave an older picture behind.
  if (picture) picture->clear();
  return Draw(pMap, pMapLayer, pFeatureID, pFieldName, [&](double scale) {
    QBuffer buffer(picture);
    // With a null picture the sketch is still drawn and the labels returned, but nothing is
    // exported. A failed export clears whatever was already written.
    if (picture && buffer.open(QIODevice::WriteOnly) && !pMap->ExportMapTo(mo::moExportPNG, &buffer, scale))
      picture->clear();
  });
}

QStringList MoNeighbor::Draw(mo::Map* pMap, const mo::MapLayer& pMapLayer, const QString& pFeatureID,
                             const QString& pFieldName, const std::function<void(double scale)>& exportPicture) {
  if (!pMap) return {};
  const QString quoted = VBDbOper::TextLiteral(pFeatureID);
  const RecordsetPtr found = pMapLayer.SearchExpression(QStringLiteral("图斑编号=") + quoted);
  if (!found || found->Eof()) return {};
  const mo::Shape shape = found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
  if (!shape.AsPolygon()) return {};
  const mo::Polygon patch = *shape.AsPolygon();

  if (mMap != pMap) {
    QObject::disconnect(mConnection);
    mMap = pMap;
    mConnection = connect(pMap, &mo::Map::AfterTrackingLayerDraw, this, &MoNeighbor::OnAfterTrackingLayerDraw);
  }
  const mo::Rectangle extent = patch.Extent();
  const mo::Shape grown = patch.Buffer(RingDistance(extent));
  // This return, like those above, comes before the layers are touched.
  if (!grown.AsPolygon() || grown.AsPolygon()->Parts().Count() == 0) return {};
  // Only the first part of the grown polygon becomes the ring; other parts get no arcs.
  const mo::Line ring(grown.AsPolygon()->Parts().Item(0));

  // Searching with the grown shape also finds patches that lie within the ring distance without
  // touching. The patch would find itself, so its number is excluded.
  const RecordsetPtr neighbours = pMapLayer.SearchByDistance(grown, 0, QStringLiteral("图斑编号<>") + quoted);
  QStringList labels;
  std::vector<mo::Shape> lines;
  for (; neighbours && !neighbours->Eof(); neighbours->MoveNext()) {
    const mo::Shape other = neighbours->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    // One line and one label are added per neighbour, because ScratchLayer pairs them by position.
    lines.push_back(ring.Intersect(other));
    labels << NeighbourLabel(myVBNormal().FieldValueMO(neighbours->Fields(QStringLiteral("图斑编号"))), pFieldName);
  }
  // The frame goes last and has no label, which keeps the earlier pairs aligned.
  mo::Rectangle frame = extent;
  if (std::optional<mo::Points> corners = myMoNormal().RectangleToPoints(frame, 1.2))
    lines.emplace_back(mo::Line(*corners));
  // The field keeps the whole label: the sketch names the neighbour in full.
  mArcs = ScratchLayer(mo::moShapeTypeLine, lines, labels, pMapLayer.CoordinateSystem(), 254);
  // The labels are still returned, though no picture is made and the map keeps its layers.
  if (!mArcs) return labels;

  mo::Symbol line;
  line.SetSymbolType(mo::moLineSymbol);
  line.SetStyle(mo::moDashLine);
  line.SetSize(1);
  line.SetColor(0xFFFFFF);
  mArcs->SetSymbol(line);
  auto renderer = std::make_shared<mo::LabelRenderer>();
  renderer->SetField(QStringLiteral("备注"));
  QFont font(QStringLiteral("宋体"));
  font.setPointSizeF(8);
  font.setBold(false);
  font.setItalic(false);
  renderer->Symbol(0).SetFont(font);
  mArcs->SetRenderer(renderer);

  mPatch = patch;
  pMap->Layers().Clear();
  pMap->Layers().Add(*mArcs);
  // The arcs layer is now alone on the map, so the full extent is that of the arcs and the frame.
  pMap->SetExtent(pMap->FullExtent());
  pMap->Refresh();
  const double scale = ExportDpi * vb::Screen::TwipsPerPixelX() / 1440.0;
  exportPicture(scale);
  // Must follow the export, whose redraw needs the patch.
  mPatch.reset();
  return labels;
}

void MoNeighbor::OnAfterTrackingLayerDraw(QPainter*) {
  if (!mPatch || !mMap) return;
  mo::Symbol outline;
  outline.SetSymbolType(mo::moFillSymbol);
  outline.SetStyle(mo::moTransparentFill);
  outline.SetSize(2);
  outline.SetOutline(true);
  outline.SetOutlineColor(255);
  mMap->DrawShape(*mPatch, outline);

  const std::vector<mo::Point> vertices = Corners(*mPatch);
  mo::Symbol marker;
  marker.SetSymbolType(mo::moPointSymbol);
  marker.SetStyle(mo::moCircleMarker);
  marker.SetSize(3);
  marker.SetColor(255);
  marker.SetOutline(true);
  marker.SetOutlineColor(65280);
  // All markers in one call: one figure of the symbol is made and copied to
  // every vertex.
  mMap->DrawShape(mo::Points(vertices), marker);

  mo::TextSymbol number;
  QFont font = number.Font();
  font.setBold(false);
  number.SetFont(font);
  number.SetColor(0xFF0000);
  number.SetHorizontalAlignment(mo::moAlignCenter);
  number.SetVerticalAlignment(mo::moAlignBottom);
  const double twips = mMap->WidthTwips();
  // 300 twips on the map turned into map units: an extent 960 wide on 9600 twips gives 30. A map
  // without width gives 0, so no number is left out for closeness.
  const double spacing = twips > 0 ? mMap->Extent().Width() * 300 / twips : 0;
  // The number is the vertex's own position plus 1, so skipped vertices leave gaps instead of
  // shifting later numbers.
  for (int i : NumberedVertices(vertices, spacing)) mMap->DrawText(QString::number(i + 1), vertices[i], number);
}
