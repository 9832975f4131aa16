/*
 * Writes the same five texts by three routes (workbook cells, document paragraphs, and table cells
 * filled by replacing markers), has LibreOffice convert the files to PDF, and looks for each
 * expected text in what the PDF prints. The files must be saved before the conversion, which takes
 * all three in one call. Without LibreOffice the test is skipped, not failed.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string_view>

#include "platform/office/Document.h"
#include "platform/office/Workbook.h"
#include "tests/support/LibreOffice.h"

// Texts with rare characters outside the BMP, control characters and a NUL,
// written by both writers: LibreOffice opens every file and prints the text
// around what was dropped, the rare characters whole.

namespace {

using namespace std::literals;

struct Case {
  // Views carry their own length, so a NUL inside a text counts as a character instead of ending
  // it.
  std::u16string_view written, printed;
};
const Case kCases[] = {
    {u"林户张𠮷"sv, u"林户张𠮷"sv},
    {u"小地名𩸽沟"sv, u"小地名𩸽沟"sv},
    {u"四至：东\x01西\x1F南"sv, u"四至：东西南"sv},
    {u"户主甲\0乙丙"sv, u"户主甲乙丙"sv},
    {u"备注\x0E\x1B完"sv, u"备注完"sv},
};

// The size is passed on because fromUtf16 without one stops at the first NUL, and the case with
// the NUL would test nothing.
QString Text(std::u16string_view v) { return QString::fromUtf16(v.data(), qsizetype(v.size())); }

TEST(TextsInLibreOffice, RareAndControlCharactersInWorkbooksAndDocuments) {
  if (!testing_support::HasLibreOffice()) GTEST_SKIP() << "soffice is not installed (scripts/setup installs it)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString book = dir.filePath(QStringLiteral("book.xlsx")), doc = dir.filePath(QStringLiteral("paragraphs.docx")),
                cells = dir.filePath(QStringLiteral("cells.docx"));
  {
    office::Workbook w;
    ASSERT_TRUE(w.New());
    int row = 0;
    // Rows and sheets count from 1, hence the increment before use.
    for (const Case& c : kCases) w.SheetAt(1)->SetText(++row, 1, Text(c.written));
    ASSERT_TRUE(w.SaveAs(book));
    office::Document d;
    ASSERT_TRUE(d.New());
    for (const Case& c : kCases) ASSERT_TRUE(d.AppendParagraph(Text(c.written)));
    ASSERT_TRUE(d.SaveAs(doc));
    // In table cells, and as the replacement of a template's marker.
    office::Document t;
    ASSERT_TRUE(t.New());
    ASSERT_TRUE(t.AppendTable(int(std::size(kCases)), 1, 6000));
    for (int r = 1; r <= int(std::size(kCases)); ++r) {
      ASSERT_TRUE(t.SelectCell(1, r, 1));
      ASSERT_TRUE(t.TypeText(QStringLiteral("【值%1】").arg(r)));
    }
    row = 0;
    // Each marker has its own number and stands in one cell, so exactly one replacement is
    // expected.
    for (const Case& c : kCases) EXPECT_EQ(t.Replace(QStringLiteral("【值%1】").arg(++row), Text(c.written)), 1);
    ASSERT_TRUE(t.SaveAs(cells));
  }
  const QString out = dir.filePath(QStringLiteral("out"));
  ASSERT_TRUE(testing_support::ConvertToPdf({book, doc, cells}, dir.path(), out));
  for (const QString& file : {book, doc, cells}) {
    const QString text = testing_support::ConvertedPdfText(file, out);
    // An empty text is recorded as a failure and the loop goes on, so one unreadable file does not
    // hide the results of the others.
    if (text.isEmpty()) {
      ADD_FAILURE() << file.toStdString() << " was not opened";
      continue;
    }
    for (const Case& c : kCases)
      EXPECT_TRUE(text.contains(Text(c.printed))) << Text(c.printed).toStdString() << " in " << text.toStdString();
  }
}

}  // namespace
