#include "platform/mo/PngWriter.h"

#include <png.h>

#include <QIODevice>
#include <QImage>
#include <csetjmp>

namespace mo {

namespace {

void Write(png_structp png, png_bytep data, png_size_t size) {
  auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
  if (device->write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) png_error(png, "write failed");
}
void Flush(png_structp) {}
// Failures come back as false, without words on stderr.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warn(png_structp, png_const_charp) {}

// libpng leaves by longjmp: nothing with a destructor lives in this frame.
bool Encode(const QImage& rgba, QIODevice* device) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, device, Write, Flush);
  png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (rgba.dotsPerMeterX() > 0 && rgba.dotsPerMeterY() > 0)
    png_set_pHYs(png, info, png_uint_32(rgba.dotsPerMeterX()), png_uint_32(rgba.dotsPerMeterY()),
                 PNG_RESOLUTION_METER);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < rgba.height(); ++y) png_write_row(png, rgba.constScanLine(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const QImage& image, QIODevice* device) {
  if (image.isNull() || !device || !device->isWritable()) return false;
  return Encode(image.convertToFormat(QImage::Format_RGBA8888), device);
}

}  // namespace mo
