#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/office/Document.h"
#include "platform/office/Package.h"
#include "platform/office/Workbook.h"
#include "tests/support/ZipBomb.h"

// A workbook or document whose parts would unpack beyond the reader's limits
// is refused with the reason before anything is unpacked; real workbooks of a
// county's size open.

namespace {

// The peak of the process's resident memory in KiB since the last reset.
qint64 PeakKiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
  return -1;
}
void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

TEST(Package, ZipBombsAreRefusedWithTheReasonAndNothingUnpacked) {
  struct Case {
    zip_uint64_t mib;
    const char* reason;
  } const cases[] = {
      {1024, "解压后有1024 MB，超过512 MB，不予读取"},  // beyond the size of a part
      {64, "压缩比高达1\\d\\d\\d:1，不像正常的文档，不予读取"},  // a size that passes, at a ratio no sheet has
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    const QString path = dir.filePath(QStringLiteral("bomb%1.xlsx").arg(c.mib));
    ASSERT_TRUE(testing_support::WriteZipBomb(path, c.mib));
    ASSERT_LT(QFile(path).size(), qint64(c.mib) << 11) << "the bomb is about a thousandth of its size";
    const QRegularExpression reason(
        QLatin1Char('^') + QRegularExpression::escape(QStringLiteral("文件 %1 中的 xl/worksheets/sheet1.xml ").arg(path)) +
        QString::fromUtf8(c.reason) + QLatin1Char('$'));
    ResetPeak();
    const qint64 before = PeakKiB();
    office::Workbook book;
    const office::Status s = book.Open(path);
    EXPECT_EQ(s.number, office::ErrFormat);
    EXPECT_TRUE(reason.match(s.text).hasMatch()) << s.text.toStdString();
    EXPECT_FALSE(book.IsOpen());
    office::Document doc;  // the same reader under documents
    EXPECT_TRUE(reason.match(doc.Open(path).text).hasMatch());
    if (before >= 0) {
      EXPECT_LT(PeakKiB() - before, 16 * 1024) << "KiB more at the peak for " << c.mib << " MiB";
    }
  }
}

// 50,000 rows of six columns unpack to more than the size from which the
// ratio counts, and compress far below the limit.
TEST(Package, AWorkbookOfFiftyThousandRowsOpens) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("large.xlsx"));
  {
    office::Workbook w;
    ASSERT_TRUE(w.New());
    office::Sheet* s = w.SheetAt(1);
    QRandomGenerator random(7);
    for (int r = 1; r <= 50000; ++r) {
      s->SetText(r, 1, QStringLiteral("编号%1").arg(r));
      s->SetNumber(r, 2, r % 40 + 1);
      for (int c = 3; c <= 5; ++c) s->SetNumber(r, c, 4000000 + random.bounded(100000.0));
      s->SetText(r, 6, QStringLiteral("红山镇一村"));
    }
    ASSERT_TRUE(w.SaveAs(path));
  }
  office::Package parts;
  ASSERT_TRUE(parts.Read(path));
  EXPECT_GT(quint64(parts.Part("xl/worksheets/sheet1.xml").size()), office::Package::kRatioFrom);
  office::Workbook back;
  const office::Status s = back.Open(path);
  ASSERT_TRUE(s) << s.text.toStdString();
  EXPECT_EQ(back.SheetAt(1)->MaxRow(), 50000);
  EXPECT_EQ(back.SheetAt(1)->Text(50000, 1), QStringLiteral("编号50000"));
}

// Rows streamed to a sheet keep memory flat: 300,000 rows of six cells
// (about 600 MB in the cell model) are written within a few MB, and the
// saved part holds every row.
TEST(Package, AStreamedSheetOfThreeHundredThousandRowsIsWrittenInFlatMemory) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("streamed.xlsx"));
  constexpr int kRows = 300000;
  {
    office::Workbook w;
    ASSERT_TRUE(w.New());
    w.SheetAt(1)->SetText(1, 1, QStringLiteral("编号"));
    office::RowStream* rows = w.StreamRows(1);
    ASSERT_NE(rows, nullptr);
    office::CellStyle text;
    text.numberFormat = QStringLiteral("@");
    text.borderLeft = text.borderRight = text.borderTop = text.borderBottom = true;
    const int style = rows->Style(text);
    QRandomGenerator random(7);
    ResetPeak();
    const qint64 before = PeakKiB();
    for (int r = 2; r <= kRows + 1; ++r) {
      rows->BeginRow(r);
      rows->Text(1, QStringLiteral("编号%1").arg(r), style);
      rows->Number(2, r % 40 + 1, style);
      for (int c = 3; c <= 5; ++c) rows->Text(c, QString::number(4000000 + random.bounded(100000.0), 'f', 2), style);
      rows->Styled(6, style);
      ASSERT_TRUE(rows->EndRow());
    }
    ASSERT_TRUE(w.SaveAs(path));
    if (before > 0) {
      EXPECT_LT(PeakKiB() - before, 64 * 1024) << "KiB more at the peak";
    }
  }
  // The part itself (the cell model of so many rows is what the stream
  // avoids): every row once, in order, up to the last.
  office::Package parts;
  ASSERT_TRUE(parts.Read(path));
  const QByteArray sheet = parts.Part("xl/worksheets/sheet1.xml");
  EXPECT_EQ(sheet.count("<row "), kRows + 1);
  const qsizetype last = sheet.lastIndexOf("<row r=\"");
  EXPECT_TRUE(sheet.mid(last).startsWith("<row r=\"" + QByteArray::number(kRows + 1) + "\">"));
  EXPECT_TRUE(sheet.mid(last).contains(QStringLiteral("编号%1").arg(kRows + 1).toUtf8()));
  EXPECT_TRUE(sheet.endsWith("</worksheet>"));
}

// A part from a file takes its head, the bytes of the range of the file
// asked for (the whole file by default) and its tail; a range past the
// file's end fails the write.
TEST(Package, APartFromAFileTakesTheRangeAskedFor) {
  QTemporaryDir dir;
  const QString scratch = dir.filePath(QStringLiteral("scratch"));
  {
    QFile f(scratch);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
  }
  const struct {
    qint64 offset, length;
    const char* part;  // nullptr: the write fails
  } cases[] = {{0, -1, "<0123456789>"}, {2, 3, "<234>"}, {7, -1, "<789>"},
               {10, 0, "<>"},           {8, 3, nullptr}, {11, -1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
    office::Package pk;
    pk.SetPart("a.xml", "first");
    pk.SetPartFromFile("b.xml", "<", scratch, ">", c.offset, c.length);
    const QString path = dir.filePath(QStringLiteral("p.zip"));
    QFile::remove(path);
    const office::Status written = pk.Write(path);
    if (!c.part) {
      EXPECT_FALSE(written);
      EXPECT_FALSE(QFile::exists(path));
      continue;
    }
    ASSERT_TRUE(written) << written.text.toStdString();
    office::Package back;
    ASSERT_TRUE(back.Read(path));
    EXPECT_EQ(back.Part("b.xml"), QByteArray(c.part));
    EXPECT_EQ(back.Part("a.xml"), QByteArray("first"));
  }
}

}  // namespace

namespace {

// A small file `name` in `dir`, last changed `age` seconds ago.
void Leave(const QDir& dir, const QString& name, qint64 age) {
  QFile f(dir.filePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("PK");
  ASSERT_TRUE(f.flush());
  ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
}

}  // namespace

// A write into a folder removes the temporary files that killed writes left
// there, and only those: files of another pattern, a file of a writer that
// still runs (it holds the reserved name's lock) and one changed within the
// minute stay.
TEST(Package, AWriteRemovesWhatKilledWritesLeftInItsFolder) {
  QTemporaryDir tmp;
  const QDir dir(tmp.path());
  const qint64 hours = 2 * 3600;
  const QStringList gone{QStringLiteral(".报告.docx.Ab12Cd"), QStringLiteral(".报告.docx.Ab12Cd.Zz9Yx8"),
                         QStringLiteral(".清册.xlsx.QwErTy")};
  const QStringList kept{QStringLiteral(".活.docx.LiVe01"),   QStringLiteral(".活.docx.LiVe01.Zz9Yx8"),
                         QStringLiteral(".新.docx.FrEsH1"),   QStringLiteral(".笔记.docx.bak"),
                         QStringLiteral("报告.docx.Ab12Cd"),  QStringLiteral(".报告.doc.Ab12Cd"),
                         QStringLiteral(".报告.docx.Ab12Cd.x")};
  for (const QString& name : gone + kept)
    ASSERT_NO_FATAL_FAILURE(Leave(dir, name, name.startsWith(QStringLiteral(".新")) ? 5 : hours));
  // The running writer of ".活.docx.LiVe01".
  const int live = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".活.docx.LiVe01"))).constData(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  office::Package package;
  package.SetPart("[Content_Types].xml", QByteArray("<Types/>"));
  ASSERT_TRUE(package.Write(dir.filePath(QStringLiteral("输出.docx"))).ok());
  ::close(live);
  QStringList expected = kept + QStringList{QStringLiteral("输出.docx")};
  expected.sort();
  QStringList actual = dir.entryList(QDir::Files | QDir::Hidden);
  actual.sort();
  EXPECT_EQ(actual, expected);
}
