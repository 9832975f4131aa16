/*
 * Checks how the installation number is derived from a machine-id file, and what happens when that
 * file is missing, empty or malformed. The fixture gives each test a registry store in a temporary
 * folder, because the fallback number is kept in that store.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/win/Installation.h"
#include "platform/win/Registry.h"

using namespace win;

namespace {

class InstallationNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    RegUseStoreFile(mDir.filePath(QStringLiteral("Registry.json")));
  }
  void TearDown() override { RegUseStoreFile(QString()); }

  // Writes a new file for each call, numbered by mFiles; f closes on return, so the content is on
  // disk before anyone reads the path.
  QString IdFile(const QByteArray& content) {
    const QString path = mDir.filePath(QStringLiteral("machine-id-%1").arg(++mFiles));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
  }

  QTemporaryDir mDir;
  int mFiles = 0;
};

TEST_F(InstallationNumberTest, FollowsTheMachineId) {
  const QString a = IdFile("3d1219c7c4c5404aaa1f6d2a48adfda4\n");
  const QString sameAgain = IdFile("3d1219c7c4c5404aaa1f6d2a48adfda4");
  const QString b = IdFile("3d1219c7c4c5404aaa1f6d2a48adfda5\n");
  EXPECT_EQ(InstallationNumberFrom(a), InstallationNumberFrom(sameAgain));
  EXPECT_NE(InstallationNumberFrom(a), InstallationNumberFrom(b));
  EXPECT_NE(InstallationNumberFrom(a), 0u);
  // Nothing was kept in the store for it.
  HKEY key = 0;
  // The missing key shows that a number taken from a usable id leaves no entry here.
  EXPECT_EQ(
      RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tarvokin\\Setup"), KEY_READ, &key),
      ERROR_FILE_NOT_FOUND);
}

TEST_F(InstallationNumberTest, WithoutMachineIdItIsDrawnOnceAndKept) {
  for (const QString& noId :
       {mDir.filePath(QStringLiteral("missing")), IdFile(""), IdFile("not an id")}) {
    SCOPED_TRACE(noId.toStdString());
    // Each case gets an empty store, so a number kept for the previous case cannot be found. The
    // files made for the list have already used counts 1 and 2, so the stores are Registry-3 to
    // Registry-5.
    RegUseStoreFile(mDir.filePath(QStringLiteral("Registry-%1.json").arg(++mFiles)));
    const quint32 first = InstallationNumberFrom(noId);
    EXPECT_NE(first, 0u);
    RegReloadStore();  // as at the next run
    EXPECT_EQ(InstallationNumberFrom(noId), first);
  }
}

TEST(InstallationNumber, IsTheSameThroughoutTheRun) {
  EXPECT_EQ(InstallationNumber(), InstallationNumber());
}

}  // namespace
