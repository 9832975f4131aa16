#pragma once
// The GEOS reentrant C API, wrapped once. Each thread has its own context
// handle; geometries are owned by RAII handles that destroy them with the
// context that made them. Errors GEOS reports are kept per thread
// (LastError) and turned into the operation's empty or false result by the
// callers: no GEOS error ever leaves this layer as a crash or an exception.

#include <geos_c.h>

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/mo/ShapeTypes.h"

namespace mo::geos {

// One thread's GEOS context. Shapes that cache geometries hold a reference,
// so the context outlives every geometry made with it.
class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  GEOSContextHandle_t Handle() const { return mHandle; }
  QString mLastError;

 private:
  GEOSContextHandle_t mHandle;
};

std::shared_ptr<Context> ThisThread();
GEOSContextHandle_t Handle();  // this thread's context
// The last error text GEOS gave on this thread (for the "错误信息" box).
QString LastError();

struct GeomDeleter {
  GEOSContextHandle_t ctx = nullptr;
  void operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(ctx, g);
  }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;
inline Geom Own(GEOSGeometry* g) { return Geom(g, GeomDeleter{Handle()}); }

struct PreparedDeleter {
  GEOSContextHandle_t ctx = nullptr;
  void operator()(const GEOSPreparedGeometry* g) const {
    if (g) GEOSPreparedGeom_destroy_r(ctx, g);
  }
};
using Prepared = std::unique_ptr<const GEOSPreparedGeometry, PreparedDeleter>;

// The GEOS form of a line or polygon, kept with the shape while its Parts
// stay unchanged. The prepared and the made-valid forms are made on first
// use.
class Cache {
 public:
  Cache(std::shared_ptr<Context> ctx, std::uint64_t key, GEOSGeometry* geom);
  ~Cache();

  bool Fits(std::uint64_t key) const;  // same key, and made on this thread
  const GEOSGeometry* Geometry() const { return mGeom; }
  // Whether (x, y) lies within the geometry's bounding box (false when empty).
  bool EnvelopeHas(double x, double y) const {
    return mHasEnvelope && x >= mMinX && x <= mMaxX && y >= mMinY && y <= mMaxY;
  }
  const GEOSPreparedGeometry* PreparedGeometry() const;
  // The geometry itself when GEOS finds it valid, else its repaired form
  // (GEOSMakeValid); null when even that fails.
  const GEOSGeometry* ValidGeometry() const;

 private:
  std::shared_ptr<Context> mCtx;
  std::uint64_t mKey;
  GEOSGeometry* mGeom;
  mutable const GEOSPreparedGeometry* mPrepared = nullptr;
  mutable GEOSGeometry* mRepaired = nullptr;
  mutable int mValidity = -1;  // -1 not yet asked, 0 invalid, 1 valid
  bool mHasEnvelope = false;
  double mMinX = 0, mMinY = 0, mMaxX = 0, mMaxY = 0;
};

// A new GEOS geometry of any shape (null for Nothing). Lines and polygons
// are given empty parts and degenerate rings left out.
Geom ToGeos(const ShapeRef& shape);
// The shape of a GEOS geometry, in our conventions: polygons with clockwise
// outer rings and counter-clockwise holes, open rings; lines merged where
// their ends meet; one point as a Point, several as Points. A collection of
// mixed kinds gives its highest-dimensional members. Empty: Nothing.
Shape FromGeos(const GEOSGeometry* g);

}  // namespace mo::geos
