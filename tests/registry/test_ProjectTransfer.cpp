// Projects moved by region: a village exported as a new project, deleted
// from the county project and imported back gives the original rows (table
// by table) and features (feature by feature); a failed import changes
// nothing; an export never writes into the open project's folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MoRecordset.h"
#include "registry/Deletion.h"
#include "registry/ProjectTransfer.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

const QString kTownship = QStringLiteral("15010201");
const QString kVillage1 = kTownship + QStringLiteral("01"), kVillage2 = kTownship + QStringLiteral("02");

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

}  // namespace
