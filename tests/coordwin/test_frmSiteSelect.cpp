// The coordinate filter window: lines of a file read into a checked list,
// ranges and single checks, reordering, the checked points saved, and the
// reversed copy and split of coordinate files.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "coordwin/frmSiteSelect.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Ansi.h"
#include "tests/coordwin/CoordWinFixtures.h"
#include "tests/coordwin/WindowShots.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using coordwin_test::Bytes;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

// Turns a UTF-8 literal into the bytes of a coordinate file. Input and expected output both go
// through it, so saved files can be compared byte for byte.
QByteArray Gbk(const char* utf8) { return vb::ansi::Encode(QString::fromUtf8(utf8)); }

// Every test gets a fresh, shown window and its own temporary folder. The helpers turn the list
// and the two range boxes into short texts or number lists, so a check covers the whole visible
// state at once.
class frmSiteSelectTest : public ::testing::Test {
 protected:
  void SetUp() override { w.show(); }
  QString File(const QString& name, const QByteArray& bytes) {
    const QString path = mDir.filePath(name);
    coordwin_test::Put(path, bytes);
    return path;
  }
  QString Path(const QString& name) const { return mDir.filePath(name); }
  // Hidden files are included, so a leftover temporary file or a name starting with a dot would be
  // seen. Sorting by name keeps the order fixed.
  QStringList Names() const { return QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  // Reads a file of lines 1,1 … n,n.
  void ReadPoints(int n) {
    // For n = 3 the file is "1,1\r\n2,2\r\n3,3\r\n". Equal coordinates let a row be recognised by
    // its original number after it has moved.
    QByteArray text;
    for (int i = 1; i <= n; ++i) text += QByteArray::number(i) + ',' + QByteArray::number(i) + "\r\n";
    dialogs.Open(File("p.GPS", text));
    w.Command3->click();
  }
  // The numbers of the checked rows.
  QList<int> Checked() const {
    // Row numbers count from 1, like the entries of the start and end lists, so a result can be
    // compared directly with a range.
    QList<int> rows;
    for (int i = 1; i <= w.ListView1->ListItems().Count(); ++i)
      if (w.ListView1->ListItems().Item(i).Checked()) rows << i;
    return rows;
  }
  // Row i as "number|坐标一|坐标二|分类名称|checked".
  QString Row(int i) const {
    const ctl::ListItem r = w.ListView1->ListItems().Item(i);
    return QStringList{r.Text(), r.SubItems(1), r.SubItems(2), r.SubItems(3), r.Checked() ? "x" : "-"}.join(u'|');
  }
  // A box without a current entry gives "-", so a cleared range reads "-~-" and cannot be mistaken
  // for a number.
  static QString Shown(const QComboBox* c) { return c->currentIndex() < 0 ? QStringLiteral("-") : c->currentText(); }
  QString Range() const { return Shown(w.Combo1) + u'~' + Shown(w.Combo2); }
  static QStringList Entries(const QComboBox* c) {
    QStringList e;
    for (int i = 0; i < c->count(); ++i) e << c->itemText(i);
    return e;
  }
  // The user picks an entry of a start or end list.
  static void Pick(QComboBox* c, int number) {
    // The entry is looked up by its text because the position need not match the number: once the
    // start is 3, the end list begins with 3 at index 0.
    const int i = c->findText(QString::number(number));
    ASSERT_GE(i, 0) << number;
    c->setCurrentIndex(i);
    // Setting the index in code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand.
    Q_EMIT c->activated(i);
  }

  frmSiteSelect w;
  ScriptedResponder answers;
  ScriptedDialogs dialogs;

 private:
  QTemporaryDir mDir;
};

TEST_F(frmSiteSelectTest, EveryLineBecomesACheckedRowAndSavingAtOnceKeepsThePoints) {
  // The lines cover the shapes a row can take: two fields, a Part line, an empty line, a third
  // field as the name, and a fourth field, which is dropped. The empty line still uses up number
  // 3.
  const QString source = File("边界.GPS", Gbk("38450000.5,4500000.25\r\nPart,Part\r\n\r\n116°30',40°15',界桩一\r\n"
                                               "1,2,3,4\r\n"));
  dialogs.Open(source);
  w.Command3->click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择打开文件的位置"));
  EXPECT_EQ(dialogs.Requests()[0].filter, QStringLiteral("所有文件(*.*)|*.*"));
  EXPECT_EQ(w.ListView1->ListItems().Count(), 5);
  EXPECT_EQ(Row(1), QStringLiteral("1|38450000.5|4500000.25||x"));
  EXPECT_EQ(Row(2), QStringLiteral("2|Part|Part||x"));
  EXPECT_EQ(Row(3), QStringLiteral("3||||x"));
  EXPECT_EQ(Row(4), QStringLiteral("4|116°30'|40°15'|界桩一|x"));
  EXPECT_EQ(Row(5), QStringLiteral("5|1|2|3|x"));
  EXPECT_EQ(Range(), QStringLiteral("1~5"));
  EXPECT_EQ(Entries(w.Combo1), QStringList({"1", "2", "3", "4", "5"}));

  // The saved file is a coordinate file of the kept points: the third field
  // goes, an empty row leaves a single comma.
  dialogs.Save(Path("out.GPS"));
  answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
  w.Command2->click();
  EXPECT_EQ(dialogs.Requests()[1].filter, QStringLiteral("GPS文件(*.GPS)|*.GPS"));
  EXPECT_EQ(dialogs.Requests()[1].title, QStringLiteral("请选择保存文件的位置"));
  // Saving writes the first two fields only, so "1,2,3,4" comes out as "1,2" and the name of row 4
  // is gone.
  EXPECT_EQ(Bytes(Path("out.GPS")), Gbk("38450000.5,4500000.25\r\nPart,Part\r\n,\r\n116°30',40°15'\r\n1,2\r\n"));
}

TEST_F(frmSiteSelectTest, StartAndEndChooseARange) {
  ReadPoints(5);
  // Reading has set the range to 1~5. A start of 2 lies before the end, so the end stays at 5.
  Pick(w.Combo1, 2);
  EXPECT_EQ(Range(), QStringLiteral("2~5"));
  Pick(w.Combo2, 4);
  EXPECT_EQ(Checked(), QList<int>({2, 3, 4}));
  // A start after the end moves the end to it.
  Pick(w.Combo1, 5);
  EXPECT_EQ(Range(), QStringLiteral("5~5"));
  EXPECT_EQ(Checked(), QList<int>({5}));

  w.Command8->click();  // 全选
  EXPECT_EQ(Range(), QStringLiteral("1~5"));
  EXPECT_EQ(Checked(), QList<int>({1, 2, 3, 4, 5}));
  // A start before the end keeps the end; the end list starts at the start.
  Pick(w.Combo1, 3);
  EXPECT_EQ(Range(), QStringLiteral("3~5"));
  EXPECT_EQ(Entries(w.Combo2), QStringList({"3", "4", "5"}));
  EXPECT_EQ(Checked(), QList<int>({3, 4, 5}));

  // Without an end shown, the start is taken as the end too.
  w.Command6->click();  // 不选
  EXPECT_EQ(Range(), QStringLiteral("-~-"));
  EXPECT_TRUE(Checked().isEmpty());
  Pick(w.Combo1, 3);
  EXPECT_EQ(Range(), QStringLiteral("3~3"));
  EXPECT_EQ(Checked(), QList<int>({3}));

  w.Command7->click();  // 反选
  // Row 3 alone was checked, so the other four are now. They have a gap at 3 and fit no single
  // range, hence both boxes are cleared.
  EXPECT_EQ(Checked(), QList<int>({1, 2, 4, 5}));
  EXPECT_EQ(Range(), QStringLiteral("-~-"));

  // A box checked by the user leaves the range.
  w.Command8->click();
  const ctl::ListItem row2 = w.ListView1->ListItems().Item(2);
  row2.SetChecked(false);
  // The check was changed by code, so the signal that a user's click would cause is sent by hand.
  // The window answers by clearing the range boxes and leaves the other checks alone.
  Q_EMIT w.ListView1->ItemCheck(row2);
  EXPECT_EQ(Range(), QStringLiteral("-~-"));
  EXPECT_EQ(Checked(), QList<int>({1, 3, 4, 5}));
}

TEST_F(frmSiteSelectTest, ReorderingMovesTextsAndChecksButNotTheNumbers) {
  dialogs.Open(File("p.GPS", "1,1,a\r\n2,2,b\r\n3,3,c\r\n"));
  w.Command3->click();
  // Row "a" is unchecked so that its mark can be followed: wherever "a" goes in the steps below,
  // the "-" has to go too.
  w.ListView1->ListItems().Item(1).SetChecked(false);

  w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(3));
  w.Command10->click();  // up
  EXPECT_EQ(Row(2), QStringLiteral("2|3|3|c|x"));
  EXPECT_EQ(Row(3), QStringLiteral("3|2|2|b|x"));
  // The selection follows the moved row, so a second click carries the same row further up.
  EXPECT_EQ(w.ListView1->SelectedItem().Index(), 2);
  w.Command10->click();
  EXPECT_EQ(Row(1), QStringLiteral("1|3|3|c|x"));
  EXPECT_EQ(Row(2), QStringLiteral("2|1|1|a|-"));
  EXPECT_EQ(w.ListView1->SelectedItem().Index(), 1);
  w.Command10->click();  // at the first row: nothing
  EXPECT_EQ(Row(1), QStringLiteral("1|3|3|c|x"));
  w.ListView1->SetSelectedItem(w.ListView1->ListItems().Item(3));
  w.Command9->click();  // at the last row: nothing
  EXPECT_EQ(Row(3), QStringLiteral("3|2|2|b|x"));

  // The order before this is c, a, b, and reversing gives b, a, c. The numbers 1 to 3 stay in
  // place, and "a" in the middle keeps its missing check.
  w.Command11->click();  // 反序
  EXPECT_EQ(Row(1), QStringLiteral("1|2|2|b|x"));
  EXPECT_EQ(Row(2), QStringLiteral("2|1|1|a|-"));
  EXPECT_EQ(Row(3), QStringLiteral("3|3|3|c|x"));
}

TEST_F(frmSiteSelectTest, SavingNothingCheckedWritesAnEmptyFileAndAFailedSaveKeepsTheOldOne) {
  dialogs.Open(File("p.TXT", "1,1\r\n2,2\r\n"));
  w.Command3->click();
  // With no row checked, saving still asks for a file, writes one of zero bytes and reports
  // success.
  w.Command6->click();
  dialogs.Save(Path("none.TXT"));
  answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
  w.Command2->click();
  // The offered filter follows the extension of the file that was read, here p.TXT; the files read
  // as .GPS elsewhere get the GPS filter.
  EXPECT_EQ(dialogs.Requests().back().filter, QStringLiteral("TXT文件(*.TXT)|*.TXT"));
  EXPECT_EQ(Bytes(Path("none.TXT")), QByteArray());

  // A second folder is locked instead of the fixture's own, which has to stay writable for the
  // other files of the test.
  QTemporaryDir locked;
  const QString old = locked.filePath("old.TXT");
  coordwin_test::Put(old, "9,9\r\n");
  w.Command8->click();
  {
    // The lock lives only in this block, so it is gone before the checks and before the folder is
    // removed.
    ReadOnlyPath ro(locked.path());
    // Without a working lock the save would go through and the test would fail for the wrong
    // reason, so this is checked first.
    ASSERT_TRUE(ro.Made());
    dialogs.Save(old);
    // Two messages come in this order: the question about the existing file, answered with yes,
    // and then the failure.
    answers.Msg(vb::vbYes).Msg(vb::vbOK, QStringLiteral("保存失败！"));  // replace it? yes
    w.Command2->click();
  }
  EXPECT_EQ(Bytes(old), QByteArray("9,9\r\n"));
  // The old file must be the only entry: a failed save may not leave a half-written or temporary
  // file beside it.
  EXPECT_EQ(QDir(locked.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"old.TXT"}));
}

TEST_F(frmSiteSelectTest, AnEmptyFileOrACancelChangesNothing) {
  ReadPoints(3);
  // The two clicks below get an empty file and then a cancel. After both, the three rows and the
  // range 1~3 must still stand.
  dialogs.Open(File("empty.GPS", "")).Cancel(ctl::DialogKind::Open);
  w.Command3->click();
  w.Command3->click();
  EXPECT_EQ(w.ListView1->ListItems().Count(), 3);
  EXPECT_EQ(Range(), QStringLiteral("1~3"));
  // A second file replaces the list.
  dialogs.Open(File("two", "7,7\r\n8,8\r\n"));
  w.Command3->click();
  EXPECT_EQ(w.ListView1->ListItems().Count(), 2);
  EXPECT_EQ(Range(), QStringLiteral("1~2"));
  // A name without extension offers every file.
  dialogs.Save(Path("two.out"));
  answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
  w.Command2->click();
  EXPECT_EQ(dialogs.Requests().back().filter, QStringLiteral("所有文件(*.*)|*.*"));
  EXPECT_EQ(Bytes(Path("two.out")), QByteArray("7,7\r\n8,8\r\n"));
}

TEST_F(frmSiteSelectTest, AReversedCopyLiesBesideTheFile) {
  const QString source = File("边界.GPS", Gbk("1,1\r\n2,2\r\nPart,Part\r\n3,3\r\n4,4\r\n"));
  dialogs.Open(source);
  answers.Msg(vb::vbOK, QStringLiteral("完成！"));
  w.ReverseCoordinateFile();
  // Whole lines change places, so the Part line still separates the same two groups, now in
  // opposite order. The copy keeps the file name behind a prefix.
  EXPECT_EQ(Bytes(Path("倒序坐标_边界.GPS")), QByteArray("4,4\r\n3,3\r\nPart,Part\r\n2,2\r\n1,1\r\n"));
  EXPECT_EQ(Bytes(source), QByteArray("1,1\r\n2,2\r\nPart,Part\r\n3,3\r\n4,4\r\n"));
  // An empty file and a cancel write nothing and say nothing.
  dialogs.Open(File("empty.GPS", "")).Cancel(ctl::DialogKind::Open);
  w.ReverseCoordinateFile();
  w.ReverseCoordinateFile();
  EXPECT_FALSE(QFile::exists(Path("倒序坐标_empty.GPS")));
}

TEST_F(frmSiteSelectTest, SplittingWritesOneFilePerNamedPartInsideTheFolder) {
  // A third field opens a new part, and lines without one belong to the last name seen: three
  // lines go to A and two to the second name. The names themselves are not written.
  dialogs.Open(File("parts.GPS", Gbk("1,1,A\r\n2,2\r\n3,3\r\n4,4,林班/二\r\n5,5\r\n")));
  answers.Msg(vb::vbOK, QStringLiteral("完成！"));
  w.SplitCoordinateFile();
  EXPECT_EQ(Bytes(Path("A.TXT")), QByteArray("1,1\r\n2,2\r\n3,3\r\n"));
  // A name that would lead into a folder stays a file name of the folder.
  EXPECT_EQ(Bytes(Path("林班_二.TXT")), QByteArray("4,4\r\n5,5\r\n"));
  // The full listing shows that the source is still there and that the slash in the name, turned
  // into an underscore, produced no further entry.
  EXPECT_EQ(Names(), QStringList({"A.TXT", "parts.GPS", "林班_二.TXT"}));

  dialogs.Open(File("plain.GPS", "1,1\r\nPart,Part\r\n2,2\r\n"));
  answers.Msg(vb::vbOK, QStringLiteral("完成！"));
  w.SplitCoordinateFile();
  // With no name in the file, all lines go to a file whose name is just the extension. A Part line
  // does not start a new part here; it is copied like the others.
  EXPECT_EQ(Bytes(Path(".TXT")), QByteArray("1,1\r\nPart,Part\r\n2,2\r\n"));
}

TEST_F(frmSiteSelectTest, AFailedSplitWriteIsSaidSo) {
  QTemporaryDir locked;
  const QString source = locked.filePath("parts.GPS");
  coordwin_test::Put(source, "1,1,A\r\n2,2\r\n");
  // The source has to be written before the folder is locked. As ro is declared after locked, it
  // is destroyed first, before the folder is removed.
  ReadOnlyPath ro(locked.path());
  ASSERT_TRUE(ro.Made());
  dialogs.Open(source);
  // The message carries the full path of the file that failed. Splitting puts a line break before
  // the path, while the reversed copy below does not.
  answers.Msg(vb::vbOK, QStringLiteral("写入失败：\n") + locked.filePath("A.TXT"));
  w.SplitCoordinateFile();
  dialogs.Open(source);
  answers.Msg(vb::vbOK, QStringLiteral("写入失败：") + locked.filePath("倒序坐标_parts.GPS"));
  w.ReverseCoordinateFile();
}

TEST_F(frmSiteSelectTest, Screenshot) {
  dialogs.Open(File("p.GPS", Gbk("38450000.5,4500000.25,界桩一\r\n38450100,4500000\r\nPart,Part\r\n"
                                  "38450100,4500100\r\n")));
  w.Command3->click();
  // One unchecked row makes the picture show both states of the check box.
  w.ListView1->ListItems().Item(2).SetChecked(false);
  EXPECT_FALSE(coordwin_test::SaveShot(&w, QStringLiteral("frmSiteSelect")).isEmpty());
}

// Does without the fixture, because that one holds a window of its own, while ShowForm creates and
// remembers the window itself.
TEST(frmSiteSelectShow, ShowFormKeepsOneWindowAndClosingForgetsIt) {
  // A QPointer turns null when its object is deleted, which is how the closing is noticed further
  // down.
  QPointer<frmSiteSelect> shown = frmSiteSelect::ShowForm(nullptr);
  EXPECT_EQ(frmSiteSelect::ShowForm(nullptr), shown.data());
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->windowTitle(), QStringLiteral("坐标筛选"));
  shown->Command1->click();  // 返回
  // No event loop runs in the test, so a deletion that was put off would stay pending. Sending the
  // posted events carries it out now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shown.isNull());
  frmSiteSelect* again = frmSiteSelect::ShowForm(nullptr);
  EXPECT_EQ(again->ListView1->ListItems().Count(), 0);
  // This window was not closed through its button, so it is deleted here and does not stay on for
  // later tests.
  delete again;
}

}  // namespace
