#pragma once
// "缓冲区分析": the buffer of one feature clicked on a caller's map, at a
// typed distance, its vertices listed part by part (with longitude and
// latitude when the feature's layer is projected) and shown on the map, and
// saved as a geographic (TXT), projected (GPS) or CSV vertex file.
//
// The caller sets Map1 and shows the window modeless. While it is open every
// mouse-down on the map is a pick; closing it takes its drawing off the map.

#include "coordwin/VertexListWindow.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Shape.h"

class frmBuffer : public VertexListWindow {
  Q_OBJECT
 public:
  explicit frmBuffer(QWidget* parent = nullptr);
  ~frmBuffer() override;

  const mo::Shape& BufferShape() const { return mBufferShape; }
  const mo::Shape& PickedShape() const { return mPickedShape; }
  const std::optional<mo::Point>& SelectedVertex() const { return HighlightPoint(); }

 protected:
  // One marker: the buffer's vertices.
  void SetUpTracking(mo::Map& map) override;
  void Map1_MouseDown(double x, double y) override;
  void Map1_AfterTrackingLayerDraw() override;
  void Unload() override;

 private:
  void MakeBuffer();

  mo::Shape mPickedShape;
  mo::CoordSys mPickedSystem;  // of the layer of the picked feature
  mo::Shape mBufferShape;
};
