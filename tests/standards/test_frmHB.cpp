// The map merge tool 地图合并工具 and its merge: files of one kind listed and
// ticked, typed values checked and written into every record, the result
// put in place only when all of it was written.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTreeView>

#include "platform/ctl/FlexGrid.h"
#include "platform/ctl/ListView.h"
#include "standards/MoMapMerge.h"
#include "standards/frmHB.h"
#include "tests/support/MoTables.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/standards/StandardFixtures.h"

using standards_test::MakeShapefile;
using standards_test::Values;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

// The three fields every source of the fixture has, which makes 甲, 乙 and 丙 files of one kind. The
// order matters: the grid shows one row for each field with no header row, so 名称 is row 0, 面积 row
// 1 and 数量 row 2 in the calls of Type.
mo::TableDesc Kind() {
  return TableOf({{"名称", mo::moString, 10}, {"面积", mo::moDouble, 10, 2},
                  {"数量", mo::moLong, 5}});
}

// Every test gets its own temporary folder and its own form, so ticks, typed values and files
// never carry over from one test to the next.
class MapMerge : public ::testing::Test {
 protected:
  // Six records in all: two in 甲, one in 乙, three in 丙. The target lies in a subfolder of its own,
  // so that a listing of that subfolder shows just what a merge put there and none of the sources.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path() + "/";
    MakeShapefile(folder, "甲", mo::moShapeTypePolygon, Kind(),
                  {{true, Values{{"名称", "甲1"}, {"面积", 1.5}, {"数量", 1}}},
                   {true, Values{{"名称", "甲2"}, {"面积", 2.5}, {"数量", 2}}}});
    MakeShapefile(folder, "乙", mo::moShapeTypePolygon, Kind(),
                  {{true, Values{{"名称", "乙1"}, {"面积", 3.25}, {"数量", 3}}}});
    MakeShapefile(folder, "丙", mo::moShapeTypePolygon, Kind(),
                  {{true, Values{{"名称", "丙1"}, {"面积", 4}, {"数量", 4}}},
                   {true, Values{{"名称", "丙2"}, {"面积", 5}, {"数量", 5}}},
                   {true, Values{{"名称", "丙3"}, {"面积", 6}, {"数量", 6}}}});
    target = folder + "合并/结果.shp";
    ASSERT_TRUE(QDir().mkpath(folder + "合并"));
  }
  void TearDown() override { form.close(); }

  // The paths the file dialog will return are queued before the click that opens it. Rows come out
  // in the order of the names, and a name given twice makes two rows.
  void List(const QStringList& names) {
    QStringList paths;
    for (const QString& n : names) paths << folder + n + ".shp";
    ScriptedDialogs d;
    d.Open(paths);
    form.Command9_Click();
  }
  // The status word is the first subitem of a row. List items are counted from 1, while the
  // returned list is counted from 0, so row 1 is at(0).
  QStringList Statuses() const {
    QStringList out;
    for (int i = 1; i <= form.ListView1->ListItems().Count(); ++i)
      out << form.ListView1->ListItems().Item(i).SubItems(1);
    return out;
  }
  // Each record becomes one text such as "甲1|1.5|7". A whole number in 面积 prints without decimals,
  // hence "丙1|4|7". An unreadable file gives a marker, so that it is not mistaken for a table
  // without records.
  QStringList Records(const QString& shp) const {
    QStringList out;
    const RecordsetPtr rs = myMoNormal().PathToRecordset(shp);
    if (!rs) return {"(unreadable)"};
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
      out << rs->Fields("名称").Value().toString() + "|" + rs->Fields("面积").Value().toString() +
                 "|" + rs->Fields("数量").Value().toString();
    return out;
  }
  // Compares the bytes of a file before and after a step, which also shows changes that reading
  // the records would miss. A file that cannot be opened gives an empty digest.
  QByteArray Digest(const QString& path) const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
  }
  // The entries of the target's folder, scratch folders included.
  QStringList TargetFolder() const {
    // Hidden entries count too, and sorting by name lets the result be compared with a fixed list.
    return QDir(folder + "合并").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                           QDir::Name);
  }
  // Types a value the way a user does: a double click opens the edit box over the row, and leaving
  // the box stores the text. The form has to be shown first, because a widget is not visible while
  // its window is hidden. `row` is the index of the field in Kind.
  void Type(int row, const QString& value) {
    form.show();
    form.MSHFlexGrid1_DblClick(row);
    EXPECT_TRUE(form.Text2->isVisible());
    form.Text2->setText(value);
    form.Text2_LostFocus();
    EXPECT_FALSE(form.Text2->isVisible());
  }

  // Declared before the form and therefore destroyed after it, so the folder outlives the window
  // that worked on its files.
  QTemporaryDir dir;
  QString folder, target;
  frmHB form;
};

TEST_F(MapMerge, ThreeFilesMergeIntoOneWithATypedValueInEveryRecord) {
  List({"甲", "乙", "丙"});
  ASSERT_EQ(form.MSHFlexGrid1->Rows(), 3);
  EXPECT_EQ(form.MSHFlexGrid1->TextMatrix(0, 0), QStringLiteral("名称"));
  EXPECT_EQ(Statuses(), (QStringList{"就绪", "就绪", "就绪"}));
  form.Command11_Click();
  // Only 数量 gets a typed value. The rows of 名称 and 面积 stay empty, and an empty row leaves the
  // values of the source records as they are.
  Type(2, "7");  // 数量
  form.Text1->setText(target);
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "合并成功！");
    form.Command2_Click();
  }
  EXPECT_EQ(Statuses(), (QStringList{"完成", "完成", "完成"}));
  EXPECT_EQ(Records(target), (QStringList{"甲1|1.5|7", "甲2|2.5|7", "乙1|3.25|7", "丙1|4|7",
                                          "丙2|5|7", "丙3|6|7"}));
  EXPECT_EQ(TargetFolder(), (QStringList{"结果.cpg", "结果.dbf", "结果.shp", "结果.shx"}))
      << "no scratch files are left";
  // GDAL reads the result as one layer of six polygons with the three fields.
  QProcess ogrinfo;
  // An outside reader checks the result, so a mistake shared by the program's own reader and
  // writer would still show. The tool has to be on the path; if it cannot start, the wait below
  // fails.
  ogrinfo.start("ogrinfo", {"-ro", "-al", "-so", target});
  ASSERT_TRUE(ogrinfo.waitForFinished(30000));
  const QString info = QString::fromUtf8(ogrinfo.readAllStandardOutput());
  EXPECT_TRUE(info.contains("Feature Count: 6")) << info.toStdString();
  EXPECT_TRUE(info.contains("Geometry: Polygon")) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("数量: Integer"))) << info.toStdString();
  // The sources are as they were.
  EXPECT_EQ(Records(folder + "乙.shp"), QStringList{"乙1|3.25|3"});
}

TEST_F(MapMerge, OnlyTickedRowsMergeAndTheFirstTickedOneIsTheCopy) {
  // 乙 is listed twice, as rows 2 and 4, and just these two are ticked.
  List({"甲", "乙", "丙", "乙"});
  form.ListView1->ListItems().Item(2).SetChecked(true);
  form.ListView1->ListItems().Item(4).SetChecked(true);
  form.Text1->setText(target);
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "合并成功！");
    form.Command2_Click();
  }
  // The same file ticked twice counts twice; 甲 and 丙 are left out.
  EXPECT_EQ(Records(target), (QStringList{"乙1|3.25|3", "乙1|3.25|3"}));
  EXPECT_EQ(Statuses().at(0), QStringLiteral("就绪"));
  // No ticked row: nothing is written, and that is a success.
  form.Command12_Click();
  // The target of the first merge is removed, since otherwise its presence would say nothing about
  // the second one.
  QFile::remove(target);
  ScriptedResponder r;
  r.Msg(vb::vbOK, "合并成功！");
  form.Command2_Click();
  EXPECT_FALSE(QFile::exists(target));
}

TEST_F(MapMerge, TicksAndTheirStatusWords) {
  List({"甲", "乙", "丙"});
  form.ListView1->Refresh();
  QAbstractItemModel* model = form.ListView1->View()->model();
  // The model counts rows from 0, so index 1 is list item 2. Setting the check state through the
  // model takes the path of a mouse click, and the status word has to follow it as it follows the
  // buttons.
  ASSERT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));  // by hand
  EXPECT_TRUE(form.ListView1->ListItems().Item(2).Checked());
  EXPECT_EQ(Statuses(), (QStringList{"就绪", "准备", "就绪"}));
  // This button inverts the ticks: only row 2 was ticked, so rows 1 and 3 are afterwards. The next
  // two buttons tick and untick all rows.
  form.Command13_Click();
  EXPECT_EQ(Statuses(), (QStringList{"准备", "就绪", "准备"}));
  form.Command11_Click();
  EXPECT_EQ(Statuses(), (QStringList{"准备", "准备", "准备"}));
  form.Command12_Click();
  EXPECT_EQ(Statuses(), (QStringList{"就绪", "就绪", "就绪"}));
  EXPECT_FALSE(form.ListView1->ListItems().Item(1).Checked());
}

TEST_F(MapMerge, FilesOfAnotherKindAreRefused) {
  // Shape type, widths and the first two fields agree with Kind; the name of the third field alone
  // makes this another kind.
  MakeShapefile(folder, "大小写", mo::moShapeTypePolygon,
                TableOf({{"名称", mo::moString, 10}, {"面积", mo::moDouble, 10, 2},
                         {"SL", mo::moLong, 5}}));
  MakeShapefile(folder, "别类", mo::moShapeTypeLine, TableOf({{"sl", mo::moLong, 5}}));
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "您选择的不是同类地图,请查清！");
    List({"甲", "大小写", "乙"});
  }
  EXPECT_EQ(form.ListView1->ListItems().Count(), 1) << "this and the later files are not added";
  // A file whose table cannot be read is said and passed over; the next is added.
  MakeShapefile(folder, "坏", mo::moShapeTypePolygon, Kind());
  ASSERT_TRUE(QFile::remove(folder + "坏.shp"));
  {
    ScriptedResponder r;
    // No text is given because only the start of the message is fixed; it is compared below, once
    // the number of boxes is known to be one.
    r.Msg(vb::vbOK);
    List({"坏", "乙"});
    ASSERT_EQ(r.Prompts().size(), 1u);
    EXPECT_EQ(r.Prompts()[0].title, QStringLiteral("错误信息"));
    EXPECT_TRUE(r.Prompts()[0].prompt.startsWith("无法读取[" + folder + "坏.shp]"));
  }
  EXPECT_EQ(form.ListView1->ListItems().Count(), 2);
  form.Command4_Click();
  List({"甲"});
  // After 清空 another kind names the grid; a value typed before stays in its row.
  Type(0, "x");
  form.Command4_Click();
  EXPECT_EQ(form.MSHFlexGrid1->Rows(), 3) << "清空 leaves the grid";
  List({"别类"});
  ASSERT_EQ(form.MSHFlexGrid1->Rows(), 1);
  EXPECT_EQ(form.MSHFlexGrid1->TextMatrix(0, 0), QStringLiteral("sl"));
  EXPECT_EQ(form.MSHFlexGrid1->TextMatrix(0, 1), QStringLiteral("x"));
}

TEST_F(MapMerge, TheTargetPathIsAskedForAndMayNotBeASource) {
  List({"甲", "乙"});
  form.Command11_Click();
  ScriptedDialogs d;
  d.Cancel(ctl::DialogKind::Save);
  // A path is there beforehand, so that the emptying by the cancelled dialog can be seen.
  form.Text1->setText("x.shp");
  form.Command3_Click();
  EXPECT_TRUE(form.Text1->text().isEmpty()) << "a cancelled dialog empties the path";
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "请正确选择保存路径！");
    form.Command2_Click();
  }
  const QByteArray before = Digest(folder + "乙.dbf");
  // The path differs from the listed one only in the case of its extension, so the comparison with
  // the sources must ignore case.
  form.Text1->setText(folder + "乙.SHP");
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "保存路径不能是要合并的文件,请重新选择！");
    form.Command2_Click();
  }
  EXPECT_EQ(Digest(folder + "乙.dbf"), before);
}

TEST_F(MapMerge, ATypedValueThatDoesNotFitItsFieldIsRefusedBeforeAnythingIsWritten) {
  List({"甲", "乙"});
  form.Command11_Click();
  form.Text1->setText(target);
  // With its two decimals the value is 12345678.50, which takes 11 characters where the field has
  // 10.
  Type(1, "12345678.5");  // 面积 is 10 wide with 2 decimals
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "字段[面积]的值[12345678.5]不是数字或超过字段宽度,请修改！");
    form.Command2_Click();
  }
  EXPECT_TRUE(TargetFolder().isEmpty());
  EXPECT_EQ(Statuses(), (QStringList{"准备", "准备"}));
}

TEST_F(MapMerge, TheValueCheckFollowsTypeAndWidth) {
  const mo::TableDesc t =
      TableOf({{"文本", mo::moString, 4}, {"整数", mo::moLong, 3}, {"小数", mo::moDouble, 6, 2},
               {"日期", mo::moDate, 8}, {"是否", mo::moBoolean, 1}});
  struct Case {
    int field;
    const char* value;
    bool fits;
  };
  // Text is measured in bytes with two for a Chinese character: 一二 fills a width of 4, 一二三 needs
  // 6. Numbers count their decimals, so 12345.6 becomes 12345.60 and exceeds 6. A decimal comma
  // and a day missing from the calendar, such as 2020-02-30, are refused.
  const Case cases[] = {
      {0, "一二", true},   {0, "一二三", false},  {0, "abcd", true},   {0, "abcde", false},
      {1, "123", true},    {1, "1234", false},    {1, "abc", false},   {1, "-12", true},
      {2, "123.45", true}, {2, "12345.6", false}, {2, "1,5", false},   {3, "2020-02-03", true},
      {3, "2020-02-30", false}, {3, "昨天", false}, {4, "T", true},    {4, "也许", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value));
    // An empty answer means that the value fits; otherwise the answer holds the fault.
    EXPECT_EQ(MoMapMerge::ValueFault(t, c.field, QString::fromUtf8(c.value)).isEmpty(), c.fits);
  }
}

TEST_F(MapMerge, AFailedMergeLeavesTheOldTargetAndTheSourcesAsTheyWere) {
  MakeShapefile(folder + "合并/", "结果", mo::moShapeTypePolygon, Kind(),
                {{true, Values{{"名称", "旧"}, {"面积", 9}, {"数量", 9}}}});
  const QByteArray oldTarget = Digest(target);
  const QByteArray source = Digest(folder + "甲.shp");
  List({"甲", "乙", "丙"});
  form.Command11_Click();
  form.Text1->setText(target);
  // 乙 becomes unreadable after it was listed.
  ASSERT_TRUE(QFile::remove(folder + "乙.shx"));
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "合并失败！");
    form.Command2_Click();
  }
  EXPECT_EQ(Statuses(), (QStringList{"完成", "准备", "准备"}));
  EXPECT_EQ(Digest(target), oldTarget);
  EXPECT_EQ(Records(target), QStringList{"旧|9|9"});
  EXPECT_EQ(Digest(folder + "甲.shp"), source);
  EXPECT_EQ(TargetFolder(), (QStringList{"结果.cpg", "结果.dbf", "结果.shp", "结果.shx"}));
  // Merged again without 乙, the old target is replaced.
  form.ListView1->ListItems().Item(2).SetChecked(false);
  {
    ScriptedResponder r;
    r.Msg(vb::vbOK, "合并成功！");
    form.Command2_Click();
  }
  // Two records of 甲 and three of 丙; the old record 旧 is gone, so the target was replaced and not
  // appended to.
  EXPECT_EQ(Records(target).size(), 5);
}

}  // namespace
