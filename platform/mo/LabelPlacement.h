#pragma once
// Placing the labels of one draw: the boxes of the labels already placed,
// so that a label placer leaves out a label that would overlap one of them,
// and the positions a label may take around its anchor. Internal to the map
// objects.

#include <QPointF>
#include <QRectF>
#include <vector>

namespace mo::draw {

// Boxes placed so far, in buckets of a grid over the device, so that the
// overlap test of a label looks only at its neighbours.
class LabelSpace {
 public:
  explicit LabelSpace(const QRectF& device, double cell = 48);

  // True when `box` overlaps a box already placed (touching edges do not).
  bool Overlaps(const QRectF& box) const;
  void Add(const QRectF& box);
  int Count() const { return int(mBoxes.size()); }

 private:
  template <class F>
  void ForCells(const QRectF& box, F f) const;

  QRectF mArea;
  double mCell;
  int mCols, mRows;
  std::vector<QRectF> mBoxes;
  std::vector<std::vector<int>> mCells;
  std::vector<int> mOutside;  // boxes reaching past the grid
};

// What a label is placed on.
enum class AnchorKind { Point, Line, Area };

// Offsets from the anchor to try for a label whose box is `w` by `h`
// pixels, best first: for a point beside it (upper right first), for a line
// on it then above and below, for an area at its centre then around it.
std::vector<QPointF> CandidateOffsets(AnchorKind kind, double w, double h, double gap);

}  // namespace mo::draw
