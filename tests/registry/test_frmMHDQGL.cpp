// 地区管理 driven as the user does: the number rule, the code cascade into
// households and patches with a holder of the wanted code moved to the first
// gap, a township whose 99 codes are taken, a failing cascade that keeps
// nothing, deletions that say what stays, and the region workbook (export,
// import with and without clearing, a workbook with a bad row refused whole,
// one with nothing to import changing nothing, other counties' rows passed
// over, clear all).

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ctl/ListView.h"
#include "platform/office/Workbook.h"
#include "registry/frmMHDQGL.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/CraftedWorkbook.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

// Drives the region window against a project database: a test fills the boxes and clicks, scripted
// responders and dialogs set up beforehand answer what the click asks, and SQL reads back what was
// stored. The two fixtures share one set of seeded rows, and the second adds workbook helpers.
// Codes nest by prefix, six digits for the county, eight for a township and ten for a village, so
// 1501020102 is village 02 of township 01 in county 150102.
const QString kCounty = QStringLiteral("150102");

class Regions : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body but still run TearDown, which is why
  // TearDown checks w for null.
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 地区管理 (编号,名称,档案编号) values ('150102','松山区','QX')")));
    ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501020101"), QStringLiteral("一村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501020102"), QStringLiteral("二村"), QStringLiteral("甲镇")));
    ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1501020201"), QStringLiteral("乙一村"), QStringLiteral("乙镇")));
    // Gives one township an archive number to follow: renumbering has to carry it along, and an
    // import that clears first loses it.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 地区管理 set 档案编号='A1' where 编号='15010201'")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), QStringLiteral("1501020101"), QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H2"), QStringLiteral("1501020201"), QStringLiteral("李四")));
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P1"), 1, QStringLiteral("1501020101"),
                                         QStringLiteral("集体"), QStringLiteral("个体")));
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H2"), QStringLiteral("P2"), 1, QStringLiteral("1501020201"),
                                         QStringLiteral("集体"), QStringLiteral("个体")));
    // The group is the last part of a patch's 座落, so a test can see the whole text rebuilt as
    // township, village and group.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 组社='三组'")));
    // Opened after the rows exist, so that the lists have something to show. The callback captures
    // the fixture, so the window must be gone before the fixture is; TearDown sees to that.
    w = frmMHDQGL::ShowWindow(nullptr, [this] { ++reloads; });
  }
  void TearDown() override {
    if (w) {
      // Tests leave typed but unsaved text in the boxes, and closing then raises the question
      // about unsaved edits. This helper closes the window giving them up, before the delete.
      testing_support::CloseGivingUpEdits(w);
      delete w;
    }
  }
  static QString Of(const QString& sql) { return ProjectFixture::Scalar(sql); }
  // A snapshot of the whole register for comparing before and after. Ordered by code, a township
  // comes directly before its own villages, because its code is their prefix; expected lists must
  // follow that order.
  static QStringList Codes() {
    return ProjectFixture::Column(QStringLiteral("select 编号 || ':' || 名称 from 地区管理 order by 编号"));
  }
  // The table name is pasted in because SQL cannot bind one. It works for 林户 and 图斑 alike, since
  // both hold their village in 嘎查村编号.
  static QString VillageOf(const char* table, const char* id) {
    return Of(QStringLiteral("select 嘎查村编号 from %1 where 编号='%2'").arg(QString::fromUtf8(table), QString::fromUtf8(id)));
  }
  // Finds the row by the code in its Tag, with list items counted from 1, and calls the selection
  // method directly instead of clicking. FAIL leaves only this helper, so the test body carries on
  // after a missing township.
  void PickTownship(const QString& code) {
    for (int i = 1; i <= w->ListView1->ListItems().Count(); ++i)
      if (w->ListView1->ListItems().Item(i).Tag().toString() == code) return w->SelectTownship(w->ListView1->ListItems().Item(i));
    FAIL() << "no township " << code.toStdString();
  }
  // Needs a township picked first, because the second list holds the villages of the selected
  // township only.
  void PickVillage(const QString& code) {
    for (int i = 1; i <= w->ListView2->ListItems().Count(); ++i)
      if (w->ListView2->ListItems().Item(i).Tag().toString() == code) return w->SelectVillage(w->ListView2->ListItems().Item(i));
    FAIL() << "no village " << code.toStdString();
  }

  ProjectFixture f;
  UserContextScope context{QStringLiteral("经办人"), kCounty, QStringLiteral("松山区")};
  frmMHDQGL* w = nullptr;
  // Counts calls of the callback given to ShowWindow, which asks the owner to reload its household
  // list.
  int reloads = 0;
};

TEST_F(Regions, TheNumberRuleAcceptsOneToNinetyNineInTwoDigits) {
  const QString refused = QStringLiteral("苏木镇编号不符合要求！\n是大于等于1,小于等于99的数字");
  // 0 and 100 lie just outside the accepted range, and the other two are not numbers at all. The
  // count after the loop shows that no refused click wrote a row.
  for (const char* typed : {"0", "100", "abc", ""}) {
    SCOPED_TRACE(typed);
    w->Text1->setText(QStringLiteral("新镇"));
    w->Text2->setText(QString::fromUtf8(typed));
    ScriptedResponder r;
    r.Msg(vb::vbOK, refused);
    w->Command4->click();
  }
  EXPECT_EQ(Of(QStringLiteral("select count(*) from 地区管理 where 名称='新镇'")), QStringLiteral("0"));
  w->Text1->setText(QStringLiteral(" 新镇 "));
  // One digit is padded to two and put behind the county: 150102 and 07 give 15010207. The blanks
  // around the name above are trimmed before it is stored.
  w->Text2->setText(QStringLiteral("7"));
  w->Command4->click();
  EXPECT_EQ(Of(QStringLiteral("select 名称 from 地区管理 where 编号='15010207'")), QStringLiteral("新镇"));
  EXPECT_EQ(w->ListView1->ListItems().Count(), 3);
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, QStringLiteral("该苏木镇编号已经存在,不能重复！"));
    w->Text1->setText(QStringLiteral("又一镇"));
    // 07 and the earlier 7 are the same number, so the clash is found on the finished code
    // 15010207, not on the text typed.
    w->Text2->setText(QStringLiteral("07"));
    w->Command4->click();
  }
  {
    // The refused values typed are given up when a township is picked.
    ScriptedResponder r;
    r.Msg(vb::vbYes, UnsavedEdits::Question());
    PickTownship(QStringLiteral("15010207"));
  }
  w->Text4->setText(QStringLiteral("新村"));
  // The village code is built on the township just picked: 15010207 and 03 give 1501020703.
  w->Text3->setText(QStringLiteral("3"));
  w->Command5->click();
  EXPECT_EQ(Of(QStringLiteral("select 名称 from 地区管理 where 编号='1501020703'")), QStringLiteral("新村"));
  EXPECT_EQ(w->ListView2->ListItems().Count(), 1);
}

TEST_F(Regions, ATownshipTakingAHeldCodeMovesTheHolderToTheFirstGap) {
  PickTownship(QStringLiteral("15010201"));
  w->Text1->setText(QStringLiteral("甲新镇"));
  // Code 02 belongs to 乙镇. With 01 and 02 in use the first gap is 03, so the holder goes there; it
  // is not given 01, although the renamed township is leaving it.
  w->Text2->setText(QStringLiteral("2"));
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes, QStringLiteral("[甲镇,15010201]=>[甲新镇,15010202]\n[乙镇,15010202]=>[乙镇,15010203]\n\n继续吗？"));
    w->Command3->click();
  }
  // Villages keep their last two digits under the new prefix. 1501020201 changes hands here: 乙一村
  // leaves it for 1501020301 and 一村 arrives from 1501020101. If 一村 and its rows came in before the
  // others had left, the households and patches of both villages would be mixed, which the four
  // checks below would show.
  EXPECT_EQ(Codes(), (QStringList{"150102:松山区", "15010202:甲新镇", "1501020201:一村", "1501020202:二村",
                                  "15010203:乙镇", "1501020301:乙一村"}));
  EXPECT_EQ(VillageOf("林户", "H1"), QStringLiteral("1501020201"));
  EXPECT_EQ(VillageOf("图斑", "P1"), QStringLiteral("1501020201"));
  EXPECT_EQ(VillageOf("林户", "H2"), QStringLiteral("1501020301"));
  EXPECT_EQ(VillageOf("图斑", "P2"), QStringLiteral("1501020301"));
  // The derived fields follow the new names.
  EXPECT_EQ(Of(QStringLiteral("select 座落 from 图斑 where 编号='P1'")), QStringLiteral("甲新镇一村三组"));
  EXPECT_EQ(Of(QStringLiteral("select 档案编号 from 地区管理 where 编号='15010202'")), QStringLiteral("A1"));
  // The village list is empty after a township change although the township still has two
  // villages, so a township must be picked again before a village can be.
  EXPECT_EQ(w->ListView2->ListItems().Count(), 0);
}

TEST_F(Regions, AVillageTakingASiblingsCodeMovesTheSiblingAndItsRows) {
  // Puts a household in the village that will be pushed aside, so the test can see that the
  // sibling's rows move with it and not only those of the edited village.
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H3"), QStringLiteral("1501020102"), QStringLiteral("王五")));
  PickTownship(QStringLiteral("15010201"));
  PickVillage(QStringLiteral("1501020101"));
  w->Text3->setText(QStringLiteral("02"));
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes, QStringLiteral("[一村,1501020101]=>[一村,1501020102]\n[二村,1501020102]=>[二村,1501020103]\n\n继续吗？"));
    w->Command6->click();
  }
  EXPECT_EQ(VillageOf("林户", "H1"), QStringLiteral("1501020102"));
  EXPECT_EQ(VillageOf("图斑", "P1"), QStringLiteral("1501020102"));
  EXPECT_EQ(VillageOf("林户", "H3"), QStringLiteral("1501020103"));
  EXPECT_EQ(Of(QStringLiteral("select 名称 from 地区管理 where 编号='1501020103'")), QStringLiteral("二村"));
  EXPECT_EQ(w->ListView2->ListItems().Count(), 2);  // the township is selected again
  // Unchanged after trimming: nothing asked, nothing written.
  PickVillage(QStringLiteral("1501020102"));
  w->Text4->setText(QStringLiteral(" 一村 "));
  // No answer is scripted, so the click has to pass without a confirmation.
  ScriptedResponder none;
  w->Command6->click();
  EXPECT_TRUE(none.Prompts().empty());
}

TEST_F(Regions, NoFreeCodeRefusesTheChangeAndWritesNothing) {
  // Fills 03 to 99 beside the seeded 01 and 02, so all 99 codes are taken. The number is padded to
  // two digits, so 3 gives 1501020103.
  for (int n = 3; n <= 99; ++n)
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 地区管理 (编号,名称) values ('15010201%1','村%1')")
                                         .arg(n, 2, 10, QLatin1Char('0'))));
  // A full parent yields an empty string, which callers must check before using it as a code.
  // Under the county only 01 and 02 are taken, so the next line expects 15010203.
  EXPECT_EQ(frmMHDQGL::FreeChildCode(QStringLiteral("15010201")), QString());
  EXPECT_EQ(frmMHDQGL::FreeChildCode(kCounty), QStringLiteral("15010203"));
  const QStringList before = Codes();
  PickTownship(QStringLiteral("15010201"));
  PickVillage(QStringLiteral("1501020101"));
  w->Text3->setText(QStringLiteral("02"));
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, QStringLiteral("嘎查村编号1501020102已被[二村,1501020102]使用,15010201下的99个编号都已占用,无法移开它,不能修改！"));
    w->Command6->click();
  }
  EXPECT_EQ(Codes(), before);
  EXPECT_EQ(VillageOf("林户", "H1"), QStringLiteral("1501020101"));
}

TEST_F(Regions, AFailingCascadeKeepsTheRegisterAsItWas) {
  // In SQLite raise(abort) undoes only the failing statement, not earlier ones in the same
  // transaction. Region or household rows already rewritten would therefore stay unless the
  // cascade rolls them back itself.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "create trigger 拒绝 before update on 图斑 begin select raise(abort, '拒绝写入'); end")));
  const QStringList before = Codes();
  PickTownship(QStringLiteral("15010202"));
  // 05 is free, so no other township has to move and the refused patch update is the only
  // obstacle.
  w->Text2->setText(QStringLiteral("5"));
  {
    ScriptedResponder r;
    r.Msg(vb::vbYes);
    r.Msg(vb::vbOK);
    w->Command3->click();
    // Has to be an ASSERT, because the next line reads the second prompt by index.
    ASSERT_EQ(r.Prompts().size(), 2u);
    EXPECT_TRUE(r.Prompts()[1].prompt.startsWith(QStringLiteral("设置失败："))) << r.Prompts()[1].prompt.toStdString();
  }
  EXPECT_EQ(Codes(), before);
  EXPECT_EQ(VillageOf("林户", "H2"), QStringLiteral("1501020201"));
}

TEST_F(Regions, DeletingARegionSaysWhatStaysAndKeepsIt) {
  PickTownship(QStringLiteral("15010202"));
  {
    ScriptedResponder r;
    // The counts cover what lies under the township: village 1501020201, household H2 and patch
    // P2. Only the township's own row goes, and its village stays in the register.
    r.Msg(vb::vbYes, QStringLiteral("确定要删除[乙镇,15010202]吗？\n该苏木镇的1个嘎查村、1户林户、1个小班不会删除,仍保留原编号,"
                                    "在重新建立该编号的地区之前不在林户列表和林权证列表中显示。"));
    w->Command2->click();
  }
  EXPECT_EQ(Of(QStringLiteral("select count(*) from 地区管理 where 编号='15010202'")), QStringLiteral("0"));
  EXPECT_EQ(Of(QStringLiteral("select count(*) from 地区管理 where 编号='1501020201'")), QStringLiteral("1"));
  EXPECT_EQ(VillageOf("林户", "H2"), QStringLiteral("1501020201"));
  PickTownship(QStringLiteral("15010201"));
  PickVillage(QStringLiteral("1501020102"));
  {
    ScriptedResponder r;
    // No household or patch belongs to 二村, so the question comes without the notice about what
    // stays.
    r.Msg(vb::vbYes, QStringLiteral("确定要删除[二村,1501020102]吗？"));
    w->Command7->click();
  }
  EXPECT_EQ(w->ListView2->ListItems().Count(), 1);
}

class RegionWorkbooks : public Regions {
 protected:
  QString Export() {
    const QString path = f.Folder + QStringLiteral("地区信息.xlsx");
    ScriptedDialogs d;
    d.Save(path);
    ScriptedResponder r;
    r.Msg(vb::vbOK, QStringLiteral("导出成功!"));
    w->Command8->click();
    return path;
  }
  void Import(const QString& path, bool clearFirst, bool reload = false) {
    ScriptedDialogs d;
    d.Open(path);
    ScriptedResponder r;
    // The order matters: clearing is asked before the import, refreshing after it succeeded. A
    // refused import does not reach the second question, so those cases use RefusedImport or
    // script their own answers.
    r.Msg(clearFirst ? vb::vbYes : vb::vbNo, QStringLiteral("导入之前是否删除所有存在的记录？"));
    r.Msg(reload ? vb::vbYes : vb::vbNo, QStringLiteral("导入完毕,是否刷新林户列表？"));
    w->Command9->click();
  }
  // Imports the workbook at `path` with clear-first, which it refuses; what
  // the window said then ("" when it did not say two things).
  QString RefusedImport(const QString& path) {
    ScriptedDialogs d;
    d.Open(path);
    ScriptedResponder r;
    // Answering yes makes the refusal the stricter test: the workbook has to be checked before
    // anything is deleted, or the old regions would be lost with nothing to replace them.
    r.Msg(vb::vbYes, QStringLiteral("导入之前是否删除所有存在的记录？"));
    r.Msg(vb::vbOK);
    w->Command9->click();
    EXPECT_EQ(r.Prompts().size(), 2u);
    return r.Prompts().size() == 2 ? r.Prompts()[1].prompt : QString();
  }
  QString Book(const std::vector<std::pair<QVariant, QVariant>>& rows, const QString& sheetName = QStringLiteral("表"),
               const QString& header = QStringLiteral("名称")) {
    // The sheet name is also the file name, so books needed side by side in one test must have
    // different sheet names; the same name writes to the same path.
    const QString path = f.Folder + sheetName + QStringLiteral(".xlsx");
    office::Workbook book;
    EXPECT_TRUE(book.New().ok());
    book.RenameSheet(1, sheetName);
    office::Sheet* s = book.SheetAt(1);
    s->SetText(1, 1, header);
    s->SetText(1, 2, QStringLiteral("编号"));
    int row = 2;
    for (const auto& [name, code] : rows) {
      // A null QVariant leaves its cell unwritten, while an empty string still goes through
      // SetText. A double becomes a numeric cell and other codes become text, so both kinds of
      // code cell can be tested.
      if (!name.isNull()) s->SetText(row, 1, name.toString());
      if (code.typeId() == QMetaType::Double) s->SetNumber(row, 2, code.toDouble());
      else if (!code.isNull()) s->SetText(row, 2, code.toString());
      ++row;
    }
    EXPECT_TRUE(book.SaveAs(path).ok());
    return path;
  }
};

TEST_F(RegionWorkbooks, ExportThenImportKeepsOrRebuildsTheRegions) {
  const QStringList before = Codes();
  const QString path = Export();
  Import(path, false);
  EXPECT_EQ(Codes(), before);
  EXPECT_EQ(Of(QStringLiteral("select 档案编号 from 地区管理 where 编号='15010201'")), QStringLiteral("A1"));
  Import(path, true, true);
  EXPECT_EQ(Codes(), before);
  // Both imports succeed, but only the second answers yes to refreshing, so the callback runs
  // once.
  EXPECT_EQ(reloads, 1);
  // The workbook carries no archive numbers; the county row keeps its own.
  EXPECT_EQ(Of(QStringLiteral("select 档案编号 from 地区管理 where 编号='15010201'")), QString());
  EXPECT_EQ(Of(QStringLiteral("select 档案编号 from 地区管理 where 编号='150102'")), QStringLiteral("QX"));
}

TEST_F(RegionWorkbooks, NumericCodesDuplicatesAndOrphanVillagesAreTaken) {
  // The numeric code must come out as 15010203, without decimals or exponent. Of the two rows for
  // 1501020301 the first name wins. The blank fifth row does not end the reading, and 孤村 in the
  // sixth is taken although no township 15010209 exists.
  const QString path = Book({{QStringLiteral("丙镇"), 15010203.0},
                             {QStringLiteral("丙一村"), QStringLiteral("1501020301")},
                             {QStringLiteral("丙一村又名"), QStringLiteral("1501020301")},
                             {QVariant(), QVariant()},
                             {QStringLiteral("孤村"), QStringLiteral("1501020901")}});
  Import(path, true);
  EXPECT_EQ(Codes(), (QStringList{"150102:松山区", "15010203:丙镇", "1501020301:丙一村", "1501020901:孤村"}));
}

TEST_F(RegionWorkbooks, AWorkbookWithABadRowIsRefusedWhole) {
  const QStringList before = Codes();
  struct Case {
    const char* name;
    const char* code;
  };
  // Nine digits fit neither a township nor a village, the second case lacks a name, and the third
  // has the length of a village code but contains letters.
  for (const Case& c : {Case{"九位", "150102031"}, Case{"", "1501020301"}, Case{"字母", "15010203AB"}}) {
    SCOPED_TRACE(c.code);
    // The good township is in row 2 and the bad one in row 3, which is the row the message must
    // name. Finding 丙镇 in the register afterwards would mean that part of the workbook had been
    // imported.
    const QString path = Book({{QStringLiteral("丙镇"), QStringLiteral("15010203")},
                               {QString::fromUtf8(c.name), QString::fromUtf8(c.code)}});
    const QString said = RefusedImport(path);
    EXPECT_TRUE(said.contains(QStringLiteral("[表]第3行"))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("没有导入任何记录。")));
    EXPECT_EQ(Codes(), before);
  }
}

TEST_F(RegionWorkbooks, AWorkbookWithNothingToImportSaysSoAndDeletesNothing) {
  const QStringList before = Codes();
  const QString other = QStringLiteral("1501030101");
  struct Case {
    const char* what;
    QString path;
  };
  for (const Case& c : {Case{"no sheet with the headers", Book({{QStringLiteral("张三"), QStringLiteral("15010203")}},
                                                                QStringLiteral("林户"), QStringLiteral("姓名"))},
                        Case{"the headers alone", Book({}, QStringLiteral("模板"))},
                        Case{"the county row and another county's", Book({{QStringLiteral("松山区"), kCounty},
                                                                           {QStringLiteral("外县村"), other}},
                                                                          QStringLiteral("外县"))}}) {
    SCOPED_TRACE(c.what);
    ScriptedDialogs d;
    d.Open(c.path);
    ScriptedResponder r;
    r.Msg(vb::vbYes, QStringLiteral("导入之前是否删除所有存在的记录？"));
    r.Msg(vb::vbOK);
    w->Command9->click();
    ASSERT_EQ(r.Prompts().size(), 2u);
    // The mask keeps the message box flags that choose the default button; the second button of a
    // yes and no question is No.
    EXPECT_EQ(r.Prompts()[0].buttons & 0xF00, vb::vbDefaultButton2);  // Enter keeps the rows
    EXPECT_TRUE(r.Prompts()[1].prompt.contains(QStringLiteral("没有可导入的苏木镇或嘎查村"))) << r.Prompts()[1].prompt.toStdString();
    EXPECT_EQ(Codes(), before);
    // Counts through the view and not the table, so both households must still show up there, not
    // merely be stored.
    EXPECT_EQ(Of(QStringLiteral("select count(*) from 视图_林户")), QStringLiteral("2"));
  }
  EXPECT_EQ(reloads, 0);
}

TEST_F(RegionWorkbooks, AListOfSeveralCountiesImportsThisCountysRows) {
  const QString path = Book({{QStringLiteral("外县镇"), QStringLiteral("15010301")},
                             {QStringLiteral("丙镇"), QStringLiteral("15010203")},
                             {QStringLiteral("外县村"), QStringLiteral("1501030101")}});
  // Rows under 150103 are passed over without refusing the workbook. The seeded townships are gone
  // because this import clears first.
  Import(path, true);
  EXPECT_EQ(Codes(), (QStringList{"150102:松山区", "15010203:丙镇"}));
}

// A row numbered past the sheet's 1,048,576 refuses the workbook with the
// reader's reason (the import used to count rows up to it and never end);
// a region on the sheet's last row is taken without going through the rows
// between.
TEST_F(RegionWorkbooks, ARowPastTheSheetsEndRefusesTheWorkbookAndTheLastRowIsTaken) {
  const QStringList before = Codes();
  // Builds the sheet XML for one row directly, with the name in column A and the code in column B.
  // The row number is repeated in both cell references, so row and cells agree.
  const auto row = [](const char* r) {
    return QByteArray("<row r=\"") + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>丁镇</t></is></c><c r=\"B" + r +
           "\" t=\"inlineStr\"><is><t>15010204</t></is></c></row>";
  };
  const QString past = Book({{QStringLiteral("丙镇"), QStringLiteral("15010203")}}, QStringLiteral("超出"));
  ASSERT_TRUE(testing_support::AppendSheetRows(past, row("2147483647")));
  {
    const QString said = RefusedImport(past);
    EXPECT_TRUE(said.startsWith(QStringLiteral("无法读取工作簿：")) && said.contains(QStringLiteral("行号“2147483647”")) &&
                said.endsWith(QStringLiteral("没有导入任何记录。")))
        << said.toStdString();
  }
  EXPECT_EQ(Codes(), before);

  const QString last = Book({{QStringLiteral("丙镇"), QStringLiteral("15010203")}}, QStringLiteral("末行"));
  ASSERT_TRUE(testing_support::AppendSheetRows(last, row("1048576")));
  Import(last, false);
  // This import does not clear, so the old rows stay. Both new codes sort after 1501020201, which
  // lets the expected list simply be appended.
  EXPECT_EQ(Codes(), before + QStringList({"15010203:丙镇", "15010204:丁镇"}));
}

// A code cell typed as a number that holds a text refuses the workbook with
// the cell named, and the clear-first delete does not run: read as 0 the
// code used to pass for another county's and the row went without a word.
TEST_F(RegionWorkbooks, ACodeCellThatIsNoNumberRefusesTheWorkbookNamingTheCell) {
  const QStringList before = Codes();
  const QString path = Book({{QStringLiteral("丙镇"), QStringLiteral("15010203")}}, QStringLiteral("坏格"));
  ASSERT_TRUE(testing_support::AppendSheetRows(
      path, R"(<row r="3"><c r="A3" t="inlineStr"><is><t>丁镇</t></is></c><c r="B3" t="n"><v>abc</v></c></row>)"));
  const QString said = RefusedImport(path);
  EXPECT_TRUE(said.startsWith(QStringLiteral("无法读取工作簿：")) && said.contains(QStringLiteral("单元格B3")) &&
              said.contains(QStringLiteral("“abc”")) && said.endsWith(QStringLiteral("没有导入任何记录。")))
      << said.toStdString();
  EXPECT_EQ(Codes(), before);
}

TEST_F(RegionWorkbooks, ClearAllKeepsTheCountyAndSaysWhatStays) {
  {
    ScriptedResponder r;
    // Both seeded households and both patches are counted, since every township and village is
    // about to go.
    r.Msg(vb::vbYes, QStringLiteral("确定要删除所有的记录吗？\n所有地区的2户林户、2个小班不会删除,仍保留原编号,"
                                    "在重新建立该编号的地区之前不在林户列表和林权证列表中显示。"));
    w->Command11->click();
    ASSERT_EQ(r.Prompts().size(), 1u);
    EXPECT_EQ(r.Prompts()[0].buttons & 0xF00, vb::vbDefaultButton2);
  }
  EXPECT_EQ(Codes(), QStringList{"150102:松山区"});
  EXPECT_EQ(w->ListView1->ListItems().Count(), 0);
  // The patch keeps the code of a village that no longer exists, so creating a region with that
  // code again gives it back its village.
  EXPECT_EQ(VillageOf("图斑", "P1"), QStringLiteral("1501020101"));
}

}  // namespace
