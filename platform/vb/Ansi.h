#pragma once
// The ANSI code page of the system (GBK, code page 936). Text files, registry
// texts and display widths that Windows installations keep in this code page
// are read and written through it here, so files move between installations.

#include <QByteArray>
#include <QString>

namespace vb::ansi {

// Bytes of `text` in GBK; a character that GBK cannot encode becomes "?".
QByteArray Encode(const QString& text);

// Text of GBK bytes; an invalid byte sequence becomes U+FFFD per byte.
QString Decode(const QByteArray& bytes);

// Number of bytes that `text` takes in GBK (unencodable characters count 1).
qsizetype ByteLen(const QString& text);

// True when GBK encodes the UTF-16 code unit `c` in two bytes.
bool IsDoubleByte(char16_t c);

// The code page's code of one character, as VB's Asc: a double-byte code is
// returned as a signed 16-bit value (lead byte high), so it is negative.
// Unencodable characters give the code of "?" (63).
int Asc(char16_t c);

// The character of an ANSI code (a value above 255 is a double-byte code,
// lead byte in the high byte). Codes that decode to nothing give "".
QString Chr(int code);

}  // namespace vb::ansi
