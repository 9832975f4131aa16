// The contract editor and the contract list on the fixture project, as a
// clerk and a head would use them: a contract edited and saved with its
// rights written from the tree ownership, the usage dates kept in step with
// the term, the contract number taken (free numbers per village and form),
// the patches highlighted on a real map, the household's contracts listed
// and opened in the editor; a head only looks.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <utility>
#include <vector>

#include "data/Roles.h"
#include "data/UserContext.h"
#include "platform/ctl/DTPicker.h"
#include "platform/mo/Map.h"
#include "platform/vb/Screen.h"
#include "registry/frmHTXX.h"
#include "registry/frmHTXXList.h"
#include "registry/mFunction.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/ActivatingBoxes.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ActivatingBoxes;
using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

const QString kV1 = QStringLiteral("1501020101");
const QString kV2 = QStringLiteral("1501020102");
const QString kFamily = QStringLiteral("家庭承包形式");
const QString kOther = QStringLiteral("其它承包形式");
const QString kClerk = QStringLiteral("经办人");
constexpr double kX0 = 500000, kY0 = 4400000;

QString Q(const QString& s) { return ProjectFixture::Q(s); }

class ContractWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    mRole = myUserRole();
    myUserRole() = kClerk;
    ASSERT_TRUE(ProjectFixture::AddVillage(kV1, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kV2, QStringLiteral("二村")));
    mo::Symbol& fill = project.Polygon->Symbol();
    fill.SetColor(0x00C000);  // green, outlined in black: nothing red but the highlight
    fill.SetOutlineColor(0);
    project.Line->Symbol().SetColor(0);
    link.PolygonLayer = [this] { return &*project.Polygon; };
    link.LineLayer = [this] { return &*project.Line; };
    link.ClearSelection = [this] { ++selectionCleared; };
    link.AutoSet = [this] { ++autoSets; };
  }
  void TearDown() override {
    if (frmHTXX* w = frmHTXX::Instance()) {
      w->isOne = true;
      testing_support::CloseGivingUpEdits(w);
    }
    if (frmHTXXList* l = frmHTXXList::Instance()) l->close();
    myUserRole() = mRole;
  }

  // A household of village `village` with one patch of tree ownership
  // `trees`, regrouped: its contract's id.
  static QString Household(const QString& id, const QString& village, const QString& trees,
                           const QString& patch) {
    EXPECT_TRUE(ProjectFixture::AddHousehold(id, village, QStringLiteral("户主") + id));
    EXPECT_TRUE(ProjectFixture::AddPatch(id, patch, 1, village, QStringLiteral("集体"), trees));
    mFunction::GroupHouseholdCertificates(id);
    return ContractOf(patch);
  }
  static QString ContractOf(const QString& patch) {
    return ProjectFixture::Scalar(QStringLiteral("select 合同编号 from 林户图斑 where 图斑编号=") + Q(patch));
  }
  static QString Field(const QString& contract, const QString& column) {
    return ProjectFixture::Scalar(QStringLiteral("select [%1] from 合同 where 编号=%2").arg(column, Q(contract)));
  }
  static bool SetNumber(const QString& contract, const QString& number) {
    return ProjectFixture::Exec(
        QStringLiteral("update 合同 set 合同字号=%1 where 编号=%2").arg(number, Q(contract)));
  }
  static bool SetState(const QString& patch, const QString& state) {
    return ProjectFixture::Exec(QStringLiteral("update 林权证 set 状态=%1 where 编号 in (select 林权证编号 "
                                               "from 林户图斑 where 图斑编号=%2)")
                                    .arg(Q(state), Q(patch)));
  }

  frmHTXX& Open(const QString& contract, bool isOne = true) {
    testing_support::GiveUpEdits(frmHTXX::Instance());
    return *frmHTXX::ShowFor(nullptr, contract, &map, link, isOne);
  }
  static frmHTXX& Editor() { return *frmHTXX::Instance(); }
  static QLineEdit* Text(const char* column) {
    return qobject_cast<QLineEdit*>(Editor().Control(QString::fromUtf8(column)));
  }
  static QComboBox* Combo(const char* column) {
    return qobject_cast<QComboBox*>(Editor().Control(QString::fromUtf8(column)));
  }
  static ctl::DTPicker* Date(const char* column) {
    return qobject_cast<ctl::DTPicker*>(Editor().Control(QString::fromUtf8(column)));
  }
  static QString DateText(const char* column) {
    const QVariant v = Date(column)->Value();
    return v.isValid() ? v.toDate().toString(Qt::ISODate) : QStringLiteral("<none>");
  }
  static void Choose(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(combo->findText(text));
  }
  static QString Hint() { return Editor().Label1->text(); }
  static void ClickRow(ctl::ListView* list, int row) {
    QTreeView* view = list->View();
    list->Refresh();
    const QRect r = view->visualRect(view->model()->index(row - 1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }
  static QStringList Column(ctl::ListView* list, int column) {
    QStringList out;
    for (int i = 1; i <= list->ListItems().Count(); ++i) out << list->CellText(i, column);
    return out;
  }
  static QString ShotPath(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
  }
  int RedPixels() {
    const QImage image = map.grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      }
    return red;
  }
  void ShowMap() {
    map.resize(400, 400);
    map.Layers().Add(mo::Layer(*project.Polygon));
    map.Layers().Add(mo::Layer(*project.Line));
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    map.SetExtent(mo::Rectangle(kX0 - 100, kY0 + 1500, kX0 + 1500, kY0 - 100));
  }

  ProjectFixture project;
  mo::Map map;
  frmHTXX::MainLink link;
  int selectionCleared = 0, autoSets = 0;

 private:
  QString mRole;
};

// ---- the editor: loading and saving ----------------------------------------------

TEST_F(ContractWindows, SaveWritesTheBoxesAndTheRightsThatTheTreeOwnershipGives) {
  struct Case {
    const char* trees;
    const char* form;
    const char* landOwner;      // 林地所有权
    const char* landHolder;     // its holder
    bool paymentFrame;
    int heightTwips;
  };
  const Case cases[] = {
      {"个体", "家庭承包形式", "否", "一村", false, 5445},
      {"国有", "其它承包形式", "是", "户主H-国有", true, 6840},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trees);
    const QString trees = QString::fromUtf8(c.trees);
    const QString contract = Household(QStringLiteral("H-") + trees, kV1, trees, QStringLiteral("P-") + trees);
    ASSERT_FALSE(contract.isEmpty());
    // The rights written at creation are wiped, so that the save must write them.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 合同 set 林地所有权=null, 林地所有权权利人=null, "
                                                    "森林或林木使用权权利人=null, 发包方=null, 承包方=null")));
    frmHTXX& w = Open(contract);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("合同信息"));
    EXPECT_EQ(Combo("合同形式")->currentText(), QString::fromUtf8(c.form));
    EXPECT_EQ(w.Frame2->isVisible(), c.paymentFrame);
    // The heights are starting sizes: the window grows where its fonts need it.
    EXPECT_GE(w.height(), vb::Screen::PxY(c.heightTwips));
    const int height = w.height();
    EXPECT_TRUE(w.Command2->isEnabled());
    // 主要材料 holds a value that the dictionary lacks: it stays and is saved.
    EXPECT_EQ(Combo("主要材料")->count(), 1);
    EXPECT_TRUE(Combo("主要材料")->currentText().startsWith(QStringLiteral("林地权属证明")));

    Choose(Combo("登记类型"), QStringLiteral("变更"));
    Combo("发包方法定代表人")->setEditText(QStringLiteral("王五"));
    Text("证明文件号")->setText(QStringLiteral("文'号"));
    Text("违约金额")->setText(QStringLiteral("500"));
    Date("受理日期")->SetValue(QDate(2011, 3, 4));
    Date("使用起期")->SetValue(QDate(2010, 1, 1));
    Text("使用期")->setText(QStringLiteral("30"));
    Date("支付时间")->SetValue(QVariant());
    if (c.paymentFrame) Text("承包价格")->setText(QStringLiteral("12.5"));
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(Hint(), QStringLiteral("提示:保存成功！"));

    EXPECT_EQ(Field(contract, QStringLiteral("登记类型")), QStringLiteral("变更"));
    EXPECT_EQ(Field(contract, QStringLiteral("发包方法定代表人")), QStringLiteral("王五"));
    EXPECT_EQ(Field(contract, QStringLiteral("证明文件号")), QStringLiteral("文'号"));
    EXPECT_EQ(Field(contract, QStringLiteral("违约金额")), QStringLiteral("500"));
    EXPECT_EQ(Field(contract, QStringLiteral("主要材料")), QStringLiteral("林地权属证明"));
    EXPECT_TRUE(Field(contract, QStringLiteral("受理日期")).startsWith(QStringLiteral("2011-03-04")));
    EXPECT_TRUE(Field(contract, QStringLiteral("使用起期")).startsWith(QStringLiteral("2010-01-01")));
    EXPECT_TRUE(Field(contract, QStringLiteral("使用止期")).startsWith(QStringLiteral("2040-01-01")));
    EXPECT_EQ(Field(contract, QStringLiteral("使用期")), QStringLiteral("30"));
    EXPECT_EQ(Field(contract, QStringLiteral("支付时间")), QString());  // no date: NULL
    EXPECT_EQ(Field(contract, QStringLiteral("承包价格")), c.paymentFrame ? QStringLiteral("12.5") : QString());
    EXPECT_EQ(Field(contract, QStringLiteral("林地所有权")), QString::fromUtf8(c.landOwner));
    EXPECT_EQ(Field(contract, QStringLiteral("林地所有权权利人")), QString::fromUtf8(c.landHolder));
    for (const char* right : {"林地使用权", "森林或林木所有权", "森林或林木使用权"}) {
      EXPECT_EQ(Field(contract, QString::fromUtf8(right)), QStringLiteral("是")) << right;
      EXPECT_EQ(Field(contract, QString::fromUtf8(right) + QStringLiteral("权利人")),
                QStringLiteral("户主H-") + trees)
          << right;
    }
    EXPECT_EQ(Field(contract, QStringLiteral("发包方")), QStringLiteral("一村"));
    EXPECT_EQ(Field(contract, QStringLiteral("承包方")), QStringLiteral("户主H-") + trees);

    // Another form shows or hides the payment frame; its values stay.
    Choose(Combo("合同形式"), c.paymentFrame ? kFamily : kOther);
    EXPECT_EQ(w.Frame2->isVisible(), !c.paymentFrame);
    EXPECT_EQ(w.height() > height, !c.paymentFrame);
    EXPECT_GE(w.height(), vb::Screen::PxY(c.paymentFrame ? 5445 : 6840));
    if (c.paymentFrame) {
      EXPECT_EQ(Text("承包价格")->text(), QStringLiteral("12.5"));
    } else {
      EXPECT_TRUE(w.grab().save(ShotPath(QStringLiteral("frmHTXX.png"))));
    }
    testing_support::CloseGivingUpEdits(&w);
  }
}

TEST_F(ContractWindows, TheEditorLoadsTheStoredValuesAndItsPatchesByPatchNumber) {
  const QString contract = Household(QStringLiteral("H1"), kV1, QStringLiteral("个体"), QStringLiteral("P-3"));
  ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P-1"), 2, kV1,
                                       QStringLiteral("集体"), QStringLiteral("个体"), QStringLiteral("线")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 图斑 set 小班号=null where 编号='P-1'")));
  mFunction::GroupHouseholdCertificates(QStringLiteral("H1"));
  ASSERT_EQ(ContractOf(QStringLiteral("P-1")), contract);
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 合同 set 使用起期='2001-02-03', 使用期=5, 使用止期='2006-02-03', "
                                                  "发包方法定代表人='赵六', 登记类型='不存在'")));
  frmHTXX& w = Open(contract);
  EXPECT_EQ(DateText("使用起期"), QStringLiteral("2001-02-03"));
  EXPECT_EQ(DateText("使用止期"), QStringLiteral("2006-02-03"));
  EXPECT_EQ(Text("使用期")->text(), QStringLiteral("5"));
  EXPECT_EQ(Combo("发包方法定代表人")->currentText(), QStringLiteral("赵六"));
  EXPECT_EQ(Combo("发包方法定代表人")->count(), 1);  // the village's representatives
  EXPECT_EQ(Combo("登记类型")->count(), 4);           // three of the dictionary and the stored one
  // Patches without a 小班号 come first.
  EXPECT_EQ(Column(w.ListView1, 0), (QStringList{"2", "1"}));
  EXPECT_EQ(Column(w.ListView1, 1), (QStringList{"线", "面"}));
  EXPECT_EQ(w.ListView1->ListItems().Item(2).Tag().toString(), QStringLiteral("P-3"));
  QTest::mouseClick(w.Command2, Qt::LeftButton);
  EXPECT_EQ(Field(contract, QStringLiteral("登记类型")), QStringLiteral("不存在"));
}

TEST_F(ContractWindows, UsageDatesFollowTheTerm) {
  const QString contract = Household(QStringLiteral("H1"), kV1, QStringLiteral("个体"), QStringLiteral("P1"));
  frmHTXX& w = Open(contract);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  struct Case {
    const char* name;
    QDate start, end;    // before the change; invalid: no date
    const char* term;    // then put into 使用期: typed key by key, or pasted whole
    bool typed;
    QDate newStart;      // then set when valid
    QDate newEnd;        // then set when valid
    const char* expectStart;
    const char* expectEnd;
    const char* expectTerm;
  };
  const QDate none;
  const Case cases[] = {
      {"start plus the term", QDate(2010, 1, 1), none, "7", true, none, none, "2010-01-01", "2017-01-01", "7"},
      {"70 typed after 7", QDate(2010, 1, 1), none, "70", true, none, none, "2010-01-01", "2080-01-01", "70"},
      {"29 February", QDate(2012, 2, 29), none, "1", true, none, none, "2012-02-29", "2013-02-28", "1"},
      {"no start: back from the end", none, QDate(2080, 5, 1), "70", false, none, none, "2010-05-01", "2080-05-01", "70"},
      {"start changed", none, none, "10", true, QDate(2000, 6, 30), none, "2000-06-30", "2010-06-30", "10"},
      {"end changed", QDate(2000, 1, 1), none, "10", true, none, QDate(2030, 7, 1), "2020-07-01", "2030-07-01", "10"},
      {"a sign alone is no number", QDate(2010, 1, 1), QDate(2011, 1, 1), "-", true, none, none, "2010-01-01", "2011-01-01", ""},
      {"letters are removed", QDate(2010, 1, 1), QDate(2011, 1, 1), "x", true, none, none, "2010-01-01", "2011-01-01", ""},
      {"beyond the boxes' range", QDate(9995, 1, 1), none, "70", false, none, none, "9995-01-01", "<none>", "70"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text("使用期")->clear();
    Date("使用起期")->SetValue(c.start.isValid() ? QVariant(c.start) : QVariant());
    Date("使用止期")->SetValue(c.end.isValid() ? QVariant(c.end) : QVariant());
    if (c.typed) QTest::keyClicks(Text("使用期"), QString::fromUtf8(c.term));
    else Text("使用期")->setText(QString::fromUtf8(c.term));
    if (c.newStart.isValid()) Date("使用起期")->SetValue(c.newStart);
    if (c.newEnd.isValid()) Date("使用止期")->SetValue(c.newEnd);
    EXPECT_EQ(DateText("使用起期"), QString::fromUtf8(c.expectStart));
    EXPECT_EQ(DateText("使用止期"), QString::fromUtf8(c.expectEnd));
    EXPECT_EQ(Text("使用期")->text(), QString::fromUtf8(c.expectTerm));
  }
  // The other number boxes take numbers only; the number box takes any text.
  QTest::keyClicks(Text("违约金额"), QStringLiteral("."));
  EXPECT_EQ(Text("违约金额")->text(), QString());
  QTest::keyClicks(Text("实物数量"), QStringLiteral("12a"));
  EXPECT_EQ(Text("实物数量")->text(), QString());
  QTest::keyClicks(Text("证明文件号"), QStringLiteral("A-1"));
  EXPECT_EQ(Text("证明文件号")->text(), QStringLiteral("A-1"));
  EXPECT_EQ(frmHTXX::AddTerm(QDate(2012, 2, 29), -4), QDate(2008, 2, 29));
}

TEST_F(ContractWindows, InputTheContractCannotHoldIsRefusedWithAMessage) {
  const QString contract = Household(QStringLiteral("H1"), kV1, QStringLiteral("个体"), QStringLiteral("P1"));
  const QString before = Field(contract, QStringLiteral("合同字号"));
  frmHTXX& w = Open(contract);
  struct Case {
    const char* number;
    const char* term;
    const char* hint;
  };
  const Case cases[] = {
      {"abc", "70", "提示:合同字号应为正整数！"},
      {"0", "70", "提示:合同字号应为正整数！"},
      {"2.5", "70", "提示:合同字号应为正整数！"},
      {"3", "7.5", "提示:使用期应为0到9999的整数(年)！"},
      {"3", "-1", "提示:使用期应为0到9999的整数(年)！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Text("合同字号")->setText(QString::fromUtf8(c.number));
    Text("使用期")->setText(QString::fromUtf8(c.term));
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(Hint(), QString::fromUtf8(c.hint));
    EXPECT_EQ(Field(contract, QStringLiteral("合同字号")), before);
  }
}

TEST_F(ContractWindows, SavingNeedsACertificateStillApplyingAndAClerk) {
  const QString contract = Household(QStringLiteral("H1"), kV1, QStringLiteral("个体"), QStringLiteral("P1"));
  // A second patch of the contract on a certificate of its own.
  ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("Z2"), QStringLiteral("待审批")));
  ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P2"), 2, kV1,
                                       QStringLiteral("集体"), QStringLiteral("个体")));
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("update 林户图斑 set 林权证编号='Z2', 合同编号=%1 where 图斑编号='P2'").arg(Q(contract))));
  struct Case {
    const char* role;
    const char* firstState;
    bool saves;
  };
  const Case cases[] = {
      {"经办人", "申请", true},     // one '申请', one '待审批'
      {"经办人", "正常", false},    // none left applying
      {"负责人", "申请", false},    // the head only looks
      {"来宾", "申请", false},      // an unknown role has no rights
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.role) + c.firstState);
    myUserRole() = QString::fromUtf8(c.role);
    ASSERT_TRUE(SetState(QStringLiteral("P1"), QString::fromUtf8(c.firstState)));
    frmHTXX& w = Open(contract);
    EXPECT_EQ(w.Command2->isEnabled(), c.saves);
    EXPECT_EQ(w.Command1->isEnabled(), c.saves);
    Text("证明文件号")->setText(QString::fromUtf8(c.role));
    if (!c.saves && QString::fromUtf8(c.role) != kClerk) {
      // The handlers check the role again, whatever the buttons show.
      w.Command2_Click();
      EXPECT_EQ(Hint(), QStringLiteral("提示:") + Roles::RefusalText());
      w.Command1_Click();
      EXPECT_EQ(Hint(), QStringLiteral("提示:") + Roles::RefusalText());
      EXPECT_NE(Field(contract, QStringLiteral("证明文件号")), QString::fromUtf8(c.role));
    }
    if (c.saves) {
      QTest::mouseClick(w.Command2, Qt::LeftButton);
      EXPECT_EQ(Field(contract, QStringLiteral("证明文件号")), QString::fromUtf8(c.role));
    }
    if (QString::fromUtf8(c.role) == QStringLiteral("负责人")) {
      EXPECT_TRUE(w.grab().save(ShotPath(QStringLiteral("frmHTXX_head.png"))));
    }
    testing_support::CloseGivingUpEdits(&w);
  }
}

// ---- the contract number -------------------------------------------------------------

TEST_F(ContractWindows, TheNumberButtonTakesAFreeNumberOfTheVillageAndForm) {
  // Four family contracts of village 1, one of another form there, one of
  // village 2; the regroup numbered them already, the cases set their own.
  const QString a = Household(QStringLiteral("HA"), kV1, QStringLiteral("个体"), QStringLiteral("PA"));
  const QString b = Household(QStringLiteral("HB"), kV1, QStringLiteral("个体"), QStringLiteral("PB"));
  const QString c = Household(QStringLiteral("HC"), kV1, QStringLiteral("个体"), QStringLiteral("PC"));
  const QString other = Household(QStringLiteral("HO"), kV1, QStringLiteral("国有"), QStringLiteral("PO"));
  const QString far = Household(QStringLiteral("HF"), kV2, QStringLiteral("个体"), QStringLiteral("PF"));
  ASSERT_EQ(Field(other, QStringLiteral("合同形式")), kOther);
  struct Case {
    const char* name;
    const char* own;    // the contract's stored number (null: none)
    const char* b;      // numbers of the others
    const char* c;
    const char* other;
    const char* far;
    const char* typed;  // typed into the box before the button
    int expected;
  };
  const Case cases[] = {
      {"no number: the lowest free", "null", "1", "2", "3", "3", "", 3},
      {"a taken number is skipped", "null", "1", "3", "2", "2", "", 2},
      {"the own unique number comes back", "3", "1", "2", "null", "null", "9", 3},
      {"an own number held twice is replaced", "2", "1", "2", "null", "null", "", 3},
      {"other form and village count apart", "null", "2", "null", "1", "1", "", 1},
      {"zero is no number", "0", "1", "null", "null", "null", "", 2},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(SetNumber(a, QString::fromUtf8(t.own)));
    ASSERT_TRUE(SetNumber(b, QString::fromUtf8(t.b)));
    ASSERT_TRUE(SetNumber(c, QString::fromUtf8(t.c)));
    ASSERT_TRUE(SetNumber(other, QString::fromUtf8(t.other)));
    ASSERT_TRUE(SetNumber(far, QString::fromUtf8(t.far)));
    frmHTXX& w = Open(a);
    Text("合同字号")->setText(QString::fromUtf8(t.typed));
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(Text("合同字号")->text(), QString::number(t.expected));
    // Taken: the contract holds it at once.
    EXPECT_EQ(Field(a, QStringLiteral("合同字号")), QString::number(t.expected));
    // A second click keeps it.
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(Text("合同字号")->text(), QString::number(t.expected));
    testing_support::CloseGivingUpEdits(&w);
  }
}

TEST_F(ContractWindows, TwoTakersNeverGetTheSameNumber) {
  const QString a = Household(QStringLiteral("HA"), kV1, QStringLiteral("个体"), QStringLiteral("PA"));
  const QString b = Household(QStringLiteral("HB"), kV1, QStringLiteral("个体"), QStringLiteral("PB"));
  ASSERT_TRUE(SetNumber(a, QStringLiteral("null")));
  ASSERT_TRUE(SetNumber(b, QStringLiteral("null")));
  // Both windows loaded with no number; the first takes 1, the second cannot.
  const int first = frmHTXX::TakeContractNumber(a, kV1, kFamily, 0);
  const int second = frmHTXX::TakeContractNumber(b, kV1, kFamily, 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  // A window that loaded b holding 1 before a took it gets another number.
  ASSERT_TRUE(SetNumber(b, QStringLiteral("null")));
  EXPECT_EQ(frmHTXX::TakeContractNumber(b, kV1, kFamily, 1), 2);
  // A contract deleted meanwhile gets none.
  EXPECT_EQ(frmHTXX::TakeContractNumber(QStringLiteral("gone"), kV1, kFamily, 0), 0);
}

// ---- the highlight -------------------------------------------------------------------

TEST_F(ContractWindows, APickedPatchIsHighlightedOnTheMapWhileTheWindowIsOpen) {
  ShowMap();
  const QString contract = Household(QStringLiteral("H1"), kV1, QStringLiteral("个体"), QStringLiteral("P1"));
  ASSERT_TRUE(project.AddPolygonFeature(QStringLiteral("P1"), kX0, kY0, 100, 100));
  // A second patch of the contract without a feature.
  ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P2"), 2, kV1,
                                       QStringLiteral("集体"), QStringLiteral("个体")));
  mFunction::GroupHouseholdCertificates(QStringLiteral("H1"));
  ASSERT_EQ(ContractOf(QStringLiteral("P2")), contract);
  map.Refresh();
  EXPECT_EQ(RedPixels(), 0);

  frmHTXX& w = Open(contract);
  ASSERT_EQ(w.ListView1->ListItems().Count(), 2);
  const mo::Rectangle before = map.Extent();
  ClickRow(w.ListView1, 1);  // P1
  EXPECT_TRUE(w.ListView1->ListItems().Item(1).Checked());
  EXPECT_FALSE(w.PolygonShape.IsNothing());
  EXPECT_EQ(selectionCleared, 1);
  EXPECT_EQ(autoSets, 1);
  // Zoomed to three times the patch's extent.
  EXPECT_NEAR(map.Extent().Width(), 300, 1);
  EXPECT_GT(RedPixels(), 1000);

  // The patch without a feature: nothing drawn, the map stays.
  const mo::Rectangle zoomed = map.Extent();
  ClickRow(w.ListView1, 2);
  EXPECT_FALSE(w.ListView1->ListItems().Item(1).Checked());
  EXPECT_TRUE(w.ListView1->ListItems().Item(2).Checked());
  EXPECT_TRUE(w.PolygonShape.IsNothing());
  EXPECT_EQ(selectionCleared, 2);
  EXPECT_EQ(map.Extent().Width(), zoomed.Width());
  EXPECT_EQ(RedPixels(), 0);
  EXPECT_NE(before.Width(), zoomed.Width());

  ClickRow(w.ListView1, 1);
  EXPECT_GT(RedPixels(), 1000);
  testing_support::CloseGivingUpEdits(&w);
  // Closed: the highlight is gone and the map's redraws are not the window's.
  EXPECT_EQ(w.Map1(), nullptr);
  EXPECT_EQ(RedPixels(), 0);
  map.TrackingLayer().Refresh(true);
  EXPECT_EQ(RedPixels(), 0);
}

// ---- the list ------------------------------------------------------------------------

TEST_F(ContractWindows, TheListShowsTheHouseholdsContractsAndOpensThemInTheEditor) {
  ShowMap();
  // Two contracts: a family one and a state one whose patches lie on two
  // certificates ('申请' and '正常').
  const QString family = Household(QStringLiteral("H1"), kV1, QStringLiteral("个体"), QStringLiteral("P1"));
  ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P2"), 2, kV1,
                                       QStringLiteral("国有"), QStringLiteral("国有")));
  ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P3"), 3, kV1,
                                       QStringLiteral("国有"), QStringLiteral("国有")));
  mFunction::GroupHouseholdCertificates(QStringLiteral("H1"));
  const QString state = ContractOf(QStringLiteral("P2"));
  ASSERT_EQ(ContractOf(QStringLiteral("P3")), state);
  ASSERT_TRUE(ProjectFixture::AddCertificate(QStringLiteral("Z-OK"), QStringLiteral("正常")));
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 林户图斑 set 林权证编号='Z-OK' where 图斑编号='P3'")));
  // Another household's contract is not listed.
  Household(QStringLiteral("H2"), kV1, QStringLiteral("个体"), QStringLiteral("P9"));

  frmHTXXList* list = frmHTXXList::ShowFor(nullptr, QStringLiteral("H1"), &map, link);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
  EXPECT_EQ(list->windowTitle(), QStringLiteral("合同列表"));
  ASSERT_EQ(list->ListView1->ListItems().Count(), 3);
  QStringList rows;
  for (int i = 1; i <= 3; ++i) {
    QStringList cells;
    for (int col = 0; col < 8; ++col) cells << list->ListView1->CellText(i, col);
    rows << cells.join(QLatin1Char('|'));
  }
  QStringList expected{"1|红山镇|一村|集体|个体|家庭承包形式|否|申请",
                       "1|红山镇|一村|国有|国有|其它承包形式|否|正常",
                       "1|红山镇|一村|国有|国有|其它承包形式|否|申请"};
  rows.sort();
  expected.sort();
  EXPECT_EQ(rows, expected);
  EXPECT_TRUE(list->grab().save(ShotPath(QStringLiteral("frmHTXXList.png"))));

  // Without a chosen row the buttons do nothing.
  {
    ScriptedResponder quiet;  // any message box fails the test
    QTest::mouseClick(list->Command1, Qt::LeftButton);
    QTest::mouseClick(list->Command2, Qt::LeftButton);
    EXPECT_TRUE(!frmHTXX::Instance() || !Editor().isVisible());
    EXPECT_TRUE(list->isVisible());
  }
  int stateRow = 0;
  for (int i = 1; i <= 3; ++i)
    if (list->ListView1->ListItems().Item(i).Tag().toString() == state) stateRow = i;
  ClickRow(list->ListView1, 1);
  ClickRow(list->ListView1, stateRow);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(list->ListView1->ListItems().Item(i).Checked(), i == stateRow);

  // 打印 hands the chosen contract and its form to the program's contract
  // printer; without one it says that printing is not there.
  {
    std::vector<std::pair<QString, QString>> printed;
    frmHTXXList::SetContractPrinter(
        [&printed](const QString& id, const QString& form) { printed.emplace_back(id, form); });
    ScriptedResponder quiet;
    QTest::mouseClick(list->Command1, Qt::LeftButton);
    frmHTXXList::SetContractPrinter({});
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].first, state);
    EXPECT_EQ(printed[0].second, Field(state, QStringLiteral("合同形式")));
  }
  {
    ScriptedResponder responder;
    responder.Msg(vb::vbOK, QStringLiteral("“打印”功能尚未提供。"));
    QTest::mouseClick(list->Command1, Qt::LeftButton);
  }

  // 详细 opens the editor on the contract and hides the list.
  QTest::mouseClick(list->Command2, Qt::LeftButton);
  ASSERT_NE(frmHTXX::Instance(), nullptr);
  EXPECT_EQ(Editor().SelectID, state);
  EXPECT_FALSE(Editor().isOne);
  EXPECT_TRUE(Editor().isVisible());
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(Editor().Map1(), &map);
  // A form chosen in the editor lasts until the list regroups the household.
  Choose(Combo("合同形式"), kFamily);
  QTest::mouseClick(Editor().Command2, Qt::LeftButton);
  EXPECT_EQ(Field(state, QStringLiteral("合同形式")), kFamily);
  testing_support::CloseGivingUpEdits(&Editor());
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(Field(state, QStringLiteral("合同形式")), kOther);
  EXPECT_EQ(list->ListView1->ListItems().Count(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(list->ListView1->ListItems().Item(i).Checked());

  // A double click opens the editor as well.
  ClickRow(list->ListView1, 1);
  QTreeView* view = list->ListView1->View();
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                     view->visualRect(view->model()->index(0, 1)).center());
  EXPECT_EQ(Editor().SelectID, list->ListView1->ListItems().Item(1).Tag().toString());
  EXPECT_FALSE(list->isVisible());
}

TEST_F(ContractWindows, AHouseholdWithoutPatchesListsNothingAndAHeadSeesTheSameList) {
  ASSERT_TRUE(ProjectFixture::AddHousehold(QStringLiteral("H0"), kV1, QStringLiteral("空户")));
  Household(QStringLiteral("H1"), kV1, QStringLiteral("个体"), QStringLiteral("P1"));
  frmHTXXList* list = frmHTXXList::ShowFor(nullptr, QStringLiteral("H0"), &map, link);
  EXPECT_EQ(list->ListView1->ListItems().Count(), 0);
  {
    ScriptedResponder quiet;
    QTest::mouseClick(list->Command1, Qt::LeftButton);
    QTest::mouseClick(list->Command2, Qt::LeftButton);
  }
  // The open window lists another household at once; so it does for a head.
  myUserRole() = QStringLiteral("负责人");
  frmHTXXList::ShowFor(nullptr, QStringLiteral("H1"), &map, link);
  ASSERT_EQ(list->ListView1->ListItems().Count(), 1);
  ClickRow(list->ListView1, 1);
  QTest::mouseClick(list->Command2, Qt::LeftButton);
  EXPECT_FALSE(Editor().Command2->isEnabled());
}

}  // namespace

namespace {

TEST_F(ContractWindows, TheListRegroupsTheHouseholdWhenTheUserComesBackToIt) {
  const QString contract = Household(QStringLiteral("H1"), kV1, QStringLiteral("个体"), QStringLiteral("P1"));
  frmHTXXList* list = frmHTXXList::ShowFor(nullptr, QStringLiteral("H1"), &map, link);
  ASSERT_TRUE(QTest::qWaitForWindowActive(list));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // Meanwhile the contract's form is changed behind the list's back.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("update 合同 set 合同形式=%1").arg(Q(kOther))));
  EXPECT_EQ(Field(contract, QStringLiteral("合同形式")), kOther);
  list->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(list));
  EXPECT_EQ(Field(contract, QStringLiteral("合同形式")), kFamily);
  EXPECT_EQ(list->ListView1->CellText(1, 5), kFamily);
}

// A regroup that fails on activation shows its error, and the return of the
// activation from that box is not a new activation: one failure per return
// of the user, not a reload without end.
TEST_F(ContractWindows, AFailingRegroupShowsItsErrorOncePerActivation) {
  Household(QStringLiteral("H1"), kV1, QStringLiteral("个体"), QStringLiteral("P1"));
  frmHTXXList* list = frmHTXXList::ShowFor(nullptr, QStringLiteral("H1"), &map, link);
  ASSERT_TRUE(QTest::qWaitForWindowActive(list));
  ASSERT_EQ(list->ListView1->ListItems().Count(), 1);
  // A patch of another ownership wants a new contract, which cannot be written.
  ASSERT_TRUE(ProjectFixture::AddPatch(QStringLiteral("H1"), QStringLiteral("P2"), 2, kV1,
                                       QStringLiteral("国有"), QStringLiteral("国有")));
  ASSERT_TRUE(ProjectFixture::Exec(
      QStringLiteral("create trigger 拒绝 before insert on 合同 begin select raise(abort, '拒绝'); end")));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  ActivatingBoxes boxes(list);
  list->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(list));
  QTest::qWait(50);  // the return of the activation after the box
  ASSERT_TRUE(QTest::qWaitForWindowActive(list));
  const qsizetype shown = boxes.Titles.size();
  ASSERT_GT(shown, 0);
  EXPECT_EQ(boxes.Titles.front(), QStringLiteral("错误信息"));
  QTest::qWait(50);
  EXPECT_EQ(boxes.Titles.size(), shown);
  EXPECT_EQ(list->ListView1->ListItems().Count(), 1);  // the contract there is listed

  // A real return to the list tries again, once.
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  list->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(list));
  QTest::qWait(50);
  EXPECT_EQ(boxes.Titles.size(), 2 * shown);
}

}  // namespace
