#pragma once
// Picture-box drawing tests: a box of a fixed size on a known background,
// ink measures, and the comparison with reference pictures under
// tests/data/map/display/. With TARVOKIN_RENDER_UPDATE set the references
// are written instead (look at them before keeping them).

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdlib>
#include <memory>

#include "platform/ctl/PictureBox.h"
#include "tests/support/ReferenceImage.h"

namespace display::test {

constexpr qint64 kBack = 0xE0E0E0; // light grey, so that white frames show

inline std::unique_ptr<ctl::PictureBox> Box(double widthTwips,
                                            double heightTwips) {
  auto box = std::make_unique<ctl::PictureBox>();
  box->SetCanvasTwips(widthTwips, heightTwips);
  box->SetBackColor(kBack);
  box->Cls();
  return box;
}

inline bool Same(QRgb c, qint64 vb, int tolerance = 24) {
  const QColor want = ctl::VBColor(vb);
  return std::abs(qRed(c) - want.red()) <= tolerance &&
         std::abs(qGreen(c) - want.green()) <= tolerance &&
         std::abs(qBlue(c) - want.blue()) <= tolerance;
}

// The bounding box of the pixels that are not the background.
inline QRect InkBox(const QImage &img) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!Same(img.pixel(x, y), kBack, 4))
        box |= QRect(x, y, 1, 1);
  return box;
}

// The bounding box of the pixels of one colour.
inline QRect ColourBox(const QImage &img, qint64 vb) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (Same(img.pixel(x, y), vb, 4))
        box |= QRect(x, y, 1, 1);
  return box;
}

// The drawing matches tests/data/map/display/<name>.png.
inline ::testing::AssertionResult MatchesReference(const QImage &img, const QString &name,
                                                   int tolerance = 40, int allowed = 6) {
  return MatchesReferenceIn(QStringLiteral(TARVOKIN_TEST_DATA_DIR "/map/display"), img, name,
                            tolerance, allowed);
}

} // namespace display::test
