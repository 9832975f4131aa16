#pragma once
// Drawing tests: a white canvas, a view that maps map units one to one onto
// its pixels, ink measures, and the comparison of a drawing with its
// reference picture under tests/data/mo/render/. With TARVOKIN_RENDER_UPDATE
// set the references are written instead (look at them before keeping them).

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/mo/LayerDrawing.h"
#include "tests/support/ReferenceImage.h"

namespace mo::test {

inline QImage Canvas(int w = 120, int h = 80) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  return img;
}

// Map units 0..w by 0..h onto a w by h canvas: x to the right, y upwards.
inline MapView PixelView(const QImage& img, double dpi = 96) {
  MapView v;
  v.extent = Rectangle(0, img.height(), img.width(), 0);
  v.device = QRectF(0, 0, img.width(), img.height());
  v.dpi = dpi;
  return v;
}

// The pixel of map point (x, y) in a PixelView.
inline QRgb At(const QImage& img, double x, double y) {
  return img.pixel(int(x), int(img.height() - y));
}

inline bool Near(QRgb c, const QColor& want, int tolerance = 24) {
  return std::abs(qRed(c) - want.red()) <= tolerance &&
         std::abs(qGreen(c) - want.green()) <= tolerance &&
         std::abs(qBlue(c) - want.blue()) <= tolerance;
}

inline bool IsWhite(QRgb c) { return Near(c, Qt::white, 8); }

// Darkness of a pixel from 0 (white) to 1 (black).
inline double Ink(QRgb c) { return 1.0 - (qRed(c) + qGreen(c) + qBlue(c)) / (3 * 255.0); }

inline int CountPixels(const QImage& img, const std::function<bool(QRgb)>& keep,
                       QRect area = QRect()) {
  if (area.isNull()) area = img.rect();
  area = area.intersected(img.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += keep(img.pixel(x, y)) ? 1 : 0;
  return n;
}

// The box of the pixels that are not white (null when there are none).
inline QRect InkBox(const QImage& img, QRect area = QRect()) {
  if (area.isNull()) area = img.rect();
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (!IsWhite(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// The pixels of a w x h image whose centres lie within 1.5 pixels of an
// edge of the closed rings moved by `move` (the pixels an edge passes
// through and their neighbours), one char a pixel, row by row.
inline std::vector<char> NearEdges(const std::vector<std::vector<QPointF>>& rings, int w, int h,
                                   QPointF move = QPointF()) {
  std::vector<char> near(size_t(w) * size_t(h), 0);
  constexpr double kNear = 1.5;
  auto distance = [](const QPointF& p, const QPointF& a, const QPointF& b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y(), len = dx * dx + dy * dy;
    const double t =
        len > 0 ? std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len, 0.0, 1.0) : 0;
    return std::hypot(p.x() - a.x() - t * dx, p.y() - a.y() - t * dy);
  };
  // A bound of the box, held within one past the image.
  auto within = [](double v, int n) { return int(std::clamp(v, -1.0, double(n))); };
  for (const auto& ring : rings) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const QPointF a = ring[i] + move, b = ring[(i + 1) % ring.size()] + move;
      const int x0 = std::max(0, within(std::floor(std::min(a.x(), b.x()) - 2), w));
      const int x1 = std::min(w - 1, within(std::ceil(std::max(a.x(), b.x()) + 2), w));
      const int y0 = std::max(0, within(std::floor(std::min(a.y(), b.y()) - 2), h));
      const int y1 = std::min(h - 1, within(std::ceil(std::max(a.y(), b.y()) + 2), h));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
          if (!near[size_t(y) * w + x] && distance(QPointF(x + 0.5, y + 0.5), a, b) <= kNear)
            near[size_t(y) * w + x] = 1;
    }
  }
  return near;
}

// The pixels that differ between two images of one size away from the
// pixels marked in `near` (as NearEdges marks them).
inline int DifferingAwayFrom(const std::vector<char>& near, const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      n += !near[size_t(y) * a.width() + x] && a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return n;
}

// The drawing matches tests/data/mo/render/<name>.png.
inline ::testing::AssertionResult MatchesReference(const QImage& img, const QString& name,
                                                   int tolerance = 40, int allowed = 12) {
  return MatchesReferenceIn(QStringLiteral(TARVOKIN_TEST_DATA_DIR "/mo/render"), img, name,
                            tolerance, allowed);
}

}  // namespace mo::test
