/*
 * Routes the bound map's events to the tool of the current mode and keeps the selection those
 * tools work on. IniClass binds map, layer and records and ends in SetUserAction, which settles
 * the mode; after that each mouse event passes through EventPoint, and the handlers switch on
 * mAction. Selection keys hold only for the layer numbering in mGeneration, so NoteGeneration must
 * run after the selection is filled with ids read from the layer, and FollowRenumbering before
 * keys are used again after a possible write.
 */
#include "editing/MoEdit.h"

#include <QVariant>
#include <algorithm>
#include <cmath>

#include "editing/MOSnap.h"
#include "editing/ShapeEdit.h"
#include "editing/frmAddPointMore.h"
#include "editing/frmExactEdit.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

// --- EditFeatureSet ---

bool EditFeatureSet::Exists(int id) const {
  return std::any_of(mItems.begin(), mItems.end(), [id](const auto& e) { return e.first == id; });
}

// Order counts because KeepFirst and FirstKey go by position: adding 7, 3 and 7 again leaves the
// order 7, 3, with the latest shape under 7.
void EditFeatureSet::Add(int id, const mo::Shape& shape) {
  for (auto& e : mItems)
    if (e.first == id) {
      e.second = shape;
      return;
    }
  mItems.emplace_back(id, shape);
}

void EditFeatureSet::Remove(int id) {
  mItems.erase(std::remove_if(mItems.begin(), mItems.end(),
                              [id](const auto& e) { return e.first == id; }),
               mItems.end());
}

void EditFeatureSet::KeepFirst() {
  // The size test also keeps an empty set empty; resize(1) alone would put an entry with id 0 into
  // it.
  if (mItems.size() > 1) mItems.resize(1);
}

// The keys are a copy, so a caller may change the set while walking them.
std::vector<int> EditFeatureSet::Keys() const {
  std::vector<int> keys;
  keys.reserve(mItems.size());
  for (const auto& e : mItems) keys.push_back(e.first);
  return keys;
}

mo::Shape EditFeatureSet::Item(int id) const {
  for (const auto& e : mItems)
    if (e.first == id) return e.second;
  return mo::Shape();
}

// --- modes ---

namespace {

enum class LayerKind { Any, Point, Line, Polygon, LineOrPolygon };

// The shape type each mode needs of the edit layer.
LayerKind ModeLayer(int mode) {
  // Modes 0, 1, 3, 10, 23 and 24 reach the default and work on any layer.
  switch (mode) {
    case 2:
      return LayerKind::LineOrPolygon;
    case 4:
    case 25:
      return LayerKind::Point;
    case 5:
    case 6:
    case 11:
    case 12:
    case 13:
    case 15:
      return LayerKind::Line;
    case 7:
    case 8:
    case 9:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
      return LayerKind::Polygon;
    default:
      return LayerKind::Any;
  }
}

// A layer whose type is none of point, line and polygon fits only the modes that ask for Any.
bool Fits(LayerKind kind, int shapeType) {
  switch (kind) {
    case LayerKind::Any:
      return true;
    case LayerKind::Point:
      return shapeType == mo::moShapeTypePoint;
    case LayerKind::Line:
      return shapeType == mo::moShapeTypeLine;
    case LayerKind::Polygon:
      return shapeType == mo::moShapeTypePolygon;
    case LayerKind::LineOrPolygon:
      return shapeType == mo::moShapeTypeLine || shapeType == mo::moShapeTypePolygon;
  }
  return false;
}

bool ShowsExactEdit(int mode) { return mode == 3 || mode == 10 || mode == 23 || mode == 24; }

// The position counts too: a recordset walked to its end is no longer set until it is moved back.
bool IsSet(const std::shared_ptr<mo::Recordset>& rs) { return rs && !rs->Eof(); }

}  // namespace

// --- MoEdit ---

MoEdit::MoEdit(QObject* parent) : QObject(parent) {}

MoEdit::~MoEdit() {
  // The engine's handles and feedback go with it.
  if (mMap) mMap->TrackingLayer().Refresh(true);
  // Qt would drop these connections only in the QObject base destructor, when the members the
  // handlers use are already gone.
  DisconnectMap();
}

// The id must be one of the layer's present numbering, since that is the generation noted for it.
void MoEdit::SetEditFeatures(int featureId, const mo::Shape& shape) {
  mFeatures.RemoveAll();
  mFeatures.Add(featureId, shape);
  NoteGeneration();
}

void MoEdit::NoteGeneration() {
  const std::shared_ptr<mo::FeatureStore> store = mRs ? mRs->Store() : nullptr;
  mGeneration = store ? store->Generation() : 0;
}

// Builds a second set instead of changing keys in place, because a new number may equal another
// feature's old one: if 3 became 2 and 4 became 3, the two would collide at 3 halfway. Insertion
// order survives.
void MoEdit::FollowRenumbering() {
  const std::shared_ptr<mo::FeatureStore> store = mRs ? mRs->Store() : nullptr;
  if (!store || store->Generation() == mGeneration) return;
  EditFeatureSet now;
  for (int id : mFeatures.Keys()) {
    const int fid = store->MapId(id, mGeneration);
    if (fid >= 0) now.Add(fid, mFeatures.Item(id));
  }
  mFeatures = now;
  // Set last, as MapId needs the old generation for every key in the loop.
  mGeneration = store->Generation();
}

// Translates one id without touching the selection; when there is no store to ask, the id comes
// back unchanged.
int MoEdit::FeatureIdNow(int featureId) const {
  const std::shared_ptr<mo::FeatureStore> store = mRs ? mRs->Store() : nullptr;
  return store ? store->MapId(featureId, mGeneration) : featureId;
}

void MoEdit::SetEditFeatures(const QString& featureId, const mo::Shape& shape) {
  SetEditFeatures(featureId.trimmed().toInt(), shape);
}

void MoEdit::ConnectMap() {
  // Binding again first drops the earlier listeners, or each event would be handled twice.
  DisconnectMap();
  if (!mMap) return;
  mo::Map* map = mMap;
  mConnections.push_back(connect(map, &mo::Map::MouseDown, this,
                                 [this](int, int shift, double x, double y) {
                                   MapMouseDown(EventPoint(x, y), shift);
                                 }));
  mConnections.push_back(connect(map, &mo::Map::MouseMove, this,
                                 [this](int, int shift, double x, double y) {
                                   MapMouseMove(EventPoint(x, y), shift);
                                 }));
  mConnections.push_back(connect(map, &mo::Map::MouseUp, this,
                                 [this](int, int, double x, double y) {
                                   MapMouseUp(EventPoint(x, y));
                                 }));
  mConnections.push_back(connect(map, &mo::Map::DblClick, this, [this] { MapMouseDblClick(); }));
  mConnections.push_back(
      connect(map, &mo::Map::KeyDown, this, [this](int& keyCode, int) { MapKeyDown(keyCode); }));
  mConnections.push_back(
      connect(map, &mo::Map::AfterTrackingLayerDraw, this, [this](QPainter*) { Draw(); }));
}

void MoEdit::DisconnectMap() {
  for (const QMetaObject::Connection& c : mConnections) disconnect(c);
  mConnections.clear();
}

mo::Point MoEdit::EventPoint(double x, double y) const {
  const MOSnap& snap = myMOSnap();
  // A snap point is already in map units and is taken as it is; only the raw mouse position in
  // twips needs converting.
  if (snap.Key()) {
    if (std::optional<mo::Point> p = snap.SnapPoint()) return *p;
  }
  // The mouse handlers return at once when there is no map, so this origin never reaches a tool.
  return mMap ? mMap->ToMapPoint(x, y) : mo::Point(0, 0);
}

// Computed afresh for each pick because the map distance changes with the scale.
double MoEdit::PickTolerance() const { return mMap ? mMap->ToMapDistance(30) : 0; }

bool MoEdit::IniClass(mo::Map* map, const LayerArg& layer, QWidget* owner) {
  if (!map) return false;
  mMap = map;
  // Needs mMap set, because ConnectMap reads it.
  ConnectMap();

  if (const int* index = std::get_if<int>(&layer)) {
    mActLayer = *index;
    const mo::Layer entry = map->Layers().Item(mActLayer);
    if (!entry.AsMapLayer()) return false;
    mLayer = *entry.AsMapLayer();
  } else if (const mo::MapLayer* given = std::get_if<mo::MapLayer>(&layer)) {
    mLayer = *given;
    for (int i = 0; i < map->Layers().Count(); ++i) {
      const mo::Layer entry = map->Layers().Item(i);
      // Only the index is looked up here. A layer object not found in the map is still edited, and
      // mActLayer then keeps its former value.
      if (entry.AsMapLayer() && *entry.AsMapLayer() == mLayer) {
        mActLayer = i;
        break;
      }
    }
  } else if (const QString* name = std::get_if<QString>(&layer)) {
    // The first layer of that name wins. If none has it, mActLayer stays and the layer at that
    // index is bound.
    for (int i = 0; i < map->Layers().Count(); ++i)
      if (map->Layers().Item(i).Name() == *name) {
        mActLayer = i;
        break;
      }
    const mo::Layer entry = map->Layers().Item(mActLayer);
    if (!entry.AsMapLayer()) return false;
    mLayer = *entry.AsMapLayer();
  }

  // Ids of the former layer mean nothing in the new one. With no layer argument mLayer is
  // unchanged, but the selection is emptied all the same.
  mFeatures.RemoveAll();
  mRs = mLayer.Records();
  if (!mRs) return false;
  NoteGeneration();

  // The owner's going away unbinds the map; the rest of the state stays.
  if (mOwner != owner) {
    // Without this the former owner's destruction would still unbind the map now in use.
    if (mOwner) disconnect(mOwner, nullptr, this, nullptr);
    mOwner = owner;
    if (owner)
      connect(owner, &QObject::destroyed, this, [this] {
        DisconnectMap();
        mMap = nullptr;
      });
  }
  frmExactEdit::Instance().Bind(map, this, owner);
  frmAddPointMore::Instance().Bind(map, this, owner);
  mBound = true;
  // Comes after both forms are bound, since entering mode 0 raises their hide events.
  return SetUserAction(0);
}

bool MoEdit::SetUserAction(int mode) {
  mAction = mode;
  mFeatureDragArmed = false;
  mVertexDragArmed = false;
  mSelectedPart = -1;
  mSelectedVertex = -1;
  // Must precede KeepFirst: if 5 is gone from the selection 5, 8, the entry kept is 8, not a
  // record that no longer exists.
  FollowRenumbering();
  if (mode < 0 || mode > 25) {
    // Stored as it is; nothing reacts to it.
    Q_EMIT HideExactEditForm();
    Q_EMIT HideAddPointMoreForm();
    return ResetSketch();
  }
  const LayerKind kind = ModeLayer(mode);
  const bool fits = Fits(kind, mLayer.ShapeType());
  if (mode == 2) {
    if (fits) mFeatures.KeepFirst();
  } else if (mode == 3 || mode == 24) {
    mFeatures.KeepFirst();
  } else if ((mode >= 4 && mode <= 10) || mode == 23 || mode == 25) {
    // The adding and sketching modes start with an empty selection, even when the layer does not
    // fit and the mode then falls back to 0. The cutting, extending and splitting modes are left
    // out because they work on what is selected.
    mFeatures.RemoveAll();
  }
  if (!fits) mAction = 0;

  // From here mAction decides, not mode: 25 asked for on a line layer has become 0, so both forms
  // are hidden.
  if (ShowsExactEdit(mAction))
    Q_EMIT ShowExactEditForm();
  else
    Q_EMIT HideExactEditForm();
  if (mAction == 25)
    Q_EMIT ShowAddPointMoreForm();
  else
    Q_EMIT HideAddPointMoreForm();
  return ResetSketch();
}

bool MoEdit::MapMouseDown(const mo::Point& p, int shift) {
  if (!mMap) return false;
  // Records may have been renumbered since the last click, and the tools below look features up by
  // key.
  FollowRenumbering();
  mLastDown = p;
  const QPoint px = PixelOf(p);
  mLastPixelX = px.x();
  mLastPixelY = px.y();
  switch (mAction) {
    case 1:
      return SelectDown(p, shift, PickTolerance());
    case 2:
      return VertexDown(p, PickTolerance());
    case 3:
    case 24:
      return PickForPreciseModify(p);
    case 4:
      return AddShapeRecord(mo::Shape(p));
    case 5:
    case 6:
    case 11:
    case 14:
    case 21:
      // These tools collect points in the same way; 5, 11, 14 and 21 part only at the double
      // click, and 6 has no double-click action.
      return SketchDown(p, px);
    case 7:
    case 8:
    case 9:
      return PolygonSketchDown(p, px);
    case 13:
      return ExtendLineAt(p);
    default:
      // Precise add leaves the clicks to the precise editor.
      return true;
  }
}

bool MoEdit::MapMouseMove(const mo::Point& p, int) {
  if (!mMap) return false;
  const QPoint px = PixelOf(p);
  switch (mAction) {
    case 1:
      return SelectMove(px);
    case 2:
      return VertexMove(px);
    case 5:
    case 6:
    case 11:
    case 14:
    case 21:
      return SketchMove(px);
    case 7:
    case 8:
    case 9:
      return PolygonSketchMove(px);
    default:
      return true;
  }
}

bool MoEdit::MapMouseUp(const mo::Point& q) {
  if (!mMap) return false;
  switch (mAction) {
    case 1:
      return SelectUp(q);
    case 2:
      return VertexUp(q);
    default:
      return true;
  }
}

bool MoEdit::MapMouseDblClick() {
  // A drag armed by the clicks of the double click is dropped before any tool finishes its sketch.
  mFeatureDragArmed = false;
  mVertexDragArmed = false;
  if (mAction == 5) return SketchDblClick();
  if (mAction == 11) return CutSelectedLines();
  if (mAction == 7 || mAction == 14 || mAction == 21) return PolygonSketchDblClick();
  return true;
}

bool MoEdit::MapKeyDown(int keyCode) {
  if (keyCode != 46 || !mMap) return true;
  // Deleting goes by key, so the keys must name the right records first.
  FollowRenumbering();
  if (mAction == 1) return SelectDelete();
  if (mAction == 2) return VertexDelete();
  return true;
}

bool MoEdit::Draw() {
  // Precise editing and batch input draw their own figures; the engine
  // marks the selection of its own tools.
  if (mAction == 1 || mAction == 2 || (mAction >= 14 && mAction <= 22))
    return DrawHandles();
  // In the modes named in neither test, 0, 3 to 10, 12 and 23 to 25, the engine draws nothing
  // here.
  if (mAction == 11 || mAction == 13) return DrawSelectedRed();
  return true;
}

bool MoEdit::PickForPreciseModify(const mo::Point& p) {
  if (mLock) return false;
  // The precise editor may hold list edits that a new pick would discard.
  bool proceed = true;
  // The listener answers through the reference before the emit returns, which needs a direct
  // connection; with no listener the pick goes ahead.
  Q_EMIT ConfirmDiscardEdits(proceed);
  if (!proceed) return false;

  std::shared_ptr<mo::Recordset> found;
  switch (mLayer.ShapeType()) {
    case mo::moShapeTypePoint:
    case mo::moShapeTypeLine:
      found = mLayer.SearchByDistance(mo::Shape(p), PickTolerance(), QString());
      break;
    case mo::moShapeTypePolygon:
      // A polygon is hit only when the point lies inside it; points and lines are hit within the
      // pick tolerance.
      found = mLayer.SearchShape(mo::Shape(p), mo::moPointInPolygon, QString());
      break;
    default:
      return false;
  }
  const int count = found ? found->Count() : 0;
  auto idOf = [](mo::Recordset& rs) {
    return rs.Fields(QStringLiteral("featureid")).Value().toInt();
  };
  auto shapeOf = [](mo::Recordset& rs) {
    return rs.Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
  };
  // With one hit or none, or nothing selected yet, the first hit becomes the selection, and a
  // click on empty ground clears it.
  if (count < 2 || mFeatures.Count() == 0) {
    mFeatures.RemoveAll();
    if (IsSet(found)) {
      found->MoveFirst();
      mFeatures.Add(idOf(*found), shapeOf(*found));
    }
  } else {
    // Where features overlap, a repeated click moves on to another one: with 4 and 7 found and 4
    // selected, this click takes 7 and the next takes 4 again.
    const int current = mFeatures.FirstKey();
    for (found->MoveFirst(); !found->Eof(); found->MoveNext()) {
      const int id = idOf(*found);
      if (id == current) continue;
      mFeatures.RemoveAll();
      mFeatures.Add(id, shapeOf(*found));
      break;
    }
  }
  NoteGeneration();
  mMap->TrackingLayer().Refresh(true);
  // Raised even when the click hit nothing and the selection is now empty.
  Q_EMIT ShowExactEditForm();
  return true;
}

bool MoEdit::SaveOrNoEdit(bool save) {
  if (!mRs) return false;
  if (save) return mRs->StopEditing();
  // Edits reach the layer as they are made; an open record edit is all
  // that can still be dropped.
  mRs->CancelUpdate();
  return true;
}

bool MoEdit::AddShapeRecord(const mo::Shape& shape) {
  if (shape.IsNothing()) return true;
  if (!mRs || !mRs->Updatable()) {
    vb::MsgBox(QStringLiteral("该图层暂时不能进行添加操作，请稍后在试！"), vb::vbInformation);
    if (mMap) mMap->Refresh();
    ResetSketch();
    return false;
  }
  ShapeEdit edit;
  edit.added.push_back({shape, -1});
  const bool written = CommitShapeEdit(*this, edit);
  // The write may have renumbered the layer, so the selection's keys are carried over before
  // anything is redrawn.
  FollowRenumbering();
  if (mMap) mMap->Refresh();
  // A failed write was told; the sketch starts afresh either way.
  ResetSketch();
  return written;
}

bool MoEdit::ResetSketch() {
  // Cleared before the refresh, so that the redraw finds no sketch points left.
  mSketch.Clear();
  if (mMap) mMap->TrackingLayer().Refresh(true);
  return true;
}
