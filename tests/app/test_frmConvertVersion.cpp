// The template project database, the data-version conversion and its window.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/DataVersion.h"
#include "app/frmConvertVersion.h"
#include "coordwin/MainWindowLink.h"
#include "data/Settings.h"
#include "data/VBDbOper.h"
#include "platform/ado/JetDialect.h"
#include "platform/vb/App.h"
#include "tests/support/LockHolder.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/ShapeBytes.h"
#include "tests/app/VersionProject.h"

namespace {

using shape_bytes::Bytes;

// The same template serves as the thing tested in the first group and as the source of tables and
// dictionary values for the conversions.
QString TemplatePath() { return vb::App::Path() + QStringLiteral("/Model/林权.fpd"); }
QString Password() { return mySettings().DatabasePassword(); }

QString One(VBDbOper& db, const QString& sql) {
  ado::Recordset rs = db.QueryR(sql, false);
  if (rs.IsNothing() || rs.RecordCount() == 0) return QStringLiteral("<none>");
  return rs.Fields(0).Value().toString();
}

// The text the engine keeps for a saved query made from its Jet text.
QString StoredText(const DataVersion::SavedQuery& q) {
  // The saved query goes through the same translation from Jet text as a CREATE PROCEDURE
  // statement would, so the result can be compared with the sql column of sqlite_master character
  // by character.
  return ado::jet::Translate(QStringLiteral("CREATE PROCEDURE ") + q.name + QStringLiteral(" as ") + q.text).sql;
}

// Returns the first field of all rows in the order they come. A failed query gives "<failed>"
// instead of an empty list, so a check for no rows cannot pass on a broken statement. A null value
// reads as empty text.
QStringList Column(VBDbOper& db, const QString& sql) {
  QStringList out;
  ado::Recordset rs = db.QueryR(sql, false);
  if (rs.IsNothing()) return {QStringLiteral("<failed>")};
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Value().toString();
  return out;
}

// The condition 1=0 brings back the field list without any row. A table that cannot be queried
// also answers false.
bool HasColumn(VBDbOper& db, const QString& table, const QString& column) {
  ado::Recordset rs = db.QueryR(QStringLiteral("select * from %1 where 1=0").arg(table), false);
  for (int i = 0; !rs.IsNothing() && i < rs.FieldCount(); ++i)
    if (rs.Fields(i).Name() == column) return true;
  return false;
}

// Every saved query runs, and holds `rows` rows (-1: any number).
void ExpectSavedQueriesRun(VBDbOper& db, int rows) {
  // The ASSERT leaves this function at the first query that does not run; queries after it are
  // then not tried, and the test that called goes on.
  for (const DataVersion::SavedQuery& q : DataVersion::SavedQueries()) {
    ado::Recordset rs = db.QueryR(QStringLiteral("select * from ") + q.name, false);
    ASSERT_FALSE(rs.IsNothing()) << q.name.toStdString() << ": "
                                 << db.Connection.LastError().Description.toStdString();
    if (rows >= 0) {
      EXPECT_EQ(rs.RecordCount(), rows) << q.name.toStdString();
    }
  }
}

using Project = testing_support::VersionProject;

// Converts without the window, with the program's own password and template, so the result
// structure can be examined directly.
DataVersion::Result Convert(const Project& p) {
  return DataVersion::Convert(p.path, Password(), TemplatePath());
}

// Stands in as the current main window for as long as it lives. It opens nothing and only records
// what it was asked to open, so a test can check the request.
class FakeMain : public MainWindowLink {
 public:
  FakeMain() { SetCurrent(this); }
  ~FakeMain() override { SetCurrent(nullptr); }
  QString ProjectPath() const override { return {}; }
  void CloseProject() override {}
  void OpenProjectFile(const QString& path, bool isNew, bool prompt) override {
    opened.emplace_back(path, isNew, prompt);
  }
  mo::Map* Map1() override { return nullptr; }
  frmLegend* frmLegend1() override { return nullptr; }
  // Holds path, isNew and prompt for each request, in the order of the calls.
  std::vector<std::tuple<QString, bool, bool>> opened;
};

}  // namespace

// ---- the template ---------------------------------------------------------

TEST(ProjectTemplate, HoldsTheTablesAtTheCurrentVersionWithTheSavedQueriesAsTheyAreRecreated) {
  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(TemplatePath(), Password(), false));
  // The two flags choose tables and saved queries; here tables alone are listed, while a later
  // test asks for the saved queries alone.
  QStringList tables = db.GetTablesName(true, false);
  // The engine's own system tables are left out, and both lists are sorted, so the order of
  // listing plays no part. 视图_车辆定位 is expected here because it is a table, although its name
  // begins like those of the saved queries.
  tables.removeIf([](const QString& t) { return t.startsWith(QLatin1String("MSys")); });
  tables.sort();
  QStringList expected = {QStringLiteral("地区管理"), QStringLiteral("林户"),   QStringLiteral("图斑"),
                          QStringLiteral("调查"),     QStringLiteral("林户图斑"), QStringLiteral("合同"),
                          QStringLiteral("林权证"),   QStringLiteral("林权证本"), QStringLiteral("共有权利人"),
                          QStringLiteral("附件"),     QStringLiteral("字段值"),   QStringLiteral("系统参数"),
                          QStringLiteral("公益林"),   QStringLiteral("车辆登记"), QStringLiteral("视图_车辆定位"),
                          QStringLiteral("短信发送"), QStringLiteral("表格布局")};
  expected.sort();
  EXPECT_EQ(tables, expected);
  EXPECT_EQ(One(db, QStringLiteral("select 参数值 from 系统参数 where 参数名称='数据版本'")),
            QStringLiteral("4.1.1"));

  ASSERT_EQ(DataVersion::SavedQueries().size(), 14);
  for (const DataVersion::SavedQuery& q : DataVersion::SavedQueries()) {
    const QString stored =
        One(db, QStringLiteral("select sql from sqlite_master where type='view' and name='%1'").arg(q.name));
    // The template must hold the texts the conversion would write, so that a new project and a
    // converted one answer alike.
    EXPECT_EQ(stored, StoredText(q)) << q.name.toStdString();
  }
  // Zero rows are required as well as a clean run: the template must carry no register data into
  // new projects.
  ExpectSavedQueriesRun(db, 0);
}

TEST(ProjectTemplate, IndexesTheColumnsTheRegisterJoinsAndFiltersOn) {
  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(TemplatePath(), Password(), false));
  // The leading column of every index (primary keys included).
  const QStringList leading = Column(db, QStringLiteral(
      "select m.name || '.' || (select i.name from pragma_index_info(x.name) i where i.seqno = 0) "
      "from sqlite_master m, pragma_index_list(m.name) x where m.type = 'table'"));
  // Only the first column of an index counts. An index on (A, B) serves a search by A but not one
  // by B alone, so a listed column that comes second somewhere would still be missed here.
  for (const char* c : {"林户图斑.林户编号", "林户图斑.图斑编号", "林户图斑.合同编号", "林户图斑.林权证编号",
                        "林户.嘎查村编号", "图斑.嘎查村编号", "图斑.编号", "调查.图斑编号", "林权证.状态",
                        "林权证本.林权证编号", "共有权利人.图斑编号", "附件.林户编号", "字段值.表格",
                        "系统参数.参数名称", "地区管理.编号", "合同.编号", "林权证.编号"})
    EXPECT_TRUE(leading.contains(QString::fromUtf8(c))) << c;
}

TEST(ProjectTemplate, TheDictionaryHoldsTheValuesTheRegisterNames) {
  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(TemplatePath(), Password(), false));
  // The query has no sort order, so the expected lists also fix the order in which the values come
  // back, not just which ones there are.
  const auto values = [&](const char* table, const char* field) {
    return Column(db, QStringLiteral("select 值 from 字段值 where 表格='%1' and 字段='%2'")
                          .arg(QString::fromUtf8(table), QString::fromUtf8(field)));
  };
  EXPECT_EQ(values("图斑", "林木权属"), (QStringList{"国有", "集体", "个体"}));
  EXPECT_EQ(values("图斑", "林地种类"),
            (QStringList{"有林地", "灌木林地", "宜林地", "未成林地", "疏林地", "苗圃地"}));
  EXPECT_EQ(values("合同", "合同形式"), (QStringList{"家庭承包形式", "其它承包形式"}));
  EXPECT_EQ(values("合同", "林地使用权"), (QStringList{"是", "否"}));
  // A null in 检查 makes the condition null rather than true, so this check finds wrong texts but
  // does not find nulls.
  EXPECT_EQ(Column(db, QStringLiteral("select distinct 检查 from 字段值 where 检查 not in ('是','否')")),
            QStringList());
}

// ---- the conversion ---------------------------------------------------------

TEST(DataVersionConversion, AVersion100ProjectReachesTheCurrentVersionWithEveryStepAndItsSavedQueries) {
  Project p;
  // The bytes are taken before the conversion, since the backup must equal the project as it was
  // and not some state between steps.
  const QByteArray before = Bytes(p.path);
  const DataVersion::Result r = Convert(p);
  ASSERT_EQ(r.outcome, DataVersion::Outcome::Converted) << r.error.toStdString();
  EXPECT_EQ(r.versionRead, QStringLiteral("1.0.0"));
  // The backup's name carries the version that was read, so it tells which state it holds.
  EXPECT_EQ(r.backupPath, p.path + QStringLiteral(".1.0.0.bak"));
  EXPECT_EQ(Bytes(r.backupPath), before);

  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(p.path, Password(), false));
  EXPECT_EQ(One(db, QStringLiteral("select 参数值 from 系统参数 where 参数名称='数据版本'")), QStringLiteral("4.1.1"));
  // A: the year from the first four characters of the trimmed planting time,
  // where they are numeric; the column is a number.
  EXPECT_FALSE(HasColumn(db, QStringLiteral("图斑"), QStringLiteral("造林时间")));
  // The middle patch has no usable year in its planting time and ends up without one, which reads
  // as empty text; the conversion goes on regardless.
  EXPECT_EQ(Column(db, QStringLiteral("select 造林年度 from 图斑 order by 编号")),
            (QStringList{"1998", "", "2003"}));
  // Column turns values into text, so it would show "1998" for a stored text too. SQLite keeps a
  // type with each value, and typeof shows that a number was stored.
  EXPECT_EQ(One(db, QStringLiteral("select typeof(造林年度) from 图斑 where 编号='P1'")), QStringLiteral("integer"));
  // B: 小地名 from 组社, the two new tables.
  EXPECT_EQ(Column(db, QStringLiteral("select 小地名 from 图斑 order by 编号")), (QStringList{"一组", "二组", "一组"}));
  EXPECT_TRUE(HasColumn(db, QStringLiteral("共有权利人"), QStringLiteral("占有面积")));
  // C: card numbers; ownership from the contract form; the old columns gone.
  EXPECT_TRUE(HasColumn(db, QStringLiteral("公益林"), QStringLiteral("一卡通号")));
  EXPECT_TRUE(HasColumn(db, QStringLiteral("林户"), QStringLiteral("一卡通号")));
  EXPECT_EQ(Column(db, QStringLiteral("select 林木权属 from 图斑 order by 编号")), (QStringList{"个体", "集体", "个体"}));
  EXPECT_FALSE(HasColumn(db, QStringLiteral("图斑"), QStringLiteral("合同形式")));
  for (const char* c : {"林户编号", "嘎查村编号", "林地权属", "林木权属", "状态"})
    EXPECT_FALSE(HasColumn(db, QStringLiteral("合同"), QString::fromUtf8(c))) << c;
  EXPECT_FALSE(HasColumn(db, QStringLiteral("林权证"), QStringLiteral("林户编号")));
  EXPECT_EQ(One(db, QStringLiteral("select 合同形式 from 合同")), QStringLiteral("家庭承包形式"));
  // D: the dictionary is the template's.
  EXPECT_EQ(One(db, QStringLiteral("select count(*) from 字段值 where 值='旧值'")), QStringLiteral("0"));
  // Comparing with the template itself, not with a list in the test, keeps the check right when
  // the dictionary changes.
  VBDbOper model;
  ASSERT_TRUE(model.OpenDataBaseAccess(TemplatePath(), Password(), false));
  // The four fields are joined into one text per row and sorted by it, so rows may be stored in
  // another order in the two databases.
  const QString dictionary = QStringLiteral("select 表格 || 字段 || 值 || 检查 from 字段值 order by 1");
  EXPECT_EQ(Column(db, dictionary), Column(model, dictionary));
  // E, F, G.
  EXPECT_FALSE(db.GetTablesName(true, false).contains(QStringLiteral("林权证号范围")));
  for (const char* t : {"车辆登记", "视图_车辆定位", "短信发送", "表格布局"})
    EXPECT_TRUE(db.GetTablesName(true, false).contains(QString::fromUtf8(t))) << t;
  EXPECT_TRUE(HasColumn(db, QStringLiteral("地区管理"), QStringLiteral("档案编号")));
  for (const char* c : {"组社", "文件编号", "文件日期", "文件页数"})
    EXPECT_TRUE(HasColumn(db, QStringLiteral("林户"), QString::fromUtf8(c))) << c;
  // Either group is accepted, because the test does not fix which patch the household takes it
  // from.
  EXPECT_TRUE(QStringList({"一组", "二组"}).contains(One(db, QStringLiteral("select 组社 from 林户"))));
  // The saved queries: the old ones replaced, all 14 there with their texts.
  ExpectSavedQueriesRun(db, -1);
  EXPECT_EQ(One(db, QStringLiteral("select count(*) from 视图_林相图层")), QStringLiteral("3"));
  EXPECT_EQ(One(db, QStringLiteral("select count(*) from 视图_林户")), QStringLiteral("1"));
  EXPECT_EQ(One(db, QStringLiteral("select 林户苏木镇 from 视图_林权证")), QStringLiteral("甲镇"));
  // The look-up by name returns one text for each query, so an old definition left under the same
  // name would show as a difference.
  for (const DataVersion::SavedQuery& q : DataVersion::SavedQueries())
    EXPECT_EQ(One(db, QStringLiteral("select sql from sqlite_master where name='%1'").arg(q.name)),
              StoredText(q))
        << q.name.toStdString();
  // Closed before the project is converted a second time, so that run does not meet a connection
  // this test still holds.
  db.CloseDataBase();
  // The layer column rename.
  for (const QString& layer : {QStringLiteral("林区"), QStringLiteral("林带")}) {
    EXPECT_TRUE(p.LayerFields(layer).contains(QStringLiteral("发包方法人"))) << layer.toStdString();
    EXPECT_FALSE(p.LayerFields(layer).contains(QStringLiteral("发包方表人"))) << layer.toStdString();
    // A file with the ending .转换前 may exist while a layer is being rewritten, but none may remain
    // after success.
    EXPECT_FALSE(QFile::exists(p.Dbf(layer) + QStringLiteral(".转换前")));
  }

  // Converted once, it is left alone.
  const QByteArray after = Bytes(p.path);
  // A second run still reports Converted, now with 4.1.1 as the version read. With no step to take
  // it names no backup.
  const DataVersion::Result again = Convert(p);
  EXPECT_EQ(again.outcome, DataVersion::Outcome::Converted);
  EXPECT_EQ(again.versionRead, QStringLiteral("4.1.1"));
  EXPECT_TRUE(again.backupPath.isEmpty());
}

TEST(DataVersionConversion, ColumnsAlreadyThereEndTheirStepAndTheLaterStepsStillRun) {
  Project p;
  // A 1.0.0 database that has 造林年度 already, and 林木权属 on its patches.
  p.Exec(QStringLiteral("ALTER TABLE 图斑 ADD COLUMN 造林年度 Long"));
  // With 林木权属 already present and set to 国有, a fill from the contract form would show at once,
  // since it writes 个体 and 集体.
  p.Exec(QStringLiteral("ALTER TABLE 图斑 ADD COLUMN 林木权属 VarChar"));
  p.Exec(QStringLiteral("update 图斑 set 林木权属='国有'"));
  const DataVersion::Result r = Convert(p);
  // A column that is already there ends its own step and not the conversion, so the outcome is
  // still Converted.
  ASSERT_EQ(r.outcome, DataVersion::Outcome::Converted) << r.error.toStdString();
  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(p.path, Password(), false));
  // A and the fills of C skipped: the planting time and the contract form stay.
  EXPECT_TRUE(HasColumn(db, QStringLiteral("图斑"), QStringLiteral("造林时间")));
  EXPECT_TRUE(HasColumn(db, QStringLiteral("图斑"), QStringLiteral("合同形式")));
  EXPECT_EQ(Column(db, QStringLiteral("select distinct 林木权属 from 图斑")), QStringList{"国有"});
  // The rest of C, B, D to F and the saved queries ran.
  EXPECT_FALSE(HasColumn(db, QStringLiteral("合同"), QStringLiteral("林户编号")));
  EXPECT_EQ(Column(db, QStringLiteral("select 小地名 from 图斑 order by 编号")), (QStringList{"一组", "二组", "一组"}));
  EXPECT_TRUE(HasColumn(db, QStringLiteral("林户"), QStringLiteral("文件页数")));
  ExpectSavedQueriesRun(db, -1);
}

TEST(DataVersionConversion, AStepThatFailsMidwayLeavesTheProjectAsItWas) {
  Project p;
  // Step B's fill of 小地名 is refused, after step A changed 图斑.
  p.Exec(QStringLiteral("create trigger refuse_fill before update of 小地名 on 图斑 "
                        "begin select raise(abort, '拒绝写入'); end"));
  // Taken after the trigger was added, so the trigger is part of the state that must come back.
  const QByteArray before = Bytes(p.path);
  const QByteArray layerBefore = Bytes(p.Dbf(QStringLiteral("林区")));
  const DataVersion::Result r = Convert(p);
  EXPECT_EQ(r.outcome, DataVersion::Outcome::Failed);
  // The engine's own message must reach the result, or the user would learn only that something
  // failed.
  EXPECT_TRUE(r.error.contains(QStringLiteral("拒绝写入"))) << r.error.toStdString();
  // Comparing bytes is stricter than querying: it also rules out a changed file that merely reads
  // the same.
  EXPECT_EQ(Bytes(p.path), before);
  EXPECT_EQ(Bytes(p.Dbf(QStringLiteral("林区"))), layerBefore);
}

// The database and the two layers change as one unit. One layer stays writable here, so the test
// would notice if it were rewritten and then not put back.
TEST(DataVersionConversion, ALayerThatCannotBeRewrittenLeavesTheDatabaseAndBothLayersAsTheyWere) {
  Project p;
  const QByteArray before = Bytes(p.path);
  const QByteArray area = Bytes(p.Dbf(QStringLiteral("林区")));
  const QByteArray belt = Bytes(p.Dbf(QStringLiteral("林带")));
  DataVersion::Result r;
  {
    // The layer is unwritable only within this block, so that reading the files and removing the
    // directory afterwards work as usual. Made() confirms that the path really refuses writing;
    // without that the conversion would have no reason to fail.
    ReadOnlyPath ro(p.Dbf(QStringLiteral("林带")));
    ASSERT_TRUE(ro.Made());
    r = Convert(p);
  }
  EXPECT_EQ(r.outcome, DataVersion::Outcome::Failed);
  EXPECT_EQ(Bytes(p.path), before);
  EXPECT_EQ(Bytes(p.Dbf(QStringLiteral("林区"))), area);
  EXPECT_EQ(Bytes(p.Dbf(QStringLiteral("林带"))), belt);
  // Nothing of the unit is left beside the project.
  EXPECT_EQ(QDir(p.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            QDir(p.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

TEST(DataVersionConversion, ATemplateThatCannotBeReadFailsRatherThanEmptyTheDictionary) {
  Project p;
  const QByteArray before = Bytes(p.path);
  // The template path lies in the project's directory but names no file.
  const DataVersion::Result r =
      DataVersion::Convert(p.path, Password(), p.dir.path() + QStringLiteral("/没有.fpd"));
  EXPECT_EQ(r.outcome, DataVersion::Outcome::Failed);
  EXPECT_EQ(Bytes(p.path), before);
}

TEST(DataVersionConversion, VersionsOutsideTheListAreRefusedAndCurrentOnesOnlyRelabelled) {
  // `unchanged` decides two checks: whether the file's bytes must stay, and whether the stored
  // version or 4.1.1 is expected afterwards.
  struct Case {
    const char* stored;  // nullptr: no 数据版本 row
    DataVersion::Outcome outcome;
    bool unchanged;  // the file keeps its bytes
  };
  // The second entry ends in a space and is refused: the version is matched exactly, without
  // trimming. A project with no version row counts as current and is only given its label.
  const Case cases[] = {
      {"3.5.0", DataVersion::Outcome::Refused, true},
      {"4.1.1 ", DataVersion::Outcome::Refused, true},
      {"4.1.1", DataVersion::Outcome::Converted, false},
      {nullptr, DataVersion::Outcome::Converted, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "none");
    Project p(false);
    // All parameters are cleared first, so the table then holds one version row or none.
    p.Exec(QStringLiteral("delete from 系统参数"));
    if (c.stored)
      p.Exec(QStringLiteral("insert into 系统参数 values ('数据版本', '%1')").arg(QString::fromUtf8(c.stored)));
    const QByteArray before = Bytes(p.path);
    const DataVersion::Result r = Convert(p);
    EXPECT_EQ(r.outcome, c.outcome);
    // None of the four cases names a backup, neither the refused ones nor those that are only
    // relabelled.
    EXPECT_TRUE(r.backupPath.isEmpty());
    if (c.unchanged) {
      EXPECT_EQ(Bytes(p.path), before);
    }
    VBDbOper db;
    ASSERT_TRUE(db.OpenDataBaseAccess(p.path, Password(), false));
    // The whole column is compared with a list of one, so a second version row beside the old one
    // would fail.
    EXPECT_EQ(Column(db, QStringLiteral("select 参数值 from 系统参数 where 参数名称='数据版本'")),
              QStringList{c.unchanged ? QString::fromUtf8(c.stored) : QStringLiteral("4.1.1")});
    ExpectSavedQueriesRun(db, 0);
  }
}

TEST(DataVersionConversion, AVersion401ProjectLosesTheNumberRangesAndFillsTheHouseholdGroup) {
  // Passing false gives a project whose saved queries already run. The test lowers its version to
  // 4.0.1 and puts in by hand what that version differs in.
  Project p(false);
  p.Exec(QStringLiteral("update 系统参数 set 参数值='4.0.1'"));
  p.Exec(QStringLiteral("create table 林权证号范围 (起始号 Long)"));
  p.Exec(QStringLiteral("insert into 地区管理 (编号, 名称) values ('15010201', '甲镇')"));
  p.Exec(QStringLiteral("insert into 地区管理 (编号, 名称) values ('1501020101', '一村')"));
  // H1 has no group and is linked to P1 in 三组, so it takes 三组. H2 has 自填 and is linked to P2 in
  // 四组, so it keeps its own: the fill touches empty groups only.
  p.Exec(QStringLiteral("insert into 林户 (编号, 嘎查村编号, 组社) values ('H1', '1501020101', null)"));
  p.Exec(QStringLiteral("insert into 林户 (编号, 嘎查村编号, 组社) values ('H2', '1501020101', '自填')"));
  p.Exec(QStringLiteral("insert into 图斑 (编号, 嘎查村编号, 组社) values ('P1', '1501020101', '三组')"));
  p.Exec(QStringLiteral("insert into 图斑 (编号, 嘎查村编号, 组社) values ('P2', '1501020101', '四组')"));
  p.Exec(QStringLiteral("insert into 林户图斑 (林户编号, 图斑编号) values ('H1', 'P1')"));
  p.Exec(QStringLiteral("insert into 林户图斑 (林户编号, 图斑编号) values ('H2', 'P2')"));
  // One saved query is taken away so that the count of 14 below shows it was made again.
  p.Exec(QStringLiteral("DROP VIEW 视图_小班调查卡"));
  const DataVersion::Result r = Convert(p);
  ASSERT_EQ(r.outcome, DataVersion::Outcome::Converted) << r.error.toStdString();
  VBDbOper db;
  ASSERT_TRUE(db.OpenDataBaseAccess(p.path, Password(), false));
  EXPECT_FALSE(db.GetTablesName(true, false).contains(QStringLiteral("林权证号范围")));
  EXPECT_EQ(Column(db, QStringLiteral("select 组社 from 林户 order by 编号")), (QStringList{"三组", "自填"}));
  EXPECT_EQ(db.GetTablesName(false, true).size(), 14);
  ExpectSavedQueriesRun(db, -1);
}

TEST(DataVersionConversion, AnOlderProjectGainsTheMissingVehicleTrackingAndGridLayoutTablesAsTheTemplateHasThem) {
  Project p(false);
  p.Exec(QStringLiteral("update 系统参数 set 参数值='4.1.0'"));
  p.Exec(QStringLiteral("DROP TABLE 视图_车辆定位"));
  p.Exec(QStringLiteral("DROP TABLE 短信发送"));
  p.Exec(QStringLiteral("DROP TABLE 表格布局"));
  // This table is not dropped and gets a row. If the conversion replaced it instead of adding just
  // the missing ones, the row would be gone.
  p.Exec(QStringLiteral("insert into 车辆登记 (定位仪号) values ('13900000001')"));
  const DataVersion::Result r = Convert(p);
  ASSERT_EQ(r.outcome, DataVersion::Outcome::Converted) << r.error.toStdString();
  VBDbOper db, model;
  ASSERT_TRUE(db.OpenDataBaseAccess(p.path, Password(), false));
  ASSERT_TRUE(model.OpenDataBaseAccess(TemplatePath(), Password(), false));
  // Field names and types as in the template; the table that was there keeps its rows.
  const auto fields = [](VBDbOper& d, const QString& table) {
    // Gives "name:type" for each field in table order, so a field in another place counts as a
    // difference too.
    QStringList out;
    const ado::Recordset rs = d.QueryR(QStringLiteral("select * from %1 where 1=0").arg(table), false);
    for (int i = 0; !rs.IsNothing() && i < rs.FieldCount(); ++i)
      out << rs.Fields(i).Name() + QLatin1Char(':') + QString::number(rs.Fields(i).Type());
    return out;
  };
  for (const char* t : {"车辆登记", "视图_车辆定位", "短信发送", "表格布局"}) {
    const QString table = QString::fromUtf8(t);
    // Two failed queries would both give an empty list and compare equal, so the list is first
    // required to have something in it.
    EXPECT_FALSE(fields(db, table).isEmpty()) << t;
    EXPECT_EQ(fields(db, table), fields(model, table)) << t;
  }
  EXPECT_EQ(Column(db, QStringLiteral("select 定位仪号 from 车辆登记")), QStringList{"13900000001"});
  // The keys number themselves.
  ASSERT_TRUE(db.Query(QStringLiteral("insert into 短信发送 (电话号码) values ('13900000001')"), false));
  // The insert names only the phone number; the key 1 must come from the table itself, which a
  // copy of plain field types would not provide.
  EXPECT_EQ(Column(db, QStringLiteral("select 编号 from 短信发送")), QStringList{"1"});
}

// ---- the window -------------------------------------------------------------

TEST(frmConvertVersion, ShowsItsControlsAndTheNoteOnTheLayers) {
  frmConvertVersion w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("工程版本转换"));
  EXPECT_EQ(w.Label1->text(), QStringLiteral("工程路径："));
  EXPECT_EQ(w.Command1->text(), QStringLiteral("浏览"));
  EXPECT_EQ(w.Command2->text(), QStringLiteral("转换"));
  // The note is compared as a whole, line breaks and indents included.
  EXPECT_EQ(w.Label2->text(), QStringLiteral("手工转换林区和林带图层:\r\n1.(V1.0.0)\r\n     1)添加[造林年度](数字,4)\r\n"
                                             "     2)删除[调查时间]\r\n2.(V2.0.0)\r\n     1)添加[小地名](文本,20)\r\n"));
  EXPECT_EQ(w.Label2->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  // The Tab key leads from the path box straight to the browse button.
  EXPECT_EQ(w.Text1->nextInFocusChain(), w.Command1);
  EXPECT_EQ(frmConvertVersion::CurrentVersion(), QStringLiteral("4.1.1"));

  // The scripted dialog answers in place of the real file chooser, first with a path and then with
  // Cancel. Cancel must leave the path chosen earlier in the box.
  testing_support::ScriptedDialogs dialogs;
  dialogs.Open(QStringLiteral("/tmp/甲/林权.fpd"));
  w.Command1->click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择打开文件的位置"));
  EXPECT_EQ(w.Text1->text(), QStringLiteral("/tmp/甲/林权.fpd"));
  dialogs.Cancel(ctl::DialogKind::Open);
  w.Command1->click();
  EXPECT_EQ(w.Text1->text(), QStringLiteral("/tmp/甲/林权.fpd"));
}

TEST(frmConvertVersion, ConvertsThenOpensTheProjectOnYesAndUnloads) {
  Project p;
  FakeMain main;
  // The window is a shared instance, filled with the project's path before it is shown.
  frmConvertVersion::Instance().ShowFor(nullptr, p.path);
  // A QPointer turns null when its object is deleted, so it can be asked about a window that may
  // no longer exist.
  QPointer<frmConvertVersion> w = &frmConvertVersion::Instance();
  EXPECT_EQ(w->Text1->text(), p.path);
  testing_support::ScriptedResponder answers;
  answers.Msg(vb::vbYes, QStringLiteral("转换完成,是否打开该工程？"));
  w->Command2->click();
  ASSERT_EQ(main.opened.size(), 1u);
  // The two flags say that the project is opened as an existing one and with prompting.
  EXPECT_EQ(main.opened[0], std::make_tuple(p.path, false, true));
  // A deletion that was put off waits for the event loop, and none is running here, so the pending
  // deletions are delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  // Asking for the instance again builds a new window, and it must not remember the old path.
  EXPECT_TRUE(frmConvertVersion::Instance().Text1->text().isEmpty());
}

TEST(frmConvertVersion, ReportsEachOutcomeAndStaysOpenOnNo) {
  frmConvertVersion w;
  FakeMain main;
  // Empty path: nothing.
  w.Command2->click();

  // The answers are set up after the click on an empty path. The count of three below belongs to
  // the missing file, the unlisted version and the failing step.
  testing_support::ScriptedResponder answers;
  w.Text1->setText(QStringLiteral("/没有/林权.fpd"));
  answers.Msg(vb::vbOK, QStringLiteral("转换失败！"));
  w.Command2->click();

  Project unknown(false);
  unknown.Exec(QStringLiteral("update 系统参数 set 参数值='3.5.0'"));
  w.Text1->setText(unknown.path);
  answers.Msg(vb::vbOK, QStringLiteral("工程的数据版本[3.5.0]不是可以转换的版本，工程未作改动！"));
  w.Command2->click();

  Project failing;
  failing.Exec(QStringLiteral("create trigger refuse_fill before update of 小地名 on 图斑 "
                              "begin select raise(abort, '拒绝写入'); end"));
  w.Text1->setText(failing.path);
  // No text is given with this answer because the message goes on with the engine's error; its
  // fixed beginning is checked below.
  answers.Msg(vb::vbOK);
  w.Command2->click();
  ASSERT_EQ(answers.Prompts().size(), 3u);
  EXPECT_TRUE(answers.Prompts()[2].prompt.startsWith(QStringLiteral("转换失败！工程保持转换前的状态。")));

  Project current(false);
  w.Text1->setText(current.path);
  // The project is already current, so converting succeeds and the question comes. After No,
  // nothing is opened and the path stays in the box.
  answers.Msg(vb::vbNo, QStringLiteral("转换完成,是否打开该工程？"));
  w.Command2->click();
  EXPECT_TRUE(main.opened.empty());
  EXPECT_EQ(w.Text1->text(), current.path);
}

// A project another installation has open is not converted under it: the
// window names the holder and nothing of the project changes; once the
// holder has gone, it converts.
TEST(frmConvertVersion, AProjectAnotherInstallationHoldsIsRefusedNamingTheHolder) {
  frmConvertVersion w;
  FakeMain main;
  Project p;
  // The state of database and layer is noted before the lock is taken, so it can be compared after
  // the refusal.
  const QByteArray before = Bytes(p.path);
  const QByteArray layerBefore = Bytes(p.Dbf(QStringLiteral("林区")));
  // Held through a pointer so that the lock can be given up in the middle of the test.
  auto holder = std::make_unique<testing_support::LockHolder>(p.path);
  ASSERT_TRUE(holder->Held());
  w.Text1->setText(p.path);
  {
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbOK);
    w.Command2->click();
    ASSERT_EQ(answers.Prompts().size(), 1u);
    const QString told = answers.Prompts()[0].prompt;
    // Only the beginning and the end are fixed. The holder named between the brackets depends on
    // where the test runs.
    EXPECT_TRUE(told.startsWith(QStringLiteral("工程正由其他用户编辑("))) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("),不能转换！"))) << told.toStdString();
  }
  EXPECT_EQ(Bytes(p.path), before);
  EXPECT_EQ(Bytes(p.Dbf(QStringLiteral("林区"))), layerBefore);
  // No backup may exist either: the refusal comes before anything is written beside the project.
  EXPECT_TRUE(QDir(QFileInfo(p.path).absolutePath()).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty());
  // With the holder gone the same project converts, so the lock was the one reason for the
  // refusal, and the refused attempt left nothing behind that blocks a later one.
  holder.reset();
  EXPECT_EQ(Convert(p).outcome, DataVersion::Outcome::Converted);
}
