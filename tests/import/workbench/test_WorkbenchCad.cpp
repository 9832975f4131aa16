// The workbench passes over the CAD areas and the survey-card points on a
// work folder made in code: points from the card workbook, matching by
// vertex and by containment, duplicates (shown, asked, deleted by feature),
// overlaps, numbering and the whole-data pass; layers read back by ogrinfo.

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>
#include <optional>
#include <cmath>

#include "import/workbench/WorkbenchCad.h"
#include "import/workbench/WorkbenchTidied.h"
#include "platform/mo/MapLayer.h"
#include "platform/office/Workbook.h"
#include "tests/import/workbench/WorkFolder.h"
#include "tests/support/CraftedWorkbook.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using namespace workbench;
using testing_support::ScriptedResponder;
using workbench_test::At;
using workbench_test::CardTable;
using workbench_test::Feature;
using workbench_test::Rect;
using workbench_test::Square;
using workbench_test::WorkFolder;
using Row = WorkFolder::Row;

// The closing question of the prompts expected from Command9 and Command5.
const QString kYesNo = QStringLiteral("是否删除？");

// A card point with its ID, newfield3 and newfield10.
Row Card(double x, double y, int id, const QString& nf10 = QStringLiteral("100"),
         const QString& state = QString()) {
  // Builds 33 values in the column order of CardTable: newfield1 to newfield31, then ID and State.
  // Card(5, 5, 11) has "c11" in newfield3, "100" in newfield10 and nulls in the other newfields.
  // An empty state is stored as null, which reads back as "(null)", the mark of a point not yet
  // matched.
  QVariantList v;
  for (int n = 1; n <= 31; ++n)
    v.append(n == 10 ? QVariant(nf10) : n == 3 ? QVariant(QStringLiteral("c%1").arg(id)) : QVariant());
  v.append(id);
  v.append(state.isEmpty() ? QVariant() : QVariant(state));
  return {At(x, y), v};
}
// Area fills its values in this column order, so a change here has to be made there too.
const mo::TableDesc kAreaTable = TableOf({{"图斑编号", mo::moString, 20},
                                          {"text", mo::moString, 5},
                                          {"ID", mo::moLong, 10},
                                          {"State", mo::moString, 10}});
// Only the number and, if given, the ID are set; text and State start as null so that a test can
// see whether a pass wrote them.
Row Area(const mo::Shape& shape, const char* number, const QVariant& id = QVariant()) {
  return {shape, {QString::fromUtf8(number), QVariant(), id, QVariant()}};
}

mo::MapLayer OpenLayer(const QString& folder, const QString& name) {
  // The folder plays the part of the database and the layer's name is the dataset looked up in it.
  mo::DataConnection c;
  c.SetDatabase(folder);
  c.Connect();
  mo::MapLayer l;
  l.SetGeoDataset(c.FindGeoDataset(name));
  l.SetName(name);
  return l;
}

// The area of a polygon's first ring in ogrinfo's WKT.
double WktArea(const QString& wkt) {
  // Takes the text between "((" and the first ")". In "POLYGON ((0 0,0 10,10 10,0 0))" that is the
  // four pairs; open + 2 skips both brackets, and any inner rings are left out.
  const qsizetype open = wkt.indexOf(QStringLiteral("((")), close = wkt.indexOf(QLatin1Char(')'));
  std::vector<std::pair<double, double>> pts;
  for (const QString& xy : wkt.mid(open + 2, close - open - 2).split(QLatin1Char(','))) {
    const QStringList p = xy.trimmed().split(QLatin1Char(' '));
    pts.emplace_back(p[0].toDouble(), p[1].toDouble());
  }
  // The shoelace sum. WKT repeats the first vertex at the end of a ring, so stopping at i + 1
  // still takes in the closing edge. The sign depends on the direction of the ring, hence the
  // absolute value: an 80 by 100 rectangle sums to 16000 or -16000 and gives 8000 either way.
  double a = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    a += pts[i].first * pts[i + 1].second - pts[i + 1].first * pts[i].second;
  return std::abs(a) / 2;
}

TEST(WorkbenchCad, EqualFeaturesTellsDuplicatePointsByDistanceAndNewfield10) {
  // Each case changes one thing about a pair of points. 100 and 100.5 differ by about half a
  // percent and pass, 100 and 102 by about two and do not. The zero and blank cases put both
  // points on the same spot, so only newfield10 can keep them apart.
  struct Case {
    const char* rule;
    double apart;
    const char *a, *b;
    bool duplicate;
  } cases[] = {
      {"0.5 apart with 100 and 100.5", 0.5, "100", "100.5", true},
      {"100 and 102 differ by more than 1 %", 0.5, "100", "102", false},
      {"1.5 apart is too far", 1.5, "100", "100", false},
      {"both 0 are never duplicates", 0, "0", "0", false},
      {"both blank are never duplicates", 0, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    WorkFolder w;
    w.Layer(w.Link(), "勘界表生成", mo::moShapeTypePoint, CardTable(),
            {Card(10, 10, 1, c.a), Card(10 + c.apart, 10, 2, c.b)});
    const mo::MapLayer l = OpenLayer(w.Link(), "勘界表生成");
    // A pair is reported by the ID of its later point, so a duplicate gives "2" and not "1".
    EXPECT_EQ(EqualFeatures(&l, "ID"), c.duplicate ? QStringList{"2"} : QStringList{});
  }
  // Of three equal points the first stays off the list.
  WorkFolder w;
  // Points 2 and 3 are about 0.36 apart, so point 3 repeats both of the others and still must be
  // listed once.
  w.Layer(w.Link(), "勘界表生成", mo::moShapeTypePoint, CardTable(),
          {Card(10, 10, 1), Card(10.2, 10, 2), Card(10, 10.3, 3)});
  const mo::MapLayer l = OpenLayer(w.Link(), "勘界表生成");
  EXPECT_EQ(EqualFeatures(&l, "ID"), QStringList({"2", "3"}));
  // A null layer gives an empty list.
  EXPECT_TRUE(EqualFeatures(nullptr, "ID").isEmpty());
}

TEST(WorkbenchCad, Command9AsksThenDeletesTheDuplicatesOnlyAndListsThemInTheWorkFolder) {
  WorkFolder w;
  // Point 3 repeats point 1 and carries its ID: only the repeat goes.
  w.Layer(w.Link(), "勘界表生成", mo::moShapeTypePoint, CardTable(),
          {Card(10, 10, 1), Card(10.2, 10, 2), Card(10, 10.2, 1), Card(500, 500, 4)});
  const QString list = w.Work + "/a1.txt";
  {
    // The block ends this responder before the next one is made, so the answer No belongs to the
    // first run alone.
    ScriptedResponder answers;
    // The second ID named is 1 because the third point, the repeat, carries that ID.
    answers.Msg(vb::vbNo, "图层[勘界表生成]有[2]个重复要素：2、1。" + kYesNo);
    WorkbenchRun run = w.Run();
    ASSERT_TRUE(Command9(run)) << run.failure.toStdString();
    // After No the four points are still there.
    EXPECT_EQ(WorkFolder::Read(w.Link() + "/勘界表生成.shp").size(), 4u);
  }
  ScriptedResponder answers;
  answers.Msg(vb::vbYes);
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command9(run)) << run.failure.toStdString();
  const std::vector<Feature> left = WorkFolder::Read(w.Link() + "/勘界表生成.shp");
  EXPECT_EQ(WorkFolder::Column(left, "ID"), QStringList({"1", "4"}));
  // The ID alone would not tell which of the two points with ID 1 survived; the position shows it
  // is the original. Deleting by ID would have removed both.
  EXPECT_EQ(left[0]["WKT"], "POINT (10 10)");
  QFile f(list);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // One ID to a line, in the order of the prompt, each ended by CR LF.
  EXPECT_EQ(f.readAll(), QByteArray("2\r\n1\r\n"));
  // Deleted points do not go into the counter.
  EXPECT_EQ(w.counter, 0);
}

TEST(WorkbenchCad, Command9DeletesDuplicatesBeyondOneBatchAndKeepsEveryOriginal) {
  WorkFolder w;
  std::vector<Row> rows;
  // Pairs stand 10 apart and a repeat 0.3 from its original, so no pair can be mistaken for its
  // neighbour. The originals have IDs 0 to 249 and the repeats 1000 to 1249.
  for (int i = 0; i < 250; ++i) {
    rows.push_back(Card(i * 10, 0, i));
    rows.push_back(Card(i * 10 + 0.3, 0, 1000 + i));
  }
  w.Layer(w.Link(), "勘界表生成", mo::moShapeTypePoint, CardTable(), rows);
  ScriptedResponder answers;
  answers.Msg(vb::vbYes);
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command9(run)) << run.failure.toStdString();
  const std::vector<Feature> left = WorkFolder::Read(w.Link() + "/勘界表生成.shp");
  QStringList expected;
  for (int i = 0; i < 250; ++i) expected.append(QString::number(i));
  // Compares the whole column, so a deletion that shifted the records and hit an original would
  // show, and so would a change of order.
  EXPECT_EQ(WorkFolder::Column(left, "ID"), expected);
}

TEST(WorkbenchCad, Command2MakesOnePointPerCardRowInTheBackupFolder) {
  WorkFolder w;
  // The layer has to exist beforehand, if only empty, because the pass adds its points to it.
  w.Layer(w.Backup(), "勘界表生成", mo::moShapeTypePoint, CardTable(), {});
  office::Workbook book;
  ASSERT_TRUE(book.New());
  office::Sheet* s = book.SheetAt(1);
  for (int n = 1; n <= 31; ++n) s->SetText(1, n, QStringLiteral("列%1").arg(n));
  // Fills the whole row first; columns 8 and 9, the coordinates, are then overwritten.
  for (int n = 1; n <= 31; ++n) s->SetText(2, n, QStringLiteral("r2c%1").arg(n));
  // 100.5 becomes x = 100 and 201.5 becomes y = 202, both rounded to the even neighbour. The field
  // newfield8 still keeps the text "100.5".
  s->SetText(2, 8, "100.5");  // whole numbers, a half to the even one
  s->SetText(2, 9, "201.5");
  // The blank row must neither end the reading nor be reported: row 5 still makes its point, and
  // the message names row 4 alone.
  s->SetText(4, 1, "r4");  // row 3 is blank
  s->SetText(4, 8, "abc");
  s->SetText(4, 9, "5");
  // These coordinates are numeric cells, those of row 2 are text; both have to work.
  s->SetNumber(5, 8, 3000);
  s->SetNumber(5, 9, 4000);
  s->SetText(5, 31, "last");
  ASSERT_TRUE(book.SaveAs(w.Work + "/表格/林权勘查登记卡.xlsx"));
  ScriptedResponder answers;
  // A row that cannot be used is listed by its row number on the sheet, and the pass still
  // succeeds.
  answers.Msg(vb::vbOK, "以下内容没有写入：\n林权勘查登记卡第4行：坐标不是数字");
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command2(run)) << run.failure.toStdString();
  const std::vector<Feature> f = WorkFolder::Read(w.Backup() + "/勘界表生成.shp");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0]["WKT"], "POINT (100 202)");
  EXPECT_EQ(f[0]["newfield1"], "r2c1");
  EXPECT_EQ(f[0]["newfield8"], "100.5");
  EXPECT_EQ(f[0]["newfield31"], "r2c31");
  EXPECT_EQ(f[1]["WKT"], "POINT (3000 4000)");
  EXPECT_EQ(f[1]["newfield31"], "last");
  EXPECT_EQ(w.counter, 0);
}

// A card workbook with a row numbered past the sheet's end is refused with
// the reader's reason (the pass used to go through every row number up to
// it); one with a card on the sheet's last row makes its point.
TEST(WorkbenchCad, Command2RefusesACardRowPastTheSheetsEndAndTakesTheLastRow) {
  // 1048576 is the last row an xlsx sheet can have. 2147483647 is the largest 32-bit signed
  // integer, so a loop up to it would run practically without end.
  for (const char* r : {"2147483647", "1048576"}) {
    SCOPED_TRACE(r);
    const bool past = QByteArray(r) != "1048576";
    WorkFolder w;
    w.Layer(w.Backup(), "勘界表生成", mo::moShapeTypePoint, CardTable(), {});
    office::Workbook book;
    ASSERT_TRUE(book.New());
    for (int n = 1; n <= 31; ++n) book.SheetAt(1)->SetText(1, n, QStringLiteral("列%1").arg(n));
    const QString path = w.Work + "/表格/林权勘查登记卡.xlsx";
    ASSERT_TRUE(book.SaveAs(path));
    ASSERT_TRUE(testing_support::AppendSheetRows(
        path, QByteArray("<row r=\"") + r + "\"><c r=\"H" + r + "\"><v>10</v></c><c r=\"I" + r + "\"><v>20</v></c></row>"));
    WorkbenchRun run = w.Run();
    EXPECT_EQ(Command2(run), !past) << run.failure.toStdString();
    const std::vector<Feature> f = WorkFolder::Read(w.Backup() + "/勘界表生成.shp");
    if (past) {
      // The whole workbook is refused, and the message quotes the row number at fault.
      EXPECT_TRUE(run.failure.startsWith("无法打开表格：") && run.failure.contains(QStringLiteral("行号“2147483647”")))
          << run.failure.toStdString();
      EXPECT_TRUE(f.empty());
    } else {
      ASSERT_EQ(f.size(), 1u);
      EXPECT_EQ(f[0]["WKT"], "POINT (10 20)");
    }
  }
}

TEST(WorkbenchCad, Command3MatchesAPointWithTheOnePolygonThatHasAVertexNearIt) {
  WorkFolder w;
  // Point 11 is about 7 from the corner (0, 0). Point 12 is about 7 from a corner of B and 16 from
  // one of C, so it stays open. Point 13 is 25 below the edge of D but about 56 from its nearest
  // corner, while a corner of the strip E is about 7 away: vertices count, edges do not.
  w.Layer(w.Link(), "勘界表生成", mo::moShapeTypePoint, CardTable(),
          {Card(5, 5, 11),            // near a corner of the first square only
           Card(1005, 5, 12),         // near corners of two squares
           Card(2050, -25, 13),       // within 30 of a square, but near a corner of the strip only
           Card(5, 95, 14, "100", "已导入")});  // matched before
  w.Layer(w.Link(), "CADArea", mo::moShapeTypePolygon, kAreaTable,
          {Area(Square(0, 0, 100), "A"), Area(Square(1000, 0, 100), "B"),
           Area(Square(890, 0, 100), "C"), Area(Square(2000, 0, 100), "D"),
           Area(Rect(2045, -60, 10, 30), "E")});
  w.Layer(w.Link(), "林相图层", mo::moShapeTypePolygon,
          TableOf({{"newfield3", mo::moString, 20}, {"ID", mo::moLong, 10}}), {});
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command3(run)) << run.failure.toStdString();
  // Points 11 and 13. Point 14 was marked from the start and is not counted again.
  EXPECT_EQ(w.counter, 2);
  const std::vector<Feature> points = WorkFolder::Read(w.Link() + "/勘界表生成.shp");
  EXPECT_EQ(WorkFolder::Column(points, "State"), QStringList({"已导入", "(null)", "已导入", "已导入"}));
  const std::vector<Feature> areas = WorkFolder::Read(w.Link() + "/CADArea.shp");
  // The area takes the ID of its card. Point 14 also lies near a corner of A, so an ID of 14 there
  // would mean that a marked point had been matched again.
  EXPECT_EQ(WorkFolder::Column(areas, "ID"), QStringList({"11", "(null)", "(null)", "(null)", "13"}));
  EXPECT_EQ(WorkFolder::Column(areas, "State"), QStringList({"已导入", "(null)", "(null)", "(null)", "已导入"}));
  const std::vector<Feature> patches = WorkFolder::Read(w.Link() + "/林相图层.shp");
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_EQ(WorkFolder::Column(patches, "newfield3"), QStringList({"c11", "c13"}));
  // The new feature has the shape of the matched polygon and the attributes of the card.
  EXPECT_EQ(patches[1]["WKT"], "POLYGON ((2045 -60,2045 -30,2055 -30,2055 -60,2045 -60))");
}

// A match whose feature 林相图层 refuses stays unmarked, to be tried again;
// only the features taken are counted.
TEST(WorkbenchCad, Command3MarksAMatchOnlyOnceItsFeatureIsInThePatchLayer) {
  WorkFolder w;
  w.Layer(w.Link(), "勘界表生成", mo::moShapeTypePoint, CardTable(),
          {Card(5, 5, 11, "100"),       // newfield10 too wide for 林相图层
           Card(1005, 5, 12, "7")});
  w.Layer(w.Link(), "CADArea", mo::moShapeTypePolygon, kAreaTable,
          {Area(Square(0, 0, 100), "A"), Area(Square(1000, 0, 100), "B")});
  // newfield10 is a number two digits wide here, so "100" does not fit and "7" does.
  w.Layer(w.Link(), "林相图层", mo::moShapeTypePolygon,
          TableOf({{"newfield3", mo::moString, 20}, {"newfield10", mo::moLong, 2}}), {});
  WorkbenchRun run = w.Run();
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);  // the refused feature, listed at the end
  // One refused feature does not fail the pass; it goes on to the next match and names the layer
  // in a box at the end.
  ASSERT_TRUE(Command3(run)) << run.failure.toStdString();
  EXPECT_TRUE(boxes.PromptTexts().join("\n").contains("林相图层")) << boxes.PromptTexts().join("\n").toStdString();
  EXPECT_EQ(w.counter, 1);
  EXPECT_EQ(WorkFolder::Column(WorkFolder::Read(w.Link() + "/勘界表生成.shp"), "State"),
            QStringList({"(null)", "已导入"}));
  // The refused match leaves its area without ID and State, just as its point has no State, so
  // both sides still look unmatched to the next run.
  const std::vector<Feature> areas = WorkFolder::Read(w.Link() + "/CADArea.shp");
  EXPECT_EQ(WorkFolder::Column(areas, "State"), QStringList({"(null)", "已导入"}));
  EXPECT_EQ(WorkFolder::Column(areas, "ID"), QStringList({"(null)", "12"}));
  EXPECT_EQ(WorkFolder::Column(WorkFolder::Read(w.Link() + "/林相图层.shp"), "newfield3"), QStringList({"c12"}));
}

// The caption counts what reached the files: when the final write of a pass
// fails (the layer made read-only while the pass runs), nothing is counted,
// and Command3 leaves its points unmarked.
TEST(WorkbenchCad, AFailedFinalWriteCountsNothing) {
  struct Case {
    const char* pass;
    bool (*run)(WorkbenchRun&);
  } cases[] = {{"Command3", Command3}, {"Command12", Command12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    WorkFolder w;
    // One folder serves both passes: the point near a corner of A gives Command3 a match, and the
    // area with ID 5 together with the table row for 勘界表 gives Command12 a feature to write.
    w.Layer(w.Link(), "勘界表生成", mo::moShapeTypePoint, CardTable(), {Card(5, 5, 11)});
    w.Layer(w.Link(), "CADArea", mo::moShapeTypePolygon, kAreaTable, {Area(Square(0, 0, 100), "A", 5)});
    w.Layer(w.Link(), "公益林", mo::moShapeTypePolygon, TableOf({{"ID", mo::moLong, 10}}), {});
    w.Layer(w.Link(), "林相图层", mo::moShapeTypePolygon,
            TableOf({{"newfield3", mo::moString, 20}, {"数据来源", mo::moString, 10}}), {});
    w.Sql(w.Work, {"create table 全部数据 (数据来源 text, ID integer)", "insert into 全部数据 values ('勘界表', 5)"});
    // Read-only from the pass's first step on, after its layers are open.
    std::optional<ReadOnlyPath> shp, dbf;
    // The timer fires once the pass lets events through, by which time its layers are open; files
    // locked beforehand would stop it earlier, on opening. The guards are optional so that they
    // can be made this late, and being declared after the work folder they are destroyed before
    // it.
    QTimer::singleShot(0, [&] {
      shp.emplace(w.Link() + "/林相图层.shp");
      dbf.emplace(w.Link() + "/林相图层.dbf");
    });
    WorkbenchRun run = w.Run();
    EXPECT_FALSE(c.run(run));
    // Proves that the timer fired and both files were really locked; without it a failure from
    // some other cause could pass for the one meant. One callback sets both guards, so checking
    // shp for a value is enough.
    ASSERT_TRUE(shp && shp->Made() && dbf->Made());
    EXPECT_TRUE(run.failure.contains("林相图层")) << run.failure.toStdString();
    EXPECT_EQ(w.counter, 0);
    // Matters for Command3: a mark set before the write had succeeded would keep the point out of
    // the next run.
    EXPECT_EQ(WorkFolder::Column(WorkFolder::Read(w.Link() + "/勘界表生成.shp"), "State"), QStringList({"(null)"}));
  }
}

TEST(WorkbenchCad, Command8MatchesAPointWithThePolygonThatHoldsItAlone) {
  WorkFolder w;
  // Point 24 is at x = 2075, inside both C (2000 to 2100) and D (2050 to 2150). The last two
  // points have the same ID and count as one card, so E is still held by a single card.
  w.Layer(w.Link(), "勘界表生成", mo::moShapeTypePoint, CardTable(),
          {Card(50, 50, 21),                        // alone in its square
           Card(1020, 50, 22), Card(1080, 50, 23),  // two cards in one square
           Card(2075, 50, 24),                      // in two overlapping squares
           Card(3020, 50, 25), Card(3080, 50, 25)});  // the same card twice
  w.Layer(w.Link(), "CADArea", mo::moShapeTypePolygon, kAreaTable,
          {Area(Square(0, 0, 100), "A"), Area(Square(1000, 0, 100), "B"),
           Area(Square(2000, 0, 100), "C"), Area(Square(2050, 0, 100), "D"),
           Area(Square(3000, 0, 100), "E")});
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command8(run)) << run.failure.toStdString();
  EXPECT_EQ(w.counter, 2);
  const std::vector<Feature> points = WorkFolder::Read(w.Link() + "/勘界表生成.shp");
  // Of the two points of card 25 the first is marked and the second is left as it was.
  EXPECT_EQ(WorkFolder::Column(points, "State"),
            QStringList({"已导入", "(null)", "(null)", "(null)", "已导入", "(null)"}));
  const std::vector<Feature> areas = WorkFolder::Read(w.Link() + "/CADArea.shp");
  // An area holding two cards, or sharing its point with another area, gets no ID.
  EXPECT_EQ(WorkFolder::Column(areas, "ID"), QStringList({"21", "(null)", "(null)", "(null)", "25"}));
}

TEST(WorkbenchCad, Command4NumbersTheme1InRecordOrder) {
  WorkFolder w;
  const mo::TableDesc t = TableOf({{"ID", mo::moLong, 10}});
  // Starts with a repeated ID and a zero, to show that old values are replaced and have no say in
  // the numbering.
  w.Layer(w.Link(), "theme1", mo::moShapeTypePolygon, t,
          {{Square(0, 0, 1), {7}}, {Square(5, 0, 1), {7}}, {Square(9, 0, 1), {0}}});
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command4(run)) << run.failure.toStdString();
  EXPECT_EQ(WorkFolder::Column(WorkFolder::Read(w.Link() + "/theme1.shp"), "ID"),
            QStringList({"1", "2", "3"}));
  EXPECT_EQ(w.counter, 0);
}

TEST(WorkbenchCad, Command5DeletesOnlyTightDuplicatesByFeature) {
  WorkFolder w;
  // B is shifted by 0.2 each way and shares 99.8 x 99.8 = 9960 of 10000 with A, over 99 %. D
  // shares 70 x 100 = 7000, which is overlap but not repetition.
  w.Layer(w.Link(), "CADArea", mo::moShapeTypePolygon, kAreaTable,
          {Area(Square(0, 0, 100), "A"),
           Area(Square(0.2, 0.2, 100), "B"),  // the same area drawn again
           Area(Square(0, 0, 100), "A"),      // a copy with A's number: A stays
           Area(Square(30, 0, 100), "D"),     // overlaps A by 70 %: another area
           Area(Square(500, 0, 100), "E")});
  ScriptedResponder answers;
  // Areas are named by 图斑编号, as their ID is null here. The A in the list is the third record, not
  // the first.
  answers.Msg(vb::vbYes, "图层[CADArea]有[2]个重复要素：B、A。" + kYesNo);
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command5(run)) << run.failure.toStdString();
  const std::vector<Feature> left = WorkFolder::Read(w.Link() + "/CADArea.shp");
  // One A is left although "A" was on the list, so the deletion goes by record and not by number.
  EXPECT_EQ(WorkFolder::Column(left, "图斑编号"), QStringList({"A", "D", "E"}));
  // Nothing left to delete: no question.
  WorkbenchRun again = w.Run();
  // Command6 gets the same cleaned layer and has to leave the three areas alone.
  ASSERT_TRUE(Command6(again)) << again.failure.toStdString();
  EXPECT_EQ(WorkFolder::Read(w.Link() + "/CADArea.shp").size(), 3u);
}

TEST(WorkbenchCad, Command7WritesTheOverlapOfSimilarAreasOnceAndMarksTheFirst) {
  WorkFolder w;
  // A and B share 80 x 100 = 8000 and are the one pair that counts. The two Cs overlap by 90 % but
  // have the same number. F is 1.5 times E and H is 2/3 of G, so areas too different in size are
  // passed over whichever of the two comes first.
  w.Layer(w.Link(), "CADArea", mo::moShapeTypePolygon, kAreaTable,
          {Area(Square(0, 0, 100), "A"), Area(Square(20, 0, 100), "B"),
           Area(Square(1000, 0, 100), "C"), Area(Square(1010, 0, 100), "C"),  // one number
           Area(Square(2000, 0, 100), "E"), Area(Rect(2000, 0, 150, 100), "F"),  // 1.5 times
           Area(Rect(3000, 0, 100, 150), "G"), Area(Square(3000, 0, 100), "H")});  // 2/3
  w.Layer(w.Link(), "重叠", mo::moShapeTypePolygon, TableOf({{"ID", mo::moLong, 10}}), {});
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command7(run)) << run.failure.toStdString();
  // The pair A and B must not come up again as B and A.
  EXPECT_EQ(w.counter, 1);
  const std::vector<Feature> overlaps = WorkFolder::Read(w.Link() + "/重叠.shp");
  ASSERT_EQ(overlaps.size(), 1u);
  EXPECT_DOUBLE_EQ(WktArea(overlaps[0]["WKT"]), 8000);
  // Only the first area of the pair is marked, in its text field; B stays null.
  EXPECT_EQ(WorkFolder::Column(WorkFolder::Read(w.Link() + "/CADArea.shp"), "text"),
            QStringList({"1", "(null)", "(null)", "(null)", "(null)", "(null)", "(null)", "(null)"}));
}

TEST(WorkbenchCad, Command12FillsThePatchLayerFromTheWholeDataTable) {
  WorkFolder w;
  w.Layer(w.Link(), "CADArea", mo::moShapeTypePolygon, kAreaTable, {Area(Square(0, 0, 10), "A", 5)});
  // ID 5 is found in this layer and in CADArea, so an ID alone does not settle the polygon: the
  // row's 数据来源 has to choose the layer.
  w.Layer(w.Link(), "公益林", mo::moShapeTypePolygon, TableOf({{"ID", mo::moLong, 10}}),
          {{Square(100, 0, 10), {5}}, {Square(200, 0, 10), {6}}});
  // These three names are also columns of the table, which is how the values find their fields;
  // the table's ID has no field here.
  w.Layer(w.Link(), "林相图层", mo::moShapeTypePolygon,
          TableOf({{"小班号", mo::moString, 20}, {"面积", mo::moDouble, 12, 2}, {"数据来源", mo::moString, 10}}),
          {});
  // Two rows lead to a polygon. The other two are dropped without failing the pass, which the
  // count of two features shows.
  w.Sql(w.Work, {
      "create table 全部数据 (数据来源 text, ID integer, 小班号 text, 面积 real)",
      "insert into 全部数据 values ('勘界表', 5, '1-1', 2.5)",
      "insert into 全部数据 values ('公益林表', 6, '1-2', 3)",
      "insert into 全部数据 values ('勘界表', 99, 'none', 1)",  // no such polygon
      "insert into 全部数据 values (null, 5, 'none', 1)",       // no source
  });
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command12(run)) << run.failure.toStdString();
  const std::vector<Feature> f = WorkFolder::Read(w.Link() + "/林相图层.shp");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(WorkFolder::Column(f, "小班号"), QStringList({"1-1", "1-2"}));
  EXPECT_EQ(WorkFolder::Column(f, "数据来源"), QStringList({"勘界表", "公益林表"}));
  EXPECT_EQ(f[0]["面积"].toDouble(), 2.5);
  // This square exists in 公益林 alone, so the row marked 公益林表 did go to that layer.
  EXPECT_EQ(f[1]["WKT"], "POLYGON ((200 0,200 10,210 10,210 0,200 0))");
  EXPECT_EQ(w.counter, 2);
}

// A pass that cannot open what it works on says so and stops, writing nothing.
TEST(WorkbenchCad, APassWithoutItsDatabaseFolderOrLayerSaysWhyAndStops) {
  // The messages are those of the first thing each pass misses in an empty work folder: a layer
  // for some, the database for the others.
  struct Case {
    const char* pass;
    bool (*run)(WorkbenchRun&);
    const char* failure;
  } cases[] = {
      {"Command2", Command2, "没有图层“勘界表生成”"}, {"Command3", Command3, "没有图层“勘界表生成”"},
      {"Command4", Command4, "没有图层“theme1”"},     {"Command5", Command5, "没有图层“CADArea”"},
      {"Command7", Command7, "没有图层“CADArea”"},    {"Command8", Command8, "没有图层“勘界表生成”"},
      {"Command9", Command9, "没有图层“勘界表生成”"}, {"Command12", Command12, "数据库连接失败！"},
      {"Command15", Command15, "数据库连接失败！"},     {"Command16", Command16, "数据库连接失败！"},
      {"Command17", Command17, "数据库连接失败！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    WorkFolder w;
    WorkbenchRun run = w.Run();
    EXPECT_FALSE(c.run(run));
    EXPECT_TRUE(run.failure.contains(QString::fromUtf8(c.failure))) << run.failure.toStdString();
    // No folder at all.
    WorkbenchRun lost = w.Run();
    // With the folder itself gone only some reason is required, not a particular text.
    lost.workFolder = lost.tidiedFolder = w.Work + "/不存在";
    EXPECT_FALSE(c.run(lost));
    EXPECT_FALSE(lost.failure.isEmpty());
    EXPECT_EQ(w.counter, 0);
  }
  // The card points without their workbook.
  {
    WorkFolder w;
    // The layer is there, so the pass gets as far as the workbook, and that is what the failure is
    // about.
    w.Layer(w.Backup(), "勘界表生成", mo::moShapeTypePoint, CardTable(), {});
    WorkbenchRun run = w.Run();
    EXPECT_FALSE(Command2(run));
    EXPECT_TRUE(run.failure.startsWith("无法打开表格：")) << run.failure.toStdString();
  }
  // A layer that cannot be written.
  WorkFolder w;
  w.Layer(w.Link(), "theme1", mo::moShapeTypePolygon, TableOf({{"ID", mo::moLong, 10}}),
          {{Square(0, 0, 1), {7}}});
  // Here the files are locked before the pass starts, unlike in AFailedFinalWriteCountsNothing, so
  // the refusal is one of opening for writing and has its own message.
  ReadOnlyPath shp(w.Link() + "/theme1.shp"), dbf(w.Link() + "/theme1.dbf");
  ASSERT_TRUE(shp.Made());
  ASSERT_TRUE(dbf.Made());
  WorkbenchRun run = w.Run();
  EXPECT_FALSE(Command4(run));
  EXPECT_EQ(run.failure, "图层“theme1”不能写入。");
}

}  // namespace
