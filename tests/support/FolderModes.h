#pragma once
// The modes and groups of everything under a folder, for the tests of the
// one rule that every file the program writes follows (vb::FileModes).

#include <gtest/gtest.h>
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

// Everything under `folder` has what `place` gives a new file or folder.
inline void ExpectNewModes(const QString& folder, const ModePlace& place) {
  const std::vector<FoundEntry> made = EntriesUnder(folder);
  EXPECT_FALSE(made.empty());
  for (const FoundEntry& f : made) {
    EXPECT_EQ(f.mode, f.folder ? place.subfolder : place.file) << f.path.toStdString() << " " << std::oct << f.mode;
    if (place.group) EXPECT_EQ(f.group, OtherGroup()) << f.path.toStdString();
  }
}

// Every file under `folder` gets a mode of its own (0640), which a writer
// writing them again keeps.
inline void GiveOwnModes(const QString& folder) {
  for (const FoundEntry& f : EntriesUnder(folder))
    if (!f.folder) ::chmod(QFile::encodeName(folder + QLatin1Char('/') + f.path).constData(), 0640);
}
inline void ExpectOwnModes(const QString& folder) {
  for (const FoundEntry& f : EntriesUnder(folder))
    if (!f.folder) EXPECT_EQ(f.mode, mode_t(0640)) << "written again: " << f.path.toStdString() << " " << std::oct << f.mode;
}

// A folder for a test's writes, of `place`'s mode and the other group.
inline void MakeModePlace(const QString& folder, const ModePlace& place) {
  const QByteArray d = QFile::encodeName(folder);
  ASSERT_EQ(::chown(d.constData(), uid_t(-1), OtherGroup()), 0);
  ASSERT_EQ(::chmod(d.constData(), place.folder), 0);
}

}  // namespace testing_support
