#pragma once
// Crafted XML files for the readers' bounds: elements nested deeper than
// any real file, files larger than one, elements with many attributes or a
// long one, documents of many elements.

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

// The root `root` holding `count` attributes a0="" a1="" ...: 90,000 make
// a file of about 1 MB, and a parser that checks each attribute against
// those before it takes minutes over them.
inline QByteArray ManyAttributesXml(const QByteArray& root, int count, const QByteArray& inside = {}) {
  QByteArray x = "<?xml version='1.0' encoding='utf-8'?><" + root;
  x.reserve(count * 10 + 64 + inside.size());
  for (int i = 0; i < count; ++i) x += " a" + QByteArray::number(i) + "=\"\"";
  return x + ">" + inside + "</" + root + ">";
}

// The root `root` with one attribute of `bytes` bytes.
inline QByteArray LongAttributeXml(const QByteArray& root, qsizetype bytes) {
  return "<?xml version='1.0' encoding='utf-8'?><" + root + " a=\"" + QByteArray(bytes, 'x') + "\"></" + root +
         ">";
}

// The root `root` holding `count` empty elements.
inline QByteArray ManyElementsXml(const QByteArray& root, qsizetype count) {
  QByteArray x = "<?xml version='1.0' encoding='utf-8'?><" + root + ">";
  x.reserve(count * 4 + 64);
  for (qsizetype i = 0; i < count; ++i) x += "<a/>";
  return x + "</" + root + ">";
}

}  // namespace testing_support
