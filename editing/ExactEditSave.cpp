#include "editing/ExactEditSave.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "editing/ExactEditCheck.h"
#include "editing/MoEdit.h"
#include "editing/SaveUnit.h"
#include "registry/Deletion.h"
#include "foundation/VBApi.h"
#include "foundation/VBProgressBar.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"

namespace {

using After = ExactEditSaveResult::After;

const QString kIdField = QStringLiteral("图斑编号");
const QString kAreaField = QStringLiteral("面积");

// --- geometry ---


// How the rings of a polygon nest: for each ring the rings it lies inside
// (of two equal rings the later counts as inside the earlier) and its depth,
// the number of them. A ring of odd depth is a hole.
struct Nesting {
  std::vector<std::vector<bool>> inside;  // [i][j]: ring i inside ring j
  std::vector<int> depth;
};

Nesting NestingOf(const mo::Polygon& polygon) {
  const int n = polygon.Parts().Count();
  const auto size = static_cast<std::size_t>(n);
  Nesting nest{std::vector<std::vector<bool>>(size, std::vector<bool>(size)), std::vector<int>(size)};
  std::vector<std::vector<bool>> within(size, std::vector<bool>(size));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) within[i][j] = RingInside(polygon.Parts().Item(i), polygon.Parts().Item(j));
  for (std::size_t i = 0; i < size; ++i)
    for (std::size_t j = 0; j < size; ++j)
      if (within[i][j] && !(within[j][i] && j > i)) {
        nest.inside[i][j] = true;
        ++nest.depth[i];
      }
  return nest;
}

// The ring turned the other way round from the same first vertex, so that
// vertex numbers shown to the user stay put.
void Reverse(mo::Points& ring) {
  const int n = ring.Count();
  if (n < 3) return;
  const bool closed = ring.Item(0) == ring.Item(n - 1);
  ring.Reverse();
  if (closed) return;
  const mo::Point first = ring.Item(n - 1);
  ring.Remove(n - 1);
  ring.Insert(0, first);
}

// The polygon with its outer rings clockwise and its holes counter-clockwise,
// so that its signed area is the area it covers.
mo::Polygon Oriented(const mo::Polygon& polygon) {
  mo::Polygon out = polygon;
  const std::vector<int> depth = NestingOf(polygon).depth;
  for (int i = 0; i < out.Parts().Count(); ++i) {
    const bool hole = depth[static_cast<std::size_t>(i)] % 2 == 1;
    const double a = mo::Polygon::RingArea(out.Parts().Item(i));
    if ((hole && a > 0) || (!hole && a < 0)) Reverse(out.Parts().Item(i));
  }
  return out;
}


// A new line keeps its first part as listed; every later part of some length
// is stored reversed.
mo::Line OrientedLine(const mo::Line& line) {
  mo::Line out = line;
  for (int i = 1; i < out.Parts().Count(); ++i)
    if (mo::Line(out.Parts().Item(i)).Length() > 0) out.Parts().Item(i).Reverse();
  return out;
}

// --- messages ---

bool AskYes(const QString& question) {
  return vb::MsgBox(question, vb::vbYesNo | vb::vbChangesStored, QStringLiteral("选择")) == vb::vbYes;
}

// The records of the layer whose area the polygon shares. Patches drawn
// against their neighbours with snapping only touch along the shared edges;
// what such edges leave in a computed overlap is far below a millionth of
// either area, so only more than that counts.
int OverlappedCount(const mo::MapLayer& layer, const mo::Polygon& polygon) {
  const std::shared_ptr<mo::Recordset> found = layer.SearchByDistance(polygon, 0, QString());
  const std::shared_ptr<mo::FeatureStore> store = found ? found->Store() : nullptr;
  if (!store) return 0;
  const double area = std::abs(polygon.Area());
  int count = 0;
  for (int fid : found->Ids()) {
    const mo::Shape other = store->ShapeOf(fid);
    const mo::Shape common = other.Intersect(polygon);
    if (common.IsNothing()) continue;
    const double tolerance = std::min(area, std::abs(other.Area())) * 1e-6;
    if (std::abs(common.Area()) > tolerance) ++count;
  }
  return count;
}


bool AnyPatch(const mo::FeatureStore& store, const std::vector<int>& fids) {
  return std::any_of(fids.begin(), fids.end(),
                     [&](int fid) { return store.Live(fid) && !PatchIdOf(store, fid).isEmpty(); });
}

// --- the save ---

class Saver {
 public:
  Saver(MoEdit& engine, const ExactEditSaveInput& input)
      : mEngine(engine), mShape(input.shape), mLayer(engine.EditMapLayer()),
        mRs(engine.EditLayerRs()) {
    // The id as the layer numbers its records now (a packing write since
    // the pick renumbers them); -1 when the record is gone.
    mResult.featureId = engine.FeatureIdNow(input.featureId);
    if (mRs) mStore = mRs->Store();
  }

  ExactEditSaveResult Run(int mode) {
    switch (mode) {
      case 3:
      case 24:
        Modify(mode);
        break;
      case 10:
        AddPrecise();
        break;
      case 23:
        AddTopological();
        break;
      default:
        break;
    }
    return mResult;
  }

 private:
  struct Cut {
    std::vector<std::pair<int, mo::Shape>> changed;  // fid -> the part outside
    std::vector<int> removed;                        // wholly inside
  };

  bool Writable() const { return mStore && mRs->Updatable(); }
  int ShapeType() const { return mLayer.ShapeType(); }
  const mo::Line* NewLine() const { return mShape.AsLine(); }
  const mo::Polygon* NewPolygon() const { return mShape.AsPolygon(); }
  std::vector<mo::Point> NewPoints() const {
    if (const mo::Points* p = mShape.AsPoints()) return p->Vertices();
    if (const mo::Point* p = mShape.AsPoint()) return {*p};
    return {};
  }
  QString PatchId(int fid) const { return PatchIdOf(*mStore, fid); }
  void Redraw() const {
    if (mo::Map* map = mEngine.EditMap()) map->Refresh();
  }
  // The list's shape is written: told to the user, and the list is saved.
  void SavedMessage() {
    mResult.saved = true;
    vb::Beep();
    vb::MsgBox(QStringLiteral("保存成功！"), vb::vbInformation, QStringLiteral("提示"));
  }

  // Modes 3 and 24: the edited record takes the list's shape.
  void Modify(int mode) {
    const int fid = mResult.featureId;
    if (!mStore || !mStore->Live(fid)) {
      // No longer in the layer: nothing to write.
      Redraw();
      mResult.after = After::Reload;
      return;
    }
    bool saved = false;
    switch (ShapeType()) {
      case mo::moShapeTypePoint: {
        const std::vector<mo::Point> points = NewPoints();
        if (Writable() && !points.empty())
          saved = WriteEdited(mo::Shape(points.front()), {}, nullptr);
        break;
      }
      case mo::moShapeTypeLine:
        if (Writable() && NewLine()) saved = WriteEdited(mShape, {}, nullptr);
        break;
      case mo::moShapeTypePolygon:
        if (!Writable() || !NewPolygon()) break;
        if (mode == 24) {
          ModifyTopological();
          return;
        }
        saved = WriteEdited(mShape, {}, nullptr);
        break;
      default:
        break;
    }
    if (mFailed) return;  // nothing kept: the list stays as it is
    Redraw();
    if (saved) SavedMessage();
    mResult.after = After::Reload;
  }

  // Writes the edited record (a polygon with its area in the layer and in
  // 图斑) and, when given, the cut of the other patches, as one unit; then
  // the engine's selection is the saved feature. False when nothing was kept.
  bool WriteEdited(const mo::Shape& shape, const Cut& cut, VBProgressBar* bar) {
    const int fid = mResult.featureId;
    SaveUnit unit(mStore);
    QList<QPair<QString, QVariant>> changes;
    if (const mo::Polygon* p = shape.AsPolygon()) {
      const double area = PatchAreaMu(*p);
      if (!AreaRows(unit, PatchId(fid), area)) return Fail();
      changes.append({kAreaField, area});
    }
    if (!CutRows(unit, cut) || !unit.Change(fid, unit.Values(fid, changes), shape) ||
        !CutFeatures(unit, cut, bar) || !unit.Finish())
      return Fail();
    mResult.featureId = unit.Now(fid);
    mEngine.SetEditFeatures(mResult.featureId, mStore->ShapeOf(mResult.featureId));
    return true;
  }

  bool Fail() {
    mFailed = true;
    mResult.after = After::Nothing;
    return false;
  }

  // Mode 24 on polygons: the edited polygon, then the other patches it
  // overlaps cut to what lies outside it.
  void ModifyTopological() {
    const int fid = mResult.featureId;
    const std::shared_ptr<mo::Recordset> found = mLayer.SearchByDistance(
        mShape, 0, QStringLiteral("FeatureID<>") + QString::number(fid));
    const int count = found && found->Updatable() ? found->Count() : 0;
    if (count > 0 && !AskYes(QStringLiteral("编辑完毕,处理拓扑需要变动[") + QString::number(count) +
                             QStringLiteral("]个其它图斑,是否继续？"))) {
      if (WriteEdited(mShape, {}, nullptr)) {
        mResult.saved = true;
        Redraw();
        vb::MsgBox(QStringLiteral("保存成功,但未处理拓扑！"), vb::vbInformation,
                   QStringLiteral("提示"));
      }
      return;
    }
    Cut cut;
    VBProgressBar bar;
    if (count > 0 && !PlanCut(*found, &cut, &bar)) return;
    if (!WriteEdited(mShape, cut, &bar)) return;
    bar.CloseProgressBar();
    Redraw();
    if (count > 0) mResult.reselect = true;
    SavedMessage();
    mResult.after = After::Reload;
  }

  // Mode 10: a new feature; a line or polygon becomes a new patch with its
  // rows in 图斑 and 调查.
  void AddPrecise() {
    bool saved = false;
    switch (ShapeType()) {
      case mo::moShapeTypePoint:
        if (!Writable()) break;
        saved = AddPoints();
        break;
      case mo::moShapeTypeLine:
        if (!Writable() || !NewLine()) break;
        saved = AddPatch(mo::Shape(OrientedLine(*NewLine())), QStringLiteral("线"));
        break;
      case mo::moShapeTypePolygon: {
        if (!Writable() || !NewPolygon()) break;
        const mo::Polygon polygon = Oriented(*NewPolygon());
        // No: back to the list, nothing written.
        if (!OverlapAccepted(polygon)) return;
        saved = AddPatch(mo::Shape(polygon), QStringLiteral("面"));
        break;
      }
      default:
        break;
    }
    Redraw();
    if (!saved) return;
    mResult.after = After::ClearList;
    SavedMessage();
  }

  // A new patch laid over existing ones is saved only when the clerk says
  // so, told how many it overlaps.
  bool OverlapAccepted(const mo::Polygon& polygon) const {
    const int count = OverlappedCount(mLayer, polygon);
    if (count == 0) return true;
    return vb::MsgBox(QStringLiteral("该图斑与[") + QString::number(count) +
                          QStringLiteral("]个已有图斑重叠,是否继续保存？"),
                      vb::vbYesNo | vb::vbChangesStored | vb::vbQuestion, QStringLiteral("提示")) == vb::vbYes;
  }

  bool AddPoints() {
    SaveUnit unit(mStore);
    for (const mo::Point& p : NewPoints())
      if (unit.Add(unit.Values(-1, {}), mo::Shape(p)) < 0) return false;
    return unit.Finish();
  }


  // A new patch with its rows; `boundary`, when given, is its four-boundary
  // text, kept in the feature and in 调查.
  bool AddPatch(const mo::Shape& shape, const QString& type, const QString& boundary = QString()) {
    const QString id = NewPatchId(*mStore);
    SaveUnit unit(mStore);
    QList<QPair<QString, QVariant>> values{{kIdField, id}};
    if (!boundary.isEmpty()) values.append({QStringLiteral("四至"), boundary});
    bool rows = false;
    if (const mo::Polygon* p = shape.AsPolygon()) {
      const double area = PatchAreaMu(*p);
      values.append({kAreaField, area});
      rows = unit.Run(QStringLiteral("insert into 图斑 (编号, 图斑类型, 面积) values (?, ?, ?)"),
                      {id, type, area});
    } else {
      rows = unit.Run(QStringLiteral("insert into 图斑 (编号, 图斑类型) values (?, ?)"), {id, type});
    }
    const bool survey =
        boundary.isEmpty()
            ? unit.Run(QStringLiteral("insert into 调查 (图斑编号) values (?)"), QVariantList{id})
            : unit.Run(QStringLiteral("insert into 调查 (图斑编号, 四至) values (?, ?)"), {id, boundary});
    return rows && survey && unit.Add(unit.Values(-1, values), shape) >= 0 && unit.Finish();
  }

 public:
  // A new line or polygon patch of points taken from elsewhere (the GPX
  // import window), with its four-boundary text; no question about overlaps.
  bool AddImported(const QString& boundary) {
    bool saved = false;
    if (!Writable()) return false;
    if (ShapeType() == mo::moShapeTypeLine && NewLine())
      saved = AddPatch(mShape, QStringLiteral("线"), boundary);
    else if (ShapeType() == mo::moShapeTypePolygon && NewPolygon())
      saved = AddPatch(mo::Shape(Oriented(*NewPolygon())), QStringLiteral("面"), boundary);
    Redraw();
    return saved;
  }

 private:

  // Mode 23: a new feature; a new polygon is first cut out of the patches it
  // overlaps. No patch rows are written and the list is kept.
  void AddTopological() {
    if (!Writable()) return;
    Cut cut;
    VBProgressBar bar;
    switch (ShapeType()) {
      case mo::moShapeTypePoint:
        if (!AddPoints()) return;
        break;
      case mo::moShapeTypeLine: {
        if (!NewLine()) return;
        SaveUnit unit(mStore);
        if (unit.Add(unit.Values(-1, {}), mShape) < 0 || !unit.Finish()) return;
        break;
      }
      case mo::moShapeTypePolygon: {
        if (!NewPolygon()) return;
        const std::shared_ptr<mo::Recordset> found = mLayer.SearchByDistance(mShape, 0, QString());
        const int count = found && found->Updatable() ? found->Count() : 0;
        if (count > 0) {
          if (!AskYes(QStringLiteral("保存该图斑需要变动[") + QString::number(count) +
                      QStringLiteral("]个其它图斑,是否继续？")))
            return;
          if (!PlanCut(*found, &cut, &bar)) return;
        }
        SaveUnit unit(mStore);
        if (!CutRows(unit, cut) || !CutFeatures(unit, cut, &bar)) return;
        bar.CloseProgressBar();
        vb::DoEvents();
        if (unit.Add(unit.Values(-1, {}), mShape) < 0 || !unit.Finish()) return;
        break;
      }
      default:
        return;
    }
    Redraw();
    mResult.after = After::Redraw;
    SavedMessage();
  }

  // What the edited polygon leaves of each found patch. Refused (false, with
  // the patches named) when a patch it would remove still has register rows.
  bool PlanCut(mo::Recordset& found, Cut* cut, VBProgressBar* bar) {
    const std::vector<int> ids = found.Ids();
    bar->SetProgressBar(0, false, int(ids.size()), QStringLiteral("正在保存.."), nullptr);
    for (int fid : ids) {
      const mo::Shape shape = mStore->ShapeOf(fid);
      if (shape.IsNothing()) continue;
      const mo::Shape rest = shape.Difference(mShape);
      if (rest.IsNothing())
        cut->removed.push_back(fid);
      else
        cut->changed.emplace_back(fid, rest);
    }
    QStringList registered;
    for (int fid : cut->removed) {
      const QString id = PatchId(fid);
      if (id.isEmpty()) continue;
      ado::Recordset rs;
      if (!myDbProject().Query(
              QStringLiteral("select (select count(*) from 林户图斑 where 图斑编号 = ?) + "
                             "(select count(*) from 图斑 where 编号 = ?) + "
                             "(select count(*) from 调查 where 图斑编号 = ?) + "
                             "(select count(*) from 共有权利人 where 图斑编号 = ?)"),
              {id, id, id, id}, rs, true) ||
          rs.Eof()) {
        bar->CloseProgressBar();
        return false;
      }
      if (rs.Fields(0).Value().toLongLong() > 0) registered.append(id);
    }
    if (registered.isEmpty()) return true;
    bar->CloseProgressBar();
    vb::MsgBox(QStringLiteral("图斑[") + registered.join(QStringLiteral("、")) +
                   QStringLiteral("]将被完全覆盖,但仍有登记数据,不能删除！"),
               vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
    return false;
  }

  // The new areas of the cut patches in 图斑.
  bool CutRows(SaveUnit& unit, const Cut& cut) const {
    for (const auto& [fid, rest] : cut.changed)
      if (const mo::Polygon* p = rest.AsPolygon())
        if (!AreaRows(unit, PatchId(fid), PatchAreaMu(*p))) return false;
    return true;
  }

  // The cut patches take what lies outside the polygon, with their new
  // areas; those wholly inside go.
  bool CutFeatures(SaveUnit& unit, const Cut& cut, VBProgressBar* bar) const {
    for (const auto& [fid, rest] : cut.changed) {
      QList<QPair<QString, QVariant>> changes;
      if (const mo::Polygon* p = rest.AsPolygon()) changes.append({kAreaField, PatchAreaMu(*p)});
      if (!unit.Change(fid, unit.Values(fid, changes), rest)) return false;
      if (bar) bar->AddProgressBar(true);
    }
    for (int fid : cut.removed) {
      if (!unit.Remove(fid)) return false;
      if (bar) bar->AddProgressBar(true);
    }
    return true;
  }

  MoEdit& mEngine;
  mo::Shape mShape;
  mo::MapLayer mLayer;
  std::shared_ptr<mo::Recordset> mRs;
  std::shared_ptr<mo::FeatureStore> mStore;
  ExactEditSaveResult mResult;
  bool mFailed = false;
};

}  // namespace

ExactEditSaveResult SaveExactEdit(const ExactEditSaveInput& input) {
  ExactEditSaveResult result;
  result.featureId = input.featureId;
  if (!input.engine) return result;
  vb::DoEvents();
  const int mode = input.engine->EditUserAction();
  if (mode != 3 && mode != 10 && mode != 23 && mode != 24) return result;
  if ((mode == 3 || mode == 24) && input.featureId < 0) return result;
  // Patches are the clerk's to edit.
  if (!Roles::Require(Roles::Clerk())) return result;
  // An unsound shape would be stored with no area and, cut out of its
  // neighbours, spoil them too: refused before anything is written.
  const QString fault = ExactEditShapeFault(input.shape, input.engine->EditMapLayer().ShapeType(),
                                            mode == 3 || mode == 24);
  if (!fault.isEmpty()) {
    vb::MsgBox(fault, vb::vbOKOnly | vb::vbExclamation, QStringLiteral("提示"));
    return result;
  }
  return Saver(*input.engine, input).Run(mode);
}

bool SaveEditedShapes(MoEdit& engine, const std::vector<std::pair<int, mo::Shape>>& shapes) {
  const std::shared_ptr<mo::Recordset> rs = engine.EditLayerRs();
  return rs && SaveLayerShapes(rs->Store(), shapes);
}

mo::Polygon OrientedPolygon(const mo::Polygon& polygon) { return Oriented(polygon); }

std::vector<mo::Polygon> PolygonPieces(const mo::Polygon& polygon) {
  const mo::Parts& parts = polygon.Parts();
  const Nesting nest = NestingOf(polygon);
  const auto n = static_cast<std::size_t>(parts.Count());
  std::vector<mo::Polygon> pieces;
  std::vector<int> pieceOf(n, -1);
  for (std::size_t i = 0; i < n; ++i)
    if (nest.depth[i] % 2 == 0) {
      pieceOf[i] = static_cast<int>(pieces.size());
      pieces.emplace_back(parts.Item(static_cast<int>(i)));
    }
  // A hole goes with the ring just outside it: of the rings it lies inside,
  // the one a level up.
  for (std::size_t i = 0; i < n; ++i) {
    if (nest.depth[i] % 2 == 0) continue;
    for (std::size_t j = 0; j < n; ++j)
      if (nest.inside[i][j] && nest.depth[j] == nest.depth[i] - 1) {
        pieces[static_cast<std::size_t>(pieceOf[j])].Parts().Add(parts.Item(static_cast<int>(i)));
        break;
      }
  }
  return pieces;
}

bool RingInside(const mo::Points& inner, const mo::Points& outer) {
  const double area = std::abs(mo::Polygon::RingArea(inner));
  if (area == 0) return false;
  const mo::Shape rest = mo::Polygon(inner).Difference(mo::Polygon(outer));
  if (rest.IsNothing()) return true;
  const mo::Polygon* p = rest.AsPolygon();
  return p && std::abs(p->Area()) <= area * 1e-9;
}


bool SaveLayerShapes(const std::shared_ptr<mo::FeatureStore>& store,
                     const std::vector<std::pair<int, mo::Shape>>& shapes) {
  if (!store || !store->Updatable()) return false;
  std::vector<std::pair<int, mo::Shape>> live;
  std::vector<int> fids;
  for (const auto& [fid, shape] : shapes)
    if (store->Live(fid) && !shape.IsNothing()) {
      live.emplace_back(fid, shape);
      fids.push_back(fid);
    }
  if (live.empty()) return true;  // the records are gone: nothing to write
  // Patches are the clerk's to edit; their areas go into the layer and 图斑
  // in one unit with the shapes. Other records are written as they are.
  const bool patches = AnyPatch(*store, fids);
  if (patches && !Roles::Require(Roles::Clerk())) return false;
  SaveUnit unit(store, patches);
  for (const auto& [fid, shape] : live) {
    QList<QPair<QString, QVariant>> changes;
    if (const mo::Polygon* p = shape.AsPolygon(); p && patches) {
      const double area = PatchAreaMu(*p);
      if (!AreaRows(unit, PatchIdOf(*store, fid), area)) return false;
      changes.append({kAreaField, area});
    }
    if (!unit.Change(fid, unit.Values(fid, changes), shape)) return false;
  }
  return unit.Finish();
}

bool DeleteEditedFeatures(MoEdit& engine, const std::vector<int>& featureIds) {
  const std::shared_ptr<mo::Recordset> rs = engine.EditLayerRs();
  const std::shared_ptr<mo::FeatureStore> store = rs ? rs->Store() : nullptr;
  if (!store || !rs->Updatable()) return false;
  if (AnyPatch(*store, featureIds)) {
    if (!Roles::Require(Roles::Clerk())) return false;
    // One key must not take patches, contracts and certificates unasked.
    if (!mFunction::AskBeforePatchFeaturesGo(*store, featureIds)) return false;
    return mFunction::DeletePatchFeatures(engine.EditMapLayer(), featureIds);
  }
  bool removed = false;
  for (int fid : featureIds) removed = store->Remove(fid) || removed;
  return !removed || store->Commit();
}

mo::Shape OpenRings(const mo::Shape& shape) {
  const mo::Polygon* polygon = shape.AsPolygon();
  if (!polygon) return shape;
  mo::Polygon open = *polygon;
  for (int i = 0; i < open.Parts().Count(); ++i) {
    mo::Points& ring = open.Parts().Item(i);
    if (ring.Count() > 3 && ring.Item(0) == ring.Item(ring.Count() - 1)) ring.Remove(ring.Count() - 1);
  }
  return mo::Shape(open);
}

bool SaveImportedPatch(MoEdit& engine, const mo::Shape& shape, const QString& boundary) {
  vb::DoEvents();
  if (!Roles::Require(Roles::Clerk())) return false;
  const QString fault = ExactEditShapeFault(shape, engine.EditMapLayer().ShapeType(), false);
  if (!fault.isEmpty()) {
    vb::MsgBox(fault, vb::vbOKOnly | vb::vbExclamation, QStringLiteral("提示"));
    return false;
  }
  ExactEditSaveInput input;
  input.engine = &engine;
  input.shape = shape;
  return Saver(engine, input).AddImported(boundary);
}
