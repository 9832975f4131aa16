// The PNG writer of the map exports: what it writes reads back as the very
// pixels and resolution it was given.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "platform/mo/PngWriter.h"

namespace {

QImage Read(const QByteArray& png) {
  QImage img;
  img.loadFromData(png, "PNG");
  return img;
}

TEST(PngWriter, WritesThePixelsAndTheResolutionItIsGiven) {
  // Opaque line art on white, as the maps export, and a picture with
  // translucent pixels and odd colours, each in the formats a map may hand over.
  QImage art(301, 157, QImage::Format_ARGB32_Premultiplied);
  art.fill(Qt::white);
  {
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::red, 3));
    p.drawEllipse(20, 10, 200, 120);
    p.drawText(40, 80, QStringLiteral("东至 12"));
  }
  QImage translucent(64, 33, QImage::Format_ARGB32);
  for (int y = 0; y < translucent.height(); ++y)
    for (int x = 0; x < translucent.width(); ++x) translucent.setPixel(x, y, qRgba(x * 4, y * 7, 255 - x, (x * y) % 256));
  for (QImage img : {art, translucent, art.convertToFormat(QImage::Format_RGB32)}) {
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(11811);
    QByteArray png;
    QBuffer out(&png);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(mo::WritePng(img, &out));
    const QImage back = Read(png);
    ASSERT_EQ(back.size(), img.size());
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), img.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(back.dotsPerMeterX(), 11811);
    EXPECT_EQ(back.dotsPerMeterY(), 11811);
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
