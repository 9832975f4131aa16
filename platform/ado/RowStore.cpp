#include "platform/ado/RowStore.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "platform/ado/SqliteSession.h"

namespace ado::detail {

namespace {

// Packed rows go into blocks that grow from the first size to the last, each
// twice the one before (a longer row gets a block of its own); from the
// mapped size on they are mapped.
constexpr qsizetype kFirstBlockBytes = 16 * 1024;
constexpr qsizetype kLastBlockBytes = 512 * 1024;
constexpr qsizetype kMappedBlockBytes = 256 * 1024;

// A packed value: a tag byte (how it is stored below, and in the high
// nibble the ValueKind it reads as), then its bytes: whole numbers in 1, 2, 4
// or 8 bytes, reals in 8, texts and blobs as their length (1 byte up to 255,
// else 4) and their bytes; the text of a valid date read as a date as its
// key.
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

template <typename T>
T Load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

RowStore::Block::Block(qsizetype size) : mData(nullptr), mSize(size), mMapped(size >= kMappedBlockBytes) {
  if (mMapped) {
    void* p = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                   -1, 0);
    if (p != MAP_FAILED) {
      mData = static_cast<char*>(p);
      return;
    }
    mMapped = false;
  }
  mData = new char[size_t(size)];
}

RowStore::Block::~Block() {
  if (!mData) return;
  if (mMapped)
    munmap(mData, size_t(mSize));
  else
    delete[] mData;
}

void RowStore::clear() {
  mHandles.clear();
  mBlocks.clear();
  mTail = nullptr;
  mRoom = 0;
  mUsed = 0;
  mRowStart = 0;
  mKeyed = false;
  mUnpacked.clear();
  mDates = StoredDates();
}

void RowStore::swap(RowStore& other) noexcept {
  mHandles.swap(other.mHandles);
  mBlocks.swap(other.mBlocks);
  std::swap(mUsed, other.mUsed);
  std::swap(mKeyed, other.mKeyed);
  mUnpacked.swap(other.mUnpacked);
  std::swap(mTail, other.mTail);
  std::swap(mRoom, other.mRoom);
  std::swap(mRowStart, other.mRowStart);
  std::swap(mCells, other.mCells);
  std::swap(mDates, other.mDates);
}

void RowStore::push_back(QVector<QVariant> row, QVariant key) {
  mHandles.push_back(kUnpacked | quint64(mUnpacked.size()));
  mUnpacked.push_back({std::move(row), std::move(key)});
}

void RowStore::removeAt(qsizetype r) {
  const quint64 h = mHandles[r];
  // An unpacked row's slot is emptied, not reused: handles of later rows
  // keep their indexes.
  if (h & kUnpacked) mUnpacked[h & ~kUnpacked] = Unpacked();
  mHandles.removeAt(r);
}

const unsigned char* RowStore::PackedRow(quint64 h) const {
  return reinterpret_cast<const unsigned char*>(mBlocks[h >> 32].data()) + (h & 0xffffffffu);
}

QVariant RowStore::At(qsizetype r, int c) const {
  const quint64 h = mHandles[r];
  if (h & kUnpacked) {
    const QVector<QVariant>& values = mUnpacked[h & ~kUnpacked].values;
    return c >= 0 && c < values.size() ? values[c] : QVariant();
  }
  const unsigned char* p = PackedRow(h);
  const int cells = Load<quint16>(p);
  if (c < 0 || c >= cells) return QVariant();
  p += 2;
  if (mKeyed) Decode(p, false);
  for (int i = 0; i < c; ++i) Decode(p, false);
  return Decode(p);
}

QVector<QVariant> RowStore::Row(qsizetype r) const {
  const quint64 h = mHandles[r];
  if (h & kUnpacked) return mUnpacked[h & ~kUnpacked].values;
  const unsigned char* p = PackedRow(h);
  const int cells = Load<quint16>(p);
  p += 2;
  if (mKeyed) Decode(p, false);
  QVector<QVariant> values;
  values.reserve(cells);
  for (int i = 0; i < cells; ++i) values.push_back(Decode(p));
  return values;
}

QVariant RowStore::Key(qsizetype r) const {
  const quint64 h = mHandles[r];
  if (h & kUnpacked) return mUnpacked[h & ~kUnpacked].key;
  if (!mKeyed) return QVariant();
  const unsigned char* p = PackedRow(h) + 2;
  return Decode(p);
}

QVector<QVariant>& RowStore::Mutable(qsizetype r) { return Unpack(r).values; }

RowStore::Unpacked& RowStore::Unpack(qsizetype r) {
  quint64& h = mHandles[r];
  if (!(h & kUnpacked)) {
    Unpacked u{Row(r), Key(r)};
    h = kUnpacked | quint64(mUnpacked.size());
    mUnpacked.push_back(std::move(u));
  }
  return mUnpacked[h & ~kUnpacked];
}

char* RowStore::Grow(qsizetype more) {
  // The row so far moves to a new block, whole.
  const qsizetype sofar = mUsed - mRowStart;
  const qsizetype next = mBlocks.empty() ? kFirstBlockBytes : std::min(mRoom * 2, kLastBlockBytes);
  Block block(std::max(next, sofar + more));
  if (sofar) std::memcpy(block.data(), mTail + mRowStart, size_t(sofar));
  mBlocks.push_back(std::move(block));
  mTail = mBlocks.back().data();
  mRoom = mBlocks.back().size();
  mRowStart = 0;
  mUsed = sofar + more;
  return mTail + sofar;
}

void RowStore::Begin(bool keyed) {
  // The packed rows of a store all have a key or none: one query packs them.
  Q_ASSERT(mHandles.isEmpty() || mKeyed == keyed);
  mKeyed = keyed;
  mRowStart = mUsed;
  Stage(2);  // the number of values, written by End
  mRowStart = mUsed - 2;  // Stage may have begun a block
  mCells = 0;
}

void RowStore::AddKey(qint64 key) {
  AddInteger(key, ValueKind::BigInt);
  --mCells;  // the key is not one of the row's values
}

void RowStore::AddNull() {
  *Stage(1) = char(kNull);
  ++mCells;
}

void RowStore::AddInteger(qint64 v, ValueKind kind) {
  const unsigned char k = static_cast<unsigned char>(kind) << 4;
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

void RowStore::AddReal(double v, ValueKind kind) {
  char* at = Stage(9);
  at[0] = char((static_cast<unsigned char>(kind) << 4) | kReal);
  std::memcpy(at + 1, &v, 8);
  ++mCells;
}

void RowStore::AddBytes(unsigned char shortTag, unsigned char longTag, const void* p, int n) {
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

void RowStore::AddText(const char* p, int n, ValueKind kind) {
  quint64 key = 0;
  if (kind == ValueKind::Date && IsoDateKey(p, n, &key) && key < (quint64(1) << 40)) {
    char* at = Stage(6);
    at[0] = char(kDateKey);
    for (int i = 0; i < 5; ++i) at[1 + i] = char(quint8(key >> (8 * i)));
    ++mCells;
    return;
  }
  const unsigned char k = static_cast<unsigned char>(kind) << 4;
  AddBytes(k | kShortText, k | kText, p, n);
}

void RowStore::AddBlob(const void* p, int n) { AddBytes(kShortBlob, kBlob, p, n); }

void RowStore::End() {
  const quint16 cells = quint16(mCells);
  std::memcpy(mTail + mRowStart, &cells, 2);
  mHandles.push_back((quint64(mBlocks.size() - 1) << 32) | quint64(mRowStart));
}

QVariant RowStore::Decode(const unsigned char*& p, bool make) const {
  const unsigned char tag = *p++;
  const auto kind = static_cast<ValueKind>(tag >> 4);
  qint64 integer = 0;
  switch (tag & 0x0f) {
    case kNull: return QVariant();
    case kInt8: integer = qint8(*p); p += 1; break;
    case kInt16: integer = Load<qint16>(p); p += 2; break;
    case kInt32: integer = Load<qint32>(p); p += 4; break;
    case kInt64: integer = Load<qint64>(p); p += 8; break;
    case kReal: {
      const double real = Load<double>(p);
      p += 8;
      return make ? StoredValue(SQLITE_FLOAT, kind, 0, real, nullptr, 0) : QVariant();
    }
    case kDateKey: {
      quint64 key = 0;
      for (int i = 0; i < 5; ++i) key |= quint64(p[i]) << (8 * i);
      p += 5;
      return make ? mDates.Of(key) : QVariant();
    }
    default: {
      const unsigned char form = tag & 0x0f;
      const bool isShort = form == kShortText || form == kShortBlob;
      const int n = isShort ? int(*p) : int(Load<quint32>(p));
      p += isShort ? 1 : 4;
      const char* bytes = reinterpret_cast<const char*>(p);
      p += n;
      if (!make) return QVariant();
      if (form == kShortBlob || form == kBlob) return QVariant(QByteArray(bytes, n));
      return StoredValue(SQLITE_TEXT, kind, 0, 0, bytes, n);
    }
  }
  return make ? StoredValue(SQLITE_INTEGER, kind, integer, 0, nullptr, 0) : QVariant();
}

}  // namespace ado::detail
