#include "platform/earth/EarthMesh.h"

#include <geos_c.h>

#include <QHash>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/earth/ApplicationGE.h"

namespace earth {

namespace {

struct Ecef {
  double x, y, z;
};

// WGS 84 at height 0.
Ecef ToEcef(double lon, double lat) {
  constexpr double a = 6378137.0, e2 = 6.69437999014e-3;
  const double l = lon * M_PI / 180, p = lat * M_PI / 180;
  const double n = a / std::sqrt(1 - e2 * std::sin(p) * std::sin(p));
  return {n * std::cos(p) * std::cos(l), n * std::cos(p) * std::sin(l), n * (1 - e2) * std::sin(p)};
}

quint32 Rgba(quint32 kml) {
  // aabbggrr → bytes r, g, b, a in memory.
  const quint32 r = kml & 0xff, g = (kml >> 8) & 0xff, b = (kml >> 16) & 0xff, a = (kml >> 24) & 0xff;
  return r | (g << 8) | (b << 16) | (a << 24);
}

// The triangles of one polygon (outer ring, then holes) as indices into
// the rings' vertices taken in order without their closing points; empty
// when it cannot be cut (an invalid ring).
QVector<quint32> Triangles(GEOSContextHandle_t h, const QVector<QVector<QPointF>>& rings) {
  QVector<quint32> out;
  QHash<QPair<double, double>, quint32> index;
  quint32 next = 0;
  QVector<GEOSGeometry*> holes;
  GEOSGeometry* shell = nullptr;
  for (int r = 0; r < rings.size(); ++r) {
    const auto& ring = rings[r];
    const int n = ring.size();
    if (n < 4) return {};
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n, 2);
    for (int i = 0; i < n; ++i) {
      GEOSCoordSeq_setXY_r(h, seq, i, ring[i].x(), ring[i].y());
      if (i < n - 1) index.insert({ring[i].x(), ring[i].y()}, next++);
    }
    GEOSGeometry* g = GEOSGeom_createLinearRing_r(h, seq);
    if (!g) {
      if (shell) GEOSGeom_destroy_r(h, shell);
      for (auto* x : holes) GEOSGeom_destroy_r(h, x);
      return {};
    }
    if (r == 0) shell = g; else holes.append(g);
  }
  GEOSGeometry* polygon = GEOSGeom_createPolygon_r(h, shell, holes.data(), holes.size());
  if (!polygon) return {};
  GEOSGeometry* tris = GEOSConstrainedDelaunayTriangulation_r(h, polygon);
  GEOSGeom_destroy_r(h, polygon);
  if (!tris) return {};
  const int count = GEOSGetNumGeometries_r(h, tris);
  out.reserve(count * 3);
  for (int t = 0; t < count; ++t) {
    const GEOSGeometry* tri = GEOSGetGeometryN_r(h, tris, t);
    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(h, GEOSGetExteriorRing_r(h, tri));
    quint32 v[3];
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      double x = 0, y = 0;
      GEOSCoordSeq_getXY_r(h, s, i, &x, &y);
      const auto it = index.constFind({x, y});
      ok = it != index.constEnd();
      if (ok) v[i] = it.value();
    }
    if (ok) out << v[0] << v[1] << v[2];
  }
  GEOSGeom_destroy_r(h, tris);
  return out;
}

struct Piece {
  const FeatureGE* feature;
  const KmlGeometry* geometry;
  QVector<quint32> triangles;  // polygons only, relative to the piece's first vertex
};

}  // namespace

QByteArray EarthMesh(const FeatureGE& document) {
  // Feature elements by number, and every geometry in order.
  QVector<const FeatureGE*> features;
  QVector<Piece> pieces;
  std::function<void(const FeatureGE&)> gather = [&](const FeatureGE& f) {
    if (f.Number() >= 0) {
      if (features.size() <= f.Number()) features.resize(f.Number() + 1);
      features[f.Number()] = &f;
    }
    for (const KmlGeometry& g : f.Geometry()) pieces.append({&f, &g, {}});
    for (const auto& c : f.Children()) gather(*c);
  };
  gather(document);

  // The fills are cut on every core.
  {
    const int threads = std::max(1, std::min(8, int(std::thread::hardware_concurrency())));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        GEOSContextHandle_t h = GEOS_init_r();
        for (int i = t; i < pieces.size(); i += threads) {
          Piece& p = pieces[i];
          if (p.geometry->kind == KmlGeometry::Polygon && p.feature->Style().fill)
            p.triangles = Triangles(h, p.geometry->parts);
        }
        GEOS_finish_r(h);
      });
    }
    for (auto& th : pool) th.join();
  }

  const QPointF centre = document.Extent().value_or(QRectF()).center();
  const Ecef origin = ToEcef(centre.x(), centre.y());
  QVector<float> positions;
  QVector<quint32> fillColours, edgeColours, fillIndices, edgeIndices;
  struct Range {
    qint32 feature;
    quint32 kind, vertex, fillStart, fillCount, edgeStart, edgeCount;
  };
  QVector<Range> ranges;
  ranges.reserve(pieces.size());
  for (const Piece& p : pieces) {
    const KmlStyle& st = p.feature->Style();
    Range r{p.feature->Number(), quint32(p.geometry->kind), quint32(positions.size() / 3),
            quint32(fillIndices.size()), 0, quint32(edgeIndices.size()), 0};
    const quint32 first = r.vertex;
    quint32 v = first;
    const bool polygon = p.geometry->kind == KmlGeometry::Polygon;
    for (const auto& part : p.geometry->parts) {
      const int n = polygon ? part.size() - 1 : part.size();  // rings repeat their first point
      const quint32 partFirst = v;
      for (int i = 0; i < n; ++i, ++v) {
        const Ecef e = ToEcef(part[i].x(), part[i].y());
        positions << float(e.x - origin.x) << float(e.y - origin.y) << float(e.z - origin.z);
        fillColours << Rgba(st.polyColor);
        edgeColours << Rgba(st.lineColor);
      }
      const bool edges = p.geometry->kind == KmlGeometry::Line || (polygon && st.outline);
      for (int i = 0; edges && i + 1 < n; ++i) edgeIndices << partFirst + i << partFirst + i + 1;
      if (edges && polygon && n > 2) edgeIndices << partFirst + n - 1 << partFirst;
    }
    for (quint32 t : p.triangles) fillIndices << first + t;
    r.fillCount = quint32(fillIndices.size()) - r.fillStart;
    r.edgeCount = quint32(edgeIndices.size()) - r.edgeStart;
    ranges << r;
  }

  QByteArray out;
  auto put32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto putArray = [&](const void* data, qsizetype bytes) { out.append(static_cast<const char*>(data), bytes); };
  put32(0x4d455348);  // "MESH"
  const double o[3] = {origin.x, origin.y, origin.z};
  putArray(o, sizeof o);
  put32(quint32(features.size()));
  for (const FeatureGE* f : features) {
    const FeatureGE* parent = f ? f->Parent() : nullptr;
    put32(quint32(qint32(parent && parent->DocumentId() == document.DocumentId() ? parent->Number() : -1)));
    put32(f ? quint32(f->Visibility()) : 1u);
  }
  put32(quint32(ranges.size()));
  for (const Range& r : ranges) putArray(&r, sizeof r);
  put32(quint32(positions.size() / 3));
  putArray(positions.constData(), positions.size() * 4);
  putArray(fillColours.constData(), fillColours.size() * 4);
  putArray(edgeColours.constData(), edgeColours.size() * 4);
  put32(quint32(fillIndices.size()));
  putArray(fillIndices.constData(), fillIndices.size() * 4);
  put32(quint32(edgeIndices.size()));
  putArray(edgeIndices.constData(), edgeIndices.size() * 4);
  return out;
}

}  // namespace earth
