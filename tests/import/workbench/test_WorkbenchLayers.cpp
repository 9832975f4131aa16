// The passes that build and fill the layers of the link folder: polygons
// from boundary points, 林相图层 from the import tables, the dBase check of
// the folder and the start dates. Layers are checked as ogrinfo reads them.

#include <QDate>
#include <gtest/gtest.h>

#include "import/workbench/Workbench.h"
#include "import/workbench/WorkbenchPasses.h"
#include "tests/import/workbench/FixtureFolder.h"

using namespace workbench;
using workbench_fixture::OgrFeature;
using workbench_fixture::OgrFeatures;
using workbench_fixture::Square;
using workbench_fixture::FixtureFolder;

namespace {

// The result has one entry per feature in the order read, so a value missing from ogrinfo's
// listing becomes an empty string and later entries keep their place. The start-date test relies
// on this.
QStringList Column(const std::vector<OgrFeature>& features, const QString& field) {
  QStringList out;
  for (const OgrFeature& f : features) out << f.value(field);
  return out;
}

// The two tables share no numeric key: [id] in 公益林 numbers the points, [ID] in 公益林表 numbers the
// patches. A patch finds its points by 苏木镇, 嘎查村, 组社 and 小班号. The helpers keep the first three
// constant, so 小班号 alone tells patches apart and must be unique within a test.
class BoundaryPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    work.Sql(QStringLiteral("create table [公益林表] ([ID] LONG, [苏木镇] TEXT(20), [嘎查村] TEXT(20), "
                            "[组社] TEXT(20), [小班号] TEXT(20))"));
    work.Sql(QStringLiteral("create table [公益林] ([苏木镇] TEXT(20), [嘎查村] TEXT(20), [组社] TEXT(20), "
                            "[小班号] TEXT(20), [id] LONG, [拐点序号] LONG, [横坐标] DOUBLE, [纵坐标] DOUBLE)"));
    work.Layer(QStringLiteral("公益林"), {{"ID", mo::moLong, 10}});
  }
  void Patch(int id, const QString& place) {
    work.Sql(QStringLiteral("insert into [公益林表] values (?,'大营镇','红旗村','一组',?)"), {id, place});
  }
  // Points of a patch: (拐点序号, X, Y); a NaN X stands for no value. The
  // rows go in backwards, so that only their id puts them in order.
  void Points(const QString& place, std::vector<std::tuple<int, double, double>> points) {
    for (int i = int(points.size()) - 1; i >= 0; --i) {
      const auto& [n, x, y] = points[size_t(i)];
      // The id follows the position in the list, not the insertion order: the first call with
      // seven points inserts ids 7 down to 1, and point i still gets 1 + i. 拐点序号 could not serve
      // for sorting because it starts again at 1 with each ring.
      work.Sql(QStringLiteral("insert into [公益林] values ('大营镇','红旗村','一组',?,?,?,?,?)"),
               {place, mNextId + i, n, std::isnan(x) ? QVariant() : QVariant(x), y});
    }
    // Advanced only after the loop, since the ids above are offsets from the old value. After
    // seven points the next patch starts at 8, so ids stay unique across patches.
    mNextId += int(points.size());
  }
  FixtureFolder work;
  int mNextId = 1;
};

TEST_F(BoundaryPoints, RingsStartAtPointOneAndRingsOfTwoPointsAreDropped) {
  // Points() turns this NaN into an empty QVariant, which is bound as a null 横坐标.
  const double none = std::nan("");
  Patch(1, QStringLiteral("01"));  // 1,2,3,4,1,2,3: two polygons
  Points(QStringLiteral("01"), {{1, 0, 0}, {2, 0, 10}, {3, 10, 10}, {4, 10, 0}, {1, 20, 0}, {2, 20, 10}, {3, 30, 0}});
  Patch(2, QStringLiteral("02"));  // 1,2,1,2,3,4: the first ring is too short
  Points(QStringLiteral("02"), {{1, 0, 0}, {2, 5, 5}, {1, 40, 0}, {2, 40, 10}, {3, 50, 10}, {4, 50, 0}});
  Patch(3, QStringLiteral("03"));  // no point 1 at the start: still one ring
  Points(QStringLiteral("03"), {{2, 60, 0}, {3, 60, 10}, {4, 70, 0}});
  Patch(4, QStringLiteral("04"));  // a point without X is skipped, the ring goes on
  Points(QStringLiteral("04"), {{1, 80, 0}, {2, 80, 10}, {3, none, 10}, {4, 90, 10}});
  Patch(5, QStringLiteral("05"));  // no points at all
  Patch(6, QStringLiteral("06"));  // two usable points only
  // Without the null point, (0,0) and (1,1) remain. That is below the three points a ring needs,
  // so the patch gives no feature even though three rows exist.
  Points(QStringLiteral("06"), {{1, 0, 0}, {2, none, 1}, {3, 1, 1}});

  int counter = 0;
  WorkbenchRun run = work.Run(&counter);
  ASSERT_TRUE(Command10(run)) << run.failure.toStdString();
  // The counter follows polygons written, not patches read: two for patch 1, one each for patches
  // 2, 3 and 4, none for 5 and 6.
  EXPECT_EQ(counter, 5);
  const std::vector<OgrFeature> f = OgrFeatures(work.LayerPath(QStringLiteral("公益林")));
  // Fatal on purpose, because the checks below index wkt[0] to wkt[4].
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(Column(f, QStringLiteral("ID")), QStringList({"1", "1", "2", "3", "4"}));
  const QStringList wkt = Column(f, QStringLiteral("WKT"));
  // The pass is given open rings and the layer holds closed ones, so four points come back as five
  // vertices. The kept rings are all entered clockwise, the direction shapefiles use for outer
  // rings, so the point order can be compared as text.
  EXPECT_EQ(wkt[0], QStringLiteral("POLYGON ((0 0,0 10,10 10,10 0,0 0))"));
  EXPECT_EQ(wkt[1], QStringLiteral("POLYGON ((20 0,20 10,30 0,20 0))"));
  EXPECT_EQ(wkt[2], QStringLiteral("POLYGON ((40 0,40 10,50 10,50 0,40 0))"));
  EXPECT_EQ(wkt[3], QStringLiteral("POLYGON ((60 0,60 10,70 0,60 0))"));
  EXPECT_EQ(wkt[4], QStringLiteral("POLYGON ((80 0,80 10,90 10,80 0))"));
}

TEST_F(BoundaryPoints, AMissingLayerOrDatabaseStopsThePassAndSaysWhich) {
  QFile::remove(work.LayerPath(QStringLiteral("公益林")));
  WorkbenchRun run = work.Run();
  EXPECT_FALSE(Command10(run));
  EXPECT_TRUE(run.failure.contains(QStringLiteral("公益林"))) << run.failure.toStdString();
  // This folder is never created, so the database cannot be opened. The same run is used again,
  // and startsWith below also shows that the message of the first failure is not left in front.
  run.workFolder = work.root + QStringLiteral("/别处");
  EXPECT_FALSE(Command10(run));
  EXPECT_TRUE(run.failure.startsWith(QStringLiteral("数据库连接失败！")));
}

// Each import table has its own polygon source: 勘界表_导入 looks up its ID in CADArea, 公益林_导入 in
// theme1. Both fill the one layer 林相图层.
class ImportTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // ID 7 occurs twice at different places, so the WKT shows which of the two polygons was taken.
    work.Layer(QStringLiteral("CADArea"), {{"ID", mo::moLong, 10}},
               {{Square(0, 0), {7}}, {Square(100, 100), {7}}, {Square(20, 0), {8}}});
    work.Layer(QStringLiteral("theme1"), {{"ID", mo::moLong, 10}}, {{Square(200, 0), {1}}});
    work.Layer(QStringLiteral("林相图层"), {{"数据来源", mo::moString, 20},
                                            {"小班号", mo::moString, 10},
                                            {"面积", mo::moDouble, 12, 3},
                                            {"备注", mo::moString, 20}});
    for (const char* t : {"勘界表_导入", "公益林_导入"})
      work.Sql(QStringLiteral("create table [%1] ([ID] LONG, [小班号] TEXT(10), [面积] DOUBLE, [数据来源] TEXT(10))")
                   .arg(QString::fromUtf8(t)));
  }
  FixtureFolder work;
};

TEST_F(ImportTables, EachRowTakesTheFirstPolygonOfItsIdAndItsColumnsByName) {
  // The 数据来源 value '别的' must not reach the layer: the pass writes the name of the source there,
  // 勘界表, in place of the column's own value.
  work.Sql(QStringLiteral("insert into [勘界表_导入] values (7,'01',1.5,'别的')"));
  work.Sql(QStringLiteral("insert into [勘界表_导入] values (9,'02',2,null)"));  // no polygon: skipped
  work.Sql(QStringLiteral("insert into [勘界表_导入] values (8,null,null,null)"));
  work.Sql(QStringLiteral("insert into [公益林_导入] values (1,'G1',3.25,null)"));
  int counter = 0;
  WorkbenchRun run = work.Run(&counter);
  ASSERT_TRUE(Command11(run)) << run.failure.toStdString();
  // Four rows go in and the one with ID 9 has no polygon, leaving three records counted.
  EXPECT_EQ(counter, 3);
  const std::vector<OgrFeature> f = OgrFeatures(work.LayerPath(QStringLiteral("林相图层")));
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(Column(f, QStringLiteral("数据来源")), QStringList({"勘界表", "勘界表", "公益林"}));
  EXPECT_EQ(Column(f, QStringLiteral("小班号")), QStringList({"01", "(null)", "G1"}));
  // The three decimals come from the field's declaration (12, 3), so 1.5 reads back as 1.500. A
  // null stays null and does not turn into 0.
  EXPECT_EQ(Column(f, QStringLiteral("面积")), QStringList({"1.500", "(null)", "3.250"}));
  EXPECT_EQ(Column(f, QStringLiteral("WKT")),
            QStringList({"POLYGON ((0 0,0 10,10 10,10 0,0 0))", "POLYGON ((20 0,20 10,30 10,30 0,20 0))",
                         "POLYGON ((200 0,200 10,210 10,210 0,200 0))"}));
}

TEST_F(ImportTables, AMissingSourceLayerStopsThePassBeforeAnythingIsWritten) {
  QFile::remove(work.LayerPath(QStringLiteral("theme1")));
  // This row has a polygon in CADArea and could be written. The empty layer at the end therefore
  // shows that theme1 is checked before the first table is carried over.
  work.Sql(QStringLiteral("insert into [勘界表_导入] values (7,'01',1.5,null)"));
  WorkbenchRun run = work.Run();
  EXPECT_FALSE(Command11(run));
  EXPECT_TRUE(run.failure.contains(QStringLiteral("theme1"))) << run.failure.toStdString();
  EXPECT_TRUE(OgrFeatures(work.LayerPath(QStringLiteral("林相图层"))).empty());
}

TEST(WorkbenchDbase, TheLinkFolderOpensAsDbaseTablesOrThePassSaysSo) {
  FixtureFolder work;
  // A shapefile keeps its attributes in a .dbf, so this layer gives the folder a dBase table to
  // open.
  work.Layer(QStringLiteral("CADArea"), {{"ID", mo::moLong, 10}}, {{Square(0, 0), {7}}});
  WorkbenchRun run = work.Run();
  EXPECT_TRUE(Command13(run)) << run.failure.toStdString();
  run.workFolder = work.root + QStringLiteral("/别处");
  EXPECT_FALSE(Command13(run));
  EXPECT_TRUE(run.failure.startsWith(QStringLiteral("数据库连接失败！")));
}

TEST(WorkbenchStartDates, AnEmptyStartDateTakesTheContractYear) {
  FixtureFolder work;
  const QDate contract(2005, 3, 1), own(2001, 1, 1);
  // The three records cover the cases: no start date but a contract year, which is copied; an own
  // start date, which wins; and neither, which stays empty.
  work.Layer(QStringLiteral("林相图层"), {{"开始日期", mo::moDate}, {"合同年度", mo::moDate}},
             {{Square(0, 0), {QVariant(), contract}},
              {Square(20, 0), {own, contract}},
              {Square(40, 0), {QVariant(), QVariant()}}});
  int counter = 0;
  WorkbenchRun run = work.Run(&counter);
  ASSERT_TRUE(Command14(run)) << run.failure.toStdString();
  // One date is filled in, yet the counter stays at 0: this pass does not count its changes.
  EXPECT_EQ(counter, 0);
  const std::vector<OgrFeature> f = OgrFeatures(work.LayerPath(QStringLiteral("林相图层")));
  // ogrinfo lists no value for an empty date.
  EXPECT_EQ(Column(f, QStringLiteral("开始日期")), QStringList({"2005/03/01", "2001/01/01", ""}));
  // A second run changes nothing.
  ASSERT_TRUE(Command14(run));
  // The layer is read afresh and compared with the first reading, which is still held in f.
  EXPECT_EQ(Column(OgrFeatures(work.LayerPath(QStringLiteral("林相图层"))), QStringLiteral("开始日期")),
            Column(f, QStringLiteral("开始日期")));
}

}  // namespace
