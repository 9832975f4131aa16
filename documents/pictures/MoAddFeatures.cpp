/*
 * Shows a single shape on a map by replacing the map's layers and painting the shape itself from
 * the tracking layer's after-draw event. Add stores the shape and its frame, rebuilds the layers
 * and refreshes; from then on each redraw comes back through OnAfterTrackingLayerDraw, which draws
 * from the stored members while key1 is set. ExportPicture relies on that same event to get the
 * shape into the PNG, so it belongs between Add and Hide.
 */
#include "documents/pictures/MoAddFeatures.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantList>
#include <cmath>
#include <vector>

#include "documents/pictures/ScratchLayer.h"
#include "foundation/VBFile.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

// A function-local static, made on first use and shared by the whole program; the reference
// returned lets a caller assign it. The next two work alike.
QString& myPictureFolder() {
  static QString value;
  return value;
}
QString& myPictureLayer() {
  static QString value;
  return value;
}
QString& myPictureFile() {
  static QString value;
  return value;
}

namespace {

// The scratch layer's symbol: its kind drawn in the map's background colour.
mo::Symbol ScratchSymbol(int shapeType, int background) {
  mo::Symbol s;
  if (shapeType == mo::moShapeTypePolygon) {
    s.SetSymbolType(mo::moFillSymbol);
    s.SetStyle(mo::moTransparentFill);
    s.SetSize(1);
    s.SetOutline(true);
    s.SetOutlineColor(background);
  } else if (shapeType == mo::moShapeTypeLine) {
    s.SetSymbolType(mo::moLineSymbol);
    s.SetStyle(mo::moSolidLine);
    s.SetSize(2);
  } else {
    s.SetSymbolType(mo::moPointSymbol);
    s.SetStyle(mo::moCircleMarker);
    s.SetSize(3);
    s.SetOutline(true);
    s.SetOutlineColor(background);
  }
  s.SetColor(background);
  return s;
}

// The default symbol of the shape itself.
mo::Symbol DefaultShapeSymbol(int shapeType) {
  mo::Symbol s;
  if (shapeType == mo::moShapeTypeLine) {
    s.SetSymbolType(mo::moLineSymbol);
    s.SetStyle(mo::moSolidLine);
    s.SetSize(2);
    s.SetColor(255);
  } else if (shapeType == mo::moShapeTypePolygon) {
    s.SetSymbolType(mo::moFillSymbol);
    s.SetStyle(mo::moTransparentFill);
    s.SetSize(2);
    s.SetOutline(true);
    s.SetColor(0);
    s.SetOutlineColor(255);
  } else {
    s.SetSymbolType(mo::moPointSymbol);
    s.SetStyle(mo::moCircleMarker);
    s.SetSize(3);
    s.SetOutline(true);
    s.SetColor(255);
    s.SetOutlineColor(65280);
  }
  return s;
}

}  // namespace

MoAddFeatures::MoAddFeatures(QObject* parent) : QObject(parent) {}

double MoAddFeatures::RoundScale(double s) {
  // The step is chosen from the whole part, so 499.9 counts as 499 and becomes 400, while 1234.7
  // becomes 1000, 87 becomes 80 and 7.9 becomes 7. Anything from 0 up to 1 gives 0.
  const double whole = std::floor(s);
  const double step = whole >= 500 ? 500 : whole >= 100 ? 100 : whole >= 10 ? 10 : 1;
  return std::floor(whole / step) * step;
}

mo::Rectangle MoAddFeatures::FrameOf(const mo::ShapeRef& shape) {
  const int type = shape.ShapeType();
  if (type == mo::moShapeTypePoint) {
    const mo::Point* p = shape.As<mo::Point>();
    // A point has no extent to scale, hence the fixed square. The corners go in as left, top,
    // right, bottom, with the larger y second.
    return mo::Rectangle(p->X() - 1000, p->Y() + 1000, p->X() + 1000, p->Y() - 1000);
  }
  if (type != mo::moShapeTypeLine && type != mo::moShapeTypePolygon) return mo::Rectangle();
  mo::Rectangle frame = type == mo::moShapeTypeLine ? shape.As<mo::Line>()->Extent()
                                                    : shape.As<mo::Polygon>()->Extent();
  // An extent 400 wide becomes 520 wide; an empty one is returned unscaled.
  if (!frame.IsEmpty()) frame.ScaleRectangle(1.3);
  return frame;
}

QString MoAddFeatures::BackgroundImage(int ImageLayerID, const mo::Point& centre) const {
  // Each test that fails on the way to a sheet image drops through to the single image below, so
  // type 1 ends as type 2 would.
  if (ImageLayerID == 1 && !myPictureFolder().isEmpty() && QDir(myPictureFolder()).exists()) {
    if (std::optional<mo::MapLayer> sheets = mMoNormal.PathToLayer(myPictureLayer())) {
      const RecordsetPtr found = sheets->SearchShape(centre, mo::moPointInPolygon, QString());
      // Only the first sheet found is tried: if its .tif does not exist, other sheets over the
      // same point are not looked at.
      if (found && !found->Eof()) {
        const QVariant name = found->Fields(QStringLiteral("图幅名称")).Value();
        if (!name.isNull() && name.isValid()) {
          const QString image = myPictureFolder() + name.toString() + QStringLiteral(".tif");
          if (QFileInfo::exists(image)) return image;
        }
      }
    }
  }
  if (ImageLayerID == 1 || ImageLayerID == 2) {
    if (!myPictureFile().isEmpty() && QFileInfo(myPictureFile()).isFile()) return myPictureFile();
  }
  return QString();
}

void MoAddFeatures::Add(mo::Map* mMap, const mo::CoordSys& CoordinateSystem,
                        const mo::Shape& mObject, int ImageLayerID) {
  if (!mMap || mObject.IsNothing()) return;
  key1 = true;
  // Connected once per map: a second connection to the same map would draw the shape twice in each
  // redraw. Changing maps drops the old connection first, so the former map no longer calls back.
  if (this->mMap != mMap) {
    QObject::disconnect(mConnection);
    this->mMap = mMap;
    mConnection = connect(mMap, &mo::Map::AfterTrackingLayerDraw, this,
                          &MoAddFeatures::OnAfterTrackingLayerDraw);
  }
  mShape = mObject;
  const int type = mObject.ShapeType();
  if (type != mo::moShapeTypePoint && type != mo::moShapeTypeLine &&
      type != mo::moShapeTypePolygon)
    return;
  vb::DoEvents();

  mFrame = FrameOf(mShape);
  const QString image = BackgroundImage(ImageLayerID, mFrame.Center());
  // The frame, in the layer's kind, so that the layer's extent is the frame.
  std::vector<mo::Shape> records{mShape};
  if (std::optional<mo::Points> corners = mMoNormal.RectangleToPoints(mFrame, 1.0)) {
    if (type == mo::moShapeTypePolygon) {
      records.emplace_back(mo::Polygon(*corners));
    } else if (type == mo::moShapeTypeLine) {
      records.emplace_back(mo::Line(*corners));
    } else if (corners->Count() == 4) {
      // A single point cannot span the frame, so its four corners go in as separate records.
      for (int i = 0; i < 4; ++i) records.emplace_back(corners->Item(i));
    }
  }
  std::optional<mo::MapLayer> layer = ScratchLayer(type, records, {}, CoordinateSystem);
  // Leaving before Clear keeps the map's present layers when no scratch layer could be made.
  if (!layer) return;

  mMap->Layers().Clear();
  if (!image.isEmpty()) mMoNormal.AddImage(mMap, image);
  layer->SetSymbol(ScratchSymbol(type, mMap->BackColor()));
  mMap->Layers().Add(*layer);

  mMap->Refresh();
  mMap->SetExtent(mFrame);
  // Comes after SetExtent so that the shape is drawn in the new frame, not in the previous one.
  mMap->TrackingLayer().Refresh(true);

  // Read back from the map, since the scale depends on what it really shows, which need not equal
  // mFrame.
  const mo::Rectangle shown = mMap->Extent();
  const double widthInches = mMap->WidthTwips() / 1440.0;
  // 39.37 inches to the metre, so map units are taken as metres. With 1000 units across a map of
  // 7200 twips (5 inches), 39370 / 5 = 7874, rounded down to 7500. A map without width gives 0
  // instead of a division by zero.
  ScaleValue = widthInches > 0 ? RoundScale(shown.Width() * 39.37 / widthInches) : 0;
}

void MoAddFeatures::Hide() {
  // Cleared before the refresh, because that redraw erases the shape by not drawing it again. The
  // connection and the layers stay.
  key1 = false;
  if (mMap) mMap->TrackingLayer().Refresh(true);
}

void MoAddFeatures::OnAfterTrackingLayerDraw(QPainter*) {
  if (!key1 || !mMap) return;
  if (!Symbol1) Symbol1 = DefaultShapeSymbol(mShape.ShapeType());
  if (!PointSymbol) {
    mo::Symbol s;
    s.SetSymbolType(mo::moPointSymbol);
    s.SetStyle(mo::moCircleMarker);
    s.SetSize(4);
    s.SetColor(65280);
    s.SetOutlineColor(255);
    PointSymbol = s;
  }
  if (!TextSymbol1) {
    mo::TextSymbol t;
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(10);
    f.setBold(false);
    t.SetFont(f);
    t.SetColor(0);
    t.SetHorizontalAlignment(mo::moAlignLeft);
    t.SetVerticalAlignment(mo::moAlignBottom);
    TextSymbol1 = t;
  }
  // Made once, with the background colour of the map at that moment.
  if (!mFrameSymbol) {
    mo::Symbol s;
    s.SetSymbolType(mo::moFillSymbol);
    s.SetStyle(mo::moTransparentFill);
    s.SetSize(3);
    s.SetOutline(true);
    s.SetOutlineColor(mMap->BackColor());
    mFrameSymbol = s;
  }
  mMoNormal.DrawFeature(*mMap, mShape, Symbol1, PointSymbol, TextSymbol1, true, true, Range);
  if (!mFrame.IsEmpty()) mMap->DrawShape(mFrame, *mFrameSymbol);
  if (DrawCompass) myMoNormal().DrawCompass(*mMap);
  if (DrawScale) myMoNormal().DrawScale(*mMap);
}

QString MoAddFeatures::ExportPicture(const QString& name) const {
  if (!mMap) return QString();
  const QString path = myVBFile().NotRepeatFilePath(vb::App::Path() + QStringLiteral("/TEMP/") + name);
  // The enlargement from screen to print resolution: at 15 twips per pixel (96 dpi) it is 300 * 15
  // / 1440 = 3.125.
  const double scale = ExportDpi * vb::Screen::TwipsPerPixelX() / 1440.0;
  if (!mMap->ExportMap(mo::moExportPNG, path, scale)) return QString();
  return path;
}
