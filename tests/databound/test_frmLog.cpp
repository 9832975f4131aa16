// The log window over the table 系统日志: shown, exported, cleared, and its
// column widths kept in 表格布局.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "data/VBDbOper.h"
#include "databound/frmLog.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/vb/Ansi.h"
#include "tests/data/test_DataFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Drives the log window against a real database file built anew for each test in a temporary
// folder. Expected dialogs and message answers are queued first, then a button is clicked or a
// method called, and the result is read from the grid, the exported file or a second window. The
// helper returns a marker text for a file that cannot be opened, so a missing export differs from
// an empty one.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A database with the log and the layout tables, as the system database has.
class LogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion here keeps the test body from running, so no window opens on a half-built
    // database.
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
  // One heading row plus the two inserted records. Column 0 is not a table field, so 编号 is column
  // 1 and 用户 is column 3.
  EXPECT_EQ(grid->Rows(), 3);
  EXPECT_EQ(grid->TextMatrix(2, 3), QStringLiteral("李"));
  EXPECT_EQ(grid->ColWidth(1), 0);  // the id column is hidden
  EXPECT_EQ(grid->ColWidth(0), 400);

  {
    testing_support::ScriptedDialogs dialogs;
    testing_support::ScriptedResponder answers;
    // Queued before the click, because the save dialog and the closing message both come up inside
    // click().
    dialogs.Save(Path(QStringLiteral("out.log")));
    answers.Msg(vb::vbOK, QStringLiteral("导出成功！"));
    window.Command1->click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择保存文件的位置"));
  }
  // The export leaves out the heading row and the id, and writes dates without leading zeros:
  // 2024-01-02 becomes 2024/1/2.
  EXPECT_EQ(Bytes(Path(QStringLiteral("out.log"))),
            vb::ansi::Encode(QStringLiteral("2024/1/2,王,登录,成功\r\n2024/1/3,李,审批,3本\r\n")));

  {
    testing_support::ScriptedResponder answers;
    // Answers are used in order: the first click gets No and keeps all three rows, the second gets
    // Yes and clears.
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
    // The first window is closed and destroyed before the next one opens, so the width 2500 must
    // outlive the window object.
    window.close();
  }
  frmLog again(nullptr, mConnection);
  ASSERT_TRUE(again.Form_Load());
  EXPECT_EQ(again.MSHFlexGrid1->ColWidth(3), 2500);
  // Keeping widths must not bring the hidden id column back.
  EXPECT_EQ(again.MSHFlexGrid1->ColWidth(1), 0);
}

TEST_F(LogWindow, ADatabaseWithoutTheLayoutTableClosesTheWindowAfterSayingSo) {
  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(mPath, QString(), true));
  ASSERT_TRUE(db.Query(QStringLiteral("drop table 表格布局"), true));
  // The table is dropped over a separate connection, closed before the window opens its own.
  db.CloseDataBase();
  frmLog window(nullptr, mConnection);
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("您要连接的数据库里没有表格[表格布局],无法正常运行！"));
  window.show();
  // Runs pending events, so a close queued while showing has taken effect before visibility is
  // checked.
  QApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
