// The survey-card points from a legacy .xls workbook, as the county keeps
// it: a workbook of ours saved by LibreOffice in the Excel 97 format, read
// through libfreexl.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "import/workbench/WorkbenchCad.h"
#include "platform/office/Workbook.h"
#include "tests/import/workbench/WorkFolder.h"
#include "tests/support/LibreOffice.h"

namespace {

using workbench_test::Feature;
using workbench_test::WorkFolder;

TEST(WorkbenchCardXls, Command2ReadsTheLegacyWorkbook) {
  ASSERT_TRUE(testing_support::HasLibreOffice());
  WorkFolder w;
  w.Layer(w.Backup(), "勘界表生成", mo::moShapeTypePoint, workbench_test::CardTable(), {});
  QTemporaryDir scratch;
  office::Workbook book;
  ASSERT_TRUE(book.New());
  office::Sheet* s = book.SheetAt(1);
  s->SetText(1, 1, "编号");
  s->SetText(2, 1, "巴彦镇");
  s->SetNumber(2, 8, 512345.5);  // half to the even whole number
  s->SetNumber(2, 9, 4612345.25);
  s->SetText(2, 31, "备注");
  const QString xlsx = scratch.filePath("林权勘查登记卡.xlsx");
  ASSERT_TRUE(book.SaveAs(xlsx));
  ASSERT_TRUE(testing_support::ConvertTo("xls", {xlsx}, scratch.path(), w.Work + "/表格"));
  ASSERT_TRUE(QFileInfo::exists(w.Work + "/表格/林权勘查登记卡.xls"));

  WorkbenchRun run = w.Run();
  ASSERT_TRUE(workbench::Command2(run)) << run.failure.toStdString();
  const std::vector<Feature> f = WorkFolder::Read(w.Backup() + "/勘界表生成.shp");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0]["WKT"], "POINT (512346 4612345)");
  EXPECT_EQ(f[0]["newfield1"], "巴彦镇");
  EXPECT_EQ(f[0]["newfield31"], "备注");
}

}  // namespace
