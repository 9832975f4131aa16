#pragma once
// The modes and groups of everything under a folder, for the tests of the
// one rule that every file the program writes follows (vb::FileModes).

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <vector>

namespace testing_support {

struct FoundEntry {
  QString path;  // relative to the folder
  mode_t mode;
  gid_t group;
  bool folder;
};

inline std::vector<FoundEntry> EntriesUnder(const QString& folder) {
  std::vector<FoundEntry> all;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
    all.push_back({QDir(folder).relativeFilePath(path), st.st_mode & 07777, st.st_gid, S_ISDIR(st.st_mode)});
  }
  return all;
}

// A group other than this process's own, for a folder's group to be told
// apart (root's own is 0; 100 is "users").
inline gid_t OtherGroup() { return ::getegid() == 0 ? gid_t(100) : ::getegid(); }

// Places a test writes into: a folder of the user's own and one shared on
// purpose, with what a new file and a new folder get in each.
struct ModePlace {
  const char* what;
  mode_t folder;
  mode_t file, subfolder;
  bool group;  // new ones take the folder's group
};
inline const ModePlace kModePlaces[] = {{"private", 0700, 0600, 0700, false},
                                        {"shared", 02775, 0664, 02775, true}};

}  // namespace testing_support
