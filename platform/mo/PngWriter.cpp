#include "platform/mo/PngWriter.h"

#include <zlib.h>

#include <QIODevice>
#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace mo {

namespace {

// ---- deflate (RFC 1951) ---------------------------------------------------

// A token of a block: a literal byte (below 256), or a match of `length`
// bytes `distance` back, kept as length << 16 | distance.
using Token = uint32_t;
Token Match(int length, int distance) { return Token(length) << 16 | Token(distance); }

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kLiteralCodes = 286, kDistanceCodes = 30, kCodeLengthCodes = 19;
constexpr int kMaxDistance = 32768;

// The code of a match's length (3-258) and of its distance (1-32768), from
// tables made once: every match of a picture looks them up twice.
template <size_t N, int Max>
struct CodeTable {
  explicit CodeTable(const std::array<int, N>& base) {
    for (int v = 0; v <= Max; ++v)
      code[size_t(v)] = uint8_t(std::max<ptrdiff_t>(0, std::upper_bound(base.begin(), base.end(), v) - base.begin() - 1));
  }
  std::array<uint8_t, Max + 1> code;
};
int LengthCode(int length) {
  static const CodeTable<29, 258> table(kLengthBase);
  return table.code[size_t(length)];
}
int DistanceCode(int distance) {
  static const CodeTable<30, 32768> table(kDistanceBase);
  return table.code[size_t(distance)];
}

// Code lengths of a Huffman code for the frequencies (0: no code), none
// longer than `limit`. At least two symbols get a code, so that the code is
// complete, as readers require.
std::vector<int> CodeLengths(std::vector<uint32_t> freq, int limit) {
  const int n = int(freq.size());
  int used = int(std::count_if(freq.begin(), freq.end(), [](uint32_t f) { return f > 0; }));
  for (int i = 0; used < 2 && i < n; ++i)
    if (freq[i] == 0) {
      freq[i] = 1;
      ++used;
    }
  for (;;) {
    // The two lightest trees joined until one is left; a node's depth is
    // its parent's plus one, and parents come after their children.
    std::vector<int> parent(size_t(2 * n), -1);
    using Node = std::pair<uint64_t, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> trees;
    for (int i = 0; i < n; ++i)
      if (freq[size_t(i)] > 0) trees.push({freq[size_t(i)], i});
    int next = n;
    while (trees.size() > 1) {
      const Node a = trees.top();
      trees.pop();
      const Node b = trees.top();
      trees.pop();
      parent[size_t(a.second)] = parent[size_t(b.second)] = next;
      trees.push({a.first + b.first, next++});
    }
    std::vector<int> depth(size_t(next), 0);
    for (int i = next - 2; i >= 0; --i)
      if (parent[size_t(i)] >= 0) depth[size_t(i)] = depth[size_t(parent[size_t(i)])] + 1;
    std::vector<int> lengths(size_t(n), 0);
    int longest = 0;
    for (int i = 0; i < n; ++i)
      if (freq[size_t(i)] > 0) longest = std::max(longest, lengths[size_t(i)] = depth[size_t(i)]);
    if (longest <= limit) return lengths;
    // Flatter frequencies give a shallower tree; all equal fits any limit here.
    for (uint32_t& f : freq)
      if (f > 0) f = (f + 1) / 2;
  }
}

// The canonical codes of the lengths, bit-reversed: the stream is written
// from the lowest bit, a Huffman code from its highest.
std::vector<uint32_t> Codes(const std::vector<int>& lengths) {
  std::array<int, 16> count{};
  for (int len : lengths) ++count[size_t(len)];
  count[0] = 0;
  std::array<uint32_t, 16> next{};
  uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) next[size_t(bits)] = code = (code + uint32_t(count[size_t(bits - 1)])) << 1;
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t i = 0; i < lengths.size(); ++i) {
    const int len = lengths[i];
    if (len == 0) continue;
    const uint32_t c = next[size_t(len)]++;
    uint32_t reversed = 0;
    for (int b = 0; b < len; ++b) reversed |= ((c >> b) & 1u) << (len - 1 - b);
    codes[i] = reversed;
  }
  return codes;
}

// Bits from the lowest up, into bytes.
class BitSink {
 public:
  void Put(uint32_t bits, int count) {
    mAcc |= uint64_t(bits) << mCount;
    mCount += count;
    if (mCount >= 32) {
      const uint32_t word = uint32_t(mAcc);
      const char bytes[4] = {char(word), char(word >> 8), char(word >> 16), char(word >> 24)};
      mOut.append(bytes, 4);
      mAcc >>= 32;
      mCount -= 32;
    }
  }
  // To the next byte, the rest of this one zero.
  void Align() {
    for (; mCount > 0; mCount -= 8, mAcc >>= 8) mOut.append(char(mAcc & 0xFF));
    mCount = 0;
    mAcc = 0;
  }
  QByteArray& Bytes() { return mOut; }

 private:
  QByteArray mOut;
  uint64_t mAcc = 0;
  int mCount = 0;
};

// One block with its own (dynamic) Huffman codes.
void WriteBlock(BitSink& out, const std::vector<Token>& tokens, bool last) {
  std::vector<uint32_t> literalFreq(kLiteralCodes, 0), distanceFreq(kDistanceCodes, 0);
  for (Token t : tokens) {
    if (t < 256) {
      ++literalFreq[t];
    } else {
      ++literalFreq[size_t(257 + LengthCode(int(t >> 16)))];
      ++distanceFreq[size_t(DistanceCode(int(t & 0xFFFF)))];
    }
  }
  literalFreq[256] = 1;  // the end of the block
  const std::vector<int> literalLen = CodeLengths(literalFreq, 15), distanceLen = CodeLengths(distanceFreq, 15);
  const std::vector<uint32_t> literalCode = Codes(literalLen), distanceCode = Codes(distanceLen);
  int literals = kLiteralCodes, distances = kDistanceCodes;
  while (literals > 257 && literalLen[size_t(literals - 1)] == 0) --literals;
  while (distances > 1 && distanceLen[size_t(distances - 1)] == 0) --distances;

  // Both lists of lengths as one sequence, runs coded with 16 (the length
  // before, 3-6 times), 17 (zeros, 3-10) and 18 (zeros, 11-138).
  std::vector<int> lengths(literalLen.begin(), literalLen.begin() + literals);
  lengths.insert(lengths.end(), distanceLen.begin(), distanceLen.begin() + distances);
  struct Item {
    int symbol, extraBits, extra;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < lengths.size();) {
    const int v = lengths[i];
    int run = 1;
    while (i + size_t(run) < lengths.size() && lengths[i + size_t(run)] == v) ++run;
    i += size_t(run);
    if (v == 0) {
      for (; run >= 11; run -= std::min(run, 138)) items.push_back({18, 7, std::min(run, 138) - 11});
      if (run >= 3) {
        items.push_back({17, 3, run - 3});
        run = 0;
      }
    } else {
      items.push_back({v, 0, 0});
      --run;
      for (; run >= 3; run -= std::min(run, 6)) items.push_back({16, 2, std::min(run, 6) - 3});
    }
    for (; run > 0; --run) items.push_back({v, 0, 0});
  }
  std::vector<uint32_t> codeLengthFreq(kCodeLengthCodes, 0);
  for (const Item& it : items) ++codeLengthFreq[size_t(it.symbol)];
  const std::vector<int> codeLengthLen = CodeLengths(codeLengthFreq, 7);
  const std::vector<uint32_t> codeLengthCode = Codes(codeLengthLen);
  static constexpr std::array<int, kCodeLengthCodes> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
  int orderCount = kCodeLengthCodes;
  while (orderCount > 4 && codeLengthLen[size_t(kOrder[size_t(orderCount - 1)])] == 0) --orderCount;

  out.Put(last ? 1 : 0, 1);
  out.Put(2, 2);  // dynamic Huffman codes
  out.Put(uint32_t(literals - 257), 5);
  out.Put(uint32_t(distances - 1), 5);
  out.Put(uint32_t(orderCount - 4), 4);
  for (int i = 0; i < orderCount; ++i) out.Put(uint32_t(codeLengthLen[size_t(kOrder[size_t(i)])]), 3);
  for (const Item& it : items) {
    out.Put(codeLengthCode[size_t(it.symbol)], codeLengthLen[size_t(it.symbol)]);
    if (it.extraBits) out.Put(uint32_t(it.extra), it.extraBits);
  }
  for (Token t : tokens) {
    if (t < 256) {
      out.Put(literalCode[t], literalLen[t]);
      continue;
    }
    const int length = int(t >> 16), distance = int(t & 0xFFFF);
    const int lc = LengthCode(length), dc = DistanceCode(distance);
    out.Put(literalCode[size_t(257 + lc)], literalLen[size_t(257 + lc)]);
    if (kLengthExtra[size_t(lc)]) out.Put(uint32_t(length - kLengthBase[size_t(lc)]), kLengthExtra[size_t(lc)]);
    out.Put(distanceCode[size_t(dc)], distanceLen[size_t(dc)]);
    if (kDistanceExtra[size_t(dc)])
      out.Put(uint32_t(distance - kDistanceBase[size_t(dc)]), kDistanceExtra[size_t(dc)]);
  }
  out.Put(literalCode[256], literalLen[256]);
}

// `bytes` bytes repeated from `distance` back, as matches of at most 258
// bytes and at least 3.
void AddMatch(std::vector<Token>& tokens, int bytes, int distance) {
  while (bytes > 0) {
    const int take = bytes <= 258 ? bytes : (bytes - 258 >= 3 ? 258 : bytes - 3);
    tokens.push_back(Match(take, distance));
    bytes -= take;
  }
}

// How many of the n pixels from `a` on equal those from `b`, two at a time.
int SamePixels(const uint32_t* a, const uint32_t* b, int n) {
  int k = 0;
  for (uint64_t x, y; k + 2 <= n; k += 2) {
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (x != y) break;
  }
  while (k < n && a[k] == b[k]) ++k;
  return k;
}

// The tokens of one unfiltered row of RGBA pixels (filter byte 0 first);
// `above` is the row before it, null when it is out of a match's reach.
// Map pictures are flat colours: a pixel is mostly the one before it or the
// one above it, so runs of whole pixels repeated from there are the matches.
// Where both runs are short, a patterned fill may repeat its own pixels 8
// back (Qt's patterns are 8 by 8). Every other pixel goes as its four bytes.
void AddRow(std::vector<Token>& tokens, const uint32_t* row, const uint32_t* above, int width) {
  tokens.push_back(0);
  const int stride = 4 * width + 1;
  constexpr int kShort = 8, kPeriod = 8;
  const auto* bytes = reinterpret_cast<const uint8_t*>(row);
  for (int x = 0; x < width;) {
    // The pixels from x on that repeat the one before x are those that
    // equal their own left neighbours.
    const int up = above ? SamePixels(row + x, above + x, width - x) : 0;
    const int left = x > 0 ? SamePixels(row + x, row + x - 1, width - x) : 0;
    int length = std::max(up, left), distance = left >= up ? 4 : stride;
    if (length < kShort && x >= kPeriod) {
      if (const int n = SamePixels(row + x, row + x - kPeriod, width - x); n > length) {
        length = n;
        distance = 4 * kPeriod;
      }
    }
    if (length == 0) {
      for (int b = 0; b < 4; ++b) tokens.push_back(bytes[4 * x + b]);
      ++x;
      continue;
    }
    if (distance == stride && x + 1 < width && up > kShort &&
        SamePixels(row + x + 1, row + x, width - x - 1) >= up - 1) {
      // A run that goes on in this row as well, as on a plain ground: one
      // pixel from above, then the run along the row, whose matches code
      // in a few bits where those from a row back carry a long distance.
      length = 1;
    }
    AddMatch(tokens, 4 * length, distance);
    x += length;
  }
}

// The Adler-32 checksum of a zlib stream (RFC 1950) carried on over a row's
// filter byte (0) and its pixels' bytes. It is summed a pixel at a time:
// over bytes x1..xn, s1 grows by their sum and s2 by n * s1 plus the sum of
// (n - i + 1) * xi, and a pixel j of the row (from 0) has its byte t at
// weight 4 (width - j) - t.
uint32_t AdlerOfRow(uint32_t adler, const uint32_t* row, int width) {
  constexpr uint64_t kBase = 65521;
  uint64_t s1 = adler & 0xFFFF, s2 = adler >> 16;
  s2 = (s2 + s1) % kBase;  // the filter byte
  // In pieces short enough that no sum runs over 64 bits.
  constexpr int kPiece = 1 << 16;
  for (int begin = 0; begin < width; begin += kPiece) {
    const int n = std::min(kPiece, width - begin);
    const auto* bytes = reinterpret_cast<const uint8_t*>(row + begin);
    uint64_t sum = 0, weighted = 0, offsets = 0;
    for (int j = 0; j < n; ++j) {
      const uint8_t* b = bytes + 4 * j;
      sum += uint32_t(b[0]) + b[1] + b[2] + b[3];
      weighted += sum;  // each pixel's sum counted once more for every pixel from it on
      offsets += uint32_t(b[1]) + 2u * b[2] + 3u * b[3];
    }
    s2 = (s2 + 4 * uint64_t(n) * s1 + 4 * weighted - offsets) % kBase;
    s1 = (s1 + sum) % kBase;
  }
  return uint32_t(s2 << 16 | s1);
}

// ---- PNG (ISO/IEC 15948) --------------------------------------------------

void PutBig32(QByteArray& b, uint32_t v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  b.append(bytes, 4);
}

bool WriteChunk(QIODevice* device, const char* type, const QByteArray& data) {
  QByteArray chunk;
  chunk.reserve(data.size() + 12);
  PutBig32(chunk, uint32_t(data.size()));
  chunk.append(type, 4);
  chunk.append(data);
  const auto* typed = reinterpret_cast<const Bytef*>(chunk.constData() + 4);
  PutBig32(chunk, uint32_t(crc32(crc32(0, nullptr, 0), typed, uInt(data.size() + 4))));
  return device->write(chunk) == chunk.size();
}

bool Encode(const QImage& image, QIODevice* device) {
  const int w = image.width(), h = image.height();
  static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  if (device->write(kSignature, 8) != 8) return false;
  QByteArray header;
  PutBig32(header, uint32_t(w));
  PutBig32(header, uint32_t(h));
  header.append("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, deflate, no interlace
  if (!WriteChunk(device, "IHDR", header)) return false;
  if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
    QByteArray phys;
    PutBig32(phys, uint32_t(image.dotsPerMeterX()));
    PutBig32(phys, uint32_t(image.dotsPerMeterY()));
    phys.append('\x01');  // per metre
    if (!WriteChunk(device, "pHYs", phys)) return false;
  }

  // One zlib stream over the rows, in blocks of about 64k tokens, handed on
  // in chunks of about 256 KiB.
  BitSink out;
  out.Bytes().append("\x78\x01", 2);
  const bool above = 4 * w + 1 <= kMaxDistance;
  std::vector<Token> tokens;
  tokens.reserve((1 << 16) + 4 * size_t(w) + 1);
  uint32_t adler = 1;
  // The rows in strips of about 16k pixels, each converted to RGBA by Qt,
  // not premultiplied (a strip that small is converted in this thread).
  const int stripRows = std::max(1, (1 << 14) / w);
  QImage strip, lastStrip;
  const uint32_t* last = nullptr;
  for (int y0 = 0; y0 < h; y0 += stripRows) {
    const int rows = std::min(stripRows, h - y0);
    std::swap(strip, lastStrip);
    strip = QImage(image.constScanLine(y0), w, rows, image.bytesPerLine(), image.format())
                .convertToFormat(QImage::Format_RGBA8888);
    for (int i = 0; i < rows; ++i) {
      const auto* row = reinterpret_cast<const uint32_t*>(strip.constScanLine(i));
      adler = AdlerOfRow(adler, row, w);
      AddRow(tokens, row, above ? last : nullptr, w);
      last = row;
      const bool end = y0 + i == h - 1;
      if (tokens.size() >= (1u << 16) || end) {
        WriteBlock(out, tokens, end);
        tokens.clear();
      }
      if (out.Bytes().size() >= (1 << 18)) {
        if (!WriteChunk(device, "IDAT", out.Bytes())) return false;
        out.Bytes().clear();
      }
    }
  }
  out.Align();
  PutBig32(out.Bytes(), adler);
  return WriteChunk(device, "IDAT", out.Bytes()) && WriteChunk(device, "IEND", QByteArray());
}

}  // namespace

bool WritePng(const QImage& image, QIODevice* device) {
  if (image.isNull() || !device || !device->isWritable()) return false;
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
      return Encode(image, device);
    default:
      // Formats whose rows cannot be taken apart (a colour table), and the rest.
      return Encode(image.convertToFormat(QImage::Format_RGBA8888), device);
  }
}

}  // namespace mo
