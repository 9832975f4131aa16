#pragma once
// PNG files of exported maps: 8-bit RGBA with the image's resolution (pHYs),
// rows unfiltered, deflated by a coder of our own made for map pictures.
// They are flat colours on a plain ground, where a pixel mostly repeats the
// one before it or the one above it, or, in a patterned fill, the one 8
// before it: the coder looks for nothing else, and codes those runs and the
// other pixels' bytes with Huffman codes of each block's own. A form's neighbour sketch (1153 x 753) is coded in less than
// half the time zlib's fastest level takes, in a file of about the same size
// (which packs to two thirds of it in a document); pictures of another kind
// come out larger than zlib would make them, never wrong. The pixels are
// those Qt's own PNG writer stores.

class QImage;
class QIODevice;

namespace mo {

// Writes `image` as PNG to the open `device`; false when the device fails.
bool WritePng(const QImage& image, QIODevice* device);

}  // namespace mo
