// The program folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/vb/App.h"

namespace {

// Points TARVOKIN_HOME elsewhere for one test and puts it back afterwards.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    mHadHome = qEnvironmentVariableIsSet("TARVOKIN_HOME");
    mHome = qgetenv("TARVOKIN_HOME");
    ASSERT_TRUE(mTemp.isValid());
  }
  void TearDown() override {
    if (mHadHome) qputenv("TARVOKIN_HOME", mHome);
    else qunsetenv("TARVOKIN_HOME");
    vb::App::ResetPath();
  }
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
  EXPECT_EQ(vb::App::Path(), first);
  vb::App::ResetPath();
  EXPECT_EQ(vb::App::Path(), mTemp.path() + QStringLiteral("/two"));
}

TEST(App, NameTitleAndVersion) {
  EXPECT_EQ(vb::App::Title(), QStringLiteral("Tarvokin"));
  EXPECT_FALSE(vb::App::EXEName().isEmpty());
  EXPECT_EQ(vb::App::Version(), QStringLiteral("%1.%2.%3")
                                    .arg(vb::App::Major())
                                    .arg(vb::App::Minor())
                                    .arg(vb::App::Revision()));
}

}  // namespace
