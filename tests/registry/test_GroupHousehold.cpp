// Regrouping a household into certificates and contracts, on a small project.

#include <gtest/gtest.h>

#include <QDate>
#include <functional>

#include "registry/mFunction.h"
#include "tests/registry/ProjectFixture.h"

using testing_support::ProjectFixture;

namespace {

// Household, village and ownership values shared by the cases. The two village codes differ in the
// last digit alone, so patches that differ only in village still belong to different groups.
const QString kHH = QStringLiteral("H1");
const QString kV1 = QStringLiteral("1501020101");
const QString kV2 = QStringLiteral("1501020102");
const QString kJT = QStringLiteral("集体");
const QString kGT = QStringLiteral("个体");

QString Q(const QString& s) { return ProjectFixture::Q(s); }
// Finds the link row by patch id alone, with no household in the condition, so the cases give a
// patch id to one household at a time. The id goes in as a quoted literal because ids such as P'1
// hold a quote themselves.
QString CertOf(const QString& patch) {
  return ProjectFixture::Scalar(
      QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号 = %1").arg(Q(patch)));
}
QString ContractOf(const QString& patch) {
  return ProjectFixture::Scalar(
      QStringLiteral("select 合同编号 from 林户图斑 where 图斑编号 = %1").arg(Q(patch)));
}
int Count(const QString& sql) { return ProjectFixture::Scalar(sql).toInt(); }
// Counts the whole table, not one household's rows: certificates that a setup inserts itself, such
// as C1, are part of the number a check expects.
int Certificates() { return Count(QStringLiteral("select count(*) from 林权证")); }
int Contracts() { return Count(QStringLiteral("select count(*) from 合同")); }
// Goes from the patch to its link row, then from the contract id found there to the contract. The
// field is spliced in as a bare column name and the id as a literal; the two-argument arg() fills
// both places in one pass, so a percent sign in the id is not taken for a placeholder.
QString ContractField(const QString& patch, const QString& field) {
  return ProjectFixture::Scalar(
      QStringLiteral("select %1 from 合同 where 编号 = %2").arg(field, Q(ContractOf(patch))));
}
QString P(int i) { return QStringLiteral("P%1").arg(i); }
// Patches P1..Pn of one key on one certificate and one contract.
void OnOneCertificate(int n, const QString& state) {
  // The state decides what a regroup may do with C1: the cases pass 申请 where patches may move away
  // from it and 正常 where they must stay.
  ProjectFixture::AddCertificate(QStringLiteral("C1"), state);
  ProjectFixture::Exec(QStringLiteral("insert into 合同 (编号) values ('K1')"));
  for (int i = 1; i <= n; ++i) {
    // The link row is first made under H0; the update then hands it to kHH together with C1 and
    // K1. The regroup thus meets n patches that already share one certificate and one contract,
    // even when n is above the limit of six.
    ProjectFixture::AddPatch(QStringLiteral("H0"), P(i), i, kV1, kJT, kJT);
    ProjectFixture::Exec(QStringLiteral("update 林户图斑 set 林户编号 = %1, 林权证编号 = 'C1', "
                                        "合同编号 = 'K1' where 图斑编号 = %2")
                             .arg(Q(kHH), Q(P(i))));
  }
}

// Fixture for the tests that need more than one setup and one check: it opens a project with both
// villages and the household kHH, but no patches. The helpers are static and take no project
// argument, so the fixture's project has to be open before they are called and stay open until the
// test ends.
class GroupHousehold : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kV1, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kV2, QStringLiteral("二村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHH, kV1, QStringLiteral("王'五")));
  }
  void Regroup() { mFunction::GroupHouseholdCertificates(kHH); }
  ProjectFixture f;
};

// One row of the table below. The setup builds the rows and runs the regroup itself, since some
// rules depend on how often and when it runs; the check then reads the outcome. Neither captures
// anything, because the project is reached through static helpers.
struct Case {
  const char* rule;
  std::function<void()> setup;
  std::function<void()> check;
};

}  // namespace

// Holds the grouping rules as a table of cases. Building the table runs none of the lambdas; the
// loop at the end opens a new project for each case and only then calls its setup and check, so
// certificates and contracts counted in one case cannot come from another.
TEST(RegroupRules, EachCaseOnAProjectOfItsOwn) {
  const std::vector<Case> cases = {
      {"a household without link rows changes nothing", [] { mFunction::GroupHouseholdCertificates(kHH); },
       [] {
         EXPECT_EQ(Certificates(), 0);
         EXPECT_EQ(Contracts(), 0);
       }},
      {"the first patch gets one 申请 certificate and one contract",
       [] {
         ProjectFixture::AddPatch(kHH, P(1), 1, kV1, kJT, kJT);
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         EXPECT_EQ(Certificates(), 1);
         EXPECT_EQ(Contracts(), 1);
         // No condition is needed, as the check has just counted a single certificate.
         EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 状态 from 林权证")),
                   QStringLiteral("申请"));
         EXPECT_FALSE(CertOf(P(1)).isEmpty());
         EXPECT_FALSE(ContractOf(P(1)).isEmpty());
       }},
      {"a second patch of the key joins the first one's certificate and contract",
       [] {
         ProjectFixture::AddPatch(kHH, P(1), 1, kV1, kJT, kJT);
         // The regroup runs before P2 exists, so P2 has to join a certificate and contract already
         // stored, not ones formed in the same run.
         mFunction::GroupHouseholdCertificates(kHH);
         ProjectFixture::AddPatch(kHH, P(2), 2, kV1, kJT, kJT);
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         EXPECT_EQ(CertOf(P(2)), CertOf(P(1)));
         EXPECT_EQ(ContractOf(P(2)), ContractOf(P(1)));
         EXPECT_EQ(Certificates(), 1);
         EXPECT_EQ(Contracts(), 1);
       }},
      {"another land ownership, village or co-owner flag gets its own certificate and contract",
       [] {
         ProjectFixture::AddPatch(kHH, P(1), 1, kV1, kJT, kJT);
         // P2, P3 and P4 each differ from P1 in one part of the key: P2 in land ownership, P3 in
         // village, P4 in having a co-owner. Four patches therefore make four keys, and four
         // certificates and contracts.
         ProjectFixture::AddPatch(kHH, P(2), 2, kV1, QStringLiteral("国有"), kJT);
         ProjectFixture::AddPatch(kHH, P(3), 3, kV2, kJT, kJT);
         ProjectFixture::AddPatch(kHH, P(4), 4, kV1, kJT, kJT);
         ProjectFixture::AddCoOwner(P(4));
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         EXPECT_EQ(Certificates(), 4);
         EXPECT_EQ(Contracts(), 4);
       }},
      {"seven patches saved one after another: six on a certificate, the seventh on a second; "
       "one contract",
       [] {
         for (int i = 1; i <= 7; ++i) {
           ProjectFixture::AddPatch(kHH, P(i), i, kV1, kJT, kJT);
           // Regrouping after each patch lets the certificate fill step by step: after the sixth
           // run it holds six, so the seventh run has to open another. The contract has no such
           // limit and takes all seven.
           mFunction::GroupHouseholdCertificates(kHH);
         }
       },
       [] {
         for (int i = 2; i <= 6; ++i) EXPECT_EQ(CertOf(P(i)), CertOf(P(1)));
         EXPECT_NE(CertOf(P(7)), CertOf(P(1)));
         EXPECT_EQ(Certificates(), 2);
         EXPECT_EQ(Contracts(), 1);
       }},
      {"eight patches on one certificate: the first six stay, the seventh and eighth move "
       "together",
       [] {
         // Eight patches are two over the limit of six. P1 to P6 keep C1 by their order, and the
         // two left over share one new certificate instead of getting one each.
         OnOneCertificate(8, QStringLiteral("申请"));
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         for (int i = 1; i <= 6; ++i) EXPECT_EQ(CertOf(P(i)), QStringLiteral("C1"));
         EXPECT_NE(CertOf(P(7)), QStringLiteral("C1"));
         EXPECT_EQ(CertOf(P(8)), CertOf(P(7)));
         EXPECT_EQ(Certificates(), 2);
         // Splitting the certificate must leave the contract alone, so K1 still covers both
         // halves.
         for (int i = 1; i <= 8; ++i) EXPECT_EQ(ContractOf(P(i)), QStringLiteral("K1"));
       }},
      {"two 申请 certificates of one key with 3 and 2 patches merge onto the one holding the "
       "lowest 图斑号",
       [] {
         // CA comes first both by id and by insertion, yet P1 will sit on CB. Choosing the
         // certificate to keep by either of those orders would fail the check; the lowest patch
         // number has to decide. The 3 + 2 patches fit on one certificate.
         ProjectFixture::AddCertificate(QStringLiteral("CA"), QStringLiteral("申请"));
         ProjectFixture::AddCertificate(QStringLiteral("CB"), QStringLiteral("申请"));
         for (int i = 1; i <= 5; ++i) {
           ProjectFixture::AddPatch(kHH, P(i), i, kV1, kJT, kJT);
           // P1, P3, P5 on CB; P2, P4 on CA.
           ProjectFixture::Exec(QStringLiteral("update 林户图斑 set 林权证编号 = %1 where 图斑编号 = %2")
                                    .arg(Q(i % 2 ? QStringLiteral("CB") : QStringLiteral("CA")),
                                         Q(P(i))));
         }
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         for (int i = 1; i <= 5; ++i) EXPECT_EQ(CertOf(P(i)), QStringLiteral("CB"));
         // The certificate emptied by the merge must be deleted, not left without patches.
         EXPECT_EQ(Count(QStringLiteral("select count(*) from 林权证 where 编号 = 'CA'")), 0);
       }},
      {"a patch whose key changed leaves its old group's certificate and contract",
       [] {
         for (int i = 1; i <= 3; ++i) ProjectFixture::AddPatch(kHH, P(i), i, kV1, kJT, kJT);
         mFunction::GroupHouseholdCertificates(kHH);
         // Only the patch row changes; the link row still points at the old certificate and
         // contract. The second regroup has to see from the current ownership that P2 no longer
         // belongs with P1 and P3.
         ProjectFixture::Exec(QStringLiteral("update 图斑 set 林木权属 = '个体' where 编号 = 'P2'"));
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         EXPECT_EQ(CertOf(P(3)), CertOf(P(1)));
         EXPECT_NE(CertOf(P(2)), CertOf(P(1)));
         EXPECT_NE(ContractOf(P(2)), ContractOf(P(1)));
         EXPECT_EQ(Certificates(), 2);
         // The new contract is filled in from the changed ownership: 个体 trees give 家庭承包形式.
         EXPECT_EQ(ContractField(P(2), QStringLiteral("合同形式")), QStringLiteral("家庭承包形式"));
       }},
      {"a certificate past application keeps its patches whatever their key",
       [] {
         // Both reasons to move a patch are present: eight patches exceed six, and P2 is given
         // another village. With the state 正常 neither may take a patch off C1.
         OnOneCertificate(8, QStringLiteral("正常"));
         ProjectFixture::Exec(QStringLiteral("update 图斑 set 嘎查村编号 = %1 where 编号 = 'P2'")
                                  .arg(Q(kV2)));
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         for (int i = 1; i <= 8; ++i) EXPECT_EQ(CertOf(P(i)), QStringLiteral("C1"));
         EXPECT_EQ(Certificates(), 1);
       }},
      {"a 申请 certificate and a contract that another household's patch holds too: the "
       "household's patch moves onto its own, the other's keeps them",
       [] {
         ProjectFixture::AddCertificate(QStringLiteral("C1"), QStringLiteral("申请"));
         ProjectFixture::Exec(QStringLiteral("insert into 合同 (编号) values ('K1')"));
         ProjectFixture::AddPatch(kHH, P(1), 1, kV1, kJT, kJT);
         ProjectFixture::AddPatch(QStringLiteral("H2"), P(2), 2, kV1, kJT, kJT);
         // Without a condition the update reaches both link rows, so the two households share C1
         // and K1. Only kHH is regrouped afterwards, and its patch must give way while the row of
         // H2 stays as it was.
         ProjectFixture::Exec(QStringLiteral("update 林户图斑 set 林权证编号 = 'C1', 合同编号 = 'K1'"));
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         EXPECT_FALSE(CertOf(P(1)).isEmpty());
         EXPECT_NE(CertOf(P(1)), QStringLiteral("C1"));
         EXPECT_FALSE(ContractOf(P(1)).isEmpty());
         EXPECT_NE(ContractOf(P(1)), QStringLiteral("K1"));
         EXPECT_EQ(CertOf(P(2)), QStringLiteral("C1"));
         EXPECT_EQ(ContractOf(P(2)), QStringLiteral("K1"));
         // C1 and K1 stay with P2, and P1 gets a new one of each, which makes two.
         EXPECT_EQ(Certificates(), 2);
         EXPECT_EQ(Contracts(), 2);
       }},
      {"a vanished patch that was the last on a 申请 certificate takes it, its pages and its "
       "contract along",
       [] {
         OnOneCertificate(1, QStringLiteral("申请"));
         ProjectFixture::Exec(QStringLiteral("insert into 林权证本 (编号, 林权证编号) values ('B1', 'C1')"));
         // Deleting the patch directly leaves its link row behind, pointing at nothing. The
         // regroup has to clear that row first, as only then are C1 and K1 without patches and due
         // for removal.
         ProjectFixture::Exec(QStringLiteral("delete from 图斑 where 编号 = 'P1'"));
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑")), 0);
         EXPECT_EQ(Certificates(), 0);
         EXPECT_EQ(Count(QStringLiteral("select count(*) from 林权证本")), 0);
         EXPECT_EQ(Contracts(), 0);
       }},
      {"a vanished patch that was the last on an issued certificate leaves the certificate and "
       "its pages",
       [] {
         // Same steps as the case before with only the state changed, so a different outcome for
         // the certificate and its page comes from the state alone.
         OnOneCertificate(1, QStringLiteral("正常"));
         ProjectFixture::Exec(QStringLiteral("insert into 林权证本 (编号, 林权证编号) values ('B1', 'C1')"));
         ProjectFixture::Exec(QStringLiteral("delete from 图斑 where 编号 = 'P1'"));
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         EXPECT_EQ(Count(QStringLiteral("select count(*) from 林户图斑")), 0);
         EXPECT_EQ(Certificates(), 1);
         EXPECT_EQ(Count(QStringLiteral("select count(*) from 林权证本")), 1);
         // The contract goes even here: the state protects the certificate and its pages, not a
         // contract that has lost its last patch.
         EXPECT_EQ(Contracts(), 0);
       }},
      {"a 个体 patch's contract: land owned by the village, 家庭承包形式; a 集体 one: all four "
       "rights held by the household",
       [] {
         // Both patches stand on 集体 land and differ in tree ownership, 个体 for P1 and 集体 for P2, so
         // the two contracts show what that value alone decides.
         ProjectFixture::AddPatch(kHH, P(1), 1, kV1, kJT, kGT);
         ProjectFixture::AddPatch(kHH, P(2), 2, kV1, kJT, kJT);
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         EXPECT_EQ(ContractField(P(1), QStringLiteral("林地所有权")), QStringLiteral("否"));
         EXPECT_EQ(ContractField(P(1), QStringLiteral("林地所有权权利人")), QStringLiteral("一村"));
         // The household's name contains a quote and must arrive in the contract unchanged.
         EXPECT_EQ(ContractField(P(1), QStringLiteral("林地使用权权利人")), QStringLiteral("王'五"));
         EXPECT_EQ(ContractField(P(1), QStringLiteral("合同形式")), QStringLiteral("家庭承包形式"));
         for (const char* right : {"林地所有权", "林地使用权", "森林或林木所有权", "森林或林木使用权"})
           EXPECT_EQ(ContractField(P(2), QString::fromUtf8(right)), QStringLiteral("是"));
         EXPECT_EQ(ContractField(P(2), QStringLiteral("林地所有权权利人")), QStringLiteral("王'五"));
         EXPECT_EQ(ContractField(P(2), QStringLiteral("合同形式")), QStringLiteral("其它承包形式"));
         EXPECT_EQ(ContractField(P(2), QStringLiteral("发包方")), QStringLiteral("一村"));
         EXPECT_EQ(ContractField(P(2), QStringLiteral("使用期")), QStringLiteral("70"));
         // The term runs 70 years from the day of the regroup, so the expected dates are worked
         // out from today. left(10) keeps the yyyy-MM-dd part should a time follow. addYears()
         // turns 29 February into the 28th when the target year is no leap year.
         const QDate today = QDate::currentDate();
         EXPECT_EQ(ContractField(P(2), QStringLiteral("使用起期")).left(10),
                   today.toString(QStringLiteral("yyyy-MM-dd")));
         EXPECT_EQ(ContractField(P(2), QStringLiteral("使用止期")).left(10),
                   today.addYears(70).toString(QStringLiteral("yyyy-MM-dd")));
         EXPECT_EQ(ContractField(P(2), QStringLiteral("支付方式")), QStringLiteral("现金支付"));
         EXPECT_EQ(ContractField(P(2), QStringLiteral("主要材料")), QStringLiteral("林地权属证明"));
       }},
      {"a village unknown to the regions gives an empty 发包方 and no rights",
       [] {
         // This village code is never added to the project, so no name can be found for it. The
         // contract is still made and names the household.
         ProjectFixture::AddPatch(kHH, P(1), 1, QStringLiteral("1509990101"), kJT, kJT);
         mFunction::GroupHouseholdCertificates(kHH);
       },
       [] {
         // Qt treats a null and an empty string as equal here, so the check holds whether the
         // column is NULL or blank.
         EXPECT_EQ(ContractField(P(1), QStringLiteral("发包方")), QString());
         EXPECT_EQ(ContractField(P(1), QStringLiteral("承包方")), QStringLiteral("王'五"));
         EXPECT_EQ(ContractField(P(1), QStringLiteral("林地所有权")), QString());
         EXPECT_EQ(ContractField(P(1), QStringLiteral("合同字号")), QString());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ProjectFixture fresh;  // each case on a project of its own
    // A failed ASSERT leaves the whole test, so the cases after it do not run. A failed EXPECT
    // inside a check is only recorded, with the rule's text from the trace, and the loop goes on.
    ASSERT_TRUE(fresh.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kV1, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kV2, QStringLiteral("二村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHH, kV1, QStringLiteral("王'五")));
    c.setup();
    c.check();
  }
}

// The nine patches fall into five groups: P1 and P7; P2, P4 and P8; P3 and P9; P6; and P5 alone
// because of its co-owner. Every third patch lies in kV2, and even numbers have 个体 trees. The
// second run starts from the finished grouping and must keep the very same ids, not merely an
// equal division.
TEST_F(GroupHousehold, ASecondRegroupChangesNothing) {
  for (int i = 1; i <= 9; ++i)
    ProjectFixture::AddPatch(kHH, P(i), i, i % 3 ? kV1 : kV2, kJT, i % 2 ? kJT : kGT);
  ProjectFixture::AddCoOwner(P(5));
  Regroup();
  const QStringList before = ProjectFixture::Column(QStringLiteral(
      "select 图斑编号 || '/' || 林权证编号 || '/' || 合同编号 from 林户图斑 order by 图斑编号"));
  // The counts catch certificates or contracts that a second run might add without linking a patch
  // to them, which the list of link rows would not show.
  const int certificates = Certificates(), contracts = Contracts();
  Regroup();
  EXPECT_EQ(ProjectFixture::Column(QStringLiteral(
                "select 图斑编号 || '/' || 林权证编号 || '/' || 合同编号 from 林户图斑 order by 图斑编号")),
            before);
  EXPECT_EQ(Certificates(), certificates);
  EXPECT_EQ(Contracts(), contracts);
  // No 申请 certificate holds two keys or more than six patches.
  EXPECT_EQ(Count(QStringLiteral(
                "select count(*) from (select l.林权证编号 from 林户图斑 l inner join 图斑 t on "
                "t.编号 = l.图斑编号 group by l.林权证编号 having count(distinct t.嘎查村编号 || "
                "t.林木权属 || (select count(*) from 共有权利人 g where g.图斑编号 = t.编号)) > 1 "
                "or count(*) > 6)")),
            0);
}

// Ids are values, never statement text: a household and patches whose ids
// hold quotes and SQL regroup like any other, and touch no other household.
TEST_F(GroupHousehold, IdsWithQuotesRegroupAsAnyOther) {
  // Pasted between quotes, this id would turn a condition on the household into one that is true
  // for any row.
  const QString hh = QStringLiteral("H' or '1'='1");
  ASSERT_TRUE(ProjectFixture::AddHousehold(hh, kV1, QStringLiteral("赵'六")));
  ProjectFixture::AddPatch(hh, QStringLiteral("P'1"), 1, kV1, kJT, kGT);
  ProjectFixture::AddPatch(hh, QStringLiteral("P'2"), 2, kV1, kJT, kGT);
  // P9 has the same village and ownership as the two patches above, so only the household id keeps
  // it out of their group. It must still have no certificate afterwards.
  ProjectFixture::AddPatch(kHH, P(9), 9, kV1, kJT, kGT);
  mFunction::GroupHouseholdCertificates(hh);
  const QString cert = CertOf(QStringLiteral("P'1"));
  EXPECT_FALSE(cert.isEmpty());
  EXPECT_EQ(CertOf(QStringLiteral("P'2")), cert);
  EXPECT_EQ(ContractOf(QStringLiteral("P'2")), ContractOf(QStringLiteral("P'1")));
  EXPECT_EQ(ContractField(QStringLiteral("P'1"), QStringLiteral("承包方")), QStringLiteral("赵'六"));
  EXPECT_EQ(ContractField(QStringLiteral("P'1"), QStringLiteral("合同形式")),
            QStringLiteral("家庭承包形式"));
  EXPECT_TRUE(CertOf(P(9)).isEmpty());
  EXPECT_EQ(Certificates(), 1);
  EXPECT_EQ(Contracts(), 1);
}

TEST_F(GroupHousehold, ContractNumbersTakeTheLowestFreeNumberOfTheirForm) {
  const QString family = QStringLiteral("家庭承包形式");
  // Linked contracts of the village take the numbers 1, 2 and 4, which leaves 3 as the lowest gap.
  // KX below holds 3 but has no link row, so it does not fill that gap.
  for (int n : {1, 2, 4}) {
    ProjectFixture::AddPatch(kHH, P(n), n, kV1, kJT, kGT);
    ProjectFixture::Exec(QStringLiteral("insert into 合同 (编号, 合同形式, 合同字号) values (%1, %2, %3)")
                             .arg(Q(QStringLiteral("K%1").arg(n)), Q(family), QString::number(n)));
    ProjectFixture::Exec(QStringLiteral("update 林户图斑 set 合同编号 = %1 where 图斑编号 = %2")
                             .arg(Q(QStringLiteral("K%1").arg(n)), Q(P(n))));
  }
  // A contract that no link row joins to the village does not count.
  ProjectFixture::Exec(QStringLiteral("insert into 合同 (编号, 合同形式, 合同字号) values ('KX', %1, 3)")
                           .arg(Q(family)));
  EXPECT_EQ(mFunction::NextContractNumber(kV1, family), 3);
  // Numbers run separately for each form: no contract here has this one, so it starts at 1.
  EXPECT_EQ(mFunction::NextContractNumber(kV1, QStringLiteral("其它承包形式")), 1);
  // The whole text counts as one unknown village without contracts, hence 1 and not the 3 of kV1.
  EXPECT_EQ(mFunction::NextContractNumber(QStringLiteral("1501020101' or '1'='1"), family), 1);
}
