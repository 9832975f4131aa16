/*
 * Finds room for labels by keeping the boxes already placed in grid buckets. A placer takes
 * offsets from CandidateOffsets, tests the box at each with Overlaps and hands the first free one
 * to Add, which makes no test itself. Cells and mOutside hold indexes into mBoxes.
 */
#include "platform/mo/LabelPlacement.h"

#include <algorithm>
#include <cmath>

namespace mo::draw {

namespace {

bool Overlap(const QRectF& a, const QRectF& b) {
  return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
         b.top() < a.bottom();
}

}  // namespace

LabelSpace::LabelSpace(const QRectF& device, double cell)
    : mArea(device), mCell(cell > 1 ? cell : 1) {
  mCols = std::max(1, int(std::ceil(device.width() / mCell)));
  mRows = std::max(1, int(std::ceil(device.height() / mCell)));
  mCells.resize(size_t(mCols) * size_t(mRows));
}

template <class F>
void LabelSpace::ForCells(const QRectF& box, F f) const {
  // Floor, not a plain cast, keeps a box left of the device out of column 0: -10 / 48 gives -1,
  // where a cast gives 0.
  const int c0 = int(std::floor((box.left() - mArea.left()) / mCell));
  const int c1 = int(std::floor((box.right() - mArea.left()) / mCell));
  const int r0 = int(std::floor((box.top() - mArea.top()) / mCell));
  const int r1 = int(std::floor((box.bottom() - mArea.top()) / mCell));
  for (int r = std::max(r0, 0); r <= std::min(r1, mRows - 1); ++r)
    for (int c = std::max(c0, 0); c <= std::min(c1, mCols - 1); ++c) f(size_t(r) * mCols + c);
}

bool LabelSpace::Overlaps(const QRectF& box) const {
  bool hit = false;
  ForCells(box, [&](size_t cell) {
    if (hit) return;
    for (int i : mCells[cell])
      if (Overlap(mBoxes[size_t(i)], box)) {
        hit = true;
        return;
      }
  });
  if (hit) return true;
  // These boxes are in no cell, so even a box well inside the device must be tested against them.
  for (int i : mOutside)
    if (Overlap(mBoxes[size_t(i)], box)) return true;
  return false;
}

void LabelSpace::Add(const QRectF& box) {
  const int index = int(mBoxes.size());
  mBoxes.push_back(box);
  if (!mArea.contains(box)) {
    // Partly off the device: kept aside so that every box that reaches the
    // same outside stretch still meets it.
    mOutside.push_back(index);
    return;
  }
  // A box is listed in every cell it touches, so a later test finds it from any of them.
  ForCells(box, [&](size_t cell) { mCells[cell].push_back(index); });
}

std::vector<QPointF> CandidateOffsets(AnchorKind kind, double w, double h, double gap) {
  switch (kind) {
    case AnchorKind::Point: {
      // Measured to the centre of a centred box: w 40, h 10, gap 3 give 23 and 8, leaving 3 pixels
      // clear.
      const double dx = w / 2 + gap, dy = h / 2 + gap;
      return {QPointF(dx, -dy), QPointF(dx, 0),  QPointF(-dx, -dy), QPointF(-dx, 0),
              QPointF(0, -dy),  QPointF(dx, dy), QPointF(-dx, dy),  QPointF(0, dy)};
    }
    case AnchorKind::Line:
      return {QPointF(0, 0), QPointF(0, -h / 2 - gap), QPointF(0, h / 2 + gap)};
    case AnchorKind::Area:
    default:
      return {QPointF(0, 0), QPointF(0, -h), QPointF(0, h), QPointF(-w / 2, 0), QPointF(w / 2, 0)};
  }
}

}  // namespace mo::draw
