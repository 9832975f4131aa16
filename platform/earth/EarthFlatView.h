#pragma once
// The earth view where the globe cannot run: the loaded KML on a flat map
// in WGS 84 (longitude, latitude), drawn on the map canvas, the camera's
// focus point in the middle and its range as the height shown.

#include <QWidget>

class QPainter;
#include <vector>

#include "platform/earth/ApplicationGE.h"
#include "platform/mo/Line.h"
#include "platform/mo/Point.h"
#include "platform/mo/Polygon.h"

namespace mo {
class Map;
}

namespace earth {

class EarthFlatView : public QWidget {
  Q_OBJECT
 public:
  EarthFlatView(ApplicationGE* model, QWidget* parent = nullptr);

  // Takes the shapes of every loaded feature again (after a load).
  void Rebuild();
  // Lets go of the model's features (the client is going).
  void Forget();
  // Draws again with the features' present visibility.
  void Redraw();
  void ShowCamera(const CameraInfoGE& camera);
  mo::Map* Map1() const { return mMap; }

 private:
  void Draw(QPainter* painter);
  template <typename Shape>
  struct Item {
    const FeatureGE* feature;
    Shape shape;
  };
  ApplicationGE* mModel;
  mo::Map* mMap;
  std::vector<Item<mo::Polygon>> mPolygons;
  std::vector<Item<mo::Line>> mLines;
  std::vector<Item<mo::Point>> mPoints;
};

}  // namespace earth
