#pragma once
// The comparison of a drawing with its reference picture <dir>/<name>.png:
// at most `allowed` pixels may differ by more than `tolerance` in some
// channel. With TARVOKIN_RENDER_UPDATE set the reference is written instead
// (look at it before keeping it); a failing drawing is saved to the
// temporary folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdlib>

inline int DifferingPixels(const QImage& a, const QImage& b, int tolerance) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance)
        ++n;
    }
  return n;
}

inline ::testing::AssertionResult MatchesReferenceIn(const QString& dir, const QImage& img,
                                                     const QString& name, int tolerance,
                                                     int allowed) {
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  const QImage actual = img.convertToFormat(QImage::Format_RGB32);
  if (qEnvironmentVariableIsSet("TARVOKIN_RENDER_UPDATE")) {
    QDir().mkpath(dir);
    if (!actual.save(path)) return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    return ::testing::AssertionSuccess();
  }
  const QImage ref = QImage(path).convertToFormat(QImage::Format_RGB32);
  if (ref.isNull()) return ::testing::AssertionFailure() << "no reference " << path.toStdString();
  if (ref.size() != actual.size()) return ::testing::AssertionFailure() << "size differs";
  const int n = DifferingPixels(actual, ref, tolerance);
  if (n <= allowed) return ::testing::AssertionSuccess();
  const QString out = QDir::temp().filePath(name + QStringLiteral("-actual.png"));
  actual.save(out);
  return ::testing::AssertionFailure() << n << " pixels differ from " << path.toStdString()
                                       << "; drawn: " << out.toStdString();
}
