// The editing engine's polygon sketches (modes 7 sketch polygon, 8
// rectangle, 9 circle), the ends of the cutting and completing sketches (14
// split the selected polygons, 21 close off a polygon against them, 11 cut
// the selected lines; their lines are sketched as mode 5 sketches one) and
// extending a line to the selection (13). Rubber
// figures are drawn in NOTXOR on the map window and taken off by drawing
// them again.

#include <QPolygon>
#include <cmath>
#include <limits>
#include <numbers>

#include "editing/EditGeometry.h"
#include "editing/MoEdit.h"
#include "editing/ShapeEdit.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Symbol.h"
#include "platform/mo/WindowDC.h"

namespace {

using edit_geometry::Distance;
using edit_geometry::RoundEven;

constexpr int kRed = 255;

double PixelDistance(const QPoint& a, const QPoint& b) {
  return std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
}

}  // namespace

// A segment of no length is skipped both when it is drawn and when it is taken off, so the paired
// calls stay balanced.
void MoEdit::XorLine(const QPoint& a, const QPoint& b) const {
  if (a == b) return;
  mo::WindowDC dc(mMap);
  dc.DrawPolyline(QPolygon({a, b}));
}

void MoEdit::XorRectangle(const QPoint& a, const QPoint& b) const {
  mo::WindowDC dc(mMap);
  dc.DrawRectangle(a.x(), a.y(), b.x(), b.y());
}

// The same centre and radius round to the same box, so a second call with unchanged arguments
// covers exactly the pixels of the first.
void MoEdit::XorCircle(const QPoint& centre, double radius) const {
  mo::WindowDC dc(mMap);
  dc.DrawEllipse(RoundEven(centre.x() - radius), RoundEven(centre.y() - radius),
                 RoundEven(centre.x() + radius), RoundEven(centre.y() + radius));
}

// The click is added before the switch, so `n` counts it. Mode 7 only gathers vertices here and is
// finished by PolygonSketchDblClick; modes 8 and 9 write their record on the second click.
bool MoEdit::PolygonSketchDown(const mo::Point& p, const QPoint& px) {
  mSketch.Add(p);
  const int n = mSketch.Count();
  switch (mAction) {
    case 7:
      if (n == 1) {
        mFeedback = {px};
      } else {
        // Slot 0 keeps the first vertex, slot 1 is overwritten with the latest one:
        // PolygonSketchMove stretches its lines from these two.
        mFeedback.resize(2);
        mFeedback[1] = px;
        // With the click on the last tracked pixel, this takes off the line the moves left there.
        // The next move starts by drawing first vertex to stored pixel again, which then remains
        // as the fixed first edge. From the third click on, the line from slot 1 is already on
        // screen and stays as the edge.
        if (n == 2) XorLine(mFeedback[0], mFeedback[1]);
      }
      return true;
    case 8:
    case 9: {
      if (n == 1) {
        mFeedback = {px};
        return true;
      }
      if (n != 2) return true;  // a sketch kept after a failed save adds nothing
      const mo::Point a = mSketch.Item(0), b = mSketch.Item(1);
      mo::Points ring;
      if (mAction == 8) {
        // The clicks are opposite corners: (0,0) and (4,3) give (0,0), (4,0), (4,3), (0,3). The
        // first vertex is not repeated at the end.
        ring.Add(a);
        ring.Add(mo::Point(b.X(), a.Y()));
        ring.Add(b);
        ring.Add(mo::Point(a.X(), b.Y()));
      } else {
        const double r = Distance(a, b);
        // One vertex per degree, the first due +X of the centre. The ring is inscribed: with r =
        // 1000 its edges run at most about 0.04 inside the true circle.
        for (int k = 0; k < 360; ++k) {
          const double t = k * std::numbers::pi / 180;
          ring.Add(mo::Point(a.X() + r * std::cos(t), a.Y() + r * std::sin(t)));
        }
      }
      return AddShapeRecord(mo::Shape(mo::Polygon(ring)));
    }
    default:
      return true;
  }
}

bool MoEdit::PolygonSketchMove(const QPoint& px) {
  const int n = mSketch.Count();
  if (n == 0 || mFeedback.empty()) return true;
  const QPoint stored(mLastPixelX, mLastPixelY);
  switch (mAction) {
    case 7:
      XorLine(mFeedback[0], stored);
      XorLine(mFeedback[0], px);
      // From two vertices on, a second line follows the mouse, so both the edge being drawn and
      // the closing edge show.
      if (n >= 2 && mFeedback.size() >= 2) {
        XorLine(mFeedback[1], stored);
        XorLine(mFeedback[1], px);
      }
      break;
    case 8:
      if (n != 1) return true;
      XorRectangle(mFeedback[0], stored);
      XorRectangle(mFeedback[0], px);
      break;
    case 9:
      if (n != 1) return true;
      XorCircle(mFeedback[0], PixelDistance(mFeedback[0], stored));
      XorCircle(mFeedback[0], PixelDistance(mFeedback[0], px));
      break;
    default:
      return true;
  }
  // Stored only after the drawing above, because the next move must take off the figure at exactly
  // this pixel.
  mLastPixelX = px.x();
  mLastPixelY = px.y();
  return true;
}

bool MoEdit::PolygonSketchDblClick() {
  switch (mAction) {
    case 7:
      if (mSketch.Count() < 3) return ResetSketch();
      return AddShapeRecord(mo::Shape(mo::Polygon(mSketch)));
    case 14:
      return SplitSelected();
    case 21:
      return CompleteSelected();
    default:
      return true;
  }
}

// `cut` returns false to leave a feature as it is. The sketch is dropped whatever happens, but the
// selection is emptied only after a successful commit; a line that cuts nothing returns true and
// keeps it.
bool MoEdit::CutSelection(bool simpleOnly, const CutFunction& cut) {
  bool ok = true;
  if (mSketch.Count() >= 2) {
    const mo::Line line(mSketch);
    ClearResults();
    if (!simpleOnly || IsSimpleLine(line)) {
      FollowRenumbering();
      for (int id : mFeatures.Keys()) {
        mo::Shape a, b;
        if (!cut(mFeatures.Item(id), line, a, b)) continue;
        // Both pieces carry the id of the feature they came from, and that id is listed as
        // replaced.
        AddResult(a, id);
        AddResult(b, id);
        mReplacedIds.push_back(id);
      }
      if (!mResultShapes.empty()) {
        ok = CommitSketch();
        if (ok) mFeatures.RemoveAll();
      }
    }
  }
  ResetSketch();
  return ok;
}

bool MoEdit::SplitSelected() {
  return CutSelection(true, [](const mo::Shape& s, const mo::Line& line, mo::Shape& a, mo::Shape& b) {
    mo::Polygon first, second;
    if (!s.AsPolygon() || !SplitPolygon(*s.AsPolygon(), line, first, second)) return false;
    a = mo::Shape(first);
    b = mo::Shape(second);
    return true;
  });
}

bool MoEdit::CompleteSelected() {
  bool ok = true;
  if (mSketch.Count() >= 2 && mFeatures.Count() > 0) {
    const mo::Line line(mSketch);
    ClearResults();
    if (IsSimpleLine(line)) {
      const std::vector<int> ids = mFeatures.Keys();
      mo::Shape all = mFeatures.Item(ids.front());
      for (std::size_t i = 1; i < ids.size(); ++i) all = mFeatures.Item(ids[i]).Union(all);
      mo::Polygon closed;
      if (all.AsPolygon() && AutoCompletePolygon(*all.AsPolygon(), line, closed)) {
        // The new polygon comes from no single record, hence -1, and no id is listed as replaced:
        // the selected polygons only serve as its border.
        AddResult(mo::Shape(closed), -1);
        ok = CommitSketch();
        if (ok) mFeatures.RemoveAll();
      }
    }
  }
  ResetSketch();
  return ok;
}

bool MoEdit::CutSelectedLines() {
  return CutSelection(false, [](const mo::Shape& s, const mo::Line& line, mo::Shape& a, mo::Shape& b) {
    mo::Line first, second;
    if (!s.AsLine() || !SplitLineAtCrossing(*s.AsLine(), line, first, second)) return false;
    a = mo::Shape(first);
    b = mo::Shape(second);
    return true;
  });
}

// Moves one end of the line under `p` to the nearest crossing with the selected shapes. Only the
// first record found and its first part are considered; without a crossing nothing is written.
bool MoEdit::ExtendLineAt(const mo::Point& p) {
  if (mFeatures.Count() == 0) return true;
  const double t = PickTolerance();
  const std::shared_ptr<mo::Recordset> found = mLayer.SearchByDistance(mo::Shape(p), t, QString());
  const std::vector<int> ids = found ? found->Ids() : std::vector<int>{};
  const std::shared_ptr<mo::FeatureStore> store = found ? found->Store() : nullptr;
  if (ids.empty() || !store) return true;
  const int fid = ids.front();
  mo::Shape shape = store->ShapeOf(fid);
  mo::Line* line = shape.AsLine();
  if (!line || line->Parts().Count() == 0) return true;
  // A reference into `shape`, so setting a vertex below changes the shape that is committed.
  mo::Points& v = line->Parts().Item(0);
  const int n = v.Count();
  if (n < 2) return true;
  // Segment k joins vertices k - 1 and k; the first one within the tolerance wins, not the
  // nearest.
  int k = -1;
  for (int i = 1; i <= n - 1 && k < 0; ++i)
    if (p.DistanceToSegment(v.Item(i - 1), v.Item(i)) < t) k = i;
  if (k < 0) return true;
  // The half holding the picked segment decides the end, by vertex count and not by length. With n
  // = 5, segments 1 and 2 mean the start, 3 and 4 the end. With n = 4, segment 2 is the middle
  // one, and the nearer of its two vertices decides.
  bool start = false;
  if (n % 2 == 1)
    start = k <= (n - 1) / 2;
  else if (k != n / 2)
    start = k < n / 2;
  else
    start = Distance(p, v.Item(k - 1)) < Distance(p, v.Item(k));
  // `b` is the end to be moved and `a` its neighbour, so a to b points outwards at either end.
  const mo::Point a = start ? v.Item(1) : v.Item(n - 2);
  const mo::Point b = start ? v.Item(0) : v.Item(n - 1);
  FollowRenumbering();
  mo::Points crossings;
  for (int id : mFeatures.Keys()) ExtensionCrossings(a, b, mFeatures.Item(id), crossings);
  if (crossings.Count() == 0) return true;
  int best = 0;
  for (int i = 1; i < crossings.Count(); ++i)
    if (Distance(crossings.Item(i), b) < Distance(crossings.Item(best), b)) best = i;
  // The end vertex is replaced, not added to, so the vertex count stays the same.
  v.Set(start ? 0 : n - 1, crossings.Item(best));
  ShapeEdit edit;
  edit.changed.emplace_back(fid, shape);
  const bool ok = CommitShapeEdit(*this, edit);
  FollowRenumbering();
  mMap->Refresh();
  return ok;
}

bool MoEdit::DrawSelectedRed() {
  if (!mMap) return false;
  mo::Symbol red;
  red.SetSymbolType(mo::moLineSymbol);
  red.SetStyle(mo::moSolidLine);
  red.SetSize(1);
  red.SetColor(kRed);
  for (int id : mFeatures.Keys()) {
    const mo::Shape shape = mFeatures.Item(id);
    if (!shape.IsNothing()) mMap->DrawShape(shape, red);
  }
  return true;
}
