#pragma once
// Crafted settings files for the readers' limits: elements nested deeper
// than any settings file, and files larger than one.

#include <QByteArray>

namespace testing_support {

// `depth` elements nested one in the other, the outermost `root`:
// 200,000 of them make a file of 1.4 MB.
inline QByteArray NestedXml(const QByteArray& root, int depth) {
  QByteArray x = "<?xml version='1.0' encoding='utf-8'?><" + root + ">";
  x.reserve(depth * 9 + 64);
  for (int i = 1; i < depth; ++i) x += "<a>";
  for (int i = 1; i < depth; ++i) x += "</a>";
  return x + "</" + root + ">";
}

// `document` with a comment of `bytes` bytes before its root element, so
// that it says what it said before at any size.
inline QByteArray Padded(const QByteArray& document, qsizetype bytes) {
  const qsizetype at = document.indexOf("?>") + 2;
  return document.left(at) + "<!--" + QByteArray(bytes, 'x') + "-->" + document.mid(at);
}

}  // namespace testing_support
