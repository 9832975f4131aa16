#include "foundation/VBUtf8Format.h"

#include "platform/vb/Strings.h"

namespace {

void AppendByte(QString& out, unsigned byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.append(u'%');
  out.append(QLatin1Char(kHex[(byte >> 4) & 0xF]));
  out.append(QLatin1Char(kHex[byte & 0xF]));
}

// Value of one hexadecimal digit, -1 for any other character.
int HexValue(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  return -1;
}

}  // namespace

QString VBUtf8Format::UTF8Encode(QString& szString) const {
  szString = vb::Trim(szString);
  QString out;
  out.reserve(szString.size() * 3);
  for (QChar ch : szString) {
    const unsigned c = ch.unicode();
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out.append(ch);
    } else if (c < 0x80) {
      AppendByte(out, c);
    } else if (c < 0x800) {
      AppendByte(out, 0xC0 | (c >> 6));
      AppendByte(out, 0x80 | (c & 0x3F));
    } else {
      AppendByte(out, 0xE0 | (c >> 12));
      AppendByte(out, 0x80 | ((c >> 6) & 0x3F));
      AppendByte(out, 0x80 | (c & 0x3F));
    }
  }
  return out;
}

QVariant VBUtf8Format::UTF8Decode(const QVariant& utfstr) const {
  if (!utfstr.isValid() || utfstr.isNull()) return utfstr;
  QString buf = utfstr.toString();
  const qsizetype n = buf.size();
  // The text being decoded is buf[0, w) followed by buf[r, n): each decoded
  // group is written at w while the rest is read at r, so the text is
  // compacted in place instead of being copied once per group.
  qsizetype w = 0, r = 0;
  auto at = [&](qsizetype k) -> QChar { return k < w ? buf[k] : buf[r + (k - w)]; };
  qsizetype from = 0;  // no "%E" begins before this position
  for (;;) {
    const qsizetype length = w + (n - r);
    qsizetype p = from;
    while (p + 1 < length && !(at(p) == u'%' && at(p + 1) == u'E')) ++p;
    if (p + 1 >= length) break;
    // A complete group: "%E", a digit, "%", two digits, "%", two digits.
    if (p + 8 >= length || at(p + 3) != u'%' || at(p + 6) != u'%') break;
    const int digits[5] = {HexValue(at(p + 2)), HexValue(at(p + 4)), HexValue(at(p + 5)),
                           HexValue(at(p + 7)), HexValue(at(p + 8))};
    bool hex = true;
    for (int d : digits) hex = hex && d >= 0;
    if (!hex) break;
    // The low four bits of the first byte and six of the others; the top
    // bits of the second and third byte are not checked.
    const char16_t code = static_cast<char16_t>(digits[0] << 12 | (digits[1] & 0x3) << 10 |
                                                digits[2] << 6 | (digits[3] & 0x3) << 4 |
                                                digits[4]);
    if (p >= w) {
      // Bring the text before the group over to the written part.
      for (qsizetype k = w; k < p; ++k) buf[k] = buf[r + (k - w)];
      r += p - w;
      w = p;
      r += 9;
    } else {
      // The group began in the written part (a character decoded just
      // before made the "%" or the "E").
      r += 9 - (w - p);
      w = p;
    }
    buf[w++] = QChar(code);
    // The decoded character can form a new "%E" with its neighbour.
    from = std::max<qsizetype>(0, w - 2);
  }
  QString result = buf.left(w);
  result.append(QStringView(buf).mid(r));
  return QVariant(result);
}
