#pragma once
// Small helpers over pugixml shared by the document and the workbook.

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <pugixml.hpp>

namespace office {

inline QString Str(const pugi::char_t* s) { return QString::fromUtf8(s); }
inline QByteArray Utf8(const QString& s) { return s.toUtf8(); }

// `s` with only the characters that XML 1.0 allows: without the control
// characters (NUL among them) but tab, line feed, carriage return and those
// in `keep`, without U+FFFE, U+FFFF and surrogates that are not part of a
// pair. Characters outside the BMP stay whole. Every text that a writer puts
// into a part goes through it, else readers refuse the whole file.
QString XmlText(const QString& s, QStringView keep = {});

// Parses `data`; false when it is not well-formed XML. Parts of a file read
// from outside were held to the bounds of vb::kOfficeXml by Package::Read.
bool ParseXml(pugi::xml_document& doc, const QByteArray& data);
// The document as UTF-8 text with its XML declaration (standalone="yes").
QByteArray WriteXml(const pugi::xml_document& doc);

// The child `name` of `parent`, created when missing at the place that
// `order` (the schema's sequence of child names) gives it.
pugi::xml_node OrderedChild(pugi::xml_node parent, const char* name,
                            std::initializer_list<const char*> order);

}  // namespace office
