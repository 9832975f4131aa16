#pragma once
// The parts of a line or polygon: a collection of Points collections, indexed
// from 0. A line's parts are its paths; a polygon's parts are its rings (see
// Polygon.h for how rings are kept). Reached through Line::Parts() and
// Polygon::Parts(); changing a part through Item(i) changes the shape.

#include <cstdint>
#include <vector>

#include "platform/mo/Points.h"

namespace mo {

class Parts {
 public:
  Parts() : mStamp(detail::NextStamp()) {}
  Parts(const Parts&) = default;
  Parts(Parts&&) noexcept = default;
  Parts& operator=(const Parts& other);
  Parts& operator=(Parts&& other) noexcept;

  int Count() const { return static_cast<int>(mParts.size()); }
  // Out of range: an empty list that belongs to no shape.
  const Points& Item(int index) const;
  Points& Item(int index);

  void Add(const Points& part);
  void Add(Points&& part);
  // Inserts before index (index == Count appends). False when out of range.
  bool Insert(int index, const Points& part);
  // Replaces the part at index. False when out of range.
  bool Set(int index, const Points& part);
  bool Remove(int index);
  void Clear();

  // Changes whenever this collection or any of its parts changes.
  std::uint64_t Key() const;

 private:
  std::vector<Points> mParts;
  std::uint64_t mStamp;
};

}  // namespace mo
