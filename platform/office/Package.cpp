#include "platform/office/Package.h"

#include "platform/vb/FileModes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "platform/vb/XmlBounds.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace office {
namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

QString ZipErrorText(int code) {
  zip_error_t err;
  zip_error_init_with_code(&err, code);
  const QString text = QString::fromUtf8(zip_error_strerror(&err));
  zip_error_fini(&err);
  return text;
}

// A zip source of a text, a file's bytes and a text, read in turn; the file
// is opened when libzip starts reading the part and closed after it.
struct ConcatSource {
  QByteArray head, tail;
  QByteArray file;  // encoded name
  quint64 fileOffset = 0, fileSize = 0;  // the bytes of the file served
  std::FILE* f = nullptr;
  quint64 at = 0;  // bytes served so far
  zip_error_t error;

  static zip_int64_t Call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    return static_cast<ConcatSource*>(self)->Serve(data, len, cmd);
  }
  quint64 Size() const { return quint64(head.size()) + fileSize + quint64(tail.size()); }
  zip_int64_t Serve(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        f = std::fopen(file.constData(), "rb");
        if (!f || (fileOffset && fseeko(f, off_t(fileOffset), SEEK_SET) != 0)) {
          zip_error_set(&error, ZIP_ER_OPEN, errno);
          return -1;
        }
        at = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        char* out = static_cast<char*>(data);
        zip_uint64_t done = 0;
        while (done < len && at < Size()) {
          const quint64 h = quint64(head.size());
          if (at < h) {
            const quint64 n = std::min<quint64>(len - done, h - at);
            std::memcpy(out + done, head.constData() + at, n);
            done += n, at += n;
          } else if (at < h + fileSize) {
            const size_t want = size_t(std::min<quint64>(len - done, h + fileSize - at));
            const size_t got = std::fread(out + done, 1, want, f);
            if (got == 0) {  // the file is shorter than it was: a fault, not an end
              zip_error_set(&error, ZIP_ER_READ, errno);
              return -1;
            }
            done += got, at += got;
          } else {
            const quint64 t0 = at - h - fileSize;
            const quint64 n = std::min<quint64>(len - done, quint64(tail.size()) - t0);
            std::memcpy(out + done, tail.constData() + t0, n);
            done += n, at += n;
          }
        }
        return zip_int64_t(done);
      }
      case ZIP_SOURCE_CLOSE:
        if (f) std::fclose(f);
        f = nullptr;
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = Size();
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error, data, len);
      case ZIP_SOURCE_FREE:
        if (f) std::fclose(f);
        zip_error_fini(&error);
        delete this;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

}  // namespace

QByteArray Package::Part(const std::string& name) const {
  auto it = mParts.find(name);
  return it == mParts.end() ? QByteArray() : it->second;
}

void Package::SetPart(const std::string& name, const QByteArray& data) {
  mFileParts.erase(name);
  mParts[name] = data;
}

void Package::SetPartFromFile(const std::string& name, const QByteArray& head, const QString& file,
                              const QByteArray& tail, qint64 offset, qint64 length) {
  mParts.erase(name);
  mFileParts[name] = {head, tail, file, offset, length};
}

void Package::RemovePart(const std::string& name) {
  mParts.erase(name);
  mFileParts.erase(name);
}

Status Package::Read(const QString& path) {
  mParts.clear();
  mFileParts.clear();
  if (!QFileInfo(path).isFile())
    return Status::Fail(ErrFile, QStringLiteral("文件不存在: %1").arg(path));
  int code = 0;
  ZipPtr z(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
  if (!z)
    return Status::Fail(ErrFormat, QStringLiteral("无法打开文件 %1: %2").arg(path, ZipErrorText(code)));
  // Every part's unpacked size is checked against the limits before anything
  // is unpacked; a part is then read to its declared size and no further.
  struct Entry {
    zip_uint64_t index, size;
    std::string name;
  };
  std::vector<Entry> entries;
  zip_uint64_t total = 0;
  const zip_int64_t n = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0) continue;
    std::string name = st.name;
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    if (const QString refusal = Refusal(path, QString::fromStdString(name), st.size, st.comp_size);
        !refusal.isEmpty())
      return Status::Fail(ErrFormat, refusal);
    total += st.size;
    if (total > kMaxTotalSize)
      return Status::Fail(ErrFormat, QStringLiteral("文件 %1 解压后超过%2 MB，不予读取")
                                         .arg(path).arg(kMaxTotalSize >> 20));
    entries.push_back({zip_uint64_t(i), st.size, std::move(name)});
  }
  for (const Entry& e : entries) {
    const QString unreadable = QStringLiteral("无法读取 %1 中的 %2").arg(path, QString::fromStdString(e.name));
    zip_file_t* f = zip_fopen_index(z.get(), e.index, 0);
    if (!f) return Status::Fail(ErrFormat, unreadable);
    QByteArray data;
    data.resize(qsizetype(e.size));
    const zip_int64_t got = zip_fread(f, data.data(), e.size);
    zip_fclose(f);
    if (got < 0 || zip_uint64_t(got) != e.size) return Status::Fail(ErrFormat, unreadable);
    // An XML part is checked against the bounds of an XML document before
    // any parser sees it.
    const QString name = QString::fromStdString(e.name);
    if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive)) {
      const vb::XmlBound bound = vb::CheckXml(data, vb::kOfficeXml);
      if (bound != vb::XmlBound::None)
        return Status::Fail(ErrFormat, QStringLiteral("文件 %1 中的 %2 %3，不予读取")
                                           .arg(path, name, vb::XmlBoundText(bound, vb::kOfficeXml)));
    }
    mParts[e.name] = data;
  }
  return Status::Ok();
}

QString Package::Refusal(const QString& path, const QString& part, quint64 size, quint64 packed) {
  if (size > kMaxPartSize)
    return QStringLiteral("文件 %1 中的 %2 解压后有%3 MB，超过%4 MB，不予读取")
        .arg(path, part)
        .arg(size >> 20)
        .arg(kMaxPartSize >> 20);
  if (size > kRatioFrom && size / std::max<quint64>(packed, 1) > kMaxRatio)
    return QStringLiteral("文件 %1 中的 %2 压缩比高达%3:1，不像正常的文档，不予读取")
        .arg(path, part)
        .arg(size / std::max<quint64>(packed, 1));
  return {};
}

namespace {

// Whether a process holds the lock of the reserved name `path` (its writer
// runs); a name that is gone holds none.
bool Held(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

}  // namespace

int Package::RemoveLeftovers(const QString& folder) {
  // The reserved name, and libzip's file written beside it.
  static const QRegularExpression re(
      QStringLiteral("^(\\..+\\.(?:docx|xlsx)\\.[A-Za-z0-9]{6})(\\.[A-Za-z0-9]{6})?$"));
  const QDir dir(folder);
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  int removed = 0;
  // Every document written runs this on its folder, which may hold a
  // village's forms: the names are read as they come, and only the hidden
  // ones are looked at further.
  DIR* entries = ::opendir(QFile::encodeName(folder).constData());
  if (!entries) return 0;
  QStringList hidden;
  while (const dirent* e = ::readdir(entries))
    if (e->d_name[0] == '.') hidden << QFile::decodeName(e->d_name);
  ::closedir(entries);
  for (const QString& name : hidden) {
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch()) continue;
    const QString path = dir.filePath(name);
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A file just written may be one that libzip has put in place of the
    // reserved name a moment before its writer renames it.
    if (now - qint64(st.st_mtime) < 60) continue;
    if (Held(dir.filePath(m.captured(1)))) continue;
    if (QFile::remove(path)) ++removed;
  }
  return removed;
}

Status Package::Write(const QString& path) const {
  const QFileInfo target(path);
  const QString dir = target.absolutePath();
  if (!QDir(dir).exists())
    return Status::Fail(ErrFile, QStringLiteral("文件夹不存在: %1").arg(dir));
  RemoveLeftovers(dir);
  // Reserve a unique name beside the target; libzip writes it anew. It stays
  // open and locked while the package is written, so that a sweep of the
  // folder knows its writer runs.
  QTemporaryFile tmp(dir + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
  tmp.setAutoRemove(false);
  if (!tmp.open()) return Status::Fail(ErrFile, QStringLiteral("无法写入文件夹 %1").arg(dir));
  ::flock(tmp.handle(), LOCK_EX);
  const QString tmpPath = tmp.fileName();
  int code = 0;
  zip_t* z = zip_open(QFile::encodeName(tmpPath).constData(), ZIP_TRUNCATE | ZIP_CREATE, &code);
  if (!z) {
    QFile::remove(tmpPath);
    return Status::Fail(ErrFile, QStringLiteral("无法写入 %1: %2").arg(path, ZipErrorText(code)));
  }
  // [Content_Types].xml goes first, as readers of the format expect.
  std::vector<std::string> order;
  if (Has("[Content_Types].xml")) order.push_back("[Content_Types].xml");
  for (const auto& p : mParts)
    if (p.first != "[Content_Types].xml") order.push_back(p.first);
  for (const auto& p : mFileParts)
    if (p.first != "[Content_Types].xml") order.push_back(p.first);
  auto failed = [&](const QString& err) {
    zip_discard(z);
    QFile::remove(tmpPath);
    return Status::Fail(ErrFile, QStringLiteral("无法写入 %1: %2").arg(path, err));
  };
  for (const std::string& name : order) {
    zip_source_t* src = nullptr;
    quint64 size = 0;
    if (auto it = mParts.find(name); it != mParts.end()) {
      src = zip_source_buffer(z, it->second.constData(), zip_uint64_t(it->second.size()), 0);
      size = quint64(it->second.size());
    } else {
      const FilePart& fp = mFileParts.at(name);
      const QFileInfo file(fp.file);
      const qint64 length = fp.length < 0 ? file.size() - fp.offset : fp.length;
      if (!file.isFile() || fp.offset < 0 || length < 0 || fp.offset + length > file.size())
        return failed(QStringLiteral("找不到临时文件 %1").arg(fp.file));
      auto* concat = new ConcatSource;
      concat->head = fp.head;
      concat->tail = fp.tail;
      concat->file = QFile::encodeName(fp.file);
      concat->fileOffset = quint64(fp.offset);
      concat->fileSize = quint64(length);
      zip_error_init(&concat->error);
      size = concat->Size();
      // The source owns `concat` from here on and frees it (ZIP_SOURCE_FREE).
      src = zip_source_function(z, &ConcatSource::Call, concat);
      if (!src) {
        zip_error_fini(&concat->error);
        delete concat;
      }
    }
    const zip_int64_t index = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : zip_int64_t(-1);
    // A small part is stored as it is: packing it would save a disk block at
    // most, and each packed part costs a compressor set up and torn down,
    // which outweighs the rest of writing a small document.
    // A large one is packed at zlib's fastest level: markup packs nearly as
    // well there, in a fraction of the time (a county's sheet is most of the
    // time of its export).
    const bool small = size < kStoreBelow;
    if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), small ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                              small ? 0 : 1) < 0) {
      if (src && index < 0) zip_source_free(src);
      return failed(QString::fromUtf8(zip_strerror(z)));
    }
  }
  if (zip_close(z) != 0) {
    const QString err = QString::fromUtf8(zip_strerror(z));
    zip_discard(z);
    QFile::remove(tmpPath);
    return Status::Fail(ErrFile, QStringLiteral("无法写入 %1: %2").arg(path, err));
  }
  // A document gets the mode of every file the program writes.
  vb::FileModes::GiveModeOf(target.absoluteFilePath(), tmpPath);
  if (::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    QFile::remove(tmpPath);
    return Status::Fail(ErrFile, QStringLiteral("无法写入 %1").arg(path));
  }
  return Status::Ok();
}

}  // namespace office
