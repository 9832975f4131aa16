#pragma once
// A large KML document as the globe draws it in one go: every vertex of its
// placemarks relative to the document's centre on the ellipsoid, the fills
// cut into triangles here, the outlines and lines as segments, with
// per-vertex colours, and for each placemark the ranges of its triangles
// and segments so that hiding a feature only filters indices.

#include <QByteArray>

namespace earth {

class FeatureGE;

// The mesh of a document in the layout the page reads (little-endian, every
// field 4-byte aligned): see earth.js, drawMesh.
QByteArray EarthMesh(const FeatureGE& document);

}  // namespace earth
