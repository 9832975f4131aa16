/*
 * Writes and checks sealed JSON records, and makes, recognises and removes the scratch folders
 * that carry them. Seal puts a MAC line before the JSON text, and Open recomputes it from the same
 * key, canonical path and text before it parses anything. MakeScratch and MadeHere are the
 * matching pair for folders, built on Seal and Open with the origin record. The key is cached in
 * statics inside Key(), and without a key both sealing and opening a record fail.
 */
#include "data/ProjectRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vb/App.h"
#include "platform/win/Installation.h"

namespace ProjectRecords {

namespace {

// ReadKey accepts a file of exactly this size, and Key() fills it as eight 32-bit words, so a new
// value must be a multiple of four and would make existing key files unusable.
constexpr int kKeyBytes = 32;
// Deeper than any scratch folder the program makes.
constexpr int kMaxDepth = 16;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// A file or folder of the user's own that no one else may write.
QString NotOwn(const struct stat& st) {
  if (st.st_uid != ::geteuid()) return QStringLiteral("不属于本用户");
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return QStringLiteral("他人可写");
  return QString();
}

bool ReadAll(int fd, qint64 size, QByteArray* out) {
  out->resize(size);
  qint64 got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, out->data() + got, size_t(size - got));
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 means the file ended before the expected size. The buffer then holds a partial
    // result, which both callers discard.
    if (n <= 0) return false;
    got += n;
  }
  return true;
}

// The key kept in the program folder, readable by its user alone; made on
// first use. Empty when there is none that can be trusted (a file of another
// user, one that others can read); *missing when there is no file at all.
QByteArray ReadKey(const QString& file, bool* missing) {
  // O_NONBLOCK keeps the open from waiting on a FIFO. A link fails with an error other than
  // ENOENT, so it does not count as missing and no new key is made in its place.
  const int fd = ::open(Native(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  *missing = fd < 0 && errno == ENOENT;
  if (fd < 0) return {};
  struct stat st;
  QByteArray key;
  // The mask 077 covers all group and other bits: mode 0600 gives 0 and passes, 0640 gives 040 and
  // fails. A failed check leaves the key empty.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
      st.st_size == kKeyBytes && !ReadAll(fd, kKeyBytes, &key))
    key.clear();
  ::close(fd);
  return key.size() == kKeyBytes ? key : QByteArray();
}

QByteArray Key() {
  // Kept for the program folder and the user it was read for.
  static QString cachedFor;
  static uid_t cachedUser = 0;
  static QByteArray cached;
  const QString file = vb::App::Path() + QStringLiteral("/.记录密钥");
  // Only a key that was read successfully is cached, so after a failure the next call tries the
  // file again.
  if (file == cachedFor && cachedUser == ::geteuid() && !cached.isEmpty()) return cached;
  bool missing = false;
  QByteArray key = ReadKey(file, &missing);
  if (missing) {
    // Written whole under another name, then linked in: of two processes
    // making it at once, both end with the one that got there first.
    const QString part =
        file + QStringLiteral(".%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    const int fd = ::open(Native(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      QByteArray fresh(kKeyBytes, '\0');
      QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(fresh.data()),
                                           reinterpret_cast<quint32*>(fresh.data() + kKeyBytes));
      // The bytes are synced before the link gives them their final name, so a crash should not
      // leave a partial key under it.
      const bool written = ::write(fd, fresh.constData(), kKeyBytes) == kKeyBytes && ::fsync(fd) == 0;
      ::close(fd);
      if (written) ::link(Native(part).constData(), Native(file).constData());
      ::unlink(Native(part).constData());
      // The key is read back instead of taken from `fresh`, because link() fails when another
      // process has already put its own file there.
      key = ReadKey(file, &missing);
    }
  }
  if (key.isEmpty()) return {};
  cachedFor = file;
  cachedUser = ::geteuid();
  cached = key;
  return key;
}

// The hex digest contains no newline, so the first newline of a record ends the MAC. The place is
// part of the input, so the same text gives another MAC elsewhere.
QByteArray Mac(const QByteArray& key, const QString& place, const QByteArray& text) {
  return QMessageAuthenticationCode::hash(place.toUtf8() + '\n' + text, key, QCryptographicHash::Sha256).toHex();
}

QString Installation() { return QString::number(win::InstallationNumber()); }

// A rename is an entry in the folder, which needs its own sync to outlast a crash. Failure here is
// ignored.
void SyncFolder(const QString& folder) {
  const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool RemoveAt(int parent, const char* name, int depth) {
  struct stat st;
  // A name that is already gone counts as removed.
  if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
  // The top folder has depth 0; a folder met at depth 16 is left standing, and the result is
  // false.
  if (depth >= kMaxDepth) return false;
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // On success the stream owns `fd` and closedir() closes it; only the failure branch closes it
  // directly.
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return false;
  }
  // Names are collected first, since removing entries during readdir() may disturb the listing.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  bool ok = true;
  // The recursive call stands left of &&, so the remaining entries are still tried after one has
  // failed.
  for (const std::string& n : names) ok = RemoveAt(::dirfd(d), n.c_str(), depth + 1) && ok;
  ::closedir(d);
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}

}  // namespace

QString Origin() { return QStringLiteral(".来源"); }

QString Canonical(const QString& path) {
  const QFileInfo fi(path);
  const QString c = fi.canonicalFilePath();
  if (!c.isEmpty()) return c;
  // A record not yet written gets the path it will have as a plain file, so the place Seal signs
  // matches the one Open computes later.
  const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fi.fileName();
}

bool Seal(const QString& path, const QJsonObject& body) {
  const QByteArray key = Key();
  const QString place = Canonical(path);
  if (key.isEmpty() || place.isEmpty()) return false;
  QJsonObject o = body;
  // Inserted into the copy last, this replaces any "installation" value the caller's body holds.
  o.insert(QStringLiteral("installation"), Installation());
  const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
  const QByteArray data = Mac(key, place, text) + '\n' + text;
  // Open refuses anything larger, so such a record is not written at all.
  if (data.size() > kMaxRecordBytes) return false;
  // A part file left by a stopped run is removed first, or O_EXCL would make every later Seal of
  // this path fail.
  const QString part = path + QStringLiteral(".part");
  ::unlink(Native(part).constData());
  const int fd = ::open(Native(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, data.constData(), size_t(data.size())) == data.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || std::rename(Native(part).constData(), Native(path).constData()) != 0) {
    ::unlink(Native(part).constData());
    return false;
  }
  SyncFolder(QFileInfo(path).absolutePath());
  return true;
}

Found Open(const QString& path, QJsonObject* body, QString* why) {
  auto refuse = [why](const QString& what) {
    if (why) *why = what;
    return Found::Refused;
  };
  struct stat st;
  if (::lstat(Native(path).constData(), &st) != 0) return errno == ENOENT ? Found::None : refuse(QStringLiteral("无法读取"));
  // A link, a FIFO or a device is never opened: a read could wait on it or
  // reach what the link leads to.
  if (S_ISLNK(st.st_mode)) return refuse(QStringLiteral("是链接"));
  if (!S_ISREG(st.st_mode)) return refuse(QStringLiteral("不是普通文件"));
  if (const QString notOwn = NotOwn(st); !notOwn.isEmpty()) return refuse(notOwn);
  if (st.st_size > kMaxRecordBytes) return refuse(QStringLiteral("过大(%1 字节)").arg(qint64(st.st_size)));
  const int fd = ::open(Native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(QStringLiteral("无法读取"));
  struct stat now;
  QByteArray data;
  // The path may have come to name another file since lstat(), so device, inode, type and size are
  // checked again on the open descriptor.
  const bool read = ::fstat(fd, &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev &&
                    S_ISREG(now.st_mode) && now.st_size <= kMaxRecordBytes && ReadAll(fd, now.st_size, &data);
  ::close(fd);
  if (!read) return refuse(QStringLiteral("无法读取"));
  // Without a newline `cut` is -1, the MAC stays empty and its length cannot match, so the record
  // is refused.
  const qsizetype cut = data.indexOf('\n');
  const QByteArray key = Key();
  const QByteArray text = cut < 0 ? QByteArray() : data.mid(cut + 1);
  const QByteArray expected = key.isEmpty() ? QByteArray() : Mac(key, Canonical(path), text);
  const QByteArray mac = cut < 0 ? QByteArray() : data.left(cut);
  // The MAC first: nothing of a record that another hand wrote is parsed.
  if (expected.isEmpty() || mac.size() != expected.size() ||
      !std::equal(mac.cbegin(), mac.cend(), expected.cbegin()))
    return refuse(QStringLiteral("不是本程序在此处所写"));
  // Text that does not parse gives an empty object, which the installation check then refuses.
  const QJsonObject o = QJsonDocument::fromJson(text).object();
  if (o.value(QStringLiteral("installation")).toString() != Installation())
    return refuse(QStringLiteral("不是本程序在此处所写"));
  if (body) *body = o;
  return Found::Sealed;
}

bool OwnFolder(const QString& path, QString* why) {
  struct stat st;
  QString problem;
  if (::lstat(Native(path).constData(), &st) != 0)
    problem = QStringLiteral("无法读取");
  else if (S_ISLNK(st.st_mode))
    problem = QStringLiteral("是链接");
  else if (!S_ISDIR(st.st_mode))
    problem = QStringLiteral("不是目录");
  else
    problem = NotOwn(st);
  if (why) *why = problem;
  return problem.isEmpty();
}

bool MakeScratch(const QString& path, const QString& kind, const QString& target) {
  // mkdir() also fails when the path exists, so a folder already there is neither adopted nor
  // removed; RemoveTree below meets only a folder made by this call.
  if (::mkdir(Native(path).constData(), 0700) != 0) return false;
  if (Seal(path + QLatin1Char('/') + Origin(),
           QJsonObject{{QStringLiteral("kind"), kind}, {QStringLiteral("target"), target}}))
    return true;
  RemoveTree(path);
  return false;
}

bool MadeHere(const QString& path, const QString& kind, const QString& target, QString* why) {
  QString problem;
  QJsonObject o;
  if (OwnFolder(path, &problem)) {
    switch (Open(path + QLatin1Char('/') + Origin(), &o, &problem)) {
      case Found::None:
        // Open gives no reason when it finds no record, so one is set here; an empty `problem`
        // would mean success.
        problem = QStringLiteral("没有来源记录");
        break;
      case Found::Refused:
        problem = QStringLiteral("来源记录") + problem;
        break;
      case Found::Sealed:
        if (o.value(QStringLiteral("kind")).toString() != kind ||
            o.value(QStringLiteral("target")).toString() != target)
          problem = QStringLiteral("不是为此处所建");
        break;
    }
  }
  if (why) *why = problem;
  return problem.isEmpty();
}

QStringList Entries(const QString& folder, const QRegularExpression& pattern, int limit, bool* more) {
  QStringList out;
  if (more) *more = false;
  DIR* d = ::opendir(Native(folder).constData());
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    const QString name = QFile::decodeName(e->d_name);
    if (!pattern.match(name).hasMatch()) continue;
    // The check comes before the append: with a limit of 16, the 17th match sets *more and ends
    // the listing. The 16 kept are the first that readdir() gave, not the first by name.
    if (out.size() >= limit) {
      if (more) *more = true;
      break;
    }
    out << name;
  }
  ::closedir(d);
  // readdir() promises no order, so sorting makes the result repeatable.
  out.sort();
  return out;
}

bool EmptyFolder(const QString& path) {
  DIR* d = ::opendir(Native(path).constData());
  // A folder that cannot be opened counts as not empty.
  if (!d) return false;
  bool empty = true;
  while (const dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      empty = false;
      break;
    }
  ::closedir(d);
  return empty;
}

bool RemoveTree(const QString& path) { return RemoveAt(AT_FDCWD, Native(path).constData(), 0); }

bool Prove(const QString& path, FileProof* proof) {
  const int fd = ::open(Native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  qint64 total = 0;
  std::vector<char> buffer(1 << 16);
  while (ok) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    // An error clears `ok`, while a plain end of file leaves it set; both leave the loop on the
    // next line.
    if (n < 0) ok = false;
    if (n <= 0) break;
    hash.addData(QByteArrayView(buffer.data(), n));
    // The size is counted from the bytes hashed, not taken from fstat(), so size and hash describe
    // the same content even if the file grows meanwhile.
    total += n;
  }
  ::close(fd);
  if (!ok) return false;
  // `proof` is filled only after the whole file was read, so a failure leaves the caller's values
  // as they were.
  proof->inode = qulonglong(st.st_ino);
  proof->size = total;
  proof->sha256 = hash.result().toHex();
  return true;
}

QString Identity(const QString& path) {
  struct stat st;
  if (::lstat(Native(path).constData(), &st) != 0) return QString();
  // Inode numbers are unique only within one file system, hence the device in front. A file
  // replaced by renaming another over it normally gets a different identity.
  return QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
}

}  // namespace ProjectRecords
