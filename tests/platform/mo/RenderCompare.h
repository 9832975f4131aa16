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
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <functional>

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

// The drawing matches tests/data/mo/render/<name>.png.
inline ::testing::AssertionResult MatchesReference(const QImage& img, const QString& name,
                                                   int tolerance = 40, int allowed = 12) {
  return MatchesReferenceIn(QStringLiteral(TARVOKIN_TEST_DATA_DIR "/mo/render"), img, name,
                            tolerance, allowed);
}

}  // namespace mo::test
