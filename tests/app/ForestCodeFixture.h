#pragma once
// The central register window 管理林权证 on a fixture: a project of the
// test's county with certificates that carry, lost and printed numbers, the
// unit's rows in the central database (the embedded file, or the server of
// ./test.sh with `server`), the management password set, the window loaded.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/frmForestCode.h"
#include "platform/ctl/ListView.h"
#include "registry/mFunctionCentral.h"
#include "tests/registry/test_CentralFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace forestcodetest {

using testing_support::ScriptedResponder;
using namespace centraltest;


const QString kPassword = QStringLiteral("管'理1");

class ForestCode : public ::testing::Test {
 protected:
  // The central database of the test: true when it is there.
  virtual bool UseCentral() {
    mCentral.UseEmbedded();
    return true;
  }
  void SetUp() override {
    ASSERT_TRUE(UseCentral()) << "no central database (the server tests need ./test.sh)";
    myUnitCode() = TestUnit();
    myUserRole() = QStringLiteral("负责人");
    ASSERT_TRUE(mProject.Create());
    ASSERT_TRUE(mFunction::SetManagementPassword(kPassword));
    SetParameterDB_Web(QStringLiteral("发证年度"), QStringLiteral("2009"));
    // Code 1 is carried by an issued certificate, code 2 was taken by a
    // certificate sent back to approval (cleared), code 3 by a printed one
    // sent back since; another unit's row is not listed.
    ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("正常"),
                                        QStringLiteral("2009_1")));
    ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("待审批")));
    ASSERT_TRUE(mProject.AddCertificate(QStringLiteral("C"), QStringLiteral("丙"), QStringLiteral("申请")));
    ASSERT_TRUE(myDbProject().Query(QStringLiteral("insert into 林权证本 (编号,林权证编号,页号,状态) values('C1','C',1,'已打印')")));
    ASSERT_TRUE(CentralDatabase::AddCard(1, 2009, QStringLiteral("A"), QStringLiteral("甲")));
    ASSERT_TRUE(CentralDatabase::AddCard(2, 2010, QStringLiteral("B"), QStringLiteral("乙")));
    ASSERT_TRUE(CentralDatabase::AddCard(3, 2010, QStringLiteral("C"), QStringLiteral("丙")));
    ASSERT_TRUE(myDbWeb().Query(QStringLiteral("insert into qovantrel.Forest_Card (UnitID,Code,Year,SystemID) "
                                               "values(") + Lit(OtherUnit()) + QStringLiteral(",7,2009,'X')")));
    w = new frmForestCode;
    w->show();
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 1000);
    EXPECT_EQ(w->Label1->text(), QStringLiteral("提示:正在加载信息..."));
    w->LoadCertificateNumbers();
  }
  void TearDown() override {
    delete w;
    myDbWeb().Query(QStringLiteral("delete from qovantrel.Forest_Card where UnitID=") + Lit(OtherUnit()), false);
    myUnitCode().clear();
    myUserRole().clear();
  }
  static QString OtherUnit() { return OutsideVillage().left(6); }
  // The rows as "年度 字号 单位或个人 说明", in the list's order.
  QStringList Rows() const {
    QStringList out;
    const ctl::ListItems& items = w->ListView1->ListItems();
    for (int i = 1; i <= items.Count(); ++i) {
      const ctl::ListItem it = items.Item(i);
      out << (it.Text() + QLatin1Char(' ') + it.SubItems(1) + QLatin1Char(' ') + it.SubItems(4) + QLatin1Char(' ') +
              it.SubItems(5))
                 .trimmed();
    }
    return out;
  }
  void CheckOnly(const QString& code) {
    const ctl::ListItems& items = w->ListView1->ListItems();
    for (int i = 1; i <= items.Count(); ++i) items.Item(i).SetChecked(items.Item(i).SubItems(1) == code);
  }
  void LogIn() {
    w->Text1->setText(kPassword);
    w->Command3->click();
    ASSERT_EQ(w->Label1->text(), QStringLiteral("提示:登录成功！"));
  }

  CentralDatabase mCentral;  // before the project: cleared after it closes
  CentralProject mProject;
  frmForestCode* w = nullptr;
};

}  // namespace forestcodetest
