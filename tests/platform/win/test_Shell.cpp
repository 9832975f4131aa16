/*
 * Checks which targets ShellOpen hands to the desktop and which it turns down. Before each test
 * the fixture swaps in a handler that notes the URL and reports success, and afterwards it puts
 * the earlier handler back. A test therefore reads two results: the return value of ShellOpen and
 * the list of URLs that reached the handler.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/win/Shell.h"

using namespace win;

namespace {

// Records what would be opened instead of opening it.
class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mBefore = SetShellHandler([this](const QUrl& url) {
      mOpened << url;
      return true;
    });
  }
  // The recording handler holds a pointer to this fixture, so it has to be gone before the fixture
  // is destroyed.
  void TearDown() override { SetShellHandler(mBefore); }

  QString MakeFile(const QString& name, const QByteArray& content, bool executable = false) {
    const QString path = mDir.filePath(name);
    QFile f(path);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // QString cannot do.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
  }

  QTemporaryDir mDir;
  QList<QUrl> mOpened;
  ShellHandler mBefore;
};

TEST_F(ShellOpenTest, AddressesGoToTheDesktop) {
  struct Case {
    const char* target;
    const char* url;
  } cases[] = {
      {"http://example.org/help.html", "http://example.org/help.html"},
      {"HTTPS://example.org/a b", "https://example.org/a%20b"},
      {"mailto:office@example.org", "mailto:office@example.org"},
      {"www.example.org/manual", "http://www.example.org/manual"},
  };
  for (const Case& c : cases) {
    mOpened.clear();
    EXPECT_TRUE(ShellOpen(QString::fromUtf8(c.target))) << c.target;
    ASSERT_EQ(mOpened.size(), 1) << c.target;
    EXPECT_EQ(mOpened[0].toString(QUrl::FullyEncoded).toStdString(), c.url);
  }
}

TEST_F(ShellOpenTest, ExistingFilesAndFoldersAreOpened) {
  const QString doc = MakeFile(QStringLiteral("报告 1.docx"), "PK");
  const QString txt = MakeFile(QStringLiteral("Temp.log"), "log");
  EXPECT_TRUE(ShellOpen(doc));
  EXPECT_TRUE(ShellOpen(QUrl::fromLocalFile(txt).toString()));
  // The folder path keeps its forward slashes and only the last separator is a backslash, so the
  // mixed form must still lead to the same file as txt.
  QString backslashed = mDir.path() + QStringLiteral("\\Temp.log");
  EXPECT_TRUE(ShellOpen(backslashed));
  EXPECT_TRUE(ShellOpen(mDir.path()));
  ASSERT_EQ(mOpened.size(), 4);
  EXPECT_EQ(mOpened[0], QUrl::fromLocalFile(doc));
  EXPECT_EQ(mOpened[1], QUrl::fromLocalFile(txt));
  EXPECT_EQ(mOpened[2], QUrl::fromLocalFile(txt));
  EXPECT_EQ(mOpened[3], QUrl::fromLocalFile(mDir.path()));
}

TEST_F(ShellOpenTest, NothingIsRunOrGuessed) {
  // Each target has its own ground for refusal: setup.EXE and start.bat have no execute permission
  // and are known by name, data.txt has a harmless name but is executable, and others are missing
  // or use a scheme that is not accepted.
  const QString targets[] = {
      MakeFile(QStringLiteral("run.sh"), "#!/bin/sh\necho hi\n", true),
      MakeFile(QStringLiteral("data.txt"), "#!/bin/sh\necho hi\n",
               true),  // a script, whatever its name
      MakeFile(QStringLiteral("setup.EXE"), "MZ\x90\0", false),
      MakeFile(QStringLiteral("start.bat"), "@echo off\r\n"),
      MakeFile(QStringLiteral("app.desktop"),
               "[Desktop Entry]\nType=Application\nExec=/bin/true\n"),
      QStringLiteral("/bin/true"),
      mDir.filePath(QStringLiteral("missing.docx")),
      QStringLiteral("javascript:alert(1)"),
      QStringLiteral("smb://server/share"),
      QStringLiteral("file:///nonexistent/file.txt"),
      QStringLiteral("   "),
      QStringLiteral("C:\\WINDOWS\\help.chm"),
  };
  for (const QString& t : targets) EXPECT_FALSE(ShellOpen(t)) << t.toStdString();
  // The handler would have returned true, so the empty list shows that the refusal came before it
  // was called.
  EXPECT_TRUE(mOpened.isEmpty());
}

}  // namespace
