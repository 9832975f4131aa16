#include "platform/ado/RowStore.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include <QtEndian>

#include "platform/ado/SqliteSession.h"

namespace ado::detail {

namespace {

// Packed rows go into blocks that grow from the first size to the last, each
// twice the one before (a longer row gets a block of its own); from the
// mapped size on they are mapped.
constexpr qsizetype kFirstBlockBytes = 16 * 1024;
constexpr qsizetype kLastBlockBytes = 512 * 1024;
constexpr qsizetype kMappedBlockBytes = 256 * 1024;

template <typename T>
T Load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Mapped blocks of the last size that stores no longer need, kept (up to
// kPooledBlocks, 32 MB) for the next stores: a query after a query fills
// pages made already instead of mapping and making new ones, which costs as
// much as packing the rows. Shared by the stores of every thread. Never
// destroyed: a store may be freed by a static destructor at exit.
constexpr size_t kPooledBlocks = 64;

class BlockPool {
 public:
  char* Take() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFree.empty()) return nullptr;
    char* p = mFree.back();
    mFree.pop_back();
    return p;
  }
  // False when the pool is full (the caller unmaps the block).
  bool Give(char* p) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFree.size() >= kPooledBlocks) return false;
    mFree.push_back(p);
    return true;
  }

 private:
  std::mutex mMutex;
  std::vector<char*> mFree;
};

BlockPool& Pool() {
  static auto* pool = new BlockPool;
  return *pool;
}

}  // namespace

RowStore::Block::Block(qsizetype size) : mData(nullptr), mSize(size), mMapped(size >= kMappedBlockBytes) {
  if (size == kLastBlockBytes && (mData = Pool().Take())) return;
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
  if (mMapped && mSize == kLastBlockBytes && Pool().Give(mData)) return;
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
  mLastDateLength = 0;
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
  std::swap(mLastDate, other.mLastDate);
  std::swap(mLastDateLength, other.mLastDateLength);
  std::swap(mLastDateKey, other.mLastDateKey);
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

bool RowStore::DateKey(const char* p, int n, quint64* key) {
  // A date text has 10 or 19 bytes: compared at a size known here.
  if (n == mLastDateLength &&
      (n == 19 ? std::memcmp(p, mLastDate, 19) == 0 : n == 10 && std::memcmp(p, mLastDate, 10) == 0)) {
    *key = mLastDateKey;
    return true;
  }
  if (!IsoDateKey(p, n, key) || *key >= (quint64(1) << 40)) return false;
  std::memcpy(mLastDate, p, size_t(n));  // 10 or 19 bytes
  mLastDateLength = n;
  mLastDateKey = *key;
  return true;
}

void RowStore::AddDateText(const char* p, int n) {
  quint64 key = 0;
  if (DateKey(p, n, &key)) {
    char* at = Stage(6);
    at[0] = char(kDateKey);
    const quint64 bytes = qToLittleEndian(key);  // its low five bytes, lowest first
    std::memcpy(at + 1, &bytes, 5);
    ++mCells;
    return;
  }
  const unsigned char k = KindBits(ValueKind::Date);
  AddBytes(k | kShortText, k | kText, p, n);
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
      quint64 bytes = 0;
      std::memcpy(&bytes, p, 5);
      const quint64 key = qFromLittleEndian(bytes);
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
