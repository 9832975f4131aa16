// Deleting a household or a patch: every dependent row and feature goes, in
// one transaction with the layers, or nothing does.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <tuple>

#include "data/UserContext.h"
#include "platform/mo/FeatureStore.h"
#include "registry/Deletion.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

const QString kV = QStringLiteral("9900110102");
// Ids with quotes in them: they must reach the statements as bound values.
const QString kH = QStringLiteral("H'1");
const QString kOther = QStringLiteral("H2");
const QString kA = QStringLiteral("A'1"), kA2 = QStringLiteral("A2"), kL = QStringLiteral("L'1"),
              kB = QStringLiteral("B1");
const QString kAskHousehold = QStringLiteral("确定要删除林户[甲'家]吗？");
const QString kAskIssued =
    QStringLiteral("林户[甲'家]的林权证[2026_7]已发证,删除后其林权证字号仍保留在中心库中。确定要删除吗？");
const QString kAskPatch = QStringLiteral("确定要删除该小班吗？");
QString AskLastOfIssued(const char* number) {
  return QStringLiteral("林权证[") + QString::fromUtf8(number) +
         QStringLiteral("]已发证,该小班是其最后一个小班,删除后林权证随之删除,其林权证字号仍保留在中心库中。"
                        "确定要删除吗？");
}
const QString kRefused = QStringLiteral("当前用户角色无权进行此操作！");

// Household 甲'家 (kH): polygon patches A'1 and A2 on the issued certificate
// C'1 (two booklet pages) with the contracts K'1 (A'1) and K2 (A2), and the
// line patch L'1 on the "申请" certificate C2 (one page) and contract K3; every patch
// with a survey row and a co-owner. Household 乙 (kOther): patch B1 on C9/K9
// with one booklet page. Every patch has its feature.
class Deletion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    myUserRole() = QStringLiteral("经办人");
    ASSERT_TRUE(ProjectFixture::AddVillage(kV, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kH, kV, QStringLiteral("甲'家")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kOther, kV, QStringLiteral("乙")));
    const QString c = QStringLiteral("集体");
    struct {
      QString household, patch, type, certificate, contract;
    } patches[] = {
        {kH, kA, QStringLiteral("面"), QStringLiteral("C'1"), QStringLiteral("K'1")},
        {kH, kA2, QStringLiteral("面"), QStringLiteral("C'1"), QStringLiteral("K2")},
        {kH, kL, QStringLiteral("线"), QStringLiteral("C2"), QStringLiteral("K3")},
        {kOther, kB, QStringLiteral("面"), QStringLiteral("C9"), QStringLiteral("K9")},
    };
    int n = 0;
    for (const auto& p : patches) {
      ++n;
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号) values (%1,%2,%3)")
              .arg(Q(p.patch), Q(p.type), Q(kV))));
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 调查 (图斑编号) values (%1)").arg(Q(p.patch))));
      ASSERT_TRUE(ProjectFixture::AddCoOwner(p.patch));
      ASSERT_TRUE(ProjectFixture::Link(p.household, p.patch, n, p.certificate, p.contract));
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert or ignore into 合同 (编号) values (%1)").arg(Q(p.contract))));
      if (p.type == QStringLiteral("面"))
        ASSERT_TRUE(f.AddPolygonFeature(p.patch, 500000 + 100 * n, 4400000, 40, 50));
      else
        ASSERT_TRUE(f.AddLineFeature(p.patch, 500000, 4400100, 500100, 4400100));
    }
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C'1"), QStringLiteral("正常")));
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("update 林权证 set 林权证字号 = '2026_7' where 编号 = %1").arg(Q("C'1"))));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C2"), QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("C9"), QStringLiteral("正常")));
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("update 林权证 set 林权证字号 = '2026_9' where 编号 = 'C9'")));
    for (const char* page : {"C'1", "C'1", "C2", "C9"}) {
      ++n;
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 林权证本 (编号,林权证编号,页号) values (%1,%2,%3)")
              .arg(Q(QStringLiteral("P%1").arg(n)), Q(QString::fromUtf8(page)),
                   QString::number(n))));
    }
    for (const QString& h : {kH, kOther})
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 附件 (编号,林户编号) values (%1,%2)").arg(Q(h + "-附"), Q(h))));
  }
  void TearDown() override { myUserRole().clear(); }

  static QString Q(const QString& s) { return ProjectFixture::Q(s); }
  static int Rows(const QString& table, const QString& field, const QString& value) {
    return ProjectFixture::Scalar(QStringLiteral("select count(*) from %1 where %2 = %3")
                                      .arg(table, field, Q(value)))
        .toInt();
  }
  // The rows that hang on the patch, in each of its four tables.
  static int PatchRows(const QString& patch) {
    return Rows(QStringLiteral("图斑"), QStringLiteral("编号"), patch) +
           Rows(QStringLiteral("调查"), QStringLiteral("图斑编号"), patch) +
           Rows(QStringLiteral("共有权利人"), QStringLiteral("图斑编号"), patch) +
           Rows(QStringLiteral("林户图斑"), QStringLiteral("图斑编号"), patch);
  }
  static int Exists(const QString& table, const QString& id) {
    return Rows(table, QStringLiteral("编号"), id);
  }
  static int Pages(const QString& certificate) {
    return Rows(QStringLiteral("林权证本"), QStringLiteral("林权证编号"), certificate);
  }
  int Features(const QString& patch) const {
    int n = 0;
    for (const mo::MapLayer* layer : {&*f.Polygon, &*f.Line}) {
      const auto store = layer->Records()->Store();
      n += int(store->EqualTo(store->TableDesc().IndexOf(QStringLiteral("图斑编号")), patch).size());
    }
    return n;
  }
  // Everything of the fixture is still there.
  void ExpectAllKept() const {
    for (const QString& p : {kA, kA2, kL, kB}) {
      EXPECT_EQ(PatchRows(p), 4) << p.toStdString();
      EXPECT_EQ(Features(p), 1) << p.toStdString();
    }
    EXPECT_EQ(Exists(QStringLiteral("林户"), kH), 1);
    EXPECT_EQ(Rows(QStringLiteral("附件"), QStringLiteral("林户编号"), kH), 1);
    for (const char* c : {"K'1", "K2", "K3", "K9"})
      EXPECT_EQ(Exists(QStringLiteral("合同"), QString::fromUtf8(c)), 1) << c;
    for (const char* c : {"C'1", "C2", "C9"})
      EXPECT_EQ(Exists(QStringLiteral("林权证"), QString::fromUtf8(c)), 1) << c;
    EXPECT_EQ(Pages(QStringLiteral("C'1")), 2);
    EXPECT_EQ(Pages(QStringLiteral("C2")), 1);
    EXPECT_EQ(Pages(QStringLiteral("C9")), 1);
  }
  void ExpectOtherHouseholdKept() const {
    EXPECT_EQ(PatchRows(kB), 4);
    EXPECT_EQ(Features(kB), 1);
    EXPECT_EQ(Exists(QStringLiteral("林户"), kOther), 1);
    EXPECT_EQ(Rows(QStringLiteral("附件"), QStringLiteral("林户编号"), kOther), 1);
    EXPECT_EQ(Exists(QStringLiteral("合同"), QStringLiteral("K9")), 1);
    EXPECT_EQ(Exists(QStringLiteral("林权证"), QStringLiteral("C9")), 1);
    EXPECT_EQ(Pages(QStringLiteral("C9")), 1);
  }
  bool DeleteHousehold() {
    return mFunction::DeleteHousehold(kH, QStringLiteral("甲'家"), &*f.Polygon, &*f.Line);
  }
  bool DeletePatch(const QString& patch) {
    return mFunction::DeletePatch(patch, &*f.Polygon, &*f.Line);
  }

  // Deletes the patch, answering Yes to the one question, and checks that
  // its rows and feature are gone.
  void DeletePatchAnsweringYes(const QString& patch) {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, kAskPatch);
    ASSERT_TRUE(DeletePatch(patch));
    EXPECT_EQ(answers.Prompts()[0].title, QStringLiteral("选择"));
    EXPECT_EQ(answers.Prompts()[0].buttons, int(vb::vbYesNo | vb::vbChangesStored | vb::vbDefaultButton2));
    EXPECT_EQ(PatchRows(patch), 0);
    EXPECT_EQ(Features(patch), 0);
  }

  ProjectFixture f;
};

TEST_F(Deletion, APatchTakesItsRowsAndFeatureAndOnlyTheContractAndCertificateNoOtherPatchUses) {
  DeletePatchAnsweringYes(kA);
  // A'1 was the last patch of its contract, not of its certificate.
  EXPECT_EQ(Exists(QStringLiteral("合同"), QStringLiteral("K'1")), 0);
  EXPECT_EQ(Exists(QStringLiteral("林权证"), QStringLiteral("C'1")), 1);
  EXPECT_EQ(Pages(QStringLiteral("C'1")), 2);
  EXPECT_EQ(PatchRows(kA2), 4);
  EXPECT_EQ(Features(kA2), 1);
  EXPECT_EQ(ProjectFixture::Scalar(
                QStringLiteral("select 图斑号 from 林户图斑 where 图斑编号 = %1").arg(Q(kA2))),
            QStringLiteral("2"));  // no renumbering

  // The line patch L'1 was the last of both: its certificate goes with its pages.
  DeletePatchAnsweringYes(kL);
  EXPECT_EQ(Exists(QStringLiteral("合同"), QStringLiteral("K3")), 0);
  EXPECT_EQ(Exists(QStringLiteral("林权证"), QStringLiteral("C2")), 0);
  EXPECT_EQ(Pages(QStringLiteral("C2")), 0);
  EXPECT_EQ(Exists(QStringLiteral("林户"), kH), 1);
  ExpectOtherHouseholdKept();
  // Each layer was written: nothing is left waiting for a save.
  EXPECT_FALSE(f.Polygon->Records()->Store()->Dirty());
  EXPECT_FALSE(f.Line->Records()->Store()->Dirty());
}

TEST_F(Deletion, APatchOfNoHouseholdTakesOnlyItsOwnRowsAndFeature) {
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("delete from 林户图斑 where 图斑编号 = %1").arg(Q(kA))));
  DeletePatchAnsweringYes(kA);
  EXPECT_EQ(Exists(QStringLiteral("合同"), QStringLiteral("K'1")), 1);
  EXPECT_EQ(Pages(QStringLiteral("C'1")), 2);
}

TEST_F(Deletion, AHouseholdTakesEveryDependentRowAndTheFeaturesOfBothLayers) {
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, kAskHousehold).Msg(vb::vbYes, kAskIssued);
    ASSERT_TRUE(DeleteHousehold());
    EXPECT_EQ(answers.Prompts()[1].title, QStringLiteral("选择"));
  }
  for (const QString& p : {kA, kA2, kL}) {
    EXPECT_EQ(PatchRows(p), 0) << p.toStdString();
    EXPECT_EQ(Features(p), 0) << p.toStdString();
  }
  EXPECT_EQ(Exists(QStringLiteral("林户"), kH), 0);
  EXPECT_EQ(Rows(QStringLiteral("附件"), QStringLiteral("林户编号"), kH), 0);
  EXPECT_EQ(Rows(QStringLiteral("林户图斑"), QStringLiteral("林户编号"), kH), 0);
  for (const char* c : {"K'1", "K2", "K3"})
    EXPECT_EQ(Exists(QStringLiteral("合同"), QString::fromUtf8(c)), 0) << c;
  for (const char* c : {"C'1", "C2"}) {
    EXPECT_EQ(Exists(QStringLiteral("林权证"), QString::fromUtf8(c)), 0) << c;
    EXPECT_EQ(Pages(QString::fromUtf8(c)), 0) << c;
  }
  ExpectOtherHouseholdKept();
  EXPECT_FALSE(f.Polygon->Records()->Store()->Dirty());
  EXPECT_FALSE(f.Line->Records()->Store()->Dirty());
}

TEST_F(Deletion, AHouseholdWithoutIssuedCertificatesOrPatchesIsAskedOnce) {
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H3"), kV, QStringLiteral("丙")));
  ScriptedResponder answers;
  answers.Msg(vb::vbYes, QStringLiteral("确定要删除林户[丙]吗？"));
  ASSERT_TRUE(mFunction::DeleteHousehold(QStringLiteral("H3"), QStringLiteral("丙"), &*f.Polygon,
                                         &*f.Line));
  EXPECT_EQ(Exists(QStringLiteral("林户"), QStringLiteral("H3")), 0);
  ExpectAllKept();
}

TEST_F(Deletion, AnsweringNoKeepsEverything) {
  struct {
    const char* name;
    std::function<void(ScriptedResponder&)> script;
    QString patch;  // empty: the household is deleted
  } cases[] = {
      {"household, first question", [](ScriptedResponder& a) { a.Msg(vb::vbNo, kAskHousehold); }, {}},
      {"household, issued certificate",
       [](ScriptedResponder& a) { a.Msg(vb::vbYes, kAskHousehold).Msg(vb::vbNo, kAskIssued); }, {}},
      {"patch", [](ScriptedResponder& a) { a.Msg(vb::vbNo, kAskPatch); }, kL},
      {"patch, last of an issued certificate",
       [](ScriptedResponder& a) { a.Msg(vb::vbYes, kAskPatch).Msg(vb::vbNo, AskLastOfIssued("2026_9")); },
       kB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedResponder answers;
    c.script(answers);
    EXPECT_FALSE(c.patch.isEmpty() ? DeleteHousehold() : DeletePatch(c.patch));
    ExpectAllKept();
  }
}

// An issued certificate goes with its last patch only after a second
// question that names it; a patch that leaves the certificate to others
// asks once.
TEST_F(Deletion, TheLastPatchOfAnIssuedCertificateAsksBeforeTheCertificateGoes) {
  DeletePatchAnsweringYes(kA);  // C'1 keeps A2: no second question
  for (const auto& [patch, number, certificate] :
       {std::tuple{kA2, "2026_7", "C'1"}, std::tuple{kB, "2026_9", "C9"}}) {
    SCOPED_TRACE(number);
    {
      ScriptedResponder answers;
      answers.Msg(vb::vbYes, kAskPatch).Msg(vb::vbYes, AskLastOfIssued(number));
      ASSERT_TRUE(DeletePatch(patch));
      ASSERT_EQ(answers.Prompts().size(), 2u);
      EXPECT_EQ(answers.Prompts()[1].title, QStringLiteral("选择"));
      EXPECT_EQ(answers.Prompts()[1].buttons, int(vb::vbYesNo | vb::vbChangesStored | vb::vbDefaultButton2));
    }
    EXPECT_EQ(PatchRows(patch), 0);
    EXPECT_EQ(Exists(QStringLiteral("林权证"), QString::fromUtf8(certificate)), 0);
    EXPECT_EQ(Pages(QString::fromUtf8(certificate)), 0);
  }
}

// A household is the clerk's to delete; a patch the clerk's or the head's. A
// role the program does not know deletes nothing.
TEST_F(Deletion, TheHeadDeletesAPatchButNotAHouseholdAndAnUnknownRoleNeither) {
  myUserRole() = QString();
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, kRefused).Msg(vb::vbOK, kRefused);
    EXPECT_FALSE(DeleteHousehold());
    EXPECT_FALSE(DeletePatch(kL));
  }
  ExpectAllKept();
  myUserRole() = QStringLiteral("负责人");
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbOK, kRefused);
    EXPECT_FALSE(DeleteHousehold());
  }
  ExpectAllKept();
  DeletePatchAnsweringYes(kL);
  EXPECT_EQ(Exists(QStringLiteral("林权证"), QStringLiteral("C2")), 0);
}

TEST_F(Deletion, AStatementFailingMidwayRollsBackEveryRowAndFeature) {
  // The seventh of the household's statements fails.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "create trigger 拒删 before delete on 林权证本 begin select raise(abort, '拒删'); end")));
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, kAskHousehold).Msg(vb::vbYes, kAskIssued).Msg(vb::vbOK);
    EXPECT_FALSE(DeleteHousehold());
    ASSERT_EQ(answers.Prompts().size(), 3u);
    EXPECT_EQ(answers.Prompts()[2].title, QStringLiteral("错误信息"));
  }
  ExpectAllKept();
  // The patch's last statement fails, after its contract, certificate and
  // page went.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("drop trigger 拒删")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "create trigger 拒删链接 before delete on 林户图斑 begin select raise(abort, '拒删'); end")));
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, kAskPatch).Msg(vb::vbOK);
    EXPECT_FALSE(DeletePatch(kL));
  }
  ExpectAllKept();
  EXPECT_FALSE(f.Polygon->Records()->Store()->Dirty());
  EXPECT_FALSE(f.Line->Records()->Store()->Dirty());
}

TEST_F(Deletion, ALayerThatCannotBeWrittenRollsBackTheRowsAndTheOtherLayer) {
  // The line layer is written first and fine; the polygon layer's files
  // are read-only. The database moves out of the project folder, so that
  // nothing else is.
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  const QString db = elsewhere.path() + QStringLiteral("/林权.fpd");
  myDbProject().CloseDataBase();
  ASSERT_TRUE(QFile::copy(f.DbPath, db));
  ASSERT_TRUE(myDbProject().OpenDataBaseAccess(db, mySettings().DatabasePassword(), false));
  {
    ReadOnlyPath shp(f.Folder + QStringLiteral("林区.shp")), dbf(f.Folder + QStringLiteral("林区.dbf"));
    ASSERT_TRUE(shp.Made());
    ASSERT_TRUE(dbf.Made());
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, kAskHousehold)
        .Msg(vb::vbYes, kAskIssued)
        .Msg(vb::vbOK, QStringLiteral("删除失败:不能改写文件：") + f.Folder + QStringLiteral("林区.shp"));
    EXPECT_FALSE(DeleteHousehold());
  }
  ExpectAllKept();
  ExpectOtherHouseholdKept();
  // The line layer, already written, got its feature back in its files.
  EXPECT_FALSE(f.Line->Records()->Store()->Dirty());
}

}  // namespace
