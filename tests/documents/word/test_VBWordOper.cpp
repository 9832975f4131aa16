/*
 * Drives VBWordOper against a small document that Template builds with office::Document and saves
 * in a temporary folder. The tests open that file, move the insertion point, type or select, then
 * compare the paragraphs and selection held by the writer, or the file read back from disk. Calls
 * report through their return value, which tests as true on success and carries an error number
 * otherwise. Message boxes are scripted and the shell handler is replaced where a test would reach
 * them.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "documents/word/VBWordOper.h"
#include "platform/win/Shell.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// A template of three lines; line 2 has places at its start, 3 characters
// in and at its end.
QString Template(QTemporaryDir& dir) {
  office::Document t;
  t.New();
  t.TypeText(QStringLiteral("标题"));
  t.AppendParagraph(QStringLiteral("姓名：，年龄："));
  // Positions are zero-based {paragraph, character}, so {1, 3} falls just after "姓名：" and {1, 7}
  // is the end of the seven-character line.
  t.SetInsertionPoint({1, 0});
  t.AddPlace(QStringLiteral("行首"));
  t.SetInsertionPoint({1, 3});
  t.AddPlace(QStringLiteral("姓名"));
  t.SetInsertionPoint({1, 7});
  t.AddPlace(QStringLiteral("年龄"));
  t.AppendParagraph(QStringLiteral("第三行"));
  const QString path = dir.filePath(QStringLiteral("t.docx"));
  EXPECT_TRUE(t.SaveAs(path));
  return path;
}

TEST(VBWordOper, TheWritersLinesAndCharactersLandOnTheTemplatesPlaces) {
  QTemporaryDir dir;
  VBWordOper w;
  // The template's places are where the paper form's line 5 has them.
  w.SetPlaces({{5, 0, QStringLiteral("行首")}, {5, 12, QStringLiteral("姓名")},
               {5, VBWordOper::LineEnd, QStringLiteral("年龄")}});
  ASSERT_TRUE(w.OpenDoc(Template(dir)));
  w.GotoLine(5);
  // The paragraph is shorter than 12 characters; the entry {5, 12} sends the move to the place 姓名
  // instead.
  ASSERT_TRUE(w.MoveRight(12));
  ASSERT_TRUE(w.AddText(QStringLiteral("张三")));
  w.GotoLine(5);
  ASSERT_TRUE(w.MoveToCurrentLineEnd());
  // This place still follows "年龄：" although 张三 was typed earlier in the same paragraph.
  ASSERT_TRUE(w.AddText(QStringLiteral("40")));
  // Without an entry a line is a paragraph.
  w.GotoLine(3);
  ASSERT_TRUE(w.MoveRight(2));
  ASSERT_TRUE(w.AddText(QStringLiteral("-")));
  w.GotoLine(99);  // past the end: no error, the end of the document
  ASSERT_TRUE(w.AddText(QStringLiteral("尾")));
  EXPECT_EQ(w.Application1->Paragraphs(),
            (QStringList{QStringLiteral("标题"), QStringLiteral("姓名：张三，年龄：40"), QStringLiteral("第三-行尾")}));
}

TEST(VBWordOper, SelectionsMoveAndDeleteAsTheWordProcessorsDo) {
  QTemporaryDir dir;
  VBWordOper w;
  ASSERT_TRUE(w.OpenDoc(Template(dir)));
  testing_support::ScriptedResponder boxes;
  boxes.Msg(vb::vbOK, QStringLiteral("第0个字符至第0个字符"));
  ASSERT_TRUE(w.DisplaySelectionStartAndEnd());
  w.GotoLine(2);
  ASSERT_TRUE(w.SelectCurrentLine());
  EXPECT_EQ(w.Selection1->SelectionText(), QStringLiteral("姓名：，年龄："));
  // The paragraph goes with its mark, so no empty line stays between the other two.
  ASSERT_TRUE(w.DeleteCurrentParagraph());
  EXPECT_EQ(w.Application1->Paragraphs(), (QStringList{QStringLiteral("标题"), QStringLiteral("第三行")}));
  ASSERT_TRUE(w.SelectDocAll());
  EXPECT_EQ(w.Selection1->SelectionText(), QStringLiteral("标题\r第三行"));
}

TEST(VBWordOper, FailuresReachTheCallerAndMissingPicturesAreIgnored) {
  QTemporaryDir dir;
  VBWordOper w;
  EXPECT_EQ(w.AddText(QStringLiteral("x")).number, office::ErrNoDocument);  // before any document
  EXPECT_EQ(w.OpenDoc(dir.filePath(QStringLiteral("none.docx"))).number, office::ErrFile);
  ASSERT_TRUE(w.OpenDoc(Template(dir)));
  // The template has no table, so table 1 cannot be found.
  EXPECT_EQ(w.AddTextToTable(QStringLiteral("x"), 1, 1, 1).number, office::ErrNotFound);
  EXPECT_TRUE(w.AddPicture(dir.filePath(QStringLiteral("missing.png"))));
  EXPECT_FALSE(w.AddText(QStringLiteral("x"), true, QStringLiteral("宋体"), 12, 0, 0, 7));  // no such alignment
}

TEST(VBWordOper, AVisibleDocumentIsSavedAndOpenedWhenTheWriterIsDone) {
  QTemporaryDir dir;
  QList<QUrl> opened;
  const win::ShellHandler before = win::SetShellHandler([&](const QUrl& u) {
    opened << u;
    return true;
  });
  const QString path = Template(dir);
  {
    // The inner scope ends the writer while the recording handler is still installed, since the
    // document is opened only then.
    VBWordOper w;
    ASSERT_TRUE(w.OpenDoc(path));
    ASSERT_TRUE(w.SetVisible(true));
    // Nothing has moved the insertion point since opening, so the text lands before 标题.
    ASSERT_TRUE(w.AddText(QStringLiteral("已填")));  // typing goes on after showing
    EXPECT_TRUE(opened.isEmpty());
  }
  win::SetShellHandler(before);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toLocalFile(), QFileInfo(path).absoluteFilePath());
  office::Document back;
  ASSERT_TRUE(back.Open(path));
  EXPECT_EQ(back.ParagraphText(0), QStringLiteral("已填标题"));
}

}  // namespace
