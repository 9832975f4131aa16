/*
 * Edits a vertex list and renews its stamp with each accepted change. Index checks come first, so
 * a refused call leaves both the vertices and the stamp as they were. Reading through the const
 * Item or taking the extent leaves the stamp alone.
 */
#include "platform/mo/Points.h"

#include <algorithm>
#include <atomic>

#include "platform/mo/Shape.h"

namespace mo {

namespace detail {
std::uint64_t NextStamp() {
  static std::atomic<std::uint64_t> counter{0};
  // Only uniqueness matters, not order against other memory, so relaxed is enough; the first stamp
  // is 1.
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace detail

namespace {
Point& Stray() {
  thread_local Point p;
  // Wipes what was written through an earlier stray reference; all of them on one thread name this
  // same point.
  p = Point();
  return p;
}
}  // namespace

Points& Points::operator=(const Points& other) {
  mPoints = other.mPoints;
  Touch();
  return *this;
}

Points& Points::operator=(Points&& other) noexcept {
  mPoints = std::move(other.mPoints);
  Touch();
  return *this;
}

const Point& Points::Item(int index) const {
  if (index < 0 || index >= Count()) return Stray();
  return mPoints[static_cast<std::size_t>(index)];
}

Point& Points::Item(int index) {
  if (index < 0 || index >= Count()) return Stray();
  // Stamped before the caller writes, since a write through the reference cannot be seen here.
  Touch();
  return mPoints[static_cast<std::size_t>(index)];
}

bool Points::Insert(int index, const Point& p) {
  if (index < 0 || index > Count()) return false;
  mPoints.insert(mPoints.begin() + index, p);
  Touch();
  return true;
}

bool Points::Set(int index, const Point& p) {
  if (index < 0 || index >= Count()) return false;
  mPoints[static_cast<std::size_t>(index)] = p;
  Touch();
  return true;
}

bool Points::Remove(int index) {
  if (index < 0 || index >= Count()) return false;
  mPoints.erase(mPoints.begin() + index);
  Touch();
  return true;
}

void Points::Clear() {
  mPoints.clear();
  Touch();
}

void Points::Reverse() {
  std::reverse(mPoints.begin(), mPoints.end());
  Touch();
}

void Points::Offset(double dx, double dy) {
  for (Point& p : mPoints) p.Offset(dx, dy);
  Touch();
}

Rectangle Points::Extent() const {
  if (mPoints.empty()) return Rectangle();
  double minX = mPoints[0].X(), maxX = minX, minY = mPoints[0].Y(), maxY = minY;
  for (const Point& p : mPoints) {
    minX = std::min(minX, p.X());
    maxX = std::max(maxX, p.X());
    minY = std::min(minY, p.Y());
    maxY = std::max(maxY, p.Y());
  }
  // Y is given as maximum first, then minimum.
  return Rectangle(minX, maxY, maxX, minY);
}

}  // namespace mo
