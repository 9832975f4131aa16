/*
 * Stores the results of checking a shapefile set in a cache folder and gives them back while the
 * files are unchanged. StampOfSet describes the files; SaveVerified writes that stamp, the part
 * name and the sections into one checksummed record, and LoadVerified maps the record and compares
 * both before using it. The folder and size limits sit in one mutex-guarded Settings object,
 * filled by KeepVerifiedRecords or, failing that, by the first call of VerifiedFolder. Saving also
 * trims the folder.
 */
#include "platform/mo/VerifiedSets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/App.h"
#include "platform/vb/FileModes.h"

namespace mo::shp {

namespace {

constexpr char kMagic[8] = {'T', 'V', 'K', 'S', 'E', 'T', '0', '1'};
// Header bytes of each file that a record is keyed by.
constexpr int kShpHeaderBytes = 100;
constexpr int kDbfHeaderBytes = 32;
constexpr qint64 kSettledNs = 1'000'000'000;

struct Settings {
  std::mutex mutex;
  // Set once a folder is fixed, even an empty one, so that the default does not replace a choice
  // to keep no records.
  bool chosen = false;
  QString folder;
  qint64 fromBytes = 8 << 20;
  qint64 limitBytes = 64 << 20;
};
Settings& TheSettings() {
  static auto* s = new Settings;  // never destroyed, as the stores that use it
  return *s;
}

qint64 Ns(const struct timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

void Append(QByteArray& out, const void* p, qsizetype n) {
  out.append(static_cast<const char*>(p), n);
}

// A checksum of the record's bytes: finds a record damaged on disk. Four
// lanes, so the multiplications overlap.
quint64 Checksum(const char* p, qsizetype n) {
  // The length goes into the first lane, so inputs that differ only in length start from different
  // states.
  quint64 h[4] = {0x243F6A8885A308D3ull ^ quint64(n), 0x13198A2E03707344ull,
                  0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
  qsizetype i = 0;
  for (; i + 32 <= n; i += 32) {
    quint64 w[4];
    std::memcpy(w, p + i, 32);
    for (int k = 0; k < 4; ++k) {
      h[k] = (h[k] ^ w[k]) * 0x9E3779B97F4A7C15ull;
      h[k] ^= h[k] >> 29;
    }
  }
  quint64 r = h[0] ^ (h[1] * 3) ^ (h[2] * 5) ^ (h[3] * 7);
  // The bytes left after the last full block of 32 are mixed in one by one; for 70 bytes these are
  // the last 6.
  for (; i < n; ++i) r = (r ^ quint8(p[i])) * 0x100000001B3ull;
  return r ^ (r >> 32);
}

// Zero bytes up to the next multiple of 8 (sections start aligned).
void Pad(QByteArray& out) {
  while (out.size() % 8 != 0) out.append('\0');
}

// Brings the folder within `limit` bytes: the files changed longest ago
// first (records, and what a stopped write left), never `spared`. Another
// process may trim at the same time; a file it removed is simply gone, and
// a record mapped by a reader stays readable to it.
void Trim(const QString& folder, qint64 limit, const QString& spared) {
  // QDir::Time lists the newest first, so Reversed puts the oldest first, the order of removal.
  const QFileInfoList files =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time | QDir::Reversed);
  qint64 total = 0;
  for (const QFileInfo& f : files) total += f.size();
  for (const QFileInfo& f : files) {
    if (total <= limit) break;
    // The spared file still counts in the total, so the folder can stay over the limit when that
    // file alone exceeds it.
    if (f.fileName() == spared) continue;
    if (QFile::remove(f.filePath())) total -= f.size();
  }
}

QString RecordPath(const QString& folder, const QString& shpPath, const QString& part) {
  // The hash gives a name of fixed length without slashes, whatever the path; the part follows as
  // the suffix.
  const QByteArray name =
      QCryptographicHash::hash(shpPath.toUtf8(), QCryptographicHash::Sha1).toHex();
  return folder + QLatin1Char('/') + QString::fromLatin1(name) + QLatin1Char('.') + part;
}

}  // namespace

SetStamp StampOfSet(const QString& shpPath) {
  SetStamp s;
  // The time is read before the files, so a file changed during the loop has a negative age and
  // counts as not settled.
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  bool settled = true;
  QByteArray bytes;
  const QString files[] = {shpPath, Sibling(shpPath, QStringLiteral("shx")),
                           Sibling(shpPath, QStringLiteral("dbf"))};
  for (const QString& path : files) {
    // Returning early leaves bytes empty, which makes the stamp invalid: a set counts only with
    // all three files.
    if (path.isEmpty()) return s;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return s;
    struct stat st;
    char head[kShpHeaderBytes] = {};
    const int want = &path == &files[2] ? kDbfHeaderBytes : kShpHeaderBytes;
    // Size, times and header come from one descriptor, so they describe the same file even if the
    // path is replaced meanwhile. A file shorter than its header fails here.
    const bool read = ::fstat(fd, &st) == 0 && ::pread(fd, head, size_t(want), 0) == want;
    ::close(fd);
    if (!read) return s;
    const qint64 fields[] = {qint64(st.st_size), Ns(st.st_mtim), Ns(st.st_ctim),
                             qint64(st.st_ino), qint64(st.st_dev)};
    // Five values of 8 bytes a file, with headers of 100, 100 and 32 bytes, make a stamp of 352
    // bytes.
    Append(bytes, fields, sizeof fields);
    Append(bytes, head, want);
    const qint64 changed = std::max(Ns(st.st_mtim), Ns(st.st_ctim));
    if (Ns(now) - changed < kSettledNs) settled = false;
  }
  s.bytes = std::move(bytes);
  s.settled = settled;
  return s;
}

void KeepVerifiedRecords(const QString& folder, qint64 fromBytes, qint64 limitBytes) {
  Settings& s = TheSettings();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.chosen = true;
  s.folder = folder;
  s.fromBytes = fromBytes;
  s.limitBytes = limitBytes;
}

QString VerifiedFolder() {
  Settings& s = TheSettings();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.chosen) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    s.folder = cache.isEmpty() ? QString()
                               : cache + QLatin1Char('/') + vb::App::Title() +
                                     QStringLiteral("/shapefiles");
    s.chosen = true;
  }
  return s.folder;
}

bool RecordsKeptFor(qint64 shpBytes) {
  // Asked before the lock is taken: VerifiedFolder locks the same mutex, which is not recursive,
  // and would otherwise deadlock.
  const QString folder = VerifiedFolder();
  Settings& s = TheSettings();
  std::lock_guard<std::mutex> lock(s.mutex);
  return !folder.isEmpty() && shpBytes >= s.fromBytes;
}

std::optional<VerifiedRecord> LoadVerified(const QString& shpPath, const SetStamp& stamp,
                                           const QString& part) {
  const QString folder = VerifiedFolder();
  if (folder.isEmpty() || !stamp.IsValid() || !stamp.settled) return std::nullopt;
  // Mapped with its pages at once: reading it into fresh memory costs a
  // page fault a page, more than the rest of an open.
  const QByteArray native = QFile::encodeName(RecordPath(folder, shpPath, part));
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  const qsizetype n = ::fstat(fd, &st) == 0 ? qsizetype(st.st_size) : 0;
  // A record has at least its magic and checksum, 16 bytes; a failed fstat gives n = 0 and ends
  // here too.
  void* map = n >= qsizetype(sizeof kMagic + 8)
                  ? ::mmap(nullptr, size_t(n), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0)
                  : MAP_FAILED;
  ::close(fd);
  if (map == MAP_FAILED) return std::nullopt;
  VerifiedRecord r;
  // From here the mapping is freed on each early return. The deleter needs n, as munmap takes the
  // length.
  r.data = std::shared_ptr<const char>(static_cast<const char*>(map),
                                       [n](const char* p) { ::munmap(const_cast<char*>(p), size_t(n)); });
  const char* p = r.data.get();
  if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return std::nullopt;
  quint64 sum;
  std::memcpy(&sum, p + n - 8, 8);
  if (Checksum(p, n - 8) != sum) return std::nullopt;
  qsizetype at = sizeof kMagic;
  const qsizetype end = n - 8;
  auto take = [&](qsizetype bytes) -> const char* {
    // Compared by subtraction, so that a huge length from the file cannot overflow at + bytes.
    if (bytes < 0 || end - at < bytes) return nullptr;
    const char* q = p + at;
    at += bytes;
    return q;
  };
  auto length = [&](qint64* v) {
    // Rounds up to a multiple of 8, skipping the padding that put wrote: after a 3-byte name at
    // 376, the next length is read at 384.
    at = (at + 7) / 8 * 8;
    const char* q = take(8);
    if (q) std::memcpy(v, q, 8);
    return q != nullptr;
  };
  qint64 len = 0;
  const QByteArray partBytes = part.toUtf8();
  // The stamp and the part name it was saved for must be these.
  if (!length(&len) || len != stamp.bytes.size()) return std::nullopt;
  const char* q = take(len);
  if (!q || std::memcmp(q, stamp.bytes.constData(), size_t(len)) != 0) return std::nullopt;
  if (!length(&len) || len != partBytes.size()) return std::nullopt;
  q = take(len);
  if (!q || std::memcmp(q, partBytes.constData(), size_t(len)) != 0) return std::nullopt;
  qint64 count = 0;
  // A record of more than 64 sections reads as none, so savers must stay within that.
  if (!length(&count) || count < 0 || count > 64) return std::nullopt;
  for (qint64 i = 0; i < count; ++i) {
    if (!length(&len) || !(q = take(len))) return std::nullopt;
    r.sections.emplace_back(q, qsizetype(len));
  }
  at = (at + 7) / 8 * 8;
  // The sections must end exactly at the checksum; leftover bytes mean another layout.
  if (at != end) return std::nullopt;
  // Used now: the last of the folder to go when it is trimmed.
  ::utimensat(AT_FDCWD, native.constData(), nullptr, 0);
  return r;
}

bool SaveVerified(const QString& shpPath, const SetStamp& stamp, const QString& part,
                  const std::vector<QByteArray>& sections) {
  const QString folder = VerifiedFolder();
  if (folder.isEmpty() || !stamp.IsValid() || !stamp.settled) return false;
  if (!QDir().mkpath(folder)) return false;
  QByteArray out;
  // Reserves for the worst case: a UTF-16 unit takes at most 3 bytes in UTF-8, and each block adds
  // a length of 8 and up to 7 of padding.
  qsizetype size = sizeof kMagic + 8 * 4 + stamp.bytes.size() + part.size() * 3 + 32;
  for (const QByteArray& s : sections) size += 16 + s.size();
  out.reserve(size);
  Append(out, kMagic, sizeof kMagic);
  // Writes the length without padding, then the bytes and the padding. LoadVerified reads blocks
  // in this order, and both use the machine's own byte order.
  auto put = [&](const QByteArray& b) {
    const qint64 len = b.size();
    Append(out, &len, 8);
    out.append(b);
    Pad(out);
  };
  put(stamp.bytes);
  put(part.toUtf8());
  const qint64 count = qint64(sections.size());
  Append(out, &count, 8);
  for (const QByteArray& s : sections) put(s);
  // Covers everything written so far, the magic and padding included.
  const quint64 sum = Checksum(out.constData(), out.size());
  Append(out, &sum, 8);
  const QString path = RecordPath(folder, shpPath, part);
  QSaveFile f(path);
  if (!vb::FileModes::Open(f)) return false;
  if (f.write(out) != out.size()) {
    f.cancelWriting();
    return false;
  }
  if (!f.commit()) return false;
  qint64 limit;
  {
    // The limit is copied under the lock and the trim runs outside it, so other threads do not
    // wait for the disk.
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    limit = s.limitBytes;
  }
  Trim(folder, limit, QFileInfo(path).fileName());
  return true;
}

}  // namespace mo::shp
