#include "editing/MoRepairLayer.h"

#include <geos_c.h>

#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>

#include "editing/ExactEditCheck.h"
#include "editing/ExactEditSave.h"
#include "foundation/VBProgressBar.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Geos.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Interaction.h"
#include "registry/Deletion.h"
#include "registry/ReplacedValues.h"

namespace {

const QString kIdField = QStringLiteral("图斑编号");
constexpr int kListedDuplicates = 20;  // names shown in the question

enum class Needs { AnyType, LineOrPolygon };

// The records of a layer that the repair may change; null otherwise.
std::shared_ptr<mo::FeatureStore> Writable(const mo::MapLayer* layer, Needs needs) {
  if (!layer) return nullptr;
  const std::shared_ptr<mo::Recordset> rs = layer->Records();
  const std::shared_ptr<mo::FeatureStore> store = rs ? rs->Store() : nullptr;
  if (!store || !store->Updatable()) return nullptr;
  const int type = store->ShapeType();
  if (needs == Needs::LineOrPolygon && type != mo::moShapeTypeLine &&
      type != mo::moShapeTypePolygon)
    return nullptr;
  return store;
}

mo::Parts* PartsOf(mo::Shape& shape) {
  if (mo::Line* l = shape.AsLine()) return &l->Parts();
  if (mo::Polygon* p = shape.AsPolygon()) return &p->Parts();
  return nullptr;
}

// One progress window over a pass, closed when the pass ends.
class Pass {
 public:
  Pass(int count, const QString& caption, bool events) : mEvents(events) {
    mBar.SetProgressBar(0, false, count, caption, nullptr);
  }
  ~Pass() { mBar.CloseProgressBar(); }
  void Step() { mBar.AddProgressBar(mEvents); }

 private:
  VBProgressBar mBar;
  bool mEvents;
};

// Removes the vertices of a part within t of their predecessor while more
// than the least the part may keep remain (3 of a ring, which is no ring
// with fewer; 2 of a line); true when one went.
bool ThinPart(mo::Points& part, bool ring, double t) {
  bool any = false;
  const int minimum = ring ? 3 : 2;
  for (;;) {
    bool removed = false, lastRemoved = false;
    int j = ring ? 0 : 1;
    if (part.Count() <= minimum || j >= part.Count()) break;
    mo::Point pred = ring ? part.Item(part.Count() - 1) : part.Item(0);
    while (j < part.Count()) {
      const mo::Point v = part.Item(j);
      if (part.Count() > minimum && std::abs(v.X() - pred.X()) < t &&
          std::abs(v.Y() - pred.Y()) < t) {
        lastRemoved = j == part.Count() - 1;
        part.Remove(j);
        removed = any = true;
        continue;  // the next vertex now follows `pred`
      }
      pred = v;
      ++j;
    }
    // The first vertex of a ring was compared with a last vertex that went.
    if (!(removed && ring && lastRemoved)) break;
  }
  return any;
}

double Hausdorff(const mo::Shape& a, const mo::Shape& b) {
  const mo::geos::Geom ga = mo::geos::ToGeos(a), gb = mo::geos::ToGeos(b);
  double d = 0;
  if (!ga || !gb || GEOSHausdorffDistance_r(mo::geos::Handle(), ga.get(), gb.get(), &d) != 1)
    return HUGE_VAL;
  return d;
}

// Whether the record `d` can count as equal to `shape` (area `area`, extent
// `e`) by CompareShape with the tolerance 1, told from the extents alone:
// their Hausdorff distance is at least the largest difference of their
// extents' sides, and what only one of two polygons covers at least the part
// of `shape` outside the other's extent. Spares the exact test for
// neighbours.
bool MayBeEqual(const mo::Shape& shape, double area, const mo::Rectangle& e,
                const mo::FeatureStore& store, int d) {
  const mo::Rectangle o = store.ExtentOf(d);
  if (o.IsEmpty()) return false;
  const double sides = std::max({std::abs(e.Left() - o.Left()), std::abs(e.Right() - o.Right()),
                                 std::abs(e.Top() - o.Top()), std::abs(e.Bottom() - o.Bottom())});
  if (sides <= 1.0) return true;
  if (!shape.AsPolygon()) return false;
  const double w = std::min(e.Right(), o.Right()) - std::max(e.Left(), o.Left());
  const double h = std::min(e.Top(), o.Top()) - std::max(e.Bottom(), o.Bottom());
  const double common = w > 0 && h > 0 ? w * h : 0;
  return common > 0.99 * area;
}

// Writes the repaired shapes; a feature whose repaired shape would not be
// sound (the write path refuses it) keeps the shape it has. With `layer`
// named, the vertices the user drew are moved or dropped: asked first,
// naming how many shapes change.
void WriteSound(const std::shared_ptr<mo::FeatureStore>& store,
                std::vector<std::pair<int, mo::Shape>> changed, const QString& layer = QString()) {
  std::erase_if(changed, [&](const std::pair<int, mo::Shape>& c) {
    return !ShapeWriteFault(c.second, store->ShapeType()).isEmpty();
  });
  if (!layer.isEmpty() &&
      !ReplacedValues::Accepted(qsizetype(changed.size()), QStringLiteral("图层[%1]的要素图形").arg(layer)))
    return;
  SaveLayerShapes(store, changed);
}

QString PatchIdOf(const mo::FeatureStore& store, int field, int fid) {
  return field < 0 ? QString() : store.Value(fid, field).toString().remove(QChar(0)).trimmed();
}

}  // namespace

void MoRepairLayer::DeleteEqualPoint_Feature(const mo::MapLayer* layer, double t) const {
  const std::shared_ptr<mo::FeatureStore> store = Writable(layer, Needs::LineOrPolygon);
  if (!store || !(t > 0)) return;
  const bool ring = store->ShapeType() == mo::moShapeTypePolygon;
  const std::vector<int> fids = store->LiveIds();
  std::vector<std::pair<int, mo::Shape>> changed;
  {
    Pass pass(static_cast<int>(fids.size()), QStringLiteral("正在处理..."), false);
    for (int fid : fids) {
      mo::Shape shape = OpenRings(store->ShapeOf(fid));
      if (mo::Parts* parts = PartsOf(shape)) {
        bool any = false;
        for (int i = 0; i < parts->Count(); ++i) any = ThinPart(parts->Item(i), ring, t) || any;
        if (any) changed.emplace_back(fid, std::move(shape));
      }
      pass.Step();
    }
  }
  WriteSound(store, std::move(changed), layer->Name());
}

void MoRepairLayer::DeleteEqualPoint_Layer(const mo::MapLayer* layer, double t) const {
  const std::shared_ptr<mo::FeatureStore> store = Writable(layer, Needs::LineOrPolygon);
  if (!store || !(t > 0)) return;
  const std::vector<int> fids = store->LiveIds();
  // Every shape read once; vertices moved are seen by the features after.
  std::vector<mo::Shape> shapes(static_cast<std::size_t>(store->RecordCount()));
  for (int fid : fids) shapes[static_cast<std::size_t>(fid)] = OpenRings(store->ShapeOf(fid));
  std::vector<bool> changed(shapes.size());
  // The feature's vertices by cell of side t, each with its place in the
  // feature's vertex order.
  struct Vertex {
    std::int64_t cell;
    int order;
    mo::Point at;
  };
  std::vector<Vertex> cells;
  auto cellOf = [t](double x, double y) {
    return (static_cast<std::int64_t>(std::floor(x / t)) << 32) ^
           static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(y / t)));
  };
  {
    Pass pass(static_cast<int>(fids.size()), QStringLiteral("正在处理..."), true);
    for (int f : fids) {
      pass.Step();
      mo::Shape& own = shapes[static_cast<std::size_t>(f)];
      const mo::Parts* parts = PartsOf(own);
      if (!parts) continue;
      cells.clear();
      double left = HUGE_VAL, right = -HUGE_VAL, bottom = HUGE_VAL, top = -HUGE_VAL;
      for (int i = 0; i < parts->Count(); ++i)
        for (const mo::Point& v : parts->Item(i).Vertices()) {
          cells.push_back({cellOf(v.X(), v.Y()), static_cast<int>(cells.size()), v});
          left = std::min(left, v.X());
          right = std::max(right, v.X());
          bottom = std::min(bottom, v.Y());
          top = std::max(top, v.Y());
        }
      if (cells.empty()) continue;
      std::stable_sort(cells.begin(), cells.end(),
                       [](const Vertex& a, const Vertex& b) { return a.cell < b.cell; });
      // The stored extents of the others; their vertices moved by less than t.
      const mo::Rectangle near(left - 2 * t, top + 2 * t, right + 2 * t, bottom - 2 * t);
      for (int g : store->Candidates(near)) {
        if (g == f) continue;
        mo::Parts* other = PartsOf(shapes[static_cast<std::size_t>(g)]);
        if (!other) continue;
        for (int k = 0; k < other->Count(); ++k) {
          mo::Points& part = other->Item(k);
          for (int j = 0; j < part.Count(); ++j) {
            const mo::Point w = part.Item(j);
            if (w.X() < left - t || w.X() > right + t || w.Y() < bottom - t || w.Y() > top + t)
              continue;
            // The first vertex of this feature, in its order, within t; a
            // vertex already on one of them stays. Moved once, so that it
            // never lands farther than t from where it was.
            const Vertex* best = nullptr;
            bool shared = false;
            const std::int64_t cx = static_cast<std::int64_t>(std::floor(w.X() / t));
            const std::int64_t cy = static_cast<std::int64_t>(std::floor(w.Y() / t));
            for (std::int64_t ix = cx - 1; ix <= cx + 1; ++ix)
              for (std::int64_t iy = cy - 1; iy <= cy + 1; ++iy) {
                const std::int64_t key = (ix << 32) ^ static_cast<std::uint32_t>(iy);
                auto it = std::lower_bound(cells.begin(), cells.end(), key,
                                           [](const Vertex& e, std::int64_t k) { return e.cell < k; });
                for (; it != cells.end() && it->cell == key; ++it) {
                  const double d = std::hypot(it->at.X() - w.X(), it->at.Y() - w.Y());
                  shared = shared || d == 0;
                  if (d > 0 && d < t && (!best || it->order < best->order)) best = &*it;
                }
              }
            if (!best || shared) continue;
            part.Set(j, best->at);
            changed[static_cast<std::size_t>(g)] = true;
          }
        }
      }
    }
  }
  std::vector<std::pair<int, mo::Shape>> out;
  for (int fid : fids)
    if (changed[static_cast<std::size_t>(fid)])
      out.emplace_back(fid, shapes[static_cast<std::size_t>(fid)]);
  WriteSound(store, std::move(out), layer->Name());
}

void MoRepairLayer::SetPointsOrder(const mo::MapLayer* layer) const {
  const std::shared_ptr<mo::FeatureStore> store = Writable(layer, Needs::LineOrPolygon);
  if (!store) return;
  const bool polygons = store->ShapeType() == mo::moShapeTypePolygon;
  const std::vector<int> fids = store->LiveIds();
  std::vector<std::pair<int, mo::Shape>> changed;
  {
    Pass pass(static_cast<int>(fids.size()), QStringLiteral("正在处理..."), true);
    for (int fid : fids) {
      // A line has no turning sense: its parts stay as drawn.
      if (polygons) {
        const mo::Shape shape = store->ShapeOf(fid);
        if (const mo::Polygon* p = shape.AsPolygon()) {
          const mo::Polygon turned = OrientedPolygon(*p);
          bool any = false;
          for (int i = 0; i < p->Parts().Count(); ++i)
            any = any || (mo::Polygon::RingArea(p->Parts().Item(i)) > 0) !=
                             (mo::Polygon::RingArea(turned.Parts().Item(i)) > 0);
          if (any) changed.emplace_back(fid, mo::Shape(turned));
        }
      }
      pass.Step();
    }
  }
  WriteSound(store, std::move(changed));
}

bool MoRepairLayer::CompareShape(const mo::Shape& a, const mo::Shape& b, double t) {
  if (a.IsNothing() || b.IsNothing()) return false;
  if (a.AsPolygon() && b.AsPolygon()) {
    const double a1 = std::abs(a.Area()), a2 = std::abs(b.Area());
    if (a1 == 0 || a2 == 0) return false;
    const mo::Shape x = a.Xor(b);
    const double apart = x.IsNothing() ? 0 : std::abs(x.Area());
    return apart < 0.01 * std::min(a1, a2) || Hausdorff(a, b) <= t;
  }
  if (a.AsLine() && b.AsLine()) {
    if (std::abs(a.Length() - b.Length()) > t) return false;
    return Hausdorff(a, b) <= t;
  }
  if (a.AsPoint() && b.AsPoint())
    return std::hypot(a.AsPoint()->X() - b.AsPoint()->X(), a.AsPoint()->Y() - b.AsPoint()->Y()) < t;
  return false;
}

std::vector<int> MoRepairLayer::EqualFeatureIds(const mo::MapLayer* layer) const {
  return EqualFeatureIds(layer, {});
}

std::vector<int> MoRepairLayer::EqualFeatureIds(
    const mo::MapLayer* layer, const std::function<bool(int, int)>& alsoEqual) const {
  std::vector<int> listed;
  if (!layer) return listed;
  const std::shared_ptr<mo::Recordset> rs = layer->Records();
  const std::shared_ptr<mo::FeatureStore> store = rs ? rs->Store() : nullptr;
  if (!store) return listed;
  // A layer without the field state has nothing imported to pass over.
  const int state = store->TableDesc().IndexOf(QStringLiteral("state"));
  std::vector<int> candidates;
  for (int fid : store->LiveIds())
    if (state < 0 || store->Value(fid, state).toString().trimmed() != QStringLiteral("已导入"))
      candidates.push_back(fid);
  // The window shows also when there is nothing to look at: the command
  // answers its click.
  Pass pass(static_cast<int>(candidates.size()), QStringLiteral("正在查找..."), true);
  std::unordered_set<int> isListed, kept;
  for (int c : candidates) {
    pass.Step();
    if (isListed.count(c)) continue;
    const mo::Shape shape = store->ShapeOf(c);
    if (shape.IsNothing()) continue;
    kept.insert(c);  // a feature that starts a search stays
    const mo::Rectangle e = shape.Extent();
    const mo::Rectangle near(e.Left() - 1, e.Top() + 1, e.Right() + 1, e.Bottom() - 1);
    const double area = std::abs(shape.Area());
    for (int d : store->Candidates(near)) {
      if (d == c || isListed.count(d) || kept.count(d)) continue;
      if (!MayBeEqual(shape, area, e, *store, d)) continue;
      if (!CompareShape(shape, store->ShapeOf(d), 1.0)) continue;
      if (alsoEqual && !alsoEqual(c, d)) continue;
      isListed.insert(d);
      listed.push_back(d);
    }
  }
  return listed;
}

QStringList MoRepairLayer::EqualFeatures(const mo::MapLayer* layer, const QString& idField) const {
  QStringList ids;
  const std::vector<int> fids = EqualFeatureIds(layer);
  if (fids.empty()) return ids;
  const std::shared_ptr<mo::FeatureStore> store = layer->Records()->Store();
  const int field = store->TableDesc().IndexOf(idField);
  for (int fid : fids) {
    const QString id = PatchIdOf(*store, field, fid);
    if (!id.isEmpty() && !ids.contains(id)) ids.append(id);
  }
  return ids;
}

void MoRepairLayer::DeleteFeatures(const mo::MapLayer* layer, const QStringList& ids,
                                   const QString& idField) const {
  const std::shared_ptr<mo::FeatureStore> store = Writable(layer, Needs::AnyType);
  if (!store || ids.isEmpty()) return;
  const int field = store->TableDesc().IndexOf(idField);
  if (field < 0) return;
  // The ids are matched as a set of values, never put into an expression.
  const QSet<QString> wanted(ids.begin(), ids.end());
  std::vector<int> fids;
  for (int fid : store->LiveIds())
    if (wanted.contains(PatchIdOf(*store, field, fid))) fids.push_back(fid);
  if (fids.empty()) return;
  Pass pass(static_cast<int>(fids.size()), QStringLiteral("正在删除..."), true);
  mFunction::DeletePatchFeatures(*layer, fids);
}

bool MoRepairLayer::DeleteDuplicates(const mo::MapLayer* layer) const {
  const std::shared_ptr<mo::FeatureStore> store = Writable(layer, Needs::AnyType);
  if (!store) return true;
  const std::vector<int> fids = EqualFeatureIds(layer);
  if (fids.empty()) return true;
  const int field = store->TableDesc().IndexOf(kIdField);
  QStringList names;
  for (int fid : fids) {
    if (names.size() == kListedDuplicates) break;
    const QString id = PatchIdOf(*store, field, fid);
    names.append(id.isEmpty() ? QStringLiteral("featureid=") + QString::number(fid) : id);
  }
  if (!ConfirmDeletion(layer->Name(), names, static_cast<qsizetype>(fids.size()))) return false;
  Pass pass(static_cast<int>(fids.size()), QStringLiteral("正在删除..."), true);
  mFunction::DeletePatchFeatures(*layer, fids);
  return true;
}

bool MoRepairLayer::ConfirmDeletion(const QString& layerName, const QStringList& names,
                                    qsizetype count) {
  QStringList shown = names.mid(0, kListedDuplicates);
  if (count > shown.size()) shown.append(QStringLiteral("…"));
  const QString question = QStringLiteral("图层[") + layerName + QStringLiteral("]有[") +
                           QString::number(count) + QStringLiteral("]个重复要素：") +
                           shown.join(QStringLiteral("、")) + QStringLiteral("。是否删除？");
  return vb::MsgBox(question, vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored, QStringLiteral("选择")) == vb::vbYes;
}

bool MoRepairLayer::DeleteEqualFeatures(const mo::MapLayer* polygons,
                                        const mo::MapLayer* lines) const {
  const bool polygonsDone = DeleteDuplicates(polygons);
  return DeleteDuplicates(lines) && polygonsDone;
}

void MoRepairLayer::RepairMap(const mo::MapLayer* polygons, const mo::MapLayer* lines,
                              double t) const {
  DeleteEqualFeatures(polygons, lines);
  for (const mo::MapLayer* layer : {polygons, lines}) {
    DeleteEqualPoint_Feature(layer, t);
    DeleteEqualPoint_Layer(layer, t);
    SetPointsOrder(layer);
  }
}
