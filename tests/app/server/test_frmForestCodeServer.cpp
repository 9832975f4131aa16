// The central register window 管理林权证 against the PostgreSQL server that
// ./test.sh starts: the county's numbers listed, a carried number refused
// and a free one deleted, the management password changed.

#include <gtest/gtest.h>

#include "tests/app/ForestCodeFixture.h"

using namespace forestcodetest;

namespace {

class ForestCodeServer : public ForestCode {
 protected:
  bool UseCentral() override { return mCentral.UseServer(); }
};

TEST_F(ForestCodeServer, TheRegisterIsListedARowDeletedOrRefusedAndThePasswordChanged) {
  EXPECT_EQ(Rows(), (QStringList{"2009 1 甲", "2010 2 乙 未使用", "2010 3 丙"}));
  LogIn();
  CheckOnly(QStringLiteral("1"));
  {
    ScriptedResponder box;
    box.Msg(vb::vbOK);
    w->Command2->click();
  }
  CheckOnly(QStringLiteral("2"));
  {
    ScriptedResponder box;
    box.Msg(vb::vbYes, QStringLiteral("确定要删除选择的记录吗？"));
    w->Command2->click();
  }
  EXPECT_EQ(CentralDatabase::Cards(), (QStringList{QStringLiteral("1 2009 A 苏木一 嘎查一 甲"),
                                                   QStringLiteral("3 2010 C 苏木一 嘎查一 丙")}));
  w->Text1->setText(QStringLiteral("新'密"));
  w->Command4->click();
  EXPECT_EQ(w->Label1->text(), QStringLiteral("提示:修改成功！"));
  EXPECT_EQ(mFunction::CheckManagementPassword(QStringLiteral("新'密")), mFunction::PasswordCheck::Accepted);
}

}  // namespace
