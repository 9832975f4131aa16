#pragma once
// Rubber-band feedback of a rectangle dragged over a map: the map rectangle
// is drawn as an outline in the inverted colours of the pixels under it,
// follows the pointer while the button is held (it moves, it does not
// stretch), and becomes a map rectangle again when the drag ends.
//
// The outline is drawn outside the map's own drawing, on a transparent
// surface laid over the map window for the time of the drag (taken in
// DragStart, given back in DragFinish). Drawing the same outline twice
// removes it, so the picture under it comes back unchanged.
//
// Pointer positions are map control positions in twips; the outline is held
// in window pixels (twips / twips per pixel of the screen).
//
// One object serves one drag: DragStart, any number of DragMove,
// DragFinish. DragMove and DragFinish without a drag started do nothing
// (DragFinish then gives an empty rectangle).

#include <QPointer>

#include "platform/mo/Rectangle.h"

namespace mo {
class Map;
}
class QWidget;

class ClsDragFeedback {
 public:
  ClsDragFeedback();
  ~ClsDragFeedback();
  ClsDragFeedback(const ClsDragFeedback&) = delete;
  ClsDragFeedback& operator=(const ClsDragFeedback&) = delete;

  // Ends the drag: removes the outline and returns a new map rectangle at
  // its last place.
  mo::Rectangle DragFinish();
  // The pointer moved to (X, Y): the outline moves by the same distance.
  void DragMove(double X, double Y);
  // Starts dragging `rectangle` on `map`; (X, Y) is where the pointer is.
  void DragStart(const mo::Rectangle& rectangle, mo::Map& map, double X, double Y);
  // Sets `rectangle` from window pixels: (xMin, yMin) gives its Left and Top,
  // (xMax, yMax) its Right and Bottom. Needs the map of a drag.
  void PixelsRectToMap(int xMin, int yMin, int xMax, int yMax, mo::Rectangle& rectangle) const;

  // The outline in window pixels (for tests and callers that show it).
  int OutlineLeft() const { return mLeft; }
  int OutlineTop() const { return mTop; }
  int OutlineRight() const { return mRight; }
  int OutlineBottom() const { return mBottom; }
  // Whether a drag is under way (between DragStart and DragFinish).
  bool Dragging() const { return !mSurface.isNull(); }

 private:
  // The corners (Left, Top) and (Right, Bottom) of the map rectangle as
  // window pixels, each rounded to a whole pixel.
  void MapRectToPixels(const mo::Rectangle& rectangle, int& left, int& top, int& right,
                       int& bottom) const;
  // Draws the outline at its place; drawing it twice removes it.
  void DrawOutline();

  QPointer<mo::Map> mMap;
  QPointer<QWidget> mSurface;  // the drawing surface over the map window
  int mLeft = 0, mTop = 0, mRight = 0, mBottom = 0;
  int mX = 0, mY = 0;
};
