#pragma once
// "生成虚拟点": a line or polygon clicked on a caller's map, listed either as
// points at a fixed distance along each of its segments (虚拟坐标, the
// default) or as its own vertices (实际坐标), with longitude and latitude
// where its layer's system is projected; the points are marked on the map,
// a clicked row is highlighted there, and the list is saved as a geographic
// (TXT), projected (GPS) or CSV file.
//
// The caller sets Map1 and shows the window modeless. While it is open every
// mouse-down on the map is a pick; closing it takes its marks off the map
// (the two marker symbols stay on the map's tracking layer).

#include <vector>

#include "coords/VirtualSites.h"
#include "coordwin/VertexListWindow.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Shape.h"

class QRadioButton;

class frmVirtualSite : public VertexListWindow {
  Q_OBJECT
 public:
  explicit frmVirtualSite(QWidget* parent = nullptr);
  ~frmVirtualSite() override;

  // The one window, made on first use, on the map `map`, shown modeless.
  static frmVirtualSite* ShowForm(QWidget* owner, mo::Map* map);

  QRadioButton* Option1 = nullptr;  // 实际坐标
  QRadioButton* Option2 = nullptr;  // 虚拟坐标

  // The shape of the feature picked last; nothing after a pick that hit no
  // line or polygon.
  const mo::Shape& PickedShape() const { return mPickedShape; }

 protected:
  // Marker 0 red, between the ends of a segment; 1 blue, the ends and the
  // vertices.
  void SetUpTracking(mo::Map& map) override;
  void Map1_MouseDown(double x, double y) override;

 private:
  // The listing of the chosen option for the picked feature.
  void List();
  void ListFeatureVertices();
  void GenerateVirtualPoints();
  // The listed points into the list and onto the tracking layer, in place
  // of the last listing.
  void ShowSites(const std::vector<VirtualSites::Site>& sites);

  mo::Shape mPickedShape;
  mo::CoordSys mPickedSystem;
};
