#pragma once
// The geometry-editing engine: one map, one editable layer of it, a mode
// code and a selection set. It listens to the bound map's mouse, key and
// tracking-layer draw events and hands the feature to edit to the precise
// editor (frmExactEdit), which it shows and hides through its events.
//
// Mode codes (EditUserAction): 0 no edit tool, 1 select, move and delete
// features, 2 vertex editing, 3 precise modify, 4 add points, 5 sketch a
// line, 6 sketch a three-point arc, 7 sketch a polygon, 8 a rectangle, 9 a
// circle, 10 precise add, 11 cut the selected lines, 13 extend a line to the
// selected features, 14 split the selected polygons, 21 close off a polygon
// against the selected ones, 23 topological precise add, 24 topological
// precise modify, 25 batch points (frmAddPointMore); the other codes of 1 to
// 25 apply their entry rules (layer type, selection) but react to no map
// event. A code outside 0 to 25 is stored as it is and handled nowhere.
//
// Every change is written to the layer when it is made; there is no undo. A
// feature with a patch id (图斑编号) is written through the register: a
// moved or reshaped patch gets its new 面积 in the layer and in 图斑 in the
// same unit of work, a deleted one takes its register rows with it (see
// SaveEditedShapes, mFunction::DeletePatchFeatures); the cuts, sketches,
// overlays and joins are one edit each (ShapeEdit.h: pieces keep their
// source's fields, new patches get their rows, folded patches leave theirs). Selection keys are the
// layer's feature ids; they follow a write that renumbers the layer.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/mo/MapLayer.h"
#include "platform/mo/Points.h"
#include "platform/mo/Shape.h"

namespace mo {
class Map;
class Recordset;
}  // namespace mo

// The selection set: feature id -> shape, in insertion order. The shape is
// a copy that reaches the layer only when written back.
class EditFeatureSet {
 public:
  int Count() const { return static_cast<int>(mItems.size()); }
  bool Exists(int id) const;
  // Adds id -> shape; an id already there keeps its place and takes the shape.
  void Add(int id, const mo::Shape& shape);
  void Remove(int id);
  void RemoveAll() { mItems.clear(); }
  // Keeps only the first entry.
  void KeepFirst();
  std::vector<int> Keys() const;
  // -1 / Nothing when empty.
  int FirstKey() const { return mItems.empty() ? -1 : mItems.front().first; }
  mo::Shape FirstItem() const { return mItems.empty() ? mo::Shape() : mItems.front().second; }
  // Nothing for an id not in the set.
  mo::Shape Item(int id) const;

 private:
  std::vector<std::pair<int, mo::Shape>> mItems;
};

class MoEdit : public QObject {
  Q_OBJECT
 public:
  // The layer argument of IniClass: an index, a layer object or a name.
  using LayerArg = std::variant<std::monostate, int, mo::MapLayer, QString>;

  explicit MoEdit(QObject* parent = nullptr);
  ~MoEdit() override;

  mo::Map* EditMap() const { return mMap; }
  int EditActlayer() const { return mActLayer; }
  const mo::MapLayer& EditMapLayer() const { return mLayer; }
  std::shared_ptr<mo::Recordset> EditLayerRs() const { return mRs; }
  int EditUserAction() const { return mAction; }
  EditFeatureSet& EditFeatures() { return mFeatures; }
  const EditFeatureSet& EditFeatures() const { return mFeatures; }
  QWidget* OwnerForm() const { return mOwner; }

  // Empties the selection and puts the one feature into it.
  void SetEditFeatures(int featureId, const mo::Shape& shape);
  // The number that a feature id of the selection has in the layer now: a
  // write that packed the layer since the selection was made renumbers its
  // records. -1 when the record is gone.
  int FeatureIdNow(int featureId) const;
  void SetEditFeatures(const QString& featureId, const mo::Shape& shape);

  // Binds the engine to `map` and a layer of it, hands map, engine and owner
  // to the precise editor and ends in mode 0. False on any failure (no map,
  // no layer at the index, a layer without records); what was set up to that
  // point stays.
  bool IniClass(mo::Map* map, const LayerArg& layer, QWidget* owner);

  bool LockExactEditSelectObject() const { return mLock; }
  void SetLockExactEditSelectObject(bool on) { mLock = on; }

  // False when the precise editor holds list edits and the user keeps them
  // ("坐标列表已修改,尚未保存,是否放弃修改？" answered 否): a command that
  // leaves its mode asks this first.
  bool MayDiscardListEdits() {
    bool proceed = true;
    Q_EMIT ConfirmDiscardEdits(proceed);
    return proceed;
  }

  // Enters a mode: applies its entry rule to the selection, falls back to 0
  // when the layer's shape type does not fit, raises the show or hide events
  // and resets the sketch. False on an error.
  bool SetUserAction(int mode);

  // The map events, with the event's map point (the snapper's point when
  // snapping holds one). Called by the engine's own map listeners; public
  // for callers that drive the engine directly.
  bool MapMouseDown(const mo::Point& p, int shift);
  bool MapMouseMove(const mo::Point& p, int shift);
  bool MapMouseUp(const mo::Point& p);
  bool MapMouseDblClick();
  bool MapKeyDown(int keyCode);
  bool Draw();

  // Keeps (true) or discards (false) the layer's edits that are not yet
  // written to its files.
  bool SaveOrNoEdit(bool save);

  // Adds a record holding `shape` to the edit layer (the layer gives it its
  // feature id; on a layer of patches it is a new patch with its rows), then
  // refreshes the map and resets the sketch. True and nothing done for
  // Nothing.
  bool AddShapeRecord(const mo::Shape& shape);

  // --- cutting geometry (tolerance 0.0001 map units) ---
  // Whether no two segments of the line's first part that share no vertex
  // cross; a line of three points or fewer is simple.
  static bool IsSimpleLine(const mo::Line& line);
  // The one-part line cut in two at its one crossing with `cut` (a crossing
  // inside a segment becomes a vertex of both pieces); false when there is
  // not exactly one crossing point or it is an end of the line.
  static bool SplitLineAtCrossing(const mo::Line& line, const mo::Line& cut, mo::Line& first,
                                  mo::Line& second);
  // The polygon's first ring cut in two along the one piece of `cut` inside
  // it, which must run from edge to edge.
  static bool SplitRing(const mo::Polygon& polygon, const mo::Line& cut, mo::Polygon& first,
                        mo::Polygon& second);
  // A polygon of one ring, of a ring with one hole (each piece without the
  // hole's part in it), or of two islands (the cut island's pieces; the other
  // island stays with the first piece); false for three rings or more.
  static bool SplitPolygon(const mo::Polygon& polygon, const mo::Line& cut, mo::Polygon& first,
                           mo::Polygon& second);
  // The polygon that `line`, crossing the one-ring polygon's boundary twice
  // strictly inside edges, closes off outside it, sharing its boundary
  // between the crossings vertex for vertex.
  static bool AutoCompletePolygon(const mo::Polygon& polygon, const mo::Line& line, mo::Polygon& out);
  // Appends the crossings of the line through a and b, beyond b, with the
  // segments of the first part of `shape`, in segment order.
  static bool ExtensionCrossings(const mo::Point& a, const mo::Point& b, const mo::Shape& shape,
                                 mo::Points& list);
  // Writes ResultShapes, each piece of a record of ReplacedIds taking the
  // place of that record (its first piece keeps the record, further pieces
  // become records of their own), as one edit; then refreshes the map.
  bool CommitSketch();
  const std::vector<mo::Shape>& ResultShapes() const { return mResultShapes; }
  // Element 0 is not an id; the ids start at element 1.
  const std::vector<int>& ReplacedIds() const { return mReplacedIds; }

  // --- direct edits for callers ---
  // The Delete key's handling.
  bool DeleteFeature();
  // The points as new point features, or as one line (two or more points) or
  // one polygon (three or more) by the layer's type, in one edit.
  bool AddObjectsByPoints(const mo::Points* points);
  // The overlays of the selected polygons (two or more, in selection order):
  // the first selected record takes the result, the others are folded into
  // it; nothing is written when the result covers nothing.
  bool UnionPolygon();
  bool IntersectPolygon();
  bool DifferencePolygon();
  bool CombinePolygon();
  // Every selected polygon of several outer rings becomes one record per
  // outer ring, each with the holes inside it; every selected line of
  // several parts one record per part (the first keeps the record).
  bool PullPolygon();
  bool PullLine();
  // The vertex order of the selected lines' first parts reversed.
  bool ReverseLine();
  // Two selected lines that meet end to end become the first of them.
  bool JoinLine();
  // Empties the sketch and refreshes the tracking layer with erasing.
  bool ResetSketch();

  // Vertex editing: sets FeedbackPixels element by element to the pixel
  // positions of the list's points; FeedbackPixels must already hold one
  // element per point (false, and nothing set, when it does not).
  bool PartToPixels(const mo::Points& list);
  // The pixel positions of the drag figures (a vertex drag: one per vertex
  // of the picked part).
  const std::vector<QPoint>& FeedbackPixels() const { return mFeedback; }

  const mo::Point& LastDownPoint() const { return mLastDown; }
  const mo::Points& SketchPoints() const { return mSketch; }
  // Vertex editing: the picked vertex (part, index), -1 / -1 when none.
  int SelectedPart() const { return mSelectedPart; }
  int SelectedVertex() const { return mSelectedVertex; }

  // The handles that mark a selected shape: the four corners of the square
  // of half side `t` around a point, the corners and side midpoints of a
  // line's or polygon's extent clockwise from top left; none otherwise.
  static bool SelectionHandles(const mo::Shape& shape, double t, mo::Points& list);
  // The arc from `first` to `third` through `second`, one vertex per degree;
  // false (and `line` untouched) when the three do not make one.
  static bool ThreePointArc(const mo::Point& first, const mo::Point& second,
                            const mo::Point& third, mo::Line& line);
  // The direction of `point` seen from `centre`, counter-clockwise from the
  // X axis in [0, 2π); false when the two coincide.
  static bool SegmentAngle(const mo::Point& centre, const mo::Point& point, double& angle);
  // Vertices of the new shape minus those of the old (64-bit counts); 0
  // unless both are lines or both polygons.
  static qint64 VertexCountDelta(const mo::Shape& now, const mo::Shape& before);

  // The map distance that 30 twips span at the map's current scale.
  double PickTolerance() const;

 Q_SIGNALS:
  void ShowExactEditForm();
  void HideExactEditForm();
  void ShowAddPointMoreForm();
  void HideAddPointMoreForm();
  // Asked before a pick of precise modify replaces the feature being
  // edited: a listener holding unsaved edits may set proceed to false.
  void ConfirmDiscardEdits(bool& proceed);
  // Raised after a write that cut records into pieces, folded records into
  // others or deleted records (a cut, a split, a merge, the Delete key, a
  // save of the precise editor): on
  // the project's patches the households' certificates may have been
  // regrouped or gone.
  void RecordsChanged();

 private:
  void ConnectMap();
  void DisconnectMap();
  // The map point of a mouse event at (x, y) twips.
  mo::Point EventPoint(double x, double y) const;
  bool PickForPreciseModify(const mo::Point& p);
  // Remembers the layer's numbering that the selection's ids belong to.
  void NoteGeneration();
  // Carries the selection's keys over a write that renumbered the layer
  // since; a feature that is gone leaves the selection.
  void FollowRenumbering();
  QPoint PixelOf(const mo::Point& p) const;
  std::shared_ptr<mo::Recordset> Candidates(const mo::Point& p, double t) const;
  void SortEditFeatures();
  // Writes the selection's shapes of `ids` into their records.
  bool WriteBack(const std::vector<int>& ids);

  // The modes' branches of the map events.
  bool SelectDown(const mo::Point& p, int shift, double t);
  bool SelectMove(const QPoint& px);
  bool SelectUp(const mo::Point& q);
  bool SelectDelete();
  bool VertexDown(const mo::Point& p, double t);
  bool VertexMove(const QPoint& px);
  bool VertexUp(const mo::Point& q);
  bool VertexDelete();
  bool SketchDown(const mo::Point& p, const QPoint& px);
  bool SketchMove(const QPoint& px);
  bool SketchDblClick();
  void DrawFeedback(bool closed) const;
  bool DrawArcPreview(const QPoint& p1, const QPoint& p2, const QPoint& p3) const;
  bool DrawHandles();
  // Modes 7, 8 and 9; the ends of the line sketches of 11, 14 and 21; 13.
  bool PolygonSketchDown(const mo::Point& p, const QPoint& px);
  bool PolygonSketchMove(const QPoint& px);
  bool PolygonSketchDblClick();
  // Each selected shape that `cut` cuts in two by the sketched line is
  // replaced by its pieces (a line that crosses itself cuts nothing when
  // `simpleOnly`); the sketch is reset.
  using CutFunction = std::function<bool(const mo::Shape&, const mo::Line&, mo::Shape&, mo::Shape&)>;
  bool CutSelection(bool simpleOnly, const CutFunction& cut);
  bool SplitSelected();
  bool CompleteSelected();
  bool CutSelectedLines();
  bool ExtendLineAt(const mo::Point& p);
  bool DrawSelectedRed();
  void XorLine(const QPoint& a, const QPoint& b) const;
  void XorRectangle(const QPoint& a, const QPoint& b) const;
  void XorCircle(const QPoint& centre, double radius) const;
  void ClearResults();
  void AddResult(const mo::Shape& shape, int source);
  bool RunOverlay(int op);
  bool PullParts(int shapeType);

  QPointer<mo::Map> mMap;
  QPointer<QWidget> mOwner;
  std::vector<QMetaObject::Connection> mConnections;
  int mActLayer = 0;
  mo::MapLayer mLayer;
  std::shared_ptr<mo::Recordset> mRs;
  int mAction = 0;
  EditFeatureSet mFeatures;
  bool mLock = false;
  mo::Point mLastDown;
  int mLastPixelX = 0;
  int mLastPixelY = 0;
  mo::Points mSketch;
  bool mFeatureDragArmed = false;
  bool mVertexDragArmed = false;
  int mSelectedPart = -1;
  int mSelectedVertex = -1;
  std::vector<QPoint> mFeedback;
  bool mBound = false;
  int mGeneration = 0;
  std::vector<mo::Shape> mResultShapes;
  std::vector<int> mResultSources;  // the record each result comes from; -1 none
  std::vector<int> mReplacedIds{0};
};
