// The public-welfare forest tables: the work table 公益林 refilled from the
// register (a row per vertex and per co-owner, the parts of a feature
// without separator rows, one transaction), and the workbook of its three
// sheets (titles, headings, lines, formats, 小班号 sorted as a number where it
// is one), driven through the window 公益林明细表.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "coords/CoordinateGlobals.h"
#include "documents/registers/PublicWelfare.h"
#include "documents/registers/frmExportGYL.h"
#include "map/core/MoNormal.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Shape.h"
#include "platform/office/Workbook.h"
#include "platform/vb/Interaction.h"
#include "tests/documents/registers/RegisterFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using register_test::AddRegisterRow;
using register_test::Q;
using register_test::RegisterRow;
using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

// The code begins with 150102, the county of the fixture's user context.
const QString kEastCode = QStringLiteral("1501020101");

// Gives the four corners from (x0, y0) up the left side, across and down the right. The first
// corner is not repeated at the end, so the ring is handed over open: Ring(200, 0, 10, 10) is
// (200,0), (200,10), (210,10), (210,0).
mo::Points Ring(double x0, double y0, double w, double h) {
  mo::Points ring;
  for (const auto& [x, y] : {std::pair{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}})
    ring.Add(mo::Point(x, y));
  return ring;
}

// Runs each test on a fixture project of its own with one village, and keeps the process-wide
// coordinate settings from leaking into other tests: the member initialisers save them, SetUp
// changes them and TearDown puts them back.
class PublicWelfareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(ProjectFixture::AddVillage(kEastCode, QStringLiteral("东风嘎查"), QStringLiteral("红山镇")));
    // The system projection is loaded first because the export system is then copied from it. With
    // both the same and two decimals set, the coordinates do not depend on what an earlier test
    // left in these globals.
    myMoNormal().LoadSysProjection();
    myExportCoordinateSystem() = mySysCoordinateSystem();
    myExportSiteDecimal() = 2;
  }
  // GoogleTest calls this even when an ASSERT in SetUp has failed, so the three globals are
  // restored on that path too.
  void TearDown() override {
    mySysCoordinateSystem() = mSys;
    myExportCoordinateSystem() = mExported;
    myExportSiteDecimal() = mDecimals;
  }
  // Adds a feature with any shape, which the two-part polygon needs. The fields are set between
  // AddNew and Update, and StopEditing is reached only when Update succeeded; a layer without a
  // recordset gives false.
  bool AddFeature(const mo::MapLayer& layer, const QString& patch, const mo::Shape& shape) {
    std::shared_ptr<mo::Recordset> rs = layer.Records();
    if (!rs) return false;
    rs->AddNew();
    rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(shape));
    rs->Fields(QStringLiteral("图斑编号")).SetValue(patch);
    return rs->Update() && rs->StopEditing();
  }
  // The key is the patch id followed by k, so co-owner 3 of P-1 is P-13, with the name 共有3. The
  // area goes in as quoted text, which lets a test store a share that is no number.
  static bool AddCoOwner(const QString& patch, int k, const QString& area) {
    return ProjectFixture::Exec(
        QStringLiteral("insert into 共有权利人 (编号,图斑编号,户主姓名,身份证号,一卡通号,占有面积) values (%1,%2,%3,%4,%5,%6)")
            .arg(Q(patch + QString::number(k)), Q(patch), Q(QStringLiteral("共有%1").arg(k)),
                 Q(QStringLiteral("ID%1").arg(k)), Q(QStringLiteral("KA%1").arg(k)), Q(area)));
  }
  // The texts of the columns of 公益林 for a patch, row by row.
  static QStringList Column(const QString& patch, const QString& column) {
    // A null comes back as the text <null>, so a test can count empty cells and tell them from
    // empty strings. The order by 序号 makes index 0 the first row of the patch. The column name is
    // put into the SQL as it stands, unquoted.
    return ProjectFixture::Column(QStringLiteral("select ifnull(%1,'<null>') from 公益林 where 图斑编号=%2 order by 序号")
                                      .arg(column, Q(patch)));
  }
  // Calls the refill directly, without the window. The inputs hold plain pointers to the layers of
  // f, which outlive the call.
  PublicWelfare::RefillResult Refill(const QString& standard = QStringLiteral("10")) {
    PublicWelfare::RefillInputs in;
    in.polygon = &*f.Polygon;
    in.line = &*f.Line;
    in.standard = standard;
    return PublicWelfare::BuildWorkTable(in);
  }

  // Declared before f, so the user context is in place while the project is built and is still
  // there when it is destroyed.
  UserContextScope user{QStringLiteral("经办人"), QStringLiteral("150102"), QStringLiteral("测试旗")};
  ProjectFixture f;
  QTemporaryDir dir;
  // These initialisers run in the constructor, before SetUp overwrites the globals; reading them
  // any later would save the changed values.
  mo::CoordSys mSys = mySysCoordinateSystem(), mExported = myExportCoordinateSystem();
  int mDecimals = myExportSiteDecimal();
};

TEST_F(PublicWelfareTest, ARefillGivesARowPerVertexAndPerCoOwnerWithoutPartRows) {
  // P-1: four corners and five co-owners; P-2: two parts of four corners,
  // not yet printed; P-3: a line of two vertices.
  ASSERT_TRUE(AddRegisterRow({QStringLiteral("1"), kEastCode, QStringLiteral("巴特尔"), QStringLiteral("ID0"),
                              QStringLiteral("1"), QStringLiteral("12.34")}));
  // A rectangle of 100 by 50, which the perimeter check below relies on.
  ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("P-1"), 0, 0, 100, 50));
  // The first share has two decimals to show the rounding and the last is no number at all.
  const QStringList shares{"12.34", "1", "2", "3", "x"};
  for (int k = 1; k <= 5; ++k) ASSERT_TRUE(AddCoOwner(QStringLiteral("P-1"), k, shares[k - 1]));
  RegisterRow two{QStringLiteral("2"), kEastCode, QStringLiteral("乌云"), QString(), QStringLiteral("2")};
  two.state = QStringLiteral("待打印");
  ASSERT_TRUE(AddRegisterRow(two));
  // The second ring becomes a part of the same polygon, 100 units to the right, so one feature
  // carries two separate rings.
  mo::Polygon parts(Ring(200, 0, 10, 10));
  parts.Parts().Add(Ring(300, 0, 10, 10));
  ASSERT_TRUE(AddFeature(*f.Polygon, QStringLiteral("P-2"), mo::Shape(parts)));
  ASSERT_TRUE(AddRegisterRow({QStringLiteral("3"), kEastCode, QStringLiteral("林带户"), QString(), QStringLiteral("3")}));
  // AddRegisterRow stores each patch as 面, so the type has to be changed before the patch can
  // stand for a line feature.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 图斑类型='线' where 编号='P-3'")));
  ASSERT_TRUE(f.AddLineFeature(QStringLiteral("P-3"), 0, 0, 30, 40));
  // P-4 has no feature: no rows.
  ASSERT_TRUE(AddRegisterRow({QStringLiteral("4"), kEastCode, QStringLiteral("无图形"), QString(), QStringLiteral("4")}));

  const PublicWelfare::RefillResult r = Refill();
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // P-1, P-2 and P-3 are counted; P-4 has a register row but no feature.
  EXPECT_EQ(r.patches, 3);

  // n is the number of vertices written for the rectangle, counted as the rows whose 横坐标 is not
  // null. It is measured instead of fixed at 4, so the test holds whether or not the closing
  // corner is stored. With n = 5 the patch has max(5, 6) = 6 rows, and the last one has a co-owner
  // but no coordinates.
  const QStringList xs = Column(QStringLiteral("P-1"), QStringLiteral("横坐标"));
  const int n = int(xs.size()) - int(std::count(xs.begin(), xs.end(), QStringLiteral("<null>")));
  ASSERT_GE(n, 4);
  // Rows 1..max(n, 6): the household, then the co-owners 1 to 5.
  EXPECT_EQ(Column(QStringLiteral("P-1"), QStringLiteral("序号")).size(), std::max(n, 6));
  const QStringList holders = Column(QStringLiteral("P-1"), QStringLiteral("户主姓名"));
  EXPECT_EQ(holders.mid(0, 6), (QStringList{"巴特尔", "共有1", "共有2", "共有3", "共有4", "共有5"}));
  // The household comes first with its register area: 12.34 is cut to one decimal as 12.3, a whole
  // number stays as it is, and the share "x" becomes 0.
  EXPECT_EQ(Column(QStringLiteral("P-1"), QStringLiteral("面积")).mid(0, 6),
            (QStringList{"12.3", "12.3", "1", "2", "3", "0"}));
  EXPECT_EQ(Column(QStringLiteral("P-1"), QStringLiteral("补偿标准")).mid(0, 2), (QStringList{"￥10", "￥10"}));
  // The amount is worked out from the unrounded area: 12.34 × 10 gives 123.4, where the displayed
  // 12.3 would give 123.0. The third row is the share 1, so 1 × 10 is written as 10.0.
  EXPECT_EQ(Column(QStringLiteral("P-1"), QStringLiteral("补偿金额")).mid(0, 3),
            (QStringList{"￥123.4", "￥123.4", "￥10.0"}));
  // The certificate of P-1 has the default state 正常, which counts as issued; 待打印 on P-2 below
  // gives 否.
  EXPECT_EQ(Column(QStringLiteral("P-1"), QStringLiteral("是否已发林权证"))[0], QStringLiteral("是"));
  // 2 × (100 + 50) = 300.
  EXPECT_EQ(Column(QStringLiteral("P-1"), QStringLiteral("周长"))[0], QStringLiteral("300"));
  // Patch keys on every row, the household's attributes on the first only.
  for (const QString& c : {QStringLiteral("苏木镇"), QStringLiteral("小班号"), QStringLiteral("林木权属")})
    EXPECT_EQ(Column(QStringLiteral("P-1"), c).count(QStringLiteral("<null>")), 0) << c.toStdString();
  // One row less than the total is null, so the value stands on a single row.
  EXPECT_EQ(Column(QStringLiteral("P-1"), QStringLiteral("林地种类")).count(QStringLiteral("<null>")),
            Column(QStringLiteral("P-1"), QStringLiteral("序号")).size() - 1);

  // Two parts: their vertices one after the other, no "Part" row.
  const QStringList parted = Column(QStringLiteral("P-2"), QStringLiteral("横坐标"));
  // P-2 has no co-owners and each part is a rectangle like P-1, so it has exactly n rows a part; a
  // separator row would make it 2n + 1.
  EXPECT_EQ(parted.size(), 2 * n);
  EXPECT_FALSE(parted.contains(QStringLiteral("Part")));
  EXPECT_EQ(Column(QStringLiteral("P-2"), QStringLiteral("是否已发林权证"))[0], QStringLiteral("否"));
  EXPECT_EQ(Column(QStringLiteral("P-3"), QStringLiteral("序号")), (QStringList{"1", "2"}));
  // The length of the line from (0,0) to (30,40): the root of 900 + 1600 is 50.
  EXPECT_EQ(Column(QStringLiteral("P-3"), QStringLiteral("周长"))[0], QStringLiteral("50"));
  EXPECT_TRUE(Column(QStringLiteral("P-4"), QStringLiteral("序号")).isEmpty());

  // A standard that is no number leaves both money columns empty.
  ASSERT_TRUE(Refill(QStringLiteral("abc")).ok);
  EXPECT_EQ(Column(QStringLiteral("P-1"), QStringLiteral("补偿标准")).count(QStringLiteral("<null>")),
            Column(QStringLiteral("P-1"), QStringLiteral("序号")).size());
}

// Shows that a refill is all or nothing: a good refill is made first, then one that must fail, and
// the rows of the first have to survive.
TEST_F(PublicWelfareTest, ARefillWithAFailingRowKeepsTheTableAsItWas) {
  ASSERT_TRUE(AddRegisterRow({QStringLiteral("1"), kEastCode, QStringLiteral("巴特尔"), QString(), QStringLiteral("1")}));
  ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("P-1"), 0, 0, 100, 50));
  ASSERT_TRUE(Refill().ok);
  const QString before = ProjectFixture::Scalar(QStringLiteral("select count(*) from 公益林"));
  // The patch linked to a second household too: its rows would be written
  // twice.
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H-9"), kEastCode, QStringLiteral("二户")));
  // Both links name the same patch, so it reaches the refill twice and would give the same 图斑编号
  // and 序号 again.
  ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H-9"), QStringLiteral("P-1"), 2, QStringLiteral("Z-1"),
                                   QStringLiteral("HT-1")));
  // The standard differs from the 10 of the first refill. If the old rows had been replaced, 补偿标准
  // would read ￥20, which an equal row count alone would not show.
  const PublicWelfare::RefillResult r = Refill(QStringLiteral("20"));
  EXPECT_FALSE(r.ok);
  EXPECT_GT(r.failed, 0);
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 公益林")), before);
  EXPECT_EQ(Column(QStringLiteral("P-1"), QStringLiteral("补偿标准"))[0], QStringLiteral("￥10"));

  // Through the window: the failure is told and no workbook is written.
  frmExportGYL::Layers() = [this] { return frmExportGYL::ProjectLayers{f.Polygon, f.Line}; };
  // Clears the layer source when the test ends, also when an ASSERT returns early. The lambda
  // holds this test's pointer and must not outlive it. Being declared before the window, forget is
  // destroyed after it.
  struct Forget {
    ~Forget() { frmExportGYL::Layers() = {}; }
  } forget;
  frmExportGYL w;
  w.show();
  EXPECT_EQ(w.Text3->text(), QStringLiteral("9.25"));
  // Ticking the box makes the click refill the table before it writes; the next test leaves the
  // box alone and exports the rows already there.
  w.Check1->setChecked(true);
  // The answers must be queued before the click, because the message box and the save dialog are
  // answered while click() is still running.
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);
  ScriptedDialogs dialogs;
  dialogs.Save(dir.filePath(QStringLiteral("公益林.xlsx")));
  w.Command1->click();
  ASSERT_EQ(boxes.Prompts().size(), 1u);
  EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("错误信息"));
  EXPECT_EQ(w.Label3->text(), QStringLiteral("提示:导出失败!"));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("公益林.xlsx"))));
}

TEST_F(PublicWelfareTest, TheWorkbookListsEveryRowSortedByTheNumberOfItsPatch) {
  // Rows of 公益林 as a refill leaves them: 小班号 10, 2 and a text one.
  const struct {
    // An empty area or holder below is stored as null, but an empty number is stored as an empty
    // text. The patches are listed out of order on purpose, so insertion order cannot pass for the
    // sort.
    const char* patch;
    int seq;
    const char* number;
    const char* trees;
    const char* area;
    const char* holder;
  } rows[] = {
      {"P10", 1, "10", "集体", "5.25", "甲"}, {"P10", 2, "10", "集体", "", ""},
      {"P2", 1, "2", "个体", "1.5", "乙"},    {"P2", 2, "2", "个体", "0.5", "共有人"},
      {"PA", 1, "A1", "国有", "2", "丙"},     {"P9", 1, "", "国有", "1", "丁"},
  };
  // The first character of area and holder decides between the value and null. The area goes in
  // unquoted, as a number.
  for (const auto& r : rows)
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 公益林 (图斑编号,序号,苏木镇,嘎查村,组社,小班号,面积,林地权属,林木权属,户主姓名,"
                       "横坐标,纵坐标,补偿标准,补偿金额) values (%1,%2,'红山镇','东风嘎查','一组',%3,%4,'集体',%5,%6,"
                       "'0500.00','4400.00','￥10','￥52.5')")
            .arg(Q(QString::fromUtf8(r.patch)), QString::number(r.seq), Q(QString::fromUtf8(r.number)),
                 *r.area ? QString::fromUtf8(r.area) : QStringLiteral("null"), Q(QString::fromUtf8(r.trees)),
                 *r.holder ? Q(QString::fromUtf8(r.holder)) : QStringLiteral("null"))));

  frmExportGYL w;
  w.show();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("无标准图幅文件:"));
  // The chosen name ends in .xls, yet the file is opened below as .xlsx: the export writes that
  // format and changes the ending.
  const QString path = dir.filePath(QStringLiteral("公益林.xls"));
  {
    ScriptedDialogs dialogs;
    dialogs.Save(path);
    w.Command1->click();
  }
  ASSERT_EQ(w.Label3->text(), QStringLiteral("提示:导出完毕!"));
  office::Workbook book;
  ASSERT_TRUE(book.Open(dir.filePath(QStringLiteral("公益林.xlsx"))));
  ASSERT_EQ(book.SheetNames(), (QStringList{"附表7-1", "附表7-2", "附表7-3"}));

  // Row 1 holds the title, row 2 the table's name and unit, rows 3 and 4 the headings, and the
  // data start at row 5. The other sheets follow the same layout.
  office::Sheet& a = *book.SheetNamed(QStringLiteral("附表7-1"));
  EXPECT_EQ(a.Text(1, 1), QStringLiteral("国家级公益林中央财政森林生态效益补偿基金管护责任落实明细表"));
  EXPECT_EQ(a.Style(1, 1).fontSize, 16);
  EXPECT_EQ(a.Text(2, 1), QStringLiteral("附表7-1"));
  EXPECT_EQ(a.Text(2, 2), QStringLiteral("单位：亩、元"));
  EXPECT_EQ(a.Style(2, 2).horizontal, 4);
  // One heading in row 3 stands over two columns, which row 4 names one by one, 纵坐标 before 横坐标.
  EXPECT_EQ(a.Text(3, 12), QStringLiteral("GPS 坐标信息"));
  EXPECT_EQ(a.Text(4, 12), QStringLiteral("纵坐标"));
  EXPECT_EQ(a.Text(4, 13), QStringLiteral("横坐标"));
  EXPECT_EQ(a.Text(3, 17), QStringLiteral("与管护责任相关的保险金额"));
  EXPECT_TRUE(a.Style(3, 1).bold);
  // Numbers first by value (2, 10), then the texts ("", "A1); every row kept.
  ASSERT_EQ(a.MaxRow(), 10);
  QStringList numbers, holders;
  for (int r = 5; r <= 10; ++r) {
    numbers << a.Text(r, 3);
    holders << a.Text(r, 15);
  }
  // Rows 5 and 6 are P2 and rows 7 and 8 are P10; the blanks in rows 6 and 8 are second rows,
  // where the number is not repeated. The blank in row 9 is P9, whose number really is empty and
  // sorts as a text before A1.
  EXPECT_EQ(numbers, (QStringList{"2", "", "10", "", "", "A1"}));
  EXPECT_EQ(holders, (QStringList{"乙", "共有人", "甲", "", "丁", "丙"}));
  // The area a number in "0.0", the other cells text; patch columns on a
  // patch's first row only; the coordinates keep their zeros.
  EXPECT_EQ(a.Value(5, 4).toDouble(), 1.5);
  // Row 5 is the first row of P2 with area 1.5. Row 8 is the second row of P10, whose area is null
  // and stays blank instead of becoming 0.
  EXPECT_EQ(a.Style(5, 4).numberFormat, QStringLiteral("0.0"));
  EXPECT_TRUE(a.Text(8, 4).isEmpty());
  EXPECT_EQ(a.Text(5, 1), QStringLiteral("红山镇"));
  EXPECT_TRUE(a.Text(6, 1).isEmpty());
  EXPECT_EQ(a.Text(5, 13), QStringLiteral("0500.00"));
  // The text format keeps the leading zero and the decimals of 0500.00, which a numeric cell would
  // lose.
  EXPECT_EQ(a.Style(5, 13).numberFormat, QStringLiteral("@"));
  for (int r = 3; r <= 10; ++r)
    for (int c = 1; c <= 17; ++c) EXPECT_TRUE(a.Style(r, c).borderBottom && a.Style(r, c).borderRight) << r << "," << c;
  // Row 11 is the first below the data, so the grid must end at the last row.
  EXPECT_FALSE(a.Style(11, 1).borderTop);

  office::Sheet& b = *book.SheetNamed(QStringLiteral("附表7-2"));
  ASSERT_EQ(b.MaxRow(), 6);
  // The place is joined from 苏木镇, 嘎查村 and 组社 with underscores.
  EXPECT_EQ(b.Text(5, 1), QStringLiteral("红山镇_东风嘎查_一组"));
  EXPECT_EQ(b.Text(5, 14), QStringLiteral("￥10"));
  EXPECT_EQ(b.Style(5, 15).numberFormat, QStringLiteral("￥#,###.00"));
  EXPECT_EQ(b.Text(3, 1), QStringLiteral("集体经济组织名称（乡、行政村、自然村、组）"));
  office::Sheet& c = *book.SheetNamed(QStringLiteral("附表7-3"));
  ASSERT_EQ(c.MaxRow(), 6);
  // This sheet takes the 个体 patch P2. Its second row keeps its own holder and area, since
  // co-owners are listed there.
  EXPECT_EQ(c.Text(6, 1), QStringLiteral("共有人"));
  EXPECT_EQ(c.Value(6, 13).toDouble(), 0.5);
  int merges = 0;
  // Counts the merges from row 3 to row 4 and no others, so a title or a heading merged sideways
  // does not add to the total.
  for (const office::CellRange& m : c.Merges()) merges += m.row1 == 3 && m.row2 == 4 ? 1 : 0;
  EXPECT_EQ(merges, 14);  // every heading but the two coordinates
}

// A sheet takes whole patches: each continuation sheet opens on a patch's
// first row, so its place, number and holder stand above its coordinates
// (3 rows a sheet here, in place of a million).
TEST_F(PublicWelfareTest, AContinuationSheetOpensOnTheFirstRowOfAPatch) {
  // 小班 1 of two rows, 2 of three, 10 of two, 11 of one: all 个体.
  const std::pair<int, int> patches[] = {{1, 2}, {2, 3}, {10, 2}, {11, 1}};
  // Each 纵坐标 is 44 followed by the patch and the row number, so row 2 of patch 10 is 44102.00.
  // That makes each row recognisable in the workbook. Place and area are simple fillers, and the
  // holder stands on the first row of a patch.
  for (const auto& [patch, rows] : patches)
    for (int seq = 1; seq <= rows; ++seq)
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 公益林 (图斑编号,序号,苏木镇,嘎查村,小班号,面积,林地权属,林木权属,户主姓名,横坐标,"
                         "纵坐标) values ('P%1',%2,'红山镇','东风嘎查','%1',%3,'集体','个体',%4,'0500.00','44%1%2.00')")
              .arg(patch)
              .arg(seq)
              .arg(seq == 1 ? QStringLiteral("1.5") : QStringLiteral("null"),
                   seq == 1 ? Q(QStringLiteral("户%1").arg(patch)) : QStringLiteral("null"))));
  // The last argument limits a sheet to 3 data rows. The 8 rows are 2 + 3 + 2 + 1, counted over
  // all continuation sheets of a table.
  const PublicWelfare::ExportResult written =
      PublicWelfare::ExportWorkbook(dir.filePath(QStringLiteral("公益林.xlsx")), {}, 3);
  ASSERT_TRUE(written.status) << written.status.text.toStdString();
  EXPECT_EQ(written.rows[0], 8);
  EXPECT_EQ(written.rows[2], 8);
  office::Workbook book;
  ASSERT_TRUE(book.Open(dir.filePath(QStringLiteral("公益林.xlsx"))));
  ASSERT_EQ(book.SheetNames(), (QStringList{"附表7-1", "附表7-1(2)", "附表7-1(3)", "附表7-2", "附表7-3", "附表7-3(2)",
                                            "附表7-3(3)"}));
  // Per sheet: the patches it opens with and its last row.
  const struct {
    const char* sheet;
    // The two tables place the same data in different columns, so each entry names where number,
    // holder and 纵坐标 stand.
    int numberColumn, holderColumn, coordinateColumn;
  } tables[] = {{"附表7-1", 3, 15, 12}, {"附表7-3", 6, 1, 10}};
  for (const auto& t : tables) {
    const QString name = QString::fromUtf8(t.sheet);
    SCOPED_TRACE(t.sheet);
    QStringList opening, coordinates;
    QList<int> lastRows;
    for (const QString& piece : {name, name + QStringLiteral("(2)"), name + QStringLiteral("(3)")}) {
      const office::Sheet& s = *book.SheetNamed(piece);
      // Row 5 is the first data row. A sheet opening in the middle of a patch would give blanks
      // here.
      opening << s.Text(5, t.numberColumn) + QLatin1Char('/') + s.Text(5, t.holderColumn);
      lastRows << s.MaxRow();
      for (int r = 5; r <= s.MaxRow(); ++r) coordinates << s.Text(r, t.coordinateColumn);
    }
    EXPECT_EQ(opening, (QStringList{"1/户1", "2/户2", "10/户10"}));
    // Patch 1 fills 2 rows and patch 2 needs 3 more, which passes the limit, so it starts the
    // second sheet. Patches 10 and 11 fit together with 2 + 1 = 3. After four heading rows the
    // sheets end at 4 + 2 = 6, 4 + 3 = 7 and 4 + 3 = 7.
    EXPECT_EQ(lastRows, (QList<int>{6, 7, 7}));
    // Every row once, in order.
    EXPECT_EQ(coordinates, (QStringList{"4411.00", "4412.00", "4421.00", "4422.00", "4423.00", "44101.00", "44102.00",
                                        "44111.00"}));
  }
}

}  // namespace
