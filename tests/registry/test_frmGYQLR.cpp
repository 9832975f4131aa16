// The co-owner window driven as a clerk and a head would use it, on a
// project made in code: co-owners are added, changed and deleted on the
// patch shown; no share goes beyond what remains of the patch's area; the
// names of the household's other co-owners fill in their numbers; a second
// opening for another patch writes only there; the editor that opened the
// window is told when it closes; a head only looks.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "data/UserContext.h"
#include "foundation/VBNormal.h"
#include "registry/frmGYQLR.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

// Stands in for the patch attribute editor: counts the calls of the slot
// that rebuilds its co-owner summary.
class SummaryOwner : public QWidget {
  Q_OBJECT
 public:
  int calls = 0;
 public Q_SLOTS:
  void Command10_Click() { ++calls; }
};

namespace {

const QString kVillage = QStringLiteral("1501020101");
const QString kHousehold = QStringLiteral("户'甲");
const QString kPatch = QStringLiteral("斑'一");     // 面积 12.4: 12 亩 in whole
const QString kSibling = QStringLiteral("斑'二");   // the household's other patch, 面积 30
const QString kStranger = QStringLiteral("斑'三");  // a patch of another household

class frmGYQLRWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    mRole = myUserRole();
    myUserRole() = QStringLiteral("经办人");
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHousehold, kVillage, QStringLiteral("张三")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("户乙"), kVillage, QStringLiteral("李四")));
    ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, kPatch, 1, kVillage, QStringLiteral("集体"),
                                         QStringLiteral("个体")));
    ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, kSibling, 2, kVillage, QStringLiteral("集体"),
                                         QStringLiteral("个体")));
    ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("户乙"), kStranger, 1, kVillage,
                                         QStringLiteral("集体"), QStringLiteral("个体")));
    SetArea(kPatch, QStringLiteral("12.4"));
    SetArea(kSibling, QStringLiteral("30"));
    SetArea(kStranger, QStringLiteral("8"));
  }
  void TearDown() override {
    testing_support::CloseGivingUpEdits(frmGYQLR::Instance());
    myUserRole() = mRole;
  }

  static void SetArea(const QString& patch, const QString& area) {
    ASSERT_TRUE(myDbProject().Query(QStringLiteral("update 图斑 set 面积=? where 编号=?"),
                                    QVariantList{area.toDouble(), patch}, false));
  }
  static void Store(const QString& id, const QString& patch, const QString& name, const QString& idCard,
                    const QString& card, const QString& share) {
    ASSERT_TRUE(myDbProject().Query(
        QStringLiteral("insert into 共有权利人 (编号,图斑编号,户主姓名,身份证号,一卡通号,占有面积) "
                       "values (?,?,?,?,?,?)"),
        QVariantList{id, patch, name, idCard, card, share}, false));
  }
  // The co-owners of `patch` as "name/ID/card/share", ordered by name.
  static QStringList Rows(const QString& patch) {
    QStringList out;
    ado::Recordset rs;
    if (!myDbProject().Query(QStringLiteral("select 户主姓名,身份证号,一卡通号,占有面积 from 共有权利人 "
                                            "where 图斑编号=? order by 户主姓名"),
                             QVariantList{patch}, rs, false))
      return {QStringLiteral("<query failed>")};
    const VBNormal& n = myVBNormal();
    for (; !rs.Eof(); rs.MoveNext())
      out << QStringList{n.FieldValue(rs.Fields(0)), n.FieldValue(rs.Fields(1)), n.FieldValue(rs.Fields(2)),
                         n.FieldValue(rs.Fields(3))}
                 .join(u'/');
    return out;
  }

  static frmGYQLR& Window() { return *frmGYQLR::Instance(); }
  static void ClickRow(int row) {
    QTreeView* view = Window().ListView1->View();
    Window().ListView1->Refresh();
    const QRect r = view->visualRect(view->model()->index(row - 1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }
  static int RowOf(const QString& name) {
    for (int i = 1; i <= Window().ListView1->ListItems().Count(); ++i)
      if (Window().ListView1->CellText(i, 0) == name) return i;
    return 0;
  }
  static void Fill(const QString& name, const QString& idCard, const QString& card, const QString& share) {
    Window().cboName->setEditText(name);
    Window().txtID->setText(idCard);
    Window().txtCard->setText(card);
    Window().txtShare->setText(share);
  }
  static void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  static QString Caption() { return Window().windowTitle(); }

  ProjectFixture project;

 private:
  QString mRole;
};

TEST_F(frmGYQLRWindow, ClerkAddsModifiesAndDeletesTheCoOwnersOfThePatch) {
  ScriptedResponder responder;
  SummaryOwner owner;
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kPatch, &owner);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
  EXPECT_EQ(Caption(), QStringLiteral("共有权利人[总面积=12,剩余面积=12]"));
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:--"));
  EXPECT_EQ(Window().ListView1->ListItems().Count(), 0);

  Fill(QStringLiteral("王'五"), QStringLiteral("152301"), QStringLiteral("62170001"), QStringLiteral("4"));
  Click(Window().cmdAdd);
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:添加成功!"));
  Fill(QStringLiteral("赵六"), QString(), QString(), QStringLiteral("2.5"));
  Click(Window().cmdAdd);
  EXPECT_EQ(Rows(kPatch), (QStringList{QStringLiteral("王'五/152301/62170001/4"), QStringLiteral("赵六///2.5")}));
  EXPECT_EQ(Caption(), QStringLiteral("共有权利人[总面积=12,剩余面积=5.5]"));
  // After a save the boxes are empty and no row is current.
  EXPECT_TRUE(Window().CurrentID().isEmpty());
  EXPECT_TRUE(Window().cboName->currentText().isEmpty());
  EXPECT_TRUE(Window().txtShare->text().isEmpty());

  // A click fills the boxes from the row and makes it the one acted on.
  ClickRow(RowOf(QStringLiteral("王'五")));
  EXPECT_TRUE(Window().ListView1->ListItems().Item(RowOf(QStringLiteral("王'五"))).Checked());
  EXPECT_EQ(Window().cboName->currentText(), QStringLiteral("王'五"));
  EXPECT_EQ(Window().txtID->text(), QStringLiteral("152301"));
  EXPECT_EQ(Window().txtCard->text(), QStringLiteral("62170001"));
  EXPECT_EQ(Window().txtShare->text(), QStringLiteral("4"));
  Window().txtCard->setText(QStringLiteral("62170009"));
  Window().txtShare->setText(QStringLiteral("3"));
  Click(Window().cmdModify);
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:修改成功!"));
  EXPECT_EQ(Rows(kPatch), (QStringList{QStringLiteral("王'五/152301/62170009/3"), QStringLiteral("赵六///2.5")}));
  EXPECT_EQ(Caption(), QStringLiteral("共有权利人[总面积=12,剩余面积=6.5]"));

  const QString shotDir = QDir::currentPath() + QStringLiteral("/screenshots");
  QDir().mkpath(shotDir);
  ClickRow(RowOf(QStringLiteral("赵六")));
  EXPECT_TRUE(Window().grab().save(shotDir + QStringLiteral("/frmGYQLR.png")));

  // Delete asks; No keeps the row.
  responder.Msg(vb::vbNo, QStringLiteral("确定要删除选择的记录吗？"));
  Click(Window().cmdDelete);
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:修改失败!"));
  EXPECT_EQ(Rows(kPatch).size(), 2);
  responder.Msg(vb::vbYes, QStringLiteral("确定要删除选择的记录吗？"));
  Click(Window().cmdDelete);
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:修改成功!"));
  EXPECT_EQ(Rows(kPatch), QStringList{QStringLiteral("王'五/152301/62170009/3")});

  // Modify and delete need a current row; add needs a name and a share.
  responder.Msg(vb::vbOK, QStringLiteral("请选择修改的记录!"));
  Click(Window().cmdModify);
  responder.Msg(vb::vbOK, QStringLiteral("请选择删除的记录!"));
  Click(Window().cmdDelete);
  Fill(QString(), QString(), QString(), QStringLiteral("1"));
  responder.Msg(vb::vbOK, QStringLiteral("请填写户主姓名！"));
  Click(Window().cmdAdd);
  Fill(QStringLiteral("孙七"), QString(), QString(), QString());
  responder.Msg(vb::vbOK, QStringLiteral("请填写占有面积！"));
  Click(Window().cmdAdd);
  EXPECT_EQ(Window().cboName->currentText(), QStringLiteral("孙七"));  // a refusal keeps what was typed
  EXPECT_EQ(Rows(kPatch).size(), 1);
  EXPECT_EQ(responder.Pending(), 0u);
  for (const auto& p : responder.Prompts()) EXPECT_EQ(p.title, (p.buttons & 7) == vb::vbYesNo ? "选择" : "提示");
}

// What remains of the area is the whole 亩 of the patch less the shares
// already recorded (at their full value); in a modify the co-owner's own
// share does not count against it.
TEST_F(frmGYQLRWindow, NoShareGoesBeyondWhatRemainsOfTheArea) {
  struct Case {
    const char* rule;
    const char* stored;  // 王五's stored share ("" for no co-owner yet)
    bool modify;         // change 王五 rather than add 赵六
    const char* share;
    bool accepted;
  } cases[] = {
      {"exactly the remainder is accepted", "5", false, "7", true},
      {"just over the remainder is refused", "5", false, "7.01", false},
      {"a stored decimal share counts in full", "2.5", false, "9.6", false},
      {"a stored 2.5 leaves 9.5", "2.5", false, "9.5", true},
      {"a stored share with a unit counts by its number", "3亩", false, "9", true},
      {"the whole area on an empty patch", "", false, "12", true},
      {"a modify may raise one's own share to the whole area", "5", true, "12", true},
      {"but not beyond it", "5", true, "12.5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ProjectFixture::Exec(QStringLiteral("delete from 共有权利人"));
    if (*c.stored) Store(QStringLiteral("王"), kPatch, QStringLiteral("王五"), QString(), QString(), c.stored);
    ScriptedResponder responder;
    testing_support::GiveUpEdits(frmGYQLR::Instance());
    frmGYQLR::ShowFor(nullptr, kPatch, nullptr);
    if (c.modify) {
      ClickRow(RowOf(QStringLiteral("王五")));
      Window().txtShare->setText(QString::fromUtf8(c.share));
    } else {
      Fill(QStringLiteral("赵六"), QString(), QString(), QString::fromUtf8(c.share));
    }
    if (!c.accepted) responder.Msg(vb::vbOK, QStringLiteral("占有面积超出剩余面积！"));
    Click(c.modify ? Window().cmdModify : Window().cmdAdd);
    const QString expected = QString::fromUtf8(c.accepted ? c.share : c.stored);
    if (c.modify) {
      EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 占有面积 from 共有权利人 where 编号='王'")),
                expected);
    } else {
      EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select count(*) from 共有权利人 where 户主姓名='赵六'")),
                c.accepted ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (c.accepted) {
      EXPECT_TRUE(Window().lblStatus->text().endsWith(QStringLiteral("成功!")));
    }
    EXPECT_EQ(responder.Pending(), 0u);
  }
  // A patch with no area, or no patch row, opens with a total of 0: only a
  // share of 0 fits.
  ProjectFixture::Exec(QStringLiteral("delete from 共有权利人"));
  ProjectFixture::Exec(QStringLiteral("update 图斑 set 面积=null where 编号='斑''二'"));
  for (const QString& patch : {kSibling, QStringLiteral("无此斑")}) {
    ScriptedResponder responder;
    testing_support::GiveUpEdits(frmGYQLR::Instance());
    frmGYQLR::ShowFor(nullptr, patch, nullptr);
    EXPECT_EQ(Caption(), QStringLiteral("共有权利人[总面积=0,剩余面积=0]"));
    Fill(QStringLiteral("赵六"), QString(), QString(), QStringLiteral("0"));
    Click(Window().cmdAdd);
    EXPECT_EQ(Rows(patch), QStringList{QStringLiteral("赵六///0")});
  }
  // "剩余" offers what remains.
  ProjectFixture::Exec(QStringLiteral("delete from 共有权利人"));
  Store(QStringLiteral("王"), kPatch, QStringLiteral("王五"), QString(), QString(), QStringLiteral("4.5"));
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kPatch, nullptr);
  Click(Window().cmdRemain);
  EXPECT_EQ(Window().txtShare->text(), QStringLiteral("7.5"));
}

TEST_F(frmGYQLRWindow, TheShareBoxHoldsOnlyANumber) {
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kPatch, nullptr);
  struct { const char* typed; const char* kept; } cases[] = {
      {"12a", "12"}, {"a5", "5"}, {"1.5a", "1"}, {"-3", "3"}, {"1e3", "1"}, {"1,000", "1"},
      {"亩", ""}, {"7.", "7."}, {"0.25", "0.25"},
  };
  for (const auto& c : cases) {
    Window().txtShare->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(Window().txtShare->text(), QString::fromUtf8(c.kept)) << c.typed;
  }
}

TEST_F(frmGYQLRWindow, TheSameIDCardTwiceOnOnePatchIsRefused) {
  Store(QStringLiteral("王"), kPatch, QStringLiteral("王五"), QStringLiteral("152301"), QString(), QStringLiteral("1"));
  Store(QStringLiteral("钱"), kPatch, QStringLiteral("钱八"), QString(), QString(), QStringLiteral("1"));
  ScriptedResponder responder;
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kPatch, nullptr);
  Fill(QStringLiteral("赵六"), QStringLiteral("152301"), QString(), QStringLiteral("1"));
  responder.Msg(vb::vbOK, QStringLiteral("该林户已经被添加!"));
  Click(Window().cmdAdd);
  EXPECT_EQ(Rows(kPatch).size(), 2);
  // Giving 钱八 王五's number is refused too; keeping one's own is not. The
  // refused values typed are given up when another row is picked.
  responder.Msg(vb::vbYes, UnsavedEdits::Question());
  ClickRow(RowOf(QStringLiteral("钱八")));
  Window().txtID->setText(QStringLiteral("152301"));
  responder.Msg(vb::vbOK, QStringLiteral("该林户已经被添加!"));
  Click(Window().cmdModify);
  responder.Msg(vb::vbYes, UnsavedEdits::Question());
  ClickRow(RowOf(QStringLiteral("王五")));
  Window().txtCard->setText(QStringLiteral("62170002"));
  Click(Window().cmdModify);
  EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:修改成功!"));
  // An empty number is never a duplicate; the same number on another patch is accepted.
  Fill(QStringLiteral("赵六"), QString(), QString(), QStringLiteral("1"));
  Click(Window().cmdAdd);
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kSibling, nullptr);
  Fill(QStringLiteral("赵六"), QStringLiteral("152301"), QString(), QStringLiteral("1"));
  Click(Window().cmdAdd);
  EXPECT_EQ(Rows(kPatch).size(), 3);
  EXPECT_EQ(Rows(kSibling), QStringList{QStringLiteral("赵六/152301//1")});
  EXPECT_EQ(responder.Pending(), 0u);
}

// The name box offers the co-owners of every patch of the household; a
// choice fills in that person's numbers and leaves the share alone.
TEST_F(frmGYQLRWindow, QuickEntryFromTheHouseholdsOtherPatches) {
  Store(QStringLiteral("王"), kSibling, QStringLiteral("王五"), QStringLiteral("152301"), QStringLiteral("62170001"),
        QStringLiteral("10"));
  Store(QStringLiteral("外"), kStranger, QStringLiteral("外人"), QStringLiteral("999"), QString(), QStringLiteral("1"));
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kPatch, nullptr);
  ASSERT_EQ(Window().cboName->count(), 1);  // not the other household's co-owner
  Window().txtShare->setText(QStringLiteral("2"));
  QComboBox* box = Window().cboName;
  box->setCurrentIndex(0);
  Q_EMIT box->activated(0);
  EXPECT_EQ(box->currentText(), QStringLiteral("王五"));
  EXPECT_EQ(Window().txtID->text(), QStringLiteral("152301"));
  EXPECT_EQ(Window().txtCard->text(), QStringLiteral("62170001"));
  EXPECT_EQ(Window().txtShare->text(), QStringLiteral("2"));
  Click(Window().cmdAdd);
  EXPECT_EQ(Rows(kPatch), QStringList{QStringLiteral("王五/152301/62170001/2")});
  EXPECT_EQ(Rows(kSibling), QStringList{QStringLiteral("王五/152301/62170001/10")});

  // A patch of no household lists no names, and still takes co-owners.
  ProjectFixture::Exec(QStringLiteral("insert into 图斑 (编号,面积) values ('孤斑',5)"));
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, QStringLiteral("孤斑"), nullptr);
  EXPECT_EQ(Window().cboName->count(), 0);
  Fill(QStringLiteral("赵六"), QString(), QString(), QStringLiteral("5"));
  Click(Window().cmdAdd);
  EXPECT_EQ(Rows(QStringLiteral("孤斑")), QStringList{QStringLiteral("赵六///5")});
}

// Opened again for another patch while it is open, the window shows that
// patch only: nothing selected or typed for the first reaches it, and the
// first patch keeps its rows.
TEST_F(frmGYQLRWindow, ASecondOpeningForAnotherPatchWritesToThatPatch) {
  Store(QStringLiteral("王"), kPatch, QStringLiteral("王五"), QString(), QString(), QStringLiteral("10"));
  SummaryOwner first, second;
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kPatch, &first);
  ClickRow(1);
  ASSERT_EQ(Window().CurrentID(), QStringLiteral("王"));

  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kSibling, &second);
  EXPECT_EQ(first.calls, 1);  // the editor left behind rebuilds its summary
  EXPECT_EQ(Window().ShownPatch(), kSibling);
  EXPECT_TRUE(Window().CurrentID().isEmpty());
  EXPECT_EQ(Window().ListView1->ListItems().Count(), 0);
  EXPECT_EQ(Caption(), QStringLiteral("共有权利人[总面积=30,剩余面积=30]"));
  ScriptedResponder responder;
  responder.Msg(vb::vbOK, QStringLiteral("请选择修改的记录!"));
  Click(Window().cmdModify);
  Fill(QStringLiteral("赵六"), QString(), QString(), QStringLiteral("20"));
  Click(Window().cmdAdd);
  EXPECT_EQ(Rows(kSibling), QStringList{QStringLiteral("赵六///20")});
  EXPECT_EQ(Rows(kPatch), QStringList{QStringLiteral("王五///10")});

  // The buttons act on the patch shown, whatever SelectID says meanwhile.
  Window().SelectID = kPatch;
  ClickRow(1);
  Window().txtShare->setText(QStringLiteral("25"));
  Click(Window().cmdModify);
  EXPECT_EQ(Rows(kSibling), QStringList{QStringLiteral("赵六///25")});
  EXPECT_EQ(Rows(kPatch), QStringList{QStringLiteral("王五///10")});

  testing_support::CloseGivingUpEdits(&Window());
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
}

TEST_F(frmGYQLRWindow, ClosingTellsTheOwnerAndSkipsADestroyedOne) {
  SummaryOwner owner;
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kPatch, &owner);
  Click(Window().cmdReturn);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(owner.calls, 1);
  // Reopened by the same editor and closed by the close box: told again, once.
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kPatch, &owner);
  EXPECT_EQ(owner.calls, 1);
  testing_support::CloseGivingUpEdits(&Window());
  EXPECT_EQ(owner.calls, 2);

  auto* gone = new SummaryOwner;
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kPatch, gone);
  delete gone;
  EXPECT_TRUE(Window().OwnerForm.isNull());
  testing_support::CloseGivingUpEdits(&Window());  // nothing to tell, nothing breaks
  EXPECT_FALSE(Window().isVisible());
  // An owner without the slot is passed over as well.
  QWidget plain;
  testing_support::GiveUpEdits(frmGYQLR::Instance());
  frmGYQLR::ShowFor(nullptr, kPatch, &plain);
  testing_support::CloseGivingUpEdits(&Window());
  EXPECT_FALSE(Window().isVisible());
}

// Co-owners are patch data: a head, or a role the program does not know,
// sees them and every changing button is shut; the handlers refuse too.
TEST_F(frmGYQLRWindow, OnlyAClerkChangesCoOwners) {
  Store(QStringLiteral("王"), kPatch, QStringLiteral("王五"), QString(), QString(), QStringLiteral("4"));
  for (const QString& role : {QStringLiteral("负责人"), QString(), QStringLiteral("访客")}) {
    SCOPED_TRACE(role.toStdString());
    myUserRole() = role;
    ScriptedResponder responder;  // any message box fails the test
    testing_support::GiveUpEdits(frmGYQLR::Instance());
    frmGYQLR::ShowFor(nullptr, kPatch, nullptr);
    for (QPushButton* b : {Window().cmdAdd, Window().cmdModify, Window().cmdDelete})
      EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(Window().cmdReturn->isEnabled());
    EXPECT_EQ(Window().ListView1->ListItems().Count(), 1);
    ClickRow(1);
    EXPECT_EQ(Window().txtShare->text(), QStringLiteral("4"));
    Window().txtShare->setText(QStringLiteral("1"));
    Window().Modify();
    EXPECT_EQ(Window().lblStatus->text(), QStringLiteral("提示:当前用户角色无权进行此操作！"));
    Window().Delete();
    Fill(QStringLiteral("赵六"), QString(), QString(), QStringLiteral("1"));
    Window().Add();
    EXPECT_EQ(Rows(kPatch), QStringList{QStringLiteral("王五///4")});
  }
}

}  // namespace

#include "test_frmGYQLR.moc"
