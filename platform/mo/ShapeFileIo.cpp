/*
 * Reads and writes a map layer kept as a shapefile set: geometry in .shp, its index in .shx,
 * attributes in .dbf and the code page in .cpg. Headers are parsed first and their stated sizes
 * held against the real ones; records are then found through the index and scanned one at a time.
 * CheckRecords or Adopt must succeed in marking a ShapeReader as checked before Write takes stored
 * records from it. Write measures the surviving records, then has Commit produce the files beside
 * their targets and swap them in, or pass them to the thread's FileStager while a StagedWrites is
 * in force.
 */
#include "platform/mo/ShapeFileIo.h"

#include "platform/mo/FileStager.h"
#include "platform/vb/FileModes.h"

#include <fcntl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "platform/vb/Ansi.h"
#include "platform/vb/Conversion.h"

namespace mo::shp {

namespace {

// The .shp and the .shx start with a header of this same size and layout, which is why
// ParseMainHeader serves both.
constexpr int kShpHeader = 100;
// The fixed start of a .dbf header. Each field descriptor after it takes another 32 bytes.
constexpr int kDbfHeader = 32;
// A descriptor holds the width in one byte, so 255 is the most it can state.
constexpr int kMaxFieldWidth = 255;
constexpr int kMaxTextWidth = 254;  // what GDAL allows a text field
// The .dbf header states both the record length and its own length in two bytes, so this bounds
// each of them.
constexpr int kMaxRecordLength = 65535;

// ---- bytes ---------------------------------------------------------------

quint32 Be32(const char* p) {
  // Read as unsigned char, because a plain char of 0x80 or more could be sign-extended and spoil
  // the higher bits. The bytes 00 00 27 0A give 0x270A = 9994.
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}
quint32 Le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}
// Type codes and counts are read as signed, so a damaged count with its top bit set shows up as
// negative and the range tests refuse it.
qint32 Le32s(const char* p) { return static_cast<qint32>(Le32(p)); }
quint32 Le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return quint32(u[0]) | (quint32(u[1]) << 8);
}
double LeDouble(const char* p) {
  quint64 v = 0;
  // Copied rather than read through a double pointer: coordinates inside a record need not lie on
  // 8-byte boundaries.
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    std::memcpy(&v, p, sizeof v);
  } else {
    // From the highest byte down, so the last byte stored ends up as the most significant one on a
    // big-endian machine.
    for (int i = 7; i >= 0; --i) v = (v << 8) | quint64(static_cast<unsigned char>(p[i]));
  }
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}
// `count` little-endian doubles from p into out.
void LeDoubles(const char* p, qsizetype count, double* out) {
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    // The count is tested because memcpy must not be given a null pointer, even for no bytes, and
    // an empty vector's data may be null.
    if (count > 0) std::memcpy(out, p, size_t(count) * sizeof(double));
  } else {
    for (qsizetype i = 0; i < count; ++i) out[i] = LeDouble(p + 8 * i);
  }
}

// Shifts give the same bytes on any machine. A shapefile mixes both orders: lengths, offsets and
// record numbers are big-endian, while type codes, counts and coordinates are little-endian.
void PutBe32(char* p, quint32 v) {
  p[0] = char(v >> 24);
  p[1] = char(v >> 16);
  p[2] = char(v >> 8);
  p[3] = char(v);
}
void PutLe32(char* p, quint32 v) {
  p[0] = char(v);
  p[1] = char(v >> 8);
  p[2] = char(v >> 16);
  p[3] = char(v >> 24);
}
void PutLe16(char* p, quint32 v) {
  p[0] = char(v);
  p[1] = char(v >> 8);
}
void PutLeDouble(char* p, double d) {
  quint64 v;
  std::memcpy(&v, &d, sizeof v);
  for (int i = 0; i < 8; ++i) p[i] = char(v >> (8 * i));
}
void PutLeDoubles(char* p, const double* in, qsizetype count) {
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    if (count > 0) std::memcpy(p, in, size_t(count) * sizeof(double));
  } else {
    for (qsizetype i = 0; i < count; ++i) PutLeDouble(p + 8 * i, in[i]);
  }
}

// Lets a parser fail in one return statement. A null error means the caller does not want the
// reason.
template <class T>
std::optional<T> Failed(QString* error, const QString& why) {
  if (error) *error = why;
  return std::nullopt;
}
bool Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// ---- shape types ---------------------------------------------------------

// The layer's type of a .shp type code: 0, 21, 22, 23 or 24; -1 when the
// code is not one we read.
int LayerTypeOf(int fileType) {
  // The plain, Z and M forms of a kind share one layer type: 5, 15 and 25 are all polygons. The
  // rest of the file relies on -1 to refuse codes such as 31.
  switch (fileType) {
    case 0: return moShapeTypeNull;
    case 1:
    case 11:
    case 21: return moShapeTypePoint;
    case 3:
    case 13:
    case 23: return moShapeTypeLine;
    case 5:
    case 15:
    case 25: return moShapeTypePolygon;
    case 8:
    case 18:
    case 28: return moShapeTypeMultipoint;
    default: return -1;
  }
}
// The way back from LayerTypeOf for a layer without a fitting file type of its own. It picks the
// form without Z and M; a layer type not listed gives 0.
int PlainFileTypeOf(int layerType) {
  switch (layerType) {
    case moShapeTypePoint: return 1;
    case moShapeTypeLine: return 3;
    case moShapeTypePolygon: return 5;
    case moShapeTypeMultipoint: return 8;
    default: return 0;
  }
}
// These ranges are meant for codes LayerTypeOf accepts. Type 15 has both Z and M, 25 has M alone
// and 5 has neither.
bool HasZ(int fileType) { return fileType >= 11 && fileType <= 18; }
bool HasM(int fileType) { return fileType >= 11 && fileType <= 28; }  // Z types carry M too

QString UnsupportedType(int fileType) {
  return fileType == 31 ? QStringLiteral("multipatch shapes are not supported")
                        : QStringLiteral("unknown shape type %1").arg(fileType);
}

// ---- .shp / .shx headers ---------------------------------------------------

struct MainHeader {
  int fileType = 0;
  qint64 length = 0;  // bytes, as the header states
};

// The 100-byte header of a main or index file whose actual size is `size`.
std::optional<MainHeader> ParseMainHeader(const char* h, qint64 size, const char* what,
                                          QString* error) {
  const QString name = QString::fromLatin1(what);
  // Tested before h is read: callers may hold fewer than 100 bytes there.
  if (size < kShpHeader) return Failed<MainHeader>(error, name + " is too short");
  if (Be32(h) != 9994) return Failed<MainHeader>(error, name + " is not a shapefile");
  MainHeader m;
  // The header counts in 16-bit words, itself included, so 50 words is the least possible.
  // Widening before doubling keeps large lengths from wrapping.
  m.length = qint64(Be32(h + 24)) * 2;
  if (m.length < kShpHeader) return Failed<MainHeader>(error, name + " header length is wrong");
  // Extra bytes after the stated length are accepted, and m.length, not the real size, then bounds
  // the records. A file shorter than stated is refused.
  if (m.length > size) return Failed<MainHeader>(error, name + " is truncated");
  m.fileType = Le32s(h + 32);
  if (LayerTypeOf(m.fileType) < 0) return Failed<MainHeader>(error, UnsupportedType(m.fileType));
  return m;
}

// ---- records ---------------------------------------------------------------

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// NaN in xmin is the mark of a record without geometry. IsNull looks for it, and comparisons with
// it fail, so such a record is not found by Meeting.
const Bounds kNullBox{kNaN, 0, 0, 0};

// The box of `n` vertices stored from p (x, y little-endian doubles); false
// when a coordinate is not a finite number.
bool ScanVertices(const char* p, qint64 n, Bounds* box) {
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  // A vertex is one register (x, y); min and max here pick as the loop
  // below does.
  __m128d lo = _mm_loadu_pd(reinterpret_cast<const double*>(p)), hi = lo;
  __m128d sum = _mm_setzero_pd();
  // Starts at vertex 0, although lo and hi already hold it, so that its finiteness is checked as
  // well. n must be at least 1, because the first vertex is read before the loop.
  for (qint64 i = 0; i < n; ++i) {
    const __m128d v = _mm_loadu_pd(reinterpret_cast<const double*>(p + 16 * i));
    sum = _mm_add_pd(sum, _mm_sub_pd(v, v));
    // The operand order matters: minpd returns its second operand on a tie or a NaN, as x < xmin ?
    // x : xmin keeps the old value. So 0.0 against -0.0 leaves the same bits on either path, which
    // counts because Content compares boxes byte by byte.
    lo = _mm_min_pd(v, lo);
    hi = _mm_max_pd(v, hi);
  }
  double l[2], h[2], c[2];
  _mm_storeu_pd(l, lo);
  _mm_storeu_pd(h, hi);
  _mm_storeu_pd(c, sum);
  *box = {l[0], l[1], h[0], h[1]};
  // A NaN in either lane is unequal to 0, so one bad coordinate anywhere makes the result false.
  return c[0] == 0 && c[1] == 0;
#else
  double xmin = LeDouble(p), ymin = LeDouble(p + 8);
  double xmax = xmin, ymax = ymin;
  // x - x is 0 for a finite x and NaN for NaN or an infinity; NaN stays in
  // the sum, and the loop stays free of branches.
  double check = 0;
  for (qint64 i = 0; i < n; ++i) {
    const double x = LeDouble(p + 16 * i), y = LeDouble(p + 16 * i + 8);
    check += (x - x) + (y - y);
    xmin = x < xmin ? x : xmin;
    xmax = x > xmax ? x : xmax;
    ymin = y < ymin ? y : ymin;
    ymax = y > ymax ? y : ymax;
  }
  *box = {xmin, ymin, xmax, ymax};
  return check == 0;
#endif
}

// Checks one record's content (after its 8-byte header), of `len` bytes, in a
// file of type `fileType`: its box into *box (kNullBox for a null record),
// the bytes Write may copy as they are into *copy (0: re-encode it), and its
// geometry into *g when g is given. A NaN or infinite coordinate would leave
// the layer without an extent, so such a record is refused.
bool ScanRecord(const char* p, qint64 len, int fileType, Bounds* box, quint32* copy, Geometry* g,
                QString* error) {
  // The outputs are reset before anything can return, so each early exit leaves the null box, a
  // copy size of 0 and an empty geometry.
  const int layerType = LayerTypeOf(fileType);
  *box = kNullBox;
  *copy = 0;
  if (g) {  // emptied, keeping its memory for the next record
    g->shapeType = moShapeTypeNull;
    g->xy.clear();
    g->parts.clear();
    g->z = 0;
    g->xmin = g->ymin = g->xmax = g->ymax = 0;
  }
  if (len == 0) return true;  // an empty entry: a null record
  if (len < 4) return Fail(error, QStringLiteral("record too short"));
  const int type = Le32s(p);
  if (type == 0) return true;
  // Only the layer type has to agree: a record of type 5 in a file of type 15 is accepted, but not
  // for copying as stored.
  if (LayerTypeOf(type) != layerType)
    return Fail(error,
                QStringLiteral("record of shape type %1 in a file of another type").arg(type));
  // Only a record of the file's own type without Z or M is copied as it is:
  // re-encoding writes the type's Z and M as 0.
  const bool asStored = type == fileType && !HasM(fileType);
  // The box has to be put back to null here, since ScanVertices has already written one from the
  // bad coordinates.
  const auto notFinite = [&] {
    *box = kNullBox;
    return Fail(error, QStringLiteral("a coordinate is not a finite number"));
  };

  if (layerType == moShapeTypePoint) {
    // 4 bytes of type code and two 8-byte coordinates.
    if (len < 20) return Fail(error, QStringLiteral("point record too short"));
    if (!ScanVertices(p + 4, 1, box)) return notFinite();
    *copy = asStored ? 20 : 0;
    if (g) {
      g->shapeType = moShapeTypePoint;
      g->xy = {box->xmin, box->ymin};
      // Z follows x and y at byte 20, so 28 bytes are needed. A shorter record is still read, with
      // z left at 0.
      if (HasZ(type) && len >= 28) g->z = LeDouble(p + 20);
    }
  } else if (layerType == moShapeTypeMultipoint) {
    if (len < 40) return Fail(error, QStringLiteral("multipoint record too short"));
    // After the type code come 32 bytes of stored box, then the count at byte 36 and the vertices
    // at 40. The stored box is not read; ScanVertices works it out from the vertices.
    const qint32 n = Le32s(p + 36);
    // In 64 bits, since a damaged count times 16 could wrap in 32 and seem to fit. Three points
    // need 40 + 48 = 88 bytes.
    if (n < 0 || 40 + qint64(n) * 16 > len)
      return Fail(error, QStringLiteral("point count runs past the record"));
    if (n == 0) return true;  // no points: read as a null record
    if (!ScanVertices(p + 40, n, box)) return notFinite();
    *copy = asStored ? quint32(40 + 16 * qint64(n)) : 0;
    if (g) {
      g->shapeType = moShapeTypeMultipoint;
      g->xy.resize(size_t(n) * 2);
      LeDoubles(p + 40, qsizetype(n) * 2, g->xy.data());
    }
  } else {  // lines and polygons
    if (len < 44) return Fail(error, QStringLiteral("record too short"));
    // Part count at 36, point count at 40, part starts from 44 and then the vertices. One ring of
    // 4 vertices takes 44 + 4 + 64 = 112 bytes; anything beyond that in the record, such as Z and
    // M, is left unread.
    const qint32 np = Le32s(p + 36);
    const qint32 n = Le32s(p + 40);
    if (np < 0 || n < 0 || 44 + qint64(np) * 4 + qint64(n) * 16 > len)
      return Fail(error, QStringLiteral("part or point count runs past the record"));
    if (n == 0 && np == 0) return true;  // no vertices: read as a null record
    if (n == 0 || np == 0) return Fail(error, QStringLiteral("parts without points"));
    qint32 last = 0;
    // The first part must start at vertex 0 and each later one beyond the one before and below n,
    // so no part is empty. With 10 vertices, starts 0, 5 pass, while 0, 5, 5 and 0, 10 are
    // refused.
    for (qint32 i = 0; i < np; ++i) {
      const qint32 start = Le32s(p + 44 + 4 * qint64(i));
      if (i == 0 ? start != 0 : start <= last || start >= n)
        return Fail(error, QStringLiteral("part starts out of order"));
      last = start;
    }
    const char* xy = p + 44 + qint64(np) * 4;
    if (!ScanVertices(xy, n, box)) return notFinite();
    *copy = asStored ? quint32(44 + 4 * qint64(np) + 16 * qint64(n)) : 0;
    // Filled after the counts and coordinates have passed, so the sizes allocated are bounded by
    // the record's length and a refused record leaves g empty.
    if (g) {
      g->shapeType = layerType;
      g->parts.resize(size_t(np));
      for (qint32 i = 0; i < np; ++i) g->parts[size_t(i)] = Le32s(p + 44 + 4 * qint64(i));
      g->xy.resize(size_t(n) * 2);
      LeDoubles(xy, qsizetype(n) * 2, g->xy.data());
    }
  }
  if (g) {
    g->xmin = box->xmin;
    g->ymin = box->ymin;
    g->xmax = box->xmax;
    g->ymax = box->ymax;
  }
  return true;
}

// Bytes [at, at + bytes) of an open file, read through a window of at least
// `window` bytes that later calls reuse; null when the file is shorter.
const char* ReadWindow(QFile& f, qint64 fileLength, std::vector<char>& buffer, qint64* from,
                       qint64* to, qint64 at, qint64 bytes, qint64 window) {
  // A request wholly inside the window costs no read. The pointer returned leads into buffer and
  // holds until the next call that has to refill it.
  if (at >= *from && at + bytes <= *to) return buffer.data() + (at - *from);
  // Asks for a full window, or more for a big record, but not past the end of the file. With a
  // window of 65536 and 1000 bytes left, want is 1000; a record of 1200 bytes there gives null.
  const qint64 want = std::min(std::max(window, bytes), fileLength - at);
  if (want < bytes) return nullptr;
  if (qint64(buffer.size()) < want) buffer.resize(size_t(want));
  qint64 got = 0;
  // pread takes its own position, so threads can share the handle without moving each other's
  // place. It may deliver less than asked, hence the loop; an error or the end of the file stops
  // it.
  while (got < want) {
    const ssize_t r = ::pread(f.handle(), buffer.data() + got, size_t(want - got), at + got);
    if (r <= 0) break;
    got += r;
  }
  *from = at;
  *to = at + got;
  // The window is set to -1, -1 because buffer has been overwritten: with an end of -1 no later
  // request can be taken for a hit. A read that is short but still covers the request is kept.
  if (got < bytes) {
    *from = *to = -1;
    return nullptr;
  }
  return buffer.data();
}

// ---- the table file ----------------------------------------------------------

bool KnownDbfVersion(quint8 v) {
  // Checked against the first byte of the header; another value is taken to mean that the file is
  // no table. ParseDbfHeader treats 0x30 and 0x31 specially once more when it looks at the
  // padding.
  switch (v) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x30:
    case 0x31:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0xCB:
    case 0xF5: return true;
    default: return false;
  }
}

// ---- the code page of texts --------------------------------------------------

QString DecodeText(TextEncoding e, const QByteArray& bytes) {
  return e == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : vb::ansi::Decode(bytes);
}

// The bytes of `text` in the code page, cut to `width` on a character
// boundary.
QByteArray CutText(TextEncoding e, const QString& text, int width) {
  if (e == TextEncoding::Utf8) {
    QByteArray b = text.toUtf8();
    if (b.size() <= width) return b;
    // Steps back while the first byte left out is a continuation byte, so the cut falls in front
    // of a whole character. Three characters of 3 bytes cut to 7: b[7] is a continuation byte,
    // b[6] starts a character, and 6 bytes stay.
    qsizetype i = width;  // b[i] is the first byte left out
    while (i > 0 && (quint8(b[i]) & 0xC0) == 0x80) --i;
    b.truncate(i);
    return b;
  }
  QByteArray b = vb::ansi::Encode(text);
  if (b.size() <= width) return b;
  // Walked from the start, because a trail byte can have the value of a lead byte and the cut
  // cannot be judged from the end. Three double-byte characters cut to 5 bytes: i goes to 2 and 4,
  // the third would reach 6, so 4 bytes stay.
  qsizetype i = 0;
  while (i < b.size()) {
    const auto c = quint8(b[i]);
    const qsizetype w = c >= 0x81 && c <= 0xFE && i + 1 < b.size() ? 2 : 1;
    if (i + w > width) break;
    i += w;
  }
  b.truncate(i);
  return b;
}

// The .cpg beside the set: its code page and its text ("" when there is
// none or it holds only blanks).
std::pair<TextEncoding, QByteArray> ReadCpg(const QString& shpPath) {
  const QString path = Sibling(shpPath, QStringLiteral("cpg"));
  // Without a .cpg that can be opened and holds text, the table is taken as GBK.
  if (path.isEmpty()) return {TextEncoding::Gbk, {}};
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {TextEncoding::Gbk, {}};
  QByteArray text = f.read(1024);
  if (text.trimmed().isEmpty()) return {TextEncoding::Gbk, {}};
  // The text goes back untrimmed beside the encoding, so that Write can store it again in the
  // spelling it had.
  return {EncodingNamed(text), text};
}

mo::TableDesc DescOf(const std::vector<Column>& columns, TextEncoding e) {
  mo::TableDesc d;
  // The count is set first, as the setters in the loop address fields by their index.
  d.SetFieldCount(int(columns.size()));
  for (int i = 0; i < int(columns.size()); ++i) {
    const Column& c = columns[size_t(i)];
    d.SetFieldName(i, DecodeText(e, c.name));
    d.SetFieldLength(i, c.length);
    switch (c.type) {
      case 'N':
      case 'F':
        // An integer of more than 18 digits does not fit a 64-bit integer.
        d.SetFieldType(i, c.decimals > 0 || c.length > 18 ? moDouble : moLong);
        // For numbers the precision is the column width in characters, sign and decimal point
        // included. MakeTable reads it back the same way, so a table survives the trip from
        // columns to description and back.
        d.SetFieldPrecision(i, c.length);
        d.SetFieldScale(i, c.decimals);
        break;
      case 'D': d.SetFieldType(i, moDate); break;
      case 'L': d.SetFieldType(i, moBoolean); break;
      default: d.SetFieldType(i, moString); break;
    }
  }
  return d;
}

// count and headerLength are 64-bit so that the sums and products made with them against the file
// size do not overflow.
struct DbfLayout {
  Table table;  // columns, recordLength and desc; no records
  qint64 count = 0;
  qint64 headerLength = 0;
};

// The header of a table file of `size` bytes: `head` holds at least its first
// 32 bytes, and the whole header when it is that long.
std::optional<DbfLayout> ParseDbfHeader(const QByteArray& head, qint64 size, TextEncoding e,
                                        QString* error) {
  if (head.size() < kDbfHeader) return Failed<DbfLayout>(error, ".dbf is too short");
  const char* h = head.constData();
  DbfLayout out;
  out.count = Le32(h + 4);
  out.headerLength = Le16(h + 8);
  const qint64 recordLength = Le16(h + 10);
  if (!KnownDbfVersion(quint8(h[0]))) return Failed<DbfLayout>(error, ".dbf is not a dBase file");
  // The least header is 32 bytes and the terminator of the field list; the least record is its
  // one-byte deletion mark.
  if (out.headerLength < kDbfHeader + 1 || recordLength < 1)
    return Failed<DbfLayout>(error, ".dbf header is damaged");
  // The file may be longer, for instance by an end mark, but not shorter. Three fields make a
  // header of 129 bytes, so 10 records of 21 bytes need at least 339.
  if (out.headerLength + out.count * recordLength > size)
    return Failed<DbfLayout>(error, ".dbf record count does not fit its size");
  if (out.count > std::numeric_limits<int>::max())
    return Failed<DbfLayout>(error, ".dbf has too many records");
  // Tested before the field list is walked: from here on h can be read up to headerLength.
  if (head.size() < out.headerLength) return Failed<DbfLayout>(error, ".dbf header is truncated");

  Table& t = out.table;
  // Byte 0 of each record is its deletion mark, so the first field starts at 1.
  int offset = 1;
  qint64 at = kDbfHeader;
  while (at < out.headerLength && h[at] != 0x0D) {
    if (at + 32 > out.headerLength) return Failed<DbfLayout>(error, ".dbf field list is damaged");
    const char* f = h + at;
    Column c;
    // A name takes up to 11 bytes and ends at the first zero byte, if there is one. Blanks used as
    // padding are then dropped from its end.
    int nameLen = 0;
    while (nameLen < 11 && f[nameLen] != 0) ++nameLen;
    while (nameLen > 0 && f[nameLen - 1] == ' ') --nameLen;
    c.name = QByteArray(f, nameLen);
    c.type = f[11];
    c.length = quint8(f[16]);
    c.decimals = quint8(f[17]);
    c.offset = offset;
    offset += c.length;
    // Checked field by field, so no column reaches past its record. Decode and Encode rely on this
    // when they add offset and length to a record's start.
    if (offset > recordLength)
      return Failed<DbfLayout>(error, ".dbf fields do not add up to the record length");
    t.columns.push_back(c);
    at += 32;
  }
  // The widths must account for the whole record: fields of 10, 24 and 8 need a record length of
  // 43.
  if (offset != recordLength)
    return Failed<DbfLayout>(error, ".dbf fields do not add up to the record length");
  // The records start where the header length says: right after the field
  // list's terminator, or after zero bytes of padding (a Visual FoxPro table:
  // after its 263 bytes of database link). Anything else there means the
  // length is off and every value would be read shifted.
  const char* pad = h + at + 1;
  const char* end = h + out.headerLength;
  if (quint8(h[0]) == 0x30 || quint8(h[0]) == 0x31) pad += 263;
  // The order of the tests matters: at is compared with the header length before h[at] is read,
  // and any_of runs only if pad has not passed end.
  if (at >= out.headerLength || h[at] != 0x0D || pad > end ||
      std::any_of(pad, end, [](char c) { return c != 0; }))
    return Failed<DbfLayout>(error, ".dbf header length does not match its field list");
  t.recordLength = int(recordLength);
  t.encoding = e;
  t.desc = DescOf(t.columns, e);
  return out;
}

// Reads the header, and the records unless `headerOnly`.
std::optional<DbfLayout> ReadDbf(const QString& path, bool headerOnly, TextEncoding e,
                                QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return Failed<DbfLayout>(error, "cannot open .dbf");
  const qint64 size = f.size();
  QByteArray head = f.read(kDbfHeader);
  // The full header length stands in the first 32 bytes, so the header is read in two steps. If
  // either comes short, ParseDbfHeader sees it from the size of head.
  if (head.size() == kDbfHeader) {
    const qint64 headerLength = Le16(head.constData() + 8);
    if (headerLength > kDbfHeader) head += f.read(headerLength - kDbfHeader);
  }
  auto layout = ParseDbfHeader(head, size, e, error);
  if (!layout || headerOnly) return layout;
  const qint64 bytes = layout->count * layout->table.recordLength;
  QByteArray& records = layout->table.records;
  // ParseDbfHeader has held this product against the file size, so a damaged count cannot ask for
  // more memory than the file has bytes.
  records.resize(qsizetype(bytes));
  if (!f.seek(layout->headerLength) || f.read(records.data(), bytes) != bytes)
    return Failed<DbfLayout>(error, "cannot read .dbf records");
  return layout;
}

// ---- field values --------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\0'; }

// [*b, *e) without blanks at either end.
void Trim(const char** b, const char** e) {
  while (*b < *e && IsBlank(**b)) ++*b;
  while (*e > *b && IsBlank(*(*e - 1))) --*e;
}

// from_chars does not take a leading plus sign, so it is stepped over. The whole text must be used
// up: "12a" and "1.5" are no integers, nor is an empty text.
bool ParseInteger(const char* b, const char* e, qint64* out) {
  if (b < e && *b == '+') ++b;
  const auto r = std::from_chars(b, e, *out);
  return r.ec == std::errc() && r.ptr == e && b < e;
}
bool ParseReal(const char* b, const char* e, double* out) {
  if (b < e && *b == '+') ++b;
  const auto r = std::from_chars(b, e, *out, std::chars_format::general);
  // The last test refuses "inf" and "nan", which from_chars reads without complaint.
  return r.ec == std::errc() && r.ptr == e && b < e && std::isfinite(*out);
}

// A value to be written into a number field.
struct Number {
  // Integers keep a form of their own instead of passing through a double, which holds whole
  // numbers exactly only up to 2^53.
  enum Kind { Integer, Unsigned, Real } kind = Integer;
  qint64 i = 0;
  quint64 u = 0;
  double d = 0;
};

// False when the value is not a number (text that is not one in C form, a
// date, ...).
bool NumberOf(const QVariant& v, Number* n) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      n->kind = Number::Integer;
      n->i = v.toBool() ? 1 : 0;
      return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
      n->kind = Number::Integer;
      n->i = v.toLongLong();
      return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      n->kind = Number::Unsigned;
      n->u = v.toULongLong();
      return true;
    case QMetaType::Double:
    case QMetaType::Float:
      n->kind = Number::Real;
      n->d = v.toDouble();
      return std::isfinite(n->d);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
      const QByteArray text = v.toString().trimmed().toLatin1();
      const char* b = text.constData();
      const char* e = b + text.size();
      // Tried as an integer first to keep long digit strings exact: 9007199254740993 would come
      // back from a double as 9007199254740992.
      if (ParseInteger(b, e, &n->i)) {
        n->kind = Number::Integer;
        return true;
      }
      n->kind = Number::Real;
      return ParseReal(b, e, &n->d);
    }
    default: return false;
  }
}

// The number right-aligned in `width` characters with `decimals` decimals, C
// form. False when it does not fit.
bool FormatNumber(const Number& n, int width, int decimals, char* out) {
  // Room for the longest text allowed below: under 1e300 there are at most 300 digits, and with a
  // sign, a point and 255 decimals that makes 557 characters.
  char buf[640];
  std::to_chars_result r{};
  if (decimals <= 0) {
    switch (n.kind) {
      case Number::Integer: r = std::to_chars(buf, buf + sizeof buf, n.i); break;
      case Number::Unsigned: r = std::to_chars(buf, buf + sizeof buf, n.u); break;
      case Number::Real: {
        // A fraction into an integer field rounds half away from zero; a
        // value beyond 64 bits has no fraction left.
        if (!std::isfinite(n.d) || std::fabs(n.d) >= 1e300) return false;
        // 9.2e18 lies just below 2^63, so the rounded value fits a qint64. 2.5 is stored as 3 and
        // -2.5 as -3.
        if (std::fabs(n.d) < 9.2e18)
          r = std::to_chars(buf, buf + sizeof buf, qint64(std::llround(n.d)));
        else
          r = std::to_chars(buf, buf + sizeof buf, n.d, std::chars_format::fixed, 0);
        break;
      }
    }
  } else {
    double d = n.kind == Number::Integer    ? double(n.i)
               : n.kind == Number::Unsigned ? double(n.u)
                                            : n.d;
    if (!std::isfinite(d) || std::fabs(d) >= 1e300) return false;
    // 3.14159 with 2 decimals becomes 3.14, which in a field of 8 gets four spaces in front.
    r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, decimals);
  }
  if (r.ec != std::errc()) return false;
  const qsizetype len = r.ptr - buf;
  // A number too wide is refused, not cut, since lost digits would make another number. 12345 in a
  // width of 4 returns false and leaves out untouched.
  if (len > width) return false;
  std::memset(out, ' ', size_t(width - len));
  std::memcpy(out + (width - len), buf, size_t(len));
  return true;
}

std::optional<QDate> DateOf(const QVariant& v) {
  QDate d;
  switch (v.typeId()) {
    case QMetaType::QDate: d = v.toDate(); break;
    case QMetaType::QDateTime: d = v.toDateTime().date(); break;
    case QMetaType::QString: {
      const QString s = v.toString().trimmed();
      // Eight digits are read as a stored date before the general parser sees them: 20240131 is 31
      // January 2024. If they make no real date, the value is refused without a second try.
      if (s.size() == 8 && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); })) {
        d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
      } else if (vb::IsDate(s)) {
        d = vb::CDate(s).date();
      }
      break;
    }
    default: break;
  }
  // A date field has four characters for the year, so years outside 1 to 9999 cannot be stored.
  if (!d.isValid() || d.year() < 1 || d.year() > 9999) return std::nullopt;
  return d;
}

// 'T', 'F' or '?' for a logical field; 0 when the value is not one.
char LogicalOf(const QVariant& v) {
  // Text goes by the listed words alone and other values by being nonzero: the number 2 is true,
  // while the text "2" is refused.
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed().toLower();
    if (s == u"t" || s == u"y" || s == u"true" || s == u"yes" || s == u"1") return 'T';
    if (s == u"f" || s == u"n" || s == u"false" || s == u"no" || s == u"0") return 'F';
    if (s == u"?") return '?';
    return 0;
  }
  Number n;
  if (!NumberOf(v, &n)) return 0;
  const bool on = n.kind == Number::Integer    ? n.i != 0
                  : n.kind == Number::Unsigned ? n.u != 0
                                               : n.d != 0;
  return on ? 'T' : 'F';
}

// ---- MakeTable ---------------------------------------------------------------------

// The longest start of `name` that takes at most `bytes` bytes in GBK.
QString CutToGbkBytes(const QString& name, qsizetype bytes) {
  QString out;
  qsizetype used = 0;
  // Counts a character as two bytes or one by its GBK form. Four double-byte characters followed
  // by "abc", cut to 10, keep the four and "ab".
  for (qsizetype i = 0; i < name.size(); ++i) {
    const qsizetype w = vb::ansi::IsDoubleByte(name[i].unicode()) ? 2 : 1;
    if (used + w > bytes) break;
    used += w;
    out += name[i];
  }
  return out;
}

// Field names are compared as dBase readers compare them: ASCII letters
// without regard to case, other bytes exactly.
bool SameFieldName(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}
bool NameTaken(const std::vector<Column>& columns, const QByteArray& name) {
  for (const Column& c : columns)
    if (SameFieldName(c.name, name)) return true;
  return false;
}

// A name not yet among the columns: the name itself, else its start with
// "_1" to "_9" and then "_10" to "_99", the counter running on over the
// whole table (so a second clash takes the next number). Empty when the
// hundred numbers are used up.
QByteArray UniqueName(const std::vector<Column>& columns, const QString& name, int* counter) {
  // A name may take 10 bytes, so the cut comes before the comparison: two long names with the same
  // first 10 bytes do clash.
  QByteArray b = vb::ansi::Encode(CutToGbkBytes(name, 10));
  if (!NameTaken(columns, b)) return b;
  while (*counter < 99) {
    ++*counter;
    // Start and suffix together stay within 10 bytes: 8 + 2 up to _9, 7 + 3 from _10. If
    // POPULATION is taken, the next is POPULATI_1, then POPULATI_2; once the counter has reached
    // 10 it would be POPULAT_10.
    const int keep = *counter < 10 ? 8 : 7;
    b = vb::ansi::Encode(CutToGbkBytes(name, keep)) + '_' + QByteArray::number(*counter);
    if (!NameTaken(columns, b)) return b;
  }
  return {};
}

// ---- writing ---------------------------------------------------------------------

bool ValidParts(const Geometry& g) {
  // The same rule ScanRecord applies when reading, so a geometry that passes here is not refused
  // later for its parts.
  const int n = g.VertexCount();
  if (g.parts.empty() || g.parts[0] != 0) return false;
  for (size_t i = 1; i < g.parts.size(); ++i)
    if (g.parts[i] <= g.parts[i - 1] || g.parts[i] >= n) return false;
  return true;
}

// Bytes of a record's content in a file of `fileType`; 4 for a null record.
qint64 ContentSize(const Geometry& g, int fileType) {
  // Must agree to the byte with what PutContent writes: the index offsets and the file length are
  // worked out from these sizes before any content exists.
  if (g.IsNull() || g.xy.empty()) return 4;
  const qint64 n = g.VertexCount();
  // Each array is a 16-byte range and 8 bytes a vertex. A polygon of one part and 5 vertices takes
  // 44 + 4 + 80 = 128 bytes; with Z and M it takes 2 * (16 + 40) = 112 more, 240 in all.
  const qint64 measures = HasZ(fileType) ? 2 : HasM(fileType) ? 1 : 0;  // z and m arrays
  switch (g.shapeType) {
    // A point has no ranges: 20 bytes plain, 28 with M and 36 with Z and M.
    case moShapeTypePoint: return 4 + 16 + 8 * measures;
    case moShapeTypeMultipoint: return 40 + 16 * n + measures * (16 + 8 * n);
    default: return 44 + 4 * qint64(g.parts.size()) + 16 * n + measures * (16 + 8 * n);
  }
}

// The bounding box of vertices: xmin, ymin, xmax, ymax; 0s for none.
struct Box {
  // The values lie in the order the file stores them, so headers and records can write them in one
  // loop.
  double v[4] = {0, 0, 0, 0};
};
Box BoxOf(const std::vector<double>& xy) {
  Box b;
  if (xy.size() < 2) return b;
  double xmin = xy[0], xmax = xmin, ymin = xy[1], ymax = ymin;
  for (size_t i = 2; i + 1 < xy.size(); i += 2) {
    xmin = std::min(xmin, xy[i]);
    xmax = std::max(xmax, xy[i]);
    ymin = std::min(ymin, xy[i + 1]);
    ymax = std::max(ymax, xy[i + 1]);
  }
  b.v[0] = xmin, b.v[1] = ymin, b.v[2] = xmax, b.v[3] = ymax;
  return b;
}

// Writes the content of a record with its box; p has ContentSize bytes.
void PutContent(char* p, const Geometry& g, const Box& box, int fileType) {
  if (g.IsNull() || g.xy.empty()) {
    PutLe32(p, 0);
    return;
  }
  // The code written is the file's, not a plain one, since the Z and M bytes that follow are laid
  // out by it.
  PutLe32(p, quint32(fileType));
  const qint64 n = g.VertexCount();
  if (g.shapeType == moShapeTypePoint) {
    PutLeDouble(p + 4, g.xy[0]);
    PutLeDouble(p + 12, g.xy[1]);
    // A Z point carries z and then a measure, an M point the measure alone. Measures are written
    // as 0, as Geometry keeps none.
    if (HasZ(fileType)) {
      PutLeDouble(p + 20, g.z);
      PutLeDouble(p + 28, 0);
    } else if (HasM(fileType)) {
      PutLeDouble(p + 20, 0);
    }
    return;
  }
  // For the other kinds the box comes right after the type code, at bytes 4 to 35.
  for (int i = 0; i < 4; ++i) PutLeDouble(p + 4 + 8 * i, box.v[i]);
  char* at;
  if (g.shapeType == moShapeTypeMultipoint) {
    PutLe32(p + 36, quint32(n));
    at = p + 40;
  } else {
    PutLe32(p + 36, quint32(g.parts.size()));
    PutLe32(p + 40, quint32(n));
    at = p + 44;
    for (int s : g.parts) {
      PutLe32(at, quint32(s));
      at += 4;
    }
  }
  // at now stands behind the part starts, or right after the count for a point set. The vertices
  // go out in one block, as xy already holds them in file order.
  PutLeDoubles(at, g.xy.data(), 2 * n);
  at += 16 * n;
  const int measures = HasZ(fileType) ? 2 : HasM(fileType) ? 1 : 0;
  if (measures > 0) std::memset(at, 0, size_t(measures * (16 + 8 * n)));  // ranges and values 0
}

void PutMainHeader(char* h, int fileType, qint64 bytes, const Box& box) {
  // Clearing first leaves the unused words and the Z and M ranges of the header at 0.
  std::memset(h, 0, kShpHeader);
  PutBe32(h, 9994);
  // In 16-bit words, header included: a file of 228 bytes states 114.
  PutBe32(h + 24, quint32(bytes / 2));
  PutLe32(h + 28, 1000);
  PutLe32(h + 32, quint32(fileType));
  for (int i = 0; i < 4; ++i) PutLeDouble(h + 36 + 8 * i, box.v[i]);
}

QString RandomSuffix() { return QString::number(QRandomGenerator::global()->generate64(), 16); }

// flush hands Qt's buffer to the system and fsync brings it to the disk; without the first the
// second would miss buffered bytes. It has to succeed before a new file may replace an old one.
bool SyncFile(QFile& f) { return f.flush() && ::fsync(f.handle()) == 0; }

// One file of the set: its target path and new content.
struct Output {
  QString path;
  QByteArray data;
  std::function<bool(QFile&)> produce;  // writes the content in pieces, in place of data
  // An empty temp or backup means there is nothing to remove or restore. Commit clears the name as
  // soon as the file is no longer its to delete.
  QString temp;                         // the new content, beside the target
  QString backup;                       // a link to the old file while the set is swapped
};

void RemoveFile(const QString& path) {
  if (!path.isEmpty()) QFile::remove(path);
}

// Set for a scope by StagedWrites. Being per thread, it does not divert a Write running on another
// thread.
thread_local FileStager* gStager = nullptr;

// Writes every output at the path the stager gives and hands it over.
bool Stage(FileStager& stager, std::vector<Output>& outs, QString* error) {
  for (Output& o : outs) {
    const QString prepared = stager.PreparedPathFor(o.path);
    QFile f(prepared);
    if (prepared.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return Fail(error, QStringLiteral("cannot write ") + QFileInfo(o.path).fileName());
    vb::FileModes::Give(f.handle(), vb::FileModes::For(o.path));
    const bool ok = (o.produce ? o.produce(f) : f.write(o.data) == o.data.size()) && SyncFile(f);
    f.close();
    // close can itself fail to write what was left, so the file's error is looked at again
    // afterwards.
    if (!ok || f.error() != QFileDevice::NoError) {
      QFile::remove(prepared);
      return Fail(error, QStringLiteral("cannot write ") + QFileInfo(o.path).fileName());
    }
    // Handed over once written, synced and closed. If a later output fails, those handed over
    // before it are not taken back here.
    stager.Replace(o.path, prepared);
  }
  return true;
}

// Writes every output to a temporary file, then puts all in place. When any
// step fails, the files already replaced get their old content back and the
// temporaries are removed.
bool Commit(std::vector<Output>& outs, QString* error) {
  // With a stager in force nothing is swapped here: putting the files in place is left to it.
  if (gStager) return Stage(*gStager, outs, error);
  auto cleanUp = [&]() {
    for (Output& o : outs) {
      RemoveFile(o.temp);
      RemoveFile(o.backup);
    }
  };
  for (Output& o : outs) {
    // Beside the target, because rename works only within one file system. The random suffix keeps
    // two writers from choosing the same name.
    o.temp = o.path + QStringLiteral(".tmp-") + RandomSuffix();
    QFile f(o.temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // The open failed, perhaps because a file of that name exists. Clearing temp keeps cleanUp
      // from deleting a file this call did not make.
      o.temp.clear();
      cleanUp();
      return Fail(error, QStringLiteral("cannot write ") + QFileInfo(o.path).fileName());
    }
    vb::FileModes::Give(f.handle(), vb::FileModes::For(o.path));
    const bool ok = (o.produce ? o.produce(f) : f.write(o.data) == o.data.size()) && SyncFile(f);
    f.close();
    if (!ok || f.error() != QFileDevice::NoError) {
      cleanUp();
      return Fail(error, QStringLiteral("cannot write ") + QFileInfo(o.path).fileName());
    }
  }
  // Keep the old files reachable until the new ones are all in place.
  for (Output& o : outs) {
    // A target that does not exist yet gets no backup. The undo below takes an empty backup as a
    // sign that the file is new and removes it.
    if (!QFileInfo::exists(o.path)) continue;
    o.backup = o.path + QStringLiteral(".bak-") + RandomSuffix();
    // A hard link copies nothing and keeps the old content reachable when the rename takes its
    // name away. Where links are not supported, a real copy is made.
    const bool linked =
        ::link(QFile::encodeName(o.path).constData(), QFile::encodeName(o.backup).constData()) == 0;
    if (!linked && !QFile::copy(o.path, o.backup)) {
      o.backup.clear();
      cleanUp();
      return Fail(error, QStringLiteral("cannot replace ") + QFileInfo(o.path).fileName());
    }
  }
  for (size_t i = 0; i < outs.size(); ++i) {
    // rename replaces the target in one step, so a reader sees either the old file or the new one.
    // The temporary name is gone then, hence the clearing.
    if (std::rename(QFile::encodeName(outs[i].temp).constData(),
                    QFile::encodeName(outs[i].path).constData()) == 0) {
      outs[i].temp.clear();
      continue;
    }
    // Output i itself was not replaced, so the undo covers those before it.
    for (size_t j = 0; j < i; ++j) {
      if (outs[j].backup.isEmpty()) {
        QFile::remove(outs[j].path);
      } else {
        // The old content is back in place, or, when even that fails, stays
        // in the backup file for the user.
        std::rename(QFile::encodeName(outs[j].backup).constData(),
                    QFile::encodeName(outs[j].path).constData());
        // Cleared whether or not the rename worked, so that cleanUp does not delete the last copy
        // of the old content.
        outs[j].backup.clear();
      }
    }
    cleanUp();
    return Fail(error, QStringLiteral("cannot replace ") + QFileInfo(outs[i].path).fileName());
  }
  // From here the old content is gone: this removes the backups, the temporaries having been
  // renamed already.
  cleanUp();
  // Make the renames durable.
  const int dir = ::open(QFile::encodeName(QFileInfo(outs.front().path).absolutePath()).constData(),
                         O_RDONLY | O_DIRECTORY);
  // Failure here does not fail the commit, as the new files are already in place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

// ---- Geometry ---------------------------------------------------------------------

bool Finite(const Geometry& g) {
  // A point's Z plays no part in drawing or searching: only x and y count.
  return std::all_of(g.xy.begin(), g.xy.end(), [](double v) { return std::isfinite(v); });
}

// Must be called after the vertices are complete. Without a vertex the box is set to 0s, not left
// as it was.
void Geometry::ComputeBox() {
  if (xy.size() < 2) {
    xmin = ymin = xmax = ymax = 0;
    return;
  }
  xmin = xmax = xy[0];
  ymin = ymax = xy[1];
  for (size_t i = 2; i + 1 < xy.size(); i += 2) {
    xmin = std::min(xmin, xy[i]);
    xmax = std::max(xmax, xy[i]);
    ymin = std::min(ymin, xy[i + 1]);
    ymax = std::max(ymax, xy[i + 1]);
  }
}

Shape ToShape(const Geometry& g) {
  const int n = g.VertexCount();
  auto range = [&](int from, int to) {
    std::vector<Point> v;
    v.reserve(size_t(std::max(0, to - from)));
    for (int i = from; i < to; ++i) v.emplace_back(g.xy[2 * size_t(i)], g.xy[2 * size_t(i) + 1]);
    return Points(std::move(v));
  };
  auto parts = [&](mo::Parts& out) {
    // Vertices without part starts are taken as one single part.
    if (g.parts.empty()) {
      if (n > 0) out.Add(range(0, n));
      return;
    }
    for (size_t k = 0; k < g.parts.size(); ++k) {
      // Clamping keeps a start that is out of order or too large from reading past xy; it yields
      // an empty part instead. With 10 vertices and starts 0, 6 the parts are 0 to 5 and 6 to 9.
      const int from = std::clamp(g.parts[k], 0, n);
      const int to = k + 1 < g.parts.size() ? std::clamp(g.parts[k + 1], from, n) : n;
      out.Add(range(from, to));
    }
  };
  switch (g.shapeType) {
    case moShapeTypePoint:
      if (n < 1) return Shape();
      return Shape(Point(g.xy[0], g.xy[1], g.z));
    case moShapeTypeMultipoint: return Shape(range(0, n));
    case moShapeTypeLine: {
      Line l;
      parts(l.Parts());
      return Shape(std::move(l));
    }
    case moShapeTypePolygon: {
      Polygon p;
      parts(p.Parts());
      return Shape(std::move(p));
    }
    default: return Shape();
  }
}

std::optional<Geometry> FromShape(const ShapeRef& s, int layerType) {
  Geometry g;
  // Nothing is a success and gives a null geometry, which fits a layer of any type. An empty
  // optional means that the shape does not fit.
  if (s.IsNothing()) return g;
  auto addPart = [&g](const std::vector<Point>& v) {
    // The start is noted before the vertices go in, so it is the number of vertices already there.
    g.parts.push_back(g.VertexCount());
    for (const Point& p : v) {
      g.xy.push_back(p.X());
      g.xy.push_back(p.Y());
    }
  };
  // A ring as a polygon layer stores it: closed, of three distinct vertices
  // at least.
  auto addRing = [&g, &addPart](const std::vector<Point>& v) {
    Point distinct[3];
    int found = 0;
    // Looks no further than the third distinct vertex. A ring A, B, A, B is refused as it encloses
    // nothing; A, B, C passes.
    for (const Point& p : v) {
      if (std::find(distinct, distinct + found, p) == distinct + found) distinct[found++] = p;
      if (found == 3) break;
    }
    if (found < 3) return false;
    addPart(v);
    // An open ring gets its first vertex again at the end, so A, B, C is stored as four vertices.
    // A ring already closed is stored as it is.
    if (!(v.front() == v.back())) {
      g.xy.push_back(v.front().X());
      g.xy.push_back(v.front().Y());
    }
    return true;
  };
  switch (layerType) {
    case moShapeTypePoint: {
      const Point* p = s.As<Point>();
      if (!p) return std::nullopt;
      g.xy = {p->X(), p->Y()};
      g.z = p->Z();
      break;
    }
    case moShapeTypeMultipoint: {
      // A single point goes into a point-set layer as a set of one.
      if (const Point* p = s.As<Point>()) {
        g.xy = {p->X(), p->Y()};
      } else if (const Points* pts = s.As<Points>()) {
        if (pts->Count() == 0) return std::nullopt;
        g.xy.reserve(size_t(pts->Count()) * 2);
        for (const Point& p : pts->Vertices()) {
          g.xy.push_back(p.X());
          g.xy.push_back(p.Y());
        }
      } else {
        return std::nullopt;
      }
      break;
    }
    case moShapeTypeLine: {
      const Line* l = s.As<Line>();
      if (!l || l->Parts().Count() == 0) return std::nullopt;
      for (int i = 0; i < l->Parts().Count(); ++i) {
        const std::vector<Point>& v = l->Parts().Item(i).Vertices();
        // One part with fewer than two vertices refuses the whole line rather than dropping that
        // part.
        if (v.size() < 2) return std::nullopt;
        addPart(v);
      }
      break;
    }
    case moShapeTypePolygon: {
      if (const Polygon* poly = s.As<Polygon>()) {
        if (poly->Parts().Count() == 0) return std::nullopt;
        for (int i = 0; i < poly->Parts().Count(); ++i)
          if (!addRing(poly->Parts().Item(i).Vertices())) return std::nullopt;
      } else if (const Rectangle* r = s.As<Rectangle>()) {
        if (r->IsEmpty()) return std::nullopt;
        // Clockwise from the top left: an outer ring.
        if (!addRing({Point(r->MinX(), r->MaxY()), Point(r->MaxX(), r->MaxY()),
                      Point(r->MaxX(), r->MinY()), Point(r->MinX(), r->MinY())}))
          return std::nullopt;
      } else if (const Ellipse* e = s.As<Ellipse>()) {
        std::vector<Point> v = e->Outline().Vertices();
        std::reverse(v.begin(), v.end());  // the outline runs counter-clockwise
        if (v.empty() || !addRing(v)) return std::nullopt;
      } else {
        return std::nullopt;
      }
      break;
    }
    default: return std::nullopt;
  }
  // The type is set last: on the way here g still counts as null, and a refused shape returns
  // nothing at all.
  g.shapeType = layerType;
  g.ComputeBox();
  return g;
}

// ---- Table ---------------------------------------------------------------------------

TextEncoding EncodingNamed(const QByteArray& cpg) {
  QByteArray name = cpg.trimmed().toUpper();
  if (name.startsWith("\xEF\xBB\xBF")) name = name.mid(3).trimmed();  // a byte-order mark
  // Spellings of UTF-8 are recognised, with 65001 as its code page number. Any other text, 936
  // included, means GBK.
  return name == "UTF-8" || name == "UTF8" || name == "65001" ? TextEncoding::Utf8
                                                              : TextEncoding::Gbk;
}

// Blanks throughout: the deletion mark reads as not deleted and the fields as empty. It is at
// least one byte long, for that mark.
QByteArray Table::BlankRecord() const { return QByteArray(std::max(recordLength, 1), ' '); }

QVariant Decode(const Table& t, int column, const char* record) {
  // A missing record or an unknown column gives the same null value as a blank field.
  if (!record || column < 0 || column >= int(t.columns.size())) return {};
  const Column& c = t.columns[size_t(column)];
  const char* b = record + c.offset;
  const char* e = b + c.length;
  switch (c.type) {
    case 'N':
    case 'F': {
      Trim(&b, &e);
      // Asterisks are how dBase programs fill a field whose number did not fit, so there is no
      // value to read.
      if (b == e || *b == '*') return {};
      // The type follows the value: 2147483647 comes back as an int and 2147483648 as a 64-bit
      // integer. Text with a fraction in a column without decimals fails here and is read as a
      // real below.
      if (c.decimals == 0) {
        qint64 i;
        if (ParseInteger(b, e, &i)) {
          if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return QVariant(int(i));
          return QVariant(qlonglong(i));
        }
      }
      double d;
      if (ParseReal(b, e, &d)) return QVariant(d);
      return {};
    }
    case 'D': {
      Trim(&b, &e);
      // Anything but eight digits is a null value, as is a day that does not exist: 20240229 is a
      // date, 20230229 is not.
      if (e - b != 8) return {};
      int v[3] = {0, 0, 0};
      const int widths[3] = {4, 2, 2};
      for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < widths[k]; ++j, ++b) {
          if (*b < '0' || *b > '9') return {};
          v[k] = v[k] * 10 + (*b - '0');
        }
      }
      const QDate d(v[0], v[1], v[2]);
      return d.isValid() ? QVariant(d) : QVariant();
    }
    case 'L': {
      Trim(&b, &e);
      if (b == e) return {};
      switch (*b) {
        case 'T':
        case 't':
        case 'Y':
        case 'y': return QVariant(true);
        case 'F':
        case 'f':
        case 'N':
        case 'n': return QVariant(false);
        // Includes the question mark, which stands for a value not yet set.
        default: return {};
      }
    }
    default: {
      // fromRawData copies nothing, so the record has to stay in place until the text is decoded;
      // that happens within this statement.
      const QByteArrayView text = StoredText(t, column, record);
      return QVariant(DecodeText(t.encoding, QByteArray::fromRawData(text.data(), text.size())));
    }
  }
}

QByteArrayView StoredText(const Table& t, int column, const char* record) {
  if (!record || column < 0 || column >= int(t.columns.size())) return {};
  const Column& c = t.columns[size_t(column)];
  // The view leads into record and holds no longer than it does. Blanks are taken off the end
  // alone, because those in front belong to the text.
  const char* b = record + c.offset;
  const char* e = b + c.length;
  while (e > b && IsBlank(*(e - 1))) --e;
  return QByteArrayView(b, e - b);
}

std::optional<QByteArray> ExactText(const Table& t, const QString& text) {
  // Each code of the code page decodes to one character that encodes back
  // to that code, so bytes that decode to `text` are its encoding, unless
  // an invalid byte (decoded as U+FFFD) or a lost character is involved.
  if (text.contains(QChar(0xFFFD))) return std::nullopt;
  // The steps below then rule out a text whose encoding ends in a blank, or that does not decode
  // to itself again, so the caller can compare stored bytes instead of decoding each record.
  const QByteArray bytes =
      t.encoding == TextEncoding::Utf8 ? text.toUtf8() : vb::ansi::Encode(text);
  if (!bytes.isEmpty() && IsBlank(bytes.back())) return std::nullopt;  // padding is never read
  if (DecodeText(t.encoding, bytes) != text) return std::nullopt;
  return bytes;
}

bool Encode(const Table& t, int column, const QVariant& value, char* record) {
  if (!record || column < 0 || column >= int(t.columns.size())) return false;
  const Column& c = t.columns[size_t(column)];
  // A null date (what a cleared date control gives) stores a blank, as NULL does.
  const bool blank = vb::IsNull(value) ||
                     (value.typeId() == QMetaType::QString && value.toString().isEmpty()) ||
                     (value.typeId() == QMetaType::QDate && value.toDate().isNull()) ||
                     (value.typeId() == QMetaType::QDateTime && value.toDateTime().isNull());
  // A column of no width has room for nothing but a blank value.
  if (c.length <= 0) return blank;
  // The field is built apart and copied into the record at the end, so a value that is refused
  // leaves the record as it was. Blanks to start with give text its padding on the right.
  QByteArray field(c.length, ' ');
  if (!blank) {
    switch (c.type) {
      case 'N':
      case 'F': {
        // Text of blanks empties a number field instead of failing as something that is no number.
        // Dates and logical fields do the same.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) break;
        Number n;
        if (!NumberOf(value, &n) || !FormatNumber(n, c.length, c.decimals, field.data()))
          return false;
        break;
      }
      case 'D': {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) break;
        const std::optional<QDate> d = DateOf(value);
        if (!d) return false;
        // All eight digits must fit. A wider field keeps its blanks at the end, which Decode
        // trims.
        if (c.length < 8) return false;
        const QByteArray text = d->toString(QStringLiteral("yyyyMMdd")).toLatin1();
        std::memcpy(field.data(), text.constData(), 8);
        break;
      }
      case 'L': {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) break;
        const char l = LogicalOf(value);
        if (!l) return false;
        field[0] = l;
        break;
      }
      default: {
        const QString text =
            value.typeId() == QMetaType::QString ? value.toString() : vb::CStr(value);
        // Text that is too long is shortened, where a number would be refused.
        const QByteArray bytes = CutText(t.encoding, text, c.length);
        std::memcpy(field.data(), bytes.constData(), size_t(bytes.size()));
        break;
      }
    }
  }
  std::memcpy(record + c.offset, field.constData(), size_t(c.length));
  return true;
}

std::optional<Table> MakeTable(const mo::TableDesc& desc) {
  Table t;
  // offset starts past the deletion mark and counter runs over the whole table; after the loop
  // offset is the record length.
  int offset = 1;
  int counter = 0;
  for (int i = 0; i < desc.FieldCount(); ++i) {
    Column c;
    const int precision = desc.FieldPrecision(i), length = desc.FieldLength(i);
    switch (desc.FieldType(i)) {
      case moLong:
        c.type = 'N';
        // The precision counts before the length, so a description taken from a file gives back
        // its column width. With neither set, 10 characters are used.
        c.length = precision > 0 ? precision : length;
        if (c.length <= 0) c.length = 10;
        break;
      case moDouble:
        c.type = 'N';
        c.length = precision > 0 ? precision : length;
        if (c.length <= 0) c.length = 24;
        c.decimals = desc.FieldScale(i) > 0 ? desc.FieldScale(i) : 0;
        // 15 decimals are given only if the description says nothing at all: the column is then 24
        // wide. Precision 12 with scale 3 gives 12 wide and 3 decimals; precision 12 with no scale
        // gives none.
        if (precision <= 0 && length <= 0 && c.decimals == 0) c.decimals = 15;
        break;
      case moDate:
        c.type = 'D';
        c.length = 8;
        break;
      case moString:
        c.type = 'C';
        c.length = length > 0 ? std::min(length, kMaxTextWidth) : 50;
        break;
      case moBoolean:
        c.type = 'L';
        c.length = 1;
        break;
      default: return std::nullopt;
    }
    c.length = std::min(c.length, kMaxFieldWidth);
    c.decimals = std::min(c.decimals, kMaxFieldWidth);
    // Tested apart from the line below it, so that an empty name is refused here and not taken
    // through the numbering.
    if (CutToGbkBytes(desc.FieldName(i), 10).isEmpty()) return std::nullopt;
    c.name = UniqueName(t.columns, desc.FieldName(i), &counter);
    if (c.name.isEmpty()) return std::nullopt;
    c.offset = offset;
    offset += c.length;
    // The record length must fit the two bytes it has in the header; tested at each step, offset
    // cannot overflow either.
    if (offset > kMaxRecordLength) return std::nullopt;
    t.columns.push_back(c);
  }
  // The header length has two bytes too: 32 + 32 * n + 1 stays within 65535 up to 2046 fields.
  if (kDbfHeader + 32 * qint64(t.columns.size()) + 1 > kMaxRecordLength) return std::nullopt;
  t.recordLength = offset;
  // Built from the finished columns, not copied from desc, so it shows the names and widths as
  // they were cut and numbered.
  t.desc = DescOf(t.columns, t.encoding);
  return t;
}

// ---- the file set -------------------------------------------------------------------

QString Sibling(const QString& shpPath, const QString& ext) {
  const QFileInfo fi(shpPath);
  // Drops the last suffix alone: roads.v2.shp belongs with roads.v2.dbf.
  const QString base = fi.completeBaseName();
  const QDir dir = fi.absoluteDir();
  // The two usual spellings are tried directly, which saves listing the directory in the common
  // case.
  for (const QString& e : {ext.toLower(), ext.toUpper()}) {
    const QString exact = dir.filePath(base + QLatin1Char('.') + e);
    if (QFileInfo(exact).isFile()) return exact;
  }
  QString loose;
  for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden)) {
    const QFileInfo e(f);
    if (e.suffix().compare(ext, Qt::CaseInsensitive) != 0) continue;
    // A file with exactly this base name wins over one that differs in case, wherever it stands in
    // the listing. Of the latter the first found is kept.
    if (e.completeBaseName() == base) return dir.filePath(f);
    if (loose.isEmpty() && e.completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
      loose = dir.filePath(f);
  }
  return loose;
}

std::optional<Header> ReadHeader(const QString& shpPath, QString* error) {
  QFile shp(shpPath);
  if (!shp.open(QIODevice::ReadOnly)) return Failed<Header>(error, "cannot open .shp");
  const QByteArray sh = shp.read(kShpHeader);
  // If the header came short, the number of bytes read is passed as the size, so it is refused as
  // too short instead of being read.
  const auto main = ParseMainHeader(sh.constData(), sh.size() < kShpHeader ? sh.size() : shp.size(),
                                    ".shp", error);
  if (!main) return std::nullopt;

  const QString shxPath = Sibling(shpPath, QStringLiteral("shx"));
  if (shxPath.isEmpty()) return Failed<Header>(error, ".shx is missing");
  QFile shx(shxPath);
  if (!shx.open(QIODevice::ReadOnly)) return Failed<Header>(error, "cannot open .shx");
  const QByteArray xh = shx.read(kShpHeader);
  const auto index = ParseMainHeader(
      xh.constData(), xh.size() < kShpHeader ? xh.size() : shx.size(), ".shx", error);
  if (!index) return std::nullopt;

  Header h;
  h.fileShapeType = main->fileType;
  h.shapeType = LayerTypeOf(main->fileType);
  // An index entry is 8 bytes: a .shx of 180 bytes describes (180 - 100) / 8 = 10 records.
  h.count = int((index->length - kShpHeader) / 8);
  // A layer is its three files: without its attribute table it is incomplete
  // (the records would lose every field value), not a layer without fields.
  const QString dbfPath = Sibling(shpPath, QStringLiteral("dbf"));
  if (dbfPath.isEmpty()) return Failed<Header>(error, ".dbf is missing");
  const auto dbf = ReadDbf(dbfPath, true, ReadCpg(shpPath).first, error);
  if (!dbf) return std::nullopt;
  // Shapes and table rows are matched by position, so differing counts would give shapes the
  // attributes of others.
  if (dbf->count != h.count)
    return Failed<Header>(error, ".dbf record count differs from the .shp's");
  h.desc = dbf->table.desc;
  return h;
}

std::optional<Table> ReadTable(const QString& shpPath, qint64 count, QString* error) {
  const auto [encoding, cpg] = ReadCpg(shpPath);
  Table table;
  const QString dbfPath = Sibling(shpPath, QStringLiteral("dbf"));
  if (dbfPath.isEmpty()) return Failed<Table>(error, ".dbf is missing");
  auto dbf = ReadDbf(dbfPath, false, encoding, error);
  if (!dbf) return std::nullopt;
  // count is the number of shapes the caller found; the rows are useless to it if they do not
  // match one to one.
  if (dbf->count != count)
    return Failed<Table>(error, ".dbf record count differs from the .shp's");
  table = std::move(dbf->table);
  table.cpg = cpg;
  return table;
}

std::optional<FileSet> Read(const QString& shpPath, QString* error) {
  std::unique_ptr<ShapeReader> shapes = ShapeReader::Open(shpPath, error);
  if (!shapes) return std::nullopt;
  std::optional<Table> table = ReadTable(shpPath, shapes->Count(), error);
  // One damaged record fails the whole reading here. A caller who wants the sound ones uses
  // ShapeReader itself, which stays usable after a failed check.
  if (!table || !shapes->CheckRecords(error)) return std::nullopt;
  FileSet set;
  set.fileShapeType = shapes->FileShapeType();
  set.shapeType = shapes->ShapeType();
  set.table = std::move(*table);
  set.shapes.resize(size_t(shapes->Count()));
  for (int i = 0; i < shapes->Count(); ++i) set.shapes[size_t(i)] = shapes->Read(i);
  return set;
}

// ---- ShapeReader ----------------------------------------------------------------------

namespace {

// Bytes read at a time: while checking (per thread) and when reading records.
constexpr qint64 kCheckWindow = 128 << 10;
constexpr qint64 kReadWindow = 64 << 10;
// A file smaller than this is checked on the calling thread alone.
constexpr qint64 kThreadedCheck = 8 << 20;

}  // namespace

// Leaves the .shp open and keeps the index in memory, but does not look at any record. Until
// CheckRecords or Adopt, boxes are empty and Content gives null.
std::unique_ptr<ShapeReader> ShapeReader::Open(const QString& shpPath, QString* error) {
  std::unique_ptr<ShapeReader> r(new ShapeReader());
  r->mFile.setFileName(shpPath);
  if (!r->mFile.open(QIODevice::ReadOnly)) {
    Fail(error, QStringLiteral("cannot read .shp"));
    return nullptr;
  }
  char h[kShpHeader] = {};
  const qint64 size = r->mFile.size();
  // A file shorter than the header passes this test if it was read whole; ParseMainHeader then
  // refuses it as too short.
  if (::pread(r->mFile.handle(), h, kShpHeader, 0) != std::min<qint64>(size, kShpHeader)) {
    Fail(error, QStringLiteral("cannot read .shp"));
    return nullptr;
  }
  const auto main = ParseMainHeader(h, size, ".shp", error);
  if (!main) return nullptr;

  const QString shxPath = Sibling(shpPath, QStringLiteral("shx"));
  if (shxPath.isEmpty()) {
    Fail(error, QStringLiteral(".shx is missing"));
    return nullptr;
  }
  QFile shx(shxPath);
  if (!shx.open(QIODevice::ReadOnly)) {
    Fail(error, QStringLiteral("cannot read .shx"));
    return nullptr;
  }
  // Held whole, so Offset and Length answer without touching the disk.
  r->mIndex = shx.readAll();
  if (shx.error() != QFileDevice::NoError) {
    Fail(error, QStringLiteral("cannot read .shx"));
    return nullptr;
  }
  const auto index = ParseMainHeader(r->mIndex.constData(), r->mIndex.size(), ".shx", error);
  if (!index) return nullptr;
  r->mFileLength = main->length;
  r->mFileShapeType = main->fileType;
  r->mShapeType = LayerTypeOf(main->fileType);
  // Taken from the length the header states, which ParseMainHeader has held against the bytes
  // read, so each entry lies within mIndex.
  const qint64 count = (index->length - kShpHeader) / 8;
  if (count > std::numeric_limits<int>::max()) {
    Fail(error, QStringLiteral(".shx has too many records"));
    return nullptr;
  }
  r->mCount = int(count);
  return r;
}

// ---- TableReader ----------------------------------------------------------------------

std::unique_ptr<TableReader> TableReader::Open(const QString& shpPath, qint64 count,
                                               QString* error, const QByteArray* deleted) {
  std::unique_ptr<TableReader> r(new TableReader());
  const auto [encoding, cpg] = ReadCpg(shpPath);
  const QString dbfPath = Sibling(shpPath, QStringLiteral("dbf"));
  // Without its attribute table the layer is incomplete: refused.
  if (dbfPath.isEmpty()) {
    Fail(error, QStringLiteral(".dbf is missing"));
    return nullptr;
  }
  {
    r->mFile.setFileName(dbfPath);
    if (!r->mFile.open(QIODevice::ReadOnly)) {
      Fail(error, QStringLiteral("cannot open .dbf"));
      return nullptr;
    }
    const qint64 size = r->mFile.size();
    QByteArray head = r->mFile.read(kDbfHeader);
    if (head.size() == kDbfHeader) {
      const qint64 headerLength = Le16(head.constData() + 8);
      if (headerLength > kDbfHeader) head += r->mFile.read(headerLength - kDbfHeader);
    }
    auto layout = ParseDbfHeader(head, size, encoding, error);
    if (!layout) return nullptr;
    if (layout->count != count) {
      Fail(error, QStringLiteral(".dbf record count differs from the .shp's"));
      return nullptr;
    }
    // Columns and record length without any rows; those are read when asked for, starting at
    // mHeaderLength.
    r->mLayout = std::move(layout->table);
    r->mHeaderLength = layout->headerLength;
  }
  r->mLayout.cpg = cpg;
  r->mCount = int(count);
  r->mBlank = r->mLayout.BlankRecord();
  // Marks the caller already has save a pass over the table, but they are taken only if there is
  // one for each record. Otherwise Deleted reads them at its first call.
  if (deleted && deleted->size() == count) {
    r->mDeleted.assign(deleted->begin(), deleted->end());
    r->mDeletedRead = true;
  }
  return r;
}

const std::vector<char>& TableReader::Deleted() const {
  if (mDeletedRead) return mDeleted;
  // In one pass; records the file no longer holds count as not deleted.
  mDeleted.assign(size_t(mCount), 0);
  // A cursor of its own, so a pointer obtained from Record before this call keeps its bytes.
  Cursor records(*this);
  for (int i = 0; i < mCount; ++i)
    if (const char* p = records.Record(i)) mDeleted[size_t(i)] = *p == '*';
  mDeletedRead = true;
  return mDeleted;
}

TableReader::~TableReader() = default;


const char* TableReader::Record(int i) const {
  // The cursor is made at the first call and shared by later ones, so the pointer holds until
  // Record is called again. Code that needs two records at once uses cursors of its own.
  if (!mCursor) mCursor = std::make_unique<Cursor>(*this);
  return mCursor->Record(i);
}

const char* TableReader::Cursor::Record(int i) {
  const TableReader& t = mTable;
  if (i < 0 || i >= t.mCount) return nullptr;
  // With no file open each record reads as blank and not deleted.
  if (!t.mFile.isOpen()) return t.mBlank.constData();
  const qint64 length = t.mLayout.recordLength;
  // The length passed is the end of the last record, not of the file, so the window does not take
  // in what follows the records. If the file has become shorter, the read comes short and the
  // result is null.
  return ReadWindow(t.mFile, t.mHeaderLength + qint64(t.mCount) * length, mWindow, &mWindowAt,
                    &mWindowEnd, t.mHeaderLength + i * length, length, kReadWindow);
}

ShapeReader::~ShapeReader() = default;

qint64 ShapeReader::Offset(int i) const {
  // An entry is offset and length, both big-endian in 16-bit words: 50 means byte 100, right after
  // the header. i is not tested here, so callers must keep it within the count.
  return qint64(Be32(mIndex.constData() + kShpHeader + 8 * qint64(i))) * 2;
}
qint64 ShapeReader::Length(int i) const {
  return qint64(Be32(mIndex.constData() + kShpHeader + 8 * qint64(i) + 4)) * 2;
}

// Where record i of a .shp of `fileLength` bytes would lie by its index
// entry: false, with *why, when outside the file.
bool FramedInFile(qint64 offset, qint64 length, qint64 fileLength, int i, QString* why) {
  // The 8 bytes are the record's own header, which the index length leaves out. Messages count
  // records from 1, as the .shp does.
  if (offset >= kShpHeader && offset + 8 + length <= fileLength) return true;
  if (why) *why = QStringLiteral("record %1 lies outside the .shp").arg(i + 1);
  return false;
}

// The record's own header at p against its index entry.
bool HeaderFits(const char* p, qint64 length, int i, QString* why) {
  // The length stands in both files. If they disagree, the index does not point at the start of
  // this record or one of the files is damaged.
  if (qint64(Be32(p + 4)) * 2 == length) return true;
  if (why) *why = QStringLiteral("record %1: its length in the .shp differs from the .shx's").arg(i + 1);
  return false;
}

bool ShapeReader::CheckRecords(QString* error) {
  // Left uninitialized, because the check writes a box and a copy size for each record, the
  // damaged ones included.
  mBoxes = std::make_unique_for_overwrite<Box[]>(size_t(mCount));
  mCopy = std::make_unique_for_overwrite<quint32[]>(size_t(mCount));
  mChecked = false;
  // Records [from, to), with the damaged ones among them and why the first
  // of them is.
  struct Part {
    int from = 0, to = 0;
    std::vector<int> damaged;
    QString why;
  };
  // Runs on several threads at once without a lock: each has its own buffer and window, pread
  // leaves the shared handle's position alone, and no two parts write the same element.
  auto check = [this](Part& part) {
    std::vector<char> buffer;
    qint64 windowFrom = -1, windowTo = -1;
    for (int i = part.from; i < part.to; ++i) {
      const qint64 offset = Offset(i), length = Length(i);
      Bounds box = kNullBox;
      quint32 copy = 0;
      QString why;
      // An entry with no content is a null record.
      const bool sound = [&] {
        if (length == 0) return true;
        if (!FramedInFile(offset, length, mFileLength, i, &why)) return false;
        const char* p = ReadWindow(mFile, mFileLength, buffer, &windowFrom, &windowTo, offset,
                                   8 + length, kCheckWindow);
        if (!p) {
          why = QStringLiteral("record %1 cannot be read").arg(i + 1);
          return false;
        }
        if (!HeaderFits(p, length, i, &why)) return false;
        // No geometry is asked for: the box and the copy size are what is kept, so checking needs
        // no memory for vertices.
        if (!ScanRecord(p + 8, length, mFileShapeType, &box, &copy, nullptr, &why)) {
          why = QStringLiteral("record %1: ").arg(i + 1) + why;
          return false;
        }
        return true;
      }();
      if (!sound) {
        if (part.damaged.empty()) part.why = why;
        // The index is kept in rising order, and the box becomes the null one. That makes a
        // damaged record look null by its box, so IsNull has to ask Damaged as well.
        part.damaged.push_back(i);
        box = kNullBox;
        copy = 0;
      }
      mBoxes[size_t(i)] = {box.xmin, box.ymin, box.xmax, box.ymax};
      mCopy[size_t(i)] = copy;
    }
  };
  // A big file is checked in contiguous runs at once, one per core (up to
  // eight): the reads from the system's cache are most of the time.
  const int threads = mFileLength < kThreadedCheck
                          ? 1
                          : int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8));
  std::vector<Part> parts(static_cast<size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    // Whole-number division leaves no gap between runs: 10 records on 4 threads give 0 to 2, 2 to
    // 5, 5 to 7 and 7 to 10, each without its end.
    parts[size_t(t)].from = int(qint64(mCount) * t / threads);
    parts[size_t(t)].to = int(qint64(mCount) * (t + 1) / threads);
  }
  std::vector<std::thread> helpers;
  // parts has its full size before this, so the references stay good while the threads run. The
  // calling thread takes the first run itself.
  for (int t = 1; t < threads; ++t) helpers.emplace_back(check, std::ref(parts[size_t(t)]));
  check(parts[0]);
  // The parts may be read only after the join; until then the helpers are still writing to them
  // and to the arrays.
  for (std::thread& h : helpers) h.join();
  mBoxAt = mBoxes.get();
  mCopyAt = mCopy.get();
  mKept.reset();
  mDamaged.clear();
  mChecked = true;
  // The first damaged record of the file, as one pass in order finds it.
  QString first;
  // The runs follow each other in record order, so joining their lists leaves mDamaged sorted, as
  // the binary search in Damaged requires.
  for (const Part& part : parts) {
    if (first.isEmpty()) first = part.why;
    mDamaged.insert(mDamaged.end(), part.damaged.begin(), part.damaged.end());
  }
  // False tells of damage, yet the reader counts as checked by now: sound records can be read, and
  // the damaged ones are known.
  return mDamaged.empty() || Fail(error, first);
}

QByteArray ShapeReader::Checked() const {
  // Nothing is given for a set with damage, since the bytes have no place for the list of damaged
  // records and Adopt sets that list to empty.
  if (!mChecked || !mDamaged.empty()) return {};
  const qsizetype boxes = qsizetype(mCount) * qsizetype(sizeof(Box));
  QByteArray out(boxes + qsizetype(mCount) * qsizetype(sizeof(quint32)), Qt::Uninitialized);
  // First the boxes, then the copy sizes, in the machine's own byte order. Adopt expects exactly
  // this layout.
  std::memcpy(out.data(), mBoxAt, size_t(boxes));
  std::memcpy(out.data() + boxes, mCopyAt, size_t(mCount) * sizeof(quint32));
  return out;
}

bool ShapeReader::Adopt(std::shared_ptr<const char> kept, QByteArrayView checked) {
  const qsizetype boxes = qsizetype(mCount) * qsizetype(sizeof(Box));
  // The size has to match this reader's count and the start must suit a Box, because the arrays
  // are used where they lie. On false nothing has been changed.
  if (!kept || checked.size() != boxes + qsizetype(mCount) * qsizetype(sizeof(quint32)) ||
      reinterpret_cast<quintptr>(checked.data()) % alignof(Box) != 0)
    return false;
  // Keeps alive the memory that checked points into; mBoxAt and mCopyAt lead there from now on, so
  // the arrays of an earlier check can go.
  mKept = std::move(kept);
  mBoxes.reset();
  mCopy.reset();
  mBoxAt = reinterpret_cast<const Box*>(checked.data());
  mCopyAt = reinterpret_cast<const quint32*>(checked.data() + boxes);
  mDamaged.clear();
  mChecked = true;
  return true;
}

bool ShapeReader::IsNull(int i) const {
  if (i < 0 || i >= mCount) return true;
  // Before the check the index is all there is to go by. A record whose content is just a null
  // type code is recognised as null only afterwards.
  if (!mChecked) return Length(i) == 0;
  // A damaged record has the NaN box too, but is not null: it had content that could not be read.
  return std::isnan(mBoxAt[size_t(i)].xmin) && !Damaged(i);
}

bool ShapeReader::Damaged(int i) const {
  // The first test spares a search in the usual case of no damage.
  return !mDamaged.empty() && std::binary_search(mDamaged.begin(), mDamaged.end(), i);
}

Bounds ShapeReader::BoxOf(int i) const {
  if (!mChecked || IsNull(i) || Damaged(i)) return Bounds();
  const Box& b = mBoxAt[size_t(i)];
  return {b.xmin, b.ymin, b.xmax, b.ymax};
}

void ShapeReader::Meeting(const Bounds& q, std::vector<int>* out) const {
  if (!mChecked) return;
  // A null box's NaN meets nothing.
  for (int i = 0; i < mCount; ++i) {
    const Box& b = mBoxAt[size_t(i)];
    // Boxes that merely touch count as meeting: one ending at x = 5 meets one starting there.
    // Matches are appended in record order, after whatever out already holds.
    if (b.xmin <= q.xmax && q.xmin <= b.xmax && b.ymin <= q.ymax && q.ymin <= b.ymax)
      out->push_back(i);
  }
}

const char* ShapeReader::Content(int i) const {
  if (!mCursor) mCursor = std::make_unique<Cursor>(*this);
  return mCursor->Content(i);
}

Geometry ShapeReader::Read(int i, QString* why) const {
  if (!mCursor) mCursor = std::make_unique<Cursor>(*this);
  return mCursor->Read(i, why);
}

const char* ShapeReader::Cursor::Window(int i, QString* why) {
  const ShapeReader& r = mShapes;
  // A null record, or an index out of range, returns null without a reason. Callers that pass why
  // can tell this from a failure, for which one is set.
  if (r.IsNull(i)) return nullptr;
  if (r.Damaged(i)) {
    if (why) *why = QStringLiteral("record %1 is damaged").arg(i + 1);
    return nullptr;
  }
  const qint64 offset = r.Offset(i), length = r.Length(i);
  // Checked records lie in the file; the others are framed here first.
  if (!r.mChecked && !FramedInFile(offset, length, r.mFileLength, i, why)) return nullptr;
  const char* p = ReadWindow(r.mFile, r.mFileLength, mWindow, &mWindowAt, &mWindowEnd, offset,
                             8 + length, kReadWindow);
  if (!p) {
    if (why) *why = QStringLiteral("record %1 cannot be read").arg(i + 1);
    return nullptr;
  }
  // p starts at the record's header; the caller gets the content after its 8 bytes.
  return HeaderFits(p, length, i, why) ? p + 8 : nullptr;
}

const char* ShapeReader::Cursor::Content(int i) {
  if (!mShapes.mChecked) return nullptr;
  // Scans the record again and compares the outcome with what the check found, so a record whose
  // box or copy size has changed in the file since then is not handed out. Vertices changed within
  // the same box are not noticed.
  const char* p = Window(i, nullptr);
  Bounds box;
  quint32 copy;
  if (!p ||
      !ScanRecord(p, mShapes.Length(i), mShapes.mFileShapeType, &box, &copy, nullptr, nullptr) ||
      std::memcmp(&box, &mShapes.mBoxAt[size_t(i)], sizeof(Box)) != 0 ||
      copy != mShapes.mCopyAt[size_t(i)])
    return nullptr;
  return p;
}

Geometry ShapeReader::Cursor::Read(int i, QString* why) {
  Geometry g;
  ReadInto(i, &g, why);
  return g;
}

bool ShapeReader::Cursor::ReadInto(int i, Geometry* g, QString* why) {
  const char* p = Window(i, why);
  Bounds box;
  quint32 copy;
  QString wrong;
  // g's vectors are emptied by ScanRecord and not freed, so a caller going through many records
  // with one Geometry saves allocations.
  if (p && ScanRecord(p, mShapes.Length(i), mShapes.mFileShapeType, &box, &copy, g, &wrong))
    return !g->IsNull();
  // With p null, Window has already set the reason where there is one; this adds those found while
  // scanning.
  if (p && why) *why = QStringLiteral("record %1: ").arg(i + 1) + wrong;
  *g = Geometry();
  return false;
}

bool Write(const QString& shpPath, const FileSet& set, QString* error) {
  const Table& t = set.table;
  // There must be exactly one row for each shape, as both are addressed by the same index below.
  if (t.recordLength < 1 || t.records.size() != qsizetype(set.shapes.size()) * t.recordLength)
    return Fail(error, QStringLiteral("table and shapes do not match"));
  StoredShapes s;
  s.shapeType = set.shapeType;
  s.fileShapeType = set.fileShapeType;
  s.count = int(set.shapes.size());
  s.table = &t;
  // The callbacks refer to set and t without copying. That is enough, since they are used only
  // while the call below runs.
  s.live = [&t](int i) { return !t.Deleted(i); };
  s.record = [&t](int i) { return t.Record(i); };
  s.parsed = [&set](int i) { return &set.shapes[size_t(i)]; };
  return Write(shpPath, s, error);
}

bool Write(const QString& shpPath, const StoredShapes& set, QString* error) {
  const int layerType = set.shapeType;
  if (layerType != moShapeTypeNull && layerType != moShapeTypePoint &&
      layerType != moShapeTypeLine && layerType != moShapeTypePolygon &&
      layerType != moShapeTypeMultipoint)
    return Fail(error, QStringLiteral("unknown layer type %1").arg(layerType));
  // The file keeps its Z or M type where that fits the layer: a polygon layer from a file of type
  // 15 is written as 15. Where it does not fit, type 3 for instance, the plain type 5 is used.
  const int fileType = LayerTypeOf(set.fileShapeType) == layerType && set.fileShapeType != 0
                           ? set.fileShapeType
                           : PlainFileTypeOf(layerType);

  const Table& t = *set.table;
  if (t.recordLength < 1 || t.recordLength > kMaxRecordLength || !set.live || !set.record)
    return Fail(error, QStringLiteral("table and shapes do not match"));
  int offset = 1;
  for (const Column& c : t.columns) {
    // The .dbf does not store offsets; a reader adds up the widths. A gap or an overlap here would
    // shift each later field.
    if (c.offset != offset || c.length < 0 || c.length > kMaxFieldWidth || c.decimals < 0 ||
        c.decimals > kMaxFieldWidth || c.name.size() > 11)
      return Fail(error, QStringLiteral("table layout is damaged"));
    offset += c.length;
  }
  if (offset != t.recordLength) return Fail(error, QStringLiteral("table layout is damaged"));
  if (kDbfHeader + 32 * qint64(t.columns.size()) + 1 > kMaxRecordLength)
    return Fail(error, QStringLiteral("too many fields"));

  // How each record that stays is written: from its geometry, copied from
  // the file it is stored in, or read from there and re-encoded.
  struct Out {
    int record = 0;
    const Geometry* g = nullptr;  // parsed
    int stored = -1;              // else its record in set.stored
    qint64 content = 0;           // bytes after the record header
    Box box;
  };
  // The first of two passes: records are tested and measured here, before any file is touched,
  // because the headers and the index need the sizes.
  std::vector<Out> live;
  live.reserve(size_t(set.count));
  Box box;  // of the whole layer
  bool anyBox = false;
  for (int i = 0; i < set.count; ++i) {
    if (!set.live(i)) continue;
    Out o;
    o.record = i;
    // A parsed geometry counts before the stored record, so an edited shape replaces what is in
    // the file.
    o.g = set.parsed ? set.parsed(i) : nullptr;
    bool empty = true;
    if (o.g) {
      const Geometry& g = *o.g;
      empty = g.IsNull() || g.xy.empty();
      if (!empty) {
        // Coordinates come in pairs, and a point has exactly one.
        bool ok = g.shapeType == layerType && g.xy.size() % 2 == 0;
        if (ok && layerType == moShapeTypePoint) ok = g.xy.size() == 2;
        if (ok && (layerType == moShapeTypeLine || layerType == moShapeTypePolygon))
          ok = ValidParts(g);
        if (!ok) return Fail(error, QStringLiteral("shape %1 does not fit the layer").arg(i + 1));
        // Reading refuses such a record: never write one.
        if (!Finite(g))
          return Fail(error,
                      QStringLiteral("shape %1 has a coordinate that is not a finite number")
                          .arg(i + 1));
      }
      // The record's own box, whatever the caller left in g.
      if (!empty) o.box = BoxOf(g.xy);
      o.content = ContentSize(g, fileType);
    } else {
      // A stored record was checked when its file was read.
      if (!set.stored || !set.source || !set.stored->IsChecked())
        return Fail(error, QStringLiteral("shape %1 is missing").arg(i + 1));
      o.stored = set.source(i);
      const ShapeReader& r = *set.stored;
      if (o.stored < 0 || o.stored >= r.Count())
        return Fail(error, QStringLiteral("shape %1 is missing").arg(i + 1));
      empty = r.IsNull(o.stored);
      if (!empty) {
        const Bounds b = r.BoxOf(o.stored);
        o.box.v[0] = b.xmin, o.box.v[1] = b.ymin, o.box.v[2] = b.xmax, o.box.v[3] = b.ymax;
      }
      if (r.ShapeType() != layerType && !empty)
        return Fail(error, QStringLiteral("shape %1 does not fit the layer").arg(i + 1));
      // A null record is 4 bytes of type code. One that can be copied takes its known size.
      // Another is read just to be measured and then dropped; putContent reads it again, so the
      // layer need not be held in memory.
      if (empty) o.content = 4;
      else if (r.FileShapeType() == fileType && r.CopySize(o.stored) > 0)
        o.content = r.CopySize(o.stored);
      else if (const Geometry g = r.Read(o.stored); !g.IsNull())
        o.content = ContentSize(g, fileType);
      else
        return Fail(error, QStringLiteral("shape %1 cannot be read").arg(i + 1));
    }
    if (!empty) {
      // k runs over x and y: the lower corner is at k and the upper at k + 2. The first record
      // with geometry sets the box, so the 0s it starts with do not count.
      for (int k = 0; k < 2; ++k) {
        box.v[k] = anyBox ? std::min(box.v[k], o.box.v[k]) : o.box.v[k];
        box.v[k + 2] = anyBox ? std::max(box.v[k + 2], o.box.v[k + 2]) : o.box.v[k + 2];
      }
      anyBox = true;
    }
    live.push_back(o);
  }
  qint64 shpBytes = kShpHeader;
  for (const Out& o : live) shpBytes += 8 + o.content;
  // The length is stored in 16-bit words as a signed 32-bit number, which allows just under 4 GB.
  if (shpBytes / 2 > std::numeric_limits<qint32>::max())
    return Fail(error, QStringLiteral("too much data for a shapefile"));
  const qint64 shxBytes = kShpHeader + 8 * qint64(live.size());

  // .shx whole; .shp in pieces of a megabyte as it is written.
  QByteArray shx(qsizetype(shxBytes), Qt::Uninitialized);
  PutMainHeader(shx.data(), fileType, shxBytes, box);
  // The first record starts at byte 100, stored as 50. If it is a plain point, its 8 + 20 bytes
  // put the next one at 128, stored as 64.
  qint64 at = kShpHeader;
  for (size_t k = 0; k < live.size(); ++k) {
    char* entry = shx.data() + kShpHeader + 8 * qint64(k);
    PutBe32(entry, quint32(at / 2));
    PutBe32(entry + 4, quint32(live[k].content / 2));
    at += 8 + live[k].content;
  }
  // Writes record k's content at p (live[k].content bytes); false when its
  // file no longer holds a stored record as it was read.
  auto putContent = [&](char* p, const Out& o) {
    if (o.g) {
      PutContent(p, *o.g, o.box, fileType);
      return true;
    }
    const ShapeReader& r = *set.stored;
    if (o.content == 4 && r.IsNull(o.stored)) {
      PutLe32(p, 0);
      return true;
    }
    if (r.FileShapeType() == fileType && r.CopySize(o.stored) > 0) {
      const char* c = r.Content(o.stored);
      // The layout is fixed by now, so a record that has changed ends the writing; Commit then
      // removes the temporaries.
      if (!c) return false;
      std::memcpy(p, c, size_t(o.content));
      // The record's own box, as re-encoding writes it.
      if (layerType != moShapeTypePoint)
        for (int i = 0; i < 4; ++i) PutLeDouble(p + 4 + 8 * i, o.box.v[i]);
      return true;
    }
    const Geometry g = r.Read(o.stored);
    // The offsets in the index were made for o.content bytes; another size would put each later
    // record in the wrong place.
    if (ContentSize(g, fileType) != o.content) return false;
    PutContent(p, g, o.box, fileType);
    return true;
  };
  auto produceShp = [&](QFile& f) {
    constexpr qsizetype kPiece = 1 << 20;
    QByteArray piece(std::max<qsizetype>(kPiece, kShpHeader), Qt::Uninitialized);
    qsizetype used = kShpHeader;
    PutMainHeader(piece.data(), fileType, shpBytes, box);
    for (size_t k = 0; k < live.size(); ++k) {
      const qint64 content = live[k].content;
      // Writes out the records gathered so far when the next does not fit. The buffer grows for a
      // record larger than a piece, and only after used is 0, so nothing in it is still needed.
      if (used + 8 + content > piece.size()) {
        if (f.write(piece.constData(), used) != used) return false;
        used = 0;
        if (8 + content > piece.size()) piece.resize(qsizetype(8 + content));
      }
      char* rec = piece.data() + used;
      // Numbered from 1 over the records that are kept, so those after a deleted one move up.
      PutBe32(rec, quint32(k + 1));
      PutBe32(rec + 4, quint32(content / 2));
      if (!putContent(rec + 8, live[k])) return false;
      used += qsizetype(8 + content);
    }
    return f.write(piece.constData(), used) == used;
  };

  // .dbf, in pieces of a megabyte as it is written.
  const qint64 headerLength = kDbfHeader + 32 * qint64(t.columns.size()) + 1;
  // Filled with zeros, which ends the shorter field names and leaves the unused descriptor bytes
  // at 0.
  QByteArray dbfHeader(qsizetype(headerLength), '\0');
  char* h = dbfHeader.data();
  const QDate today = QDate::currentDate();
  h[0] = 0x03;
  // Years are counted from 1900: 2024 is stored as 124.
  h[1] = char(std::clamp(today.year() - 1900, 0, 255));
  h[2] = char(today.month());
  h[3] = char(today.day());
  PutLe32(h + 4, quint32(live.size()));
  PutLe16(h + 8, quint32(headerLength));
  PutLe16(h + 10, quint32(t.recordLength));
  // Language driver: code page 936 for GBK; none for UTF-8, as GDAL writes it.
  h[29] = t.encoding == TextEncoding::Gbk ? char(0x4D) : char(0);
  char* f = h + kDbfHeader;
  for (const Column& c : t.columns) {
    // The layout test above limits names to 11 bytes, so the copy stops short of the type at byte
    // 11.
    std::memcpy(f, c.name.constData(), size_t(c.name.size()));
    f[11] = c.type;
    f[16] = char(c.length);
    f[17] = char(c.decimals);
    f += 32;
  }
  *f = 0x0D;
  auto produceDbf = [&](QFile& out) {
    if (out.write(dbfHeader) != dbfHeader.size()) return false;
    const qsizetype perPiece = std::max<qsizetype>(1, (1 << 20) / t.recordLength);
    QByteArray piece(perPiece * t.recordLength + 1, Qt::Uninitialized);
    qsizetype used = 0;
    // Goes through the same list as the .shp, so row k belongs to shape k.
    for (const Out& o : live) {
      if (used + t.recordLength > piece.size()) {
        if (out.write(piece.constData(), used) != used) return false;
        used = 0;
      }
      char* r = piece.data() + used;
      const char* record = set.record(o.record);
      if (!record) return false;  // its file no longer holds it
      std::memcpy(r, record, size_t(t.recordLength));
      // Overwrites the deletion mark: records taken as live are stored as not deleted, whatever
      // their bytes say.
      r[0] = ' ';
      used += t.recordLength;
    }
    // 0x1A is the dBase end-of-file mark.
    piece[used++] = 0x1A;
    return out.write(piece.constData(), used) == used;
  };

  const QFileInfo fi(shpPath);
  auto target = [&](const char* ext) {
    // An existing file keeps its spelling, so ROADS.DBF is replaced rather than joined by a second
    // roads.dbf.
    const QString existing = Sibling(shpPath, QString::fromLatin1(ext));
    return existing.isEmpty()
               ? fi.absoluteDir().filePath(fi.completeBaseName() + QLatin1Char('.') + ext)
               : existing;
  };
  std::vector<Output> outs(4);
  outs[0].path = fi.absoluteFilePath();
  // The callbacks refer to locals of this function. They are run by Commit below, while those
  // still exist.
  outs[0].produce = produceShp;
  outs[1].path = target("shx");
  outs[1].data = std::move(shx);
  outs[2].path = target("dbf");
  outs[2].produce = produceDbf;
  outs[3].path = target("cpg");
  // The code page the table came with, in the spelling of its .cpg.
  outs[3].data = !t.cpg.isEmpty()                     ? t.cpg
                 : t.encoding == TextEncoding::Utf8 ? QByteArray("UTF-8")
                                                    : QByteArray("936");
  // On failure nothing more is done, so the index files below are kept together with the old
  // records they describe.
  if (!Commit(outs, error)) return false;
  // Index files of other programs describe the old records: left behind they
  // would answer spatial and attribute queries wrongly there.
  for (const char* ext : {"sbn", "sbx", "qix", "ind", "idm"}) {
    const QString stale = Sibling(shpPath, QString::fromLatin1(ext));
    if (stale.isEmpty()) continue;
    if (gStager)
      gStager->Remove(stale);
    else
      QFile::remove(stale);
  }
  return true;
}

// Takes effect for the calling thread until it is destroyed, then the stager before it applies
// again, so scopes can be nested. They must end in reverse order and on the same thread. The
// stager is not owned.
StagedWrites::StagedWrites(FileStager* stager) : mPrevious(gStager) { gStager = stager; }
StagedWrites::~StagedWrites() { gStager = mPrevious; }
FileStager* StagedWrites::Current() { return gStager; }

}  // namespace mo::shp
