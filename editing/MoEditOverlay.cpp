// The editing engine's operations on the selection as a whole: polygon
// overlays, multi-part shapes pulled apart, lines reversed and joined. The
// result is written as one edit (ShapeEdit): the first selected record takes
// the result and keeps its number and fields, the others are folded into it.

#include <cmath>

#include "editing/EditGeometry.h"
#include "editing/ExactEditSave.h"
#include "editing/MoEdit.h"
#include "editing/ShapeEdit.h"
#include "platform/mo/Map.h"

namespace {

using edit_geometry::Distance;

constexpr double kMeet = 0.0001;

enum class Overlay { Union, Intersect, Difference, Combine };

// The step of an overlay; Nothing when the running result covers nothing.
mo::Shape Step(Overlay op, const mo::Shape& running, const mo::Shape& next) {
  mo::Shape r;
  switch (op) {
    case Overlay::Union: r = running.Union(next); break;
    case Overlay::Intersect: r = running.Intersect(next); break;
    case Overlay::Difference: r = running.Difference(next); break;
    case Overlay::Combine: r = running.Xor(next); break;  // the union less the common part
  }
  // Polygons that only touch meet in a line or a point: no area, no result.
  const mo::Polygon* p = r.AsPolygon();
  if (!p || std::abs(p->Area()) == 0) return mo::Shape();
  return r;
}


mo::Points Reversed(mo::Points p) {
  p.Reverse();
  return p;
}

// `p` without its first vertex.
mo::Points Tail(const mo::Points& p) {
  mo::Points out;
  for (int i = 1; i < p.Count(); ++i) out.Add(p.Item(i));
  return out;
}

void Append(mo::Points& to, const mo::Points& from) {
  for (int i = 0; i < from.Count(); ++i) to.Add(from.Item(i));
}

}  // namespace

bool MoEdit::RunOverlay(int op) {
  if (mLayer.ShapeType() != mo::moShapeTypePolygon || mFeatures.Count() < 2) return true;
  FollowRenumbering();
  const std::vector<int> ids = mFeatures.Keys();
  mo::Shape running = mFeatures.Item(ids.front());
  for (std::size_t i = 1; i < ids.size(); ++i) {
    running = Step(static_cast<Overlay>(op), running, mFeatures.Item(ids[i]));
    if (running.IsNothing()) return true;  // nothing written, the selection stays
  }
  ShapeEdit edit;
  edit.changed.emplace_back(ids.front(), running);
  for (std::size_t i = 1; i < ids.size(); ++i) edit.merged.emplace_back(ids[i], ids.front());
  if (!CommitShapeEdit(*this, edit)) return false;
  mFeatures.RemoveAll();
  FollowRenumbering();
  if (mMap) mMap->Refresh();
  return true;
}

bool MoEdit::UnionPolygon() { return RunOverlay(static_cast<int>(Overlay::Union)); }
bool MoEdit::IntersectPolygon() { return RunOverlay(static_cast<int>(Overlay::Intersect)); }
bool MoEdit::DifferencePolygon() { return RunOverlay(static_cast<int>(Overlay::Difference)); }
bool MoEdit::CombinePolygon() { return RunOverlay(static_cast<int>(Overlay::Combine)); }

bool MoEdit::PullParts(int shapeType) {
  if (mLayer.ShapeType() != shapeType || mFeatures.Count() < 1) return true;
  FollowRenumbering();
  ShapeEdit edit;
  for (int id : mFeatures.Keys()) {
    const mo::Shape shape = mFeatures.Item(id);
    // A polygon comes apart by its outer rings, each keeping its holes; a
    // line by its parts.
    std::vector<mo::Shape> pieces;
    if (const mo::Polygon* polygon = shape.AsPolygon(); polygon && shapeType == mo::moShapeTypePolygon) {
      for (const mo::Polygon& piece : PolygonPieces(*polygon)) pieces.emplace_back(piece);
    } else if (const mo::Line* line = shape.AsLine(); line && shapeType == mo::moShapeTypeLine) {
      for (int i = 0; i < line->Parts().Count(); ++i) pieces.emplace_back(mo::Line(line->Parts().Item(i)));
    }
    if (pieces.size() < 2) continue;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i == 0)
        edit.changed.emplace_back(id, pieces[i]);
      else
        edit.added.push_back({pieces[i], id});
    }
  }
  if (!CommitShapeEdit(*this, edit)) return false;
  mFeatures.RemoveAll();
  FollowRenumbering();
  if (mMap) mMap->Refresh();
  return true;
}

bool MoEdit::PullPolygon() { return PullParts(mo::moShapeTypePolygon); }
bool MoEdit::PullLine() { return PullParts(mo::moShapeTypeLine); }

bool MoEdit::ReverseLine() {
  if (mLayer.ShapeType() != mo::moShapeTypeLine) return true;
  FollowRenumbering();
  ShapeEdit edit;
  for (int id : mFeatures.Keys()) {
    mo::Shape shape = mFeatures.Item(id);
    mo::Line* line = shape.AsLine();
    if (!line || line->Parts().Count() == 0) continue;
    line->Parts().Item(0).Reverse();
    edit.changed.emplace_back(id, shape);
  }
  if (!CommitShapeEdit(*this, edit)) return false;
  mFeatures.RemoveAll();
  FollowRenumbering();
  if (mMap && !edit.Empty()) mMap->Refresh();
  return true;
}

bool MoEdit::JoinLine() {
  if (mLayer.ShapeType() != mo::moShapeTypeLine || mFeatures.Count() != 2) return true;
  FollowRenumbering();
  const std::vector<int> ids = mFeatures.Keys();
  const mo::Shape first = mFeatures.Item(ids[0]), second = mFeatures.Item(ids[1]);
  if (!first.AsLine() || !second.AsLine()) return true;
  const mo::Points& a = first.AsLine()->Parts().Item(0);
  const mo::Points& b = second.AsLine()->Parts().Item(0);
  if (a.Count() < 2 || b.Count() < 2) return true;
  const mo::Point a0 = a.Item(0), a1 = a.Item(a.Count() - 1);
  const mo::Point b0 = b.Item(0), b1 = b.Item(b.Count() - 1);
  mo::Points joined;
  if (Distance(a1, b0) < kMeet) {
    joined = a;
    Append(joined, Tail(b));
  } else if (Distance(a0, b0) < kMeet) {
    joined = Reversed(a);
    Append(joined, Tail(b));
  } else if (Distance(a1, b1) < kMeet) {
    joined = a;
    Append(joined, Tail(Reversed(b)));
  } else if (Distance(a0, b1) < kMeet) {
    joined = b;
    Append(joined, Tail(a));
  } else {
    return true;  // they do not meet: the selection stays
  }
  ShapeEdit edit;
  edit.changed.emplace_back(ids[0], mo::Shape(mo::Line(joined)));
  edit.merged.emplace_back(ids[1], ids[0]);
  if (!CommitShapeEdit(*this, edit)) return false;
  mFeatures.RemoveAll();
  FollowRenumbering();
  if (mMap) mMap->Refresh();
  return true;
}
