#pragma once
// An image layer: a raster file that GDAL reads, placed on the map by its own
// georeferencing, else by a world file beside it, else one map unit per pixel
// with its lower-left corner at 0,0. Copies share one layer, as the entries of
// a map's layer list do. This is the data side; the map widget draws it from
// ReadImage.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Rectangle.h"

namespace mo {

class ImageLayer {
 public:
  ImageLayer();  // a new layer with no file, visible
  ~ImageLayer();
  ImageLayer(const ImageLayer&) = default;
  ImageLayer& operator=(const ImageLayer&) = default;

  QString Name() const;
  void SetName(const QString& name);
  QString Tag() const;
  void SetTag(const QString& tag);
  bool Visible() const;
  void SetVisible(bool visible);

  // The path as set ("\" or "/" separators).
  QString File() const;
  // Opens the raster and reads its placement. False, with the layer not
  // Valid, when the file does not exist, GDAL cannot open it as a raster, or
  // its pixels cannot be read (a truncated file). The path is kept either way.
  bool SetFile(const QString& path);
  bool Valid() const;
  // GDAL's message of the last failed SetFile ("" after a success).
  QString LastError() const;

  // Pixel size of the raster; 0 when not Valid.
  int Width() const;
  int Height() const;
  // The map area the raster covers (Top > Bottom); empty when not Valid.
  // A rotated raster gives the extent of its four corners.
  Rectangle Extent() const;
  // The raster's own system, else the one of a ".prj" beside it; Nothing
  // when neither has one.
  CoordSys CoordinateSystem() const;

  // The map area as an RGBA image of the given size, nearest-pixel
  // resampled; transparent where the raster does not cover the area. A null
  // image when not Valid, for an empty size or area, or for a rotated raster.
  QImage ReadImage(const Rectangle& area, QSize size) const;

  // The image file extensions (lower case, no dot) this build opens: those the
  // layer-adding dialog offers whose GDAL driver is present.
  static QStringList Extensions();

  // The same layer (copies share one), not merely the same file.
  bool operator==(const ImageLayer& other) const { return mD == other.mD; }

 private:
  struct Data;
  std::shared_ptr<Data> mD;
};

}  // namespace mo
