/*
 * Types a Word document about the records that a spatial search of the chosen layer finds for the
 * analysed polygon. Write checks the window's state, opens Word and then calls OverlapBlock or
 * ChangeBlock for each record. A block first stores its overlay result in the window, because the
 * draw handler of the picture map reads it from there, and only then calls Picture. Picture pastes
 * at once, while the block's text goes back to Write and is typed below the picture. The ticked
 * fields and the coordinate switch are taken once per Write and then read by the blocks.
 */
#include "maptools/analysis/OverlapReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <cmath>

#include "coords/MoProjection.h"
#include "documents/word/VBWord.h"
#include "documents/word/VBWordOper.h"
#include "foundation/VBFile.h"
#include "maptools/analysis/frmAnalysisOverLap.h"
#include "platform/mo/Line.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/ShapeTypes.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"

namespace {

constexpr QChar LF(u'\n');
// Red is the lowest byte of a colour and blue the highest.
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
constexpr int kBlue = 0xFF0000;

QString Number(double v) { return vb::CStr(v); }
// The sign of the area is dropped before scaling: 1000 or -1000 square metres both give 3 * 1000 /
// 2000 = 1.5.
QString Mu(double area) { return Number(3 * std::fabs(area) / 2000); }
QString Metres(double length) { return Number(std::fabs(length)); }

// Null for a shape that is neither line nor polygon, which sends the callers on to PointsOf. The
// pointer leads into the shape's own geometry, so it must not be used longer than `s` exists.
const mo::Parts* PartsOf(const mo::Shape& s) {
  if (const mo::Line* l = s.AsLine()) return &l->Parts();
  if (const mo::Polygon* p = s.AsPolygon()) return &p->Parts();
  return nullptr;
}

// The points of a point or point set, in order.
std::vector<mo::Point> PointsOf(const mo::Shape& s) {
  if (const mo::Point* p = s.AsPoint()) return {*p};
  if (const mo::Points* ps = s.AsPoints()) return ps->Vertices();
  return {};
}

// A vertex in the layer's own geographic system (the layer's projected
// system carried into the system beneath it); the point itself otherwise.
mo::Point Geographic(const mo::Point& p, const mo::CoordSys& cs) {
  if (!cs.IsProjected()) return p;
  // Copies, because TransformXY writes its result over its arguments; when it reports failure the
  // unchanged `p` is returned.
  double x = p.X(), y = p.Y();
  if (!cs.AsProjCoordSys().GeoCoordSys().TransformXY(cs, &x, &y, 1)) return p;
  return mo::Point(x, y);
}

// The result of an overlay kept only in the dimension of the feature: an
// area feature overlaps in an area, a line in a line; a touching edge or
// corner is no overlap.
mo::Shape SameKind(const mo::Shape& result, const mo::Shape& feature) {
  if (result.IsNothing()) return result;
  if (feature.AsPolygon() && !result.AsPolygon()) return mo::Shape();
  if (feature.AsLine() && !result.AsLine()) return mo::Shape();
  // A result of the right kind but without extent is dropped as well, so that callers need to test
  // only IsNothing. Results for point features pass through unchanged.
  if (result.AsPolygon() && std::fabs(result.Area()) == 0) return mo::Shape();
  if (result.AsLine() && result.Length() == 0) return mo::Shape();
  return result;
}

mo::Symbol FillSymbol(int style, int color, int outlineColor) {
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetStyle(style);
  s.SetColor(color);
  s.SetOutline(true);
  s.SetOutlineColor(outlineColor);
  s.SetSize(1);
  return s;
}

// A free path in the scratch folder for a picture's shapefile.
QString TempShapePath() {
  const QString folder = vb::App::Path() + QStringLiteral("/TEMP");
  // Succeeds also when the folder is already there, so every picture can call it.
  QDir().mkpath(folder);
  return myVBFile().NotRepeatFilePath(folder + QStringLiteral("/TEMP.shp"));
}

// A scratch shapefile of that type holding one record with `shape`.
mo::MapLayer TempLayer(const mo::Shape& shape, int shapeType) {
  mo::MapLayer layer = frmAnalysisOverLap::CreateTempShapefile(TempShapePath(), shapeType);
  // When the layer gives no recordset that can be updated, nothing is stored and the layer is
  // returned as it was created.
  if (const std::shared_ptr<mo::Recordset> rs = layer.Records(); rs && rs->Updatable()) {
    rs->AddNew();
    rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(shape));
    rs->Update();
    rs->StopEditing();
  }
  return layer;
}

}  // namespace

QString OverlapReport::CoordinateNote(const mo::CoordSys& cs) {
  if (cs.IsNothing()) return QStringLiteral("未知坐标系统");
  // Describes the geographic system beneath the projection, since that is the system Geographic
  // carries the listed vertices into.
  if (cs.IsProjected()) return myMoProjection().GetCoordinateSystemInfo(cs.AsProjCoordSys().GeoCoordSys());
  return myMoProjection().GetCoordinateSystemInfo(cs);
}

QString OverlapReport::OverlapVertex(const mo::Point& p, const mo::CoordSys& cs) {
  if (cs.IsNothing()) return Number(p.Y()) + u',' + Number(p.X());
  const mo::Point g = Geographic(p, cs);
  return OverlapShape::ToDms(g.Y()) + u',' + OverlapShape::ToDms(g.X());
}

QString OverlapReport::ChangeVertex(const mo::Point& p, const mo::CoordSys& cs) {
  const mo::Point g = cs.IsNothing() ? p : Geographic(p, cs);
  return Number(g.X()) + u',' + Number(g.Y());
}

QString OverlapReport::Write(Kind kind) {
  frmAnalysisOverLap& w = mWindow;
  // The checks that need no Word come first, so an incomplete window never starts it.
  // AnalysisShape is not rebuilt here: it is the polygon left by the last drawing of the main
  // map's tracking layer.
  if (w.AnalysisShape.IsNothing() || w.Combo1->currentIndex() == -1) return {};
  mFields = w.ExportFields();
  if (mFields.isEmpty()) return {};
  // Only a feature layer has records to search.
  const std::optional<mo::MapLayer> layer = w.ChosenLayer();
  if (!layer) return {};
  const mo::CoordSys cs = layer->CoordinateSystem();
  mCoordinates = w.Check2->isChecked();
  // Distance 0 finds features that touch the polygon as well as those that overlap it; in the
  // overlap report SameKind later weeds out the ones that only touch.
  const std::shared_ptr<mo::Recordset> candidates =
      layer->SearchByDistance(w.AnalysisShape, 0, QString());
  if (!candidates) return {};

  VBWord word;
  word.OpenWord();
  word.OpenDoc(true);
  if (!word.Document()) return {};
  const auto type = [&word](const QString& text) { word.AddText(text, 0, QString(), -1, -1, 0); };
  // Counts every search hit, including features that will show their header alone. It also moves
  // the record cursor, which the MoveFirst of the loop below sets again.
  const int n = frmAnalysisOverLap::MoRecordCount(*candidates);
  QString heading = QStringLiteral("共") + QString::number(n) +
                    (kind == Overlap ? QStringLiteral("重叠要素,详细结果如下")
                                     : QStringLiteral("重叠要素,详细变更如下"));
  if (mCoordinates) heading += QStringLiteral("(坐标系统:") + CoordinateNote(cs) + u')';
  type(heading + u':' + LF);
  // The picture map draws both result shapes whenever they are set. Clearing the one this report
  // does not fill keeps the last result of an earlier report out of its pictures.
  if (kind == Overlap)
    w.ChangedShape = mo::Shape();
  else
    w.OverlapShape = mo::Shape();
  const QString stars(38, u'*');
  int k = 0;
  for (candidates->MoveFirst(); !candidates->Eof(); candidates->MoveNext()) {
    ++k;
    type(LF + stars + u'[' + QString::number(k) + u']' + stars + LF);
    const QString block = kind == Overlap ? OverlapBlock(*candidates, *layer, word)
                                          : ChangeBlock(*candidates, *layer, word);
    if (!block.isEmpty()) type(block);
  }
  bool opened = false;
  const QString path =
      word.HandOver(kind == Overlap ? QStringLiteral("导出结果") : QStringLiteral("导出变更"), opened);
  if (path.isEmpty()) {
    // A document that could not be saved is not handed over as written.
    vb::MsgBox(QStringLiteral("重叠分析的文档没有能保存。"), vb::vbExclamation, QStringLiteral("提示"));
    return {};
  }
  // A document that was saved but not opened still counts as written, so its path is returned all
  // the same.
  if (!opened) VBWordOper::SayWhere(path);
  return path;
}

QString OverlapReport::FieldLines(mo::Recordset& records) const {
  QString text;
  // Reads the record the cursor stands on. A null value still gives its line, as "name=", so every
  // record shows the same number of lines.
  for (const QString& field : mFields) {
    const QVariant v = records.Fields(field).Value();
    text += field + u'=' + (v.isNull() || !v.isValid() ? QString() : vb::CStr(v)) + LF;
  }
  return text;
}

QString OverlapReport::OverlapBlock(mo::Recordset& records, const mo::MapLayer& layer,
                                    VBWord& word) {
  frmAnalysisOverLap& w = mWindow;
  const mo::Shape feature = records.Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
  // Assigned even when the result is nothing, which removes the previous feature's part from the
  // window.
  w.OverlapShape = SameKind(w.AnalysisShape.Intersect(feature), feature);
  // A feature without a shape or that only touches the polygon shows its
  // header alone.
  if (w.OverlapShape.IsNothing()) return {};
  Picture(feature, layer, word);
  // A reference to the window's field, not a copy: nothing may assign OverlapShape before the text
  // below is complete.
  const mo::Shape& part = w.OverlapShape;
  QString text = QString(LF) + FieldLines(records);
  if (part.AsPolygon()) {
    text += QStringLiteral("重叠面积=") + Mu(part.Area()) + QStringLiteral("亩") + LF +
            QStringLiteral("重叠周长=") + Metres(part.Length()) + QStringLiteral("米") + LF;
  } else if (part.AsLine()) {
    text += QStringLiteral("重叠长度=") + Metres(part.Length()) + QStringLiteral("米") + LF;
  }
  if (mCoordinates) {
    text += QStringLiteral("重叠部分的坐标信息如下:") + LF;
    const mo::CoordSys cs = layer.CoordinateSystem();
    if (const mo::Parts* parts = PartsOf(part)) {
      // The numbering runs on through all parts: after a first ring of 5 vertices the second
      // starts at [6]. OverlapShape::Vertices walks the parts in the same order, so these numbers
      // agree with the ones drawn on the picture.
      int v = 0;
      for (int i = 0; i < parts->Count(); ++i)
        for (const mo::Point& p : parts->Item(i).Vertices())
          text += u'[' + QString::number(++v) + u']' + OverlapVertex(p, cs) + LF;
    } else {
      for (const mo::Point& p : PointsOf(part)) text += OverlapVertex(p, cs) + LF;
    }
  }
  return text;
}

QString OverlapReport::ChangeBlock(mo::Recordset& records, const mo::MapLayer& layer,
                                   VBWord& word) {
  frmAnalysisOverLap& w = mWindow;
  QString text = QString(LF) + FieldLines(records);
  const mo::Shape feature = records.Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
  // A record without a shape still lists its attributes but gets no picture; the remainder of the
  // record before it is cleared from the window.
  if (feature.IsNothing()) {
    w.ChangedShape = mo::Shape();
    return text;
  }
  // Both flags stay false for point features, which therefore get attributes and a picture but no
  // measures.
  const bool polygon = feature.AsPolygon() != nullptr;
  const bool line = feature.AsLine() != nullptr;
  if (polygon)
    text += QStringLiteral("变更前的面积=") + Mu(feature.Area()) + QStringLiteral("亩") + LF +
            QStringLiteral("变更前的周长=") + Metres(feature.Length()) + QStringLiteral("米") + LF;
  else if (line)
    text += QStringLiteral("变更前的长度=") + Metres(feature.Length()) + QStringLiteral("米") + LF;
  // The order of the operands matters: feature minus polygon is what remains of the feature,
  // whereas the reverse would be the part of the polygon outside it.
  w.ChangedShape = SameKind(feature.Difference(w.AnalysisShape), feature);
  const mo::Shape& rest = w.ChangedShape;
  if (rest.IsNothing()) {
    // The polygon covers the whole feature.
    if (polygon)
      text += QStringLiteral("变更后的面积=0亩") + LF + QStringLiteral("变更后的周长=0米") + LF +
              QStringLiteral("变更面积=") + Mu(feature.Area()) + QStringLiteral("亩") + LF +
              QStringLiteral("变更周长=") + Metres(feature.Length()) + QStringLiteral("米") + LF;
    else if (line)
      text += QStringLiteral("变更后的长度=0米") + LF + QStringLiteral("变更长度=") +
              Metres(feature.Length()) + QStringLiteral("米") + LF;
    // ChangedShape is nothing here, so the picture shows the polygon and the feature without a
    // remainder. The return leaves out the coordinate section, for which there are no vertices.
    Picture(feature, layer, word);
    return text;
  }
  Picture(feature, layer, word);
  // An area of 4000 square metres cut down to 1000 gives a change of 3 * 3000 / 2000 = 4.5 mu. The
  // change of perimeter can be negative: cutting a 2 by 2 notch into one side of a 10 by 10 square
  // lengthens its outline from 40 to 44, which is written as -4.
  if (rest.AsPolygon()) {
    text += QStringLiteral("变更后的面积=") + Mu(rest.Area()) + QStringLiteral("亩") + LF +
            QStringLiteral("变更后的周长=") + Metres(rest.Length()) + QStringLiteral("米") + LF +
            QStringLiteral("变更面积=") +
            Number(3 * (std::fabs(feature.Area()) - std::fabs(rest.Area())) / 2000) +
            QStringLiteral("亩") + LF + QStringLiteral("变更周长=") +
            Number(std::fabs(feature.Length()) - std::fabs(rest.Length())) + QStringLiteral("米") + LF;
  } else if (rest.AsLine()) {
    text += QStringLiteral("变更后的长度=") + Metres(rest.Length()) + QStringLiteral("米") + LF +
            QStringLiteral("变更长度=") +
            Number(std::fabs(feature.Length()) - std::fabs(rest.Length())) + QStringLiteral("米") + LF;
  }
  if (mCoordinates) {
    text += QStringLiteral("变更后的坐标信息如下:") + LF;
    const mo::CoordSys cs = layer.CoordinateSystem();
    if (const mo::Parts* parts = PartsOf(rest)) {
      // Unlike the overlap list, these lines carry no numbers, and the parts follow one another
      // without a mark between them.
      for (int i = 0; i < parts->Count(); ++i)
        for (const mo::Point& p : parts->Item(i).Vertices()) text += ChangeVertex(p, cs) + LF;
    } else {
      for (const mo::Point& p : PointsOf(rest)) text += ChangeVertex(p, cs) + LF;
    }
  }
  return text;
}

void OverlapReport::Picture(const mo::Shape& feature, const mo::MapLayer& layer, VBWord& word) {
  frmAnalysisOverLap& w = mWindow;
  mo::MapLayer polygonLayer = TempLayer(w.AnalysisShape, mo::moShapeTypePolygon);
  // The scratch layer takes the type of the source layer, so that the feature's shape fits it and
  // the switch below can choose the symbol by it.
  const int shapeType = layer.ShapeType();
  mo::MapLayer featureLayer = TempLayer(feature, shapeType);
  mo::Map& map = *w.Map2;
  map.Layers().Clear();
  polygonLayer.SetSymbol(FillSymbol(mo::moSolidFill, kGreen, kBlue));
  map.Layers().Add(polygonLayer);
  mo::Symbol symbol;
  switch (shapeType) {
    case mo::moShapeTypePolygon:
      // The transparent fill leaves the green polygon visible where the feature covers it.
      symbol = FillSymbol(mo::moTransparentFill, kRed, kRed);
      break;
    case mo::moShapeTypeLine:
      symbol.SetSymbolType(mo::moLineSymbol);
      symbol.SetStyle(mo::moSolidLine);
      symbol.SetSize(1);
      symbol.SetColor(kRed);
      break;
    case mo::moShapeTypePoint:
      symbol.SetSymbolType(mo::moPointSymbol);
      symbol.SetStyle(mo::moCircleMarker);
      symbol.SetSize(4);
      symbol.SetColor(kRed);
      symbol.SetOutline(true);
      symbol.SetOutlineColor(kBlue);
      break;
    default:
      symbol = featureLayer.Symbol();
      break;
  }
  featureLayer.SetSymbol(symbol);
  map.Layers().Add(featureLayer);
  // The full extent takes in both layers, so the polygon and the whole feature fit into the
  // picture. It also sets the width from which the map's draw handler derives its distance for
  // vertex numbers.
  map.SetExtent(map.FullExtent());
  map.TrackingLayer().Refresh(true);
  // Must come after the layers, symbols and extent are set, and directly before PastePicture,
  // which gets no argument and relies on the picture just copied.
  map.CopyMap(1.0);
  word.PastePicture();
}
