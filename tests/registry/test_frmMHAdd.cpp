// The household window driven as a clerk and a head would use it, on a
// project made in code: a household is added with a new 编号 in the chosen
// village and the tree reloaded, changed and regrouped; the boxes are
// checked in order with the refusal in the status line; the duplicate test;
// a head sees households read-only.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "data/UserContext.h"
#include "foundation/VBNormal.h"
#include "platform/ctl/DTPicker.h"
#include "platform/ctl/SSTab.h"
#include "registry/frmMHAdd.h"
#include "tests/registry/ProjectFixture.h"
#include "tests/support/GiveUpEdits.h"
#include "tests/support/ScriptedResponder.h"

using testing_support::ProjectFixture;
using testing_support::ScriptedResponder;

namespace {

// The codes nest: 150102 is the county set as the unit code, the first eight digits are the
// township and all ten the village. So 1501020101 and 1501020102 share township 15010201, and
// 1501020201 lies in 15010202.
const QString kVillage1 = QStringLiteral("1501020101");  // 红山镇 一村
const QString kVillage2 = QStringLiteral("1501020102");  // 红山镇 二村
const QString kVillage3 = QStringLiteral("1501020201");  // 白塔镇 三村
// The apostrophe shows whether the window doubles quotes in the ids it puts into SQL.
const QString kHousehold = QStringLiteral("户'甲1");
const QString kOther = QStringLiteral("户乙2");
// 18-character numbers with a right check character, and one with a wrong one.
const QString kCard = QStringLiteral("150102198001010014");
// The check character is X when the weighted sum of the first 17 digits leaves 2 on division by
// 11. Here the sum is 156 = 14 * 11 + 2. For kCard it is 140 = 12 * 11 + 8, which gives 4.
const QString kCardX = QStringLiteral("15010219800101009X");
// The same 17 digits as kCard, which call for 4, so only the last character is wrong.
const QString kCardWrongCheck = QStringLiteral("150102198001010015");

// Each test works on a fresh project with two households in the first village. Open shows the
// window in one of its modes (0 adds, 1 modifies, 2 only shows) and hands it a callback that
// counts tree reloads; Fill and Pick enter values, and Cell and Households read the table
// afterwards. A save is judged by status line, row and reload count together.
class frmMHAddWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project.Ready());
    // Role, unit code and unit name are global, so they are kept before they are replaced and put
    // back in TearDown.
    mRole = myUserRole();
    mCode = myUnitCode();
    mName = myUnitName();
    myUserRole() = QStringLiteral("经办人");
    myUnitCode() = QStringLiteral("150102");
    myUnitName() = QStringLiteral("测试旗");
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage1, QStringLiteral("一村")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage2, QStringLiteral("二村")));
    ASSERT_TRUE(ProjectFixture::AddVillage(kVillage3, QStringLiteral("三村"), QStringLiteral("白塔镇")));
    // A township without a village, and one of another county.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("insert into 地区管理 (编号,名称) values ('15010203','空镇')")));
    // Its code does not begin with 150102, so its township must stay out of the list.
    ASSERT_TRUE(ProjectFixture::AddVillage(QStringLiteral("1599010101"), QStringLiteral("外村"),
                                           QStringLiteral("外镇")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kHousehold, kVillage1, QStringLiteral("张三")));
    // Fills the columns the window shows, so that opening the household can be checked box by box.
    // It has the same ID card number as kCard, on which the duplicate test relies.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral(
        "update 林户 set 组社='东组',身份证编号='150102198001010014',法定代表人='张大',一卡通号='6217',"
        "通讯地址='红山镇一村',备注='旧',文件编号=7,文件页数=2,文件日期='2020-05-06 00:00:00' where 编号='户''甲1'")));
    ASSERT_TRUE(ProjectFixture::AddHousehold(kOther, kVillage1, QStringLiteral("李四")));
    // A 组社 of one space is neither NULL nor empty, yet it must not turn up as an entry in the
    // group list.
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("update 林户 set 组社=' ',身份证编号='150102199002020024' where 编号='户乙2'")));
  }
  // The window is closed while the test's role is still set, and its edits are given up so that
  // closing asks nothing.
  void TearDown() override {
    testing_support::CloseGivingUpEdits(frmMHAdd::Instance());
    myUserRole() = mRole;
    myUnitCode() = mCode;
    myUnitName() = mName;
  }

  // Opens the window as the main window does, counting the tree reloads.
  frmMHAdd& Open(int editType, const QString& id = QString()) {
    // The window is one instance used again and again; boxes changed by an earlier step would make
    // it ask before it is filled anew.
    testing_support::GiveUpEdits(frmMHAdd::Instance());
    frmMHAdd* w = frmMHAdd::ShowFor(nullptr, editType, id, [this](const QString&) { ++reloads; });
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return *w;
  }
  static QStringList Items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // Fails with the missing text when the entry is not there, instead of setting index -1, which
  // would silently clear the choice.
  static void Pick(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
  }
  // A household typed in by the user: name, ID card, village.
  static void Fill(frmMHAdd& w, const QString& name, const QString& card,
                   const QString& township = QStringLiteral("红山镇"),
                   const QString& village = QStringLiteral("一村")) {
    // The township goes first, since choosing it refills the village list. An empty text skips the
    // choice and leaves the box as the window opened it, which is how the cases without a township
    // or village are made.
    if (!township.isEmpty()) Pick(w.cboTownship, township);
    if (!village.isEmpty()) Pick(w.cboVillage, village);
    w.txtName->setText(name);
    // Cleared first, because typing would add to a number already shown; the typing goes through
    // key events as a user's would.
    w.txtIdCard->clear();
    QTest::keyClicks(w.txtIdCard, card);
  }
  static QString Cell(const QString& column, const QString& where) {
    ado::Recordset rs;
    if (!myDbProject().Query(QStringLiteral("select %1 from 林户 where %2").arg(column, where), rs, false) ||
        rs.Eof())
      return QStringLiteral("<none>");
    const QVariant v = rs.Fields(0).Value();
    return v.isNull() ? QStringLiteral("<null>") : myVBNormal().FieldValue(rs.Fields(0));
  }
  // SetUp leaves two.
  static int Households() { return ProjectFixture::Scalar(QStringLiteral("select count(*) from 林户")).toInt(); }

  ProjectFixture project;
  // Raised only by the callback given in Open. It adds up over several saves, so tests with a loop
  // set it back to 0.
  int reloads = 0;

 private:
  QString mRole, mCode, mName;
};

TEST_F(frmMHAddWindow, ClerkAddsAHouseholdInTheChosenVillageAndTheTreeIsReloaded) {
  frmMHAdd& w = Open(0);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("添加林户"));
  EXPECT_EQ(w.cmdSave->text(), QStringLiteral("添加"));
  EXPECT_TRUE(w.cmdSave->isEnabled());
  EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:请填写完整后点击[添加]按钮"));
  EXPECT_EQ(w.SSTab1->Tab(), 0);
  // The townships of the county that have villages; nothing chosen yet.
  EXPECT_EQ(Items(w.cboTownship), (QStringList{QStringLiteral("红山镇"), QStringLiteral("白塔镇")}));
  EXPECT_EQ(w.cboTownship->currentIndex(), -1);
  EXPECT_EQ(w.cboVillage->count(), 0);
  // A new household starts with today as its file date, unlike an existing one without a date,
  // which shows none.
  EXPECT_EQ(w.dtpFileDate->Date(), QDate::currentDate());

  Pick(w.cboTownship, QStringLiteral("红山镇"));
  EXPECT_EQ(Items(w.cboVillage), (QStringList{QStringLiteral("一村"), QStringLiteral("二村")}));
  // The codes run in step with the entries of the village box, so the chosen index leads to the
  // code that is saved.
  EXPECT_EQ(w.VillageCodes(), (QStringList{kVillage1, kVillage2}));
  Pick(w.cboVillage, QStringLiteral("一村"));
  EXPECT_EQ(Items(w.cboGroup), QStringList{QStringLiteral("东组")});  // blank 组社 left out
  // Another village, then another township, empty what hangs below them.
  w.cboGroup->setEditText(QStringLiteral("西组"));
  // The group typed for the first village must not be carried over to the second, which has no
  // households and so no groups to offer.
  Pick(w.cboVillage, QStringLiteral("二村"));
  EXPECT_EQ(w.cboGroup->count(), 0);
  EXPECT_TRUE(w.cboGroup->currentText().isEmpty());
  Pick(w.cboTownship, QStringLiteral("白塔镇"));
  EXPECT_EQ(Items(w.cboVillage), QStringList{QStringLiteral("三村")});
  // The new township's only village is listed but not chosen for the user.
  EXPECT_EQ(w.cboVillage->currentIndex(), -1);

  // The change of township emptied village and group, so all three are entered again before the
  // save.
  Pick(w.cboTownship, QStringLiteral("红山镇"));
  Pick(w.cboVillage, QStringLiteral("一村"));
  w.cboGroup->setEditText(QStringLiteral("西组"));
  // An apostrophe in a value, to be saved and found again unchanged.
  w.txtName->setText(QStringLiteral("王'五"));
  // The button copies the name into the 法定代表人 box.
  QTest::mouseClick(w.cmdDeputy, Qt::LeftButton);
  EXPECT_EQ(w.txtDeputy->text(), QStringLiteral("王'五"));
  QTest::mouseClick(w.cmdAddress, Qt::LeftButton);
  // Joined from the unit name, the township, the village and the group typed in: 测试旗 + 红山镇 + 一村 +
  // 西组.
  EXPECT_EQ(w.txtAddress->text(), QStringLiteral("测试旗红山镇一村西组"));
  QTest::keyClicks(w.txtIdCard, kCardX.toLower());
  w.txtRemark->setPlainText(QStringLiteral("第一行\n第二行"));
  w.txtFileNumber->setText(QStringLiteral("12"));
  w.txtFilePages->setText(QStringLiteral("3"));
  w.dtpFileDate->SetValue(QDate(2021, 3, 4));

  const QString shotDir = QApplication::applicationDirPath() + QStringLiteral("/screenshots");
  QDir().mkpath(shotDir);
  EXPECT_TRUE(w.grab().save(shotDir + QStringLiteral("/frmMHAdd.png")));

  // Enter in a box asks before it saves; 是 saves.
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("是否添加该林户？"));
    QTest::keyClick(w.txtName, Qt::Key_Return);
  }
  EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:添加成功！"));
  EXPECT_EQ(reloads, 1);
  // The apostrophe of the name is doubled by hand, as Cell adds no quoting.
  const QString where = QStringLiteral("单位或个人='王''五'");
  const QString id = Cell(QStringLiteral("编号"), where);
  EXPECT_FALSE(id.isEmpty());
  // Rules out a missing row, which Cell reports as a text that is not empty and would pass the
  // line above.
  EXPECT_NE(id, QStringLiteral("<none>"));
  EXPECT_EQ(Cell(QStringLiteral("嘎查村编号"), where), kVillage1);
  EXPECT_EQ(Cell(QStringLiteral("组社"), where), QStringLiteral("西组"));
  EXPECT_EQ(Cell(QStringLiteral("身份证编号"), where), kCardX);  // "x" stored upper-case
  EXPECT_EQ(w.txtIdCard->text(), kCardX);
  EXPECT_EQ(Cell(QStringLiteral("法定代表人"), where), QStringLiteral("王'五"));
  EXPECT_EQ(Cell(QStringLiteral("通讯地址"), where), QStringLiteral("测试旗红山镇一村西组"));
  EXPECT_EQ(Cell(QStringLiteral("备注"), where), QStringLiteral("第一行\n第二行"));
  EXPECT_EQ(Cell(QStringLiteral("一卡通号"), where), QStringLiteral("<null>"));  // empty box: NULL
  EXPECT_EQ(Cell(QStringLiteral("文件编号"), where), QStringLiteral("12"));
  EXPECT_EQ(Cell(QStringLiteral("文件页数"), where), QStringLiteral("3"));
  // The column holds a time after the date, so only the first ten characters are compared.
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 文件日期 from 林户 where ") + where).left(10),
            QStringLiteral("2021-03-04"));

  // The window goes on with the household it added, the boxes as typed: a
  // second press (even without an ID card number, which skips the duplicate
  // test) changes that household and adds none.
  EXPECT_EQ(w.EditType, 1);
  EXPECT_EQ(w.SelectID, id);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("修改林户"));
  EXPECT_EQ(w.cmdSave->text(), QStringLiteral("修改"));
  EXPECT_EQ(w.txtName->text(), QStringLiteral("王'五"));
  w.txtIdCard->clear();
  QTest::mouseClick(w.cmdSave, Qt::LeftButton);
  EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:修改成功！"));
  EXPECT_EQ(reloads, 2);
  // One id for the name, and the same as before: the row was changed, not added again.
  EXPECT_EQ(ProjectFixture::Column(QStringLiteral("select 编号 from 林户 where ") + where), QStringList{id});
  EXPECT_EQ(Cell(QStringLiteral("身份证编号"), where), QStringLiteral("<null>"));
  QTest::mouseClick(w.cmdSave, Qt::LeftButton);
  // The two of SetUp and the one added, after three saves in all.
  EXPECT_EQ(Households(), 3);
}

TEST_F(frmMHAddWindow, ModifyShowsTheHouseholdWritesOnlyItAndRegroupsIt) {
  // A patch of the household waiting for a certificate.
  ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, QStringLiteral("P1"), 1, kVillage1, QStringLiteral("集体"),
                                       QStringLiteral("个体")));
  // The patch above has no certificate yet, which makes the regrouping after a save visible.
  frmMHAdd& w = Open(1, kHousehold);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("修改林户"));
  EXPECT_EQ(w.cmdSave->text(), QStringLiteral("修改"));
  EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:请填写完整后点击[修改]按钮"));
  EXPECT_EQ(w.cboTownship->currentText(), QStringLiteral("红山镇"));
  EXPECT_EQ(w.cboVillage->currentText(), QStringLiteral("一村"));
  EXPECT_EQ(w.cboGroup->currentText(), QStringLiteral("东组"));
  EXPECT_EQ(w.txtName->text(), QStringLiteral("张三"));
  EXPECT_EQ(w.txtDeputy->text(), QStringLiteral("张大"));
  EXPECT_EQ(w.txtIdCard->text(), kCard);
  EXPECT_EQ(w.txtCard->text(), QStringLiteral("6217"));
  EXPECT_EQ(w.txtAddress->text(), QStringLiteral("红山镇一村"));
  EXPECT_EQ(w.txtRemark->toPlainText(), QStringLiteral("旧"));
  EXPECT_EQ(w.txtFileNumber->text(), QStringLiteral("7"));
  EXPECT_EQ(w.txtFilePages->text(), QStringLiteral("2"));
  EXPECT_EQ(w.dtpFileDate->Date(), QDate(2020, 5, 6));

  // Saved unchanged: not a duplicate of itself.
  QTest::mouseClick(w.cmdSave, Qt::LeftButton);
  EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:修改成功！"));
  EXPECT_EQ(reloads, 1);

  Pick(w.cboTownship, QStringLiteral("白塔镇"));
  Pick(w.cboVillage, QStringLiteral("三村"));
  w.txtName->setText(QStringLiteral("张三丰"));
  // Emptied on purpose: the column has to go back to NULL and not keep 6217.
  w.txtCard->clear();
  w.txtFileNumber->setText(QStringLiteral("1.5"));  // a number, but 文件编号 holds whole numbers
  QTest::mouseClick(w.cmdSave, Qt::LeftButton);
  EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:文件编号必须是整数！"));
  // Still the one reload of the first save; a refused save must not call back.
  EXPECT_EQ(reloads, 1);
  w.txtFileNumber->setText(QStringLiteral("15"));
  QTest::mouseClick(w.cmdSave, Qt::LeftButton);
  EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:修改成功！"));
  EXPECT_EQ(reloads, 2);
  const QString where = QStringLiteral("编号='户''甲1'");
  EXPECT_EQ(Cell(QStringLiteral("单位或个人"), where), QStringLiteral("张三丰"));
  // The village was picked in another township, so the code differs from the eighth digit on.
  EXPECT_EQ(Cell(QStringLiteral("嘎查村编号"), where), kVillage3);
  EXPECT_EQ(Cell(QStringLiteral("一卡通号"), where), QStringLiteral("<null>"));
  EXPECT_EQ(Cell(QStringLiteral("文件编号"), where), QStringLiteral("15"));
  EXPECT_EQ(Households(), 2);
  // The update must be limited to the household shown; the other one in the table keeps its name.
  EXPECT_EQ(Cell(QStringLiteral("单位或个人"), QStringLiteral("编号='户乙2'")), QStringLiteral("李四"));
  // Regrouped: the patch is on a certificate in application.
  const QString certificate =
      ProjectFixture::Scalar(QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号='P1'"));
  // AddPatch gave the patch no certificate, so this one can only come from the save.
  EXPECT_FALSE(certificate.isEmpty());
  EXPECT_EQ(ProjectFixture::Scalar(QStringLiteral("select 状态 from 林权证 where 编号='%1'").arg(certificate)),
            QStringLiteral("申请"));

  // Opened again for another household, the window shows that one afresh.
  frmMHAdd& again = Open(1, kOther);
  // Opening again gives back the same window object, so whatever the new household lacks has to be
  // cleared; the next lines check that the former deputy, file number and date are gone.
  EXPECT_EQ(&again, &w);
  EXPECT_EQ(w.txtName->text(), QStringLiteral("李四"));
  EXPECT_TRUE(w.txtDeputy->text().isEmpty());
  EXPECT_TRUE(w.txtFileNumber->text().isEmpty());
  EXPECT_FALSE(w.dtpFileDate->Value().isValid());  // no 文件日期: none shown
  // And for a new one, empty.
  Open(0);
  EXPECT_TRUE(w.txtName->text().isEmpty());
  EXPECT_EQ(w.cboTownship->currentIndex(), -1);
}

TEST_F(frmMHAddWindow, AHouseholdWhoseVillageIsGoneOpensEmptyAndIsNotSaved) {
  // The household's row stays and now points to a village that does not exist.
  ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("delete from 地区管理 where 编号='1501020101'")));
  frmMHAdd& w = Open(1, kHousehold);
  EXPECT_TRUE(w.txtName->text().isEmpty());
  EXPECT_EQ(w.cboTownship->currentIndex(), -1);
  QTest::mouseClick(w.cmdSave, Qt::LeftButton);
  // The name is the first box checked. As the window opened empty, that check stops the save
  // before blanks could overwrite the row, which still holds 张三.
  EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:请填写单位或个人！"));
  EXPECT_EQ(Cell(QStringLiteral("单位或个人"), QStringLiteral("编号='户''甲1'")), QStringLiteral("张三"));
  EXPECT_EQ(reloads, 0);
}

// A write the database refuses is reported as a failure: the provider's box,
// the failure in the status line, no regroup and no tree reload.
TEST_F(frmMHAddWindow, AFailedWriteIsReportedAsAFailure) {
  // Puts the action in both places of %1, giving one trigger before insert and one before update,
  // so that adding and changing both fail.
  for (const char* action : {"insert", "update"}) {
    ASSERT_TRUE(ProjectFixture::Exec(
        QStringLiteral("create trigger 拒绝%1 before %1 on 林户 begin select raise(abort,'拒绝写入'); end")
            .arg(QLatin1String(action))));
  }
  // A patch without a certificate: if a failed save regrouped all the same, it would get one.
  ASSERT_TRUE(ProjectFixture::AddPatch(kHousehold, QStringLiteral("P1"), 1, kVillage1,
                                       QStringLiteral("集体"), QStringLiteral("个体")));
  ScriptedResponder responder;
  // One answer for each of the two failed writes; the prompt count below checks that no more boxes
  // came up.
  responder.Msg(vb::vbOK).Msg(vb::vbOK);
  frmMHAdd& add = Open(0);
  // The boxes pass the checks (an empty ID card number is allowed), so the save gets as far as the
  // insert.
  Fill(add, QStringLiteral("新户"), QString());
  QTest::mouseClick(add.cmdSave, Qt::LeftButton);
  EXPECT_EQ(add.lblStatus->text(), QStringLiteral("提示:添加失败！"));
  EXPECT_EQ(add.txtName->text(), QStringLiteral("新户"));  // the window keeps its contents

  // This is the same window as add; Open drops the name typed there before it loads the household.
  frmMHAdd& change = Open(1, kHousehold);
  change.txtName->setText(QStringLiteral("改名"));
  QTest::mouseClick(change.cmdSave, Qt::LeftButton);
  EXPECT_EQ(change.lblStatus->text(), QStringLiteral("提示:修改失败！"));
  EXPECT_EQ(responder.Prompts().size(), 2u);
  EXPECT_EQ(responder.Prompts().front().title, QStringLiteral("错误信息"));
  EXPECT_EQ(Households(), 2);
  EXPECT_EQ(Cell(QStringLiteral("单位或个人"), QStringLiteral("编号='户''甲1'")), QStringLiteral("张三"));
  EXPECT_TRUE(ProjectFixture::Scalar(QStringLiteral("select 林权证编号 from 林户图斑 where 图斑编号='P1'"))
                  .isEmpty());  // not regrouped
  EXPECT_EQ(reloads, 0);
}

// The checks run in order; the first failure is reported in the status line,
// its tab comes to the front and the cursor goes into its box.
TEST_F(frmMHAddWindow, EachInputErrorIsReportedAndNothingIsWritten) {
  // The values are indexes into boxes[] further down, so both must keep the same order.
  enum Box { Name, IdCard, Township, Village, FileNumber, FilePages };
  const struct Case {
    const char* rule;
    QString name, card, township, village, fileNumber, filePages;
    // Decides which half of the loop body runs. For an accepted case the tab and box that follow
    // are never looked at, since the loop goes on before them.
    QString status;  // empty: accepted
    int tab;
    Box box;
  } cases[] = {
      {"a name is required", "", kCard, "红山镇", "一村", "", "", "提示:请填写单位或个人！", 0, Name},
      {"14 characters", "甲", "15010219800101", "红山镇", "一村", "", "", "提示:请正确填写身份证编号！", 0, IdCard},
      {"16 characters", "甲", "1501021980010100", "红山镇", "一村", "", "", "提示:请正确填写身份证编号！", 0, IdCard},
      {"17 characters", "甲", "15010219800101001", "红山镇", "一村", "", "", "提示:请正确填写身份证编号！", 0, IdCard},
      {"18 characters not digits", "甲", "1501021980010100AX", "红山镇", "一村", "", "", "提示:请正确填写身份证编号！", 0, IdCard},
      {"a wrong check digit", "甲", kCardWrongCheck, "红山镇", "一村", "", "", "提示:身份证编号校验位错误！", 0, IdCard},
      {"an upper-case check X that is wrong", "甲", "15010219800101001X", "红山镇", "一村", "", "", "提示:身份证编号校验位错误！", 0, IdCard},
      {"a township is required", "甲", kCard, "", "", "", "", "提示:请选择苏木镇！", 0, Township},
      {"a village is required", "甲", kCard, "红山镇", "", "", "", "提示:请选择嘎查村！", 0, Village},
      {"文件编号 with a letter", "甲", kCard, "红山镇", "一村", "12a", "", "提示:文件编号为数字！", 1, FileNumber},
      {"文件页数 not a number", "甲", kCard, "红山镇", "一村", "", "页", "提示:文件页数为数字！", 1, FilePages},
      {"15 characters of any kind", "甲", "ABCDEFGHIJKLMNO", "红山镇", "一村", "", "", "", 0, Name},
      {"18 characters with a lower-case x", "甲", kCardX.toLower(), "红山镇", "一村", "", "", "", 0, Name},
      {"no ID card number", "甲", "", "红山镇", "一村", "", "", "", 0, Name},
      {"a decimal 文件编号 is a number but not a whole one", "甲", kCard, "红山镇", "一村", "1.5", "2", "提示:文件编号必须是整数！", 1, FileNumber},
      {"whole archive numbers", "甲", kCard, "红山镇", "一村", "15", "2", "", 0, Name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Accepted cases leave a household 甲 behind, which would spoil the row count of later cases
    // and could make one a duplicate by name and number.
    ASSERT_TRUE(ProjectFixture::Exec(QStringLiteral("delete from 林户 where 单位或个人='甲'")));
    reloads = 0;
    frmMHAdd& w = Open(0);
    Fill(w, c.name, c.card, c.township, c.village);
    w.txtFileNumber->setText(c.fileNumber);
    w.txtFilePages->setText(c.filePages);
    // A refused case starts with the wrong tab in front, so the tab check below passes only if the
    // window itself switched.
    w.SSTab1->SetTab(c.tab == 0 ? 1 : 0);  // the other tab in front
    QTest::mouseClick(w.cmdSave, Qt::LeftButton);
    const int rows = ProjectFixture::Scalar(QStringLiteral("select count(*) from 林户 where 单位或个人='甲'")).toInt();
    if (c.status.isEmpty()) {
      EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:添加成功！"));
      EXPECT_EQ(rows, 1);
      EXPECT_EQ(reloads, 1);
      // kCard also belongs to 张三, but under another name, so it is no duplicate here. A lower-case
      // x is stored as X, and an empty box as NULL.
      EXPECT_EQ(Cell(QStringLiteral("身份证编号"), QStringLiteral("单位或个人='甲'")),
                c.card.isEmpty() ? QStringLiteral("<null>") : c.card.toUpper());
      continue;
    }
    EXPECT_EQ(w.lblStatus->text(), c.status);
    EXPECT_EQ(w.SSTab1->Tab(), c.tab);
    QWidget* const boxes[] = {w.txtName, w.txtIdCard, w.cboTownship, w.cboVillage, w.txtFileNumber,
                              w.txtFilePages};
    // Asks the window which of its children has the focus, which works even when the window is not
    // the active one on the screen.
    EXPECT_EQ(w.focusWidget(), boxes[c.box]);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(reloads, 0);
  }
}

// A household is a duplicate when another one has the same ID card number
// and the same 单位或个人.
TEST_F(frmMHAddWindow, TheSameIdCardAndNameOnAnotherHouseholdIsADuplicate) {
  const struct Case {
    const char* rule;
    // 0 adds a household, with an empty id; 1 modifies the one named by id.
    int editType;
    QString id;  // the household modified
    QString name, card;
    bool duplicate;
  } cases[] = {
      {"a new household as an existing one", 0, "", "张三", kCard, true},
      {"the same number with another name", 0, "", "张三三", kCard, false},
      {"a household saved as itself", 1, kHousehold, "张三", kCard, false},
      {"a household changed into another one", 1, kOther, "张三", kCard, true},
      {"a new household with a check X", 0, "", "王五", kCardX, false},
      {"the same number typed with a lower-case x", 0, "", "王五", kCardX.toLower(), true},
  };
  // The cases build on each other: the household 王五 added by the fifth is what the sixth collides
  // with, although its x is typed in lower case. The household count after each case is 2, 3, 3,
  // 3, 4, 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Taken anew in each pass, because accepted additions stay in the table.
    const int before = Households();
    reloads = 0;
    frmMHAdd& w = Open(c.editType, c.id);
    // Also picks the first village, so a household being modified keeps the one it had.
    Fill(w, c.name, c.card);
    QTest::mouseClick(w.cmdSave, Qt::LeftButton);
    if (c.duplicate) {
      EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:该林户已存在,身份证编号重复！"));
      // The cursor goes to the number and not to the name, though both have to match for a
      // duplicate.
      EXPECT_EQ(w.focusWidget(), w.txtIdCard);
      EXPECT_EQ(reloads, 0);
    } else {
      EXPECT_EQ(w.lblStatus->text(),
                c.editType == 0 ? QStringLiteral("提示:添加成功！") : QStringLiteral("提示:修改成功！"));
      EXPECT_EQ(reloads, 1);
    }
    // Only an addition that was accepted brings a row; modifying and refusals leave the count
    // alone.
    EXPECT_EQ(Households(), before + (c.editType == 0 && !c.duplicate ? 1 : 0));
  }
  // The fourth case tried to turn this household into 张三 and was refused, so its name is
  // unchanged.
  EXPECT_EQ(Cell(QStringLiteral("单位或个人"), QStringLiteral("编号='户乙2'")), QStringLiteral("李四"));
}

// A head, or a role the program does not know, sees a household but cannot
// save it: the button is shut and the save itself refuses.
TEST_F(frmMHAddWindow, OnlyAClerkSavesHouseholds) {
  // The empty text stands for a role the program does not know.
  for (const QString& role : {QStringLiteral("负责人"), QString()}) {
    SCOPED_TRACE(role.toStdString());
    myUserRole() = role;
    ScriptedResponder responder;  // any message box fails the test
    frmMHAdd& w = Open(1, kHousehold);
    EXPECT_EQ(w.txtName->text(), QStringLiteral("张三"));
    EXPECT_FALSE(w.cmdSave->isEnabled());
    EXPECT_TRUE(w.cmdReturn->isEnabled());
    QTest::mouseClick(w.cmdDeputy, Qt::LeftButton);  // the "..." buttons still fill their boxes
    EXPECT_EQ(w.txtDeputy->text(), QStringLiteral("张三"));
    QTest::mouseClick(w.cmdAddress, Qt::LeftButton);
    // The group comes from the household's own row, 东组, and replaces the address stored for it.
    EXPECT_EQ(w.txtAddress->text(), QStringLiteral("测试旗红山镇一村东组"));
    w.txtName->setText(QStringLiteral("改名"));
    // Called directly, since a shut button passes on no click; so the refusal seen here is the one
    // in the handler.
    w.cmdSave_Click();
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("提示:当前用户角色无权进行此操作！"));
    EXPECT_EQ(Cell(QStringLiteral("单位或个人"), QStringLiteral("编号='户''甲1'")), QStringLiteral("张三"));

    // The same window in its adding mode, so the insert is covered as well as the update.
    frmMHAdd& add = Open(0);
    EXPECT_FALSE(add.cmdSave->isEnabled());
    Fill(add, QStringLiteral("新户"), QString());
    add.cmdSave_Click();
    EXPECT_EQ(Households(), 2);
    // Never set back in this test, so it covers both modes under both roles.
    EXPECT_EQ(reloads, 0);
  }
  // The view-only mode writes nothing whoever opens it.
  myUserRole() = QStringLiteral("经办人");
  // Now with the clerk's role, so it must be the mode alone that shuts the button and stops the
  // save.
  frmMHAdd& view = Open(2, kHousehold);
  EXPECT_FALSE(view.cmdSave->isEnabled());
  view.txtName->setText(QStringLiteral("改名"));
  // Again past the button, this time to show that the handler minds the mode too.
  view.cmdSave_Click();
  EXPECT_EQ(Cell(QStringLiteral("单位或个人"), QStringLiteral("编号='户''甲1'")), QStringLiteral("张三"));
  EXPECT_EQ(reloads, 0);
}

}  // namespace
