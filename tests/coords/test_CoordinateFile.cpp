/*
 * Checks how coordinate files are read and written, rule by rule. Tests of single lines need no
 * file: they hand a text to ReadLine, ReadNumericLine, ReadChosenLine or IsPartBreak. The
 * whole-file tests put bytes into a temporary folder through the fixture and run them through the
 * file readers, whose results can differ on the same input because each rule has its own view of
 * negatives, third fields and Part lines. What Write puts out is read back by Read, so the two
 * must agree on the text form.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "coords/CoordinateFile.h"
#include "platform/mo/Parts.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Interaction.h"
#include "tests/support/ScriptedResponder.h"

#include <functional>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

class CoordinateFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return mDir.path() + u'/' + name; }

  // The file as a Windows installation writes it: GBK bytes.
  QString WriteText(const QString& name, const QString& text) const {
    // The open is checked with EXPECT because an ASSERT cannot be used in a function that returns
    // a value. The file closes when f goes out of scope, so the text is on disk before the caller
    // reads it.
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vb::ansi::Encode(text));
    return Path(name);
  }

  QByteArray ReadBytes(const QString& name) const {
    QFile f(Path(name));
    // The marker keeps a file that is not there apart from an empty one, which the test of writing
    // no lines depends on.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir mDir;
};

struct LineCase {
  const char* line;
  bool accepted;
  bool part;
  int kind;
  const char* extra;
};

// The row starts with Kind 99, a value no case expects, so a refused line that wrote into the row
// would show. A failed ASSERT ends the check of this line alone, and the loop in the calling test
// goes on to the next.
void CheckLine(const LineCase& c, bool allowThird) {
  const QString line = QString::fromUtf8(c.line);
  CoordinateFile::Row row;
  row.Kind = 99;
  ASSERT_EQ(CoordinateFile::ReadLine(line, row, allowThird), c.accepted) << c.line;
  if (!c.accepted) {
    EXPECT_EQ(row.Kind, 99) << "a skipped line leaves the row alone: " << c.line;
    return;
  }
  EXPECT_EQ(row.IsPart, c.part) << c.line;
  EXPECT_EQ(row.Kind, c.kind) << c.line;
  EXPECT_EQ(S(row.Extra), c.extra) << c.line;
  if (c.part) {
    EXPECT_EQ(S(row.X), "Part");
    EXPECT_EQ(S(row.Y), "Part");
  } else {
    // The fields are taken unchanged, blanks included.
    const QStringList f = line.split(u',');
    EXPECT_EQ(row.X, f[0]) << c.line;
    EXPECT_EQ(row.Y, f[1]) << c.line;
  }
}

// The kinds seen here are 0 for numbers too large for degrees, 1 for decimal degrees, 2 with a
// degree sign, 3 with minutes and 4 with seconds; a Part line has -1. Both fields must have the
// same kind: 300 reads as degrees and 3400.25 does not, so that line is refused. 120,95 passes as
// kind 1, as this rule does not hold the second field to 90.
TEST(CoordinateFileLineRule, APointLineHasOneCommaAndTwoFieldsOfOneKind) {
  const LineCase cases[] = {
      {"116.5,40.25", true, false, 1, ""},
      {"1200.5,3400.25", true, false, 0, ""},
      {"300,3400.25", false, false, 0, ""},  // kinds 1 and 0
      {"116°30',40°15'", true, false, 3, ""},
      {"116°30'20\",40", false, false, 0, ""},  // kinds 4 and 1
      {"116°30'20\",40°0'0\"", true, false, 4, ""},
      {"116.5°,40.25°", true, false, 2, ""},
      {" 116.5 , 40.25 ", true, false, 1, ""},
      {"120,95", true, false, 1, ""},
      {"-75.5,40", false, false, 0, ""},  // negative numbers are no coordinates
      {" PART , part ", true, true, -1, ""},
      {"Part,Part", true, true, -1, ""},
      {"Part,Point", false, false, 0, ""},
      {"Part,", false, false, 0, ""},
      {"116.5,40.25,label", false, false, 0, ""},
      {"116.5,,40.25", false, false, 0, ""},
      {"", false, false, 0, ""},
      {"X,Y", false, false, 0, ""},
      {"横坐标,纵坐标", false, false, 0, ""},
      {"116.5\t40.25", false, false, 0, ""},
      {"116.5;40.25", false, false, 0, ""},
  };
  for (const LineCase& c : cases) CheckLine(c, false);
}

// The third field is kept with its blanks, but on a Part line it is dropped and Extra stays empty.
// A third comma still refuses the line.
TEST(CoordinateFileLineRule, ABatchReaderTakesAThirdFieldAfterASecondComma) {
  const LineCase cases[] = {
      {"116.5,40.25,label", true, false, 1, "label"},
      {"1200.5,3400.25, 点 1 ", true, false, 0, " 点 1 "},
      {"116.5,40.25", true, false, 1, ""},
      {"Part,Part,x", true, true, -1, ""},
      {"116.5,40.25,a,b", false, false, 0, ""},
      {"300,3400.25,x", false, false, 0, ""},
  };
  for (const LineCase& c : cases) CheckLine(c, true);
}

// For a refused line the type and texts are fillers that are not compared. For numbers, x and y
// serve twice: as the expected text and, converted, as the expected value.
struct NumericCase {
  const char* line;
  bool accepted;
  CoordinateFile::NumericRow::Kind type;
  const char* x;
  const char* y;
};

// The size decides, without the sign: x from 360 up or y from 90 up makes the whole line
// projected. So 10,-90 is projected through y alone, while -359.9,-89.9 stays geographic. The same
// 120,95 that ReadLine takes as degrees is projected here.
TEST(CoordinateFileNumericRule, NumbersAreProjectedFrom360Or90Up) {
  using K = CoordinateFile::NumericRow;
  const NumericCase cases[] = {
      {"-75.5,40", true, K::Geographic, "-75.5", "40"},
      {"120,95", true, K::Projected, "120", "95"},
      {" 1200.5 , 3400.25 ", true, K::Projected, "1200.5", "3400.25"},
      {"360,10", true, K::Projected, "360", "10"},
      {"10,-90", true, K::Projected, "10", "-90"},
      {"-359.9,-89.9", true, K::Geographic, "-359.9", "-89.9"},
      {" part ,PART", true, K::Part, "Part", "Part"},
      {"116°30',40°15'", false, K::Part, "", ""},  // degree texts are not numbers here
      {"116.5,40.25,label", false, K::Part, "", ""},
      {"Part,x", false, K::Part, "", ""},
      {"", false, K::Part, "", ""},
  };
  for (const NumericCase& c : cases) {
    CoordinateFile::NumericRow row;
    ASSERT_EQ(CoordinateFile::ReadNumericLine(QString::fromUtf8(c.line), row), c.accepted) << c.line;
    if (!c.accepted) continue;
    EXPECT_EQ(row.Type, c.type) << c.line;
    EXPECT_EQ(S(row.XText.trimmed()), c.x) << c.line;
    EXPECT_EQ(S(row.YText.trimmed()), c.y) << c.line;
    if (c.type == K::Projected) {
      EXPECT_EQ(S(row.XText), c.x) << "projected texts are trimmed: " << c.line;
      EXPECT_EQ(S(row.YText), c.y) << c.line;
    }
    if (c.type != K::Part) {
      EXPECT_DOUBLE_EQ(row.X, QString::fromUtf8(c.x).toDouble()) << c.line;
      EXPECT_DOUBLE_EQ(row.Y, QString::fromUtf8(c.y).toDouble()) << c.line;
    }
  }
}

// The lone CR after 3400.25 must end its line; joined to the next one it would make a text with
// too many commas, and both would be lost. The heading, the blank line and the line of mixed kinds
// are skipped, which leaves four rows.
TEST_F(CoordinateFileTest, LinesEndAtCrLfOrCrAndBadLinesAreSkipped) {
  const QString path = WriteText("a.GPS",
                                 QStringLiteral("横坐标,纵坐标\r\n"
                                                "116°30',40°15'\r\n"
                                                "\r\n"
                                                "1200.5,3400.25\r"
                                                "300,3400.25\r\n"
                                                "Part,Part\r\n"
                                                "116°30'20\",40°0'0\""));  // no line end at the end
  const QList<CoordinateFile::Row> rows = CoordinateFile::Read(path);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(S(rows[0].X), "116°30'");
  EXPECT_EQ(S(rows[0].Y), "40°15'");
  EXPECT_EQ(rows[0].Kind, 3);
  EXPECT_EQ(S(rows[1].X), "1200.5");
  EXPECT_EQ(rows[1].Kind, 0);
  EXPECT_TRUE(rows[2].IsPart);
  EXPECT_EQ(rows[3].Kind, 4);
}

// Files come from Linux tools too: LF, CR and CR LF all end a line, in any
// mix, and every rule reads the same lines from each.
TEST_F(CoordinateFileTest, LfCrAndCrLfAllEndALine) {
  const struct {
    const char* name;
    const char* text;
  } files[] = {
      {"lf", "116.5,40.25\nPart,Part\n1200.5,3400.25\n117,41\n"},
      {"lf-unended", "116.5,40.25\nPart,Part\n1200.5,3400.25\n117,41"},
      {"cr", "116.5,40.25\rPart,Part\r1200.5,3400.25\r117,41\r"},
      {"crlf", "116.5,40.25\r\nPart,Part\r\n1200.5,3400.25\r\n117,41\r\n"},
      {"mixed", "116.5,40.25\r\nPart,Part\n1200.5,3400.25\r117,41\n"},
      {"blank-lines", "\n116.5,40.25\n\r\nPart,Part\n\n1200.5,3400.25\n117,41\n\n"},
  };
  for (const auto& f : files) {
    const QString path = WriteText(f.name, QString::fromLatin1(f.text));
    const QList<CoordinateFile::Row> rows = CoordinateFile::Read(path);
    ASSERT_EQ(rows.size(), 4) << f.name;
    EXPECT_EQ(S(rows[0].Y), "40.25") << f.name;
    EXPECT_TRUE(rows[1].IsPart) << f.name;
    EXPECT_EQ(S(rows[2].X), "1200.5") << f.name;
    EXPECT_EQ(S(rows[3].Y), "41") << f.name;
    EXPECT_EQ(CoordinateFile::ReadNumeric(path).size(), 4) << f.name;
    // The Part line counts as a row for the two readers above, but here it splits the points into
    // one before it and two after. The 1 keeps parts of a single point.
    const std::vector<mo::Points> parts = CoordinateFile::ReadParts(path, 1);
    ASSERT_EQ(parts.size(), 2u) << f.name;
    EXPECT_EQ(parts[0].Count(), 1) << f.name;
    EXPECT_EQ(parts[1].Count(), 2) << f.name;
  }
}

// Every rule reads a file to kMaxLines lines and no further, and a longer
// file is told once; line ends that straddle the blocks the file is read in
// end one line.
TEST_F(CoordinateFileTest, EveryRuleReadsToTheLimitAndALongerFileIsTold) {
  const int limit = CoordinateFile::kMaxLines;
  // The first number starts at 1000 so that each line reads as projected under every rule, and
  // rows can be counted like lines.
  const auto lines = [](int n, const QByteArray& end) {
    QByteArray out;
    for (int i = 0; i < n; ++i) out += QByteArray::number(1000 + i) + ",2000" + end;
    return out;
  };
  // Lines of 11 bytes up to 65,527, a line of x to the CR at byte 65,535,
  // the end of the first block of 64 KiB, and its LF in the next.
  QByteArray split = lines(5957, "\r\n");
  // Eight x fill the bytes from 65,527 to 65,534. With the 1,2 added below, the file has 5957 + 1
  // + 1 = 5959 lines and 5958 rows, as no rule takes the x line. If the LF in the next block ended
  // a line of its own, ReadLines would give 5960.
  split += QByteArray(65535 - split.size(), 'x') + "\r\n";
  const struct {
    const char* what;
    QByteArray bytes;
    int lines, rows;  // read, and taken by each rule
    bool told;
  } cases[] = {
      {"the limit, ended", lines(limit, "\r\n"), limit, limit, false},
      {"the limit, unended", lines(limit, "\r\n").chopped(2), limit, limit, false},
      {"one line more", lines(limit + 1, "\r\n"), limit, limit, true},
      {"one line more, unended", lines(limit, "\n") + "5,6", limit, limit, true},
      {"an empty line more", lines(limit, "\r") + "\r", limit, limit, true},
      {"3,000,000 lines", lines(3000000, "\r\n"), limit, limit, true},
      {"a CR LF across two blocks (and a line of x)", split + "1,2", 5959, 5958, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile f(Path("long.GPS"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    // The file has to be closed before the rules open it by path, or buffered bytes could be
    // missing from what they read.
    f.close();
    const QString path = Path("long.GPS");
    // The message carries the limit as written digits, so a change of kMaxLines has to be made
    // here too.
    const QString told = QStringLiteral("文件“%1”超过32768行，只读入了前32768行。").arg(path);
    const std::vector<std::function<qsizetype()>> rules = {
        [&] { return CoordinateFile::ReadLines(path).size(); },
        [&] { return CoordinateFile::Read(path).size(); },
        [&] { return CoordinateFile::ReadNumeric(path).size(); },
        [&] { return CoordinateFile::ReadChosen(path, CoordinateFile::FileCoordinates::Projected).size(); },
        [&] {
          const std::vector<mo::Points> parts = CoordinateFile::ReadParts(path, 1);
          return parts.empty() ? qsizetype(0) : qsizetype(parts[0].Count());
        },
    };
    for (size_t r = 0; r < rules.size(); ++r) {
      SCOPED_TRACE(r);
      // A new responder for each rule means that each reading has its own message to answer, not
      // one for the whole file.
      testing_support::ScriptedResponder boxes;
      if (c.told) boxes.Msg(vb::vbOK, told);
      const qsizetype n = rules[r]();
      EXPECT_EQ(n, r == 0 ? c.lines : c.rows);
    }
  }
}

TEST_F(CoordinateFileTest, AMissingFileReadsAsEmpty) {
  EXPECT_TRUE(CoordinateFile::Read(Path("none.GPS")).isEmpty());
  EXPECT_TRUE(CoordinateFile::ReadNumeric(Path("none.GPS")).isEmpty());
  EXPECT_TRUE(CoordinateFile::ReadParts(Path("none.GPS"), 2).empty());
}

TEST_F(CoordinateFileTest, WrittenFilesAreGbkWithCrLfAfterEveryLine) {
  QList<CoordinateFile::Row> rows = {
      {false, QStringLiteral("116°30'00\""), QStringLiteral("40°0'00\""), 4, {}},
      {true, QStringLiteral("Part"), QStringLiteral("Part"), -1, {}},
      {false, QStringLiteral(" 1200.5 "), QStringLiteral("3400.25"), 0, QStringLiteral("label")},
  };
  // The blanks around 1200.5 are kept unless the last argument asks for trimming. In the expected
  // bytes the literal is broken after the degree sign because a hex escape would otherwise swallow
  // the digits that follow it.
  ASSERT_TRUE(CoordinateFile::Write(Path("out.GPS"), rows));
  // The degree sign is the GBK pair A1 E3; the third field is not written.
  EXPECT_EQ(ReadBytes("out.GPS"),
            QByteArray("116\xA1\xE3" "30'00\",40\xA1\xE3" "0'00\"\r\nPart,Part\r\n 1200.5 ,3400.25\r\n"));
  ASSERT_TRUE(CoordinateFile::Write(Path("trim.GPS"), rows, true));
  EXPECT_TRUE(ReadBytes("trim.GPS").endsWith("\r\n1200.5,3400.25\r\n"));

  // What one writer writes, the line rule reads back.
  const QList<CoordinateFile::Row> back = CoordinateFile::Read(Path("out.GPS"));
  ASSERT_EQ(back.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].IsPart, rows[i].IsPart);
    EXPECT_EQ(back[i].X, rows[i].X);
    EXPECT_EQ(back[i].Y, rows[i].Y);
    EXPECT_EQ(back[i].Kind, rows[i].Kind);
  }

  // Writing no lines succeeds and leaves a file of 0 bytes. A folder that does not exist is not
  // created, and the call returns false.
  ASSERT_TRUE(CoordinateFile::Write(Path("empty.GPS"), QStringList()));
  EXPECT_EQ(ReadBytes("empty.GPS"), QByteArray());
  EXPECT_FALSE(CoordinateFile::Write(Path("no/such/folder/x.GPS"), rows));
}

// The separator stands between parts, with none after the last. Numbers are written with fewer
// digits than a double holds, so 0.1 + 0.2, stored as 0.30000000000000004, becomes 0.3, and small
// values take the form 1E-05.
TEST(CoordinateFileLines, PartsAreSeparatedByPartLinesInGeneralNumberText) {
  mo::Parts parts;
  parts.Add(mo::Points{{1200.5, 3400.25}, {0.1 + 0.2, 1e-5}});
  parts.Add(mo::Points{{-75.5, 40}});
  EXPECT_EQ(CoordinateFile::PartsLines(parts),
            (QStringList{"1200.5,3400.25", "0.3,1E-05", "Part,Part", "-75.5,40"}));
  EXPECT_TRUE(CoordinateFile::PartsLines(mo::Parts()).isEmpty());
  EXPECT_EQ(S(CoordinateFile::PointLine(4500000.125, 39.5)), "4500000.125,39.5");
  EXPECT_EQ(S(CoordinateFile::PointLine(QStringLiteral(" a "), QStringLiteral(" b "), true)), "a,b");
}

// The second argument is the least number of points a part needs. The file breaks into parts of 3,
// 2, 1, 1 and 1 points, so 3 keeps one part, 2 keeps two and 1 keeps all five. The skipped lines
// between 5,5 and 6,6 must not split them, or the second part would fall apart.
TEST_F(CoordinateFileTest, TheShapeRuleTakesTheFirstTwoFieldsAndDropsShortParts) {
  const QString path = WriteText("shape.GPS",
                                 QStringLiteral("1,1\r\n"
                                                "2,2,label\r\n"
                                                "-3,3\r\n"
                                                "Part,Part\r\n"
                                                "5,5\r\n"
                                                "part,part\r\n"  // not exactly "Part": skipped
                                                "6,6\r\n"
                                                " Part,Part\r\n"  // a blank before: skipped
                                                "Part,Part,x\r\n"
                                                "7,7\r\n"
                                                "Part,Part  \r\n"  // blanks after: a part line
                                                "8,8\r\n"
                                                "Part ,Part\r\n"
                                                "9,9\r\n"));
  const std::vector<mo::Points> polygon = CoordinateFile::ReadParts(path, 3);
  ASSERT_EQ(polygon.size(), 1u);
  ASSERT_EQ(polygon[0].Count(), 3);
  EXPECT_EQ(polygon[0].Item(2).X(), -3);

  const std::vector<mo::Points> line = CoordinateFile::ReadParts(path, 2);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[1].Count(), 2);
  EXPECT_EQ(line[1].Item(1).X(), 6);  // the lone 7,7, 8,8 and 9,9 are dropped

  const std::vector<mo::Points> points = CoordinateFile::ReadParts(path, 1);
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[2].Item(0).X(), 7);
  EXPECT_EQ(points[3].Item(0).X(), 8);
  EXPECT_EQ(points[4].Item(0).X(), 9);
}

// This test is stricter than ReadLine, which takes any case and blanks on both sides. A line such
// as PART,PART is therefore a part for Read, while ReadParts skips it and joins the points around
// it.
TEST(CoordinateFileShapeRule, APartLineIsPartPartAsWrittenWithBlanksAfter) {
  const struct {
    const char* first;
    const char* second;
    bool part;
  } cases[] = {
      {"Part", "Part", true},      {"Part", "Part   ", true}, {"Part  ", "Part ", true},
      {" Part", "Part", false},    {"Part", " Part", false}, {"part", "Part", false},
      {"PART", "PART", false},     {"Part", "Par", false},   {"Part", "Part\t", false},
      {"Part", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CoordinateFile::IsPartBreak(c.first, c.second), c.part) << c.first << "," << c.second;
}

// The chosen rule: the caller says what the file holds, and the values are
// never taken for the other kind; negatives are read.
TEST(CoordinateFileChosenRule, TheFileHoldsWhatTheCallerSays) {
  using C = CoordinateFile::FileCoordinates;
  // The caller's choice replaces any guess from size: 100,40 stays projected although it would
  // pass as degrees. Degree texts become decimal degrees, 40°15' giving 40 + 15 / 60 = 40.25, and
  // a minus covers the minutes too, so -116°30' is -116.5 and not -115.5. A latitude of -90 is
  // still taken, 90.5 is not.
  const struct {
    const char* line;
    C kind;
    bool third;
    bool accepted;
    bool part;
    double x, y;
    const char* extra;
  } cases[] = {
      {"500000,4000000", C::Projected, false, true, false, 500000, 4000000, ""},
      {"100,40", C::Projected, false, true, false, 100, 40, ""},
      {"-120.5, -30", C::Projected, false, true, false, -120.5, -30, ""},
      {"1,2,甲", C::Projected, true, true, false, 1, 2, "甲"},
      {"1,2,甲", C::Projected, false, false, false, 0, 0, ""},
      {"1,2,3,4", C::Projected, true, false, false, 0, 0, ""},
      {"1e999,2", C::Projected, false, false, false, 0, 0, ""},  // no finite number
      {"116°30',40°", C::Projected, false, false, false, 0, 0, ""},
      {" part ,PART", C::Projected, true, true, true, 0, 0, ""},
      {"Part,1", C::Projected, false, false, false, 0, 0, ""},
      {"116.5,40", C::Geographic, false, true, false, 116.5, 40, ""},
      {"116°30',40°15'", C::Geographic, false, true, false, 116.5, 40.25, ""},
      {"-116°30',-40°15'", C::Geographic, false, true, false, -116.5, -40.25, ""},
      {"-116.5,40,乙", C::Geographic, true, true, false, -116.5, 40, "乙"},
      {"116.5,40°", C::Geographic, false, false, false, 0, 0, ""},          // two kinds
      {"500000,4000000", C::Geographic, false, false, false, 0, 0, ""},     // not degrees
      {"116.5,90.5", C::Geographic, false, false, false, 0, 0, ""},         // no such latitude
      {"116.5,-90", C::Geographic, false, true, false, 116.5, -90, ""},
      {"--116.5,40", C::Geographic, false, false, false, 0, 0, ""},
      {"PART,part", C::Geographic, false, true, true, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CoordinateFile::ChosenRow row;
    // The text put in beforehand shows whether a refused line has touched the row.
    row.Extra = QStringLiteral("untouched");
    const QString line = QString::fromUtf8(c.line);
    ASSERT_EQ(CoordinateFile::ReadChosenLine(line, c.kind, row, c.third), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(S(row.Extra), "untouched");
      continue;
    }
    EXPECT_EQ(row.IsPart, c.part);
    EXPECT_EQ(S(row.Extra), c.extra);
    if (c.part) {
      // The row gets the fixed spelling Part however the line wrote it; its numbers are not
      // compared.
      EXPECT_EQ(S(row.X), "Part");
      continue;
    }
    EXPECT_DOUBLE_EQ(row.XValue, c.x);
    EXPECT_DOUBLE_EQ(row.YValue, c.y);
    EXPECT_EQ(row.X, line.split(u',')[0]) << "the texts as they stand";
  }
}

}  // namespace

// A line with three fields is a header: the third field names a new part and the first two become
// its first point. Points before the first header are dropped, yet with no header at all the lines
// form one unnamed part, so the first points cannot be judged until the list has been searched for
// a header.
TEST(CoordinateFileSplit, HeadersOpenNamedPartsWithTheirOwnPoint) {
  using CoordinateFile::NamedPart;
  // Each part is flattened to its name, an equals sign and its lines joined by semicolons, so a
  // case can be compared as a plain list of strings.
  const auto split = [](const QStringList& lines) {
    QStringList out;
    for (const NamedPart& p : CoordinateFile::SplitAtHeaders(lines)) out << p.Name + u'=' + p.Lines.join(u';');
    return out;
  };
  const struct {
    const char* name;
    QStringList lines;
    QStringList parts;
  } cases[] = {
      {"two headers", {"1,1,A", "2,2", "3,3", "4,4,B", "5,5"}, {"A=1,1;2,2;3,3", "B=4,4;5,5"}},
      {"no header: one part without a name", {"1,1", "Part,Part", "2,2"}, {"=1,1;Part,Part;2,2"}},
      {"points before the first header go nowhere", {"9,9", "1,1,A", "2,2"}, {"A=1,1;2,2"}},
      {"other lines are left out", {"1,1,A", "", "x", "2,2,3,4", "2,2"}, {"A=1,1;2,2"}},
      {"a name met twice gives two parts", {"1,1,A", "2,2,A"}, {"A=1,1", "A=2,2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.lines), c.parts) << c.name;
}
