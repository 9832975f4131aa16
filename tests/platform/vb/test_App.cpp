// The program folder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/vb/App.h"

namespace {

// Points TARVOKIN_HOME elsewhere for one test and puts it back afterwards.
class ProgramFolder : public ::testing::Test {
 protected:
  // The flag is kept beside the value because an empty variable and an unset one are hard to tell
  // apart by value alone; TearDown needs it to choose between qputenv and qunsetenv.
  void SetUp() override {
    mHadHome = qEnvironmentVariableIsSet("TARVOKIN_HOME");
    mHome = qgetenv("TARVOKIN_HOME");
    ASSERT_TRUE(mTemp.isValid());
  }
  void TearDown() override {
    if (mHadHome) qputenv("TARVOKIN_HOME", mHome);
    else qunsetenv("TARVOKIN_HOME");
    // Drops the cached path, which would otherwise still name a folder inside mTemp after the
    // fixture has deleted it.
    vb::App::ResetPath();
  }
  // Path() keeps its first result, so a changed variable has no effect until ResetPath() is called
  // as well.
  void Use(const QString& home) {
    qputenv("TARVOKIN_HOME", home.toLocal8Bit());
    vb::App::ResetPath();
  }
  QTemporaryDir mTemp;
  bool mHadHome = false;
  QByteArray mHome;
};

TEST_F(ProgramFolder, TarvokinHomeIsTheFolderWithoutATrailingSlash) {
  Use(mTemp.path() + QStringLiteral("/home/"));
  EXPECT_EQ(vb::App::Path(), QDir::cleanPath(mTemp.path() + QStringLiteral("/home")));
  EXPECT_FALSE(vb::App::Path().endsWith(u'/'));
}

TEST_F(ProgramFolder, AMissingFolderIsCreated) {
  const QString home = mTemp.path() + QStringLiteral("/a/b");
  Use(home);
  EXPECT_EQ(vb::App::Path(), home);
  EXPECT_TRUE(QFileInfo(home).isDir());
}

TEST_F(ProgramFolder, ThePathIsKeptUntilReset) {
  Use(mTemp.path() + QStringLiteral("/one"));
  const QString first = vb::App::Path();
  qputenv("TARVOKIN_HOME", (mTemp.path() + QStringLiteral("/two")).toLocal8Bit());
  // The variable already names /two here, yet the cached /one comes back.
  EXPECT_EQ(vb::App::Path(), first);
  vb::App::ResetPath();
  EXPECT_EQ(vb::App::Path(), mTemp.path() + QStringLiteral("/two"));
}

// A new or empty TARVOKIN_HOME becomes a working program folder: the
// installed Model is copied into it, and a folder made for it is the user's
// alone. A folder that has its Model keeps it as it is.
TEST_F(ProgramFolder, ANewOrEmptyFolderIsSeededWithModel) {
  const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/Model");
  // Precondition of the loop below: the Model folder has to lie beside the test binary, or there
  // is nothing to seed from.
  ASSERT_TRUE(QFileInfo(installed + QStringLiteral("/Database.mdb")).isFile());
  // A mask of the group and other bits. The owner's bits are left out, so the check below holds
  // whatever rights the user has.
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  struct Case {
    const char* what;
    QString home;
    // When false, Path() itself has to make the folder, with its missing parent /new.
    bool made;  // the test makes the folder first
  };
  const Case cases[] = {
      {"a new folder", mTemp.path() + QStringLiteral("/new/home"), false},
      {"an empty folder", mTemp.path() + QStringLiteral("/empty"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.made) ASSERT_TRUE(QDir().mkpath(c.home));
    Use(c.home);
    EXPECT_EQ(vb::App::Path(), c.home);
    for (const char* file : {"Database.mdb", "Settings.ini", "Central.db"})
      EXPECT_TRUE(QFileInfo(c.home + QStringLiteral("/Model/") + QString::fromLatin1(file)).isFile()) << file;
    EXPECT_EQ(QFileInfo(c.home).permissions() & others, QFile::Permissions());
  }

  const QString own = mTemp.path() + QStringLiteral("/own");
  ASSERT_TRUE(QDir().mkpath(own + QStringLiteral("/Model")));
  Use(own);
  EXPECT_EQ(vb::App::Path(), own);
  // The folder's existence decides, not its content: even an empty Model is left unseeded.
  EXPECT_TRUE(QDir(own + QStringLiteral("/Model")).isEmpty());
}

TEST(App, NameTitleAndVersion) {
  EXPECT_EQ(vb::App::Title(), QStringLiteral("Tarvokin"));
  EXPECT_FALSE(vb::App::EXEName().isEmpty());
  // Built from the three parts rather than a literal, so the test survives a new version number.
  EXPECT_EQ(vb::App::Version(), QStringLiteral("%1.%2.%3")
                                    .arg(vb::App::Major())
                                    .arg(vb::App::Minor())
                                    .arg(vb::App::Revision()));
}

}  // namespace
