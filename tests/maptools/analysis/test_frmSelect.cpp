// The query controller over two databases: the panel linked to one, the
// project database holding other rows of the same table, so that the grid
// shows what the panel's bound statement finds in the project database while
// the caption carries the panel's count. Printing writes those records.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "maptools/analysis/frmSelect.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/office/Workbook.h"
#include "platform/vb/Screen.h"
#include "tests/controls/test_ControlsFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

class QueryController : public controlstest::RegisterDb {
 protected:
  void SetUp() override {
    RegisterDb::SetUp();
    mProject = Path(QStringLiteral("项目.fpd"));
    ASSERT_TRUE(datatest::MakeDatabase(
        mProject, {QStringLiteral("create table 林户 (户号 VarChar(20), 姓名 VarChar(50), 面积 Double, "
                                  "登记日期 DateTime, 照片 LongBinary)"),
                   QStringLiteral("insert into 林户 values ('P1', '张三', 1, #2020-05-01#, null)"),
                   QStringLiteral("insert into 林户 values ('P2', 'O''Brien', 40, #2021-01-02#, null)"),
                   QStringLiteral("insert into 林户 values ('P3', '王五', 50, #2022-03-04#, null)"),
                   QStringLiteral("insert into 林户 values ('P4', '赵六', 60, #2022-03-04#, null)")}));
    ASSERT_TRUE(myDbProject().OpenDataBaseAccess(mProject, QString(), true));
    mForm = new frmSelect();
    mForm->MSHFlexGrid1 = &mGrid;
    mForm->PrintTitle = QStringLiteral("林户查询结果");
    mForm->SelectEdit1->SetConnectionString(mDb.myConnectionString);
    mForm->SelectEdit1->Link({QStringLiteral("林户")});
    mForm->show();
  }
  void TearDown() override {
    delete mForm.data();
    myDbProject().CloseDataBase();
  }
  // One condition row, then "查询".
  void Query(const QString& field, const QString& op, const QString& value) {
    SelectEdit* panel = mForm->SelectEdit1;
    while (panel->RowCount() > 0) panel->Command3->click();
    panel->Command2->click();
    const SelectEdit::Row& r = panel->RowAt(0);
    r.field->setCurrentIndex(r.field->findText(field));
    r.op->setCurrentIndex(r.op->findText(op));
    r.value->setEditText(value);
    panel->Command1->click();
  }
  QStringList Column(int col) const {
    QStringList out;
    for (int r = 1; r < mGrid.Rows(); ++r) out << mGrid.TextMatrix(r, col);
    return out;
  }

  QString mProject;
  ctl::FlexGrid mGrid;
  QPointer<frmSelect> mForm;
};

TEST_F(QueryController, GridShowsTheProjectRowsCaptionThePanelCount) {
  EXPECT_EQ(mForm->windowTitle(), QStringLiteral("查询控制器"));
  // The panel's database holds two households of 12.5 and more, the
  // project database three.
  Query(QStringLiteral("面积"), QStringLiteral("大于等于"), QStringLiteral("12.5"));
  EXPECT_EQ(mForm->windowTitle(), QStringLiteral("查询控制器[2个对象]"));
  EXPECT_EQ(mGrid.TextMatrix(0, 1), QStringLiteral("户号"));
  EXPECT_EQ(Column(1), (QStringList{"P2", "P3", "P4"}));
  EXPECT_EQ(mGrid.Tag().toInt(), 1);
  // A text value with a quote runs bound on the project database too.
  Query(QStringLiteral("姓名"), QStringLiteral("等于"), QStringLiteral("O'Brien"));
  EXPECT_EQ(mForm->windowTitle(), QStringLiteral("查询控制器[1个对象]"));
  EXPECT_EQ(Column(1), QStringList{"P2"});
  EXPECT_FALSE(mForm->LastStatement().sql.contains(QStringLiteral("Brien")));
}

TEST_F(QueryController, NoRecordsGiveTheHeaderAndOneEmptyRow) {
  Query(QStringLiteral("面积"), QStringLiteral("大于"), QStringLiteral("600"));
  EXPECT_EQ(mForm->windowTitle(), QStringLiteral("查询控制器[0个对象]"));
  ASSERT_EQ(mGrid.Rows(), 2);
  // The long-binary 照片 is left out of the header.
  ASSERT_EQ(mGrid.Cols(), 5);
  EXPECT_EQ(mGrid.TextMatrix(0, 1), QStringLiteral("户号"));
  EXPECT_EQ(mGrid.TextMatrix(0, 4), QStringLiteral("登记日期"));
  EXPECT_EQ(Column(1), QStringList{""});
  EXPECT_EQ(mGrid.Tag().toInt(), 0);
}

TEST_F(QueryController, FailureOnTheProjectDatabaseKeepsTheGrid) {
  Query(QStringLiteral("面积"), QStringLiteral("大于等于"), QStringLiteral("12.5"));
  ASSERT_TRUE(myDbProject().Query(QStringLiteral("drop table 林户"), true));
  ScriptedResponder boxes;  // filling the grid shows no message
  Query(QStringLiteral("面积"), QStringLiteral("小于"), QStringLiteral("12.5"));
  EXPECT_EQ(mForm->windowTitle(), QStringLiteral("查询控制器[1个对象]"));
  EXPECT_EQ(Column(1), (QStringList{"P2", "P3", "P4"}));
  EXPECT_TRUE(boxes.Prompts().empty());
}

TEST_F(QueryController, ResizingKeepsThePanelFullHeightAndTheWidth) {
  for (const QSize size : {QSize(600, 500), QSize(120, 260)}) {
    mForm->resize(size);
    EXPECT_EQ(mForm->width(), vb::Screen::PxX(3000) + vb::Screen::PxX(100));
    EXPECT_EQ(mForm->SelectEdit1->geometry(), QRect(0, 0, vb::Screen::PxX(3000), size.height()));
  }
}

TEST_F(QueryController, PrintExportsTheProjectRowsUnderTheTitle) {
  ScriptedDialogs dialogs;
  // Before any query "打印" asks for nothing.
  mForm->SelectEdit1->Command4->click();
  EXPECT_TRUE(dialogs.Requests().empty());

  Query(QStringLiteral("面积"), QStringLiteral("大于等于"), QStringLiteral("12.5"));
  const QString path = Path(QStringLiteral("结果.xlsx"));
  dialogs.Save(path);
  mForm->SelectEdit1->Command4->click();
  office::Workbook book;
  ASSERT_TRUE(book.Open(path).ok());
  EXPECT_EQ(book.SheetNames(), QStringList{"Sheet1"});
  const office::Sheet* sheet = book.SheetNamed(QStringLiteral("Sheet1"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->Text(1, 1), QStringLiteral("林户查询结果"));
  EXPECT_EQ(sheet->Text(2, 1), QStringLiteral("户号"));
  QStringList ids;
  for (int r = 3; r <= sheet->MaxRow(); ++r) ids << sheet->Text(r, 1);
  EXPECT_EQ(ids, (QStringList{"P2", "P3", "P4"}));

  // Ending the window right after an export (as its owner's end does, with
  // the export's leftovers still to be deleted) ends it and the panel whole.
  delete mForm.data();
  EXPECT_TRUE(mForm.isNull());
}

TEST_F(QueryController, PrintWhenTheProjectQueryFailsShowsItsErrorAndAsksNoFile) {
  Query(QStringLiteral("面积"), QStringLiteral("大于等于"), QStringLiteral("12.5"));
  ASSERT_TRUE(myDbProject().Query(QStringLiteral("drop table 林户"), true));
  ScriptedDialogs dialogs;
  ScriptedResponder boxes;
  boxes.Msg(1);
  mForm->SelectEdit1->Command4->click();
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("错误信息"));
  EXPECT_TRUE(dialogs.Requests().empty());
}

}  // namespace
