#pragma once
// The bounds on an XML document that the program reads from a file: its
// size, the nesting of its elements, the attributes of one element, the
// length of one attribute (name or value) and the number of its elements.
// Every reader checks a document here before it parses it: the parsers
// themselves are slow on some of these (a duplicate-attribute check that
// compares each attribute with all before it takes minutes for an element
// of 100,000 attributes), and a document beyond the bounds is refused whole
// with the bound it broke.
//
// The check walks the bytes once, without building anything, so it answers
// quickly whatever the document holds. It does not decide whether the
// document is well-formed; the parser that follows does.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace vb {

struct XmlLimits {
  qint64 bytes;       // the whole document
  int depth;          // levels of nested elements, the root being the first
  int attributes;     // of one element (namespace declarations included)
  qint64 attribute;   // bytes of one attribute's name or value
  qint64 elements;    // in the whole document
};

// The small files of settings and symbols the program writes (a few KB,
// four levels deep, no attributes).
inline constexpr XmlLimits kSettingsXml{qint64(1) << 20, 64, 64, qint64(64) << 10, 65536};
// KML (a county's export runs to tens of MB and some 100,000 elements).
inline constexpr XmlLimits kKmlXml{qint64(256) << 20, 64, 64, qint64(64) << 10, qint64(4) << 20};
// GPX tracks of a logger (millions of points, each a few elements).
inline constexpr XmlLimits kGpxXml{qint64(1) << 30, 64, 64, qint64(64) << 10, qint64(16) << 20};
// The parts of a Word or Excel document (tables nest in tables; a part's
// root declares some 40 namespaces).
inline constexpr XmlLimits kOfficeXml{qint64(512) << 20, 256, 256, qint64(1) << 20, qint64(16) << 20};

enum class XmlBound { None, Bytes, Depth, Attributes, Attribute, Elements };

// The first bound that `xml` breaks, None when it keeps within all. UTF-16
// and UTF-32 documents (by their byte order mark or their first
// characters) and those declaring another encoding are checked as the
// parser will read them, in their characters; with `utf8`, for a parser
// told to take the bytes as UTF-8, they are checked as they stand.
XmlBound CheckXml(const QByteArray& xml, const XmlLimits& limits, bool utf8 = false);
XmlBound CheckXml(const QString& xml, const XmlLimits& limits);

// The bound broken, to follow the file's name in a message: "大于1 MB",
// "的元素嵌套超过64层", "有元素的属性超过64个", "有属性长于64 KB",
// "的元素超过65536个"; empty for None.
QString XmlBoundText(XmlBound bound, const XmlLimits& limits);
// "文件“<path>”<bound>，不予读取。"; empty for None.
QString XmlRefusalText(const QString& path, XmlBound bound, const XmlLimits& limits);

}  // namespace vb
