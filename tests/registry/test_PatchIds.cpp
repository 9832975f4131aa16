// Patch ids in step: every feature of both project layers ends with a valid
// id that has its 图斑 and 调查 rows, every row without a feature goes with
// its survey and link rows, and a run that cannot read or write a layer
// changes nothing at all.

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "data/UserContext.h"
#include "foundation/VBProgressBar.h"
#include "platform/mo/FeatureStore.h"
#include "registry/PatchIds.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

const QString kV = QStringLiteral("1501020101");
const QString kValid = QStringLiteral("VALID'00001");       // feature and rows
const QString kNoRow = QStringLiteral("NOROW'00001");       // a feature without rows
const QString kShared = QStringLiteral("SHARED-0001");      // two features, no rows
const QString kNoSurvey = QStringLiteral("NOSURVEY-01");    // a row but no 调查 row
const QString kShort = QStringLiteral("1'3");               // a short id with full rows
const QString kGone = QStringLiteral("GONE'000001");        // rows without a feature
const QString kLineNoRow = QStringLiteral("LINE-NOROW1");   // a line feature without rows
const QString kFailed = QStringLiteral("设置图斑编号失败,未做任何修改！");
// kShort and the 9-character id are replaced.
const QString kReplacing = QStringLiteral("将替换[2]个已设置的图斑编号,是否继续？");
// kGone's rows have no feature at all.
const QString kRemoving = QStringLiteral("将删除[1]个没有图形的图斑记录及其调查、林户图斑记录,是否继续？");

QString Q(const QString& s) { return ProjectFixture::Q(s); }

int Count(const QString& sql) { return ProjectFixture::Scalar(sql).toInt(); }
int Rows(const QString& table, const QString& field, const QString& id) {
  return Count(QStringLiteral("select count(*) from %1 where %2 = %3").arg(table, field, Q(id)));
}

// The ids of a layer's features in record order.
QStringList FeatureIds(const mo::MapLayer& layer) {
  QStringList out;
  const std::shared_ptr<mo::FeatureStore> s = layer.Records()->Store();
  const int field = s->TableDesc().IndexOf(QStringLiteral("图斑编号"));
  for (int fid : s->LiveIds()) out.append(s->Value(fid, field).toString());
  return out;
}

class PatchIds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    myUserRole() = QStringLiteral("经办人");
    ASSERT_TRUE(ProjectFixture::AddVillage(kV, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kV, QStringLiteral("甲")));
    // Registered patches: with their survey row, link row and co-owner.
    for (const QString& id : {kValid, kShort, kGone}) {
      ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), id, 1, kV, QStringLiteral("集体"),
                                           QStringLiteral("集体")));
      ASSERT_TRUE(ProjectFixture::AddCoOwner(id));
    }
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("update 林户图斑 set 合同编号 = 'K1', 林权证编号 = 'C1' where 图斑编号 = %1")
            .arg(Q(kGone))));
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 合同 (编号) values ('K1')")));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C1"), QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), kNoSurvey, 2, kV, QString(), QString(),
                                         QStringLiteral("面"), false));

    int x = 0;
    auto polygon = [&](const QString& id) {
      ASSERT_TRUE(f.AddPolygonFeature(id, 500000 + 100 * x++, 4400000, 40, 50));
    };
    for (const QString& id : {kValid, QString(), kShort, kNoRow, kShared, kShared, kNoSurvey,
                              QStringLiteral("123456789")})
      polygon(id);
    ASSERT_TRUE(f.AddLineFeature(QString(), 500000, 4400100, 500100, 4400100));
    ASSERT_TRUE(f.AddLineFeature(kLineNoRow, 500000, 4400200, 500100, 4400200));
  }
  void TearDown() override { myUserRole() = mRole; }

  bool Sync() { return mFunction::SyncPatchIDs(&*f.Polygon, &*f.Line); }
  // A run that says 是 to replacing the set ids.
  bool SyncReplacing() {
    ScriptedResponder responder;
    responder.Changes(vb::vbYes, kReplacing).Changes(vb::vbYes, kRemoving);
    return Sync();
  }

  QStringList AllFeatureIds() const { return FeatureIds(*f.Polygon) + FeatureIds(*f.Line); }
  static QStringList RowIds() {
    QStringList ids = ProjectFixture::Column(QStringLiteral("select 编号 from 图斑"));
    ids.sort();
    return ids;
  }

  // Everything as the fixture made it.
  void ExpectUnchanged(const QStringList& features, const QStringList& rows) const {
    EXPECT_EQ(AllFeatureIds(), features);
    EXPECT_EQ(RowIds(), rows);
    EXPECT_EQ(Rows(QStringLiteral("调查"), QStringLiteral("图斑编号"), kGone), 1);
    EXPECT_EQ(Rows(QStringLiteral("林户图斑"), QStringLiteral("图斑编号"), kShort), 1);
    EXPECT_FALSE(VBProgressBar::IsBusy());
  }

  ProjectFixture f;
  QString mRole = myUserRole();
};

TEST_F(PatchIds, EveryFeatureEndsWithAValidIdAndItsRowsAndRowsWithoutFeaturesGo) {
  ASSERT_TRUE(SyncReplacing());
  EXPECT_FALSE(VBProgressBar::IsBusy());

  const QStringList polygons = FeatureIds(*f.Polygon), lines = FeatureIds(*f.Line);
  ASSERT_EQ(polygons.size(), 8);
  ASSERT_EQ(lines.size(), 2);
  // Valid ids are kept, missing and short ones (9 characters too) replaced.
  EXPECT_EQ(polygons[0], kValid);
  EXPECT_EQ(polygons[3], kNoRow);
  EXPECT_EQ(polygons[4], kShared);
  EXPECT_EQ(polygons[5], kShared);
  EXPECT_EQ(polygons[6], kNoSurvey);
  EXPECT_EQ(lines[1], kLineNoRow);
  for (int i : {1, 2, 7}) EXPECT_GE(polygons[i].size(), 30) << polygons[i].toStdString();
  EXPECT_GE(lines[0].size(), 30);
  EXPECT_EQ(QSet<QString>(polygons.begin(), polygons.end()).size(), 7);

  // The rows are exactly the features' ids (a new id as the layer's field
  // holds it, cut to its width, so that a second run still finds its rows).
  QStringList carried = AllFeatureIds();
  carried.removeDuplicates();
  carried.sort();
  EXPECT_EQ(RowIds(), carried);

  // New rows: type after the layer, area 0, a survey row; rows that were
  // there are left as they were (no survey row added for kNoSurvey).
  for (const QString& id : {polygons[1], polygons[2], polygons[7], kNoRow, kShared}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑 where 编号 = %1 and 图斑类型 = '面' and "
                                   "面积 = 0")
                        .arg(Q(id))),
              1);
    EXPECT_EQ(Rows(QStringLiteral("调查"), QStringLiteral("图斑编号"), id), 1);
  }
  for (const QString& id : {lines[0], kLineNoRow})
    EXPECT_EQ(Count(QStringLiteral("select count(*) from 图斑 where 编号 = %1 and 图斑类型 = '线' and "
                                   "面积 = 0")
                        .arg(Q(id))),
              1);
  EXPECT_EQ(Rows(QStringLiteral("调查"), QStringLiteral("图斑编号"), kNoSurvey), 0);
  EXPECT_EQ(Rows(QStringLiteral("林户图斑"), QStringLiteral("图斑编号"), kValid), 1);
  EXPECT_EQ(Rows(QStringLiteral("共有权利人"), QStringLiteral("图斑编号"), kValid), 1);

  // The rows of a patch without a feature, and of the short id that was
  // replaced, go with their survey and link rows; co-owners, contracts and
  // certificates stay.
  for (const QString& id : {kGone, kShort}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(Rows(QStringLiteral("图斑"), QStringLiteral("编号"), id), 0);
    EXPECT_EQ(Rows(QStringLiteral("调查"), QStringLiteral("图斑编号"), id), 0);
    EXPECT_EQ(Rows(QStringLiteral("林户图斑"), QStringLiteral("图斑编号"), id), 0);
    EXPECT_EQ(Rows(QStringLiteral("共有权利人"), QStringLiteral("图斑编号"), id), 1);
  }
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 合同 where 编号 = 'K1'")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 林权证 where 编号 = 'C1'")), 1);

  // The new ids are in the files: the layers have nothing left to write.
  EXPECT_FALSE(f.Polygon->Records()->Store()->Dirty());
  EXPECT_FALSE(f.Line->Records()->Store()->Dirty());

  // A second run changes nothing.
  const QStringList rows = RowIds();
  const int surveys = Count(QStringLiteral("select count(*) from 调查"));
  ASSERT_TRUE(Sync());
  EXPECT_EQ(AllFeatureIds(), polygons + lines);
  EXPECT_EQ(RowIds(), rows);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 调查")), surveys);
}

TEST_F(PatchIds, ALayerThatIsNotOpenOrCannotBeReadChangesNothing) {
  const QStringList features = AllFeatureIds(), rows = RowIds();
  mo::MapLayer unread;  // a layer without a dataset
  struct {
    mo::MapLayer* polygons;
    mo::MapLayer* lines;
    QString notice;
  } cases[] = {
      {&*f.Polygon, nullptr, QStringLiteral("图层[林带]无法读取,图斑编号未设置！")},
      {nullptr, &*f.Line, QStringLiteral("图层[林区]无法读取,图斑编号未设置！")},
      {&unread, &*f.Line, QStringLiteral("图层[林区]无法读取,图斑编号未设置！")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice.toStdString());
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, c.notice);
    EXPECT_FALSE(mFunction::SyncPatchIDs(c.polygons, c.lines));
    ExpectUnchanged(features, rows);
  }
}

TEST_F(PatchIds, ALayerWhoseFilesCannotBeWrittenRollsBackTheRowsAndTheOtherLayer) {
  const QStringList features = AllFeatureIds(), rows = RowIds();
  {
    // The line layer is written first and fine; the polygon layer is not.
    ReadOnlyPath shp(f.Folder + QStringLiteral("林区.shp")), dbf(f.Folder + QStringLiteral("林区.dbf"));
    ASSERT_TRUE(shp.Made());
    ASSERT_TRUE(dbf.Made());
    ScriptedResponder responder;
    responder.Changes(vb::vbYes, kReplacing).Changes(vb::vbYes, kRemoving).Msg(vb::vbOK, kFailed);
    EXPECT_FALSE(Sync());
  }
  ExpectUnchanged(features, rows);
  EXPECT_EQ(Rows(QStringLiteral("调查"), QStringLiteral("图斑编号"), kNoRow), 0);
  // The line layer's new id left its files again.
  EXPECT_FALSE(f.Line->Records()->Store()->Dirty());
}

// Replacing the short ids drops the rows under them: asked first, and
// Enter's answer changes nothing.
TEST_F(PatchIds, ReplacingSetIdsAndRemovingRowsAskFirstAndEnterChangesNothing) {
  const QStringList features = AllFeatureIds(), rows = RowIds();
  {
    ScriptedResponder responder;
    responder.Enter(kReplacing);
    EXPECT_FALSE(Sync());
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_TRUE(responder.Prompts()[0].ChangesStored());
  }
  ExpectUnchanged(features, rows);
  {
    ScriptedResponder responder;
    responder.Changes(vb::vbYes, kReplacing).Enter(kRemoving);
    EXPECT_FALSE(Sync());
    ASSERT_EQ(responder.Prompts().size(), 2u);
    EXPECT_TRUE(responder.Prompts()[1].ChangesStored());
  }
  ExpectUnchanged(features, rows);
}

TEST_F(PatchIds, TheHeadAndAnUnknownRoleAreRefused) {
  const QStringList features = AllFeatureIds(), rows = RowIds();
  for (const QString& role : {QStringLiteral("负责人"), QString()}) {
    myUserRole() = role;
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("当前用户角色无权进行此操作！"));
    EXPECT_FALSE(Sync());
    ExpectUnchanged(features, rows);
  }
}

TEST_F(PatchIds, AnEmptyProjectOpensAndClosesTheProgressAndChangesNothing) {
  for (const QString& table : {QStringLiteral("图斑"), QStringLiteral("调查"), QStringLiteral("林户图斑")})
    ProjectFixture::Exec(QStringLiteral("delete from ") + table);
  for (mo::MapLayer* layer : {&*f.Polygon, &*f.Line}) {
    const std::shared_ptr<mo::FeatureStore> s = layer->Records()->Store();
    for (int fid : s->LiveIds()) ASSERT_TRUE(s->Remove(fid));
    ASSERT_TRUE(s->Commit());
  }
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(AllFeatureIds().isEmpty());
  EXPECT_TRUE(RowIds().isEmpty());
  EXPECT_EQ(Count(QStringLiteral("select count(*) from 调查")), 0);
  EXPECT_FALSE(VBProgressBar::IsBusy());
}

}  // namespace
