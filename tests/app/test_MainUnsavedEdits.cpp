// The main window's ways out (退出, 关闭工程 and its close box) ask each open
// editor with edits "是否放弃修改？" first: 否 keeps the program, the project
// and the editor as they are; 是 lets the editor and then the rest go.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>

#include "foundation/UnsavedEdits.h"
#include "platform/ctl/CommonDialog.h"
#include "tests/app/DecliningUser.h"
#include "registry/frmMHAdd.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

class MainUnsavedEdits : public ProjectMainWindow {};

TEST_F(MainUnsavedEdits, UnsavedEditsAskBeforeTheMainWindowOrTheProjectCloses) {
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("9901010101"), QStringLiteral("一村"),
                                         QStringLiteral("甲镇")));
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), QStringLiteral("9901010101"),
                                           QStringLiteral("张三")));
  OpenMain(0, 0, 1000, 1000);
  const struct {
    const char* name;
    std::function<void(frmMain&)> way;
    std::function<bool(frmMain&)> gone;  // the main window's part is done
  } cases[] = {
      {"退出", [](frmMain& m) { m.RunCommand(QStringLiteral("退出")); },
       [](frmMain& m) { return !m.isVisible(); }},
      {"close box", [](frmMain& m) { m.close(); }, [](frmMain& m) { return !m.isVisible(); }},
      {"关闭工程", [](frmMain& m) { m.RunCommand(QStringLiteral("关闭工程")); },
       [](frmMain& m) { return m.ProjectPath().isEmpty(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!main->isVisible()) main->show();
    if (main->ProjectPath().isEmpty()) main->OpenProjectFile(project->DbPath, false, false);
    ASSERT_EQ(main->ProjectPath(), project->DbPath);
    QPointer<frmMHAdd> editor = frmMHAdd::ShowFor(main.get(), 1, QStringLiteral("H1"), {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    editor->txtRemark->setPlainText(QStringLiteral("未保存的备注"));
    {
      ScriptedResponder no;
      no.Msg(vb::vbNo, UnsavedEdits::Question());
      c.way(*main);
      Settle();
    }
    EXPECT_FALSE(c.gone(*main));
    EXPECT_EQ(main->ProjectPath(), project->DbPath);
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->txtRemark->toPlainText(), QStringLiteral("未保存的备注"));
    {
      ScriptedResponder yes;
      yes.Msg(vb::vbYes, UnsavedEdits::Question());
      c.way(*main);
      Settle();
    }
    EXPECT_TRUE(c.gone(*main));
    EXPECT_TRUE(!editor || !editor->isVisible());
    testing_support::CloseGivingUpEdits(editor);
  }
}

// The commands that close the project to open or make another, or to open
// it again after an import, ask first too: 否 leaves everything as it was and
// shows nothing more.
TEST_F(MainUnsavedEdits, CommandsThatCloseTheProjectAskEachEditorFirst) {
  ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("9901010101"), QStringLiteral("一村"),
                                         QStringLiteral("甲镇")));
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), QStringLiteral("9901010101"),
                                           QStringLiteral("张三")));
  OpenMain(0, 0, 1000, 1000);
  QPointer<frmMHAdd> editor = frmMHAdd::ShowFor(main.get(), 1, QStringLiteral("H1"), {});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
  editor->txtRemark->setPlainText(QStringLiteral("未保存的备注"));
  for (const char* command : {"新建工程", "打开工程", "工程列表", "导入工程"}) {
    SCOPED_TRACE(command);
    testing_support::DialogCanceller dialogs;
    testing_support::ShownWindows windows;
    {
      ScriptedResponder no;
      no.Msg(vb::vbNo, UnsavedEdits::Question());
      main->RunCommand(QString::fromUtf8(command));
      Settle();
    }
    EXPECT_TRUE(dialogs.asked.isEmpty()) << dialogs.asked.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(windows.shown.isEmpty()) << windows.shown.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(main->ProjectPath(), project->DbPath);
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->txtRemark->toPlainText(), QStringLiteral("未保存的备注"));
  }
  testing_support::CloseGivingUpEdits(editor);
}

}  // namespace
