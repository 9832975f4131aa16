#pragma once
// A large drawing split into bands of device rows drawn at the same time:
// each band gets its own painter on the same image, in the state of the
// caller's painter and clipped to its rows, and draws everything that
// reaches into it in the same order. The rasteriser decides every pixel
// from the shape alone (a clip only leaves pixels out), so the bands
// together make exactly the picture of one painter drawing it all.
// Internal to the map objects.

#include <QPainter>
#include <functional>
#include <vector>

namespace mo::draw {

// How far drawings are split (tests set it to compare splits): at most
// `bands` bands (0: one for each processor), and only for a drawing of
// `minWork` or more (vertices of shapes, characters of labels, ...).
struct BandLimits {
  int bands = 0;
  int minWork = 20000;
};
BandLimits& Limits();

class Bands {
 public:
  // The bands for drawing `work` on `p`; one (the painter itself) for
  // small drawings and wherever the split could change the picture: other
  // devices than 32-bit images, a clip that is not one rectangle, a
  // rotated or sheared transform.
  Bands(QPainter& p, int work);

  int Count() const { return int(mTop.size()); }
  // Whether the device rows of a span of painter y coordinates (any
  // order) reach into `band`.
  bool Reaches(double y0, double y1, int band) const;
  // Runs `draw(painter, band)` for every band, at the same time; returns
  // when all are drawn. `draw` may only read what the bands share (records
  // already read from their store, styles, texts).
  void Run(const std::function<void(QPainter&, int)>& draw) const;

 private:
  QPainter& mP;
  double mScale = 1, mOffset = 0;  // device row = y * mScale + mOffset
  std::vector<int> mTop;           // first device row of each band
  int mBottom = 0;                 // past the last row of the last band
};

// Runs f(begin, end) over pieces of [0, count) at the same time on the
// drawing threads; for less `work` than Limits().minWork as f(0, count).
void InParallel(int count, qint64 work, const std::function<void(int, int)>& f);

}  // namespace mo::draw
