/*
 * Checks CommonDialog against scripted answers. ScriptedDialogs holds the answers for the dialogs
 * to come and keeps each request it was given; ScriptedResponder does the same for message boxes.
 * A test queues its answers in the order of use, calls a Show method, then compares the properties
 * with the answer and the request with what was set before. The last test removes the responder
 * and works the real Qt file dialog from a timer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/ctl/CommonDialog.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using ctl::CommonDialog;
using ctl::DialogKind;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

TEST(CommonDialog, EveryDialogCancelledLeavesItsPropertiesAndSaysSo) {
  for (DialogKind kind : {DialogKind::Open, DialogKind::Save, DialogKind::Color, DialogKind::Font,
                          DialogKind::Folder}) {
    ScriptedDialogs dialogs;
    dialogs.Cancel(kind);
    CommonDialog d;
    // Values are set beforehand so that a cancelled dialog can be seen to leave them alone.
    d.SetFileName(QStringLiteral("a.txt"));
    d.SetColor(0x123456);
    d.SetFontName(QStringLiteral("宋体"));
    bool shown = true;
    switch (kind) {
      case DialogKind::Open: shown = d.ShowOpen(); break;
      case DialogKind::Save: shown = d.ShowSave(); break;
      case DialogKind::Color: shown = d.ShowColor(); break;
      case DialogKind::Font: shown = d.ShowFont(); break;
      case DialogKind::Folder: shown = d.ShowFolder(QStringLiteral("选择目录：")); break;
    }
    EXPECT_FALSE(shown);
    EXPECT_TRUE(d.Cancelled());
    EXPECT_EQ(d.FileName(), QStringLiteral("a.txt"));
    EXPECT_EQ(d.Color(), 0x123456);
    EXPECT_EQ(d.FontName(), QStringLiteral("宋体"));
    // This list holds only what a dialog returned, so the name set by hand does not appear in it.
    EXPECT_TRUE(d.FileNames().isEmpty());
  }
}

TEST(CommonDialog, ColourBlackIsAChoiceNotACancel) {
  ScriptedDialogs dialogs;
  // Black is 0, which is easily taken for no answer; starting from 255 makes the change visible.
  dialogs.Color(0);
  CommonDialog d;
  d.SetColor(255);
  EXPECT_TRUE(d.ShowColor());
  EXPECT_FALSE(d.Cancelled());
  EXPECT_EQ(d.Color(), 0);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].color, 255);
}

TEST(CommonDialog, MultiSelectReturnsFolderAndNamesJoinedByNul) {
  ScriptedDialogs dialogs;
  dialogs.Open(QStringList{QStringLiteral("/d/data/a.txt"), QStringLiteral("/d/data/b.txt")})
      .Open(QStringList{QStringLiteral("/d/data/a.txt")});
  CommonDialog d;
  d.SetFlags(ctl::cdlOFNExplorer | ctl::cdlOFNAllowMultiselect);
  ASSERT_TRUE(d.ShowOpen());
  // The folder comes first without a closing slash, then the bare names, with a NUL between the
  // parts: /d/data, a.txt, b.txt.
  EXPECT_EQ(d.FileName(), QStringLiteral("/d/data") + QChar(0) + QStringLiteral("a.txt") + QChar(0) +
                              QStringLiteral("b.txt"));
  EXPECT_TRUE(dialogs.Requests()[0].multiSelect);
  ASSERT_TRUE(d.ShowOpen());
  // With one file chosen the full path comes back without a NUL, even though multiple selection is
  // on, so readers must handle both forms.
  EXPECT_EQ(d.FileName(), QStringLiteral("/d/data/a.txt"));
}

TEST(CommonDialog, SingleOpenTakesOnlyTheFirstFileAndTheFilterIndex) {
  ScriptedDialogs dialogs;
  // Answers with two files although multiple selection is off: the second is dropped. The 2 is the
  // filter picked in the dialog.
  dialogs.Open(QStringList{QStringLiteral("/x/a.shp"), QStringLiteral("/x/b.shp")}, 2);
  CommonDialog d;
  d.SetFilter(QStringLiteral("文本(*.txt)|*.txt|图层(*.shp)|*.shp"));
  d.SetFilterIndex(1);
  d.SetDialogTitle(QStringLiteral("打开"));
  ASSERT_TRUE(d.ShowOpen());
  EXPECT_EQ(d.FileName(), QStringLiteral("/x/a.shp"));
  EXPECT_EQ(d.FileTitle(), QStringLiteral("a.shp"));
  EXPECT_EQ(d.FilterIndex(), 2);
  const ctl::DialogRequest& r = dialogs.Requests()[0];
  EXPECT_FALSE(r.multiSelect);
  EXPECT_EQ(r.title, QStringLiteral("打开"));
  EXPECT_EQ(r.filter, QStringLiteral("文本(*.txt)|*.txt|图层(*.shp)|*.shp"));
  // The request carries the index set before the call, while FilterIndex now gives the 2 of the
  // answer.
  EXPECT_EQ(r.filterIndex, 1);
}

class SaveOverExisting : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    existing = dir.filePath(QStringLiteral("有.txt"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  QTemporaryDir dir;
  QString existing;
};

TEST_F(SaveOverExisting, AsksAndReplacesOnYes) {
  ScriptedDialogs dialogs;
  ScriptedResponder boxes;
  dialogs.Save(existing);
  boxes.Msg(vb::vbYes);
  CommonDialog d;
  ASSERT_TRUE(d.ShowSave());
  EXPECT_EQ(d.FileName(), existing);
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  EXPECT_TRUE(boxes.Prompts()[0].prompt.contains(QStringLiteral("要替换它吗？")));
  // The mask keeps only the button set, so the icon and default button bits may vary.
  EXPECT_EQ(boxes.Prompts()[0].buttons & 7, vb::vbYesNo);
}

TEST_F(SaveOverExisting, NoShowsTheDialogAgain) {
  ScriptedDialogs dialogs;
  ScriptedResponder boxes;
  const QString fresh = dir.filePath(QStringLiteral("新.txt"));
  // The No discards the first answer and ShowSave asks for a name again. The second file does not
  // exist, so no further question comes and one message box answer is enough.
  dialogs.Save(existing).Save(fresh);
  boxes.Msg(vb::vbNo);
  CommonDialog d;
  ASSERT_TRUE(d.ShowSave());
  EXPECT_EQ(d.FileName(), fresh);
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  // The second dialog proposes the name refused.
  EXPECT_EQ(dialogs.Requests()[1].fileName, existing);
}

TEST_F(SaveOverExisting, NoThenCancelIsACancel) {
  ScriptedDialogs dialogs;
  ScriptedResponder boxes;
  dialogs.Save(existing).Cancel(DialogKind::Save);
  boxes.Msg(vb::vbNo);
  CommonDialog d;
  EXPECT_FALSE(d.ShowSave());
  // The name refused in the first round must not be left behind by the cancel.
  EXPECT_TRUE(d.FileName().isEmpty());
}

TEST(CommonDialog, FontAnswerFillsEveryFontProperty) {
  ScriptedDialogs dialogs;
  dialogs.Font(QStringLiteral("黑体"), 12.5, true, true, true, true, 255);
  CommonDialog d;
  d.SetFlags(259);
  ASSERT_TRUE(d.ShowFont());
  EXPECT_EQ(d.FontName(), QStringLiteral("黑体"));
  EXPECT_DOUBLE_EQ(d.FontSize(), 12.5);
  EXPECT_TRUE(d.FontBold() && d.FontItalic() && d.FontUnderline() && d.FontStrikethru());
  // The font answer brings a colour too, which lands in the same property that ShowColor sets.
  EXPECT_EQ(d.Color(), 255);
  EXPECT_EQ(dialogs.Requests()[0].flags, 259);
}

// A dialog whose caller names no folder starts where the start folder rule
// says: by default the folder last used in a dialog (a file's folder, a
// chosen folder); a rule installed by the program is asked and told of each
// use; a folder the caller names is kept.
TEST(CommonDialog, StartsInTheFolderOfTheStartFolderRule) {
  struct Rule final : ctl::StartFolderRule {
    QString StartFolder() override { return QStringLiteral("/project"); }
    void Used(const QString& folder) override { used << folder; }
    QStringList used;
  };
  ScriptedDialogs dialogs;
  dialogs.Open(QStringLiteral("/d/data/a.txt"))
      .Save(QStringLiteral("/d/out/b.txt"))
      .Folder(QStringLiteral("/d/maps"))
      .Cancel(DialogKind::Open)
      .Cancel(DialogKind::Open)
      .Open(QStringLiteral("/e/c.txt"))
      .Cancel(DialogKind::Save);
  CommonDialog d;
  EXPECT_TRUE(d.ShowOpen());
  EXPECT_TRUE(d.ShowSave());
  EXPECT_TRUE(d.ShowFolder(QStringLiteral("选择目录：")));
  EXPECT_FALSE(d.ShowOpen());
  d.SetInitDir(QStringLiteral("/given"));
  EXPECT_FALSE(d.ShowOpen());
  // A folder the caller names wins over the rule, so it is cleared here; otherwise the rule would
  // not be asked.
  d.SetInitDir(QString());
  Rule rule;
  ctl::StartFolderRule* before = ctl::SetStartFolderRule(&rule);
  EXPECT_TRUE(d.ShowOpen());
  EXPECT_FALSE(d.ShowSave());
  // The rule is a local, so the earlier one goes back before it ends.
  ctl::SetStartFolderRule(before);

  ASSERT_EQ(dialogs.Requests().size(), 7u);
  // The first four follow the default rule: nothing used yet, then the folders of a.txt and b.txt,
  // then the chosen folder itself. The last stays /project although /e was used just before,
  // because the installed rule alone decides.
  const char* starts[] = {"", "/d/data", "/d/out", "/d/maps", "/given", "/project", "/project"};
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(dialogs.Requests()[i].initDir, QString::fromUtf8(starts[i])) << i;
  EXPECT_EQ(rule.used, QStringList{QStringLiteral("/e")}) << "a cancelled dialog used no folder";
}

// The platform's open dialog itself: a filter of the system ("GPX文件(*.GPX)")
// shows the files of its extension in any case, under the name as given;
// the patterns it hands on match in any case also where they are matched
// case by case (the desktop's own dialogs on Linux).
TEST(CommonDialog, TheOpenDialogShowsFilesOfTheFilteredExtensionInAnyCase) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The file named gpx has no dot, so even *.* taken literally does not match it, and neither case
  // lists it.
  for (const char* name : {"a.gpx", "b.GPX", "c.Gpx", "d.txt", "gpx"}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  struct Case {
    const char* filter;
    QStringList shown;    // the file names listed
    QStringList filters;  // the filter texts offered
  };
  // A filter name that already shows its pattern is offered unchanged; 文本 has none, so its
  // patterns are added in brackets, with a space for the semicolon.
  const Case cases[] = {
      {"GPX文件(*.GPX)|*.GPX", {"a.gpx", "b.GPX", "c.Gpx"}, {"GPX文件(*.GPX)"}},
      {"文本|*.TXT;*.gpx|所有文件|*.*",
       {"a.gpx", "b.GPX", "c.Gpx", "d.txt"},
       {"文本 (*.TXT *.gpx)", "所有文件 (*.*)"}},
  };
  // Without a responder, ShowOpen brings up the real dialog.
  ctl::DialogResponder* before = ctl::SetDialogResponder(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    QStringList shown, filters, matched;
    // ShowOpen returns only when its modal dialog closes, so this is scheduled first and runs
    // inside it. The locals it refers to are therefore still there.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      for (const QString& filter : dialog->nameFilters()) {
        // Takes the patterns from the last bracket and drops the closing one: 文本 (*.TXT *.gpx)
        // gives *.TXT *.gpx.
        const QString patterns = filter.mid(filter.lastIndexOf('(') + 1).chopped(1);
        for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts)) {
          // This expression is case sensitive, so a.gpx and b.GPX both match only if the pattern
          // itself covers both cases.
          const QRegularExpression glob(QRegularExpression::wildcardToRegularExpression(pattern));
          for (const QString& file : QDir(dir.path()).entryList(QDir::Files))
            if (glob.match(file).hasMatch() && !matched.contains(file)) matched << file;
        }
      }
      auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      if (view && types) {
        // The folder is read in the background.
        QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= c.shown.size(); }, 3000);
        // The wait above ends once enough files are listed; this one lets files that should not be
        // there turn up as well.
        QTest::qWait(100);
        for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
          shown << view->model()->index(i, 0, view->rootIndex()).data().toString();
        for (int i = 0; i < types->count(); ++i) filters << types->itemText(i);
      }
      // Closes the dialog so that ShowOpen can return, with false.
      dialog->reject();
    });
    CommonDialog d;
    d.SetFilter(QString::fromUtf8(c.filter));
    d.SetInitDir(dir.path());
    EXPECT_FALSE(d.ShowOpen());
    // Sorted because the order in the view and the order of matching are not under test.
    shown.sort();
    matched.sort();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(matched, c.shown);
    EXPECT_EQ(filters, c.filters);
  }
  ctl::SetDialogResponder(before);
}
