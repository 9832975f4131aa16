// Searches of a county-sized patch layer: 100,000 polygons of 20 to 200
// vertices (a jittered grid with wavy shared edges), written once through
// the shapefile writer. Measures opening the layer (connection, dataset and
// the first load of its records), a search by 图斑编号 the first time (it
// builds the field index) and again, and a search at a point the first time
// (it builds the spatial index) and again. bench/bench-layer-search.sh runs
// ogrinfo on the same file beside it.
//
// Also deleting 5,000 of the patches by 图斑编号 through the map helper
// (MoNormal::DeleteFeatures: searches of 20 ids, then one write of the
// layer's files), each run on a fresh copy of the file set, and what one
// write of the layer after deleting 20 patches costs.
//
// The file goes to $BENCH_LAYER_DIR/county.shp when that is set (kept, and
// reused when it is there), else to a temporary folder. The patch id and the
// point searched for are printed and stored in the output's context.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "map/core/MoNormal.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"

namespace {

constexpr int kCols = 400;
constexpr int kRows = 250;  // 100,000 patches
constexpr double kCell = 150.0;
constexpr double kX0 = 500000.0 - kCols * kCell / 2;
constexpr double kY0 = 4500000.0 - kRows * kCell / 2;
constexpr int kCentreCol = kCols / 2;
constexpr int kCentreRow = kRows / 2;

QString gFolder;
const QString kName = QStringLiteral("county");

QString PatchId(int k) { return QStringLiteral("TB%1").arg(k, 6, 10, QLatin1Char('0')); }
int PatchIndex(int col, int row) { return row * kCols + col; }
// The middle of the centre patch's cell: inside that patch.
double CentreX() { return kX0 + (kCentreCol + 0.5) * kCell; }
double CentreY() { return kY0 + (kCentreRow + 0.5) * kCell; }

std::uint64_t Mix(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
double U01(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  return (Mix(Mix(Mix(a) ^ b) ^ c) >> 11) * (1.0 / 9007199254740992.0);
}

struct P {
  double x, y;
};

P Corner(int i, int j) {
  const double amp = 0.2 * kCell;
  return {kX0 + i * kCell + (U01(1, i, j) - 0.5) * 2 * amp,
          kY0 + j * kCell + (U01(2, i, j) - 0.5) * 2 * amp};
}

// The inner vertices of an edge from corner (i, j) along x (horizontal) or
// y, in that direction: 4 to 48 of them, mostly few, on a gentle wave. Both
// patches of an edge use the same vertices.
std::vector<P> Edge(bool horizontal, int i, int j) {
  const P a = Corner(i, j);
  const P b = horizontal ? Corner(i + 1, j) : Corner(i, j + 1);
  const std::uint64_t key = (std::uint64_t(horizontal) << 40) ^ (std::uint64_t(i) << 20) ^ j;
  const double u = U01(3, key, 0);
  const int n = 4 + static_cast<int>(44.0 * u * u);
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  const double nx = -dy / len, ny = dx / len;
  const double amp = 0.04 * U01(4, key, 0), freq = 0.5 + 2.0 * U01(5, key, 0);
  const double phase = 6.283 * U01(6, key, 0);
  std::vector<P> out;
  out.reserve(n);
  for (int k = 1; k <= n; ++k) {
    const double t = double(k) / (n + 1);
    const double d = amp * len * std::sin(M_PI * t) * std::sin(6.2831853 * freq * t + phase);
    out.push_back({a.x + t * dx + nx * d, a.y + t * dy + ny * d});
  }
  return out;
}

// The clockwise ring of cell (i, j), closed: up the left edge, right along
// the top, down the right edge and back along the bottom.
mo::shp::Geometry Cell(int i, int j) {
  mo::shp::Geometry g;
  g.shapeType = mo::moShapeTypePolygon;
  g.parts = {0};
  auto add = [&g](const P& p) {
    g.xy.push_back(p.x);
    g.xy.push_back(p.y);
  };
  add(Corner(i, j));
  for (const P& p : Edge(false, i, j)) add(p);
  add(Corner(i, j + 1));
  for (const P& p : Edge(true, i, j + 1)) add(p);
  add(Corner(i + 1, j + 1));
  const std::vector<P> right = Edge(false, i + 1, j);
  for (auto it = right.rbegin(); it != right.rend(); ++it) add(*it);
  add(Corner(i + 1, j));
  const std::vector<P> bottom = Edge(true, i, j);
  for (auto it = bottom.rbegin(); it != bottom.rend(); ++it) add(*it);
  add(Corner(i, j));
  g.ComputeBox();
  return g;
}

double RingArea(const mo::shp::Geometry& g) {
  double s = 0;
  const int n = g.VertexCount();
  for (int k = 0; k + 1 < n; ++k)
    s += g.xy[2 * k] * g.xy[2 * k + 3] - g.xy[2 * k + 2] * g.xy[2 * k + 1];
  return std::abs(s) / 2;
}

bool WriteCounty(const QString& shp) {
  mo::TableDesc desc;
  desc.SetFieldCount(4);
  desc.SetFieldName(0, QStringLiteral("图斑编号"));
  desc.SetFieldType(0, mo::moString);
  desc.SetFieldLength(0, 40);
  desc.SetFieldName(1, QStringLiteral("小班号"));
  desc.SetFieldType(1, mo::moString);
  desc.SetFieldLength(1, 10);
  desc.SetFieldName(2, QStringLiteral("面积"));
  desc.SetFieldType(2, mo::moDouble);
  desc.SetFieldPrecision(2, 16);
  desc.SetFieldScale(2, 4);
  desc.SetFieldName(3, QStringLiteral("林地权属"));
  desc.SetFieldType(3, mo::moString);
  desc.SetFieldLength(3, 10);
  auto table = mo::shp::MakeTable(desc);
  if (!table) return false;

  mo::shp::FileSet set;
  set.shapeType = mo::moShapeTypePolygon;
  set.fileShapeType = 5;
  set.table = *table;
  set.shapes.reserve(kCols * kRows);
  const QByteArray blank = set.table.BlankRecord();
  set.table.records.reserve(qsizetype(kCols) * kRows * blank.size());
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kCols; ++i) {
      const int k = PatchIndex(i, j);
      set.shapes.push_back(Cell(i, j));
      QByteArray rec = blank;
      const QVariant values[] = {
          PatchId(k), QString::number(k % 1000 + 1),
          RingArea(set.shapes.back()) / 10000.0,  // hectares
          U01(7, i / 20, j / 20) < 0.3 ? QStringLiteral("国有") : QStringLiteral("集体")};
      for (int f = 0; f < 4; ++f)
        if (!mo::shp::Encode(set.table, f, values[f], rec.data())) return false;
      set.table.records.append(rec);
    }
  }
  QString error;
  if (!mo::shp::Write(shp, set, &error)) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(shp), qPrintable(error));
    return false;
  }
  return true;
}

// An open layer of the county with its records loaded.
struct Opened {
  mo::DataConnection connection;
  mo::MapLayer layer;
  std::shared_ptr<mo::Recordset> records;
};

std::unique_ptr<Opened> Open() {
  auto o = std::make_unique<Opened>();
  o->connection.SetDatabase(gFolder);
  if (!o->connection.Connect()) return nullptr;
  auto ds = o->connection.FindGeoDataset(kName);
  if (!ds) return nullptr;
  o->layer.SetGeoDataset(ds);
  o->records = ds->Records();
  if (!o->records || o->records->Count() != kCols * kRows) return nullptr;
  return o;
}

QString IdExpression() {
  return QStringLiteral("图斑编号 = '%1'").arg(PatchId(PatchIndex(kCentreCol, kCentreRow)));
}

std::shared_ptr<mo::Recordset> SearchId(const mo::MapLayer& layer) {
  return layer.SearchExpression(IdExpression());
}

std::shared_ptr<mo::Recordset> SearchPoint(const mo::MapLayer& layer) {
  return layer.SearchByDistance(mo::Point(CentreX(), CentreY()), 0, QString());
}

bool FoundCentre(const std::shared_ptr<mo::Recordset>& rs) {
  return rs && rs->Count() == 1 && rs->Ids().front() == PatchIndex(kCentreCol, kCentreRow);
}

void BM_Open(benchmark::State& state) {
  for (auto _ : state) {
    auto o = Open();
    if (!o) {
      state.SkipWithError("cannot open the layer");
      break;
    }
    state.PauseTiming();
    o.reset();  // freeing the records is not part of opening
    state.ResumeTiming();
  }
}

// The first search of a freshly opened layer (which builds the index it
// needs) or every search after one that built it.
template <std::shared_ptr<mo::Recordset> (*Search)(const mo::MapLayer&)>
void BM_First(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto o = Open();
    if (!o) {
      state.SkipWithError("cannot open the layer");
      break;
    }
    state.ResumeTiming();
    auto rs = Search(o->layer);
    state.PauseTiming();
    if (!FoundCentre(rs)) {
      state.SkipWithError("the search did not find the centre patch");
      break;
    }
    rs.reset();
    o.reset();
    state.ResumeTiming();
  }
}

template <std::shared_ptr<mo::Recordset> (*Search)(const mo::MapLayer&)>
void BM_Repeated(benchmark::State& state) {
  auto o = Open();
  if (!o || !FoundCentre(Search(o->layer))) {
    state.SkipWithError("cannot open or search the layer");
    return;
  }
  for (auto _ : state) {
    const auto rs = Search(o->layer);
    benchmark::DoNotOptimize(rs.get());
  }
}

void BM_SearchExpressionFirst(benchmark::State& s) { BM_First<SearchId>(s); }
void BM_SearchExpressionRepeated(benchmark::State& s) { BM_Repeated<SearchId>(s); }
void BM_SearchByDistanceFirst(benchmark::State& s) { BM_First<SearchPoint>(s); }
void BM_SearchByDistanceRepeated(benchmark::State& s) { BM_Repeated<SearchPoint>(s); }

// A copy of the county's file set in its own folder, which goes with it.
struct Copy {
  QTemporaryDir dir;
  QString shp;
};

std::unique_ptr<Copy> CopyCounty() {
  auto c = std::make_unique<Copy>();
  if (!c->dir.isValid()) return nullptr;
  for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
    const QString from = gFolder + QStringLiteral("/") + kName + QLatin1String(ext);
    if (!QFileInfo::exists(from)) continue;
    if (!QFile::copy(from, c->dir.filePath(kName + QLatin1String(ext)))) return nullptr;
  }
  c->shp = c->dir.filePath(kName + QStringLiteral(".shp"));
  return c;
}

// Every 20th patch: 5,000 ids spread over the county.
QStringList DeleteIds() {
  QStringList ids;
  for (int k = 0; k < kCols * kRows; k += 20) ids << PatchId(k);
  return ids;
}

void BM_DeleteFeatures(benchmark::State& state) {
  const QStringList ids = DeleteIds();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Copy> copy = CopyCounty();
    std::optional<mo::MapLayer> layer = copy ? myMoNormal().PathToLayer(copy->shp) : std::nullopt;
    // The records are read, as they are once a layer is on a map.
    if (!layer || !layer->Records() || layer->Records()->Count() != kCols * kRows) {
      state.SkipWithError("cannot copy or open the layer");
      break;
    }
    state.ResumeTiming();
    myMoNormal().DeleteFeatures(*layer, ids, QStringLiteral("图斑编号"));
    state.PauseTiming();
    const auto left = layer->Records();
    if (left->Count() != kCols * kRows - ids.size() || left->Store()->Dirty()) {
      state.SkipWithError("the patches were not deleted and written");
      break;
    }
    layer.reset();
    copy.reset();
    state.ResumeTiming();
  }
  state.counters["ids"] = double(ids.size());
}

// One write of the layer's files after 20 patches went (what writing after
// each search of DeleteFeatures would cost, 250 times for 5,000 ids).
void BM_CommitAfterTwentyDeleted(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Copy> copy = CopyCounty();
    std::optional<mo::MapLayer> layer = copy ? myMoNormal().PathToLayer(copy->shp) : std::nullopt;
    if (!layer) {
      state.SkipWithError("cannot copy or open the layer");
      break;
    }
    const QStringList searches =
        MoNormal::DeleteFeatureSearches(DeleteIds().mid(0, 20), QStringLiteral("图斑编号"));
    auto found = layer->SearchExpression(searches.front());
    for (; found && !found->Eof(); found->MoveNext()) found->Delete();
    state.ResumeTiming();
    const bool written = found && found->StopEditing();
    state.PauseTiming();
    if (!written) {
      state.SkipWithError("cannot write the layer");
      break;
    }
    found.reset();
    layer.reset();
    copy.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SearchExpressionFirst)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SearchExpressionRepeated)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SearchByDistanceFirst)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SearchByDistanceRepeated)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DeleteFeatures)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CommitAfterTwentyDeleted)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The map helper shows its progress window: widgets on the offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir temp;
  gFolder = qEnvironmentVariableIsSet("BENCH_LAYER_DIR") ? qEnvironmentVariable("BENCH_LAYER_DIR")
                                                         : temp.path();
  QDir().mkpath(gFolder);
  const QString shp = gFolder + QStringLiteral("/") + kName + QStringLiteral(".shp");
  if (!QFileInfo::exists(shp) && !WriteCounty(shp)) return 1;

  const QString id = PatchId(PatchIndex(kCentreCol, kCentreRow));
  const QString point = QStringLiteral("%1 %2").arg(CentreX(), 0, 'f', 3).arg(CentreY(), 0, 'f', 3);
  std::fprintf(stderr, "layer=%s id=%s point=%s\n", qPrintable(shp), qPrintable(id),
               qPrintable(point));
  benchmark::AddCustomContext("layer", shp.toStdString());
  benchmark::AddCustomContext("patch_id", id.toStdString());
  benchmark::AddCustomContext("point", point.toStdString());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
