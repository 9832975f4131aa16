// The query panel's records exported as a workbook, opened by LibreOffice:
// the title row, the field names and the records the query found.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "controls/querypanel/SelectEdit.h"
#include "platform/ctl/FlexGrid.h"
#include "tests/controls/test_ControlsFixtures.h"
#include "tests/support/LibreOffice.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using QueryPanelInLibreOffice = controlstest::RegisterDb;

// Filters the households through the panel's own widgets, exports the records found to a workbook,
// has LibreOffice convert that to PDF and searches the PDF's text. The grid's row count is checked
// first, so a wrong filter stops the test before the export.
TEST_F(QueryPanelInLibreOffice, TheExportedRecordsOpen) {
  if (!testing_support::HasLibreOffice()) GTEST_SKIP() << "no soffice";
  SelectEdit panel;
  panel.SetConnectionString(mDb.myConnectionString);
  panel.Link({QStringLiteral("林户")});
  panel.Command2->click();
  const SelectEdit::Row& r = panel.RowAt(0);
  // findText gives -1 for a missing entry, which would clear the combo box instead of failing
  // here.
  r.field->setCurrentIndex(r.field->findText(QStringLiteral("面积")));
  r.op->setCurrentIndex(r.op->findText(QStringLiteral("大于")));
  r.value->setEditText(QStringLiteral("6"));
  panel.Command1->click();
  ctl::FlexGrid grid;
  panel.ShowInGrid(&grid);
  // Areas 12.5 and 25 exceed 6 and 5 does not: two records plus the heading row make 3.
  ASSERT_EQ(grid.Rows(), 3);

  const QString path = Path(QStringLiteral("林户查询.xlsx"));
  testing_support::ScriptedDialogs dialogs;
  // The scripted answer must be in place before ExportExcel asks where to save.
  dialogs.Save(path);
  ado::Recordset rs = panel.Records();
  ASSERT_TRUE(panel.ExportExcel(rs, {}, QStringLiteral("面积大于6的林户")));
  ASSERT_TRUE(testing_support::ConvertToPdf({path}, mDir.path(), mDir.path()));
  const QString text = testing_support::ConvertedPdfText(path, mDir.path());
  EXPECT_TRUE(text.contains(QStringLiteral("面积大于6的林户"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("户号")));
  EXPECT_TRUE(text.contains(QStringLiteral("O'Brien")));
  EXPECT_TRUE(text.contains(QStringLiteral("李四")));
  // His area is 5, so finding him would mean the export ignored the condition.
  EXPECT_FALSE(text.contains(QStringLiteral("张三")));
}

}  // namespace
