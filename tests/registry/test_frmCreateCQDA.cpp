// Archive numbers: per village from 1, keeping or renumbering, the date and
// page count written with them, empty groups filled from patches; and the
// regions window's archive values (the county's number, 档案责任者).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/ParameterStores.h"
#include "platform/ctl/DTPicker.h"
#include "platform/ctl/ListView.h"
#include "registry/frmCreateCQDA.h"
#include "registry/frmMHDQGL.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

// Drives the archive-numbering window and the regions window on a project database and checks the
// rows they leave behind. SetUp gives each test a county row and three villages; the tests add
// households, set the window's boxes, trigger the handlers and read the result back with SQL.
// Answers to message boxes are scripted before the click that raises them. Each window is reached
// through a shared Instance(), so TearDown deletes it to keep its state out of the next test. The
// first two village codes share the township prefix 15010201, the third has 15010202.
const QString kV1 = QStringLiteral("1501020101"), kV2 = QStringLiteral("1501020102"),
              kV3 = QStringLiteral("1501020201");
// Passed to Add for a household that is to have no archive number yet; Add then skips its update.
constexpr int kNone = -1;

class ArchiveNumbering : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 地区管理 (编号,名称,档案编号) values ('150102','松山区','QX-9')")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kV1, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kV2, QStringLiteral("二村")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kV3, QStringLiteral("三村"), QStringLiteral("新城镇")));
  }
  // Runs while the fixture's members are still alive, so the windows go before the project and the
  // user context do. A test that deletes its window itself relies on Instance() giving null here.
  void TearDown() override {
    for (QWidget* w : {static_cast<QWidget*>(frmCreateCQDA::Instance()), static_cast<QWidget*>(frmMHDQGL::Instance())})
      if (w) {
        w->close();
        delete w;
      }
  }
  // A numbered household also gets 9 pages and a date in 2001, values no test enters in the
  // window, so kept and rewritten fields can be told apart. A failed ASSERT leaves only this
  // helper, and the calling test goes on.
  static void Add(const QString& id, const QString& village, const QString& name, int number) {
    ASSERT_TRUE(ProjectFixture::AddHousehold(id, village, name));
    if (number == kNone) return;
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户 set 文件编号=%1, 文件页数=9, 文件日期='2001-01-01' "
                                                    "where 编号=%2")
                                         .arg(number)
                                         .arg(ProjectFixture::Q(id))));
  }
  // The column name is spliced in as it stands, while the id is quoted. Comparing the result with
  // QString() accepts both a null and an empty string.
  static QString Of(const QString& id, const QString& column) {
    return ProjectFixture::Scalar(QStringLiteral("select %1 from 林户 where 编号=%2").arg(column, ProjectFixture::Q(id)));
  }

  ProjectFixture f;
  UserContextScope context{QStringLiteral("经办人"), QStringLiteral("150102"), QStringLiteral("松山区")};
};

TEST_F(ArchiveNumbering, KeepingFillsTheGapsAndRenumberingCountsFromOneInEachVillage) {
  struct Case {
    bool keep;
    QStringList numbers;  // A, B, C of village 1, then D of village 2
    QStringList pages;
    const char* question;  // how many households it numbers, how many hold values it replaces
  };
  // A starts with number 2. Keeping gives B the free 1 and C the next free 3, and A's 9 pages
  // stay; the question counts 3 households and 0 replacements. Renumbering runs A, B, C as 1, 2, 3
  // and overwrites A, hence 4 and 1. D is 1 both times because each village counts for itself.
  for (const Case& c :
       {Case{true, {"2", "1", "3", "1"}, {"9", "4.5", "4.5", "4.5"},
             "将为3户生成产权档案,其中0户原有的文件编号、文件日期或文件页数将被替换,是否继续？"},
        Case{false, {"1", "2", "3", "1"}, {"4.5", "4.5", "4.5", "4.5"},
             "将为4户生成产权档案,其中1户原有的文件编号、文件日期或文件页数将被替换,是否继续？"}}) {
    SCOPED_TRACE(c.keep ? "keep" : "renumber");
    // The first case has numbered these households, so the second needs them created afresh.
    ProjectFixture::Exec(QStringLiteral("delete from 林户"));
    Add(QStringLiteral("A"), kV1, QStringLiteral("A户"), 2);
    Add(QStringLiteral("B"), kV1, QStringLiteral("B户"), kNone);
    Add(QStringLiteral("C"), kV1, QStringLiteral("C户"), kNone);
    Add(QStringLiteral("D"), kV2, QStringLiteral("D户"), kNone);
    frmCreateCQDA* w = frmCreateCQDA::ShowWindow(nullptr);
    w->Combo1->setCurrentIndex(w->Combo1->findText(QStringLiteral("红山镇")));
    w->Combo1_Click();
    // Only the two villages of the chosen township are offered. None is picked here, so the run
    // covers both.
    ASSERT_EQ(w->Combo2->count(), 2);
    w->DTPicker1->SetValue(QDate(2023, 5, 6));
    w->Combo3->setEditText(QStringLiteral("4.5"));
    w->Check1->setChecked(c.keep);
    ScriptedResponder box;
    box.Msg(vb::vbYes, QString::fromUtf8(c.question));
    w->Command1_Click();
    EXPECT_EQ(w->Label5->text(), QStringLiteral("提示:生成完毕！"));
    QStringList numbers, pages;
    for (const QString id : {"A", "B", "C", "D"}) {
      numbers << Of(id, QStringLiteral("文件编号"));
      pages << Of(id, QStringLiteral("文件页数"));
    }
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(pages, c.pages);
    EXPECT_TRUE(Of(QStringLiteral("B"), QStringLiteral("文件日期")).startsWith(QStringLiteral("2023-05-06")));
    EXPECT_EQ(Of(QStringLiteral("A"), QStringLiteral("文件日期")).left(4), c.keep ? QStringLiteral("2001") : QStringLiteral("2023"));
  }
}

TEST_F(ArchiveNumbering, AVillageAloneIsNumberedAndEmptyGroupsAreFilledEverywhere) {
  Add(QStringLiteral("A"), kV1, QStringLiteral("A户"), kNone);
  // X lives in the other township, outside the numbered village. It must stay without a number and
  // yet receive its group from patch PX.
  Add(QStringLiteral("X"), kV3, QStringLiteral("X户"), kNone);
  ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("X"), QStringLiteral("PX"), 1, kV3, QStringLiteral("集体"),
                                       QStringLiteral("个人")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 组社='五组' where 编号='PX'")));
  frmCreateCQDA* w = frmCreateCQDA::ShowWindow(nullptr);
  w->Combo1->setCurrentIndex(w->Combo1->findText(QStringLiteral("红山镇")));
  w->Combo1_Click();
  w->Combo2->setCurrentIndex(w->Combo2->findText(QStringLiteral("一村")));
  ScriptedResponder box;
  box.Msg(vb::vbYes);
  w->Command1_Click();
  EXPECT_EQ(Of(QStringLiteral("A"), QStringLiteral("文件编号")), QStringLiteral("1"));
  EXPECT_EQ(Of(QStringLiteral("X"), QStringLiteral("文件编号")), QString());
  EXPECT_EQ(Of(QStringLiteral("X"), QStringLiteral("组社")), QStringLiteral("五组"));
}

TEST_F(ArchiveNumbering, NoDateOrAPageCountThatIsNoNumberWritesNothing) {
  Add(QStringLiteral("A"), kV1, QStringLiteral("A户"), kNone);
  frmCreateCQDA* w = frmCreateCQDA::ShowWindow(nullptr);
  EXPECT_EQ(w->Combo3->currentText(), QStringLiteral("4"));
  w->Combo3->setEditText(QStringLiteral("四"));
  w->Command1_Click();
  EXPECT_EQ(w->Label5->text(), QStringLiteral("提示:请填写合法的林权证明文件页数！"));
  // The page count is still invalid, yet the hint now names the date, so the date is checked
  // first. The earlier click got past that check, which means the window opens with a date set.
  w->DTPicker1->SetValue(QVariant());
  w->Command1_Click();
  EXPECT_EQ(w->Label5->text(), QStringLiteral("提示:请填写签发日期！"));
  EXPECT_EQ(Of(QStringLiteral("A"), QStringLiteral("文件编号")), QString());
}

TEST_F(ArchiveNumbering, ExportButtonOpensTheExportWithTheWindowsOwner) {
  QWidget owner;
  // A marker that is neither null nor the owner, so a failure shows whether the hook was never
  // called or was called with a null owner.
  QWidget* opened = reinterpret_cast<QWidget*>(1);
  frmCreateCQDA::ExportWindow() = [&](QWidget* o) { opened = o; };
  frmCreateCQDA* w = frmCreateCQDA::ShowWindow(&owner);
  w->Command2->click();
  EXPECT_EQ(opened, &owner);
  // The hook outlives this test and its lambda refers to the local variable opened, so it must be
  // emptied before that variable goes out of scope.
  frmCreateCQDA::ExportWindow() = {};
  w->close();
  delete w;
}

TEST_F(ArchiveNumbering, RegionsWindowShowsArchiveNumbersAndStoresTheCountysValues) {
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 地区管理 set 档案编号='XZ-1' where 编号='15010201'")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 地区管理 set 档案编号='C-2' where 编号=%1").arg(ProjectFixture::Q(kV2))));
  frmMHDQGL* w = frmMHDQGL::ShowWindow(nullptr);
  EXPECT_EQ(w->Text7->text(), QStringLiteral("QX-9"));
  ASSERT_EQ(w->ListView1->ListItems().Count(), 2);
  // Rows count from 1 and columns from 0, so this is the third cell of the first township.
  EXPECT_EQ(w->ListView1->CellText(1, 2), QStringLiteral("XZ-1"));
  w->SelectTownship(w->ListView1->ListItems().Item(1));
  EXPECT_EQ(w->Text5->text(), QStringLiteral("XZ-1"));
  EXPECT_EQ(w->Label6->text(), QStringLiteral("15010201"));
  ASSERT_EQ(w->ListView2->ListItems().Count(), 2);
  w->SelectVillage(w->ListView2->ListItems().Item(2));
  EXPECT_EQ(w->Text6->text(), QStringLiteral("C-2"));
  // The box holds only the last two digits of the village code: 1501020102 gives 02.
  EXPECT_EQ(w->Text3->text(), QStringLiteral("02"));

  // Kept so that the last line can put the parameter back. The checks in between are EXPECTs,
  // which do not leave the test, so a failed one still reaches the restore.
  const QString before = GetParameterDB(QStringLiteral("档案责任者"), QStringLiteral("林业局"));
  // The blanks around the number are to be trimmed before it is stored, as the check on QX-10
  // shows.
  w->Text7->setText(QStringLiteral(" QX-10 "));
  w->Text8->setText(QStringLiteral("档案馆"));
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, QStringLiteral("设置成功！"));
    w->Command10->click();
  }
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 档案编号 from 地区管理 where 编号='150102'")), QStringLiteral("QX-10"));
  EXPECT_EQ(GetParameterDB(QStringLiteral("档案责任者")), QStringLiteral("档案馆"));
  SetParameterDB(QStringLiteral("档案责任者"), before);
}

}  // namespace
