/*
 * Keeps the parts in a vector and renews the collection's stamp on each change to the list itself;
 * an edit made through Item reaches Key by the part's own stamp instead.
 */
#include "platform/mo/Parts.h"

#include <algorithm>

namespace mo {

Parts& Parts::operator=(const Parts& other) {
  mParts = other.mParts;
  mStamp = detail::NextStamp();
  return *this;
}

Parts& Parts::operator=(Parts&& other) noexcept {
  mParts = std::move(other.mParts);
  mStamp = detail::NextStamp();
  return *this;
}

const Points& Parts::Item(int index) const {
  if (index < 0 || index >= Count()) {
    thread_local Points stray;
    stray.Clear();
    return stray;
  }
  return mParts[static_cast<std::size_t>(index)];
}

Points& Parts::Item(int index) {
  if (index < 0 || index >= Count()) {
    // One list per thread serves every out-of-range call here, so clearing it drops whatever an
    // earlier caller wrote into it.
    thread_local Points stray;
    stray.Clear();
    return stray;
  }
  return mParts[static_cast<std::size_t>(index)];
}

void Parts::Add(const Points& part) {
  mParts.push_back(part);
  mStamp = detail::NextStamp();
}

void Parts::Add(Points&& part) {
  mParts.push_back(std::move(part));
  mStamp = detail::NextStamp();
}

bool Parts::Insert(int index, const Points& part) {
  if (index < 0 || index > Count()) return false;
  mParts.insert(mParts.begin() + index, part);
  mStamp = detail::NextStamp();
  return true;
}

bool Parts::Set(int index, const Points& part) {
  if (index < 0 || index >= Count()) return false;
  mParts[static_cast<std::size_t>(index)] = part;
  // Key has to move even when the new part's stamp is lower than the replaced one's.
  mStamp = detail::NextStamp();
  return true;
}

bool Parts::Remove(int index) {
  if (index < 0 || index >= Count()) return false;
  mParts.erase(mParts.begin() + index);
  mStamp = detail::NextStamp();
  return true;
}

void Parts::Clear() {
  mParts.clear();
  mStamp = detail::NextStamp();
}

std::uint64_t Parts::Key() const {
  std::uint64_t key = mStamp;
  // Relies on later stamps being larger: own stamp 5 with parts at 3 and 9 gives 9, and removing
  // the last part takes a stamp above 9.
  for (const Points& p : mParts) key = std::max(key, p.Stamp());
  return key;
}

}  // namespace mo
