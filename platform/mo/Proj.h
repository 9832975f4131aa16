#pragma once
// The PROJ side of the coordinate systems: one PROJ context per thread,
// owned handles, and per-thread caches of built systems and transformers.
// Everything here is internal to platform/mo; callers use CoordSys.h.

#include <QString>

#include <proj.h>

#include <memory>
#include <string>

namespace mo::proj {

struct PjDeleter {
  void operator()(PJ* p) const { proj_destroy(p); }
};
// The one owner of a PJ handle.
using PjPtr = std::unique_ptr<PJ, PjDeleter>;

// The PROJ context of the calling thread, created on first use and destroyed
// when the thread ends. Every PJ made here belongs to the context of the
// thread that made it.
PJ_CONTEXT* Context();

// The last error text of the calling thread's context ("" when none).
QString LastError();

// A system built from a PROJ definition (an "EPSG:n" code, WKT or PROJJSON),
// cached per thread under that text. Null when PROJ refuses the text.
// The pointer stays valid as long as the thread lives.
PJ* CachedCrs(const std::string& definition);

// A transformer between two cached systems, with X as easting/longitude on
// both sides, cached per thread per pair of definitions. Null when PROJ
// finds no way between them.
PJ* CachedTransformer(const std::string& from, const std::string& to);

// Drops this thread's caches (the tests use it to measure a cold start).
void ClearCaches();

}  // namespace mo::proj
