#pragma once
// Up to six features laid out side by side in a framed grid of cells, all at
// one scale, written as one picture. The layout is built on a map of the
// class's own that is never shown: the caller's map, its layers and its
// shapes stay as they were. The frames and the features moved into their
// cells go into a temporary shapefile, shown as that map's only layer; every
// redraw of that map draws dots, vertex and feature numbers, a frame and the
// lines between the cells over it, so the exported picture carries them.
//
// Lines and polygons keep their form and size, each centred in a cell 1.15
// times the largest extent; points stand at the centres of cells of 100 x 100
// map units, whatever their own coordinates.

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "platform/mo/Shape.h"

class QPainter;

namespace mo {
class Map;
}

class MoFeaturesSavePicture : public QObject {
  Q_OBJECT
 public:
  explicit MoFeaturesSavePicture(QObject* parent = nullptr);
  ~MoFeaturesSavePicture() override;

  // A cell of the grid: column (0 left), row (0 at the bottom), and how many
  // columns it spans (2 for the top cell of an odd count from three on).
  struct Cell {
    int column = 0;
    int row = 0;
    int span = 1;
  };
  struct Layout {
    int columns = 0;
    int rows = 0;
    std::vector<Cell> frames;  // in record order: bottom row up, left first, a wide cell last
    std::vector<Cell> cells;   // the cell of each feature, in list order
  };
  // The grid for `count` features (1 to 6); empty for any other count.
  static Layout LayoutOf(int count);
  // Which vertices of a shape get their number (indices from 0, in order): a
  // vertex closer than `spacing` to one numbered before it gets none. None at
  // all for a shape of 100 vertices or more.
  static std::vector<int> NumberedVertices(const std::vector<mo::Point>& vertices, double spacing);

  // Lays out mFeatures (cut to its first six in the caller's list) and writes
  // the picture. The first element decides the kind: a point gives the point
  // layout, a line or polygon the layout of shapes; anything else, or an
  // empty list, does nothing. mMap gives the picture's size in pixels and the
  // coordinate system, and is only read. Empty paths become TEMP/Temp.svg and
  // TEMP/Temp.shp of the program folder, under the first free name. The
  // picture's type follows its extension (.svg, .png, .pdf, .jpg, .bmp);
  // another extension (.emf among them) is replaced by .svg, there being no
  // metafile writer here. No message; a step that fails is skipped.
  void SaveFeatures(const mo::Map* mMap, std::vector<mo::Shape>& mFeatures,
                    const QString& mSavePicturePath = QString(), const QString& mSaveShapePath = QString());

  // The map the layout is shown on (null before the first run that got past
  // its first checks).
  mo::Map* Map1() const { return mMap.get(); }

  // The files of the last run, and its layout: the placed shapes in the
  // caller's order (copies, moved into their cells) and the cell size.
  QString SavePicturePath;
  QString SaveShapePath;
  std::vector<mo::Shape> PlacedShapes;
  double CellWidth = 0;
  double CellHeight = 0;

 private:
  void SavePointFeatures(const mo::Map* mMap, std::vector<mo::Shape>& mFeatures,
                         const QString& mSavePicturePath, const QString& mSaveShapePath);
  // Binds the own map, sized and set like the caller's, and sets the paths.
  void Begin(const mo::Map* callerMap, const QString& picturePath, const QString& shapePath);
  void ShowAndExport(int shapeType);
  void Map1_AfterTrackingLayerDraw(QPainter* hDC);

  std::unique_ptr<mo::Map> mMap;
};
