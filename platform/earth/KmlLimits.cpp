/*
 * Words the refusal of a KML document through vb::XmlRefusalText with the KML limits, with
 * shortcuts for size and depth.
 */
#include "platform/earth/KmlLimits.h"

namespace earth {

QString KmlBoundText(const QString& path, vb::XmlBound bound) { return vb::XmlRefusalText(path, bound, vb::kKmlXml); }

QString KmlTooLargeText(const QString& path) { return KmlBoundText(path, vb::XmlBound::Bytes); }

QString KmlTooDeepText(const QString& path) { return KmlBoundText(path, vb::XmlBound::Depth); }

}  // namespace earth
