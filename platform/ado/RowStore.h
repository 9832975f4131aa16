#pragma once
// The rows of a recordset (internal).
//
// Rows read from SQLite are kept packed, as the values came from the file
// (numbers, UTF-8 texts, blobs), in large blocks: a county's table of 100,000
// rows takes a few megabytes and no allocation per value. A value becomes a
// QVariant when it is read, by the rules SqliteSession::ReadValue reads a
// column with. A row that is assigned to (an edit, a row written back) is
// unpacked once into QVariants and kept so. Rows from other providers are
// kept as QVariants from the start. Like a recordset, a store is used by one
// thread at a time (reading one remembers the dates it made).

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace ado::detail {

// How a stored value is read into a QVariant; chosen per field from its
// declared type.
enum class ValueKind : unsigned char { Auto, Int, BigInt, Double, Bool, Date, Text, Blob };

// Dates made from their key (IsoDateKey), each once: making a local
// date-time looks the time zone up each time.
class StoredDates {
 public:
  // The date of `key`, as ParseIsoDate reads the text it came from.
  QVariant Of(quint64 key);

 private:
  QHash<quint64, QVariant> mSeen;
};


class RowStore {
 public:
  RowStore() = default;
  RowStore(RowStore&& other) noexcept { swap(other); }
  RowStore& operator=(RowStore&& other) noexcept {
    RowStore taken(std::move(other));
    swap(taken);
    return *this;
  }
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  qsizetype size() const { return mHandles.size(); }
  bool isEmpty() const { return mHandles.isEmpty(); }
  void clear();
  void swap(RowStore& other) noexcept;

  // Appends a row of values, with its key (invalid: none).
  void push_back(QVector<QVariant> row, QVariant key = QVariant());
  void removeAt(qsizetype r);

  // Value `c` of row `r` (NULL past the row's end), the whole row, its key.
  QVariant At(qsizetype r, int c) const;
  QVector<QVariant> Row(qsizetype r) const;
  QVariant Key(qsizetype r) const;
  // Row `r` as QVariants that may be changed in place; unpacked on the first
  // call (the reference stays valid while the row is in the store).
  QVector<QVariant>& Mutable(qsizetype r);

  // Packs a row read from SQLite: Begin, AddKey when the rows have keys
  // (every packed row of the store then has one), one Add… per value in
  // order, End. `kind` is how the value reads (SqliteSession::ReadValue).
  // Defined below, inline: they run for every value of every row read.
  void Begin(bool keyed);
  void AddKey(qint64 key);
  void AddNull();
  void AddInteger(qint64 v, ValueKind kind);
  void AddReal(double v, ValueKind kind);
  void AddText(const char* p, int n, ValueKind kind);
  void AddBlob(const void* p, int n);
  void End();

  // Rows by value, for range-for loops that only read.
  class const_iterator {
   public:
    const_iterator(const RowStore* s, qsizetype r) : mStore(s), mRow(r) {}
    QVector<QVariant> operator*() const { return mStore->Row(mRow); }
    const_iterator& operator++() { ++mRow; return *this; }
    bool operator!=(const const_iterator& o) const { return mRow != o.mRow; }

   private:
    const RowStore* mStore;
    qsizetype mRow;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  struct Unpacked {
    QVector<QVariant> values;
    QVariant key;
  };
  // A handle is a packed row's place (block << 32 | offset) or, with the top
  // bit set, the index of an unpacked row.
  static constexpr quint64 kUnpacked = quint64(1) << 63;

  // A packed value: a tag byte (how it is stored below, and in the high
  // nibble the ValueKind it reads as), then its bytes: whole numbers in 1,
  // 2, 4 or 8 bytes, reals in 8, texts and blobs as their length (1 byte up
  // to 255, else 4) and their bytes; the text of a valid date read as a date
  // as its key.
  enum Tag : unsigned char {
    kNull,
    kInt8,
    kInt16,
    kInt32,
    kInt64,
    kReal,
    kShortText,
    kText,
    kShortBlob,
    kBlob,
    kDateKey,  // a date text kept as its IsoDateKey, in 5 bytes
  };
  static unsigned char KindBits(ValueKind kind) { return static_cast<unsigned char>(kind) << 4; }

  const unsigned char* PackedRow(quint64 handle) const;
  Unpacked& Unpack(qsizetype r);
  void AddBytes(unsigned char shortTag, unsigned char longTag, const void* p, int n);
  void AddDateText(const char* p, int n);
  // The value at *p (moving p past it); with `make` false only skips it.
  QVariant Decode(const unsigned char*& p, bool make = true) const;

  // A block of packed rows. Large ones are mapped with their pages made at
  // once: one call instead of a fault for each page.
  class Block {
   public:
    explicit Block(qsizetype size);
    ~Block();
    Block(Block&& o) noexcept : mData(o.mData), mSize(o.mSize), mMapped(o.mMapped) { o.mData = nullptr; }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block& operator=(Block&&) = delete;
    char* data() const { return mData; }
    qsizetype size() const { return mSize; }

   private:
    char* mData;
    qsizetype mSize;
    bool mMapped;
  };

  QVector<quint64> mHandles;
  std::vector<Block> mBlocks;
  qsizetype mUsed = 0;  // of the last block
  bool mKeyed = false;  // packed rows start with their key
  std::deque<Unpacked> mUnpacked;
  // Room for `more` bytes of the packed row being added, at the end of the
  // last block (Grow begins a new one); where that row starts there, and its
  // number of values.
  char* Stage(qsizetype more) {
    if (mUsed + more > mRoom) return Grow(more);
    char* at = mTail + mUsed;
    mUsed += more;
    return at;
  }
  char* Grow(qsizetype more);
  char* mTail = nullptr;  // the last block's bytes
  qsizetype mRoom = 0;    // and its size
  qsizetype mRowStart = 0;
  int mCells = 0;
  // The dates read from keys, each made once.
  mutable StoredDates mDates;
  // The key of a date text (IsoDateKey) that fits the packed form; false
  // for any other text. Rows of one day follow one another: the last date
  // text added is kept with its key.
  bool DateKey(const char* p, int n, quint64* key);
  char mLastDate[19] = {};
  int mLastDateLength = 0;  // 0: none
  quint64 mLastDateKey = 0;
};

inline void RowStore::Begin(bool keyed) {
  // The packed rows of a store all have a key or none: one query packs them.
  Q_ASSERT(mHandles.isEmpty() || mKeyed == keyed);
  mKeyed = keyed;
  mRowStart = mUsed;
  Stage(2);  // the number of values, written by End
  mRowStart = mUsed - 2;  // Stage may have begun a block
  mCells = 0;
}

inline void RowStore::AddKey(qint64 key) {
  AddInteger(key, ValueKind::BigInt);
  --mCells;  // the key is not one of the row's values
}

inline void RowStore::AddNull() {
  *Stage(1) = char(kNull);
  ++mCells;
}

inline void RowStore::AddInteger(qint64 v, ValueKind kind) {
  const unsigned char k = KindBits(kind);
  if (v >= -128 && v <= 127) {
    char* at = Stage(2);
    at[0] = char(k | kInt8);
    at[1] = char(qint8(v));
  } else if (v >= -32768 && v <= 32767) {
    const qint16 x = qint16(v);
    char* at = Stage(3);
    at[0] = char(k | kInt16);
    std::memcpy(at + 1, &x, 2);
  } else if (v >= INT_MIN && v <= INT_MAX) {
    const qint32 x = qint32(v);
    char* at = Stage(5);
    at[0] = char(k | kInt32);
    std::memcpy(at + 1, &x, 4);
  } else {
    char* at = Stage(9);
    at[0] = char(k | kInt64);
    std::memcpy(at + 1, &v, 8);
  }
  ++mCells;
}

inline void RowStore::AddReal(double v, ValueKind kind) {
  char* at = Stage(9);
  at[0] = char(KindBits(kind) | kReal);
  std::memcpy(at + 1, &v, 8);
  ++mCells;
}

inline void RowStore::AddBytes(unsigned char shortTag, unsigned char longTag, const void* p, int n) {
  if (n <= 255) {
    char* at = Stage(2 + n);
    at[0] = char(shortTag);
    at[1] = char(quint8(n));
    if (n) std::memcpy(at + 2, p, size_t(n));
  } else {
    const quint32 length = quint32(n);
    char* at = Stage(5 + qsizetype(n));
    at[0] = char(longTag);
    std::memcpy(at + 1, &length, 4);
    std::memcpy(at + 5, p, size_t(n));
  }
  ++mCells;
}

inline void RowStore::AddText(const char* p, int n, ValueKind kind) {
  if (kind == ValueKind::Date) {
    AddDateText(p, n);
    return;
  }
  const unsigned char k = KindBits(kind);
  AddBytes(k | kShortText, k | kText, p, n);
}

inline void RowStore::AddBlob(const void* p, int n) { AddBytes(kShortBlob, kBlob, p, n); }

inline void RowStore::End() {
  const quint16 cells = quint16(mCells);
  std::memcpy(mTail + mRowStart, &cells, 2);
  mHandles.push_back((quint64(mBlocks.size() - 1) << 32) | quint64(mRowStart));
}

}  // namespace ado::detail
