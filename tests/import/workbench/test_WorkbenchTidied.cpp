// The public-welfare forest passes of the tidied work folder on a folder made
// in code: polygons from boundary-point rows, start dates from end date and
// term, and the patches carried into 林相图层; layers read back by ogrinfo.

#include <gtest/gtest.h>

#include "import/workbench/WorkbenchTidied.h"
#include "tests/import/workbench/WorkFolder.h"

namespace {

using namespace workbench;
using workbench_test::Feature;
using workbench_test::WorkFolder;

const mo::TableDesc kWelfareTable = TableOf({{"ID", mo::moLong, 10}});

TEST(WorkbenchTidied, Command15BuildsOnePolygonPerPatchOfThreePointsOrMore) {
  WorkFolder w;
  w.Layer(w.Tidied, "公益林", mo::moShapeTypePolygon, kWelfareTable, {});
  w.Sql(w.Tidied, {
      "create table 公益林 (图斑号 integer, 拐点号 integer, 横坐标 text, 纵坐标 text)",
      // Rows without a number (they sort first) or with 0: patch 0.
      "insert into 公益林 values (null, 1, '0', '0'), (0, 2, '0', '10'), (0, 3, '10', '10')",
      // Patch 1 is four points.
      "insert into 公益林 values (1, 1, '100', '0'), (1, 2, '100', '10'), (1, 3, '110', '10'), "
      "(1, 4, '110', '0')",
      // Patch 2 has only two numeric points.
      "insert into 公益林 values (2, 1, '200', '0'), (2, 2, 'x', '10'), (2, 3, '210', '10')",
      "insert into 公益林 values (3, 1, '300', '0'), (3, 2, '300', '10'), (3, 3, '310', '10'), "
      "(3, 4, '310', '0')",
  });
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command15(run)) << run.failure.toStdString();
  const std::vector<Feature> f = WorkFolder::Read(w.Tidied + "/公益林.shp");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(WorkFolder::Column(f, "ID"), QStringList({"0", "1", "3"}));
  EXPECT_EQ(f[0]["WKT"], "POLYGON ((0 0,0 10,10 10,0 0))");
  EXPECT_EQ(f[1]["WKT"], "POLYGON ((100 0,100 10,110 10,110 0,100 0))");
  EXPECT_EQ(w.counter, 3);
}

TEST(WorkbenchTidied, Command16SetsTheStartDateCalendarYearsBeforeTheEnd) {
  WorkFolder w;
  w.Sql(w.Tidied, {
      "create table 公益林 (编号 integer, 使用止期 datetime, 使用期 text, 使用起期 text)",
      "insert into 公益林 values (1, '2038-12-31', '30', null)",
      "insert into 公益林 values (2, '2040-02-29', '1', null)",  // no 29 February in 2039
      "insert into 公益林 values (3, null, '5', 'kept')",
      "insert into 公益林 values (4, '2030-01-01', 'ten', 'kept')",
  });
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command16(run)) << run.failure.toStdString();
  const std::vector<QStringList> rows = w.Rows(w.Tidied, "select 使用起期 from 公益林 order by 编号");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][0], "2008-12-31");
  EXPECT_EQ(rows[1][0], "2039-02-28");
  EXPECT_EQ(rows[2][0], "kept");
  EXPECT_EQ(rows[3][0], "kept");
  EXPECT_EQ(w.counter, 0);  // the dates are not counted
}

TEST(WorkbenchTidied, Command17CarriesEachRowsPolygonAndTrimmedValuesIntoThePatchLayer) {
  WorkFolder w;
  w.Layer(w.Tidied, "公益林", mo::moShapeTypePolygon, kWelfareTable,
          {{workbench_test::Square(0, 0, 10), {7}}, {workbench_test::Square(50, 0, 10), {8}}});
  w.Layer(w.Tidied, "林相图层", mo::moShapeTypePolygon,
          TableOf({{"小班号", mo::moString, 20}, {"面积", mo::moDouble, 12, 2}, {"备注", mo::moString, 20}}),
          {});
  w.Sql(w.Tidied, {
      "create table 公益林 (ID integer, 小班号 text, 面积 real, 备注 text)",
      "insert into 公益林 values (8, '  12-3 ', 4.5, '')",
      "insert into 公益林 values (99, 'none', 1, 'x')",  // no polygon of that ID
  });
  WorkbenchRun run = w.Run();
  ASSERT_TRUE(Command17(run)) << run.failure.toStdString();
  const std::vector<Feature> f = WorkFolder::Read(w.Tidied + "/林相图层.shp");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0]["小班号"], "12-3");
  EXPECT_EQ(f[0]["面积"].toDouble(), 4.5);
  EXPECT_EQ(f[0]["备注"], "(null)");
  EXPECT_EQ(f[0]["WKT"], "POLYGON ((50 0,50 10,60 10,60 0,50 0))");
  EXPECT_EQ(w.counter, 1);
}

}  // namespace
