// The one rule for the mode of what the program writes: the user's alone,
// except in a folder shared on purpose; a replaced file keeps its own mode.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include "platform/vb/App.h"
#include "platform/vb/FileModes.h"

namespace {

mode_t ModeOf(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

gid_t GroupOf(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// A group other than this process's own, for the folder's group to be told apart.
gid_t OtherGroup() { return ::getegid() == 0 ? gid_t(100) : ::getegid(); }

}  // namespace

TEST(FileModes, ANewFileFollowsItsFolderAndAReplacedOneKeepsItsMode) {
  ::umask(077);
  struct Case {
    mode_t folder;
    mode_t file, subfolder;  // what a new file and a new folder get
    bool folderGroup;        // and whether they take the folder's group
  };
  const Case cases[] = {
      {0700, 0600, 0700, false},  {0755, 0600, 0700, false},  {0750, 0600, 0700, false},
      {0775, 0664, 0775, true},   {02775, 0664, 02775, true}, {02770, 0660, 02770, true},
      {0777, 0666, 0777, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "folder " << std::oct << c.folder);
    QTemporaryDir dir;
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), uid_t(-1), OtherGroup()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), c.folder), 0);

    // Through each of the writers' doors: a save file, a copy, a made folder.
    const QString saved = dir.path() + QStringLiteral("/a.txt");
    QSaveFile s(saved);
    ASSERT_TRUE(vb::FileModes::Open(s));
    s.write("x");
    ASSERT_TRUE(s.commit());
    EXPECT_EQ(ModeOf(saved), c.file);
    if (c.folderGroup) EXPECT_EQ(GroupOf(saved), OtherGroup());
    const QString copied = dir.path() + QStringLiteral("/b.fpd");
    ASSERT_TRUE(vb::App::CopyPrivate(saved, copied));
    EXPECT_EQ(ModeOf(copied), c.file);
    const QString made = dir.path() + QStringLiteral("/c/d");
    ASSERT_TRUE(vb::FileModes::MakeFolders(made));
    EXPECT_EQ(ModeOf(dir.path() + QStringLiteral("/c")), c.subfolder);
    EXPECT_EQ(ModeOf(made), c.subfolder);
    // A file two levels down in folders yet to be made.
    EXPECT_EQ(vb::FileModes::For(dir.path() + QStringLiteral("/e/f/g.txt")).bits, c.file);
    if (c.folderGroup) EXPECT_EQ(GroupOf(made), OtherGroup());

    // A file the user (or an administrator) gave a mode of its own keeps it.
    ASSERT_EQ(::chmod(QFile::encodeName(saved).constData(), 0640), 0);
    QSaveFile again(saved);
    ASSERT_TRUE(vb::FileModes::Open(again));
    again.write("y");
    ASSERT_TRUE(again.commit());
    EXPECT_EQ(ModeOf(saved), mode_t(0640));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
  }
}
