// The PNG writer of the map exports: what it writes reads back as the very
// pixels and resolution it was given.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>
#include <zlib.h>

#include "platform/mo/PngWriter.h"

namespace {

QImage Read(const QByteArray& png) {
  QImage img;
  img.loadFromData(png, "PNG");
  return img;
}

QByteArray Png(const QImage& img) {
  QByteArray png;
  QBuffer out(&png);
  if (!out.open(QIODevice::WriteOnly) || !mo::WritePng(img, &out)) return QByteArray();
  return png;
}

// Opaque line art on white, as the maps export: a ring of 60 vertices with
// numbers and a name beside it.
QImage LineArt(int w, int h) {
  QImage art(w, h, QImage::Format_ARGB32_Premultiplied);
  art.fill(Qt::white);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::red, std::max(2, w / 300)));
  QPolygonF ring;
  for (int i = 0; i < 60; ++i)
    ring << QPointF(w / 2 + w / 4 * std::cos(i * 0.1047) + (i % 3) * w / 150, h / 2 + h * 0.45 * std::sin(i * 0.1047));
  p.drawPolygon(ring);
  p.setPen(QPen(Qt::blue));
  p.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), std::max(8, w / 50)));
  for (int i = 0; i < 60; i += 3) p.drawText(ring[i], QString::number(i + 1));
  p.drawText(QPointF(w / 10, h / 2), QStringLiteral("东至 徐敏格"));
  return art;
}

TEST(PngWriter, WritesThePixelsAndTheResolutionItIsGiven) {
  // Line art, and a picture with translucent pixels and odd colours, each in
  // the formats a map may hand over.
  const QImage art = LineArt(301, 157);
  QImage translucent(64, 33, QImage::Format_ARGB32);
  for (int y = 0; y < translucent.height(); ++y)
    for (int x = 0; x < translucent.width(); ++x) translucent.setPixel(x, y, qRgba(x * 4, y * 7, 255 - x, (x * y) % 256));
  for (QImage img : {art, translucent, art.convertToFormat(QImage::Format_RGB32)}) {
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(11811);
    const QByteArray png = Png(img);
    ASSERT_FALSE(png.isEmpty());
    const QImage back = Read(png);
    ASSERT_EQ(back.size(), img.size());
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), img.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(back.dotsPerMeterX(), 11811);
    EXPECT_EQ(back.dotsPerMeterY(), 11811);
  }
}

// The same pixels as Qt's own writer stores, read back through libpng and
// zlib, which check every length, code and checksum of the stream.
TEST(PngWriter, CodesEveryKindOfPictureThatReadsBackAsQtWouldStoreIt) {
  const auto image = [](int w, int h, QImage::Format format, const std::function<QRgb(int, int)>& pixel) {
    QImage img(w, h, format);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.setPixel(x, y, pixel(x, y));
    return img;
  };
  // Value k (0-17) the k+2-th Fibonacci number of times (1, 2, 3, 5 ...),
  // 10944 in all: with the end of the block's one, a Huffman code 18 deep.
  std::vector<int> fibonacci;
  for (int k = 0, a = 1, b = 2; k < 18; ++k) {
    fibonacci.insert(fibonacci.end(), size_t(a), k);
    a = std::exchange(b, a + b);
  }
  // A pseudo-random colour that never repeats its neighbours.
  const auto noise = [](int x, int y) {
    const quint32 v = quint32(x) * 2654435761u ^ quint32(y) * 40503u * 2246822519u;
    return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
  };
  const struct {
    const char* what;
    QImage img;
  } cases[] = {
      {"one pixel: no runs, no distances", image(1, 1, QImage::Format_RGB32, [](int, int) { return qRgb(9, 8, 7); })},
      {"one column: only runs from above", image(1, 40, QImage::Format_RGB32, [](int, int y) { return qRgb(0, y / 8, 0); })},
      {"a plain ground: rows of long runs, split at 258 bytes",
       image(1000, 30, QImage::Format_ARGB32_Premultiplied, [](int, int) { return qRgb(255, 255, 255); })},
      {"runs of 65 pixels after a new colour: 260 bytes, one match too long and one too short",
       image(396, 4, QImage::Format_RGB32, [](int x, int y) { return qRgb(x / 66 * 40, y, 0); })},
      {"noise: literals only, in many blocks and chunks", image(400, 400, QImage::Format_RGB32, noise)},
      {"a diagonal hatch: runs from 8 pixels back",
       image(200, 16, QImage::Format_RGB32, [](int x, int y) { return (x + y) % 8 ? qRgb(255, 255, 255) : qRgb(0, 90, 0); })},
      {"red values counted as the Fibonacci numbers: codes held to 15 bits",
       image(10944, 1, QImage::Format_RGB32,
             [&fibonacci](int x, int) { return qRgb(100 + fibonacci[size_t(x * 7919 % 10944)], (x & 1) * 255, 0); })},
      {"rows alike but wider than a match reaches back: no runs from above",
       image(9000, 3, QImage::Format_RGB32, [](int x, int) { return qRgb(x / 100, x % 3, 5); })},
      {"translucent premultiplied pixels among opaque ones",
       image(50, 20, QImage::Format_ARGB32_Premultiplied,
             [](int x, int y) { return x % 7 == 0 ? qRgba(x, y, 3, 255) : qPremultiply(qRgba(200, x * 5, y * 9, x * 5)); })},
      {"another format, converted first",
       image(37, 11, QImage::Format_RGB888, [](int x, int y) { return qRgb(x, y, 30); })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage& img = c.img;
    const QImage back = Read(Png(img));
    ASSERT_EQ(back.size(), img.size());
    QByteArray qtPng;
    QBuffer qtOut(&qtPng);
    ASSERT_TRUE(qtOut.open(QIODevice::WriteOnly));
    ASSERT_TRUE(img.save(&qtOut, "PNG"));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGBA8888), Read(qtPng).convertToFormat(QImage::Format_RGBA8888));
  }
}

// Map pictures stay within a quarter of zlib's fastest level: the line art
// of a form's sketch, and a patterned fill.
TEST(PngWriter, MapPicturesComeOutAboutAsSmallAsZlibMakesThem) {
  QImage hatch(1000, 600, QImage::Format_ARGB32_Premultiplied);
  hatch.fill(Qt::white);
  {
    QPainter p(&hatch);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    for (Qt::BrushStyle style : {Qt::BDiagPattern, Qt::DiagCrossPattern, Qt::Dense5Pattern}) {
      p.setBrush(QBrush(Qt::darkGreen, style));
      p.drawEllipse(QPointF(300 * int(style) % 1000, 300), 280, 250);
    }
  }
  const struct {
    const char* what;
    QImage art;
  } cases[] = {{"a form's sketch", LineArt(1153, 753)}, {"patterned fills", hatch}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray ours = Png(c.art);
    const QImage rgba = c.art.convertToFormat(QImage::Format_RGBA8888);
    QByteArray rows;
    for (int y = 0; y < rgba.height(); ++y)
      rows.append('\0').append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    uLongf packed = compressBound(uLong(rows.size()));
    QByteArray zlib(qsizetype(packed), Qt::Uninitialized);
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(zlib.data()), &packed,
                        reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()), 1),
              Z_OK);
    EXPECT_LT(double(ours.size()), 1.25 * double(packed)) << ours.size() << " against " << packed;
    EXPECT_EQ(Read(ours).convertToFormat(QImage::Format_RGBA8888), rgba);
  }
}

TEST(PngWriter, FailsOnADeviceThatCannotTakeIt) {
  QImage img(10, 10, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QBuffer closed;
  EXPECT_FALSE(mo::WritePng(img, &closed));
  EXPECT_FALSE(mo::WritePng(QImage(), &closed));
  // A device that refuses the bytes midway.
  struct Full : QIODevice {
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
  } full;
  ASSERT_TRUE(full.open(QIODevice::WriteOnly));
  EXPECT_FALSE(mo::WritePng(img, &full));
}

}  // namespace
