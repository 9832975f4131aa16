#pragma once
// Percent-encoded UTF-8 text as web addresses and query strings carry it:
// ASCII letters and digits stay, every other character becomes "%XX" groups
// of its UTF-8 bytes ("中" -> "%E4%B8%AD"). Decoding turns the three-byte
// groups back into characters and leaves every other escape as it is.
// No state; any number of instances may exist.

#include <QString>
#include <QVariant>

class VBUtf8Format {
 public:
  // The encoded form of `szString` with its outer blanks removed; the
  // caller's `szString` is left trimmed. Each UTF-16 code unit is encoded
  // on its own: one byte below 0x80, two up to 0x7FF, three above.
  QString UTF8Encode(QString& szString) const;
  // `utfstr` with its "%Ex%xx%xx" groups decoded, as a variant holding text.
  // Decoding stops at the first "%E" that does not begin a complete group.
  // A NULL value is returned as it is.
  QVariant UTF8Decode(const QVariant& utfstr) const;
};
