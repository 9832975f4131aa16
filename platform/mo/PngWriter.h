#pragma once
// PNG files of exported maps, written straight through libpng: 8-bit RGBA
// with the image's resolution (pHYs), rows unfiltered. Map pictures are flat
// colours on a plain ground, where per-row filtering costs most of the
// encoding time and gains nothing in size; the pixels are those Qt's own
// PNG writer stores.

class QImage;
class QIODevice;

namespace mo {

// Writes `image` as PNG to the open `device`; false when libpng or the
// device fails.
bool WritePng(const QImage& image, QIODevice* device);

}  // namespace mo
