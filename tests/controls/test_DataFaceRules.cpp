// The data-entry control's rules as numbers and keys: the layout of the box
// views, the scroll bars, and the editors' input rules key by key.

#include <gtest/gtest.h>

#include "controls/dataface/DataFaceLayout.h"
#include "controls/dataface/DataFaceRules.h"

using namespace dataface;

namespace {

// The expected sizes are a fixed pitch per cell plus 620. Captions in the first case are 630
// apart, so the height is 3 * 630 + 620 = 2510. In the second a column takes 2520 and a row 400: 3
// * 2520 + 620 = 8180 and 3 * 400 + 620 = 1820. Cell 4 is row 1, column 1, counted from 0.
TEST(DataFaceLayout, WorkedExamples) {
  // Three cells, down first, caption above, R = 5.
  LayoutInput a;
  a.count = 3;
  a.rowCount = 5;
  a.orderType = 1;
  a.showType = 1;
  LayoutResult ra = LayoutCells(a);
  EXPECT_EQ(ra.rowCount, 3);
  EXPECT_EQ(ra.panelWidth, 2220);
  EXPECT_EQ(ra.panelHeight, 2510);
  EXPECT_EQ(ra.captions, (QVector<QPoint>{{240, 240}, {240, 870}, {240, 1500}}));
  EXPECT_EQ(ra.cells, (QVector<QPoint>{{240, 470}, {240, 1100}, {240, 1730}}));

  // Seven cells, across first, caption left, C = 3.
  LayoutInput b;
  b.count = 7;
  b.colCount = 3;
  b.orderType = 0;
  b.showType = 2;
  LayoutResult rb = LayoutCells(b);
  EXPECT_EQ(rb.panelWidth, 8180);
  EXPECT_EQ(rb.panelHeight, 1820);
  EXPECT_EQ(rb.captions[4], QPoint(2760, 685));
  EXPECT_EQ(rb.cells[4], QPoint(3680, 640));
  EXPECT_EQ(rb.cells[6], QPoint(1160, 1040));  // the third row of cells
}

TEST(DataFaceLayout, FailingStepsAreSkipped) {
  LayoutInput in;
  in.count = 4;
  in.rowCount = 0;  // a division by zero: no size, no places
  LayoutResult r = LayoutCells(in);
  EXPECT_FALSE(r.sized);
  EXPECT_TRUE(r.cells.isEmpty());
  // The row count has to be valid again here. With the 0 left in, the places would be empty for
  // that reason and the bad order would go unproved.
  in.rowCount = 5;
  in.orderType = 7;  // no such order: nothing placed
  EXPECT_TRUE(LayoutCells(in).cells.isEmpty());
}

// The numbers fit bars 300 thick and steps of 20. A panel of 4100 by 2800 is too wide for 4000, so
// a horizontal bar takes 300 of the height and leaves 2700; 2800 no longer fits, and the vertical
// bar it calls for leaves 3700 of width. The ranges are then 100 / 20 = 5 and 400 / 20 = 20. A
// height of 2600 still fits in 2700, so no second bar follows.
TEST(DataFaceLayout, ScrollBarsByPanelAndViewport) {
  struct Case {
    const char* name;
    int panelW, panelH;
    bool v, h, corner;
    int vMax, hMax;
  } cases[] = {
      {"fits: no bars", 3000, 2000, false, false, false, 0, 0},
      {"100 wider and 200 less high: both bars", 4100, 2800, true, true, true, 5, 20},
      {"100 wider and 400 less high: the horizontal bar alone", 4100, 2600, false, true, false, 0, 5},
      {"higher only", 3000, 4000, true, false, false, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScrollBars b = SetScrollBars(4000, 3000, c.panelW, c.panelH, 1);
    EXPECT_EQ(b.vertical, c.v);
    EXPECT_EQ(b.horizontal, c.h);
    EXPECT_EQ(b.corner, c.corner);
    EXPECT_EQ(b.verticalMax, c.vMax);
    EXPECT_EQ(b.horizontalMax, c.hMax);
  }
  EXPECT_EQ(SetScrollBars(4000, 3000, 4100, 2600, 1).horizontalWidth, 3950);
  EXPECT_EQ(SetScrollBars(4000, 3000, 3000, 4000, 0).verticalHeight, 2980);
}

// With a value table other than 无 the data type has no say in these cases, and ListOnly decides
// between the two combo editors. With 无 the type is compared exactly, case included, so a
// lower-case email gets the plain text editor.
TEST(DataFaceEditors, ChosenByValueTableThenExactType) {
  struct Case {
    const char* table;
    bool listOnly;
    const char* type;
    Editor editor;
  } cases[] = {
      {"无", false, "数字", Editor::TextNum},    {"无", false, "日期", Editor::TextDate},
      {"无", false, "权属", Editor::TextQS},     {"无", false, "Email", Editor::TextEmail},
      {"无", false, "email", Editor::TextText},  {"无", false, "身份证号", Editor::TextSFZ},
      {"林户", true, "日期", Editor::Combo1},    {"系统值表", false, "数字", Editor::Combo2},
  };
  for (const Case& c : cases) {
    FieldDefinition d;
    d.ValueTable = QString::fromUtf8(c.table);
    d.ListOnly = c.listOnly;
    d.DataType = QString::fromUtf8(c.type);
    EXPECT_EQ(EditorFor(d), c.editor) << c.table << " " << c.type;
  }
}

// Types `keys` into an editor of `kind` key by key, as FilterKey lets them.
QString Type(Editor kind, const QString& start, const QString& keys) {
  QString text = start;
  for (QChar k : keys) {
    // FilterKey sees the text as it stands before the key and returns the code to use: 0 refuses,
    // 8 deletes, 13 passes without becoming text. The returned code is added, not the typed one,
    // because the filter may change it, as it does with x to X.
    const int key = FilterKey(kind, text, k.unicode());
    if (key == 8) text.chop(1);
    else if (key != 0 && key != 13) text += QChar(key);
  }
  return text;
}

TEST(DataFaceEditors, CharacterRulesKeyByKey) {
  struct Case {
    const char* name;
    Editor kind;
    const char* start;
    const char* keys;
    const char* result;
  } cases[] = {
      {"a minus into a box holding 12 is refused", Editor::TextNum, "12", "-", "12"},
      {"a minus into an empty box", Editor::TextNum, "", "-3", "-3"},
      {"a point then 5 into an empty box", Editor::TextNum, "", ".5", ".5"},
      {"a second point is refused", Editor::TextNum, "1.2", ".3", "1.23"},
      {"letters are refused", Editor::TextNum, "", "1a2e", "12"},
      {"17 digits and X", Editor::TextSFZ, "", "11010519491231002X", "11010519491231002X"},
      {"17 digits and a digit", Editor::TextSFZ, "", "110105194912310021", "110105194912310021"},
      {"a lower-case x is kept upper-case", Editor::TextSFZ, "", "11010519491231002x", "11010519491231002X"},
      {"a 19th character is refused", Editor::TextSFZ, "11010519491231002X", "1", "11010519491231002X"},
      {"an X among the first 17 is refused", Editor::TextSFZ, "1101", "X5", "11015"},
      {"backspace always passes", Editor::TextSFZ, "11010519491231002X", "\b", "11010519491231002"},
      {"the ownership editor takes no characters", Editor::TextQS, "国-国-国-国", "集", "国-国-国-国"},
      {"the date editor takes no characters", Editor::TextDate, "2024-5-17", "9", "2024-5-17"},
      {"free text", Editor::TextText, "", "a'b", "a'b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Type(c.kind, QString::fromUtf8(c.start), QString::fromUtf8(c.keys)), QString::fromUtf8(c.result));
  }
  EXPECT_EQ(FilterKey(Editor::TextQS, QString(), 13), 13);  // Enter goes on to its handling
  EXPECT_EQ(FilterKey(Editor::TextDate, QStringLiteral("2024-5-17"), 13), 13);
  EXPECT_EQ(FilterKey(Editor::TextNum, QStringLiteral("12"), 13), 13);
}

// Parts and positions count from 1 here, while the stepping functions below count both from 0: the
// month after a four-digit year is part 2 at position 6 for FindPart, but part 1 at selStart 5 for
// DateEntry.
TEST(DataFaceEditors, PartFinder) {
  int start = -1, length = -1;
  for (int k = 1; k <= 4; ++k) {
    ASSERT_TRUE(FindPart(QStringLiteral("国-国-国-国"), k, &start, &length));
    EXPECT_EQ(start, 2 * k - 1);
    EXPECT_EQ(length, 1);
  }
  const int expected[][2] = {{1, 4}, {6, 1}, {8, 2}};
  for (int k = 1; k <= 3; ++k) {
    ASSERT_TRUE(FindPart(QStringLiteral("2024-5-17"), k, &start, &length));
    EXPECT_EQ(start, expected[k - 1][0]);
    EXPECT_EQ(length, expected[k - 1][1]);
  }
  EXPECT_FALSE(FindPart(QStringLiteral("2024-5-17"), 4, &start, &length));
  EXPECT_EQ(start, 8);  // left as it was
}

// A step moves one mark along a closed ring in which 集 follows 国 and 它 comes just before it. A
// mark outside the ring counts as 国, so x goes up to 集 and down to 它. A text without the four
// parts, such as broken, becomes 国-国-国-国 before the step.
TEST(DataFaceEditors, OwnershipStepping) {
  struct Case {
    const char* text;
    int part;
    bool up;
    const char* result;
  } cases[] = {
      {"它-国-国-国", 0, true, "国-国-国-国"},  {"国-国-国-国", 0, false, "它-国-国-国"},
      {"国-x-国-国", 1, true, "国-集-国-国"},   {"国-x-国-国", 1, false, "国-它-国-国"},
      {"国-国-个-国", 2, true, "国-国-合-国"},  {"broken", 3, true, "国-国-国-集"},
      {"ab国-国-国-国", 0, true, "集-国-国-国"},  // cut to its last seven characters first
  };
  for (const Case& c : cases) {
    const Stepped s = OwnershipStep(QString::fromUtf8(c.text), c.part, c.up);
    EXPECT_EQ(s.text, QString::fromUtf8(c.result)) << c.text;
    EXPECT_EQ(s.selStart, 2 * c.part);
    EXPECT_EQ(s.selLength, 1);
  }
  EXPECT_EQ(NextPart(0, 4, false), 3);  // Left on the first part: the fourth
  EXPECT_EQ(NextPart(2, 3, true), 0);   // Right on the day: the year
  EXPECT_EQ(NextPart(0, 3, false), 2);  // Left on the year: the day
}

// A step rewrites the chosen part and leaves the others as typed, so 2024-05-07 becomes 2024-05-8.
// The result is then checked as a whole: 30 April stepped up gives a 31st, which is no date, and
// today's date replaces it. An unreadable text is replaced first and stepped after: soon becomes
// 2026-12-16, then 2026-1-16.
TEST(DataFaceEditors, DateStepping) {
  const QDate today(2026, 12, 16);
  struct Case {
    const char* name;
    const char* text;
    int part;
    bool up;
    const char* result;
  } cases[] = {
      {"year up from 2050 wraps", "2050-3-4", 0, true, "1900-3-4"},
      {"year down from 1900 wraps", "1900-3-4", 0, false, "2050-3-4"},
      {"year outside the range steps", "2060-3-4", 0, true, "2061-3-4"},
      {"month up from 12", "2024-12-5", 1, true, "2024-1-5"},
      {"month down from 1", "2024-1-5", 1, false, "2024-12-5"},
      {"day up on 30 April is no date", "2024-4-30", 2, true, "2026-12-16"},
      {"29 February of a leap year", "2024-2-28", 2, true, "2024-2-29"},
      {"29 February of a common year is no date", "2023-2-28", 2, true, "2026-12-16"},
      {"day down from 1 of a 31-day month", "2024-3-1", 2, false, "2024-3-31"},
      {"no date: today, then stepped", "soon", 1, true, "2026-1-16"},
      {"leading zeros are read", "2024-05-07", 2, true, "2024-05-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DateStep(QString::fromUtf8(c.text), c.part, c.up, today).text, QString::fromUtf8(c.result));
  }
  const Stepped entry = DateEntry(QString(), 1, today);
  EXPECT_EQ(entry.text, QStringLiteral("2026-12-16"));
  EXPECT_EQ(entry.selStart, 5);
  EXPECT_EQ(entry.selLength, 2);
  EXPECT_TRUE(ReadDate(QStringLiteral("2024-2-29")));
  EXPECT_FALSE(ReadDate(QStringLiteral("2023-2-29")));
}

TEST(DataFaceEditors, ChecksOnLeaving) {
  struct Case {
    const char* text;
    bool email;
  } emails[] = {
      {"li.ming@example.cn", true},        {"a+tag@mail.example.com", true},
      {"clerk@county.gov.museum", true},   {"x@y.photography", true},
      {"no-at.example.com", false},        {"two@@example.com", false},
      {".dot@example.com", false},         {"dot.@example.com", false},
      {"a..b@example.com", false},         {"a@example", false},
      {"a@example.c", false},              {"a@-example.com", false},
  };
  for (const Case& c : emails) EXPECT_EQ(IsEmail(QString::fromUtf8(c.text)), c.email) << c.text;

  // Fifteen digits pass without a check character; with eighteen, the last is checked against the
  // first seventeen. For 11010519491231002X the weighted digits add up to 167, which leaves 2 when
  // divided by 11, and 2 stands for X, so the same digits ending in 1 are refused.
  struct Id {
    const char* text;
    bool ok;
  } ids[] = {
      {"11010519491231002X", true},  {"11010519491231002x", true},  {"110105194912310021", false},
      {"440524188001010014", true},  {"440524188001010015", false}, {"110105491231002", true},
      {"1101051949123100", false},   {"11010519491231002Y", false}, {"1101051949123100X2", false},
  };
  for (const Id& c : ids) EXPECT_EQ(IsIdentityCard(QString::fromUtf8(c.text)), c.ok) << c.text;
}

}  // namespace
