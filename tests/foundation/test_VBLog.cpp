// The report log: its files in the documents folder, never overwritten, and
// what the desktop is asked to open. The start-up emptying of the scratch
// folder under the progress window. The log window over the table 系统日志.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <QApplication>
#include <QEvent>
#include <QPushButton>

#include "foundation/VBLog.h"
#include "foundation/VBNormal.h"
#include "foundation/frmLog.h"
#include "foundation/frmProgressBar.h"
#include "platform/ctl/FlexGrid.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"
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

// A database with the log and the layout tables, as the system database has.
class LogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mPath = mDir.path() + QStringLiteral("/log.mdb");
    ASSERT_TRUE(datatest::MakeDatabase(
        mPath, {QStringLiteral("create table 表格布局 (表名 VarChar(50), 列号 Long, 宽度 Long)"),
                QStringLiteral("create table 系统日志 (编号 Integer primary key, 时间 DateTime, "
                               "用户 VarChar(50), 操作 VarChar(50), 内容 Memo)"),
                QStringLiteral("insert into 系统日志 values(1, '2024-01-02', '王', '登录', '成功')"),
                QStringLiteral("insert into 系统日志 values(2, '2024-01-03', '李', '审批', '3本')")}));
    mConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + mPath;
  }
  QString Path(const QString& name) const { return mDir.path() + QLatin1Char('/') + name; }

  QTemporaryDir mDir;
  QString mPath;
  QString mConnection;
};

TEST_F(LogWindow, ShowsExportsAndClearsTheLog) {
  frmLog window(nullptr, mConnection);
  ASSERT_TRUE(window.Form_Load());
  ctl::FlexGrid* grid = window.MSHFlexGrid1;
  EXPECT_EQ(grid->Rows(), 3);
  EXPECT_EQ(grid->TextMatrix(2, 3), QStringLiteral("李"));
  EXPECT_EQ(grid->ColWidth(1), 0);  // the id column is hidden
  EXPECT_EQ(grid->ColWidth(0), 400);

  {
    testing_support::ScriptedDialogs dialogs;
    testing_support::ScriptedResponder answers;
    dialogs.Save(Path(QStringLiteral("out.log")));
    answers.Msg(vb::vbOK, QStringLiteral("导出成功！"));
    window.Command1->click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择保存文件的位置"));
  }
  EXPECT_EQ(Bytes(Path(QStringLiteral("out.log"))),
            vb::ansi::Encode(QStringLiteral("2024/1/2,王,登录,成功\r\n2024/1/3,李,审批,3本\r\n")));

  {
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbNo, QStringLiteral("确定要清空系统日志吗？"))
        .Msg(vb::vbYes, QStringLiteral("确定要清空系统日志吗？"));
    window.Command2->click();
    EXPECT_EQ(grid->Rows(), 3);
    window.Command2->click();
  }
  // An empty table shows one empty row, which exports as three commas.
  EXPECT_EQ(grid->Rows(), 2);
  {
    testing_support::ScriptedDialogs dialogs;
    testing_support::ScriptedResponder answers;
    dialogs.Save(Path(QStringLiteral("empty.log")));
    answers.Msg(vb::vbOK, QStringLiteral("导出成功！"));
    window.Export();
  }
  EXPECT_EQ(Bytes(Path(QStringLiteral("empty.log"))), QByteArray(",,,\r\n"));
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Save);
    window.Export();  // no file, no message
  }
}

TEST_F(LogWindow, ColumnWidthsAreKeptFromOneOpeningToTheNext) {
  {
    frmLog window(nullptr, mConnection);
    ASSERT_TRUE(window.Form_Load());
    EXPECT_EQ(window.MSHFlexGrid1->ColWidth(3), 1600);  // never saved
    window.MSHFlexGrid1->SetColWidth(3, 2500);
    window.close();
  }
  frmLog again(nullptr, mConnection);
  ASSERT_TRUE(again.Form_Load());
  EXPECT_EQ(again.MSHFlexGrid1->ColWidth(3), 2500);
  EXPECT_EQ(again.MSHFlexGrid1->ColWidth(1), 0);
}

TEST_F(LogWindow, ADatabaseWithoutTheLayoutTableClosesTheWindowAfterSayingSo) {
  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(mPath, QString(), true));
  ASSERT_TRUE(db.Query(QStringLiteral("drop table 表格布局"), true));
  db.CloseDataBase();
  frmLog window(nullptr, mConnection);
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("您要连接的数据库里没有表格[表格布局],无法正常运行！"));
  window.show();
  QApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
