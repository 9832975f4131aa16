/*
 * Drives Document through its editing calls and checks the result in memory, in the file read
 * back, or in the XML of the saved package. Edits go through a current place: a call such as
 * SelectCell, GotoPlace or SetInsertionPoint sets it, and TypeText or InsertPicture then writes
 * there, so the order of these calls matters. Paragraphs count from 0, while tables, rows and
 * columns count from 1.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string_view>

#include "platform/office/Document.h"
#include "platform/office/Package.h"

using office::Document;
using office::RunFormat;

namespace {

// Two runs of different formatting make one paragraph "Hello World".
void Split(Document& d, QTemporaryDir& dir) {
  d.New();
  d.AppendParagraph(QStringLiteral("Hel"), RunFormat::Font(QStringLiteral("宋体"), 0, 1));
  // The typing format is changed between the two pieces of text so that the second does not join
  // the run of the first.
  d.SetTypingFormat({QString(), QString(), 0, 0, -1});
  d.TypeText(QStringLiteral("lo World"));
  EXPECT_TRUE(d.SaveAs(dir.filePath(QStringLiteral("split.docx"))));
}

TEST(Document, FindAndReplaceReachesAcrossRunsAndSurvivesSaving) {
  QTemporaryDir dir;
  Document d;
  ASSERT_TRUE(d.New());
  d.AppendParagraph(QStringLiteral("Hel"), RunFormat::Font(QStringLiteral("宋体"), 0, 1));
  d.SetTypingFormat({QString(), QString(), 0, 0, -1});
  ASSERT_TRUE(d.TypeText(QStringLiteral("lo, Hello")));
  // The paragraph reads "Hello, Hello". The first match begins in one run and ends in the next,
  // the second lies within one run, and both are counted.
  EXPECT_EQ(d.Replace(QStringLiteral("Hello"), QStringLiteral("你好")), 2);
  const QString path = dir.filePath(QStringLiteral("r.docx"));
  ASSERT_TRUE(d.SaveAs(path));
  Document back;
  ASSERT_TRUE(back.Open(path));
  EXPECT_EQ(back.ParagraphText(1), QStringLiteral("你好, 你好"));
}

TEST(Document, PlacesTakeTextInFrontOfTheirMarkSoWritesFollowEachOther) {
  Document d;
  ASSERT_TRUE(d.New());
  d.AppendParagraph(QStringLiteral("户名：（签章）"));
  // Offset 3 lies behind the three characters "户名：" and in front of the bracket.
  d.SetInsertionPoint({1, 3});
  ASSERT_TRUE(d.AddPlace(QStringLiteral("户名")));
  EXPECT_FALSE(d.AddPlace(QStringLiteral("户名")));     // names are unique
  EXPECT_FALSE(d.AddPlace(QStringLiteral("两 字")));    // and one word
  ASSERT_TRUE(d.GotoPlace(QStringLiteral("户名")));
  ASSERT_TRUE(d.TypeText(QStringLiteral("甲")));
  ASSERT_TRUE(d.GotoPlace(QStringLiteral("户名")));
  // Going to the place again lands behind "甲", because the earlier text went in front of the mark.
  // Were the mark to stay ahead of it, the result would read "乙甲".
  ASSERT_TRUE(d.TypeText(QStringLiteral("乙")));
  EXPECT_EQ(d.ParagraphText(1), QStringLiteral("户名：甲乙（签章）"));
  // A Status serves as a truth value in the assertions and also carries the error number and text.
  const office::Status missing = d.GotoPlace(QStringLiteral("面积"));
  EXPECT_EQ(missing.number, office::ErrNotFound);
}

TEST(Document, TypingOverACellLeavesOnlyTheNewTextAndParagraphMarksSplit) {
  Document d;
  ASSERT_TRUE(d.New());
  ASSERT_TRUE(d.AppendTable(3, 2));
  ASSERT_TRUE(d.SelectCell(1, 2, 2));
  ASSERT_TRUE(d.TypeText(QStringLiteral("一\n二")));
  // The line feed makes two paragraphs in the cell, and CellText joins them with a line feed
  // again.
  EXPECT_EQ(d.CellText(1, 2, 2), QStringLiteral("一\n二"));
  // Selecting a cell takes in its whole content, so the next typing replaces both paragraphs.
  ASSERT_TRUE(d.SelectCell(1, 2, 2));
  ASSERT_TRUE(d.TypeText(QStringLiteral("三")));
  EXPECT_EQ(d.CellText(1, 2, 2), QStringLiteral("三"));
  ASSERT_TRUE(d.AppendRow(1));
  EXPECT_EQ(d.RowCount(1), 4);
  EXPECT_EQ(d.CellText(1, 4, 2), QString());
  // The table now has 4 rows and is the only one, so row 5 and table 2 are the first numbers that
  // do not exist.
  EXPECT_EQ(d.SelectCell(1, 5, 1).number, office::ErrNotFound);
  EXPECT_EQ(d.SelectCell(2, 1, 1).number, office::ErrNotFound);
  ASSERT_TRUE(d.DeleteTable(1));
  EXPECT_EQ(d.TableCount(), 0);
}

TEST(Document, SavingIsAtomicAndFailsIntoAMissingFolder) {
  QTemporaryDir dir;
  Document d;
  Split(d, dir);
  const QString path = dir.filePath(QStringLiteral("split.docx"));
  // The bytes of the good file are kept to show that a failed save elsewhere leaves it as it was.
  const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  const office::Status s = d.SaveAs(dir.filePath(QStringLiteral("no/such/folder/x.docx")));
  EXPECT_EQ(s.number, office::ErrFile);
  EXPECT_FALSE(s.text.isEmpty());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  // Hidden files are listed too, so that a temporary with a leading dot would be counted. The one
  // file expected is split.docx.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary left behind
  Document notDoc;
  EXPECT_EQ(notDoc.Open(dir.filePath(QStringLiteral("none.docx"))).number, office::ErrFile);
}

// Typed and replacing text keeps characters outside the BMP whole and loses
// the control characters that XML does not allow (a NUL no longer cuts it).
TEST(Document, TextsKeepCharactersOutsideTheBmpAndLoseOnlyControlCharacters) {
  using namespace std::literals;
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"张𠮷"sv, u"张𠮷"sv},
      {u"前\x01中\x1F后"sv, u"前中后"sv},
      {u"甲\0乙"sv, u"甲乙"sv},
      {u"列\t列\x0B行"sv, u"列\t列\x0B行"sv}};  // tab and line break are the document's own
  auto text = [](std::u16string_view v) { return QString::fromUtf16(v.data(), qsizetype(v.size())); };
  QTemporaryDir dir;
  Document d;
  ASSERT_TRUE(d.New());
  for (const auto& c : cases) ASSERT_TRUE(d.AppendParagraph(text(c.first)));
  ASSERT_TRUE(d.AppendParagraph(QStringLiteral("户主：X")));
  // The replacement text is filtered as typed text is: the \x02 and the NUL go, and "𠮷吉" is left.
  EXPECT_EQ(d.Replace(QStringLiteral("X"), text(u"𠮷\x02吉\0"sv)), 1);
  const QString path = dir.filePath(QStringLiteral("names.docx"));
  ASSERT_TRUE(d.SaveAs(path));

  Document back;
  ASSERT_TRUE(back.Open(path));
  int p = 0;
  // A new document already has paragraph 0, so the first appended text is paragraph 1.
  for (const auto& c : cases) EXPECT_EQ(back.ParagraphText(++p), text(c.second)) << "paragraph " << p;
  EXPECT_EQ(back.ParagraphText(++p), QStringLiteral("户主：𠮷吉"));
}

// A table filled row by row (rows appended, paragraphs split in cells, an
// earlier row written again, a cell of two paragraphs typed over, another
// table deleted) keeps the paragraphs, texts and character positions that
// the same document read afresh has.
TEST(Document, PositionsAfterFillingALongTableAgreeWithTheDocumentReadAfresh) {
  QTemporaryDir dir;
  Document d;
  ASSERT_TRUE(d.New());
  ASSERT_TRUE(d.AppendParagraph(QStringLiteral("目录")));
  ASSERT_TRUE(d.AppendTable(2, 3));
  ASSERT_TRUE(d.AppendTable(1, 1));
  ASSERT_TRUE(d.AppendParagraph(QStringLiteral("完")));
  // The table starts with two rows, so row 2 is filled as it stands and appending begins at row 3.
  // Row 1 stays empty.
  for (int r = 2; r <= 40; ++r) {
    if (r > 2) {
      ASSERT_TRUE(d.AppendRow(1));
    }
    for (int c = 1; c <= 3; ++c) {
      ASSERT_TRUE(d.SelectCell(1, r, c));
      // In rows 7, 14, 21, 28 and 35 the middle cell gets two paragraphs, which pushes everything
      // after it one paragraph further on.
      ASSERT_TRUE(d.TypeText(c == 2 && r % 7 == 0 ? QStringLiteral("甲%1\n乙").arg(r)
                                                   : QStringLiteral("%1-%2").arg(r).arg(c)));
    }
  }
  ASSERT_TRUE(d.SelectCell(1, 3, 1));
  ASSERT_TRUE(d.TypeText(QStringLiteral("再")));
  // This cell held "甲21" and "乙". Typing over it takes a paragraph out in the middle of the table,
  // so positions behind it must move back.
  ASSERT_TRUE(d.SelectCell(1, 21, 2));
  ASSERT_TRUE(d.TypeText(QStringLiteral("一")));
  ASSERT_TRUE(d.DeleteTable(2));
  // Writing to the last row after these changes shows that cells are still found where they now
  // are.
  ASSERT_TRUE(d.SelectCell(1, 40, 3));
  ASSERT_TRUE(d.TypeText(QStringLiteral("末")));
  EXPECT_EQ(d.CellText(1, 3, 1), QStringLiteral("再"));
  EXPECT_EQ(d.CellText(1, 14, 2), QStringLiteral("甲14\n乙"));
  EXPECT_EQ(d.CellText(1, 21, 2), QStringLiteral("一"));
  EXPECT_EQ(d.RowCount(1), 40);
  EXPECT_EQ(d.TableCount(), 1);

  const QString path = dir.filePath(QStringLiteral("long.docx"));
  ASSERT_TRUE(d.SaveAs(path));
  Document back;
  ASSERT_TRUE(back.Open(path));
  // Texts and lengths are compared first, because the loops below take their bounds from the
  // document read back and use them on both.
  ASSERT_EQ(d.Paragraphs(), back.Paragraphs());
  ASSERT_EQ(d.StoryLength(), back.StoryLength());
  for (int p = 0; p < back.ParagraphCount(); ++p) {
    // The end of a paragraph is its last valid position, where a wrong length in any paragraph
    // before it would show.
    const office::Position end{p, back.ParagraphLength(p)};
    ASSERT_EQ(d.CharIndex(end), back.CharIndex(end)) << "paragraph " << p;
  }
  // Every third character index is turned into a position in both documents, then back into an
  // index, so the two conversions must be inverse to each other.
  for (int i = 0; i <= back.StoryLength(); i += 3) {
    ASSERT_EQ(d.PositionAt(i), back.PositionAt(i)) << "character " << i;
    ASSERT_EQ(back.CharIndex(back.PositionAt(i)), i) << "character " << i;
  }
}

}  // namespace

// A picture put into a table cell at its own size is narrowed to the cell,
// its shape kept, so that it does not cover the cells beside it; elsewhere
// it keeps its size.
TEST(Document, PictureInACellIsNoWiderThanTheCell) {
  QTemporaryDir dir;
  QImage img(900, 600, QImage::Format_RGB32);  // 96 dpi: 13500 × 9000 twips
  img.fill(Qt::green);
  img.setDotsPerMeterX(3780);
  img.setDotsPerMeterY(3780);
  const QString png = dir.filePath(QStringLiteral("p.png"));
  ASSERT_TRUE(img.save(png, "PNG"));
  Document d;
  ASSERT_TRUE(d.New());
  ASSERT_TRUE(d.AppendTable(1, 3, 3000));
  ASSERT_TRUE(d.SelectCell(1, 1, 1));
  ASSERT_TRUE(d.InsertPicture(png));
  ASSERT_TRUE(d.AppendParagraph(QString()));
  // The empty paragraph just appended is the last one and lies outside the table, so the second
  // picture has no cell to fit.
  d.SetInsertionPoint({d.ParagraphCount() - 1, 0});
  ASSERT_TRUE(d.InsertPicture(png));
  const QString path = dir.filePath(QStringLiteral("pictures.docx"));
  ASSERT_TRUE(d.SaveAs(path));
  office::Package package;
  ASSERT_TRUE(package.Read(path));
  // The sizes are read from the written XML, where the picture in the cell comes before the one
  // after the table.
  const QString xml = QString::fromUtf8(package.Part("word/document.xml"));
  std::vector<std::pair<qint64, qint64>> extents;
  QRegularExpression re(QStringLiteral("<wp:extent cx=\"(\\d+)\" cy=\"(\\d+)\""));
  for (auto it = re.globalMatch(xml); it.hasNext();) {
    const auto m = it.next();
    extents.emplace_back(m.captured(1).toLongLong(), m.captured(2).toLongLong());
  }
  ASSERT_EQ(extents.size(), 2u);
  // Of the 3000 twips of the column, 2784 are left for the picture. At 635 EMU to the twip that is
  // 1767840 wide, and the 900 by 600 shape makes it 1178560 high, give or take rounding.
  const qint64 room = (3000 - 216) * 635;
  EXPECT_EQ(extents[0].first, room);
  EXPECT_NEAR(extents[0].second, room * 2 / 3, 2);
  // 3780 dots per metre is slightly more than 96 dpi, so the size is only compared to within a
  // thousandth.
  EXPECT_NEAR(extents[1].first, 13500 * 635, 13500 * 635 / 1000) << "outside a table: its own size";
  EXPECT_NEAR(extents[1].second, 9000 * 635, 9000 * 635 / 1000);
}
