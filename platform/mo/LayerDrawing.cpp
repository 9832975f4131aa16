#include "platform/mo/LayerDrawing.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/mo/DrawBands.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/LabelPlacement.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ProjectedGeometries.h"
#include "platform/mo/SymbolPainter.h"
#include "platform/vb/Conversion.h"

namespace mo {

using draw::Affine;
using draw::GeometryPainter;
using draw::Kind;
using draw::Style;

// --- MapView

double MapView::PixelsPerUnit() const {
  if (extent.IsEmpty()) return 0;
  const double w = extent.Width(), h = extent.Height();
  double ppu = 0;
  if (w > 0) ppu = device.width() / w;
  if (h > 0) {
    const double k = device.height() / h;
    ppu = ppu > 0 ? std::min(ppu, k) : k;
  }
  return ppu > 0 && std::isfinite(ppu) ? ppu : 0;
}

QPointF MapView::ToDevice(double x, double y) const { return Affine::Of(*this).Map(x, y); }

Point MapView::ToMap(const QPointF& p) const {
  const Affine a = Affine::Of(*this);
  if (a.sx == 0) return extent.Center();
  return Point((p.x() - a.tx) / a.sx, (p.y() - a.ty) / a.sy);
}

namespace {

// Areas (fill and outline) are drawn without antialiasing, as the map
// control always drew them: on a map of many small patches smoothing about
// doubles the frame time and blurs the edges that neighbours share. Lines,
// markers and texts are smoothed.
constexpr bool kSmoothAreas = false;
// Nested groups deeper than this are taken for a group that holds itself.
constexpr int kMaxGroupDepth = 8;
// The rows of an item that draws nothing.
constexpr double kNowhere = std::numeric_limits<double>::quiet_NaN();
// Dots of one feature of a dot-density renderer, at most.
constexpr int kMaxDotsPerFeature = 20000;

Kind KindOf(int shapeType) {
  switch (shapeType) {
    case moShapeTypePoint:
    case moShapeTypeMultipoint:
      return Kind::Marker;
    case moShapeTypeLine:
      return Kind::Line;
    default:
      return Kind::Area;
  }
}

// Asks the processor for a geometry's record and its first vertices
// before they are drawn: the records of one class of a thematic map lie
// scattered over memory, and waiting for each of them in turn costs a good
// part of the frame.
void Prefetch(const shp::Geometry& g) {
  const char* at = reinterpret_cast<const char*>(&g);
  __builtin_prefetch(at);
  __builtin_prefetch(at + sizeof(shp::Geometry) - 1);
}
void PrefetchVertices(const shp::Geometry& g) {
  const char* xy = reinterpret_cast<const char*>(g.xy.data());
  const size_t bytes = std::min<size_t>(g.xy.size() * sizeof(double), 256);
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(xy + at);
}

// Draws geometries with one symbol, preparing its pen and brush once for
// each kind of shape met.
class SymbolDrawer {
 public:
  SymbolDrawer(QPainter& p, const MapView& v, GeometryPainter& gp, const Symbol& s)
      : mP(p), mV(v), mGp(gp), mSymbol(s) {}
  ~SymbolDrawer() {
    Finish();
    mGp.FillOutlines(nullptr);
    mGp.WriteDirectly(false);
  }

  void Draw(const shp::Geometry& g) {
    if (g.IsNull() || g.VertexCount() == 0) return;
    const Kind kind = KindOf(g.shapeType);
    const Style& style = Use(kind);
    if (!style.Visible()) return;
    switch (kind) {
      case Kind::Marker:
        mGp.Markers(g, style);
        break;
      case Kind::Line:
        mGp.Outline(g, false);
        break;
      case Kind::Area:
        mGp.Area(g);
        break;
    }
  }

  void Finish() {
    if (mCurrent) mGp.FlushDots(mStyles[size_t(*mCurrent)]->DotColor());
  }

 private:
  const Style& Use(Kind kind) {
    const int k = int(kind);
    if (!mStyles[size_t(k)]) mStyles[size_t(k)].emplace(mSymbol, kind, mV);
    if (mCurrent != k) {
      Finish();
      mCurrent = k;
      const Style& s = *mStyles[size_t(k)];
      s.Apply(mP);
      mP.setRenderHint(QPainter::Antialiasing, kind != Kind::Area || kSmoothAreas);
      // Wide mitred outlines of areas are filled as the area their pen
      // covers, which is sooner than stroking them.
      mGp.FillOutlines(nullptr);
      if (kind == Kind::Area && s.MitredPen() && mGp.FillOutlines(s.MitredPen()))
        mP.setPen(Qt::NoPen);
      // Areas are written straight into an image where they can be.
      mGp.WriteDirectly(kind == Kind::Area);
    }
    return *mStyles[size_t(k)];
  }

  QPainter& mP;
  const MapView& mV;
  GeometryPainter& mGp;
  const Symbol& mSymbol;
  std::array<std::optional<Style>, 3> mStyles;
  std::optional<int> mCurrent;
};

// The value of a field as the renderers compare and write it: text without
// its trailing blanks.
QString ValueText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QString();
  QString s;
  if (v.typeId() == QMetaType::QDate)
    s = v.toDate().toString(Qt::ISODate);
  else
    s = v.toString();
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
  s.truncate(n);
  return s;
}

// The value of a field as a value map compares it: a text without its
// trailing blanks, any other value as the system writes it as text (CStr:
// dates "2024/1/5", Booleans "True"), as the windows that list the values
// write them.
QString ValueKey(const QVariant& v) {
  if (!v.isValid() || v.isNull() || v.typeId() == QMetaType::QString) return ValueText(v);
  QString s = vb::CStr(v);
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
  s.truncate(n);
  return s;
}

bool NumberOf(const QVariant& v, double* out) {
  if (!v.isValid() || v.isNull()) return false;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

// The map area the device shows (more than the extent when the extent was
// not fitted to the device's shape).
Rectangle VisibleArea(const MapView& v) {
  const Point a = v.ToMap(v.device.topLeft()), b = v.ToMap(v.device.bottomRight());
  return Rectangle(a.X(), a.Y(), b.X(), b.Y());
}

Rectangle Grown(const Rectangle& r, double by) {
  return Rectangle(r.MinX() - by, r.MaxY() + by, r.MaxX() + by, r.MinY() - by);
}

// The extent of `r` carried from one system into another, from points
// along its edges; empty when none can be carried.
Rectangle ExtentIn(const Rectangle& r, const CoordSys& from, const CoordSys& to) {
  constexpr int kSteps = 8;
  std::vector<double> xs, ys;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = double(i) / kSteps;
    const double x = r.MinX() + t * r.Width(), y = r.MinY() + t * r.Height();
    xs.insert(xs.end(), {x, x, r.MinX(), r.MaxX()});
    ys.insert(ys.end(), {r.MinY(), r.MaxY(), y, y});
  }
  TransformXY(from, to, xs.data(), ys.data(), xs.size());
  Rectangle out;
  for (size_t i = 0; i < xs.size(); ++i) {
    if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
    out = out.Union(Rectangle(xs[i], ys[i], xs[i], ys[i]));
  }
  return out;
}

// The records of a layer that a draw shows, with their geometries in the
// map's system.
class LayerSource {
 public:
  LayerSource(const MapLayer& layer, const CoordSys& mapCs, const MapView& v) {
    const std::shared_ptr<GeoDataset> ds = layer.GeoDataset();
    if (!ds) return;
    mStore = ds->Store();
    if (!mStore) return;
    const CoordSys layerCs = layer.CoordinateSystem();
    const bool carry = !layerCs.IsNothing() && !mapCs.IsNothing() && layerCs.IsDefined() &&
                       mapCs.IsDefined() && !CompareCoordSys(layerCs, mapCs);
    // Markers and outlines of records just outside still reach in.
    const double margin = (KindOf(mStore->ShapeType()) == Kind::Marker ? 32 : 2) / v.PixelsPerUnit();
    const Rectangle view = Grown(VisibleArea(v), margin);
    if (!carry) {
      mIds = layer.IdsIn(view);
      return;
    }
    Rectangle query = ExtentIn(view, mapCs, layerCs);
    if (query.IsEmpty()) query = mStore->Extent();
    std::vector<int> ids = layer.IdsIn(query);
    mStore->ReadShapes(ids);  // side by side, before they are carried over
    mProjected = draw::ProjectedGeometries::For(mStore, layerCs, mapCs);
    mProjected->Update(ids);
    for (int fid : ids) {
      const shp::Geometry& g = mProjected->Of(fid);
      if (g.IsNull()) continue;
      if (g.xmax < view.MinX() || g.xmin > view.MaxX() || g.ymax < view.MinY() ||
          g.ymin > view.MaxY())
        continue;
      mIds.push_back(fid);
    }
  }

  bool Ok() const { return bool(mStore); }
  const FeatureStore& Store() const { return *mStore; }
  const std::vector<int>& Ids() const { return mIds; }
  const shp::Geometry& Of(int fid) const {
    return mProjected ? mProjected->Of(fid) : mStore->GeometryOf(fid);
  }
  // The store's geometries are read as they are drawn, not kept (a big
  // layer, not carried into another system).
  bool Streamed() const { return !mProjected && mStore->DrawsFromFiles(); }
  // The shapes of every record shown read into the store side by side, for
  // the passes that look them up by Of (classes, dots, charts, labels).
  void ReadAll() const {
    if (!mProjected) mStore->ReadShapes(mIds);
  }

 private:
  std::shared_ptr<FeatureStore> mStore;
  std::shared_ptr<draw::ProjectedGeometries> mProjected;
  std::vector<int> mIds;
};

struct LabelJob {
  QString field;
  TextSymbol symbol;
  bool allowDuplicates = false;
  bool placed = false;  // a label placer: no overlaps
  bool fitted = false;  // polygon labels only where they fit
};

// A label that made it onto the map.
struct PlacedLabel {
  QPointF at;
  QString text;
  int style;  // in LayerPass::mTextStyles
  draw::TextLayout layout;
  QRectF box;
};

// One DrawLayer call: the shapes by renderer, then the labels. What is
// drawn is first gathered as parts, each a run of items drawn in order
// with the painter rows each item reaches; then the parts are drawn, on
// large maps band by band at the same time (DrawBands.h).
class LayerPass {
 public:
  LayerPass(QPainter& p, const MapView& v, const MapLayer& layer, const LayerSource& src)
      : mP(p), mV(v), mLayer(layer), mSrc(src), mA(Affine::Of(v)) {}

  void Run() {
    Render(mLayer.Renderer().get(), true, 0);
    PlaceLabels();
    qint64 work = 0;
    for (const Part& part : mParts) work += part.work > 0 ? part.work : qint64(part.rows.size());
    const draw::Bands bands(mP, int(std::min<qint64>(work, std::numeric_limits<int>::max())));
    const int n = bands.Count();
    if (n == 1) {
      std::vector<int> all;
      for (const Part& part : mParts) {
        all.resize(part.rows.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
        if (!all.empty()) part.draw(mP, all);
      }
      return;
    }
    // Each band picks the items of each part that reach into it, in order,
    // at the same time as the others.
    bands.Run([&](QPainter& p, int b) {
      std::vector<int> mine;
      for (const Part& part : mParts) {
        mine.clear();
        for (size_t i = 0; i < part.rows.size(); ++i)
          if (bands.Reaches(part.rows[i].first, part.rows[i].second, b)) mine.push_back(int(i));
        if (!mine.empty()) part.draw(p, mine);
      }
    });
  }

 private:
  // Items drawn in order, each reaching painter rows [first, second];
  // `work` weighs them (vertices of shapes, else one an item).
  struct Part {
    std::vector<std::pair<double, double>> rows;
    qint64 work = 0;
    std::function<void(QPainter&, const std::vector<int>&)> draw;
  };

  void Render(const Renderer* r, bool top, int depth) {
    if (!r) {
      DrawAll(mLayer.Symbol());
    } else if (auto vm = dynamic_cast<const ValueMapRenderer*>(r)) {
      DrawValueMap(*vm);
    } else if (auto cb = dynamic_cast<const ClassBreaksRenderer*>(r)) {
      DrawClassBreaks(*cb);
    } else if (auto lr = dynamic_cast<const LabelRenderer*>(r)) {
      // Alone, a labelling renderer writes over the layer's own symbol.
      if (top) DrawAll(mLayer.Symbol());
      mLabels.push_back(
          LabelJob{lr->Field(), lr->Symbol(0), lr->AllowDuplicates(), false, lr->FittedText()});
    } else if (auto lp = dynamic_cast<const LabelPlacer*>(r)) {
      if (top) DrawAll(mLayer.Symbol());
      mLabels.push_back(
          LabelJob{lp->Field(), lp->DefaultSymbol(), lp->AllowDuplicates(), true, false});
    } else if (auto dd = dynamic_cast<const DotDensityRenderer*>(r)) {
      if (top) DrawAll(mLayer.Symbol());
      DrawDots(*dd);
    } else if (auto ch = dynamic_cast<const ChartRenderer*>(r)) {
      if (top) DrawAll(mLayer.Symbol());
      DrawCharts(*ch);
    } else if (auto gr = dynamic_cast<const GroupRenderer*>(r)) {
      if (depth >= kMaxGroupDepth) return;
      if (gr->DrawBackground()) DrawAll(mLayer.Symbol());
      for (int i = 0; i < gr->Count(); ++i) Render(gr->Item(i).get(), false, depth + 1);
    } else {
      DrawAll(mLayer.Symbol());
    }
  }

  int FieldIndex(const QString& name) const { return mSrc.Store().TableDesc().IndexOf(name); }

  // A part of n items drawn with symbol s, each item's rows found side by
  // side from the y range and vertices measure(i, &ymin, &ymax, &vertices)
  // gives (false: drawn nowhere), widened by how far the symbol reaches.
  template <class Measure>
  Part Measured(size_t n, const Symbol& s, const Measure& measure) const {
    double reach = 0;
    for (Kind kind : {Kind::Marker, Kind::Line, Kind::Area})
      reach = std::max(reach, Style(s, kind, mV).Reach());
    Part part;
    part.rows.resize(n);
    std::atomic<qint64> work{0};
    draw::InParallel(int(n), qint64(n), [&](int begin, int end) {
      qint64 vertices = 0;
      for (int i = begin; i < end; ++i) {
        double ymin = 0, ymax = 0;
        if (!measure(size_t(i), &ymin, &ymax, &vertices)) {
          part.rows[size_t(i)] = {kNowhere, kNowhere};
          continue;
        }
        const double y0 = ymax * mA.sy + mA.ty, y1 = ymin * mA.sy + mA.ty;
        part.rows[size_t(i)] = {std::min(y0, y1) - reach, std::max(y0, y1) + reach};
      }
      work += vertices;
    });
    part.work = work;
    return part;
  }

  // The records with one symbol.
  void DrawIds(const std::vector<int>& ids, const Symbol& s) {
    if (ids.empty()) return;
    // The geometries are looked up here, once (the store is not shared
    // between threads), so that the bands only read them; their rows are
    // found side by side.
    std::vector<const shp::Geometry*> shapes(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) shapes[i] = &mSrc.Of(ids[i]);
    Part part = Measured(ids.size(), s, [&](size_t i, double* ymin, double* ymax, qint64* n) {
      if (i + 8 < shapes.size()) Prefetch(*shapes[i + 8]);
      const shp::Geometry& g = *shapes[i];
      if (g.IsNull() || g.VertexCount() == 0) return false;
      *n += g.VertexCount();
      *ymin = g.ymin;
      *ymax = g.ymax;
      return true;
    });
    part.draw = [this, shapes = std::move(shapes), symbol = s](QPainter& p,
                                                              const std::vector<int>& items) {
      GeometryPainter gp(p, mV);
      SymbolDrawer d(p, mV, gp, symbol);
      const size_t n = items.size();
      for (size_t k = 0; k < n; ++k) {
        if (k + 4 < n) Prefetch(*shapes[size_t(items[k + 4])]);
        if (k + 2 < n) PrefetchVertices(*shapes[size_t(items[k + 2])]);
        d.Draw(*shapes[size_t(items[k])]);
      }
    };
    mParts.push_back(std::move(part));
  }

  // The records with one symbol, read from the store as they are drawn,
  // each band through a reader of its own, so that a redraw of the whole
  // layer keeps none of its shapes; the rows come from the records' boxes.
  void DrawRead(const std::vector<int>& ids, const Symbol& s) {
    if (ids.empty()) return;
    const FeatureStore& store = mSrc.Store();
    Part part = Measured(ids.size(), s, [&](size_t i, double* ymin, double* ymax, qint64* n) {
      const Rectangle box = store.ExtentOf(ids[i]);
      if (box.IsEmpty()) return false;
      *n += store.VerticesOf(ids[i]);
      *ymin = box.MinY();
      *ymax = box.MaxY();
      return true;
    });
    part.draw = [this, &store, ids, symbol = s](QPainter& p, const std::vector<int>& items) {
      GeometryPainter gp(p, mV);
      SymbolDrawer d(p, mV, gp, symbol);
      FeatureStore::GeometryReader reader(store);
      for (int k : items) d.Draw(reader.Of(ids[size_t(k)]));
    };
    mParts.push_back(std::move(part));
  }

  void DrawAll(const Symbol& s) {
    if (mSrc.Streamed()) {
      DrawRead(mSrc.Ids(), s);
    } else {
      mSrc.ReadAll();
      DrawIds(mSrc.Ids(), s);
    }
  }

  // The class of each record in the view by its value of `field`
  // (classOf: a class in [0, classes), else the record is not drawn), the
  // records read side by side; then the classes drawn in order, each with
  // its symbol. With `byStored`, records whose field holds the same bytes
  // are classed once (values that repeat: a value map's).
  void DrawClasses(int field, int classes, bool byStored,
                   const std::function<int(const QVariant&)>& classOf,
                   const std::function<const Symbol&(int)>& symbolOf) {
    const std::vector<int>& ids = mSrc.Ids();
    mSrc.ReadAll();
    std::vector<int> classOfId(ids.size());
    draw::InParallel(int(ids.size()), qint64(ids.size()), [&](int begin, int end) {
      FeatureStore::FieldReader reader(mSrc.Store(), field);
      // A few thousand stored values at most are kept.
      constexpr qsizetype kKept = 4096;
      QHash<QByteArray, int> known;
      for (int i = begin; i < end; ++i) {
        const int fid = ids[size_t(i)];
        int length = 0;
        const char* stored = byStored ? reader.Stored(fid, &length) : nullptr;
        if (!stored) {
          classOfId[size_t(i)] = classOf(reader.Value(fid));
          continue;
        }
        const QByteArray key = QByteArray::fromRawData(stored, length);
        const auto it = known.constFind(key);
        if (it != known.constEnd()) {
          classOfId[size_t(i)] = *it;
          continue;
        }
        const int c = classOf(reader.Value(fid));
        classOfId[size_t(i)] = c;
        if (known.size() < kKept) known.insert(QByteArray(stored, length), c);
      }
    });
    std::vector<std::vector<int>> groups(size_t(std::max(classes, 0)));
    for (size_t i = 0; i < ids.size(); ++i) {
      const int c = classOfId[i];
      if (c >= 0 && c < classes) groups[size_t(c)].push_back(ids[i]);
    }
    for (int c = 0; c < classes; ++c) DrawIds(groups[size_t(c)], symbolOf(c));
  }

  void DrawValueMap(const ValueMapRenderer& r) {
    const int field = FieldIndex(r.Field());
    QHash<QString, int> index;
    for (int i = 0; i < r.ValueCount(); ++i) {
      const QString key = ValueText(r.Value(i));
      if (!index.contains(key)) index.insert(key, i);
    }
    // Class 0 is the default symbol's, drawn first; value i is class i + 1.
    const int n = r.ValueCount();
    const int other = r.UseDefault() ? 0 : -1;
    DrawClasses(
        field, n + 1, true,
        [&](const QVariant& v) {
          const auto it = index.constFind(ValueKey(v));  // no field: no value
          return it != index.constEnd() ? *it + 1 : other;
        },
        [&](int c) -> const Symbol& { return c == 0 ? r.DefaultSymbol() : r.Symbol(c - 1); });
  }

  void DrawClassBreaks(const ClassBreaksRenderer& r) {
    const int field = FieldIndex(r.Field());
    if (field < 0) return;
    DrawClasses(
        field, r.BreakCount() + 1, false,
        [&](const QVariant& v) {
          double value;
          return NumberOf(v, &value) ? r.ClassOf(value) : -1;
        },
        [&](int c) -> const Symbol& { return r.Symbol(c); });
  }

  void DrawDots(const DotDensityRenderer& r) {
    const int field = FieldIndex(r.Field());
    if (field < 0 || !(r.DotValue() > 0)) return;
    mSrc.ReadAll();
    std::vector<QPointF> dots;
    for (int fid : mSrc.Ids()) {
      const shp::Geometry& g = mSrc.Of(fid);
      double value;
      if (g.shapeType != moShapeTypePolygon || g.VertexCount() < 3 ||
          !NumberOf(mSrc.Store().Value(fid, field), &value))
        continue;
      const double wanted = std::floor(value / r.DotValue());
      if (!(wanted >= 1)) continue;
      const int count = int(std::min<double>(wanted, kMaxDotsPerFeature));
      // The same dots for a record on every draw: the generator starts
      // from the record number.
      std::uint64_t state = 0x9E3779B97F4A7C15ull * std::uint64_t(fid + 1);
      auto next = [&state] {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return double((z ^ (z >> 31)) >> 11) / double(1ull << 53);
      };
      int placed = 0;
      for (long tries = 50L * count + 100; placed < count && tries > 0; --tries) {
        const double x = g.xmin + next() * (g.xmax - g.xmin);
        const double y = g.ymin + next() * (g.ymax - g.ymin);
        if (!draw::InsideArea(g, x, y)) continue;
        dots.push_back(mA.Map(x, y));
        ++placed;
      }
    }
    if (dots.empty()) return;
    const double size = std::max(1.0, draw::LineWidth(r.DotSize(), mV));
    QPen pen(ToQColor(r.DotColor()), size, Qt::SolidLine, Qt::SquareCap);
    if (r.DotSize() <= 1) pen.setWidthF(0);
    Part part;
    for (const QPointF& d : dots) part.rows.emplace_back(d.y() - size - 1, d.y() + size + 1);
    part.draw = [dots = std::move(dots), pen](QPainter& p, const std::vector<int>& items) {
      std::vector<QPointF> some;
      some.reserve(items.size());
      for (int i : items) some.push_back(dots[size_t(i)]);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(pen);
      p.drawPoints(some.data(), int(some.size()));
    };
    mParts.push_back(std::move(part));
  }

  struct Chart {
    QPointF at;
    std::vector<double> values;
    double total;
  };

  void DrawCharts(const ChartRenderer& r) {
    mSrc.ReadAll();
    std::vector<int> fields;
    std::vector<QColor> colors;
    for (int i = 0; i < r.FieldCount(); ++i) {
      const int f = FieldIndex(r.Field(i));
      if (f < 0) continue;
      fields.push_back(f);
      colors.push_back(ToQColor(r.Color(i)));
    }
    if (fields.empty()) return;
    const FeatureStore& store = mSrc.Store();
    // Bars are measured against the largest value on the whole layer, so
    // that a bar keeps its height whatever part of the map is shown.
    double largest = 0;
    const bool bars = r.ChartType() == moBar;
    if (bars) {
      for (int fid : store.LiveIds())
        for (int f : fields) {
          double value;
          if (NumberOf(store.Value(fid, f), &value)) largest = std::max(largest, value);
        }
    }
    const double size = mV.PointsToPixels(r.Size());
    const double barWidth = mV.PointsToPixels(r.BarWidth());
    std::vector<Chart> charts;
    for (int fid : mSrc.Ids()) {
      double x, y;
      if (!draw::AnchorOf(mSrc.Of(fid), &x, &y)) continue;
      Chart c{mA.Map(x, y), std::vector<double>(fields.size()), 0};
      for (size_t i = 0; i < fields.size(); ++i) {
        double value = 0;
        c.values[i] = NumberOf(store.Value(fid, fields[i]), &value) && value > 0 ? value : 0;
        c.total += c.values[i];
      }
      if (c.total <= 0 || (bars && largest <= 0)) continue;
      charts.push_back(std::move(c));
    }
    if (charts.empty()) return;
    Part part;
    for (const Chart& c : charts) part.rows.emplace_back(c.at.y() - size - 2, c.at.y() + size + 2);
    const QPen pen(Qt::black, draw::LineWidth(1, mV));
    part.draw = [charts = std::move(charts), colors = std::move(colors), bars, largest, size,
                 barWidth, pen](QPainter& p, const std::vector<int>& items) {
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(pen);
      for (int k : items) {
        const Chart& c = charts[size_t(k)];
        const size_t n = c.values.size();
        if (bars) {
          double left = c.at.x() - barWidth * double(n) / 2;
          for (size_t i = 0; i < n; ++i, left += barWidth) {
            const double h = size * c.values[i] / largest;
            if (h <= 0) continue;
            p.setBrush(colors[i]);
            p.drawRect(QRectF(left, c.at.y() - h, barWidth, h));
          }
        } else {
          const QRectF box(c.at.x() - size / 2, c.at.y() - size / 2, size, size);
          // Slices clockwise from twelve o'clock, in field order.
          double start = 90.0;
          for (size_t i = 0; i < n; ++i) {
            if (c.values[i] <= 0) continue;
            const double span = -360.0 * c.values[i] / c.total;
            p.setBrush(colors[i]);
            p.drawPie(box, int(std::lround(start * 16)), int(std::lround(span * 16)));
            start += span;
          }
        }
      }
    };
    mParts.push_back(std::move(part));
  }

  // Where the labels go, in the order they are written: a placer's label
  // only where it overlaps none placed before.
  void PlaceLabels() {
    if (mLabels.empty()) return;
    mSrc.ReadAll();
    draw::LabelSpace space(mV.device);
    std::vector<PlacedLabel> placed;
    for (const LabelJob& job : mLabels) {
      const int field = FieldIndex(job.field);
      if (field < 0) continue;
      const draw::TextStyle ts = draw::PrepareText(job.symbol, mV);
      if (!ts.ok) continue;
      const int style = int(mTextStyles.size());
      mTextStyles.push_back(ts);
      // The records with a text, with their anchors (found side by side).
      struct Candidate {
        const shp::Geometry* g;
        QString text;
        bool anchored;
        QPointF anchor;
      };
      std::vector<Candidate> candidates;
      qint64 vertices = 0;
      for (int fid : mSrc.Ids()) {
        QString text = ValueText(mSrc.Store().Value(fid, field));
        if (text.isEmpty()) continue;
        const shp::Geometry& g = mSrc.Of(fid);
        vertices += g.VertexCount();
        candidates.push_back(Candidate{&g, std::move(text), false, QPointF()});
      }
      draw::InParallel(int(candidates.size()), vertices, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
          Candidate& c = candidates[size_t(i)];
          double x, y;
          c.anchored = draw::AnchorOf(*c.g, &x, &y);
          if (c.anchored) c.anchor = mA.Map(x, y);
        }
      });
      const QFontMetricsF fm(ts.font, mP.device());
      // Shaping a text is most of the work of a label: where even a box
      // narrower than any the text can take finds every place around its
      // anchor taken, the text is left out unshaped. (Only where the places
      // stay inside the wider box: centred, unrotated texts.)
      draw::NarrowestWidth narrowest(fm);
      const bool quick = job.placed && ts.hAlign == moAlignCenter && ts.rotation == 0;
      QSet<QString> written;
      for (Candidate& c : candidates) {
        if ((!job.allowDuplicates && written.contains(c.text)) || !c.anchored) continue;
        const shp::Geometry& g = *c.g;
        const QPointF anchor = c.anchor;
        const draw::AnchorKind kind = g.shapeType == moShapeTypeLine      ? draw::AnchorKind::Line
                                      : g.shapeType == moShapeTypePolygon ? draw::AnchorKind::Area
                                                                          : draw::AnchorKind::Point;
        const double gap = kind == draw::AnchorKind::Point ? mV.PointsToPixels(3) : 1;
        if (quick) {
          const double w = narrowest.Of(c.text);
          if (w > 0) {
            const draw::TextLayout n = draw::LayoutWidth(fm, w, ts.hAlign, ts.vAlign);
            bool free = false;
            for (const QPointF& off : draw::CandidateOffsets(kind, w, n.box.height(), gap)) {
              const QRectF box = draw::PlacedBox(n, 0, anchor + off);
              if (!box.intersects(mV.device) || !space.Overlaps(box)) {
                free = true;
                break;
              }
            }
            if (!free) continue;
          }
        }
        const draw::TextLayout l = draw::LayoutText(fm, c.text, ts.hAlign, ts.vAlign);
        QPointF at = anchor;
        QRectF box;
        if (job.placed) {
          bool found = false;
          for (const QPointF& off :
               draw::CandidateOffsets(kind, l.box.width(), l.box.height(), gap)) {
            box = draw::PlacedBox(l, ts.rotation, anchor + off);
            if (!box.intersects(mV.device) || space.Overlaps(box)) continue;
            space.Add(box);
            at = anchor + off;
            found = true;
            break;
          }
          if (!found) continue;
        } else {
          box = draw::PlacedBox(l, ts.rotation, anchor);
          if (!box.intersects(mV.device)) continue;
          if (job.fitted && g.shapeType == moShapeTypePolygon &&
              !mA.MapBox(g.xmin, g.ymin, g.xmax, g.ymax).contains(box))
            continue;
        }
        written.insert(c.text);
        placed.push_back(PlacedLabel{at, std::move(c.text), style, l, box});
      }
    }
    if (placed.empty()) return;
    Part part;
    // Glyphs may stand a little past the font's ascent and descent.
    for (const PlacedLabel& l : placed) {
      const double m = l.box.height() / 2 + 2;
      part.rows.emplace_back(l.box.top() - m, l.box.bottom() + m);
      part.work += l.text.size();
    }
    part.draw = [this, placed = std::move(placed)](QPainter& p, const std::vector<int>& items) {
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setRenderHint(QPainter::TextAntialiasing, true);
      p.setBrush(Qt::NoBrush);
      // Fonts of this band's own, as fonts are not shared between threads.
      std::vector<draw::TextStyle> styles = mTextStyles;
      for (draw::TextStyle& s : styles) s.font.setPixelSize(s.font.pixelSize());
      for (int i : items) {
        const PlacedLabel& l = placed[size_t(i)];
        draw::DrawLaidOutText(p, l.at, l.text, styles[size_t(l.style)], l.layout);
      }
    };
    mParts.push_back(std::move(part));
  }

  QPainter& mP;
  const MapView& mV;
  const MapLayer& mLayer;
  const LayerSource& mSrc;
  const Affine mA;
  std::vector<LabelJob> mLabels;
  std::vector<draw::TextStyle> mTextStyles;
  std::vector<Part> mParts;
};

bool Drawable(const MapView& v) { return v.PixelsPerUnit() > 0 && !v.device.isEmpty(); }

}  // namespace

// --- Public drawing

void DrawShape(QPainter& p, const MapView& v, const ShapeRef& shape, const Symbol& symbol) {
  shp::Geometry g;
  if (!Drawable(v) || !draw::ToGeometry(shape, &g)) return;
  p.save();
  GeometryPainter gp(p, v);
  {
    SymbolDrawer d(p, v, gp, symbol);
    d.Draw(g);
  }
  p.restore();
}

void DrawShapes(QPainter& p, const MapView& v, const std::vector<DrawItem>& items) {
  if (!Drawable(v)) return;
  const Rectangle view = VisibleArea(v);
  const double margin = 32 / v.PixelsPerUnit();
  const double minX = view.MinX() - margin, maxX = view.MaxX() + margin;
  const double minY = view.MinY() - margin, maxY = view.MaxY() + margin;
  const int width = int(std::ceil(v.device.width())) + 1, height = int(std::ceil(v.device.height())) + 1;
  std::vector<bool> covered;
  p.save();
  GeometryPainter gp(p, v);
  const Affine& affine = gp.affine();
  const QPointF origin = v.device.topLeft();
  std::unique_ptr<SymbolDrawer> drawer;
  const Symbol* current = nullptr;
  for (const DrawItem& item : items) {
    if (!item.symbol) continue;
    if (item.symbol != current) {
      drawer.reset();
      drawer = std::make_unique<SymbolDrawer>(p, v, gp, *item.symbol);
      current = item.symbol;
      covered.assign(size_t(width) * size_t(height), false);
    }
    const Point* pt = item.shape ? item.shape->AsPoint() : nullptr;
    if (!item.shape || pt) {
      const double x = pt ? pt->X() : item.x, y = pt ? pt->Y() : item.y;
      if (x < minX || x > maxX || y < minY || y > maxY) continue;
      const QPointF d = affine.Map(x, y) - origin;
      const int px = int(std::floor(d.x())), py = int(std::floor(d.y()));
      if (px >= 0 && py >= 0 && px < width && py < height) {
        const size_t at = size_t(py) * size_t(width) + size_t(px);
        if (covered[at]) continue;
        covered[at] = true;
      }
      shp::Geometry g;
      if (draw::ToGeometry(Point(x, y), &g)) drawer->Draw(g);
      continue;
    }
    shp::Geometry g;
    if (draw::ToGeometry(*item.shape, &g)) drawer->Draw(g);
  }
  drawer.reset();
  p.restore();
}

void DrawRecordset(QPainter& p, const MapView& v, Recordset& records, const Symbol& symbol) {
  const std::shared_ptr<FeatureStore> store = records.Store();
  if (!Drawable(v) || !store) return;
  const Rectangle view = VisibleArea(v);
  p.save();
  GeometryPainter gp(p, v);
  {
    SymbolDrawer d(p, v, gp, symbol);
    for (int fid : records.Ids()) {
      if (!store->Live(fid)) continue;
      const shp::Geometry& g = store->GeometryOf(fid);
      if (g.IsNull()) continue;
      // Markers reach past their point: keep those just outside.
      const double m = 32 / v.PixelsPerUnit();
      if (g.xmax < view.MinX() - m || g.xmin > view.MaxX() + m || g.ymax < view.MinY() - m ||
          g.ymin > view.MaxY() + m)
        continue;
      d.Draw(g);
    }
  }
  p.restore();
}

void DrawText(QPainter& p, const MapView& v, const QString& text, const ShapeRef& anchor,
              const TextSymbol& symbol) {
  if (text.isEmpty() || !Drawable(v)) return;
  double x, y;
  if (const Point* pt = anchor.As<Point>()) {
    x = pt->X();
    y = pt->Y();
  } else if (const Rectangle* r = anchor.As<Rectangle>()) {
    if (r->IsEmpty()) return;
    x = r->Center().X();
    y = r->Center().Y();
  } else if (const Ellipse* e = anchor.As<Ellipse>()) {
    x = e->Center().X();
    y = e->Center().Y();
  } else {
    shp::Geometry g;
    if (!draw::ToGeometry(anchor, &g) || !draw::AnchorOf(g, &x, &y)) return;
  }
  const draw::TextStyle ts = draw::PrepareText(symbol, v);
  if (!ts.ok) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const QFontMetricsF fm(ts.font, p.device());
  draw::DrawLaidOutText(p, v.ToDevice(x, y), text, ts,
                        draw::LayoutText(fm, text, ts.hAlign, ts.vAlign));
  p.restore();
}

void DrawLayer(QPainter& p, const MapView& v, const MapLayer& layer, const CoordSys& mapCs) {
  if (!Drawable(v) || !layer.Visible()) return;
  const LayerSource src(layer, mapCs, v);
  if (!src.Ok() || src.Ids().empty()) return;
  p.save();
  LayerPass(p, v, layer, src).Run();
  p.restore();
}

void DrawImageLayer(QPainter& p, const MapView& v, const ImageLayer& layer) {
  if (!Drawable(v) || !layer.Visible() || !layer.Valid()) return;
  const Rectangle le = layer.Extent(), view = VisibleArea(v);
  if (le.IsEmpty() || !le.Intersects(view)) return;
  const double x0 = std::max(le.MinX(), view.MinX()), x1 = std::min(le.MaxX(), view.MaxX());
  const double y0 = std::max(le.MinY(), view.MinY()), y1 = std::min(le.MaxY(), view.MaxY());
  const Affine a = Affine::Of(v);
  // Whole device pixels, and the map area they cover exactly, so that the
  // raster's pixels land where they belong.
  const QRect px = a.MapBox(x0, y0, x1, y1).toAlignedRect().intersected(v.device.toAlignedRect());
  if (px.isEmpty()) return;
  const Rectangle area((px.left() - a.tx) / a.sx, (px.top() - a.ty) / a.sy,
                       (px.left() + px.width() - a.tx) / a.sx,
                       (px.top() + px.height() - a.ty) / a.sy);
  // Very large devices (print) read a smaller image that the painter scales.
  QSize size = px.size();
  constexpr double kMaxPixels = 6000.0 * 6000.0;
  const double total = double(size.width()) * size.height();
  if (total > kMaxPixels) {
    const double k = std::sqrt(kMaxPixels / total);
    size = QSize(std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k)));
  }
  const QImage image = layer.ReadImage(area, size);
  if (image.isNull()) return;
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRectF(px), image);
  p.restore();
}

}  // namespace mo
