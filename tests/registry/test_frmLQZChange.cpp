// Moving a patch to another certificate of its household, driven as a clerk
// and a head would: the targets that are refused say why, a move relinks
// the patch (and removes the certificate it leaves empty) with nothing else
// changed, a certificate takes six patches at most, and a move that fails
// half-way leaves every row as it was.

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "data/UserContext.h"
#include "registry/frmLQZChange.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

// Ids of the rows SetUp writes. An apostrophe in the household, one certificate and the patch
// makes SQL that puts an id between quotes without doubling it fail.
const QString kVillage = QStringLiteral("1501020101");
const QString kHousehold = QStringLiteral("户'甲");
const QString kOther = QStringLiteral("户乙");
// Certificates of the household, listed in the order of their ids.
const QString kOwn = QStringLiteral("C1'申请"), kRoomy = QStringLiteral("C2申请"),
              kAlmost = QStringLiteral("C3申请"), kFull = QStringLiteral("C4申请"),
              kIssued = QStringLiteral("C5正常"), kWaiting = QStringLiteral("C6待审批");
// Hangs on the other household and is in application with a single patch, so state and room would
// allow it as a target; only its household keeps it off the list.
const QString kForeign = QStringLiteral("C9别户");
const QString kPatch = QStringLiteral("PATCH'MOVE");

// The result goes into the SQL where a literal belongs, quotes included, so the statements here
// write %1 without quotes around it.
QString Q(const QString& s) { return ProjectFixture::Q(s); }

// Each test gets its own project with two households and seven certificates, six of them the first
// household's. Tests reach the window through its single instance: Open shows it for a patch,
// ClickRow chooses a target, Command1 moves. What happened is then read from the database as well
// as from the status line, so a window that only reports success does not pass.
class frmLQZChangeWindow : public ::testing::Test {
 protected:
  // The role is global state, so it is kept before the clerk's role replaces it and put back in
  // TearDown; without that the next test would run as a clerk by accident.
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    mRole = myUserRole();
    myUserRole() = QStringLiteral("经办人");
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHousehold, kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kOther, kVillage, QStringLiteral("李四")));
    // The patch to move and one other on its certificate; targets holding
    // one, five and six patches; an issued and a waiting certificate.
    ASSERT_TRUE(Certificate(kOwn, "申请", {kPatch, QStringLiteral("OWN-2")}));
    ASSERT_TRUE(Certificate(kRoomy, "申请", Patches("R", 1)));
    ASSERT_TRUE(Certificate(kAlmost, "申请", Patches("A", 5)));
    ASSERT_TRUE(Certificate(kFull, "申请", Patches("F", 6)));
    ASSERT_TRUE(Certificate(kIssued, "正常", Patches("I", 1)));
    ASSERT_TRUE(Certificate(kWaiting, "待审批", Patches("W", 1)));
    // The number is what the list shows in its second column, and what the question about the last
    // patch has to name.
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("update 林权证 set 林权证字号='2024_3' where 编号=%1").arg(Q(kIssued))));
    // Another household's roomy certificate is not offered.
    ASSERT_TRUE(ProjectFixture::AddCertificate(kForeign, QStringLiteral("申请")));
    ASSERT_TRUE(ProjectFixture::Link(kOther, QStringLiteral("FOREIGN-1"), 1, kForeign));
  }
  // The window outlives a test unless it is deleted here. A tick left by a test counts as an edit,
  // so it is given up first; otherwise closing would ask a question that nobody answers.
  void TearDown() override {
    if (frmLQZChange* w = frmLQZChange::Instance()) {
      testing_support::CloseGivingUpEdits(w);
      delete w;
    }
    myUserRole() = mRole;
  }

  // Names patches from 1 up: Patches("A", 5) gives A-1 to A-5.
  static QStringList Patches(const char* prefix, int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << QStringLiteral("%1-%2").arg(QString::fromUtf8(prefix)).arg(i);
    return out;
  }
  // Stops at the first row that cannot be written, so the caller's ASSERT points at the
  // certificate concerned. mNumber runs on from one certificate to the next: the own certificate's
  // patches get 1 and 2, R-1 gets 3, A-1 to A-5 get 4 to 8. Tests that link more patches start
  // above 90 to stay clear of these. All the links carry contract K1.
  bool Certificate(const QString& id, const char* state, const QStringList& patches) {
    if (!ProjectFixture::AddCertificate(id, QString::fromUtf8(state))) return false;
    for (const QString& patch : patches)
      if (!ProjectFixture::Link(kHousehold, patch, ++mNumber, id, QStringLiteral("K1"))) return false;
    return true;
  }

  // May be called again while the window is still open with a ticked row: the tick is given up
  // first, so that ShowFor does not ask about it.
  static frmLQZChange& Open(const QString& patch = kPatch) {
    testing_support::GiveUpEdits(frmLQZChange::Instance());
    return *frmLQZChange::ShowFor(nullptr, patch);
  }
  // Reads the instance without a test for null, so Open must have run before this or a helper
  // built on it is used.
  static frmLQZChange& Window() { return *frmLQZChange::Instance(); }
  static QString Status() { return Window().Label1->text(); }
  // Rows count from 1, and 0 means the certificate is not listed. The id is taken from the row's
  // Tag, because the visible cells hold a running number, the certificate number and the state.
  static int RowOf(const QString& id) {
    for (int i = 1; i <= Window().ListView1->ListItems().Count(); ++i)
      if (Window().ListView1->ListItems().Item(i).Tag().toString() == id) return i;
    return 0;
  }
  // Clicks the way a user does, through the viewport, whose coordinates visualRect uses. List rows
  // count from 1 and model rows from 0, hence row - 1. The click lands in the second column, not
  // in the first one with the running number.
  static void ClickRow(int row) {
    QTreeView* view = Window().ListView1->View();
    Window().ListView1->Refresh();
    const QRect r = view->visualRect(view->model()->index(row - 1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }
  // Counts over the whole list, so a tick left behind on another row is noticed too.
  static int Checked() {
    int n = 0;
    for (int i = 1; i <= Window().ListView1->ListItems().Count(); ++i)
      n += Window().ListView1->ListItems().Item(i).Checked() ? 1 : 0;
    return n;
  }
  static QString CertificateOf(const QString& patch) {
    return ProjectFixture::Scalar(
        QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号=%1").arg(Q(patch)));
  }
  static int PatchesOn(const QString& certificate) {
    return ProjectFixture::Scalar(
               QStringLiteral("select count(*) from 林户图斑 where 林权证编号=%1").arg(Q(certificate)))
        .toInt();
  }
  // Scalar gives text, so the count is compared with "1"; a certificate that is gone counts "0".
  static bool Exists(const QString& certificate) {
    return ProjectFixture::Scalar(
               QStringLiteral("select count(*) from 林权证 where 编号=%1").arg(Q(certificate))) == "1";
  }

  ProjectFixture project;

 private:
  QString mRole;
  int mNumber = 0;
};

}  // namespace

TEST_F(frmLQZChangeWindow, ListsTheHouseholdsCertificatesAndSaysWhyATargetIsRefused) {
  Open();
  // The clicks below need real row positions, and the picture a painted window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
  EXPECT_EQ(Window().windowTitle(), QStringLiteral("转移小班"));
  EXPECT_EQ(Status(), QStringLiteral("提示:选择要转移到的林权证后点击[转移]"));
  EXPECT_EQ(Window().CurrentCertificate(), kOwn);
  ASSERT_EQ(Window().ListView1->ListItems().Count(),
            6);  // not the other household's
  // The first column is a running number from 1, not an id.
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(Window().ListView1->CellText(i, 0), QString::number(i));
  EXPECT_EQ(Window().ListView1->ListItems().Item(1).Tag().toString(), kOwn);
  EXPECT_EQ(Window().ListView1->CellText(RowOf(kIssued), 1), QStringLiteral("2024_3"));
  EXPECT_EQ(Window().ListView1->CellText(RowOf(kIssued), 2), QStringLiteral("正常"));

  struct Case {
    const char* rule;
    QString target;
    const char* status;
    bool checked;
  };
  // The order matters. The four refused rows come first and must leave nothing ticked; then the
  // tick is set on the certificate with five patches and has to move to the one with a single
  // patch, so the count stays 1 instead of becoming 2.
  const Case cases[] = {
      {"the patch's own certificate", kOwn, "提示:该图斑已在此林权证里", false},
      {"an issued certificate", kIssued, "提示:不能转移到正常的林权证里", false},
      {"a certificate waiting for approval", kWaiting, "提示:不能转移到待审批的林权证里", false},
      {"a certificate of six patches is full", kFull, "提示:该林权证图斑已满,不能转移", false},
      {"five patches leave room for a sixth", kAlmost, "提示:请点击[转移]按钮", true},
      {"a certificate of one patch", kRoomy, "提示:请点击[转移]按钮", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ClickRow(RowOf(c.target));
    EXPECT_EQ(Status(), QString::fromUtf8(c.status));
    EXPECT_EQ(Checked(), c.checked ? 1 : 0);
    // Together with the count this proves that the one tick sits on the clicked row.
    EXPECT_EQ(Window().ListView1->ListItems().Item(RowOf(c.target)).Checked(), c.checked);
  }
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(Window().grab().save(dir + QStringLiteral("/frmLQZChange.png")));

  // A refused row chosen last leaves nothing to move.
  ClickRow(RowOf(kFull));
  // The ticks of the loop are gone after the refusal, so the press finds no target: the window
  // stays and the link is untouched.
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(CertificateOf(kPatch), kOwn);
}

TEST_F(frmLQZChangeWindow, AMoveRelinksThePatchUpToTheSixPatchLimit) {
  Open();
  // Five patches and the one moved make six, the last number allowed.
  ClickRow(RowOf(kAlmost));
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(CertificateOf(kPatch), kAlmost);
  EXPECT_EQ(PatchesOn(kAlmost), 6);
  // It began with two patches, the moved one and OWN-2.
  EXPECT_EQ(PatchesOn(kOwn), 1);
  EXPECT_TRUE(Exists(kOwn));  // it keeps a patch
  // The contract link stays as it was.
  EXPECT_EQ(ProjectFixture::Scalar(
                QStringLiteral("select 合同编号 from 林户图斑 where 图斑编号=%1").arg(Q(kPatch))),
            QStringLiteral("K1"));

  // Now full, the certificate takes no seventh patch.
  Open(QStringLiteral("OWN-2"));
  // The window has read the list afresh for OWN-2, so the patch moved a moment ago is counted.
  ClickRow(RowOf(kAlmost));
  EXPECT_EQ(Status(), QStringLiteral("提示:该林权证图斑已满,不能转移"));
  EXPECT_EQ(Checked(), 0);
  // Nor when the count changed after the row was chosen.
  ClickRow(RowOf(kRoomy));
  // The target has to be accepted first, or the press below would be refused for lack of a tick
  // and not for the count.
  ASSERT_EQ(Checked(), 1);
  // Adds LATE-2 to LATE-6 behind the window's back: with R-1 that makes six, while the open list
  // was read when there was one.
  for (int i = 2; i <= 6; ++i)
    ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("LATE-%1").arg(i), 90 + i, kRoomy));
  // The press has to count again in the database; going by the list it would put a seventh patch
  // on the certificate.
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("提示:该林权证图斑已满,不能转移"));
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(CertificateOf(QStringLiteral("OWN-2")), kOwn);
}

TEST_F(frmLQZChangeWindow, MovingTheLastPatchRemovesOnlyTheFormerCertificatesRow) {
  // Two moves: the first leaves OWN-2 alone on the old certificate, the second takes that last
  // patch away and so empties it.
  Open();
  ClickRow(RowOf(kRoomy));
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  Open(QStringLiteral("OWN-2"));
  const QString before = ProjectFixture::Scalar(QStringLiteral("select count(*) from 合同"));
  ClickRow(RowOf(kRoomy));
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  EXPECT_EQ(CertificateOf(QStringLiteral("OWN-2")), kRoomy);
  // R-1, the first patch and OWN-2.
  EXPECT_EQ(PatchesOn(kRoomy), 3);
  EXPECT_FALSE(Exists(kOwn));
  // SetUp made seven, the other household's included; exactly one is gone.
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林权证")), QStringLiteral("6"));
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 合同")), before);
}

// The move out of an issued certificate that leaves it empty asks first,
// naming the certificate; No leaves the patch where it was.
TEST_F(frmLQZChangeWindow, MovingTheLastPatchOfAnIssuedCertificateAsksFirst) {
  // The number in brackets is the one SetUp gave the issued certificate. I-1 is its only patch, so
  // moving it empties the certificate.
  const QString ask = QStringLiteral(
      "林权证[2024_3]已发证,该小班是其最后一个小班,转移后林权证随之删除,其林权证字号仍保留在中心库中。"
      "确定要转移吗？");
  // No has to come first: Yes deletes the issued certificate, after which I-1 would no longer
  // start from it.
  for (const int answer : {vb::vbNo, vb::vbYes}) {
    SCOPED_TRACE(answer);
    Open(QStringLiteral("I-1"));
    ClickRow(RowOf(kRoomy));
    ASSERT_EQ(Checked(), 1);
    {
      // Lives only around the press, so its one answer is used for this question and not for one
      // asked by the next Open.
      ScriptedResponder responder;
      responder.Msg(answer, ask);
      QTest::mouseClick(Window().Command1, Qt::LeftButton);
      ASSERT_EQ(responder.Prompts().size(), 1u);
      EXPECT_EQ(responder.Prompts().front().title, QStringLiteral("选择"));
    }
    // The link, the former certificate and the window must agree: after Yes all three change,
    // after No none does.
    const bool moved = answer == vb::vbYes;
    EXPECT_EQ(CertificateOf(QStringLiteral("I-1")), moved ? kRoomy : kIssued);
    EXPECT_EQ(Exists(kIssued), !moved);
    EXPECT_EQ(Window().isVisible(), !moved);
  }
}

TEST_F(frmLQZChangeWindow, APatchInNoHouseholdOffersNothingAndALinkWithoutCertificateDeletesNothing) {
  // No link row exists for this patch, so no household is found to list certificates of; the
  // apostrophe goes through that lookup too.
  Open(QStringLiteral("NOBODY'S"));
  EXPECT_EQ(Window().ListView1->ListItems().Count(), 0);
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  EXPECT_TRUE(Window().isVisible());

  // Linked to the household but given no certificate.
  ASSERT_TRUE(ProjectFixture::Link(kHousehold, QStringLiteral("LOOSE"), 99));
  Open(QStringLiteral("LOOSE"));
  EXPECT_EQ(Window().CurrentCertificate(), QString());
  ClickRow(RowOf(kRoomy));
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  EXPECT_EQ(CertificateOf(QStringLiteral("LOOSE")), kRoomy);
  // With no former certificate there is nothing to empty, so the seven of SetUp are all still
  // there.
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 林权证")), QStringLiteral("7"));
}

TEST_F(frmLQZChangeWindow, TheHeadAndAnUnknownRoleMayLookButNotMove) {
  // One role the program knows but does not let move, and one it does not know.
  for (const char* role : {"负责人", "访客"}) {
    SCOPED_TRACE(role);
    UserContextScope scope(QString::fromUtf8(role), QStringLiteral("150102"), QStringLiteral("县"));
    Open();
    EXPECT_EQ(Window().ListView1->ListItems().Count(), 6);
    EXPECT_FALSE(Window().Command1->isEnabled());
    ClickRow(RowOf(kRoomy));
    // Choosing a target is allowed, so the refusal below comes from the role and not from a
    // missing tick.
    EXPECT_EQ(Checked(), 1);
    // The handler refuses too, whatever the button's state.
    Window().Command1_Click();
    EXPECT_EQ(Status(), QStringLiteral("提示:当前用户角色无权进行此操作！"));
    // The move itself checks the role as well, so calling it without the window gets the same
    // refusal as its return value.
    EXPECT_EQ(frmLQZChange::MovePatch(kPatch, kRoomy), QStringLiteral("提示:当前用户角色无权进行此操作！"));
    EXPECT_EQ(CertificateOf(kPatch), kOwn);
    EXPECT_TRUE(Window().isVisible());
  }
}

TEST_F(frmLQZChangeWindow, AMoveThatFailsHalfWayIsRolledBackAndReportedAsAFailure) {
  // The link row moves, then the emptied certificate cannot be deleted.
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("update 林户图斑 set 林权证编号=%1 where 图斑编号='OWN-2'").arg(Q(kRoomy))));
  // OWN-2 was put on the roomy certificate just above, so the patch to move is the last on its own
  // certificate and the move has to delete that row. The trigger aborts this delete, after the
  // link has already been changed.
  ASSERT_TRUE(
      ProjectFixture::Exec(QStringLiteral("create trigger 拒删 before delete on 林权证 begin select "
                                          "raise(abort, '拒删'); end")));
  ScriptedResponder responder;
  Open();
  ClickRow(RowOf(kRoomy));
  ASSERT_EQ(Checked(), 1);
  responder.Msg(vb::vbOK);  // the provider's error
  QTest::mouseClick(Window().Command1, Qt::LeftButton);
  EXPECT_EQ(responder.Prompts().back().title, QStringLiteral("错误信息"));
  EXPECT_EQ(Status(), QStringLiteral("提示:转移失败！"));
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(CertificateOf(kPatch), kOwn);  // the link is back where it was
  EXPECT_TRUE(Exists(kOwn));
  // R-1 and OWN-2; three would mean that the half-done move was kept.
  EXPECT_EQ(PatchesOn(kRoomy), 2);
}

// A ticked target not moved into yet is an edit: each way out asks
// "是否放弃修改？"; 否 keeps the window and the tick (a reload on the next
// activation too), 是 lets it go and nothing moves.
TEST_F(frmLQZChangeWindow, ATickedTargetAsksBeforeTheWindowIsLeft) {
  // One entry for each way out. The first three hide the window; with refills set the window stays
  // and is filled for another patch, which would lose the tick just the same.
  const struct {
    const char* name;
    std::function<void()> leave;
    bool refills;
  } ways[] = {
      {"返回", [] { QTest::mouseClick(Window().Command2, Qt::LeftButton); }, false},
      {"close box", [] { Window().close(); }, false},
      {"Alt+F4", [] { QTest::keyClick(&Window(), Qt::Key_F4, Qt::AltModifier); }, false},
      {"another patch", [] { frmLQZChange::ShowFor(nullptr, QStringLiteral("OWN-2")); }, true},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    Open();
    ClickRow(RowOf(kRoomy));
    ASSERT_EQ(Checked(), 1);
    {
      ScriptedResponder no;
      no.Msg(vb::vbNo, UnsavedEdits::Question());
      w.leave();
    }
    EXPECT_TRUE(Window().isVisible());
    // Matters most for the last way: after No the window must not already have turned to OWN-2.
    EXPECT_EQ(Window().SelectID, kPatch);
    Window().Form_Activate();  // back from the question: the list is read again
    EXPECT_EQ(Checked(), 1);
    {
      // The same way out is tried again with the tick still set, so the question has to come a
      // second time.
      ScriptedResponder yes;
      yes.Msg(vb::vbYes, UnsavedEdits::Question());
      w.leave();
    }
    if (w.refills) EXPECT_EQ(Window().SelectID, QStringLiteral("OWN-2"));
    else EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(CertificateOf(kPatch), kOwn);
    // The last way leaves the window open on OWN-2; closing it here gives each pass the same
    // start.
    testing_support::CloseGivingUpEdits(&Window());
  }
}
