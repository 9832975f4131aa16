/*
 * Keeps a tree of keys and values per root in memory and mirrors it to a JSON file, behind free
 * functions that lock one shared store. A call first brings the tree up to date with the file,
 * then turns its key number and subkey text into a path of folded names and walks the tree along
 * it. Opened keys are remembered as such paths, not as pointers, so they outlive a reread of the
 * file. Changes follow one pattern: copy the whole tree, alter it, save it, and put the copy back
 * when saving fails.
 */
#include "platform/win/Registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <array>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/vb/App.h"

namespace win {
namespace {

// Three places rest on this count and order: a root's position here is its HKEY minus
// HKEY_CLASSES_ROOT, its index in mRoots, and the member of the JSON file it is read from and
// written to.
constexpr int kRootCount = 3;
const char* const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                            "HKEY_LOCAL_MACHINE"};

// Rights that change a key; a read-only key cannot be opened with any of them.
constexpr quint32 kChangeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK |
                                  DELETE_ACCESS | WRITE_DAC | WRITE_OWNER |
                                  0x10000000u /*GENERIC_ALL*/ | 0x40000000u /*GENERIC_WRITE*/;

// The name keeps the caller's spelling; lookups use the folded map key instead.
struct Value {
  QString name;
  quint32 type = REG_NONE;
  QByteArray data;
};

// A node owns its subtree by value, so copying a Key copies everything below it. That is what
// makes the snapshots for undoing a change work. The three root nodes have an empty name.
struct Key {
  QString name;
  bool readOnly = false;
  std::map<QString, Key> keys;      // by folded name
  std::map<QString, Value> values;  // by folded name
};

// Both map keys and handle paths must go through this, or a lookup misses: "Software" and
// "SOFTWARE" both become "software".
QString Fold(const QString& s) { return s.toCaseFolded(); }

// Empty parts are dropped, so "A\\B\" with a doubled and a trailing separator gives A and B, and
// "" gives no parts, which means the starting key itself.
QStringList SplitPath(const QString& path) {
  return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Holding names rather than a Key pointer matters because Load and a rollback replace the nodes.
// The path is walked anew at each use, and a key that has gone is then noticed.
struct Handle {
  int root = 0;
  QStringList path;  // folded names from the root
  quint32 access = 0;
};

bool IsRoot(HKEY key) { return key >= HKEY_CLASSES_ROOT && key < HKEY_CLASSES_ROOT + kRootCount; }

// Empty names, cleared marks and empty lists are left out of the object, and KeyFromJson reads
// their absence as the same defaults. Data is written as hex because JSON text cannot carry raw
// bytes.
QJsonObject KeyToJson(const Key& key) {
  QJsonObject o;
  if (!key.name.isEmpty()) o.insert(QStringLiteral("name"), key.name);
  if (key.readOnly) o.insert(QStringLiteral("readOnly"), true);
  QJsonArray values;
  for (const auto& [folded, v] : key.values) {
    QJsonObject vo;
    vo.insert(QStringLiteral("name"), v.name);
    vo.insert(QStringLiteral("type"), double(v.type));
    vo.insert(QStringLiteral("data"), QString::fromLatin1(v.data.toHex()));
    values.append(vo);
  }
  if (!values.isEmpty()) o.insert(QStringLiteral("values"), values);
  QJsonArray keys;
  for (const auto& [folded, k] : key.keys) keys.append(KeyToJson(k));
  if (!keys.isEmpty()) o.insert(QStringLiteral("keys"), keys);
  return o;
}

// Expects an empty *key, or one begun by an earlier entry of the same folded name. Such duplicate
// keys merge their contents, while for duplicate values the last one wins.
void KeyFromJson(const QJsonObject& o, Key* key) {
  key->readOnly = o.value(QStringLiteral("readOnly")).toBool();
  for (const QJsonValue& vv : o.value(QStringLiteral("values")).toArray()) {
    const QJsonObject vo = vv.toObject();
    Value v;
    v.name = vo.value(QStringLiteral("name")).toString();
    // A missing or non-numeric type yields -1, so the entry is skipped just like one outside the
    // 32-bit range; the check must come before the cast to quint32.
    const double type = vo.value(QStringLiteral("type")).toDouble(-1);
    if (type < 0 || type > 0xFFFFFFFFu) continue;
    v.type = quint32(type);
    v.data = QByteArray::fromHex(vo.value(QStringLiteral("data")).toString().toLatin1());
    key->values[Fold(v.name)] = v;
  }
  for (const QJsonValue& kv : o.value(QStringLiteral("keys")).toArray()) {
    const QJsonObject ko = kv.toObject();
    const QString name = ko.value(QStringLiteral("name")).toString();
    // A name with a backslash could never be reached, since SplitPath would cut it in two, and an
    // empty one is dropped by the split.
    if (name.isEmpty() || name.contains(QLatin1Char('\\'))) continue;
    Key& child = key->keys[Fold(name)];
    child.name = name;
    KeyFromJson(ko, &child);
  }
}

// The methods do not lock; the caller holds the mutex throughout. Those working on the tree call
// Refresh before they take a Key pointer, because a reload replaces the nodes such pointers refer
// to.
class Store {
 public:
  std::mutex mutex;

  long Open(HKEY key, const QString& subKey, quint32 access, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    Refresh();
    Handle h;
    long rc = Resolve(key, subKey, &h);
    if (rc != ERROR_SUCCESS) return rc;
    if (!Find(h)) return ERROR_FILE_NOT_FOUND;
    // The read-only mark is weighed here against the rights asked for; later calls through the
    // handle look only at the rights it was granted.
    if ((access & kChangeRights) && IsReadOnly(h)) return ERROR_ACCESS_DENIED;
    h.access = access;
    *result = NewHandle(h);
    return ERROR_SUCCESS;
  }

  long Create(HKEY key, const QString& subKey, quint32 access, HKEY* result, bool* created) {
    if (!result) return ERROR_INVALID_PARAMETER;
    Refresh();
    Handle base;
    long rc = Resolve(key, QString(), &base);
    if (rc != ERROR_SUCCESS) return rc;
    Key* node = Find(base);
    if (!node) return ERROR_KEY_DELETED;
    // Taken before the walk, as levels are added to the live tree one by one and the save at the
    // end may fail.
    const auto before = mRoots;
    bool readOnly = IsReadOnly(base);
    bool made = false;
    Handle h = base;
    for (const QString& name : SplitPath(subKey)) {
      const QString folded = Fold(name);
      auto it = node->keys.find(folded);
      if (it == node->keys.end()) {
        // A new level is refused when the mark sits on the base, above it, or on a level already
        // walked.
        if (readOnly) {
          mRoots = before;
          return ERROR_ACCESS_DENIED;
        }
        it = node->keys.emplace(folded, Key()).first;
        it->second.name = name;
        made = true;
      }
      node = &it->second;
      readOnly = readOnly || node->readOnly;
      h.path << folded;
    }
    // Returning without a rollback leaves nothing behind: a level is made only while readOnly is
    // false, and all levels below a new one are new and unmarked, so made and readOnly are never
    // both true.
    if ((access & kChangeRights) && readOnly) return ERROR_ACCESS_DENIED;
    // When all levels existed already, nothing changed and the file is not rewritten.
    if (made && !Save()) {
      mRoots = before;
      return ERROR_WRITE_FAULT;
    }
    h.access = access;
    *result = NewHandle(h);
    if (created) *created = made;
    return ERROR_SUCCESS;
  }

  long Close(HKEY key) {
    // Roots have no entry in mHandles, so closing one succeeds without effect.
    if (IsRoot(key)) return ERROR_SUCCESS;
    return mHandles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  }

  long Query(HKEY key, const QString& valueName, quint32* type, char* data, quint32* size) {
    Refresh();
    Key* node = nullptr;
    long rc = Opened(key, KEY_QUERY_VALUE, &node);
    if (rc != ERROR_SUCCESS) return rc;
    auto it = node->values.find(Fold(valueName));
    if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
    const Value& v = it->second;
    // Set before the size is looked at, so the caller learns the kind even when the answer is
    // ERROR_MORE_DATA.
    if (type) *type = v.type;
    if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    const quint32 need = quint32(v.data.size());
    if (data) {
      // With 6 bytes stored and *size 4, *size becomes 6 and nothing is copied; a second call with
      // 6 bytes then succeeds. With data null only the size is reported.
      if (*size < need) {
        *size = need;
        return ERROR_MORE_DATA;
      }
      if (need) std::memcpy(data, v.data.constData(), need);
    }
    *size = need;
    return ERROR_SUCCESS;
  }

  long Set(HKEY key, const QString& valueName, quint32 type, const char* data, quint32 size) {
    if (size && !data) return ERROR_INVALID_PARAMETER;
    Refresh();
    Key* node = nullptr;
    long rc = Opened(key, KEY_SET_VALUE, &node);
    if (rc != ERROR_SUCCESS) return rc;
    const auto before = mRoots;
    // Creates the value when it is missing; an existing one is overwritten, including the spelling
    // of its name.
    Value& v = node->values[Fold(valueName)];
    v.name = valueName;
    v.type = type;
    v.data = QByteArray(data, qsizetype(size));
    return Commit(before);
  }

  long DeleteValue(HKEY key, const QString& valueName) {
    Refresh();
    Key* node = nullptr;
    long rc = Opened(key, KEY_SET_VALUE, &node);
    if (rc != ERROR_SUCCESS) return rc;
    auto it = node->values.find(Fold(valueName));
    if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
    const auto before = mRoots;
    node->values.erase(Fold(valueName));
    return Commit(before);
  }

  // An empty subKey with an opened key deletes that key itself; its handle then yields
  // ERROR_KEY_DELETED.
  long DeleteKey(HKEY key, const QString& subKey) {
    Refresh();
    Handle h;
    long rc = Resolve(key, subKey, &h);
    if (rc != ERROR_SUCCESS) return rc;
    if (h.path.isEmpty()) return ERROR_INVALID_PARAMETER;
    Key* node = Find(h);
    if (!node) return ERROR_FILE_NOT_FOUND;
    if (!node->keys.empty() || IsReadOnly(h)) return ERROR_ACCESS_DENIED;
    const auto before = mRoots;
    // A node cannot remove itself, so the last name is taken off the path and erased from the
    // parent's map. After that, node no longer points to anything.
    Handle parent = h;
    const QString last = parent.path.takeLast();
    Find(parent)->keys.erase(last);
    return Commit(before);
  }

  // Looks at no access rights, so a marked key can be unmarked again. Clearing the mark on a key
  // does not lift one set on a key above it.
  long SetReadOnly(HKEY key, const QString& subKey, bool readOnly) {
    Refresh();
    Handle h;
    long rc = Resolve(key, subKey, &h);
    if (rc != ERROR_SUCCESS) return rc;
    Key* node = Find(h);
    if (!node) return ERROR_FILE_NOT_FOUND;
    if (h.path.isEmpty()) return ERROR_INVALID_PARAMETER;
    const auto before = mRoots;
    node->readOnly = readOnly;
    return Commit(before);
  }

  QString File() {
    if (mFile.isEmpty()) mFile = vb::App::Path() + QStringLiteral("/Registry.json");
    return mFile;
  }

  // mChosenFile has to be set before Forget runs, because Forget clears mFile only when no file
  // was chosen; File then works out the default path again.
  void UseFile(const QString& file) {
    mChosenFile = file;
    mFile = file;
    mHandles.clear();
    Forget();
  }

  // Handles stay in place here, unlike in UseFile: their paths are looked up in the tree that the
  // next Refresh loads.
  void Forget() {
    mLoaded = false;
    for (Key& r : mRoots) r = Key();
    if (mChosenFile.isEmpty()) mFile.clear();
  }

 private:
  std::array<Key, kRootCount> mRoots;
  std::map<HKEY, Handle> mHandles;
  HKEY mNextHandle = 0x100;
  QString mFile;        // the file in use ("" until first use)
  QString mChosenFile;  // set by UseFile
  bool mLoaded = false;
  QDateTime mFileTime;  // of the file as last read or written
  // -1 stands for "there was no file", which differs from an empty file of size 0.
  qint64 mFileSize = -1;

  // Resolves `subKey` under a root or an opened key into a path from a root.
  long Resolve(HKEY key, const QString& subKey, Handle* out) {
    // A root always resolves; a handle must still lead to a living key. The subkey names are only
    // appended, so the caller has to check with Find whether the full path exists.
    if (IsRoot(key)) {
      out->root = int(key - HKEY_CLASSES_ROOT);
      out->path.clear();
    } else {
      auto it = mHandles.find(key);
      if (it == mHandles.end()) return ERROR_INVALID_HANDLE;
      *out = it->second;
      if (!Find(*out)) return ERROR_KEY_DELETED;
    }
    for (const QString& name : SplitPath(subKey)) out->path << Fold(name);
    return ERROR_SUCCESS;
  }

  // The key of an opened handle, when the handle has `right`.
  long Opened(HKEY key, quint32 right, Key** node) {
    Handle h;
    if (IsRoot(key)) {
      h.root = int(key - HKEY_CLASSES_ROOT);
      // Roots are never opened, so they count as having every right.
      h.access = KEY_ALL_ACCESS;
    } else {
      auto it = mHandles.find(key);
      if (it == mHandles.end()) return ERROR_INVALID_HANDLE;
      h = it->second;
    }
    if (!(h.access & right)) return ERROR_ACCESS_DENIED;
    *node = Find(h);
    return *node ? ERROR_SUCCESS : ERROR_KEY_DELETED;
  }

  // Returns null when a level is missing. The pointer holds only until the tree is reloaded,
  // rolled back or the node erased.
  Key* Find(const Handle& h) {
    Key* node = &mRoots[h.root];
    for (const QString& folded : h.path) {
      auto it = node->keys.find(folded);
      if (it == node->keys.end()) return nullptr;
      node = &it->second;
    }
    return node;
  }

  // A mark on any level from the root down covers the key. Where the path ends early, the marks
  // above have already been checked.
  bool IsReadOnly(const Handle& h) {
    Key* node = &mRoots[h.root];
    if (node->readOnly) return true;
    for (const QString& folded : h.path) {
      auto it = node->keys.find(folded);
      if (it == node->keys.end()) return false;
      node = &it->second;
      if (node->readOnly) return true;
    }
    return false;
  }

  HKEY NewHandle(const Handle& h) {
    HKEY id = mNextHandle;
    // Numbers run 0x100, 0x104 and so on. After 0x7FFFFFFC the next would be 0x80000000, the first
    // root, so counting starts over and a handle is never mistaken for a root.
    mNextHandle += 4;
    if (mNextHandle >= HKEY_CLASSES_ROOT) mNextHandle = 0x100;
    mHandles[id] = h;
    return id;
  }

  long Commit(const std::array<Key, kRootCount>& before) {
    if (Save()) return ERROR_SUCCESS;
    // Replaces all nodes, so Key pointers and references the caller still holds must not be used
    // afterwards.
    mRoots = before;
    return ERROR_WRITE_FAULT;
  }

  // Reads the file on first use, and again when another process changed it.
  void Refresh() {
    const QFileInfo info(File());
    if (mLoaded) {
      const bool exists = info.exists();
      // The tree is kept when the file was absent and still is, or is present with the same time
      // and size. A file that appeared or vanished makes the first comparison fail and leads to a
      // reload.
      if (exists == (mFileSize >= 0) &&
          (!exists || (info.lastModified() == mFileTime && info.size() == mFileSize)))
        return;
    }
    Load(info);
  }

  void Load(const QFileInfo& info) {
    for (Key& r : mRoots) r = Key();
    mLoaded = true;
    // Stays -1 on both early returns, matching a file that is absent or was moved aside.
    mFileSize = -1;
    if (!info.exists()) return;
    QFile f(info.filePath());
    QJsonParseError err;
    QJsonDocument doc;
    if (f.open(QIODevice::ReadOnly)) doc = QJsonDocument::fromJson(f.readAll(), &err);
    f.close();
    if (!doc.isObject()) {
      // Keep a damaged file aside rather than overwrite it with the next change.
      const QString aside = info.filePath() + QStringLiteral(".broken");
      // QFile::rename does not replace an existing file, so an earlier aside copy has to go first.
      QFile::remove(aside);
      QFile::rename(info.filePath(), aside);
      qWarning("registry store %s could not be read; kept as %s", qPrintable(info.filePath()),
               qPrintable(aside));
      return;
    }
    const QJsonObject root = doc.object();
    for (int i = 0; i < kRootCount; ++i)
      KeyFromJson(root.value(QLatin1String(kRootNames[i])).toObject(), &mRoots[i]);
    NoteFile();
  }

  bool Save() {
    QJsonObject root;
    root.insert(QStringLiteral("format"), QStringLiteral("Tarvokin registry"));
    root.insert(QStringLiteral("version"), 1);
    for (int i = 0; i < kRootCount; ++i)
      root.insert(QLatin1String(kRootNames[i]), KeyToJson(mRoots[i]));
    const QString file = File();
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // The store is the user's alone, whatever the umask.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // Until commit succeeds the old file stays as it was, so a failed save loses nothing on disk.
    if (out.write(bytes) != bytes.size() || !out.commit()) return false;
    // Without this the next Refresh would take our own write for a change by another process and
    // load it again.
    NoteFile();
    return true;
  }

  void NoteFile() {
    const QFileInfo info(File());
    mFileTime = info.lastModified();
    mFileSize = info.exists() ? info.size() : -1;
  }
};

// Built on first use, which C++ makes thread-safe for a local static.
Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

// Like the functions after it, takes the mutex for the whole call. The mutex is not recursive, so
// Store methods must not call these functions.
long RegOpenKeyEx(HKEY key, const QString& subKey, quint32 access, HKEY* result) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.Open(key, subKey, access, result);
}

long RegCreateKeyEx(HKEY key, const QString& subKey, quint32 access, HKEY* result, bool* created) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.Create(key, subKey, access, result, created);
}

long RegCloseKey(HKEY key) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.Close(key);
}

long RegQueryValueEx(HKEY key, const QString& valueName, quint32* type, char* data, quint32* size) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.Query(key, valueName, type, data, size);
}

long RegSetValueEx(HKEY key, const QString& valueName, quint32 type, const char* data,
                   quint32 size) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.Set(key, valueName, type, data, size);
}

long RegDeleteValue(HKEY key, const QString& valueName) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.DeleteValue(key, valueName);
}

long RegDeleteKey(HKEY key, const QString& subKey) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.DeleteKey(key, subKey);
}

long RegSetUserReadOnly(HKEY key, const QString& subKey, bool readOnly) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.SetReadOnly(key, subKey, readOnly);
}

// Locks although it only asks, since File may fill in mFile.
QString RegStoreFile() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.File();
}

void RegUseStoreFile(const QString& file) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.UseFile(file);
}

void RegReloadStore() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.Forget();
}

}  // namespace win
