// The certificate status commands of the page bands and the approval, run
// as a user clicks them: a certificate's whole life from the application to
// its cancellation and back, each command's values and reloads, the role
// each command needs, trees that are out of date, and an approval that
// stops or is refused.

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <memory>

#include "data/Roles.h"
#include "app/WindowRegistry.h"
#include "app/frmMain.h"
#include "data/ParameterStores.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/bar/ActiveBar.h"
#include "platform/bar/Band.h"
#include "platform/bar/Tool.h"
#include "platform/ctl/TreeView.h"
#include "platform/vb/App.h"
#include "registry/mFunction.h"
#include "registry/mFunctionCentral.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SettingsOverride.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

const QString kCounty = QStringLiteral("150102");
const QString kVillage = QStringLiteral("1501020101");
const QString kClerk = QStringLiteral("经办人");
const QString kHead = QStringLiteral("负责人");
const QString kClerkName = QStringLiteral("王'经办");
const QString kHeadName = QStringLiteral("李负责");
const QString kPassword = QStringLiteral("审批 密码");
const QString kPasswordPrompt = QStringLiteral("请输入管理密码:");
const QString kNoNumber = QStringLiteral("网络连接失败,无法新获取林权证号！");

QString Q(const QString& s) { return ProjectFixture::Q(s); }
QString Today() { return QDate::currentDate().toString(Qt::ISODate); }

// A certificate's row: 状态 | 林权证字号 | 经办人 | 经办人日期 | 负责人 |
// 负责人日期 | 印刷编号, dates as yyyy-MM-dd, Null as "-".
QString Row(const QString& id) {
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 状态,林权证字号,经办人,经办人日期,负责人,负责人日期,"
                                          "印刷编号 from 林权证 where 编号=?"),
                           QVariantList{id}, rs, false) ||
      rs.Eof())
    return QStringLiteral("<none>");
  QStringList out;
  for (int i = 0; i < 7; ++i) {
    const QVariant v = rs.Fields(i).Value();
    if (v.isNull())
      out << QStringLiteral("-");
    else if (i == 3 || i == 5)
      out << v.toDateTime().date().toString(Qt::ISODate);
    else
      out << v.toString();
  }
  return out.join(QStringLiteral(" | "));
}

// The central numbers of the county as "Code SystemID".
QStringList Cards() {
  QStringList out;
  ado::Recordset rs = myDbWeb().QueryR(
      QStringLiteral("select Code,SystemID from qovantrel.Forest_Card where UnitID=") +
          Q(kCounty) + QStringLiteral(" order by Code"),
      true);
  for (; !rs.IsNothing() && !rs.Eof(); rs.MoveNext())
    out << rs.Fields(0).Value().toString() + QLatin1Char(' ') + rs.Fields(1).Value().toString();
  return out;
}

// A project with the embedded central database of the county, and the main
// window over six trees of the test.
class StatusCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage, QStringLiteral("一村")));
    myUnitCode() = kCounty;
    myUnitName() = QStringLiteral("示例旗");
    myDbWeb().CloseDataBase();
    QFile::remove(vb::App::Path() + QStringLiteral("/Central.db"));
    SetWebDBLink();
    SetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2009"));
    ASSERT_TRUE(mFunction::SetManagementPassword(kPassword));
    main = std::make_unique<frmMain>();
    ctl::TreeView** members[] = {&main->TreeView1, &main->TreeView2, &main->TreeView3,
                                 &main->TreeView4, &main->TreeView5, &main->TreeView6};
    for (int i = 0; i < 6; ++i) {
      *members[i] = &trees[i];
      trees[i].SetCheckboxes(i > 0);
    }
  }
  void TearDown() override {
    // The stand-in print window gives the real one back.
    if (mPrintWindow)
      WindowRegistry::Register(QStringLiteral("frmPrintLQZ"), mPrintWindow);
    else
      WindowRegistry::Unregister(QStringLiteral("frmPrintLQZ"));
    WindowRegistry::Unregister(QStringLiteral("frmFileSQ"));
    main.reset();
    myDbWeb().CloseDataBase();
    for (QString* s : {&myUnitCode(), &myUnitName(), &myUserName(), &myUserRole()}) s->clear();
  }

  void As(const QString& role, const QString& name) {
    myUserRole() = role;
    myUserName() = name;
  }
  // A certificate `id` in `state` of household `household` with one patch
  // per 林地权属 given (a tree lists it once per 林地权属).
  static void AddCertificate(const QString& id, const QString& state,
                             const QStringList& lands = {QStringLiteral("集体")},
                             const QString& household = QStringLiteral("H1")) {
    ProjectFixture::AddHousehold(household, kVillage, QStringLiteral("张三"));
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("insert into 林权证 (编号,状态,林权证字号,印刷编号,负责人) values "
                       "(%1,%2,'2009_5','P0001','旧负责')")
            .arg(Q(id), Q(state))));
    int n = 0;
    for (const QString& land : lands) {
      const QString patch = id + QStringLiteral("-") + QString::number(++n);
      ASSERT_TRUE(ProjectFixture::AddPatch(household, patch, n, kVillage, land, land));
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("update 林户图斑 set 林权证编号=%1 where 图斑编号=%2").arg(Q(id), Q(patch))));
    }
  }
  void LoadAll() {
    main->LoadTreeView2(false);
    main->LoadTreeView3(false);
    main->LoadTreeView4(false);
    main->LoadTreeView5(false);
    main->LoadTreeView6(false);
  }
  // The pages whose tree lists the certificate.
  QString ListedIn(const QString& id) {
    const char* const pages[] = {"申请", "待审批", "待打印", "正常", "注销"};
    QStringList out;
    for (int t = 2; t <= 6; ++t)
      if (!trees[t - 1].Nodes().ItemsByTag(id).isEmpty()) out << QString::fromUtf8(pages[t - 2]);
    return out.join(QLatin1Char(','));
  }
  // The five page captions.
  QString Captions() {
    QStringList out;
    for (const char* page : {"申请", "待审批", "待打印", "正常", "注销"})
      out << main->ActiveBar31->Bands(QStringLiteral("导航栏"))
                 ->ChildBands(QString::fromUtf8(page))
                 ->Caption();
    return out.join(QLatin1Char(' '));
  }
  // The user ticks every node of the certificate in tree `tree` (2 … 6).
  void Tick(int tree, const QString& id) {
    const QList<ctl::Node> nodes = trees[tree - 1].Nodes().ItemsByTag(id);
    ASSERT_FALSE(nodes.isEmpty()) << id.toStdString() << " not in tree " << tree;
    for (const ctl::Node& n : nodes) n.SetChecked(true);
  }
  // The user clicks tool `name` of the page band `band`.
  void Click(const char* band, const char* name) {
    bar::Band* b = main->ActiveBar31->Bands(QString::fromUtf8(band));
    ASSERT_NE(b, nullptr) << band;
    bar::Tool* tool = b->Tools(QString::fromUtf8(name));
    ASSERT_NE(tool, nullptr) << name;
    main->ActiveBar31_ToolClick(tool);
  }
  // The same, answering Yes to the command's question and nothing more.
  void ClickYes(const char* band, const char* name, const char* question) {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QString::fromUtf8(question));
    Click(band, name);
  }

  ProjectFixture project;
  ctl::TreeView trees[6];
  std::unique_ptr<frmMain> main;
  WindowRegistry::Factory mPrintWindow = WindowRegistry::Registered(QStringLiteral("frmPrintLQZ"));
};

// What the print window does to the status, in short: every page of a
// booklet printed turns the certificate "正常" with the booklet's serial
// number (the window itself is tested with the documents).
void RegisterFakePrintWindow(QStringList* opened) {
  WindowRegistry::Register(QStringLiteral("frmPrintLQZ"), [opened](const WindowRequest& r) {
    *opened << r.SelectID;
    ProjectFixture::Exec(QStringLiteral("update 林权证 set 状态='正常',印刷编号='A000000001',"
                                        "发证日期=Date() where 编号=%1")
                             .arg(Q(r.SelectID)));
  });
}

TEST_F(StatusCommands, ACertificateGoesThroughItsLifeAsTheUsersClick) {
  // Applied: regrouping the household's patch makes the certificate.
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H1"), kVillage, QStringLiteral("张三")));
  ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P1"), 1, kVillage,
                                       QStringLiteral("集体"), QStringLiteral("集体")));
  mFunction::GroupHouseholdCertificates(QStringLiteral("H1"));
  const QString id = ProjectFixture::Scalar(
      QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号='P1'"));
  ASSERT_FALSE(id.isEmpty());
  LoadAll();
  EXPECT_EQ(Row(id), QStringLiteral("申请 | - | - | - | - | - | -"));
  EXPECT_EQ(ListedIn(id), QStringLiteral("申请"));
  EXPECT_EQ(Captions(), QStringLiteral("申请[1] 待审批[0] 待打印[0] 正常[0] 注销[0]"));

  // The clerk submits.
  As(kClerk, kClerkName);
  Tick(2, id);
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要提交选择的林权证吗？"));
    Click("申请栏", "提交");
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("选择"));
    EXPECT_EQ(box.Prompts()[0].buttons, vb::vbYesNo | vb::vbChangesStored | vb::vbDefaultButton2);
  }
  const QString submitted = QStringLiteral("待审批 | - | ") + kClerkName + " | " + Today();
  EXPECT_EQ(Row(id), submitted + QStringLiteral(" | - | - | -"));
  EXPECT_EQ(ListedIn(id), QStringLiteral("待审批"));
  EXPECT_EQ(Captions(), QStringLiteral("申请[0] 待审批[1] 待打印[0] 正常[0] 注销[0]"));

  // Neither the clerk nor an unknown role may approve.
  Tick(3, id);
  for (const QString& role : {kClerk, QStringLiteral("管理员")}) {
    As(role, QStringLiteral("某人"));
    ScriptedResponder box;
    box.Msg(vb::vbOK, Roles::RefusalText());
    Click("待审批栏", "审批");
    EXPECT_EQ(Row(id), submitted + QStringLiteral(" | - | - | -")) << role.toStdString();
  }
  EXPECT_TRUE(Cards().isEmpty());

  // The head approves with the management password.
  As(kHead, kHeadName);
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要审批选择的林权证吗？")).Input(kPassword, kPasswordPrompt);
    Click("待审批栏", "审批");
  }
  // The row from the approval on: number and both signatures, then the serial.
  const auto signedRow = [&](const char* state, const char* serial) {
    return QString::fromUtf8(state) + QStringLiteral(" | 2009_1 | ") + kClerkName + " | " + Today() +
           " | " + kHeadName + " | " + Today() + " | " + QString::fromUtf8(serial);
  };
  EXPECT_EQ(Row(id), signedRow("待打印", "-"));
  EXPECT_EQ(Cards(), QStringList{QStringLiteral("1 ") + id});
  EXPECT_EQ(ListedIn(id), QStringLiteral("待打印"));
  EXPECT_EQ(Captions(), QStringLiteral("申请[0] 待审批[0] 待打印[1] 正常[0] 注销[0]"));

  // The clerk prints: the selected node must be the certificate.
  As(kClerk, kClerkName);
  QStringList printed;
  RegisterFakePrintWindow(&printed);
  const ctl::Node node = trees[3].Nodes().ItemsByTag(id).front();
  trees[3].SetSelectedItem(node.Parent());
  {
    ScriptedResponder box;
    box.Msg(vb::vbOK, QStringLiteral("请选择要打印的林权证！"));
    Click("待打印栏", "打印林权证");
    ASSERT_EQ(box.Prompts().size(), 1u);
    EXPECT_EQ(box.Prompts()[0].buttons, vb::vbInformation);
    EXPECT_EQ(box.Prompts()[0].title, QStringLiteral("提示"));
  }
  EXPECT_TRUE(printed.isEmpty());
  trees[3].SetSelectedItem(node);
  Click("待打印栏", "打印林权证");
  EXPECT_EQ(printed, QStringList{id});
  EXPECT_EQ(Row(id), signedRow("正常", "A000000001"));
  main->LoadTreeView1(true);  // 刷新列表
  EXPECT_EQ(ListedIn(id), QStringLiteral("正常"));
  EXPECT_EQ(Captions(), QStringLiteral("申请[0] 待审批[0] 待打印[0] 正常[1] 注销[0]"));

  // Cancelled, then restored: number, serial and signatures stay.
  Tick(5, id);
  ClickYes("正常栏", "注销", "确定要注销选择的林权证吗？");
  EXPECT_EQ(Row(id), signedRow("注销", "A000000001"));
  EXPECT_EQ(ListedIn(id), QStringLiteral("注销"));
  EXPECT_EQ(Captions(), QStringLiteral("申请[0] 待审批[0] 待打印[0] 正常[0] 注销[1]"));

  Tick(6, id);
  ClickYes("注销栏", "回复正常", "确定要回复正常选择的林权证吗？");
  EXPECT_EQ(Row(id), signedRow("正常", "A000000001"));
  EXPECT_EQ(ListedIn(id), QStringLiteral("正常"));
  EXPECT_EQ(Captions(), QStringLiteral("申请[0] 待审批[0] 待打印[0] 正常[1] 注销[0]"));
}

// Every command of the table: the values it writes, the trees it reloads,
// a certificate listed under two nodes changed once, and a certificate whose
// row left the page's status behind the tree left as it is, with one notice.
TEST_F(StatusCommands, EachCommandMovesTheCheckedCertificatesStillInItsPage) {
  const QString today = Today();
  const struct {
    const char* band;
    const char* name;
    int tree;
    const char* from;
    const char* question;
    QString role, name_;
    QString row;      // of the certificate moved
    const char* listed;
  } cases[] = {
      {"申请栏", "提交", 2, "申请", "确定要提交选择的林权证吗？", kClerk, kClerkName,
       "待审批 | 2009_5 | " + kClerkName + " | " + today + " | 旧负责 | - | P0001", "待审批"},
      {"待审批栏", "不审批", 3, "待审批", "确定要不审批选择的林权证吗？", kHead, kHeadName,
       "申请 | 2009_5 | - | - | " + kHeadName + " | " + today + " | P0001", "申请"},
      {"待打印栏", "重新审批", 4, "待打印", "确定要重新审批选择的林权证吗？", kClerk, kClerkName,
       "待审批 |  | - | - | 旧负责 | - | P0001", "待审批"},
      {"正常栏", "重新打印", 5, "正常", "确定要重新打印选择的林权证吗？", kClerk, kClerkName,
       "待打印 | 2009_5 | - | - | 旧负责 | - | P0001", "待打印"},
      {"正常栏", "重新申请", 5, "正常", "确定要重新申请选择的林权证吗？", kClerk, kClerkName,
       "申请 |  | - | - | 旧负责 | - | P0001", "申请"},
      {"正常栏", "注销", 5, "正常", "确定要注销选择的林权证吗？", kClerk, kClerkName,
       "注销 | 2009_5 | - | - | 旧负责 | - | P0001", "注销"},
      {"注销栏", "回复正常", 6, "注销", "确定要回复正常选择的林权证吗？", kClerk, kClerkName,
       "正常 | 2009_5 | - | - | 旧负责 | - | P0001", "正常"},
      {"注销栏", "删除记录", 6, "注销", "确定要删除选择的林权证记录吗？", kClerk, kClerkName,
       "删除 | 2009_5 | - | - | 旧负责 | - | P0001", ""},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString moved = QStringLiteral("M%1").arg(k), stale = QStringLiteral("S%1").arg(k++);
    const QString from = QString::fromUtf8(c.from);
    AddCertificate(moved, from, {QStringLiteral("集体"), QStringLiteral("国有")},
                   QStringLiteral("H") + moved);
    AddCertificate(stale, from, {QStringLiteral("集体")}, QStringLiteral("H") + stale);
    LoadAll();
    ASSERT_EQ(trees[c.tree - 1].Nodes().ItemsByTag(moved).size(), 2);
    Tick(c.tree, moved);
    Tick(c.tree, stale);
    // Another user moves the second one on meanwhile.
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("update 林权证 set 状态='正常x' where 编号=%1").arg(Q(stale))));
    const QString staleRow = Row(stale);

    As(c.role, c.name_);
    // Enter answers the declared question 否: the certificate stays as it is.
    const QString movedRow = Row(moved);
    {
      ScriptedResponder box;
      box.Enter(QString::fromUtf8(c.question));
      Click(c.band, c.name);
      ASSERT_EQ(box.Prompts().size(), 1u);
      EXPECT_TRUE(box.Prompts()[0].ChangesStored());
    }
    EXPECT_EQ(Row(moved), movedRow);
    {
      ScriptedResponder box;
      box.Msg(vb::vbYes, QString::fromUtf8(c.question))
          .Msg(vb::vbOK, QStringLiteral("有1个林权证的状态已被他人改变,这些林权证未改变,请刷新列表后查看。"));
      Click(c.band, c.name);
      ASSERT_EQ(box.Prompts().size(), 2u);
      EXPECT_EQ(box.Prompts()[1].title, QStringLiteral("提示"));
    }
    EXPECT_EQ(Row(moved), c.row);
    EXPECT_EQ(Row(stale), staleRow);
    EXPECT_EQ(ListedIn(moved), QString::fromUtf8(c.listed));
    // The page's own tree is reloaded: the stale one is gone from it too.
    EXPECT_EQ(ListedIn(stale), QString());
    ProjectFixture::Exec(QStringLiteral("delete from 林权证"));
  }
}

// The trees are reloaded after a command without losing the user's place:
// the page's tree selects and shows what was selected, or the household of a
// certificate that left it, and the tree the certificate went to selects it.
TEST_F(StatusCommands, AReloadedTreeKeepsThePlaceAndShowsTheMovedCertificate) {
  AddCertificate(QStringLiteral("A"), QStringLiteral("申请"), {QStringLiteral("集体")}, QStringLiteral("H1"));
  AddCertificate(QStringLiteral("B"), QStringLiteral("申请"), {QStringLiteral("国有")}, QStringLiteral("H1"));
  AddCertificate(QStringLiteral("C"), QStringLiteral("申请"), {QStringLiteral("集体")}, QStringLiteral("H2"));
  As(kClerk, kClerkName);
  LoadAll();
  const auto shown = [this](int tree) {
    const ctl::Node node = trees[tree - 1].SelectedItem();
    if (node.IsNothing()) return QStringLiteral("<none>");
    for (ctl::Node up = node.Parent(); !up.IsNothing(); up = up.Parent())
      if (!up.Expanded()) return node.Tag().toString() + QStringLiteral(" (hidden)");
    return node.Tag().toString();
  };
  // The clerk ticks A, which selects it, and submits it.
  Tick(2, QStringLiteral("A"));
  trees[1].Nodes().ItemsByTag(QStringLiteral("A")).front().SetSelected(true);
  ClickYes("申请栏", "提交", "确定要提交选择的林权证吗？");
  EXPECT_EQ(ListedIn(QStringLiteral("A")), QStringLiteral("待审批"));
  EXPECT_EQ(shown(2), QStringLiteral("H1"));
  EXPECT_EQ(shown(3), QStringLiteral("A"));

  // The head rejects it from 待审批: there the county is all that is left.
  As(kHead, kHeadName);
  ASSERT_NO_FATAL_FAILURE(Tick(3, QStringLiteral("A")));
  trees[2].Nodes().ItemsByTag(QStringLiteral("A")).front().SetSelected(true);
  ClickYes("待审批栏", "不审批", "确定要不审批选择的林权证吗？");
  EXPECT_EQ(shown(3), kCounty);
  EXPECT_EQ(shown(2), QStringLiteral("A"));
}

TEST_F(StatusCommands, NothingCheckedIsToldOrNoChangesNothing) {
  AddCertificate(QStringLiteral("C1"), QStringLiteral("申请"));
  LoadAll();
  const QString before = Row(QStringLiteral("C1"));
  As(kClerk, kClerkName);
  // Only the household node ticked: no certificate, no question, the user
  // is told to tick one.
  trees[1].Nodes().ItemsByTag(QStringLiteral("C1")).front().Parent().SetChecked(true);
  {
    ScriptedResponder box;
    box.Msg(vb::vbOK, QStringLiteral("请勾选要提交的林权证！"));
    Click("申请栏", "提交");
  }
  Tick(2, QStringLiteral("C1"));
  {
    ScriptedResponder box;
    box.Msg(vb::vbNo, QStringLiteral("确定要提交选择的林权证吗？"));
    Click("申请栏", "提交");
  }
  EXPECT_EQ(Row(QStringLiteral("C1")), before);
  EXPECT_EQ(ListedIn(QStringLiteral("C1")), QStringLiteral("申请"));
}

// Each command needs its role in its own handler, whatever tools are shown;
// the refusal comes first, before anything is asked.
TEST_F(StatusCommands, ACommandOfAnotherRoleIsRefusedAndChangesNothing) {
  const struct {
    const char* band;
    const char* name;
    int tree;
    const char* state;
    QString role;
  } cases[] = {
      {"申请栏", "提交", 2, "申请", kHead},
      {"待审批栏", "不审批", 3, "待审批", kClerk},
      {"待审批栏", "审批", 3, "待审批", QString()},
      {"待打印栏", "重新审批", 4, "待打印", kHead},
      {"待打印栏", "打印林权证", 4, "待打印", kHead},
      {"正常栏", "重新打印", 5, "正常", kHead},
      {"正常栏", "重新申请", 5, "正常", QStringLiteral("管理员")},
      {"正常栏", "注销", 5, "正常", kHead},
      {"注销栏", "回复正常", 6, "注销", kHead},
      {"注销栏", "删除记录", 6, "注销", QString()},
      {"申请栏", "申请材料", 2, "申请", QStringLiteral("管理员")},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QStringLiteral("C%1").arg(k++);
    AddCertificate(id, QString::fromUtf8(c.state), {QStringLiteral("集体")}, QStringLiteral("H") + id);
    LoadAll();
    Tick(c.tree, id);
    trees[c.tree - 1].SetSelectedItem(trees[c.tree - 1].Nodes().ItemsByTag(id).front());
    const QString before = Row(id);
    As(c.role, QStringLiteral("某人"));
    ScriptedResponder box;
    box.Msg(vb::vbOK, Roles::RefusalText());
    Click(c.band, c.name);
    EXPECT_EQ(Row(id), before);
  }
  EXPECT_TRUE(Cards().isEmpty());

  // 申请材料 is the clerk's on 申请 and the head's on 待审批.
  int opened = 0;
  WindowRegistry::Register(QStringLiteral("frmFileSQ"), [&](const WindowRequest& r) {
    EXPECT_EQ(r.main, main.get());
    ++opened;
  });
  for (const QString& role : {kClerk, kHead}) {
    As(role, QStringLiteral("某人"));
    Click(role == kClerk ? "申请栏" : "待审批栏", "申请材料");
  }
  EXPECT_EQ(opened, 2);
}

TEST_F(StatusCommands, AFailingUpdateShowsTheErrorAndTheWalkGoesOn) {
  AddCertificate(QStringLiteral("A"), QStringLiteral("正常"), {QStringLiteral("集体")}, QStringLiteral("HA"));
  AddCertificate(QStringLiteral("B"), QStringLiteral("正常"), {QStringLiteral("集体")}, QStringLiteral("HB"));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "create trigger 拒绝A before update on 林权证 when old.编号='A' "
      "begin select raise(abort,'不许改A'); end")));
  LoadAll();
  Tick(5, QStringLiteral("A"));
  Tick(5, QStringLiteral("B"));
  As(kClerk, kClerkName);
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要注销选择的林权证吗？")).Msg(vb::vbOK);
    Click("正常栏", "注销");
    ASSERT_EQ(box.Prompts().size(), 2u);
    EXPECT_EQ(box.Prompts()[1].title, QStringLiteral("错误信息"));
    EXPECT_TRUE(box.Prompts()[1].prompt.contains(QStringLiteral("不许改A")));
  }
  EXPECT_TRUE(Row(QStringLiteral("A")).startsWith(QStringLiteral("正常 |")));
  EXPECT_TRUE(Row(QStringLiteral("B")).startsWith(QStringLiteral("注销 |")));
  EXPECT_EQ(ListedIn(QStringLiteral("A")), QStringLiteral("正常"));
  EXPECT_EQ(ListedIn(QStringLiteral("B")), QStringLiteral("注销"));
}

// ---- the approval ----------------------------------------------------------------

class Approval : public StatusCommands {
 protected:
  void SetUp() override {
    StatusCommands::SetUp();
    for (const char* id : {"A", "B", "C"})
      AddCertificate(QString::fromUtf8(id), QStringLiteral("待审批"), {QStringLiteral("集体")},
                     QStringLiteral("H") + QString::fromUtf8(id));
    LoadAll();
    for (const char* id : {"A", "B", "C"}) Tick(3, QString::fromUtf8(id));
    As(kHead, kHeadName);
  }
  QString States() {
    return ProjectFixture::Column(QStringLiteral("select 状态 from 林权证 order by 编号")).join(',');
  }
};

TEST_F(Approval, AWrongPasswordChangesNothing) {
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要审批选择的林权证吗？"))
        .Input(kPassword + QLatin1Char(' '), kPasswordPrompt)
        .Msg(vb::vbOK, QStringLiteral("管理密码错误！"));
    main->ApproveCertificates();
  }
  EXPECT_EQ(States(), QStringLiteral("待审批,待审批,待审批"));
  EXPECT_TRUE(Cards().isEmpty());
  EXPECT_EQ(Captions(), QStringLiteral("申请[0] 待审批[3] 待打印[0] 正常[0] 注销[0]"));
}

// A unit without its password and an installation whose default is empty:
// the head sets the unit's first password at that approval, typed twice, and
// the approval goes on; two different texts set nothing and approve nothing.
TEST_F(Approval, WithoutADefaultPasswordTheHeadSetsTheFirstOne) {
  ASSERT_TRUE(myDbWeb().Query(
      QStringLiteral("delete from qovantrel.Forest_UnitParameter where Name='管理密码'")));
  testing_support::SettingsOverride setting({{QStringLiteral("Management/DefaultPassword"), QString()}});
  const QString kSet = QStringLiteral("本单位尚未设置管理密码,请设置管理密码:");
  const QString kAgain = QStringLiteral("请再次输入管理密码:");
  const auto stored = [] {
    return myDbWeb()
        .QueryR(QStringLiteral("select count(*) from qovantrel.Forest_UnitParameter "
                               "where Name='管理密码'"))
        .Fields(0)
        .Value()
        .toInt();
  };
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要审批选择的林权证吗？"))
        .Input(QStringLiteral("首次"), kSet)
        .Input(QStringLiteral("首次 "), kAgain)
        .Msg(vb::vbOK, QStringLiteral("两次输入的管理密码不一致,未设置管理密码！"));
    main->ApproveCertificates();
    EXPECT_EQ(box.Pending(), 0u);
  }
  EXPECT_EQ(States(), QStringLiteral("待审批,待审批,待审批"));
  EXPECT_EQ(stored(), 0);
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要审批选择的林权证吗？"))
        .Input(QStringLiteral("首次"), kSet)
        .Input(QStringLiteral("首次"), kAgain);
    main->ApproveCertificates();
    EXPECT_EQ(box.Pending(), 0u);
  }
  EXPECT_EQ(States(), QStringLiteral("待打印,待打印,待打印"));
  EXPECT_EQ(stored(), 1);
  // From now on the approval asks for the password set.
  EXPECT_EQ(mFunction::CheckManagementPassword(QStringLiteral("首次")), mFunction::PasswordCheck::Accepted);
}

TEST_F(Approval, ACertificateWithoutNumberStopsTheRunAndKeepsTheEarlierOnes) {
  // The central database refuses B's number.
  ASSERT_TRUE(myDbWeb().Query(QStringLiteral(
      "create trigger qovantrel.refuse_b before insert on Forest_Card when new.SystemID='B' "
      "begin select raise(abort,'refused'); end")));
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要审批选择的林权证吗？"))
        .Input(kPassword, kPasswordPrompt)
        .Msg(vb::vbOK, kNoNumber);
    main->ApproveCertificates();
  }
  EXPECT_EQ(States(), QStringLiteral("待打印,待审批,待审批"));
  EXPECT_TRUE(Row(QStringLiteral("A")).startsWith(QStringLiteral("待打印 | 2009_1 |")));
  EXPECT_EQ(Cards(), QStringList{QStringLiteral("1 A")});
  EXPECT_EQ(ListedIn(QStringLiteral("A")), QStringLiteral("待打印"));
  EXPECT_EQ(ListedIn(QStringLiteral("C")), QStringLiteral("待审批"));
  EXPECT_FALSE(trees[2].Nodes().ItemsByTag(QStringLiteral("C")).front().Checked());
}

// A certificate listed twice gets one number; one that left 待审批 behind the
// tree keeps its row and takes no number.
TEST_F(Approval, EachCertificateIsNumberedOnceAndOnlyWhileItAwaitsApproval) {
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林权证 set 状态='申请' where 编号='B'")));
  AddCertificate(QStringLiteral("D"), QStringLiteral("待审批"),
                 {QStringLiteral("集体"), QStringLiteral("国有")}, QStringLiteral("HD"));
  main->LoadTreeView3(false);
  for (const char* id : {"A", "C", "D"}) Tick(3, QString::fromUtf8(id));
  ASSERT_EQ(trees[2].Nodes().ItemsByTag(QStringLiteral("D")).size(), 2);
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要审批选择的林权证吗？")).Input(kPassword, kPasswordPrompt);
    main->ApproveCertificates();
  }
  EXPECT_EQ(States(), QStringLiteral("待打印,申请,待打印,待打印"));
  EXPECT_EQ(Cards(), (QStringList{QStringLiteral("1 A"), QStringLiteral("2 C"), QStringLiteral("3 D")}));

  // B, moved back behind a tree that still lists it.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林权证 set 状态='待审批' where 编号='B'")));
  main->LoadTreeView3(false);
  Tick(3, QStringLiteral("B"));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林权证 set 状态='申请' where 编号='B'")));
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes)
        .Input(kPassword, kPasswordPrompt)
        .Msg(vb::vbOK, QStringLiteral("有1个林权证的状态已被他人改变,这些林权证未改变,请刷新列表后查看。"));
    main->ApproveCertificates();
  }
  EXPECT_EQ(Row(QStringLiteral("B")), QStringLiteral("申请 | 2009_5 | - | - | 旧负责 | - | P0001"));
  EXPECT_EQ(Cards().last(), QStringLiteral("3 D"));
}

// The number is taken in one step with the certificate's update: an update
// that fails gives its number back, the walk goes on, and the next approval
// of that certificate takes the lowest free number, so none is lost.
TEST_F(Approval, AFailingUpdateGivesItsNumberBack) {
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
      "create trigger 拒绝A before update on 林权证 when old.编号='A' "
      "begin select raise(abort,'不许改A'); end")));
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要审批选择的林权证吗？"))
        .Input(kPassword, kPasswordPrompt)
        .Msg(vb::vbOK);
    main->ApproveCertificates();
    ASSERT_EQ(box.Prompts().size(), 3u);
    EXPECT_EQ(box.Prompts()[2].title, QStringLiteral("错误信息"));
    EXPECT_TRUE(box.Prompts()[2].prompt.contains(QStringLiteral("不许改A")));
  }
  EXPECT_EQ(States(), QStringLiteral("待审批,待打印,待打印"));
  EXPECT_EQ(Cards(), (QStringList{QStringLiteral("1 B"), QStringLiteral("2 C")}));
  QList<mFunction::CentralNumber> lost;
  ASSERT_TRUE(mFunction::UnrecordedCertificateNumbers(&lost));
  EXPECT_TRUE(lost.isEmpty());

  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("drop trigger 拒绝A")));
  Tick(3, QStringLiteral("A"));
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes).Input(kPassword, kPasswordPrompt);
    main->ApproveCertificates();
  }
  EXPECT_TRUE(Row(QStringLiteral("A")).startsWith(QStringLiteral("待打印 | 2009_3 |")));
  EXPECT_EQ(Cards(), (QStringList{QStringLiteral("1 B"), QStringLiteral("2 C"), QStringLiteral("3 A")}));
}

// A project database that cannot be written (here its folder, where the
// journal goes) is refused before a number is taken or a password asked.
TEST_F(Approval, AProjectThatCannotBeWrittenIsRefusedBeforeANumberIsTaken) {
  {
    ReadOnlyPath folder(project.Folder);
    ASSERT_TRUE(folder.Made());
    for (int run = 0; run < 2; ++run) {
      ScriptedResponder box;
      box.Msg(vb::vbOK, QStringLiteral("工程为只读(工程数据库无法写入),无法审批！"));
      main->ApproveCertificates();
    }
  }
  EXPECT_EQ(States(), QStringLiteral("待审批,待审批,待审批"));
  EXPECT_TRUE(Cards().isEmpty());
}

}  // namespace
