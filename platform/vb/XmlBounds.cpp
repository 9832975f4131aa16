/*
 * Measures an XML document against fixed limits in one pass over its text and words the refusal
 * when a limit is broken. The byte form of CheckXml compares the raw size first, has
 * AsciiCompatible re-encode the text where markup bytes could be misread, and passes it to Walk.
 * The QString form converts to UTF-8 first and measures that. Walk returns at the first limit
 * broken, and XmlBoundText and XmlRefusalText turn its answer into a message. No state is kept
 * between calls.
 */
#include "platform/vb/XmlBounds.h"

#include <QStringDecoder>
#include <optional>
#include <cstring>
#include <string_view>

#include "platform/vb/Ansi.h"

namespace vb {

namespace {

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The encoding that the XML declaration names, lower case; "" when none.
QByteArray DeclaredEncoding(std::string_view s) {
  // substr stops at the end of the text, so a document shorter than five bytes simply compares
  // unequal.
  if (s.substr(0, 5) != "<?xml") return {};
  const size_t end = s.find("?>");
  const std::string_view decl = s.substr(0, end == std::string_view::npos ? s.size() : end);
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  // Searching from the word "encoding" passes over the "=" that belongs to the version.
  size_t i = decl.find('=', at);
  if (i == std::string_view::npos) return {};
  ++i;
  while (i < decl.size() && Space(decl[i])) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
  // The value ends at the same kind of quote that opened it. For encoding="GBK" the closing quote
  // lies four bytes after the opening one, which leaves a length of three.
  const size_t close = decl.find(decl[i], i + 1);
  if (close == std::string_view::npos) return {};
  return QByteArray(decl.data() + i + 1, qsizetype(close - i - 1)).toLower();
}

// The document as UTF-8 (or another encoding whose bytes below 0x80 are
// always ASCII): the bytes themselves when they are that already, else
// decoded as the parser will decode them. In GBK, Big5 or Shift-JIS a
// second byte may read as "]" and end a CDATA section early, so those are
// decoded too.
QByteArray AsciiCompatible(const QByteArray& xml) {
  // Past the end this gives 0x100, which no byte can equal, so the tests below need no size check
  // for short or empty documents.
  const auto b = [&](qsizetype i) { return i < xml.size() ? uchar(xml[i]) : 0x100; };
  std::optional<QStringConverter::Encoding> wide;
  // The four-byte tests must come first: the UTF-32LE mark FF FE 00 00 begins with the UTF-16LE
  // mark FF FE, and "<" followed by three zeros would also pass as UTF-16LE.
  if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) wide = QStringConverter::Utf32LE;
  else if (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) wide = QStringConverter::Utf32BE;
  else if (b(0) == 0xFF && b(1) == 0xFE) wide = QStringConverter::Utf16LE;
  else if (b(0) == 0xFE && b(1) == 0xFF) wide = QStringConverter::Utf16BE;
  else if (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0) wide = QStringConverter::Utf32LE;
  else if (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<') wide = QStringConverter::Utf32BE;
  else if (b(0) == '<' && b(1) == 0) wide = QStringConverter::Utf16LE;
  else if (b(0) == 0 && b(1) == '<') wide = QStringConverter::Utf16BE;
  if (wide) {
    QStringDecoder decode(*wide);
    return QString(decode(xml)).toUtf8();
  }
  const QByteArray declared = DeclaredEncoding(std::string_view(xml.constData(), size_t(xml.size())));
  if (declared.isEmpty() || declared == "utf-8" || declared == "utf8" || declared == "us-ascii" ||
      declared.startsWith("iso-8859") || declared.startsWith("latin") || declared.startsWith("windows-125") ||
      declared.startsWith("euc-"))
    return xml;
  if (declared == "gbk" || declared == "gb2312" || declared == "cp936") return vb::ansi::Decode(xml).toUtf8();
  // A name unknown to Qt leaves the decoder invalid, and the bytes are then walked as they stand.
  QStringDecoder decode(declared.constData());
  if (decode.isValid()) return QString(decode(xml)).toUtf8();
  return xml;
}

// Jumps from one "<" to the next and looks at what follows it. Comments, CDATA sections,
// processing instructions and declarations are skipped whole, so a "<" inside them counts as no
// element. A start tag raises the depth, and an end tag or "/>" lowers it.
XmlBound Walk(std::string_view s, const XmlLimits& limits) {
  qint64 elements = 0;
  int depth = 0;
  const size_t n = s.size();
  size_t i = 0;
  // Past the end of `what` from `from`, or the end of the document.
  const auto past = [&](size_t from, std::string_view what) {
    const size_t at = s.find(what, from);
    return at == std::string_view::npos ? n : at + what.size();
  };
  while (i < n) {
    const size_t lt = s.find('<', i);
    if (lt == std::string_view::npos) break;
    i = lt + 1;
    if (i >= n) break;
    const std::string_view rest = s.substr(lt);
    if (rest.substr(0, 4) == "<!--") {
      // The search starts behind the four opening characters; otherwise "<!-->" would be taken as
      // a complete comment.
      i = past(lt + 4, "-->");
    } else if (rest.substr(0, 9) == "<![CDATA[") {
      i = past(lt + 9, "]]>");
    } else if (s[i] == '?') {
      i = past(i, "?>");
    } else if (s[i] == '!') {
      // A declaration: its internal subset in brackets, quoted texts and
      // comments inside.
      int brackets = 0;
      while (i < n) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
          const size_t close = s.find(c, i + 1);
          i = close == std::string_view::npos ? n : close + 1;
        } else if (s.substr(i, 4) == "<!--") {
          i = past(i + 4, "-->");
        } else {
          ++i;
          // A ">" inside the brackets ends an inner declaration, not the outer one. In <!DOCTYPE a
          // [<!ENTITY b "c">]> the first ">" is met with brackets at 1 and the last with brackets
          // at 0, where the loop stops.
          if (c == '[') ++brackets;
          else if (c == ']') --brackets;
          else if (c == '>' && brackets <= 0) break;
        }
      }
    } else if (s[i] == '/') {
      --depth;
      i = past(i, ">");
    } else {
      // Counting before comparing lets a document reach a limit exactly: with a depth limit of 64,
      // the 64th level passes and the 65th is refused.
      if (++elements > limits.elements) return XmlBound::Elements;
      if (++depth > limits.depth) return XmlBound::Depth;
      // The name, then the attributes up to ">" or "/>".
      size_t start = i;
      while (i < n && !Space(s[i]) && s[i] != '>' && s[i] != '/') ++i;
      // The element's own name is held to the length limit for attributes too.
      if (qint64(i - start) > limits.attribute) return XmlBound::Attribute;
      int attributes = 0;
      while (i < n) {
        const char c = s[i];
        if (Space(c)) {
          ++i;
        } else if (c == '>') {
          ++i;
          break;
        } else if (c == '/') {
          ++i;
          if (i < n && s[i] == '>') {
            // An element closed by "/>" has no end tag to lower the depth later, so it is lowered
            // here.
            --depth;
            ++i;
            break;
          }
        } else if (c == '"' || c == '\'') {
          const size_t close = s.find(c, i + 1);
          const size_t end = close == std::string_view::npos ? n : close;
          if (qint64(end - i - 1) > limits.attribute) return XmlBound::Attribute;
          // With no closing quote, end is n and i becomes n + 1, so the loops must test i < n and
          // not i != n.
          i = end + 1;
        } else if (c == '=') {
          ++i;
        } else {
          if (++attributes > limits.attributes) return XmlBound::Attributes;
          start = i;
          // c is none of the stopping characters here, so at least one byte is taken and the loop
          // around this one moves on.
          while (i < n && !Space(s[i]) && s[i] != '=' && s[i] != '>' && s[i] != '/' && s[i] != '"' &&
                 s[i] != '\'')
            ++i;
          if (qint64(i - start) > limits.attribute) return XmlBound::Attribute;
        }
      }
    }
  }
  return XmlBound::None;
}

}  // namespace

XmlBound CheckXml(const QByteArray& xml, const XmlLimits& limits, bool utf8) {
  if (xml.size() > limits.bytes) return XmlBound::Bytes;
  // text must outlive the walk, since the view passed to Walk points into its bytes.
  const QByteArray text = utf8 ? xml : AsciiCompatible(xml);
  return Walk(std::string_view(text.constData(), size_t(text.size())), limits);
}

XmlBound CheckXml(const QString& xml, const XmlLimits& limits) {
  const QByteArray text = xml.toUtf8();
  if (text.size() > limits.bytes) return XmlBound::Bytes;
  return Walk(std::string_view(text.constData(), size_t(text.size())), limits);
}

QString XmlBoundText(XmlBound bound, const XmlLimits& limits) {
  // Whole megabytes are given in MB, the rest in KB rounded down: 1048576 gives "1 MB", 65536
  // gives "64 KB" and 1572864 gives "1536 KB".
  const auto size = [](qint64 bytes) {
    return bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0
               ? QStringLiteral("%1 MB").arg(bytes >> 20)
               : QStringLiteral("%1 KB").arg(bytes >> 10);
  };
  switch (bound) {
    case XmlBound::None:
      return QString();
    case XmlBound::Bytes:
      return QStringLiteral("大于%1").arg(size(limits.bytes));
    case XmlBound::Depth:
      return QStringLiteral("的元素嵌套超过%1层").arg(limits.depth);
    case XmlBound::Attributes:
      return QStringLiteral("有元素的属性超过%1个").arg(limits.attributes);
    case XmlBound::Attribute:
      return QStringLiteral("有属性长于%1").arg(size(limits.attribute));
    case XmlBound::Elements:
      return QStringLiteral("的元素超过%1个").arg(limits.elements);
  }
  // Reached only by a value outside the enumeration, since the switch has a case for each of its
  // names.
  return QString();
}

QString XmlRefusalText(const QString& path, XmlBound bound, const XmlLimits& limits) {
  if (bound == XmlBound::None) return QString();
  // The path and the bound go in one call: a "%1" in a path stays as it is.
  return QStringLiteral("文件“%1”%2，不予读取。").arg(path, XmlBoundText(bound, limits));
}

}  // namespace vb
