/*
 * Converts between UTF-16 text and code page 936 bytes with lookup tables that are filled from
 * iconv on first use. Encode, ByteLen, IsDoubleByte and Asc share the table from code unit to
 * code, while Decode reads the two reverse tables and Chr goes through Decode. The tables are read
 * only once built, so the functions keep no other state between calls. ByteLen has to treat
 * surrogates and unencodable units just as Encode does, or its count would differ from the bytes
 * written.
 */
#include "platform/vb/Ansi.h"

#include <iconv.h>

#include <array>
#include <memory>
#include <mutex>

namespace vb::ansi {
namespace {

// Code tables built once from the C library's CP936 converter.
struct Tables {
  // UTF-16 code unit -> code: 0..0xFF single byte, (lead << 8 | trail) for a
  // double-byte code, 0xFFFF when not encodable. U+0000 maps to 0.
  std::array<quint16, 0x10000> encode{};
  // (lead - 0x81) * 256 + trail -> UTF-16 code unit, 0 when invalid.
  std::array<char16_t, 126 * 256> decodeDouble{};
  // single byte -> UTF-16 code unit, 0 when invalid (except byte 0).
  std::array<char16_t, 256> decodeSingle{};

  // Converts each BMP code unit on its own and fills both directions from the one result. Where
  // two units give the same bytes, the higher one ends up in the decode table.
  Tables() {
    encode.fill(0xFFFF);
    iconv_t cd = iconv_open("CP936", "UTF-16LE");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      for (quint32 u = 0; u < 0x10000; ++u) {
        // Surrogates keep 0xFFFF, so a lone one encodes as "?".
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        unsigned char in[2] = {static_cast<unsigned char>(u & 0xFF),
                               static_cast<unsigned char>(u >> 8)};
        unsigned char out[8];
        char* ip = reinterpret_cast<char*>(in);
        char* op = reinterpret_cast<char*>(out);
        size_t il = 2, ol = sizeof out;
        // Puts the converter back in its initial state, so that a failed unit cannot affect the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
        size_t n = sizeof out - ol;
        if (n == 1) {
          encode[u] = out[0];
          decodeSingle[out[0]] = static_cast<char16_t>(u);
        } else if (n == 2 && out[0] >= 0x81 && out[0] <= 0xFE) {
          // For bytes D6 D0 the code is 0xD6D0 and the decode index is 85 * 256 + 208 = 21968.
          encode[u] = static_cast<quint16>(out[0] << 8 | out[1]);
          decodeDouble[(out[0] - 0x81) * 256 + out[1]] = static_cast<char16_t>(u);
        }
      }
      iconv_close(cd);
    } else {
      // Without the converter only ASCII is mapped, and other units encode as "?".
      for (quint32 u = 0; u < 0x80; ++u) {
        encode[u] = static_cast<quint16>(u);
        decodeSingle[u] = static_cast<char16_t>(u);
      }
    }
  }
};

const Tables& T() {
  // Initialisation of a local static is thread-safe, so concurrent first calls build the tables
  // once.
  static const Tables tables;
  return tables;
}

}  // namespace

QByteArray Encode(const QString& text) {
  const Tables& t = T();
  QByteArray out;
  out.reserve(text.size() * 2);
  const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char16_t c = p[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      out.append('?');  // a character outside the BMP: one "?"
      ++i;
      continue;
    }
    quint16 code = t.encode[c];
    if (code == 0xFFFF) {
      out.append('?');
    } else if (code > 0xFF) {
      out.append(static_cast<char>(code >> 8));
      out.append(static_cast<char>(code & 0xFF));
    } else {
      out.append(static_cast<char>(code));
    }
  }
  return out;
}

QString Decode(const QByteArray& bytes) {
  const Tables& t = T();
  QString out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    unsigned char b = p[i];
    // ASCII skips the tables, so a NUL byte decodes to U+0000 and not to the "invalid" 0.
    if (b < 0x80) {
      out.append(QChar(b));
      continue;
    }
    if (b >= 0x81 && b <= 0xFE && i + 1 < n) {
      char16_t c = t.decodeDouble[(b - 0x81) * 256 + p[i + 1]];
      if (c != 0) {
        out.append(QChar(c));
        ++i;
        continue;
      }
    }
    // A lead byte without a valid pair uses up only itself, and the next byte is then read afresh.
    char16_t c = t.decodeSingle[b];
    out.append(c != 0 ? QChar(c) : QChar(0xFFFD));
  }
  return out;
}

qsizetype ByteLen(const QString& text) {
  const Tables& t = T();
  qsizetype len = 0;
  const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char16_t c = p[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      ++len;  // one "?", as Encode writes it
      ++i;
      continue;
    }
    quint16 code = t.encode[c];
    len += (code != 0xFFFF && code > 0xFF) ? 2 : 1;
  }
  return len;
}

bool IsDoubleByte(char16_t c) {
  quint16 code = T().encode[c];
  return code != 0xFFFF && code > 0xFF;
}

int Asc(char16_t c) {
  quint16 code = T().encode[c];
  if (code == 0xFFFF) return '?';
  // 0xD6D0 is 54992 and comes back as -10544.
  return code > 0xFF ? static_cast<qint16>(code) : code;
}

QString Chr(int code) {
  // The mask accepts the negative codes that Asc returns: -10544 becomes 0xD6D0 again.
  code &= 0xFFFF;
  QByteArray b;
  if (code > 0xFF) {
    b.append(static_cast<char>(code >> 8));
    b.append(static_cast<char>(code & 0xFF));
  } else {
    b.append(static_cast<char>(code));
  }
  QString r = Decode(b);
  // One invalid byte is enough to give "", even if the other byte decoded.
  return r.contains(QChar(0xFFFD)) ? QString() : r;
}

}  // namespace vb::ansi
