#pragma once
// The limits on a KML document that the program reads, the same for the
// globe's reader and the coordinate reader: a document beyond them (size,
// nesting, attributes, elements: vb::kKmlXml) is refused whole, with one
// of the texts below.

#include <QString>
#include <QtGlobal>

#include "platform/vb/XmlBounds.h"

namespace earth {

// Bytes of one KML document (a KMZ's: its KML unpacked).
constexpr qint64 kMaxKmlBytes = vb::kKmlXml.bytes;
// Levels of nested elements, the root element being the first.
constexpr int kMaxKmlDepth = vb::kKmlXml.depth;

// "The file breaks the bound", naming the file; "" for XmlBound::None.
QString KmlBoundText(const QString& path, vb::XmlBound bound);
QString KmlTooLargeText(const QString& path);
QString KmlTooDeepText(const QString& path);

}  // namespace earth
