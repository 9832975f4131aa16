#pragma once
// PNG files of exported maps, written straight through libpng: 8-bit RGBA
// with the image's resolution (pHYs), rows unfiltered, fastest deflate. Map
// pictures are flat colours on a plain ground: per-row filtering and a
// thorough deflate cost most of the encoding time and gain little in size
// there (a sketch of a form is encoded about four times faster than by Qt's
// writer, in a file of about the same size); the pixels are those Qt's own
// PNG writer stores.

class QImage;
class QIODevice;

namespace mo {

// Writes `image` as PNG to the open `device`; false when libpng or the
// device fails.
bool WritePng(const QImage& image, QIODevice* device);

}  // namespace mo
