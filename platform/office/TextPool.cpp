/*
 * Stores each distinct text once in one run of characters and finds it again through an
 * open-addressed hash table. Add and Release keep a use count per text; a text at zero uses stays
 * in place and Add can revive it. Once Wasteful says the unused texts outweigh the rest, Compact
 * renumbers those left, and the caller must translate the ids it holds.
 */
#include "platform/office/TextPool.h"

#include <QHash>

namespace office {

void IdTable::Insert(quint32 hash, quint32 id) {
  // Kept at most half full, so that a free slot ends the search for an absent key: the ninth id in
  // 16 slots grows the table to 32.
  if ((mCount + 1) * 2 > mSlots.size()) {
    std::vector<Slot> old(std::max<size_t>(16, mSlots.size() * 2));
    old.swap(mSlots);
    const size_t mask = mSlots.size() - 1;
    for (const Slot& s : old) {
      if (!s.id) continue;
      size_t i = s.hash & mask;
      while (mSlots[i].id) i = (i + 1) & mask;
      mSlots[i] = s;
    }
  }
  const size_t mask = mSlots.size() - 1;
  size_t i = hash & mask;
  while (mSlots[i].id) i = (i + 1) & mask;
  mSlots[i] = {id + 1, hash};
  ++mCount;
}

void IdTable::Clear() {
  mSlots.clear();
  mCount = 0;
}

quint32 TextHash(QStringView s) {
  const size_t h = qHash(s, size_t(0));
  return quint32(h ^ (quint64(h) >> 32));
}

quint32 TextPool::Add(QStringView s) {
  const quint32 hash = TextHash(s);
  const qint64 found = mIds.Find(hash, [&](quint32 id) { return At(id) == s; });
  if (found >= 0) {
    const quint32 id = quint32(found);
    if (mUses[id]++ == 0) {
      mDeadChars -= s.size();
      --mDead;
    }
    return id;
  }
  const quint32 id = Size();
  mChars.insert(mChars.end(), s.utf16(), s.utf16() + s.size());
  mStart.push_back(qsizetype(mChars.size()));
  mUses.push_back(1);
  mIds.Insert(hash, id);
  return id;
}

void TextPool::Release(quint32 id) {
  if (--mUses[id] == 0) {
    mDeadChars += mStart[id + 1] - mStart[id];
    ++mDead;
  }
}

bool TextPool::Wasteful() const {
  // A text costs its characters and about twelve more for its number, use
  // count and slots.
  const qsizetype dead = mDeadChars + 12 * mDead;
  const qsizetype live = qsizetype(mChars.size()) - mDeadChars + 12 * (qsizetype(Size()) - mDead);
  return dead > (qsizetype(1) << 20) && dead > live;
}

std::vector<quint32> TextPool::Compact() {
  std::vector<quint32> renumber(Size(), 0);
  TextPool kept;
  for (quint32 id = 0; id < Size(); ++id) {
    if (!mUses[id]) continue;
    const quint32 to = kept.Add(At(id));
    // Add has counted a single use, so the real count is copied over it.
    kept.mUses[to] = mUses[id];
    renumber[id] = to;
  }
  *this = std::move(kept);
  return renumber;
}

}  // namespace office
