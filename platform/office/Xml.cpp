#include "platform/office/Xml.h"

#include <cstring>
#include <sstream>

namespace office {

namespace {
// Length of the XML character at s[i] in UTF-16 units; 0 when it is not one.
qsizetype XmlCharAt(const QString& s, qsizetype i, QStringView keep) {
  const char16_t c = s[i].unicode();
  if (QChar::isHighSurrogate(c)) return i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 0;
  if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) return 0;
  if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && !keep.contains(QChar(c))) return 0;
  return 1;
}
}  // namespace

QString XmlText(const QString& s, QStringView keep) {
  qsizetype i = 0;
  for (qsizetype n; i < s.size() && (n = XmlCharAt(s, i, keep)) > 0; i += n) {
  }
  if (i == s.size()) return s;  // the usual case: nothing to drop
  QString out = s.left(i);
  while (i < s.size()) {
    const qsizetype n = XmlCharAt(s, i, keep);
    out += QStringView(s).mid(i, n);
    i += n ? n : 1;
  }
  return out;
}

bool ParseXml(pugi::xml_document& doc, const QByteArray& data) {
  return bool(doc.load_buffer(data.constData(), size_t(data.size()),
                              pugi::parse_default | pugi::parse_ws_pcdata_single));
}

QByteArray WriteXml(const pugi::xml_document& doc) {
  std::ostringstream out;
  // Text nodes of documents are significant: no indentation.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n") +
         QByteArray::fromStdString(out.str());
}

pugi::xml_node OrderedChild(pugi::xml_node parent, const char* name,
                            std::initializer_list<const char*> order) {
  if (pugi::xml_node c = parent.child(name)) return c;
  int rank = -1, i = 0;
  for (const char* o : order) {
    if (std::strcmp(o, name) == 0) rank = i;
    ++i;
  }
  // Before the first existing child that the schema puts after `name`.
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    int r = -1;
    i = 0;
    for (const char* o : order) {
      if (std::strcmp(o, c.name()) == 0) r = i;
      ++i;
    }
    if (rank >= 0 && r > rank) return parent.insert_child_before(name, c);
  }
  return parent.append_child(name);
}

}  // namespace office
