/*
 * Builds a made-up forestry project for one county: a folder of map layers and a filled project
 * database. `Generate` runs a `Generator`, whose steps go in a fixed order and stop at the first
 * non-empty error text. `Partition` divides the county's box into cells, `Repair` makes them
 * valid, `CountyShape` trims them to the outline, and households receive them as patches. These
 * lists in memory feed both the database rows and the layer features, which are joined by patch
 * id. The later steps read certificate and contract ids back from the database, so they must
 * follow the regroup. The steps share the connection of `myDbProject()`, which ends closed on
 * success and on failure.
 */
#include "app/CountyGenerator.h"

#include <geos_c.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <unordered_map>

#include "app/frmConvertVersion.h"
#include "data/ParameterStores.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "map/core/MoShapFile.h"
#include "map/display/MoSymbol.h"
#include "map/display/ORVEXSymbol.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Shape.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/App.h"
#include "registry/PatchValueWindows.h"
#include "registry/frmFieldTB.h"
#include "registry/mFunction.h"

namespace county {

// Weighted sum of the digits, modulo 11, used as an index into the check characters. A 1 followed
// by sixteen zeros sums to 7, and index 7 of the string is '5'; a remainder of 2 gives 'X'. The
// input must be digits, since `digitValue` is -1 for other characters.
QChar IdentityCheckDigit(const QString& first17) {
  static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17 && i < first17.size(); ++i) sum += first17[i].digitValue() * weights[i];
  return QLatin1Char("10X98765432"[sum % 11]);
}

// The digits are tested before the check character is computed, because `IdentityCheckDigit` does
// not test them itself. The last character is compared exactly, so an 'X' must be upper case.
bool IdentityCardValid(const QString& id) {
  if (id.size() != 18) return false;
  for (int i = 0; i < 17; ++i)
    if (!id[i].isDigit()) return false;
  return id[17] == IdentityCheckDigit(id.left(17));
}

namespace {

// ---- the planar partition ----------------------------------------------------
// Cells of a jittered grid with wavy edges; each edge comes from a hash of
// (seed, edge), so neighbours share its vertices exactly. Edges on the box
// boundary stay straight and its corners slide only along it, so that the
// cells fill the box exactly.

inline quint64 Mix(quint64 z) {
  // The splitmix64 step: an increment and two multiply-and-shift rounds. Inputs that differ in one
  // bit give unrelated outputs, so small indexes can serve directly as hash input.
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result is at
// least 0 and below 1.
inline double U01(quint64 h) { return double(h >> 11) * (1.0 / 9007199254740992.0); }

// A vertex in the coordinates of the county layer.
struct P {
  double x, y;
};

// Nothing but the edge scales is stored: rings are computed anew on each call from the seed and
// the indexes. Corner (i, j) is the lower left one of cell (i, j), so corners run to `mCols` and
// `mRows` inclusive while cells stop one short of them.
class Partition {
 public:
  Partition(quint64 seed, int cols, int rows, double x0, double y0, double x1, double y1)
      : mSeed(seed), mCols(cols), mRows(rows), mX0(x0), mY0(y0),
        mDx((x1 - x0) / cols), mDy((y1 - y0) / rows) {}

  int Cols() const { return mCols; }
  int Rows() const { return mRows; }

  // The clockwise ring of cell (i, j), open (the first vertex not repeated).
  void Ring(int i, int j, std::vector<P>& ring) const {
    // `Edge` gives inner vertices only, and in the direction of rising index. The corners are
    // therefore added here, once each, and the right and bottom edges are read in reverse to keep
    // the ring running clockwise.
    ring.clear();
    std::vector<P> e;
    ring.push_back(Corner(i, j));
    Edge(1, i, j, e);  // left, upward
    ring.insert(ring.end(), e.begin(), e.end());
    ring.push_back(Corner(i, j + 1));
    Edge(0, i, j + 1, e);  // top, rightward
    ring.insert(ring.end(), e.begin(), e.end());
    ring.push_back(Corner(i + 1, j + 1));
    Edge(1, i + 1, j, e);  // right, downward
    ring.insert(ring.end(), e.rbegin(), e.rend());
    ring.push_back(Corner(i + 1, j));
    Edge(0, i, j, e);  // bottom, leftward
    ring.insert(ring.end(), e.rbegin(), e.rend());
  }

  // Flattens the four edges of a cell by half (a cell found invalid).
  void Flatten(int i, int j) {
    // The keys must name the same four edges as the `Edge` calls in `Ring`. Each edge but those on
    // the box also belongs to a neighbour, so the neighbour's shape changes too and has to be
    // checked again. Repeated calls multiply: two leave an edge a quarter of its wave.
    for (quint64 k : {Key(1, i, j), Key(0, i, j + 1), Key(1, i + 1, j), Key(0, i, j)}) {
      auto it = mScale.find(k);
      mScale[k] = (it == mScale.end() ? 1.0 : it->second) * 0.5;
    }
  }

 private:
  quint64 H(quint64 a, quint64 b, quint64 c, quint64 d) const {
    // Chained rather than combined in one go, so that the order of the arguments counts: (2, 3)
    // and (3, 2) hash differently.
    return Mix(Mix(Mix(Mix(mSeed ^ a) ^ b) ^ c) ^ d);
  }
  static quint64 Key(int type, int i, int j) {
    // The type sits from bit 62, `i` from bit 31 and `j` below it. For indexes that are not
    // negative the three do not overlap, so no two edges share a key.
    return (quint64(type) << 62) | (quint64(quint32(i)) << 31) | quint32(j);
  }
  P Corner(int i, int j) const {
    // The jitter is at most 0.22 of a cell either way. Neighbouring corners thus stay at least
    // 0.56 of a cell apart along their row or column, which keeps the edge length in `Edge` above
    // zero.
    const double jx = (U01(H(1, i, j, 0)) - 0.5) * 0.44 * mDx;
    const double jy = (U01(H(1, i, j, 1)) - 0.5) * 0.44 * mDy;
    // A corner on the box side loses only the jitter across that side. The four corners of the box
    // lose both and stay exactly in place.
    const bool edgeX = i == 0 || i == mCols, edgeY = j == 0 || j == mRows;
    return {mX0 + i * mDx + (edgeX ? 0 : jx), mY0 + j * mDy + (edgeY ? 0 : jy)};
  }
  bool OnBoundary(int type, int i, int j) const {
    // A type 0 edge runs along a row line, so only its `j` can put it on the box; for type 1 it is
    // `i`.
    return type == 0 ? (j == 0 || j == mRows) : (i == 0 || i == mCols);
  }
  // The inner vertices of an edge (type 0: (i,j)->(i+1,j), 1: (i,j)->(i,j+1)).
  void Edge(int type, int i, int j, std::vector<P>& out) const {
    // The result depends only on the seed, the edge and its scale, not on the cell that asks. Both
    // neighbours therefore get identical vertices, and the partition has neither gaps nor overlaps
    // along the edge.
    out.clear();
    const P a = Corner(i, j);
    const P b = type == 0 ? Corner(i + 1, j) : Corner(i, j + 1);
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    // Unit normal to the chord from a to b; the wave is laid off along it.
    const double nx = -dy / len, ny = dx / len;
    const quint64 base = H(2 + type, i, j, 0);
    const double u = U01(Mix(base ^ 11));
    // Squaring `u` favours short edges: 0.5 gives 4 + 11 = 15 inner vertices. This formula alone
    // reaches 47 below the threshold on the next line, and the few edges above it get 49.
    int n = 4 + int(45.0 * u * u);
    if (u > 0.985) n = 49;
    // An edge on the box keeps its inner vertices, but with scale 0 they lie on the straight line
    // between its corners.
    double sc = OnBoundary(type, i, j) ? 0.0 : 1.0;
    // Without an entry the edge was never flattened and keeps its full wave.
    if (auto it = mScale.find(Key(type, i, j)); it != mScale.end()) sc *= it->second;
    // Three sine waves of falling height and rising frequency, with amplitudes as fractions of the
    // edge's length. Together with the noise below they stay under 0.086 of it. Each parameter has
    // its own constant in the hash, so changing one leaves the others alone.
    const double a1 = 0.045 * U01(Mix(base ^ 21)), f1 = 0.5 + U01(Mix(base ^ 22)),
                 p1 = 6.283 * U01(Mix(base ^ 23));
    const double a2 = 0.025 * U01(Mix(base ^ 31)), f2 = 1.5 + 2.0 * U01(Mix(base ^ 32)),
                 p2 = 6.283 * U01(Mix(base ^ 33));
    const double a3 = 0.012 * U01(Mix(base ^ 41)), f3 = 4.0 + 4.0 * U01(Mix(base ^ 42)),
                 p3 = 6.283 * U01(Mix(base ^ 43));
    for (int k = 1; k <= n; ++k) {
      // Each vertex moves at most 0.3 of a step from its even place, so neighbours stay at least
      // 0.4 of a step apart and `t` rises strictly with `k`.
      const double t = (k + 0.6 * (U01(Mix(base ^ (1000 + k))) - 0.5)) / (n + 1);
      double d = a1 * std::sin(6.2831853 * f1 * t + p1) + a2 * std::sin(6.2831853 * f2 * t + p2) +
                 a3 * std::sin(6.2831853 * f3 * t + p3);
      d += 0.006 * (U01(Mix(base ^ (5000 + k))) - 0.5);
      // The factor sin(πt) falls to zero at both ends, so the wave meets the corners without a
      // jump.
      d *= std::sin(M_PI * t) * len * sc;
      out.push_back({a.x + t * dx + nx * d, a.y + t * dy + ny * d});
    }
  }

  quint64 mSeed;
  int mCols, mRows;
  double mX0, mY0, mDx, mDy;
  // Scale of the edges flattened so far, by `Key`. It is the only part that changes after
  // construction, and every later `Ring` takes it into account.
  std::unordered_map<quint64, double> mScale;
};

// One GEOS context for the validity checks.
class Geos {
 public:
  Geos() : mCtx(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(mCtx); }
  // The ring must hold at least one vertex, because the modulo that repeats the first vertex at
  // the end divides by its size.
  bool Valid(const std::vector<P>& ring) const {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(mCtx, unsigned(ring.size() + 1), 2);
    for (size_t k = 0; k <= ring.size(); ++k) {
      const P& p = ring[k % ring.size()];
      GEOSCoordSeq_setXY_r(mCtx, seq, unsigned(k), p.x, p.y);
    }
    // GEOS takes over the sequence here and the shell in the next call, so destroying the polygon
    // releases all three.
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(mCtx, seq);
    GEOSGeometry* poly = shell ? GEOSGeom_createPolygon_r(mCtx, shell, nullptr, 0) : nullptr;
    // `GEOSisValid_r` returns 2 on an exception; comparing with 1 counts that as invalid, as it
    // does a polygon that could not be built.
    const bool valid = poly && GEOSisValid_r(mCtx, poly) == 1;
    if (poly) GEOSGeom_destroy_r(mCtx, poly);
    return valid;
  }

 private:
  GEOSContextHandle_t mCtx;
};

// The county's outline, to fit the cells of the partition of its box into.
class CountyShape {
 public:
  explicit CountyShape(const QByteArray& wkb) : mCtx(GEOS_init_r()) {
    // Null when the bytes cannot be read. The prepared form then stays null as well, and `Valid`
    // answers false.
    mShape = GEOSGeomFromWKB_buf_r(mCtx, reinterpret_cast<const unsigned char*>(wkb.constData()),
                                   size_t(wkb.size()));
    if (mShape) mPrepared = GEOSPrepare_r(mCtx, mShape);
  }
  ~CountyShape() {
    // The prepared geometry refers to `mShape`, so it goes first, and the context that both belong
    // to goes last.
    if (mPrepared) GEOSPreparedGeom_destroy_r(mCtx, mPrepared);
    if (mShape) GEOSGeom_destroy_r(mCtx, mShape);
    GEOS_finish_r(mCtx);
  }
  // The class owns raw GEOS handles; a copy would destroy them a second time.
  CountyShape(const CountyShape&) = delete;
  CountyShape& operator=(const CountyShape&) = delete;

  // Must be true before `FitCell` is called, which uses `mPrepared` without testing it.
  bool Valid() const { return mPrepared && GEOSisValid_r(mCtx, mShape) == 1; }
  double Area() const {
    double a = 0;
    return mShape && GEOSArea_r(mCtx, mShape, &a) ? a : 0;
  }

  // `Cut` tells the caller that the ring was replaced and has to be stored; after `Inside` it can
  // still be computed from the partition.
  enum class Fit { Outside, Inside, Cut };
  // Fits a cell's ring (clockwise, open) into the county: Inside for a cell
  // inside (the ring as it was); Cut and the ring cut at the outline for a
  // cell across it whose inside part (its largest piece) is at least
  // `minArea`; Outside for a cell outside or with too little inside.
  Fit FitCell(std::vector<P>& ring, double minArea) const {
    // After `Outside` the ring may already have been overwritten, so the caller must not use it.
    GEOSGeometry* cell = Polygon(ring);
    if (!cell) return Fit::Outside;
    Fit fit = Fit::Outside;
    // The prepared tests settle most of the work cheaply, as the same outline is tested against
    // cell after cell. The costly intersection is computed only for a cell that the outline
    // crosses or touches. A result of 2, an exception, counts as no.
    if (GEOSPreparedContains_r(mCtx, mPrepared, cell) == 1) {
      fit = Fit::Inside;
    } else if (GEOSPreparedIntersects_r(mCtx, mPrepared, cell) == 1) {
      if (GEOSGeometry* inside = GEOSIntersection_r(mCtx, mShape, cell)) {
        // A cell that merely touches the outline yields points or lines, which hold no polygon,
        // and so stays `Outside`.
        if (LargestPiece(inside, minArea, ring)) fit = Fit::Cut;
        GEOSGeom_destroy_r(mCtx, inside);
      }
    }
    GEOSGeom_destroy_r(mCtx, cell);
    return fit;
  }

 private:
  // Closes the open ring by repeating its first vertex. The caller owns the result and must
  // destroy it; null means GEOS refused the ring.
  GEOSGeometry* Polygon(const std::vector<P>& ring) const {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(mCtx, unsigned(ring.size() + 1), 2);
    for (size_t k = 0; k <= ring.size(); ++k) {
      const P& p = ring[k % ring.size()];
      GEOSCoordSeq_setXY_r(mCtx, seq, unsigned(k), p.x, p.y);
    }
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(mCtx, seq);
    return shell ? GEOSGeom_createPolygon_r(mCtx, shell, nullptr, 0) : nullptr;
  }
  // The largest polygon of `g` as a clockwise open ring, when it has no hole
  // and at least `minArea`.
  bool LargestPiece(GEOSGeometry* g, double minArea, std::vector<P>& ring) const {
    // Points into `g`, which keeps ownership of its parts; hence the clone below before anything
    // is changed.
    const GEOSGeometry* best = nullptr;
    double bestArea = 0;
    for (int k = 0, n = GEOSGetNumGeometries_r(mCtx, g); k < n; ++k) {
      const GEOSGeometry* part = GEOSGetGeometryN_r(mCtx, g, k);
      double a = 0;
      if (GEOSGeomTypeId_r(mCtx, part) == GEOS_POLYGON && GEOSArea_r(mCtx, part, &a) && a > bestArea)
        best = part, bestArea = a;
    }
    // A hole cannot be expressed in a single ring, so a largest piece with one is refused; no
    // smaller piece is tried in its place.
    if (!best || bestArea < minArea || GEOSGetNumInteriorRings_r(mCtx, best) != 0) return false;
    GEOSGeometry* piece = GEOSGeom_clone_r(mCtx, best);
    GEOSNormalize_r(mCtx, piece);  // the shell clockwise
    const GEOSCoordSequence* seq =
        GEOSGeom_getCoordSeq_r(mCtx, GEOSGetExteriorRing_r(mCtx, piece));
    unsigned size = 0;
    GEOSCoordSeq_getSize_r(mCtx, seq, &size);
    ring.clear();
    for (unsigned k = 0; k + 1 < size; ++k) {  // open: the closing vertex left out
      P p{0, 0};
      GEOSCoordSeq_getXY_r(mCtx, seq, k, &p.x, &p.y);
      ring.push_back(p);
    }
    // The sequence read above belongs to `piece`, so this must come after the loop.
    GEOSGeom_destroy_r(mCtx, piece);
    return ring.size() >= 3;
  }

  GEOSContextHandle_t mCtx;
  GEOSGeometry* mShape = nullptr;
  const GEOSPreparedGeometry* mPrepared = nullptr;
};

// Flattens invalid cells until every cell is valid; False when that fails.
bool Repair(Partition& part) {
  // The first pass checks all cells, the later ones only those that may have changed.
  Geos geos;
  std::vector<P> ring;
  std::set<std::pair<int, int>> check;
  for (int j = 0; j < part.Rows(); ++j)
    for (int i = 0; i < part.Cols(); ++i) check.insert({i, j});
  // Every pass halves the edges of the bad cells once more, drawing them closer to straight lines
  // between the corners. Twelve passes leave at most 1/4096 of the original wave on an edge
  // flattened in each of them.
  for (int pass = 0; pass < 12 && !check.empty(); ++pass) {
    std::vector<std::pair<int, int>> bad;
    for (const auto& [i, j] : check) {
      part.Ring(i, j, ring);
      if (!geos.Valid(ring)) bad.push_back({i, j});
    }
    check.clear();
    for (const auto& [i, j] : bad) {
      // An edge between two bad cells is halved twice in the same pass. The block of 3 × 3 cells
      // covers the four neighbours sharing an edge, and the set removes repeats from overlapping
      // blocks.
      part.Flatten(i, j);
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj)
          if (i + di >= 0 && i + di < part.Cols() && j + dj >= 0 && j + dj < part.Rows())
            check.insert({i + di, j + dj});
    }
    if (bad.empty()) return true;
  }
  // Reached with cells still to check only when the last pass found bad ones, and that counts as
  // failure.
  return check.empty();
}

// ---- names -------------------------------------------------------------------

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴",
                                 "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗",
                                 "梁", "宋", "郑", "谢", "韩", "唐", "冯", "于", "董", "萧",
                                 "包", "白", "乌", "宝", "那"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                              "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                              "刚", "桂", "英", "华", "文", "福", "林", "海", "山", "春",
                              "玉", "兰", "国", "建", "成", "志", "宝", "力", "格", "图"};
const char* const kPlace1[] = {"红", "青", "白", "金", "长", "东", "西", "南", "北", "新",
                               "太", "平", "永", "兴", "福", "宝"};
const char* const kPlace2[] = {"山", "河", "林", "泉", "沟", "岭", "营", "台", "庄", "坡",
                               "湾", "川", "峰", "甸"};

template <size_t N>
QString Pick(const char* const (&table)[N], quint64 r) {
  // The modulo accepts any 64-bit value, so both random draws and plain indexes can be passed.
  return QString::fromUtf8(table[r % N]);
}
// A place name from the index; distinct for the first 16 × 14 indexes.
QString PlaceName(int index) {
  // Indexes 16 apart share the first character, while the second moves by 1 + 80 = 81 places,
  // which is 11 modulo 14. As 11 and 14 have no common factor, a pair returns only after 14 such
  // moves. Index 0 gives 红山, index 16 gives 红川.
  return Pick(kPlace1, quint64(index)) + Pick(kPlace2, quint64(index / 16 + index * 5));
}

// ---- the generator -----------------------------------------------------------

class Generator {
 public:
  // Holds the data passed from step to step. An instance is meant for one `Run`, since the lists
  // of villages and townships are only ever added to.
  explicit Generator(const Options& o) : mO(o), mRng(o.seed) {}

  QString Run(std::vector<Phase>* phases) {
    // Times one step and reports it to the list and the callback, a failed step included, so the
    // last phase reported may be the one that failed.
    const auto step = [&](const char* name, auto&& body) -> QString {
      QElapsedTimer t;
      t.start();
      const QString error = body();
      const Phase phase{QString::fromUtf8(name), t.nsecsElapsed() / 1e9};
      if (phases) phases->push_back(phase);
      if (mO.finished) mO.finished(phase);
      return error;
    };
    QString e;
    // The order matters: cells need the county's outline, rows and features need the cells, the
    // regroup needs the rows, and certificates and contracts need what the regroup assigns.
    if (!(e = step("工程", [&] { return MakeProject(); })).isEmpty()) return e;
    if (!(e = step("图斑图形", [&] { return MakeCells(); })).isEmpty()) return e;
    if (!(e = step("地区林户图斑", [&] { return WriteRows(); })).isEmpty()) return e;
    if (!(e = step("林区图层", [&] { return WriteFeatures(); })).isEmpty()) return e;
    if (!(e = step("组证", [&] { return Regroup(); })).isEmpty()) return e;
    if (!(e = step("林权证状态", [&] { return MoveCertificates(); })).isEmpty()) return e;
    if (!(e = step("合同与林区属性", [&] { return FillContractsAndLayers(); })).isEmpty()) return e;
    if (!(e = WriteSymbol()).isEmpty()) return e;
    myDbProject().CloseDataBase();
    return QString();
  }

 private:
  // `id` is the village code and four digits. `patches` is first the number drawn and later rises
  // with each left-over cell.
  struct Household {
    QString id, village, name, card;
    int patches = 0;
  };
  struct Cell {
    Cell(int ci, int cj) : i(ci), j(cj) {}
    int i, j;
    // `land` and `trees` are written twice, to the 图斑 row and to the layer's feature, so both come
    // from here rather than from a new draw.
    QString id, village, household, land, trees;
    int number = 0;  // 小班号 within the village; 图斑号 within the household
    std::vector<P> cut;  // the ring cut at the county's outline; empty: the cell's own
  };

  // Cells inside the county keep no vertices; their ring is computed again from `mPart`. `mPart`
  // must therefore remain the partition from which `mCells` was made.
  void RingOf(const Cell& cell, std::vector<P>& ring) const {
    if (cell.cut.empty())
      mPart->Ring(cell.i, cell.j, ring);
    else
      ring = cell.cut;
  }

  // One sequence serves all draws, so adding or removing a call shifts every value drawn after it.
  quint64 Next() { return mRng(); }
  // Gives 0 to n - 1; n must be above zero.
  int Below(int n) { return int(Next() % quint64(n)); }

  // The patches drawn light green with a dark green outline (the template's
  // default fill would cover a gap-free county in one colour).
  QString WriteSymbol() {
    ORVEXSymbol record;
    record.MoSymbol.SetSymbolType(mo::moFillSymbol);
    record.MoSymbol.SetStyle(mo::moSolidFill);
    record.MoSymbol.SetColor(197 << 16 | 235 << 8 | 204);  // BGR of RGB(204, 235, 197)
    record.MoSymbol.SetOutline(true);
    record.MoSymbol.SetOutlineColor(60 << 16 | 120 << 8 | 35);  // RGB(35, 120, 60)
    record.MoSymbol.SetSize(1);
    return MoSymbol().WriteMOSymbol(mFolder + QStringLiteral("林区.xml"), record)
               ? QString()
               : QStringLiteral("cannot write 林区.xml");
  }

  QString MakeProject() {
    if (mO.households < 1) return QStringLiteral("households must be at least 1");
    // The code is the prefix of all other ids, whose parts have fixed widths: 6 digits, 2 for the
    // township, 2 for the village, then 4 for a household or 5 for a patch. The identity number
    // also relies on it: 6 + 8 + 3 = 17.
    if (mO.county.size() != 6) return QStringLiteral("the county code has six digits");
    const QString model = mO.model.isEmpty() ? vb::App::Path() + QStringLiteral("/Model/")
                                             : QDir(mO.model).absolutePath() + QLatin1Char('/');
    QDir dir(mO.folder);
    // An existing output folder is deleted with all it contains, so `mO.folder` must name one that
    // can be lost.
    if (dir.exists() && !dir.removeRecursively())
      return QStringLiteral("cannot clear ") + mO.folder;
    if (!QDir().mkpath(mO.folder + QStringLiteral("/其它图层")))
      return QStringLiteral("cannot make ") + mO.folder;
    // Ends in a slash, so the later steps append file names directly.
    mFolder = QDir(mO.folder).absolutePath() + QLatin1Char('/');
    MoShapFile files;
    if (!files.CopyShap(model + QStringLiteral("林区.shp"), mFolder + QStringLiteral("林区.shp")) ||
        !files.CopyShap(model + QStringLiteral("林带.shp"), mFolder + QStringLiteral("林带.shp")) ||
        !vb::App::CopyPrivate(model + QStringLiteral("林权.fpd"), mFolder + QStringLiteral("林权.fpd")))
      return QStringLiteral("cannot copy the templates of ") + model;
    if (!CountyBox(model)) return QStringLiteral("no county %1 in 旗县界线").arg(mO.county);
    VBDbOper& db = myDbProject();
    // `myDbProject()` is shared with the rest of the program and may still have another project
    // open.
    db.CloseDataBase();
    if (!db.OpenDataBaseAccess(mFolder + QStringLiteral("林权.fpd"), mySettings().DatabasePassword(),
                               false))
      return QStringLiteral("cannot open the project database");
    SetParameterDB2(db, QStringLiteral("数据版本"), frmConvertVersion::CurrentVersion());
    return QString();
  }

  // The county's outline and its boundary box in the layer of county
  // boundaries.
  bool CountyBox(const QString& model) {
    // The drivers must be registered before `Open` can recognise the layer.
    GDALAllRegister();
    const QByteArray path = (model + QStringLiteral("旗县界线.shp")).toUtf8();
    std::unique_ptr<GDALDataset> ds(
        GDALDataset::Open(path.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds || ds->GetLayerCount() < 1) return false;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
      // The caller owns what `GetNextFeature` returns. The geometry below belongs to the feature
      // and goes with it at the end of the turn, so the box and the outline are copied out first.
      std::unique_ptr<OGRFeature> feature(f);
      const int field = f->GetFieldIndex("旗县编号");
      // The first feature with the county's code decides; a layer without this field matches
      // nothing and ends in false.
      if (field < 0 || QString::fromUtf8(f->GetFieldAsString(field)) != mO.county) continue;
      OGREnvelope env;
      if (!f->GetGeometryRef()) return false;
      OGRGeometry* outline = f->GetGeometryRef();
      outline->getEnvelope(&env);
      mBox[0] = env.MinX, mBox[1] = env.MinY, mBox[2] = env.MaxX, mBox[3] = env.MaxY;
      QByteArray wkb(outline->WkbSize(), '\0');
      if (outline->exportToWkb(wkbNDR, reinterpret_cast<unsigned char*>(wkb.data())) != OGRERR_NONE)
        return false;
      mCounty = std::make_unique<CountyShape>(wkb);
      // An area of zero is refused because `MakeCells` divides by it.
      return mCounty->Valid() && mCounty->Area() > 0;
    }
    return false;
  }

  // Households with their patch counts (1–4, two on average), villages and
  // townships, and the cells of the partition laid out in blocks so that a
  // household's and a village's patches lie together.
  QString MakeCells() {
    const int n = mO.households;
    // A county of 1000 households has 4 villages; below 750 there are 2.
    const int villages = std::max(2, n / 250);
    const int perTownship = 12;
    int patches = 0;
    mHouseholds.resize(n);
    for (Household& h : mHouseholds) {
      const int r = Below(10);
      // Shares of 40, 30, 20 and 10 percent: 0.4 + 0.6 + 0.6 + 0.4 gives the average of 2.
      h.patches = r < 4 ? 1 : r < 7 ? 2 : r < 9 ? 3 : 4;
      patches += h.patches;
    }
    for (int v = 0; v < villages; ++v) {
      const QString township =
          mO.county + QStringLiteral("%1").arg(v / perTownship + 1, 2, 10, QLatin1Char('0'));
      const QString village = township + QStringLiteral("%1").arg(v % perTownship + 1, 2, 10,
                                                                  QLatin1Char('0'));
      // Villages of one township follow each other, so comparing with the last entry is enough to
      // add each township once. Village 13, counted from 0, belongs to township 02 and is number
      // 02 in it.
      if (mTownships.empty() || mTownships.back().first != township)
        mTownships.push_back({township, PlaceName(int(mTownships.size())) +
                                            (mTownships.size() % 3 == 2 ? QStringLiteral("苏木")
                                                                        : QStringLiteral("镇"))});
      mVillages.push_back({village, PlaceName(v + 7) + (v % 4 == 3 ? QStringLiteral("嘎查")
                                                                   : QStringLiteral("村"))});
    }
    // The partition of the box, fine enough that the cells inside the
    // county's outline (those across it cut at it) give every patch.
    const double w = mBox[2] - mBox[0], h = mBox[3] - mBox[1];
    // Only the county's share of the box yields patches, so the count is raised by the ratio of
    // the areas: 2000 patches in a county filling half its box need about 4000 cells.
    double target = patches * (w * h) / mCounty->Area();
    for (int attempt = 0; attempt < 6; ++attempt) {
      // Makes the cells roughly square. With a target of 4000 and a box twice as wide as high this
      // gives 90 columns and 45 rows, 4050 cells; rounding up never falls below the target.
      const int cols = std::max(1, int(std::ceil(std::sqrt(target * w / h))));
      const int rows = std::max(1, int(std::ceil(target / cols)));
      // Replaced in each attempt, together with `mCells` below, so the indexes in the cells always
      // refer to the current grid.
      mPart = std::make_unique<Partition>(mO.seed, cols, rows, mBox[0], mBox[1], mBox[2], mBox[3]);
      if (!Repair(*mPart)) return QStringLiteral("could not make every patch valid");
      // A piece under a fifth of a cell is left out rather than kept as a sliver.
      const double minArea = 0.2 * (w / cols) * (h / rows);
      // Cells in blocks of 10 × 10, rows of blocks from the north.
      mCells.clear();
      std::vector<P> ring;
      // Whole blocks are counted from the south, so a partial one lies at the north edge: with 45
      // rows the first holds rows 44 to 40. The order of `mCells` is the order in which households
      // receive them, which is what keeps their patches close together.
      for (int bj = (rows - 1) / 10; bj >= 0; --bj)
        for (int bi = 0; bi * 10 < cols; ++bi)
          for (int j = std::min(rows, bj * 10 + 10) - 1; j >= bj * 10; --j)
            for (int i = bi * 10; i < std::min(cols, bi * 10 + 10); ++i) {
              mPart->Ring(i, j, ring);
              const CountyShape::Fit fit = mCounty->FitCell(ring, minArea);
              if (fit == CountyShape::Fit::Outside) continue;
              Cell& cell = mCells.emplace_back(i, j);
              // Only a cut ring is stored; for a cell inside, the empty `cut` sends `RingOf` to
              // the partition.
              if (fit == CountyShape::Fit::Cut) cell.cut = ring;
            }
      if (int(mCells.size()) >= patches) break;
      // Scales by the shortfall with 5 percent to spare: 1900 cells for 2000 patches raise the
      // target by about 10.5 percent. The lower bound of 1 avoids a division by zero when no cell
      // fitted.
      target *= 1.05 * patches / std::max<double>(1, double(mCells.size()));
    }
    if (int(mCells.size()) < patches) return QStringLiteral("the county is too small for its patches");

    // Households in village order; the cells follow them.
    std::vector<int> numbers(villages, 0), members(villages, 0);
    size_t cell = 0;
    for (int k = 0; k < n; ++k) {
      Household& hh = mHouseholds[k];
      // Spreads the households evenly over the villages, never going back to an earlier one. The
      // 64-bit product prevents an overflow with large counts.
      const int v = int(qint64(k) * villages / n);
      hh.village = mVillages[v].first;
      hh.id = hh.village + QStringLiteral("%1").arg(++members[v], 4, 10, QLatin1Char('0'));
      hh.name = Pick(kSurnames, Next()) + Pick(kGiven, Next()) +
                (Below(3) ? Pick(kGiven, Next()) : QString());
      // The span ignores leap days, so the last possible birth date still falls in 1999.
      const QDate birth = QDate(1940, 1, 1).addDays(Below(60 * 365));
      const QString first17 = mO.county + birth.toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral("%1").arg(k % 1000, 3, 10, QLatin1Char('0'));
      hh.card = first17 + IdentityCheckDigit(first17);
      // `cell` runs on across households. It stays within `mCells` because the check above ensured
      // at least as many cells as the sum of all `patches`.
      for (int p = 1; p <= hh.patches; ++p, ++cell) Assign(mCells[cell], v, &numbers, hh.id, p);
    }
    // The cells left over go in turn to the households of the last village,
    // whose patches they lie beside: every patch has its holder.
    const int first = std::min(n - 1, int((qint64(villages - 1) * n + villages - 1) / villages));
    // `first` is the rounded-up quotient, the first household that the formula above puts in the
    // last village: 750 for 1000 households in 4 villages. With a single household it is limited
    // to 0, and the village is computed from `k` again so that it still matches. After the last
    // household the turn returns to `first`.
    for (int k = first; cell < mCells.size(); ++cell, k = k + 1 < n ? k + 1 : first) {
      Household& hh = mHouseholds[k];
      Assign(mCells[cell], int(qint64(k) * villages / n), &numbers, hh.id, ++hh.patches);
    }
    return QString();
  }

  // Numbers the cell within its village and forms its id from that number, so it must run exactly
  // once per cell. `p` is the patch's number within its household. One in five patches is on state
  // land, and seven in ten have privately owned trees.
  void Assign(Cell& c, int village, std::vector<int>* numbers, const QString& household, int p) {
    c.village = mVillages[village].first;
    c.household = household;
    c.number = ++(*numbers)[village];
    c.id = c.village + QStringLiteral("%1").arg(c.number, 5, 10, QLatin1Char('0'));
    mLinkNumber[c.id] = p;
    c.land = Below(5) == 0 ? QStringLiteral("国有") : QStringLiteral("集体");
    c.trees = Below(10) < 7 ? QStringLiteral("个体") : QStringLiteral("集体");
  }

  bool Exec(const QString& sql, const QVariantList& params) {
    return myDbProject().Query(sql, params, true);
  }

  QString WriteRows() {
    ado::Connection& c = myDbProject().Connection;
    // All rows go in as one transaction. After the first failure `ok` skips the remaining
    // statements, and the rollback below leaves none of the rows behind.
    if (!c.BeginTrans()) return QStringLiteral("cannot begin a transaction");
    bool ok = Exec(QStringLiteral("insert into 地区管理 (编号, 名称) values (?, ?)"),
                   {mO.county, QStringLiteral("示例旗")});
    for (const auto& [code, name] : mTownships)
      ok = ok && Exec(QStringLiteral("insert into 地区管理 (编号, 名称) values (?, ?)"), {code, name});
    for (const auto& [code, name] : mVillages)
      ok = ok && Exec(QStringLiteral("insert into 地区管理 (编号, 名称) values (?, ?)"), {code, name});
    QHash<QString, QString> villageNames;
    for (const auto& [code, name] : mVillages) villageNames.insert(code, name);
    // The last two digits of the id spread households over groups 1 to 6: an id ending in 17 gives
    // 1 + 5 = 6组.
    for (const Household& h : mHouseholds)
      ok = ok && Exec(QStringLiteral("insert into 林户 (编号, 嘎查村编号, 单位或个人, 身份证编号, "
                                     "通讯地址, 组社) values (?, ?, ?, ?, ?, ?)"),
                      {h.id, h.village, h.name, h.card, villageNames.value(h.village),
                       QStringLiteral("%1组").arg(1 + h.id.right(2).toInt() % 6)});
    static const char* const kSpecies[] = {"杨树", "油松", "樟子松", "落叶松", "榆树", "柠条", "沙棘"};
    static const char* const kAspects[] = {"东", "南", "西", "北", "东南", "西北", "无坡向"};
    // Repeats act as weights: six in ten are 有林地, the other four kinds one in ten each.
    static const char* const kKinds[] = {"有林地", "有林地", "有林地", "有林地", "有林地",
                                         "有林地", "疏林地", "未成林地", "宜林地", "苗圃地"};
    std::vector<P> ring;
    for (const Cell& cell : mCells) {
      RingOf(cell, ring);
      // 666.6667 square metres make one 亩, so the layer's coordinates must be in metres; 10000
      // square metres come to 15.
      const double area = Area(ring) / 666.6667;  // 亩
      const QString species = Pick(kSpecies, Next());
      // From the patch's id, not the seed's sequence, so that the other values
      // stay as they were.
      const quint64 h = Mix(mO.seed ^ qHash(cell.id));
      // The two shrub species fix the kind of land, so that it does not contradict the species;
      // other patches take theirs from `h`.
      const bool shrub = species == QStringLiteral("柠条") || species == QStringLiteral("沙棘");
      // The composition is 10, for ten tenths, and the first character of the species, as in 10杨
      // for 杨树. The area is rounded to two decimals.
      ok = ok && Exec(QStringLiteral("insert into 图斑 (编号, 图斑类型, 嘎查村编号, 林地权属, 林木权属, "
                                     "小班号, 面积, 优势树种, 树种组成, 林地种类, 调查方法, 起源, 小地名) "
                                     "values (?, '面', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {cell.id, cell.village, cell.land, cell.trees, cell.number,
                       std::round(area * 100) / 100, species, QStringLiteral("10") + species.left(1),
                       shrub ? QStringLiteral("灌木林地") : Pick(kKinds, h),
                       h % 7 == 0 ? QStringLiteral("实测") : QStringLiteral("勾绘"),
                       Below(4) ? QStringLiteral("人工") : QStringLiteral("天然"),
                       PlaceName(Below(200)) + QStringLiteral("沟")});
      // Ranges: crown density 0.2 to 0.8, elevation 900 to 1599, mean height 2 to 16.9.
      ok = ok && Exec(QStringLiteral("insert into 调查 (图斑编号, 郁闭度, 坡向, 海拔高, 平均树高) "
                                     "values (?, ?, ?, ?, ?)"),
                      {cell.id, 0.2 + Below(7) / 10.0, Pick(kAspects, Next()), 900 + Below(700),
                       2 + Below(150) / 10.0});
      if (!cell.household.isEmpty())
        ok = ok && Exec(QStringLiteral("insert into 林户图斑 (林户编号, 图斑编号, 图斑号) "
                                       "values (?, ?, ?)"),
                        {cell.household, cell.id, mLinkNumber.value(cell.id)});
    }
    if (!ok) {
      c.RollbackTrans();
      return QStringLiteral("a row could not be written");
    }
    return c.CommitTrans() ? QString() : QStringLiteral("cannot commit the rows");
  }

  // The shoelace formula. A clockwise ring gives a negative sum, hence the absolute value.
  static double Area(const std::vector<P>& ring) {
    double s = 0;
    for (size_t k = 0; k < ring.size(); ++k) {
      const P& a = ring[k];
      const P& b = ring[(k + 1) % ring.size()];
      s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) / 2;
  }

  QString WriteFeatures() {
    mo::DataConnection dc;
    dc.SetDatabase(mFolder);
    if (!dc.Connect()) return QStringLiteral("cannot open the layers of ") + mFolder;
    std::shared_ptr<mo::GeoDataset> dataset = dc.FindGeoDataset(QStringLiteral("林区"));
    // `dataset` is a shared pointer of its own and is still used after the connection closes.
    dc.Disconnect();
    if (!dataset) return QStringLiteral("no 林区 layer");
    mo::MapLayer layer;
    layer.SetGeoDataset(dataset);
    std::shared_ptr<mo::Recordset> rs = layer.Records();
    if (!rs) return QStringLiteral("林区 cannot be edited");
    std::vector<P> ring;
    for (const Cell& cell : mCells) {
      RingOf(cell, ring);
      std::vector<mo::Point> points;
      points.reserve(ring.size());
      for (const P& p : ring) points.emplace_back(p.x, p.y);
      rs->AddNew();
      rs->Fields(QStringLiteral("shape"))
          .SetValue(QVariant::fromValue(mo::Shape(mo::Polygon(mo::Points(std::move(points))))));
      // The id ties the feature to its 图斑 row; the other three fields repeat values that
      // `WriteRows` stored there.
      rs->Fields(QStringLiteral("图斑编号")).SetValue(cell.id);
      rs->Fields(QStringLiteral("小班号")).SetValue(cell.number);
      rs->Fields(QStringLiteral("林地权属")).SetValue(cell.land);
      rs->Fields(QStringLiteral("林木权属")).SetValue(cell.trees);
      if (!rs->Update()) return QStringLiteral("cannot add the feature of ") + cell.id;
    }
    // Closes the editing begun by the first `AddNew`; its result decides whether the layer counts
    // as written.
    return rs->StopEditing() ? QString() : QStringLiteral("cannot write 林区.shp");
  }

  // Every household regrouped inside one transaction (each regroup's own
  // transaction becomes a savepoint of it).
  QString Regroup() {
    ado::Connection& c = myDbProject().Connection;
    if (!c.BeginTrans()) return QStringLiteral("cannot begin a transaction");
    // `WriteRows` leaves 林权证编号 and 合同编号 in 林户图斑 unset; the next two steps group by these columns
    // and so depend on this call.
    for (const Household& h : mHouseholds) mFunction::GroupHouseholdCertificates(h.id);
    return c.CommitTrans() ? QString() : QStringLiteral("cannot commit the regroup");
  }

  // Certificates taken in the order of their first patch: of each ten, two
  // submitted, one approved, three printed, one cancelled, the rest left in
  // application. Numbers are written directly as "year_n".
  QString MoveCertificates() {
    ado::Recordset rs;
    if (!myDbProject().Query(QStringLiteral("select 林权证编号, min(图斑编号) from 林户图斑 "
                                            "group by 林权证编号 order by 2"),
                             rs, true))
      return QStringLiteral("cannot read the certificates");
    // All ids are read before the first update, so that no row changes while the recordset is
    // being walked.
    QStringList ids;
    for (; !rs.Eof(); rs.MoveNext()) ids << rs.Fields(0).Value().toString();
    ado::Connection& c = myDbProject().Connection;
    if (!c.BeginTrans()) return QStringLiteral("cannot begin a transaction");
    bool ok = true;
    int numbered = 0;
    const QDate base(2025, 3, 1);
    for (int k = 0; k < ids.size() && ok; ++k) {
      // 0 and 1 stop as submitted, 2 as approved, 3 to 5 as printed, 6 as cancelled, and 7 to 9
      // are skipped. A certificate passes through each earlier state, so its earlier fields are
      // filled as well.
      const int stage = k % 10;
      if (stage > 6) continue;
      const QDate submitted = base.addDays(Below(200));
      ok = Exec(QStringLiteral("update 林权证 set 状态='待审批', 经办人=?, 经办人日期=? where 编号=?"),
                {QStringLiteral("王建国"), submitted, ids[k]});
      if (stage < 2 || !ok) continue;
      // At least one day lies between the steps, so the dates of a certificate are in order.
      const QDate approved = submitted.addDays(1 + Below(20));
      // Counts only certificates that reach approval, five in each ten, so the numbers have no
      // gaps. The count is not restarted by year, and need not be: at most 199 + 20 days after
      // `base` is still the same year.
      ++numbered;
      ok = Exec(QStringLiteral("update 林权证 set 状态='待打印', 林权证字号=?, 负责人=?, 负责人日期=? "
                               "where 编号=?"),
                {QStringLiteral("%1_%2").arg(approved.year()).arg(numbered), QStringLiteral("李志成"),
                 approved, ids[k]});
      if (stage < 3 || !ok) continue;
      const QDate printed = approved.addDays(1 + Below(20));
      // A cancelled certificate gets a print number and an issue date too, as one that was printed
      // first.
      ok = Exec(QStringLiteral("update 林权证 set 状态=?, 印刷编号=?, 发证日期=? where 编号=?"),
                {stage == 6 ? QStringLiteral("注销") : QStringLiteral("正常"),
                 QStringLiteral("%1").arg(numbered, 8, 10, QLatin1Char('0')), printed, ids[k]});
    }
    if (!ok) {
      c.RollbackTrans();
      return QStringLiteral("a certificate could not be moved on");
    }
    return c.CommitTrans() ? QString() : QStringLiteral("cannot commit the certificates");
  }

  // The contracts' rights, registration type and term, then what 设置小班四至
  // and 同步属性 leave: 调查.四至 from the features, the register's values in
  // the fields of both layers.
  QString FillContractsAndLayers() {
    // Each contract with its first patch, whose id decides its start (the
    // contract ids are the regroup's own).
    ado::Recordset rs;
    if (!myDbProject().Query(QStringLiteral("select 合同编号, min(图斑编号) from 林户图斑 "
                                            "group by 合同编号 order by 2"),
                             rs, true))
      return QStringLiteral("cannot read the contracts");
    std::vector<std::pair<QString, QString>> contracts;
    for (; !rs.Eof(); rs.MoveNext())
      contracts.emplace_back(rs.Fields(0).Value().toString(), rs.Fields(1).Value().toString());
    ado::Connection& c = myDbProject().Connection;
    if (!c.BeginTrans()) return QStringLiteral("cannot begin a transaction");
    bool ok = true;
    for (const auto& [id, patch] : contracts) {
      // Hashing the first patch's id instead of drawing from `mRng` makes the start independent of
      // the order and the ids that the regroup produced.
      const QDate start = QDate(2024, 1, 1).addDays(qint64(Mix(mO.seed ^ qHash(patch)) % 365));
      const int years = 30;
      // The last day is included in the term, hence the day taken off: a start on 1 January 2024
      // ends on 31 December 2053.
      ok = ok && Exec(QStringLiteral("update 合同 set 林地所有权='否', 林地使用权='是', 森林或林木所有权='是', "
                                     "森林或林木使用权='是', 登记类型='初始', 使用起期=?, 使用期=?, "
                                     "使用止期=? where 编号=?"),
                      {start, years, start.addYears(years).addDays(-1), id});
    }
    if (!ok) {
      c.RollbackTrans();
      return QStringLiteral("a contract could not be written");
    }
    // Committed before the layers are touched; if a step below fails, the contract rows remain.
    if (!c.CommitTrans()) return QStringLiteral("cannot commit the contracts");

    mo::DataConnection dc;
    dc.SetDatabase(mFolder);
    if (!dc.Connect()) return QStringLiteral("cannot open the layers of ") + mFolder;
    mo::MapLayer polygons, lines;
    polygons.SetGeoDataset(dc.FindGeoDataset(QStringLiteral("林区")));
    lines.SetGeoDataset(dc.FindGeoDataset(QStringLiteral("林带")));
    dc.Disconnect();
    // These hand out pointers to the local layers, which must outlive `boundaries` and `sync`;
    // declaring them first ensures that.
    const auto polygonLayer = [&polygons]() -> mo::MapLayer* { return &polygons; };
    const auto lineLayer = [&lines]() -> mo::MapLayer* { return &lines; };
    frmFeatureSZ boundaries(polygonLayer, lineLayer);
    if (!boundaries.SetBoundaries(QString())) return QStringLiteral("cannot set the patches' 四至");
    frmFieldTB sync(polygonLayer, lineLayer);
    if (!sync.SyncLayerAttributes()) return QStringLiteral("cannot copy the register into the layers");
    return QString();
  }

  Options mO;
  std::mt19937_64 mRng;
  QString mFolder;
  // Minimum x, minimum y, maximum x, maximum y of the county's outline.
  double mBox[4] = {0, 0, 0, 0};
  std::vector<Household> mHouseholds;
  // Pairs of code and name, in the order of the codes.
  std::vector<std::pair<QString, QString>> mTownships, mVillages;
  std::vector<Cell> mCells;
  // The patch's number within its household, by patch id: set in `Assign`, written to 林户图斑 in
  // `WriteRows`.
  QHash<QString, int> mLinkNumber;
  std::unique_ptr<Partition> mPart;
  std::unique_ptr<CountyShape> mCounty;
};

}  // namespace

// Returns an empty string on success. `Run` closes the database only when it reaches its end, so
// the failing case is closed here. `phases` may be null.
QString Generate(const Options& options, std::vector<Phase>* phases) {
  Generator g(options);
  const QString error = g.Run(phases);
  if (!error.isEmpty()) myDbProject().CloseDataBase();
  return error;
}

}  // namespace county
