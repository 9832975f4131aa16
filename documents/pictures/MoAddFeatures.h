#pragma once
// One shape (a patch polygon, a line or a point) shown alone on a map that
// serves only for its picture: the map's layers are replaced by a scratch
// layer in memory (drawn in the map's background colour, so it does not
// show) and, on request, a background image; the map is framed on the shape
// with a margin; the shape itself is drawn over the map with a marker and a
// number at its vertices, in every redraw of the tracking layer (so also in
// exports and prints) until Hide. The caller exports or prints the map;
// ExportPicture writes it as a PNG at print resolution into TEMP.
//
// A caller sets Range, and optionally the three symbols, before Add, and
// reads ScaleValue after it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "map/core/MoNormal.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Map.h"
#include "platform/mo/Shape.h"
#include "platform/mo/Symbol.h"

class QPainter;

// The map-sheet images behind a feature picture: the folder of the sheet
// images (with its trailing separator), the shapefile of the sheets (field
// 图幅名称) and a single background image. Nothing sets them, so they are
// empty and no background image is found.
QString& myPictureFolder();
QString& myPictureLayer();
QString& myPictureFile();

class MoAddFeatures : public QObject {
  Q_OBJECT
 public:
  explicit MoAddFeatures(QObject* parent = nullptr);

  // The map's scale denominator after the last Add, rounded down to a plain
  // figure (RoundScale).
  double ScaleValue = 0;
  // The least distance between two numbered vertices, in twips of the map.
  int Range = 0;
  bool DrawCompass = false;
  bool DrawScale = false;
  // The shape's symbol, the vertex numbers' and the vertex markers'; made
  // at the first drawing when not given.
  std::optional<mo::Symbol> Symbol1;
  std::optional<mo::TextSymbol> TextSymbol1;
  std::optional<mo::Symbol> PointSymbol;
  // True while the shape is shown (Add sets it, Hide clears it).
  bool key1 = false;

  // Shows mObject alone on mMap: nothing for a null map or a Nothing shape.
  // For a polygon, line or point the map's layers are replaced (image, if
  // any, under the scratch layer), the extent set to the shape's extent
  // scaled by 1.3 (a point: 1000 map units each way) and ScaleValue set; a
  // shape of another kind leaves the map's layers as they were but is still
  // handed to the drawing. ImageLayerID: 0 no background, 1 the map sheet
  // under the frame's centre (else as 2), 2 the single background image.
  void Add(mo::Map* mMap, const mo::CoordSys& CoordinateSystem, const mo::Shape& mObject,
           int ImageLayerID);
  // Stops drawing the shape and erases it from the bound map.
  void Hide();

  // The bound map as a PNG picture at print resolution (ExportDpi) in the
  // program's TEMP folder under the first free name of `name` (TEMP.png,
  // TEMP(1).png, ...); the path, or "" when there is no map or the file
  // cannot be written.
  QString ExportPicture(const QString& name = QStringLiteral("TEMP.png")) const;
  // The resolution of pictures that go into documents and onto paper.
  static constexpr int ExportDpi = 300;

  // The scale rounding of ScaleValue: the whole part of s, then down to a
  // multiple of 500 from 500 on, of 100 from 100, of 10 from 10.
  static double RoundScale(double s);

  // The frame of a shape: a line's or polygon's extent scaled by 1.3 about
  // its centre; a point's 1000 map units each way; empty otherwise.
  static mo::Rectangle FrameOf(const mo::ShapeRef& shape);

  mo::Map* BoundMap() const { return mMap; }

 private:
  void OnAfterTrackingLayerDraw(QPainter* hDC);
  // The background image for ImageLayerID around the centre; "" for none.
  QString BackgroundImage(int ImageLayerID, const mo::Point& centre) const;

  QPointer<mo::Map> mMap;
  QMetaObject::Connection mConnection;
  mo::Shape mShape;
  mo::Rectangle mFrame;
  std::optional<mo::Symbol> mFrameSymbol;
  MoNormal mMoNormal;
};
