#pragma once
// A workbook-shaped zip bomb for tests: an .xlsx whose sheet part unpacks to
// `size` zero bytes. The deflate stream is one small block of a MiB of zeros,
// made once and given to libzip again and again as already compressed data,
// so that even a part of gigabytes is written in a moment and the file stays
// about a thousandth of its unpacked size.

#include <zip.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstring>

namespace testing_support {

namespace zip_bomb {

constexpr zip_uint64_t kChunk = zip_uint64_t(1) << 20;

struct Source {
  zip_uint64_t chunks = 0;  // MiB of zeros
  QByteArray block, tail;   // one MiB deflated (ending byte-aligned), the final block
  zip_uint64_t size = 0, packed = 0, at = 0;
  zip_uint32_t crc = 0;
};

inline QByteArray Deflate(const QByteArray& data, int flush) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  QByteArray out(int(deflateBound(&s, uLong(data.size())) + 64), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  s.avail_in = uInt(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = uInt(out.size());
  deflate(&s, flush);
  out.resize(int(s.total_out));
  deflateEnd(&s);
  return out;
}

inline zip_int64_t Callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* src = static_cast<Source*>(userdata);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: src->at = 0; return 0;
    case ZIP_SOURCE_READ: {
      // The stream is block * chunks + tail; `at` counts bytes of it.
      zip_uint64_t done = 0;
      auto* out = static_cast<char*>(data);
      while (done < len && src->at < src->packed) {
        const zip_uint64_t body = zip_uint64_t(src->block.size()) * src->chunks;
        const QByteArray& piece = src->at < body ? src->block : src->tail;
        const zip_uint64_t off = src->at < body ? src->at % zip_uint64_t(src->block.size()) : src->at - body;
        const zip_uint64_t n = std::min<zip_uint64_t>(len - done, zip_uint64_t(piece.size()) - off);
        std::memcpy(out + done, piece.constData() + off, n);
        done += n;
        src->at += n;
      }
      return zip_int64_t(done);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = src->size;
      st->comp_size = src->packed;
      st->comp_method = ZIP_CM_DEFLATE;
      st->crc = src->crc;
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
      auto* e = static_cast<int*>(data);
      e[0] = e[1] = 0;
      return 2 * sizeof(int);
    }
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
  }
}

}  // namespace zip_bomb

namespace zip_bomb {

// The deflated stream of `mib` MiB of zeros, with its sizes and CRC.
inline void Prepare(Source& src, zip_uint64_t mib) {
  src.chunks = mib;
  const QByteArray zeros(int(kChunk), '\0');
  src.block = Deflate(zeros, Z_FULL_FLUSH);
  src.tail = Deflate(QByteArray(), Z_FINISH);
  src.size = kChunk * mib;
  src.packed = zip_uint64_t(src.block.size()) * mib + zip_uint64_t(src.tail.size());
  const uLong one = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
  uLong crc = crc32(0, nullptr, 0);
  for (zip_uint64_t i = 0; i < mib; ++i) crc = crc32_combine(crc, one, z_off_t(kChunk));
  src.crc = zip_uint32_t(crc);
}

}  // namespace zip_bomb

// A zip of one entry `name` that unpacks to `mib` MiB of zeros (a KMZ
// bomb, say). False when it could not be written.
inline bool WriteZeroZip(const QString& path, const char* name, zip_uint64_t mib) {
  zip_bomb::Source src;
  zip_bomb::Prepare(src, mib);
  int code = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) return false;
  zip_source_t* bomb = zip_source_function(z, zip_bomb::Callback, &src);
  if (!bomb || zip_file_add(z, name, bomb, 0) < 0 || zip_close(z) != 0) {
    zip_discard(z);
    return false;
  }
  return true;
}

// Writes the bomb to `path`: a workbook of one sheet whose part is `mib` MiB
// of zeros. False when it could not be written.
inline bool WriteZipBomb(const QString& path, zip_uint64_t mib) {
  zip_bomb::Source src;
  zip_bomb::Prepare(src, mib);

  int code = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) return false;
  const char* const parts[][2] = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
       "<sheet name=\"图斑信息\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"}};
  bool ok = true;
  for (const auto& part : parts) {
    zip_source_t* s = zip_source_buffer(z, part[1], std::strlen(part[1]), 0);
    ok = ok && s && zip_file_add(z, part[0], s, ZIP_FL_ENC_UTF_8) >= 0;
  }
  zip_source_t* bomb = zip_source_function(z, zip_bomb::Callback, &src);
  ok = ok && bomb && zip_file_add(z, "xl/worksheets/sheet1.xml", bomb, 0) >= 0;
  if (!ok || zip_close(z) != 0) {
    zip_discard(z);
    return false;
  }
  return true;
}

}  // namespace testing_support
