#pragma once
// What the naming of coordinate systems knows of the library: for each
// library folder, the comparison key (mo::CompareKey) of the system in each of
// its ".prj" files, so that finding the first file that holds a system is a
// walk over keys, not over files.
//
// Reading a ".prj" costs some ten milliseconds (PROJ looks every ESRI name of
// the text up in its database, then identifies the EPSG code), and the library
// holds some two hundred files. So a file is read only when it is new or has
// changed: its key holds while the file keeps its stamp (inode, size,
// modification and change times to the nanosecond). The keys are kept in
// memory and in "<folder>.index" beside each folder, where the next run finds
// them. That file is trusted only when this very executable wrote it over the
// same PROJ release and database, for anything else may read a text as
// another system; otherwise it is written anew.
//
// One search at a time; it may be called from any thread.

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

class CoordSysLibrary {
 public:
  // The key of the system in one library file, given its path ("" for a
  // file that holds no system or cannot be read).
  using KeyOf = std::function<std::string(const QString& path)>;
  explicit CoordSysLibrary(KeyOf keyOf);

  // The name, less its last four characters, of the first file with this
  // key: the folders in the order given, the "*.prj" files of each by name
  // ignoring case (VBDialog::FileDialog). "" when no file has it, and for the
  // key "". Every call sees the folders as they are: a folder is listed
  // again whenever it has changed (and on every call for some seconds after
  // a change, or while it holds symbolic links), and each file up to the
  // one found is checked for its stamp.
  QString Find(const QStringList& folders, const std::string& key);

 private:
  struct Entry {
    std::string stamp;
    std::string key;
  };
  struct Folder {
    bool loaded = false;   // the index beside the folder has been read
    bool changed = false;  // entries the index beside the folder lacks
    QStringList names;     // the "*.prj" files in search order
    std::string listed;    // the folder's stamp names stand for ("": list again)
    std::unordered_map<QString, Entry> entries;  // by file name
  };
  static void Load(const QString& folder, Folder& f);
  // Writes the index beside the folder, forgetting files no longer listed.
  static void Save(const QString& folder, Folder& f, bool folderExists);

  KeyOf mKeyOf;
  std::mutex mMutex;
  std::unordered_map<QString, Folder> mFolders;  // by folder path
};
