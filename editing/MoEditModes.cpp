// The editing engine's own map tools: select, move and delete features
// (mode 1), vertex editing (mode 2), points (4), lines (5) and three-point
// arcs (6). Transient figures (drag frames, rubber bands, arc previews) are
// drawn in NOTXOR on the map window and taken off by drawing them again;
// the selection's handles are drawn after the tracking layer.

#include <QPolygon>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "editing/EditGeometry.h"
#include "editing/ExactEditSave.h"
#include "editing/MoEdit.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"
#include "platform/mo/WindowDC.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using edit_geometry::Distance;
using edit_geometry::RoundEven;

constexpr int kRed = 255;
// Colours are packed with red in the lowest byte, green in the next and blue above it, so full red
// and green with half blue gives the pale yellow.
constexpr int kPaleYellow = 255 + 256 * 255 + 65536 * 128;

mo::Symbol HandleMarker(int color) {
  mo::Symbol s;
  s.SetSymbolType(mo::moPointSymbol);
  s.SetStyle(mo::moSquareMarker);
  s.SetSize(4);
  s.SetColor(color);
  return s;
}

// The parts of a line or polygon; null for any other shape.
mo::Parts* PartsOf(mo::Shape& shape) {
  if (mo::Line* l = shape.AsLine()) return &l->Parts();
  if (mo::Polygon* p = shape.AsPolygon()) return &p->Parts();
  return nullptr;
}
const mo::Parts* PartsOf(const mo::Shape& shape) {
  if (const mo::Line* l = shape.AsLine()) return &l->Parts();
  if (const mo::Polygon* p = shape.AsPolygon()) return &p->Parts();
  return nullptr;
}


// The foot of the perpendicular from p onto the line through a and b.
mo::Point Foot(const mo::Point& p, const mo::Point& a, const mo::Point& b) {
  // A vertical line has no slope to divide by: the foot takes the line's x and the height of p.
  if (b.X() == a.X()) return mo::Point(b.X(), p.Y());
  const double m = (b.Y() - a.Y()) / (b.X() - a.X());
  const double d = m * m + 1;
  // With a = (0, 0), b = (2, 2) and p = (2, 0), m is 1 and d is 2, which gives the foot (1, 1).
  // The result lies on the endless line, not necessarily between a and b.
  return mo::Point((p.X() + m * p.Y() - m * a.Y() + m * m * a.X()) / d,
                   (a.Y() + m * p.X() + m * m * p.Y() - m * a.X()) / d);
}

// Points, lines and polygons are shifted by the map distances dx and dy; a shape of another kind
// comes back as it was.
mo::Shape Moved(const mo::Shape& shape, double dx, double dy) {
  mo::Shape out = shape;
  if (mo::Point* p = out.AsPoint())
    p->Offset(dx, dy);
  else if (mo::Line* l = out.AsLine())
    l->Offset(dx, dy);
  else if (mo::Polygon* g = out.AsPolygon())
    g->Offset(dx, dy);
  return out;
}

qint64 VertexTotal(const mo::Parts& parts) {
  qint64 n = 0;
  for (int i = 0; i < parts.Count(); ++i) n += parts.Item(i).Count();
  return n;
}

// 32-bit arithmetic that tells an overflow.
struct Checked {
  // Sticky: each operation ORs its own result in, so one test after a chain of calls covers the
  // whole chain.
  bool overflow = false;
  int add(int a, int b) {
    // On overflow the builtin leaves the wrapped value in r, so the chain runs on with a
    // meaningless number. Test the flag before using a result.
    int r = 0;
    overflow |= __builtin_add_overflow(a, b, &r);
    return r;
  }
  int sub(int a, int b) {
    int r = 0;
    overflow |= __builtin_sub_overflow(a, b, &r);
    return r;
  }
  int mul(int a, int b) {
    int r = 0;
    overflow |= __builtin_mul_overflow(a, b, &r);
    return r;
  }
};


// Whether every point of the figure is the same: it shows nothing.
bool Degenerate(const QPolygon& points) {
  return std::all_of(points.begin(), points.end(),
                     [&](const QPoint& p) { return p == points.front(); });
}

}  // namespace

// --- shared ---

QPoint MoEdit::PixelOf(const mo::Point& p) const {
  // Without a map both stay 0 and the result is pixel (0, 0). The map answers in twips, hence the
  // division: at 15 twips per pixel, 100 twips round to pixel 7.
  double x = 0, y = 0;
  if (mMap) mMap->FromMapPoint(p, &x, &y);
  return QPoint(static_cast<int>(std::lrint(x / vb::Screen::TwipsPerPixelX())),
                static_cast<int>(std::lrint(y / vb::Screen::TwipsPerPixelY())));
}

// Points and lines are found within the distance t, polygons by containing p, where t plays no
// part. The null for other layer types is read by SelectDown and VertexDown as nothing found.
std::shared_ptr<mo::Recordset> MoEdit::Candidates(const mo::Point& p, double t) const {
  switch (mLayer.ShapeType()) {
    case mo::moShapeTypePoint:
    case mo::moShapeTypeLine:
      return mLayer.SearchByDistance(mo::Shape(p), t, QString());
    case mo::moShapeTypePolygon:
      return mLayer.SearchShape(mo::Shape(p), mo::moPointInPolygon, QString());
    default:
      return nullptr;
  }
}

// Rebuilds the set in ascending key order, since a selection toggled together feature by feature
// holds its keys in the order of the clicks.
void MoEdit::SortEditFeatures() {
  if (mFeatures.Count() < 2) return;
  std::vector<int> keys = mFeatures.Keys();
  std::sort(keys.begin(), keys.end());
  EditFeatureSet sorted;
  for (int k : keys) sorted.Add(k, mFeatures.Item(k));
  mFeatures = sorted;
}

// The shapes are read from the selection itself, so a caller must put the edited shape into
// mFeatures under its id before calling this.
bool MoEdit::WriteBack(const std::vector<int>& ids) {
  std::vector<std::pair<int, mo::Shape>> shapes;
  for (int id : ids) shapes.emplace_back(id, mFeatures.Item(id));
  const bool written = SaveEditedShapes(*this, shapes);
  // The keys stay the records' numbers (a write of changed records does
  // not renumber; should it ever, the keys follow).
  FollowRenumbering();
  if (!written && mRs && mRs->Store()) {
    // Refused or failed: the selection shows the records as they stay.
    const std::shared_ptr<mo::FeatureStore> store = mRs->Store();
    // The whole selection is reloaded, not just the ids written. In mode 2 the rings are opened
    // again, because the vertex code counts on each corner being there once.
    for (int id : mFeatures.Keys())
      if (store->Live(id))
        mFeatures.Add(id, mAction == 2 ? OpenRings(store->ShapeOf(id)) : store->ShapeOf(id));
    // The restored shape may lack the vertex these indexes meant, for instance one that VertexDown
    // had just inserted.
    mSelectedPart = -1;
    mSelectedVertex = -1;
  }
  return written;
}

// mFeedback must already have one entry for each vertex, which VertexDown sees to. On a mismatch
// nothing is changed and the result is false.
bool MoEdit::PartToPixels(const mo::Points& list) {
  if (static_cast<std::size_t>(list.Count()) != mFeedback.size()) return false;
  for (int i = 0; i < list.Count(); ++i) mFeedback[static_cast<std::size_t>(i)] = PixelOf(list.Item(i));
  return true;
}

// Appends to list without clearing it. A point gets the corners of a square reaching t to each
// side; a line or polygon gets the corners and side middles of its extent, clockwise from the top
// left. Other shapes add nothing and still return true.
bool MoEdit::SelectionHandles(const mo::Shape& shape, double t, mo::Points& list) {
  if (const mo::Point* p = shape.AsPoint()) {
    const double x = p->X(), y = p->Y();
    list.Add(mo::Point(x - t, y + t));
    list.Add(mo::Point(x + t, y + t));
    list.Add(mo::Point(x + t, y - t));
    list.Add(mo::Point(x - t, y - t));
    return true;
  }
  if (!shape.AsLine() && !shape.AsPolygon()) return true;
  const mo::Rectangle e = shape.Extent();
  const double l = e.Left(), r = e.Right(), top = e.Top(), b = e.Bottom();
  // Map y grows upwards, so the middle is taken down from the top: an extent from 0 to 10 across
  // and 0 to 8 up has its middles at 5 and 4.
  const double mx = l + (r - l) / 2, my = top - (top - b) / 2;
  for (const mo::Point& h : {mo::Point(l, top), mo::Point(mx, top), mo::Point(r, top),
                             mo::Point(r, my), mo::Point(r, b), mo::Point(mx, b), mo::Point(l, b),
                             mo::Point(l, my)})
    list.Add(h);
  return true;
}

// Positive when the shape has gained vertices, negative when it has lost some: a line of 5 against
// one of 4 gives 1. Two shapes that are not both lines or both polygons give 0.
qint64 MoEdit::VertexCountDelta(const mo::Shape& now, const mo::Shape& before) {
  const bool lines = now.AsLine() && before.AsLine();
  const bool polygons = now.AsPolygon() && before.AsPolygon();
  if (!lines && !polygons) return 0;
  return VertexTotal(*PartsOf(now)) - VertexTotal(*PartsOf(before));
}

bool MoEdit::DrawHandles() {
  if (!mMap) return false;
  const mo::Symbol red = HandleMarker(kRed);
  // Outside mode 2 a feature is marked by the handles around it; in mode 2 its own vertices are
  // the handles.
  if (mAction != 2) {
    const double t = PickTolerance();
    for (int id : mFeatures.Keys()) {
      mo::Points handles;
      SelectionHandles(mFeatures.Item(id), t, handles);
      if (handles.Count() > 0) mMap->DrawShape(handles, red);
    }
    return true;
  }
  for (int id : mFeatures.Keys()) {
    const mo::Shape shape = mFeatures.Item(id);
    const mo::Parts* parts = PartsOf(shape);
    if (!parts) continue;
    for (int i = 0; i < parts->Count(); ++i) mMap->DrawShape(parts->Item(i), red);
    // The selected vertex is drawn after the red ones so that its colour lies on top. The indexes
    // are checked against each feature's parts, as they are kept apart from the shapes.
    if (mSelectedPart >= 0 && mSelectedVertex >= 0 && mSelectedPart < parts->Count() &&
        mSelectedVertex < parts->Item(mSelectedPart).Count())
      mMap->DrawShape(parts->Item(mSelectedPart).Item(mSelectedVertex),
                      HandleMarker(kPaleYellow));
  }
  return true;
}

void MoEdit::DrawFeedback(bool closed) const {
  QPolygon points;
  for (const QPoint& p : mFeedback) points.append(p);
  // The test depends on the points alone, so a figure skipped when it should appear is skipped
  // again when it should be taken off, and the two draws stay paired.
  if (points.size() < 2 || Degenerate(points)) return;
  mo::WindowDC dc(mMap);
  if (closed)
    dc.DrawPolygon(points);
  else
    dc.DrawPolyline(points);
}

// --- mode 1: select, move, delete ---

bool MoEdit::SelectDown(const mo::Point& p, int shift, double t) {
  mFeatureDragArmed = false;
  const int type = mLayer.ShapeType();
  // A plain press on a feature already selected arms a drag of the whole selection. With a shift
  // value this test is left out, so the press goes on to the search and can toggle that feature.
  if (shift == 0) {
    for (int id : mFeatures.Keys()) {
      const mo::Shape shape = mFeatures.Item(id);
      const bool hit = type == mo::moShapeTypePolygon
                           ? (shape.AsPolygon() && shape.AsPolygon()->IsPointIn(p))
                           : (!shape.IsNothing() && shape.DistanceTo(mo::Shape(p)) < t);
      if (hit) {
        mFeatureDragArmed = true;
        break;
      }
    }
  }
  if (mFeatureDragArmed) {
    mo::Rectangle frame;
    const mo::Shape first = mFeatures.FirstItem();
    // A lone point has no extent to show, so its frame is a square reaching t to each side.
    if (type == mo::moShapeTypePoint && mFeatures.Count() == 1 && first.AsPoint()) {
      const mo::Point c = *first.AsPoint();
      frame = mo::Rectangle(c.X() - t, c.Y() + t, c.X() + t, c.Y() - t);
    } else {
      bool any = false;
      for (int id : mFeatures.Keys()) {
        const mo::Rectangle e = mFeatures.Item(id).Extent();
        // Shapes with an empty extent would spoil the union, but a point still counts even if its
        // extent is reported as empty.
        if (e.IsEmpty() && !mFeatures.Item(id).AsPoint()) continue;
        if (!any) {
          frame = e;
          any = true;
          continue;
        }
        // The union of both frames, with top above bottom: left 0, top 5, right 4, bottom 1 joined
        // with 2, 9, 6, 3 gives 0, 9, 6, 1.
        frame = mo::Rectangle(std::min(frame.Left(), e.Left()), std::max(frame.Top(), e.Top()),
                              std::max(frame.Right(), e.Right()),
                              std::min(frame.Bottom(), e.Bottom()));
      }
    }
    // Two opposite corners are enough: SelectMove shifts both by the same amount and draws the
    // rectangle between them.
    mFeedback = {PixelOf(mo::Point(frame.Left(), frame.Top())),
                 PixelOf(mo::Point(frame.Right(), frame.Bottom()))};
    return true;
  }

  const std::shared_ptr<mo::Recordset> found = Candidates(p, t);
  const std::vector<int> ids = found ? found->Ids() : std::vector<int>{};
  const std::shared_ptr<mo::FeatureStore> store = found ? found->Store() : nullptr;
  if (!ids.empty() && store) {
    // A plain press replaces the selection with all that was found there, while shift 1 toggles
    // each found feature. A press on empty ground clears the selection when shift is 0 and keeps
    // it otherwise.
    if (shift == 0) {
      mFeatures.RemoveAll();
      for (int fid : ids) mFeatures.Add(fid, store->ShapeOf(fid));
    } else if (shift == 1) {
      for (int fid : ids) {
        if (mFeatures.Exists(fid))
          mFeatures.Remove(fid);
        else
          mFeatures.Add(fid, store->ShapeOf(fid));
      }
    }
    SortEditFeatures();
  } else if (shift == 0) {
    mFeatures.RemoveAll();
  }
  NoteGeneration();
  mMap->TrackingLayer().Refresh(true);
  return true;
}

bool MoEdit::SelectMove(const QPoint& px) {
  if (!mFeatureDragArmed || mFeedback.size() < 2) return true;
  mo::WindowDC dc(mMap);
  dc.DrawRectangle(mFeedback[0].x(), mFeedback[0].y(), mFeedback[1].x(), mFeedback[1].y());
  // The step is measured from the previous position, not from the press, so mLastPixelX and
  // mLastPixelY must be updated on each move. The frame has to be drawn at its old corners before
  // the shift, or it could not be taken off.
  const QPoint delta(px.x() - mLastPixelX, px.y() - mLastPixelY);
  mFeedback[0] += delta;
  mFeedback[1] += delta;
  dc.DrawRectangle(mFeedback[0].x(), mFeedback[0].y(), mFeedback[1].x(), mFeedback[1].y());
  mLastPixelX = px.x();
  mLastPixelY = px.y();
  return true;
}

bool MoEdit::SelectUp(const mo::Point& q) {
  bool ok = true;
  // A press released at the very same map position is a plain click: nothing is moved or written.
  if (mFeatureDragArmed && (q.X() != mLastDown.X() || q.Y() != mLastDown.Y())) {
    const double dx = q.X() - mLastDown.X(), dy = q.Y() - mLastDown.Y();
    const std::vector<int> ids = mFeatures.Keys();
    // The moved shapes go into the selection first, because WriteBack takes them from there.
    for (int id : ids) mFeatures.Add(id, Moved(mFeatures.Item(id), dx, dy));
    ok = WriteBack(ids);
    mMap->Refresh();
  }
  mFeatureDragArmed = false;
  return ok;
}

bool MoEdit::SelectDelete() {
  std::vector<int> ids = mFeatures.Keys();
  // SelectDown leaves the keys ascending, so the reversed list runs from the highest record number
  // to the lowest.
  std::reverse(ids.begin(), ids.end());
  const bool ok = ids.empty() || DeleteEditedFeatures(*this, ids);
  // On success the keys name deleted records and must go before FollowRenumbering runs. After a
  // refusal the selection stays.
  if (ok) mFeatures.RemoveAll();
  FollowRenumbering();
  mMap->Refresh();
  // An empty selection counts as success, but no record has changed then, so no signal is sent.
  if (ok && !ids.empty()) Q_EMIT RecordsChanged();
  return ok;
}

// --- mode 2: vertices ---

bool MoEdit::VertexDown(const mo::Point& p, double t) {
  mVertexDragArmed = false;
  mSelectedPart = -1;
  mSelectedVertex = -1;
  const bool polygon = mLayer.ShapeType() == mo::moShapeTypePolygon;
  // A vertex can be grabbed only when exactly one feature is selected. Otherwise the press falls
  // through to choosing a feature, and a further press is needed to grab a vertex of it.
  if (mFeatures.Count() == 1) {
    const int id = mFeatures.FirstKey();
    // Each corner once, so that moving the first moves the corner.
    mo::Shape shape = OpenRings(mFeatures.FirstItem());
    mFeatures.Add(id, shape);
    if (mo::Parts* parts = PartsOf(shape)) {
      // The vertices of all parts are tried before any edge: a press near a vertex is also near
      // its edges and would otherwise insert a second vertex beside it.
      for (int i = 0; i < parts->Count() && mSelectedPart < 0; ++i) {
        const mo::Points& part = parts->Item(i);
        for (int j = 0; j < part.Count(); ++j)
          if (Distance(p, part.Item(j)) < t) {
            mSelectedPart = i;
            mSelectedVertex = j;
            break;
          }
      }
      for (int i = 0; i < parts->Count() && mSelectedPart < 0; ++i) {
        mo::Points& part = parts->Item(i);
        const int n = part.Count();
        const int last = polygon ? n : n - 1;  // a ring's closing edge ends at vertex 0
        for (int k = 1; k <= last; ++k) {
          const mo::Point& a = part.Item(k - 1);
          // The modulo leads a ring's closing edge back to its start: with 4 vertices, k = 4 tests
          // vertex 3 to vertex 0 and inserts the new one at the end.
          const mo::Point& b = part.Item(k % n);
          if (p.DistanceToSegment(a, b) >= t) continue;
          // a and b refer into part and must not be read after the insertion. No vertex was within
          // t, so the nearest place on the edge lies between its ends and is the foot.
          part.Insert(k, Foot(p, a, b));
          mSelectedPart = i;
          mSelectedVertex = k;
          // Puts the widened shape back so that the drag set up below sees the new vertex. The
          // record itself is not written here; VertexUp does that once the pointer has moved.
          mFeatures.Add(id, shape);
          mMap->TrackingLayer().Refresh(true);
          break;
        }
      }
    }
  }
  if (mSelectedPart >= 0) {
    const mo::Shape shape = mFeatures.FirstItem();
    const mo::Points& part = PartsOf(shape)->Item(mSelectedPart);
    // One pixel per vertex, so that mSelectedVertex is a valid index into mFeedback as well.
    mFeedback.assign(static_cast<std::size_t>(part.Count()), QPoint());
    PartToPixels(part);
    mVertexDragArmed = true;
    return true;
  }
  // Neither a vertex nor an edge was hit: the selection becomes the first feature found at p, or
  // stays empty.
  mFeatures.RemoveAll();
  const std::shared_ptr<mo::Recordset> found = Candidates(p, t);
  const std::vector<int> ids = found ? found->Ids() : std::vector<int>{};
  if (!ids.empty() && found->Store())
    mFeatures.Add(ids.front(), OpenRings(found->Store()->ShapeOf(ids.front())));
  NoteGeneration();
  mMap->TrackingLayer().Refresh(true);
  return true;
}

bool MoEdit::VertexMove(const QPoint& px) {
  if (!mVertexDragArmed || mSelectedVertex < 0 ||
      mSelectedVertex >= static_cast<int>(mFeedback.size()))
    return true;
  const bool closed = mFeatures.FirstItem().AsPolygon() != nullptr;
  DrawFeedback(closed);
  // Only the grabbed vertex moves; redrawing the whole part makes its neighbouring edges follow.
  // The draw before this line must still see the old position.
  mFeedback[static_cast<std::size_t>(mSelectedVertex)] +=
      QPoint(px.x() - mLastPixelX, px.y() - mLastPixelY);
  DrawFeedback(closed);
  mLastPixelX = px.x();
  mLastPixelY = px.y();
  return true;
}

bool MoEdit::VertexUp(const mo::Point& q) {
  bool ok = true;
  if (mVertexDragArmed && (q.X() != mLastDown.X() || q.Y() != mLastDown.Y())) {
    const int id = mFeatures.FirstKey();
    mo::Shape shape = mFeatures.FirstItem();
    mo::Parts* parts = PartsOf(shape);
    if (parts && mSelectedPart >= 0 && mSelectedVertex >= 0 && mSelectedPart < parts->Count() &&
        mSelectedVertex < parts->Item(mSelectedPart).Count()) {
      mo::Point& v = parts->Item(mSelectedPart).Item(mSelectedVertex);
      // The vertex is shifted by the drag rather than set to q, so a press slightly beside it
      // causes no jump: vertex (10, 10), pressed at (10.2, 10) and released at (15.2, 12), ends at
      // (15, 12).
      parts->Item(mSelectedPart).Set(
          mSelectedVertex, mo::Point(v.X() + q.X() - mLastDown.X(), v.Y() + q.Y() - mLastDown.Y()));
      mFeatures.Add(id, shape);
    }
    // Our layers keep a feature's id when it is rewritten, however many
    // vertices it gains: the key stays.
    ok = WriteBack({id});
    mMap->Refresh();
  }
  mVertexDragArmed = false;
  return ok;
}

bool MoEdit::VertexDelete() {
  if (mSelectedPart < 0 || mSelectedVertex < 0 || mFeatures.Count() == 0) return true;
  const int id = mFeatures.FirstKey();
  mo::Shape shape = mFeatures.FirstItem();
  mo::Parts* parts = PartsOf(shape);
  if (!parts || mSelectedPart >= parts->Count()) return true;
  // The rings are held open here, so 3 means three different corners: a triangle cannot lose one,
  // nor can a line of two points.
  const int minimum = shape.AsLine() ? 2 : 3;
  mo::Points& part = parts->Item(mSelectedPart);
  if (part.Count() <= minimum || mSelectedVertex >= part.Count()) return true;
  // The vertex goes from the stored feature at once (and with it the
  // patch's area): asked first, Enter keeps it.
  if (vb::MsgBox(QStringLiteral("确定要删除选择的拐点吗？"),
                 vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2 | vb::vbChangesStored,
                 QStringLiteral("提示")) != vb::vbYes)
    return true;
  // part refers into shape, so the removal changes the shape that is stored next.
  part.Remove(mSelectedVertex);
  mFeatures.Add(id, shape);
  // After the removal the old index would name the following vertex, or none at all.
  mSelectedPart = -1;
  mSelectedVertex = -1;
  const bool ok = WriteBack({id});
  mMap->Refresh();
  return ok;
}

// --- modes 5 and 6: sketches (and the lines of modes 11, 14 and 21) ---

bool MoEdit::SketchDown(const mo::Point& p, const QPoint& px) {
  mSketch.Add(p);
  if (mAction != 6) {  // a line: the rubber band always starts at the last vertex
    // A single entry is the anchor of the rubber band; SketchMove adds the moving end.
    mFeedback = {px};
    return true;
  }
  switch (mSketch.Count()) {
    case 1:
      mFeedback = {px};
      return true;
    case 2:
      mFeedback.resize(2);
      mFeedback[1] = px;
      DrawFeedback(false);  // takes off the rubber band last drawn to here
      return true;
    // The third press ends the arc. If the points coincide or lie on one line no record is added,
    // yet the sketch is still reset and the result is true.
    default: {
      mo::Line arc;
      bool ok = true;
      if (ThreePointArc(mSketch.Item(0), mSketch.Item(1), mSketch.Item(2), arc))
        ok = AddShapeRecord(mo::Shape(arc));
      ResetSketch();
      return ok;
    }
  }
}

bool MoEdit::SketchMove(const QPoint& px) {
  const int n = mSketch.Count();
  if (n == 0 || mFeedback.empty()) return true;
  if (n == 1 || mAction != 6) {
    mFeedback.resize(2);
    // The moving end is set back to the last position so that the first draw repeats the old band
    // and removes it; the second draw shows the new one.
    mFeedback[1] = QPoint(mLastPixelX, mLastPixelY);
    DrawFeedback(false);
    mFeedback[1] = px;
    DrawFeedback(false);
  } else if (n == 2 && mFeedback.size() >= 2) {
    mFeedback.resize(3);
    mFeedback[2] = QPoint(mLastPixelX, mLastPixelY);
    // The same three pixels give the same polyline, which is what lets this call remove the
    // previous preview. A pointer still on the second point draws nothing either time.
    DrawArcPreview(mFeedback[0], mFeedback[1], mFeedback[2]);
    mFeedback[2] = px;
    DrawArcPreview(mFeedback[0], mFeedback[1], mFeedback[2]);
  }
  mLastPixelX = px.x();
  mLastPixelY = px.y();
  return true;
}

bool MoEdit::SketchDblClick() {
  // Fewer than two vertices make no line, so the sketch is dropped without a record.
  if (mSketch.Count() < 2) return ResetSketch();
  return AddShapeRecord(mo::Shape(mo::Line(mSketch)));
}

// The direction from c to q, counter-clockwise from the positive x axis, from 0 up to a full turn.
// The axes are handled apart to avoid dividing by zero. dx = -1, dy = 1 gives -pi/4 + pi = 3pi/4.
// When both points coincide the result is false and angle is left alone.
bool MoEdit::SegmentAngle(const mo::Point& c, const mo::Point& q, double& angle) {
  const double dx = q.X() - c.X(), dy = q.Y() - c.Y();
  constexpr double pi = std::numbers::pi;
  if (dx == 0 && dy == 0) return false;
  if (dx == 0)
    angle = dy > 0 ? pi / 2 : 3 * pi / 2;
  else if (dy == 0)
    angle = dx > 0 ? 0 : pi;
  else if (dx > 0)
    angle = dy > 0 ? std::atan(dy / dx) : std::atan(dy / dx) + 2 * pi;
  else
    angle = std::atan(dy / dx) + pi;
  return true;
}

bool MoEdit::ThreePointArc(const mo::Point& p1, const mo::Point& p2, const mo::Point& p3,
                           mo::Line& line) {
  if (p1 == p2 || p2 == p3 || p1 == p3) return false;
  // Twice the signed area of the triangle; zero means the points lie on one line and no circle
  // passes through them.
  const double cross =
      (p2.X() - p1.X()) * (p3.Y() - p1.Y()) - (p2.Y() - p1.Y()) * (p3.X() - p1.X());
  if (cross == 0) return false;
  const double x1 = p1.X(), y1 = p1.Y(), x2 = p2.X(), y2 = p2.Y(), x3 = p3.X(), y3 = p3.Y();
  const double s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2, s3 = x3 * x3 + y3 * y3;
  // Algebraically twice the cross product, which is why points on one line are turned away first.
  // For (1, 0), (0, 1), (-1, 0) it is 4, and the centre comes out as (0, 0).
  const double d = 2 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
  const mo::Point c((s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / d,
                    (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / d);
  // The three distances differ only by rounding, so their mean is used.
  const double r = (Distance(c, p1) + Distance(c, p2) + Distance(c, p3)) / 3;
  double a1 = 0, a3 = 0;
  if (!SegmentAngle(c, p1, a1) || !SegmentAngle(c, p3, a3)) return false;
  constexpr double step = std::numbers::pi / 180;
  constexpr double turn = 2 * std::numbers::pi;

  // Builds one of the two ways round from p1 to p3 in steps of one degree, and reports how near
  // its computed vertices came to p2. The ends are the given points themselves, not computed ones.
  auto candidate = [&](bool clockwise, double* approach) {
    mo::Points pts;
    pts.Add(p1);
    *approach = 2 * r;
    auto add = [&](double a) {
      const mo::Point q(c.X() + r * std::cos(a), c.Y() + r * std::sin(a));
      *approach = std::min(*approach, Distance(q, p2));
      pts.Add(q);
    };
    if (clockwise) {
      double a = a1;
      // The end is lowered by a turn so that a falling angle can reach it: from 30 to 90 degrees
      // clockwise runs from 29 down to just above -270.
      const double b = a1 < a3 ? a3 - turn : a3;
      for (a -= step; a > b; a -= step) add(a);
    } else {
      // The start is lowered instead: from 300 to 60 degrees counter-clockwise begins at -60 and
      // rises to 60.
      double a = a1 > a3 ? a1 - turn : a1;
      for (a += step; a < a3; a += step) add(a);
    }
    pts.Add(p3);
    return pts;
  };
  double cwApproach = 0, ccwApproach = 0;
  const mo::Points cw = candidate(true, &cwApproach);
  const mo::Points ccw = candidate(false, &ccwApproach);
  // The sweep that passes nearer to the second point is the one the user drew through.
  bool takeCcw = cwApproach > ccwApproach;
  if (cwApproach == ccwApproach) {
    // Equally near: the sweep that holds the second point's direction.
    double a2 = 0;
    SegmentAngle(c, p2, a2);
    const double from = a1 > a3 ? a1 - turn : a1;
    // a2 is never negative but from may be, so a2 is tried a turn lower too: between -60 and 60
    // degrees, 330 counts as -30.
    takeCcw = (a2 > from && a2 < a3) || (a2 - turn > from && a2 - turn < a3);
  }
  line = mo::Line(takeCcw ? ccw : cw);
  return true;
}

bool MoEdit::DrawArcPreview(const QPoint& p1, const QPoint& p2, const QPoint& p3) const {
  if (p2 == p1 || p3 == p1 || p2 == p3) return false;
  Checked k;
  // The two sides are equal exactly when the three points lie on one line; an overflow also ends
  // the preview here.
  const int lhs = k.sub(k.sub(k.mul(p3.x(), p2.y()), k.mul(p1.y(), p3.x())), k.mul(p2.y(), p1.x()));
  const int rhs = k.sub(k.sub(k.mul(p3.y(), p2.x()), k.mul(p1.y(), p2.x())), k.mul(p1.x(), p3.y()));
  if (k.overflow || lhs == rhs) return false;
  const int q1 = k.add(k.mul(p1.x(), p1.x()), k.mul(p1.y(), p1.y()));
  const int a = k.sub(k.add(k.mul(p3.x(), p3.x()), k.mul(p3.y(), p3.y())), q1);
  const int b = k.sub(k.add(k.mul(p2.x(), p2.x()), k.mul(p2.y(), p2.y())), q1);
  // Minus twice the cross product of the two sides from p1, hence the negated divisor for cy
  // below. For (0, 0), (10, 0), (0, 10) it is -200, nx is -1000 and ny is 1000, so the centre is
  // (5, 5).
  const int d1 = k.mul(2, k.sub(k.mul(k.sub(p3.x(), p1.x()), k.sub(p2.y(), p1.y())),
                                k.mul(k.sub(p2.x(), p1.x()), k.sub(p3.y(), p1.y()))));
  const int nx = k.sub(k.mul(a, k.sub(p2.y(), p1.y())), k.mul(b, k.sub(p3.y(), p1.y())));
  const int ny = k.sub(k.mul(a, k.sub(p2.x(), p1.x())), k.mul(b, k.sub(p3.x(), p1.x())));
  const int turn = k.sub(k.mul(k.sub(p2.x(), p1.x()), k.sub(p3.y(), p1.y())),
                         k.mul(k.sub(p2.y(), p1.y()), k.sub(p3.x(), p1.x())));
  // Nothing computed above is used before this test: an arc whose numbers do not fit 32 bits is
  // not drawn at all.
  if (k.overflow || d1 == 0) return false;
  const int cx = RoundEven(double(nx) / d1);
  const int cy = RoundEven(double(ny) / -double(d1));
  const double dx = p1.x() - cx, dy = p1.y() - cy;
  const int r = RoundEven(std::sqrt(dx * dx + dy * dy));
  if (r <= 0) return false;
  // Counter-clockwise on the screen (y down) from the start ray to the end ray.
  const QPoint start = turn > 0 ? p3 : p1, end = turn > 0 ? p1 : p3;
  auto screenAngle = [&](const QPoint& p) { return std::atan2(double(cy - p.y()), double(p.x() - cx)); };
  const double from = screenAngle(start);
  double sweep = screenAngle(end) - from;
  // atan2 jumps at half a turn, so the plain difference can be negative; a full turn is added to
  // keep the sweep positive.
  if (sweep <= 0) sweep += 2 * std::numbers::pi;
  // The arc as a polyline of steps of about two pixels.
  const int steps = std::clamp(static_cast<int>(std::ceil(sweep * r / 2)), 8, 2000);
  QPolygon arc;
  for (int i = 0; i <= steps; ++i) {
    const double t = from + sweep * i / steps;
    // The sine is subtracted because screen y grows downwards, matching the flipped sign in
    // screenAngle.
    arc.append(QPoint(static_cast<int>(std::lrint(cx + r * std::cos(t))),
                      static_cast<int>(std::lrint(cy - r * std::sin(t)))));
  }
  mo::WindowDC dc(mMap);
  return dc.DrawPolyline(arc);
}
