// The report log: its files in the documents folder, never overwritten, and
// what the desktop is asked to open. The start-up emptying of the scratch
// folder under the progress window.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <QApplication>
#include <QEvent>

#include "foundation/VBLog.h"
#include "foundation/VBNormal.h"
#include "foundation/frmProgressBar.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/App.h"
#include "platform/win/Shell.h"

namespace {

// Records what would be opened instead of opening it, and empties TEMP and
// the documents folder.
class ReportLog : public ::testing::Test {
 protected:
  void SetUp() override {
    mTemp = vb::App::Path() + QStringLiteral("/TEMP");
    mDocuments = vb::App::Path() + QStringLiteral("/文档");
    for (const QString& folder : {mTemp, mDocuments}) {
      QDir(folder).removeRecursively();
      QDir().mkpath(folder);
    }
    mBefore = win::SetShellHandler([this](const QUrl& url) {
      mOpened << url.toLocalFile();
      return true;
    });
  }
  void TearDown() override { win::SetShellHandler(mBefore); }

  QString mTemp, mDocuments;
  QStringList mOpened;
  win::ShellHandler mBefore;
};

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(ReportLog, EachOpenWritesANewGbkFileWithAllLinesAndOpensIt) {
  VBLog log;
  log.AddLog(QStringLiteral("上传林权证 3 本"));
  log.AddLog(QStringLiteral("失败: 2021_0007"));
  const QString first = log.OpenLog();
  const QString second = log.OpenLog();
  EXPECT_EQ(first, mDocuments + QStringLiteral("/Temp.log"));
  EXPECT_EQ(second, mDocuments + QStringLiteral("/Temp(1).log"));
  EXPECT_EQ(mOpened, (QStringList{first, second}));
  const QByteArray expected = vb::ansi::Encode(QStringLiteral("上传林权证 3 本\r\n失败: 2021_0007\r\n"));
  EXPECT_EQ(Bytes(first), expected);
  EXPECT_EQ(Bytes(second), expected);  // the list is kept after opening
  EXPECT_EQ(log.Count(), 1);
}

TEST_F(ReportLog, AnEmptyLogWritesAndOpensNothing) {
  VBLog log;
  log.AddLog(QStringLiteral("x"));
  log.NewLog();
  EXPECT_EQ(log.Count(), -1);
  EXPECT_TRUE(log.OpenLog().isEmpty());
  EXPECT_TRUE(mOpened.isEmpty());
  EXPECT_TRUE(QDir(mDocuments).entryList(QDir::Files).isEmpty());
}

TEST_F(ReportLog, AnUnwritableFolderOpensNothing) {
  QDir(mDocuments).removeRecursively();
  QFile blocker(mDocuments);  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  VBLog log;
  log.AddLog(QStringLiteral("x"));
  EXPECT_TRUE(log.OpenLog().isEmpty());
  EXPECT_TRUE(mOpened.isEmpty());
  QFile::remove(mDocuments);
  QDir().mkpath(mDocuments);
}

// Watches the progress windows that open: their captions and the overall
// maximum each caption was shown with.
class ProgressWatch : public QObject {
 public:
  ProgressWatch() { qApp->installEventFilter(this); }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<frmProgressBar*>(watched);
    if (w && event->type() == QEvent::WindowTitleChange) {
      mCaptions << w->windowTitle();
      mMax = w->ProgressBar1->Max();
    }
    return false;
  }
  QStringList mCaptions;
  int mMax = -1;
};

TEST_F(ReportLog, EmptyingTheScratchFolderDeletesItsFilesUnderAProgressWindow) {
  for (const char* name : {"a.txt", "临时.shp", "noext"}) {
    QFile f(mTemp + QLatin1Char('/') + QString::fromUtf8(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString sub = mTemp + QStringLiteral("/sub");
  QDir().mkpath(sub);
  QFile inner(sub + QStringLiteral("/keep.txt"));
  ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
  inner.close();
  // A file beside TEMP in the program folder is not TEMP's.
  QFile beside(vb::App::Path() + QStringLiteral("/beside.txt"));
  ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
  beside.close();

  ProgressWatch watch;
  myVBNormal().DeleteTempFile();
  EXPECT_TRUE(QDir(mTemp).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(sub + QStringLiteral("/keep.txt")));
  EXPECT_TRUE(QFileInfo::exists(beside.fileName()));
  QFile::remove(beside.fileName());
  ASSERT_FALSE(watch.mCaptions.isEmpty());
  EXPECT_TRUE(watch.mCaptions.contains(QStringLiteral("正在清理临时文件...")));
  EXPECT_EQ(watch.mCaptions.last(), QStringLiteral("正在清理临时文件...(100%)"));
  EXPECT_EQ(watch.mMax, 3);
}

TEST_F(ReportLog, AnEmptyOrMissingScratchFolderShowsNoProgressWindow) {
  ProgressWatch watch;
  myVBNormal().DeleteTempFile();
  QDir(mTemp).removeRecursively();
  myVBNormal().DeleteTempFile();
  EXPECT_TRUE(watch.mCaptions.isEmpty());
  QDir().mkpath(mTemp);
}

}  // namespace
