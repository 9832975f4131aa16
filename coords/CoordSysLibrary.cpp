#include "coords/CoordSysLibrary.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "foundation/VBDialog.h"
#include "platform/mo/CoordSys.h"
#include "platform/vb/FileModes.h"

namespace {

// What tells one state of a file from another: its inode, size and the
// modification and change times to the nanosecond. A file rewritten in
// place or replaced by another gets a new stamp.
std::string Stamp(const struct stat& st) {
  return std::to_string(st.st_ino) + ' ' + std::to_string(st.st_size) + ' ' +
         std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + ' ' +
         std::to_string(st.st_ctim.tv_sec) + '.' + std::to_string(st.st_ctim.tv_nsec);
}

// A folder opened for looking at its files by name ("" stamps when it
// cannot be opened).
class OpenFolder {
 public:
  explicit OpenFolder(const QString& path)
      : mFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OpenFolder() {
    if (mFd >= 0) ::close(mFd);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  // The folder's own state, and when it last changed (seconds).
  std::string Stamp(time_t* changed) const {
    struct stat st {};
    if (mFd < 0 || ::fstat(mFd, &st) != 0) return std::string();
    *changed = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    return ::Stamp(st);
  }
  // True unless the folder surely holds no symbolic link: a link's target
  // may come and go, and the listing with it, while the folder stays as it is.
  bool MayHoldLinks() const {
    const int fd = mFd < 0 ? -1 : ::dup(mFd);
    DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!d) {
      if (fd >= 0) ::close(fd);
      return true;
    }
    bool links = false;
    while (const dirent* e = ::readdir(d))
      if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) links = true;
    ::closedir(d);
    return links;
  }
  // The stamp of one of its files ("" when it is missing).
  std::string Stamp(const QString& name) const {
    struct stat st {};
    if (mFd < 0 || ::fstatat(mFd, QFile::encodeName(name).constData(), &st, 0) != 0)
      return std::string();
    return ::Stamp(st);
  }

 private:
  int mFd;
};

// A folder's listing is kept for the folder's stamp only when the folder
// last changed this much before it was listed: a change made later, even
// within the coarse tick of the file system's clock, then gives another
// stamp.
constexpr time_t kSettled = 2;

// The writer an index must have to be trusted: this executable (its code
// makes the keys) over this PROJ and its database.
const QByteArray& Identity() {
  static const QByteArray identity = [] {
    struct stat st {};
    std::string id = ::stat("/proc/self/exe", &st) == 0 ? Stamp(st) : std::string();
    id += '\n';
    id += mo::ProjIdentity();
    return QByteArray::fromStdString(id);
  }();
  return identity;
}

// The index file: its magic and format, the identity of its writer, the
// entries, and a hash of all that, so that a damaged file is never taken
// for one that this program wrote.
constexpr quint32 kMagic = 0x544b4c49;  // "TKLI"
constexpr quint32 kFormat = 1;
constexpr QCryptographicHash::Algorithm kHash = QCryptographicHash::Sha1;

QString IndexPath(const QString& folder) { return folder + QStringLiteral(".index"); }

}  // namespace

CoordSysLibrary::CoordSysLibrary(KeyOf keyOf) : mKeyOf(std::move(keyOf)) {}

QString CoordSysLibrary::Find(const QStringList& folders, const std::string& key) {
  if (key.empty()) return QString();
  std::lock_guard<std::mutex> lock(mMutex);
  for (const QString& folder : folders) {
    Folder& f = mFolders[folder];
    if (!f.loaded) {
      Load(folder, f);
      f.loaded = true;
    }
    const OpenFolder dir(folder);
    time_t changed = 0;
    const std::string folderStamp = dir.Stamp(&changed);
    if (folderStamp.empty() || folderStamp != f.listed) {
      const time_t now = std::time(nullptr);
      f.names = myVBDialog().FileDialog(QStringLiteral("*.prj"), folder);
      const bool settled = changed < now - kSettled && !dir.MayHoldLinks();
      f.listed = settled ? folderStamp : std::string();
    }
    QString found;
    for (const QString& name : f.names) {
      const std::string stamp = dir.Stamp(name);
      bool match;
      if (stamp.empty()) {
        // Gone since the listing: read as it is now, nothing kept.
        match = mKeyOf(folder + QLatin1Char('/') + name) == key;
      } else {
        Entry& e = f.entries[name];
        if (e.stamp != stamp) {
          e.key = mKeyOf(folder + QLatin1Char('/') + name);
          e.stamp = stamp;
          f.changed = true;
        }
        match = e.key == key;
      }
      if (match) {
        found = name.left(name.size() - 4);
        break;
      }
    }
    if (f.changed) Save(folder, f, !folderStamp.empty());
    if (!found.isEmpty()) return found;
  }
  return QString();
}

void CoordSysLibrary::Load(const QString& folder, Folder& f) {
  QFile file(IndexPath(folder));
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray all = file.readAll();
  const qsizetype hashSize = QCryptographicHash::hashLength(kHash);
  if (all.size() < hashSize) return;
  const QByteArray content = all.left(all.size() - hashSize);
  if (QCryptographicHash::hash(content, kHash) != all.right(hashSize)) return;
  QDataStream in(content);
  in.setVersion(QDataStream::Qt_6_4);
  quint32 magic = 0, format = 0, count = 0;
  QByteArray identity;
  in >> magic >> format >> identity >> count;
  if (in.status() != QDataStream::Ok || magic != kMagic || format != kFormat ||
      identity != Identity())
    return;
  std::unordered_map<QString, Entry> entries;
  for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    QString name;
    QByteArray stamp, key;
    in >> name >> stamp >> key;
    entries[name] = {stamp.toStdString(), key.toStdString()};
  }
  if (in.status() != QDataStream::Ok || !in.atEnd()) return;
  f.entries = std::move(entries);
}

void CoordSysLibrary::Save(const QString& folder, Folder& f, bool folderExists) {
  f.changed = false;
  // Files no longer listed are forgotten; nothing is written beside a folder
  // that is not there.
  const std::unordered_set<QString> listed(f.names.begin(), f.names.end());
  for (auto it = f.entries.begin(); it != f.entries.end();)
    it = listed.count(it->first) ? std::next(it) : f.entries.erase(it);
  if (!folderExists) return;
  QByteArray content;
  QDataStream out(&content, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_4);
  out << kMagic << kFormat << Identity() << quint32(f.entries.size());
  for (const auto& [name, e] : f.entries)
    out << name << QByteArray::fromStdString(e.stamp) << QByteArray::fromStdString(e.key);
  // Where the program may not write, the files are read again next run.
  QSaveFile file(IndexPath(folder));
  if (!vb::FileModes::Open(file)) return;
  file.write(content + QCryptographicHash::hash(content, kHash));
  file.commit();
}
