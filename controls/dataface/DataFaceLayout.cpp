/*
 * Computes, in twips, where captions and cells go on the panel, how big the panel is, and which
 * scroll bars a viewport over it needs. Both main functions are pure arithmetic on their
 * arguments: the panel size from the first serves as the W2 and H2 of the second.
 */
#include "controls/dataface/DataFaceLayout.h"

#include <cmath>

namespace dataface {

int RoundEven(double v) { return int(std::nearbyint(v)); }

namespace {
int CeilDiv(int a, int b) { return (a + b - 1) / b; }
}  // namespace

LayoutResult LayoutCells(const LayoutInput& in) {
  LayoutResult out;
  const int n = in.count;
  int R = in.rowCount, C = in.colCount;
  const int TW = in.textWidth, CW = in.captionWidth, RR = in.rowRange, CR = in.colRange;
  const int LH = in.captionHeight, TH = in.textHeight;
  const bool above = in.showType == 1;
  // Only the direction that fills first is lowered to the cell count. With no cells it becomes 0,
  // and the result is returned unsized.
  if (in.orderType == 1 && n < R) R = n;
  if (in.orderType == 0 && n < C) C = n;
  out.rowCount = R;
  out.colCount = C;
  if (in.orderType != 0 && in.orderType != 1) return out;
  // A division by a count of 0 skips the step, as the layout's failures do.
  const int per = in.orderType == 1 ? R : C;
  if (per <= 0) return out;
  const int groups = CeilDiv(n, per);
  const int stepAbove = LH + TH + RR + 50, stepLeft = TH + RR;
  const int spanAbove = TW + CR, spanLeft = TW + CR + CW + 120;
  if (in.orderType == 1) {
    out.panelHeight = above ? stepAbove * R + 720 - RR : stepLeft * R + 720 - RR;
    out.panelWidth = 720 - CR + groups * (above ? spanAbove : spanLeft);
  } else {
    out.panelHeight = 720 - RR + groups * (above ? stepAbove : stepLeft);
    out.panelWidth = (above ? spanAbove : spanLeft) * C - CR + 720;
  }
  out.sized = true;
  for (int i = 0; i < n; ++i) {
    // With 5 cells per column, index 6 gives k = 2 and r = 1, so across and down are both 1; at
    // default sizes its caption lies at (1840, 870) and its cell at (1840, 1100).
    const int k = CeilDiv(i + 1, per);  // the column (order 1) or row (order 0) of cells
    const int r = i % per;              // the place within it
    const int across = in.orderType == 1 ? k - 1 : r;
    const int down = in.orderType == 1 ? r : k - 1;
    QPoint caption, cell;
    if (above) {
      caption = QPoint(240 + spanAbove * across, 240 + (LH + 300 + RR + 50) * down);
      cell = QPoint(caption.x(), caption.y() + LH + 50);
    } else {
      caption = QPoint(240 + spanLeft * across, 285 + stepLeft * down);
      cell = QPoint(CW + 360 + spanLeft * across, 240 + stepLeft * down);
    }
    out.captions << caption;
    out.cells << cell;
  }
  return out;
}

ScrollBars SetScrollBars(int W1, int H1, int W2, int H2, int appearance) {
  ScrollBars b;
  const int a = appearance == 1 ? 0 : 30;
  if (H2 <= H1 && W2 <= W1) return b;
  // At least one direction overflows here, and the other gets a bar too when within 300 twips of
  // its limit. A 4800 x 3500 panel in a 5000 x 3000 view gets both, with maxima 5 across and 40
  // down.
  if (H2 + 300 > H1 && W2 + 300 > W1) {
    b.vertical = b.horizontal = b.corner = true;
    b.verticalMax = RoundEven((H2 - H1 + 300) / 20.0);
    b.horizontalMax = RoundEven((W2 - W1 + 300) / 20.0);
  } else if (H2 > H1) {
    // Just one direction overflows from here on, since two would have taken the branch above.
    b.vertical = true;
    b.verticalMax = RoundEven((H2 - H1) / 20.0);
    b.verticalHeight = std::max(0, H1 - 50 + a);
  } else {
    b.horizontal = true;
    b.horizontalMax = RoundEven((W2 - W1) / 20.0);
    b.horizontalWidth = W1 - 50 + a;
  }
  return b;
}

}  // namespace dataface
