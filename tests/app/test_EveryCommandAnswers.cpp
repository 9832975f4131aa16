// Every tool of the main window's bars and of the layer list's menu answers
// a click, for the clerk and for the head, with a project open: it opens a
// window or a file dialog, shows a message (a question, a refusal, "…功能尚未
// 提供。"), hands a file to the desktop, or is one of the few tools whose
// answer is the map or the window itself (map tools, zooms, page states).
// No window it opens has a button declared to change stored values that
// Enter could press.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "editing/MoEdit.h"
#include "map/display/frmLegend.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/ctl/TreeView.h"
#include "platform/vb/Interaction.h"
#include "platform/win/Shell.h"
#include "tests/app/DecliningUser.h"
#include "tests/app/ProjectMainWindow.h"
#include "tests/registry/ProjectFixture.h"

namespace {

using testing_support::ProjectFixture;

const QString kVillage = QStringLiteral("9901010101");

// Tools whose answer is on the map or in the window, not a message:
// the map tools switch the pointer, the zooms change the view, 刷新列表
// loads the trees again, a recent project opens again, the layer list's
// visibility and order commands redraw the list; 关闭工程 and 退出 are run
// last and checked by what they do. 申请材料 with no certificate ticked
// shows nothing at all. The modes of the editing engine wait for the map.
const QSet<QString> kAnswerOnTheMap = {
    "选择", "信息", "漫游", "放大", "缩小", "测量距离", "测量面积", "变大", "变小", "全屏",
    "林区全屏", "林带全屏", "刷新列表", "工程列表", "显示所有", "隐藏所有", "移动到顶", "移动到底",
    "申请材料",
    // The editing engine's modes of 编辑图斑: their answer is the next click on the map.
    "选择图斑", "选择林带", "编辑拐点", "绘制多边形", "绘制矩形", "绘制圆", "分割图斑", "补全图斑",
    "剪断林带", "延长林带", "结束编辑"};

// The registered operations that run at once rather than open a window.
const QSet<QString> kOperations = {"DeleteHousehold",          "SyncPatchIDs",
                                   "ExportPrintRecords",       "ImportPrintRecords",
                                   "WritePatchSurveyCard",     "WritePatchApplicationForm",
                                   "WritePatchSurveyRegistrationForm"};

using testing_support::Decliner;
using testing_support::DialogCanceller;
using testing_support::ShownWindows;

class EveryCommandAnswers : public ProjectMainWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProjectMainWindow::SetUp());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C1"), QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 图斑 (编号,图斑类型,嘎查村编号,小班号,面积,林地权属,林木权属) "
        "values ('P1','面','9901010101',1,12.5,'集体','个人')")));
    // With its survey and contract, so that the patch forms have their row.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号) values ('P1')")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "insert into 合同 (编号,使用期,使用止期,林地所有权权利人,林地使用权权利人) "
        "values ('K1',70,'2095-03-07','一村','张三')")));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), QStringLiteral("P1"), 1, QStringLiteral("C1"),
                                     QStringLiteral("K1")));
    ASSERT_TRUE(project->AddPolygonFeature(QStringLiteral("P1"), 0, 0, 100, 100));
    ASSERT_NO_FATAL_FAILURE(OpenMain(-100, -100, 200, 200));
    mShellBefore = win::SetShellHandler([this](const QUrl& url) {
      mShellOpened << url.toString();
      return true;
    });
  }
  void TearDown() override {
    win::SetShellHandler(mShellBefore);
    ProjectMainWindow::TearDown();
  }

  static QSet<QWidget*> Visible() {
    QSet<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) shown.insert(w);
    return shown;
  }
  void Prepare() { PickHouseholdAndPatch(QStringLiteral("H1"), 50, 50); }
  // Clicks `tool` as the user does and tells how it answered ("" for no
  // answer); the windows it opened are closed again.
  QString Answer(bar::Tool* tool, const std::function<void()>& before = {}) {
    return AnswerTo(
        [tool] {
          if (tool->Actions().isEmpty())
            ADD_FAILURE() << "a tool the user cannot click";
          else
            tool->Actions().first()->trigger();
        },
        before);
  }
  // Runs `act` as Answer runs a tool's click; `shown`, when given, is run on
  // each window left open before it is closed.
  QString AnswerTo(const std::function<void()>& act, const std::function<void()>& before = {},
                   const std::function<void(QWidget*)>& shown = {}) {
    Decliner boxes;
    DialogCanceller dialogs;
    ShownWindows windows;
    mShellOpened.clear();
    QStringList modal, enterChanges;
    // Modal windows are closed once up, as the user closes them.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&modal, &enterChanges] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        modal << w->objectName() + QLatin1Char(':') + w->windowTitle();
        enterChanges << testing_support::ChangingDefaults(*w);
        if (auto* d = qobject_cast<QDialog*>(w))
          d->reject();
        else
          w->close();
      }
    });
    closer.start();
    const QSet<QWidget*> before_ = Visible();
    if (before) before();
    act();
    Settle();
    closer.stop();
    for (QWidget* w : Visible() - before_) {
      enterChanges << testing_support::ChangingDefaults(*w);
      QPointer<QWidget> open(w);  // a window may delete itself on closing
      if (shown) shown(w);
      if (open && open->isVisible()) open->close();
    }
    // No single key loses data: Enter never presses a button declared to
    // change stored values.
    EXPECT_TRUE(enterChanges.isEmpty()) << enterChanges.join(QStringLiteral(", ")).toStdString();
    Settle();
    QStringList answers;
    answers << boxes.prompts << dialogs.asked << windows.shown << modal << mShellOpened;
    return answers.join(QStringLiteral(" / "));
  }

  WindowRequest Request() { return PickedRequest(QStringLiteral("H1"), QStringLiteral("小班号"), QStringLiteral("1")); }

  // Runs `check` with the opening of each window of the registry, on the
  // picked patch (the operations that run at once left out).
  void EveryRegisteredWindow(const std::function<void(const std::function<void()>&)>& check) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const WindowRequest r = Request();
    for (const QString& name : WindowRegistry::Names()) {
      if (kOperations.contains(name)) continue;
      SCOPED_TRACE(name.toStdString());
      const WindowRegistry::Factory open = WindowRegistry::Registered(name);
      ASSERT_TRUE(open);
      check([&] { open(r); });
    }
  }

  // Every tool of every band of the main window and the layer list, run as
  // `role`.
  void EveryToolAnswers(const QString& role) {
    main->ApplyUserContext(QStringLiteral("示例旗"), QStringLiteral("990101"),
                           QStringLiteral("示例旗林业和草原局"), QStringLiteral("王一"), role);
    Settle();
    QList<bar::Tool*> tools, last;
    for (bar::Band* band : main->ActiveBar31->AllBands())
      for (bar::Tool* t : band->Tools()) {
        const bar::ToolKind kind = t->Kind();
        if (t->Name().isEmpty() || kind == bar::ToolKind::Separator || kind == bar::ToolKind::SubBand ||
            kind == bar::ToolKind::Custom || kind == bar::ToolKind::Label || kind == bar::ToolKind::Edit ||
            !t->SubBand().isEmpty())
          continue;
        (t->Name() == QStringLiteral("关闭工程") || t->Name() == QStringLiteral("退出") ? last : tools)
            << t;
      }
    ASSERT_EQ(last.size(), 2);
    int run = 0;
    for (bar::Tool* t : tools) {
      SCOPED_TRACE(t->Name().toStdString());
      ASSERT_NO_FATAL_FAILURE(Prepare());
      if (!t->Enabled()) {
        ADD_FAILURE() << "disabled with a household selected";
        continue;
      }
      const QString answer = Answer(t);
      ++run;
      if (!kAnswerOnTheMap.contains(t->Name())) {
        EXPECT_FALSE(answer.isEmpty()) << "no answer";
      }
    }
    EXPECT_GT(run, 100);

    // The layer list's menu on the project's polygon layer.
    frmLegend* legend = main->frmLegend1();
    bar::Band* menu = legend->ActiveBar31->Bands(QStringLiteral("右键菜单"));
    ASSERT_TRUE(menu);
    int row = -1;
    for (int i = 0; i < Map().Layers().Count(); ++i)
      if (Map().Layers().Item(i).Name() == QStringLiteral("林区")) row = i;
    ASSERT_GE(row, 0);
    for (bar::Tool* t : menu->Tools()) {
      if (t->Kind() == bar::ToolKind::Separator) continue;
      SCOPED_TRACE(("layer list " + t->Name()).toStdString());
      const QString answer = Answer(t, [&] { legend->Legend1_MouseDown(row, 1); });
      if (!kAnswerOnTheMap.contains(t->Name())) {
        EXPECT_FALSE(answer.isEmpty()) << "no answer";
      }
    }

    // 关闭工程 closes the project, 退出 the window.
    Answer(last[0]);
    EXPECT_TRUE(main->ProjectPath().isEmpty());
    Answer(last[1]);
    EXPECT_FALSE(main->isVisible());
  }

  win::ShellHandler mShellBefore;
  QStringList mShellOpened;
};

// The windows the program's window registry builds, those that open from
// another window (共有权利人, 附件, 编辑属性 …) included: none lets Enter press a
// button declared to change stored values. The operations that run at once
// are left out.
TEST_F(EveryCommandAnswers, NoRegisteredWindowLetsEnterDelete) {
  int opened = 0;
  EveryRegisteredWindow([&](const std::function<void()>& open) {
    if (!AnswerTo(open).isEmpty()) ++opened;
  });
  EXPECT_GT(opened, 50);
}

// The close box of a registered window does what its 返回 does: the same
// questions (declined) and the window closed, or kept, alike.
TEST_F(EveryCommandAnswers, TheCloseBoxOfARegisteredWindowDoesWhatReturnDoes) {
  int compared = 0;
  EveryRegisteredWindow([&](const std::function<void()>& open) {
    // Opens the window and ends it by 返回 or by its close box; tells what
    // was asked and whether the window stayed.
    auto end = [&](bool byReturn) {
      QStringList seen;
      AnswerTo(open, {}, [&](QWidget* w) {
        QPushButton* back = nullptr;
        for (QPushButton* b : w->findChildren<QPushButton*>())
          if (b->isVisible() && b->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("返回"))) back = b;
        if (!back) return;
        Decliner boxes;
        const QString window = w->objectName();
        QPointer<QWidget> open(w);  // a window may delete itself on closing
        if (byReturn)
          back->click();
        else
          w->close();
        Settle();
        seen << window << boxes.prompts
             << (open && open->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
      });
      return seen;
    };
    const QStringList byReturn = end(true);
    if (byReturn.isEmpty()) return;
    ++compared;
    EXPECT_EQ(end(false), byReturn);
  });
  EXPECT_GT(compared, 20);
}

TEST_F(EveryCommandAnswers, ForTheClerk) { EveryToolAnswers(QStringLiteral("经办人")); }
TEST_F(EveryCommandAnswers, ForTheHead) { EveryToolAnswers(QStringLiteral("负责人")); }

}  // namespace
