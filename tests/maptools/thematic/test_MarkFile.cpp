// The mark file: the bytes written for a list of marks (GBK, eleven fields,
// CR LF after every line, the empty list as CR LF alone), the marks read
// back from them, the lines that are no mark, and files that do not read.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "maptools/thematic/MarkFile.h"
#include "platform/vb/Ansi.h"
#include "tests/maptools/thematic/MarksTestFiles.h"
#include "tests/support/ReadOnlyPath.h"

namespace {

// The arguments are not in the order of the file's fields: here the size stands before bold and
// italic, in a line it follows them. So (9, true, false, false, false, 0) is written as
// True,False,9,False,False,0.
MapMark Mark(const QString& text, double x, double y, int color, const QString& face, double size,
             bool bold, bool italic, bool underline, bool strike, double rotation) {
  MapMark m;
  m.text = text;
  m.point = mo::Point(x, y);
  m.symbol.SetColor(color);
  // The font is a copy, so the changes reach the symbol only through SetFont below.
  QFont f = m.symbol.Font();
  f.setFamily(face);
  f.setPointSizeF(size);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setStrikeOut(strike);
  m.symbol.SetFont(f);
  m.symbol.SetRotation(rotation);
  return m;
}

// Every test gets a temporary folder of its own, removed with the fixture, so file names may
// repeat between tests.
class MarkFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  QTemporaryDir dir;
};

}  // namespace

// Coordinates carry up to fifteen significant digits and no exponent: 1/3 becomes
// 0.333333333333333 and 2e6 becomes 2000000. The size is shorter, 12.34567 giving 12.3457. Text
// and font name may hold spaces, the text may be empty, and a negative colour keeps its sign.
TEST_F(MarkFileTest, MarksAreWrittenAsGbkLinesOfElevenFieldsAndReadBackTheSame) {
  struct Case {
    MapMark mark;
    const char* line;
  };
  const Case cases[] = {
      // The worked example of the format.
      {Mark("A", 12.5, 300, 255, "宋体", 9, true, false, false, false, 0),
       "A,12.5,300,255,宋体,True,False,9,False,False,0"},
      {Mark("林区一号", 4512345.6789012, -0.125, 16711680, "黑体", 10.5, false, true, true, true, 270),
       "林区一号,4512345.6789012,-0.125,16711680,黑体,False,True,10.5,True,True,270"},
      {Mark("", 1.0 / 3, 2e6, -2147483640, "Noto Sans CJK SC", 12.34567, false, false, false, false, -4.75),
       ",0.333333333333333,2000000,-2147483640,Noto Sans CJK SC,False,False,12.3457,False,False,-4.75"},
      {Mark("嘎查村 界桩", 39500000.25, 4400000.5, 65280, "楷体", 72, true, true, false, true, 359.5),
       "嘎查村 界桩,39500000.25,4400000.5,65280,楷体,True,True,72,False,True,359.5"},
  };
  std::vector<MapMark> marks;
  QByteArray expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(MarkFile::MarkLine(c.mark), QString::fromUtf8(c.line));
    marks.push_back(c.mark);
    // The last line gets its CR LF like the others, so the file ends with one.
    expected += vb::ansi::Encode(QString::fromUtf8(c.line)) + "\r\n";
  }
  ASSERT_TRUE(MarkFile::WriteMarkFile(Path("a.BJ"), MarkFile::MarkLines(marks)));
  const QByteArray written = Bytes(Path("a.BJ"));
  EXPECT_EQ(written, expected);
  // The expected bytes above come from the program's own encoder; these literal ones pin the
  // encoding independently of it.
  EXPECT_TRUE(written.contains("\xC1\xD6\xC7\xF8")) << "林区 in GBK";

  // Set to something first, so that the check below proves a good read clears it.
  QString failure = QStringLiteral("unset");
  const QStringList lines = MarkFile::ReadMarkFile(Path("a.BJ"), &failure);
  EXPECT_EQ(failure, QString());
  std::vector<MapMark> back;
  EXPECT_EQ(MarkFile::LoadMarks(lines, back), 4);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[1].text, QStringLiteral("林区一号"));
  // Exact equality holds because 4512345.6789012 has fourteen significant digits, within the
  // fifteen that are written.
  EXPECT_EQ(back[1].point.X(), 4512345.6789012);
  EXPECT_EQ(back[1].symbol.Color(), 16711680);
  EXPECT_EQ(back[1].symbol.Font().family(), QStringLiteral("黑体"));
  EXPECT_EQ(back[1].symbol.Font().pointSizeF(), 10.5);
  EXPECT_TRUE(back[1].symbol.Font().italic() && back[1].symbol.Font().underline() &&
              back[1].symbol.Font().strikeOut() && !back[1].symbol.Font().bold());
  EXPECT_EQ(back[1].symbol.Rotation(), 270);
  EXPECT_EQ(back[2].symbol.Color(), -2147483640);
  // Values rounded by the first save, such as 1/3 and the size 12.34567, must come out as the same
  // text again, so that repeated saving does not drift.
  ASSERT_TRUE(MarkFile::WriteMarkFile(Path("b.BJ"), MarkFile::MarkLines(back)));
  EXPECT_EQ(Bytes(Path("b.BJ")), written) << "saved again, byte for byte";
}

TEST_F(MarkFileTest, AnEmptyListIsTheTwoBytesCrLfAndReadsAsNoMark) {
  ASSERT_TRUE(MarkFile::WriteMarkFile(Path("e.BJ"), {}));
  EXPECT_EQ(Bytes(Path("e.BJ")), QByteArray("\r\n"));
  // A mark stands in the list beforehand to show that a file without marks leaves the list alone
  // and does not empty it.
  std::vector<MapMark> list{Mark("留", 1, 2, 0, "宋体", 9, false, false, false, false, 0)};
  EXPECT_EQ(MarkFile::LoadMarks(MarkFile::ReadMarkFile(Path("e.BJ")), list), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].text, QStringLiteral("留"));
}

TEST_F(MarkFileTest, ATextOrFontNameWithACommaComesBackThroughASaveAndAnOpen) {
  struct Case {
    const char* text;
    const char* face;
    const char* line;  // as written
  } cases[] = {
      {"甲,乙", "宋体", "甲\\,乙,1,2,0,宋体,False,False,9,False,False,0"},
      {"界桩", "Font,Face", "界桩,1,2,0,Font\\,Face,False,False,9,False,False,0"},
      {",a\\,", "宋体", "\\,a\\\\\\,,1,2,0,宋体,False,False,9,False,False,0"},
      {"C:\\图\\", "宋体", "C:\\图\\,1,2,0,宋体,False,False,9,False,False,0"},  // no comma: as it stands
  };
  std::vector<MapMark> marks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    marks.push_back(Mark(QString::fromUtf8(c.text), 1, 2, 0, QString::fromUtf8(c.face), 9, false, false, false,
                         false, 0));
    EXPECT_EQ(MarkFile::MarkLine(marks.back()), QString::fromUtf8(c.line));
  }
  ASSERT_TRUE(MarkFile::WriteMarkFile(Path("c.BJ"), MarkFile::MarkLines(marks)));
  std::vector<MapMark> back;
  EXPECT_EQ(MarkFile::LoadMarks(MarkFile::ReadMarkFile(Path("c.BJ")), back), 4) << "every mark comes back";
  ASSERT_EQ(back.size(), 4u);
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].text, QString::fromUtf8(cases[i].text)) << i;
    EXPECT_EQ(back[i].symbol.Font().family(), QString::fromUtf8(cases[i].face)) << i;
    EXPECT_EQ(back[i].point.Y(), 2) << i;
  }
}

// The comma count decides how a line is read. Ten commas make eleven fields directly, and
// backslashes are plain text. With more, a backslash may stand only before a comma or another
// backslash, and the unescaped commas must still leave eleven fields: a\,b gives the one field
// a,b, but a,b gives two and so twelve in all.
TEST_F(MarkFileTest, LinesOfMoreThanTenCommasAreMarksOnlyWhenTheirEscapesLeaveElevenFields) {
  const struct {
    const char* line;
    const char* text;  // nullptr: no mark
  } cases[] = {
      {"a\\\\b,1,2,0,A,False,False,9,False,False,0", "a\\\\b"},  // ten commas: backslashes as they stand
      {"a\\,b,1,2,0,A,False,False,9,False,False,0", "a,b"},
      {"a,b,1,2,0,A,False,False,9,False,False,0", nullptr},  // twelve fields
      {"a\\x,b,1,2,0,A,False,False,9,False,False,0", nullptr},  // an escape before another character
      {"a\\,b,1,2,0,A,False,False,9,False,False,0\\", nullptr},  // an escape at the end
  };
  for (const auto& c : cases) {
    // A new mark for each line, so that no text is left over from the case before.
    MapMark m;
    EXPECT_EQ(MarkFile::ReadMarkLine(QString::fromUtf8(c.line), m), c.text != nullptr) << c.line;
    if (c.text) EXPECT_EQ(m.text, QString::fromUtf8(c.text)) << c.line;
  }
}

// The old list is dropped only once a line proves to be a mark. Values that do not convert come
// from the mark that stood first: for 丁 with X written as 东 and Y as 9, the old point (7, 8) gives
// (7, 9), and with no old mark a new point gives (0, 9).
TEST_F(MarkFileTest, OpeningReplacesTheListByTheLinesThatAreMarks) {
  const MapMark first = Mark("旧一", 7, 8, 255, "仿宋", 11, true, false, false, false, 30);
  struct Case {
    const char* what;
    QStringList lines;
    size_t listBefore;
    QStringList texts;  // the list afterwards
    double x0, y0;      // mark 0's point afterwards
  };
  const Case cases[] = {
      {"two valid lines replace five marks, in file order",
       {"甲,1,2,0,宋体,False,False,9,False,False,0", "乙,3,4,0,宋体,False,False,9,False,False,0"}, 5,
       {"甲", "乙"}, 1, 2},
      {"a comma in the text written without escape: skipped, the others load",
       {"a,b,1,2,0,宋体,False,False,9,False,False,0", "丙,5,6,0,宋体,False,False,9,False,False,0"}, 1,
       {"丙"}, 5, 6},
      {"every line invalid: the list stays", {"x,1,2", "", "no commas"}, 3, {"旧一", "旧", "旧"}, 7, 8},
      {"an X that is no number keeps the X of the mark that stood first",
       {"丁,东,9,0,宋体,False,False,9,False,False,0"}, 2, {"丁"}, 7, 9},
      {"into an empty list the X of a new point",
       {"丁,东,9,0,宋体,False,False,9,False,False,0"}, 0, {"丁"}, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MapMark> list;
    // Only the first mark stands at (7, 8), the others at (0, 0), so an X of 7 afterwards can have
    // come from no other mark.
    for (size_t i = 0; i < c.listBefore; ++i)
      list.push_back(i == 0 ? first : Mark("旧", 0, 0, 0, "宋体", 9, false, false, false, false, 0));
    MarkFile::LoadMarks(c.lines, list);
    QStringList texts;
    for (const MapMark& m : list) texts << m.text;
    EXPECT_EQ(texts, c.texts);
    // Stops the case here if the list is empty, since list[0] below would then read past its end.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].point.X(), c.x0);
    EXPECT_EQ(list[0].point.Y(), c.y0);
  }
}

// Each field stands or falls alone. 红 is no colour number, so 255 stays; the empty font name keeps
// 仿宋; 是 is no Boolean, so bold stays on; 大 and 斜 leave the size 11 and the rotation 30. TRUE,
// false and 1 do convert, the 1 switching strikeout on.
TEST_F(MarkFileTest, FieldsThatDoNotConvertKeepTheValuesTheyHad) {
  MapMark m = Mark("旧", 7, 8, 255, "仿宋", 11, true, false, false, false, 30);
  ASSERT_TRUE(MarkFile::ReadMarkLine(QStringLiteral("新,1,2,红,,是,TRUE,大,false,1,斜"), m));
  EXPECT_EQ(m.text, QStringLiteral("新"));
  EXPECT_EQ(m.point, mo::Point(1, 2));
  EXPECT_EQ(m.symbol.Color(), 255);
  EXPECT_EQ(m.symbol.Font().family(), QStringLiteral("仿宋"));
  EXPECT_TRUE(m.symbol.Font().bold());
  EXPECT_TRUE(m.symbol.Font().italic()) << "Booleans in any letter case";
  EXPECT_EQ(m.symbol.Font().pointSizeF(), 11);
  EXPECT_FALSE(m.symbol.Font().underline());
  EXPECT_TRUE(m.symbol.Font().strikeOut());
  EXPECT_EQ(m.symbol.Rotation(), 30);
  // Three fields are no mark at all: the line is refused as a whole, and the text read before is
  // still there.
  EXPECT_FALSE(MarkFile::ReadMarkLine(QStringLiteral("a,b,c"), m));
  EXPECT_EQ(m.text, QStringLiteral("新"));
}

TEST_F(MarkFileTest, LinesEndAtCrLfOrAtALoneCrOrLf) {
  // One line ends in LF, one in a lone CR, and the last has no line end but still counts.
  Write(Path("mixed.BJ"), "a,1,2,0,A,False,False,9,False,False,0\nb,1,2,0,A,False,False,9,False,False,0\r"
                          "c,1,2,0,A,False,False,9,False,False,0");
  std::vector<MapMark> list;
  EXPECT_EQ(MarkFile::LoadMarks(MarkFile::ReadMarkFile(Path("mixed.BJ")), list), 3);
}

// A file is read whole or not at all: the valid first line in each case must not come back when
// bytes after it are bad.
TEST_F(MarkFileTest, AFileThatDoesNotReadGivesNoLinesAndItsReasonAndStaysAsItIs) {
  const QByteArray valid = "a,1,2,0,A,False,False,9,False,False,0\r\n";
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // The NUL bytes need an explicit length, as a plain literal would end at the first of them. 0x7F
  // cannot be the second byte of a GBK character, and 0xC1 opens one that the end of the file cuts
  // off.
  const Case cases[] = {
      {"NUL bytes", valid + QByteArray("\0\0\0\0", 4) + valid},
      {"a byte sequence GBK does not have", valid + "b\x81\x7F,1,2,0,A,False,False,9,False,False,0\r\n"},
      {"cut in the middle of a double-byte character", valid + "\xC1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(Path("bad.BJ"), c.bytes);
    QString failure;
    EXPECT_TRUE(MarkFile::ReadMarkFile(Path("bad.BJ"), &failure).isEmpty());
    EXPECT_FALSE(failure.isEmpty());
    // Reading must not touch the file, even one it refuses.
    EXPECT_EQ(Bytes(Path("bad.BJ")), c.bytes);
  }
  QString failure;
  QDir(dir.path()).mkdir(QStringLiteral("folder.BJ"));
  EXPECT_TRUE(MarkFile::ReadMarkFile(Path("folder.BJ"), &failure).isEmpty());
  EXPECT_FALSE(failure.isEmpty()) << "a folder is no mark file";
  // `failure` still holds the folder's reason here, so the check below shows that a missing file
  // clears it. An empty result with an empty reason is how the caller tells this case from a
  // failed read.
  EXPECT_TRUE(MarkFile::ReadMarkFile(Path("missing.BJ"), &failure).isEmpty());
  EXPECT_EQ(failure, QString()) << "a name that is not there: nothing to tell";
}

TEST_F(MarkFileTest, AFailedSaveLeavesTheFileThatWasThere) {
  const QString path = Path("keep.BJ");
  Write(path, "old\r\n");
  {
    // The folder is made read-only here, not the file itself, and the guard lives only to the end
    // of this block.
    ReadOnlyPath ro(dir.path());
    // Without the read-only state the save could succeed and the test would say nothing about
    // failures.
    ASSERT_TRUE(ro.Made());
    EXPECT_FALSE(MarkFile::WriteMarkFile(path, {QStringLiteral("new")}));
  }
  EXPECT_EQ(Bytes(path), QByteArray("old\r\n"));
}

// Only the end of the path counts: plan.txt keeps its own extension and gets .BJ after it, and the
// .bj of a folder name does not spare the file. An extension already there keeps its letter case.
TEST_F(MarkFileTest, TheExtensionBjIsAppendedUnlessThePathHasItInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/plan", "/d/plan.BJ"},        {"/d/plan.bj", "/d/plan.bj"}, {"/d/plan.Bj", "/d/plan.Bj"},
      {"/d/plan.txt", "/d/plan.txt.BJ"}, {"/d.bj/plan", "/d.bj/plan.BJ"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(MarkFile::MarkFilePath(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}
