/*
 * Runs the dialog wrapper against scripted answers instead of real windows, and checks both what
 * each call returns and what it asked the desktop for. A test queues its answers on a
 * ScriptedDialogs object, makes the calls, then reads Requests() in call order, so the answers
 * have to be queued before the call that uses them. The listing calls FileDialog, DirDialog and
 * SearchDir need no script: they read a real temporary folder tree built by the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/VBDialog.h"
#include "tests/support/ScriptedDialogs.h"

using ctl::DialogKind;
using testing_support::ScriptedDialogs;

TEST(VBDialog, FilterTextFromNameAndExtension) {
  struct Case { bool save; QString name, ext, filter, expected; };
  // An empty filter is built from name and extension, with the extension's case kept: "坐标文件" and
  // "TXT" give "坐标文件(*.TXT)|*.TXT". Without an extension the name alone is the filter, and a
  // filter passed in wins over both.
  const Case cases[] = {
      {false, "坐标文件", "TXT", "", "坐标文件(*.TXT)|*.TXT"},
      {false, "Excel文档", "xls", "", "Excel文档(*.xls)|*.xls"},
      {true, "Excel文档", "xls", "", "Excel文档(*.xls)|*.xls"},
      {true, "工程目录", "", "", "工程目录"},
      {false, "x", "y", "图片|*.bmp;*.jpg", "图片|*.bmp;*.jpg"},
  };
  for (const Case& c : cases) {
    // A new script for each case, so that Requests() holds one entry and index 0 is this case's.
    ScriptedDialogs dialogs;
    dialogs.Cancel(c.save ? DialogKind::Save : DialogKind::Open);
    if (c.save)
      myVBDialog().SaveDialog(c.name, c.ext, c.filter, "标题", 2, "/tmp", "");
    else
      myVBDialog().OpenDialog(c.name, c.ext, c.filter, "标题", 2, "/tmp", "");
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const ctl::DialogRequest& r = dialogs.Requests()[0];
    EXPECT_EQ(r.filter, c.expected);
    EXPECT_EQ(r.title, QStringLiteral("标题"));
    // The index goes through unchanged, even where the built filter has one entry.
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.initDir, QStringLiteral("/tmp"));
  }
}

TEST(VBDialog, EveryDialogGivesItsEmptyResultOnCancel) {
  ScriptedDialogs dialogs;
  // Two Open answers, since OpenDialog and OpenDialogMore each use one up.
  dialogs.Cancel(DialogKind::Open).Cancel(DialogKind::Open).Cancel(DialogKind::Save)
      .Cancel(DialogKind::Color).Cancel(DialogKind::Folder).Cancel(DialogKind::Font);
  VBDialog d;
  EXPECT_EQ(d.OpenDialog("文本", "txt", "", "", 1, "", "a.txt"), QString());
  EXPECT_TRUE(d.OpenDialogMore("文本", "txt", "", "", 1, "", "").isEmpty());
  EXPECT_EQ(d.SaveDialog("文本", "txt", "", "", 1, "", "a.txt"), QString());
  bool cancelled = false;
  EXPECT_EQ(d.ColorDialog(255, &cancelled), 0);
  EXPECT_TRUE(cancelled);
  // No separator is added to a cancelled choice, so it stays apart from a real folder.
  EXPECT_EQ(d.PathDialog(nullptr), QString());
  // The font of the arguments comes back, so a caller applying it changes nothing.
  QFont f = d.FontDialog("黑体", 255, 12, true, false, true, false, &cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(f.family(), QStringLiteral("黑体"));
  EXPECT_DOUBLE_EQ(f.pointSizeF(), 12);
  EXPECT_TRUE(f.italic());
  EXPECT_FALSE(f.bold());
  EXPECT_TRUE(f.underline());
  EXPECT_EQ(d.ForeColor(), 255);
}

TEST(VBDialog, ColourBlackIsToldFromCancel) {
  ScriptedDialogs dialogs;
  dialogs.Color(0).Color(65280);
  // Starts as true, so the false below has to come from the call. Chosen black and a cancel both
  // return 0, and the flag alone tells them apart.
  bool cancelled = true;
  EXPECT_EQ(myVBDialog().ColorDialog(255, &cancelled), 0);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(myVBDialog().ColorDialog(255), 65280);
  EXPECT_EQ(dialogs.Requests()[0].color, 255);
  EXPECT_EQ(dialogs.Requests()[0].flags, 0);
}

TEST(VBDialog, OpenAndSaveResults) {
  ScriptedDialogs dialogs;
  dialogs.Open(QStringLiteral("/d/data/a.txt"))       // the proposed path accepted unchanged
      .Open(QStringLiteral("  /d/data/b.txt "))       // blanks removed
      .Save(QStringLiteral("/d/out/新.xls"));
  VBDialog d;
  // An answer equal to the proposed path comes back empty, which the caller sees just like a
  // cancel.
  EXPECT_EQ(d.OpenDialog("", "", "文本|*.txt", "", 1, "", "/d/data/a.txt"), QString());
  EXPECT_EQ(d.OpenDialog("", "", "文本|*.txt", "", 1, "", "a.txt"), QStringLiteral("/d/data/b.txt"));
  EXPECT_EQ(d.SaveDialog("Excel文档", "xls", "", "", 1, "", "新.xls"), QStringLiteral("/d/out/新.xls"));
}

TEST(VBDialog, SeveralFilesAndEachCallStartsFromDefaults) {
  ScriptedDialogs dialogs;
  dialogs.Open(QStringList{"/d/data/1.txt", "/d/data/2.txt", "/d/data/3.txt"})
      .Open(QStringList{"/d/data/1.txt"})
      .Open(QStringLiteral("/d/data/9.txt"));
  // One object serves the three calls: the multi-select switch and flags of the first two must not
  // carry over into the plain OpenDialog.
  VBDialog d;
  EXPECT_EQ(d.OpenDialogMore("文本", "txt", "", "", 1, "", ""),
            (QStringList{"/d/data/1.txt", "/d/data/2.txt", "/d/data/3.txt"}));
  EXPECT_EQ(d.OpenDialogMore("文本", "txt", "", "", 1, "", ""), QStringList{"/d/data/1.txt"});
  EXPECT_EQ(d.OpenDialog("文本", "txt", "", "", 1, "", ""), QStringLiteral("/d/data/9.txt"));
  const auto& r = dialogs.Requests();
  EXPECT_TRUE(r[0].multiSelect);
  EXPECT_EQ(r[0].flags, 0x80200);
  EXPECT_TRUE(r[1].multiSelect);
  EXPECT_FALSE(r[2].multiSelect);
  EXPECT_EQ(r[2].flags, 0);
}

TEST(VBDialog, FontDialogReturnsTheChoiceAndItsColour) {
  ScriptedDialogs dialogs;
  // The switches are not in FontDialog's order: here the first and fourth come back as bold and
  // strike-out, while FontDialog's first and third are italic and underline.
  dialogs.Font("宋体", 9, true, false, false, true, 16711680);
  VBDialog d;
  QFont f = d.FontDialog("黑体", 0, 12, false, false, false, false);
  EXPECT_EQ(f.family(), QStringLiteral("宋体"));
  EXPECT_DOUBLE_EQ(f.pointSizeF(), 9);
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(f.strikeOut());
  // A QFont holds no colour, so it is read from the same object after the call.
  EXPECT_EQ(d.ForeColor(), 16711680);
  EXPECT_EQ(dialogs.Requests()[0].flags, 259);
  EXPECT_EQ(dialogs.Requests()[0].fontName, QStringLiteral("黑体"));
}

TEST(VBDialog, PathDialogEndsWithASeparator) {
  ScriptedDialogs dialogs;
  dialogs.Folder("D:/").Folder("/home/x/data").Folder("/home/x/data/");
  VBDialog d;
  EXPECT_EQ(d.PathDialog(nullptr), QStringLiteral("D:/"));
  // A missing separator is added, one already there is not doubled.
  EXPECT_EQ(d.PathDialog(nullptr), QStringLiteral("/home/x/data/"));
  EXPECT_EQ(d.PathDialog(nullptr), QStringLiteral("/home/x/data/"));
  EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("选择目录："));
}

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path();
    for (const char* f : {"b.PRJ", "a.prj", "c.txt", "README", ".hidden.prj", "sub1/x.prj"}) Touch(f);
    for (const char* d : {"sub1/deep", "sub2", "Sub0"}) QDir(root).mkpath(d);
  }
  // QFile does not create missing folders, so the parent comes first; "sub1/x.prj" makes sub1 this
  // way.
  void Touch(const QString& rel) {
    QDir(root).mkpath(QFileInfo(root + "/" + rel).path());
    QFile f(root + "/" + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QTemporaryDir tmp;
  QString root;
};

TEST_F(Folder, FileDialogListsMatchingNamesSortedWithoutHidden) {
  VBDialog d;
  // Matching ignores case, and sub1/x.prj is absent because subfolders are not entered.
  EXPECT_EQ(d.FileDialog("*.prj", root), (QStringList{"a.prj", "b.PRJ"}));
  // "*.*" also takes README, which has no dot. Sorting ignores case too, or README would come
  // first.
  EXPECT_EQ(d.FileDialog("*.*", root), (QStringList{"a.prj", "b.PRJ", "c.txt", "README"}));
  EXPECT_EQ(d.FileDialog("*.txt;*.prj", root), (QStringList{"a.prj", "b.PRJ", "c.txt"}));
  EXPECT_TRUE(d.FileDialog("*.shp", root).isEmpty());
  EXPECT_TRUE(d.FileDialog("*.*", root + "/无此目录").isEmpty());
}

TEST_F(Folder, DirDialogAndSearchDirWalkSubfoldersInOrder) {
  VBDialog d;
  QString path = root;
  bool ok = false;
  EXPECT_EQ(d.DirDialog(path, &ok), (QStringList{root + "/Sub0", root + "/sub1", root + "/sub2"}));
  EXPECT_TRUE(ok);
  // The path is changed in place: it gains the closing separator.
  EXPECT_EQ(path, root + "/");
  QString again = root;
  const QStringList all = d.SearchDir(again, {});
  // Level by level: sub1/deep comes after sub2, not straight after its parent.
  EXPECT_EQ(all, (QStringList{root + "/Sub0", root + "/sub1", root + "/sub2", root + "/sub1/deep"}));
  QString missing = root + "/无此目录";
  d.DirDialog(missing, &ok);
  EXPECT_FALSE(ok);
}
