#pragma once
// The limits on a KML document that the program reads, the same for the
// globe's reader and the coordinate reader: a larger file or a deeper
// nesting is refused whole, with one of the texts below.

#include <QString>
#include <QtGlobal>

namespace earth {

// Bytes of one KML document (a KMZ's: its KML unpacked).
constexpr qint64 kMaxKmlBytes = qint64(256) << 20;
// Levels of nested elements, the root element being the first.
constexpr int kMaxKmlDepth = 64;

// "The file is larger than the limit" and "nests deeper than the limit",
// naming the file.
QString KmlTooLargeText(const QString& path);
QString KmlTooDeepText(const QString& path);

}  // namespace earth
