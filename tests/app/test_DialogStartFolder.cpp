// Where the file dialogs start when their caller names no folder: the open
// project's folder; without a project the folder last used in a dialog,
// also in the next run.

#include <gtest/gtest.h>

#include <QDir>

#include "app/frmMain.h"
#include "data/ParameterStores.h"
#include "foundation/VBDialog.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using namespace main_window_test;
using testing_support::ScriptedDialogs;

class DialogStartFolderTest : public MainWindowFixture {
 protected:
  // The folder the next open dialog of the program starts in (cancelled).
  QString NextStart() {
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Open);
    myVBDialog().OpenDialog(QStringLiteral("工程文件"), QStringLiteral("fpd"), QString(),
                            QStringLiteral("请选择打开文件的位置"), 1, QString(), QString());
    return dialogs.Requests().empty() ? QStringLiteral("(no dialog)") : dialogs.Requests()[0].initDir;
  }
  // A file chosen in a save dialog of the program.
  void Choose(const QString& file) {
    ScriptedDialogs dialogs;
    dialogs.Save(file);
    EXPECT_EQ(myVBDialog().SaveDialog(QStringLiteral("Excel文档"), QStringLiteral("xlsx"), QString(),
                                      QString(), 1, QString(), QString()),
              file);
  }
};

TEST_F(DialogStartFolderTest, ProjectFolderElseTheLastFolderUsedRememberedForTheNextRun) {
  SetParameter(QStringLiteral("最近使用目录"), QString());
  const QString elsewhere = mWork.filePath(QStringLiteral("导出"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  Load();
  Context();
  EXPECT_EQ(NextStart(), QString()) << "nothing used yet: the dialog's own default";

  Choose(elsewhere + QStringLiteral("/公示表.xlsx"));
  EXPECT_EQ(NextStart(), elsewhere);

  // With a project open its folder comes first, whatever was used last.
  const QString db = CopyTemplates(mWork.filePath(QStringLiteral("工程")));
  main->OpenProjectFile(db, false, false);
  ExpectProject(db);
  EXPECT_EQ(NextStart(), mWork.filePath(QStringLiteral("工程")));
  Choose(elsewhere + QStringLiteral("/合同.xlsx"));
  EXPECT_EQ(NextStart(), mWork.filePath(QStringLiteral("工程")));

  // A folder the caller names is kept.
  {
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Open);
    myVBDialog().OpenDialog(QStringLiteral("SHP文件"), QStringLiteral("shp"), QString(), QString(), 1,
                            QStringLiteral("/tmp"), QString());
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].initDir, QStringLiteral("/tmp"));
  }

  main->CloseProject();
  EXPECT_EQ(NextStart(), elsewhere);

  // The next run starts where this one left off.
  main.reset();
  Load();
  Context();
  EXPECT_EQ(NextStart(), elsewhere);
}

}  // namespace
