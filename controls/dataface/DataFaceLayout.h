#pragma once
// The arithmetic of the data-entry control's box views, in twips: the size of
// the panel that holds the cells, the place of each caption and cell, and the
// scroll bars of the viewport. Kept apart from the widget so that the rules
// are checked as numbers.

#include <QPoint>
#include <QVector>

namespace dataface {

struct LayoutInput {
  int count = 0;       // n, the cells
  int rowCount = 5;    // R
  int colCount = 5;    // C
  int textWidth = 1500;     // TW
  int captionWidth = 800;   // CW
  int rowRange = 100;       // RR
  int colRange = 100;       // CR
  int captionHeight = 180;  // LH
  int textHeight = 300;     // TH
  int showType = 1;         // 1 caption above, 2 caption left
  int orderType = 1;        // 1 down first, 0 across first
};

struct LayoutResult {
  int rowCount = 0, colCount = 0;  // R and C after the load (lowered to n)
  bool sized = false;              // the panel size could be computed
  int panelWidth = 0, panelHeight = 0;
  QVector<QPoint> captions, cells;  // top-left corners; empty when not placed
};

// The places of the box views; an order other than 0 and 1 places nothing.
LayoutResult LayoutCells(const LayoutInput& in);

struct ScrollBars {
  bool vertical = false, horizontal = false, corner = false;
  int verticalMax = 0, horizontalMax = 0;  // in bar units of 20 twips
  int verticalHeight = -1, horizontalWidth = -1;  // -1: left as they are
};

// The bars of a viewport of viewWidth × viewHeight over a panel of
// panelWidth × panelHeight; `appearance` 1 is the three-dimensional border.
ScrollBars SetScrollBars(int viewWidth, int viewHeight, int panelWidth, int panelHeight, int appearance);

// Whole twips, halves to the even number (the platform's rounding).
int RoundEven(double v);

}  // namespace dataface
