// The editing engine's overlays and polygon split on shapes of 10,000
// vertices, beside GEOS called directly.
//
// Overlays: two overlapping rings of 10,000 vertices each (wavy circles).
// Ours: the shapes as a layer hands them out (copies without a GEOS form),
// the overlay of the map objects (GEOS underneath, with the conversions in
// and out of it) to a shape of the map objects. The peer, GEOS called
// directly on the same shapes: the geometries made from the shapes'
// coordinates and the overlay by the GEOS C API, both timed. Alternated
// rounds, the median of each printed with the ratio ours / GEOS.
// For comparison: GEOS on geometries built once beforehand (only the
// overlay timed, warm in the cache), the same with the validity check that
// ours makes of both inputs (GEOSisValid, and a repair of an invalid one),
// and ours again on shapes that keep their checked GEOS forms.
//
// Split: a 10,000-vertex ring cut across by a two-point line
// (MoEdit::SplitPolygon), and the whole mode-14 cut on a shapefile layer of
// that one polygon: the double click, the pieces written as one edit, the
// layer's files rewritten. Limit 50 ms.

#include <QApplication>
#include <QTemporaryDir>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "editing/MoEdit.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Geos.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/TableDesc.h"

namespace {

constexpr int kVertices = 10000;

mo::Points Wavy(double cx, double cy, double r) {
  mo::Points ring;
  for (int i = 0; i < kVertices; ++i) {
    const double t = -2 * std::numbers::pi * i / kVertices;  // clockwise
    const double rr = r * (1 + 0.02 * std::sin(40 * t));
    ring.Add(mo::Point(cx + rr * std::cos(t), cy + rr * std::sin(t)));
  }
  return ring;
}

GEOSGeometry* ToGeos(GEOSContextHandle_t h, const mo::Points& ring) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, ring.Count() + 1, 2);
  for (int i = 0; i <= ring.Count(); ++i) {
    const mo::Point& p = ring.Item(i % ring.Count());
    GEOSCoordSeq_setXY_r(h, seq, i, p.X(), p.Y());
  }
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

double Ms(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const mo::Points a = Wavy(0, 0, 1000), b = Wavy(600, 100, 1000);
  GEOSContextHandle_t h = mo::geos::Handle();
  GEOSGeometry* ga = ToGeos(h, a);
  GEOSGeometry* gb = ToGeos(h, b);
  using GeosOp = GEOSGeometry* (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
  const struct {
    const char* name;
    std::function<mo::Shape(const mo::Polygon&, const mo::Polygon&)> ours;
    GeosOp peer;
  } ops[] = {
      {"union", [](const mo::Polygon& x, const mo::Polygon& y) { return x.Union(y); }, GEOSUnion_r},
      {"intersection", [](const mo::Polygon& x, const mo::Polygon& y) { return x.Intersect(y); },
       GEOSIntersection_r},
      {"difference", [](const mo::Polygon& x, const mo::Polygon& y) { return x.Difference(y); },
       GEOSDifference_r},
      {"xor", [](const mo::Polygon& x, const mo::Polygon& y) { return x.Xor(y); }, GEOSSymDifference_r},
  };
  constexpr int kRounds = 15;
  std::printf("overlays of two %d-vertex polygons, median of %d alternated rounds\n", kVertices, kRounds);
  std::printf("%-14s %10s %10s %8s\n", "overlay", "ours ms", "GEOS ms", "ratio");  // GEOS from the coordinates
  for (const auto& op : ops) {
    std::vector<double> ours, fresh, peer, checked, kept;
    for (int r = 0; r < kRounds; ++r) {
      const mo::Polygon x(a), y(b);  // fresh copies, as a layer hands them out
      ours.push_back(Ms([&] {
        const mo::Shape s = op.ours(x, y);
        if (!s.AsPolygon()) std::printf("no result\n");
      }));
      fresh.push_back(Ms([&] {
        GEOSGeometry* fa = ToGeos(h, a);
        GEOSGeometry* fb = ToGeos(h, b);
        GEOSGeom_destroy_r(h, op.peer(h, fa, fb));
        GEOSGeom_destroy_r(h, fa);
        GEOSGeom_destroy_r(h, fb);
      }));
      // The same shapes again: their GEOS forms (checked) are kept with them.
      kept.push_back(Ms([&] { op.ours(x, y); }));
      peer.push_back(Ms([&] { GEOSGeom_destroy_r(h, op.peer(h, ga, gb)); }));
      checked.push_back(Ms([&] {
        if (GEOSisValid_r(h, ga) == 1 && GEOSisValid_r(h, gb) == 1) GEOSGeom_destroy_r(h, op.peer(h, ga, gb));
      }));
    }
    const double o = Median(ours), f = Median(fresh), p = Median(peer), c = Median(checked),
                 k = Median(kept);
    std::printf("%-14s %10.2f %10.2f %8.2f  (limit 1.2)   prebuilt GEOS %.2f ms (ratio %.2f), "
                "checked %.2f ms (%.2f); ours again on the same shapes %.2f ms (%.2f)\n",
                op.name, o, f, o / f, p, o / p, c, o / c, k, k / p);
  }
  GEOSGeom_destroy_r(h, ga);
  GEOSGeom_destroy_r(h, gb);

  // The split.
  const mo::Polygon ring(a);
  const mo::Line cut(mo::Points(std::vector<mo::Point>{mo::Point(-2000, 37), mo::Point(2000, -53)}));
  std::vector<double> geometry;
  for (int r = 0; r < kRounds; ++r) {
    const mo::Polygon copy(a);
    geometry.push_back(Ms([&] {
      mo::Polygon p1, p2;
      if (!MoEdit::SplitPolygon(copy, cut, p1, p2)) std::printf("not split\n");
    }));
  }
  QTemporaryDir dir;
  mo::DataConnection conn;
  conn.SetDatabase(dir.path() + "/");
  conn.Connect();
  mo::TableDesc table;
  table.SetFieldCount(1);
  table.SetFieldName(0, QStringLiteral("名称"));
  table.SetFieldType(0, mo::moString);
  table.SetFieldLength(0, 10);
  std::vector<double> whole;
  for (int r = 0; r < kRounds; ++r) {
    const QString name = QStringLiteral("面%1").arg(r);
    mo::MapLayer layer;
    layer.SetGeoDataset(conn.AddGeoDataset(name, mo::moShapeTypePolygon, table));
    auto rs = layer.Records();
    rs->AddNew();
    rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(ring)));
    rs->Update();
    rs->StopEditing();
    mo::Map map;
    map.resize(400, 400);
    map.Layers().Add(layer);
    MoEdit edit;
    edit.IniClass(&map, 0, nullptr);
    edit.EditFeatures().Add(0, rs->Store()->ShapeOf(0));
    edit.SetUserAction(14);
    edit.MapMouseDown(cut.Parts().Item(0).Item(0), 0);
    edit.MapMouseDown(cut.Parts().Item(0).Item(1), 0);
    whole.push_back(Ms([&] { edit.MapMouseDblClick(); }));
    if (rs->Store()->LiveCount() != 2) std::printf("the layer was not split\n");
  }
  std::printf("split of a %d-vertex polygon: geometry %.2f ms, the whole cut written to its layer "
              "%.2f ms (limit 50 ms)\n",
              kVertices, Median(geometry), Median(whole));
  return 0;
}
