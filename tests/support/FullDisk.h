/*
 * Puts a thin layer between SQLite and its real file access that keeps an account of how far files
 * grow. Open() wraps each real file in a File that remembers its size; xWrite pays for growth
 * through Take(), while xTruncate and Delete() return bytes through GiveBack(). The account, the
 * watched folder and the armed flag sit in one State for the process, guarded by a mutex because
 * connections may work on several threads. A test installs the layer, arms a FullDisk, then opens
 * its connection, in that order.
 */
#pragma once
// A full disk for SQLite: a VFS over the default one, made the default, that
// passes everything through, except that while a FullDisk is armed the files
// under its folder may grow by `room` bytes in all. A write past the room
// fails with SQLITE_FULL as on a real disk; what the files give back by
// shrinking or being deleted (a journal at the end of a transaction) is room
// again. Only connections opened after Install() go through it.
//
// Header only, so that the child processes of the crash tests use it too.

#include <sqlite3.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QString>
#include <cstring>
#include <mutex>
#include <string>

namespace testing_support {

// Arms on construction and disarms on destruction. A second object would overwrite the folder and
// room of the first, and whichever ended first would disarm both, so keep one at a time.
class FullDisk {
 public:
  // Makes the shim the default VFS (once per process).
  static bool Install() {
    // A static local runs its initialiser once even when threads race here, and later calls get
    // the same answer, a failure included.
    static const bool installed = [] {
      State& s = Get();
      // The default has to be looked up before the shim is registered as the default; afterwards
      // this would find the shim itself and every call would recurse.
      s.real = sqlite3_vfs_find(nullptr);
      if (!s.real) return false;
      sqlite3_vfs& v = s.vfs;
      std::memset(&v, 0, sizeof v);
      // Taking over the real version keeps SQLite from calling methods the real VFS lacks; the
      // later ones are filled in below only from versions 2 and 3 on.
      v.iVersion = s.real->iVersion;
      // SQLite allocates this many bytes for each open file: the File first, the real VFS's own
      // structure right behind it.
      v.szOsFile = int(sizeof(File)) + s.real->szOsFile;
      v.mxPathname = s.real->mxPathname;
      v.zName = "tarvokin-full-disk";
      v.xOpen = Open;
      v.xDelete = Delete;
      v.xAccess = [](sqlite3_vfs*, const char* n, int f, int* out) { return Real()->xAccess(Real(), n, f, out); };
      v.xFullPathname = [](sqlite3_vfs*, const char* n, int size, char* out) {
        return Real()->xFullPathname(Real(), n, size, out);
      };
      v.xDlOpen = [](sqlite3_vfs*, const char* n) { return Real()->xDlOpen(Real(), n); };
      v.xDlError = [](sqlite3_vfs*, int n, char* out) { Real()->xDlError(Real(), n, out); };
      v.xDlSym = [](sqlite3_vfs*, void* h, const char* n) { return Real()->xDlSym(Real(), h, n); };
      v.xDlClose = [](sqlite3_vfs*, void* h) { Real()->xDlClose(Real(), h); };
      v.xRandomness = [](sqlite3_vfs*, int n, char* out) { return Real()->xRandomness(Real(), n, out); };
      v.xSleep = [](sqlite3_vfs*, int us) { return Real()->xSleep(Real(), us); };
      v.xCurrentTime = [](sqlite3_vfs*, double* t) { return Real()->xCurrentTime(Real(), t); };
      v.xGetLastError = [](sqlite3_vfs*, int n, char* out) { return Real()->xGetLastError(Real(), n, out); };
      if (v.iVersion >= 2)
        v.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) { return Real()->xCurrentTimeInt64(Real(), t); };
      if (v.iVersion >= 3) {
        v.xSetSystemCall = [](sqlite3_vfs*, const char* n, sqlite3_syscall_ptr p) {
          return Real()->xSetSystemCall(Real(), n, p);
        };
        v.xGetSystemCall = [](sqlite3_vfs*, const char* n) { return Real()->xGetSystemCall(Real(), n); };
        v.xNextSystemCall = [](sqlite3_vfs*, const char* n) { return Real()->xNextSystemCall(Real(), n); };
      }
      // The 1 makes it the default. SQLite keeps the pointer, which stays valid because State is
      // static.
      return sqlite3_vfs_register(&v, 1) == SQLITE_OK;
    }();
    return installed;
  }

  // Arms the disk: the files under `folder` get `room` bytes to grow by.
  FullDisk(const QString& folder, qint64 room) {
    Install();
    State& s = Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The folder must exist, since canonicalFilePath() is empty otherwise. The closing slash keeps
    // /tmp/a from also matching /tmp/ab.
    s.folder = QFileInfo(folder).canonicalFilePath().toStdString() + '/';
    s.room = room;
    s.armed = true;
  }
  ~FullDisk() {
    State& s = Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The folder, the room and the refusals stay as they are, so Room() and Refused() can still be
    // read afterwards.
    s.armed = false;
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // The room left.
  static qint64 Room() {
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().room;
  }
  // Counts the writes refused so far.
  static int Refused() {
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().refused;
  }

 private:
  struct State {
    sqlite3_vfs vfs;
    sqlite3_vfs* real = nullptr;
    std::mutex mutex;
    std::string folder;
    qint64 room = 0;
    bool armed = false;
    // Not reset when a new FullDisk is armed, so a test using several compares the count before
    // and after.
    int refused = 0;
  };
  static State& Get() {
    static State s;
    return s;
  }
  static sqlite3_vfs* Real() { return Get().real; }

  // The alignment makes sizeof(File) a multiple of 16, so the real structure placed behind it
  // starts no less aligned than a 16-byte boundary relative to this one.
  struct alignas(16) File {
    // Must stay first: SQLite hands over a pointer to this member, and Of() casts it back to the
    // whole File.
    sqlite3_file base;
    sqlite3_file* real;
    // Settled once at open against the folder set then, so arming a new folder does not reach
    // files already open.
    bool counted;
    // The file's end as this handle knows it; growth is measured against it.
    sqlite3_int64 size;
  };
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* RealOf(sqlite3_file* f) { return Of(f)->real; }

  // SQLite opens some temporary files without a name; those are not counted, nor is anything
  // before a first folder is set.
  static bool Counted(const char* name) {
    State& s = Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    return name && !s.folder.empty() && std::strncmp(name, s.folder.c_str(), s.folder.size()) == 0;
  }
  // Takes `bytes` of room; false (counted as refused) when there is not so much.
  static bool Take(qint64 bytes) {
    State& s = Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Overwriting inside the file arrives as zero or a negative number and costs nothing.
    if (!s.armed || bytes <= 0) return true;
    // All or nothing: with 4096 left, a need of 4096 passes and leaves 0, while 4097 is refused
    // and the room stays 4096.
    if (bytes > s.room) {
      ++s.refused;
      return false;
    }
    s.room -= bytes;
    return true;
  }
  static void GiveBack(qint64 bytes) {
    State& s = Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.armed && bytes > 0) s.room += bytes;
  }

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = Of(f);
    // The real file lives in the same allocation, just past the File, so there is nothing to free
    // on close.
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
    file->counted = Counted(name);
    file->size = 0;
    const int rc = Real()->xOpen(Real(), name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
      // SQLite calls xClose on a file whose pMethods is set even when the open failed, so it is
      // cleared here.
      f->pMethods = nullptr;
      return rc;
    }
    // What an existing file already holds is not charged; only growth from here on is.
    if (file->counted) file->real->pMethods->xFileSize(file->real, &file->size);
    f->pMethods = Methods();
    return SQLITE_OK;
  }
  static int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    // The size is read before the delete, as the name leads nowhere afterwards, and is given back
    // only if the delete succeeds.
    struct stat st {};
    const bool counted = Counted(name) && ::stat(name, &st) == 0;
    const int rc = Real()->xDelete(Real(), name, syncDir);
    if (rc == SQLITE_OK && counted) GiveBack(qint64(st.st_size));
    return rc;
  }

  static const sqlite3_io_methods* Methods() {
    // Each open file keeps a pointer to this table, so it is static and shared by all of them.
    static const sqlite3_io_methods methods = [] {
      sqlite3_io_methods m;
      std::memset(&m, 0, sizeof m);
      m.iVersion = 3;
      // The real methods expect their own structure, so forwarding passes the inner file and never
      // `f` itself.
      m.xClose = [](sqlite3_file* f) { return RealOf(f)->pMethods->xClose(RealOf(f)); };
      m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
        return RealOf(f)->pMethods->xRead(RealOf(f), p, n, at);
      };
      m.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        File* file = Of(f);
        const sqlite3_int64 end = at + n;
        // Only bytes past the known end are charged: in a file of 8192, writing 4096 at 8192 takes
        // 4096, while writing 4096 at 4096 takes none. Asking before the real write leaves the
        // file untouched on a refusal.
        if (file->counted && !Take(end - file->size)) return SQLITE_FULL;
        const int rc = file->real->pMethods->xWrite(file->real, p, n, at);
        if (rc == SQLITE_OK && end > file->size) file->size = end;
        return rc;
      };
      m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        File* file = Of(f);
        const int rc = file->real->pMethods->xTruncate(file->real, size);
        // Cutting 12288 bytes down to 4096 gives back 8192. The size moves with it, so growing
        // again is charged again.
        if (rc == SQLITE_OK && file->counted && size < file->size) {
          GiveBack(file->size - size);
          file->size = size;
        }
        return rc;
      };
      m.xSync = [](sqlite3_file* f, int flags) { return RealOf(f)->pMethods->xSync(RealOf(f), flags); };
      m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return RealOf(f)->pMethods->xFileSize(RealOf(f), size);
      };
      m.xLock = [](sqlite3_file* f, int l) { return RealOf(f)->pMethods->xLock(RealOf(f), l); };
      m.xUnlock = [](sqlite3_file* f, int l) { return RealOf(f)->pMethods->xUnlock(RealOf(f), l); };
      m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), out);
      };
      m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return RealOf(f)->pMethods->xFileControl(RealOf(f), op, arg);
      };
      m.xSectorSize = [](sqlite3_file* f) { return RealOf(f)->pMethods->xSectorSize(RealOf(f)); };
      m.xDeviceCharacteristics = [](sqlite3_file* f) {
        return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f));
      };
      m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
        return RealOf(f)->pMethods->xShmMap(RealOf(f), region, size, extend, p);
      };
      m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return RealOf(f)->pMethods->xShmLock(RealOf(f), offset, n, flags);
      };
      m.xShmBarrier = [](sqlite3_file* f) { RealOf(f)->pMethods->xShmBarrier(RealOf(f)); };
      m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
        return RealOf(f)->pMethods->xShmUnmap(RealOf(f), deleteFlag);
      };
      // No memory map: every write goes through xWrite.
      m.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** p) {
        *p = nullptr;
        // A null pointer with SQLITE_OK is no error: SQLite then reads the page through xRead.
        return SQLITE_OK;
      };
      // Nothing was mapped, so there is nothing to release.
      m.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
      return m;
    }();
    return &methods;
  }
};

}  // namespace testing_support
