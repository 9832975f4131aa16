#pragma once
// "Magnify": a small borderless window, kept above other windows, with a map
// of its own that shows the part of a main map under it enlarged four times.
// Dragged with the left button, it shows the main map's pixels under it (from
// a picture taken at the last update) with an inverted frame round the part
// that will be enlarged; let go, it shows that part enlarged. One window in
// the program.

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
namespace mo {
class Map;
}

class frmMagnifier : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kFactor = 4.0;

  static frmMagnifier& Instance();
  static frmMagnifier* Existing();
  ~frmMagnifier() override;

  mo::Map* mapMagnify = nullptr;

  // Binds the main map: its layers (those not shown yet), its full extent
  // enlarged three times, a picture of it, and the enlarged extent.
  void SetFormAndMap(QWidget* f, mo::Map* m);
  // The main map's last frame as the picture, and the enlarged extent again.
  // During the main map's paint that frame is still being drawn: the
  // controller calls this after the paint.
  void Update();
  void StayOnTop(bool onTop);

  // The part of the main map under the magnifier's map, a quarter of it each
  // way about its centre, as the magnifier's extent.
  void UpdateMagnifiedExtent();
  // While dragging: the main map's pixels under the magnifier's map (grey
  // beyond the picture) with the inverted frame of the middle quarter.
  QImage DragView() const;
  const QImage& Capture() const { return mCapture; }

 private:
  explicit frmMagnifier(QWidget* parent = nullptr);
  void CaptureMainMap();
  void Drag(double x, double y);
  // The magnifier map's top-left corner in pixels of the main map.
  QPoint OffsetOnMainMap() const;

  QPointer<QWidget> mForm;
  QPointer<mo::Map> mMain;
  QImage mCapture;
  QLabel* mDragView = nullptr;
};
