#pragma once
// The texts of a sheet's cells, each distinct text kept once and known by a
// number, and the open-addressed table of numbers by hash that finds them.
// A county's workbook holds millions of text cells of a few hundred thousand
// distinct texts: a cell then costs a number, not a string of its own.

#include <QStringView>
#include <cstdint>
#include <vector>

namespace office {

// Numbers of distinct keys by their hash; the keys live with the caller,
// which tells whether a number's key is the one sought.
class IdTable {
 public:
  // The number of the key of hash `hash` for which `same(number)` holds; -1
  // when there is none.
  template <typename Same>
  qint64 Find(quint32 hash, Same same) const {
    if (mSlots.empty()) return -1;
    const size_t mask = mSlots.size() - 1;
    for (size_t i = hash & mask; mSlots[i].id; i = (i + 1) & mask)
      if (mSlots[i].hash == hash && same(mSlots[i].id - 1)) return qint64(mSlots[i].id - 1);
    return -1;
  }
  // Adds `id` under `hash` (not there yet).
  void Insert(quint32 hash, quint32 id);
  void Clear();
  size_t Count() const { return mCount; }

 private:
  struct Slot {
    quint32 id = 0;  // the number + 1; 0 for a free slot
    quint32 hash = 0;
  };
  std::vector<Slot> mSlots;  // a power of two, at most half full
  size_t mCount = 0;
};

// Hash of a text for the tables above.
quint32 TextHash(QStringView s);

class TextPool {
 public:
  // The number of `s`, kept when new; it counts one more cell holding it.
  quint32 Add(QStringView s);
  // One cell less holds text `id`.
  void Release(quint32 id);
  QStringView At(quint32 id) const {
    return QStringView(mChars.data() + mStart[id], mStart[id + 1] - mStart[id]);
  }
  quint32 Size() const { return quint32(mUses.size()); }
  // Whether the texts that no cell holds any more outweigh the rest, so
  // that Compact() is worth its pass.
  bool Wasteful() const;
  // Keeps only the texts that cells hold; the new number of each old one
  // (the dropped ones get 0).
  std::vector<quint32> Compact();

 private:
  std::vector<char16_t> mChars;
  std::vector<qsizetype> mStart{0};  // text i is mChars[mStart[i], mStart[i + 1])
  std::vector<quint32> mUses;
  IdTable mIds;
  qsizetype mDeadChars = 0;  // the characters and number of texts no cell holds
  qsizetype mDead = 0;
};

}  // namespace office
