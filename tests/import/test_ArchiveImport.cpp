// The archive import on a fixture project: patches with their rows and
// polygon, the rows that are refused and logged, households found by
// identity number or by a name that only one household of the village has,
// a second import of the same workbook, and a patch whose rows fail.

#include <gtest/gtest.h>

#include <QDate>
#include <iterator>

#include "data/VBDbOper.h"
#include "import/ArchiveImport.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/CoordSys.h"
#include "platform/vb/App.h"
#include "platform/mo/FeatureStore.h"
#include "tests/import/ArchiveFixture.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using testing_support::ArchivePatch;
using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::Square;

// Square puts a patch in 红村 unless told otherwise, so patches without an override belong to this
// village, and 白村 is there to hold households from outside it.
const QString kRed = QStringLiteral("1501020101");
const QString kWhite = QStringLiteral("1501020102");

// Tests hand patches to Import, then check the counts, the log, the register through SQL and the
// layer through store. The project belongs to the fixture object, so several imports within one
// test add to the same data, while gtest builds a new object for the next test.
class ArchiveImportTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running. Both villages have to be in the
  // register before an import, because a patch whose village is not recognised is refused.
  void SetUp() override {
    ASSERT_TRUE(p.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kRed, QStringLiteral("红村")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kWhite, QStringLiteral("白村")));
    // This is the project's own polygon layer, not a copy made for the tests, so Import writes to
    // the same store that FeatureIds and LiveCount read.
    store = p.Polygon->Records()->Store();
  }

  // Imports the patches (and co-owner rows) as a workbook would give them.
  ArchiveImport::Counts Import(const std::vector<ArchivePatch>& patches,
                               const std::vector<QStringList>& coOwners = {},
                               ArchiveImport::Repeats repeats = ArchiveImport::Repeats::Ask,
                               bool* ran = nullptr) {
    // The rows go through a real workbook and come back through ReadTable, so the tests also cover
    // how headings and cells are read, and the structures are not handed over directly.
    office::Workbook book;
    testing_support::FillArchive(book, patches, coOwners);
    ArchiveWorkbook::Table co;
    // FillArchive adds the second sheet only when there are co-owner rows. Without them co stays
    // an empty table and sheet 2 is not asked for.
    if (book.SheetCount() > 1) co = ArchiveWorkbook::ReadTable(*book.SheetAt(2));
    // The workbook and the layer get the same system, so the coordinates a test writes are also
    // those of the layer. The member is read at this point, so a test that needs another system
    // must assign it before calling Import.
    ArchiveImport run(ArchiveWorkbook::ReadTable(*book.SheetAt(1)), co, system, system);
    log.NewLog();
    // Run gives false when the user cancels. The counts do not show that plainly, so a test that
    // cares passes ran to receive it.
    const bool ok = run.Run(*store, log, repeats);
    if (ran) *ran = ok;
    return run.Result();
  }
  static int Count(const QString& sql) { return ProjectFixture::Scalar(sql).toInt(); }
  // The 图斑编号 of every live feature of the polygon layer.
  QStringList FeatureIds() const {
    // Trimming keeps blanks that pad a text field out of the comparison. Sorting lets the list be
    // compared with a register query ordered by 编号, whatever order the store gives its features
    // in.
    QStringList ids;
    const int f = store->TableDesc().IndexOf(QStringLiteral("图斑编号"));
    for (int fid : store->LiveIds()) ids << store->Value(fid, f).toString().trimmed();
    ids.sort();
    return ids;
  }

  // The contract of the household named `holder`: "使用起期|使用期|使用止期".
  static QString Term(const QString& holder) {
    // The way from holder to contract leads through 林户图斑, which links household, patch and
    // contract. One value comes back, so use it for a holder with a single contract. In SQL a NULL
    // part makes the whole joined text NULL, so a missing date or period shows up as a mismatch
    // and not as a gap between the bars.
    return ProjectFixture::Scalar(
        QStringLiteral("select substr(合同.使用起期, 1, 10) || '|' || 合同.使用期 || '|' || "
                       "substr(合同.使用止期, 1, 10) from 合同 join 林户图斑 on 林户图斑.合同编号 = 合同.编号 "
                       "join 林户 on 林户.编号 = 林户图斑.林户编号 where 林户.单位或个人 = ") +
        ProjectFixture::Q(holder));
  }

  // Declared before store, so that on destruction the store reference is released first and the
  // project after it.
  ProjectFixture p;
  std::shared_ptr<mo::FeatureStore> store;
  VBLog log;
  mo::CoordSys system;  // of the workbook's coordinates and of the layer
};

TEST_F(ArchiveImportTest, AGoodPatchGetsItsRowsContractAndPolygon) {
  const auto counts = Import(
      {Square(QStringLiteral("1"), 100, 200,
              {{QStringLiteral("身份证号"), QStringLiteral("11010519491231002X")},
               {QStringLiteral("组社"), QStringLiteral("一组")},
               {QStringLiteral("使用起期"), QStringLiteral("2010-05-01")},
               {QStringLiteral("使用期"), QStringLiteral("30")},
               {QStringLiteral("证明文件名"), QStringLiteral("承包合同")},
               {QStringLiteral("调查时间"), QStringLiteral("2009/4/3")}})},
      {{QStringLiteral("1"), QStringLiteral("共一"), QString(), QString(), QStringLiteral("0.5")},
       {QStringLiteral("1"), QStringLiteral("共二"), QString(), QString(), QStringLiteral("1")},
       {QStringLiteral("2"), QStringLiteral("别的小班"), QString(), QString(), QString()}});
  EXPECT_EQ(counts.imported, 1);
  // One check covers both counts, since neither can be negative.
  EXPECT_EQ(counts.skipped + counts.failed, 0);

  const QString patch = ProjectFixture::Scalar(QStringLiteral("select 编号 from 图斑"));
  // The polygon must carry the 编号 that the register gave the patch, as this is what ties the layer
  // to the database.
  EXPECT_EQ(FeatureIds(), QStringList{patch});
  // 座落 is town, village and 组社 put together, 共2户 comes from the two co-owner rows with key 1, and
  // 2009/4/3 is stored as a proper date. The workbook row gives none of the last four columns, so
  // their joined text 集体个体人工实测 is what the import fills in by itself.
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 座落 || '|' || 共有权利人 || '|' || substr(调查时间, 1, 10) || "
                                                  "'|' || 林地权属 || 林木权属 || 起源 || 调查方法 from 图斑")),
            QStringLiteral("红山镇红村一组|共2户|2009-04-03|集体个体人工实测"));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 调查 where 图斑编号='") + patch + "'"), 1);
  // Three co-owner rows were given, but the third has key 2 and must not end up with this patch.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 共有权利人 where 图斑编号='") + patch + "'"), 2);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 单位或个人 || '|' || 身份证编号 || '|' || 通讯地址 from 林户")),
            QStringLiteral("户1|11010519491231002X|红山镇红村一组"));
  // The row gives no end date. 2040-05-01 is worked out from the start 2010-05-01 and the period
  // of 30 years.
  EXPECT_EQ(ProjectFixture::Scalar(
                QStringLiteral("select 合同.证明文件名 || '|' || substr(合同.使用起期, 1, 10) || '|' || substr(合同.使用止期, 1, 10) from 合同 "
                               "join 林户图斑 on 林户图斑.合同编号 = 合同.编号")),
            QStringLiteral("承包合同|2010-05-01|2040-05-01"));
  EXPECT_FALSE(ProjectFixture::Scalar(QStringLiteral("select 林权证编号 from 林户图斑")).isEmpty());
  EXPECT_EQ(log.Lines().first(), QStringLiteral("编号为[1]小班导入成功！"));
  EXPECT_EQ(log.Lines().last(), QStringLiteral("导入1个小班,跳过0个,失败0个"));
}

TEST_F(ArchiveImportTest, RefusedPatchesAreLoggedAndTheRestImported) {
  // Two households with one name in one village make a lookup by name ambiguous, which is what
  // patch 4 runs into.
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kRed, QStringLiteral("张三")));
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H2"), kRed, QStringLiteral("张三")));
  // With firstRow off, FillArchive numbers the four vertices 2 to 5 and writes no attributes, so
  // the group has neither a row with 坐标序号 1 nor a holder or village.
  ArchivePatch noFirstRow = Square(QStringLiteral("3"), 300, 0);
  noFirstRow.firstRow = false;
  ArchivePatch tooFew = Square(QStringLiteral("5"), 500, 0);
  // Two points cannot enclose an area.
  tooFew.vertices.resize(2);
  const auto counts = Import({
      Square(QStringLiteral("1"), 100, 0),
      Square(QStringLiteral("2"), 200, 0, {{QStringLiteral("调查时间"), QStringLiteral("2010-13-45")}}),
      noFirstRow,
      Square(QStringLiteral("4"), 400, 0, {{QStringLiteral("户主姓名"), QStringLiteral("张三")}}),
      tooFew,
      Square(QStringLiteral("6"), 600, 0, {{QStringLiteral("嘎查村"), QStringLiteral("无此村")}}),
      Square(QStringLiteral("7"), 700, 0, {{QStringLiteral("使用起期"), QStringLiteral("不详")}}),
  });
  EXPECT_EQ(counts.imported, 2);
  // Patches 2, 3, 5, 6 and 7 are turned down by checks on their data. That counts as skipped;
  // failed is for patches whose rows could not be written.
  EXPECT_EQ(counts.skipped, 5);
  EXPECT_EQ(counts.failed, 0);
  // The whole log is compared, so order matters too: messages follow the patches, and patch 4 has
  // its notice about the new household before its success line.
  EXPECT_EQ(log.Lines(), (QStringList{
                             QStringLiteral("编号为[1]小班导入成功！"),
                             QStringLiteral("编号为[2]小班的调查时间[2010-13-45]不是日期,未导入！"),
                             QStringLiteral("编号为[3]小班没有坐标序号为1的行,未导入！"),
                             QStringLiteral("编号为[4]小班的户主[张三]在该嘎查村有2户同名林户,无法确定,已新建林户。"),
                             QStringLiteral("编号为[4]小班导入成功！"),
                             QStringLiteral("编号为[5]小班的坐标个数太少！"),
                             QStringLiteral("编号为[6]小班的苏木镇或嘎查村未识别！"),
                             QStringLiteral("编号为[7]小班的使用起期[不详]不是日期,未导入！"),
                             QStringLiteral("导入2个小班,跳过5个,失败0个"),
                         }));
  // Only the two imported patches have rows and polygons: the group without
  // its first row took no id of the patch before it.
  const QStringList patches = ProjectFixture::Column(QStringLiteral("select 编号 from 图斑 order by 编号"));
  EXPECT_EQ(patches.size(), 2);
  EXPECT_EQ(FeatureIds(), patches);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑")), 2);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 调查")), 2);
  // The two households made above plus the new one for patch 4.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户 where 单位或个人='张三'")), 3);
  // An ambiguous name must not be settled by picking one of the candidates, so neither of them may
  // have received a patch.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑 where 林户编号 in ('H1','H2')")), 0);
}

TEST_F(ArchiveImportTest, HouseholdsAreFoundByIdentityNumberOrByAnUnambiguousName) {
  const QString idNo = QStringLiteral("150102800101123");
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("White"), kWhite, QStringLiteral("李四")));
  // The address differs from the one the import would build from the row, so overwriting it would
  // show in the check below.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户 set 身份证编号='") + idNo +
                                   QStringLiteral("', 通讯地址='白村老地址' where 编号='White'")));
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("Wang"), kRed, QStringLiteral("王五")));
  // 王五 gets a number of his own, so the test can tell whether patch 2 without a number wipes it
  // and whether patch 3 with another number is wrongly matched by name.
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("update 林户 set 身份证编号='150102800101999' where 编号='Wang'")));
  const auto counts = Import({
      // Found by the identity number in another village: stays there.
      Square(QStringLiteral("1"), 100, 0, {{QStringLiteral("户主姓名"), QStringLiteral("李四")},
                                           {QStringLiteral("身份证号"), idNo}}),
      // The one 王五 of the village; the empty number keeps the stored one.
      Square(QStringLiteral("2"), 200, 0, {{QStringLiteral("户主姓名"), QStringLiteral("王五")}}),
      // Another valid number under the same name is another person.
      Square(QStringLiteral("3"), 300, 0, {{QStringLiteral("户主姓名"), QStringLiteral("王五")},
                                           {QStringLiteral("身份证号"), QStringLiteral("150102800101555")}}),
  });
  EXPECT_EQ(counts.imported, 3);
  // Patch 1 names 红村, yet the household it finds must keep both its village and its old address.
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 嘎查村编号 || '|' || 通讯地址 from 林户 where 编号='White'")),
            kWhite + QStringLiteral("|白村老地址"));
  EXPECT_TRUE(log.Lines().contains(QStringLiteral("编号为[1]小班的身份证号[") + idNo +
                                   QStringLiteral("]属于其他嘎查村的林户[李四],小班归入该林户,林户未移动。")));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑 where 林户编号='White'")), 1);
  // Only patch 2 belongs here. Patch 3 has the same name but a different number, so it gets a
  // household of its own.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑 where 林户编号='Wang'")), 1);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 身份证编号 from 林户 where 编号='Wang'")),
            QStringLiteral("150102800101999"));
  // The household Wang and the one made for patch 3.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户 where 单位或个人='王五'")), 2);
}

TEST_F(ArchiveImportTest, ASecondImportOfTheSameWorkbookAsksFirst) {
  const std::vector<ArchivePatch> book = {Square(QStringLiteral("1"), 100, 0),
                                          Square(QStringLiteral("2"), 200, 0)};
  // The layer holds none of these shapes yet, so this run is expected to import without asking,
  // and no answer is scripted for it.
  ASSERT_EQ(Import(book).imported, 2);
  const QString question = QStringLiteral(
      "工作表中有2个小班的图形已在林区图层中,该工作簿可能已经导入过。\n"
      "是:再次导入这些小班\n否:跳过这些小班,导入其余小班\n取消:不导入");
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbCancel, question);
    // Starts as true, so that the check below can pass only if Run really returned false.
    bool ran = true;
    Import(book, {}, ArchiveImport::Repeats::Ask, &ran);
    EXPECT_FALSE(ran);
  }
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑")), 2);
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbNo, question);
    std::vector<ArchivePatch> more = book;
    // The question must still speak of 2 patches, because the shape of patch 3 is not in the layer
    // yet. Answering no skips patches 1 and 2 and imports this one.
    more.push_back(Square(QStringLiteral("3"), 300, 0));
    const auto counts = Import(more);
    EXPECT_EQ(counts.imported, 1);
    EXPECT_EQ(counts.skipped, 2);
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("编号为[1]小班已导入过,跳过！")));
  }
  // Two from the first import and one from this run; the cancelled run added nothing.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑")), 3);
  {
    ScriptedResponder responder;
    // With yes the two known patches are imported again as new ones, which brings the register
    // from 3 to 5 patches while the holders remain 户1, 户2 and 户3.
    responder.Msg(vb::vbYes);
    EXPECT_EQ(Import(book).imported, 2);
  }
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑")), 5);
  EXPECT_EQ(store->LiveCount(), 5);
  // The households were found again by village and name, not made twice.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户")), 3);
}

TEST_F(ArchiveImportTest, APatchWhoseRowsFailLeavesNothingBehind) {
  // A table that refuses every row: the patch's household, patch row and
  // polygon go with it.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("drop table 调查")));
  // The check (0) is false for whatever is inserted, so the table exists but takes no row. The
  // failure thus comes while the patch is being written, after its data has passed the checks.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("create table 调查 (图斑编号 text not null check (0))")));
  const auto counts = Import({Square(QStringLiteral("1"), 100, 0)});
  EXPECT_EQ(counts.failed, 1);
  EXPECT_EQ(counts.imported, 0);
  // The patch, its household and its polygon must disappear together. A leftover in either the
  // register or the layer would make the two disagree.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑")), 0);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户")), 0);
  EXPECT_EQ(store->LiveCount(), 0);
  ASSERT_FALSE(log.Lines().isEmpty());
  // Only the beginning is compared, as the text after the colon gives the reason and is not fixed
  // by this test.
  EXPECT_TRUE(log.Lines().first().startsWith(QStringLiteral("编号为[1]小班导入失败:")));
  EXPECT_EQ(log.Lines().last(), QStringLiteral("导入0个小班,跳过0个,失败1个"));
}

TEST_F(ArchiveImportTest, TheContractEndsAtItsStartPlusItsPeriod) {
  // The expected dates are built from the current day, because a contract without a given start
  // begins on the day of the import.
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  const QString in20 = QDate::currentDate().addYears(20).toString(QStringLiteral("yyyy-MM-dd"));
  const QString in70 = QDate::currentDate().addYears(70).toString(QStringLiteral("yyyy-MM-dd"));
  // What the row gives, and the contract's start, period and end: a part
  // the row leaves out is the contract's own (the regrouping's today and 70).
  struct Case {
    const char* start;
    const char* years;
    QString term;
  } cases[] = {
      {"2010-05-01", "30", QStringLiteral("2010-05-01|30|2040-05-01")},
      {"2010-05-01", "", QStringLiteral("2010-05-01|70|2080-05-01")},
      {"", "20", today + QStringLiteral("|20|") + in20},
      {"", "", today + QStringLiteral("|70|") + in70},
  };
  std::vector<ArchivePatch> patches;
  int i = 0;
  for (const Case& c : cases) {
    ++i;
    // The key i gives the holder 户i, by which the second loop finds the contract of the same case.
    // The factor 100 keeps the squares, 10 wide, apart from each other.
    patches.push_back(Square(QString::number(i), 100.0 * i, 0,
                             {{QStringLiteral("使用起期"), QString::fromLatin1(c.start)},
                              {QStringLiteral("使用期"), QString::fromLatin1(c.years)}}));
  }
  ASSERT_EQ(Import(patches).imported, int(std::size(cases)));
  i = 0;
  for (const Case& c : cases) {
    ++i;
    EXPECT_EQ(Term(QStringLiteral("户") + QString::number(i)), c.term) << c.start << " / " << c.years;
  }
}

TEST_F(ArchiveImportTest, TextsInNumberColumnsAreLoggedAndStoredAsNull) {
  // Three texts that are not numbers in one patch. Unlike an unreadable date, they do not keep the
  // patch from being imported.
  const auto counts = Import({Square(QStringLiteral("1"), 100, 0,
                                     {{QStringLiteral("面积"), QStringLiteral("约12亩")},
                                      {QStringLiteral("造林年度"), QStringLiteral("三十")},
                                      {QStringLiteral("使用期"), QStringLiteral("三十")}}),
                              Square(QStringLiteral("2"), 200, 0, {{QStringLiteral("造林年度"), QStringLiteral("2008")}})});
  EXPECT_EQ(counts.imported, 2);
  // The message for 使用期 differs from the other two because that value is not stored as empty: the
  // contract keeps the period it already has.
  EXPECT_EQ(log.Lines(), (QStringList{
                             QStringLiteral("编号为[1]小班的字段[面积]的值[约12亩]无法写入,记为空值"),
                             QStringLiteral("编号为[1]小班的字段[造林年度]的值[三十]无法写入,记为空值"),
                             QStringLiteral("编号为[1]小班的字段[使用期]的值[三十]无效,合同未改此项"),
                             QStringLiteral("编号为[1]小班导入成功！"),
                             QStringLiteral("编号为[2]小班导入成功！"),
                             QStringLiteral("导入2个小班,跳过0个,失败0个"),
                         }));
  // Patch 2 has the area 1.5 and the year 2008, so only patch 1 can match here.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑 where 面积 is null and 造林年度 is null")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑 where 造林年度 = 2008")), 1);
  // Term gives start, period and end, and section 1 is the period. Taking it alone keeps the
  // current date out of the check.
  EXPECT_EQ(Term(QStringLiteral("户1")).section(QLatin1Char('|'), 1, 1), QStringLiteral("70"));
}

// Layer and register agree on every imported patch: the layer's 面积 is the
// one 图斑 holds, in 亩 as the workbook gives it (not the polygon's own),
// NULL on both sides where the workbook gives no number. Read back from the
// layer's files.
TEST_F(ArchiveImportTest, EveryPatchCarriesTheRegistersAreaInTheLayerToo) {
  // An invalid QVariant stands for no area. The last two cases get there in different ways, one by
  // an empty cell and one by a text that is no number.
  const struct {
    const char* given;
    QVariant area;  // in both, as read back
  } cases[] = {{"1.5", 1.5}, {"0.3333", 0.3333}, {"12", 12.0}, {"", QVariant()}, {"约12亩", QVariant()}};
  std::vector<ArchivePatch> patches;
  for (const auto& c : cases)
    patches.push_back(Square(QString::number(patches.size() + 1), 100.0 * double(patches.size()), 0,
                             {{QStringLiteral("面积"), QString::fromUtf8(c.given)}}));
  ASSERT_EQ(Import(patches).imported, int(std::size(cases)));

  // A second store is opened from the files, so the values compared are those that reached the
  // disk and not those held in the fixture's store.
  const auto reopened = mo::FeatureStore::OfShapefile(p.Folder + QStringLiteral("林区.shp"));
  ASSERT_TRUE(reopened);
  const int idField = reopened->TableDesc().IndexOf(QStringLiteral("图斑编号"));
  const int areaField = reopened->TableDesc().IndexOf(QStringLiteral("面积"));
  ASSERT_GE(areaField, 0);
  ASSERT_EQ(reopened->LiveCount(), int(std::size(cases)));
  for (int fid : reopened->LiveIds()) {
    const QString patch = reopened->Value(fid, idField).toString().trimmed();
    const QString holder =
        ProjectFixture::Scalar(QStringLiteral("select 林户.单位或个人 from 林户 join 林户图斑 on 林户图斑.林户编号 = "
                                              "林户.编号 where 林户图斑.图斑编号 = ") + ProjectFixture::Q(patch));
    // The holder leads back to the case, so the order of the features does not matter. For example
    // 户3 loses its first character, gives 3, and so index 2, the case with area 12.
    const auto& c = cases[holder.mid(1).toInt() - 1];
    SCOPED_TRACE(c.given);
    ado::Recordset rs;
    ASSERT_TRUE(myDbProject().Query(QStringLiteral("select 面积 from 图斑 where 编号=?"), {patch}, rs, false));
    ASSERT_FALSE(rs.Eof());
    const QVariant registered = rs.Fields(0).Value(), layered = reopened->Value(fid, areaField);
    EXPECT_EQ(registered.isNull(), !c.area.isValid());
    // A store may report a missing value as null or as an invalid variant, and either is accepted.
    EXPECT_EQ(layered.isNull() || !layered.isValid(), !c.area.isValid()) << layered.toString().toStdString();
    if (!c.area.isValid()) continue;
    EXPECT_DOUBLE_EQ(registered.toDouble(), c.area.toDouble());
    // The squares measure 100 in their own units, so an area taken from the polygon would fail in
    // these cases. 0.3333 also needs a field that keeps at least four decimals.
    EXPECT_DOUBLE_EQ(layered.toDouble(), c.area.toDouble());
  }
}

TEST_F(ArchiveImportTest, AnIdentityNumberWithAWrongCheckDigitStillFindsItsHousehold) {
  // Stored with a check digit that does not fit, in another village and
  // under another spelling of the name.
  const QString idNo = QStringLiteral("110105194912310021");
  // Makes sure the number really has a wrong check digit; otherwise the test would only repeat the
  // ordinary lookup by number.
  ASSERT_FALSE(ArchiveImport::ValidIdentityNumber(idNo));
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("Old"), kWhite, QStringLiteral("李四")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户 set 身份证编号='") + idNo +
                                   QStringLiteral("' where 编号='Old'")));
  const auto counts = Import({
      Square(QStringLiteral("1"), 100, 0, {{QStringLiteral("户主姓名"), QStringLiteral("李 四")},
                                           {QStringLiteral("身份证号"), idNo}}),
      Square(QStringLiteral("2"), 200, 0, {{QStringLiteral("户主姓名"), QStringLiteral("李四")},
                                           {QStringLiteral("身份证号"), idNo}}),
  });
  EXPECT_EQ(counts.imported, 2);
  // Neither patch may create a household. 李 四 with a blank does not match the stored name, and the
  // stored household is in 白村 while the patches are in 红村, so only the number can lead to it.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑 where 林户编号='Old'")), 2);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户 where 身份证编号='") + idNo + "'"), 1);
  EXPECT_TRUE(log.Lines().contains(QStringLiteral("编号为[1]小班的身份证号[") + idNo +
                                   QStringLiteral("]校验位不符,仍按该号码查找林户。")));
}

TEST_F(ArchiveImportTest, AbsurdCoordinatesAndInvalidRingsAreRefusedAndLogged) {
  ArchivePatch huge = Square(QStringLiteral("2"), 200, 0);
  // Replaces the corner (210, 10) with finite numbers that no coordinate system could hold.
  huge.vertices[2] = {1e308, -1e308};
  ArchivePatch bowTie = Square(QStringLiteral("3"), 300, 0);
  // The edge from (300, 0) to (310, 10) is crossed by the one from (310, 0) to (300, 5) near
  // (303.3, 3.3), so the ring cuts itself.
  bowTie.vertices = {{300, 0}, {310, 10}, {310, 0}, {300, 5}};
  ArchivePatch flat = Square(QStringLiteral("4"), 400, 0);
  // Three points on one line are enough by number but enclose no area, so the ring itself must be
  // refused and not the count of its points.
  flat.vertices = {{400, 0}, {405, 0}, {410, 0}};
  const auto counts = Import({Square(QStringLiteral("1"), 100, 0), huge, bowTie, flat,
                              Square(QStringLiteral("5"), 500, 0)});
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(counts.skipped, 3);
  const QStringList lines = log.Lines();
  // One line for each of the five patches and the closing summary. The indexes below depend on
  // this, with lines[1] being that of patch 2.
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[1], QStringLiteral("编号为[2]小班的坐标[1e+308,-1e+308]超出坐标系统的有效范围,未导入！"));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("编号为[3]小班的图形无效(自相交 "))) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral("),未导入！")));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("编号为[4]小班的图形无效("))) << lines[3].toStdString();
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑")), 2);
  // Households exist only for patches 1 and 5, so a refused patch must not leave its holder
  // behind.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户")), 2);
  EXPECT_EQ(store->LiveCount(), 2);
}

TEST_F(ArchiveImportTest, CoordinatesOutsideTheSystemsAreaAreRefused) {
  // Zone 38 with its zone number: an easting without it lies far outside.
  system = mo::ReadCoordSysFile(vb::App::Path() + QStringLiteral("/Model/SysProjection.prj"));
  ASSERT_TRUE(system.IsDefined());
  // 38500000 is the zone number 38 put in front of the easting 500000. Patch 2 has the same
  // easting without the zone and so falls outside the area.
  const auto counts = Import({Square(QStringLiteral("1"), 38500000, 4500000),
                              Square(QStringLiteral("2"), 500000, 4500000)});
  EXPECT_EQ(counts.imported, 1);
  EXPECT_EQ(counts.skipped, 1);
  EXPECT_TRUE(log.Lines().contains(
      QStringLiteral("编号为[2]小班的坐标[500000,4500000]超出坐标系统的有效范围,未导入！")))
      << log.Lines().join('\n').toStdString();
  EXPECT_EQ(store->LiveCount(), 1);
}

TEST(ArchiveIdentityNumber, FifteenDigitsOrEighteenWithTheirCheck) {
  // For the first id the 17 digits with their weights add up to 167, which leaves 2 when divided
  // by 11, and 2 stands for the check character X. A final 1 in its place is therefore wrong.
  // Fifteen digits carry no check character, fourteen are too few, and a letter among the first 17
  // is refused even when the length is right.
  struct Case {
    const char* id;
    bool valid;
  } cases[] = {{"11010519491231002X", true}, {"11010519491231002x", true},
               {"110105194912310021", false}, {"150102800101123", true},
               {"15010280010112", false},     {"1101051949123100AX", false},
               {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(ArchiveImport::ValidIdentityNumber(QString::fromLatin1(c.id)), c.valid) << c.id;
}

}  // namespace
