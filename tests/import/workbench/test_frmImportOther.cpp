// The workbench window: its grid of buttons, the caption counter across
// passes, a stopped pass shown in a box, and the work folder asked for when
// it is not there.

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "import/workbench/Workbench.h"
#include "import/workbench/WorkbenchPassTable.h"
#include "import/workbench/frmImportOther.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

class WorkbenchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    work = dir.filePath(QStringLiteral("工作"));
    ASSERT_TRUE(QDir().mkpath(work));
    workbench::SetWorkFolder(work);
    workbench::SetTidiedFolder(QString());
  }
  void TearDown() override { workbench::SetWorkFolder(QString()); }

  // Passes that each write `writes[n-1]` records and report the run they got.
  std::vector<frmImportOther::PassFunction> Passes(std::vector<int> writes) {
    std::vector<frmImportOther::PassFunction> out;
    for (size_t i = 0; i < writes.size(); ++i)
      out.push_back([this, n = writes[i]](WorkbenchRun& run) {
        seen.push_back(run);
        run.Count(n);
        return true;
      });
    return out;
  }

  QTemporaryDir dir;
  QString work;
  std::vector<WorkbenchRun> seen;
};

TEST_F(WorkbenchWindow, SeventeenButtonsInRowsOfFourUnderACaptionOfZero) {
  frmImportOther w(Passes(std::vector<int>(17, 0)));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("0"));
  for (int n = 1; n <= 17; ++n) {
    ASSERT_TRUE(w.Command(n));
    EXPECT_EQ(w.Command(n)->text(), QStringLiteral("Command%1").arg(n));
  }
  w.show();
  // Rows of four, numbered row by row; Command17 alone under Command13.
  EXPECT_EQ(w.Command(2)->y(), w.Command(1)->y());
  EXPECT_EQ(w.Command(2)->x(), w.Command(1)->x() + w.Command(1)->width());  // side by side
  EXPECT_GT(w.Command(5)->y(), w.Command(4)->y());
  EXPECT_EQ(w.Command(5)->x(), w.Command(1)->x());
  EXPECT_EQ(w.Command(17)->x(), w.Command(13)->x());
  EXPECT_GT(w.Command(17)->y(), w.Command(13)->y());
}

TEST_F(WorkbenchWindow, TheCaptionCountsWhatEveryPassWroteAndAPassThatStopsIsShown) {
  std::vector<frmImportOther::PassFunction> passes = Passes(std::vector<int>(17, 0));
  passes[0] = [](WorkbenchRun& run) {
    run.Count(12);
    return true;
  };
  passes[9] = [](WorkbenchRun& run) {
    for (int i = 0; i < 3; ++i) run.Count();
    return true;
  };
  passes[10] = [](WorkbenchRun& run) {
    run.Count(40000);  // far past a 16-bit counter
    run.failure = QStringLiteral("图层“林相图层”不能写入。");
    return false;
  };
  frmImportOther w(std::move(passes));
  w.Command(1)->click();
  w.Command(10)->click();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("15"));
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, QStringLiteral("图层“林相图层”不能写入。"));
  w.Command(11)->click();
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("提示"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("40015"));
}

TEST_F(WorkbenchWindow, PassesGetTheFoldersOfTheSettings) {
  frmImportOther w(Passes(std::vector<int>(17, 0)));
  ASSERT_TRUE(w.RunCommand(3));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].workFolder, work);
  EXPECT_EQ(seen[0].tidiedFolder, work + QStringLiteral("_整理"));
  workbench::SetTidiedFolder(dir.filePath(QStringLiteral("整理后")));
  ASSERT_TRUE(w.RunCommand(16));
  EXPECT_EQ(seen[1].tidiedFolder, dir.filePath(QStringLiteral("整理后")));
}

TEST_F(WorkbenchWindow, AWorkFolderThatIsNotThereIsAskedForAndKept) {
  workbench::SetWorkFolder(QString());
  frmImportOther w(Passes(std::vector<int>(17, 1)));
  testing_support::NoLastFolder noLast;
  {
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Folder);
    EXPECT_FALSE(w.RunCommand(1));  // cancelled: the pass does not run
    EXPECT_TRUE(seen.empty());
  }
  {
    ScriptedDialogs dialogs;
    dialogs.Folder(work);
    EXPECT_TRUE(w.RunCommand(1));
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].workFolder, work);
  EXPECT_EQ(workbench::WorkFolder(), work);
  EXPECT_TRUE(w.RunCommand(2));  // kept: not asked again
  EXPECT_EQ(w.windowTitle(), QStringLiteral("2"));
}

}  // namespace

// The program's own passes behind the buttons: on a work folder that holds
// nothing yet, each button says why its pass cannot run, and the window and
// the other buttons go on.
TEST_F(WorkbenchWindow, EachOfTheProgramsPassesSaysWhyItStopsOnAnEmptyWorkFolder) {
  frmImportOther w(workbench::AllPasses());
  for (int n = 1; n <= 17; ++n) {
    SCOPED_TRACE(n);
    ScriptedResponder boxes;
    boxes.Msg(vb::vbOK);
    EXPECT_FALSE(w.RunCommand(n));
    ASSERT_EQ(boxes.Prompts().size(), 1u);
    EXPECT_FALSE(boxes.Prompts()[0].prompt.isEmpty());
  }
  EXPECT_EQ(w.windowTitle(), QStringLiteral("0"));
}
