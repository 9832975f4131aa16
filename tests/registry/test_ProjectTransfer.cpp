// Projects moved by region: a village exported as a new project, deleted
// from the county project and imported back gives the original rows (table
// by table) and features (feature by feature); a failed import changes
// nothing; an import again brings no patch twice; an export never writes
// into the open project's folder, and over another project it replaces the
// whole file set or nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>

#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MoRecordset.h"
#include "registry/Deletion.h"
#include "registry/ExportPlacing.h"
#include "registry/ProjectTransfer.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/FolderModes.h"
#include "tests/support/LockHolder.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

const QString kTownship = QStringLiteral("15010201");
const QString kVillage1 = kTownship + QStringLiteral("01"), kVillage2 = kTownship + QStringLiteral("02");

QStringList Sorted(QStringList l) {
  l.sort();
  return l;
}

// Every row of every moved table of `db`, each table sorted.
QStringList Rows(VBDbOper& db) {
  QStringList out;
  for (const QString& table : ProjectTransfer::Tables()) {
    ado::Recordset rs;
    if (!db.Query(QStringLiteral("select * from [") + table + QLatin1Char(']'), rs, false)) {
      out << table + QStringLiteral(": <failed>");
      continue;
    }
    QStringList rows;
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList cells;
      for (int i = 0; i < rs.FieldCount(); ++i) {
        const QVariant v = rs.Fields(i).Value();
        cells << (v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString());
      }
      rows << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
    }
    rows.sort();
    out << rows;
  }
  return out;
}

// Every feature of a layer: its attributes and its extent, sorted.
QStringList Features(const mo::FeatureStore& store) {
  QStringList out;
  for (int fid : store.LiveIds()) {
    QStringList cells;
    for (int i = 0; i < store.TableDesc().FieldCount(); ++i) cells << store.Value(fid, i).toString();
    const mo::Rectangle e = store.ExtentOf(fid);
    cells << QStringLiteral("%1,%2,%3,%4").arg(e.Left()).arg(e.Bottom()).arg(e.Right()).arg(e.Top());
    out << cells.join(QLatin1Char('|'));
  }
  out.sort();
  return out;
}

class ProjectTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    ASSERT_TRUE(mOut.isValid());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage1, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage2, QStringLiteral("二村")));
    // Village 1: a household with a polygon and a line patch, its
    // certificate, contract, page, co-owner and an attachment with bytes;
    // village 2: a household with one patch.
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage1, QStringLiteral("O'甲")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H2"), kVillage2, QStringLiteral("乙")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号) values "
                                                    "('P1','面','") + kVillage1 + QStringLiteral("',1)")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号) values "
                                                    "('P2','线','") + kVillage1 + QStringLiteral("',2)")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号) values "
                                                    "('P3','面','") + kVillage2 + QStringLiteral("',1)")));
    for (const char* p : {"P1", "P2", "P3"})
      ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号) values ('") + QString::fromUtf8(p) +
                                       QStringLiteral("')")));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), QStringLiteral("P1"), 1, QStringLiteral("C1"), QStringLiteral("K1")));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H1"), QStringLiteral("P2"), 2, QStringLiteral("C1"), QStringLiteral("K1")));
    ASSERT_TRUE(ProjectFixture::Link(QStringLiteral("H2"), QStringLiteral("P3"), 1, QStringLiteral("C2"), QStringLiteral("K2")));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C1"), QStringLiteral("正常")));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C2"), QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 合同 (编号,合同字号) values ('K1',1)")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 合同 (编号,合同字号) values ('K2',1)")));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 林权证本 (编号,林权证编号,页号,状态) values ('B1','C1',1,'已打印')")));
    ASSERT_TRUE(ProjectFixture::AddCoOwner(QStringLiteral("P1")));
    ASSERT_TRUE(myDbProject().Query(QStringLiteral("insert into 附件 (编号,名称,林户编号,文件) values ('F1','图',?,?)"),
                                    QVariantList{QStringLiteral("H1"), QByteArray("\x00\x01\xff" "bytes", 8)}, true));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("P1"), 0, 0, 100, 50));
    ASSERT_TRUE(project.AddLineFeature(QStringLiteral("P2"), 0, 0, 30, 40));
    ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("P3"), 200, 0, 10, 10));
    mRows = Rows(myDbProject());
    mPolygons = Features(Polygons());
    mLines = Features(Lines());
  }
  mo::FeatureStore& Polygons() { return *project.Polygon->Records()->Store(); }
  mo::FeatureStore& Lines() { return *project.Line->Records()->Store(); }

  ProjectFixture project;
  UserContextScope user{QStringLiteral("经办人"), QStringLiteral("150102"), QStringLiteral("示例旗")};
  QTemporaryDir mOut;
  QStringList mRows, mPolygons, mLines;
};

TEST_F(ProjectTransferTest, AVillageExportedDeletedAndImportedBackIsTheOriginal) {
  const QString folder = mOut.path() + QStringLiteral("/一村工程");
  ProjectTransfer::Scope village{ProjectTransfer::Scope::Village, kVillage1};
  ProjectTransfer::Counts counts;
  QString why;
  ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), village, &Polygons(), &Lines(), folder, &counts, &why))
      << why.toStdString();
  EXPECT_EQ(counts.households, 1);
  EXPECT_EQ(counts.patches, 2);
  EXPECT_EQ(counts.features, 2);
  EXPECT_EQ(Rows(myDbProject()), mRows);  // the open project is only read
  // The new project holds the village alone, and no scratch folder stays.
  EXPECT_EQ(QDir(mOut.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("一村工程")});
  {
    VBDbOper exported;
    ASSERT_TRUE(exported.OpenDataBaseAccess(folder + QStringLiteral("/林权.fpd"), mySettings().DatabasePassword(), false));
    const QStringList rows = Rows(exported);
    exported.CloseDataBase();
    QStringList expected;
    for (const QString& r : mRows)
      if (!r.contains(QStringLiteral("P3")) && !r.contains(QStringLiteral("H2")) && !r.contains(QStringLiteral("C2")) &&
          !r.contains(QStringLiteral("K2")))
        expected << r;
    EXPECT_EQ(rows, expected);
  }

  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要删除选择的嘎查村数据吗？\n将删除林户1户、小班2个、林权证1个。"));
    ASSERT_TRUE(mFunction::DeleteRegion(kVillage1, true, &*project.Polygon, &*project.Line));
  }
  EXPECT_EQ(ProjectFixture::Column(QStringLiteral("select 编号 from 林户")), QStringList{QStringLiteral("H2")});
  EXPECT_EQ(ProjectFixture::Column(QStringLiteral("select 编号 from 林权证本")), QStringList());
  EXPECT_EQ(Features(Polygons()).size(), 1);
  EXPECT_EQ(Features(Lines()).size(), 0);
  EXPECT_EQ(ProjectFixture::Column(QStringLiteral("select count(*) from 地区管理")), QStringList{QStringLiteral("3")});

  ASSERT_TRUE(ProjectTransfer::ImportProject(myDbProject(), folder + QStringLiteral("/林权.fpd"), &Polygons(), &Lines(),
                                             true, &counts, &why))
      << why.toStdString();
  EXPECT_EQ(Rows(myDbProject()), mRows);
  EXPECT_EQ(Features(Polygons()), mPolygons);
  EXPECT_EQ(Features(Lines()), mLines);
  // The files hold what the layers show.
  EXPECT_EQ(Features(*mo::FeatureStore::OfShapefile(project.Folder + QStringLiteral("林区.shp"))), mPolygons);

  // Imported again with the check: nothing more comes in.
  ASSERT_TRUE(ProjectTransfer::ImportProject(myDbProject(), folder + QStringLiteral("/林权.fpd"), &Polygons(), &Lines(),
                                             true, &counts, &why));
  EXPECT_EQ(Rows(myDbProject()), mRows);
  EXPECT_EQ(Features(Polygons()), mPolygons);
}

TEST_F(ProjectTransferTest, AFailedImportLeavesTheOpenProjectAsItWas) {
  const QString folder = mOut.path() + QStringLiteral("/坏工程");
  ProjectTransfer::Scope township{ProjectTransfer::Scope::Township, kTownship};
  ProjectTransfer::Counts counts;
  QString why;
  ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), township, &Polygons(), &Lines(), folder, &counts, &why));
  EXPECT_EQ(counts.features, 3);
  {
    VBDbOper broken;
    ASSERT_TRUE(broken.OpenDataBaseAccess(folder + QStringLiteral("/林权.fpd"), mySettings().DatabasePassword(), false));
    ASSERT_TRUE(broken.Query(QStringLiteral("update 图斑 set 编号='N'||编号"), false));
    ASSERT_TRUE(broken.Query(QStringLiteral("drop table 林户"), false));  // read last of the tables
    broken.CloseDataBase();
  }
  EXPECT_FALSE(ProjectTransfer::ImportProject(myDbProject(), folder + QStringLiteral("/林权.fpd"), &Polygons(),
                                              &Lines(), false, &counts, &why));
  EXPECT_EQ(Rows(myDbProject()), mRows);
  EXPECT_EQ(Features(Polygons()), mPolygons);
  EXPECT_EQ(Features(*mo::FeatureStore::OfShapefile(project.Folder + QStringLiteral("林区.shp"))), mPolygons);
}

TEST_F(ProjectTransferTest, AnExportIntoTheOpenProjectsFolderIsRefused) {
  ProjectTransfer::Scope township{ProjectTransfer::Scope::Township, kTownship};
  ProjectTransfer::Counts counts;
  QString why;
  EXPECT_FALSE(ProjectTransfer::ExportScope(myDbProject(), township, &Polygons(), &Lines(), project.Folder, &counts,
                                            &why));
  EXPECT_EQ(Rows(myDbProject()), mRows);
  EXPECT_EQ(Features(Polygons()), mPolygons);
}

// The 图斑编号 of every feature of a layer, sorted (each as often as it is
// there).
QStringList Ids(const mo::FeatureStore& store) {
  QStringList out;
  const int field = store.TableDesc().IndexOf(QStringLiteral("图斑编号"));
  for (int fid : store.LiveIds()) out << store.Value(fid, field).toString();
  out.sort();
  return out;
}

TEST_F(ProjectTransferTest, AnImportAgainWithoutTheCheckBringsEachPatchOnce) {
  const QString folder = mOut.path() + QStringLiteral("/全镇");
  ProjectTransfer::Scope township{ProjectTransfer::Scope::Township, kTownship};
  ProjectTransfer::Counts counts;
  QString why;
  ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), township, &Polygons(), &Lines(), folder, &counts, &why));
  {
    // A feature of the source whose patch has no row there.
    const auto source = mo::FeatureStore::OfShapefile(folder + QStringLiteral("/林区.shp"));
    ASSERT_TRUE(source);
    const int any = source->LiveIds().front();
    QVariantList values;
    for (int i = 0; i < source->TableDesc().FieldCount(); ++i) values << source->Value(any, i);
    values[source->TableDesc().IndexOf(QStringLiteral("图斑编号"))] = QStringLiteral("X9");
    ASSERT_GE(source->Append(values, source->ShapeOf(any)), 0);
    ASSERT_TRUE(source->Commit());
  }
  // Village 2 taken out: its patch comes back, village 1's rows are held.
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要删除选择的嘎查村数据吗？\n将删除林户1户、小班1个、林权证1个。"));
    ASSERT_TRUE(mFunction::DeleteRegion(kVillage2, true, &*project.Polygon, &*project.Line));
  }
  const QStringList polygons = Ids(Polygons()) + QStringList{QStringLiteral("P3"), QStringLiteral("X9")};
  const QStringList lines = Ids(Lines());
  struct Round {
    int features, featuresPassed;
  };
  // The first round brings P3 with its rows and the rowless X9; the second
  // finds every row held and X9 in the layer.
  for (const Round& round : {Round{2, 2}, Round{0, 4}}) {
    SCOPED_TRACE(round.features);
    ASSERT_TRUE(ProjectTransfer::ImportProject(myDbProject(), folder + QStringLiteral("/林权.fpd"), &Polygons(),
                                               &Lines(), false, &counts, &why))
        << why.toStdString();
    EXPECT_EQ(Rows(myDbProject()), mRows);
    EXPECT_EQ(Ids(Polygons()), Sorted(polygons));
    EXPECT_EQ(Ids(Lines()), lines);
    EXPECT_EQ(Ids(*mo::FeatureStore::OfShapefile(project.Folder + QStringLiteral("林区.shp"))), Sorted(polygons));
    EXPECT_EQ(counts.features, round.features);
    EXPECT_EQ(counts.featuresPassed, round.featuresPassed);
    EXPECT_GT(counts.rowsPassed, 0);
  }
  // Told in the report: the rows of village 1 passed over.
  EXPECT_EQ(counts.rows, 0);
}

// The files of a folder with their bytes (a folder in place of a file as
// "<dir>").
QMap<QString, QByteArray> Files(const QString& folder) {
  QMap<QString, QByteArray> out;
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    QFile file(f.absoluteFilePath());
    out[f.fileName()] = f.isDir() ? QByteArray("<dir>") : (file.open(QIODevice::ReadOnly) ? file.readAll() : "<unread>");
  }
  return out;
}

// An export over a folder that holds a project: a file of the set that
// cannot be replaced (a folder where 林权.fpd must go), or a move that fails
// half-way, leaves the old project as it was and nothing beside it.
TEST_F(ProjectTransferTest, AnExportOverAProjectPlacesTheWholeSetOrNothing) {
  const QString target = mOut.path() + QStringLiteral("/旧工程");
  ProjectTransfer::Scope village1{ProjectTransfer::Scope::Village, kVillage1};
  ProjectTransfer::Scope village2{ProjectTransfer::Scope::Village, kVillage2};
  ProjectTransfer::Counts counts;
  QString why;
  struct Case {
    const char* name;
    bool folderInPlace;  // 林权.fpd of the old project is a folder
    const char* failAt;  // an injected failure of one move
    const char* why;     // the start of the reason
  };
  const Case cases[] = {
      {"a folder in place of 林权.fpd", true, "", "无法替换文件:"},
      {"the second old file not moved aside", false, "export-aside-2", "无法替换文件:"},
      {"the third new file not moved in", false, "export-in-3", "无法写入文件:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(target).removeRecursively();
    ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), village2, &Polygons(), &Lines(), target, &counts, &why));
    if (c.folderInPlace) {
      ASSERT_TRUE(QFile::remove(target + QStringLiteral("/林权.fpd")));
      ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/林权.fpd/内")));
    }
    const QMap<QString, QByteArray> old = Files(target);
    qputenv("TARVOKIN_FAIL_AT", c.failAt);
    const bool placed = ProjectTransfer::ExportScope(myDbProject(), village1, &Polygons(), &Lines(), target, &counts, &why);
    qunsetenv("TARVOKIN_FAIL_AT");
    EXPECT_FALSE(placed);
    EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.why))) << why.toStdString();
    EXPECT_EQ(Files(target), old);
    EXPECT_EQ(QDir(mOut.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("旧工程")});
  }
  {
    // A project that another installation has open is left as it is.
    QDir(target).removeRecursively();
    ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), village2, &Polygons(), &Lines(), target, &counts, &why));
    const QMap<QString, QByteArray> old = Files(target);
    testing_support::LockHolder holder(target + QStringLiteral("/林权.fpd"));
    ASSERT_TRUE(holder.Held());
    EXPECT_FALSE(ProjectTransfer::ExportScope(myDbProject(), village1, &Polygons(), &Lines(), target, &counts, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("工程正由其他用户编辑("))) << why.toStdString();
    holder.Kill();
    QMap<QString, QByteArray> now = Files(target);
    now.remove(QStringLiteral(".工程锁"));
    EXPECT_EQ(now, old);
  }
  // Without a fault the second export replaces the first whole.
  QDir(target).removeRecursively();
  ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), village2, &Polygons(), &Lines(), target, &counts, &why));
  ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), village1, &Polygons(), &Lines(), target, &counts, &why))
      << why.toStdString();
  EXPECT_EQ(Ids(*mo::FeatureStore::OfShapefile(target + QStringLiteral("/林区.shp"))), QStringList{QStringLiteral("P1")});
  VBDbOper exported;
  ASSERT_TRUE(exported.OpenDataBaseAccess(target + QStringLiteral("/林权.fpd"), mySettings().DatabasePassword(), false));
  ado::Recordset rs;
  ASSERT_TRUE(exported.Query(QStringLiteral("select 编号 from 林户"), rs, false));
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("H1"));
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  exported.CloseDataBase();
  // The same files as an export into a new folder writes.
  const QString fresh = mOut.path() + QStringLiteral("/新工程");
  ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), village1, &Polygons(), &Lines(), fresh, &counts, &why));
  EXPECT_EQ(Files(target).keys(), Files(fresh).keys());
  EXPECT_EQ(Sorted(QDir(mOut.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)),
            Sorted({QStringLiteral("新工程"), QStringLiteral("旧工程")}));
}

}  // namespace

namespace {

// An export over a project killed half-way through putting its files in
// place leaves its sealed record; the sweep that follows puts the old files
// back and takes out only the new files it proves by inode, size and digest
// together: one that has a recorded inode but other bytes (rewritten in place
// since) stays, the old one is not put over it, and the folder is told.
TEST_F(ProjectTransferTest, ASweepTakesOutOnlyTheFilesItProvesItPlaced) {
  const QString target = mOut.path() + QStringLiteral("/旧工程");
  ProjectTransfer::Counts counts;
  QString why;
  ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), {ProjectTransfer::Scope::Village, kVillage2}, &Polygons(),
                                           &Lines(), target, &counts, &why));
  const QMap<QString, QByteArray> old = Files(target);
  const pid_t child = fork();
  if (child == 0) {
    setenv("TARVOKIN_KILL_AT", "export-in-2", 1);
    ProjectTransfer::ExportScope(myDbProject(), {ProjectTransfer::Scope::Village, kVillage1}, &Polygons(), &Lines(),
                                 target, &counts, &why);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  // The new file put in place is rewritten in place: same inode, same size.
  QString rewritten;
  const QMap<QString, QByteArray> half = Files(target);
  for (auto it = half.cbegin(); it != half.cend(); ++it)
    if (old.contains(it.key()) && old[it.key()] != it.value()) rewritten = it.key();
  ASSERT_FALSE(rewritten.isEmpty());
  {
    QFile f(target + QLatin1Char('/') + rewritten);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(QByteArray(int(qMin<qint64>(f.size(), 8)), 'X'));
  }
  const QByteArray mine = Files(target)[rewritten];

  QStringList left;
  ExportPlacing::Sweep(target, &left);
  EXPECT_EQ(Files(target)[rewritten], mine);
  QMap<QString, QByteArray> now = Files(target), expected = old;
  for (const QString& name : {rewritten, QStringLiteral(".工程锁")}) {
    now.remove(name);
    expected.remove(name);
  }
  EXPECT_EQ(now, expected);
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(left.first().contains(QStringLiteral(".旧工程.导出-"))) << left.first().toStdString();
}

// An export follows the rule of every file written: a new project in a folder
// of the user's own is the user's alone, one in a folder shared on purpose
// the group's too; exported again, files given a mode of their own keep it.
TEST_F(ProjectTransferTest, AnExportGivesItsFilesTheModesOfTheOneRule) {
  using namespace testing_support;
  const mode_t before = ::umask(077);
  ProjectTransfer::Scope village{ProjectTransfer::Scope::Village, kVillage1};
  for (const ModePlace& place : kModePlaces) {
    SCOPED_TRACE(place.what);
    QTemporaryDir parent;
    MakeModePlace(parent.path(), place);
    const QString folder = parent.path() + QStringLiteral("/一村工程");
    ProjectTransfer::Counts counts;
    QString why;
    ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), village, &Polygons(), &Lines(), folder, &counts, &why))
        << why.toStdString();
    ExpectNewModes(parent.path(), place);
    GiveOwnModes(parent.path());
    ASSERT_TRUE(ProjectTransfer::ExportScope(myDbProject(), village, &Polygons(), &Lines(), folder, &counts, &why))
        << why.toStdString();
    ExpectOwnModes(parent.path());
  }
  ::umask(before);
}

}  // namespace
